#include "ui/render/image/TextureManager.h"

#include "ui/kernel/Thread.h"
#include "ui/render/core/ThreadCommand.h"
#include "ui/render/image/Image.h"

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

TextureManager::~TextureManager()
{
    for (size_t i = 0; i < UpdateQueue.GetSize(); ++i) ReleaseEntry(UpdateQueue[i]);
    UpdateQueue.Reserve(0);
}

bool TextureManager::IsOnRenderThread() const
{
    return RenderThreadId == 0 || RenderThreadId == GetCurrentThreadId();
}

void TextureManager::QueueCommand(ThreadCommand* command)
{
    ServiceMutex.DoLock();
    command->AddRef();
    if (!UpdateQueue.PushBack(reinterpret_cast<uintptr_t>(command))) command->Release();
    ServiceMutex.Unlock();
}

void TextureManager::QueueImageUpdate(Image* image)
{
    ServiceMutex.DoLock();
    image->AddRef();
    if (!UpdateQueue.PushBack(reinterpret_cast<uintptr_t>(image) | 1)) image->Release();
    ServiceMutex.Unlock();
}

void TextureManager::ServiceQueues()
{
    ServiceMutex.DoLock();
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
    ServiceMutex.Unlock();
}

} // namespace Vantorium::Render
