// LogState: the log state (type 2): messages written through it go to its log, or to the global
// log when it holds none.
#pragma once

#include "ui/kernel/Log.h"
#include "ui/player/StateBag.h"

namespace Vantorium::Wqo {

class LogState : public State {
public:
    explicit LogState(Log* log = nullptr) : State(StateBag::State_Log), pLog(log) {}

    Log* GetLog() const { return pLog ? pLog.Get() : Log::GetGlobalLog(); }
    void SetLog(Log* log) { pLog = log; }
    void LogMessageById(const LogMessageId& id, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    Ptr<Log> pLog;
};

} // namespace Vantorium::Wqo
