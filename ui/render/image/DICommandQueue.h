// DICommandQueue: the ordered commands of a group of drawable images, handed to the render thread.
// Commands are copied into pages of 496 bytes (recycled, at most 3 kept free); the script thread
// fills the pending pages, the movie's capture moves them to the captured list, and the render
// thread runs them at its next capture, or at once when the script needs a result and waits
// (ExecuteAndWait). On the render thread GPU commands on one destination share one render-target
// binding; images changed on the CPU or the GPU are published before work that could read them.
// Lock order: ListMutex before Lock.
#pragma once

#include "ui/kernel/Event.h"
#include "ui/kernel/Lock.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/Mutex.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/WaitCondition.h"
#include "ui/render/core/ContextImpl.h"
#include "ui/render/core/ThreadCommand.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace Vantorium::Render {

class DICommand;
class DrawableImage;
class DrawableImageContext;
class ThreadCommandQueue;
struct DICommandContext;
struct RenderInterfaces;

struct DICommandPage : ListNode<DICommandPage> {
    static constexpr uint32_t StorageBytes = 496;
    alignas(16) uint8_t Storage[StorageBytes];
    uint32_t UsedBytes = 0;
};

class DICommandQueue : public RefCountBase<DICommandQueue, 2>, public ListNode<DICommandQueue> {
public:
    // Pages a queue may hold before a reservation runs what it has.
    static constexpr uint32_t MaxPages = 16;
    static constexpr uint32_t MaxFreePages = 3;

    class ExecuteCommand : public ThreadCommand {
    public:
        explicit ExecuteCommand(DICommandQueue* queue) : pQueue(queue) {}
        void Execute(void* argument) override;

        DICommandQueue* pQueue;
        Event Done;
    };

    explicit DICommandQueue(DrawableImageContext* context);
    ~DICommandQueue() override;

    template <typename C> bool AppendCommand(const C& command)
    {
        void* place = ReserveCommandSpace(sizeof(C), false);
        if (!place) return false;
        new (place) C(command);
        return true;
    }
    void* ReserveCommandSpace(size_t size, bool lockHeld);
    DICommandPage* AddPage();
    bool IsEmpty() const;
    void ExecuteAndWait();
    void CaptureCommands();
    void OnNextCapture(ContextImpl::RenderNotify* renderNotify);
    void DiscardCommands();
    void RunCommandList(ListNode<DICommandPage>& list, const DICommandContext& interfaces);
    void PublishCpuModifiedImages();
    void PublishGpuModifiedImages();

    Lock* GetLock() { return &QueueLock; }
    ListNode<DrawableImage>& GetImages() { return Images; }
    DrawableImageContext* GetContext() const { return pContext; }
    ThreadCommandQueue* GetRenderCommandQueue() const { return pRenderCommandQueue; }
    uint32_t GetPageCount() const { return PageCount; }
    uint32_t GetFreePageCount() const { return FreePageCount; }
    size_t CountPages(int which) const; // 0 pending, 1 captured, 2 ready, 3 free

    // Each command takes its size rounded up to this, so the next one starts aligned.
    static size_t SlotSize(size_t size) { return (size + 15) & ~size_t(15); }

private:
    friend class DrawableImage;
    void GetContextFor(DICommandContext* out);
    void FreePage(DICommandPage* page);
    void RecyclePage(DICommandPage* page);
    void EndExecution();

    Mutex ListMutex{true};
    WaitCondition ExecutionDone;
    ListNode<DICommandPage>* pExecutingList = nullptr;
    ListNode<DrawableImage> Images;
    DrawableImageContext* pContext;
    DrawableImage* pCpuModifiedHead = nullptr;
    DrawableImage* pGpuModifiedHead = nullptr;
    ThreadCommandQueue* pRenderCommandQueue;
    Lock QueueLock;
    ExecuteCommand* pExecutor = nullptr;
    ListNode<DICommandPage> PendingPages, CapturedPages, ReadyPages, FreePages;
    uint32_t FreePageCount = 0;
    uint32_t PageCount = 0; // pages allocated and not on the free list
};

} // namespace Vantorium::Render
