// Render buffers and their pool. RenderTarget and DepthStencilBuffer are what the HAL draws into
// and tests against; RBGenericImpl::RenderBufferManager creates them through the texture manager,
// keeps released temporary ones for reuse, ages them frame by frame and evicts them when the pool
// holds more than its memory budget. Pool lists: 1 in use, 2 available since this frame, 3 since
// the previous one, 4 older, 5 released this frame, 6 released earlier.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/MatrixState.h"

#include <cstdint>

namespace Vantorium::Render {

class Texture;
class TextureManager;
class DepthStencilSurface;
class RenderBufferManager;

class RenderBuffer {
public:
    enum Type : uint32_t { Type_TempRenderTarget = 3, Type_RenderTarget = 4, Type_DepthStencil = 5 };

    // Back-end data hung on a buffer, destroyed with it.
    class RenderTargetData {
    public:
        virtual ~RenderTargetData() = default;
    };

    RenderBuffer(uint32_t type, RenderBufferManager* manager, uint32_t width, uint32_t height)
        : BufferType(type), pManager(manager), Width(width), Height(height)
    {
    }
    virtual ~RenderBuffer() { delete pData; }
    static void* operator new(size_t size) noexcept { return RefCountDetail::AllocGlobal(size, 72); }
    static void operator delete(void* block) noexcept { RefCountDetail::FreeToOwner(block); }
    virtual void AddRef() { ++RefCount; }
    virtual void Release()
    {
        if (--RefCount == 0) delete this;
    }

    uint32_t GetType() const { return BufferType; }
    uint32_t GetWidth() const { return Width; }
    uint32_t GetHeight() const { return Height; }
    int32_t GetRefCount() const { return RefCount; }
    // Takes ownership of the data, destroying any earlier one.
    void SetRenderTargetData(RenderTargetData* data)
    {
        delete pData;
        pData = data;
    }
    RenderTargetData* GetRenderTargetData() const { return pData; }
    // The pool went first: the last release destroys the buffer.
    void DetachFromManager() { pManager = nullptr; }

protected:
    int32_t RefCount = 1;
    uint32_t BufferType;
    RenderBufferManager* pManager;
    RenderTargetData* pData = nullptr;
    uint32_t Width, Height;
};

class RenderTarget : public RenderBuffer {
public:
    enum Status : uint32_t { Status_InUse = 0, Status_Available = 1, Status_Lost = 3 };
    using RenderBuffer::RenderBuffer;

    virtual Texture* GetTexture() const { return nullptr; }
    virtual uint32_t GetStatus() const { return 3; }
    virtual void SetInUse(uint32_t kind) { (void)kind; }
    // Filter primitives mark the targets that hold their cached results.
    void* pOwner = nullptr;
    RectI Rect;
};

class DepthStencilBuffer : public RenderBuffer {
public:
    using RenderBuffer::RenderBuffer;
    virtual DepthStencilSurface* GetSurface() const { return nullptr; }
};

class RenderBufferManager : public RefCountBase<RenderBufferManager, 72> {
public:
    virtual bool Initialize(TextureManager* textures, uint32_t format, uint32_t screenWidth, uint32_t screenHeight) = 0;
    virtual void Reset() = 0;
    virtual void EndFrame() = 0;
    virtual void ReleaseAll() = 0;
    virtual RenderTarget* CreateRenderTarget(uint32_t width, uint32_t height, uint32_t type, uint32_t format,
                                             Texture* texture) = 0;
    virtual RenderTarget* CreateTempRenderTarget(uint32_t width, uint32_t height) = 0;
    virtual DepthStencilBuffer* CreateTempDepthStencilBuffer(uint32_t width, uint32_t height) = 0;
};

namespace RBGenericImpl {

class RenderBufferManager;

struct PoolNode {
    PoolNode* pNext = nullptr;
    PoolNode* pPrev = nullptr;
    RenderBuffer* pBuffer = nullptr;
    uint32_t State = 0;
    uint32_t Format = 0;
    uint64_t Bytes = 0;
    bool IsLinked() const { return pNext != nullptr; }
};

class RenderTarget : public Render::RenderTarget {
public:
    RenderTarget(RenderBufferManager* manager, uint32_t type, uint32_t format, Texture* texture, uint32_t width,
                 uint32_t height);
    ~RenderTarget() override;
    void Release() override;
    Texture* GetTexture() const override { return pTexture; }
    uint32_t GetStatus() const override { return TargetStatus; }
    void SetInUse(uint32_t kind) override;

    PoolNode Node;
    Texture* pTexture;
    uint32_t TargetStatus = 0;
};

class DepthStencilBuffer : public Render::DepthStencilBuffer {
public:
    DepthStencilBuffer(RenderBufferManager* manager, DepthStencilSurface* surface, uint32_t width, uint32_t height);
    ~DepthStencilBuffer() override;
    void Release() override;
    DepthStencilSurface* GetSurface() const override { return pSurface; }

    PoolNode Node;
    DepthStencilSurface* pSurface;
};

class RenderBufferManager : public Render::RenderBufferManager {
public:
    // requestMode: how depth-stencil requests match pooled buffers (1 exact, 2 at least, else like
    // render targets); memory -1 gives 16 bytes per screen pixel; sizeLimit 0 means none.
    RenderBufferManager(uint32_t requestMode, int64_t memory, uint64_t sizeLimit);
    ~RenderBufferManager() override;

    bool Initialize(TextureManager* textures, uint32_t format, uint32_t screenWidth, uint32_t screenHeight) override;
    void Reset() override;
    void EndFrame() override;
    void ReleaseAll() override;
    Render::RenderTarget* CreateRenderTarget(uint32_t width, uint32_t height, uint32_t type, uint32_t format,
                                             Texture* texture) override;
    Render::RenderTarget* CreateTempRenderTarget(uint32_t width, uint32_t height) override;
    Render::DepthStencilBuffer* CreateTempDepthStencilBuffer(uint32_t width, uint32_t height) override;

    uint64_t GetBytesInUse() const { return BytesInUse; }
    uint64_t GetMemoryBudget() const { return MemoryBudget; }
    bool GetPowerOfTwo() const { return PowerOfTwo; }
    size_t GetListLength(unsigned list) const;
    // The pooled size a temporary request of w x h gets.
    void PooledSize(uint32_t w, uint32_t h, uint32_t* pw, uint32_t* ph) const;

private:
    friend class RenderTarget;
    friend class DepthStencilBuffer;
    enum Reserve : int { Reserve_Found = 0, Reserve_Create = 1, Reserve_Refused = 2 };

    void Append(unsigned list, PoolNode* node);
    static void Unlink(PoolNode* node);
    void AppendList(unsigned to, unsigned from);
    PoolNode* Find(unsigned list, uint32_t w, uint32_t h, uint32_t type, uint32_t format) const;
    void Evict(PoolNode* node);
    void Forget(PoolNode* node);
    bool MakeRoom(unsigned list, uint64_t bytes);
    int ReserveBuffer(uint32_t w, uint32_t h, uint32_t type, uint32_t format, uint64_t bytes, PoolNode** found);

    TextureManager* pTextures = nullptr;
    int64_t MemorySetting;
    uint64_t MemoryBudget = 0;
    uint64_t SizeLimit;
    uint64_t BytesInUse = 0;
    uint32_t Format = 0;
    bool PowerOfTwo = false;
    uint32_t RequestMode;
    PoolNode Lists[7]; // sentinels
};

} // namespace RBGenericImpl

} // namespace Vantorium::Render
