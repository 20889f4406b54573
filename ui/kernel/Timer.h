// Timer: the kernel's clocks. GetTicks is a monotonic microsecond clock built from a 32-bit
// millisecond counter and a wrap counter; GetTicksMs is that raw counter (it wraps after 2^32 ms);
// GetRawTicks is a high-resolution microsecond clock. The kernel start turns the timer system on
// and the kernel stop turns it off.
#pragma once

#include <cstdint>

namespace Vantorium {

class Timer {
public:
    static void InitializeTimerSystem();
    static void ShutdownTimerSystem();

    static uint64_t GetTicks();
    static uint32_t GetTicksMs();
    static uint64_t GetRawTicks();

    // The step GetTicks takes with one millisecond reading: counts a wrap when the reading is
    // below the previous one, stores it, and returns the microsecond value.
    static uint64_t UpdateTicks(uint32_t reading);
};

} // namespace Vantorium
