#include "sdk/animation/QelAnimEditCount.h"

#include <atomic>

namespace {
std::atomic<uint64_t> gAnimEditCount{0};
// Whether the count was read since it last moved. Until it is read, no result can have been
// computed at the present count, so further edits need not move it: a curve filled key by key
// pays one atomic increment, not one per key. On at start, so the first edit always counts.
std::atomic<bool> gAnimEditCountRead{true};
} // namespace

void QelAnimCountEdit()
{
    if (!gAnimEditCountRead.load(std::memory_order_relaxed)) return;
    gAnimEditCountRead.store(false, std::memory_order_relaxed);
    gAnimEditCount.fetch_add(1, std::memory_order_relaxed);
}

uint64_t QelAnimGetEditCount()
{
    gAnimEditCountRead.store(true, std::memory_order_relaxed);
    return gAnimEditCount.load(std::memory_order_relaxed);
}
