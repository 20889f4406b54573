#include "ui/render/core/RenderBufferManager.h"

#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

namespace Vantorium::Render::RBGenericImpl {

namespace {

uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

} // namespace

RenderTarget::RenderTarget(RenderBufferManager* manager, uint32_t type, uint32_t format, Texture* texture,
                           uint32_t width, uint32_t height)
    : Render::RenderTarget(type, manager, width, height), pTexture(texture)
{
    Node.pBuffer = this;
    Node.Format = format;
    if (pTexture) pTexture->AddRef();
}

RenderTarget::~RenderTarget()
{
    if (Node.IsLinked()) static_cast<RenderBufferManager*>(pManager)->Forget(&Node);
    if (pTexture) pTexture->Release();
}

void RenderTarget::Release()
{
    if (--RefCount != 0) return;
    if (BufferType != Type_TempRenderTarget || TargetStatus == Status_Lost || !pManager || !Node.IsLinked()) {
        delete this;
        return;
    }
    auto* manager = static_cast<RenderBufferManager*>(pManager);
    RenderBufferManager::Unlink(&Node);
    manager->Append(Node.State <= 2 ? 5 : 6, &Node);
    TargetStatus = Status_Available;
}

void RenderTarget::SetInUse(uint32_t kind)
{
    auto* manager = static_cast<RenderBufferManager*>(pManager);
    if (kind == 0 || kind == 2) {
        if (BufferType == Type_TempRenderTarget && Node.State < 2 && Node.IsLinked()) {
            RenderBufferManager::Unlink(&Node);
            manager->Append(2, &Node);
            Node.State = 2;
        }
        TargetStatus = Status_Available;
    } else if (kind == 1) {
        if (BufferType == Type_TempRenderTarget && Node.IsLinked()) {
            RenderBufferManager::Unlink(&Node);
            manager->Append(1, &Node);
            Node.State = 1;
        }
        TargetStatus = Status_InUse;
    }
}

DepthStencilBuffer::DepthStencilBuffer(RenderBufferManager* manager, DepthStencilSurface* surface, uint32_t width,
                                       uint32_t height)
    : Render::DepthStencilBuffer(Type_DepthStencil, manager, width, height), pSurface(surface)
{
    Node.pBuffer = this;
    if (pSurface) pSurface->AddRef();
}

DepthStencilBuffer::~DepthStencilBuffer()
{
    if (Node.IsLinked()) static_cast<RenderBufferManager*>(pManager)->Forget(&Node);
    if (pSurface) pSurface->Release();
}

void DepthStencilBuffer::Release()
{
    if (--RefCount != 0) return;
    if (!Node.IsLinked()) {
        delete this;
        return;
    }
    auto* manager = static_cast<RenderBufferManager*>(pManager);
    RenderBufferManager::Unlink(&Node);
    manager->Append(Node.State <= 2 ? 5 : 6, &Node);
}

RenderBufferManager::RenderBufferManager(uint32_t requestMode, int64_t memory, uint64_t sizeLimit)
    : MemorySetting(memory), SizeLimit(sizeLimit), RequestMode(requestMode)
{
    for (PoolNode& l : Lists) l.pNext = l.pPrev = &l;
}

RenderBufferManager::~RenderBufferManager()
{
    Reset();
    // Buffers still in use outlive the pool: they are destroyed by their last release.
    while (Lists[1].pNext != &Lists[1]) {
        PoolNode* node = Lists[1].pNext;
        Forget(node);
        node->pBuffer->DetachFromManager();
    }
}

void RenderBufferManager::Forget(PoolNode* node)
{
    Unlink(node);
    BytesInUse -= node->Bytes;
    node->Bytes = 0;
    node->State = 0;
}

bool RenderBufferManager::Initialize(TextureManager* textures, uint32_t format, uint32_t screenWidth,
                                     uint32_t screenHeight)
{
    if (textures) textures->AddRef();
    if (pTextures) pTextures->Release();
    pTextures = textures;
    Format = format;
    PowerOfTwo = textures && textures->IsFormatSupported(format, TextureManager::Usage_RenderTarget) == 0;
    MemoryBudget = MemorySetting == -1 ? uint64_t(uint32_t(screenWidth * screenHeight * 16u)) : uint64_t(MemorySetting);
    return true;
}

void RenderBufferManager::Reset()
{
    ReleaseAll();
    Format = 0;
    if (pTextures) pTextures->Release();
    pTextures = nullptr;
}

size_t RenderBufferManager::GetListLength(unsigned list) const
{
    size_t n = 0;
    for (const PoolNode* p = Lists[list].pNext; p != &Lists[list]; p = p->pNext) ++n;
    return n;
}

void RenderBufferManager::Append(unsigned list, PoolNode* node)
{
    PoolNode* head = &Lists[list];
    node->pPrev = head->pPrev;
    node->pNext = head;
    head->pPrev->pNext = node;
    head->pPrev = node;
}

void RenderBufferManager::Unlink(PoolNode* node)
{
    if (!node->IsLinked()) return;
    node->pPrev->pNext = node->pNext;
    node->pNext->pPrev = node->pPrev;
    node->pNext = node->pPrev = nullptr;
}

void RenderBufferManager::AppendList(unsigned to, unsigned from)
{
    PoolNode* src = &Lists[from];
    if (src->pNext == src) return;
    PoolNode* dst = &Lists[to];
    src->pNext->pPrev = dst->pPrev;
    dst->pPrev->pNext = src->pNext;
    src->pPrev->pNext = dst;
    dst->pPrev = src->pPrev;
    src->pNext = src->pPrev = src;
}

void RenderBufferManager::Evict(PoolNode* node)
{
    Unlink(node);
    node->State = 0;
    BytesInUse -= node->Bytes;
    node->Bytes = 0;
    RenderBuffer* buffer = node->pBuffer;
    if (buffer->GetType() == RenderBuffer::Type_TempRenderTarget) {
        auto* rt = static_cast<RenderTarget*>(buffer);
        if (rt->pTexture) rt->pTexture->Release();
        rt->pTexture = nullptr;
        rt->SetRenderTargetData(nullptr);
        rt->TargetStatus = RenderTarget::Status_Lost;
        if (rt->GetRefCount() == 0) delete rt;
    } else if (buffer->GetType() == RenderBuffer::Type_DepthStencil) {
        delete static_cast<DepthStencilBuffer*>(buffer);
    }
}

void RenderBufferManager::ReleaseAll()
{
    for (unsigned l = 2; l <= 6; ++l)
        while (Lists[l].pNext != &Lists[l]) Evict(Lists[l].pNext);
}

void RenderBufferManager::EndFrame()
{
    MakeRoom(6, 0);
    MakeRoom(4, 0);
    AppendList(4, 3);
    AppendList(3, 2);
    AppendList(6, 5);
}

PoolNode* RenderBufferManager::Find(unsigned list, uint32_t w, uint32_t h, uint32_t type,
                                                         uint32_t format) const
{
    for (PoolNode* p = Lists[list].pNext; p != &Lists[list]; p = p->pNext) {
        RenderBuffer* b = p->pBuffer;
        if (b->GetType() != type || p->Format != format) continue;
        const uint32_t pw = b->GetWidth(), ph = b->GetHeight();
        bool fits;
        if (type == RenderBuffer::Type_DepthStencil && RequestMode == 1) fits = pw == w && ph == h;
        else if (type == RenderBuffer::Type_DepthStencil && RequestMode == 2) fits = pw >= w && ph >= h;
        else fits = pw >= w && ph >= h && ((pw * ph * 27u) >> 5) <= w * h;
        if (fits) return p;
    }
    return nullptr;
}

bool RenderBufferManager::MakeRoom(unsigned list, uint64_t bytes)
{
    while (MemoryBudget < BytesInUse + bytes && Lists[list].pNext != &Lists[list]) Evict(Lists[list].pNext);
    return MemoryBudget >= BytesInUse + bytes;
}

int RenderBufferManager::ReserveBuffer(uint32_t w, uint32_t h, uint32_t type, uint32_t format, uint64_t n,
                                       PoolNode** found)
{
    if (SizeLimit && n > SizeLimit) return Reserve_Refused;
    if ((*found = Find(6, w, h, type, format))) return Reserve_Found;
    if ((*found = Find(5, w, h, type, format))) return Reserve_Found;
    if (MakeRoom(6, n)) return Reserve_Create;
    if ((*found = Find(4, w, h, type, format))) return Reserve_Found;
    if (MakeRoom(4, n) || MakeRoom(5, n)) return Reserve_Create;
    if ((*found = Find(3, w, h, type, format))) return Reserve_Found;
    if (MakeRoom(3, n)) return Reserve_Create;
    if ((*found = Find(2, w, h, type, format))) return Reserve_Found;
    if (MakeRoom(2, n)) return Reserve_Create;
    return SizeLimit && BytesInUse + n > SizeLimit ? Reserve_Refused : Reserve_Create;
}

void RenderBufferManager::PooledSize(uint32_t w, uint32_t h, uint32_t* pw, uint32_t* ph) const
{
    if (PowerOfTwo) {
        *pw = NextPowerOfTwo(w);
        *ph = NextPowerOfTwo(h);
    } else {
        *pw = w < 32 ? 32 : (w > 0xFFFFFFE0u ? w : (w + 31) & ~31u);
        *ph = h < 32 ? 32 : (h > 0xFFFFFFE0u ? h : (h + 31) & ~31u);
    }
}

Render::RenderTarget* RenderBufferManager::CreateRenderTarget(uint32_t width, uint32_t height, uint32_t type,
                                                              uint32_t format, Texture* texture)
{
    if (!pTextures) return nullptr;
    auto* rt = new RenderTarget(this, type, format, texture, width, height);
    if (rt) rt->Rect = {0, 0, int32_t(width), int32_t(height)};
    return rt;
}

Render::RenderTarget* RenderBufferManager::CreateTempRenderTarget(uint32_t w, uint32_t h)
{
    if (!pTextures) return nullptr;
    uint32_t pw, ph;
    PooledSize(w, h, &pw, &ph);
    const uint64_t n = uint64_t(pw) * ph * GetImageFormatBitsPerPixel(Format) / 8;
    PoolNode* found = nullptr;
    // Pooled buffers are matched against the request itself, so the waste test sees the real area.
    const int r = ReserveBuffer(w, h, RenderBuffer::Type_TempRenderTarget, Format, n, &found);
    if (r == Reserve_Refused) return nullptr;
    if (r == Reserve_Found) {
        auto* rt = static_cast<RenderTarget*>(found->pBuffer);
        rt->SetInUse(1);
        rt->Rect = {0, 0, int32_t(w), int32_t(h)};
        // A cached filter result taken for new drawing is no longer that filter's.
        rt->pOwner = nullptr;
        rt->AddRef();
        return rt;
    }
    Texture* texture = pTextures->CreateTexture(Format, 1, pw, ph, TextureManager::Usage_RenderTarget);
    if (!texture) return nullptr;
    auto* rt = new RenderTarget(this, RenderBuffer::Type_TempRenderTarget, Format, texture, pw, ph);
    texture->Release();
    if (!rt) return nullptr;
    rt->Node.State = 1;
    Append(1, &rt->Node);
    rt->Rect = {0, 0, int32_t(w), int32_t(h)};
    rt->Node.Bytes = n;
    BytesInUse += n;
    return rt;
}

Render::DepthStencilBuffer* RenderBufferManager::CreateTempDepthStencilBuffer(uint32_t w, uint32_t h)
{
    if (!pTextures) return nullptr;
    uint32_t pw = w, ph = h;
    if (RequestMode != 1) PooledSize(w, h, &pw, &ph);
    const uint64_t n = uint32_t(pw * ph * 4u);
    PoolNode* found = nullptr;
    const int r = ReserveBuffer(w, h, RenderBuffer::Type_DepthStencil, 0, n, &found);
    if (r == Reserve_Refused) return nullptr;
    if (r == Reserve_Found) {
        Unlink(found);
        Append(1, found);
        found->State = 1;
        found->pBuffer->AddRef();
        return static_cast<DepthStencilBuffer*>(found->pBuffer);
    }
    DepthStencilSurface* surface = pTextures->CreateDepthStencilSurface(pw, ph);
    if (!surface) return nullptr;
    auto* ds = new DepthStencilBuffer(this, surface, pw, ph);
    surface->Release();
    if (!ds) return nullptr;
    ds->Node.State = 1;
    Append(1, &ds->Node);
    ds->Node.Bytes = n;
    BytesInUse += n;
    return ds;
}

} // namespace Vantorium::Render::RBGenericImpl
