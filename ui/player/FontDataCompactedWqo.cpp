#include "ui/player/FontDataCompactedWqo.h"

#include "ui/player/FontCharRanges.h"
#include "ui/render/text/GlyphShape.h"
#include "ui/render/text/PackedShapeWriter.h"

namespace Vantorium::Wqo {

FontDataCompactedWqo::FontDataCompactedWqo() : pReader(Ptr<CompactedFont>::Adopt(new CompactedFont())) {}

bool FontDataCompactedWqo::ReadHeader() { return pReader->ReadHeader(Block.GetData(), Block.GetSize()); }

float FontDataCompactedWqo::Scale() const
{
    const uint16_t n = pReader->GetNominalSize();
    return n ? 1024.0f / float(n) : 0.0f;
}

float FontDataCompactedWqo::GetAdvance(unsigned glyphIndex) const
{
    if ((glyphIndex & 0xFFFF) == MissingGlyph) return GetNominalGlyphWidth();
    return float(pReader->GetGlyphAdvance(glyphIndex)) * Scale();
}

float FontDataCompactedWqo::GetKerningAdjustment(unsigned firstCode, unsigned secondCode) const
{
    return float(pReader->FindKerning(uint16_t(firstCode), uint16_t(secondCode))) * Scale();
}

float FontDataCompactedWqo::GetGlyphWidth(unsigned glyphIndex) const
{
    if ((glyphIndex & 0xFFFF) == MissingGlyph) return GetNominalGlyphWidth();
    CompactedFont::GlyphBounds b;
    pReader->GetGlyphBounds(glyphIndex, &b);
    const float w = b.IsValid() ? float(b.X2 - b.X1) : float(pReader->GetGlyphAdvance(glyphIndex));
    return w * Scale();
}

float FontDataCompactedWqo::GetGlyphHeight(unsigned glyphIndex) const
{
    if ((glyphIndex & 0xFFFF) == MissingGlyph) return GetNominalGlyphHeight();
    CompactedFont::GlyphBounds b;
    pReader->GetGlyphBounds(glyphIndex, &b);
    return b.IsValid() ? float(b.Y2 - b.Y1) * Scale() : 0.0f;
}

Render::GlyphBox& FontDataCompactedWqo::GetGlyphBounds(unsigned glyphIndex, Render::GlyphBox* box) const
{
    const float s = Scale();
    if ((glyphIndex & 0xFFFF) == MissingGlyph || glyphIndex >= pReader->GetGlyphCount()) {
        *box = {0, 0, GetNominalGlyphWidth() * s, GetNominalGlyphHeight() * s};
        return *box;
    }
    CompactedFont::GlyphBounds b;
    pReader->GetGlyphBounds(glyphIndex, &b);
    if (b.IsValid()) *box = {b.X1 * s, b.Y1 * s, b.X2 * s, b.Y2 * s};
    else *box = {0, 0, pReader->GetGlyphAdvance(glyphIndex) * s, 0};
    return *box;
}

namespace {

// Writes decoded contours in the packed form, each point scaled to the em and by the shape's
// coordinate scale, each delta taken from the last written point.
class PackedOutlineWriter : public CompactedFont::OutlineVisitor {
public:
    PackedOutlineWriter(Render::GlyphShape* shape, uint16_t nominal) : Writer(shape), Nominal(nominal) {}

    void MoveTo(int32_t x, int32_t y, uint32_t edgeCount) override
    {
        Open = edgeCount != 0;
        if (!Open) return;
        // y goes through an integer division first, as the stored outlines were made with it.
        const float sx = float(x) * 1024.0f / float(Nominal);
        const float sy = float(int64_t(y) * 1024 / Nominal);
        Writer.StartPath(&Pen, 1, 1, 0, 0, sx, sy);
        StartX = Pen.LastX;
        StartY = Pen.LastY;
    }
    void LineTo(int32_t x, int32_t y) override { LineToStored(Store(x), Store(y)); }
    void CurveTo(int32_t cx, int32_t cy, int32_t ax, int32_t ay) override
    {
        const int32_t sx = Store(cx), sy = Store(cy), ex = Store(ax), ey = Store(ay);
        Writer.Curve(sx - Pen.LastX, sy - Pen.LastY, ex - sx, ey - sy);
        Pen.LastX = Pen.X = ex;
        Pen.LastY = Pen.Y = ey;
    }
    void EndContour() override
    {
        if (!Open) return;
        if (Pen.LastX != StartX || Pen.LastY != StartY) LineToStored(StartX, StartY);
        Writer.EndPath();
        Open = false;
    }

private:
    int32_t Store(int32_t v) const { return Writer.Store(float(v) * 1024.0f / float(Nominal)); }
    void LineToStored(int32_t x, int32_t y)
    {
        const int32_t dx = x - Pen.LastX, dy = y - Pen.LastY;
        if (dy == 0) Writer.HorizontalLine(dx);
        else if (dx == 0) Writer.VerticalLine(dy);
        else Writer.Line(dx, dy);
        Pen.LastX = Pen.X = x;
        Pen.LastY = Pen.Y = y;
    }

    Render::PackedShapeWriter Writer;
    Render::PackedPen Pen;
    uint16_t Nominal;
    int32_t StartX = 0, StartY = 0;
    bool Open = false;
};

} // namespace

bool FontDataCompactedWqo::BuildGlyphShape(unsigned glyphIndex, unsigned, Render::GlyphShape* shape) const
{
    if (!shape || glyphIndex >= pReader->GetGlyphCount() || pReader->GetNominalSize() == 0) return false;
    Render::PackedShapeWriter(shape).Clear();
    PackedOutlineWriter writer(shape, pReader->GetNominalSize());
    if (!pReader->DecodeOutline(glyphIndex, &writer)) {
        // A record that runs out of the block is no outline at all, not part of one.
        Render::PackedShapeWriter(shape).Clear();
        return false;
    }
    if (shape->Data.GetSize() == 0) return false;
    Render::PackedShapeWriter(shape).EndShape();
    return true;
}

int FontDataCompactedWqo::GetCharValue(unsigned glyphIndex) const
{
    return glyphIndex < pReader->GetGlyphCount() ? int(pReader->GetGlyphCode(glyphIndex)) : -1;
}

String FontDataCompactedWqo::GetCharRanges() const
{
    const uint32_t n = pReader->GetGlyphCount();
    if (n == 0) return String();
    ArrayData<uint16_t> codes;
    if (!codes.Reserve(n)) return String();
    for (uint32_t i = 0; i < n; ++i) codes.PushBack(pReader->GetGlyphCode(i));
    return FormatCharRanges(codes.GetData(), codes.GetSize());
}

} // namespace Vantorium::Wqo
