#include "ui/render/text/GlyphRunBuilder.h"

#include "ui/render/text/FontHandle.h"
#include "ui/render/text/MarkSet.h"
#include "ui/render/text/TextLayoutWriter.h"

namespace Vantorium::Render::Text {

LineRecord* GlyphRunBuilder::AddRun(uint64_t firstChar, size_t count, bool large, FontHandle* font, uint32_t color)
{
    // The compact form holds an 8-bit count and a 24-bit first character (all ones meaning none).
    const bool full = large || count > 0xFF || firstChar >= 0xFFFFFF;
    if (full && (count > 0xFFFFFFFFu || firstChar >= 0xFFFFFFFFu)) return nullptr;
    const size_t slots = count ? 2 : 0;
    LineRecord* run = Runs.InsertLine(Runs.GetLineCount(), count, slots, full);
    if (!run) return nullptr;
    run->SetTextPos(int64_t(firstChar));
    run->SetTextLength(uint32_t(count));
    if (count) {
        LineGlyph& g = run->Glyphs()[0];
        g.Flags |= HasSlots | FontSlot | ColorSlot;
        FormatSlot* s = run->Slots();
        s[0].Font = font;
        if (font) font->AddRef();
        s[1].Raw = 0;
        s[1].Color = color;
    }
    return run;
}

int64_t GlyphRunBuilder::RunAtPoint(float x, float y) const
{
    for (size_t i = 0; i < Runs.GetLineCount(); ++i) {
        const LineRecord* r = Runs.LineByIndex(i);
        const float left = float(r->GetOffsetX()), top = float(r->GetOffsetY());
        if (y >= top && y < top + float(r->GetHeight()) && x >= left && x <= left + float(r->GetWidth()))
            return int64_t(i);
    }
    return -1;
}

void GlyphRunBuilder::EmitLayout(TextLayoutWriter* w, MarkSet* marks, const RasterParams& params, const RectF& bounds)
{
    if (marks) marks->ResetAdjustments();
    Runs.ViewRect = bounds;
    Runs.EmitLayout(w, marks, params);
    w->Bounds = bounds;
}

} // namespace Vantorium::Render::Text
