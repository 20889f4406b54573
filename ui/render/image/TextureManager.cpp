#include "ui/render/image/TextureManager.h"

#include "ui/kernel/Thread.h"
#include "ui/render/core/ThreadCommandQueue.h"
#include "ui/render/image/Image.h"
#include "ui/render/image/ImageSwizzler.h"
#include "ui/render/image/MappedTextureBase.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureFormat.h"
#include "ui/render/image/TextureManagerLocks.h"

namespace Vantorium::Render {

namespace {

void ReleaseEntry(uintptr_t entry)
{
    if (entry & 1)
        reinterpret_cast<Image*>(entry & ~uintptr_t(1))->Release();
    else
        reinterpret_cast<ThreadCommand*>(entry)->Release();
}

} // namespace

TextureManager::TextureManager(uint64_t renderThreadId, ThreadCommandQueue* renderQueue, TextureObserver* observer)
    : RenderThreadId(renderThreadId), pRenderQueue(renderQueue), pObserver(observer)
{
    if (pObserver) pObserver->AddRef();
    pLocks = new (AutoHeap(this)) TextureManagerLocks();
    pServiceCommand = new (AutoHeap(this)) ServiceCommand(this);
}

TextureManager::~TextureManager()
{
    for (size_t i = 0; i < UpdateQueue.GetSize(); ++i) ReleaseEntry(UpdateQueue[i]);
    UpdateQueue.Reserve(0);
    InitList.Reserve(0);
    SurfaceInitList.Reserve(0);
    for (size_t i = 0; i < Formats.GetSize(); ++i) delete Formats[i];
    Formats.Reserve(0);
    if (pObserver) pObserver->Release();
    if (pServiceCommand) pServiceCommand->Release();
    if (pLocks) pLocks->Release();
}

Texture* TextureManager::CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height,
                                       uint32_t usage, ImageBase* image)
{
    Texture* texture = CreateTexture(format, mipLevels, width, height, usage);
    if (texture) {
        texture->SetImage(image);
        texture->SetUse(usage);
    }
    return texture;
}

bool TextureManager::IsOnRenderThread() const
{
    return RenderThreadId == 0 || RenderThreadId == GetCurrentThreadId();
}

void TextureManager::QueueCommand(ThreadCommand* command)
{
    pLocks->ServiceMutex.DoLock();
    command->AddRef();
    if (!UpdateQueue.PushBack(reinterpret_cast<uintptr_t>(command))) command->Release();
    pLocks->ServiceMutex.Unlock();
}

void TextureManager::QueueImageUpdate(Image* image)
{
    pLocks->ServiceMutex.DoLock();
    image->AddRef();
    if (!UpdateQueue.PushBack(reinterpret_cast<uintptr_t>(image) | 1)) image->Release();
    pLocks->ServiceMutex.Unlock();
}

void TextureManager::ProcessInitList()
{
    pLocks->ServiceMutex.DoLock();
    while (InitList.GetSize()) {
        Texture* texture = InitList[InitList.GetSize() - 1];
        InitList.RemoveAt(InitList.GetSize() - 1);
        if (!texture->Initialize() && texture->GetState() == Texture::State_Waiting)
            texture->SetState(Texture::State_Failed);
    }
    while (SurfaceInitList.GetSize()) {
        DepthStencilSurface* surface = SurfaceInitList[SurfaceInitList.GetSize() - 1];
        SurfaceInitList.RemoveAt(SurfaceInitList.GetSize() - 1);
        surface->InitializeOrFail();
    }
    pLocks->InitDone.NotifyAll();
    pLocks->ServiceMutex.Unlock();
}

void TextureManager::ForgetTexture(Texture* texture)
{
    pLocks->ServiceMutex.DoLock();
    for (size_t i = 0; i < InitList.GetSize(); ++i)
        if (InitList[i] == texture) {
            InitList.RemoveAt(i);
            break;
        }
    pLocks->ServiceMutex.Unlock();
}

Texture* TextureManager::QueueTextureInit(Texture* texture, uint32_t use)
{
    if (!texture) return nullptr;
    Mutex& mutex = pLocks->ServiceMutex;
    mutex.DoLock();
    if (IsOnRenderThread() || !pRenderQueue) {
        ProcessInitList();
        if (!texture->Initialize() && texture->GetState() == Texture::State_Waiting)
            texture->SetState(Texture::State_Failed);
    } else if (InitList.PushBack(texture)) {
        mutex.Unlock();
        pRenderQueue->PushThreadCommand(pServiceCommand);
        mutex.DoLock();
        // Wake-ups without our texture done are harmless: the state is checked again.
        while (texture->GetState() == Texture::State_Waiting) pLocks->InitDone.Wait(&mutex);
    } else {
        texture->SetState(Texture::State_Failed);
    }
    if (use & ImageUse_InitOnly) {
        ImageBase* image = texture->GetImage();
        if (image && image->GetImageKind() == ImageKind_Raw) static_cast<RawImage*>(image)->FreeData();
        texture->SetImage(nullptr);
    }
    Texture* result = texture;
    if (texture->GetState() == Texture::State_Failed) {
        texture->SetImage(nullptr);
        texture->Release();
        result = nullptr;
    }
    mutex.Unlock();
    return result;
}

void TextureManager::ServiceQueues()
{
    ProcessInitList();
    pLocks->ServiceMutex.DoLock();
    const size_t count = UpdateQueue.GetSize();
    for (size_t i = 0; i < UpdateQueue.GetSize(); ++i) {
        const uintptr_t entry = UpdateQueue[i];
        if (entry & 1) {
            // The image's own request makes the texture when it has none; then it is refilled.
            if (Texture* texture = reinterpret_cast<Image*>(entry & ~uintptr_t(1))->GetTexture(this))
                texture->Update();
        } else {
            reinterpret_cast<ThreadCommand*>(entry)->Execute(this);
        }
        ReleaseEntry(entry);
    }
    UpdateQueue.Resize(0);
    if (count && UpdateQueue.GetCapacity() > 4) UpdateQueue.Reserve(4);
    pLocks->ServiceMutex.Unlock();
}

DepthStencilSurface* TextureManager::QueueSurfaceInit(DepthStencilSurface* surface)
{
    if (!surface) return nullptr;
    Mutex& mutex = pLocks->ServiceMutex;
    mutex.DoLock();
    if (IsOnRenderThread() || !pRenderQueue) {
        ProcessInitList();
        surface->InitializeOrFail();
    } else if (SurfaceInitList.PushBack(surface)) {
        mutex.Unlock();
        pRenderQueue->PushThreadCommand(pServiceCommand);
        mutex.DoLock();
        while (surface->GetState() == 0) pLocks->InitDone.Wait(&mutex);
    } else {
        surface->SetState(DepthStencilSurface::State_Failed);
    }
    DepthStencilSurface* result = surface;
    if (surface->GetState() == DepthStencilSurface::State_Failed) {
        surface->Release();
        result = nullptr;
    }
    mutex.Unlock();
    return result;
}

void TextureManager::ServiceQueuesAndCommands()
{
    ServiceQueues();
    if (pObserver) pObserver->OnServiced();
}

void TextureManager::NotifyObserver(unsigned code, void* data)
{
    if (pObserver) pObserver->OnNotify(code, data);
}

ImageSwizzler* TextureManager::GetImageSwizzler() { return &ImageSwizzler::GetShared(); }

bool TextureManager::AddTextureFormat(TextureFormat* format)
{
    if (!format) return false;
    if (Formats.PushBack(format)) return true;
    delete format;
    return false;
}

TextureFormat* TextureManager::FindTextureFormat(uint32_t format) const
{
    for (size_t i = 0; i < Formats.GetSize(); ++i)
        if (Formats[i]->GetImageFormat() == format) return Formats[i];
    return nullptr;
}

TextureFormat* TextureManager::SelectTextureFormat(uint32_t format, uint32_t use, ImageBase* image) const
{
    if (!image) {
        if (use & 0x4F0) return nullptr;
    } else {
        if ((image->GetPixelFormat() & ImageFormat_CodeMask) != (format & ImageFormat_CodeMask)) return nullptr;
        // A source decodes once; only a texture made for that single fill may take one.
        if (image->GetImageKind() == ImageKind_Source && !(use & ImageUse_InitOnly)) return nullptr;
    }
    TextureFormat* description = FindTextureFormat(format);
    if (!description) return nullptr;
    const uint32_t code = format & ImageFormat_CodeMask;
    if (code >= 50 && code <= 62 && (use & 0x4E2)) return nullptr;
    if ((use & ImageUse_MapMask) && !IsFormatMappable(description)) return nullptr;
    return description;
}

MappedTextureBase* TextureManager::MapTexture(Texture* texture, unsigned firstLevel, unsigned levelCount)
{
    if (!texture) return nullptr;
    MappedTextureBase* shared = GetSharedMapping();
    // Only a successful claim gives us the shared mapping; a -1 read means another holder.
    MappedTextureBase* mapping = shared && shared->TryClaim() ? shared : CreateMapping();
    if (!mapping) return nullptr;
    if (mapping->Map(texture, firstLevel, levelCount)) {
        texture->SetMapping(mapping);
        return mapping;
    }
    if (mapping == shared)
        shared->Release(); // a failed claim must not leave the shared mapping taken for good
    else
        delete mapping;
    return nullptr;
}

MappedTextureBase* TextureManager::MapWholeTexture(Texture* texture)
{
    return texture ? MapTexture(texture, 0, texture->GetLevelCount()) : nullptr;
}

void TextureManager::UnmapTexture(Texture* texture, bool apply)
{
    MappedTextureBase* mapping = texture ? texture->GetMapping() : nullptr;
    if (!mapping) return;
    mapping->Unmap(apply);
    if (mapping != GetSharedMapping()) delete mapping;
}

} // namespace Vantorium::Render
