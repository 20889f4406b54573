// LineGlyphCursor: walks a line's glyphs, loading the font, colour and image their slots carry and
// merging in the highlights at each glyph's character position.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/text/LineRecord.h"
#include "ui/render/text/MarkSet.h"

#include <cstdint>

namespace Vantorium::Render::Text {

class LineGlyphCursor {
public:
    LineGlyphCursor(const LineRecord* line, const MarkSet* marks);
    ~LineGlyphCursor();
    LineGlyphCursor(const LineGlyphCursor&) = delete;
    LineGlyphCursor& operator=(const LineGlyphCursor&) = delete;

    bool IsAtEnd() const { return pGlyph >= pEnd; }
    const LineGlyph& GetGlyph() const { return *pGlyph; }
    LineGlyph* GetGlyphPtr() const { return const_cast<LineGlyph*>(pGlyph); }
    void NextGlyph();

    FontHandle* GetFontHandle() const { return pFont; }
    ImageDesc* GetImage() const { return pImage; }
    uint32_t Color = 0;
    uint32_t FormatColor = 0;
    uint32_t UnderlineColor = 0;
    uint32_t MarkBackground = 0;
    uint32_t UnderlineStyle = 0;

private:
    void LoadGlyphFormat();

    const LineGlyph* pGlyph;
    const LineGlyph* pEnd;
    const FormatSlot* pSlot;
    MarkCursor Marks;
    FontHandle* pFont = nullptr;
    ImageDesc* pImage = nullptr;
    uint32_t Pending = 0;
};

} // namespace Vantorium::Render::Text
