#include "viewer/FrameTimer.h"

#include "platform/PlatformClock.h"

namespace Tessarin {

namespace {

constexpr int kRingSize = 16;

struct TimerState {
    int64_t previous = FrameTimer::GetCounter();
    int64_t lastFrame = 0;
    int64_t ring[kRingSize] = {};
    int next = 0;
    int64_t accumulator = 0;
    float framesPerSecond = 60.0f;
    int32_t milliseconds = 1;
};

TimerState& State()
{
    static TimerState state;
    return state;
}

// Taken during static initialisation, before the program's entry.
[[maybe_unused]] const TimerState& gStarted = State();

} // namespace

int64_t FrameTimer::GetFrequency()
{
    return 1000000000; // nanoseconds
}

int64_t FrameTimer::GetCounter()
{
    return Platform::MonotonicNanoseconds();
}

float FrameTimer::GetElapsedSeconds()
{
    TimerState& s = State();
    const int64_t now = GetCounter();
    const int64_t difference = now - s.previous;
    s.previous = now;
    s.lastFrame = difference;
    return float(difference) / float(GetFrequency());
}

void FrameTimer::GetFrameStatistics(float& framesPerSecond, int32_t& milliseconds)
{
    TimerState& s = State();
    const int64_t frequency = GetFrequency();
    const int64_t quarter = frequency / 4;
    const int64_t divisor = frequency / 1000 > 0 ? frequency / 1000 : 1;
    s.ring[s.next] = s.lastFrame;
    s.next = (s.next + 1) % kRingSize;
    if (s.accumulator < quarter) {
        s.accumulator += s.lastFrame;
    } else {
        int64_t sum = 0;
        for (int64_t duration : s.ring) sum += duration;
        const int64_t average = sum / kRingSize;
        // Frames too short to measure leave the rate as it was.
        if (average > 0) s.framesPerSecond = float(frequency) / float(average);
        s.milliseconds = int32_t((GetCounter() - s.previous) / divisor);
        s.accumulator %= quarter;
    }
    framesPerSecond = s.framesPerSecond;
    milliseconds = s.milliseconds;
}

} // namespace Tessarin
