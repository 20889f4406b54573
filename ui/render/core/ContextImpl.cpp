#include "ui/render/core/ContextImpl.h"

#include "ui/kernel/Event.h"
#include "ui/kernel/Thread.h"
#include "ui/render/core/ContextEntryData.h"
#include "ui/render/core/ContextInternal.h"
#include "ui/render/core/ContextLock.h"
#include "ui/render/core/RTHandle.h"

#include <cstring>
#include <new>

namespace Vantorium::Render {
namespace {

ContextImpl::Entry* const PropEnd = reinterpret_cast<ContextImpl::Entry*>(uintptr_t(1));
// Deeper than any real tree: a longer parent walk can only be a cycle.
constexpr uint64_t MaxDepth = uint64_t(1) << 20;


} // namespace

ContextImpl::DataCounters& ContextImpl::GetDataCounters()
{
    static DataCounters counters;
    return counters;
}

ContextImpl::ContextImpl(MemoryHeap* heap) : pHeap(heap ? heap : GlobalHeap), CreatorThread(GetCurrentThreadId())
{
    Pages.InitHead();
    CaptureNotifies.InitHead();
    Handles.InitHead();
    RenderNotifyLinks.pContext = this;
    pLock = new (pHeap) ContextLock(this);
    pCurrent = NewSnapshot();
}

ContextImpl* ContextImpl::GetContext(const Entry* entry)
{
    const EntryPage* page = entry->GetPage();
    return page->pSnapshot ? page->pSnapshot->pOwner : nullptr;
}

unsigned ContextImpl::Entry::GetIndex() const { return unsigned(this - GetPage()->Entries); }

uint32_t ContextImpl::Entry::GetChangeBits() const { return pChange ? pChange->ChangeBits : 0; }

ContextImpl::EntryData* ContextImpl::Entry::GetCurrentData() const
{
    return reinterpret_cast<EntryData*>(GetPage()->pCurrentTable->Slots[GetIndex()] & ~uintptr_t(1));
}

ContextImpl::EntryData* ContextImpl::Entry::GetRenderData() const
{
    const PageTable* t = GetPage()->pRenderTable;
    return t ? reinterpret_cast<EntryData*>(t->Slots[GetIndex()] & ~uintptr_t(1)) : nullptr;
}

// ---- snapshots, records, pages ----

ContextImpl::Snapshot* ContextImpl::NewSnapshot()
{
    if (Snapshot* spare = pSpareSnapshot) {
        pSpareSnapshot = nullptr;
        return spare;
    }
    const AllocLabel label(65);
    void* mem = pHeap ? pHeap->Alloc(sizeof(Snapshot), &label) : nullptr;
    if (!mem) return nullptr;
    auto* snap = new (mem) Snapshot();
    snap->pOwner = this;
    snap->Tables.InitHead();
    return snap;
}

ContextImpl::PageTable* ContextImpl::TakeTable()
{
    if (PageTable* t = pSpareTables) {
        pSpareTables = reinterpret_cast<PageTable*>(t->Next);
        --SpareTableCount;
        return t;
    }
    const AllocLabel label(65);
    return static_cast<PageTable*>(pHeap->Alloc(sizeof(PageTable), &label));
}

void ContextImpl::GiveTable(PageTable* t)
{
    // Enough spares for the retired frame's tables and the next capture of every page; beyond
    // that the heap gets them back.
    if (SpareTableCount > 2 * PageCount + 4) {
        pHeap->Free(t);
        return;
    }
    t->Next = reinterpret_cast<ListNode<PageTable>*>(pSpareTables);
    pSpareTables = t;
    ++SpareTableCount;
}

LinearHeap* ContextImpl::GetCopyHeap(Snapshot* snap)
{
    if (snap->pLastHeap) return &snap->pLastHeap->Heap;
    const AllocLabel label(65);
    void* mem = pHeap->Alloc(sizeof(Snapshot::HeapNode), &label);
    if (!mem) return nullptr;
    auto* node = new (mem) Snapshot::HeapNode{LinearHeap(pHeap, 8192), nullptr};
    snap->pFirstHeap = snap->pLastHeap = node;
    return &node->Heap;
}

bool ContextImpl::ReserveRecords(Snapshot* snap, uint64_t count)
{
    uint64_t room = 0;
    for (ChangeRecord* r = snap->pFreeRecords; r && room < count; r = reinterpret_cast<ChangeRecord*>(r->pEntry)) ++room;
    // The chunk being filled, then the empty chunks kept after it.
    ChangeChunk* tail = snap->pLastChunk;
    if (tail) {
        room += 63 - tail->Count;
        for (; tail->pNext; tail = tail->pNext) room += 63;
    }
    while (room < count) {
        const AllocLabel label(65);
        auto* chunk = static_cast<ChangeChunk*>(GlobalHeap->AllocInOwnerHeap(snap, sizeof(ChangeChunk), &label));
        if (!chunk) return false;
        chunk->pNext = nullptr;
        chunk->Count = 0;
        if (tail) tail->pNext = chunk;
        else snap->pFirstChunk = snap->pLastChunk = chunk;
        tail = chunk;
        room += 63;
    }
    return true;
}

ContextImpl::ChangeRecord* ContextImpl::AddChangeRecord(Snapshot* snap, Entry* entry, uint32_t bits)
{
    ChangeRecord* r = snap->pFreeRecords;
    if (r) {
        snap->pFreeRecords = reinterpret_cast<ChangeRecord*>(r->pEntry);
    } else {
        if (snap->pLastChunk && snap->pLastChunk->Count == 63 && snap->pLastChunk->pNext) {
            snap->pLastChunk = snap->pLastChunk->pNext; // an empty chunk kept from an earlier frame
        } else if (!snap->pLastChunk || snap->pLastChunk->Count == 63) {
            const AllocLabel label(65);
            auto* chunk = static_cast<ChangeChunk*>(GlobalHeap->AllocInOwnerHeap(snap, sizeof(ChangeChunk), &label));
            if (!chunk) return nullptr;
            chunk->pNext = nullptr;
            chunk->Count = 0;
            if (snap->pLastChunk) snap->pLastChunk->pNext = chunk;
            else snap->pFirstChunk = chunk;
            snap->pLastChunk = chunk;
        }
        r = &snap->pLastChunk->Records[snap->pLastChunk->Count++];
    }
    r->pEntry = entry;
    r->ChangeBits = bits;
    r->FreeListed = 0;
    return r;
}

namespace {

void VoidRecord(ContextImpl::Snapshot* snap, ContextImpl::ChangeRecord* r)
{
    r->pEntry = reinterpret_cast<ContextImpl::Entry*>(snap->pFreeRecords);
    r->ChangeBits = 0;
    r->FreeListed = 1;
    snap->pFreeRecords = r;
}

} // namespace

ContextImpl::EntryPage* ContextImpl::NewPage()
{
    const AllocLabel label(65);
    void* mem = pHeap->Alloc(4096, 4096, &label);
    if (!mem) return nullptr;
    std::memset(mem, 0, 4096);
    void* tmem = TakeTable();
    if (!tmem) {
        pHeap->Free(mem);
        return nullptr;
    }
    auto* page = static_cast<EntryPage*>(mem);
    auto* table = static_cast<PageTable*>(tmem);
    std::memset(table, 0, sizeof(PageTable));
    table->pPage = page;
    table->pSnapshot = pCurrent;
    ContextLock::Locker guard(pLock);
    page->pSnapshot = pCurrent;
    page->pCurrentTable = table;
    Pages.PushBack(page);
    ++PageCount;
    // Entries are taken in address order: push them from the last.
    for (unsigned i = EntriesPerPage; i-- > 0;) {
        Entry* e = &page->Entries[i];
        e->pListPrev = nullptr;
        e->pListNext = pFreeEntries;
        if (pFreeEntries) pFreeEntries->pListPrev = e;
        pFreeEntries = e;
    }
    return page;
}

void ContextImpl::FreeEntry(Entry* e)
{
    EntryPage* page = e->GetPage();
    e->NativeData = 0;
    e->pCacheNode = nullptr;
    e->pParent = nullptr;
    e->pPropNext = e->pPropPrev = nullptr;
    e->pListPrev = nullptr;
    e->pListNext = pFreeEntries;
    if (pFreeEntries) pFreeEntries->pListPrev = e;
    pFreeEntries = e;
    page->pCurrentTable->Slots[e->GetIndex()] = 0;
    if (--page->LiveCount == 0) FreePage(page);
}

void ContextImpl::FreePage(EntryPage* page)
{
    ContextLock::Locker guard(pLock);
    page->Unlink();
    --PageCount;
    for (Entry& e : page->Entries) {
        if (e.pListPrev) e.pListPrev->pListNext = e.pListNext;
        else pFreeEntries = e.pListNext;
        if (e.pListNext) e.pListNext->pListPrev = e.pListPrev;
    }
    PageTable* current = page->pCurrentTable;
    for (PageTable* t = current; t; t = t->pOlder) t->pPage = nullptr;
    for (PageTable* t = current ? current->pNewer : nullptr; t; t = t->pNewer) t->pPage = nullptr;
    if (current) {
        if (current->Prev) current->Unlink();
        if (current->pOlder) current->pOlder->pNewer = current->pNewer;
        if (current->pNewer) current->pNewer->pOlder = current->pOlder;
        GiveTable(current);
    }
    pHeap->Free(page);
}

void ContextImpl::DestroySnapshotMemory(Snapshot* snap, bool keepSpare)
{
    // Every table of the list goes: walk it once and empty the head afterwards.
    for (ListNode<PageTable>* n = snap->Tables.Next; n != &snap->Tables;) {
        PageTable* t = n->Self();
        n = n->Next;
        t->Prev = t->Next = nullptr;
        if (t->pOlder) t->pOlder->pNewer = t->pNewer;
        if (t->pNewer) t->pNewer->pOlder = t->pOlder;
        if (t->pPage) {
            if (t->pPage->pRenderTable == t) t->pPage->pRenderTable = nullptr;
            if (t->pPage->pCurrentTable == t) t->pPage->pCurrentTable = t->pNewer;
        }
        if (keepSpare) GiveTable(t);
        else pHeap->Free(t);
    }
    snap->Tables.InitHead();
    keepSpare = keepSpare && !pSpareSnapshot;
    // A spare keeps its first heap, rewound, unless that heap grew large in a busy frame.
    Snapshot::HeapNode* kept = nullptr;
    for (Snapshot::HeapNode* h = snap->pFirstHeap; h;) {
        Snapshot::HeapNode* next = h->pNext;
        if (keepSpare && !kept && h->Heap.GetFootprint() <= 65536) {
            h->Heap.Rewind();
            h->pNext = nullptr;
            kept = h;
        } else {
            h->Heap.ClearAndRelease();
            h->~HeapNode();
            pHeap->Free(h);
        }
        h = next;
    }
    // And up to 16 change chunks, emptied.
    ChangeChunk* keptFirst = nullptr;
    ChangeChunk* keptLast = nullptr;
    unsigned keptChunks = 0;
    for (ChangeChunk* c = snap->pFirstChunk; c;) {
        ChangeChunk* next = c->pNext;
        if (keepSpare && keptChunks < 16) {
            c->pNext = nullptr;
            c->Count = 0;
            if (keptLast) keptLast->pNext = c;
            else keptFirst = c;
            keptLast = c;
            ++keptChunks;
        } else {
            GlobalHeap->Free(c);
        }
        c = next;
    }
    if (keepSpare) {
        snap->pFirstChunk = keptFirst;
        snap->pLastChunk = keptFirst;
        snap->pFreeRecords = nullptr;
        snap->pPropagate = nullptr;
        snap->pDestroyedHead = snap->pDestroyedTail = nullptr;
        snap->ForceUpdateImages = false;
        snap->pFirstHeap = snap->pLastHeap = kept;
        pSpareSnapshot = snap;
        return;
    }
    snap->~Snapshot();
    pHeap->Free(snap);
}

// ---- entries ----

ContextImpl::Entry* ContextImpl::CreateEntry(EntryData* data)
{
    if (!data) return nullptr;
    Entry* e = pFreeEntries;
    if (!e && !ShutdownRequested) {
        if (NewPage()) e = pFreeEntries;
    }
    ChangeRecord* r = e && pCurrent ? AddChangeRecord(pCurrent, e, Change_Created) : nullptr;
    if (!r) {
        data->Destroy();
        pHeap->Free(data);
        return nullptr;
    }
    pFreeEntries = e->pListNext;
    if (pFreeEntries) pFreeEntries->pListPrev = nullptr;
    EntryPage* page = e->GetPage();
    ++page->LiveCount;
    page->pCurrentTable->Slots[e->GetIndex()] = reinterpret_cast<uintptr_t>(data);
    e->pChange = r;
    e->RefCount = 1;
    e->NativeData = reinterpret_cast<uintptr_t>(data);
    e->pCacheNode = nullptr;
    e->pParent = nullptr;
    e->pPropNext = e->pPropPrev = nullptr;
    AddToPropagate(e);
    return e;
}

ContextImpl::EntryData* ContextImpl::Entry::GetWritableData(uint32_t bits)
{
    EntryPage* page = GetPage();
    PageTable* table = page->pCurrentTable;
    const unsigned i = GetIndex();
    if (pChange) {
        pChange->ChangeBits |= bits;
        return reinterpret_cast<EntryData*>(table->Slots[i] & ~uintptr_t(1));
    }
    ContextImpl* ctx = page->pSnapshot->pOwner;
    Snapshot* snap = page->pSnapshot;
    LinearHeap* heap = ctx->GetCopyHeap(snap);
    if (!heap) return nullptr;
    const auto* current = reinterpret_cast<const EntryData*>(table->Slots[i] & ~uintptr_t(1));
    EntryData* copy = current->CloneCreate(heap);
    if (!copy) return nullptr;
    ChangeRecord* r = ctx->AddChangeRecord(snap, this, bits);
    if (!r) {
        copy->Destroy();
        return nullptr;
    }
    table->Slots[i] = reinterpret_cast<uintptr_t>(copy);
    pChange = r;
    return copy;
}

void ContextImpl::Entry::Destroy()
{
    EntryPage* page = GetPage();
    ContextImpl* ctx = page->pSnapshot->pOwner;
    const unsigned i = GetIndex();
    EntryData* data = reinterpret_cast<EntryData*>(page->pCurrentTable->Slots[i] & ~uintptr_t(1));
    data->ReleaseNodes();
    ctx->RemoveFromPropagate(this);
    Snapshot* snap = ctx->pCurrent;
    auto appendDestroyed = [&] {
        pListNext = nullptr;
        pListPrev = nullptr;
        if (snap->pDestroyedTail) snap->pDestroyedTail->pListNext = this;
        else snap->pDestroyedHead = this;
        snap->pDestroyedTail = this;
    };
    if (!pChange) {
        page->pCurrentTable->Slots[i] |= 1;
        appendDestroyed();
        return;
    }
    ChangeRecord* r = pChange;
    data->Destroy();
    if (r->ChangeBits & Change_Created) {
        if (HasHandle()) {
            ContextLock::Locker guard(ctx->pLock);
            ctx->KillHandleOf(this);
        }
        ctx->pHeap->Free(GetNativeData());
        VoidRecord(snap, r);
        pChange = nullptr;
        ctx->FreeEntry(this);
        return;
    }
    // The frame's copy is gone; the slot keeps the entry's own data until the entry is finished.
    page->pCurrentTable->Slots[i] = (NativeData & ~uintptr_t(1)) | 1;
    VoidRecord(snap, r);
    pChange = nullptr;
    appendDestroyed();
}

void ContextImpl::FinishDestroyed(Entry* e)
{
    EntryData* native = e->GetNativeData();
    if (native) {
        native->Destroy();
        pHeap->Free(native);
    }
    e->NativeData = 0;
    FreeEntry(e);
}

// ---- propagation ----

void ContextImpl::AddToPropagate(Entry* e)
{
    if (e->pPropNext || !pCurrent) return;
    Entry* head = pCurrent->pPropagate;
    e->pPropNext = head ? head : PropEnd;
    e->pPropPrev = nullptr;
    if (head) head->pPropPrev = e;
    pCurrent->pPropagate = e;
}

void ContextImpl::RemoveFromPropagate(Entry* e)
{
    if (!e->pPropNext || !pCurrent) return;
    Entry* next = e->pPropNext == PropEnd ? nullptr : e->pPropNext;
    if (e->pPropPrev) e->pPropPrev->pPropNext = e->pPropNext;
    else if (pCurrent->pPropagate == e) pCurrent->pPropagate = next;
    if (next) next->pPropPrev = e->pPropPrev;
    e->pPropNext = e->pPropPrev = nullptr;
}

void ContextImpl::PropagationPass()
{
    // A node's PropagateUp may queue nodes again (a text node whose reflow makes its field refresh
    // queues itself): those go through in further rounds, so that no node stays marked as queued
    // on a list that is never walked, which would keep it from being queued ever again.
    for (int round = 0; round < kPropagationRounds && pCurrent && pCurrent->pPropagate; ++round) PropagationRound();
}

void ContextImpl::PropagationRound()
{
    if (!pCurrent || !pCurrent->pPropagate) return;
    uint64_t maxDepth = 0;
    bool any = false;
    auto push = [&](Entry* e, uint64_t depth) {
        if (depth >= BucketCapacity) {
            const uint64_t capacity = (depth / 32 + 1) * 32;
            const AllocLabel label(65);
            auto* grown = static_cast<Entry**>(pHeap->Alloc(capacity * sizeof(Entry*), &label));
            if (grown) {
                std::memset(grown, 0, capacity * sizeof(Entry*));
                std::memcpy(grown, pBuckets, BucketCapacity * sizeof(Entry*));
                if (pBuckets != BucketInline) pHeap->Free(pBuckets);
                pBuckets = grown;
                BucketCapacity = capacity;
            } else {
                depth = BucketCapacity - 1; // bounds stay right, only the order suffers
            }
        }
        if (!any || depth > maxDepth) maxDepth = depth;
        any = true;
        e->pPropPrev = nullptr;
        e->pPropNext = pBuckets[depth] ? pBuckets[depth] : PropEnd;
        pBuckets[depth] = e;
    };
    for (uint64_t d = 0; d < BucketCapacity; ++d) pBuckets[d] = nullptr;
    Entry* e = pCurrent->pPropagate;
    pCurrent->pPropagate = nullptr;
    while (e) {
        Entry* next = e->pPropNext == PropEnd ? nullptr : e->pPropNext;
        uint64_t depth = 0;
        for (Entry* p = e->pParent; p && depth < MaxDepth; p = p->pParent) ++depth;
        push(e, depth);
        e = next;
    }
    for (uint64_t d = maxDepth + 1; d-- > 0;) {
        while (Entry* x = pBuckets[d]) {
            pBuckets[d] = x->pPropNext == PropEnd ? nullptr : x->pPropNext;
            x->pPropNext = x->pPropPrev = nullptr;
            const bool up = x->GetCurrentData()->PropagateUp(x);
            Entry* parent = x->pParent;
            if (up && parent && !parent->pPropNext && d > 0) push(parent, d - 1);
        }
    }
}

// ---- capture ----

void ContextImpl::FreeRetiredSnapshot()
{
    Snapshot* r = pRetired;
    if (!r) return;
    r->ForEachRecord([&](ChangeRecord& rec) {
        if (rec.ChangeBits & Change_Created) return;
        Entry* e = rec.pEntry;
        EntryPage* page = e->GetPage();
        const unsigned i = e->GetIndex();
        // The retired table is normally the one just older than the render thread's.
        PageTable* table = page->pRenderTable ? page->pRenderTable->pOlder : nullptr;
        if (!table || table->pSnapshot != r) table = r->TableOf(page);
        if (!table) return;
        EntryData* copy = reinterpret_cast<EntryData*>(table->Slots[i] & ~uintptr_t(1));
        const uintptr_t native = e->NativeData & ~uintptr_t(1);
        PageTable* current = page->pCurrentTable;
        if ((current->Slots[i] & ~uintptr_t(1)) == reinterpret_cast<uintptr_t>(copy))
            current->Slots[i] = native | (current->Slots[i] & 1);
        if (reinterpret_cast<uintptr_t>(copy) != native) copy->Destroy();
    });
    for (Entry* e = r->pDestroyedHead; e;) {
        Entry* next = e->pListNext;
        FinishDestroyed(e);
        e = next;
    }
    r->pDestroyedHead = r->pDestroyedTail = nullptr;
    pRetired = nullptr;
    LastFreedFrame = RetiredFrame;
    RetiredFrame = 0;
    DestroySnapshotMemory(r);
}

void ContextImpl::MergeCaptured(Snapshot* p, Snapshot* c)
{
    p->ForEachRecord([&](ChangeRecord& rec) {
        Entry* e = rec.pEntry;
        EntryPage* page = e->GetPage();
        const unsigned i = e->GetIndex();
        PageTable* ct = page->pCurrentTable;
        PageTable* pt = p->TableOf(page);
        if (!pt) return;
        const uintptr_t cs = ct->Slots[i], ps = pt->Slots[i];
        if (cs == ps) {
            AddChangeRecord(c, e, rec.ChangeBits); // room was reserved before
            return;
        }
        if (!(rec.ChangeBits & Change_Created)) {
            auto* copy = reinterpret_cast<EntryData*>(ps & ~uintptr_t(1));
            if ((cs & ~uintptr_t(1)) == (ps & ~uintptr_t(1))) {
                copy->CopyTo(e->GetNativeData());
                ct->Slots[i] = (e->NativeData & ~uintptr_t(1)) | 1;
            }
            copy->Destroy();
        }
        if (e->pChange && !(ct->Slots[i] & 1)) e->pChange->ChangeBits |= rec.ChangeBits & ~Change_Created;
    });
    if (p->pDestroyedHead) {
        p->pDestroyedTail->pListNext = c->pDestroyedHead;
        if (!c->pDestroyedTail) c->pDestroyedTail = p->pDestroyedTail;
        c->pDestroyedHead = p->pDestroyedHead;
        p->pDestroyedHead = p->pDestroyedTail = nullptr;
    }
    if (p->pFirstHeap) {
        // Before the current frame's heaps, so its last heap stays the one copies come from.
        Snapshot::HeapNode* last = p->pLastHeap;
        last->pNext = c->pFirstHeap;
        if (!c->pLastHeap) c->pLastHeap = last;
        c->pFirstHeap = p->pFirstHeap;
        p->pFirstHeap = p->pLastHeap = nullptr;
    }
    if (p->ForceUpdateImages) c->ForceUpdateImages = true;
}

bool ContextImpl::Capture()
{
    if (ShutdownRequested || !pCurrent) return false;
    PropagationPass();
    if (ShutdownRequested) return false;
    ContextLock::Locker guard(pLock);

    // Everything the publication needs is had first: when any of it cannot be, the frame stays
    // current and nothing is published.
    Snapshot* next = NewSnapshot();
    if (!next) return false;
    // One spare table per page; only the shortfall is allocated.
    while (SpareTableCount < PageCount) {
        const AllocLabel label(65);
        auto* t = static_cast<PageTable*>(pHeap->Alloc(sizeof(PageTable), &label));
        if (!t) {
            DestroySnapshotMemory(next);
            return false;
        }
        t->Next = reinterpret_cast<ListNode<PageTable>*>(pSpareTables);
        pSpareTables = t;
        ++SpareTableCount;
    }
    if (pCaptured) {
        uint64_t records = 0;
        pCaptured->ForEachRecord([&](ChangeRecord&) { ++records; });
        if (!ReserveRecords(pCurrent, records)) {
            DestroySnapshotMemory(next);
            return false;
        }
    }

    FreeRetiredSnapshot();
    for (ListNode<EntryPage>* n = Pages.Next; n != &Pages; n = n->Next) {
        PageTable* t = n->Self()->pCurrentTable;
        if (!t->Prev) pCurrent->Tables.PushBack(t);
    }
    if (pCaptured) {
        Snapshot* p = pCaptured;
        MergeCaptured(p, pCurrent);
        pCaptured = nullptr;
        CapturedFrame = 0;
        DestroySnapshotMemory(p);
    }
    pCaptured = pCurrent;
    CapturedFrame = FrameNumber;
    pCaptured->ForEachRecord([](ChangeRecord& rec) { rec.pEntry->pChange = nullptr; });

    // Nodes still queued after the last round propagate with the next frame.
    next->pPropagate = pCurrent->pPropagate;
    pCurrent->pPropagate = nullptr;
    pCurrent = next;
    for (ListNode<EntryPage>* n = Pages.Next; n != &Pages; n = n->Next) {
        EntryPage* page = n->Self();
        PageTable* t = TakeTable(); // reserved above: never null
        PageTable* old = page->pCurrentTable;
        std::memcpy(t->Slots, old->Slots, sizeof t->Slots);
        t->pPage = page;
        t->pOlder = old;
        t->pNewer = nullptr;
        t->pSnapshot = next;
        t->Prev = t->Next = nullptr;
        old->pNewer = t;
        page->pCurrentTable = t;
        page->pSnapshot = next;
    }
    ++FrameNumber;

    if (pDisplayed) {
        pDisplayed->ForEachRecord([&](ChangeRecord& rec) {
            if (rec.ChangeBits & Change_Created) return;
            Entry* e = rec.pEntry;
            EntryPage* page = e->GetPage();
            PageTable* rt = page->pRenderTable;
            PageTable* nt = rt ? rt->pNewer : nullptr;
            if (!nt) return;
            const unsigned i = e->GetIndex();
            const uintptr_t data = rt->Slots[i] & ~uintptr_t(1);
            const uintptr_t native = e->NativeData & ~uintptr_t(1);
            if ((nt->Slots[i] & ~uintptr_t(1)) != data || data == native || !native) return;
            reinterpret_cast<EntryData*>(data)->CopyTo(reinterpret_cast<EntryData*>(native));
            nt->Slots[i] = native | (nt->Slots[i] & 1);
        });
    }
    CaptureCalled = true;
    for (ListNode<ContextCaptureNotify>* n = CaptureNotifies.Next; n != &CaptureNotifies; n = n->Next)
        n->Self()->OnCapture();
    return true;
}

bool ContextImpl::HasChanges() const
{
    if (PendingExternalChanges) return true;
    if (!pCurrent) return false;
    if (pCurrent->pDestroyedHead) return true;
    for (ChangeChunk* c = pCurrent->pFirstChunk; c; c = c->pNext)
        for (uint32_t i = 0; i < c->Count; ++i)
            if (c->Records[i].pEntry && !c->Records[i].FreeListed) return true;
    return false;
}

void ContextImpl::ForceUpdateImages()
{
    if (pCurrent) pCurrent->ForceUpdateImages = true;
}

// ---- render thread ----

bool ContextImpl::NextCaptureImpl(RenderNotify* notify, unsigned mode, RTHandleData* handle)
{
    Snapshot* taken = nullptr;
    {
        ContextLock::Locker guard(pLock);
        const bool renderer = handle || mode == 1;
        if (!(CapturedInRenderFrame && renderer)) {
            if (ShutdownRequested) {
                KillHandles();
                RenderSideShutdown();
                if (handle) pLock->pContext = nullptr;
                return false;
            }
            if (GetCurrentThreadId() != CreatorThread) MultiThreaded = true;
            if (notify && renderer) CapturedInRenderFrame = true;
            if (pCaptured) {
                for (ListNode<PageTable>* n = pCaptured->Tables.Next; n != &pCaptured->Tables; n = n->Next)
                    if (n->Self()->pPage) n->Self()->pPage->pRenderTable = n->Self();
                pRetired = pDisplayed;
                RetiredFrame = DisplayedFrame;
                pDisplayed = pCaptured;
                DisplayedFrame = CapturedFrame;
                pCaptured = nullptr;
                CapturedFrame = 0;
                if (notify) notify->NewCapture(this, true);
                for (ListNode<ContextCaptureNotify>* n = CaptureNotifies.Next; n != &CaptureNotifies; n = n->Next)
                    n->Self()->OnNextCapture(notify);
                PendingExternalChanges = false;
                taken = pDisplayed;
            } else if (notify) {
                notify->NewCapture(this, false);
            }
        }
        if (handle && handle->HandleState == RTHandle::State_Created) handle->HandleState = RTHandle::State_Valid;
    }
    if (taken && notify) {
        notify->EntryChanges(this, taken->pFirstChunk, taken->ForceUpdateImages);
        taken->ForceUpdateImages = false;
        bool anyHandle = false;
        for (Entry* e = taken->pDestroyedHead; e; e = e->pListNext) {
            notify->EntryDestroy(e);
            e->pCacheNode = reinterpret_cast<void*>(CacheNode_Reported);
            anyHandle |= e->HasHandle();
        }
        if (anyHandle) {
            ContextLock::Locker guard(pLock);
            for (Entry* e = taken->pDestroyedHead; e; e = e->pListNext)
                if (e->HasHandle()) KillHandleOf(e);
        }
    }
    return handle ? handle->HandleState == RTHandle::State_Valid : true;
}

void ContextImpl::KillHandleOf(Entry* root)
{
    for (ListNode<RTHandleData>* n = Handles.Next; n != &Handles;) {
        ListNode<RTHandleData>* next = n->Next;
        RTHandleData* h = n->Self();
        if (h->pRoot == root) {
            h->HandleState = RTHandle::State_Dead;
            h->Unlink();
        }
        n = next;
    }
    root->SetHandleBit(false);
}

void ContextImpl::KillHandles()
{
    while (!Handles.IsEmptyHead()) {
        RTHandleData* h = Handles.Next->Self();
        h->HandleState = RTHandle::State_Dead;
        if (h->pRoot) h->pRoot->SetHandleBit(false);
        h->Unlink();
    }
}

void ContextImpl::RenderSideShutdown()
{
    RenderNotify* notify = pRenderNotify;
    if (!notify) return;
    if (pDisplayed) {
        for (ListNode<PageTable>* n = pDisplayed->Tables.Next; n != &pDisplayed->Tables; n = n->Next) {
            EntryPage* page = n->Self()->pPage;
            if (!page) continue;
            for (Entry& e : page->Entries) {
                const auto node = reinterpret_cast<uintptr_t>(e.pCacheNode);
                if (node && node != CacheNode_Reported) notify->EntryFlush(&e);
            }
        }
    }
    notify->ContextReleased(this);
    if (pShutdownEvent) {
        pShutdownEvent->SetEvent();
        pShutdownEvent = nullptr;
    }
}

void ContextImpl::AddCaptureNotify(ContextCaptureNotify* notify)
{
    ContextLock::Locker guard(pLock);
    if (notify->pContext) return;
    notify->pContext = this;
    CaptureNotifies.PushBack(notify);
}

void ContextImpl::RemoveCaptureNotify(ContextCaptureNotify* notify)
{
    ContextLock::Locker guard(pLock);
    if (notify->pContext != this) return;
    notify->Unlink();
    notify->pContext = nullptr;
}

bool ContextImpl::IsShutdownComplete()
{
    ContextLock::Locker guard(pLock);
    return ShutdownRequested && !pRenderNotify;
}

void ContextImpl::Shutdown(bool wait)
{
    for (ListNode<ContextCaptureNotify>* n = CaptureNotifies.Next; n != &CaptureNotifies;) {
        ListNode<ContextCaptureNotify>* next = n->Next;
        n->Self()->OnShutdown(wait);
        n = next;
    }
    PendingExternalChanges = false;
    for (;;) {
        pLock->LockObject.Enter();
        FreeRetiredSnapshot();
        ShutdownRequested = true;
        if (wait && pRenderNotify) {
            ThreadCommandQueue* queue = pRenderNotify->GetCommandQueue();
            if (MultiThreaded && queue) {
                Event* done = new Event();
                if (done) {
                    pShutdownEvent = done;
                    queue->PushThreadCommand(pRenderNotify->GetServiceCommand());
                    pLock->LockObject.Leave();
                    done->Wait();
                    pLock->LockObject.Enter();
                    if (pShutdownEvent == done) pShutdownEvent = nullptr;
                    pLock->LockObject.Leave();
                    done->Release();
                    continue;
                }
            }
            // The same thread (or no way to reach the render thread): release it here.
            RenderSideShutdown();
        }
        if (wait || !pRenderNotify) {
            KillHandles();
            pLock->pContext = nullptr;
        }
        pLock->LockObject.Leave();
        return;
    }
}

// ---- teardown ----

void ContextImpl::DestroyRemainingData()
{
    for (Snapshot* s : {pDisplayed, pCaptured, pCurrent}) {
        if (!s) continue;
        s->ForEachRecord([&](ChangeRecord& rec) {
            if (rec.ChangeBits & Change_Created) return;
            Entry* e = rec.pEntry;
            PageTable* t = s == pCurrent ? e->GetPage()->pCurrentTable : s->TableOf(e->GetPage());
            if (!t) return;
            const uintptr_t data = t->Slots[e->GetIndex()] & ~uintptr_t(1);
            if (data && data != (e->NativeData & ~uintptr_t(1))) reinterpret_cast<EntryData*>(data)->Destroy();
        });
    }
    for (ListNode<EntryPage>* n = Pages.Next; n != &Pages; n = n->Next)
        for (Entry& e : n->Self()->Entries) {
            if (EntryData* native = e.GetNativeData()) {
                native->Destroy();
                pHeap->Free(native);
                e.NativeData = 0;
            }
        }
}

ContextImpl::~ContextImpl()
{
    Shutdown(true);
    pLock->LockObject.Enter();
    FreeRetiredSnapshot();
    DestroyRemainingData();
    for (Snapshot* s : {pDisplayed, pCaptured, pCurrent, pSpareSnapshot})
        if (s) DestroySnapshotMemory(s, false);
    pDisplayed = pCaptured = pCurrent = pSpareSnapshot = nullptr;
    while (PageTable* t = pSpareTables) {
        pSpareTables = reinterpret_cast<PageTable*>(t->Next);
        pHeap->Free(t);
    }
    while (!Pages.IsEmptyHead()) {
        EntryPage* page = Pages.Next->Self();
        page->Unlink();
        if (page->pCurrentTable) pHeap->Free(page->pCurrentTable);
        pHeap->Free(page);
    }
    while (!CaptureNotifies.IsEmptyHead()) {
        ContextCaptureNotify* n = CaptureNotifies.Next->Self();
        n->Unlink();
        n->pContext = nullptr;
    }
    if (pBuckets != BucketInline) pHeap->Free(pBuckets);
    pLock->pContext = nullptr;
    pLock->LockObject.Leave();
    pLock->Release();
}

} // namespace Vantorium::Render
