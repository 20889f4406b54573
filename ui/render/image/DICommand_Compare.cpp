#include "ui/render/image/DICommand_Compare.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

#include <algorithm>

namespace Vantorium::Render {

namespace {

bool IsOpaque(Image* image)
{
    return image && image->GetImageKind() == ImageKind_Drawable && !static_cast<DrawableImage*>(image)->IsTransparent();
}

} // namespace

DICommand_Compare::DICommand_Compare(DrawableImage* image, Image* first, Image* second)
    : DICommand_SourceRectImpl(image, first,
                               DIRect{0, 0, image ? int32_t(image->Width) : 0, image ? int32_t(image->Height) : 0},
                               DIPoint{}),
      Other(second)
{
    if (Other) Other->AddRef();
}

DICommand_Compare::DICommand_Compare(const DICommand_Compare& other) : DICommand_SourceRectImpl(other), Other(other.Other)
{
    if (Other) Other->AddRef();
}

DICommand_Compare::~DICommand_Compare()
{
    if (Other) Other->Release();
}

bool DICommand_Compare::NeedsTemporaryTarget() const
{
    Image* dest = pImage;
    return Source == dest || Other == dest;
}

unsigned DICommand_Compare::GetSourceImages(Image** out) const
{
    unsigned n = 0;
    if (Source) out[n++] = Source;
    if (Other) out[n++] = Other;
    return n;
}

uint32_t DICommand_Compare::Difference(uint32_t a, uint32_t b)
{
    const uint32_t aa = a >> 24, ba = b >> 24;
    if ((a & 0xFFFFFF) == (b & 0xFFFFFF) && aa != ba) return ((aa - ba) & 0xFF) << 24 | 0xFFFFFF;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= (((a >> shift) - (b >> shift)) & 0xFF) << shift;
    return out;
}

void DICommand_Compare::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources)
{
    if (!sources || !sources[0] || !sources[1] || !Source || !Other) return;
    DIPixelCursor out(context, dest), a(context, *sources[0]), b(context, *sources[1]);
    const int32_t w = std::min({a.Width, b.Width, out.Width}), h = std::min({a.Height, b.Height, out.Height});
    const uint32_t forceA = IsOpaque(Source) ? 0xFF000000u : 0, forceB = IsOpaque(Other) ? 0xFF000000u : 0;
    for (int32_t y = 0; y < h; ++y) {
        a.SetRow(uint32_t(y));
        b.SetRow(uint32_t(y));
        out.SetRow(uint32_t(y));
        for (int32_t x = 0; x < w; ++x)
            out.Set(uint32_t(x), Difference(a.Get(uint32_t(x)) | forceA, b.Get(uint32_t(x)) | forceB));
    }
}

void DICommand_Compare::GetGPUInputs(Image** images, DIPoint* origins) const
{
    images[0] = Source;
    origins[0] = DIPoint{};
    images[1] = Other;
    origins[1] = DIPoint{};
}

void DICommand_Compare::ExecuteGPUPass(const DICommandContext& context, Texture* const* textures,
                                       const Matrix2x4* matrices)
{
    // The differences replace the destination's pixels, alpha included, as on the CPU.
    context.Hal->applyBlendMode(16, true, true);
    context.Hal->DrawableCompare(textures, matrices);
}

} // namespace Vantorium::Render
