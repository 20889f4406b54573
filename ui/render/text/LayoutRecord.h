// LayoutRecord: one record of a text layout's stream, copied out by TextLayout::ReadRecord. The
// first byte is the kind; each kind has a fixed size and its fields at fixed little-endian offsets
// (records are packed, with no alignment).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vantorium::Render {

enum class LayoutRecordKind : uint8_t {
    Glyph = 0,
    TextColor = 1,
    FieldFrame = 2,
    PenMove = 3,
    FontSwitch = 4,
    MarkBox = 5,
    UnderlineSpan = 6,
    CaretBox = 7,
    InlineImage = 8,
    KeepAlive = 9,
};

inline constexpr uint8_t LayoutRecordSize[10] = {8, 8, 12, 12, 16, 24, 20, 24, 32, 16};

enum LayoutGlyphFlags : uint8_t { GlyphHidden = 0x01, GlyphBold = 0x02, GlyphItalic = 0x04 };

struct LayoutRecord {
    uint8_t Bytes[32] = {};

    LayoutRecordKind Kind() const { return LayoutRecordKind(Bytes[0]); }
    uint8_t U8(size_t at) const { return Bytes[at]; }
    uint16_t U16(size_t at) const { return Get<uint16_t>(at); }
    uint32_t U32(size_t at) const { return Get<uint32_t>(at); }
    float F32(size_t at) const { return Get<float>(at); }
    void* Pointer(size_t at) const { return Get<void*>(at); }

    // Glyph
    uint8_t GlyphFlags() const { return Bytes[1]; }
    uint16_t GlyphIndex() const { return U16(2); }
    float GlyphAdvance() const { return F32(4); }
    // TextColor, MarkBox, CaretBox, FieldFrame (background)
    uint32_t Color() const { return U32(4); }
    // PenMove
    float PenX() const { return F32(4); }
    float PenY() const { return F32(8); }
    // MarkBox, CaretBox: x1, y1, x2, y2
    float Box(unsigned i) const { return F32(8 + 4 * i); }
    // UnderlineSpan
    uint16_t UnderlineStyle() const { return U16(2); }
    uint32_t UnderlineColor() const { return U32(16); }

    template <typename T> T Get(size_t at) const
    {
        T v;
        std::memcpy(&v, Bytes + at, sizeof v);
        return v;
    }
};

} // namespace Vantorium::Render
