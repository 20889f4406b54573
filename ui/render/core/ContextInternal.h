// The private records of ContextImpl: entry pages, page tables and snapshots.
#pragma once

#include "ui/kernel/LinearHeap.h"
#include "ui/render/core/ContextEntry.h"
#include "ui/render/core/RenderNotify.h"

namespace Vantorium::Render {

// A page table maps a page's 72 entries to the data version one snapshot sees; bit 0 of a slot
// marks the entry destroyed in that version.
struct ContextImpl::PageTable : public ListNode<PageTable> {
    EntryPage* pPage;  // null once the page is freed
    PageTable* pOlder;
    PageTable* pNewer;
    Snapshot* pSnapshot;
    uintptr_t Slots[EntriesPerPage];
};

// 4096-byte aligned: header, then 72 entries.
struct ContextImpl::EntryPage : public ListNode<EntryPage> {
    int32_t LiveCount;
    Snapshot* pSnapshot;
    PageTable* pCurrentTable;
    PageTable* pRenderTable;
    PageTable* pTeardownTable;
    Entry Entries[EntriesPerPage];
};

static_assert(sizeof(ContextImpl::EntryPage) <= 4096);
static_assert(sizeof(ContextImpl::ChangeChunk) == 1024);

struct ContextImpl::Snapshot {
    struct HeapNode {
        LinearHeap Heap;
        HeapNode* pNext;
    };

    ContextImpl* pOwner;
    ListNode<PageTable> Tables;
    ChangeChunk* pFirstChunk = nullptr;
    ChangeChunk* pLastChunk = nullptr;
    ChangeRecord* pFreeRecords = nullptr;
    Entry* pPropagate = nullptr;
    Entry* pDestroyedHead = nullptr;
    Entry* pDestroyedTail = nullptr;
    bool ForceUpdateImages = false;
    HeapNode* pFirstHeap = nullptr;
    HeapNode* pLastHeap = nullptr;

    template <typename F> void ForEachRecord(F&& visit)
    {
        for (ChangeChunk* c = pFirstChunk; c; c = c->pNext)
            for (uint32_t i = 0; i < c->Count; ++i) {
                ChangeRecord& r = c->Records[i];
                if (r.pEntry && !r.FreeListed) visit(r);
            }
    }
    // This snapshot's table of a page, or null.
    PageTable* TableOf(const EntryPage* page) const
    {
        for (PageTable* t = page->pCurrentTable; t; t = t->pOlder)
            if (t->pSnapshot == this) return t;
        return nullptr;
    }
};

} // namespace Vantorium::Render
