#include "sdk/formats/native/QelNativeBinaryChunks.h"

#include "sdk/formats/native/QelBinaryDataSink.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelStatus.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr const char* kBinaryChunkError = "Error decoding binary data chunk";
constexpr int kMaxUnbackedBinaryBytes = 1 << 20;

} // namespace

bool QelReadNativeBinaryChunks(QelNativeFile& file, QelBinaryDataSink& sink, QelStatus* status)
{
    int remaining = file.ReadInt();
    const bool block = file.BeginReadBlock();
    const int chunks = block ? file.GetFieldInstanceCount("BinaryData") : 0;
    // A large size is taken only when the chunks hold that many bytes, where the sink makes room
    // for the whole size at once.
    const bool checkHeld = remaining > kMaxUnbackedBinaryBytes && sink.AllocatesAtBegin();
    int64_t held = 0;
    for (int i = 0; checkHeld && i < chunks && held < remaining; ++i) {
        if (!file.BeginReadFieldInstance("BinaryData", i)) break;
        for (int v = file.GetValueCount(); v > 0; --v) {
            size_t size = 0;
            file.ReadBinaryBuffer(size);
            held += int64_t(size);
        }
    }
    // A sink that makes room at once takes it from the memory budget first.
    if (sink.AllocatesAtBegin() && remaining > 0 && !file.ChargeImportBudget(uint64_t(remaining))) {
        if (block) file.EndReadBlock();
        return false;
    }
    if ((checkHeld && held < remaining) || !sink.Begin(remaining)) {
        if (block) file.EndReadBlock();
        if (status) status->SetCode(kQelStatusFailure, kBinaryChunkError);
        return false;
    }
    if (!block) return true;
    bool error = false;
    for (int i = 0; i < chunks && remaining > 0 && !error; ++i) {
        if (!file.BeginReadFieldInstance("BinaryData", i)) break;
        const int values = file.GetValueCount();
        for (int v = 0; v < values && remaining > 0; ++v) {
            size_t size = 0;
            const void* bytes = file.ReadBinaryBuffer(size);
            const int taken = int(std::min<size_t>(size, size_t(remaining)));
            if (!bytes || !sink.Write(bytes, taken)) {
                error = true;
                break;
            }
            remaining -= taken;
        }
        file.EndReadField();
    }
    file.EndReadBlock();
    if (error && status) status->SetCode(kQelStatusFailure, kBinaryChunkError);
    return !error;
}
