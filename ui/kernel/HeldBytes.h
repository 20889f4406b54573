// HeldBytes: the bytes a budget has granted for memory kept outside its heap (the pixels of a
// movie's images), shared by the budget's keeper, who reads the count, and the holders, who give
// their bytes back on whatever thread lets them go.
#pragma once

#include "ui/kernel/RefCount.h"

#include <atomic>
#include <cstdint>

namespace Vantorium {

class HeldBytes : public RefCountBase<HeldBytes, 2> {
public:
    uint64_t Get() const { return Bytes.load(std::memory_order_acquire); }
    void Add(uint64_t bytes) { Bytes.fetch_add(bytes, std::memory_order_acq_rel); }
    void GiveBack(uint64_t bytes) { Bytes.fetch_sub(bytes, std::memory_order_acq_rel); }

private:
    std::atomic<uint64_t> Bytes{0};
};

} // namespace Vantorium
