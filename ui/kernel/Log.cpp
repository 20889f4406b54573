#include "ui/kernel/Log.h"

#include <atomic>

namespace Vantorium {
namespace {

std::atomic<Log*> sGlobalLog{nullptr};

} // namespace

Log::~Log()
{
    Log* self = this;
    sGlobalLog.compare_exchange_strong(self, nullptr);
}

void Log::LogMessageVarg(const LogMessageId& id, const char* format, va_list args) {}

void Log::LogText(const LogMessageId& id, const char* text, size_t size)
{
    LogMessageById(id, "%.*s", int(size), text);
}

void Log::LogMessageById(const LogMessageId& id, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogMessageVarg(id, format, args);
    va_end(args);
}

void Log::LogWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogMessageVarg(LogMessageId(LogMessageId::Log_Warning), format, args);
    va_end(args);
}

void Log::LogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogMessageVarg(LogMessageId(LogMessageId::Log_Error), format, args);
    va_end(args);
}

Log* Log::GetGlobalLog() { return sGlobalLog.load(); }

void Log::SetGlobalLog(Log* log) { sGlobalLog.store(log); }

Log* Log::GetDefaultLog()
{
    // Static storage, destroyed at process exit (which clears the global log if it is this one).
    static Log defaultLog;
    return &defaultLog;
}

void LogGlobalMessage(const LogMessageId& id, const char* format, ...)
{
    Log* log = sGlobalLog.load();
    if (!log) return;
    va_list args;
    va_start(args, format);
    log->LogMessageVarg(id, format, args);
    va_end(args);
}

void Wqo::LogBase::LogError(const char* format, ...) const
{
    if (!pLog) return;
    va_list args;
    va_start(args, format);
    pLog->LogMessageVarg(LogMessageId(LogMessageId::Log_Error), format, args);
    va_end(args);
}

} // namespace Vantorium
