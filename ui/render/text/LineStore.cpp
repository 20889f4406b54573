#include "ui/render/text/LineStore.h"

#include "ui/render/text/LineGlyphCursor.h"
#include "ui/render/text/TextRounding.h"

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

} // namespace Vantorium::Render::Text
