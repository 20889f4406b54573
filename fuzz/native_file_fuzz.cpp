// Opens arbitrary bytes as a whole native file from memory (header, header extension, encryption,
// section table) and reads every section it lists: every field, every value as the type it claims
// (arrays of every element type included) and every nested block. Nothing may crash, hang or read
// out of bounds; texts must be terminated and arrays as long as their counts.
#include "sdk/core/QelMemory.h"

#include "fuzz/FuzzNativeWalk.h"
#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    void* block = QelMalloc(size ? size : 1);
    FuzzCheck(block != nullptr);
    if (size) std::memcpy(block, data, size);
    FuzzNative::OpenAndWalk(block, size, -1);
    QelFree(block);
    return 0;
}
