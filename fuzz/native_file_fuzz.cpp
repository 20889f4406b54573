// Opens arbitrary bytes as a whole native file from memory (header, header extension, encryption,
// section table) and reads every section it lists: every field, every value as the type it claims
// (arrays of every element type included) and every nested block. In every block an animation
// curve record and "Channel" trees are read too, evaluated, and layered trees merged as the
// legacy readers do. Nothing may crash, hang or read out of bounds; texts must be terminated and
// arrays as long as their counts.
#include "sdk/animation/ZFCurve.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelStatus.h"

#include "fuzz/FuzzAnimation.h"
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
    ZFCurve::InitializePools();
    FuzzNative::OpenAndWalk(block, size, -1, FuzzReadAnimation);
    ZFCurve::ReleasePools();
    QelFree(block);
    return 0;
}
