// Reads arbitrary bytes as a C3D file: header words, the parameter section's entries and
// dimensions, block numbers and the point data are checked against the file, so the read ends
// with a result and a status and never sizes anything by a count the bytes do not back.
#include "sdk/formats/motion/QelC3dFile.h"

#include "fuzz/FuzzMotionReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("c3dfuzz.", "input.c3d");
    FuzzMotionRead<QelC3dReader>(data, size, scratch);
    return 0;
}
