#include "viewer/render/RendererDX11.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxShader.h"
#include "platform/gfx/GfxState.h"
#include "platform/gfx/GfxSwapChain.h"
#include "platform/gfx/GfxView.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"
#include "viewer/Camera.h"
#include "viewer/Light.h"
#include "viewer/Mesh.h"
#include "viewer/Marker.h"
#include "viewer/Null.h"
#include "viewer/Skeleton.h"
#include "viewer/Skin.h"
#include "viewer/Matrix4F.h"
#include "viewer/Node.h"
#include "viewer/VertexBuffer.h"
#include "viewer/VertexLayout.h"
#include "viewer/ViewerEvent.h"
#include "viewer/Viewport.h"
#include "viewer/render/ErrorText.h"
#include "viewer/render/Material.h"
#include "viewer/render/RenderTexture.h"
#include "viewer/render/ShaderConstants.h"
#include "viewer/render/ShaderLibrary.h"
#include "viewer/render/Texture.h"
#include "viewer/ui/UIManager.h"

#include <cfloat>
#include <cstring>

namespace Tessarin {

using namespace Platform::Gfx;

namespace {

// Best first; the device takes the first one it reaches.
constexpr FeatureLevel kFeatureLevels[] = {
    FeatureLevel::Level11_0, FeatureLevel::Level10_1, FeatureLevel::Level10_0,
    FeatureLevel::Level9_3,  FeatureLevel::Level9_2,  FeatureLevel::Level9_1,
};
constexpr uint32_t kFeatureLevelCount = sizeof(kFeatureLevels) / sizeof(kFeatureLevels[0]);

// -0.0001 in units of 2^-23, truncated: pulls wireframe lines in front of the shaded surfaces.
constexpr int32_t kWireframeDepthBias = int32_t(-0.0001 * 8388608.0);
static_assert(kWireframeDepthBias == -838);

struct RasterizerMode {
    FillMode fill;
    CullMode cull;
    int32_t depthBias;
};

constexpr RasterizerMode kRasterizerModes[RendererDX11::kRasterizerModeCount] = {
    {FillMode::Solid, CullMode::Back, 0},
    {FillMode::Solid, CullMode::Front, 0},
    {FillMode::Solid, CullMode::None, 0},
    {FillMode::Wireframe, CullMode::None, kWireframeDepthBias},
    {FillMode::Wireframe, CullMode::Back, kWireframeDepthBias},
};

constexpr DepthWriteMask kDepthStates[RendererDX11::kDepthStateCount] = {
    DepthWriteMask::All,  // opaque geometry
    DepthWriteMask::Zero, // transparent geometry tests but does not write
};

struct SamplerSetting {
    Filter filter;
    TextureAddressMode address;
    uint32_t maxAnisotropy; // 0: from the feature level
    ComparisonFunc comparison;
    float border;
};

// gSamplerAnisoWrap, gSamplerCubeMap, gSamplerShadowMap.
constexpr SamplerSetting kSamplers[RendererDX11::kSamplerCount] = {
    {Filter::Anisotropic, TextureAddressMode::Wrap, 0, ComparisonFunc::Always, 0.0f},
    {Filter::Anisotropic, TextureAddressMode::Clamp, 0, ComparisonFunc::Always, 0.0f},
    {Filter::ComparisonMinMagLinearMipPoint, TextureAddressMode::Border, 1, ComparisonFunc::LessEqual, 1.0f},
};

// Premultiplied alpha: source * 1 + destination * (1 - source alpha).
constexpr RenderTargetBlendDesc kBlendTarget = {
    true, Blend::One, Blend::InvSrcAlpha, BlendOp::Add, Blend::One, Blend::InvSrcAlpha, BlendOp::Add, ColorWriteAll,
};
constexpr float kBlendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr uint32_t kSampleMask = 0xffffffffu;
constexpr uint32_t kStencilReference = 1;

// The table's entry, or the fallback outside it.
template <class T, size_t N, class U> T Entry(T (&table)[N], int32_t index, U fallback)
{
    return index >= 0 && size_t(index) < N ? table[index] : T(fallback);
}

bool LowFeatureLevel(FeatureLevel level)
{
    return level <= FeatureLevel::Level9_3;
}

} // namespace

RendererDX11::RendererDX11(Viewport* owner) : Renderer(owner)
{
    if (viewport) {
        EventHandler handler;
        handler.callback = [](void* context, void*) { return static_cast<RendererDX11*>(context)->CreateSceneShaders(); };
        handler.context = this;
        viewport->Register(kEventScenePrepared, handler);
    }
}

RendererDX11::~RendererDX11()
{
    Shutdown();
    if (viewport) viewport->Unregister(kEventScenePrepared);
}

uint32_t RendererDX11::PresentSyncInterval(bool verticalSync, bool sceneShown)
{
    return verticalSync && sceneShown ? 1u : 0u;
}

bool RendererDX11::Initialize(const RendererInitParams& given)
{
    // Targets and states read the copy; the object pointers are filled in below.
    params = given;
    if (given.device) {
        mDevice = given.device;
        mContext = given.context;
        mSwapChain = given.swapChain;
        mBackBufferView = given.renderTargetView;
        mDepthView = given.depthStencilView;
        ownsDevice = false;
    } else {
        ownsDevice = true;
        if (!CreateTargets()) return false;
    }
    if (!CreateStates()) return false;
    if (ownsDevice) {
        params.device = mDevice;
        params.context = mContext;
        params.swapChain = mSwapChain;
        params.renderTargetView = mBackBufferView;
        params.depthStencilView = mDepthView;
    }
    return true;
}

bool RendererDX11::CreateTargets()
{
    const uint32_t width = uint32_t(params.viewport.width);
    const uint32_t height = uint32_t(params.viewport.height);
    if (!mSwapChain) {
        SwapChainDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = Format::R8G8B8A8_Unorm;
        Rational rate;
        if (params.VerticalSyncEnable && QueryRefreshRate(params.window, &rate))
            desc.refreshRate = rate;
        else
            desc.refreshRate = Rational{0, 1};
        desc.bufferCount = 1;
        desc.outputWindow = params.window;
        desc.windowed = !params.fullscreen;
        const Result r = CreateDeviceAndSwapChain(kFeatureLevels, kFeatureLevelCount, desc, &mSwapChain, &mDevice,
                                                  nullptr, &mContext);
        if (!Succeeded(r)) {
            FormatErrorText("D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, "
                            "D3D11_CREATE_DEVICE_SINGLETHREADED, featureLevels, 6, D3D11_SDK_VERSION,"
                            "\t\t\t\t\t%p, %p, %p, nullptr, %p) failed.",
                            static_cast<void*>(&desc), static_cast<void*>(&mSwapChain),
                            static_cast<void*>(&mDevice), static_cast<void*>(&mContext));
            return false;
        }
    } else if (!Succeeded(mSwapChain->ResizeBuffers(1, width, height, Format::Unknown, 0))) {
        FormatErrorText("IDXGISwapChain::ResizeBuffers(1, %u, %u, DXGI_FORMAT_UNKNOWN, 0) failed.", width, height);
        return false;
    }
    if (!mSwapChain || !mDevice || !mContext) {
        FormatErrorText("Failed to create DirectX swap chain, device or device context.");
        return false;
    }

    Texture2D* backBuffer = nullptr;
    if (!Succeeded(mSwapChain->GetBuffer(0, &backBuffer))) {
        FormatErrorText("IDXGISwapChain::GetBuffer(0, __uuidof(ID3D11Texture2D), %p) failed.",
                        static_cast<void*>(&backBuffer));
        return false;
    }
    const Result viewResult = mDevice->CreateRenderTargetView(backBuffer, nullptr, &mBackBufferView);
    if (!Succeeded(viewResult)) {
        FormatErrorText("ID3D11Device::CreateRenderTargetView(%p, nullptr, %p) failed.", static_cast<void*>(backBuffer),
                        static_cast<void*>(&mBackBufferView));
        SafeRelease(backBuffer);
        return false;
    }
    SafeRelease(backBuffer);

    Texture2DDesc depthDesc;
    depthDesc.width = width;
    depthDesc.height = height;
    depthDesc.mipLevels = 1;
    depthDesc.arraySize = 1;
    depthDesc.format = Format::D32_Float;
    depthDesc.usage = Usage::Default;
    depthDesc.bindFlags = BindDepthStencil;
    if (!Succeeded(mDevice->CreateTexture2D(depthDesc, nullptr, &mDepthTexture))) {
        FormatErrorText("ID3D11Device::CreateTexture2D(%p, nullptr, %p) failed.", static_cast<void*>(&depthDesc),
                        static_cast<void*>(&mDepthTexture));
        return false;
    }
    DepthStencilViewDesc viewDesc;
    viewDesc.format = Format::D32_Float;
    viewDesc.viewDimension = DsvDimension::Texture2D;
    viewDesc.mipSlice = 0;
    viewDesc.flags = 0;
    if (!Succeeded(mDevice->CreateDepthStencilView(mDepthTexture, &viewDesc, &mDepthView))) {
        FormatErrorText("ID3D11Device::CreateDepthStencilView(%p, %p, %p) failed.", static_cast<void*>(mDepthTexture),
                        static_cast<void*>(&viewDesc), static_cast<void*>(&mDepthView));
        return false;
    }

    mContext->RSSetViewports(1, &params.viewport);
    mContext->OMSetRenderTargets(1, &mBackBufferView, mDepthView);
    return true;
}

void RendererDX11::ReleaseTargets()
{
    if (mContext) mContext->OMSetRenderTargets(0, nullptr, nullptr);
    SafeRelease(mBackBufferView);
    SafeRelease(mDepthView);
    SafeRelease(mDepthTexture);
    if (mContext) mContext->Flush();
}

bool RendererDX11::CreateStates()
{
    if (mStatesCreated) return true;
    if (!mDevice || !mContext) {
        FormatErrorText("Failed to create DirectX swap chain, device or device context.");
        return false;
    }
    mContext->OMSetRenderTargets(1, &mBackBufferView, mDepthView);
    mContext->RSSetViewports(1, &params.viewport);

    for (int32_t i = 0; i < kDepthStateCount; ++i) {
        DepthStencilDesc desc;
        desc.depthEnable = true;
        desc.depthWriteMask = kDepthStates[i];
        desc.depthFunc = ComparisonFunc::Less;
        desc.stencilEnable = false;
        desc.stencilReadMask = 0xff;
        desc.stencilWriteMask = 0xff;
        desc.frontFace = DepthStencilOpDesc{StencilOp::Keep, StencilOp::Keep, StencilOp::Keep, ComparisonFunc::Always};
        desc.backFace = desc.frontFace;
        if (!Succeeded(mDevice->CreateDepthStencilState(desc, &mDepthStates[i]))) {
            FormatErrorText("ID3D11Device::CreateDepthStencilState(%p, %p) failed.", static_cast<void*>(&desc),
                            static_cast<void*>(&mDepthStates[i]));
            return false;
        }
    }
    mContext->OMSetDepthStencilState(mDepthStates[0], kStencilReference);

    for (int32_t i = 0; i < kRasterizerModeCount; ++i) {
        RasterizerDesc desc;
        desc.fillMode = kRasterizerModes[i].fill;
        desc.cullMode = kRasterizerModes[i].cull;
        desc.frontCounterClockwise = true;
        desc.depthBias = kRasterizerModes[i].depthBias;
        desc.depthBiasClamp = 0.0f;
        desc.slopeScaledDepthBias = 0.0f;
        desc.depthClipEnable = true;
        desc.scissorEnable = false;
        desc.multisampleEnable = false;
        desc.antialiasedLineEnable = false;
        if (!Succeeded(mDevice->CreateRasterizerState(desc, &mRasterizerStates[i]))) {
            FormatErrorText("ID3D11Device::CreateRasterizerState(%p, %p) failed.", static_cast<void*>(&desc),
                            static_cast<void*>(&mRasterizerStates[i]));
            return false;
        }
    }

    const uint32_t levelAnisotropy = LowFeatureLevel(mDevice->GetFeatureLevel()) ? 2 : 16;
    for (int32_t i = 0; i < kSamplerCount; ++i) {
        const SamplerSetting& s = kSamplers[i];
        // A device without shadow support has no comparison sampling; shadows are off there anyway,
        // so the shadow-map sampler stays null instead of failing the start.
        if (s.comparison != ComparisonFunc::Always && !mDevice->GetCapabilities().shadows) continue;
        SamplerDesc desc;
        desc.filter = s.filter;
        desc.addressU = desc.addressV = desc.addressW = s.address;
        desc.mipLODBias = 0.0f;
        desc.maxAnisotropy = s.maxAnisotropy ? s.maxAnisotropy : levelAnisotropy;
        desc.comparisonFunc = s.comparison;
        for (float& c : desc.borderColor) c = s.border;
        desc.minLOD = 0.0f;
        desc.maxLOD = FLT_MAX;
        if (!Succeeded(mDevice->CreateSamplerState(desc, &mSamplers[i]))) {
            FormatErrorText("ID3D11Device::CreateSamplerState(%p, %p) failed.", static_cast<void*>(&desc),
                            static_cast<void*>(&mSamplers[i]));
            return false;
        }
    }

    BlendDesc blend;
    blend.alphaToCoverageEnable = false;
    blend.independentBlendEnable = false;
    blend.renderTarget[0] = kBlendTarget;
    if (!Succeeded(mDevice->CreateBlendState(blend, &mBlendState))) {
        FormatErrorText("ID3D11Device::CreateBlendState(%p, %p) failed.", static_cast<void*>(&blend),
                        static_cast<void*>(&mBlendState));
        return false;
    }

    if (LowFeatureLevel(mDevice->GetFeatureLevel())) shadowsSupported = false;
    if (!CreateShadersAndBuffers()) return false;
    mStatesCreated = true;
    return true;
}

void RendererDX11::Shutdown()
{
    if (ownsDevice && mSwapChain) mSwapChain->SetFullscreenState(false);
    SafeRelease(mAxisBuffer);
    SafeRelease(mGridBuffer);
    for (int32_t i = kConstantBufferCount - 1; i >= 0; --i) SafeRelease(mConstantBuffers[i]);
    SafeRelease(mHullShader);
    SafeRelease(mDomainShader);
    SafeRelease(mWireframeDomainShader);
    for (PixelShader*& shader : mPixelShaders) SafeRelease(shader);
    for (auto& entry : mLitShaderVariants) SafeRelease(entry.second);
    mLitShaderVariants.clear();
    mBoundLitShader = nullptr;
    for (int32_t i = 0; i < kShaderCount; ++i) {
        SafeRelease(mInputLayouts[i]);
        SafeRelease(mVertexShaders[i]);
        mVertexShaderGroups[i] = mPixelShaderGroups[i] = -1;
    }
    SafeRelease(mBlendState);
    for (SamplerState*& s : mSamplers) SafeRelease(s);
    for (RasterizerState*& s : mRasterizerStates) SafeRelease(s);
    for (DepthStencilState*& s : mDepthStates) SafeRelease(s);
    SafeRelease(mDepthTexture);
    if (ownsDevice) {
        SafeRelease(mDepthView);
        SafeRelease(mBackBufferView);
        SafeRelease(mSwapChain);
        SafeRelease(mDevice);
        SafeRelease(mContext);
    }
    // Adopted objects belong to whoever gave them.
    mDepthView = nullptr;
    mBackBufferView = nullptr;
    mSwapChain = nullptr;
    mDevice = nullptr;
    mContext = nullptr;
    mStatesCreated = false;
}

bool RendererDX11::IsReady() const
{
    return mStatesCreated && mSwapChain && mDevice && mContext && mBackBufferView && mDepthView;
}

void RendererDX11::ResizeBegin()
{
    if (!ownsDevice) return;
    // The UI back end holds the targets it drew into: it lets them go first.
    if (UIManager* ui = GetViewport() ? GetViewport()->GetUIManager() : nullptr) ui->ReleaseRenderTargets();
    ReleaseTargets();
}

bool RendererDX11::ResizeEnd(int32_t width, int32_t height, bool fullscreen)
{
    if (!ownsDevice || !mSwapChain) return false;
    params.viewport.width = float(width);
    params.viewport.height = float(height);
    params.fullscreen = fullscreen;
    // A resize end without its beginning still has to let the back buffer go first.
    UIManager* ui = GetViewport() ? GetViewport()->GetUIManager() : nullptr;
    if (ui) ui->ReleaseRenderTargets();
    ReleaseTargets();
    const bool made = CreateTargets();
    params.renderTargetView = mBackBufferView;
    params.depthStencilView = mDepthView;
    // The UI back end takes the new targets, bound for it.
    if (made && ui) {
        BindMainTarget();
        ui->ReacquireRenderTargets();
    }
    return made;
}

void RendererDX11::BindMainTarget()
{
    if (!mContext) return;
    mContext->OMSetRenderTargets(1, &mBackBufferView, mDepthView);
    mContext->RSSetViewports(1, &params.viewport);
}

void RendererDX11::ClearDepth()
{
    if (mContext && mDepthView) mContext->ClearDepthStencilView(mDepthView, ClearFlags::ClearDepth, 1.0f, 0);
}

void RendererDX11::ClearTextureSlot(int32_t slot)
{
    if (!mContext || slot < 0 || slot >= kTextureSlotCount) return;
    ShaderResourceView* none = nullptr;
    if (slot == kDisplacementSlot)
        mContext->DSSetShaderResources(uint32_t(slot), 1, &none);
    else
        mContext->PSSetShaderResources(uint32_t(slot), 1, &none);
}

void RendererDX11::SetRasterizerMode(int32_t mode)
{
    if (mContext && mode >= 0 && mode < kRasterizerModeCount) mContext->RSSetState(mRasterizerStates[mode]);
}

void RendererDX11::SetBlending(bool on)
{
    if (mContext) mContext->OMSetBlendState(on ? mBlendState : nullptr, kBlendFactor, kSampleMask);
}

void RendererDX11::SetDepthState(int32_t index)
{
    if (mContext && index >= 0 && index < kDepthStateCount)
        mContext->OMSetDepthStencilState(mDepthStates[index], kStencilReference);
}

void RendererDX11::Present()
{
    if (!ownsDevice || !mSwapChain) return;
    mSwapChain->Present(PresentSyncInterval(params.VerticalSyncEnable, viewport && viewport->IsReady()), 0);
}

bool RendererDX11::ReadPixels(void* destination, uint32_t width, uint32_t height)
{
    if (!mSwapChain || !mDevice || !mContext || !destination) return false;
    Texture2D* backBuffer = nullptr;
    if (!Succeeded(mSwapChain->GetBuffer(0, &backBuffer))) {
        FormatErrorText("IDXGISwapChain::GetBuffer(0, __uuidof(ID3D11Texture2D), %p) failed.",
                        static_cast<void*>(&backBuffer));
        return false;
    }
    const Texture2DDesc& source = backBuffer->GetDesc();
    // Asking for more than the back buffer holds would read past the mapped rows.
    if (width == 0 || height == 0 || width > source.width || height > source.height) {
        SafeRelease(backBuffer);
        return false;
    }
    Texture2DDesc desc;
    desc.width = source.width;
    desc.height = source.height;
    desc.format = source.format;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    desc.usage = Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccessFlags = CpuAccessRead;
    Texture2D* staging = nullptr;
    if (!Succeeded(mDevice->CreateTexture2D(desc, nullptr, &staging))) {
        FormatErrorText("ID3D11Device::CreateTexture2D(%p, nullptr, %p) failed.", static_cast<void*>(&desc),
                        static_cast<void*>(&staging));
        SafeRelease(backBuffer);
        return false;
    }
    Box box;
    box.right = width;
    box.bottom = height;
    box.back = 1;
    mContext->CopySubresourceRegion(staging, 0, 0, 0, 0, backBuffer, 0, &box);
    MappedSubresource mapped;
    bool read = false;
    if (Succeeded(mContext->Map(staging, 0, MapType::Read, 0, &mapped)) && mapped.data) {
        const uint64_t rowBytes = uint64_t(width) * 4;
        auto* out = static_cast<uint8_t*>(destination);
        const auto* in = static_cast<const uint8_t*>(mapped.data);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(out + uint64_t(y) * rowBytes, in + uint64_t(y) * mapped.rowPitch, rowBytes);
        mContext->Unmap(staging, 0);
        read = true;
    } else {
        FormatErrorText("ID3D11DeviceContext::Map(%p, 0, D3D11_MAP_READ, 0, %p) failed.", static_cast<void*>(staging),
                        static_cast<void*>(&mapped));
    }
    SafeRelease(staging);
    SafeRelease(backBuffer);
    return read;
}

namespace {

bool MakeBuffer(Buffer** buffer, uint32_t byteSize, Usage usage, uint32_t bind, uint32_t cpuAccess, const void* data,
                Device* device, const char* failure)
{
    if (buffer) *buffer = nullptr;
    BufferDesc desc;
    desc.byteWidth = byteSize;
    desc.usage = usage;
    desc.bindFlags = bind;
    desc.cpuAccessFlags = cpuAccess;
    SubresourceData init{data, 0, 0};
    if (!buffer || !device || !Succeeded(device->CreateBuffer(desc, data ? &init : nullptr, buffer))) {
        FormatErrorText("%s", failure);
        return false;
    }
    return true;
}

} // namespace

bool RendererDX11::CreateConstantBuffer(Buffer** buffer, uint32_t byteSize, Device* device)
{
    const uint64_t rounded = (uint64_t(byteSize) + 15) & ~uint64_t(15);
    if (rounded > kMaxConstantBufferSize) {
        if (buffer) *buffer = nullptr;
        FormatErrorText("Constant buffer is too large!");
        return false;
    }
    return MakeBuffer(buffer, uint32_t(rounded), Usage::Dynamic, BindConstantBuffer, CpuAccessWrite, nullptr, device,
                      "Failed to create constant buffer!");
}

bool RendererDX11::CreateStaticVertexBuffer(Buffer** buffer, uint32_t byteSize, const void* data, Device* device)
{
    return MakeBuffer(buffer, byteSize, Usage::Default, BindVertexBuffer, 0, data, device,
                      "Failed to create static vertex buffer!");
}

bool RendererDX11::CreateStaticIndexBuffer(Buffer** buffer, uint32_t byteSize, const void* data, Device* device)
{
    return MakeBuffer(buffer, byteSize, Usage::Default, BindIndexBuffer, 0, data, device,
                      "Failed to create static index buffer!");
}

bool RendererDX11::CreateDynamicVertexBuffer(Buffer** buffer, uint32_t byteSize, Device* device)
{
    return MakeBuffer(buffer, byteSize, Usage::Dynamic, BindVertexBuffer, CpuAccessWrite, nullptr, device,
                      "Failed to create dynamic vertex buffer!");
}

bool RendererDX11::DrawLines(Buffer* vertices, uint32_t vertexCount, uint32_t stride, Buffer* indices,
                             uint32_t indexCount, DeviceContext* context)
{
    if (!vertices || vertexCount == 0 || stride == 0 || !context || (indices && indexCount == 0)) return false;
    const uint32_t offset = 0;
    context->IASetPrimitiveTopology(PrimitiveTopology::LineList);
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    if (indices) {
        context->IASetIndexBuffer(indices, Format::R32_Uint, 0);
        context->DrawIndexed(indexCount, 0, 0);
    } else {
        context->Draw(vertexCount, 0);
    }
    return true;
}

RasterizerState* RendererDX11::GetRasterizerState(int32_t mode) const
{
    return Entry(mRasterizerStates, mode, nullptr);
}

DepthStencilState* RendererDX11::GetDepthState(int32_t index) const
{
    return Entry(mDepthStates, index, nullptr);
}

SamplerState* RendererDX11::GetSampler(int32_t index) const
{
    return Entry(mSamplers, index, nullptr);
}

} // namespace Tessarin

// ---- Shaders, input layouts and constant buffers ----

namespace Tessarin {

namespace {

struct ElementDesc {
    const char* name;
    uint32_t index;
    Format format;
    uint32_t offset;
};

// The five input layouts, one to one with the five vertex layouts.
struct InputLayoutDesc {
    ElementDesc elements[9];
    uint32_t count;
};

constexpr ElementDesc kP{"POSITION", 0, Format::R32G32B32_Float, 0};
constexpr ElementDesc kN{"NORMAL", 0, Format::R32G32B32_Float, 12};
constexpr ElementDesc kT0{"TEXCOORD", 0, Format::R32G32_Float, 24};
constexpr ElementDesc kT1{"TEXCOORD", 1, Format::R32G32_Float, 32};
constexpr ElementDesc kT2{"TEXCOORD", 2, Format::R32G32_Float, 40};

const InputLayoutDesc kInputLayouts[RendererDX11::kShaderCount] = {
    {{kP, {"COLOR", 0, Format::R32G32B32_Float, 12}}, 2},
    {{kP, kN, kT0, kT1, kT2}, 5},
    {{kP, kN, kT0, kT1, kT2, {"BLENDINDICES", 0, Format::R8G8B8A8_Uint, 48},
      {"BLENDWEIGHT", 0, Format::R8G8B8A8_Unorm, 52}},
     7},
    {{kP, kN, kT0, kT1, kT2, {"TANGENT", 0, Format::R32G32B32_Float, 48}, {"BINORMAL", 0, Format::R32G32B32_Float, 60}},
     7},
    {{kP, kN, kT0, kT1, kT2, {"TANGENT", 0, Format::R32G32B32_Float, 48}, {"BINORMAL", 0, Format::R32G32B32_Float, 60},
      {"BLENDINDICES", 0, Format::R8G8B8A8_Uint, 72}, {"BLENDWEIGHT", 0, Format::R8G8B8A8_Unorm, 76}},
     9},
};

struct ConstantBufferRecipe {
    uint32_t size;
    const char* failure;
};

const ConstantBufferRecipe kConstantBuffers[RendererDX11::kConstantBufferCount] = {
    {sizeof(CbPerUpdateView), "Constant buffer (cbPerUpdateView) creation failed."},
    {kPerUpdateSettingsDataSize, "Constant buffer (cbPerUpdateSettings) creation failed."},
    {sizeof(CbPerUpdateLights), "Constant buffer (cbPerUpdateLights) creation failed."},
    {sizeof(CbPerNode), "Constant buffer (cbPerNode) creation failed."},
    {sizeof(CbPerMesh), "Constant buffer (cbPerMesh) creation failed."},
    {sizeof(CbPerMaterial), "Constant buffer (cbPerMaterial) creation failed."},
    {sizeof(TbPerSkin), "Texture buffer (tbPerSkin) creation failed."},
};

// Shader-model 5 or none: the tessellation stages have no other group.
constexpr const char* kHullDomainFailure = "Hull/domain shaders creation failed.";

// Prepared images that are rewritten on every use.
CbPerUpdateSettings gSettingsImage;
CbPerUpdateLights gLightsImage;
CbPerMaterial gDefaultMaterialImage;

void SetColor(float out[4], float r, float g, float b, float a)
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

} // namespace

bool RendererDX11::CreateVertexShaderAndLayout(int32_t index)
{
    if (index < 0 || index >= kShaderCount) return false;
    if (mVertexShaders[index]) return true;
    const InputLayoutDesc& layout = kInputLayouts[index];
    InputElementDesc elements[9];
    for (uint32_t e = 0; e < layout.count; ++e) {
        const ElementDesc& d = layout.elements[e];
        elements[e] = InputElementDesc{d.name, d.index, d.format, 0, d.offset, InputClassification::PerVertexData, 0};
    }
    for (int group = 0; group < kShaderGroupCount; ++group) {
        if (!ShaderGroupAccepted(group, mDevice->GetFeatureLevel())) continue;
        const std::string source = VertexShaderSource(index, group);
        VertexShader* shader = nullptr;
        if (!Succeeded(mDevice->CreateVertexShader(source.data(), source.size(), &shader))) continue;
        InputLayout* inputLayout = nullptr;
        if (!Succeeded(mDevice->CreateInputLayout(elements, layout.count, shader, &inputLayout))) {
            SafeRelease(shader);
            continue;
        }
        mVertexShaders[index] = shader;
        mInputLayouts[index] = inputLayout;
        mVertexShaderGroups[index] = group;
        return true;
    }
    return false;
}

bool RendererDX11::CreatePixelShader(int32_t index)
{
    if (index < 0 || index >= kShaderCount) return false;
    if (mPixelShaders[index]) return true;
    for (int group = 0; group < kShaderGroupCount; ++group) {
        if (!ShaderGroupAccepted(group, mDevice->GetFeatureLevel())) continue;
        const std::string source = PixelShaderSource(index, group);
        if (Succeeded(mDevice->CreatePixelShader(source.data(), source.size(), &mPixelShaders[index]))) {
            mPixelShaderGroups[index] = group;
            return true;
        }
    }
    return false;
}

PixelShader* RendererDX11::GetLitShaderVariant(int32_t index, const LitVariant& variant)
{
    PixelShader* full = Entry(mPixelShaders, index, nullptr);
    const int32_t group = Entry(mPixelShaderGroups, index, -1);
    // Wireframe and lines read no lights, nor does the simple shader of the last group.
    if (!full || index < 1 || index > kLitShaderCount || group == kShaderGroupCount - 1 || variant == LitVariant{})
        return full;
    PixelShader*& made = mLitShaderVariants[{index, variant}];
    if (!made) {
        const std::string source = PixelShaderSource(index, group, variant);
        if (!Succeeded(mDevice->CreatePixelShader(source.data(), source.size(), &made))) {
            // Not tried again: the full shader draws the same.
            made = full;
            full->AddRef();
        }
    }
    return made;
}

bool RendererDX11::CreateShadersAndBuffers()
{
    if (!CreateVertexShaderAndLayout(0)) {
        FormatErrorText("Vertex shaders/input layout creation failed.");
        return false;
    }
    if (!CreatePixelShader(0)) {
        FormatErrorText("Pixel shader creation failed.");
        return false;
    }

    if (!mHullShader) {
        const std::string hull = HullShaderSource();
        if (!Succeeded(mDevice->CreateHullShader(hull.data(), hull.size(), &mHullShader))) {
            // No tessellation on this device; not an error.
            DisableTessellationSupport();
        } else {
            const std::string domain = DomainShaderSource();
            if (!Succeeded(mDevice->CreateDomainShader(domain.data(), domain.size(), &mDomainShader)) ||
                !Succeeded(mDevice->CreateDomainShader(domain.data(), domain.size(), &mWireframeDomainShader))) {
                FormatErrorText("%s", kHullDomainFailure);
                return false;
            }
        }
    }

    for (int32_t i = 0; i < kConstantBufferCount; ++i) {
        if (mConstantBuffers[i]) continue;
        if (!CreateConstantBuffer(&mConstantBuffers[i], kConstantBuffers[i].size, mDevice)) {
            FormatErrorText("%s", kConstantBuffers[i].failure);
            return false;
        }
    }

    // Without them the grid or axis is simply not drawn; the routine leaves its text.
    if (!mGridBuffer && gridVertices)
        CreateStaticVertexBuffer(&mGridBuffer, uint32_t(gridVertices->GetVertexDataSize()),
                                 gridVertices->GetVertexData(), mDevice);
    if (!mAxisBuffer && axisVertices)
        CreateStaticVertexBuffer(&mAxisBuffer, uint32_t(axisVertices->GetVertexDataSize()),
                                 axisVertices->GetVertexData(), mDevice);
    return true;
}

bool RendererDX11::CreateSceneShaders()
{
    QelScene* scene = viewport ? viewport->GetScene() : nullptr;
    if (!scene || !mDevice) return true;
    // The root node alone needs only the line shaders.
    if (scene->GetRootProperty().GetSourceObjectCount(QelNode::ClassId) <= 1) return true;
    for (int32_t i = 0; i < kShaderCount; ++i) {
        if (!CreateVertexShaderAndLayout(i)) {
            FormatErrorText("Failed to create vertex shader (%d)!", i);
            return false;
        }
    }
    for (int32_t i = 0; i < kShaderCount; ++i) {
        if (!CreatePixelShader(i)) {
            FormatErrorText("Failed to create pixel shader (%d)!", i);
            return false;
        }
    }
    return true;
}

bool RendererDX11::GetShadersForLayout(const VertexLayout& layout, VertexShader** vertexShader,
                                       InputLayout** inputLayout) const
{
    for (int32_t i = 0; i < kShaderCount; ++i) {
        const VertexLayout* known = GetVertexLayout(i);
        if (!known || !known->IsSameAs(layout)) continue;
        if (vertexShader) *vertexShader = mVertexShaders[i];
        if (inputLayout) *inputLayout = mInputLayouts[i];
        return true;
    }
    return false;
}

void RendererDX11::BindConstants(uint32_t slot, Buffer* buffer, bool tessellationStages)
{
    mContext->VSSetConstantBuffers(slot, 1, &buffer);
    mContext->PSSetConstantBuffers(slot, 1, &buffer);
    if (tessellationStages) {
        mContext->HSSetConstantBuffers(slot, 1, &buffer);
        mContext->DSSetConstantBuffers(slot, 1, &buffer);
    }
}

bool RendererDX11::Upload(Buffer* buffer, const void* data, uint32_t byteSize, DeviceContext* context)
{
    if (!buffer || !context || !data) return false;
    MappedSubresource mapped;
    if (!Succeeded(context->Map(buffer, 0, MapType::WriteDiscard, 0, &mapped)) || !mapped.data) {
        FormatErrorText("Failed to map subresource data!");
        return false;
    }
    const uint32_t room = buffer->GetDesc().byteWidth;
    std::memcpy(mapped.data, data, byteSize < room ? byteSize : room);
    context->Unmap(buffer, 0);
    return true;
}

void RendererDX11::BindPass(int32_t pass)
{
    if (!mContext || pass < kPassFrameStart || pass > kPassOverlayLines) return;
    mLitPass = 0;
    switch (pass) {
    case kPassFrameStart:
    case kPassShadow:
        mContext->PSSetShader(nullptr);
        break;
    case kPassMain:
    case kPassTransparent: {
        // Shading mode to pixel shader: wireframe 4, faceted 1, material 2, textured 3.
        static constexpr int32_t kPixelShaderOfMode[4] = {4, 1, 2, 3};
        if (ShadingMode >= 0 && ShadingMode < 4) {
            const int32_t index = kPixelShaderOfMode[ShadingMode];
            if (index >= 1 && index <= kLitShaderCount) mLitPass = index;
            // Each material binds the lit shader built for its upload; the full one draws anything.
            mBoundLitShader = Entry(mPixelShaders, index, nullptr);
            mContext->PSSetShader(mBoundLitShader);
        }
        break;
    }
    case kPassOverlayLines:
        mContext->IASetPrimitiveTopology(PrimitiveTopology::LineList);
        mContext->IASetInputLayout(mInputLayouts[0]);
        mContext->VSSetShader(mVertexShaders[0]);
        mContext->PSSetShader(mPixelShaders[0]);
        if (TessellationActive()) {
            mContext->HSSetShader(nullptr);
            mContext->DSSetShader(nullptr);
        }
        break;
    default:
        break;
    }
}

void RendererDX11::BeginFrame()
{
    if (!mContext) return;
    mContext->ClearState();
    mFrameLights = LitVariant{};
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    if (mBackBufferView) mContext->ClearRenderTargetView(mBackBufferView, grey);
    if (mDepthView) mContext->ClearDepthStencilView(mDepthView, ClearFlags::ClearDepth, 1.0f, 0);

    gSettingsImage.gLightsEnabled = LightsEnable;
    gSettingsImage.gShadowsEnabled = ShadowsEnable;
    gSettingsImage.gShadowsTexelSize = 1.0f / float(ShadowMapSize);
    gSettingsImage.gDeformationsEnabled = DeformationsEnable;
    gSettingsImage.gTessellationMode = TessellationMode;
    gSettingsImage.gTessellationFactor = TessellationFactor;
    gSettingsImage.gTessellationRange = TessellationRange;
    Buffer* settings = mConstantBuffers[kCbPerUpdateSettings];
    Upload(settings, &gSettingsImage, kPerUpdateSettingsDataSize, mContext);
    const bool tessellation = TessellationActive();
    BindConstants(kSlotPerUpdateSettings, settings, tessellation);
    mContext->PSSetSamplers(0, kSamplerCount, mSamplers);
    if (tessellation) mContext->DSSetSamplers(0, kSamplerCount, mSamplers);
}

void RendererDX11::UpdateLights()
{
    if (!mContext) return;
    QelScene* scene = viewport ? viewport->GetScene() : nullptr;
    int n = 0;
    if (scene && LightsEnable) {
        n = scene->GetRootProperty().GetSourceObjectCount(QelLight::ClassId);
        if (n > kMaxLights) n = kMaxLights;
    }
    const bool shadows = ShadowsActive();
    gLightsImage.gLights[0].Type = kLightEnd;
    int filled = 0;
    mFrameLights.shadowRecords = 0;
    mFrameLights.lightKinds = kLightKindEnd;
    for (int i = 0; i < n; ++i) {
        QelObject* sdkLight = scene->GetRootProperty().GetSourceObject(QelLight::ClassId, i);
        auto* light = dynamic_cast<LightDX11*>(GetDrawObject(sdkLight));
        // Lights that are off take no record.
        if (!light || !light->CastsLightOnObject()) continue;
        LightRecord& record = gLightsImage.gLights[filled];
        const QelVector4& p = light->GetPosition();
        const QelVector4& c = light->GetColor();
        const QelVector4& d = light->GetDirection();
        SetColor(record.Position, float(p.x), float(p.y), float(p.z), float(p.w));
        SetColor(record.Color, float(c.x), float(c.y), float(c.z), float(c.w));
        SetColor(record.Direction, float(d.x), float(d.y), float(d.z), float(d.w));
        record.Type = light->GetType();
        record.Intensity = light->GetIntensity();
        record.Attenuation = light->GetAttenuation();
        record.Hotspot = light->GetHotspot();
        record.Falloff = light->GetFalloff();
        record.UseShadow = shadows && light->ShadowsActive();
        const bool known = record.Type >= 0 && record.Type <= 2;
        mFrameLights.lightKinds |= (known ? kLightKindFirst + unsigned(record.Type) : kLightKindAny) << (4 * filled);
        if (record.UseShadow) {
            mFrameLights.shadowRecords |= 1u << filled;
            light->GetShadowMatrix(record.ViewProjMatrix);
            ShaderResourceView* view = light->GetShadowMapView();
            mContext->PSSetShaderResources(kShadowMapFirstSlot + uint32_t(filled), 1, &view);
        }
        ++filled;
    }
    if (filled < kMaxLights) gLightsImage.gLights[filled].Type = kLightEnd;
    Buffer* lights = mConstantBuffers[kCbPerUpdateLights];
    Upload(lights, &gLightsImage, sizeof(gLightsImage), mContext);
    mContext->PSSetConstantBuffers(kSlotPerUpdateLights, 1, &lights);
}

void RendererDX11::BindMaterialShader(const CbPerMaterial& image)
{
    if (!mContext || !mLitPass) return;
    LitVariant variant = mFrameLights;
    Material::SetShaderSwitches(image, &variant);
    // Only the textured shader samples maps.
    if (mLitPass != kTexturedShader) variant.materialMaps = kAllMaterialMaps;
    PixelShader* shader = GetLitShaderVariant(mLitPass, variant);
    // Meshes sharing a material, or one drawn twice in the transparent pass, keep the shader bound.
    if (shader == mBoundLitShader) return;
    mContext->PSSetShader(shader);
    mBoundLitShader = shader;
}

void RendererDX11::SetDefaultMaterial()
{
    if (!mContext) return;
    gDefaultMaterialImage = CbPerMaterial{};
    SetColor(gDefaultMaterialImage.gAmbientGroundColor, 0.0f, 0.0f, 0.0f, 1.0f);
    SetColor(gDefaultMaterialImage.gAmbientSkyColor, 0.0f, 0.0f, 0.0f, 1.0f);
    SetColor(gDefaultMaterialImage.gDiffuseColor, 0.4f, 0.4f, 0.4f, 1.0f);
    gDefaultMaterialImage.gOpacity = 1.0f;
    gDefaultMaterialImage.gShadowBias = 0.01f;
    gDefaultMaterialImage.gShadowMultiplier = 1.0f;
    BindMaterialShader(gDefaultMaterialImage);
    Buffer* material = mConstantBuffers[kCbPerMaterial];
    Upload(material, &gDefaultMaterialImage, sizeof(gDefaultMaterialImage), mContext);
    mContext->PSSetConstantBuffers(kSlotPerMaterial, 1, &material);
    if (TessellationActive()) {
        mContext->HSSetConstantBuffers(kSlotPerMaterial, 1, &material);
        mContext->DSSetConstantBuffers(kSlotPerMaterial, 1, &material);
    }
}

namespace {

// cbPerNode = identity, bound for the vertex and pixel stages.
void LoadIdentityWorld(Buffer* perNode, DeviceContext* context)
{
    CbPerNode identity;
    Matrix4F::Identity().StoreTransposed(identity.gWorldMatrix);
    RendererDX11::Upload(perNode, &identity, sizeof(identity), context);
    context->VSSetConstantBuffers(kSlotPerNode, 1, &perNode);
    context->PSSetConstantBuffers(kSlotPerNode, 1, &perNode);
}

} // namespace

void RendererDX11::DrawGrid()
{
    if (!mGridBuffer || !mContext) return;
    LoadIdentityWorld(mConstantBuffers[kCbPerNode], mContext);
    const uint32_t stride = 24, offset = 0;
    mContext->IASetVertexBuffers(0, 1, &mGridBuffer, &stride, &offset);
    mContext->Draw(kGridVertexCount, 0);
}

void RendererDX11::LoadViewConstants(const Matrix4F& view, const Matrix4F& projection, const float eye[3],
                                     float width, float height)
{
    if (!mContext) return;
    CbPerUpdateView constants{};
    view.StoreTransposed(constants.gViewMatrix);
    projection.StoreTransposed(constants.gProjMatrix);
    (view * projection).StoreTransposed(constants.gViewProjMatrix);
    SetColor(constants.gCameraPosition, eye[0], eye[1], eye[2], 1.0f);
    constants.gViewportSize[0] = width;
    constants.gViewportSize[1] = height;
    Buffer* buffer = mConstantBuffers[kCbPerUpdateView];
    Upload(buffer, &constants, sizeof(constants), mContext);
    BindConstants(kSlotPerUpdateView, buffer, TessellationActive());
}

void RendererDX11::DrawAxis()
{
    if (!mAxisBuffer || !mContext) return;
    LoadIdentityWorld(mConstantBuffers[kCbPerNode], mContext);

    // The tripod turns with the camera: look at the origin from 100 units behind it.
    QelAffineMatrix orientation;
    QelVector4 up(0.0, 1.0, 0.0, 0.0);
    if (auto* camera = dynamic_cast<Camera*>(GetDrawObject(currentCamera))) {
        camera->GetOrientation(orientation);
        up = camera->GetUpDirection();
    }
    const QelVector4 eye = orientation.TransformPoint(QelVector4(-100.0, 0.0, 0.0, 1.0));
    QelMatrix view;
    view.SetLookToLeftHanded(eye, eye, up);
    Matrix4F projection = {{0.025f, 0, 0, 0, 0, 0.025f, 0, 0, 0, 0, -0.001001f, 0, 0, 0, -0.001001f, 1}};
    const float eyeF[3] = {float(eye.x), float(eye.y), float(eye.z)};
    LoadViewConstants(Matrix4F::FromDoubles(view.data), projection, eyeF, 40.0f, 40.0f);

    const Platform::Gfx::Viewport corner{0.0f, params.viewport.height - 80.0f, 80.0f, 80.0f, 0.0f, 1.0f};
    mContext->RSSetViewports(1, &corner);
    const uint32_t stride = 24, offset = 0;
    mContext->IASetVertexBuffers(0, 1, &mAxisBuffer, &stride, &offset);
    mContext->Draw(kAxisVertexCount, 0);
    mContext->RSSetViewports(1, &params.viewport);
}

void RendererDX11::HandleWindowEvent(const ViewerEvent& event)
{
    if (!ownsDevice) return;
    if (event.kind == kEventResizeBegin)
        ResizeBegin();
    else if (event.kind == kEventResizeEnd)
        ResizeEnd(event.word[0].i, event.word[1].i, event.word[2].byte != 0);
}

Drawable* RendererDX11::GetDrawObject(QelObject* object)
{
    if (!object || !viewport) return nullptr;
    if (auto* attached = static_cast<Drawable*>(Object::GetAttached(object))) return attached;
    const QelClassId id = object->GetClassId();
    Drawable* made = nullptr;
    if (id.Is(QelTexture::ClassId))
        made = new TextureDX11(object, viewport);
    else if (id.Is(QelSurfaceMaterial::ClassId))
        made = new MaterialDX11(object, viewport);
    else if (id.Is(QelNull::ClassId))
        made = new NullDX11(object, viewport);
    else if (id.Is(QelMarker::ClassId))
        made = new MarkerDX11(object, viewport);
    else if (id.Is(QelSkeleton::ClassId))
        made = new SkeletonDX11(object, viewport);
    else if (id.Is(QelLight::ClassId))
        made = new LightDX11(object, viewport);
    else if (id.Is(QelCamera::ClassId))
        made = new CameraDX11(object, viewport);
    else if (id.Is(QelMesh::ClassId))
        made = new MeshDX11(object, viewport);
    else if (id.Is(QelSkin::ClassId))
        made = new SkinDX11(object, viewport);
    else if (id.Is(QelNode::ClassId))
        made = new NodeDX11(object, viewport);
    else
        return Renderer::GetDrawObject(object);
    made->Initialize();
    return made;
}

Buffer* RendererDX11::GetConstantBuffer(int32_t index) const
{
    return Entry(mConstantBuffers, index, nullptr);
}

VertexShader* RendererDX11::GetVertexShader(int32_t index) const
{
    return Entry(mVertexShaders, index, nullptr);
}

PixelShader* RendererDX11::GetPixelShader(int32_t index) const
{
    return Entry(mPixelShaders, index, nullptr);
}

InputLayout* RendererDX11::GetInputLayout(int32_t index) const
{
    return Entry(mInputLayouts, index, nullptr);
}

int32_t RendererDX11::GetVertexShaderGroup(int32_t index) const
{
    return Entry(mVertexShaderGroups, index, -1);
}

int32_t RendererDX11::GetPixelShaderGroup(int32_t index) const
{
    return Entry(mPixelShaderGroups, index, -1);
}

} // namespace Tessarin
