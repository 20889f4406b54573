// Plays arbitrary bytes as the data of a channel cache opened through the point cache object: the
// first byte picks the layout (one data file, or the same bytes as two frame files), the flavour
// and whether the described channel is sampled regularly; the rest is the data. Reads at times on,
// between and outside the described samples, the typed reads and the file queries end with a
// result, never an overrun, and a frame comes with the count the data holds.
#include "sdk/core/QelTime.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"

#include "fuzz/FuzzScratch.h"

#include <string>
#include <vector>

namespace {

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FuzzCheck(file != nullptr);
    FuzzCheck(size == 0 || std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("cachechannelfuzz.", "c.xml");
    static QelManager* manager = QelManager::Create();
    static bool described[8] = {};
    if (size < 1 || size > (1 << 20)) return 0;
    const int variant = data[0] & 7;
    const bool perFrame = variant & 1, wide = variant & 2, irregular = variant & 4;
    const char* extension = wide ? "mcx" : "mc";
    // One description per variant, written once: the data is what varies.
    const std::string base = "c" + std::to_string(variant);
    const std::string descriptionPath = scratch.PathOf((base + ".xml").c_str());
    const std::string description =
        std::string("<?xml version=\"1.0\"?><Halvoran_Cache_File><cacheType Type=\"") +
        (perFrame ? "OneFilePerFrame" : "OneFile") + "\" Format=\"" + (wide ? "mcx" : "mcc") +
        "\"/><cacheTimePerFrame TimePerFrame=\"250\"/><Channels><channel0 ChannelName=\"pts\" "
        "ChannelType=\"FloatVectorArray\" ChannelInterpretation=\"p\" SamplingType=\"" +
        (irregular ? "Irregular" : "Regular") + "\" SamplingRate=\"250\" StartTime=\"0\" EndTime=\"500\"/>"
        "<channel1 ChannelName=\"ids\" ChannelType=\"Int32Array\" ChannelInterpretation=\"i\" "
        "SamplingType=\"Regular\" SamplingRate=\"250\" StartTime=\"0\" EndTime=\"500\"/></Channels></Halvoran_Cache_File>";
    if (!described[variant]) {
        WriteFile(descriptionPath, reinterpret_cast<const uint8_t*>(description.data()), description.size());
        described[variant] = true;
    }
    if (perFrame) {
        WriteFile(scratch.PathOf((base + "Frame0." + extension).c_str()), data + 1, size - 1);
        WriteFile(scratch.PathOf((base + "Frame2." + extension).c_str()), data + 1, size - 1);
    } else {
        WriteFile(scratch.PathOf((base + "." + extension).c_str()), data + 1, size - 1);
    }

    QelCache* cache = QelCache::Create(manager, "Fuzz");
    FuzzCheck(cache != nullptr);
    cache->SetCacheFileType(QelCache::kFileTypeChannelCache);
    cache->SetCacheFileName("c.xml", descriptionPath.c_str());
    QelStatus status;
    if (cache->OpenFileForRead(&status)) {
        for (int channel : {0, 1, 2}) {
            for (int tick : {0, 125, 500, 700}) {
                float* floats = nullptr;
                unsigned count = 0;
                const bool ok = cache->GetFloatSample(&floats, &count, QelCacheTickToTime(tick), channel);
                FuzzCheck(ok ? floats != nullptr && count > 0 : count == 0 && floats == nullptr);
                if (ok) {
                    volatile float last = floats[count - 1]; // the whole frame is there to read
                    (void)last;
                }
                unsigned points = 0;
                if (ok && cache->GetChannelPointCount(channel, QelCacheTickToTime(tick), &points, &status) &&
                    points <= (1u << 20)) {
                    std::vector<double> doubles(size_t(points) * 3);
                    std::vector<int> ints(points);
                    cache->Read(channel, QelCacheTickToTime(tick), doubles.data(), points, &status);
                    cache->Read(channel, QelCacheTickToTime(tick), ints.data(), points, &status);
                }
            }
            QelTime next;
            cache->GetNextTimeWithData(QelTime(0), &next, channel - 1, &status);
            unsigned count = 0;
            cache->GetChannelSampleCount(channel, &count, &status);
        }
        const int files = cache->GetDataFileCount(&status);
        for (int k = 0; k < files && k < 8; ++k) {
            QelString full, name;
            cache->GetDataFileName(k, full, name, &status);
        }
        cache->CloseFile(&status);
    }
    cache->Destroy();
    return 0;
}
