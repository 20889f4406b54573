#include "viewer/render/RendererDX11.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxState.h"
#include "platform/gfx/GfxSwapChain.h"
#include "platform/gfx/GfxView.h"
#include "viewer/render/ErrorText.h"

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

bool LowFeatureLevel(FeatureLevel level)
{
    return level <= FeatureLevel::Level9_3;
}

} // namespace

RendererDX11::RendererDX11(Viewport* owner) : Renderer(owner) {}

RendererDX11::~RendererDX11()
{
    Shutdown();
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
    mStatesCreated = true;
    return true;
}

void RendererDX11::Shutdown()
{
    if (ownsDevice && mSwapChain) mSwapChain->SetFullscreenState(false);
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
    ReleaseTargets();
}

bool RendererDX11::ResizeEnd(int32_t width, int32_t height, bool fullscreen)
{
    if (!ownsDevice || !mSwapChain) return false;
    params.viewport.width = float(width);
    params.viewport.height = float(height);
    params.fullscreen = fullscreen;
    // A resize end without its beginning still has to let the back buffer go first.
    ReleaseTargets();
    const bool made = CreateTargets();
    params.renderTargetView = mBackBufferView;
    params.depthStencilView = mDepthView;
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
    // The viewport's "ready with a scene" test joins here once the viewport exists; until then every
    // frame is a loading frame and is shown at once.
    mSwapChain->Present(PresentSyncInterval(params.VerticalSyncEnable, false), 0);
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
    return mode >= 0 && mode < kRasterizerModeCount ? mRasterizerStates[mode] : nullptr;
}

DepthStencilState* RendererDX11::GetDepthState(int32_t index) const
{
    return index >= 0 && index < kDepthStateCount ? mDepthStates[index] : nullptr;
}

SamplerState* RendererDX11::GetSampler(int32_t index) const
{
    return index >= 0 && index < kSamplerCount ? mSamplers[index] : nullptr;
}

} // namespace Tessarin
