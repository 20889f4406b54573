#include "ui/player/LogState.h"

#include <cstdarg>

namespace Vantorium::Wqo {

void LogState::LogMessageById(const LogMessageId& id, const char* format, ...)
{
    Log* log = GetLog();
    if (!log) return;
    va_list args;
    va_start(args, format);
    log->LogMessageVarg(id, format, args);
    va_end(args);
}

} // namespace Vantorium::Wqo
