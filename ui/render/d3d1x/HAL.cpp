#include "ui/render/d3d1x/HAL.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxShader.h"
#include "platform/gfx/GfxState.h"
#include "platform/gfx/GfxView.h"
#include "ui/render/core/FilterPrimitive.h"
#include "ui/render/core/Mesh.h"
#include "ui/render/core/MeshBatch.h"
#include "ui/render/core/Primitive.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/RectF.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/d3d1x/MeshCache.h"
#include "ui/render/d3d1x/RenderSync.h"
#include "ui/render/d3d1x/RenderTargetData.h"
#include "ui/render/d3d1x/Texture.h"
#include "ui/render/d3d1x/TextureManager.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/GradientImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Vantorium::Render::D3D1x {

namespace Gfx = Platform::Gfx;

namespace {

constexpr VertexElement kShapeBatchElements[] = {{0, 0x0132}, {4, 0x0214}, {8, 0x1212}, {12, 0x10421}, {0, 0}};
constexpr VertexElement kMaskBatchElements[] = {{0, 0x0132}, {4, 0x10421}, {0, 0}};
constexpr VertexElement kTexturedBatchElements[] = {{0, 0x0162}, {8, 0x1162}, {16, 0x10421}, {0, 0}};
// The text engine's vertices: float position and texture coordinates, with a colour word between
// them for glyphs; 16-bit positions with a colour and two factor bytes for its tessellated shapes.
constexpr VertexElement kGlyphElements[] = {{0, 0x0162}, {8, 0x0251}, {12, 0x0362}, {0, 0}};
constexpr VertexElement kGlyphBatchElements[] = {{0, 0x0162}, {8, 0x0251}, {12, 0x0362}, {20, 0x10421}, {0, 0}};
constexpr VertexElement kImageQuadElements[] = {{0, 0x0162}, {8, 0x0362}, {0, 0}};
constexpr VertexElement kImageQuadBatchElements[] = {{0, 0x0162}, {8, 0x0362}, {16, 0x10421}, {0, 0}};
constexpr VertexElement kTextShapeElements[] = {{0, 0x0132}, {4, 0x0251}, {8, 0x1211}, {9, 0x2211}, {0, 0}};
// The batch byte takes the two spare bytes at the end of the vertex.
constexpr VertexElement kTextShapeBatchElements[] = {
    {0, 0x0132}, {4, 0x0251}, {8, 0x1211}, {9, 0x2211}, {10, 0x10421}, {0, 0}};

// The batch block of the fill shaders (std140): position rows, texture rows, colour transforms.
struct BatchBlock {
    float Position[4 * HAL::MaxBatchMeshes][4];
    float Tex[4 * HAL::MaxBatchMeshes][4];
    float CxMul[HAL::MaxBatchMeshes][4];
    float CxAdd[HAL::MaxBatchMeshes][4];
    // Each mesh's matrix-handle user data (the text shadow block of fill 13).
    float User[4 * HAL::MaxBatchMeshes][4];
};
struct FillBlock {
    float Color[4];
    float Mode[4];
};

bool SameElements(const VertexFormat* f, const VertexElement* elements, uint32_t size)
{
    if (!f || f->Size != size) return false;
    const VertexElement* a = f->Elements;
    for (; a->Attribute && elements->Attribute; ++a, ++elements)
        if (a->Offset != elements->Offset || a->Attribute != elements->Attribute) return false;
    return a->Attribute == 0 && elements->Attribute == 0;
}

Gfx::Blend ToBlend(uint8_t factor)
{
    switch (factor) {
    case ShaderHAL::F_Zero: return Gfx::Blend::Zero;
    case ShaderHAL::F_One: return Gfx::Blend::One;
    case ShaderHAL::F_SrcAlpha: return Gfx::Blend::SrcAlpha;
    case ShaderHAL::F_InvSrcAlpha: return Gfx::Blend::InvSrcAlpha;
    case ShaderHAL::F_DestColor: return Gfx::Blend::DestColor;
    default: return Gfx::Blend::InvDestColor;
    }
}

// Alpha factors cannot read colours; a colour factor on alpha means its alpha counterpart.
Gfx::Blend ToAlphaBlend(uint8_t factor)
{
    if (factor == ShaderHAL::F_DestColor) return Gfx::Blend::DestAlpha;
    if (factor == ShaderHAL::F_InvDestColor) return Gfx::Blend::InvDestAlpha;
    return ToBlend(factor);
}

Gfx::BlendOp ToOp(uint8_t op)
{
    switch (op) {
    case ShaderHAL::Op_RevSubtract: return Gfx::BlendOp::RevSubtract;
    case ShaderHAL::Op_Max: return Gfx::BlendOp::Max;
    case ShaderHAL::Op_Min: return Gfx::BlendOp::Min;
    default: return Gfx::BlendOp::Add;
    }
}

void Row(float out[4], const Matrix2x4& m, int r)
{
    out[0] = m.M[r][0];
    out[1] = m.M[r][1];
    out[2] = 0;
    out[3] = m.M[r][3];
}

} // namespace

VertexFormat HAL::ShapeBatchFormat = {16, kShapeBatchElements, nullptr};
VertexFormat HAL::MaskBatchFormat = {8, kMaskBatchElements, nullptr};
VertexFormat HAL::TexturedBatchFormat = {20, kTexturedBatchElements, nullptr};
VertexFormat HAL::GlyphBatchFormat = {24, kGlyphBatchElements, nullptr};
VertexFormat HAL::ImageQuadBatchFormat = {20, kImageQuadBatchElements, nullptr};
VertexFormat HAL::TextShapeBatchFormat = {12, kTextShapeBatchElements, nullptr};

HAL::HAL(ThreadCommandQueue* commandQueue) : ShaderHAL(commandQueue)
{
    pCache = new (std::nothrow) MeshCache(GetHeap(), MeshCacheParams{});
}

HAL::~HAL()
{
    ShutdownHAL();
    delete pCache;
}

bool HAL::InitHAL(const HALInitParams& params)
{
    ShutdownHAL();
    if (!params.pDevice || !pCache) return false;
    pDevice = params.pDevice;
    pDevice->AddRef();
    if (params.pContext) {
        pContext = params.pContext;
        pContext->AddRef();
    } else {
        pDevice->GetImmediateContext(&pContext);
    }
    bool ok = pContext && Initialize(params);
    if (ok) {
        if (params.pTextureManager) {
            pTextureBase = params.pTextureManager;
            pTextureBase->AddRef();
        } else {
            pTextures = new TextureManager(pDevice, pContext, params.RenderThreadId, pCommandQueue);
            pTextureBase = pTextures;
        }
        ok = pTextureBase != nullptr;
    }
    if (ok) {
        RenderBufferManager* manager = params.pRenderBufferManager;
        if (manager) {
            SetRenderBufferManager(manager);
        } else {
            manager = new RBGenericImpl::RenderBufferManager(1, -1, 0);
            SetRenderBufferManager(manager);
            if (manager) manager->Release();
        }
        ok = pRenderBufferManager != nullptr;
    }
    if (ok) {
        Render::RenderSync* sync = pTextures ? pTextures->GetRenderSync() : nullptr;
        ok = pCache->Initialize(pDevice, pContext, sync) && Shaders.Initialize(pDevice) &&
             Filters.Initialize(pDevice, pContext) && CreateStates();
    }
    if (ok) {
        // The pool's budget follows the size of the target the viewer's renderer has bound.
        uint32_t w = 0, h = 0;
        Gfx::RenderTargetView* colour = nullptr;
        pContext->OMGetRenderTargets(1, &colour, nullptr);
        if (colour) {
            const Gfx::Texture2DDesc& d = static_cast<Gfx::Texture2D*>(colour->GetResource())->GetDesc();
            w = d.width;
            h = d.height;
            colour->Release();
        }
        ok = pRenderBufferManager->Initialize(pTextureBase, Image_R8G8B8A8, w, h) && createDefaultRenderTarget();
    }
    if (!ok) {
        ShutdownHAL();
        return false;
    }
    HALState |= HS_Initialized;
    NotifyListeners(0);
    return true;
}

bool HAL::Shutdown() { return ShutdownHAL(); }

bool HAL::ShutdownHAL()
{
    HAL::clearMaskStack();
    HALState &= ~HS_Initialized;
    // Listeners (the 2D renderer) let go of meshes and fills while the device still exists.
    if (pDevice) {
        HALState |= HS_Initialized;
        ShaderHAL::Shutdown();
    }
    destroyRenderTargets();
    while (FilterStack.GetSize()) {
        FilterStackEntry& e = FilterStack[FilterStack.GetSize() - 1];
        if (e.pPrimitive) e.pPrimitive->Release();
        if (e.pTarget) e.pTarget->Release();
        FilterStack.Resize(FilterStack.GetSize() - 1);
    }
    if (pCache) pCache->Reset();
    if (pRenderBufferManager) {
        pRenderBufferManager->Reset();
        SetRenderBufferManager(nullptr);
    }
    ReleaseStates();
    Shaders.Reset();
    Filters.Reset();
    ReleaseDrawablePasses();
    if (pTextureBase) pTextureBase->Release();
    pTextureBase = nullptr;
    pTextures = nullptr;
    // The context stays as the viewer's renderer set it; what the HAL bound goes with its objects.
    Gfx::SafeRelease(pContext);
    Gfx::SafeRelease(pDevice);
    return true;
}

bool HAL::CreateStates()
{
    for (uint32_t set = 0; set < 2; ++set)
        for (uint32_t mode = 0; mode < BlendModeCount; ++mode) {
            const BlendEquation e = GetBlendEquation(mode, set == 1);
            Gfx::BlendDesc d;
            Gfx::RenderTargetBlendDesc& t = d.renderTarget[0];
            t.blendEnable = true;
            t.blendOp = t.blendOpAlpha = ToOp(e.Op);
            t.srcBlend = ToBlend(e.SrcColor);
            t.destBlend = ToBlend(e.DestColor);
            t.srcBlendAlpha = ToAlphaBlend(e.SrcAlpha);
            t.destBlendAlpha = ToAlphaBlend(e.DestAlpha);
            if (!Gfx::Succeeded(pDevice->CreateBlendState(d, &BlendStates[set * BlendModeCount + mode]))) return false;
        }
    Gfx::BlendDesc off;
    off.renderTarget[0].renderTargetWriteMask = 0;
    if (!Gfx::Succeeded(pDevice->CreateBlendState(off, &BlendStates[WriteOffBlend]))) return false;

    for (uint32_t mode = 0; mode < Stencil_Count; ++mode) {
        Gfx::DepthStencilDesc d;
        d.depthEnable = false;
        d.depthWriteMask = Gfx::DepthWriteMask::Zero;
        d.stencilEnable = mode != Stencil_Off;
        Gfx::DepthStencilOpDesc op;
        switch (mode) {
        case Stencil_Write: // inside every enclosing mask: one level up
            op.stencilFunc = Gfx::ComparisonFunc::Equal;
            op.stencilPassOp = Gfx::StencilOp::IncrSat;
            break;
        case Stencil_Test:
            op.stencilFunc = Gfx::ComparisonFunc::Equal;
            break;
        case Stencil_Lower: // deeper than the reference: back to it
            op.stencilFunc = Gfx::ComparisonFunc::Less;
            op.stencilPassOp = Gfx::StencilOp::Replace;
            break;
        default: break;
        }
        d.frontFace = d.backFace = op;
        if (!Gfx::Succeeded(pDevice->CreateDepthStencilState(d, &StencilStates[mode]))) return false;
    }
    for (uint32_t i = 0; i < 2; ++i) {
        Gfx::RasterizerDesc d;
        d.fillMode = i ? Gfx::FillMode::Wireframe : Gfx::FillMode::Solid;
        d.cullMode = Gfx::CullMode::None;
        d.depthClipEnable = false;
        d.scissorEnable = true;
        if (!Gfx::Succeeded(pDevice->CreateRasterizerState(d, &RasterStates[i]))) return false;
    }
    for (uint32_t mode = 0; mode < 8; ++mode) {
        Gfx::SamplerDesc d;
        d.filter = (mode & 2) ? Gfx::Filter::MinMagMipLinear : Gfx::Filter::MinMagMipPoint;
        d.addressU = d.addressV = (mode & 1)   ? Gfx::TextureAddressMode::Clamp
                                  : (mode & 4) ? Gfx::TextureAddressMode::Mirror
                                               : Gfx::TextureAddressMode::Wrap;
        if (!Gfx::Succeeded(pDevice->CreateSamplerState(d, &Samplers[mode]))) return false;
    }
    Gfx::BufferDesc b;
    b.usage = Gfx::Usage::Dynamic;
    b.cpuAccessFlags = Gfx::CpuAccessWrite;
    b.bindFlags = Gfx::BindConstantBuffer;
    b.byteWidth = sizeof(BatchBlock);
    if (!Gfx::Succeeded(pDevice->CreateBuffer(b, nullptr, &pBatchConstants))) return false;
    b.byteWidth = sizeof(FillBlock);
    if (!Gfx::Succeeded(pDevice->CreateBuffer(b, nullptr, &pFillConstants))) return false;
    // The unit square of clears and mask areas, as 16-bit positions.
    const int16_t quad[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    Gfx::BufferDesc q;
    q.byteWidth = sizeof quad;
    q.usage = Gfx::Usage::Immutable;
    q.bindFlags = Gfx::BindVertexBuffer;
    Gfx::SubresourceData init;
    init.sysMem = quad;
    return Gfx::Succeeded(pDevice->CreateBuffer(q, &init, &pQuadVertices));
}

void HAL::ReleaseStates()
{
    for (auto*& s : BlendStates) Gfx::SafeRelease(s);
    for (auto*& s : StencilStates) Gfx::SafeRelease(s);
    for (auto*& s : RasterStates) Gfx::SafeRelease(s);
    for (auto*& s : Samplers) Gfx::SafeRelease(s);
    Gfx::SafeRelease(pBatchConstants);
    Gfx::SafeRelease(pFillConstants);
    Gfx::SafeRelease(pQuadVertices);
}

Render::TextureManager* HAL::GetTextureManager() const { return pTextureBase; }

Render::MeshCache* HAL::GetMeshCache() const { return pDevice ? pCache : nullptr; }

// ---- scenes and viewports ----

bool HAL::BeginScene()
{
    if (!ShaderHAL::BeginScene()) return false;
    pContext->RSSetState(RasterStates[CurrentRaster]);
    CurrentStencil = Stencil_Off;
    CurrentStencilRef = 0;
    pContext->OMSetDepthStencilState(StencilStates[Stencil_Off], 0);
    pContext->IASetPrimitiveTopology(Gfx::PrimitiveTopology::TriangleList);
    Gfx::Buffer* constants[2] = {pBatchConstants, pFillConstants};
    pContext->VSSetConstantBuffers(0, 2, constants);
    pContext->PSSetConstantBuffers(0, 2, constants);
    if (RenderTargetStack.GetSize()) BindTarget(RenderTargetStack[RenderTargetStack.GetSize() - 1].pTarget);
    return true;
}

bool HAL::EndScene() { return ShaderHAL::EndScene(); }

void HAL::updateViewport()
{
    const RectI& r = ViewRect;
    Gfx::Viewport vp;
    vp.topLeftX = float(r.x1);
    vp.topLeftY = float(r.y1);
    vp.width = float(std::max(0, r.x2 - r.x1));
    vp.height = float(std::max(0, r.y2 - r.y1));
    pContext->RSSetViewports(1, &vp);
    Gfx::Rect scissor{r.x1, r.y1, r.x2, r.y2};
    pContext->RSSetScissorRects(1, &scissor);
    // Content is in twips from the viewport's corner; the view rectangle is in target pixels.
    Matrix2x4 view;
    computeDeviceViewMatrix(0, &view, r, float(r.x1 - CurrentViewport.Left), float(r.y1 - CurrentViewport.Top));
    if (r.x2 <= r.x1 || r.y2 <= r.y1) view = Matrix2x4{{{0, 0, 0, 0}, {0, 0, 0, 0}}};
    view.Prepend(Matrix2x4::Scaling(0.05f, 0.05f));
    pMatrixState->SetViewMatrix(view);
    pMatrixState->ViewRect = r;
    pMatrixState->Changed = true; // 3D content is placed against the view rectangle too
}

void HAL::clearSolidRectangle(const RectI& rect, uint32_t color)
{
    // The rectangle is in viewport pixels; the view matrix works in twips.
    Matrix2x4 toClip = pMatrixState->Composed2D;
    toClip.Prepend(Matrix2x4{{{float(rect.x2 - rect.x1) * 20, 0, 0, float(rect.x1) * 20},
                              {0, float(rect.y2 - rect.y1) * 20, 0, float(rect.y1) * 20}}});
    pContext->OMSetBlendState(BlendStates[16], nullptr, 0xFFFFFFFF);
    DrawQuad(toClip, 2, color);
    applyBlendModeImpl(BlendMode, SourceAlpha, ForceAlpha);
}

// ---- render targets ----

void HAL::BindTarget(RenderTarget* target)
{
    auto* data = target ? static_cast<RenderTargetData*>(target->GetRenderTargetData()) : nullptr;
    Gfx::RenderTargetView* colour = data ? data->pColor : nullptr;
    pContext->OMSetRenderTargets(colour ? 1 : 0, &colour, data ? data->pDepth : nullptr);
}

bool HAL::createDefaultRenderTarget()
{
    if (!pContext || !pRenderBufferManager) return false;
    Gfx::RenderTargetView* colour = nullptr;
    Gfx::DepthStencilView* depth = nullptr;
    pContext->OMGetRenderTargets(1, &colour, &depth);
    bool ok = false;
    if (colour) {
        auto* texture = static_cast<Gfx::Texture2D*>(colour->GetResource());
        const uint32_t w = texture->GetDesc().width, h = texture->GetDesc().height;
        RenderTarget* target = pRenderBufferManager->CreateRenderTarget(w, h, RenderBuffer::Type_RenderTarget,
                                                                        Image_R8G8B8A8, nullptr);
        if (target) {
            target->SetRenderTargetData(new (std::nothrow) RenderTargetData(colour, depth));
            target->Rect = RectI{0, 0, int32_t(w), int32_t(h)};
            const uint32_t saved = HALState;
            HALState &= ~(HS_InDisplay | HS_InScene); // taking the target is no drawing
            ok = target->GetRenderTargetData() && SetRenderTarget(target, false);
            HALState = saved;
            target->Release();
        }
    }
    Gfx::SafeRelease(colour);
    Gfx::SafeRelease(depth);
    return ok;
}

bool HAL::SetRenderTarget(RenderTarget* target, bool setState)
{
    if (HALState & HS_InDisplay) return false;
    if (HALState & HS_InScene) Flush();
    if (!target) return false;
    target->AddRef();
    if (RenderTargetStack.GetSize() == 0 && !RenderTargetStack.PushBack(RenderTargetEntry{})) {
        target->Release();
        return false;
    }
    RenderTargetEntry& bottom = RenderTargetStack[0];
    if (bottom.pTarget) bottom.pTarget->Release();
    bottom.pTarget = target;
    if (setState) BindTarget(target);
    return true;
}

RenderTarget* HAL::CreateRenderTarget(Render::Texture* texture, bool needsStencil)
{
    auto* t = static_cast<D3D1x::Texture*>(texture);
    if (!t || !t->GetTargetView() || !pRenderBufferManager) return nullptr;
    RenderTarget* target = pRenderBufferManager->CreateRenderTarget(t->GetWidth(), t->GetHeight(),
                                                                    RenderBuffer::Type_RenderTarget, t->GetFormat(), t);
    if (!target) return nullptr;
    auto* data = new (std::nothrow) RenderTargetData(t->GetTargetView(), nullptr);
    target->SetRenderTargetData(data);
    if (!data) {
        target->Release();
        return nullptr;
    }
    if (needsStencil) {
        DepthStencilBuffer* ds = pRenderBufferManager->CreateTempDepthStencilBuffer(t->GetWidth(), t->GetHeight());
        data->SetDepthStencil(ds);
        if (ds) ds->Release();
    }
    return target;
}

RenderTarget* HAL::CreateTempRenderTarget(uint32_t width, uint32_t height, bool needsStencil)
{
    if (!pRenderBufferManager) return nullptr;
    RenderTarget* target = pRenderBufferManager->CreateTempRenderTarget(width, height);
    if (!target) return nullptr;
    auto* data = static_cast<RenderTargetData*>(target->GetRenderTargetData());
    if (!data) {
        auto* t = static_cast<D3D1x::Texture*>(target->GetTexture());
        data = new (std::nothrow) RenderTargetData(t ? t->GetTargetView() : nullptr, nullptr);
        target->SetRenderTargetData(data);
        if (!data || !data->pColor) {
            target->Release();
            return nullptr;
        }
    }
    if (needsStencil && !data->pDepth) {
        const uint32_t w = target->GetTexture() ? target->GetTexture()->GetWidth() : width;
        const uint32_t h = target->GetTexture() ? target->GetTexture()->GetHeight() : height;
        DepthStencilBuffer* ds = pRenderBufferManager->CreateTempDepthStencilBuffer(w, h);
        data->SetDepthStencil(ds);
        if (ds) ds->Release();
    }
    return target;
}

void HAL::PushRenderTarget(const RectF& rect, RenderTarget* target, uint32_t flags)
{
    // Called while queue items are emitted (filter blocks): no flush from here.
    if (!target || !RenderTargetStack.GetSize()) return;
    RenderTargetEntry entry;
    entry.pTarget = target;
    entry.pMatrixState = new MatrixState(*pMatrixState);
    entry.ViewRect = ViewRect;
    entry.VP = CurrentViewport;
    if (!entry.pMatrixState || !RenderTargetStack.PushBack(entry)) {
        if (entry.pMatrixState) entry.pMatrixState->Release();
        return;
    }
    target->AddRef();
    HALState |= HS_InRenderTarget | HS_ViewValid;
    ++Stats.RenderTargetChanges;
    MaskStates.PushBack(SavedMasks{MaskDepth, CurrentStencil, CurrentStencilRef, Masks.GetSize()});
    MaskDepth = 0;
    ApplyStencil(Stencil_Off, 0);
    BindTarget(target);
    const RectI used = target->Rect;
    Viewport vp;
    vp.BufferWidth = int32_t(target->GetTexture() ? target->GetTexture()->GetWidth() : target->GetWidth());
    vp.BufferHeight = int32_t(target->GetTexture() ? target->GetTexture()->GetHeight() : target->GetHeight());
    vp.Width = used.x2 - used.x1;
    vp.Height = used.y2 - used.y1;
    pMatrixState->SetViewport(&CurrentViewport, vp);
    ViewRect = RectI{0, 0, vp.Width, vp.Height};
    updateViewport();
    // The pushed area fills the target: its twips map onto the used rectangle.
    const float w = rect.x2 - rect.x1, h = rect.y2 - rect.y1;
    if (w > 0 && h > 0) {
        Matrix2x4 view;
        computeDeviceViewMatrix(0, &view, ViewRect, 0, 0);
        view.Prepend(Matrix2x4{{{float(vp.Width) / w, 0, 0, -rect.x1 * float(vp.Width) / w},
                                {0, float(vp.Height) / h, 0, -rect.y1 * float(vp.Height) / h}}});
        pMatrixState->SetViewMatrix(view);
    }
    // 3D content is projected for the clip space outside the target: back to the outer view's
    // twips, then through the target's view. The target is its own full viewport.
    MatrixState& outer = *entry.pMatrixState;
    outer.UpdateUVPO();
    Matrix2x4 outerInverse, retarget;
    outerInverse.SetInverse(outer.View);
    Matrix2x4::SetProduct(&retarget, pMatrixState->View, outerInverse);
    Matrix4x4 adjust;
    Matrix4x4::SetProduct4(&adjust, outer.Target3D, outer.ViewportAdjust);
    Matrix4x4 target3D;
    Matrix4x4::SetProduct2D(&target3D, retarget, adjust);
    pMatrixState->Target3D = target3D;
    pMatrixState->FullViewport = pMatrixState->ViewRect;
    pMatrixState->Changed = true;
    // Flag 2 keeps what the target holds (drawable images draw over their pixels).
    if (!(flags & 2)) {
        auto* data = static_cast<RenderTargetData*>(target->GetRenderTargetData());
        const float clear[4] = {0, 0, 0, 0};
        if (data && data->pColor) pContext->ClearRenderTargetView(data->pColor, clear);
        if (data && data->pDepth) pContext->ClearDepthStencilView(data->pDepth, Gfx::ClearStencil, 1.0f, 0);
    }
}

void HAL::PopRenderTarget(uint32_t)
{
    const size_t n = RenderTargetStack.GetSize();
    if (n < 2) return;
    RenderTargetEntry e = RenderTargetStack[n - 1];
    RenderTargetStack.Resize(n - 1);
    Matrix2x4 view = pMatrixState->View;
    if (e.pMatrixState) {
        pMatrixState->CopyFrom(*e.pMatrixState);
        view = e.pMatrixState->View;
        e.pMatrixState->Release();
    }
    ViewRect = e.ViewRect;
    CurrentViewport = e.VP;
    if (e.pTarget) e.pTarget->Release();
    if (RenderTargetStack.GetSize() == 1) HALState &= ~HS_InRenderTarget;
    HALState |= HS_ViewValid;
    ++Stats.RenderTargetChanges;
    BindTarget(RenderTargetStack[RenderTargetStack.GetSize() - 1].pTarget);
    updateViewport();
    // A target below keeps the view that maps its block onto it.
    if (RenderTargetStack.GetSize() > 1) pMatrixState->SetViewMatrix(view);
    if (const size_t m = MaskStates.GetSize()) {
        const SavedMasks saved = MaskStates[m - 1];
        MaskStates.Resize(m - 1);
        // Masks left open inside the target end with it.
        while (Masks.GetSize() > saved.MaskCount) {
            if (MaskPrimitive* mask = Masks[Masks.GetSize() - 1]) mask->Release();
            Masks.Resize(Masks.GetSize() - 1);
        }
        MaskDepth = saved.Depth;
        ApplyStencil(saved.Stencil, saved.StencilRef);
        applyBlendModeImpl(BlendMode, SourceAlpha, ForceAlpha);
    }
}

void HAL::ReleaseRenderTargets(RenderEvent* event)
{
    if (event) event->Begin(String("Vantorium::Render::D3D1x::HAL::ReleaseRenderTargets"));
    if (!TargetsReleased && pContext) {
        if (HALState & HS_InScene) Flush();
        destroyRenderTargets();
        // Pooled targets go too, kept filter results with them: they were made for the old size.
        if (pRenderBufferManager) pRenderBufferManager->ReleaseAll();
        pContext->OMSetRenderTargets(0, nullptr, nullptr);
        TargetsReleased = true;
        NotifyListeners(2);
    }
    if (event) event->End();
}

bool HAL::ReacquireRenderTargets(RenderEvent* event)
{
    if (event) event->Begin(String("Vantorium::Render::D3D1x::HAL::ReacquireRenderTargets"));
    bool ok = true;
    if (TargetsReleased) {
        ok = createDefaultRenderTarget();
        if (ok) {
            TargetsReleased = false;
            NotifyListeners(3);
        }
    }
    if (event) event->End();
    return ok;
}

// ---- blend, raster and stencil states ----

void HAL::applyBlendModeImpl(uint32_t mode, bool sourceAlpha, bool)
{
    if (!pContext) return;
    if (mode >= BlendModeCount) mode = 0;
    // Alpha and erase change the alpha of a layer; on the display there is none to change, and
    // the object draws as normal. What is bound now decides: a layer's image is drawn after its
    // target is gone.
    if ((mode == 11 || mode == 12) && !(HALState & HS_InRenderTarget)) mode = 1;
    // Mask shapes write only the stencil, whatever the blend mode.
    if (CurrentStencil == Stencil_Write)
        pContext->OMSetBlendState(BlendStates[WriteOffBlend], nullptr, 0xFFFFFFFF);
    else
        pContext->OMSetBlendState(BlendStates[(sourceAlpha ? BlendModeCount : 0) + mode], nullptr, 0xFFFFFFFF);
}

void HAL::applyRasterMode(uint32_t mode)
{
    CurrentRaster = mode == 1 ? 1 : 0;
    if (pContext) pContext->RSSetState(RasterStates[CurrentRaster]);
}

void HAL::ApplyStencil(uint32_t mode, uint32_t ref)
{
    CurrentStencil = mode;
    CurrentStencilRef = ref;
    pContext->OMSetDepthStencilState(StencilStates[mode], ref);
}

void HAL::PushMask_BeginSubmit(MaskPrimitive* primitive)
{
    if (!pContext || MaskDepth >= 255) return;
    if (primitive && Masks.PushBack(primitive)) primitive->AddRef();
    else if (!Masks.PushBack(nullptr)) return;
    HALState |= HS_MaskUsed;
    ++Stats.Masks;
    ApplyStencil(Stencil_Write, MaskDepth);
    ++MaskDepth;
    applyBlendModeImpl(BlendMode, SourceAlpha, ForceAlpha);
}

void HAL::EndMaskSubmit()
{
    if (!pContext || MaskDepth == 0) return;
    ApplyStencil(Stencil_Test, MaskDepth);
    applyBlendModeImpl(BlendMode, SourceAlpha, ForceAlpha);
}

void HAL::PopMask()
{
    if (!pContext || MaskDepth == 0 || Masks.GetSize() == 0) return;
    MaskPrimitive* mask = Masks[Masks.GetSize() - 1];
    Masks.Resize(Masks.GetSize() - 1);
    --MaskDepth;
    if (MaskDepth == 0) {
        if (RenderTargetStack.GetSize()) {
            auto* data = static_cast<RenderTargetData*>(
                RenderTargetStack[RenderTargetStack.GetSize() - 1].pTarget->GetRenderTargetData());
            if (data && data->pDepth) pContext->ClearDepthStencilView(data->pDepth, Gfx::ClearStencil, 1.0f, 0);
        }
        ApplyStencil(Stencil_Off, 0);
    } else {
        if (mask && mask->GetAreaCount()) {
            ArrayData<HMatrix> areas(nullptr, 65);
            for (uint32_t i = 0; i < mask->GetAreaCount(); ++i) areas.PushBack(mask->GetArea(i));
            drawMaskClearRectangles(&areas[0], uint32_t(areas.GetSize()));
        }
        ApplyStencil(Stencil_Test, MaskDepth);
    }
    if (mask) mask->Release();
    applyBlendModeImpl(BlendMode, SourceAlpha, ForceAlpha);
}

void HAL::clearMaskStack()
{
    ShaderHAL::clearMaskStack();
    MaskStates.Resize(0);
    for (size_t i = 0; i < Masks.GetSize(); ++i)
        if (Masks[i]) Masks[i]->Release();
    Masks.Resize(0);
    if (pContext && CurrentStencil != Stencil_Off) ApplyStencil(Stencil_Off, 0);
}

void HAL::drawMaskClearRectangles(const HMatrix* areas, uint32_t count)
{
    ApplyStencil(Stencil_Lower, MaskDepth);
    pContext->OMSetBlendState(BlendStates[WriteOffBlend], nullptr, 0xFFFFFFFF);
    for (uint32_t i = 0; i < count; ++i) {
        Matrix2x4 toClip;
        Matrix2x4::SetProduct(&toClip, pMatrixState->Composed2D, areas[i].GetMatrix2D());
        DrawQuad(toClip, 1, 0);
    }
}

// ---- filters ----

bool HAL::FilterRect(const FilterPrimitive* primitive, RectI* out)
{
    // The block's matrix maps the unit square onto its screen rectangle in pixels.
    const Matrix2x4 s = primitive->GetMatrix().GetMatrix2D();
    const float x1 = std::floor(s.Tx()), y1 = std::floor(s.Ty());
    const float x2 = std::ceil(s.Tx() + s.M[0][0]), y2 = std::ceil(s.Ty() + s.M[1][1]);
    // Wide blurs of huge objects ask for more than a filter target may take (64 MiB at most).
    if (!(x2 > x1 && y2 > y1) || x2 - x1 > 4096 || y2 - y1 > 4096) return false;
    *out = RectI{int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2)};
    return true;
}

RenderTarget* HAL::CachedResult(const FilterPrimitive* p)
{
    RenderTarget* t = p && p->GetCacheState() ? p->GetCachedTarget(0) : nullptr;
    if (!t || t->pOwner != p || !t->GetTexture()) return nullptr;
    const uint32_t status = t->GetStatus();
    if (status == 2 || status == RenderTarget::Status_Lost || p->NotedTexturesChanged()) return nullptr;
    return t;
}

void HAL::PushFilters(FilterPrimitive* primitive)
{
    if (HALState & HS_CachedFilter) {
        // Inside a block drawn from its kept result: nothing of it is drawn.
        PushFilterEntry(primitive, nullptr);
        return;
    }
    if (primitive && primitive->GetFilters() && shouldRenderFilters(primitive) && CachedResult(primitive)) {
        CachedFilterDepth = int32_t(FilterStack.GetSize());
        PushFilterEntry(primitive, nullptr);
        HALState |= HS_InFilter | HS_CachedFilter;
        Processor.SkipEmit = 1;
        return;
    }
    RectI r;
    RenderTarget* target = nullptr;
    if (primitive && primitive->GetFilters() && shouldRenderFilters(primitive) && FilterRect(primitive, &r))
        target = CreateTempRenderTarget(uint32_t(r.x2 - r.x1), uint32_t(r.y2 - r.y1), true);
    // The content is drawn afresh: the textures it uses are noted again.
    if (primitive) primitive->ClearNotedTextures();
    // Without a target the content is drawn as it is, unfiltered.
    PushFilterEntry(primitive, target);
    HALState |= HS_InFilter;
    if (!target) return;
    target->Rect = RectI{0, 0, r.x2 - r.x1, r.y2 - r.y1};
    PushRenderTarget(RectF{float(r.x1) * 20, float(r.y1) * 20, float(r.x2) * 20, float(r.y2) * 20}, target, 0);
    target->Release();
    // The block draws into its image with the plain blend; the mode around it mixes the image
    // with what lies below (drawFilter takes this mode off again).
    PushBlendMode(1);
}

void HAL::DrawFilterResult(RenderTarget* result, const FilterPrimitive* primitive, const Matrix2x4& pixels)
{
    Matrix2x4 toClip = pMatrixState->Composed2D;
    Matrix2x4 twips = pixels;
    for (auto& row : twips.M)
        for (float& v : row) v *= 20;
    toClip.Prepend(twips);
    const HMatrix& h = primitive->GetMatrix();
    Cxform cx = !h.IsNull() && (h.GetFormat() & HMatrix::Has_Cxform) ? h.GetCxform() : Cxform();
    if (BlendMode == 10) {
        // Invert takes the image's coverage as its colour, as the fill shader gives it.
        for (int c = 0; c < 3; ++c) cx.Mul[c] = 0, cx.Add[c] = 1;
    }
    // The result's colours are weighted by alpha already: the source-alpha blend set.
    applyBlendModeImpl(BlendMode, true, ForceAlpha);
    // Lighten and darken too: their blend states take the weighted colour for the plain one.
    const bool mixes = BlendMode == 5 || BlendMode == 6 || BlendMode == 7 || BlendMode == 13 || BlendMode == 14;
    if (!mixes || !DrawMixedResult(result, toClip, cx))
        Filters.DrawResult(result, uint32_t(result->Rect.x2), uint32_t(result->Rect.y2), toClip, cx);
    ++Stats.DrawCalls;
    // Kept for later frames, yet the pool may take it back when it needs the memory.
    result->SetInUse(2);
    pContext->RSSetState(RasterStates[CurrentRaster]);
    applyBlendModeImpl(BlendMode, SourceAlpha, ForceAlpha);
    Gfx::Buffer* constants[2] = {pBatchConstants, pFillConstants};
    pContext->VSSetConstantBuffers(0, 2, constants);
    pContext->PSSetConstantBuffers(0, 2, constants);
}

bool HAL::DrawMixedResult(RenderTarget* result, const Matrix2x4& toClip, const Cxform& cx)
{
    const size_t depth = RenderTargetStack.GetSize();
    RenderTarget* below = depth ? RenderTargetStack[depth - 1].pTarget : nullptr;
    auto* data = below ? static_cast<RenderTargetData*>(below->GetRenderTargetData()) : nullptr;
    Gfx::Resource* resource = data && data->pColor ? data->pColor->GetResource() : nullptr;
    if (!resource || resource->GetType() != Gfx::ResourceDimension::Texture2D) return false;
    const Gfx::Texture2DDesc desc = static_cast<Gfx::Texture2D*>(resource)->GetDesc();
    // The image's corners in the target's pixels, through clip space and the viewport.
    const RectI& v = ViewRect;
    const float vw = float(v.x2 - v.x1), vh = float(v.y2 - v.y1);
    float px[4], py[4];
    for (int k = 0; k < 4; ++k) {
        const float u = float(k & 1), t = float(k >> 1);
        const float cx0 = toClip.M[0][0] * u + toClip.M[0][1] * t + toClip.M[0][3];
        const float cy0 = toClip.M[1][0] * u + toClip.M[1][1] * t + toClip.M[1][3];
        px[k] = float(v.x1) + (cx0 + 1) * 0.5f * vw;
        py[k] = float(v.y1) + (1 - cy0) * 0.5f * vh;
    }
    const float x1 = std::max(0.0f, std::floor(std::min({px[0], px[1], px[2], px[3]})));
    const float y1 = std::max(0.0f, std::floor(std::min({py[0], py[1], py[2], py[3]})));
    const float x2 = std::min(float(desc.width), std::ceil(std::max({px[0], px[1], px[2], px[3]})));
    const float y2 = std::min(float(desc.height), std::ceil(std::max({py[0], py[1], py[2], py[3]})));
    if (!(x1 < x2 && y1 < y2)) return false;
    RenderTarget* copy = CreateTempRenderTarget(uint32_t(x2 - x1), uint32_t(y2 - y1), false);
    auto* texture = copy ? static_cast<D3D1x::Texture*>(copy->GetTexture()) : nullptr;
    if (!texture || !texture->GetDeviceTexture()) {
        if (copy) copy->Release();
        return false;
    }
    Gfx::Box box;
    box.left = uint32_t(x1), box.top = uint32_t(y1), box.right = uint32_t(x2), box.bottom = uint32_t(y2), box.back = 1;
    pContext->CopySubresourceRegion(texture->GetDeviceTexture(), 0, 0, 0, 0, resource, 0, &box);
    // The unit square on the copy: corner 0 and the steps along u and t, over the copy's size.
    FilterRenderer::Backdrop backdrop{copy, {}, BlendMode};
    const float tw = float(texture->GetWidth()), th = float(texture->GetHeight());
    const float rows[2][4] = {{(px[1] - px[0]) / tw, (px[2] - px[0]) / tw, 0, (px[0] - x1) / tw},
                              {(py[1] - py[0]) / th, (py[2] - py[0]) / th, 0, (py[0] - y1) / th}};
    std::memcpy(backdrop.UV, rows, sizeof rows);
    Filters.DrawResult(result, uint32_t(result->Rect.x2), uint32_t(result->Rect.y2), toClip, cx, &backdrop);
    copy->Release();
    return true;
}

void HAL::drawFilter(FilterStackEntry& entry)
{
    RenderTarget* target = entry.pTarget;
    if (target) PopBlendMode();
    RectI r;
    if (!target || !entry.pPrimitive || !FilterRect(entry.pPrimitive, &r)) return;
    PopRenderTarget(0);
    // A target below keeps the view that maps its block onto it, which the passes and the plain
    // viewport view would lose.
    const Matrix2x4 view = pMatrixState->View;
    const uint32_t w = uint32_t(r.x2 - r.x1), h = uint32_t(r.y2 - r.y1);
    uint32_t passes = 0;
    RenderTarget* result = Filters.Apply(*this, *entry.pPrimitive->GetFilters(), target, w, h, &passes);
    Stats.FilterPasses += int32_t(passes);
    // Back to the target below, with the state the passes changed.
    BindTarget(RenderTargetStack[RenderTargetStack.GetSize() - 1].pTarget);
    updateViewport();
    if (RenderTargetStack.GetSize() > 1) pMatrixState->SetViewMatrix(view);
    HALState |= HS_ViewValid;
    if (!result) {
        pContext->RSSetState(RasterStates[CurrentRaster]);
        applyBlendModeImpl(BlendMode, SourceAlpha, ForceAlpha);
        return;
    }
    // The result is kept for the next frames; the block's content, filters or scale changing
    // drops it again (the tree cache and the pool see to that).
    result->Rect = RectI{0, 0, int32_t(w), int32_t(h)};
    result->pOwner = entry.pPrimitive;
    entry.pPrimitive->SetCacheResults(1, &result, 1);
    DrawFilterResult(result, entry.pPrimitive,
                     Matrix2x4{{{float(w), 0, 0, float(r.x1)}, {0, float(h), 0, float(r.y1)}}});
    result->Release();
}

void HAL::drawCachedFilter(FilterPrimitive* primitive)
{
    RenderTarget* result = CachedResult(primitive);
    if (!result) return;
    // The handle places the unit square where the kept result now goes (moved with its node).
    DrawFilterResult(result, primitive, primitive->GetMatrix().GetMatrix2D());
}

// ---- drawing ----

void HAL::mapVertexFormat(uint32_t fillType, const VertexFormat* source, const VertexFormat** single,
                          const VertexFormat** batch, const VertexFormat** instanced)
{
    *single = *batch = *instanced = nullptr;
    if (fillType < 1 || fillType > ShaderManager::MaxFillType || !source) return;
    const VertexFormat* merged = nullptr;
    const bool textShape = SameElements(source, kTextShapeElements, 12);
    if (fillType == 11) {
        if (SameElements(source, kShapeTexturedVertexElements, 16)) merged = &TexturedBatchFormat;
        else if (SameElements(source, kImageQuadElements, 16)) merged = &ImageQuadBatchFormat;
        else return;
    } else if (fillType == 12 || fillType == 13) {
        if (SameElements(source, kGlyphElements, 20)) merged = &GlyphBatchFormat;
        else return;
    } else if (fillType == 1) {
        if (source->Size == 4 && source->Elements[0].Attribute == 0x0132) merged = &MaskBatchFormat;
        else if (SameElements(source, kShapeVertexElements, sizeof(ShapeVertex))) merged = &ShapeBatchFormat;
        else if (textShape) merged = &TextShapeBatchFormat;
        else return;
    } else if (SameElements(source, kShapeVertexElements, sizeof(ShapeVertex))) {
        merged = &ShapeBatchFormat;
    } else if (textShape && fillType >= 2 && fillType <= 4) {
        // Text frames, marks and vector glyphs: colours and edge coverage, no textures.
        merged = &TextShapeBatchFormat;
    } else {
        return;
    }
    *single = source;
    *batch = merged;
    *instanced = source;
}

void HAL::SetBatchConstants(const MeshConstants* meshes, uint32_t count)
{
    Gfx::MappedSubresource m;
    if (!Gfx::Succeeded(pContext->Map(pBatchConstants, 0, Gfx::MapType::WriteDiscard, 0, &m))) return;
    auto* block = static_cast<BatchBlock*>(m.data);
    for (uint32_t i = 0; i < count && i < MaxBatchMeshes; ++i) {
        const MeshConstants& c = meshes[i];
        std::memcpy(block->Position[4 * i], c.Position.M, sizeof c.Position.M);
        for (unsigned t = 0; t < 2; ++t) {
            Row(block->Tex[4 * i + 2 * t], c.Tex[t], 0);
            Row(block->Tex[4 * i + 2 * t + 1], c.Tex[t], 1);
        }
        std::memcpy(block->CxMul[i], c.Cx.Mul, sizeof c.Cx.Mul);
        std::memcpy(block->CxAdd[i], c.Cx.Add, sizeof c.Cx.Add);
        if (c.pUser) std::memcpy(block->User[4 * i], c.pUser, HMatrix::UserDataSize);
        else std::memset(block->User[4 * i], 0, HMatrix::UserDataSize);
    }
    pContext->Unmap(pBatchConstants, 0);
}

void HAL::MeshConstants::SetPosition2D(const Matrix2x4& toClip)
{
    Position = Matrix4x4();
    for (int r = 0; r < 2; ++r) {
        Position.M[r][0] = toClip.M[r][0];
        Position.M[r][1] = toClip.M[r][1];
        Position.M[r][2] = 0;
        Position.M[r][3] = toClip.M[r][3];
    }
}

void HAL::MeshConstants::Set(MatrixState& state, const HMatrix& h, const Matrix2x4& vertex)
{
    if (h.Is3D()) {
        Matrix3x4 world;
        Matrix3x4::SetProductWith2D(&world, h.GetMatrix3D(), vertex);
        Matrix4x4::SetProduct(&Position, state.GetUVPO(), world);
    } else {
        Matrix2x4 world, toClip;
        Matrix2x4::SetProduct(&world, h.GetMatrix2D(), vertex);
        Matrix2x4::SetProduct(&toClip, state.Composed2D, world);
        SetPosition2D(toClip);
    }
    const uint8_t parts = h.GetFormat();
    // Texture matrices act on the shape's coordinates, which the vertex matrix gives.
    for (unsigned t = 0; t < 2; ++t) {
        Tex[t] = (parts & (t ? HMatrix::Has_TextureMatrix1 : HMatrix::Has_TextureMatrix0)) ? h.GetTextureMatrix(t)
                                                                                             : Matrix2x4();
        Tex[t].Prepend(vertex);
    }
    Cx = (parts & HMatrix::Has_Cxform) ? h.GetCxform() : Cxform();
    pUser = (parts & HMatrix::Has_UserData) ? h.GetUserData() : nullptr;
}

namespace {

// The shader's word for a texture: 0 a texture the sampler reads as it is, -1 a smoothed one
// whose texels mix by their alpha; a gradient ramp's focal ratio (within +-1) + 2, or + 6 when
// its texels mix by alpha.
float RampWord(uint8_t mode, float focal, const Render::Texture* texture)
{
    // Smoothing (the bit the samplers are picked by) mixes by alpha, but a ramp of opaque stops
    // mixes alike either way.
    const ImageBase* image = texture ? texture->GetImage() : nullptr;
    const bool opaque = image && image->GetImageKind() == ImageKind_Gradient &&
                        static_cast<const GradientImage*>(image)->IsOpaque();
    const bool byAlpha = (mode & 2) && !opaque;
    if (mode & FillData::FillMode_RadialRamp) return (byAlpha ? 6.0f : 2.0f) + focal;
    return byAlpha ? -1.0f : 0.0f;
}

} // namespace

void HAL::SetFillConstants(uint32_t color, const PrimitiveFillData* ramps)
{
    Gfx::MappedSubresource m;
    if (!Gfx::Succeeded(pContext->Map(pFillConstants, 0, Gfx::MapType::WriteDiscard, 0, &m))) return;
    FillBlock b;
    b.Color[0] = float((color >> 16) & 255) / 255.0f;
    b.Color[1] = float((color >> 8) & 255) / 255.0f;
    b.Color[2] = float(color & 255) / 255.0f;
    b.Color[3] = float(color >> 24) / 255.0f;
    b.Mode[0] = (FillFlags & FF_Multiply) ? 1.0f : 0.0f;
    b.Mode[1] = (FillFlags & FF_Invert) ? 1.0f : 0.0f;
    b.Mode[2] = ramps ? RampWord(ramps->FillMode0, ramps->Focal0, ramps->pTexture0) : 0.0f;
    b.Mode[3] = ramps ? RampWord(ramps->FillMode1, ramps->Focal1, ramps->pTexture1) : 0.0f;
    std::memcpy(m.data, &b, sizeof b);
    pContext->Unmap(pFillConstants, 0);
}

void HAL::BindFillTextures(const PrimitiveFill* fill)
{
    const PrimitiveFillData& d = fill->GetData();
    Gfx::ShaderResourceView* views[2] = {nullptr, nullptr};
    Gfx::SamplerState* samplers[2] = {Samplers[d.FillMode0 & 7], Samplers[d.FillMode1 & 7]};
    if (auto* t = static_cast<D3D1x::Texture*>(d.pTexture0)) views[0] = t->GetView();
    if (auto* t = static_cast<D3D1x::Texture*>(d.pTexture1)) views[1] = t->GetView();
    // Blocks being drawn for their filters keep what they drew with.
    if ((HALState & HS_InFilter) && !(HALState & HS_CachedFilter))
        for (size_t i = 0; i < FilterStack.GetSize(); ++i)
            if (FilterStack[i].pTarget && FilterStack[i].pPrimitive)
                for (Render::Texture* t : {d.pTexture0, d.pTexture1}) FilterStack[i].pPrimitive->NoteTexture(t);
    pContext->PSSetShaderResources(0, 2, views);
    pContext->PSSetSamplers(0, 2, samplers);
}

void HAL::DrawQuad(const Matrix2x4& toClip, uint32_t fillType, uint32_t color)
{
    MeshConstants c;
    c.SetPosition2D(toClip);
    SetBatchConstants(&c, 1);
    SetFillConstants(color);
    pContext->IASetInputLayout(Shaders.GetInputLayout(&PositionOnlyVertexFormat, fillType, ShaderManager::Mode_Single));
    pContext->VSSetShader(Shaders.GetVertexShader(fillType, ShaderManager::Mode_Single));
    pContext->PSSetShader(Shaders.GetPixelShader(fillType));
    const uint32_t stride = 4, offset = 0;
    pContext->IASetVertexBuffers(0, 1, &pQuadVertices, &stride, &offset);
    pContext->IASetPrimitiveTopology(Gfx::PrimitiveTopology::TriangleStrip);
    pContext->Draw(4, 0);
    pContext->IASetPrimitiveTopology(Gfx::PrimitiveTopology::TriangleList);
    ++Stats.DrawCalls;
}

void HAL::DrawProcessedPrimitive(Primitive* primitive, MeshBatch* first, MeshBatch* end)
{
    const PrimitiveFill* fill = primitive ? primitive->GetFill() : nullptr;
    if (!fill || !pContext || !(HALState & HS_ViewValid)) return;
    const uint32_t type = fill->GetType();
    if (type < 1 || type > ShaderManager::MaxFillType) return;
    SetFillConstants(fill->GetData().Color, &fill->GetData());
    BindFillTextures(fill);
    pContext->PSSetShader(Shaders.GetPixelShader(type));
    Gfx::Buffer* vb = pCache->GetVertexBuffer();
    for (MeshBatch* b = first; b != end && b; b = b->pNext) {
        CacheItem* item = b->pItem;
        if (!item || !b->pFormat || b->MeshCount == 0) continue;
        const uint32_t mode = b->BatchType == MeshBatch::Instanced ? ShaderManager::Mode_Instanced
                            : b->BatchType == MeshBatch::Merged ? ShaderManager::Mode_Merged
                                                                : ShaderManager::Mode_Single;
        Gfx::InputLayout* layout = Shaders.GetInputLayout(b->pFormat, type, mode);
        if (!layout) continue;
        const MeshCache::Place& place = *MeshCache::PlaceOf(item);
        const uint32_t stride = b->pFormat->Size, offset = uint32_t(place.VertexUnit * MeshCache::Unit);
        pContext->IASetInputLayout(layout);
        pContext->VSSetShader(Shaders.GetVertexShader(type, mode));
        pContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
        pContext->IASetIndexBuffer(pCache->GetIndexBuffer(), Gfx::Format::R16_Uint,
                                   uint32_t(place.IndexUnit * MeshCache::Unit));
        const uint32_t count = mode == ShaderManager::Mode_Single ? 1 : b->MeshCount;
        for (uint32_t done = 0; done < count; done += MaxBatchMeshes) {
            const uint32_t n = std::min(count - done, MaxBatchMeshes);
            // A merged batch never holds more meshes than the block; instances go in chunks.
            if (mode == ShaderManager::Mode_Merged && done) break;
            MeshConstants constants[MaxBatchMeshes];
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t index = b->StartIndex + done + i;
                if (index >= primitive->GetMeshCount()) return;
                const Mesh* mesh = primitive->GetMesh(mode == ShaderManager::Mode_Instanced ? b->StartIndex : index);
                constants[i].Set(*pMatrixState, primitive->GetMatrix(index), mesh ? mesh->Matrix : Matrix2x4());
            }
            SetBatchConstants(constants, n);
            if (mode == ShaderManager::Mode_Instanced)
                pContext->DrawIndexedInstanced(item->IndexCount, n, 0, 0, 0);
            else
                pContext->DrawIndexed(item->IndexCount, 0, 0);
            ++Stats.DrawCalls;
            Stats.Meshes += int32_t(n);
            Stats.Triangles += int32_t(item->IndexCount / 3 * (mode == ShaderManager::Mode_Instanced ? n : 1));
        }
        pCache->MarkDrawn(item);
        pCache->MoveToList(item, 2);
    }
}

void HAL::DrawProcessedComplexMeshes(ComplexMesh* mesh, const StridedHMatrices& matrices)
{
    CacheItem* item = mesh ? mesh->pCacheItem : nullptr;
    if (!item || !pContext || !(HALState & HS_ViewValid)) return;
    const MeshCache::Place& place = *MeshCache::PlaceOf(item);
    Gfx::Buffer* vb = pCache->GetVertexBuffer();
    for (size_t f = 0; f < mesh->GetFillCount(); ++f) {
        const ComplexMesh::FillRecord& r = mesh->GetFill(f);
        const uint32_t type = r.pFill ? r.pFill->GetType() : 0;
        if (type < 1 || type > ShaderManager::MaxFillType || !r.pSingleFormat) continue;
        Gfx::InputLayout* layout = Shaders.GetInputLayout(r.pSingleFormat, type, ShaderManager::Mode_Single);
        if (!layout) continue;
        SetFillConstants(r.pFill->GetData().Color, &r.pFill->GetData());
        BindFillTextures(r.pFill);
        pContext->PSSetShader(Shaders.GetPixelShader(type));
        pContext->VSSetShader(Shaders.GetVertexShader(type, ShaderManager::Mode_Single));
        pContext->IASetInputLayout(layout);
        const uint32_t stride = r.pSingleFormat->Size;
        const uint32_t offset = uint32_t(place.VertexUnit * MeshCache::Unit + r.VertexOffset);
        pContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
        pContext->IASetIndexBuffer(pCache->GetIndexBuffer(), Gfx::Format::R16_Uint,
                                   uint32_t(place.IndexUnit * MeshCache::Unit));
        for (uint32_t i = 0; i < matrices.Count; ++i) {
            // The mesh's vertex matrix places its packed vertices; complex fills carry their own
            // fill matrices (vertex matrix included) in place of the handle's texture matrices,
            // one per layer fill the record draws.
            MeshConstants c;
            c.Set(*pMatrixState, matrices[i], mesh->GetFillMatrixBase());
            c.Tex[0] = mesh->GetFillMatrix(r.FillIndex0);
            c.Tex[1] = mesh->GetFillMatrix(r.FillIndex1);
            SetBatchConstants(&c, 1);
            pContext->DrawIndexed(r.IndexCount, r.IndexStart, 0);
            ++Stats.DrawCalls;
            Stats.Triangles += int32_t(r.IndexCount / 3);
        }
    }
    pCache->MarkDrawn(item);
    pCache->MoveToList(item, 2);
}

} // namespace Vantorium::Render::D3D1x
