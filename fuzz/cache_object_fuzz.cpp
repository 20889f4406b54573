// Plays arbitrary bytes as the PC2 file of a point cache object: the open, the queries and the
// playback read at a few frames (before, inside and past the samples) end with a result, never an
// overrun, and a frame is handed out only with the count the header gives.
#include "sdk/core/QelTime.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"

#include "fuzz/FuzzScratch.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("cachefuzz.", "input.pc2");
    static QelManager* manager = QelManager::Create();
    if (!scratch.WriteInput(data, size)) return 0;
    QelCache* cache = QelCache::Create(manager, "Fuzz");
    FuzzCheck(cache != nullptr);
    cache->SetCacheFileType(QelCache::kFileTypePC2);
    cache->SetCacheFileName("input.pc2", scratch.input.c_str());
    QelStatus status;
    if (cache->OpenFileForRead(&status)) {
        const unsigned values = cache->GetPC2ValueCount(&status);
        const unsigned samples = cache->GetPC2SampleCount(&status);
        FuzzCheck(uint64_t(values) * 4 * samples + 32 <= size);
        cache->GetFrameRate(&status);
        cache->GetTimePerFrame(&status);
        for (int64_t frame : {int64_t(-1), int64_t(0), int64_t(samples) - 1, int64_t(samples)}) {
            float* floats = nullptr;
            unsigned count = 0;
            const bool ok = cache->GetFloatSample(&floats, &count, QelTime(frame * QelTime::GetTicksPerFrame()), 0);
            FuzzCheck(ok == (frame >= 0 && frame < int64_t(samples)));
            FuzzCheck(ok ? count == values && floats : count == 0 && !floats);
        }
        std::vector<double> widened(values);
        cache->ReadPC2Sample(0, widened.data(), values / 3, &status);
        cache->CloseFile(&status);
    }
    cache->Destroy();
    return 0;
}
