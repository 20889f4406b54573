#include "ui/player/IntervalTimer.h"

namespace Vantorium::Wqo {

IntervalTimer::IntervalTimer(uint32_t intervalMs, bool repeat) : IntervalUs(uint64_t(intervalMs ? intervalMs : 1) * 1000), Repeat(repeat) {}

bool IntervalTimer::Tick(uint64_t nowUs)
{
    if (!Active || nowUs < NextFireUs) return false;
    ++FireCount;
    if (!Repeat) Active = false;
    NextFireUs += IntervalUs;
    if (NextFireUs <= nowUs) NextFireUs = nowUs + IntervalUs;
    OnFire();
    return true;
}

} // namespace Vantorium::Wqo
