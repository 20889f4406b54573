#include "ui/render/core/TreeShape.h"

#include "ui/kernel/LinearHeap.h"
#include "ui/render/core/MeshProvider.h"

#include <new>

namespace Vantorium::Render {

TreeShape::NodeData::NodeData(const NodeData& o) : TreeNode::NodeData(o), pProvider(o.pProvider), MorphRatio(o.MorphRatio)
{
    if (pProvider) pProvider->AddRef();
}

TreeShape::NodeData& TreeShape::NodeData::operator=(const NodeData& o)
{
    TreeNode::NodeData::operator=(o);
    if (o.pProvider) o.pProvider->AddRef();
    if (pProvider) pProvider->Release();
    pProvider = o.pProvider;
    MorphRatio = o.MorphRatio;
    return *this;
}

TreeShape::NodeData::~NodeData()
{
    if (pProvider) pProvider->Release();
}

ContextImpl::EntryData* TreeShape::NodeData::CloneCreate(LinearHeap* heap) const
{
    CountClone();
    void* mem = heap->Alloc(sizeof(NodeData));
    return mem ? new (mem) NodeData(*this) : nullptr;
}

void TreeShape::NodeData::CopyTo(ContextImpl::EntryData* target) const
{
    *static_cast<NodeData*>(target) = *this;
    CountCopy();
}

TreeShape* TreeShape::Create(ContextImpl* context)
{
    void* mem = context->GetHeap()->Alloc(sizeof(NodeData), nullptr);
    if (!mem) return nullptr;
    return static_cast<TreeShape*>(context->CreateEntry(new (mem) NodeData()));
}

MeshProvider* TreeShape::GetMeshProvider() const { return static_cast<const NodeData*>(GetData())->pProvider; }

void TreeShape::SetMeshProvider(MeshProvider* provider)
{
    auto* d = static_cast<NodeData*>(GetWritableData(Change_Content));
    if (!d) return;
    if (provider) provider->AddRef();
    if (d->pProvider) d->pProvider->Release();
    d->pProvider = provider;
    AddToPropagate();
}

void TreeShape::SetMorphRatio(float ratio)
{
    if (static_cast<const NodeData*>(GetData())->MorphRatio == ratio) return;
    auto* d = static_cast<NodeData*>(GetWritableData(Change_MorphRatio));
    if (d) d->MorphRatio = ratio;
}

} // namespace Vantorium::Render
