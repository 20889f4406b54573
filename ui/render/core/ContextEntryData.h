// ContextImpl::EntryData: the polymorphic node data an entry holds. The context copies it on write
// once per frame (CloneCreate into the frame's linear heap), copies values back into an entry's own
// data (CopyTo), releases what it holds of other nodes when the entry dies (ReleaseNodes), runs its
// destructor without freeing (Destroy) and recomputes bounds in the propagation pass (PropagateUp).
#pragma once

#include "ui/render/core/ContextImpl.h"

namespace Vantorium::Render {

class ContextImpl::EntryData {
public:
    virtual ~EntryData() = default;
    // A copy allocated from the linear heap; null when the allocation fails.
    virtual EntryData* CloneCreate(LinearHeap* heap) const = 0;
    // Copies every field into another data object of the same kind.
    virtual void CopyTo(EntryData* target) const = 0;
    virtual void ReleaseNodes() {}
    // Counts one destroyed data and runs the destructor; the memory stays.
    virtual void Destroy() = 0;
    // Recomputes the node's bounds; true when the parent must recompute its bounds too.
    virtual bool PropagateUp(Entry* entry) { return false; }
};

} // namespace Vantorium::Render
