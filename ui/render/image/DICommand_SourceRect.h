// DICommand_SourceRect: base of the commands that take a rectangle of a source image to a point of
// the destination. It holds the source (counted), the rectangle and the point, computes the region
// both images allow (every out-of-range rectangle or point shrinks it, possibly to nothing), and
// runs the GPU path the pixel-transfer commands share: textures and texture matrices of the
// inputs, an optional temporary target, the class's pass, and the copy back.
#pragma once

#include "ui/render/core/Matrix2x4.h"
#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class HAL;
class RenderTarget;
struct ImageSize;
class Texture;

// The destination pixels a source-rectangle command writes: destination (x, y) of Rect takes
// source (x - OffsetX, y - OffsetY).
struct DIRegion {
    DIRect Rect;
    int32_t OffsetX = 0, OffsetY = 0;
    bool IsEmpty() const { return Rect.x2 <= Rect.x1 || Rect.y2 <= Rect.y1; }
};

class DICommand_SourceRect : public DICommand {
public:
    DICommand_SourceRect(DrawableImage* image, Image* source, const DIRect& rect, const DIPoint& point);
    DICommand_SourceRect(const DICommand_SourceRect& other);
    ~DICommand_SourceRect() override;

    unsigned GetSourceImages(Image** out) const override;
    void ExecuteGPU(const DICommandContext& context) override;
    // The images the shared pass reads and the pixel of each at the region's corner.
    virtual void GetGPUInputs(Image** images, DIPoint* origins) const;
    virtual void ExecuteGPUPass(const DICommandContext& context, Texture* const* textures, const Matrix2x4* matrices)
    {
        (void)context, (void)textures, (void)matrices;
    }
    virtual bool NeedsTemporaryTarget() const { return false; }

    // The region for a source of sw x sh and a destination of dw x dh; false when nothing is to be
    // done (the region may still be empty on true). Computed in 64 bits: no input overflows it.
    static bool ComputeRegion(int64_t sw, int64_t sh, int64_t dw, int64_t dh, const DIRect& rect, const DIPoint& point,
                              DIRegion* out);
    // Whether the source keeps alpha (an opaque drawable image reads as alpha 255).
    bool SourceIsTransparent() const;
    bool DestIsTransparent() const;
    // Maps the unit square onto the rectangle r of a target of w x h, in clip space (y down when
    // yDirection is -1).
    static Matrix2x4 ClipMatrixFor(const DIRect& r, int32_t w, int32_t h, float yDirection);
    // A temporary target for a pass over a destination rectangle of rw x rh, pushed as the current
    // target; null when none can be made. CopyRegionBack pops it, copies it into r of the bound
    // destination (of size dest) and releases it.
    static RenderTarget* PushRegionTarget(HAL* hal, int32_t rw, int32_t rh);
    static void CopyRegionBack(HAL* hal, RenderTarget* temp, const DIRect& r, const ImageSize& dest);
    // Weighs the colours of r of the bound image by their alpha, or makes them plain again: drawing
    // and filters blend weighted colours, a transparent image keeps plain ones. False when the back
    // end cannot (the image is then unchanged).
    static bool WeighRegion(HAL* hal, DrawableImage* image, const DIRect& r, bool weigh);

    Image* Source;
    DIRect SourceRect;
    DIPoint DestPoint;
};

template <typename C> class DICommand_SourceRectImpl : public DICommandImpl<C, DICommand_SourceRect> {
public:
    using DICommandImpl<C, DICommand_SourceRect>::DICommandImpl;
};

} // namespace Vantorium::Render
