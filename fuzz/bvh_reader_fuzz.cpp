// Reads arbitrary bytes as a BVH file: whatever the text says, the read ends with a result and a
// status, never overruns, recurses without bound or sizes key buffers beyond what the bytes can
// fill.
#include "sdk/formats/motion/QelBvhReader.h"

#include "fuzz/FuzzMotionReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("bvhfuzz.", "input.bvh");
    FuzzMotionRead<QelBvhReader>(data, size, scratch);
    return 0;
}
