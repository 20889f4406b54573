#include "ui/player/ConstShapeWithStyles.h"

#include "ui/player/Stream.h"
#include "ui/render/image/GradientData.h"

namespace Vantorium::Wqo {

bool ConstShapeWithStyles::ReadShape(Stream& in, PageArena& arena, uint32_t kind)
{
    StyleGroup base{1, 0, 1, 0};
    if (!ReadStyleArrays(in, kind, &base)) {
        in.LogError("Corrupted shape detected in file %s", in.GetFileName().ToCStr());
        Fills.Resize(0);
        Lines.Resize(0);
        return false;
    }
    BaseGroup = base;
    return Read(in, arena, kind, uint32_t(in.BytesLeftInTag() > 0xFFFFFFFFu ? 0xFFFFFFFFu : in.BytesLeftInTag()));
}

bool ConstShapeWithStyles::ReadRecords(Stream& in, PageArena& arena, uint32_t kind, uint32_t length)
{
    BaseGroup = StyleGroup{1, uint32_t(Fills.GetSize()), 1, uint32_t(Lines.GetSize())};
    return Read(in, arena, kind, length);
}

bool ConstShapeWithStyles::ParseMorphFill(Stream& in, Render::FillStyle* start, Render::FillStyle* end)
{
    *start = *end = Render::FillStyle();
    const uint8_t type = in.ReadU8();
    if (type == 0x00) {
        start->Color = in.ReadRgba();
        end->Color = in.ReadRgba();
        return true;
    }
    Render::FillStyle* both[2] = {start, end};
    for (Render::FillStyle* f : both) {
        f->pFill = Ptr<Render::ComplexFill>::Adopt(new Render::ComplexFill());
        if (!f->pFill) return false;
    }
    if (type == 0x10 || type == 0x12 || type == 0x13) {
        for (Render::FillStyle* f : both) {
            Render::Matrix2x4 gradientToShape;
            in.ReadMatrix(&gradientToShape);
            SetGradientMatrix(gradientToShape, f->pFill.Get());
        }
        const uint32_t head = in.ReadU8();
        const uint32_t stops = head & 0xF;
        // Each stop pair takes 10 bytes.
        if (uint64_t(stops) * 10 > in.BytesLeftInTag()) return false;
        const auto kindOf = type == 0x10 ? Render::GradientType_Linear
                            : type == 0x12 ? Render::GradientType_Radial
                                           : Render::GradientType_Focal;
        Ptr<Render::GradientData> gradients[2];
        for (int i = 0; i < 2; ++i) {
            gradients[i] = Ptr<Render::GradientData>::Adopt(new Render::GradientData(kindOf, uint16_t(stops), ((head >> 4) & 3) == 1));
            if (!gradients[i] || gradients[i]->RecordCount != stops) return false;
            both[i]->pFill->FillSetting = uint32_t(type) << 8 | (head & 0xF0) << 12;
            both[i]->pFill->pGradient = gradients[i];
        }
        for (uint32_t k = 0; k < stops; ++k)
            for (int i = 0; i < 2; ++i) {
                gradients[i]->Records[k].Ratio = in.ReadU8();
                const uint32_t color = in.ReadRgba();
                gradients[i]->Records[k].SetARGB(color);
                if (k == 0) both[i]->Color = color;
            }
        // Focal gradients give the focal point of each end as a signed 8.8 ratio.
        if (type == 0x13)
            for (int i = 0; i < 2; ++i) gradients[i]->FocalRatio = float(in.ReadS16()) / 256.0f;
        return true;
    }
    if (type >= 0x40 && type <= 0x43) {
        const uint32_t id = in.ReadU16();
        for (Render::FillStyle* f : both) SetBitmapFill(type, id, in, f->pFill.Get());
        return true;
    }
    return false;
}

bool ConstShapeWithStyles::ReadMorphStyles(Stream& in, uint32_t kind, ConstShapeWithStyles* start,
                                           ConstShapeWithStyles* end)
{
    const auto fail = [&] {
        for (ConstShapeWithStyles* s : {start, end}) {
            s->Fills.Resize(0);
            s->Lines.Resize(0);
        }
        return false;
    };
    uint32_t n = in.ReadU8();
    if (n == 0xFF) n = in.ReadU16();
    // A fill style pair takes at least 9 bytes, a line style pair 12: refuse counts the tag
    // cannot hold before looping.
    if (uint64_t(n) * 9 > in.BytesLeftInTag()) return fail();
    for (uint32_t i = 0; i < n; ++i) {
        Render::FillStyle a, b;
        if (!ParseMorphFill(in, &a, &b) || !start->Fills.PushBack(a) || !end->Fills.PushBack(b)) return fail();
    }
    n = in.ReadU8();
    if (n == 0xFF) n = in.ReadU16();
    if (uint64_t(n) * 12 > in.BytesLeftInTag()) return fail();
    for (uint32_t i = 0; i < n; ++i) {
        Render::StrokeStyle a, b;
        a.Width = float(in.ReadU16());
        b.Width = float(in.ReadU16());
        // Widths are twips: a stroke that no matrix scales is drawn at twips to pixels.
        a.WidthFactor = b.WidthFactor = 0.05f;
        if (kind == 84 && ReadLineFlags(in, &a)) {
            Render::FillStyle fa, fb;
            if (!ParseMorphFill(in, &fa, &fb)) return fail();
            a.Color = fa.Color;
            a.pFill = fa.pFill;
            b.Color = fb.Color;
            b.pFill = fb.pFill;
        } else {
            a.Color = in.ReadRgba();
            b.Color = in.ReadRgba();
        }
        b.Flags = a.Flags;
        b.MiterLimit = a.MiterLimit;
        if (!start->Lines.PushBack(a) || !end->Lines.PushBack(b)) return fail();
    }
    return true;
}

bool ConstShapeWithStyles::ReadStyleArrays(Stream& in, uint32_t kind, StyleGroup* group)
{
    const uint32_t fillBase = uint32_t(Fills.GetSize()) + 1, lineBase = uint32_t(Lines.GetSize()) + 1;
    uint32_t fills = 0, lines = 0;
    if (!ParseStyleArrays(in, kind, &Fills, &Lines, &fills, &lines)) return false;
    *group = StyleGroup{fillBase, fills, lineBase, lines};
    return true;
}

bool ConstShapeWithStyles::ReadFillStyle(uint32_t index, Render::FillStyle* out) const
{
    if (index < 1 || index > Fills.GetSize()) {
        *out = Render::FillStyle();
        return false;
    }
    *out = Fills[index - 1];
    return true;
}

bool ConstShapeWithStyles::ReadStrokeStyle(uint32_t index, Render::StrokeStyle* out) const
{
    if (index < 1 || index > Lines.GetSize()) {
        *out = Render::StrokeStyle();
        return false;
    }
    *out = Lines[index - 1];
    return true;
}

} // namespace Vantorium::Wqo
