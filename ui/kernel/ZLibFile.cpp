#include "ui/kernel/ZLibFile.h"

#include "ui/kernel/MemoryHeap.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace Vantorium {
namespace Wqo {

namespace {

constexpr int32_t HistoryCapacity = 4096;
constexpr int32_t InputCapacity = 4096;
// The end a seek from the end asks for: inflate as far as the stream goes.
constexpr int32_t StreamFarEnd = 0x7FFFFFFF;

voidpf ZAlloc(voidpf opaque, uInt items, uInt size)
{
    const uint64_t bytes = uint64_t(items) * size;
    if (!GlobalHeap || bytes == 0 || bytes > (uint64_t(1) << 32)) return nullptr;
    const AllocLabel label(2);
    return GlobalHeap->AllocInOwnerHeap(opaque, bytes, &label);
}

void ZFree(voidpf opaque, voidpf block)
{
    if (GlobalHeap) GlobalHeap->Free(block);
}

} // namespace

struct ZLibFile::ZLibState {
    Ptr<File> pIn;
    z_stream ZStream;
    int32_t ZStart = 0;
    int32_t DecodedSize = 0;
    int32_t StreamEnd = 0;
    bool Error = false;
    int32_t Position = 0;
    int32_t HistoryPos = 0;
    int32_t HistorySize = 0;
    uint8_t History[HistoryCapacity];
    uint8_t InBuffer[InputCapacity];

    // Inflates up to count bytes into buffer; returns the bytes produced.
    int32_t Decompress(uint8_t* buffer, int32_t count)
    {
        if (Error || StreamEnd || count <= 0) return 0;
        // Positions are 32-bit: a stream longer than that ends there.
        if (count > StreamFarEnd - DecodedSize) count = StreamFarEnd - DecodedSize;
        if (count <= 0) return 0;
        ZStream.next_out = buffer;
        ZStream.avail_out = uInt(count);
        while (ZStream.avail_out > 0) {
            if (ZStream.avail_in == 0) {
                const int32_t got = pIn->Read(InBuffer, InputCapacity);
                if (got <= 0) break;
                ZStream.next_in = InBuffer;
                ZStream.avail_in = uInt(got);
            }
            const int rc = inflate(&ZStream, Z_SYNC_FLUSH);
            if (rc == Z_STREAM_END) {
                StreamEnd = 1;
                break;
            }
            if (rc != Z_OK) {
                Error = true;
                break;
            }
        }
        const int32_t produced = count - int32_t(ZStream.avail_out);
        DecodedSize += produced;
        return produced;
    }

    void Remember(const uint8_t* bytes, int32_t count)
    {
        if (count >= HistoryCapacity) {
            std::memcpy(History, bytes + count - HistoryCapacity, HistoryCapacity);
            HistoryPos = HistorySize = HistoryCapacity;
            return;
        }
        for (int32_t done = 0; done < count;) {
            if (HistoryPos == HistoryCapacity) HistoryPos = 0;
            const int32_t room = HistoryCapacity - HistoryPos;
            const int32_t piece = count - done < room ? count - done : room;
            std::memcpy(History + HistoryPos, bytes + done, size_t(piece));
            HistoryPos += piece;
            done += piece;
        }
        HistorySize = HistorySize + count > HistoryCapacity ? HistoryCapacity : HistorySize + count;
    }

    int32_t Read(uint8_t* buffer, int32_t count)
    {
        int32_t copied = 0;
        if (Position < DecodedSize) {
            // The reader is behind the decode position: the bytes come from the history ring.
            const int32_t behind = DecodedSize - Position;
            const int32_t take = count < behind ? count : behind;
            int32_t ring = HistoryPos - behind;
            if (ring < 0) ring += HistoryCapacity;
            const int32_t first = take < HistoryCapacity - ring ? take : HistoryCapacity - ring;
            std::memcpy(buffer, History + ring, size_t(first));
            std::memcpy(buffer + first, History, size_t(take - first));
            copied = take;
            Position += take;
            count -= take;
        }
        if (count == 0) return copied;
        const int32_t produced = Decompress(buffer + copied, count);
        Remember(buffer + copied, produced);
        Position = DecodedSize;
        return copied + produced;
    }

    int32_t SeekTo(int32_t target)
    {
        if (target < DecodedSize) {
            if (target >= DecodedSize - HistorySize) {
                Position = target;
                return Position;
            }
            Error = false;
            StreamEnd = 0;
            if (inflateReset(&ZStream) != Z_OK) Error = true;
            ZStream.next_in = nullptr;
            ZStream.avail_in = 0;
            ZStream.next_out = nullptr;
            ZStream.avail_out = 0;
            pIn->Seek(ZStart, Seek_Set);
            DecodedSize = HistoryPos = HistorySize = Position = 0;
        }
        if (target > DecodedSize) Position = DecodedSize;
        uint8_t scratch[HistoryCapacity];
        while (Position < target) {
            const int32_t want = target - Position < HistoryCapacity ? target - Position : HistoryCapacity;
            if (Read(scratch, want) <= 0) break;
        }
        return Position;
    }

    int32_t EndPosition()
    {
        const int32_t at = Position;
        const int32_t end = SeekTo(StreamFarEnd);
        SeekTo(at);
        return end;
    }
};

ZLibFile::ZLibFile(File* source)
{
    if (!source || !source->IsValid() || !GlobalHeap) return;
    const AllocLabel label(2);
    void* block = GlobalHeap->AllocInOwnerHeap(this, sizeof(ZLibState), &label);
    if (!block) return;
    auto* state = new (block) ZLibState();
    state->pIn = source;
    state->ZStart = source->Tell();
    if (InitInflateStream(&state->ZStream, state, nullptr, 0) != Z_OK) state->Error = true;
    pImpl = state;
}

ZLibFile::~ZLibFile() { Shut(false); }

int InitInflateStream(z_stream_s* stream, void* owner, void* output, unsigned outputSize)
{
    std::memset(stream, 0, sizeof(z_stream));
    stream->zalloc = &ZAlloc;
    stream->zfree = &ZFree;
    stream->opaque = owner;
    stream->next_out = static_cast<Bytef*>(output);
    stream->avail_out = outputSize;
    return inflateInit_(stream, ZLIB_VERSION, int(sizeof(z_stream)));
}

const char* ZLibFile::GetFilePath() { return pImpl ? pImpl->pIn->GetFilePath() : nullptr; }

int32_t ZLibFile::Tell() { return pImpl ? pImpl->Position : -1; }

int32_t ZLibFile::GetErrorCode() { return pImpl && pImpl->Error ? 1 : 0; }

int32_t ZLibFile::Read(void* buffer, int32_t count)
{
    if (!pImpl || count < 0 || (!buffer && count > 0)) return -1;
    return pImpl->Read(static_cast<uint8_t*>(buffer), count);
}

int32_t ZLibFile::GetLength()
{
    if (!pImpl || pImpl->Error) return 0;
    return pImpl->EndPosition();
}

int32_t ZLibFile::BytesAvailable()
{
    if (!pImpl || pImpl->Error) return 0;
    return pImpl->EndPosition() - pImpl->Position;
}

int32_t ZLibFile::Seek(int32_t offset, int32_t origin)
{
    if (!pImpl) return -1;
    if (pImpl->Error) return pImpl->Position;
    switch (origin) {
    case Seek_Set:
        return pImpl->SeekTo(offset);
    case Seek_Cur:
        return pImpl->SeekTo(int32_t(int64_t(offset) + pImpl->Position));
    case Seek_End:
        pImpl->SeekTo(StreamFarEnd);
        if (offset != 0) pImpl->SeekTo(int32_t(int64_t(offset) + pImpl->Position));
        return pImpl->Position;
    default:
        return pImpl->Position;
    }
}

bool ZLibFile::Shut(bool closeSource)
{
    if (!pImpl) return false;
    ZLibState* state = pImpl;
    pImpl = nullptr;
    // The source is put to stand just after the compressed data that was used.
    if (closeSource && state->ZStream.avail_in > 0)
        state->pIn->Seek(state->pIn->Tell() - int32_t(state->ZStream.avail_in), Seek_Set);
    const bool ended = inflateEnd(&state->ZStream) == Z_OK;
    if (closeSource) state->pIn->Close();
    state->~ZLibState();
    GlobalHeap->Free(state);
    return ended;
}

bool ZLibFile::Close() { return Shut(true); }

} // namespace Wqo
} // namespace Vantorium
