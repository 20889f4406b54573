#include "ui/render/d3d1x/FilterRenderer.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxShader.h"
#include "platform/gfx/GfxState.h"
#include "platform/gfx/GfxView.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/d3d1x/HAL.h"
#include "ui/render/d3d1x/RenderTargetData.h"
#include "ui/render/d3d1x/ShaderManager.h"
#include "ui/render/d3d1x/Texture.h"
#include "ui/render/image/BlurFilterImpl.h"
#include "ui/render/image/ColorMatrixFilter.h"
#include "ui/render/image/ConvolutionFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/GradientFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Vantorium::Render::D3D1x {

namespace Gfx = Platform::Gfx;

struct FilterRenderer::Block {
    float Pos[2][4];
    float UV0[2][4];
    float UV1[2][4];
    float Params[4];
    float Color[4];
    float Color2[4];
    float Matrix[5][4];
    float Kernel[(ConvolutionFilter::kMaxSide * ConvolutionFilter::kMaxSide + 3) / 4][4];
    uint32_t Ramp[GradientData::TableSize / 4][4];
};

namespace {

// A colour with its alpha applied to the channels, as the targets hold colours.
void Weighted(float out[4], uint32_t argb)
{
    const float a = float(argb >> 24) / 255.0f;
    out[0] = float((argb >> 16) & 255) / 255.0f * a;
    out[1] = float((argb >> 8) & 255) / 255.0f * a;
    out[2] = float(argb & 255) / 255.0f * a;
    out[3] = a;
}

Gfx::ShaderResourceView* ViewOf(RenderTarget* t)
{
    auto* texture = t ? static_cast<D3D1x::Texture*>(t->GetTexture()) : nullptr;
    return texture ? texture->GetView() : nullptr;
}

// The unit square onto the corner texels of a target's texture.
void CornerUV(float rows[2][4], RenderTarget* t, uint32_t width, uint32_t height)
{
    const Render::Texture* texture = t ? t->GetTexture() : nullptr;
    const float w = texture ? float(texture->GetWidth()) : 1.0f, h = texture ? float(texture->GetHeight()) : 1.0f;
    const float r[2][4] = {{float(width) / w, 0, 0, 0}, {0, float(height) / h, 0, 0}};
    std::memcpy(rows, r, sizeof r);
}

} // namespace

FilterRenderer::~FilterRenderer() { Reset(); }

void FilterRenderer::Reset()
{
    Gfx::SafeRelease(pVS);
    for (auto*& s : PS) Gfx::SafeRelease(s);
    Gfx::SafeRelease(pConstants);
    Gfx::SafeRelease(pPoint);
    Gfx::SafeRelease(pLinear);
    Gfx::SafeRelease(pOverwrite);
    Gfx::SafeRelease(pRaster);
    pDevice = nullptr;
    pContext = nullptr;
}

bool FilterRenderer::Initialize(Gfx::Device* device, Gfx::DeviceContext* context)
{
    Reset();
    if (!device || !context) return false;
    pDevice = device;
    pContext = context;
    char source[16384], defines[48];
    size_t length = 0;
    if (!ShaderManager::BuildSource("Filter.vert.glsl", "", source, sizeof source, &length) ||
        !Gfx::Succeeded(device->CreateVertexShader(source, length, &pVS)))
        return false;
    for (uint32_t mode = 0; mode < Mode_Count; ++mode) {
        std::snprintf(defines, sizeof defines, "#define FILTER_MODE %u\n", mode);
        if (!ShaderManager::BuildSource("Filter.frag.glsl", defines, source, sizeof source, &length) ||
            !Gfx::Succeeded(device->CreatePixelShader(source, length, &PS[mode]))) {
            std::fprintf(stderr, "UI filter shader %u: %s\n", mode, device->GetShaderLog());
            return false;
        }
    }
    Gfx::BufferDesc b;
    b.byteWidth = sizeof(Block);
    b.usage = Gfx::Usage::Dynamic;
    b.cpuAccessFlags = Gfx::CpuAccessWrite;
    b.bindFlags = Gfx::BindConstantBuffer;
    Gfx::SamplerDesc point, linear;
    point.filter = Gfx::Filter::MinMagMipPoint;
    linear.filter = Gfx::Filter::MinMagMipLinear;
    point.addressU = point.addressV = linear.addressU = linear.addressV = Gfx::TextureAddressMode::Border;
    for (float& c : point.borderColor) c = 0;
    for (float& c : linear.borderColor) c = 0;
    Gfx::BlendDesc overwrite; // blending off: passes write their results as they are
    Gfx::RasterizerDesc raster;
    raster.cullMode = Gfx::CullMode::None;
    return Gfx::Succeeded(device->CreateBuffer(b, nullptr, &pConstants)) &&
           Gfx::Succeeded(device->CreateSamplerState(point, &pPoint)) &&
           Gfx::Succeeded(device->CreateSamplerState(linear, &pLinear)) &&
           Gfx::Succeeded(device->CreateBlendState(overwrite, &pOverwrite)) &&
           Gfx::Succeeded(device->CreateRasterizerState(raster, &pRaster));
}

RenderTarget* FilterRenderer::NewTarget(HAL& hal, uint32_t width, uint32_t height)
{
    RenderTarget* t = hal.CreateTempRenderTarget(width, height, false);
    auto* data = t ? static_cast<RenderTargetData*>(t->GetRenderTargetData()) : nullptr;
    if (!data || !data->pColor) {
        if (t) t->Release();
        return nullptr;
    }
    // Pooled targets keep old pixels; passes read past the corner they write.
    const float clear[4] = {0, 0, 0, 0};
    pContext->ClearRenderTargetView(data->pColor, clear);
    return t;
}

void FilterRenderer::Pass(uint32_t mode, RenderTarget* out, RenderTarget* t0, RenderTarget* t1, uint32_t width,
                          uint32_t height, Block& block, bool linear)
{
    auto* data = static_cast<RenderTargetData*>(out->GetRenderTargetData());
    Gfx::RenderTargetView* colour = data->pColor;
    pContext->OMSetRenderTargets(1, &colour, nullptr);
    Gfx::Viewport vp;
    vp.width = float(width);
    vp.height = float(height);
    pContext->RSSetViewports(1, &vp);
    // Clip space -1..1 on the corner viewport: y grows downwards on the target.
    const float pos[2][4] = {{2, 0, 0, -1}, {0, -2, 0, 1}};
    std::memcpy(block.Pos, pos, sizeof pos);
    CornerUV(block.UV0, t0, width, height);
    CornerUV(block.UV1, t1 ? t1 : t0, width, height);
    pContext->OMSetBlendState(pOverwrite, nullptr, 0xFFFFFFFF);
    DrawResult(nullptr, 0, 0, Matrix2x4());
    Gfx::ShaderResourceView* views[2] = {ViewOf(t0), ViewOf(t1)};
    Gfx::SamplerState* samplers[2] = {linear ? pLinear : pPoint, pPoint};
    pContext->PSSetShaderResources(0, 2, views);
    pContext->PSSetSamplers(0, 2, samplers);
    pContext->PSSetShader(PS[mode]);
    Gfx::MappedSubresource m;
    if (Gfx::Succeeded(pContext->Map(pConstants, 0, Gfx::MapType::WriteDiscard, 0, &m))) {
        std::memcpy(m.data, &block, sizeof block);
        pContext->Unmap(pConstants, 0);
    }
    pContext->Draw(4, 0);
    // The target is read by the next pass.
    Gfx::ShaderResourceView* none[2] = {nullptr, nullptr};
    pContext->PSSetShaderResources(0, 2, none);
}

void FilterRenderer::DrawResult(RenderTarget* result, uint32_t width, uint32_t height, const Matrix2x4& toClip,
                                const Cxform& cx, const Backdrop* below)
{
    // Binds the quad pipeline; with a result, also draws it through the copy shader.
    pContext->IASetInputLayout(nullptr);
    pContext->IASetPrimitiveTopology(Gfx::PrimitiveTopology::TriangleStrip);
    pContext->VSSetShader(pVS);
    pContext->RSSetState(pRaster);
    Gfx::Buffer* constants = pConstants;
    pContext->VSSetConstantBuffers(2, 1, &constants);
    pContext->PSSetConstantBuffers(2, 1, &constants);
    if (!result) return;
    Block block = {};
    const float pos[2][4] = {{toClip.M[0][0], toClip.M[0][1], 0, toClip.M[0][3]},
                             {toClip.M[1][0], toClip.M[1][1], 0, toClip.M[1][3]}};
    std::memcpy(block.Pos, pos, sizeof pos);
    CornerUV(block.UV0, result, width, height);
    CornerUV(block.UV1, result, width, height);
    if (!cx.IsIdentity()) {
        block.Params[0] = 1;
        std::memcpy(block.Matrix[0], cx.Mul, sizeof cx.Mul);
        std::memcpy(block.Matrix[1], cx.Add, sizeof cx.Add);
    }
    Gfx::ShaderResourceView* views[2] = {ViewOf(result), below ? ViewOf(below->Copy) : nullptr};
    Gfx::SamplerState* samplers[2] = {pLinear, pPoint};
    pContext->PSSetShaderResources(0, below ? 2 : 1, views);
    pContext->PSSetSamplers(0, below ? 2 : 1, samplers);
    pContext->PSSetShader(PS[below ? Mode_Mix : Mode_Copy]);
    if (below) {
        std::memcpy(block.UV1, below->UV, sizeof below->UV);
        block.Params[1] = float(below->BlendMode);
        pContext->OMSetBlendState(pOverwrite, nullptr, 0xFFFFFFFF);
    }
    Gfx::MappedSubresource m;
    if (Gfx::Succeeded(pContext->Map(pConstants, 0, Gfx::MapType::WriteDiscard, 0, &m))) {
        std::memcpy(m.data, &block, sizeof block);
        pContext->Unmap(pConstants, 0);
    }
    pContext->Draw(4, 0);
    Gfx::ShaderResourceView* none[2] = {nullptr, nullptr};
    pContext->PSSetShaderResources(0, 2, none);
    pContext->IASetPrimitiveTopology(Gfx::PrimitiveTopology::TriangleList);
}

RenderTarget* FilterRenderer::Blur(HAL& hal, RenderTarget* source, float blurX, float blurY, uint32_t passes,
                                   uint32_t width, uint32_t height, uint32_t* count)
{
    source->AddRef();
    RenderTarget* current = source;
    const Render::Texture* texture = source->GetTexture();
    const float tw = 1.0f / float(texture->GetWidth()), th = 1.0f / float(texture->GetHeight());
    // Sizes in pixels; a box of one pixel or less leaves the image as it is.
    const float sizes[2] = {std::max(1.0f, DrawnBlurSize(blurX) / 20), std::max(1.0f, DrawnBlurSize(blurY) / 20)};
    passes = DrawnBlurPasses(passes);
    for (uint32_t p = 0; p < passes; ++p)
        for (int axis = 0; axis < 2; ++axis) {
            if (sizes[axis] <= 1.0f) continue;
            RenderTarget* out = NewTarget(hal, width, height);
            if (!out) {
                current->Release();
                return nullptr;
            }
            Block block = {};
            block.Params[0] = axis == 0 ? tw : 0;
            block.Params[1] = axis == 1 ? th : 0;
            block.Params[2] = sizes[axis];
            Pass(Mode_Blur, out, current, nullptr, width, height, block, false);
            ++*count;
            current->Release();
            current = out;
        }
    return current;
}

RenderTarget* FilterRenderer::ApplyOne(HAL& hal, const Filter& filter, RenderTarget* source, uint32_t width,
                                       uint32_t height, uint32_t* count)
{
    const Render::Texture* texture = source->GetTexture();
    const float tw = 1.0f / float(texture->GetWidth()), th = 1.0f / float(texture->GetHeight());
    switch (filter.Kind) {
    case FilterKind_Blur: {
        const auto& p = static_cast<const BlurFilterImpl&>(filter).Params;
        return Blur(hal, source, p.BlurX, p.BlurY, p.Passes, width, height, count);
    }
    case FilterKind_Shadow:
    case FilterKind_Glow:
    case FilterKind_Bevel:
    case FilterKind_GradientGlow:
    case FilterKind_GradientBevel: {
        const auto& p = static_cast<const BlurFilterImpl&>(filter).Params;
        const bool bevel = filter.Kind == FilterKind_Bevel || filter.Kind == FilterKind_GradientBevel;
        const bool gradient = filter.Kind == FilterKind_GradientGlow || filter.Kind == FilterKind_GradientBevel;
        RenderTarget* blurred = Blur(hal, source, p.BlurX, p.BlurY, p.Passes, width, height, count);
        RenderTarget* out = blurred ? NewTarget(hal, width, height) : nullptr;
        if (out) {
            Block block = {};
            // Offsets in twips become texture coordinates (the shader samples against them).
            block.Params[0] = p.OffsetX / 20 * tw;
            block.Params[1] = p.OffsetY / 20 * th;
            block.Params[2] = p.Strength;
            // The shader's mode bits: 1 inner, 2 knockout, 4 hide the object, 8 colours from
            // the ramp, 16 the whole area. The filter keeps its kind in bits 0-2 and the rest as
            // its own mode bits.
            block.Params[3] = float(((p.Mode & BlurMode_Inner) ? 1 : 0) | ((p.Mode & BlurMode_Knockout) ? 2 : 0) |
                                    ((p.Mode & BlurMode_HideObject) ? 4 : 0) | (gradient ? 8 : 0) |
                                    ((p.Mode & BlurMode_Full) ? 16 : 0));
            Weighted(block.Color, p.Color);
            Weighted(block.Color2, p.Color2);
            if (gradient) {
                uint32_t ramp[GradientData::TableSize];
                static_cast<const GradientFilter&>(filter).BuildWeightedRamp(ramp);
                std::memcpy(block.Ramp, ramp, sizeof ramp);
            }
            if (bevel) {
                // Highlight and shadow each sit half the distance from the edge.
                block.Params[0] *= 0.5f;
                block.Params[1] *= 0.5f;
            }
            Pass(bevel ? Mode_Bevel : Mode_Shadow, out, blurred, source, width, height, block, true);
            ++*count;
        }
        if (blurred) blurred->Release();
        return out;
    }
    case FilterKind_ColorMatrix: {
        const auto& f = static_cast<const ColorMatrixFilter&>(filter);
        RenderTarget* out = NewTarget(hal, width, height);
        if (!out) return nullptr;
        Block block = {};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) block.Matrix[r][c] = f.Matrix[r * 4 + c];
        for (int c = 0; c < 4; ++c) block.Matrix[4][c] = f.Matrix[16 + c];
        Pass(Mode_ColorMatrix, out, source, nullptr, width, height, block, false);
        ++*count;
        return out;
    }
    case FilterKind_Convolution: {
        const auto& f = static_cast<const ConvolutionFilter&>(filter);
        if (f.MatrixX == 0 || f.MatrixY == 0 || f.MatrixX > ConvolutionFilter::kMaxSide ||
            f.MatrixY > ConvolutionFilter::kMaxSide) {
            source->AddRef();
            return source;
        }
        RenderTarget* out = NewTarget(hal, width, height);
        if (!out) return nullptr;
        Block block = {};
        block.Params[0] = float(width);
        block.Params[1] = float(height);
        block.Params[2] = float(f.MatrixX);
        block.Params[3] = float(f.MatrixY);
        Weighted(block.Color, f.Color);
        block.Color2[0] = 1.0f / f.EffectiveDivisor();
        block.Color2[1] = f.Bias;
        block.Color2[2] = f.PreserveAlpha ? 1.0f : 0.0f;
        block.Color2[3] = f.Clamp ? 1.0f : 0.0f;
        for (uint32_t i = 0; i < f.MatrixX * f.MatrixY; ++i) block.Kernel[i / 4][i % 4] = f.Matrix[i];
        Pass(Mode_Convolution, out, source, nullptr, width, height, block, false);
        ++*count;
        return out;
    }
    default: // cache-as-bitmap and kinds this back end does not draw: the content as it is
        source->AddRef();
        return source;
    }
}

RenderTarget* FilterRenderer::Apply(HAL& hal, const FilterSet& filters, RenderTarget* source, uint32_t width,
                                    uint32_t height, uint32_t* passes)
{
    if (!source || !source->GetTexture() || !pContext) return nullptr;
    source->AddRef();
    RenderTarget* current = source;
    // Filters past the set's pass budget are left out, however the set was made.
    const size_t drawn = filters.GetDrawnFilterCount();
    for (size_t i = 0; i < drawn && current; ++i) {
        const Filter* f = filters.GetFilter(i);
        if (!f || !f->HasVisibleEffect()) continue;
        RenderTarget* next = ApplyOne(hal, *f, current, width, height, passes);
        current->Release();
        current = next;
    }
    return current;
}

} // namespace Vantorium::Render::D3D1x
