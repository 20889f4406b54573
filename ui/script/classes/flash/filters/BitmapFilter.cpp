#include "ui/script/classes/flash/filters/BitmapFilter.h"

#include "ui/render/image/BlurFilterImpl.h"
#include "ui/render/image/ColorMatrixFilter.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

Render::BlurFilterImpl* BitmapFilter::GetBlurFilter() const
{
    Render::Filter* f = pFilter.Get();
    if (!f) return nullptr;
    switch (f->Kind) {
    case Render::FilterKind_Blur:
    case Render::FilterKind_Shadow:
    case Render::FilterKind_Glow:
    case Render::FilterKind_Bevel: return static_cast<Render::BlurFilterImpl*>(f);
    default: return nullptr;
    }
}

Render::ColorMatrixFilter* BitmapFilter::GetColorMatrixFilter() const
{
    Render::Filter* f = pFilter.Get();
    return f && f->Kind == Render::FilterKind_ColorMatrix ? static_cast<Render::ColorMatrixFilter*>(f) : nullptr;
}

} // namespace instance

namespace BitmapFilterMembers {

// A plain BitmapFilter describes no filter, so there is nothing to copy.
void Clone(ORV_EVENT_THUNK_ARGS)
{
    if (!NativeThis<instance::BitmapFilter>(vm, thisValue)) return;
    ReportNotImplemented(vm, "instance::BitmapFilter::clone");
    result.SetNull();
}

constexpr MethodThunkEntry Methods[] = {
    {Clone, &BitmapFilterClass::TypeDesc, "clone", nullptr, RowMethod(0, 0)},
};

} // namespace BitmapFilterMembers

const ClassTypeDesc BitmapFilterClass::TypeDesc{SealedClass, "BitmapFilter", "flash.filters", &ObjectClass::TypeDesc,
                                                ClassTypeDesc::NoInterfaces};
const ClassRegistration BitmapFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<BitmapFilterClass::Registration, instance::BitmapFilter, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(BitmapFilterMembers::Methods)),
    0,
    nullptr,
    nullptr,
    BitmapFilterMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
