#include "sdk/animation/QelAnimEditCount.h"

#include <atomic>

namespace {
std::atomic<uint64_t> gAnimEditCount{0};
} // namespace

void QelAnimCountEdit() { gAnimEditCount.fetch_add(1, std::memory_order_relaxed); }

uint64_t QelAnimGetEditCount() { return gAnimEditCount.load(std::memory_order_relaxed); }
