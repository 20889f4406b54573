#include "ui/render/image/DICommand_SourceRect.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/RectF.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

#include <algorithm>

namespace Vantorium::Render {

DICommand_SourceRect::DICommand_SourceRect(DrawableImage* image, Image* source, const DIRect& rect, const DIPoint& point)
    : DICommand(image), Source(source), SourceRect(rect), DestPoint(point)
{
    if (Source) Source->AddRef();
}

DICommand_SourceRect::DICommand_SourceRect(const DICommand_SourceRect& other)
    : DICommand(other), Source(other.Source), SourceRect(other.SourceRect), DestPoint(other.DestPoint)
{
    if (Source) Source->AddRef();
}

DICommand_SourceRect::~DICommand_SourceRect()
{
    if (Source) Source->Release();
}

unsigned DICommand_SourceRect::GetSourceImages(Image** out) const
{
    if (!Source) return 0;
    out[0] = Source;
    return 1;
}

bool DICommand_SourceRect::ComputeRegion(int64_t sw, int64_t sh, int64_t dw, int64_t dh, const DIRect& rect,
                                         const DIPoint& point, DIRegion* out)
{
    const int64_t x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2;
    const int64_t ox = int64_t(point.x) - x1, oy = int64_t(point.y) - y1;
    if (sh < y1 || y2 < 0 || x2 < 0 || sw < x1) return false;
    const int64_t left = ox + std::max<int64_t>(x1, 0), right = ox + std::min(x2, sw);
    const int64_t top = oy + std::max<int64_t>(y1, 0), bottom = oy + std::min(y2, sh);
    if (bottom < 0 || dh < top || dw < left || right < 0) return false;
    // Every corner lies within 0..dw or 0..dh now, so it fits 32 bits; the offset is kept only
    // for pixels of the region, whose sources lie inside the source.
    out->Rect = DIRect{int32_t(std::max<int64_t>(left, 0)), int32_t(std::max<int64_t>(top, 0)),
                       int32_t(std::min(right, dw)), int32_t(std::min(bottom, dh))};
    out->OffsetX = int32_t(std::clamp<int64_t>(ox, INT32_MIN, INT32_MAX));
    out->OffsetY = int32_t(std::clamp<int64_t>(oy, INT32_MIN, INT32_MAX));
    // An offset that does not fit leaves no pixel whose source is inside the source.
    if (ox != out->OffsetX || oy != out->OffsetY) out->Rect = DIRect{};
    return true;
}

bool DICommand_SourceRect::SourceIsTransparent() const
{
    return !Source || Source->GetImageKind() != ImageKind_Drawable ||
           static_cast<DrawableImage*>(Source)->IsTransparent();
}

bool DICommand_SourceRect::DestIsTransparent() const { return !pImage || pImage->IsTransparent(); }

Matrix2x4 DICommand_SourceRect::ClipMatrixFor(const DIRect& r, int32_t w, int32_t h, float yDirection)
{
    const float fw = w > 0 ? float(w) : 1.0f, fh = h > 0 ? float(h) : 1.0f;
    Matrix2x4 m;
    m.M[0][0] = 2.0f * float(r.x2 - r.x1) / fw;
    m.M[0][3] = 2.0f * float(r.x1) / fw - 1.0f;
    m.M[1][1] = 2.0f * float(r.y2 - r.y1) / fh * yDirection;
    m.M[1][3] = (2.0f * float(r.y1) / fh - 1.0f) * yDirection;
    return m;
}

void DICommand_SourceRect::GetGPUInputs(Image** images, DIPoint* origins) const
{
    if (NeedsTemporaryTarget()) {
        images[0] = pImage;
        origins[0] = DestPoint;
        images[1] = Source;
        origins[1] = DIPoint{SourceRect.x1, SourceRect.y1};
    } else {
        images[0] = Source;
        origins[0] = DIPoint{SourceRect.x1, SourceRect.y1};
    }
}

void DICommand_SourceRect::ExecuteGPU(const DICommandContext& context)
{
    HAL* hal = context.Hal;
    if (!hal || !pImage || !Source) return;
    TextureManager* tm = hal->GetTextureManager();
    Image* inputs[3] = {nullptr, nullptr, nullptr};
    DIPoint origins[3];
    GetGPUInputs(inputs, origins);
    Texture* textures[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i)
        if (inputs[i]) textures[i] = inputs[i]->GetTexture(tm);

    const ImageSize ss = Source->GetDimensions(), ds = pImage->GetDimensions();
    DIRegion region;
    if (!ComputeRegion(ss.Width, ss.Height, ds.Width, ds.Height, SourceRect, DestPoint, &region) || region.IsEmpty())
        return;
    const DIRect& r = region.Rect;
    const int32_t rw = r.x2 - r.x1, rh = r.y2 - r.y1;

    RenderTarget* temp = nullptr;
    if (NeedsTemporaryTarget()) {
        temp = PushRegionTarget(hal, rw, rh);
        if (!temp) return;
    }

    Matrix2x4 matrices[3];
    const float sx = float(int64_t(r.x1) - DestPoint.x), sy = float(int64_t(r.y1) - DestPoint.y);
    for (int i = 0; i < 3; ++i) {
        if (!textures[i]) continue;
        const float tw = textures[i]->GetWidth() ? float(textures[i]->GetWidth()) : 1.0f;
        const float th = textures[i]->GetHeight() ? float(textures[i]->GetHeight()) : 1.0f;
        matrices[i].M[0][0] = float(rw) / tw;
        matrices[i].M[0][3] = (float(origins[i].x) + sx) / tw;
        matrices[i].M[1][1] = float(rh) / th;
        matrices[i].M[1][3] = (float(origins[i].y) + sy) / th;
    }
    ExecuteGPUPass(context, textures, matrices);

    if (temp) CopyRegionBack(hal, temp, r, ds);
}

RenderTarget* DICommand_SourceRect::PushRegionTarget(HAL* hal, int32_t rw, int32_t rh)
{
    TextureManager* tm = hal->GetTextureManager();
    uint32_t tw = uint32_t(rw), th = uint32_t(rh);
    // A manager that cannot make targets of every size gets powers of two; the pass keeps to
    // the region's corner of it through the viewport pushed below.
    if (tm && !tm->AllowsAnyTargetSize(tm->GetDrawableFormat(), 0x480))
        tw = DrawableImage::SideForTarget(tw), th = DrawableImage::SideForTarget(th);
    RenderTarget* temp = hal->CreateTempRenderTarget(tw, th, false);
    if (temp) hal->PushRenderTarget(RectF{0, 0, float(rw), float(rh)}, temp, 2);
    return temp;
}

void DICommand_SourceRect::CopyRegionBack(HAL* hal, RenderTarget* temp, const DIRect& r, const ImageSize& dest)
{
    hal->PopRenderTarget(2);
    Texture* tt = temp->GetTexture();
    Matrix2x4 used;
    if (tt && tt->GetWidth() && tt->GetHeight())
        used = Matrix2x4::Scaling(float(r.x2 - r.x1) / float(tt->GetWidth()), float(r.y2 - r.y1) / float(tt->GetHeight()));
    hal->DrawableCopyback(tt, ClipMatrixFor(r, int32_t(dest.Width), int32_t(dest.Height), hal->GetYSign()), used);
    temp->Release();
}

// The pass reads the image, so it draws into a temporary target that is then copied back.
bool DICommand_SourceRect::WeighRegion(HAL* hal, DrawableImage* image, const DIRect& r, bool weigh)
{
    Texture* t = image->GetTexture(hal->GetTextureManager());
    if (!t || !t->GetWidth() || !t->GetHeight()) return false;
    const int32_t rw = r.x2 - r.x1, rh = r.y2 - r.y1;
    RenderTarget* temp = PushRegionTarget(hal, rw, rh);
    if (!temp) return false;
    const float tw = float(t->GetWidth()), th = float(t->GetHeight());
    const Matrix2x4 part{{{float(rw) / tw, 0, 0, float(r.x1) / tw}, {0, float(rh) / th, 0, float(r.y1) / th}}};
    if (!hal->DrawableWeighColours(t, part, weigh)) {
        // Nothing was drawn into the target: copying it back would lose the image.
        hal->PopRenderTarget(2);
        temp->Release();
        return false;
    }
    CopyRegionBack(hal, temp, r, image->GetDimensions());
    return true;
}

} // namespace Vantorium::Render
