// GlyphCoverageFilters: the post-processing of a rendered glyph's 8-bit coverage before it goes
// into a glyph texture: a separable recursive Gaussian blur (text blur and drop shadows), a
// strength adjustment, the knockout of a blurred glyph by its own shape, and the five-tap
// smoothing of glyphs rendered 2.5 times wide. Everything works in place on a rectangle of a byte
// buffer; the scratch lines live on between glyphs and only grow. The glyph cache owns one.
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstdint>

namespace Vantorium::Render {

struct CoverageRect {
    uint8_t* Start;
    uint32_t Pitch;
    uint32_t X, Y, Width, Height;

    uint8_t* Row(uint32_t j) const { return Start + uint64_t(Y + j) * Pitch + X; }
};

class GlyphCoverageFilters {
public:
    // Radii past this many pixels are taken as it: a glyph key cannot ask for more.
    static constexpr float MaxBlurRadius = 4096.0f;

    explicit GlyphCoverageFilters(MemoryHeap* heap = nullptr);

    // Rows with radius x, then columns with radius y (pixels); a radius under 0.62 counts as 0.62.
    void BlurCoverage(const CoverageRect& r, float radiusX, float radiusY);
    // Each byte c becomes pivot + trunc((c - pivot) x strength + 0.5), clamped to 0..255.
    static void ApplyStrength(const CoverageRect& r, float strength, int pivot);
    // Keeps a copy of the rectangle's coverage for a later Knockout.
    bool SaveKnockout(const CoverageRect& r);
    // Cuts the rectangle by the saved shape: c becomes (c x (255 - k) + 255) >> 8.
    void Knockout(const CoverageRect& r) const;
    // 1 : 10 : 40 : 10 : 1 over the first 256 bytes of the row.
    void FilterWideRow(uint8_t* row, uint32_t length) const;
    void BuildWideFilterTables(float centre, float near, float far);

    const uint8_t* GetWideTable(unsigned which) const { return WideTables[which % 3]; }

private:
    // One line of len bytes, stride bytes apart.
    void BlurLine(uint8_t* line, uint64_t stride, uint32_t len, uint32_t pad, const float coef[4]);

    ArrayData<float> FloatLine;
    ArrayData<uint8_t> ByteLine;
    ArrayData<uint8_t> KnockoutCopy;
    uint8_t WideTables[3][256];
};

} // namespace Vantorium::Render
