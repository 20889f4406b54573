#include "viewer/render/ErrorText.h"

#include <cstdarg>
#include <cstdio>

namespace Tessarin {

namespace {
char gErrorText[kErrorTextSize];
char gWarningText[kErrorTextSize];
} // namespace

int FormatErrorText(const char* format, ...)
{
    if (!format) {
        gErrorText[0] = '\0';
        return 0;
    }
    va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(gErrorText, sizeof(gErrorText), format, args);
    va_end(args);
    if (wanted < 0) {
        gErrorText[0] = '\0';
        return 0;
    }
    return wanted < kErrorTextSize ? wanted : kErrorTextSize - 1;
}

const char* GetErrorText()
{
    return gErrorText;
}

void ReportWarning(const char* format, ...)
{
    gWarningText[0] = '\0';
    if (!format) return;
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(gWarningText, sizeof(gWarningText), format, args) < 0) gWarningText[0] = '\0';
    va_end(args);
    std::fprintf(stderr, "Orvanta: %s\n", gWarningText);
}

const char* GetLastWarning()
{
    return gWarningText;
}

} // namespace Tessarin
