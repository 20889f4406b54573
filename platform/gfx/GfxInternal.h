// Internals of the graphics layer shared by its own .cpp files; never included from outside
// platform/gfx. This is the only header that pulls in OpenGL.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxShader.h"
#include "platform/gfx/GfxState.h"
#include "platform/gfx/GfxSwapChain.h"
#include "platform/gfx/GfxView.h"

#include <epoxy/gl.h>

#include <new>

#include <string>
#include <vector>

namespace Platform::Gfx::Detail {

enum FormatFlags : uint16_t {
    FmtRenderable = 0x1,   // colour-renderable and blendable
    FmtFilterable = 0x2,   // sampled with linear filtering
    FmtInteger = 0x4,
    FmtCompressed = 0x8,
    FmtDepth = 0x10,
    FmtStencil = 0x20,
    FmtTypeless = 0x40,
    FmtAlphaOnly = 0x80,   // stored as red, seen as (0, 0, 0, r)
    FmtOpaque = 0x100,     // alpha seen as 1
    FmtSwapDepthStencil = 0x200, // 24-bit depth in the low bits, stencil in the high byte (GL: the other way)
    FmtIndex = 0x400,
};

// How a format is kept in GL and moved to and from memory; one record per format the layer supports.
struct FormatInfo {
    Format format;
    GLenum internalFormat;
    GLenum pixelFormat;   // upload and read-back layout (compressed formats: unused)
    GLenum pixelType;
    uint8_t bytes;        // per pixel, or per 4 x 4 block
    uint16_t flags;
    uint16_t components;  // as a vertex attribute: count (GL_BGRA for B8G8R8A8), 0 when not usable
    GLenum attributeType;
    uint8_t attributeKind; // 0 float, 1 normalised, 2 integer
};

const FormatInfo* FindFormat(Format format);
// The storage of a typeless or depth format given how the texture is bound.
const FormatInfo* StorageFormat(Format format, uint32_t bindFlags);

GLenum ToGL(ComparisonFunc func);
GLenum ToGL(StencilOp op);
GLenum ToGL(Blend blend);
GLenum ToGL(BlendOp op);
GLenum ToGL(TextureAddressMode mode);

struct ShaderReflection {
    struct TextureUse {
        uint32_t unit;
        uint32_t sampler; // sampler slot paired with it
    };
    std::vector<uint32_t> uniformBlocks; // bindings read
    std::vector<TextureUse> textures;
};

// An OpenGL context and the surface it presents on.
struct ContextBackend {
    virtual ~ContextBackend() = default;
    virtual bool MakeCurrent() = 0;
    virtual bool IsWindow() const = 0;
    // Window only: the drawable size, the swap interval, the buffer swap, fullscreen.
    virtual void DrawableSize(uint32_t* width, uint32_t* height) const { *width = *height = 0; }
    virtual void SetSwapInterval(int interval) {}
    virtual void Swap() {}
    virtual bool SetFullscreen(bool fullscreen) { return true; }
};

// EGL surfaceless (Mesa) or SDL window context; null when it cannot be made.
std::unique_ptr<ContextBackend> CreateOffscreenBackend(std::string* error);
std::unique_ptr<ContextBackend> CreateWindowBackend(void* sdlWindow, std::string* error);

struct DeviceImpl {
    std::unique_ptr<ContextBackend> backend;
    Capabilities caps;
    DeviceContext* context = nullptr;
    std::string shaderLog;
    GLuint defaultSampler = 0;  // an unbound sampler slot reads with the default description
    GLuint zeroBuffer = 0;      // an unbound constant buffer reads as zeros
    GLuint emptyVertexArray = 0; // draws without an input layout
    GLuint clearFramebuffer = 0; // scratch framebuffer for depth-only and stencil-only clears
    bool offsetClamp = false;    // glPolygonOffsetClamp is there
};

// Access to the objects' internals for the layer's own helpers.
struct Bridge {
    // The part of a view's texture that a clear covers: the view's mip level over its layers.
    struct ClearRegion {
        GLint y = 0, z = 0;
        GLsizei width = 1, height = 1, depth = 1;
    };
    template <typename View> static ClearRegion ClearRegionOf(const View& view)
    {
        const Texture* t = view.mTexture;
        const uint32_t mip = view.mDesc.mipSlice;
        ClearRegion r;
        r.width = GLsizei(t->mWidth >> mip ? t->mWidth >> mip : 1);
        r.height = GLsizei(t->mHeight >> mip ? t->mHeight >> mip : 1);
        switch (view.mTarget) {
        case GL_TEXTURE_1D_ARRAY:
            r.y = GLint(view.mFirstLayer);
            r.height = GLsizei(view.mLayerCount);
            break;
        case GL_TEXTURE_1D: r.height = 1; break;
        case GL_TEXTURE_2D: break;
        default:
            r.z = GLint(view.mFirstLayer);
            r.depth = GLsizei(view.mLayerCount);
            break;
        }
        return r;
    }
    // Size of a subresource in texels; false when the index is out of range.
    static bool SubresourceExtent(const Texture* texture, uint32_t subresource, uint32_t* mip, uint32_t* layer,
                                  uint32_t* width, uint32_t* height, uint32_t* depth);
    // Tight CPU layout of a subresource of the given texel size.
    static uint32_t RowPitch(const Texture* texture, uint32_t width);
    static uint32_t SlicePitch(const Texture* texture, uint32_t width, uint32_t height);
    // Moves a box of one subresource between memory and the GL texture; the box is in texels and
    // block-aligned for compressed formats.
    static bool Upload(Texture* texture, uint32_t mip, uint32_t layer, const Box& box, const void* data,
                       uint32_t rowPitch, uint32_t slicePitch);
    static bool Download(Texture* texture, uint32_t mip, uint32_t layer, const Box& box, void* data,
                         uint32_t rowPitch, uint32_t slicePitch);
    // Fills a texture object made by the device or a swap chain: GL storage (or CPU storage for
    // staging), swizzles, initial data (one record per subresource) or zeros.
    static Result InitTexture(Texture* texture, ResourceDimension type, uint32_t width, uint32_t height,
                              uint32_t depth, uint32_t mipLevels, uint32_t arraySize, Format format, Usage usage,
                              uint32_t bindFlags, uint32_t cpuAccessFlags, uint32_t miscFlags,
                              const FormatInfo* storage, uint32_t target, const SubresourceData* initialData);
    // CPU storage of staging and dynamic textures.
    static bool AllocateCpu(Texture* texture);
    static uint8_t* CpuSubresource(Texture* texture, uint32_t subresource);
    static DeviceImpl& Impl(Device* device) { return *device->mImpl; }
    static Device* NewDevice() { return new (std::nothrow) Device(); }
    static DeviceContext* NewContext(Device* device) { return new (std::nothrow) DeviceContext(device); }
    template <class T> static T* Make(Device* device) { return new (std::nothrow) T(device); }
    // Points a render-target or depth view at one level (and some layers) of its texture.
    // Creates a render-target or depth view of the texture from a checked description.
    template <typename ViewType, typename Desc>
    static Result MakeAttachmentView(Device* device, Texture* texture, const Desc& d, bool arrayDimension,
                                     ViewType** view);
    static Result MakeAttachment(View* view, Texture* texture, Format format, uint32_t mipSlice,
                                 uint32_t firstSlice, uint32_t sliceCount, bool arrayDimension);
    static uint32_t& Program(Shader* shader) { return shader->mProgram; }
    static std::unique_ptr<ShaderReflection>& Reflection(Shader* shader) { return shader->mReflection; }
};

// Drains the GL error queue; the first error, GL_NO_ERROR when none.
GLenum TakeGLError();

} // namespace Platform::Gfx::Detail
