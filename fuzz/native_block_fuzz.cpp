// Reads arbitrary bytes as one binary block of a native file (the first byte picks the byte order,
// little-endian when even; the records start after it) and enters every nested block it finds:
// whatever the offsets and lengths say, the reader must stop with a result, keep every value
// inside its record's bytes and allocate no more than the bytes back.
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeBlockReader.h"
#include "sdk/formats/native/QelNativeStream.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Walk(QelNativeBlockReader& block, int depth)
{
    FuzzCheck(depth <= QelNativeBlockReader::kMaxDepth);
    for (int i = 0; i < block.GetFieldCount(); ++i) {
        const int field = block.GetFieldAtMapIndex(i);
        FuzzCheck(field >= 0 && block.GetNameAtMapIndex(i) != nullptr);
        const QelNativeField* f = block.GetField(field);
        for (int j = 0; j < f->instanceCount; ++j) {
            QelNativeFieldInstance* instance = block.GetInstance(field, j);
            FuzzCheck(instance != nullptr);
            for (int v = 0; v < instance->valueCount; ++v) {
                const unsigned char* payload = block.GetPayload(*instance, v);
                FuzzCheck(payload > instance->values && payload <= instance->values + instance->valueLength);
            }
            block.SetCurrentField(field);
            block.GetField(field)->readCursor = j;
            bool corrupt = false;
            if (QelNativeBlockReader* child = block.OpenChild(corrupt)) {
                Walk(*child, depth + 1);
                block.CloseChild();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 20)) return 0;
    void* block = QelMalloc(size);
    FuzzCheck(block != nullptr);
    std::memcpy(block, data, size);
    QelNativeStream stream;
    FuzzCheck(stream.OpenMemory(block, size));
    QelNativeBlockReader reader(&stream, 1, true, (data[0] & 1) != 0);
    if (reader.Read()) Walk(reader, 0);
    stream.Close();
    QelFree(block);
    return 0;
}
