#include "platform/gfx/GfxInternal.h"

#include <cmath>
#include <cstring>

namespace Platform::Gfx {

using namespace Detail;

namespace Detail {

constexpr GLuint kUnknownName = ~0u;

struct Attachment {
    GLuint name = kUnknownName;
    GLint level = 0;
    GLint layer = -1; // -1: the whole level
    bool operator==(const Attachment&) const = default;
};

struct ContextState {
    // Recorded bindings.
    InputLayout* layout = nullptr;
    Buffer* vertexBuffers[kVertexBufferSlots] = {};
    uint32_t strides[kVertexBufferSlots] = {};
    uint32_t offsets[kVertexBufferSlots] = {};
    Buffer* indexBuffer = nullptr;
    Format indexFormat = Format::R16_Uint;
    uint32_t indexOffset = 0;
    PrimitiveTopology topology = PrimitiveTopology::Undefined;
    Shader* shaders[kShaderStageCount] = {};
    Buffer* constantBuffers[kShaderStageCount][kConstantBufferSlots] = {};
    ShaderResourceView* views[kShaderStageCount][kShaderResourceSlots] = {};
    SamplerState* samplers[kShaderStageCount][kSamplerSlots] = {};
    RasterizerState* rasterizer = nullptr;
    Viewport viewports[kViewportSlots];
    uint32_t viewportCount = 0;
    Rect scissors[kViewportSlots];
    uint32_t scissorCount = 0;
    RenderTargetView* targets[kMaxRenderTargets] = {};
    DepthStencilView* depthTarget = nullptr;
    BlendState* blend = nullptr;
    float blendFactor[4] = {1, 1, 1, 1};
    uint32_t sampleMask = ~0u;
    DepthStencilState* depthStencil = nullptr;
    uint32_t stencilRef = 0;

    // Groups to apply at the next draw.
    bool dirtyRasterizer = true, dirtyDepthStencil = true, dirtyBlend = true, dirtyTargets = true;
    bool dirtyInput = true, dirtyResources = true, dirtyShaders = true, dirtyViewports = true;

    // What GL has now, as far as the context knows.
    GLuint pipeline = 0;
    GLuint framebuffer = 0;
    GLuint appliedPrograms[kShaderStageCount] = {};
    Attachment appliedColor[kMaxRenderTargets];
    Attachment appliedDepth;
    GLenum appliedDepthPoint = GL_DEPTH_ATTACHMENT;
    GLenum appliedDrawBuffers[kMaxRenderTargets] = {};
    GLuint appliedVertexArray = kUnknownName;
    GLuint appliedUniformBuffers[kConstantBufferSlots] = {};
    GLuint appliedTextures[kShaderResourceSlots] = {};
    GLuint appliedSamplers[kShaderResourceSlots] = {};
    GLint appliedPatchVertices = -1;
    const RasterizerState* appliedRasterizer = nullptr;
    const DepthStencilState* appliedDepthStencil = nullptr;
    const BlendState* appliedBlend = nullptr;
    bool rasterizerKnown = false, depthStencilKnown = false, blendKnown = false; // GL matches the object
    uint32_t appliedStencilRef = 0;
    float appliedBlendFactor[4] = {-1, -1, -1, -1};
};

} // namespace Detail

namespace {

const RasterizerDesc kDefaultRasterizer;
const DepthStencilDesc kDefaultDepthStencil;
const BlendDesc kDefaultBlend;

GLenum StageBit(uint32_t stage)
{
    switch (stage) {
    case 0: return GL_VERTEX_SHADER_BIT;
    case 1: return GL_TESS_CONTROL_SHADER_BIT;
    case 2: return GL_TESS_EVALUATION_SHADER_BIT;
    default: return GL_FRAGMENT_SHADER_BIT;
    }
}

bool IsArrayTarget(GLenum target)
{
    return target == GL_TEXTURE_1D_ARRAY || target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP ||
           target == GL_TEXTURE_CUBE_MAP_ARRAY || target == GL_TEXTURE_3D;
}

Attachment AttachmentOf(const View* view, GLuint name, GLenum target, uint32_t mip, uint32_t layer, bool layered)
{
    Attachment a;
    if (!view) {
        a.name = 0;
        return a;
    }
    a.name = name;
    a.level = GLint(mip);
    a.layer = (!layered && IsArrayTarget(target)) ? GLint(layer) : -1;
    return a;
}

void Attach(GLuint framebuffer, GLenum point, const Attachment& a)
{
    if (a.layer >= 0) glNamedFramebufferTextureLayer(framebuffer, point, a.name, a.level, a.layer);
    else glNamedFramebufferTexture(framebuffer, point, a.name, a.level);
}

float LinearToSrgb(float c)
{
    if (c <= 0.0031308f) return c < 0 ? 0 : c * 12.92f;
    return c >= 1 ? 1 : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

} // namespace

DeviceContext::DeviceContext(Device* device) : mDevice(device), mState(std::make_unique<ContextState>())
{
    ContextState& s = *mState;
    glCreateProgramPipelines(1, &s.pipeline);
    glBindProgramPipeline(s.pipeline);
    glCreateFramebuffers(1, &s.framebuffer);
    // A framebuffer with nothing attached still rasterises (depth-less, colour-less passes).
    glNamedFramebufferParameteri(s.framebuffer, GL_FRAMEBUFFER_DEFAULT_WIDTH, 16384);
    glNamedFramebufferParameteri(s.framebuffer, GL_FRAMEBUFFER_DEFAULT_HEIGHT, 16384);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.framebuffer);
    glEnable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    InvalidateApplied();
}

DeviceContext::~DeviceContext()
{
    ContextState& s = *mState;
    glBindProgramPipeline(0);
    glDeleteProgramPipelines(1, &s.pipeline);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &s.framebuffer);
}

uint32_t DeviceContext::AddRef()
{
    return mDevice->AddRef();
}

uint32_t DeviceContext::Release()
{
    return mDevice->Release();
}

void DeviceContext::InvalidateApplied()
{
    ContextState& s = *mState;
    for (GLuint& p : s.appliedPrograms) p = kUnknownName;
    for (Attachment& a : s.appliedColor) a = Attachment();
    s.appliedDepth = Attachment();
    for (GLenum& b : s.appliedDrawBuffers) b = kUnknownName;
    s.appliedVertexArray = kUnknownName;
    for (GLuint& b : s.appliedUniformBuffers) b = kUnknownName;
    for (GLuint& t : s.appliedTextures) t = kUnknownName;
    for (GLuint& t : s.appliedSamplers) t = kUnknownName;
    s.appliedPatchVertices = -1;
    s.rasterizerKnown = s.depthStencilKnown = s.blendKnown = false;
    s.dirtyRasterizer = s.dirtyDepthStencil = s.dirtyBlend = s.dirtyTargets = true;
    s.dirtyInput = s.dirtyResources = s.dirtyShaders = s.dirtyViewports = true;
    glBindProgramPipeline(s.pipeline);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.framebuffer);
}

void DeviceContext::Forget(Object* object)
{
    ContextState& s = *mState;
    auto drop = [&](auto*& slot) {
        if (static_cast<Object*>(slot) == object) slot = nullptr;
    };
    drop(s.layout);
    for (Buffer*& b : s.vertexBuffers) drop(b);
    drop(s.indexBuffer);
    for (Shader*& sh : s.shaders) drop(sh);
    for (auto& stage : s.constantBuffers) for (Buffer*& b : stage) drop(b);
    for (auto& stage : s.views) for (ShaderResourceView*& v : stage) drop(v);
    for (auto& stage : s.samplers) for (SamplerState*& p : stage) drop(p);
    drop(s.rasterizer);
    for (RenderTargetView*& t : s.targets) drop(t);
    drop(s.depthTarget);
    drop(s.blend);
    drop(s.depthStencil);
    // GL recycles names; nothing applied may be trusted once one is deleted.
    mDevice->MakeCurrent();
    InvalidateApplied();
}

// ---- Input assembler ----

void DeviceContext::IASetInputLayout(InputLayout* layout)
{
    mState->layout = layout;
    mState->dirtyInput = true;
}

void DeviceContext::IASetVertexBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers,
                                       const uint32_t* strides, const uint32_t* offsets)
{
    ContextState& s = *mState;
    for (uint32_t i = 0; i < count && startSlot + i < kVertexBufferSlots; ++i) {
        const uint32_t slot = startSlot + i;
        s.vertexBuffers[slot] = buffers ? buffers[i] : nullptr;
        s.strides[slot] = strides ? strides[i] : 0;
        s.offsets[slot] = offsets ? offsets[i] : 0;
    }
    s.dirtyInput = true;
}

void DeviceContext::IASetIndexBuffer(Buffer* buffer, Format format, uint32_t offset)
{
    ContextState& s = *mState;
    s.indexBuffer = buffer;
    s.indexFormat = format == Format::R32_Uint ? Format::R32_Uint : Format::R16_Uint;
    s.indexOffset = offset;
    s.dirtyInput = true;
}

void DeviceContext::IASetPrimitiveTopology(PrimitiveTopology topology)
{
    mState->topology = topology;
}

// ---- Shader stages ----

void DeviceContext::VSSetShader(VertexShader* shader)
{
    mState->shaders[0] = shader;
    mState->dirtyShaders = mState->dirtyResources = true;
}

void DeviceContext::HSSetShader(HullShader* shader)
{
    mState->shaders[1] = shader;
    mState->dirtyShaders = mState->dirtyResources = true;
}

void DeviceContext::DSSetShader(DomainShader* shader)
{
    mState->shaders[2] = shader;
    mState->dirtyShaders = mState->dirtyResources = true;
}

void DeviceContext::PSSetShader(PixelShader* shader)
{
    mState->shaders[3] = shader;
    mState->dirtyShaders = mState->dirtyResources = true;
}

void DeviceContext::SetConstantBuffers(ShaderStage stage, uint32_t startSlot, uint32_t count, Buffer* const* buffers)
{
    const uint32_t st = uint32_t(stage);
    if (st >= kShaderStageCount) return;
    for (uint32_t i = 0; i < count && startSlot + i < kConstantBufferSlots; ++i)
        mState->constantBuffers[st][startSlot + i] = buffers ? buffers[i] : nullptr;
    mState->dirtyResources = true;
}

void DeviceContext::SetShaderResources(ShaderStage stage, uint32_t startSlot, uint32_t count,
                                       ShaderResourceView* const* views)
{
    const uint32_t st = uint32_t(stage);
    if (st >= kShaderStageCount) return;
    for (uint32_t i = 0; i < count && startSlot + i < kShaderResourceSlots; ++i)
        mState->views[st][startSlot + i] = views ? views[i] : nullptr;
    mState->dirtyResources = true;
}

void DeviceContext::SetSamplers(ShaderStage stage, uint32_t startSlot, uint32_t count, SamplerState* const* samplers)
{
    const uint32_t st = uint32_t(stage);
    if (st >= kShaderStageCount) return;
    for (uint32_t i = 0; i < count && startSlot + i < kSamplerSlots; ++i)
        mState->samplers[st][startSlot + i] = samplers ? samplers[i] : nullptr;
    mState->dirtyResources = true;
}

// ---- Rasterizer and output merger ----

void DeviceContext::RSSetState(RasterizerState* state)
{
    mState->rasterizer = state;
    mState->dirtyRasterizer = true;
}

void DeviceContext::RSSetViewports(uint32_t count, const Viewport* viewports)
{
    ContextState& s = *mState;
    if (count > kViewportSlots) count = kViewportSlots;
    if (!viewports) count = 0;
    for (uint32_t i = 0; i < count; ++i) s.viewports[i] = viewports[i];
    s.viewportCount = count;
    s.dirtyViewports = true;
}

void DeviceContext::RSSetScissorRects(uint32_t count, const Rect* rects)
{
    ContextState& s = *mState;
    if (count > kViewportSlots) count = kViewportSlots;
    if (!rects) count = 0;
    for (uint32_t i = 0; i < count; ++i) s.scissors[i] = rects[i];
    s.scissorCount = count;
    s.dirtyViewports = true;
}

void DeviceContext::RSGetViewports(uint32_t* count, Viewport* viewports) const
{
    if (!count) return;
    const ContextState& s = *mState;
    if (viewports) {
        const uint32_t n = *count < s.viewportCount ? *count : s.viewportCount;
        for (uint32_t i = 0; i < n; ++i) viewports[i] = s.viewports[i];
    }
    *count = s.viewportCount;
}

void DeviceContext::OMSetRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depthView)
{
    ContextState& s = *mState;
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i) s.targets[i] = (views && i < count) ? views[i] : nullptr;
    s.depthTarget = depthView;
    s.dirtyTargets = true;
}

void DeviceContext::OMGetRenderTargets(uint32_t count, RenderTargetView** views, DepthStencilView** depthView) const
{
    const ContextState& s = *mState;
    for (uint32_t i = 0; views && i < count; ++i) {
        views[i] = i < kMaxRenderTargets ? s.targets[i] : nullptr;
        if (views[i]) views[i]->AddRef();
    }
    if (depthView) {
        *depthView = s.depthTarget;
        if (*depthView) (*depthView)->AddRef();
    }
}

void DeviceContext::OMSetBlendState(BlendState* state, const float blendFactor[4], uint32_t sampleMask)
{
    ContextState& s = *mState;
    s.blend = state;
    for (int i = 0; i < 4; ++i) s.blendFactor[i] = blendFactor ? blendFactor[i] : 1.0f;
    s.sampleMask = sampleMask;
    s.dirtyBlend = true;
}

void DeviceContext::OMSetDepthStencilState(DepthStencilState* state, uint32_t stencilRef)
{
    mState->depthStencil = state;
    mState->stencilRef = stencilRef;
    mState->dirtyDepthStencil = true;
}

// ---- Applying state ----

void DeviceContext::ApplyRasterizer()
{
    ContextState& s = *mState;
    if (s.rasterizerKnown && s.appliedRasterizer == s.rasterizer) return;
    const RasterizerDesc& d = s.rasterizer ? s.rasterizer->mDesc : kDefaultRasterizer;
    glPolygonMode(GL_FRONT_AND_BACK, d.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
    if (d.cullMode == CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(d.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // With the upper-left origin GL judges winding as seen on screen, as Direct3D does.
    glFrontFace(d.frontCounterClockwise ? GL_CCW : GL_CW);
    if (d.depthBias != 0 || d.slopeScaledDepthBias != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glEnable(GL_POLYGON_OFFSET_POINT);
        if (Bridge::Impl(mDevice).offsetClamp)
            glPolygonOffsetClamp(d.slopeScaledDepthBias, float(d.depthBias), d.depthBiasClamp);
        else
            glPolygonOffset(d.slopeScaledDepthBias, float(d.depthBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
        glDisable(GL_POLYGON_OFFSET_POINT);
    }
    if (d.depthClipEnable) glDisable(GL_DEPTH_CLAMP);
    else glEnable(GL_DEPTH_CLAMP);
    if (d.scissorEnable) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    s.appliedRasterizer = s.rasterizer;
    s.rasterizerKnown = true;
}

void DeviceContext::ApplyDepthStencil()
{
    ContextState& s = *mState;
    if (s.depthStencilKnown && s.appliedDepthStencil == s.depthStencil && s.appliedStencilRef == s.stencilRef) return;
    const DepthStencilDesc& d = s.depthStencil ? s.depthStencil->mDesc : kDefaultDepthStencil;
    if (d.depthEnable) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(ToGL(d.depthFunc));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(d.depthWriteMask == DepthWriteMask::All ? GL_TRUE : GL_FALSE);
    if (d.stencilEnable) {
        glEnable(GL_STENCIL_TEST);
        const GLint ref = GLint(s.stencilRef & 0xff);
        glStencilFuncSeparate(GL_FRONT, ToGL(d.frontFace.stencilFunc), ref, d.stencilReadMask);
        glStencilFuncSeparate(GL_BACK, ToGL(d.backFace.stencilFunc), ref, d.stencilReadMask);
        glStencilOpSeparate(GL_FRONT, ToGL(d.frontFace.stencilFailOp), ToGL(d.frontFace.stencilDepthFailOp),
                            ToGL(d.frontFace.stencilPassOp));
        glStencilOpSeparate(GL_BACK, ToGL(d.backFace.stencilFailOp), ToGL(d.backFace.stencilDepthFailOp),
                            ToGL(d.backFace.stencilPassOp));
        glStencilMask(d.stencilWriteMask);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    s.appliedDepthStencil = s.depthStencil;
    s.appliedStencilRef = s.stencilRef;
    s.depthStencilKnown = true;
}

void DeviceContext::ApplyBlend()
{
    ContextState& s = *mState;
    if (!(s.blendKnown && s.appliedBlend == s.blend)) {
        const BlendDesc& d = s.blend ? s.blend->mDesc : kDefaultBlend;
        for (GLuint i = 0; i < kMaxRenderTargets; ++i) {
            const RenderTargetBlendDesc& rt = d.independentBlendEnable ? d.renderTarget[i] : d.renderTarget[0];
            if (rt.blendEnable) {
                glEnablei(GL_BLEND, i);
                glBlendFuncSeparatei(i, ToGL(rt.srcBlend), ToGL(rt.destBlend), ToGL(rt.srcBlendAlpha),
                                     ToGL(rt.destBlendAlpha));
                glBlendEquationSeparatei(i, ToGL(rt.blendOp), ToGL(rt.blendOpAlpha));
            } else {
                glDisablei(GL_BLEND, i);
            }
            const uint8_t m = rt.renderTargetWriteMask;
            glColorMaski(i, (m & ColorWriteRed) != 0, (m & ColorWriteGreen) != 0, (m & ColorWriteBlue) != 0,
                         (m & ColorWriteAlpha) != 0);
        }
        if (d.alphaToCoverageEnable) glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        else glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        s.appliedBlend = s.blend;
        s.blendKnown = true;
    }
    if (std::memcmp(s.appliedBlendFactor, s.blendFactor, sizeof(s.blendFactor)) != 0) {
        glBlendColor(s.blendFactor[0], s.blendFactor[1], s.blendFactor[2], s.blendFactor[3]);
        std::memcpy(s.appliedBlendFactor, s.blendFactor, sizeof(s.blendFactor));
    }
}

void DeviceContext::ApplyTargets()
{
    ContextState& s = *mState;
    GLenum drawBuffers[kMaxRenderTargets];
    bool buffersChanged = false;
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i) {
        const RenderTargetView* v = s.targets[i];
        const Attachment a = v ? AttachmentOf(v, v->mName, v->mTarget, v->mMip, v->mFirstLayer, v->mLayered)
                               : AttachmentOf(nullptr, 0, 0, 0, 0, false);
        if (!(a == s.appliedColor[i])) {
            Attach(s.framebuffer, GL_COLOR_ATTACHMENT0 + i, a);
            s.appliedColor[i] = a;
        }
        drawBuffers[i] = v ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (drawBuffers[i] != s.appliedDrawBuffers[i]) buffersChanged = true;
    }
    if (buffersChanged) {
        glNamedFramebufferDrawBuffers(s.framebuffer, kMaxRenderTargets, drawBuffers);
        std::memcpy(s.appliedDrawBuffers, drawBuffers, sizeof(drawBuffers));
    }
    const DepthStencilView* d = s.depthTarget;
    const Attachment a = d ? AttachmentOf(d, d->mName, d->mTarget, d->mMip, d->mFirstLayer, d->mLayered)
                           : AttachmentOf(nullptr, 0, 0, 0, 0, false);
    const GLenum point = (d && (d->mTexture->mStorage->flags & FmtStencil)) ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                            : GL_DEPTH_ATTACHMENT;
    if (!(a == s.appliedDepth) || point != s.appliedDepthPoint) {
        if (s.appliedDepth.name != 0 || s.appliedDepth.name == kUnknownName) {
            glNamedFramebufferTexture(s.framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
            glNamedFramebufferTexture(s.framebuffer, GL_DEPTH_ATTACHMENT, 0, 0);
        }
        if (a.name) Attach(s.framebuffer, point, a);
        s.appliedDepth = a;
        s.appliedDepthPoint = point;
    }
}

void DeviceContext::ApplyInput()
{
    ContextState& s = *mState;
    const InputLayout* layout = s.layout;
    const GLuint vao = layout ? layout->mVertexArray : Bridge::Impl(mDevice).emptyVertexArray;
    if (vao != s.appliedVertexArray) {
        glBindVertexArray(vao);
        s.appliedVertexArray = vao;
    }
    if (layout) {
        for (uint32_t slot = 0; slot < kVertexBufferSlots; ++slot) {
            if (!(layout->mSlotMask & (1u << slot))) continue;
            const Buffer* b = s.vertexBuffers[slot];
            glVertexArrayVertexBuffer(vao, slot, b ? b->mName : 0, GLintptr(s.offsets[slot]), GLsizei(s.strides[slot]));
        }
    }
    glVertexArrayElementBuffer(vao, s.indexBuffer ? s.indexBuffer->mName : 0);
}

void DeviceContext::ApplyResources()
{
    ContextState& s = *mState;
    const DeviceImpl& impl = Bridge::Impl(mDevice);
    for (uint32_t stage = 0; stage < kShaderStageCount; ++stage) {
        const Shader* shader = s.shaders[stage];
        if (!shader || !shader->mReflection) continue;
        for (uint32_t binding : shader->mReflection->uniformBlocks) {
            const Buffer* b = s.constantBuffers[stage][binding];
            const GLuint name = (b && b->mName) ? b->mName : impl.zeroBuffer;
            if (s.appliedUniformBuffers[binding] != name) {
                glBindBufferBase(GL_UNIFORM_BUFFER, binding, name);
                s.appliedUniformBuffers[binding] = name;
            }
        }
        for (const ShaderReflection::TextureUse& use : shader->mReflection->textures) {
            const ShaderResourceView* v = s.views[stage][use.unit];
            const GLuint name = v ? v->mName : 0;
            if (s.appliedTextures[use.unit] != name) {
                glBindTextureUnit(use.unit, name);
                s.appliedTextures[use.unit] = name;
            }
            const SamplerState* sampler = use.sampler < kSamplerSlots ? s.samplers[stage][use.sampler] : nullptr;
            const GLuint samplerName = sampler ? sampler->mName : impl.defaultSampler;
            if (s.appliedSamplers[use.unit] != samplerName) {
                glBindSampler(use.unit, samplerName);
                s.appliedSamplers[use.unit] = samplerName;
            }
        }
    }
}

bool DeviceContext::PrepareDraw()
{
    ContextState& s = *mState;
    mDevice->MakeCurrent();
    if (!s.shaders[0]) return false;
    const uint32_t topology = uint32_t(s.topology);
    const bool patches = topology >= 33 && topology <= 64;
    const bool tessellating = s.shaders[1] || s.shaders[2];
    if (patches != tessellating) return false;
    if (!patches && (topology < 1 || topology > 5)) return false;
    if (s.dirtyShaders) {
        for (uint32_t stage = 0; stage < kShaderStageCount; ++stage) {
            const GLuint program = s.shaders[stage] ? s.shaders[stage]->mProgram : 0;
            if (s.appliedPrograms[stage] != program) {
                glUseProgramStages(s.pipeline, StageBit(stage), program);
                s.appliedPrograms[stage] = program;
            }
        }
        s.dirtyShaders = false;
    }
    if (patches && s.appliedPatchVertices != GLint(topology - 32)) {
        glPatchParameteri(GL_PATCH_VERTICES, GLint(topology - 32));
        s.appliedPatchVertices = GLint(topology - 32);
    }
    if (s.dirtyTargets) {
        ApplyTargets();
        s.dirtyTargets = false;
    }
    if (s.dirtyInput) {
        ApplyInput();
        s.dirtyInput = false;
    }
    if (s.dirtyResources) {
        ApplyResources();
        s.dirtyResources = false;
    }
    if (s.dirtyRasterizer) {
        ApplyRasterizer();
        s.dirtyRasterizer = false;
    }
    if (s.dirtyDepthStencil) {
        ApplyDepthStencil();
        s.dirtyDepthStencil = false;
    }
    if (s.dirtyBlend) {
        ApplyBlend();
        s.dirtyBlend = false;
    }
    if (s.dirtyViewports) {
        for (uint32_t i = 0; i < s.viewportCount; ++i) {
            const Viewport& v = s.viewports[i];
            glViewportIndexedf(i, v.topLeftX, v.topLeftY, v.width, v.height);
            glDepthRangeIndexed(i, v.minDepth, v.maxDepth);
        }
        for (uint32_t i = 0; i < s.scissorCount; ++i) {
            const Rect& r = s.scissors[i];
            const int32_t w = r.right > r.left ? r.right - r.left : 0, h = r.bottom > r.top ? r.bottom - r.top : 0;
            glScissorIndexed(i, r.left, r.top, w, h);
        }
        s.dirtyViewports = false;
    }
    return true;
}

namespace {

GLenum ModeOf(PrimitiveTopology topology)
{
    switch (topology) {
    case PrimitiveTopology::PointList: return GL_POINTS;
    case PrimitiveTopology::LineList: return GL_LINES;
    case PrimitiveTopology::LineStrip: return GL_LINE_STRIP;
    case PrimitiveTopology::TriangleList: return GL_TRIANGLES;
    case PrimitiveTopology::TriangleStrip: return GL_TRIANGLE_STRIP;
    default: return GL_PATCHES;
    }
}

} // namespace

void DeviceContext::Draw(uint32_t vertexCount, uint32_t startVertex)
{
    if (vertexCount == 0 || !PrepareDraw()) return;
    glDrawArrays(ModeOf(mState->topology), GLint(startVertex), GLsizei(vertexCount));
}

void DeviceContext::DrawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertex,
                                  uint32_t startInstance)
{
    if (vertexCountPerInstance == 0 || instanceCount == 0 || !PrepareDraw()) return;
    glDrawArraysInstancedBaseInstance(ModeOf(mState->topology), GLint(startVertex), GLsizei(vertexCountPerInstance),
                                      GLsizei(instanceCount), startInstance);
}

void DeviceContext::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    DrawIndexedInstanced(indexCount, 1, startIndex, baseVertex, 0);
}

void DeviceContext::DrawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndex,
                                         int32_t baseVertex, uint32_t startInstance)
{
    ContextState& s = *mState;
    if (indexCountPerInstance == 0 || instanceCount == 0 || !s.indexBuffer || !s.indexBuffer->mName) return;
    if (!PrepareDraw()) return;
    const bool wide = s.indexFormat == Format::R32_Uint;
    const uint64_t offset = s.indexOffset + uint64_t(startIndex) * (wide ? 4 : 2);
    const void* start = reinterpret_cast<const void*>(uintptr_t(offset));
    const GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (instanceCount == 1 && startInstance == 0)
        glDrawElementsBaseVertex(ModeOf(s.topology), GLsizei(indexCountPerInstance), type, start, baseVertex);
    else
        glDrawElementsInstancedBaseVertexBaseInstance(ModeOf(s.topology), GLsizei(indexCountPerInstance), type, start,
                                                      GLsizei(instanceCount), baseVertex, startInstance);
}

// ---- Clears ----

void DeviceContext::ClearRenderTargetView(RenderTargetView* view, const float color[4])
{
    if (!view || !color) return;
    mDevice->MakeCurrent();
    const Texture* t = view->mTexture;
    const FormatInfo* info = t->mStorage;
    const Detail::Bridge::ClearRegion r = Detail::Bridge::ClearRegionOf(*view);
    const GLint y = r.y, z = r.z;
    const GLsizei w = r.width, gh = r.height, gd = r.depth;
    if (info->flags & FmtInteger) {
        const bool isSigned = info->pixelType == GL_INT || info->pixelType == GL_SHORT || info->pixelType == GL_BYTE;
        if (isSigned) {
            const GLint v[4] = {GLint(color[0]), GLint(color[1]), GLint(color[2]), GLint(color[3])};
            glClearTexSubImage(view->mName, GLint(view->mMip), 0, y, z, GLsizei(w), gh, gd, GL_RGBA_INTEGER, GL_INT, v);
        } else {
            const GLuint v[4] = {GLuint(color[0]), GLuint(color[1]), GLuint(color[2]), GLuint(color[3])};
            glClearTexSubImage(view->mName, GLint(view->mMip), 0, y, z, GLsizei(w), gh, gd, GL_RGBA_INTEGER,
                               GL_UNSIGNED_INT, v);
        }
    } else {
        float v[4] = {color[0], color[1], color[2], color[3]};
        // Clear values are linear; an sRGB target stores them encoded, as a draw would.
        GLint srgb = GL_LINEAR;
        glGetInternalformativ(t->mTarget, info->internalFormat, GL_COLOR_ENCODING, 1, &srgb);
        if (srgb == GL_SRGB)
            for (int i = 0; i < 3; ++i) v[i] = LinearToSrgb(v[i]);
        glClearTexSubImage(view->mName, GLint(view->mMip), 0, y, z, GLsizei(w), gh, gd, GL_RGBA, GL_FLOAT, v);
    }
}

void DeviceContext::ClearDepthStencilView(DepthStencilView* view, uint32_t clearFlags, float depth, uint8_t stencil)
{
    if (!view || !(clearFlags & (ClearDepth | ClearStencil))) return;
    mDevice->MakeCurrent();
    const Texture* t = view->mTexture;
    const FormatInfo* info = t->mStorage;
    const Detail::Bridge::ClearRegion r = Detail::Bridge::ClearRegionOf(*view);
    const GLint y = r.y, z = r.z;
    const GLsizei w = r.width, gh = r.height, gd = r.depth;
    if (depth < 0) depth = 0;
    if (depth > 1) depth = 1;
    const bool hasStencil = (info->flags & FmtStencil) != 0;
    if (!hasStencil) {
        if (clearFlags & ClearDepth)
            glClearTexSubImage(view->mName, GLint(view->mMip), 0, y, z, GLsizei(w), gh, gd, GL_DEPTH_COMPONENT,
                               GL_FLOAT, &depth);
        return;
    }
    if ((clearFlags & (ClearDepth | ClearStencil)) == (ClearDepth | ClearStencil)) {
        struct {
            float depth;
            uint32_t stencil;
        } value{depth, stencil};
        glClearTexSubImage(view->mName, GLint(view->mMip), 0, y, z, GLsizei(w), gh, gd, GL_DEPTH_STENCIL,
                           GL_FLOAT_32_UNSIGNED_INT_24_8_REV, &value);
        return;
    }
    // One half of a packed depth-stencil: clear through a framebuffer with every mask and test open.
    const GLuint fb = Bridge::Impl(mDevice).clearFramebuffer;
    Attach(fb, GL_DEPTH_STENCIL_ATTACHMENT,
           AttachmentOf(view, view->mName, view->mTarget, view->mMip, view->mFirstLayer, view->mLayered));
    glDisable(GL_SCISSOR_TEST);
    if (clearFlags & ClearDepth) {
        glDepthMask(GL_TRUE);
        glClearNamedFramebufferfv(fb, GL_DEPTH, 0, &depth);
    } else {
        glStencilMask(0xff);
        const GLint value = stencil;
        glClearNamedFramebufferiv(fb, GL_STENCIL, 0, &value);
    }
    glNamedFramebufferTexture(fb, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
    mState->rasterizerKnown = mState->depthStencilKnown = false;
    mState->dirtyRasterizer = mState->dirtyDepthStencil = true;
}

// ---- Map, update, copy ----

Result DeviceContext::Map(Resource* resource, uint32_t subresource, MapType type, uint32_t flags,
                          MappedSubresource* mapped)
{
    if (!resource || !mapped) return Result::InvalidArg;
    *mapped = MappedSubresource();
    const bool reads = type == MapType::Read || type == MapType::ReadWrite;
    const bool writes = type != MapType::Read;
    if (resource->GetType() == ResourceDimension::Buffer) {
        auto* b = static_cast<Buffer*>(resource);
        if (subresource != 0 || b->mMapped) return Result::InvalidArg;
        const BufferDesc& d = b->mDesc;
        if (d.usage == Usage::Dynamic) {
            if (type != MapType::WriteDiscard && type != MapType::WriteNoOverwrite) return Result::InvalidArg;
        } else if (d.usage == Usage::Staging) {
            if (type == MapType::WriteDiscard || type == MapType::WriteNoOverwrite) return Result::InvalidArg;
            if ((reads && !(d.cpuAccessFlags & CpuAccessRead)) || (writes && !(d.cpuAccessFlags & CpuAccessWrite)))
                return Result::InvalidArg;
        } else {
            return Result::InvalidArg;
        }
        b->mMapped = true;
        b->mDiscarding = type == MapType::WriteDiscard;
        mapped->data = b->mShadow.get();
        mapped->rowPitch = mapped->depthPitch = d.byteWidth;
        return Result::Ok;
    }
    auto* t = static_cast<Texture*>(resource);
    uint32_t mip, layer, w, h, d;
    if (!Bridge::SubresourceExtent(t, subresource, &mip, &layer, &w, &h, &d)) return Result::InvalidArg;
    const uint64_t bit = subresource < 64 ? 1ull << subresource : 0;
    if (t->mMappedMask & bit) return Result::InvalidArg;
    if (t->mUsage == Usage::Dynamic) {
        if (type != MapType::WriteDiscard) return Result::InvalidArg;
        mDevice->MakeCurrent();
        if (!Bridge::AllocateCpu(t)) return Result::OutOfMemory;
    } else if (t->mUsage == Usage::Staging) {
        if (type == MapType::WriteDiscard || type == MapType::WriteNoOverwrite) return Result::InvalidArg;
        if ((reads && !(t->mCpuAccessFlags & CpuAccessRead)) || (writes && !(t->mCpuAccessFlags & CpuAccessWrite)))
            return Result::InvalidArg;
    } else {
        return Result::InvalidArg;
    }
    (void)flags;
    t->mMappedMask |= bit;
    mapped->data = Bridge::CpuSubresource(t, subresource);
    mapped->rowPitch = Bridge::RowPitch(t, w);
    mapped->depthPitch = Bridge::SlicePitch(t, w, h);
    return Result::Ok;
}

void DeviceContext::Unmap(Resource* resource, uint32_t subresource)
{
    Unmap(resource, subresource, nullptr);
}

void DeviceContext::Unmap(Resource* resource, uint32_t subresource, const Range* written)
{
    if (!resource) return;
    if (resource->GetType() == ResourceDimension::Buffer) {
        auto* b = static_cast<Buffer*>(resource);
        if (!b->mMapped || subresource != 0) return;
        b->mMapped = false;
        if (b->mDesc.usage == Usage::Dynamic) {
            // A discard gives the buffer new storage, so draws still reading the old contents need not
            // be waited for; the whole copy goes up (Direct3D leaves a discarded buffer undefined, ours
            // keeps its old contents).
            if (b->mDiscarding) {
                mDevice->MakeCurrent();
                glNamedBufferData(b->mName, b->mDesc.byteWidth, b->mShadow.get(), GL_STREAM_DRAW);
                return;
            }
            // No-overwrite: the caller promises not to touch what queued draws read, so the written
            // bytes go in place unsynchronised; a whole-buffer upload would wait for those draws.
            uint64_t begin = 0, end = b->mDesc.byteWidth;
            if (written) {
                begin = written->begin;
                end = written->end < end ? written->end : end;
            }
            if (begin >= end) return;
            mDevice->MakeCurrent();
            void* target = glMapNamedBufferRange(b->mName, GLintptr(begin), GLsizeiptr(end - begin),
                                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
            if (target) {
                std::memcpy(target, b->mShadow.get() + begin, size_t(end - begin));
                glUnmapNamedBuffer(b->mName);
            } else {
                glNamedBufferSubData(b->mName, GLintptr(begin), GLsizeiptr(end - begin), b->mShadow.get() + begin);
            }
        }
        return;
    }
    auto* t = static_cast<Texture*>(resource);
    uint32_t mip, layer, w, h, d;
    if (!Bridge::SubresourceExtent(t, subresource, &mip, &layer, &w, &h, &d)) return;
    const uint64_t bit = subresource < 64 ? 1ull << subresource : 0;
    if (bit && !(t->mMappedMask & bit)) return;
    t->mMappedMask &= ~bit;
    if (t->mUsage == Usage::Dynamic) {
        mDevice->MakeCurrent();
        const Box box{0, 0, 0, w, h, d};
        Bridge::Upload(t, mip, layer, box, Bridge::CpuSubresource(t, subresource), Bridge::RowPitch(t, w),
                       Bridge::SlicePitch(t, w, h));
    }
}

namespace {

// A box inside a subresource, block-aligned for compressed formats (edges of the level excepted).
bool ValidBox(const Texture* t, const Box& b, uint32_t w, uint32_t h, uint32_t d)
{
    if (b.left >= b.right || b.top >= b.bottom || b.front >= b.back) return false;
    if (b.right > w || b.bottom > h || b.back > d) return false;
    if (IsBlockCompressed(t->GetFormat())) {
        if (b.left % 4 || b.top % 4) return false;
        if ((b.right % 4 && b.right != w) || (b.bottom % 4 && b.bottom != h)) return false;
    }
    return true;
}

// Bytes from the start of a CPU subresource to texel (x, y, z).
uint64_t CpuOffset(Format format, uint32_t bytes, uint32_t x, uint32_t y, uint32_t z, uint32_t rowPitch,
                   uint32_t slicePitch)
{
    if (IsBlockCompressed(format))
        return uint64_t(z) * slicePitch + uint64_t(y / 4) * rowPitch + uint64_t(x / 4) * bytes;
    return uint64_t(z) * slicePitch + uint64_t(y) * rowPitch + uint64_t(x) * bytes;
}

} // namespace

void DeviceContext::UpdateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                                      uint32_t rowPitch, uint32_t depthPitch)
{
    if (!resource || !data) return;
    mDevice->MakeCurrent();
    if (resource->GetType() == ResourceDimension::Buffer) {
        auto* b = static_cast<Buffer*>(resource);
        if (subresource != 0 || b->mDesc.usage != Usage::Default) return;
        uint32_t left = 0, right = b->mDesc.byteWidth;
        if (box) {
            left = box->left;
            right = box->right;
        }
        if (left >= right || right > b->mDesc.byteWidth) return;
        glNamedBufferSubData(b->mName, left, right - left, data);
        return;
    }
    auto* t = static_cast<Texture*>(resource);
    if (t->mUsage != Usage::Default) return;
    uint32_t mip, layer, w, h, d;
    if (!Bridge::SubresourceExtent(t, subresource, &mip, &layer, &w, &h, &d)) return;
    const Box whole{0, 0, 0, w, h, d};
    const Box& b = box ? *box : whole;
    if (!ValidBox(t, b, w, h, d)) return;
    const uint32_t rows = RowCount(t->mFormat, b.bottom - b.top);
    if (rowPitch == 0) rowPitch = Bridge::RowPitch(t, b.right - b.left);
    if (depthPitch == 0) depthPitch = rowPitch * rows;
    Bridge::Upload(t, mip, layer, b, data, rowPitch, depthPitch);
}

void DeviceContext::CopyResource(Resource* destination, Resource* source)
{
    if (!destination || !source || destination == source || destination->GetType() != source->GetType()) return;
    if (source->GetType() == ResourceDimension::Buffer) {
        auto* s = static_cast<Buffer*>(source);
        auto* d = static_cast<Buffer*>(destination);
        if (s->mDesc.byteWidth != d->mDesc.byteWidth) return;
        CopySubresourceRegion(destination, 0, 0, 0, 0, source, 0, nullptr);
        return;
    }
    auto* s = static_cast<Texture*>(source);
    auto* d = static_cast<Texture*>(destination);
    if (s->mWidth != d->mWidth || s->mHeight != d->mHeight || s->mDepth != d->mDepth ||
        s->mMipLevels != d->mMipLevels || s->mArraySize != d->mArraySize)
        return;
    for (uint32_t i = 0; i < s->GetSubresourceCount(); ++i)
        CopySubresourceRegion(destination, i, 0, 0, 0, source, i, nullptr);
}

void DeviceContext::CopySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x,
                                          uint32_t y, uint32_t z, Resource* source, uint32_t sourceSubresource,
                                          const Box* sourceBox)
{
    if (!destination || !source || destination->GetType() != source->GetType()) return;
    mDevice->MakeCurrent();
    if (source->GetType() == ResourceDimension::Buffer) {
        auto* s = static_cast<Buffer*>(source);
        auto* d = static_cast<Buffer*>(destination);
        if (sourceSubresource != 0 || destinationSubresource != 0 || d->mDesc.usage == Usage::Immutable) return;
        uint32_t left = 0, right = s->mDesc.byteWidth;
        if (sourceBox) {
            left = sourceBox->left;
            right = sourceBox->right;
        }
        if (left >= right || right > s->mDesc.byteWidth || uint64_t(x) + (right - left) > d->mDesc.byteWidth) return;
        const uint32_t size = right - left;
        if (s->mName && d->mName) {
            glCopyNamedBufferSubData(s->mName, d->mName, left, x, size);
            if (d->mShadow) glGetNamedBufferSubData(s->mName, left, size, d->mShadow.get() + x);
        } else if (s->mName) {
            glGetNamedBufferSubData(s->mName, left, size, d->mShadow.get() + x);
        } else if (d->mName) {
            glNamedBufferSubData(d->mName, x, size, s->mShadow.get() + left);
            if (d->mShadow) std::memmove(d->mShadow.get() + x, s->mShadow.get() + left, size);
        } else {
            std::memmove(d->mShadow.get() + x, s->mShadow.get() + left, size);
        }
        return;
    }
    auto* s = static_cast<Texture*>(source);
    auto* d = static_cast<Texture*>(destination);
    if (d->mUsage == Usage::Immutable) return;
    const FormatInfo* sf = s->mStorage;
    const FormatInfo* df = d->mStorage;
    if (sf->bytes != df->bytes || ((sf->flags ^ df->flags) & (FmtCompressed | FmtDepth))) return;
    uint32_t smip, slayer, sw, sh, sd, dmip, dlayer, dw, dh, dd;
    if (!Bridge::SubresourceExtent(s, sourceSubresource, &smip, &slayer, &sw, &sh, &sd) ||
        !Bridge::SubresourceExtent(d, destinationSubresource, &dmip, &dlayer, &dw, &dh, &dd))
        return;
    const Box whole{0, 0, 0, sw, sh, sd};
    const Box& b = sourceBox ? *sourceBox : whole;
    if (!ValidBox(s, b, sw, sh, sd)) return;
    const uint32_t w = b.right - b.left, h = b.bottom - b.top, depth = b.back - b.front;
    const Box target{x, y, z, x + w, y + h, z + depth};
    if (uint64_t(x) + w > dw || uint64_t(y) + h > dh || uint64_t(z) + depth > dd) return;
    if (IsBlockCompressed(d->GetFormat()) && !ValidBox(d, target, dw, dh, dd)) return;

    if (s->mName && d->mName) {
        auto place = [](const Texture* t, uint32_t layer, uint32_t zz, GLint* py, GLint* pz, uint32_t yy) {
            *py = GLint(yy);
            *pz = GLint(zz);
            if (t->mTarget == GL_TEXTURE_1D_ARRAY) *py = GLint(layer);
            else if (t->mTarget != GL_TEXTURE_3D && t->mTarget != GL_TEXTURE_1D && t->mTarget != GL_TEXTURE_2D)
                *pz = GLint(layer);
        };
        GLint sy, sz, dy, dz;
        place(s, slayer, b.front, &sy, &sz, b.top);
        place(d, dlayer, z, &dy, &dz, y);
        glCopyImageSubData(s->mName, s->mTarget, GLint(smip), GLint(b.left), sy, sz, d->mName, d->mTarget, GLint(dmip),
                           GLint(x), dy, dz, GLsizei(w), GLsizei(h), GLsizei(depth));
        return;
    }
    if (s->mName) { // GPU to staging
        const uint32_t rowPitch = Bridge::RowPitch(d, dw), slicePitch = Bridge::SlicePitch(d, dw, dh);
        uint8_t* base = Bridge::CpuSubresource(d, destinationSubresource);
        if (!base) return;
        Bridge::Download(s, smip, slayer, b, base + CpuOffset(d->mFormat, df->bytes, x, y, z, rowPitch, slicePitch), rowPitch, slicePitch);
        return;
    }
    const uint32_t srcRowPitch = Bridge::RowPitch(s, sw), srcSlicePitch = Bridge::SlicePitch(s, sw, sh);
    const uint8_t* srcBase = Bridge::CpuSubresource(s, sourceSubresource);
    if (!srcBase) return;
    const uint8_t* src = srcBase + CpuOffset(s->mFormat, sf->bytes, b.left, b.top, b.front, srcRowPitch, srcSlicePitch);
    if (d->mName) { // staging to GPU
        Bridge::Upload(d, dmip, dlayer, target, src, srcRowPitch, srcSlicePitch);
        return;
    }
    const uint32_t dstRowPitch = Bridge::RowPitch(d, dw), dstSlicePitch = Bridge::SlicePitch(d, dw, dh);
    uint8_t* dstBase = Bridge::CpuSubresource(d, destinationSubresource);
    if (!dstBase) return;
    uint8_t* dst = dstBase + CpuOffset(d->mFormat, df->bytes, x, y, z, dstRowPitch, dstSlicePitch);
    const uint64_t rowBytes = RowBytes(s->mFormat, w);
    const uint32_t rows = RowCount(s->mFormat, h);
    for (uint32_t zz = 0; zz < depth; ++zz)
        for (uint32_t yy = 0; yy < rows; ++yy)
            std::memmove(dst + uint64_t(zz) * dstSlicePitch + uint64_t(yy) * dstRowPitch,
                         src + uint64_t(zz) * srcSlicePitch + uint64_t(yy) * srcRowPitch, rowBytes);
}

void DeviceContext::GenerateMips(ShaderResourceView* view)
{
    if (!view || !(view->mTexture->mMiscFlags & MiscGenerateMips) || view->mMipCount < 2) return;
    mDevice->MakeCurrent();
    glGenerateTextureMipmap(view->mName);
}

void DeviceContext::ClearState()
{
    mDevice->MakeCurrent();
    ContextState& s = *mState;
    s.layout = nullptr;
    for (uint32_t i = 0; i < kVertexBufferSlots; ++i) {
        s.vertexBuffers[i] = nullptr;
        s.strides[i] = s.offsets[i] = 0;
    }
    s.indexBuffer = nullptr;
    s.indexFormat = Format::R16_Uint;
    s.indexOffset = 0;
    s.topology = PrimitiveTopology::Undefined;
    for (Shader*& sh : s.shaders) sh = nullptr;
    std::memset(s.constantBuffers, 0, sizeof(s.constantBuffers));
    std::memset(s.views, 0, sizeof(s.views));
    std::memset(s.samplers, 0, sizeof(s.samplers));
    s.rasterizer = nullptr;
    s.viewportCount = s.scissorCount = 0;
    for (RenderTargetView*& t : s.targets) t = nullptr;
    s.depthTarget = nullptr;
    s.blend = nullptr;
    for (float& f : s.blendFactor) f = 1.0f;
    s.sampleMask = ~0u;
    s.depthStencil = nullptr;
    s.stencilRef = 0;
    s.dirtyRasterizer = s.dirtyDepthStencil = s.dirtyBlend = s.dirtyTargets = true;
    s.dirtyInput = s.dirtyResources = s.dirtyShaders = s.dirtyViewports = true;
}

void DeviceContext::Flush()
{
    mDevice->MakeCurrent();
    glFlush();
}

} // namespace Platform::Gfx
