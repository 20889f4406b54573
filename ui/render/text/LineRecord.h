// LineRecord: one formatted line in one heap block: a packed header in a full (42-byte) or compact
// (30-byte) form, the line's LineGlyph entries right after it, then, from the next multiple of 8
// bytes, the FormatSlots its glyphs ask for (font handle, colour, image), in glyph order. The
// compact form is used when every value fits its narrower fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vantorium::Render::Text {

class FontHandle;
class ImageDesc;

enum LineGlyphFlags : uint16_t {
    SpaceGlyph = 0x0002,
    WrapBreak = 0x0008,
    SixteenthSize = 0x0010,
    NegativeAdvance = 0x0040,
    LinkGlyph = 0x0080,
    NewlineGlyph = 0x0100,
    NotDrawn = 0x0200,
    Underlined = 0x0400,
    ImageSlot = 0x0800,
    ColorSlot = 0x1000,
    FontSlot = 0x2000,
    HasSlots = 0x4000,
};

struct LineGlyph {
    uint16_t Index;
    uint16_t Advance;
    uint16_t SizeWord;
    uint16_t Flags;

    unsigned CharCount() const { return SizeWord >> 12; }
    unsigned SizeBits() const { return SizeWord & 0xFFF; }
    float PixelSize() const { return (Flags & SixteenthSize) ? SizeBits() / 16.0f : float(SizeBits()); }
    int32_t SignedAdvance() const { return (Flags & NegativeAdvance) ? -int32_t(Advance) : int32_t(Advance); }
    void SetSignedAdvance(int32_t a);
    // Stores a pixel size: sixteenths when below 256 and not whole.
    void SetPixelSize(float s);
    void SetCharCount(unsigned n) { SizeWord = uint16_t((SizeWord & 0xFFF) | ((n & 0xF) << 12)); }
    bool Has(uint16_t bit) const { return (Flags & bit) != 0; }
    bool HasSlot(uint16_t bit) const { return (Flags & HasSlots) && (Flags & bit); }
};
static_assert(sizeof(LineGlyph) == 8);

union FormatSlot {
    FontHandle* Font;
    uint32_t Color;
    ImageDesc* Image;
    uint64_t Raw;
};
static_assert(sizeof(FormatSlot) == 8);

class LineRecord {
public:
    static constexpr size_t FullHeader = 42;
    static constexpr size_t CompactHeader = 30;
    static constexpr uint32_t OwnsSlotsBit = 0x40000000u;
    static constexpr uint32_t CompactBit = 0x80000000u;

    // Bytes for a line of g glyphs and s slots: the header and glyphs rounded up to 8, then the slots.
    static size_t RecordSize(size_t glyphs, size_t slots, bool full)
    {
        return (full ? 48 : 32) + 8 * glyphs + 8 * slots;
    }
    // A block from the heap that holds owner; every field 0 but the paragraph id and mod count,
    // which are left for the formatter. Null without memory.
    static LineRecord* Alloc(const void* owner, size_t size, bool full);
    // Releases the slots' references, then frees the block.
    void Free();
    void ReleaseSlots();

    bool IsCompact() const { return (Header() & CompactBit) != 0; }
    size_t HeaderSize() const { return IsCompact() ? CompactHeader : FullHeader; }
    uint32_t ByteSize() const { return Header() & 0x0FFFFFFF; }
    unsigned GetAlignment() const { return (Header() >> 28) & 3; }
    void SetAlignment(unsigned a) { SetHeader((Header() & ~0x30000000u) | ((a & 3u) << 28)); }

    uint32_t GetGlyphCount() const { return IsCompact() ? Get<uint8_t>(28) : Get<uint32_t>(4); }
    void SetGlyphCount(uint32_t n)
    {
        if (IsCompact()) Put<uint8_t>(28, uint8_t(n));
        else Put<uint32_t>(4, n);
    }
    uint32_t GetParagraphId() const { return IsCompact() ? Get<uint32_t>(4) : Get<uint32_t>(28); }
    void SetParagraphId(uint32_t id) { Put<uint32_t>(IsCompact() ? 4 : 28, id); }
    // -1 for the invalid position.
    int64_t GetTextPos() const;
    void SetTextPos(int64_t pos);
    uint32_t GetTextLength() const { return IsCompact() ? Get<uint32_t>(8) >> 24 : Get<uint32_t>(32); }
    void SetTextLength(uint32_t n);
    int32_t GetOffsetX() const { return Get<int32_t>(12); }
    void SetOffsetX(int32_t v) { Put<int32_t>(12, v); }
    int32_t GetOffsetY() const { return Get<int32_t>(16); }
    void SetOffsetY(int32_t v) { Put<int32_t>(16, v); }
    uint32_t GetWidth() const { return IsCompact() ? Get<uint16_t>(20) : Get<uint32_t>(20); }
    void SetWidth(uint32_t v);
    uint32_t GetHeight() const { return IsCompact() ? Get<uint16_t>(22) : Get<uint32_t>(24); }
    void SetHeight(uint32_t v);
    uint16_t GetParagraphModCount() const { return Get<uint16_t>(IsCompact() ? 24 : 36); }
    void SetParagraphModCount(uint16_t v) { Put<uint16_t>(IsCompact() ? 24 : 36, v); }
    uint16_t GetBaseline() const { return Get<uint16_t>(IsCompact() ? 26 : 38); }
    void SetBaseline(uint16_t v) { Put<uint16_t>(IsCompact() ? 26 : 38, v); }
    int32_t GetLeading() const { return IsCompact() ? Get<int8_t>(29) : Get<int16_t>(40); }
    void SetLeading(int32_t v)
    {
        if (IsCompact()) Put<int8_t>(29, int8_t(v));
        else Put<int16_t>(40, int16_t(v));
    }
    // Leading with negative values read as 0.
    int32_t GetPositiveLeading() const
    {
        const int32_t l = GetLeading();
        return l < 0 ? 0 : l;
    }
    float GetBaselineF() const { return float(GetBaseline()); }

    LineGlyph* Glyphs() { return reinterpret_cast<LineGlyph*>(Bytes() + HeaderSize()); }
    const LineGlyph* Glyphs() const { return reinterpret_cast<const LineGlyph*>(Bytes() + HeaderSize()); }
    FormatSlot* Slots() { return reinterpret_cast<FormatSlot*>(Bytes() + SlotOffset()); }
    const FormatSlot* Slots() const { return reinterpret_cast<const FormatSlot*>(Bytes() + SlotOffset()); }
    // Room for slots after the glyphs.
    size_t SlotCapacity() const
    {
        const size_t at = SlotOffset();
        return ByteSize() > at ? (ByteSize() - at) / 8 : 0;
    }
    bool EndsWithNewline() const;

    // Releases the references of the slots of count glyphs, consumed in glyph order.
    static void ReleaseSlots(const LineGlyph* glyphs, size_t count, const FormatSlot* slots);

private:
    LineRecord() = delete;
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
    size_t SlotOffset() const { return (HeaderSize() + 8 * size_t(GetGlyphCount()) + 7) & ~size_t(7); }
    uint32_t Header() const { return Get<uint32_t>(0); }
    void SetHeader(uint32_t h) { Put<uint32_t>(0, h); }
    template <typename T> T Get(size_t at) const
    {
        T v;
        std::memcpy(&v, Bytes() + at, sizeof v);
        return v;
    }
    template <typename T> void Put(size_t at, T v) { std::memcpy(Bytes() + at, &v, sizeof v); }
};

} // namespace Vantorium::Render::Text
