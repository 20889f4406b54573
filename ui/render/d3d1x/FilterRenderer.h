// The filter passes of this back end: blur, drop shadow, glow and bevel (plain or coloured by a
// gradient), colour matrix and convolution drawn between pooled render targets whose colours are
// weighted by alpha, and the final copy of a result into the target below. Cache-as-bitmap draws its content through the
// same targets unchanged.
#pragma once

#include "ui/render/core/Cxform.h"
#include "ui/render/core/Matrix2x4.h"

#include <cstdint>

namespace Platform::Gfx {
class BlendState;
class Buffer;
class DeviceContext;
class Device;
class PixelShader;
class RasterizerState;
class SamplerState;
class VertexShader;
} // namespace Platform::Gfx

namespace Vantorium::Render {
class Filter;
class FilterSet;
class RenderTarget;
} // namespace Vantorium::Render

namespace Vantorium::Render::D3D1x {

class HAL;

class FilterRenderer {
public:
    enum Mode : uint32_t {
        Mode_Copy,
        Mode_Blur,
        Mode_Shadow,
        Mode_Bevel,
        Mode_ColorMatrix,
        Mode_Mix,
        Mode_Convolution,
        Mode_Count
    };

    // What lies below an image for a blend mode the device's blend states cannot express: a copy of
    // the target's pixels, the unit square placed on it, and the mode (5 lighten, 6 darken,
    // 7 difference, 13 overlay, 14 hardlight).
    struct Backdrop {
        RenderTarget* Copy;
        float UV[2][4];
        uint32_t BlendMode;
    };

    FilterRenderer() = default;
    ~FilterRenderer();
    FilterRenderer(const FilterRenderer&) = delete;
    FilterRenderer& operator=(const FilterRenderer&) = delete;

    bool Initialize(Platform::Gfx::Device* device, Platform::Gfx::DeviceContext* context);
    void Reset();

    // Runs every filter of the set over the width x height texels at the corner of source: the
    // result (counted; source itself with a reference when nothing applies), or null when a
    // target cannot be had. passes counts the passes drawn.
    RenderTarget* Apply(HAL& hal, const FilterSet& filters, RenderTarget* source, uint32_t width, uint32_t height,
                        uint32_t* passes);
    // Draws the width x height texels at the corner of a target with the unit square placed by
    // toClip, under the blend state bound now, tinted by a colour transform; with a backdrop, mixed
    // with it by its mode and written over the target.
    void DrawResult(RenderTarget* result, uint32_t width, uint32_t height, const Matrix2x4& toClip,
                    const Cxform& cx = Cxform(), const Backdrop* below = nullptr);

private:
    struct Block;
    RenderTarget* NewTarget(HAL& hal, uint32_t width, uint32_t height);
    // One pass into out's corner from t0 (and t1), both read over the same corner.
    void Pass(uint32_t mode, RenderTarget* out, RenderTarget* t0, RenderTarget* t1, uint32_t width, uint32_t height,
              Block& block, bool linear);
    RenderTarget* Blur(HAL& hal, RenderTarget* source, float blurX, float blurY, uint32_t passes, uint32_t width,
                       uint32_t height, uint32_t* count);
    RenderTarget* ApplyOne(HAL& hal, const Filter& filter, RenderTarget* source, uint32_t width, uint32_t height,
                           uint32_t* count);

    Platform::Gfx::Device* pDevice = nullptr;
    Platform::Gfx::DeviceContext* pContext = nullptr;
    Platform::Gfx::VertexShader* pVS = nullptr;
    Platform::Gfx::PixelShader* PS[Mode_Count] = {};
    Platform::Gfx::Buffer* pConstants = nullptr;
    Platform::Gfx::SamplerState* pPoint = nullptr;
    Platform::Gfx::SamplerState* pLinear = nullptr;
    Platform::Gfx::BlendState* pOverwrite = nullptr;
    Platform::Gfx::RasterizerState* pRaster = nullptr;
};

} // namespace Vantorium::Render::D3D1x
