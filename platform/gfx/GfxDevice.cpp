#include "platform/gfx/GfxInternal.h"

#include <cstring>
#include <new>

namespace Platform::Gfx {

using namespace Detail;

namespace {

thread_local ContextBackend* tCurrentBackend = nullptr;

constexpr FeatureLevel kAllLevels[] = {FeatureLevel::Level11_0, FeatureLevel::Level10_1, FeatureLevel::Level10_0,
                                       FeatureLevel::Level9_3, FeatureLevel::Level9_2, FeatureLevel::Level9_1};

bool IsKnownLevel(FeatureLevel level)
{
    for (FeatureLevel known : kAllLevels)
        if (known == level) return true;
    return false;
}

// What each feature level promises, clipped to what the driver has.
Capabilities CapabilitiesFor(FeatureLevel level)
{
    GLint maxTexture = 0, max3D = 0, maxCube = 0, maxLayers = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3D);
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCube);
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers);
    GLfloat maxAnisotropy = 1;
    if (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy);

    uint32_t side = 16384, side3D = 2048, cube = 16384, layers = 2048, anisotropy = 16;
    Capabilities caps;
    caps.featureLevel = level;
    caps.tessellation = level >= FeatureLevel::Level11_0;
    caps.shadows = level >= FeatureLevel::Level10_0;
    if (level < FeatureLevel::Level11_0) side = cube = 8192;
    if (level < FeatureLevel::Level10_0) {
        side3D = 256;
        layers = 1;
        side = cube = level == FeatureLevel::Level9_3 ? 4096 : 2048;
        if (level != FeatureLevel::Level9_3) cube = 512;
        if (level == FeatureLevel::Level9_1) anisotropy = 2;
    }
    auto clip = [](uint32_t wanted, GLint driver) { return driver > 0 && uint32_t(driver) < wanted ? uint32_t(driver) : wanted; };
    caps.maxTextureSize = clip(side, maxTexture);
    caps.maxTexture3DSize = clip(side3D, max3D);
    caps.maxTextureCubeSize = clip(cube, maxCube);
    caps.maxTextureArraySize = clip(layers, maxLayers);
    caps.maxAnisotropy = clip(anisotropy, GLint(maxAnisotropy));
    if (caps.maxAnisotropy < 1) caps.maxAnisotropy = 1;
    return caps;
}

Result FinishDevice(std::unique_ptr<ContextBackend> backend, const FeatureLevel* levels, uint32_t levelCount,
                    Device** outDevice, FeatureLevel* chosenLevel, DeviceContext** outContext, Device** made);

} // namespace

// ---- Object ----

Object::Object(Device* device) : mDevice(device)
{
    if (device) device->AddRef();
}

Object::~Object() = default;

uint32_t Object::Release()
{
    if (--mRefs != 0) return mRefs;
    Device* device = mDevice;
    if (device) {
        device->MakeCurrent();
        device->Forget(this);
    }
    delete this;
    if (device) device->Release();
    return 0;
}

Device* Object::GetDevice() const
{
    return mDevice ? mDevice : dynamic_cast<Device*>(const_cast<Object*>(this));
}

// ---- Device ----

Device::Device() : Object(nullptr), mImpl(std::make_unique<DeviceImpl>()) {}

Device::~Device()
{
    MakeCurrent();
    delete mImpl->context;
    mImpl->context = nullptr;
    if (mImpl->backend) {
        glDeleteSamplers(1, &mImpl->defaultSampler);
        glDeleteBuffers(1, &mImpl->zeroBuffer);
        glDeleteVertexArrays(1, &mImpl->emptyVertexArray);
        glDeleteFramebuffers(1, &mImpl->clearFramebuffer);
        if (tCurrentBackend == mImpl->backend.get()) tCurrentBackend = nullptr;
        mImpl->backend.reset();
    }
}

void Device::MakeCurrent()
{
    ContextBackend* backend = mImpl->backend.get();
    if (backend && tCurrentBackend != backend && backend->MakeCurrent()) tCurrentBackend = backend;
}

void Device::Forget(Object* object)
{
    if (mImpl->context) mImpl->context->Forget(object);
}

FeatureLevel Device::GetFeatureLevel() const
{
    return mImpl->caps.featureLevel;
}

const Capabilities& Device::GetCapabilities() const
{
    return mImpl->caps;
}

void Device::GetImmediateContext(DeviceContext** context)
{
    if (!context) return;
    *context = mImpl->context;
    if (*context) (*context)->AddRef();
}

const char* Device::GetShaderLog() const
{
    return mImpl->shaderLog.c_str();
}

Result Device::CheckFormatSupport(Format format, uint32_t* support) const
{
    if (!support) return Result::InvalidArg;
    *support = 0;
    const FormatInfo* info = FindFormat(format);
    if (!info) return Result::Unsupported;
    const Capabilities& caps = mImpl->caps;
    uint32_t bits = FormatSupportCpuLockable | FormatSupportMip;
    if (info->components) bits |= FormatSupportBuffer | FormatSupportVertexBuffer;
    if (info->flags & FmtIndex) bits |= FormatSupportIndexBuffer;
    if (info->flags & FmtCompressed) {
        bits |= FormatSupportTexture2D | FormatSupportTextureCube;
        if (!(info->flags & FmtTypeless)) bits |= FormatSupportShaderSample;
    } else if (info->flags & FmtDepth) {
        bits |= FormatSupportTexture1D | FormatSupportTexture2D | FormatSupportTextureCube;
        if (!(info->flags & FmtTypeless)) bits |= FormatSupportDepthStencil;
        if (caps.shadows) bits |= FormatSupportShaderSample | FormatSupportShaderSampleComparison;
    } else {
        bits |= FormatSupportTexture1D | FormatSupportTexture2D | FormatSupportTexture3D | FormatSupportTextureCube;
        if (info->flags & FmtFilterable) bits |= FormatSupportShaderSample;
        if (info->flags & FmtRenderable) {
            bits |= FormatSupportRenderTarget;
            if (!(info->flags & FmtInteger)) bits |= FormatSupportBlendable;
            if (info->flags & FmtFilterable) bits |= FormatSupportMipAutogen;
        }
    }
    *support = bits;
    return Result::Ok;
}

// ---- States ----

Result Device::CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** state)
{
    if (!state) return Result::InvalidArg;
    *state = nullptr;
    const uint32_t fill = uint32_t(desc.fillMode), cull = uint32_t(desc.cullMode);
    if (fill < 2 || fill > 3 || cull < 1 || cull > 3) return Result::InvalidArg;
    *state = new (std::nothrow) RasterizerState(this, desc);
    return *state ? Result::Ok : Result::OutOfMemory;
}

namespace {

bool ValidComparison(ComparisonFunc f) { return uint32_t(f) >= 1 && uint32_t(f) <= 8; }
bool ValidStencil(const DepthStencilOpDesc& d)
{
    auto ok = [](StencilOp op) { return uint32_t(op) >= 1 && uint32_t(op) <= 8; };
    return ok(d.stencilFailOp) && ok(d.stencilDepthFailOp) && ok(d.stencilPassOp) && ValidComparison(d.stencilFunc);
}
bool ValidBlend(Blend b) { return (uint32_t(b) >= 1 && uint32_t(b) <= 11) || (uint32_t(b) >= 14 && uint32_t(b) <= 19); }
bool ValidBlendOp(BlendOp op) { return uint32_t(op) >= 1 && uint32_t(op) <= 5; }
bool ValidAddress(TextureAddressMode m) { return uint32_t(m) >= 1 && uint32_t(m) <= 5; }

} // namespace

Result Device::CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** state)
{
    if (!state) return Result::InvalidArg;
    *state = nullptr;
    if (uint32_t(desc.depthWriteMask) > 1 || !ValidComparison(desc.depthFunc) || !ValidStencil(desc.frontFace) ||
        !ValidStencil(desc.backFace))
        return Result::InvalidArg;
    *state = new (std::nothrow) DepthStencilState(this, desc);
    return *state ? Result::Ok : Result::OutOfMemory;
}

Result Device::CreateBlendState(const BlendDesc& desc, BlendState** state)
{
    if (!state) return Result::InvalidArg;
    *state = nullptr;
    for (const RenderTargetBlendDesc& rt : desc.renderTarget)
        if (!ValidBlend(rt.srcBlend) || !ValidBlend(rt.destBlend) || !ValidBlend(rt.srcBlendAlpha) ||
            !ValidBlend(rt.destBlendAlpha) || !ValidBlendOp(rt.blendOp) || !ValidBlendOp(rt.blendOpAlpha) ||
            rt.renderTargetWriteMask > ColorWriteAll)
            return Result::InvalidArg;
    *state = new (std::nothrow) BlendState(this, desc);
    return *state ? Result::Ok : Result::OutOfMemory;
}

namespace {

void ApplySamplerDesc(GLuint sampler, const SamplerDesc& desc, uint32_t maxAnisotropy)
{
    const uint32_t filter = uint32_t(desc.filter);
    const bool anisotropic = (filter & 0x40) != 0;
    const bool minLinear = anisotropic || (filter & 0x10);
    const bool magLinear = anisotropic || (filter & 0x4);
    const bool mipLinear = anisotropic || (filter & 0x1);
    GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                 : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(ToGL(desc.addressU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(ToGL(desc.addressV)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(ToGL(desc.addressW)));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, desc.mipLODBias);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, desc.minLOD);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, desc.maxLOD);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, desc.borderColor);
    if (maxAnisotropy > 1) {
        uint32_t a = anisotropic ? desc.maxAnisotropy : 1;
        if (a < 1) a = 1;
        if (a > maxAnisotropy) a = maxAnisotropy;
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, float(a));
    }
    if (filter & 0x80) {
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, GLint(ToGL(desc.comparisonFunc)));
    } else {
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
}

} // namespace

Result Device::CreateSamplerState(const SamplerDesc& desc, SamplerState** state)
{
    if (!state) return Result::InvalidArg;
    *state = nullptr;
    const uint32_t filter = uint32_t(desc.filter);
    if ((filter & ~0xd5u) != 0 || !ValidAddress(desc.addressU) || !ValidAddress(desc.addressV) ||
        !ValidAddress(desc.addressW) || desc.maxAnisotropy > 16 || !ValidComparison(desc.comparisonFunc))
        return Result::InvalidArg;
    if ((filter & 0x80) && !mImpl->caps.shadows) return Result::Unsupported;
    MakeCurrent();
    auto* sampler = new (std::nothrow) SamplerState(this, desc);
    if (!sampler) return Result::OutOfMemory;
    glCreateSamplers(1, &sampler->mName);
    ApplySamplerDesc(sampler->mName, desc, mImpl->caps.maxAnisotropy);
    if (TakeGLError() != GL_NO_ERROR || !sampler->mName) {
        sampler->Release();
        return Result::DeviceFailure;
    }
    *state = sampler;
    return Result::Ok;
}

SamplerState::~SamplerState()
{
    if (mName) glDeleteSamplers(1, &mName);
}

// ---- Creation ----

namespace {

Result FinishDevice(std::unique_ptr<ContextBackend> backend, const FeatureLevel* levels, uint32_t levelCount,
                    Device** outDevice, FeatureLevel* chosenLevel, DeviceContext** outContext, Device** made)
{
    if (!levels || levelCount == 0) {
        levels = kAllLevels;
        levelCount = sizeof(kAllLevels) / sizeof(kAllLevels[0]);
    }
    // The driver gives 11_0 whenever it gives a 4.5 core context, so the first known level asked for wins.
    FeatureLevel level = levels[0];
    bool found = false;
    for (uint32_t i = 0; i < levelCount && !found; ++i)
        if (IsKnownLevel(levels[i])) {
            level = levels[i];
            found = true;
        }
    if (!found) return Result::InvalidArg;
    if (!backend->MakeCurrent()) return Result::Unsupported;
    tCurrentBackend = backend.get();
    if (epoxy_gl_version() < 45 || !epoxy_is_desktop_gl()) {
        tCurrentBackend = nullptr;
        return Result::Unsupported;
    }

    auto* device = Bridge::NewDevice();
    if (!device) return Result::OutOfMemory;
    DeviceImpl& impl = Bridge::Impl(device);
    impl.backend = std::move(backend);
    impl.caps = CapabilitiesFor(level);
    impl.offsetClamp = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_polygon_offset_clamp");

    // Direct3D's conventions: depth 0..1 and the top row first in every target.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    glCreateSamplers(1, &impl.defaultSampler);
    ApplySamplerDesc(impl.defaultSampler, SamplerDesc(), 1);
    glCreateBuffers(1, &impl.zeroBuffer);
    std::unique_ptr<uint8_t[]> zeros(new (std::nothrow) uint8_t[65536]());
    glNamedBufferStorage(impl.zeroBuffer, 65536, zeros.get(), 0);
    glCreateVertexArrays(1, &impl.emptyVertexArray);
    glCreateFramebuffers(1, &impl.clearFramebuffer);
    impl.context = Bridge::NewContext(device);
    if (!zeros || !impl.context || TakeGLError() != GL_NO_ERROR) {
        device->Release();
        return Result::OutOfMemory;
    }
    if (chosenLevel) *chosenLevel = level;
    if (outContext) device->GetImmediateContext(outContext);
    *made = device;
    if (outDevice) *outDevice = device;
    return Result::Ok;
}

} // namespace

Result CreateDevice(const FeatureLevel* levels, uint32_t levelCount, Device** device, FeatureLevel* chosenLevel,
                    DeviceContext** context)
{
    if (device) *device = nullptr;
    if (context) *context = nullptr;
    if (!device && !context) return Result::InvalidArg;
    std::string error;
    std::unique_ptr<ContextBackend> backend = CreateOffscreenBackend(&error);
    if (!backend) return Result::Unsupported;
    Device* made = nullptr;
    Result r = FinishDevice(std::move(backend), levels, levelCount, device, chosenLevel, context, &made);
    // Without a device pointer the caller holds the device through the context only.
    if (Succeeded(r) && !device) made->Release();
    return r;
}

Result CreateDeviceAndSwapChain(const FeatureLevel* levels, uint32_t levelCount, const SwapChainDesc& desc,
                                SwapChain** swapChain, Device** device, FeatureLevel* chosenLevel,
                                DeviceContext** context)
{
    if (swapChain) *swapChain = nullptr;
    if (device) *device = nullptr;
    if (context) *context = nullptr;
    if (!swapChain) return Result::InvalidArg;
    if (!desc.outputWindow && (desc.width == 0 || desc.height == 0)) return Result::InvalidArg;
    std::string error;
    std::unique_ptr<ContextBackend> backend =
        desc.outputWindow ? CreateWindowBackend(desc.outputWindow, &error) : CreateOffscreenBackend(&error);
    if (!backend) return Result::Unsupported;
    ContextBackend* raw = backend.get();
    Device* made = nullptr;
    Result r = FinishDevice(std::move(backend), levels, levelCount, nullptr, chosenLevel, nullptr, &made);
    if (!Succeeded(r)) return r;
    auto* chain = new (std::nothrow) SwapChain(made, desc, raw);
    if (!chain) {
        made->Release();
        return Result::OutOfMemory;
    }
    r = chain->CreateBuffers();
    if (!Succeeded(r)) {
        chain->Release();
        made->Release();
        return r;
    }
    chain->mFullscreen = !desc.windowed;
    if (!desc.windowed) raw->SetFullscreen(true);
    *swapChain = chain;
    if (context) made->GetImmediateContext(context);
    if (device) *device = made;
    else made->Release();
    return Result::Ok;
}

} // namespace Platform::Gfx
