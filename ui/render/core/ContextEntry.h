// ContextImpl::Entry: one node of a render context; the node handle classes (TreeNode and its
// kinds) are entries. An entry's page is its address with the low 12 bits cleared. Its reference
// count is a plain count owned by the player thread; at 0 the entry is destroyed. The render
// thread owns only the cache-node field.
#pragma once

#include "ui/render/core/ContextImpl.h"

namespace Vantorium::Render {

struct ContextImpl::ChangeRecord {
    Entry* pEntry; // null: void
    uint32_t ChangeBits;
    uint32_t FreeListed; // 1 while the record waits in the free records (pEntry is then the link)
};

// The change list: chunks of 1024 bytes holding up to 63 records.
struct ContextImpl::ChangeChunk {
    ChangeChunk* pNext;
    uint32_t Count;
    ChangeRecord Records[63];
};

class ContextImpl::Entry {
public:
    void AddRef() { ++RefCount; }
    void Release()
    {
        if (--RefCount == 0) Destroy();
    }
    int64_t GetRefCount() const { return RefCount; }

    // The data that may be written this frame, with the change bits recorded; null when its copy
    // cannot be allocated (player thread).
    EntryData* GetWritableData(uint32_t changeBits);
    // The data of the current frame (player thread).
    EntryData* GetCurrentData() const;
    // The data of the displayed frame (render thread).
    EntryData* GetRenderData() const;
    EntryData* GetNativeData() const { return reinterpret_cast<EntryData*>(NativeData & ~uintptr_t(1)); }
    bool HasHandle() const { return (NativeData & 1) != 0; }
    // Called when the reference count reaches 0.
    void Destroy();

    Entry* GetParent() const { return pParent; }
    void SetParent(Entry* parent) { pParent = parent; }
    void* GetCacheNode() const { return pCacheNode; }
    void SetCacheNode(void* node) { pCacheNode = node; }
    bool HasChangeRecord() const { return pChange != nullptr; }
    uint32_t GetChangeBits() const;
    bool IsQueuedForPropagate() const { return pPropNext != nullptr; }

    EntryPage* GetPage() const { return reinterpret_cast<EntryPage*>(reinterpret_cast<uintptr_t>(this) & ~uintptr_t(4095)); }
    unsigned GetIndex() const;
    ContextImpl* GetContext() const { return ContextImpl::GetContext(this); }

private:
    friend class ContextImpl;
    friend class RTHandle;
    friend struct RTHandleData;

    void SetHandleBit(bool on) { NativeData = on ? (NativeData | 1) : (NativeData & ~uintptr_t(1)); }

    // While live: the change record of the current frame and the count. On the free list or the
    // destroyed list: the list links.
    union {
        ChangeRecord* pChange;
        Entry* pListNext;
    };
    union {
        int64_t RefCount;
        Entry* pListPrev;
    };
    uintptr_t NativeData; // bit 0: a render-thread handle names this entry as its root
    void* pCacheNode;
    Entry* pParent;
    // Propagate list and depth buckets; pPropNext is non-null while queued (1 ends a list).
    Entry* pPropNext;
    Entry* pPropPrev;
};

static_assert(sizeof(ContextImpl::Entry) == 56);

} // namespace Vantorium::Render
