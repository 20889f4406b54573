// ScriptCollectable: the base of every object of the script VM. One 32-bit header word holds the
// plain reference count (bits 0-21) and the collector's bookkeeping; the collector link names the
// movie's ScriptCycleCollector (low two bits: the generation). A release that leaves the count
// above 0 records the object as a possible cycle root in its collector; the release to 0 finalises
// and frees it. Objects are released, never deleted: their memory returns to the heap that holds
// them. Frees never recurse: an object freed while another is being destroyed waits on the
// collector's work list, so dropping the head of a long chain needs a small native stack.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

class ScriptCycleCollector;
struct ScriptWeakProxy;

class ScriptCollectable {
public:
    enum : uint32_t {
        CountMask = 0x003FFFFF,
        FinalisePending = 0x00400000,
        ReleasedInScan = 0x00800000,
        InScanList = 0x01000000,
        HasFinaliser = 0x02000000,
        HasWeakProxy = 0x04000000,
        FreeLast = 0x08000000,
        StateMask = 0x70000000,
        InRootList = 0x80000000,
        // AddRef keeps bits 23-27 and 31, clears bit 22 and the state.
        AddRefKeepMask = 0x8FBFFFFF,
    };
    enum : uint32_t { StateInUse = 0, StateMarked = 1, StateGarbage = 2, StatePossibleRoot = 3, StateKept = 5 };
    static constexpr unsigned StateShift = 28;

    // Receives the address of each counted child pointer word; it may rewrite the word.
    using Visitor = void (*)(ScriptCycleCollector* collector, ScriptCollectable** child);

    explicit ScriptCollectable(ScriptCycleCollector* collector);
    ScriptCollectable(const ScriptCollectable&) = delete;
    ScriptCollectable& operator=(const ScriptCollectable&) = delete;

    virtual void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) = 0;
    // Destroyed through Free only.
    virtual ~ScriptCollectable();
    virtual void Finalize() {}

    static void* operator new(size_t size, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept;
    static void operator delete(void*, void*) noexcept {}

    void AddRef() { Header = (Header + 1) & AddRefKeepMask; }
    void Release()
    {
        if ((Header & CountMask) == 0) return;
        const uint32_t header = Header - 1;
        // Most releases leave a count on an object a collector list already holds (a receiver
        // handed back after a call): it only becomes a possible root again, without a call.
        if ((header & CountMask) && (header & (InScanList | InRootList))) {
            Header = (header & ~StateMask) | (StatePossibleRoot << StateShift);
            return;
        }
        Header = header;
        ReleaseInternal(this);
    }

    // The continuation of Release once the count was decremented.
    static void ReleaseInternal(ScriptCollectable* object);
    // Unlinks the object from any collector list and destroys it.
    static void Free(ScriptCollectable* object);
    // The object's proxy with a reference for the caller; null when it cannot be allocated.
    static ScriptWeakProxy* GetWeakProxy(ScriptCollectable* object);

    uint32_t GetRefCount() const { return Header & CountMask; }
    uint32_t GetHeader() const { return Header; }
    uint32_t GetState() const { return (Header & StateMask) >> StateShift; }
    ScriptCycleCollector* GetCollector() const
    {
        return reinterpret_cast<ScriptCycleCollector*>(CollectorLink & ~uintptr_t(3));
    }
    unsigned GetGeneration() const { return unsigned(CollectorLink & 3); }
    // Allocates object memory in the heap of the collector's VM (null on failure).
    static void* AllocObject(ScriptCycleCollector* collector, size_t size);
    // While not 0, AllocObject gives at least this many bytes: set around the making of a native
    // object for a bytecode subclass, whose own slots follow the native fields.
    static thread_local size_t MinimumObjectSize;

protected:
    friend class ScriptCycleCollector;

    // The collector's own list sentinel: no collector, not counted.
    ScriptCollectable() : CollectorLink(0) {}
    void SetGeneration(unsigned generation) { CollectorLink = (CollectorLink & ~uintptr_t(3)) | generation; }
    void SetState(uint32_t state) { Header = (Header & ~StateMask) | (state << StateShift); }

    uintptr_t CollectorLink;
    ScriptCollectable* pNext = nullptr;
    ScriptCollectable* pPrev = nullptr;
    uint32_t Header = 1;
};

} // namespace Vantorium::Wqo
