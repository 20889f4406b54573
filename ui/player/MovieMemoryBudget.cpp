#include "ui/player/MovieMemoryBudget.h"

#include "platform/PlatformMemory.h"

namespace Vantorium::Wqo {

uint64_t MovieMemoryBudget::GetDefaultLimit()
{
    // Asked once: the machine does not grow during a run.
    static const uint64_t limit = [] {
        const uint64_t quarter = Platform::GetPhysicalMemorySize() / 4;
        return quarter > kMinimumDefault ? quarter : kMinimumDefault;
    }();
    return limit;
}

bool MovieMemoryBudget::Charge(uint64_t bytes)
{
    if (Used > Limit || bytes > Limit - Used) return false;
    Used += bytes;
    return true;
}

} // namespace Vantorium::Wqo
