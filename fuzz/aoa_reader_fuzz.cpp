// Reads arbitrary bytes as an AOA (or MCD) marker file: the header line after free text and the
// position lines of every frame end with a result and a status.
#include "sdk/formats/motion/QelAoaFile.h"

#include "fuzz/FuzzMotionReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("aoafuzz.", "input.aoa");
    FuzzMotionRead<QelAoaReader>(data, size, scratch);
    return 0;
}
