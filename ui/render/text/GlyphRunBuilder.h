// GlyphRunBuilder: text whose glyphs were placed elsewhere (a movie's static text, laid out glyph by
// glyph by its author) kept as glyph runs: one line record per run holding the glyph indices,
// advances and sizes as given, with the run's font handle and colour in its first glyph's slots.
// The line store's emitter draws them as they stand; nothing is formatted again. Run coordinates
// are relative to the top-left corner of the bounds the layout is emitted with.
#pragma once

#include "ui/render/core/RectF.h"
#include "ui/render/text/LineStore.h"

#include <cstdint>

namespace Vantorium::Render {
struct RasterParams;
}

namespace Vantorium::Render::Text {

class FontHandle;
class MarkSet;
class TextLayoutWriter;

class GlyphRunBuilder {
public:
    GlyphRunBuilder() { Runs.Flags |= LineStore::NoCulling; }
    GlyphRunBuilder(const GlyphRunBuilder&) = delete;
    GlyphRunBuilder& operator=(const GlyphRunBuilder&) = delete;

    // A run at the end whose first character is firstChar, with room for count glyphs (zeroed, to
    // be filled by the caller). The large form is taken when asked or when the compact one cannot
    // hold the count or the first character. The first glyph carries the font handle (one
    // reference taken) and the colour. Null without memory.
    LineRecord* AddRun(uint64_t firstChar, size_t count, bool large, FontHandle* font, uint32_t color);
    size_t GetRunCount() const { return Runs.GetLineCount(); }
    const LineRecord* GetRun(size_t i) const { return Runs.LineByIndex(i); }
    // The first run whose box (origin, width, height) holds the point, relative to the bounds' corner;
    // runs are in the author's order, not sorted, so they are searched one by one. -1 for none.
    int64_t RunAtPoint(float x, float y) const;
    void Clear() { Runs.RemoveLines(0, Runs.GetLineCount()); }

    // Writes every run, with the highlights of marks (may be null), placed at bounds; the writer's
    // raster parameters become params and its bounds the given ones.
    void EmitLayout(TextLayoutWriter* writer, MarkSet* marks, const RasterParams& params, const RectF& bounds);

private:
    LineStore Runs;
};

} // namespace Vantorium::Render::Text
