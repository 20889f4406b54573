// Reads arbitrary bytes as a channel cache's description: the read ends with a result, and every
// channel of an accepted description has a known data type, a sampling type of 0 or 1 and, when
// regular over more than one time, a positive step; its frame length is positive.
#include "sdk/formats/cache/components/qz/qzCache/qzCacheDescription.h"

#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    qzCacheDescription description(qzWString(u"fuzz.xml"));
    if (!description.readText(reinterpret_cast<const char*>(data), size)) return 0;
    FuzzCheck(description.ticksPerFrame > 0);
    for (int k = 0; k < description.channelCount(); ++k) {
        int type = -1;
        FuzzCheck(description.channelType(k, type) && type >= 0 && type <= 6 && type != 5);
        const int sampling = description.channelSamplingType(k);
        FuzzCheck(sampling == 0 || sampling == 1);
        if (sampling == 0 && description.channelStartTime(k) < description.channelEndTime(k))
            FuzzCheck(description.channelSamplingRate(k) > 0);
        qzWString name;
        FuzzCheck(description.channelName(k, name));
        (void)name.Utf8();
    }
    return 0;
}
