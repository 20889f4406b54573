#include "platform/gfx/GfxInternal.h"

#include <cstring>
#include <new>

namespace Platform::Gfx {

using namespace Detail;

namespace {

uint32_t FullChain(uint32_t w, uint32_t h, uint32_t d)
{
    uint32_t largest = w > h ? w : h;
    if (d > largest) largest = d;
    uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

uint32_t MipSize(uint32_t size, uint32_t mip)
{
    const uint32_t s = mip < 32 ? size >> mip : 0;
    return s ? s : 1;
}

// 24-bit depth and 8-bit stencil trade places between the two layouts.
void SwapDepthStencilWords(uint8_t* data, uint64_t count, bool toGL)
{
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, data + i * 4, 4);
        v = toGL ? (v << 8) | (v >> 24) : (v >> 8) | (v << 24);
        std::memcpy(data + i * 4, &v, 4);
    }
}

} // namespace

// ---- Buffer ----

Buffer::Buffer(Device* device, const BufferDesc& desc) : Resource(device, ResourceDimension::Buffer), mDesc(desc) {}

Buffer::~Buffer()
{
    if (mName) glDeleteBuffers(1, &mName);
}

Result Device::CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer)
{
    if (!buffer) return Result::InvalidArg;
    *buffer = nullptr;
    if (desc.byteWidth == 0) return Result::InvalidArg;
    if ((desc.bindFlags & BindConstantBuffer) && (desc.byteWidth % 16 != 0 || desc.byteWidth > 65536))
        return Result::InvalidArg;
    if (desc.bindFlags & (BindRenderTarget | BindDepthStencil | BindShaderResource)) return Result::Unsupported;
    if (initialData && !initialData->sysMem) return Result::InvalidArg;
    switch (desc.usage) {
    case Usage::Default:
        if (desc.cpuAccessFlags) return Result::InvalidArg;
        break;
    case Usage::Immutable:
        if (!initialData || desc.cpuAccessFlags) return Result::InvalidArg;
        break;
    case Usage::Dynamic:
        if (desc.cpuAccessFlags != CpuAccessWrite) return Result::InvalidArg;
        break;
    case Usage::Staging:
        if (desc.bindFlags || !(desc.cpuAccessFlags & (CpuAccessRead | CpuAccessWrite))) return Result::InvalidArg;
        break;
    default: return Result::InvalidArg;
    }
    MakeCurrent();
    auto* made = new (std::nothrow) Buffer(this, desc);
    if (!made) return Result::OutOfMemory;
    if (desc.usage == Usage::Dynamic || desc.usage == Usage::Staging) {
        made->mShadow.reset(new (std::nothrow) uint8_t[desc.byteWidth]());
        if (!made->mShadow) {
            made->Release();
            return Result::OutOfMemory;
        }
        if (initialData) std::memcpy(made->mShadow.get(), initialData->sysMem, desc.byteWidth);
    }
    if (desc.usage != Usage::Staging) {
        glCreateBuffers(1, &made->mName);
        const GLbitfield flags = desc.usage == Usage::Immutable ? 0 : GL_DYNAMIC_STORAGE_BIT;
        if (desc.usage == Usage::Dynamic) {
            // Mutable storage, so that a discard can hand the buffer fresh memory.
            glNamedBufferData(made->mName, desc.byteWidth, made->mShadow.get(), GL_STREAM_DRAW);
        } else if (initialData) {
            glNamedBufferStorage(made->mName, desc.byteWidth, initialData->sysMem, flags);
        } else {
            glNamedBufferStorage(made->mName, desc.byteWidth, nullptr, flags);
            glClearNamedBufferData(made->mName, GL_R8, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        }
        if (TakeGLError() != GL_NO_ERROR) {
            made->Release();
            return Result::OutOfMemory;
        }
    }
    *buffer = made;
    return Result::Ok;
}

// ---- Textures ----

Texture::~Texture()
{
    if (mName) glDeleteTextures(1, &mName);
}

namespace {

struct TextureShape {
    ResourceDimension type;
    uint32_t width, height, depth, mipLevels, arraySize;
    Format format;
    Usage usage;
    uint32_t bindFlags, cpuAccessFlags, miscFlags;
};

Result ValidateShape(TextureShape& s, const Capabilities& caps, const FormatInfo** storage)
{
    if (s.width == 0 || s.height == 0 || s.depth == 0 || s.arraySize == 0) return Result::InvalidArg;
    const FormatInfo* info = StorageFormat(s.format, s.bindFlags);
    if (!info) return Result::Unsupported;
    const bool cube = (s.miscFlags & MiscTextureCube) != 0;
    switch (s.type) {
    case ResourceDimension::Texture1D:
    case ResourceDimension::Texture2D:
        if (s.width > caps.maxTextureSize || s.height > caps.maxTextureSize) return Result::InvalidArg;
        if (s.arraySize > caps.maxTextureArraySize && !(cube && s.arraySize == 6)) return Result::InvalidArg;
        break;
    case ResourceDimension::Texture3D:
        if (s.width > caps.maxTexture3DSize || s.height > caps.maxTexture3DSize || s.depth > caps.maxTexture3DSize)
            return Result::InvalidArg;
        if (info->flags & FmtDepth) return Result::InvalidArg;
        break;
    default: return Result::InvalidArg;
    }
    if (cube) {
        if (s.type != ResourceDimension::Texture2D || s.arraySize % 6 != 0 || s.width != s.height ||
            s.width > caps.maxTextureCubeSize)
            return Result::InvalidArg;
        if (s.arraySize > 6 && caps.featureLevel < FeatureLevel::Level10_1) return Result::Unsupported;
    }
    if ((info->flags & FmtCompressed) && s.type != ResourceDimension::Texture2D) return Result::Unsupported;
    const uint32_t full = FullChain(s.width, s.height, s.depth);
    if (s.mipLevels == 0) s.mipLevels = full;
    if (s.mipLevels > full) return Result::InvalidArg;
    const bool depth = (info->flags & FmtDepth) != 0;
    if ((s.bindFlags & BindDepthStencil) && !depth) return Result::InvalidArg;
    if ((s.bindFlags & BindRenderTarget) && (depth || (info->flags & FmtCompressed) || (info->flags & FmtAlphaOnly) ||
                                             !(info->flags & (FmtRenderable | FmtTypeless))))
        return Result::InvalidArg;
    if (s.bindFlags & (BindVertexBuffer | BindIndexBuffer | BindConstantBuffer)) return Result::InvalidArg;
    if ((s.miscFlags & MiscGenerateMips) &&
        ((s.bindFlags & (BindRenderTarget | BindShaderResource)) != (BindRenderTarget | BindShaderResource)))
        return Result::InvalidArg;
    switch (s.usage) {
    case Usage::Default:
    case Usage::Immutable:
        if (s.cpuAccessFlags) return Result::InvalidArg;
        break;
    case Usage::Dynamic:
        if (s.cpuAccessFlags != CpuAccessWrite || (s.bindFlags & (BindRenderTarget | BindDepthStencil)))
            return Result::InvalidArg;
        break;
    case Usage::Staging:
        if (s.bindFlags || !(s.cpuAccessFlags & (CpuAccessRead | CpuAccessWrite))) return Result::InvalidArg;
        break;
    default: return Result::InvalidArg;
    }
    *storage = info;
    return Result::Ok;
}

GLenum TargetOf(const TextureShape& s)
{
    switch (s.type) {
    case ResourceDimension::Texture1D: return s.arraySize == 1 ? GL_TEXTURE_1D : GL_TEXTURE_1D_ARRAY;
    case ResourceDimension::Texture3D: return GL_TEXTURE_3D;
    default:
        if (s.miscFlags & MiscTextureCube) return s.arraySize == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_CUBE_MAP_ARRAY;
        return s.arraySize == 1 ? GL_TEXTURE_2D : GL_TEXTURE_2D_ARRAY;
    }
}

} // namespace

// Shared by the three texture kinds: validates, makes the GL storage and fills it.
static Result MakeTexture(Device* device, const Capabilities& caps, TextureShape shape,
                          const SubresourceData* initialData, Texture* texture)
{
    const FormatInfo* info = nullptr;
    Result r = ValidateShape(shape, caps, &info);
    if (!Succeeded(r)) return r;
    if (shape.usage == Usage::Immutable && !initialData) return Result::InvalidArg;
    return Bridge::InitTexture(texture, shape.type, shape.width, shape.height, shape.depth, shape.mipLevels,
                               shape.arraySize, shape.format, shape.usage, shape.bindFlags, shape.cpuAccessFlags,
                               shape.miscFlags, info, TargetOf(shape), initialData);
}

Result Bridge::InitTexture(Texture* t, ResourceDimension type, uint32_t width, uint32_t height, uint32_t depth,
                           uint32_t mipLevels, uint32_t arraySize, Format format, Usage usage, uint32_t bindFlags,
                           uint32_t cpuAccessFlags, uint32_t miscFlags, const FormatInfo* info, uint32_t target,
                           const SubresourceData* initialData)
{
    (void)type;
    t->mWidth = width;
    t->mHeight = height;
    t->mDepth = depth;
    t->mMipLevels = mipLevels;
    t->mArraySize = arraySize;
    t->mFormat = format;
    t->mUsage = usage;
    t->mBindFlags = bindFlags;
    t->mCpuAccessFlags = cpuAccessFlags;
    t->mMiscFlags = miscFlags;
    t->mStorage = info;
    t->mTarget = target;
    const uint32_t count = mipLevels * arraySize;
    if (initialData)
        for (uint32_t i = 0; i < count; ++i)
            if (!initialData[i].sysMem) return Result::InvalidArg;

    if (usage == Usage::Staging) {
        if (!AllocateCpu(t)) return Result::OutOfMemory;
        if (initialData)
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t mip, layer, w, h, d;
                SubresourceExtent(t, i, &mip, &layer, &w, &h, &d);
                const uint32_t rowBytes = RowPitch(t, w), rows = RowCount(format, h);
                uint8_t* dst = CpuSubresource(t, i);
                const auto* src = static_cast<const uint8_t*>(initialData[i].sysMem);
                const uint32_t rowPitch = initialData[i].sysMemPitch ? initialData[i].sysMemPitch : rowBytes;
                const uint32_t slicePitch = initialData[i].sysMemSlicePitch ? initialData[i].sysMemSlicePitch
                                                                             : rowPitch * rows;
                for (uint32_t z = 0; z < d; ++z)
                    for (uint32_t y = 0; y < rows; ++y)
                        std::memcpy(dst + (uint64_t(z) * rows + y) * rowBytes,
                                    src + uint64_t(z) * slicePitch + uint64_t(y) * rowPitch, rowBytes);
            }
        return Result::Ok;
    }

    GLuint name = 0;
    glCreateTextures(target, 1, &name);
    t->mName = name;
    const GLenum internal = info->internalFormat;
    switch (target) {
    case GL_TEXTURE_1D: glTextureStorage1D(name, GLsizei(mipLevels), internal, GLsizei(width)); break;
    case GL_TEXTURE_1D_ARRAY: glTextureStorage2D(name, GLsizei(mipLevels), internal, GLsizei(width), GLsizei(arraySize)); break;
    case GL_TEXTURE_2D:
    case GL_TEXTURE_CUBE_MAP: glTextureStorage2D(name, GLsizei(mipLevels), internal, GLsizei(width), GLsizei(height)); break;
    case GL_TEXTURE_3D:
        glTextureStorage3D(name, GLsizei(mipLevels), internal, GLsizei(width), GLsizei(height), GLsizei(depth));
        break;
    default:
        glTextureStorage3D(name, GLsizei(mipLevels), internal, GLsizei(width), GLsizei(height), GLsizei(arraySize));
        break;
    }
    if (TakeGLError() != GL_NO_ERROR) return Result::OutOfMemory;
    if (info->flags & FmtAlphaOnly) {
        const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTextureParameteriv(name, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else if (info->flags & FmtOpaque) {
        const GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
        glTextureParameteriv(name, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    if (initialData) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t mip, layer, w, h, d;
            SubresourceExtent(t, i, &mip, &layer, &w, &h, &d);
            const uint32_t rowPitch = initialData[i].sysMemPitch ? initialData[i].sysMemPitch : RowPitch(t, w);
            const uint32_t slicePitch = initialData[i].sysMemSlicePitch ? initialData[i].sysMemSlicePitch
                                                                         : rowPitch * RowCount(format, h);
            const Box box{0, 0, 0, w, h, d};
            if (!Upload(t, mip, layer, box, initialData[i].sysMem, rowPitch, slicePitch)) return Result::InvalidArg;
        }
    } else if (!(info->flags & FmtCompressed)) {
        // Direct3D leaves new textures undefined; zeros keep results repeatable.
        for (uint32_t mip = 0; mip < mipLevels; ++mip) glClearTexImage(name, GLint(mip), info->pixelFormat, info->pixelType, nullptr);
    }
    if (TakeGLError() != GL_NO_ERROR) return Result::DeviceFailure;
    return Result::Ok;
}

Result Device::CreateTexture1D(const Texture1DDesc& desc, const SubresourceData* initialData, Texture1D** texture)
{
    if (!texture) return Result::InvalidArg;
    *texture = nullptr;
    MakeCurrent();
    auto* made = new (std::nothrow) Texture1D(this);
    if (!made) return Result::OutOfMemory;
    TextureShape shape{ResourceDimension::Texture1D, desc.width, 1, 1, desc.mipLevels, desc.arraySize, desc.format,
                       desc.usage, desc.bindFlags, desc.cpuAccessFlags, desc.miscFlags};
    Result r = MakeTexture(this, mImpl->caps, shape, initialData, made);
    if (!Succeeded(r)) {
        made->Release();
        return r;
    }
    made->mDesc = desc;
    made->mDesc.mipLevels = made->mMipLevels;
    *texture = made;
    return Result::Ok;
}

Result Device::CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initialData, Texture2D** texture)
{
    if (!texture) return Result::InvalidArg;
    *texture = nullptr;
    if (desc.sampleDesc.count != 1 || desc.sampleDesc.quality != 0) return Result::Unsupported;
    MakeCurrent();
    auto* made = new (std::nothrow) Texture2D(this);
    if (!made) return Result::OutOfMemory;
    TextureShape shape{ResourceDimension::Texture2D, desc.width, desc.height, 1, desc.mipLevels, desc.arraySize,
                       desc.format, desc.usage, desc.bindFlags, desc.cpuAccessFlags, desc.miscFlags};
    Result r = MakeTexture(this, mImpl->caps, shape, initialData, made);
    if (!Succeeded(r)) {
        made->Release();
        return r;
    }
    made->mDesc = desc;
    made->mDesc.mipLevels = made->mMipLevels;
    *texture = made;
    return Result::Ok;
}

Result Device::CreateTexture3D(const Texture3DDesc& desc, const SubresourceData* initialData, Texture3D** texture)
{
    if (!texture) return Result::InvalidArg;
    *texture = nullptr;
    MakeCurrent();
    auto* made = new (std::nothrow) Texture3D(this);
    if (!made) return Result::OutOfMemory;
    TextureShape shape{ResourceDimension::Texture3D, desc.width, desc.height, desc.depth, desc.mipLevels, 1,
                       desc.format, desc.usage, desc.bindFlags, desc.cpuAccessFlags, desc.miscFlags};
    Result r = MakeTexture(this, mImpl->caps, shape, initialData, made);
    if (!Succeeded(r)) {
        made->Release();
        return r;
    }
    made->mDesc = desc;
    made->mDesc.mipLevels = made->mMipLevels;
    *texture = made;
    return Result::Ok;
}

// ---- Layout helpers ----

bool Bridge::SubresourceExtent(const Texture* t, uint32_t subresource, uint32_t* mip, uint32_t* layer,
                               uint32_t* width, uint32_t* height, uint32_t* depth)
{
    if (subresource >= t->mMipLevels * t->mArraySize) return false;
    *mip = subresource % t->mMipLevels;
    *layer = subresource / t->mMipLevels;
    *width = MipSize(t->mWidth, *mip);
    *height = MipSize(t->mHeight, *mip);
    *depth = MipSize(t->mDepth, *mip);
    return true;
}

uint32_t Bridge::RowPitch(const Texture* t, uint32_t width)
{
    return uint32_t(RowBytes(t->mFormat, width));
}

uint32_t Bridge::SlicePitch(const Texture* t, uint32_t width, uint32_t height)
{
    return RowPitch(t, width) * RowCount(t->mFormat, height);
}

bool Bridge::AllocateCpu(Texture* t)
{
    if (t->mCpu) return true;
    const uint32_t count = t->mMipLevels * t->mArraySize;
    t->mOffsets.reset(new (std::nothrow) uint64_t[count + 1]);
    if (!t->mOffsets) return false;
    uint64_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t mip, layer, w, h, d;
        SubresourceExtent(t, i, &mip, &layer, &w, &h, &d);
        t->mOffsets[i] = offset;
        offset += uint64_t(SlicePitch(t, w, h)) * d;
    }
    t->mOffsets[count] = offset;
    t->mCpu.reset(new (std::nothrow) uint8_t[offset]());
    return t->mCpu != nullptr;
}

uint8_t* Bridge::CpuSubresource(Texture* t, uint32_t subresource)
{
    if (!t->mCpu || subresource >= t->mMipLevels * t->mArraySize) return nullptr;
    return t->mCpu.get() + t->mOffsets[subresource];
}

namespace {

// Where a layer of the subresource sits in GL's coordinates.
void GLOffsets(GLenum target, uint32_t layer, const Box& box, GLint* y, GLint* z, GLsizei* h, GLsizei* d)
{
    *y = GLint(box.top);
    *z = GLint(box.front);
    *h = GLsizei(box.bottom - box.top);
    *d = GLsizei(box.back - box.front);
    switch (target) {
    case GL_TEXTURE_1D_ARRAY:
        *y = GLint(layer);
        *h = 1;
        break;
    case GL_TEXTURE_2D_ARRAY:
    case GL_TEXTURE_CUBE_MAP:
    case GL_TEXTURE_CUBE_MAP_ARRAY:
        *z = GLint(layer);
        *d = 1;
        break;
    default: break;
    }
}

} // namespace

bool Bridge::Upload(Texture* t, uint32_t mip, uint32_t layer, const Box& box, const void* data, uint32_t rowPitch,
                    uint32_t slicePitch)
{
    const FormatInfo* info = t->mStorage;
    const uint32_t w = box.right - box.left, h = box.bottom - box.top, d = box.back - box.front;
    const uint32_t rowBytes = uint32_t(RowBytes(t->mFormat, w)), rows = RowCount(t->mFormat, h);
    const uint64_t tightSlice = uint64_t(rowBytes) * rows;
    if (rowPitch < rowBytes || (d > 1 && slicePitch < tightSlice)) return false;
    const auto* src = static_cast<const uint8_t*>(data);
    std::unique_ptr<uint8_t[]> packed;
    const bool swap = (info->flags & FmtSwapDepthStencil) != 0;
    if (rowPitch != rowBytes || (d > 1 && slicePitch != tightSlice) || swap) {
        packed.reset(new (std::nothrow) uint8_t[tightSlice * d]);
        if (!packed) return false;
        for (uint32_t z = 0; z < d; ++z)
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(packed.get() + z * tightSlice + uint64_t(y) * rowBytes,
                            src + uint64_t(z) * slicePitch + uint64_t(y) * rowPitch, rowBytes);
        if (swap) SwapDepthStencilWords(packed.get(), tightSlice * d / 4, true);
        src = packed.get();
    }
    GLint y, z;
    GLsizei gh, gd;
    GLOffsets(t->mTarget, layer, box, &y, &z, &gh, &gd);
    const GLint x = GLint(box.left);
    const GLsizei gw = GLsizei(w);
    if (info->flags & FmtCompressed) {
        const GLsizei size = GLsizei(tightSlice * d);
        if (t->mTarget == GL_TEXTURE_2D)
            glCompressedTextureSubImage2D(t->mName, GLint(mip), x, y, gw, gh, info->internalFormat, size, src);
        else
            glCompressedTextureSubImage3D(t->mName, GLint(mip), x, y, z, gw, gh, gd, info->internalFormat, size, src);
    } else {
        switch (t->mTarget) {
        case GL_TEXTURE_1D: glTextureSubImage1D(t->mName, GLint(mip), x, gw, info->pixelFormat, info->pixelType, src); break;
        case GL_TEXTURE_1D_ARRAY:
        case GL_TEXTURE_2D:
            glTextureSubImage2D(t->mName, GLint(mip), x, y, gw, gh, info->pixelFormat, info->pixelType, src);
            break;
        default:
            glTextureSubImage3D(t->mName, GLint(mip), x, y, z, gw, gh, gd, info->pixelFormat, info->pixelType, src);
            break;
        }
    }
    return TakeGLError() == GL_NO_ERROR;
}

bool Bridge::Download(Texture* t, uint32_t mip, uint32_t layer, const Box& box, void* data, uint32_t rowPitch,
                      uint32_t slicePitch)
{
    const FormatInfo* info = t->mStorage;
    const uint32_t w = box.right - box.left, h = box.bottom - box.top, d = box.back - box.front;
    const uint32_t rowBytes = uint32_t(RowBytes(t->mFormat, w)), rows = RowCount(t->mFormat, h);
    const uint64_t tightSlice = uint64_t(rowBytes) * rows;
    if (rowPitch < rowBytes || (d > 1 && slicePitch < tightSlice)) return false;
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[tightSlice * d]);
    if (!packed) return false;
    GLint y, z;
    GLsizei gh, gd;
    GLOffsets(t->mTarget, layer, box, &y, &z, &gh, &gd);
    const GLsizei size = GLsizei(tightSlice * d);
    if (info->flags & FmtCompressed)
        glGetCompressedTextureSubImage(t->mName, GLint(mip), GLint(box.left), y, z, GLsizei(w), gh, gd, size,
                                       packed.get());
    else
        glGetTextureSubImage(t->mName, GLint(mip), GLint(box.left), y, z, GLsizei(w), gh, gd, info->pixelFormat,
                             info->pixelType, size, packed.get());
    if (TakeGLError() != GL_NO_ERROR) return false;
    if (info->flags & FmtSwapDepthStencil) SwapDepthStencilWords(packed.get(), tightSlice * d / 4, false);
    auto* dst = static_cast<uint8_t*>(data);
    for (uint32_t zz = 0; zz < d; ++zz)
        for (uint32_t yy = 0; yy < rows; ++yy)
            std::memcpy(dst + uint64_t(zz) * slicePitch + uint64_t(yy) * rowPitch,
                        packed.get() + zz * tightSlice + uint64_t(yy) * rowBytes, rowBytes);
    return true;
}

} // namespace Platform::Gfx
