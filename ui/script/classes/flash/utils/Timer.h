// flash.utils.Timer: an event dispatcher that the running movie's clock drives. A started Timer
// registers an interval timer with the movie (the event host's movie); each advance ticks it once
// at most, and each firing dispatches "timer" to the Timer's own listeners, then "timerComplete"
// once the count reaches the repeat count. The interval timer holds the Timer while it runs, so a
// running Timer needs no other reference; it lets go once it stops or finishes.
#pragma once

#include "ui/player/IntervalTimer.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"

namespace Vantorium::Wqo {

namespace instance {

class Timer : public EventDispatcher {
public:
    Timer(ScriptCycleCollector* collector, ScriptTraits* traits) : EventDispatcher(collector, traits) {}
    ~Timer() override;

    // Timer(delay, repeatCount = 0).
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    void Start();
    void Stop();
    void Reset();
    bool IsRunning() const { return ActiveTimer && ActiveTimer->IsActive(); }
    int32_t GetCurrentCount() const { return ActiveTimer ? int32_t(ActiveTimer->GetFireCount()) : CurrentCount; }
    // The firing step: the count copied, "timer" delivered, then "timerComplete" when the count
    // reached the repeat count.
    void OnTimer(uint32_t count);
    // A TimerEvent of the type, made through the VM's cached class.
    bool CreateTimerEvent(const char* type, ScriptPtr<ScriptObject>& out);

    int32_t RepeatCount = 0;
    int32_t CurrentCount = 0;
    double Delay = 0;
    Ptr<IntervalTimer> ActiveTimer;
};

} // namespace instance

struct TimerClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
