// Walks arbitrary bytes as IFF chunk files of both flavours from memory: every group entered and
// left, every chunk read whole. Sizes are refused unless their group (or the input) holds them, so
// no read leaves the input and every buffer is at most the input's size. Then the same bytes
// walked by parse with a handler that checks every size it is told.
#include "sdk/formats/cache/components/iff/qzIffFile.h"

#include "fuzz/FuzzScratch.h"

namespace {

// False once the walk cannot go on: a group that cannot be left (its size left open and its
// contents broken) ends it.
bool Walk(qzIffFile& file, size_t inputSize, int depth)
{
    for (int steps = 0; steps < 4096; ++steps) {
        qzIffTag tag = 0, type = 0;
        uint64_t size = 0;
        const int header = file.readChunkHeader(tag, size);
        if (header == kIffGroupHeader) {
            FuzzCheck(size <= inputSize);
            if (depth >= 16) {
                if (file.skipChunk() != 0) return false;
                continue;
            }
            FuzzCheck(file.enterGroup(tag, type) == 0);
            if (!Walk(file, inputSize, depth + 1) || file.leaveGroup() != 0) return false;
            continue;
        }
        if (header != kIffOk) return true;
        FuzzCheck(depth > 0 && size <= inputSize);
        // Whole chunks and pieces of text read in turn.
        if (steps % 2 == 0) {
            if (!file.readChunk(tag, size)) return true;
            FuzzCheck(size <= inputSize);
        } else {
            char line[8];
            file.readString(line, sizeof line);
            if (file.skipChunk() != 0) return true;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qzIffFile4 narrow;
    qzIffFile8 wide;
    for (qzIffFile* file : {static_cast<qzIffFile*>(&narrow), static_cast<qzIffFile*>(&wide)}) {
        if (file->openMemory(data, size) != 0) continue;
        Walk(*file, size, 0);
        file->close();
    }
    static size_t inputSize = 0;
    inputSize = size;
    for (qzIffFile* file : {static_cast<qzIffFile*>(&narrow), static_cast<qzIffFile*>(&wide)}) {
        if (file->openMemory(data, size) != 0) continue;
        file->chunkHandler = [](qzIffFile*, qzIffTag, uint64_t length) {
            FuzzCheck(length <= inputSize);
            return 0;
        };
        file->parse();
        file->close();
    }
    return 0;
}
