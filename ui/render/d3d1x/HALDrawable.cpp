// The HAL's drawable-image passes: one quad per call, drawn with the Drawable shaders over the
// bound target. The shaders turn texels back into the bytes the commands' CPU paths work on, so
// both paths give the same pixels. A pass writes what it computes: of the blend modes only
// "overwrite colour" (15, an opaque destination keeps its alpha) is honoured, any other draws as
// "overwrite all" (16), so a mode an earlier drawing left cannot blend into a result.
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxShader.h"
#include "platform/gfx/GfxState.h"
#include "platform/gfx/GfxView.h"
#include "ui/render/core/Matrix4x4.h"
#include "ui/render/d3d1x/HAL.h"
#include "ui/render/d3d1x/ShaderManager.h"
#include "ui/render/d3d1x/Texture.h"
#include "ui/render/image/DrawableImage.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace Vantorium::Render::D3D1x {

namespace Gfx = Platform::Gfx;

namespace {

enum DrawableMode : uint32_t {
    Mode_Copy,
    Mode_Cxform,
    Mode_Compare,
    Mode_Merge,
    Mode_CopyPixels,
    Mode_PaletteMap,
    Mode_Weigh,
    Mode_Unweigh,
    Mode_Count
};

constexpr uint32_t BindingPoint = 3;

void Rows(float out[2][4], const Matrix2x4& m)
{
    for (int r = 0; r < 2; ++r) {
        out[r][0] = m.M[r][0];
        out[r][1] = m.M[r][1];
        out[r][2] = 0;
        out[r][3] = m.M[r][3];
    }
}

// Whether a texture belongs to a drawable image that keeps no alpha: its texels' alpha is read as
// 255, as the commands' CPU paths read such an image.
bool KeepsNoAlpha(Render::Texture* texture)
{
    ImageBase* image = texture ? texture->GetImage() : nullptr;
    return image && image->GetImageKind() == ImageKind_Drawable &&
           !static_cast<DrawableImage*>(static_cast<Image*>(image))->IsTransparent();
}

// The whole bound target: the unit square with y growing downwards.
const Matrix2x4 kWholeTarget{{{2, 0, 0, -1}, {0, -2, 0, 1}}};

} // namespace

// The passes' constant block (4 KiB of it the palette tables, so it lives on the heap).
struct HAL::DrawableBlock {
    float Pos[2][4] = {};
    float UV[3][2][4] = {};
    float M0[4][4] = {};
    float M1[4][4] = {};
    float CxMul[4] = {};
    float CxAdd[4] = {};
    float Flags[4] = {};
    float Opaque[4] = {};
    uint32_t Table[1024] = {};
};

struct HAL::DrawablePasses {
    Gfx::VertexShader* VS = nullptr;
    Gfx::PixelShader* PS[Mode_Count] = {};
    Gfx::Buffer* Constants = nullptr;
    Gfx::SamplerState* Point = nullptr;
    Gfx::RasterizerState* Raster = nullptr;
    bool Failed = false;

    ~DrawablePasses()
    {
        Gfx::SafeRelease(VS);
        for (auto*& s : PS) Gfx::SafeRelease(s);
        Gfx::SafeRelease(Constants);
        Gfx::SafeRelease(Point);
        Gfx::SafeRelease(Raster);
    }

    bool Create(Gfx::Device* device)
    {
        char source[8192], defines[48];
        size_t length = 0;
        if (!ShaderManager::BuildSource("Drawable.vert.glsl", "", source, sizeof source, &length) ||
            !Gfx::Succeeded(device->CreateVertexShader(source, length, &VS)))
            return false;
        for (uint32_t mode = 0; mode < Mode_Count; ++mode) {
            std::snprintf(defines, sizeof defines, "#define DRAWABLE_MODE %u\n", mode);
            if (!ShaderManager::BuildSource("Drawable.frag.glsl", defines, source, sizeof source, &length) ||
                !Gfx::Succeeded(device->CreatePixelShader(source, length, &PS[mode]))) {
                std::fprintf(stderr, "UI drawable shader %u: %s\n", mode, device->GetShaderLog());
                return false;
            }
        }
        Gfx::BufferDesc b;
        b.byteWidth = sizeof(DrawableBlock);
        b.usage = Gfx::Usage::Dynamic;
        b.cpuAccessFlags = Gfx::CpuAccessWrite;
        b.bindFlags = Gfx::BindConstantBuffer;
        Gfx::SamplerDesc point;
        point.filter = Gfx::Filter::MinMagMipPoint;
        Gfx::RasterizerDesc raster;
        raster.cullMode = Gfx::CullMode::None;
        return Gfx::Succeeded(device->CreateBuffer(b, nullptr, &Constants)) &&
               Gfx::Succeeded(device->CreateSamplerState(point, &Point)) &&
               Gfx::Succeeded(device->CreateRasterizerState(raster, &Raster));
    }
};

void HAL::ReleaseDrawablePasses()
{
    delete pDrawables;
    pDrawables = nullptr;
}

void HAL::DrawDrawable(uint32_t mode, Render::Texture* const* textures, uint32_t textureCount,
                       DrawableBlock& block)
{
    if (!pDevice || !pContext || !textures) return;
    Gfx::ShaderResourceView* views[3] = {};
    for (uint32_t i = 0; i < textureCount; ++i) {
        // Copy pixels' alpha image is read as stored, as on the CPU.
        block.Opaque[i] = i < 2 && KeepsNoAlpha(textures[i]) ? 1.0f : 0.0f;
        auto* texture = static_cast<D3D1x::Texture*>(textures[i]);
        views[i] = texture ? texture->GetView() : nullptr;
        // Every input a pass reads must be there; an optional alpha image is left out by the caller.
        if (!views[i]) return;
    }
    if (!pDrawables) {
        pDrawables = new (std::nothrow) DrawablePasses();
        if (pDrawables && !pDrawables->Create(pDevice)) pDrawables->Failed = true;
    }
    if (!pDrawables || pDrawables->Failed) return;
    DrawablePasses& p = *pDrawables;
    Gfx::MappedSubresource m;
    if (!Gfx::Succeeded(pContext->Map(p.Constants, 0, Gfx::MapType::WriteDiscard, 0, &m))) return;
    std::memcpy(m.data, &block, sizeof block);
    pContext->Unmap(p.Constants, 0);

    const bool keepAlpha = BlendMode == 15;
    pContext->OMSetBlendState(BlendStates[BlendModeCount + (keepAlpha ? 15 : 16)], nullptr, 0xFFFFFFFF);
    pContext->IASetInputLayout(nullptr);
    pContext->IASetPrimitiveTopology(Gfx::PrimitiveTopology::TriangleStrip);
    pContext->VSSetShader(p.VS);
    pContext->PSSetShader(p.PS[mode]);
    pContext->RSSetState(p.Raster);
    pContext->VSSetConstantBuffers(BindingPoint, 1, &p.Constants);
    pContext->PSSetConstantBuffers(BindingPoint, 1, &p.Constants);
    Gfx::SamplerState* samplers[3] = {p.Point, p.Point, p.Point};
    pContext->PSSetShaderResources(0, 3, views);
    pContext->PSSetSamplers(0, 3, samplers);
    pContext->Draw(4, 0);
    ++Stats.DrawCalls;
    // A texture read here may be the next pass's target.
    Gfx::ShaderResourceView* none[3] = {};
    pContext->PSSetShaderResources(0, 3, none);
    pContext->IASetPrimitiveTopology(Gfx::PrimitiveTopology::TriangleList);
    pContext->RSSetState(RasterStates[CurrentRaster]);
    applyBlendModeImpl(BlendMode, SourceAlpha, ForceAlpha);
}

void HAL::DrawableCxform(Render::Texture* const* textures, const Matrix2x4* texMatrices, const Cxform& cx)
{
    const std::unique_ptr<DrawableBlock> block(new (std::nothrow) DrawableBlock());
    if (!block || !texMatrices) return;
    Rows(block->Pos, kWholeTarget);
    Rows(block->UV[0], texMatrices[0]);
    for (int i = 0; i < 4; ++i) block->CxMul[i] = cx.Mul[i], block->CxAdd[i] = cx.Add[i];
    DrawDrawable(Mode_Cxform, textures, 1, *block);
}

void HAL::DrawableCompare(Render::Texture* const* textures, const Matrix2x4* texMatrices)
{
    const std::unique_ptr<DrawableBlock> block(new (std::nothrow) DrawableBlock());
    if (!block || !texMatrices) return;
    Rows(block->Pos, kWholeTarget);
    Rows(block->UV[0], texMatrices[0]);
    Rows(block->UV[1], texMatrices[1]);
    DrawDrawable(Mode_Compare, textures, 2, *block);
}

void HAL::DrawableMerge(Render::Texture* const* textures, const Matrix2x4* texMatrices, const Matrix4x4& m0,
                        const Matrix4x4& m1)
{
    const std::unique_ptr<DrawableBlock> block(new (std::nothrow) DrawableBlock());
    if (!block || !texMatrices) return;
    Rows(block->Pos, kWholeTarget);
    Rows(block->UV[0], texMatrices[0]);
    Rows(block->UV[1], texMatrices[1]);
    std::memcpy(block->M0, m0.M, sizeof block->M0);
    std::memcpy(block->M1, m1.M, sizeof block->M1);
    DrawDrawable(Mode_Merge, textures, 2, *block);
}

void HAL::DrawableCopyPixels(Render::Texture* const* textures, const Matrix2x4* texMatrices, const Matrix2x4& clip,
                             bool mergeAlpha, bool destTransparent)
{
    const std::unique_ptr<DrawableBlock> block(new (std::nothrow) DrawableBlock());
    if (!block || !texMatrices || !textures) return;
    Rows(block->Pos, clip);
    for (int i = 0; i < 3; ++i) Rows(block->UV[i], texMatrices[i]);
    const bool alphaImage = textures[2] != nullptr;
    block->Flags[0] = mergeAlpha ? 1.0f : 0.0f;
    block->Flags[1] = destTransparent ? 1.0f : 0.0f;
    block->Flags[2] = alphaImage ? 1.0f : 0.0f;
    DrawDrawable(Mode_CopyPixels, textures, alphaImage ? 3 : 2, *block);
}

void HAL::DrawablePaletteMap(Render::Texture* const* textures, const Matrix2x4* texMatrices, const Matrix2x4& clip,
                             uint32_t channels, const uint32_t* tables)
{
    if (!tables) return;
    const std::unique_ptr<DrawableBlock> block(new (std::nothrow) DrawableBlock());
    if (!block || !texMatrices) return;
    Rows(block->Pos, clip);
    Rows(block->UV[0], texMatrices[0]);
    block->Flags[2] = float(channels & 15);
    std::memcpy(block->Table, tables, sizeof block->Table);
    DrawDrawable(Mode_PaletteMap, textures, 1, *block);
}

void HAL::DrawableCopyback(Render::Texture* texture, const Matrix2x4& clip, const Matrix2x4& texMatrix)
{
    const std::unique_ptr<DrawableBlock> block(new (std::nothrow) DrawableBlock());
    if (!block) return;
    Rows(block->Pos, clip);
    Rows(block->UV[0], texMatrix);
    DrawDrawable(Mode_Copy, &texture, 1, *block);
}

bool HAL::DrawableWeighColours(Render::Texture* texture, const Matrix2x4& texMatrix, bool weigh)
{
    const std::unique_ptr<DrawableBlock> block(new (std::nothrow) DrawableBlock());
    if (!block) return false;
    Rows(block->Pos, kWholeTarget);
    Rows(block->UV[0], texMatrix);
    if (texture) {
        const float tw = float(texture->GetWidth()), th = float(texture->GetHeight());
        const float x = texMatrix.M[0][3] * tw, y = texMatrix.M[1][3] * th;
        LastWeighed = RectI{int32_t(std::lround(x)), int32_t(std::lround(y)),
                            int32_t(std::lround(x + texMatrix.M[0][0] * tw)),
                            int32_t(std::lround(y + texMatrix.M[1][1] * th))};
    }
    DrawDrawable(weigh ? Mode_Weigh : Mode_Unweigh, &texture, 1, *block);
    return true;
}

} // namespace Vantorium::Render::D3D1x
