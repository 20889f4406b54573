// Wqo::Stream: the movie tag reader over the movie's bytes held in memory (a stored file as read,
// a compressed one after inflation). Byte reads are little-endian and byte-aligned (bits left in
// the bit buffer are dropped first); bit reads take the most significant bit first. Every read is
// bounded by the innermost open tag's end and by the data's end: past them a read yields zero
// bytes, so a lying length can never move a read outside the buffer. Tags nest as deep as
// kMaxTagDepth (a sprite's tags inside the sprite's tag).
#pragma once

#include "ui/kernel/String.h"
#include "ui/render/core/Cxform.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/RectF.h"

#include <cstdint>

namespace Vantorium {
class Log;
class MemoryHeap;
}

namespace Vantorium::Wqo {

struct TagInfo {
    uint32_t TagCode = 0;
    uint64_t TagOffset = 0;  // where the tag's header starts
    uint64_t DataOffset = 0; // where its data starts
    uint64_t DataLength = 0; // as declared, already checked against the bytes left
};

class Stream {
public:
    enum : uint32_t { Flag_VerboseParse = 0x1 };
    static constexpr int kMaxTagDepth = 4;

    Stream(const uint8_t* data, uint64_t size, const String& fileName, Log* log = nullptr,
           MemoryHeap* heap = nullptr);

    // Byte reads.
    uint8_t ReadU8();
    uint16_t ReadU16();
    int16_t ReadS16() { return int16_t(ReadU16()); }
    uint32_t ReadU32();
    // A variable-length value: 7 bits a byte, low first, at most 5 bytes (bits past 32 dropped);
    // 0 past the tag end.
    uint32_t ReadEncodedU32();
    // Bit reads; n up to 32.
    uint32_t ReadUInt(unsigned n);
    int32_t ReadSInt(unsigned n);
    bool ReadBit() { return ReadUInt(1) != 0; }
    void Align() { BitsLeft = 0; }
    // Copies up to count bytes (fewer at the tag end); the count read.
    uint64_t ReadBytes(void* out, uint64_t count);

    void ReadRect(Render::RectF* rect);
    void ReadMatrix(Render::Matrix2x4* matrix);
    // Colour transforms: multipliers from 8.8 fixed point, additive terms scaled to 0..1 (x / 255).
    void ReadCxform(Render::Cxform* cx, bool withAlpha);
    // Colours as 0xAARRGGBB.
    uint32_t ReadRgb();
    uint32_t ReadRgba();
    // Bytes up to a NUL (or the tag end).
    void ReadString(String* out);
    // A length byte, then that many bytes.
    void ReadStringWithLength(String* out);

    // Positions are absolute offsets in the data.
    uint64_t Tell() const { return Pos; }
    // Moves inside the data (clamped to its end); drops the bit buffer.
    void SetPosition(uint64_t pos);
    uint64_t GetDataSize() const { return Size; }
    const uint8_t* GetData() const { return Data; }
    // The end of the innermost open tag (the data's end when none).
    uint64_t GetTagEndPosition() const { return Depth ? TagEnds[Depth - 1] : Size; }
    uint64_t BytesLeftInTag() const { return Pos < Limit() ? Limit() - Pos : 0; }

    // Reads a tag header; false when no whole header fits before the enclosing end, when the
    // nesting is too deep or when the declared length runs past the enclosing end (info is filled
    // as far as it was read, so the caller can name the tag).
    bool OpenTag(TagInfo* info);
    // Opens a tag already read once (a frame's display-list tag) by its data's place; false when
    // that place is not inside the enclosing end or the nesting is too deep.
    bool EnterTag(uint64_t dataOffset, uint64_t dataLength);
    // Moves to the end of the innermost tag and closes it.
    void CloseTag();
    int GetTagDepth() const { return Depth; }

    const String& GetFileName() const { return FileName; }
    uint32_t GetFlags() const { return Flags; }
    void SetFlags(uint32_t flags) { Flags = flags; }
    bool IsVerboseParse() const { return (Flags & Flag_VerboseParse) != 0; }
    // Parse tracing is for debugging builds of the player; this one prints nothing.
    void LogParse(const char*, ...) const {}
    // Errors go to the loader's log as message 0x31000.
    void LogError(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    Log* GetLog() const { return pLog; }
    MemoryHeap* GetHeap() const { return pHeap; }

private:
    uint64_t Limit() const { return GetTagEndPosition(); }

    const uint8_t* Data;
    uint64_t Size;
    uint64_t Pos = 0;
    uint32_t BitBuf = 0;
    unsigned BitsLeft = 0;
    uint64_t TagEnds[kMaxTagDepth] = {};
    int Depth = 0;
    uint32_t Flags = 0;
    String FileName;
    Log* pLog;
    MemoryHeap* pHeap;
};

} // namespace Vantorium::Wqo
