#include "ui/player/IntervalTimer.h"

namespace Vantorium::Wqo {

IntervalTimer::IntervalTimer(uint32_t intervalMs, bool repeat) : IntervalUs(uint64_t(intervalMs ? intervalMs : 1) * 1000), Repeat(repeat) {}

IntervalTimer::IntervalTimer(uint64_t intervalUs, uint32_t startCount, int32_t repeatLimit)
    : IntervalUs(intervalUs), FireCount(startCount), RepeatLimit(repeatLimit), Repeat(true), Limited(true)
{
}

bool IntervalTimer::Tick(uint64_t nowUs, uint64_t frameUs)
{
    if (!Active || nowUs < NextFireUs) return false;
    if (Limited) {
        // The limit compares unsigned: a negative one is never reached.
        const auto below = [this] { return RepeatLimit == 0 || FireCount < uint32_t(RepeatLimit); };
        const bool fire = below();
        if (fire) ++FireCount;
        if (below()) {
            const uint64_t step = IntervalUs > frameUs / 10 ? IntervalUs : frameUs / 10;
            NextFireUs = step == 0 ? nowUs : NextFireUs + step * ((step + nowUs - NextFireUs) / step);
        } else {
            Active = false;
        }
        if (fire) OnFire();
        return fire;
    }
    ++FireCount;
    if (!Repeat) Active = false;
    NextFireUs += IntervalUs;
    if (NextFireUs <= nowUs) NextFireUs = nowUs + IntervalUs;
    OnFire();
    return true;
}

} // namespace Vantorium::Wqo
