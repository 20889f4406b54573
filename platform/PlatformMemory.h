// Memory advice for large buffers: the system may back them with large pages, which makes their
// first touch much cheaper (one fault per 2 MiB instead of per 4 KiB). Advice only: nothing changes
// when the system declines it.
#pragma once

#include <cstddef>

namespace Platform {

// Buffers at least this large are worth the advice.
constexpr size_t kLargeBufferSize = size_t(4) << 20;

// Advises large pages for the whole 2 MiB-aligned pieces inside the block.
void AdviseLargeBuffer(void* block, size_t size);

} // namespace Platform
