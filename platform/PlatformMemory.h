// Memory advice for large buffers: the system may back them with large pages, which makes their
// first touch much cheaper (one fault per 2 MiB instead of per 4 KiB). Advice only: nothing changes
// when the system declines it. And the size of the machine's memory, which memory budgets are
// taken from.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {

// Buffers at least this large are worth the advice.
constexpr size_t kLargeBufferSize = size_t(4) << 20;

// Advises large pages for the pages the block spans (the kernel backs the whole 2 MiB pieces).
void AdviseLargeBuffer(void* block, size_t size);

// The machine's physical memory in bytes; 0 when the system does not say.
uint64_t GetPhysicalMemorySize();

// The default bound of a load's memory: a quarter of physical memory, never below minimum.
// Asked once; the machine does not grow during a run.
uint64_t GetDefaultMemoryBudget(uint64_t minimum);

} // namespace Platform
