// Reads arbitrary bytes from memory as a cache data file: the header, every time group and every
// channel record in it, each array allocated from the record's count (which must match the data
// chunk, so no buffer exceeds the input).
#include "sdk/formats/cache/components/qz/qzCache/qzCacheFileIO.h"

#include "fuzz/FuzzScratch.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qzCacheFileIffIO file(qzCacheFileIO::kRead, qzWString("", 1));
    if (!file.openMemory(data, size)) return 0;
    for (int groups = 0; groups < 256 && file.enterNextTimeGroup(); ++groups) {
        int32_t time = 0;
        file.readTime(time);
        qzWString name;
        for (int records = 0; records < 256; ++records) {
            qzIffTag next = 0;
            uint64_t nextSize = 0;
            const int header = file.iffFile()->readChunkHeader(next, nextSize);
            if (header != kIffOk && header != kIffGroupHeader) break;
            if (!file.readChannelName(name)) continue;
            const int32_t count = file.readSize();
            if (count <= 0) continue;
            qzIffTag tag = 0;
            uint64_t bytes = 0;
            FuzzCheck(file.iffFile()->readChunkHeader(tag, bytes) == kIffOk && bytes <= size);
            FuzzCheck(uint64_t(count) * 4 <= size);
            switch (tag) {
            case qzMakeTag('D', 'B', 'L', 'A'): {
                std::vector<double> v(static_cast<size_t>(count));
                FuzzCheck(file.readDoubleArray(v.data(), count));
                break;
            }
            case qzMakeTag('D', 'V', 'C', 'A'): {
                std::vector<double> v(size_t(count) * 3);
                FuzzCheck(file.readDoubleVectorArray(v.data(), count));
                break;
            }
            case qzMakeTag('F', 'V', 'C', 'A'): {
                std::vector<float> v(size_t(count) * 3);
                FuzzCheck(file.readFloatVectorArray(v.data(), count));
                break;
            }
            case qzMakeTag('I', 'N', 'T', 'A'): {
                std::vector<int32_t> v(static_cast<size_t>(count));
                FuzzCheck(file.readInt32Array(v.data(), count));
                break;
            }
            default: {
                std::vector<float> v(static_cast<size_t>(count));
                FuzzCheck(file.readFloatArray(v.data(), count));
                break;
            }
            }
        }
        if (!file.leaveTimeGroup()) break;
    }
    return 0;
}
