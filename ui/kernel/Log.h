// Log: the counted sink through which the middleware reports problems, with a numeric message id
// (the digit in bits 16-19 is 2 for warnings, 3 for errors) and a printf-style text. The base
// class drops every message; a host that wants them derives and overrides LogMessageVarg, which
// must be callable from any thread. A process-wide global log may be installed; the default log
// (made on first use) is the fallback of callers that must log somewhere.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Vantorium {

class LogMessageId {
public:
    enum : int32_t {
        Log_Warning = 0x21000,
        Log_ScriptWarning = 0x23000,
        Log_ScriptWarning2 = 0x24000,
        Log_Error = 0x31000,
        Log_ScriptError = 0x34000,
    };

    LogMessageId(int32_t id) : Id(id) {}
    operator int32_t() const { return Id; }
    bool IsWarning() const { return ((Id >> 16) & 0xF) == 2; }
    bool IsError() const { return ((Id >> 16) & 0xF) == 3; }

    int32_t Id;
};

class Log : public RefCountBase<Log, 2> {
public:
    Log() = default;
    // Destroying the global log leaves no global log.
    ~Log() override;

    virtual void LogMessageVarg(const LogMessageId& id, const char* format, va_list args);
    // Text a script wrote: counted (it may hold NUL characters) and carrying its own line ends
    // (a long trace comes in pieces). The base passes it to LogMessageVarg, where a printf text
    // ends at the first NUL; a host that wants every byte overrides this.
    virtual void LogText(const LogMessageId& id, const char* text, size_t size);

    void LogMessageById(const LogMessageId& id, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void LogWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The installed global log, or null. The log is not counted by the installation.
    static Log* GetGlobalLog();
    static void SetGlobalLog(Log* log);
    static Log* GetDefaultLog();
};

// Sends a message to the global log; does nothing (formats nothing) without one.
void LogGlobalMessage(const LogMessageId& id, const char* format, ...) __attribute__((format(printf, 2, 3)));

namespace Wqo {

// Mix-in of the player objects that report to a log (which may be null).
class LogBase {
public:
    explicit LogBase(Log* log = nullptr) : pLog(log) {}
    virtual ~LogBase() = default;

    Log* GetLog() const { return pLog; }
    void SetLog(Log* log) { pLog = log; }
    // An error message (0x31000) to the object's log; nothing without one.
    void LogError(const char* format, ...) const __attribute__((format(printf, 2, 3)));

protected:
    Log* pLog;
};

} // namespace Wqo
} // namespace Vantorium
