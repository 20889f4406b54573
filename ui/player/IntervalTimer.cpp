#include "ui/player/IntervalTimer.h"

#include <algorithm>

namespace Vantorium::Wqo {

IntervalTimer::IntervalTimer(uint32_t intervalMs, bool repeat) : IntervalUs(uint64_t(intervalMs ? intervalMs : 1) * 1000), Repeat(repeat) {}

bool IntervalTimer::Tick(uint64_t nowUs, uint64_t frameTimeUs)
{
    if (!Active || nowUs < NextFireUs) return false;
    ++FireCount;
    OnFire();
    if (!Active) return true; // the callback cleared it
    if (!Repeats()) {
        Active = false;
        return true;
    }
    // The step whole intervals make past now, never shorter than a tenth of a frame.
    const uint64_t step = std::max(IntervalUs, frameTimeUs / 10);
    if (step == 0) NextFireUs = nowUs;
    else NextFireUs += step * ((step + nowUs - NextFireUs) / step);
    return true;
}

} // namespace Vantorium::Wqo
