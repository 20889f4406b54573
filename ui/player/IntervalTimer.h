// IntervalTimer: a timer of a movie (setInterval, setTimeout, Timer). The movie gives it its id
// and ticks it with the movie time; a due timer fires once per tick at most, and a one-shot timer
// goes inactive after firing. Cleared timers leave the movie's list at its next advance.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Wqo {

class MovieDefImpl;

class IntervalTimer : public RefCountBase<IntervalTimer, 2> {
public:
    // An interval of 0 is due at once; its repeats keep the tenth-of-a-frame step of Tick.
    IntervalTimer(uint32_t intervalMs, bool repeat);
    // A script Timer's: counts on from startCount and goes inactive once the count reaches
    // repeatLimit (0: never; compared unsigned); any interval is kept.
    IntervalTimer(uint64_t intervalUs, uint32_t startCount, int32_t repeatLimit);
    virtual ~IntervalTimer() = default;

    int32_t GetId() const { return Id; }
    void SetId(int32_t id) { Id = id; }
    bool IsActive() const { return Active; }
    // Inactive for good; subclasses that hold what they fire for let go of it here.
    virtual void Clear() { Active = false; }
    // Clears the timer when what it fires belongs to the movie definition; whether it did.
    virtual bool ClearIfOwnedBy(const MovieDefImpl*) { return false; }
    uint32_t GetFireCount() const { return FireCount; }
    uint64_t GetNextFireTime() const { return NextFireUs; }
    uint64_t GetIntervalMicros() const { return IntervalUs; }
    // Starts counting at the given movie time (microseconds).
    void Start(uint64_t nowUs) { NextFireUs = nowUs + IntervalUs; }
    // True when it fired. A timer far behind does not fire for every interval it missed (its
    // next firing is the first step after the movie time), and none fires more often than ten
    // times a frame (frameTimeUs, 0: no such bound).
    bool Tick(uint64_t nowUs, uint64_t frameTimeUs = 0);

protected:
    // The script side runs the callback here.
    virtual void OnFire() {}
    // Whether it goes on after this firing (a Timer stops at its repeat count).
    virtual bool Repeats() const { return Repeat; }

private:
    uint64_t IntervalUs;
    uint64_t NextFireUs = 0;
    uint32_t FireCount = 0;
    int32_t Id = 0;
    int32_t RepeatLimit = 0;
    bool Repeat;
    bool Limited = false;
    bool Active = true;
};

} // namespace Vantorium::Wqo
