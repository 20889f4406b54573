#include "viewer/render/TextureLoader.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxView.h"
#include "sdk/core/QelMemory.h"
#include "viewer/render/ErrorText.h"
#include "viewer/render/image/DdsImage.h"
#include "viewer/render/image/ImageDecoder.h"

namespace Tessarin {

using namespace Platform::Gfx;

uint32_t LargestImageSide(FeatureLevel level)
{
    if (level >= FeatureLevel::Level11_0) return 16384;
    if (level >= FeatureLevel::Level10_0) return 8192;
    if (level >= FeatureLevel::Level9_3) return 4096;
    return 2048;
}

uint32_t LargestDdsSide(FeatureLevel level, TextureKind kind)
{
    const bool low = level <= FeatureLevel::Level9_3;
    switch (kind) {
    case TextureKind::Volume: return low ? 256 : 2048;
    case TextureKind::Cube:
        if (level <= FeatureLevel::Level9_2) return 512;
        break;
    default: break;
    }
    if (level >= FeatureLevel::Level10_0) return 8192;
    if (level >= FeatureLevel::Level9_3) return 4096;
    return 2048;
}

namespace {

// Makes the texture and its view from a layout; false when the device refuses either.
bool CreateFromLayout(Device* device, const DdsDescription& d, const DdsLayout& layout, uint32_t format,
                      ShaderResourceView** view)
{
    const int count = layout.subresources.GetCount();
    QelArray<SubresourceData> initial;
    if (!initial.Resize(count)) return false;
    for (int i = 0; i < count; ++i) {
        const DdsSubresource& s = layout.subresources[i];
        initial[i] = SubresourceData{s.data, s.rowPitch, s.slicePitch <= UINT32_MAX ? uint32_t(s.slicePitch) : 0};
    }
    const Format f = static_cast<Format>(format);
    ShaderResourceViewDesc viewDesc;
    viewDesc.format = f;
    viewDesc.mostDetailedMip = 0;
    viewDesc.mipLevels = layout.mipCount;
    Resource* resource = nullptr;
    Result made = Result::InvalidArg;
    switch (d.dimension) {
    case kDdsTexture1D: {
        Texture1DDesc desc;
        desc.width = layout.width;
        desc.mipLevels = layout.mipCount;
        desc.arraySize = d.arraySize;
        desc.format = f;
        desc.bindFlags = BindShaderResource;
        Texture1D* texture = nullptr;
        made = device->CreateTexture1D(desc, initial.GetArray(), &texture);
        resource = texture;
        viewDesc.viewDimension = d.arraySize > 1 ? SrvDimension::Texture1DArray : SrvDimension::Texture1D;
        viewDesc.arraySize = d.arraySize;
        break;
    }
    case kDdsTexture2D: {
        Texture2DDesc desc;
        desc.width = layout.width;
        desc.height = layout.height;
        desc.mipLevels = layout.mipCount;
        desc.arraySize = d.arraySize;
        desc.format = f;
        desc.bindFlags = BindShaderResource;
        desc.miscFlags = d.cube ? MiscTextureCube : 0;
        Texture2D* texture = nullptr;
        made = device->CreateTexture2D(desc, initial.GetArray(), &texture);
        resource = texture;
        if (d.cube) {
            viewDesc.viewDimension = d.arraySize > 6 ? SrvDimension::TextureCubeArray : SrvDimension::TextureCube;
            viewDesc.arraySize = d.arraySize / 6;
        } else {
            viewDesc.viewDimension = d.arraySize > 1 ? SrvDimension::Texture2DArray : SrvDimension::Texture2D;
            viewDesc.arraySize = d.arraySize;
        }
        break;
    }
    default: {
        Texture3DDesc desc;
        desc.width = layout.width;
        desc.height = layout.height;
        desc.depth = layout.depth;
        desc.mipLevels = layout.mipCount;
        desc.format = f;
        desc.bindFlags = BindShaderResource;
        Texture3D* texture = nullptr;
        made = device->CreateTexture3D(desc, initial.GetArray(), &texture);
        resource = texture;
        viewDesc.viewDimension = SrvDimension::Texture3D;
        break;
    }
    }
    if (!Succeeded(made)) return false;
    const Result viewMade = device->CreateShaderResourceView(resource, &viewDesc, view);
    resource->Release();
    return Succeeded(viewMade);
}

TextureKind KindOf(const DdsDescription& d)
{
    return d.dimension == kDdsTexture3D ? TextureKind::Volume : d.cube ? TextureKind::Cube : TextureKind::Texture2D;
}

// The largest side the device's feature level takes for the texture: as for images, but lower for
// volumes and for cube maps on the lowest levels.
uint32_t DeviceDdsSide(FeatureLevel level, TextureKind kind)
{
    if (kind == TextureKind::Volume || (kind == TextureKind::Cube && level <= FeatureLevel::Level9_2))
        return LargestDdsSide(level, kind);
    return LargestImageSide(level);
}

// A first level kept beyond deviceSide (a single-level texture) is refused before any conversion
// allocates for it: the device could not take it anyway.
ImageResult BuildDds(Device* device, const DdsDescription& d, uint32_t largestSide, uint32_t deviceSide,
                     ShaderResourceView** view)
{
    DdsLayout layout;
    ImageResult r = DdsImage::Layout(d, largestSide, &layout);
    if (r != ImageResult::Ok) return r;
    if (layout.width > deviceSide || layout.height > deviceSide || layout.depth > deviceSide)
        return ImageResult::FileTooLarge;
    uint32_t format = d.format;
    uint8_t* converted = nullptr;
    r = DdsImage::ConvertForDisplay(d, &layout, &format, &converted);
    if (r != ImageResult::Ok) return r;
    const bool made = CreateFromLayout(device, d, layout, format, view);
    QelFree(converted);
    return made ? ImageResult::Ok : ImageResult::Fail;
}

} // namespace

ImageResult LoadDdsTexture(Device* device, const uint8_t* bytes, size_t size, uint32_t largestSide,
                           ShaderResourceView** view)
{
    if (!device || !bytes || !view) return ImageResult::InvalidArg;
    *view = nullptr;
    DdsDescription d;
    ImageResult r = DdsImage::Parse(bytes, size, &d);
    if (r != ImageResult::Ok) return r;
    // Levels larger than the device takes are skipped before anything is made of them.
    const FeatureLevel level = device->GetFeatureLevel();
    const uint32_t deviceSide = DeviceDdsSide(level, KindOf(d));
    if (largestSide == 0 || largestSide > deviceSide) largestSide = deviceSide;
    r = BuildDds(device, d, largestSide, deviceSide, view);
    // Refused by the device all the same: drop the levels above the retry limit, once.
    if (r == ImageResult::Fail && d.mipCount > 1)
        r = BuildDds(device, d, LargestDdsSide(level, KindOf(d)), deviceSide, view);
    return r;
}

namespace {

bool AutoMips(Device* device, Format format)
{
    uint32_t support = 0;
    return Succeeded(device->CheckFormatSupport(format, &support)) && (support & FormatSupportMipAutogen);
}

// A 2D texture of one image: a generated MIP chain when the format allows (needs the context),
// else one level.
bool CreateImageTexture(Device* device, DeviceContext* context, Format format, uint32_t width, uint32_t height,
                        uint32_t rowPitch, const uint8_t* pixels, ShaderResourceView** view)
{
    Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    const bool mips = context && AutoMips(device, format);
    desc.mipLevels = mips ? 0 : 1;
    desc.bindFlags = mips ? (BindShaderResource | BindRenderTarget) : BindShaderResource;
    desc.miscFlags = mips ? MiscGenerateMips : 0;
    const SubresourceData initial{pixels, rowPitch, 0};
    Texture2D* texture = nullptr;
    if (!Succeeded(device->CreateTexture2D(desc, mips ? nullptr : &initial, &texture))) return false;
    if (mips) context->UpdateSubresource(texture, 0, nullptr, pixels, rowPitch, 0);
    const Result made = device->CreateShaderResourceView(texture, nullptr, view);
    texture->Release();
    if (!Succeeded(made)) return false;
    if (mips) context->GenerateMips(*view);
    return true;
}

} // namespace

ImageResult LoadImageTexture(Device* device, DeviceContext* context, const uint8_t* bytes, size_t size,
                             uint32_t largestSide, ShaderResourceView** view)
{
    if (!device || !bytes || !view) return ImageResult::InvalidArg;
    *view = nullptr;
    if (largestSide == 0) largestSide = LargestImageSide(device->GetFeatureLevel());
    RasterImage image;
    ImageResult r = ImageDecoder::Decode(bytes, size, largestSide, &image);
    if (r != ImageResult::Ok) return r;
    Format format = static_cast<Format>(image.format);
    uint32_t support = 0;
    if (!Succeeded(device->CheckFormatSupport(format, &support)) || !(support & FormatSupportTexture2D)) {
        // Only 16-bit RGBA can be narrowed to 8-bit; a refused 8-bit image has nothing to fall back to.
        if (format != Format::R16G16B16A16_Unorm) return ImageResult::Fail;
        const size_t pixels = size_t(image.width) * image.height * 4;
        for (size_t i = 0; i < pixels; ++i)
            image.pixels[i] = uint8_t(reinterpret_cast<const uint16_t*>(image.pixels)[i] >> 8);
        image.rowPitch = image.width * 4;
        format = Format::R8G8B8A8_Unorm;
    }
    if (!CreateImageTexture(device, context, format, image.width, image.height, image.rowPitch, image.pixels, view))
        return ImageResult::Fail;
    return ImageResult::Ok;
}

bool CreateRgbaTexture(ShaderResourceView** view, uint32_t width, uint32_t height, size_t byteSize,
                       const uint8_t* pixels, Device* device, DeviceContext* context)
{
    if (view) *view = nullptr;
    if (!view || !device || !pixels || width == 0 || height == 0 || byteSize < size_t(width) * height * 4 ||
        !CreateImageTexture(device, context, Format::R8G8B8A8_Unorm, width, height, width * 4, pixels, view)) {
        FormatErrorText("Failed to create 2D texture!");
        return false;
    }
    return true;
}

} // namespace Tessarin
