// Reads arbitrary bytes as an Acclaim skeleton file: whatever its sections, bones and hierarchy
// say, the read ends with a result and a status, and never builds a cycle or an unbounded chain.
#include "sdk/formats/motion/QelAcclaimPlugins.h"

#include "fuzz/FuzzMotionReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("asffuzz.", "input.asf");
    FuzzMotionRead<QelAsfReader>(data, size, scratch, 7);
    return 0;
}
