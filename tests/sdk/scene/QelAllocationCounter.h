// Counts the allocations made between Start and Stop, on every heap the code under test may use:
// the SDK allocator (QelMalloc, QelCalloc, QelRealloc, through its handlers) and the C++ heap
// (every operator new of this test program). For tests of paths that must not allocate.
#pragma once

#include <cstdint>

namespace QelAllocationCounter {
void Start();
// The number of allocations since Start; the SDK handlers are the default ones again.
int64_t Stop();
} // namespace QelAllocationCounter
