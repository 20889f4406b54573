#include "ui/render/image/DICommandQueue.h"

#include "ui/kernel/Thread.h"
#include "ui/render/core/HAL.h"
#include "ui/render/core/RectF.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/core/RenderNotify.h"
#include "ui/render/core/RenderSync.h"
#include "ui/render/image/DICommand.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"

namespace Vantorium::Render {

namespace {

// Moves every page of from, in its order, to the front of to.
void SpliceToFront(ListNode<DICommandPage>& from, ListNode<DICommandPage>& to)
{
    if (from.IsEmptyHead()) return;
    ListNode<DICommandPage>* first = from.Next;
    ListNode<DICommandPage>* last = from.Prev;
    last->Next = to.Next;
    to.Next->Prev = last;
    to.Next = first;
    first->Prev = &to;
    from.InitHead();
}

void PushFront(ListNode<DICommandPage>& list, DICommandPage* page)
{
    page->Prev = &list;
    page->Next = list.Next;
    list.Next->Prev = page;
    list.Next = page;
}

constexpr const char* MarkerName = "Vantorium::Render::DrawableImage";

} // namespace

void DICommandQueue::ExecuteCommand::Execute(void*)
{
    DICommandQueue* queue = pQueue;
    DICommandContext context;
    queue->GetContextFor(&context);
    ListNode<DICommandPage> local;
    local.InitHead();
    {
        Mutex::Locker hold(&queue->ListMutex);
        SpliceToFront(queue->ReadyPages, local);
        SpliceToFront(queue->CapturedPages, local);
        SpliceToFront(queue->PendingPages, local);
        queue->pExecutingList = &local;
    }
    queue->RunCommandList(local, context);
    queue->EndExecution();
    // The references ExecuteAndWait took; the waiter keeps one of its own on this command.
    queue->Release();
    Done.SetEvent();
    Release();
}

DICommandQueue::DICommandQueue(DrawableImageContext* context)
    : pContext(context), pRenderCommandQueue(context ? context->GetRenderCommandQueue() : nullptr)
{
    Images.InitHead();
    PendingPages.InitHead();
    CapturedPages.InitHead();
    ReadyPages.InitHead();
    FreePages.InitHead();
    if (pContext) pContext->AddRef();
    pExecutor = new ExecuteCommand(this);
    if (pContext) pContext->AddQueue(this);
}

DICommandQueue::~DICommandQueue()
{
    if (pContext) pContext->RemoveQueue(this);
    while (!Images.IsEmptyHead()) Images.Next->Unlink();
    if (pContext) pContext->Release();
    while (!FreePages.IsEmptyHead()) {
        DICommandPage* page = FreePages.Next->Self();
        page->Unlink();
        GlobalHeap->Free(page);
    }
    if (pExecutor) pExecutor->Release();
    if (pGpuModifiedHead) pGpuModifiedHead->Release();
    if (pCpuModifiedHead) pCpuModifiedHead->Release();
}

void DICommandQueue::GetContextFor(DICommandContext* out)
{
    RenderInterfaces ri;
    if (pRenderCommandQueue) pRenderCommandQueue->GetRenderInterfaces(&ri);
    out->Renderer = ri.pRenderer2D;
    out->Hal = ri.pHAL;
}

size_t DICommandQueue::CountPages(int which) const
{
    const ListNode<DICommandPage>* lists[] = {&PendingPages, &CapturedPages, &ReadyPages, &FreePages};
    const ListNode<DICommandPage>* list = lists[which & 3];
    size_t n = 0;
    for (const ListNode<DICommandPage>* p = list->Next; p != list; p = p->Next) ++n;
    return n;
}

void* DICommandQueue::ReserveCommandSpace(size_t size, bool lockHeld)
{
    const size_t slot = SlotSize(size);
    if (slot > DICommandPage::StorageBytes) return nullptr;
    DICommandPage* page = PendingPages.IsEmptyHead() ? nullptr : PendingPages.Next->Self();
    if (!page || DICommandPage::StorageBytes - page->UsedBytes < slot) {
        // Pending work is bounded: with every page in use, run what is queued before taking more.
        bool full;
        {
            Lock::Locker hold(&QueueLock);
            full = FreePages.IsEmptyHead() && PageCount >= MaxPages;
        }
        if (full) {
            if (lockHeld) QueueLock.Leave();
            ExecuteAndWait();
            if (lockHeld) QueueLock.Enter();
        }
        page = AddPage();
    }
    if (!page || DICommandPage::StorageBytes - page->UsedBytes < slot) return nullptr;
    void* place = page->Storage + page->UsedBytes;
    page->UsedBytes += uint32_t(slot);
    return place;
}

DICommandPage* DICommandQueue::AddPage()
{
    // The render thread recycles pages into the free list while the script thread takes them.
    Lock::Locker hold(&QueueLock);
    DICommandPage* page;
    if (!FreePages.IsEmptyHead()) {
        page = FreePages.Prev->Self();
        page->Unlink();
        --FreePageCount;
    } else {
        MemoryHeap* heap = GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr;
        const AllocLabel label(2);
        void* block = heap ? heap->Alloc(sizeof(DICommandPage), &label) : nullptr;
        if (!block) return nullptr;
        page = new (block) DICommandPage();
    }
    page->UsedBytes = 0;
    ++PageCount;
    PushFront(PendingPages, page);
    return page;
}

bool DICommandQueue::IsEmpty() const
{
    return ReadyPages.IsEmptyHead() && CapturedPages.IsEmptyHead() && PendingPages.IsEmptyHead();
}

void DICommandQueue::ExecuteAndWait()
{
    if (!pExecutor) return;
    AddRef();
    pExecutor->AddRef();
    RenderInterfaces ri;
    if (pRenderCommandQueue) pRenderCommandQueue->GetRenderInterfaces(&ri);
    ExecuteCommand* executor = pExecutor;
    executor->AddRef(); // kept until the wait is over
    // Without a render thread to hand the work to, or on that thread itself, waiting for it would
    // never end: run here.
    if (!pRenderCommandQueue || (ri.RenderThreadId && ri.RenderThreadId == GetCurrentThreadId())) {
        executor->Execute(nullptr);
    } else {
        pRenderCommandQueue->PushThreadCommand(executor);
        executor->Done.Wait();
    }
    executor->Done.ResetEvent();
    executor->Release();
}

void DICommandQueue::EndExecution()
{
    Mutex::Locker hold(&ListMutex);
    pExecutingList = nullptr;
    ExecutionDone.NotifyAll();
}

void DICommandQueue::CaptureCommands()
{
    Mutex::Locker hold(&ListMutex);
    while (pExecutingList) ExecutionDone.Wait(&ListMutex);
    Lock::Locker inner(&QueueLock);
    SpliceToFront(PendingPages, CapturedPages);
}

void DICommandQueue::OnNextCapture(ContextImpl::RenderNotify* renderNotify)
{
    AddRef();
    PublishCpuModifiedImages();
    if (!pRenderCommandQueue && renderNotify) pRenderCommandQueue = renderNotify->GetCommandQueue();
    DICommandContext context;
    GetContextFor(&context);
    ListNode<DICommandPage> local;
    local.InitHead();
    {
        Mutex::Locker hold(&ListMutex);
        Lock::Locker inner(&QueueLock);
        SpliceToFront(CapturedPages, ReadyPages);
        SpliceToFront(ReadyPages, local);
        pExecutingList = &local;
    }
    RunCommandList(local, context);
    EndExecution();
    Release();
}

void DICommandQueue::DiscardCommands()
{
    ListNode<DICommandPage> local;
    local.InitHead();
    {
        Mutex::Locker hold(&ListMutex);
        SpliceToFront(ReadyPages, local);
        SpliceToFront(CapturedPages, local);
        SpliceToFront(PendingPages, local);
    }
    while (!local.IsEmptyHead()) {
        DICommandPage* page = local.Prev->Self();
        page->Unlink();
        for (uint32_t at = 0; at < page->UsedBytes;) {
            auto* command = reinterpret_cast<DICommand*>(page->Storage + at);
            const size_t slot = SlotSize(command->GetSize());
            command->~DICommand();
            at += uint32_t(slot);
        }
        FreePage(page);
    }
}

void DICommandQueue::FreePage(DICommandPage* page)
{
    Lock::Locker hold(&QueueLock);
    if (PageCount) --PageCount;
    GlobalHeap->Free(page);
}

void DICommandQueue::RecyclePage(DICommandPage* page)
{
    Lock::Locker hold(&QueueLock);
    if (FreePageCount < MaxFreePages) {
        page->UsedBytes = 0;
        PushFront(FreePages, page);
        ++FreePageCount;
        if (PageCount) --PageCount;
    } else {
        FreePage(page);
    }
}

void DICommandQueue::RunCommandList(ListNode<DICommandPage>& list, const DICommandContext& interfaces)
{
    HAL* hal = interfaces.Hal;
    bool halPrepared = false, frameWasOpen = true, sceneWasOpen = false, markerBegun = false;
    auto prepareHal = [&] {
        if (halPrepared || !hal) return;
        if (hal->GetState() & HAL::HS_InScene) {
            sceneWasOpen = true;
            hal->EndScene();
        }
        if (!(hal->GetState() & HAL::HS_InFrame)) {
            hal->BeginFrame();
            frameWasOpen = false;
        }
        halPrepared = true;
    };
    auto beginMarker = [&] {
        if (hal) hal->GetEvent(14).Begin(String(MarkerName));
        markerBegun = true;
    };
    auto endMarker = [&] {
        if (hal && markerBegun) hal->GetEvent(14).End();
        markerBegun = false;
    };
    auto bind = [&](DrawableImage* d, int32_t viewportFlags) {
        prepareHal();
        if (!hal) return;
        const RectF rect{0, 0, float(d->Width), float(d->Height)};
        hal->PushRenderTarget(rect, d->GetRenderTarget(), 3);
        hal->BeginScene();
        Viewport vp;
        vp.BufferWidth = int32_t(d->Width);
        vp.BufferHeight = int32_t(d->Height);
        vp.Left = int32_t(rect.x1);
        vp.Top = int32_t(rect.y1);
        vp.Width = int32_t(rect.x2) - int32_t(rect.x1);
        vp.Height = int32_t(rect.y2) - int32_t(rect.y1);
        vp.Flags = viewportFlags;
        hal->ResumeOutput(0, vp);
    };
    auto finish = [&](DrawableImage* b) {
        if (!hal) return;
        hal->SuspendOutput();
        hal->EndScene();
        PublishCpuModifiedImages();
        hal->PopRenderTarget(2);
        if (RenderSync* sync = hal->GetRenderSync())
            if (FenceHandle* fence = sync->InsertFence()) {
                fence->AddRef();
                b->SetGpuFence(fence);
            }
    };

    while (!list.IsEmptyHead()) {
        DICommandPage* page = list.Prev->Self();
        page->Unlink();
        if (!markerBegun) beginMarker();
        DrawableImage* current = nullptr;
        bool bound = false;
        for (uint32_t at = 0; at < page->UsedBytes;) {
            auto* command = reinterpret_cast<DICommand*>(page->Storage + at);
            at += uint32_t(SlotSize(command->GetSize()));
            DrawableImage* d = command->GetImage();
            if (!d) {
                command->~DICommand();
                continue;
            }
            d->AddRef();
            const uint32_t f = command->GetFlags();
            bool needsTarget;
            if (d == current && bound) needsTarget = (f & DIFlag_GPUModifies) != 0;
            else
                needsTarget = ((f & DIFlag_GPUCapable) || !(f & DIFlag_CPUCapable)) && !(f & DIFlag_GPUKeepsContents);
            if (needsTarget && !d->GetRenderTarget()) {
                prepareHal();
                if (!d->PrepareGpuTarget() || (hal && !d->GetRenderTarget())) {
                    command->~DICommand();
                    d->Release();
                    continue;
                }
            }
            if ((!current || !bound) && needsTarget) {
                if (current != d) {
                    if (current) current->Release();
                    d->AddRef();
                    current = d;
                }
                bind(d, 1);
                bound = true;
            } else if (d != current) {
                if (bound) {
                    finish(current);
                    bound = false;
                }
                if (current) current->Release();
                d->AddRef();
                current = d;
                endMarker();
                beginMarker();
                if (needsTarget) {
                    bind(d, 0);
                    bound = true;
                }
            }
            command->ExecuteOnRenderThread(interfaces);
            command->~DICommand();
            d->Release();
        }
        if (bound) finish(current);
        endMarker();
        RecyclePage(page);
        if (current) current->Release();
    }
    if (halPrepared) {
        if (!frameWasOpen) hal->EndFrame();
        if (sceneWasOpen) hal->BeginScene();
    }
    PublishCpuModifiedImages();
    PublishGpuModifiedImages();
}

void DICommandQueue::PublishCpuModifiedImages()
{
    // An image whose list reference is its last may take the queue with it: hold the queue.
    AddRef();
    DrawableImage* image;
    {
        Lock::Locker hold(&QueueLock);
        image = pCpuModifiedHead;
        pCpuModifiedHead = nullptr;
    }
    while (image) {
        DrawableImage* next;
        {
            Lock::Locker hold(&QueueLock);
            image->PublishCpuChanges();
            next = image->pNextCpuModified;
            image->pNextCpuModified = nullptr;
            image->StateFlags &= ~uint32_t(DIState_InCpuModifiedList);
        }
        image->Release();
        image = next;
    }
    Release();
}

void DICommandQueue::PublishGpuModifiedImages()
{
    // An image whose list reference is its last may take the queue with it: hold the queue.
    AddRef();
    DrawableImage* image;
    {
        Lock::Locker hold(&QueueLock);
        image = pGpuModifiedHead;
        pGpuModifiedHead = nullptr;
    }
    while (image) {
        DrawableImage* next;
        {
            Lock::Locker hold(&QueueLock);
            image->PublishGpuChanges();
            next = image->pNextGpuModified;
            image->pNextGpuModified = nullptr;
            image->StateFlags &= ~uint32_t(DIState_InGpuModifiedList);
        }
        image->Release();
        image = next;
    }
    Release();
}

} // namespace Vantorium::Render
