#include "ui/render/text/LineGlyphCursor.h"

#include "ui/render/text/FontHandle.h"
#include "ui/render/text/ImageDesc.h"

namespace Vantorium::Render::Text {

LineGlyphCursor::LineGlyphCursor(const LineRecord* line, const MarkSet* marks)
    : pGlyph(line->Glyphs()), pEnd(line->Glyphs() + line->GetGlyphCount()), pSlot(line->Slots())
{
    // Without marks the cursor counts as finished and no mark state is ever applied.
    if (marks) Marks.Start(marks, uint64_t(line->GetTextPos()), ~uint64_t(0));
    LoadGlyphFormat();
}

LineGlyphCursor::~LineGlyphCursor()
{
    if (pFont) pFont->Release();
    if (pImage) pImage->Release();
}

void LineGlyphCursor::LoadGlyphFormat()
{
    if (pImage) pImage->Release();
    pImage = nullptr;
    if (IsAtEnd()) return;
    const LineGlyph& g = *pGlyph;
    if (g.Has(HasSlots)) {
        if (g.Has(FontSlot)) {
            FontHandle* f = (pSlot++)->Font;
            if (f) f->AddRef();
            if (pFont) pFont->Release();
            pFont = f;
        }
        if (g.Has(ColorSlot)) Color = FormatColor = (pSlot++)->Color;
        if (g.Has(ImageSlot)) {
            pImage = (pSlot++)->Image;
            if (pImage) pImage->AddRef();
        }
    }
    if (g.Has(Underlined)) {
        UnderlineStyle = 1;
        UnderlineColor = Color;
    } else {
        UnderlineStyle = 0;
    }
    if (Marks.IsFinished()) {
        MarkBackground = 0;
        return;
    }
    Color = FormatColor;
    if (g.CharCount() == 0 && !g.Has(WrapBreak)) return;
    const MarkStyle& s = Marks.GetState().Style;
    if (s.Flags & MarkTextColorSet) Color = s.TextColor;
    if (s.Flags & MarkUnderlineStyle) UnderlineStyle = s.Flags & MarkUnderlineStyle;
    UnderlineColor = (s.Flags & MarkUnderlineColorSet) ? s.UnderlineColor : Color;
    MarkBackground = (s.Flags & MarkBackgroundSet) ? s.BackgroundColor : 0;
}

void LineGlyphCursor::NextGlyph()
{
    if (IsAtEnd()) return;
    if (Pending == 0) Pending = pGlyph->CharCount();
    ++pGlyph;
    if (!IsAtEnd() && pGlyph->CharCount() >= 1 && Pending != 0 && !Marks.IsFinished()) {
        Marks.Advance(Pending);
        Pending = 0;
    }
    LoadGlyphFormat();
}

} // namespace Vantorium::Render::Text
