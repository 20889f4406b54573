// Reads arbitrary bytes as an HTR file: whatever the header, hierarchy and frame blocks say, the
// read ends with a result and a status, never overruns, builds no hierarchy deeper than the
// reader allows or sizes key buffers beyond what the bytes can fill.
#include "sdk/formats/motion/QelMotionAnalysisReader.h"

#include "fuzz/FuzzMotionReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("htrfuzz.", "input.htr");
    FuzzMotionRead<QelMotionAnalysisReader>(data, size, scratch);
    return 0;
}
