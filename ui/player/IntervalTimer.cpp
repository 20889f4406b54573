#include "ui/player/IntervalTimer.h"

#include <algorithm>

namespace Vantorium::Wqo {

IntervalTimer::IntervalTimer(uint32_t intervalMs, bool repeat) : IntervalUs(uint64_t(intervalMs) * 1000), Repeat(repeat) {}

IntervalTimer::IntervalTimer(uint64_t intervalUs, uint32_t startCount, int32_t repeatLimit)
    : IntervalUs(intervalUs), FireCount(startCount), RepeatLimit(repeatLimit), Repeat(true), Limited(true)
{
}

bool IntervalTimer::Tick(uint64_t nowUs, uint64_t frameTimeUs)
{
    if (!Active || nowUs < NextFireUs) return false;
    // The step whole intervals make past now, never shorter than a tenth of a frame.
    const uint64_t step = std::max(IntervalUs, frameTimeUs / 10);
    const auto advance = [&] {
        if (step == 0) NextFireUs = nowUs;
        else NextFireUs += step * ((step + nowUs - NextFireUs) / step);
    };
    if (Limited) {
        // The limit compares unsigned: a negative one is never reached.
        const auto below = [this] { return RepeatLimit == 0 || FireCount < uint32_t(RepeatLimit); };
        const bool fire = below();
        if (fire) ++FireCount;
        if (below()) advance();
        else Active = false;
        if (fire) OnFire();
        return fire;
    }
    ++FireCount;
    OnFire();
    if (!Active) return true; // the callback cleared it
    if (!Repeats()) {
        Active = false;
        return true;
    }
    advance();
    return true;
}

} // namespace Vantorium::Wqo
