// Reads arbitrary bytes as a TRC marker file: whatever the header, names and frame lines say, the
// read ends with a result and a status, never overruns or sizes anything by a count the bytes do
// not back.
#include "sdk/formats/motion/QelTrcReader.h"

#include "fuzz/FuzzMotionReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("trcfuzz.", "input.trc");
    FuzzMotionRead<QelTrcReader>(data, size, scratch);
    return 0;
}
