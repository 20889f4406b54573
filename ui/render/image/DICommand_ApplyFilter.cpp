#include "ui/render/image/DICommand_ApplyFilter.h"

#include "ui/render/core/FilterPrimitive.h"
#include "ui/render/core/HAL.h"
#include "ui/render/core/MatrixPool.h"
#include "ui/render/core/Renderer2D.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/Filter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/Texture.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

DICommand_ApplyFilter::DICommand_ApplyFilter(DrawableImage* image, Image* source, const DIRect& rect,
                                             const DIPoint& point, Filter* filter)
    : DICommand_SourceRectImpl(image, source, rect, point), pFilter(filter)
{
    if (pFilter) pFilter->AddRef();
}

DICommand_ApplyFilter::DICommand_ApplyFilter(const DICommand_ApplyFilter& other)
    : DICommand_SourceRectImpl(other), pFilter(other.pFilter)
{
    if (pFilter) pFilter->AddRef();
}

DICommand_ApplyFilter::~DICommand_ApplyFilter()
{
    if (pFilter) pFilter->Release();
}

void DICommand_ApplyFilter::GetGPUInputs(Image** images, DIPoint* origins) const
{
    images[0] = pImage;
    origins[0] = DestPoint;
    images[1] = Source;
    origins[1] = DIPoint{SourceRect.x1, SourceRect.y1};
}

void DICommand_ApplyFilter::ExecuteGPUPass(const DICommandContext& context, Texture* const* textures,
                                           const Matrix2x4* matrices)
{
    if (!pFilter) return;
    // The part of the source rectangle both images allow, where it lands on the destination (the
    // region the texture matrices map), and the filter's area around it there: uneven where an
    // offset pushes the effect one way.
    const ImageSize ss = Source->GetDimensions(), ds = pImage->GetDimensions();
    DIRegion region;
    if (!ComputeRegion(ss.Width, ss.Height, ds.Width, ds.Height, SourceRect, DestPoint, &region) || region.IsEmpty())
        return;
    const DIRect& r = region.Rect;
    RectF area;
    ComputeFilterRect(&area, r, pFilter, 20.0f);
    const float fx1 = area.x1 / 20, fy1 = area.y1 / 20, fw = (area.x2 - area.x1) / 20, fh = (area.y2 - area.y1) / 20;
    if (!(fw > 0) || !(fh > 0)) return;
    FilterSet* set = new FilterSet(pFilter);
    FilterPrimitive* primitive = set ? new FilterPrimitive(set, 0) : nullptr;
    if (!primitive) {
        if (set) set->Release();
        return;
    }
    HAL* hal = context.Hal;
    // Filters work on colours weighted by alpha, transparent images keep plain ones: such a
    // source's region is weighed into a target of its own, and such a destination is weighed
    // where the filtered block lands and made plain again after.
    const int32_t rw = r.x2 - r.x1, rh = r.y2 - r.y1;
    Texture* input = textures[1];
    Matrix2x4 inputMatrix = matrices[1];
    RenderTarget* weighed = input && SourceIsTransparent() ? PushRegionTarget(hal, rw, rh) : nullptr;
    if (weighed) {
        const bool drawn = hal->DrawableWeighColours(input, matrices[1], true);
        hal->PopRenderTarget(2);
        Texture* wt = weighed->GetTexture();
        if (drawn && wt && wt->GetWidth() && wt->GetHeight()) {
            input = wt;
            inputMatrix = Matrix2x4::Scaling(float(rw) / float(wt->GetWidth()), float(rh) / float(wt->GetHeight()));
        }
    }
    const DIRect landed{std::max(0, int32_t(std::floor(fx1))), std::max(0, int32_t(std::floor(fy1))),
                        std::min(int32_t(ds.Width), int32_t(std::ceil(fx1 + fw))),
                        std::min(int32_t(ds.Height), int32_t(std::ceil(fy1 + fh)))};
    const bool destWeighed = DestIsTransparent() && landed.x2 > landed.x1 && landed.y2 > landed.y1 &&
                             WeighRegion(hal, pImage, landed, true);
    Renderer2DImpl* impl = context.Renderer ? context.Renderer->GetImpl() : nullptr;
    if (impl && impl->GetMatrixPool())
        primitive->SetMatrix(0, impl->GetMatrixPool()->CreateMatrix(Matrix2x4{{{fw, 0, 0, fx1}, {0, fh, 0, fy1}}}));
    hal->PushFilters(primitive);
    // The region's place in the area's clip space, -1 to 1 each way.
    const float m = float(r.x2 - r.x1) / fw, n = float(r.y2 - r.y1) / fh;
    const float x0 = 2 * (float(r.x1) - fx1) / fw - 1, y0 = 2 * (float(r.y1) - fy1) / fh - 1;
    const float yd = hal->GetYSign();
    hal->DrawableCopyback(input, Matrix2x4{{{2 * m, 0, 0, x0}, {0, 2 * n * yd, 0, y0 * yd}}}, inputMatrix);
    hal->PopFilters();
    if (destWeighed) WeighRegion(hal, pImage, landed, false);
    if (weighed) weighed->Release();
    primitive->Release();
    set->Release();
}

} // namespace Vantorium::Render
