// Walks arbitrary bytes as an IFF file on a KVIB memory stream in both widths: every group is
// entered and left, every chunk read whole, and each chunk's size must lie inside the input.
#include "sdk/core/QelMemory.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibChunk.h"

#include "fuzz/FuzzScratch.h"

#include <string>
#include <vector>

namespace {

template <bool W> void Walk(KvibStreamT<W>* s, size_t inputSize, int depth, int& budget)
{
    using Size = typename KvibStreamT<W>::Size;
    while (budget-- > 0) {
        int32_t tag = 0;
        Size size = 0;
        const int header = kvibReadChunkHeaderT(s, &tag, &size);
        if (header == kKvibGroupHeader) {
            FuzzCheck(size < 0 || uint64_t(size) <= inputSize);
            if (depth > 32 || kvibEnterGroupT(s, nullptr, nullptr) != 0) return;
            Walk(s, inputSize, depth + 1, budget);
            if (kvibLeaveGroupT(s) != 0) return;
            continue;
        }
        if (header != 0) return;
        FuzzCheck(size < 0 || uint64_t(size) <= inputSize);
        if (size >= 0) {
            const uint8_t* data = kvibGetChunkDataT(s, size);
            // The whole chunk must be readable: ASan reports a pointer past the input.
            if (data && size > 0) {
                volatile uint8_t touch = uint8_t(data[0] ^ data[size - 1]);
                (void)touch;
            }
        }
        if (kvibFinishChunkT(s) != 0) return;
    }
}

template <bool W> void Run(std::vector<uint8_t>& bytes, size_t size, bool copyChunks)
{
    const std::string name = "mem:" + std::to_string(reinterpret_cast<uintptr_t>(bytes.data())) + "," + std::to_string(size);
    KvibStreamT<W>* s = kvibOpenSizedT<W>(name.c_str(), "r", sizeof(KvibStreamT<W>));
    if (!s) return; // an empty block opens nothing
    int budget = 4096;
    if (copyChunks) {
        for (int group = 0; group < 64 && kvibEnterGroupT(s, nullptr, nullptr) == 0; ++group) {
            typename KvibStreamT<W>::Size chunkSize = 0;
            for (int chunk = 0; chunk < 256; ++chunk) {
                void* data = kvibReadChunkDataT(s, nullptr, &chunkSize);
                if (!data) break;
                FuzzCheck(uint64_t(chunkSize) <= size);
                QelFree(data);
            }
            if (kvibLeaveGroupT(s) != 0) break;
        }
    } else {
        Walk(s, size, 0, budget);
    }
    kvibCloseT(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One spare byte, so that even empty input has an address to name.
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    Run<false>(bytes, size, false);
    Run<true>(bytes, size, false);
    Run<false>(bytes, size, true);
    Run<true>(bytes, size, true);
    return 0;
}
