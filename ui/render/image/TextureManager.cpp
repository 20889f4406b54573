#include "ui/render/image/TextureManager.h"

#include "ui/kernel/Thread.h"
#include "ui/render/core/ThreadCommandQueue.h"
#include "ui/render/image/Image.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/Texture.h"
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

TextureManager::TextureManager(uint64_t renderThreadId, ThreadCommandQueue* renderQueue)
    : RenderThreadId(renderThreadId), pRenderQueue(renderQueue)
{
    pLocks = new (AutoHeap(this)) TextureManagerLocks();
    pServiceCommand = new (AutoHeap(this)) ServiceCommand(this);
}

TextureManager::~TextureManager()
{
    for (size_t i = 0; i < UpdateQueue.GetSize(); ++i) ReleaseEntry(UpdateQueue[i]);
    UpdateQueue.Reserve(0);
    InitList.Reserve(0);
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
            // The texture is made (or refreshed from the image) by the image's own request.
            reinterpret_cast<Image*>(entry & ~uintptr_t(1))->GetTexture(this);
        } else {
            reinterpret_cast<ThreadCommand*>(entry)->Execute(this);
        }
        ReleaseEntry(entry);
    }
    UpdateQueue.Resize(0);
    if (count && UpdateQueue.GetCapacity() > 4) UpdateQueue.Reserve(4);
    pLocks->ServiceMutex.Unlock();
}

} // namespace Vantorium::Render
