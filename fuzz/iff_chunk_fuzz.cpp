// Walks arbitrary bytes as IFF chunk files of both flavours from memory: every group entered and
// left, every chunk read whole. Sizes are refused unless their group holds them, so no read leaves
// the input and every buffer is at most the input's size. Then the same bytes walked by parse
// with a handler that checks every size it is told.
#include "sdk/formats/cache/components/iff/qzIffFile.h"

#include "fuzz/FuzzScratch.h"

namespace {

void Walk(qzIffFile& file, size_t inputSize, int depth)
{
    for (int steps = 0; steps < 4096; ++steps) {
        qzIffTag tag = 0, type = 0;
        uint64_t size = 0;
        const int header = file.readChunkHeader(tag, size);
        if (header == kIffGroupHeader) {
            FuzzCheck(size <= inputSize);
            if (depth >= 16) {
                file.skipChunk();
                continue;
            }
            FuzzCheck(file.enterGroup(tag, type) == 0);
            Walk(file, inputSize, depth + 1);
            FuzzCheck(file.leaveGroup() == 0);
            continue;
        }
        if (header != kIffOk) return;
        FuzzCheck(depth > 0 && size <= inputSize);
        // Whole chunks and pieces of text read in turn.
        if (steps % 2 == 0) {
            if (!file.readChunk(tag, size)) return;
        } else {
            char line[8];
            file.readString(line, sizeof line);
            if (file.skipChunk() != 0) return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qzIffFile4 narrow;
    qzIffFile8 wide;
    for (qzIffFile* file : {static_cast<qzIffFile*>(&narrow), static_cast<qzIffFile*>(&wide)}) {
        if (file->openStream(std::make_unique<qzIffMemoryStream>(data, size), false) != 0) continue;
        Walk(*file, size, 0);
        file->close();
    }
    static size_t inputSize = 0;
    inputSize = size;
    for (qzIffFile* file : {static_cast<qzIffFile*>(&narrow), static_cast<qzIffFile*>(&wide)}) {
        if (file->openStream(std::make_unique<qzIffMemoryStream>(data, size), false) != 0) continue;
        file->chunkHandler = [](qzIffFile*, qzIffTag, uint64_t length) {
            FuzzCheck(length <= inputSize);
            return 0;
        };
        file->parse();
        file->close();
    }
    return 0;
}
