// ContextImpl: the render context of one movie (or drawable image). The player thread creates,
// changes and destroys render-tree nodes (entries) in it and captures it once per frame; the render
// thread takes the newest capture and learns which nodes changed and which were destroyed. Node
// data is copied only on its first change in a frame (GetWritableData); old copies live in the
// snapshot of their frame until the render thread has moved past it.
//
// Snapshot roles: current (recorded by the player), captured (published, not yet taken), displayed
// (read by the render thread), retired (freed by the next capture). Entries live 72 to a 4 KB page;
// every page has one table per snapshot mapping its entries to the data version that snapshot sees.
#pragma once

#include "ui/kernel/Lock.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium {
class Event;
class LinearHeap;
} // namespace Vantorium

namespace Vantorium::Render {

class RTHandle;
struct RTHandleData;
class ContextImpl;

// A context's membership in its render notify's list.
struct ContextLink : public ListNode<ContextLink> {
    ContextImpl* pContext = nullptr;
};

class ContextImpl {
public:
    class EntryData;
    class Entry;
    class RenderNotify;
    class ContextCaptureNotify;
    class ContextLock;
    struct ChangeRecord;
    struct ChangeChunk;
    struct EntryPage;
    struct PageTable;
    struct Snapshot;

    static constexpr unsigned EntriesPerPage = 72;
    static constexpr uint32_t Change_Created = 0x80000000u;
    // The cache node value of an entry whose destruction was reported to the render thread.
    static constexpr uintptr_t CacheNode_Reported = 2989;

    explicit ContextImpl(MemoryHeap* heap);
    ~ContextImpl();
    ContextImpl(const ContextImpl&) = delete;
    ContextImpl& operator=(const ContextImpl&) = delete;

    // A new entry holding data allocated by the caller from this context's heap; null (the data
    // destroyed and freed) for null data or when no entry can be had.
    Entry* CreateEntry(EntryData* data);
    // Publishes the frame. False after shut-down, and when the next frame's snapshot or tables
    // cannot be had (the frame then stays current and nothing is published).
    bool Capture();
    bool HasChanges() const;
    void ForceUpdateImages();
    // Render thread: takes the captured snapshot; mode 1 is a renderer's call. False after
    // shut-down.
    bool NextCapture(RenderNotify* notify, unsigned mode = 1) { return NextCaptureImpl(notify, mode, nullptr); }
    void AddCaptureNotify(ContextCaptureNotify* notify);
    void RemoveCaptureNotify(ContextCaptureNotify* notify);
    void Shutdown(bool wait);
    bool IsShutdownComplete();
    void SetPendingExternalChanges() { PendingExternalChanges = true; }
    // Cleared by a renderer's end of frame.
    void ClearCapturedInRenderFrame() { CapturedInRenderFrame = false; }

    static ContextImpl* GetContext(const Entry* entry);
    MemoryHeap* GetHeap() const { return pHeap; }
    uint64_t GetFrameNumber() const { return FrameNumber; }
    bool IsMultiThreaded() const { return MultiThreaded; }
    ContextLock* GetLock() const { return pLock; }

    // The propagate list of the current frame (bounds recomputed at the next capture).
    void AddToPropagate(Entry* entry);
    void RemoveFromPropagate(Entry* entry);

    // Statistics of the node data classes: every CloneCreate, CopyTo and Destroy counts once.
    struct DataCounters {
        uint64_t Clones = 0, Copies = 0, Destroys = 0;
    };
    static DataCounters& GetDataCounters();

private:
    friend class Entry;
    friend class RTHandle;
    friend struct RTHandleData;
    friend class RenderNotify;

    EntryPage* NewPage();
    void FreePage(EntryPage* page);
    void FreeEntry(Entry* entry);
    ChangeRecord* AddChangeRecord(Snapshot* snap, Entry* entry, uint32_t bits);
    Snapshot* NewSnapshot();
    // Frees a snapshot's tables, heaps and chunks; one snapshot (with a rewound heap and one chunk)
    // and a table per page are kept for the next frames unless freeing for good.
    void DestroySnapshotMemory(Snapshot* snap, bool keepSpare = true);
    PageTable* TakeTable();
    void GiveTable(PageTable* table);
    void FreeRetiredSnapshot();
    void MergeCaptured(Snapshot* p, Snapshot* c);
    void FinishDestroyed(Entry* entry);
    void PropagationPass();
    void PropagationRound();
    static constexpr int kPropagationRounds = 4;
    bool NextCaptureImpl(RenderNotify* notify, unsigned mode, RTHandleData* handle);
    bool ReserveRecords(Snapshot* snap, uint64_t count);
    void RenderSideShutdown();
    void KillHandles();
    void KillHandleOf(Entry* root);
    void DestroyRemainingData();
    LinearHeap* GetCopyHeap(Snapshot* snap);

    MemoryHeap* pHeap;
    uint64_t CreatorThread;
    // The entry table.
    ListNode<EntryPage> Pages;
    Entry* pFreeEntries = nullptr;
    ContextLock* pLock = nullptr;
    ListNode<ContextCaptureNotify> CaptureNotifies;
    RenderNotify* pRenderNotify = nullptr;
    bool MultiThreaded = false;
    bool CapturedInRenderFrame = false;
    bool CaptureCalled = false;
    bool PendingExternalChanges = false;
    bool ShutdownRequested = false;
    Event* pShutdownEvent = nullptr;
    ContextLink RenderNotifyLinks;
    ListNode<RTHandleData> Handles;
    Snapshot* pCurrent = nullptr;
    Snapshot* pCaptured = nullptr;
    Snapshot* pDisplayed = nullptr;
    Snapshot* pRetired = nullptr;
    uint64_t FrameNumber = 1;
    uint64_t CapturedFrame = 0, DisplayedFrame = 0, RetiredFrame = 0, LastFreedFrame = 0;
    PageTable* pSpareTables = nullptr;
    uint64_t SpareTableCount = 0;
    uint64_t PageCount = 0;
    Snapshot* pSpareSnapshot = nullptr;
    Entry* BucketInline[32];
    Entry** pBuckets = BucketInline;
    uint64_t BucketCapacity = 32;
};

} // namespace Vantorium::Render
