// The frame timer: seconds between loop iterations from the monotonic clock, and the frame-rate
// figures of the statistics display (an average of the last 16 frames, refreshed at most four
// times a second so the numbers stay readable). Process-wide; the first reading is taken while
// static data is initialised, so the first frame's time covers start-up. UI thread only.
#pragma once

#include <cstdint>

namespace Tessarin {

class FrameTimer {
public:
    // Seconds since the previous call (since static initialisation for the first).
    static float GetElapsedSeconds();
    // Counter ticks per second.
    static int64_t GetFrequency();
    static int64_t GetCounter();
    // The published frames per second and milliseconds, updated from the last frame's duration.
    static void GetFrameStatistics(float& framesPerSecond, int32_t& milliseconds);
};

} // namespace Tessarin
