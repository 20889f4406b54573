// CompactedFont: the reader over a compacted font block. The block is the whole font as stored:
// name, flags, nominal size (font units per em), ascent, descent, leading, the glyphs' outline
// records, a glyph table sorted by code (code, advance, outline offset) and a kerning table
// sorted by code pair. Nothing is copied out but the name; lookups bisect the tables in place.
// The block comes from a movie file, so every offset and count is checked against its size: a
// header or table that does not fit leaves the font without glyphs (or kerning), and an outline
// that does not fit decodes as no outline. Outlines are decoded edge by edge through a visitor.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

class CompactedFont : public RefCountBaseNTS<CompactedFont, 74> {
public:
    // The fixed header fields after the name.
    static constexpr uint32_t kFixedHeaderSize = 18;
    static constexpr uint32_t kGlyphRecordSize = 8;
    static constexpr uint32_t kKerningRecordSize = 6;

    struct GlyphBounds {
        int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        bool IsValid() const { return X1 < X2 && Y1 < Y2; }
    };

    // What an outline decodes to: absolute font-unit points.
    class OutlineVisitor {
    public:
        virtual ~OutlineVisitor() = default;
        virtual void MoveTo(int32_t x, int32_t y, uint32_t edgeCount) = 0;
        virtual void LineTo(int32_t x, int32_t y) = 0;
        virtual void CurveTo(int32_t cx, int32_t cy, int32_t ax, int32_t ay) = 0;
        virtual void EndContour() = 0;
    };

    // Reads the header of the block (which must outlive the reader). False, with every count 0,
    // when the header does not fit; a glyph or kerning table that does not fit is dropped.
    bool ReadHeader(const uint8_t* block, size_t size);

    const char* GetName() const { return Name.ToCStr(); }
    uint16_t GetFlags() const { return Flags; }
    uint16_t GetNominalSize() const { return NominalSize; }
    float GetAscent() const { return Ascent; }
    float GetDescent() const { return Descent; }
    float GetLeading() const { return Leading; }
    uint32_t GetGlyphCount() const { return GlyphCount; }
    uint32_t GetKerningCount() const { return KerningCount; }

    // The index of a code's glyph, or -1.
    int FindGlyph(uint16_t code) const;
    uint16_t GetGlyphCode(uint32_t index) const;
    int16_t GetGlyphAdvance(uint32_t index) const;
    // The bounds stored at the head of the glyph's outline; false (bounds zero) when they do not
    // fit in the block.
    bool GetGlyphBounds(uint32_t index, GlyphBounds* out) const;
    // The adjustment of a pair, 0 when it has none.
    int16_t FindKerning(uint16_t first, uint16_t second) const;

    // Walks the glyph's contours. False when the index is past the table or the record (its
    // contours, edges or shared edges) runs out of the block or decodes more edges than the block
    // could hold; the visitor may then have seen part of the outline.
    bool DecodeOutline(uint32_t index, OutlineVisitor* visitor) const;

    // Number forms of the block, bounded by end; false when the number does not fit.
    static bool ReadSI15(const uint8_t* data, size_t end, size_t* pos, int32_t* out);
    static bool ReadUI15(const uint8_t* data, size_t end, size_t* pos, uint32_t* out);
    static bool ReadUI30(const uint8_t* data, size_t end, size_t* pos, uint32_t* out);

private:
    const uint8_t* GlyphRecord(uint32_t index) const { return pBlock + GlyphTableOffset + size_t(index) * kGlyphRecordSize; }
    uint32_t GlyphOutlineOffset(uint32_t index) const;
    // Decodes count edges from *pos (left behind them), moving the point (x, y).
    bool DecodeEdges(size_t* pos, uint32_t count, int64_t* x, int64_t* y, uint64_t* budget,
                     OutlineVisitor* visitor) const;

    const uint8_t* pBlock = nullptr;
    size_t BlockSize = 0;
    uint32_t GlyphCount = 0;
    size_t GlyphTableOffset = 0;
    uint32_t KerningCount = 0;
    size_t KerningTableOffset = 0;
    String Name;
    uint16_t Flags = 0;
    uint16_t NominalSize = 0;
    float Ascent = 0, Descent = 0, Leading = 0;
};

} // namespace Vantorium::Wqo
