#include "ui/player/MovieMemoryBudget.h"

#include "platform/PlatformMemory.h"

namespace Vantorium::Wqo {

uint64_t MovieMemoryBudget::GetDefaultLimit()
{
    return Platform::GetDefaultMemoryBudget(kMinimumDefault);
}

bool MovieMemoryBudget::Charge(uint64_t bytes)
{
    if (Used > Limit || bytes > Limit - Used) return false;
    Used += bytes;
    return true;
}

} // namespace Vantorium::Wqo
