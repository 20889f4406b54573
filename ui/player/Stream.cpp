#include "ui/player/Stream.h"

#include "ui/kernel/Log.h"

#include <cstdarg>
#include <cstring>

namespace Vantorium::Wqo {

Stream::Stream(const uint8_t* data, uint64_t size, const String& fileName, Log* log, MemoryHeap* heap)
    : Data(data), Size(data ? size : 0), FileName(fileName), pLog(log), pHeap(heap)
{
}

uint8_t Stream::ReadU8()
{
    BitsLeft = 0;
    return Pos < Limit() ? Data[Pos++] : 0;
}

uint16_t Stream::ReadU16()
{
    const uint16_t lo = ReadU8();
    return uint16_t(lo | (ReadU8() << 8));
}

uint32_t Stream::ReadU32()
{
    const uint32_t lo = ReadU16();
    return lo | (uint32_t(ReadU16()) << 16);
}

uint32_t Stream::ReadEncodedU32()
{
    uint32_t value = 0;
    for (unsigned i = 0; i < 5; ++i) {
        const uint32_t byte = ReadU8();
        value |= (byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) break;
    }
    return value;
}

uint32_t Stream::ReadUInt(unsigned n)
{
    if (n > 32) n = 32;
    uint32_t value = 0;
    while (n > 0) {
        if (BitsLeft == 0) {
            BitBuf = Pos < Limit() ? Data[Pos++] : 0;
            BitsLeft = 8;
        }
        const unsigned take = n < BitsLeft ? n : BitsLeft;
        const unsigned shift = BitsLeft - take;
        const uint32_t bits = (BitBuf >> shift) & ((1u << take) - 1);
        value = take == 32 ? bits : (value << take) | bits;
        BitsLeft -= take;
        n -= take;
    }
    return value;
}

int32_t Stream::ReadSInt(unsigned n)
{
    if (n == 0) return 0;
    if (n > 32) n = 32;
    const uint32_t raw = ReadUInt(n);
    if (n == 32) return int32_t(raw);
    const uint32_t sign = 1u << (n - 1);
    return int32_t((raw ^ sign) - sign);
}

uint64_t Stream::ReadBytes(void* out, uint64_t count)
{
    BitsLeft = 0;
    const uint64_t left = BytesLeftInTag();
    if (count > left) count = left;
    if (count) std::memcpy(out, Data + Pos, size_t(count));
    Pos += count;
    return count;
}

void Stream::ReadRect(Render::RectF* rect)
{
    Align();
    const unsigned n = ReadUInt(5);
    rect->x1 = float(ReadSInt(n));
    rect->x2 = float(ReadSInt(n));
    rect->y1 = float(ReadSInt(n));
    rect->y2 = float(ReadSInt(n));
}

void Stream::ReadMatrix(Render::Matrix2x4* m)
{
    Align();
    m->SetIdentity();
    if (ReadBit()) {
        const unsigned n = ReadUInt(5);
        m->M[0][0] = float(ReadSInt(n)) / 65536.0f;
        m->M[1][1] = float(ReadSInt(n)) / 65536.0f;
    }
    if (ReadBit()) {
        const unsigned n = ReadUInt(5);
        m->M[1][0] = float(ReadSInt(n)) / 65536.0f;
        m->M[0][1] = float(ReadSInt(n)) / 65536.0f;
    }
    const unsigned n = ReadUInt(5);
    m->M[0][3] = float(ReadSInt(n));
    m->M[1][3] = float(ReadSInt(n));
}

void Stream::ReadCxform(Render::Cxform* cx, bool withAlpha)
{
    Align();
    *cx = Render::Cxform();
    const bool hasAdd = ReadBit();
    const bool hasMul = ReadBit();
    const unsigned n = ReadUInt(4);
    const int channels = withAlpha ? 4 : 3;
    if (hasMul)
        for (int i = 0; i < channels; ++i) cx->Mul[i] = float(ReadSInt(n)) / 256.0f;
    if (hasAdd)
        for (int i = 0; i < channels; ++i) cx->Add[i] = float(ReadSInt(n)) / 255.0f;
    Align();
}

uint32_t Stream::ReadRgb()
{
    const uint32_t r = ReadU8(), g = ReadU8(), b = ReadU8();
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

uint32_t Stream::ReadRgba()
{
    const uint32_t r = ReadU8(), g = ReadU8(), b = ReadU8(), a = ReadU8();
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void Stream::ReadString(String* out)
{
    Align();
    const uint64_t start = Pos, end = Limit();
    uint64_t at = start;
    while (at < end && Data[at] != 0) ++at;
    out->AssignString(reinterpret_cast<const char*>(Data + start), size_t(at - start));
    Pos = at < end ? at + 1 : end;
}

void Stream::ReadStringWithLength(String* out)
{
    uint64_t n = ReadU8();
    if (n > BytesLeftInTag()) n = BytesLeftInTag();
    out->AssignString(reinterpret_cast<const char*>(Data + Pos), size_t(n));
    Pos += n;
}

void Stream::SetPosition(uint64_t pos)
{
    BitsLeft = 0;
    Pos = pos < Size ? pos : Size;
}

bool Stream::OpenTag(TagInfo* info)
{
    Align();
    *info = TagInfo();
    info->TagOffset = Pos;
    const uint64_t end = Limit();
    if (Depth >= kMaxTagDepth || end - Pos < 2 || Pos > end) return false;
    const uint16_t head = ReadU16();
    info->TagCode = head >> 6;
    uint64_t length = head & 0x3F;
    if (length == 0x3F) {
        if (end - Pos < 4) return false;
        length = ReadU32();
    }
    info->DataOffset = Pos;
    info->DataLength = length;
    if (length > end - Pos) return false;
    TagEnds[Depth++] = Pos + length;
    return true;
}

bool Stream::EnterTag(uint64_t dataOffset, uint64_t dataLength)
{
    const uint64_t end = Limit();
    if (Depth >= kMaxTagDepth || dataOffset > end || dataLength > end - dataOffset) return false;
    SetPosition(dataOffset);
    TagEnds[Depth++] = dataOffset + dataLength;
    return true;
}

void Stream::CloseTag()
{
    if (Depth == 0) return;
    SetPosition(TagEnds[--Depth]);
}

void Stream::LogError(const char* format, ...) const
{
    if (!pLog) return;
    va_list args;
    va_start(args, format);
    pLog->LogMessageVarg(LogMessageId(0x31000), format, args);
    va_end(args);
}

} // namespace Vantorium::Wqo
