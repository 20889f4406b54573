#include "ui/player/BoundBitmapFills.h"

#include <algorithm>
#include <functional>

namespace Vantorium::Wqo {

bool BoundBitmapFills::Add(const Render::ComplexFill* shared, Render::Image* image)
{
    if (!shared || !image) return false;
    auto bound = Ptr<Render::ComplexFill>::Adopt(new Render::ComplexFill());
    if (!bound) return false;
    bound->pImage = image;
    bound->pGradient = shared->pGradient;
    bound->FillMatrix = shared->FillMatrix;
    bound->FillSetting = shared->FillSetting;
    return Entries.PushBack(Entry{shared, bound});
}

void BoundBitmapFills::Seal()
{
    std::sort(Entries.GetData(), Entries.GetData() + Entries.GetSize(),
              [](const Entry& a, const Entry& b) { return std::less<>()(a.Shared, b.Shared); });
}

Render::ComplexFill* BoundBitmapFills::Find(Render::ComplexFill* shared) const
{
    const Entry* begin = Entries.GetData();
    const Entry* end = begin + Entries.GetSize();
    const Entry* at = std::lower_bound(begin, end, shared, [](const Entry& e, const Render::ComplexFill* f) {
        return std::less<const Render::ComplexFill*>()(e.Shared, f);
    });
    return at != end && at->Shared == shared ? at->Bound.Get() : shared;
}

bool BoundShape::ReadFillStyle(uint32_t index, Render::FillStyle* out) const
{
    const bool ok = pShape->ReadFillStyle(index, out);
    if (out->pFill) out->pFill = pFills->Find(out->pFill.Get());
    return ok;
}

bool BoundShape::ReadStrokeStyle(uint32_t index, Render::StrokeStyle* out) const
{
    const bool ok = pShape->ReadStrokeStyle(index, out);
    if (out->pFill) out->pFill = pFills->Find(out->pFill.Get());
    return ok;
}

Render::ShapeDataInterface* BoundShape::Wrap(Render::ShapeDataInterface* shape, BoundBitmapFills* fills)
{
    if (!shape) return nullptr;
    if (fills && !fills->IsEmpty())
        if (auto* bound = new BoundShape(shape, fills)) return bound;
    shape->AddRef();
    return shape;
}

} // namespace Vantorium::Wqo
