#include "ui/player/CompactedFont.h"

#include <cstring>

namespace Vantorium::Wqo {

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Bytes of each edge type (the type in the low 4 bits of the first byte), and its field width.
constexpr uint8_t kEdgeBytes[16] = {2, 3, 2, 3, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr uint8_t kEdgeBits[16] = {12, 20, 12, 20, 6, 10, 14, 18, 5, 7, 9, 11, 13, 15, 17, 19};

// Signed fields read least significant bit first from bit 4 of the record on.
struct EdgeBits {
    const uint8_t* Bytes;
    uint32_t Bit = 4;
    int32_t Next(uint32_t width)
    {
        uint64_t v = 0;
        for (uint32_t i = 0; i < width; ++i, ++Bit) v |= uint64_t((Bytes[Bit >> 3] >> (Bit & 7)) & 1) << i;
        const uint64_t sign = uint64_t(1) << (width - 1);
        return int32_t(int64_t(v ^ sign) - int64_t(sign));
    }
};

// Points far outside any em stay far outside, without wrapping.
int32_t Clamp(int64_t v) { return int32_t(v < -(int64_t(1) << 30) ? -(int64_t(1) << 30) : v > (int64_t(1) << 30) ? (int64_t(1) << 30) : v); }

} // namespace

bool CompactedFont::ReadSI15(const uint8_t* data, size_t end, size_t* pos, int32_t* out)
{
    if (*pos >= end) return false;
    const uint8_t b = data[(*pos)++];
    if (!(b & 1)) {
        *out = int8_t(b) >> 1;
        return true;
    }
    if (*pos >= end) return false;
    const int8_t c = int8_t(data[(*pos)++]);
    *out = int32_t(c) * 128 | ((b >> 1) & 0x7F);
    return true;
}

bool CompactedFont::ReadUI15(const uint8_t* data, size_t end, size_t* pos, uint32_t* out)
{
    if (*pos >= end) return false;
    const uint8_t b = data[(*pos)++];
    if (!(b & 1)) {
        *out = b >> 1;
        return true;
    }
    if (*pos >= end) return false;
    *out = uint32_t(data[(*pos)++]) << 7 | (b >> 1);
    return true;
}

bool CompactedFont::ReadUI30(const uint8_t* data, size_t end, size_t* pos, uint32_t* out)
{
    if (*pos >= end) return false;
    const uint8_t b = data[*pos];
    const uint32_t more = b & 3;
    if (end - *pos < 1 + more) return false;
    uint32_t v = b >> 2;
    for (uint32_t i = 0; i < more; ++i) v |= uint32_t(data[*pos + 1 + i]) << (6 + 8 * i);
    *pos += 1 + more;
    *out = v;
    return true;
}

bool CompactedFont::ReadHeader(const uint8_t* block, size_t size)
{
    pBlock = block;
    BlockSize = block ? size : 0;
    GlyphCount = KerningCount = 0;
    GlyphTableOffset = KerningTableOffset = 0;
    if (BlockSize < 15) return false;
    const void* nul = std::memchr(block, 0, BlockSize);
    if (!nul) return false;
    const size_t nameSize = size_t(static_cast<const uint8_t*>(nul) - block);
    const size_t fixed = nameSize + 1;
    if (BlockSize - fixed < kFixedHeaderSize) return false;
    Name.AssignString(reinterpret_cast<const char*>(block), nameSize);
    const uint8_t* h = block + fixed;
    Flags = U16(h);
    NominalSize = U16(h + 2);
    Ascent = float(int16_t(U16(h + 4)));
    Descent = float(int16_t(U16(h + 6)));
    Leading = float(int16_t(U16(h + 8)));
    const uint32_t glyphs = U32(h + 10);
    const uint64_t glyphTable = uint64_t(fixed) + kFixedHeaderSize + U32(h + 14);
    if (glyphTable > BlockSize || uint64_t(glyphs) * kGlyphRecordSize > BlockSize - glyphTable) return true;
    GlyphCount = glyphs;
    GlyphTableOffset = size_t(glyphTable);
    size_t pos = GlyphTableOffset + size_t(glyphs) * kGlyphRecordSize;
    uint32_t pairs = 0;
    if (!ReadUI30(block, BlockSize, &pos, &pairs)) return true;
    if (uint64_t(pairs) * kKerningRecordSize > BlockSize - pos) return true;
    KerningCount = pairs;
    KerningTableOffset = pos;
    return true;
}

int CompactedFont::FindGlyph(uint16_t code) const
{
    uint32_t lo = 0, hi = GlyphCount;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint16_t c = U16(GlyphRecord(mid));
        if (c == code) return int(mid);
        if (c < code) lo = mid + 1;
        else hi = mid;
    }
    return -1;
}

uint16_t CompactedFont::GetGlyphCode(uint32_t index) const { return index < GlyphCount ? U16(GlyphRecord(index)) : 0; }

int16_t CompactedFont::GetGlyphAdvance(uint32_t index) const
{
    return index < GlyphCount ? int16_t(U16(GlyphRecord(index) + 2)) : 0;
}

uint32_t CompactedFont::GlyphOutlineOffset(uint32_t index) const { return U32(GlyphRecord(index) + 4); }

bool CompactedFont::GetGlyphBounds(uint32_t index, GlyphBounds* out) const
{
    *out = GlyphBounds();
    if (index >= GlyphCount) return false;
    size_t pos = GlyphOutlineOffset(index);
    GlyphBounds b;
    if (!ReadSI15(pBlock, BlockSize, &pos, &b.X1) || !ReadSI15(pBlock, BlockSize, &pos, &b.Y1) ||
        !ReadSI15(pBlock, BlockSize, &pos, &b.X2) || !ReadSI15(pBlock, BlockSize, &pos, &b.Y2))
        return false;
    *out = b;
    return true;
}

int16_t CompactedFont::FindKerning(uint16_t first, uint16_t second) const
{
    const uint32_t key = uint32_t(first) << 16 | second;
    uint32_t lo = 0, hi = KerningCount;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint8_t* r = pBlock + KerningTableOffset + size_t(mid) * kKerningRecordSize;
        const uint32_t k = uint32_t(U16(r)) << 16 | U16(r + 2);
        if (k == key) return int16_t(U16(r + 4));
        if (k < key) lo = mid + 1;
        else hi = mid;
    }
    return 0;
}

bool CompactedFont::DecodeEdges(size_t* at, uint32_t count, int64_t* x, int64_t* y, uint64_t* budget,
                                OutlineVisitor* visitor) const
{
    size_t pos = *at;
    for (uint32_t i = 0; i < count; ++i) {
        // Shared edges may be decoded many times; the budget keeps a glyph's work in proportion
        // to the block.
        if (*budget == 0) return false;
        --*budget;
        if (pos >= BlockSize) return false;
        const uint32_t type = pBlock[pos] & 0xF;
        if (BlockSize - pos < kEdgeBytes[type]) return false;
        EdgeBits bits{pBlock + pos};
        const uint32_t w = kEdgeBits[type];
        pos += kEdgeBytes[type];
        switch (type) {
        case 0:
        case 1: *x += bits.Next(w); break;
        case 2:
        case 3: *y += bits.Next(w); break;
        case 4:
        case 5:
        case 6:
        case 7:
            *x += bits.Next(w);
            *y += bits.Next(w);
            break;
        default: {
            const int64_t cx = *x + bits.Next(w), cy = *y + bits.Next(w);
            *x = cx + bits.Next(w);
            *y = cy + bits.Next(w);
            visitor->CurveTo(Clamp(cx), Clamp(cy), Clamp(*x), Clamp(*y));
            continue;
        }
        }
        visitor->LineTo(Clamp(*x), Clamp(*y));
    }
    *at = pos;
    return true;
}

bool CompactedFont::DecodeOutline(uint32_t index, OutlineVisitor* visitor) const
{
    GlyphBounds bounds;
    if (!GetGlyphBounds(index, &bounds)) return false;
    size_t pos = GlyphOutlineOffset(index);
    int32_t skip;
    for (int i = 0; i < 4; ++i) ReadSI15(pBlock, BlockSize, &pos, &skip);
    uint32_t contours = 0;
    if (!ReadUI15(pBlock, BlockSize, &pos, &contours)) return false;
    // Every edge takes at least two bytes of the block.
    uint64_t budget = BlockSize;
    for (uint32_t c = 0; c < contours; ++c) {
        int32_t mx, my;
        uint32_t v;
        if (!ReadSI15(pBlock, BlockSize, &pos, &mx) || !ReadSI15(pBlock, BlockSize, &pos, &my) ||
            !ReadUI30(pBlock, BlockSize, &pos, &v))
            return false;
        size_t edges = pos;
        uint32_t count = v >> 1;
        if (v & 1) {
            // Shared edges: their count stands at the offset given, the edges after it. The count
            // there is taken as it stands, so a reference never leads to another.
            edges = v >> 1;
            uint32_t shared;
            if (!ReadUI30(pBlock, BlockSize, &edges, &shared)) return false;
            count = shared >> 1;
        }
        if (uint64_t(count) * 2 > BlockSize) return false;
        int64_t x = mx, y = my;
        visitor->MoveTo(mx, my, count);
        if (!DecodeEdges(&edges, count, &x, &y, &budget, visitor)) return false;
        visitor->EndContour();
        // The next contour follows this one's own edges, or the shared reference.
        if (!(v & 1)) pos = edges;
    }
    return true;
}

} // namespace Vantorium::Wqo
