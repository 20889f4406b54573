#include "ui/kernel/MemoryFile.h"

#include <cstring>

namespace Vantorium {

MemoryFile::MemoryFile(const String& name, const uint8_t* data, int32_t size)
    : FileName(name), pData(data), Size(size), BlockSize(size), Valid(!name.IsEmpty() && data && size > 0)
{
}

int32_t MemoryFile::Remaining() const
{
    const int32_t end = Size < BlockSize ? Size : BlockSize;
    if (!pData || Position < 0 || Position >= end) return 0;
    return end - Position;
}

int32_t MemoryFile::Read(void* buffer, int32_t count)
{
    const int32_t left = Remaining();
    const int32_t n = count < left ? count : left;
    if (n <= 0 || !buffer) return 0;
    std::memcpy(buffer, pData + Position, size_t(n));
    Position += n;
    return n;
}

int32_t MemoryFile::SkipBytes(int32_t count)
{
    const int32_t left = Remaining();
    const int32_t n = count < left ? count : left;
    if (n <= 0) return 0;
    Position += n;
    return n;
}

int32_t MemoryFile::Seek(int32_t offset, int32_t origin)
{
    switch (origin) {
    case Seek_Set:
        Position = offset;
        break;
    case Seek_Cur:
        Position = int32_t(int64_t(Position) + offset);
        break;
    case Seek_End:
        Position = int32_t(int64_t(Size) - offset);
        break;
    default:
        break;
    }
    return Position;
}

bool MemoryFile::ChangeSize(int32_t newSize)
{
    Size = newSize;
    return true;
}

} // namespace Vantorium
