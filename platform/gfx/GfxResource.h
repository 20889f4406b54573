// Resources: buffers and 1D, 2D and 3D textures (arrays, cube maps and MIP chains are textures with
// more subresources). Subresource i is MIP level i % mipLevels of array slice i / mipLevels.
// Default and immutable resources live on the GPU only; dynamic ones keep a CPU copy that a
// write-discard map fills and the unmap uploads; staging resources live in CPU memory only and are
// the way back from the GPU (copy into one, then map it for reading).
#pragma once

#include "platform/gfx/GfxObject.h"
#include "platform/gfx/GfxTypes.h"

#include <memory>

namespace Platform::Gfx {

namespace Detail { struct FormatInfo; }

class Resource : public Object {
public:
    ResourceDimension GetType() const { return mType; }

protected:
    Resource(Device* device, ResourceDimension type) : Object(device), mType(type) {}

private:
    ResourceDimension mType;
};

class Buffer final : public Resource {
public:
    const BufferDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    friend class DeviceContext;
    friend struct Detail::Bridge;
    Buffer(Device* device, const BufferDesc& desc);
    ~Buffer() override;

    BufferDesc mDesc;
    uint32_t mName = 0;                  // GL buffer; 0 for staging buffers
    std::unique_ptr<uint8_t[]> mShadow;  // CPU copy of dynamic and staging buffers
    bool mMapped = false;
    bool mDiscarding = false; // mapped with write-discard
};

// What the three texture kinds share; the layer works on this.
class Texture : public Resource {
public:
    Format GetFormat() const { return mFormat; }
    uint32_t GetMipLevels() const { return mMipLevels; }
    uint32_t GetArraySize() const { return mArraySize; }
    uint32_t GetSubresourceCount() const { return mMipLevels * mArraySize; }

protected:
    Texture(Device* device, ResourceDimension type) : Resource(device, type) {}
    ~Texture() override;

private:
    friend class Device;
    friend class DeviceContext;
    friend class SwapChain;
    friend struct Detail::Bridge;

    uint32_t mWidth = 1, mHeight = 1, mDepth = 1, mMipLevels = 1, mArraySize = 1;
    Format mFormat = Format::Unknown;
    Usage mUsage = Usage::Default;
    uint32_t mBindFlags = 0, mCpuAccessFlags = 0, mMiscFlags = 0;
    uint32_t mName = 0;           // GL texture; 0 for staging textures
    uint32_t mTarget = 0;         // GL target
    const Detail::FormatInfo* mStorage = nullptr; // how it is kept in GL (typeless formats resolved)
    std::unique_ptr<uint8_t[]> mCpu;      // staging storage, or the dynamic texture's map buffer
    std::unique_ptr<uint64_t[]> mOffsets; // byte offset of each subresource in mCpu
    uint64_t mMappedMask = 0;             // subresources mapped now (first 64)
};

class Texture1D final : public Texture {
public:
    const Texture1DDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    explicit Texture1D(Device* device) : Texture(device, ResourceDimension::Texture1D) {}
    Texture1DDesc mDesc;
};

class Texture2D final : public Texture {
public:
    const Texture2DDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    friend class SwapChain;
    explicit Texture2D(Device* device) : Texture(device, ResourceDimension::Texture2D) {}
    Texture2DDesc mDesc;
};

class Texture3D final : public Texture {
public:
    const Texture3DDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    explicit Texture3D(Device* device) : Texture(device, ResourceDimension::Texture3D) {}
    Texture3DDesc mDesc;
};

} // namespace Platform::Gfx
