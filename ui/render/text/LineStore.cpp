#include "ui/render/text/LineStore.h"

#include "ui/kernel/Log.h"
#include "ui/render/text/FontHandle.h"
#include "ui/render/text/ImageDesc.h"
#include "ui/render/text/LineGlyphCursor.h"
#include "ui/render/text/TextLayoutWriter.h"
#include "ui/render/text/TextRounding.h"

#include <cmath>

namespace Vantorium::Render::Text {

LineStore::~LineStore()
{
    Flags |= Changed;
    RemoveLines(0, Lines.GetSize());
}

LineRecord* LineStore::InsertLine(size_t index, size_t glyphs, size_t slots, bool full)
{
    if (index > Lines.GetSize()) index = Lines.GetSize();
    LineRecord* line = LineRecord::Alloc(this, LineRecord::RecordSize(glyphs, slots, full), full);
    if (!line) return nullptr;
    line->SetGlyphCount(uint32_t(glyphs));
    if (!Lines.InsertAt(index, line)) {
        line->Free();
        return nullptr;
    }
    return line;
}

void LineStore::RemoveLines(size_t index, size_t n)
{
    if (index >= Lines.GetSize()) return;
    if (n > Lines.GetSize() - index) n = Lines.GetSize() - index;
    for (size_t i = index; i < index + n; ++i) Lines[i]->Free();
    Lines.RemoveMultipleAt(index, n);
}

namespace {

bool InLine(const LineRecord* l, float y)
{
    const float top = float(l->GetOffsetY());
    return y >= top && y < top + float(l->GetHeight()) + float(l->GetLeading());
}

} // namespace

size_t LineStore::SearchY(float y) const
{
    // The first line that does not lie wholly before y.
    size_t lo = 0, hi = Lines.GetSize();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const LineRecord* l = Lines[mid];
        const bool before = !InLine(l, y) && int64_t(float(l->GetOffsetY()) - y) < 0;
        if (before) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

LinePosition LineStore::LineAt(float y)
{
    if (!Lines.GetSize()) return {};
    size_t i = SearchY(y);
    if (i >= Lines.GetSize()) i = Lines.GetSize() - 1;
    return InLine(Lines[i], y) ? At(i) : LinePosition();
}

LinePosition LineStore::LineAtPoint(float x, float y)
{
    if (!Lines.GetSize()) return {};
    size_t i = SearchY(y);
    if (i >= Lines.GetSize()) i = Lines.GetSize() - 1;
    for (; i < Lines.GetSize() && InLine(Lines[i], y); ++i) {
        const LineRecord* l = Lines[i];
        if (x >= float(l->GetOffsetX()) && x < float(l->GetOffsetX()) + float(l->GetWidth())) return At(i);
        if (i + 1 >= Lines.GetSize() || Lines[i + 1]->GetOffsetY() != l->GetOffsetY()) break;
    }
    return {};
}

LinePosition LineStore::LineOfTextPos(uint64_t p)
{
    if (!Lines.GetSize()) return {};
    size_t lo = 0, hi = Lines.GetSize();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const LineRecord* l = Lines[mid];
        const uint64_t pos = uint64_t(l->GetTextPos());
        if (p >= pos + l->GetTextLength() && pos < p) lo = mid + 1;
        else hi = mid;
    }
    if (lo >= Lines.GetSize()) lo = Lines.GetSize() - 1;
    const LineRecord* l = Lines[lo];
    const int64_t pos = l->GetTextPos();
    if (pos >= 0 && uint64_t(pos) <= p && p <= uint64_t(pos) + l->GetTextLength()) return At(lo);
    return {};
}

int32_t LineStore::MinLineHeight() const
{
    if (!Lines.GetSize()) return 0;
    uint32_t m = Lines[0]->GetHeight();
    for (size_t i = 1; i < Lines.GetSize(); ++i)
        if (Lines[i]->GetHeight() < m) m = Lines[i]->GetHeight();
    return int32_t(m);
}

uint32_t LineStore::VScrollOffset() const
{
    if (FirstVisibleLine == 0 || FirstVisibleLine >= Lines.GetSize()) return 0;
    return uint32_t(int64_t(Lines[FirstVisibleLine]->GetOffsetY()) - Lines[0]->GetOffsetY());
}

bool LineStore::IsLineVisible(size_t index, float dy) const
{
    if (index >= Lines.GetSize() || index < FirstVisibleLine) return false;
    const LineRecord* l = Lines[index];
    const float y = float(l->GetOffsetY()) + dy;
    if (index == FirstVisibleLine) return ViewHeight() + 20 >= y;
    return ViewHeight() + 20 >= y + float(l->GetHeight());
}

bool LineStore::FirstLineCutAtBottom(float dy) const
{
    if (FirstVisibleLine >= Lines.GetSize()) return false;
    const LineRecord* l = Lines[FirstVisibleLine];
    if (l->GetWidth() == 0 || l->GetHeight() == 0) return false;
    const float bottom = ViewHeight() + 20;
    const float y = float(l->GetOffsetY()) + dy;
    return bottom >= y && bottom < y + float(l->GetHeight());
}

FontHandle* LineStore::FirstFontHandle() const
{
    for (size_t i = 0; i < Lines.GetSize(); ++i)
        for (LineGlyphCursor c(Lines[i], nullptr); !c.IsAtEnd(); c.NextGlyph())
            if (c.GetGlyph().HasSlot(FontSlot)) return c.GetFontHandle();
    return nullptr;
}

void LineStore::ScaleLines(float f)
{
    for (size_t i = 0; i < Lines.GetSize(); ++i) {
        LineRecord* l = Lines[i];
        l->SetLeading(TruncToInt32(double(float(l->GetLeading()) * f)));
        l->SetWidth(TruncToUInt32(double(float(l->GetWidth()) * f)));
        l->SetHeight(TruncToUInt32(double(float(l->GetHeight()) * f)));
        l->SetOffsetX(TruncToInt32(double(float(l->GetOffsetX()) * f)));
        l->SetOffsetY(TruncToInt32(double(float(l->GetOffsetY()) * f)));
        const uint32_t baseline = TruncToUInt32(double(float(l->GetBaseline()) * f));
        l->SetBaseline(uint16_t(baseline > 0xFFFF ? 0xFFFF : baseline));
        LineGlyph* g = l->Glyphs();
        for (uint32_t k = 0; k < l->GetGlyphCount(); ++k) {
            g[k].SetSignedAdvance(TruncToInt32(double(float(g[k].SignedAdvance()) * f)));
            g[k].SetPixelSize(g[k].PixelSize() * f);
        }
    }
    Flags |= Changed;
}

namespace {

// Underline styles of the line store (1 to 6) become the layout's 0 to 5.
uint16_t LayoutUnderlineStyle(uint32_t style) { return style >= 1 && style <= 6 ? uint16_t(style - 1) : 0; }

} // namespace

void LineStore::EmitLayout(TextLayoutWriter* w, MarkSet* marks, const RasterParams& params) const
{
    const size_t count = Lines.GetSize();
    float dy = 0;
    if (FirstVisibleLine != 0 && FirstVisibleLine < count)
        dy = -(float(Lines[FirstVisibleLine]->GetOffsetY()) - float(Lines[0]->GetOffsetY()));
    const bool cull = !(Flags & NoCulling);
    const bool mayClip = !(Flags & (NoCulling | FitsView));
    const float hscroll = float(HScroll);

    bool clipSet = false;
    if (mayClip && FirstLineCutAtBottom(dy)) {
        w->ClipBox = ViewRect;
        clipSet = true;
    }

    uint32_t lastColor = 0;
    const Font* lastFont = nullptr;
    bool fontEmitted = false;
    float lastSize = 0;
    bool underlined = marks && marks->HasUnderline();

    for (size_t i = FirstVisibleLine; i < count && i < (size_t(1) << 31); ++i) {
        if (cull && !IsLineVisible(i, dy)) break;
        const LineRecord* line = Lines[i];
        const float lineHeight = float(line->GetHeight());
        const float baseline = line->GetBaselineF();
        const float x0 = float(line->GetOffsetX()) + ViewRect.x1;
        const float by = float(line->GetOffsetY()) + ViewRect.y1 + baseline + dy;
        const float descent = lineHeight - baseline;

        bool first = true;
        uint32_t runColor = 0, runStyle = 0;
        float runX = 0, runBy = 0, runLength = 0;
        uint32_t boxColor = 0;
        RectF box;
        float pen = x0;
        auto flushRun = [&] {
            if (runColor != 0)
                w->AddUnderline(runX - hscroll, runBy + descent * 0.5f, runLength, LayoutUnderlineStyle(runStyle),
                                runColor);
        };
        auto flushBox = [&] {
            if (boxColor != 0) w->AddMarkBox({box.x1 - hscroll, box.y1, box.x2 - hscroll, box.y2}, boxColor);
        };

        for (LineGlyphCursor c(line, marks); !c.IsAtEnd(); c.NextGlyph()) {
            const LineGlyph& g = c.GetGlyph();
            const float advance = float(g.SignedAdvance());
            const int32_t index = g.Index == 0xFFFF ? -1 : int32_t(g.Index);
            const ImageDesc* image = c.GetImage();
            FontHandle* handle = c.GetFontHandle();
            Font* font = handle ? handle->GetFont() : nullptr;
            const float size = g.PixelSize() * 20.0f;

            float ink = 0;
            if (image) {
                ink = image->ScreenWidth;
            } else if (cull && font && index != -1) {
                GlyphBox bounds;
                ink = size / 1024.0f * font->GetGlyphBounds(unsigned(index), &bounds).X2;
            }

            const float x = pen - hscroll;
            if (cull) {
                if (index != -1 && x + ink <= ViewRect.x1) {
                    pen += advance;
                    continue;
                }
                if (std::trunc(x) >= std::trunc(ViewRect.x2)) break;
            }

            if (c.UnderlineStyle == 0) underlined = false;
            else if (!g.Has(NewlineGlyph)) underlined = true;

            if (first) {
                w->AddPenMove(x, by);
                first = false;
            }

            if (!g.Has(NotDrawn) && !clipSet && mayClip &&
                ((ViewRect.x1 > x && x + ink > ViewRect.x1) || (ViewRect.x2 > x && x + ink > ViewRect.x2))) {
                w->ClipBox = {ViewRect.x1, ViewRect.y1 - 40, ViewRect.x2, ViewRect.y2 + 40};
                clipSet = true;
            }

            if (image) {
                if (image->pImage) {
                    const auto& m = image->Matrix.M;
                    w->AddInlineImage(image->pImage.Get(), std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0]),
                                      std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]), image->BaseLineX, advance);
                } else if (Log* log = Log::GetGlobalLog()) {
                    log->LogWarning("An image in TextLayout is NULL");
                }
                pen += advance;
                continue;
            }

            if (c.Color != lastColor) {
                w->AddTextColor(c.Color);
                lastColor = c.Color;
            }
            if (!fontEmitted || font != lastFont || !(size == lastSize)) {
                w->SetFont(font, size);
                w->KeepFontHandle(handle);
                fontEmitted = true;
                lastFont = font;
                lastSize = size;
            }

            const uint32_t glyphUnderColor = underlined ? c.UnderlineColor : 0;
            const uint32_t glyphUnderStyle = underlined ? c.UnderlineStyle : 0;
            if (glyphUnderColor == runColor && glyphUnderStyle == runStyle) {
                if (runColor != 0) runLength += advance;
            } else {
                flushRun();
                runX = pen;
                runBy = by;
                runLength = advance;
            }

            if (c.MarkBackground != 0 || boxColor != 0) {
                const float top = by - baseline;
                const RectF glyphBox{pen, top, pen + advance, top + lineHeight + float(line->GetPositiveLeading())};
                if (c.MarkBackground != boxColor) {
                    flushBox();
                    box = glyphBox;
                } else if (boxColor != 0) {
                    box.Union(glyphBox);
                }
                boxColor = c.MarkBackground;
            }

            const uint32_t styleBits = handle ? handle->OverrideFlags : 0;
            w->AddGlyph(index, advance, g.Has(NotDrawn), (styleBits & Font::Bold) != 0, (styleBits & Font::Italic) != 0);
            runColor = glyphUnderColor;
            runStyle = glyphUnderStyle;
            pen += advance;
        }
        flushRun();
        flushBox();
    }
    w->Params = params;
}

} // namespace Vantorium::Render::Text
