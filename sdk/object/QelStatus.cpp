#include "sdk/object/QelStatus.h"

#include <cstdarg>
#include <cstdio>

namespace {

struct DefaultMessage {
    int code;
    const char* message;
};

constexpr DefaultMessage kDefaultMessages[] = {
    {kQelStatusFailure, "Unknown error"},
    {kQelStatusInsufficientMemory, "Insufficient memory"},
    {kQelStatusInvalidParameter, "Invalid parameter"},
    {kQelStatusIndexOutOfRange, "Index out of range"},
    {kQelStatusPasswordError, "Invalid password"},
    {kQelStatusInvalidFileVersion, "Unsupported file version"},
    {kQelStatusInvalidFile, "Invalid file"},
};

} // namespace

const char* QelStatus::GetDefaultMessage(int code)
{
    for (const DefaultMessage& m : kDefaultMessages)
        if (m.code == code) return m.message;
    return "";
}

void QelStatus::Clear()
{
    mCode = kQelStatusSuccess;
    mMessage.Clear();
}

void QelStatus::SetCode(int code)
{
    Clear();
    const char* message = GetDefaultMessage(code);
    if (*message) SetCodeAndMessage(code, message);
}

void QelStatus::SetCode(int code, const char* format, ...)
{
    if (!format || !*format) {
        SetCode(code);
        return;
    }
    // A fixed stack buffer: setting a message allocates only the message string.
    char buffer[kMaxMessageLength + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0) buffer[0] = '\0';
    mCode = code;
    mMessage = buffer;
}

void QelStatus::SetCodeAndMessage(int code, const char* message)
{
    if (QelString::IsEmpty(message)) {
        SetCode(code);
        return;
    }
    size_t length = 0;
    while (length < kMaxMessageLength && message[length]) ++length;
    mCode = code;
    mMessage.Assign(message, length);
}
