#include "platform/gfx/GfxInternal.h"

#include <new>

namespace Platform::Gfx {

using namespace Detail;

View::View(Device* device, Texture* texture) : Object(device), mTexture(texture)
{
    texture->AddRef();
}

View::~View()
{
    if (mOwnsName && mName) glDeleteTextures(1, &mName);
    mTexture->Release();
}

Resource* View::GetResource() const
{
    return mTexture;
}

namespace {

Texture* AsTexture(Resource* resource)
{
    if (!resource) return nullptr;
    const ResourceDimension type = resource->GetType();
    if (type != ResourceDimension::Texture1D && type != ResourceDimension::Texture2D &&
        type != ResourceDimension::Texture3D)
        return nullptr;
    return static_cast<Texture*>(resource);
}

// The GL format a view of this format uses on that storage; 0 when they do not go together. Depth
// storage is seen through its own format or the matching colour reading of the depth.
GLenum ViewInternalFormat(const FormatInfo* storage, Format viewFormat, const FormatInfo** viewInfo)
{
    const FormatInfo* info = FindFormat(viewFormat);
    *viewInfo = info;
    if (!info || (info->flags & FmtTypeless)) return 0;
    if (storage->flags & FmtDepth) {
        switch (storage->internalFormat) {
        case GL_DEPTH_COMPONENT32F:
            return viewFormat == Format::D32_Float || viewFormat == Format::R32_Float ? storage->internalFormat : 0;
        case GL_DEPTH_COMPONENT16:
            return viewFormat == Format::D16_Unorm || viewFormat == Format::R16_Unorm ? storage->internalFormat : 0;
        case GL_DEPTH24_STENCIL8:
            return viewFormat == Format::D24_Unorm_S8_Uint || viewFormat == Format::R24_Unorm_X8_Typeless
                       ? storage->internalFormat : 0;
        case GL_DEPTH32F_STENCIL8:
            return viewFormat == Format::D32_Float_S8X24_Uint || viewFormat == Format::R32_Float_X8X24_Typeless
                       ? storage->internalFormat : 0;
        default: return 0;
        }
    }
    if (info->flags & FmtDepth) return 0;
    if (info->bytes != storage->bytes || ((info->flags ^ storage->flags) & FmtCompressed)) return 0;
    return info->internalFormat;
}

constexpr uint16_t kSwizzleFlags = FmtAlphaOnly | FmtOpaque;

// Points the view at the texture itself when it sees all of it the same way, else makes a GL
// texture view of the range.
Result BindViewName(GLenum target, GLenum internal, uint16_t swizzleFlags,
                    uint32_t mip, uint32_t mipCount, uint32_t layer, uint32_t layerCount, uint32_t textureLayers,
                    uint32_t textureMips, bool keepLevels, GLuint textureName, GLenum textureTarget,
                    GLenum textureInternal, uint16_t textureSwizzle, GLuint* name, bool* owns, uint32_t* outMip,
                    uint32_t* outLayer)
{
    const bool sameFormat = internal == textureInternal && swizzleFlags == textureSwizzle;
    const bool allLayers = layer == 0 && layerCount == textureLayers;
    const bool allMips = mip == 0 && mipCount == textureMips;
    if (sameFormat && target == textureTarget && allLayers && (allMips || keepLevels)) {
        *name = textureName;
        *owns = false;
        *outMip = mip;
        *outLayer = layer;
        return Result::Ok;
    }
    if (textureTarget == GL_TEXTURE_3D && !allLayers) return Result::Unsupported;
    GLuint made = 0;
    glGenTextures(1, &made);
    glTextureView(made, target, textureName, internal, mip, mipCount, layer, layerCount);
    if (TakeGLError() != GL_NO_ERROR) {
        glDeleteTextures(1, &made);
        return Result::InvalidArg;
    }
    if (swizzleFlags & FmtAlphaOnly) {
        const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTextureParameteriv(made, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else if (swizzleFlags & FmtOpaque) {
        const GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
        glTextureParameteriv(made, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    *name = made;
    *owns = true;
    *outMip = 0;
    *outLayer = 0;
    return Result::Ok;
}

bool InRange(uint32_t first, uint32_t count, uint32_t total)
{
    return count >= 1 && first < total && uint64_t(first) + count <= total;
}

} // namespace

Result Device::CreateShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                        ShaderResourceView** view)
{
    if (!view) return Result::InvalidArg;
    *view = nullptr;
    Texture* texture = AsTexture(resource);
    if (!texture) return resource && resource->GetType() == ResourceDimension::Buffer ? Result::Unsupported
                                                                                      : Result::InvalidArg;
    if (!(texture->mBindFlags & BindShaderResource)) return Result::InvalidArg;
    const bool cube = (texture->mMiscFlags & MiscTextureCube) != 0;
    ShaderResourceViewDesc d;
    if (desc) {
        d = *desc;
    } else {
        d.format = texture->mFormat;
        d.mostDetailedMip = 0;
        d.mipLevels = texture->mMipLevels;
        d.firstArraySlice = 0;
        d.arraySize = texture->mArraySize;
        switch (texture->GetType()) {
        case ResourceDimension::Texture1D:
            d.viewDimension = texture->mArraySize > 1 ? SrvDimension::Texture1DArray : SrvDimension::Texture1D;
            break;
        case ResourceDimension::Texture3D: d.viewDimension = SrvDimension::Texture3D; break;
        default:
            if (cube) {
                d.viewDimension = texture->mArraySize > 6 ? SrvDimension::TextureCubeArray : SrvDimension::TextureCube;
                d.arraySize = texture->mArraySize / 6;
            } else {
                d.viewDimension = texture->mArraySize > 1 ? SrvDimension::Texture2DArray : SrvDimension::Texture2D;
            }
            break;
        }
    }
    if (d.mipLevels == ~0u) d.mipLevels = d.mostDetailedMip < texture->mMipLevels ? texture->mMipLevels - d.mostDetailedMip : 0;
    if (!InRange(d.mostDetailedMip, d.mipLevels, texture->mMipLevels)) return Result::InvalidArg;

    GLenum target = 0;
    uint32_t layer = 0, layers = 1;
    const ResourceDimension type = texture->GetType();
    switch (d.viewDimension) {
    case SrvDimension::Texture1D:
        if (type != ResourceDimension::Texture1D) return Result::InvalidArg;
        target = GL_TEXTURE_1D;
        layer = d.firstArraySlice;
        break;
    case SrvDimension::Texture1DArray:
        if (type != ResourceDimension::Texture1D) return Result::InvalidArg;
        target = GL_TEXTURE_1D_ARRAY;
        layer = d.firstArraySlice;
        layers = d.arraySize;
        break;
    case SrvDimension::Texture2D:
        if (type != ResourceDimension::Texture2D) return Result::InvalidArg;
        target = GL_TEXTURE_2D;
        layer = d.firstArraySlice;
        break;
    case SrvDimension::Texture2DArray:
        if (type != ResourceDimension::Texture2D) return Result::InvalidArg;
        target = GL_TEXTURE_2D_ARRAY;
        layer = d.firstArraySlice;
        layers = d.arraySize;
        break;
    case SrvDimension::TextureCube:
        if (type != ResourceDimension::Texture2D || !cube) return Result::InvalidArg;
        target = GL_TEXTURE_CUBE_MAP;
        layers = 6;
        break;
    case SrvDimension::TextureCubeArray:
        if (type != ResourceDimension::Texture2D || !cube || d.arraySize > (1u << 26)) return Result::InvalidArg;
        target = GL_TEXTURE_CUBE_MAP_ARRAY;
        layer = d.firstArraySlice;
        layers = d.arraySize * 6;
        break;
    case SrvDimension::Texture3D:
        if (type != ResourceDimension::Texture3D) return Result::InvalidArg;
        target = GL_TEXTURE_3D;
        break;
    default: return Result::InvalidArg;
    }
    if (!InRange(layer, layers, texture->mArraySize)) return Result::InvalidArg;
    const FormatInfo* viewInfo = nullptr;
    const GLenum internal = ViewInternalFormat(texture->mStorage, d.format, &viewInfo);
    if (!internal) return Result::InvalidArg;

    MakeCurrent();
    auto* made = new (std::nothrow) ShaderResourceView(this, texture);
    if (!made) return Result::OutOfMemory;
    made->mDesc = d;
    uint32_t mip = 0, firstLayer = 0;
    Result r = BindViewName(target, internal, viewInfo->flags & kSwizzleFlags, d.mostDetailedMip,
                            d.mipLevels, layer, layers, texture->mArraySize, texture->mMipLevels, false,
                            texture->mName, texture->mTarget, texture->mStorage->internalFormat,
                            texture->mStorage->flags & kSwizzleFlags, &made->mName, &made->mOwnsName, &mip,
                            &firstLayer);
    if (!Succeeded(r)) {
        made->Release();
        return r;
    }
    made->mTarget = target;
    made->mMip = mip;
    made->mMipCount = d.mipLevels;
    made->mFirstLayer = firstLayer;
    made->mLayerCount = layers;
    *view = made;
    return Result::Ok;
}

// Attachments (render-target and depth views) see one level; layers as asked.
Result Bridge::MakeAttachment(View* made, Texture* texture, Format format, uint32_t mipSlice,
                             uint32_t firstSlice, uint32_t sliceCount, bool arrayDimension)
{
    if (mipSlice >= texture->mMipLevels) return Result::InvalidArg;
    const bool is3D = texture->GetType() == ResourceDimension::Texture3D;
    uint32_t total = texture->mArraySize;
    if (is3D) {
        total = texture->mDepth >> mipSlice ? texture->mDepth >> mipSlice : 1;
        if (sliceCount == ~0u) sliceCount = total > firstSlice ? total - firstSlice : 0;
    }
    if (!arrayDimension && !is3D) sliceCount = 1;
    if (!InRange(firstSlice, sliceCount, total)) return Result::InvalidArg;
    const FormatInfo* viewInfo = nullptr;
    const GLenum internal = ViewInternalFormat(texture->mStorage, format, &viewInfo);
    if (!internal) return Result::InvalidArg;
    made->mLayered = sliceCount > 1;
    made->mLayerCount = sliceCount;
    made->mMipCount = 1;
    if (internal == texture->mStorage->internalFormat && (sliceCount == 1 || sliceCount == total)) {
        made->mName = texture->mName;
        made->mOwnsName = false;
        made->mTarget = texture->mTarget;
        made->mMip = mipSlice;
        made->mFirstLayer = firstSlice;
        return Result::Ok;
    }
    if (is3D) return Result::Unsupported;
    GLenum target = texture->mTarget;
    if (target == GL_TEXTURE_CUBE_MAP || target == GL_TEXTURE_CUBE_MAP_ARRAY) target = GL_TEXTURE_2D_ARRAY;
    if (sliceCount == 1 && target == GL_TEXTURE_2D_ARRAY) target = GL_TEXTURE_2D;
    if (sliceCount == 1 && target == GL_TEXTURE_1D_ARRAY) target = GL_TEXTURE_1D;
    uint32_t mip = 0, layer = 0;
    Result r = BindViewName(target, internal, 0, mipSlice, 1, firstSlice, sliceCount,
                            texture->mArraySize, texture->mMipLevels, true, texture->mName, texture->mTarget,
                            texture->mStorage->internalFormat, 0, &made->mName, &made->mOwnsName, &mip, &layer);
    made->mTarget = target;
    made->mMip = mip;
    made->mFirstLayer = layer;
    return r;
}

template <typename ViewType, typename Desc>
Result Bridge::MakeAttachmentView(Device* device, Texture* texture, const Desc& d, bool arrayDimension, ViewType** view)
{
    auto* made = new (std::nothrow) ViewType(device, texture);
    if (!made) return Result::OutOfMemory;
    made->mDesc = d;
    const Result r = MakeAttachment(made, texture, d.format, d.mipSlice, d.firstArraySlice, d.arraySize, arrayDimension);
    if (!Succeeded(r)) {
        made->Release();
        return r;
    }
    *view = made;
    return Result::Ok;
}

Result Device::CreateRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc, RenderTargetView** view)
{
    if (!view) return Result::InvalidArg;
    *view = nullptr;
    Texture* texture = AsTexture(resource);
    if (!texture) return Result::InvalidArg;
    if (!(texture->mBindFlags & BindRenderTarget)) return Result::InvalidArg;
    RenderTargetViewDesc d;
    if (desc) {
        d = *desc;
    } else {
        d.format = texture->mFormat;
        d.mipSlice = 0;
        d.firstArraySlice = 0;
        d.arraySize = texture->GetType() == ResourceDimension::Texture3D ? ~0u : texture->mArraySize;
        switch (texture->GetType()) {
        case ResourceDimension::Texture1D:
            d.viewDimension = texture->mArraySize > 1 ? RtvDimension::Texture1DArray : RtvDimension::Texture1D;
            break;
        case ResourceDimension::Texture3D: d.viewDimension = RtvDimension::Texture3D; break;
        default: d.viewDimension = texture->mArraySize > 1 ? RtvDimension::Texture2DArray : RtvDimension::Texture2D; break;
        }
    }
    const ResourceDimension type = texture->GetType();
    bool arrayDimension = false;
    switch (d.viewDimension) {
    case RtvDimension::Texture1D: if (type != ResourceDimension::Texture1D) return Result::InvalidArg; break;
    case RtvDimension::Texture1DArray:
        if (type != ResourceDimension::Texture1D) return Result::InvalidArg;
        arrayDimension = true;
        break;
    case RtvDimension::Texture2D: if (type != ResourceDimension::Texture2D) return Result::InvalidArg; break;
    case RtvDimension::Texture2DArray:
        if (type != ResourceDimension::Texture2D) return Result::InvalidArg;
        arrayDimension = true;
        break;
    case RtvDimension::Texture3D:
        if (type != ResourceDimension::Texture3D) return Result::InvalidArg;
        arrayDimension = true;
        break;
    default: return Result::InvalidArg;
    }
    if (FindFormat(d.format) && (FindFormat(d.format)->flags & FmtDepth)) return Result::InvalidArg;
    MakeCurrent();
    return Bridge::MakeAttachmentView(this, texture, d, arrayDimension, view);
}

Result Device::CreateDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc, DepthStencilView** view)
{
    if (!view) return Result::InvalidArg;
    *view = nullptr;
    Texture* texture = AsTexture(resource);
    if (!texture || texture->GetType() == ResourceDimension::Texture3D) return Result::InvalidArg;
    if (!(texture->mBindFlags & BindDepthStencil)) return Result::InvalidArg;
    DepthStencilViewDesc d;
    if (desc) {
        d = *desc;
    } else {
        switch (texture->mStorage->internalFormat) {
        case GL_DEPTH_COMPONENT32F: d.format = Format::D32_Float; break;
        case GL_DEPTH_COMPONENT16: d.format = Format::D16_Unorm; break;
        case GL_DEPTH24_STENCIL8: d.format = Format::D24_Unorm_S8_Uint; break;
        default: d.format = Format::D32_Float_S8X24_Uint; break;
        }
        d.arraySize = texture->mArraySize;
        if (texture->GetType() == ResourceDimension::Texture1D)
            d.viewDimension = texture->mArraySize > 1 ? DsvDimension::Texture1DArray : DsvDimension::Texture1D;
        else
            d.viewDimension = texture->mArraySize > 1 ? DsvDimension::Texture2DArray : DsvDimension::Texture2D;
    }
    const FormatInfo* info = FindFormat(d.format);
    if (!info || !(info->flags & FmtDepth) || (info->flags & FmtTypeless) ||
        d.format == Format::R32_Float_X8X24_Typeless || d.format == Format::R24_Unorm_X8_Typeless)
        return Result::InvalidArg;
    const bool is1D = texture->GetType() == ResourceDimension::Texture1D;
    bool arrayDimension = false;
    switch (d.viewDimension) {
    case DsvDimension::Texture1D: if (!is1D) return Result::InvalidArg; break;
    case DsvDimension::Texture1DArray: if (!is1D) return Result::InvalidArg; arrayDimension = true; break;
    case DsvDimension::Texture2D: if (is1D) return Result::InvalidArg; break;
    case DsvDimension::Texture2DArray: if (is1D) return Result::InvalidArg; arrayDimension = true; break;
    default: return Result::InvalidArg;
    }
    MakeCurrent();
    return Bridge::MakeAttachmentView(this, texture, d, arrayDimension, view);
}

} // namespace Platform::Gfx
