#include "ui/render/core/TreeRoot.h"

#include "ui/kernel/LinearHeap.h"

#include <new>

namespace Vantorium::Render {

ContextImpl::EntryData* TreeRoot::NodeData::CloneCreate(LinearHeap* heap) const
{
    CountClone();
    void* mem = heap->Alloc(sizeof(NodeData));
    return mem ? new (mem) NodeData(*this) : nullptr;
}

void TreeRoot::NodeData::CopyTo(ContextImpl::EntryData* target) const
{
    *static_cast<NodeData*>(target) = *this;
    CountCopy();
}

TreeRoot* TreeRoot::Create(ContextImpl* context)
{
    void* mem = context->GetHeap()->Alloc(sizeof(NodeData), nullptr);
    if (!mem) return nullptr;
    return static_cast<TreeRoot*>(context->CreateEntry(new (mem) NodeData()));
}

const Viewport& TreeRoot::GetViewport() const { return static_cast<const NodeData*>(GetData())->VP; }

uint32_t TreeRoot::GetBackgroundColor() const { return static_cast<const NodeData*>(GetData())->BackgroundColor; }

void TreeRoot::SetViewport(const Viewport& viewport)
{
    if (GetViewport() == viewport) return;
    if (auto* d = static_cast<NodeData*>(GetWritableData(Change_Viewport))) d->VP = viewport;
}

void TreeRoot::SetBackgroundColor(uint32_t color)
{
    if (GetBackgroundColor() == color) return;
    if (auto* d = static_cast<NodeData*>(GetWritableData(Change_Viewport))) d->BackgroundColor = color;
}

} // namespace Vantorium::Render
