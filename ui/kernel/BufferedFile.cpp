#include "ui/kernel/BufferedFile.h"

#include <cstring>

namespace Vantorium {

BufferedFile::BufferedFile(File* delegate) : DelegatedFile(delegate)
{
    const AllocLabel label(2);
    if (GlobalHeap) pBuffer = static_cast<uint8_t*>(GlobalHeap->Alloc(BufferSize, &label));
    FilePos = pFile ? pFile->LTell() : 0;
}

BufferedFile::~BufferedFile()
{
    if (pFile) FlushBuffer();
    if (pBuffer) GlobalHeap->Free(pBuffer);
}

void BufferedFile::FlushBuffer()
{
    if (!pFile) return;
    if (BufferMode == Mode_Read) {
        if (Pos != DataSize) FilePos = pFile->LSeek(-int64_t(DataSize - Pos), Seek_Cur);
        Pos = DataSize = 0;
    } else if (BufferMode == Mode_Write) {
        if (Pos) {
            const int32_t written = pFile->Write(pBuffer, int32_t(Pos));
            if (written > 0) FilePos += written;
        }
        Pos = 0;
    }
}

int32_t BufferedFile::ReadDirect(void* buffer, int32_t count)
{
    if (!pFile) return -1;
    const int32_t got = pFile->Read(buffer, count);
    if (got > 0) FilePos += got;
    return got;
}

int32_t BufferedFile::WriteDirect(const void* bytes, int32_t count)
{
    if (!pFile) return -1;
    const int32_t put = pFile->Write(bytes, count);
    if (put > 0) FilePos += put;
    return put;
}

int64_t BufferedFile::SeekDelegate(int64_t offset, int32_t origin)
{
    if (!pFile) return -1;
    FilePos = pFile->LSeek(offset, origin);
    return FilePos;
}

int32_t BufferedFile::Read(void* buffer, int32_t count)
{
    if (count < 0 || (!buffer && count > 0)) return -1;
    if (BufferMode != Mode_Read) {
        if (!pBuffer) return ReadDirect(buffer, count);
        FlushBuffer();
        BufferMode = Mode_Read;
        Pos = DataSize = 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    const uint32_t held = DataSize - Pos;
    if (held >= uint32_t(count)) {
        std::memcpy(out, pBuffer + Pos, size_t(count));
        Pos += uint32_t(count);
        return count;
    }
    std::memcpy(out, pBuffer + Pos, held);
    Pos = DataSize;
    const int32_t rest = count - int32_t(held);
    if (rest > 4096) {
        int32_t got = pFile ? pFile->Read(out + held, rest) : -1;
        if (got > 0) {
            Pos = DataSize = 0;
            FilePos += got;
        } else {
            got = 0;
        }
        return int32_t(held) + got;
    }
    int32_t got = pFile ? pFile->Read(pBuffer, int32_t(BufferSize)) : 0;
    if (got < 0) got = 0;
    Pos = 0;
    DataSize = uint32_t(got);
    FilePos += got;
    const uint32_t take = DataSize < uint32_t(rest) ? DataSize : uint32_t(rest);
    std::memcpy(out + held, pBuffer, take);
    Pos = take;
    return int32_t(held + take);
}

int32_t BufferedFile::Write(const void* bytes, int32_t count)
{
    if (count < 0 || (!bytes && count > 0)) return -1;
    if (BufferMode != Mode_Write) {
        if (!pBuffer) return WriteDirect(bytes, count);
        FlushBuffer();
        if (!pFile || !pFile->IsWritable()) return WriteDirect(bytes, count);
        BufferMode = Mode_Write;
        Pos = DataSize = 0;
    }
    if (BufferSize - Pos >= uint32_t(count)) {
        std::memcpy(pBuffer + Pos, bytes, size_t(count));
        Pos += uint32_t(count);
        return count;
    }
    FlushBuffer();
    if (count <= 4096) {
        std::memcpy(pBuffer, bytes, size_t(count));
        Pos = uint32_t(count);
        return count;
    }
    return WriteDirect(bytes, count);
}

int64_t BufferedFile::LTell()
{
    if (BufferMode == Mode_Read) return ReadPosition();
    const int64_t at = pFile ? pFile->LTell() : -1;
    if (at < 0) return at;
    return BufferMode == Mode_Write ? at + Pos : at;
}

int32_t BufferedFile::Tell()
{
    const int64_t at = LTell();
    return at > INT32_MAX ? -1 : int32_t(at);
}

int64_t BufferedFile::LGetLength()
{
    if (!pFile) return -1;
    int64_t length = pFile->LGetLength();
    if (BufferMode == Mode_Write && length >= 0) {
        const int64_t end = pFile->LTell() + Pos;
        if (end > length) length = end;
    }
    return length;
}

int32_t BufferedFile::GetLength()
{
    const int64_t length = LGetLength();
    return length > INT32_MAX ? -1 : int32_t(length);
}

int32_t BufferedFile::BytesAvailable()
{
    const int32_t below = pFile ? pFile->BytesAvailable() : 0;
    if (BufferMode == Mode_Read) return int32_t(DataSize - Pos) + below;
    if (BufferMode == Mode_Write) return below > int32_t(Pos) ? below - int32_t(Pos) : 0;
    return below;
}

int64_t BufferedFile::LSeek(int64_t offset, int32_t origin)
{
    if (BufferMode == Mode_Read) {
        if (origin == Seek_Cur) {
            const int64_t to = int64_t(Pos) + offset;
            if (to >= 0 && to <= int64_t(DataSize)) {
                Pos = uint32_t(to);
                return ReadPosition();
            }
            const int64_t target = ReadPosition() + offset;
            Pos = DataSize = 0;
            return SeekDelegate(target, Seek_Set);
        }
        if (origin == Seek_Set) {
            const int64_t bufferStart = FilePos - DataSize;
            if (offset >= bufferStart && offset <= FilePos) {
                Pos = uint32_t(offset - bufferStart);
                return offset;
            }
            Pos = DataSize = 0;
            return SeekDelegate(offset, Seek_Set);
        }
    }
    FlushBuffer();
    return SeekDelegate(offset, origin);
}

int32_t BufferedFile::Seek(int32_t offset, int32_t origin)
{
    const int64_t at = LSeek(offset, origin);
    return at > INT32_MAX ? -1 : int32_t(at);
}

int32_t BufferedFile::SkipBytes(int32_t count)
{
    if (count < 0) return -1;
    int32_t fromBuffer = 0;
    if (BufferMode == Mode_Read) {
        const uint32_t held = DataSize - Pos;
        fromBuffer = int32_t(held < uint32_t(count) ? held : uint32_t(count));
        Pos += uint32_t(fromBuffer);
    } else if (BufferMode == Mode_Write) {
        FlushBuffer();
    }
    const int32_t rest = count - fromBuffer;
    if (rest == 0) return fromBuffer;
    const int32_t skipped = pFile ? pFile->SkipBytes(rest) : -1;
    if (skipped < 0) return fromBuffer == 0 ? -1 : fromBuffer;
    if (BufferMode == Mode_Read) Pos = DataSize = 0;
    FilePos += skipped;
    return fromBuffer + skipped;
}

bool BufferedFile::Flush()
{
    FlushBuffer();
    return pFile && pFile->Flush();
}

bool BufferedFile::ChangeSize(int32_t newSize)
{
    FlushBuffer();
    return pFile && pFile->ChangeSize(newSize);
}

bool BufferedFile::Close()
{
    if (BufferMode == Mode_Read) BufferMode = Mode_None;
    else if (BufferMode == Mode_Write) FlushBuffer();
    Pos = DataSize = 0;
    return pFile && pFile->Close();
}

} // namespace Vantorium
