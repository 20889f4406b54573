#include "ui/player/Resource.h"

#include "ui/player/ResourceWeakLib.h"

namespace Vantorium::Wqo {

void Resource::Release()
{
    if (RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // A library bind may still meet this resource until it is unlisted; AddRefNotZero refuses it.
    if (ResourceWeakLib* lib = pLib) lib->UnpinResource(this);
    delete this;
}

bool Resource::AddRefNotZero()
{
    int32_t count = RefCount.load(std::memory_order_relaxed);
    while (count > 0)
        if (RefCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) return true;
    return false;
}

} // namespace Vantorium::Wqo
