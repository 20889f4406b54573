// flash.filters.BitmapFilter: the base of the filter classes. A filter object is a thin front for
// one render filter, which every property reads and writes in the renderer's units (twips,
// radians, alpha bytes); a plain BitmapFilter, and the filter classes the renderer cannot draw,
// hold none. DisplayObject.filters copies the render filter of each object that has one.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/image/Filter.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Render {
class BlurFilterImpl;
class ColorMatrixFilter;
} // namespace Vantorium::Render

namespace Vantorium::Wqo {

namespace instance {

class BitmapFilter : public Object {
public:
    BitmapFilter(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}

    // The render filter (null for a plain BitmapFilter or when the heap had no room for one).
    Render::Filter* GetFilter() const { return pFilter.Get(); }
    // Replaces the render filter: a reference is taken on the new one, the old one released.
    void SetFilter(Render::Filter* filter) { pFilter = filter; }
    // The render filter as one of the blur family, or null when it is not.
    Render::BlurFilterImpl* GetBlurFilter() const;
    Render::ColorMatrixFilter* GetColorMatrixFilter() const;

protected:
    // Takes over the creator's reference of a new render filter.
    void AdoptFilter(Render::Filter* filter) { pFilter = Ptr<Render::Filter>::Adopt(filter); }

private:
    Ptr<Render::Filter> pFilter;
};

} // namespace instance

#define ORV_DECLARE_FILTER_CLASS(Name)                                                                                 \
    struct Name##Class {                                                                                               \
        static const ClassTypeDesc TypeDesc;                                                                           \
        static const ClassRegistration Registration;                                                                   \
    }

ORV_DECLARE_FILTER_CLASS(BitmapFilter);
ORV_DECLARE_FILTER_CLASS(BlurFilter);
ORV_DECLARE_FILTER_CLASS(DropShadowFilter);
ORV_DECLARE_FILTER_CLASS(GlowFilter);
ORV_DECLARE_FILTER_CLASS(BevelFilter);
ORV_DECLARE_FILTER_CLASS(ColorMatrixFilter);
ORV_DECLARE_FILTER_CLASS(BitmapFilterQuality);
ORV_DECLARE_FILTER_CLASS(BitmapFilterType);
ORV_DECLARE_FILTER_CLASS(DisplacementMapFilterMode);
ORV_DECLARE_FILTER_CLASS(ConvolutionFilter);
ORV_DECLARE_FILTER_CLASS(DisplacementMapFilter);
ORV_DECLARE_FILTER_CLASS(GradientBevelFilter);
ORV_DECLARE_FILTER_CLASS(GradientGlowFilter);
ORV_DECLARE_FILTER_CLASS(ShaderFilter);

#undef ORV_DECLARE_FILTER_CLASS

} // namespace Vantorium::Wqo
