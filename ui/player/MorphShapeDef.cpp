#include "ui/player/MorphShapeDef.h"

#include "ui/player/Stream.h"

#include <algorithm>

namespace Vantorium::Wqo {

MorphShapeDef::MorphShapeDef()
    : pStart(Ptr<ConstShapeWithStyles>::Adopt(new ConstShapeWithStyles())),
      pEnd(Ptr<ConstShapeWithStyles>::Adopt(new ConstShapeWithStyles()))
{
}

Render::RectF MorphShapeDef::GetBoundsLocal() const
{
    return {std::min(StartBounds.x1, EndBounds.x1), std::min(StartBounds.y1, EndBounds.y1),
            std::max(StartBounds.x2, EndBounds.x2), std::max(StartBounds.y2, EndBounds.y2)};
}

Render::RectF MorphShapeDef::BoundsAt(float t) const
{
    const auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return {mix(StartBounds.x1, EndBounds.x1), mix(StartBounds.y1, EndBounds.y1), mix(StartBounds.x2, EndBounds.x2),
            mix(StartBounds.y2, EndBounds.y2)};
}

bool MorphShapeDef::Read(Stream& in, PageArena& arena, uint32_t tagKind)
{
    TagKind = tagKind;
    in.ReadRect(&StartBounds);
    in.ReadRect(&EndBounds);
    if (tagKind == 84) {
        Render::RectF edges;
        in.ReadRect(&edges);
        in.ReadRect(&edges);
        ShapeFlags = in.ReadU8();
    }
    // The end edges start this many bytes after the offset field.
    const uint32_t offset = in.ReadU32();
    const uint64_t endEdges = in.Tell() + offset;
    bool ok = in.BytesLeftInTag() > 0 && endEdges <= in.GetTagEndPosition() &&
              ConstShapeWithStyles::ReadMorphStyles(in, tagKind, pStart.Get(), pEnd.Get()) && in.Tell() <= endEdges;
    if (ok) {
        ok = pStart->ReadRecords(in, arena, tagKind, uint32_t(endEdges - in.Tell()));
        in.SetPosition(endEdges);
        const uint64_t left = in.BytesLeftInTag();
        ok = pEnd->ReadRecords(in, arena, tagKind, uint32_t(left > 0xFFFFFFFFu ? 0xFFFFFFFFu : left)) && ok;
    }
    if (!ok) {
        in.LogError("Corrupted morph shape detected in file %s", in.GetFileName().ToCStr());
        pStart = Ptr<ConstShapeWithStyles>::Adopt(new ConstShapeWithStyles());
        pEnd = Ptr<ConstShapeWithStyles>::Adopt(new ConstShapeWithStyles());
    }
    return ok;
}

} // namespace Vantorium::Wqo
