#include "ui/player/ConstShapeWithStyles.h"

#include "ui/player/Stream.h"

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
