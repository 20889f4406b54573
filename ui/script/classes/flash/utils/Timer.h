// flash.utils.Timer: an event dispatcher that the running movie's clock drives. A started Timer
// registers an interval timer with the movie (the event host's movie); each advance ticks it once
// at most, and each firing dispatches "timer" to the Timer's own listeners; once the count reaches
// the repeat count as it stands then, the Timer stops and dispatches "timerComplete". The interval
// timer holds the Timer while it runs, so a running Timer needs no other reference; it lets go
// once it stops.
#pragma once

#include "ui/player/IntervalTimer.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"

namespace Vantorium::Wqo {

namespace instance {

class Timer : public EventDispatcher {
public:
    static constexpr int32_t DelayOutOfRange = 2066;

    Timer(ScriptCycleCollector* collector, ScriptTraits* traits) : EventDispatcher(collector, traits) {}
    ~Timer() override;

    // Timer(delay, repeatCount = 0).
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    void Start();
    void Stop();
    void Reset();
    // A negative or non-finite delay is a RangeError; a running Timer starts over with the new
    // delay at the count it has reached.
    void SetDelay(double delay);
    // A running Timer whose count has reached the new repeat count stops.
    void SetRepeatCount(int32_t repeatCount);
    bool IsComplete() const { return RepeatCount != 0 && GetCurrentCount() >= RepeatCount; }
    bool IsRunning() const { return ActiveTimer && ActiveTimer->IsActive(); }
    int32_t GetCurrentCount() const { return ActiveTimer ? int32_t(ActiveTimer->GetFireCount()) : CurrentCount; }
    // The firing step: the count copied, "timer" delivered, then, when the count reached the
    // repeat count, the Timer stopped and "timerComplete" delivered.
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
