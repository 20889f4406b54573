#include "ui/render/core/TreeNodeData.h"

#include "ui/render/core/StateObjects.h"
#include "ui/render/image/BlurFilterImpl.h"
#include "ui/render/image/FilterSet.h"

#include <cmath>

namespace Vantorium::Render {

using namespace StateData;

TreeNode::NodeData::NodeData(uint16_t type) : Type(type) {}

TreeNode::NodeData::NodeData(const NodeData& o)
    : ContextImpl::EntryData(), Type(o.Type), Flags(o.Flags), M(o.M), States(o.States), ColorTransform(o.ColorTransform),
      LocalBounds(o.LocalBounds), ParentBounds(o.ParentBounds)
{
}

TreeNode::NodeData& TreeNode::NodeData::operator=(const NodeData& o)
{
    Type = o.Type;
    Flags = o.Flags;
    M = o.M;
    States = o.States;
    ColorTransform = o.ColorTransform;
    LocalBounds = o.LocalBounds;
    ParentBounds = o.ParentBounds;
    return *this;
}

void TreeNode::NodeData::CountClone() const { ++ContextImpl::GetDataCounters().Clones; }
void TreeNode::NodeData::CountCopy() const { ++ContextImpl::GetDataCounters().Copies; }

void TreeNode::NodeData::Destroy()
{
    ++ContextImpl::GetDataCounters().Destroys;
    this->~NodeData();
}

void TreeNode::NodeData::ReleaseNodes()
{
    if (Flags & Flag_HasMask) {
        if (auto* mask = static_cast<TreeNode*>(States.FindData(State_MaskNode))) {
            if (auto* md = static_cast<NodeData*>(mask->GetWritableData(Change_IsMask))) {
                md->Flags &= ~Flag_IsMask;
                md->States.RemoveState(State_MaskOwner);
            }
            mask->SetParent(nullptr);
        }
    }
    States.ReleaseNodes();
}

Matrix2x4 TreeNode::NodeData::GetMatrix2D() const
{
    Matrix2x4 m;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) m.M[r][c] = M.M[r][c];
    return m;
}

void TreeNode::NodeData::TransformBounds(RectF* out, const RectF& rect) const
{
    if (Is3D()) M.TransformBounds(out, rect);
    else GetMatrix2D().TransformBounds(out, rect);
}

void ExpandBoundsByFilter(RectF* r, const Filter* f)
{
    if (!r || !f || (f->Kind > FilterKind_GradientGlow && f->Kind != FilterKind_GradientBevel)) return;
    const auto* blur = static_cast<const BlurFilterImpl*>(f);
    const bool bevel = f->Kind == FilterKind_Bevel || f->Kind == FilterKind_GradientBevel;
    const float k = bevel ? 2.0f : 1.0f;
    // Sizes as the renderer draws them: a negative blur would shrink the area, a huge one ask
    // for more than a target holds.
    const float passes = float(DrawnBlurPasses(blur->Params.Passes));
    const float ex = (DrawnBlurSize(blur->Params.BlurX) * 0.05f * 20 + 20) * passes * k;
    const float ey = (DrawnBlurSize(blur->Params.BlurY) * 0.05f * 20 + 20) * passes * k;
    r->x1 -= ex, r->x2 += ex;
    r->y1 -= ey, r->y2 += ey;
    if (f->Kind != FilterKind_Blur && f->Kind != FilterKind_Glow) {
        const float dx = blur->Params.OffsetX, dy = blur->Params.OffsetY;
        if (dx > 0) r->x2 += std::ceil(std::fabs(dx) * k);
        else r->x1 -= std::ceil(std::fabs(dx) * k);
        if (dy > 0) r->y2 += std::ceil(std::fabs(dy) * k);
        else r->y1 -= std::ceil(std::fabs(dy) * k);
    }
    // Outward to whole half pixels.
    r->x1 = std::floor(r->x1 - 10);
    r->y1 = std::floor(r->y1 - 10);
    r->x2 = std::ceil(r->x2 + 10);
    r->y2 = std::ceil(r->y2 + 10);
}

void ExpandBoundsByFilters(RectF* r, const FilterSet* filters)
{
    if (!filters) return;
    // Only the filters drawn widen the area: those past the pass budget are left out.
    const size_t drawn = filters->GetDrawnFilterCount();
    for (size_t i = 0; i < drawn; ++i) ExpandBoundsByFilter(r, filters->GetFilter(i));
}

void TreeNode::NodeData::ExpandByFilters(RectF* rect, bool skip) const
{
    if (skip) return;
    if (auto* rc = static_cast<RefCountImpl*>(States.FindData(State_Filter)))
        ExpandBoundsByFilters(rect, static_cast<const FilterSet*>(rc));
}

bool TreeNode::NodeData::SetInnerBoundsState(const RectF& rect)
{
    if (rect == LocalBounds) {
        States.RemoveState(State_InnerBounds);
        return true;
    }
    auto* r = new (AutoHeap(this)) CountedValue<RectF>(rect);
    if (!r) return false;
    const bool set = States.SetState(GetInterface(State_InnerBounds), static_cast<RefCountImpl*>(r));
    r->Release();
    return set;
}

void TreeNode::NodeData::CopyForClone(NodeData* t) const
{
    t->Flags = Flags & ~(Flag_HasMask | Flag_IsMask);
    t->M = M;
    t->ColorTransform = ColorTransform;
    t->LocalBounds = LocalBounds;
    t->ParentBounds = ParentBounds;
}

void TreeNode::NodeData::CopyPropertiesFrom(TreeNode* entry, TreeNode* source)
{
    if (source == entry) return;
    const NodeData* src = source->GetData();
    entry->SetVisible((src->Flags & Flag_Visible) != 0);
    if (TreeNode* parent = entry->GetParentNode()) parent->AddToPropagate();
    auto* d = static_cast<NodeData*>(entry->GetWritableData(Change_Matrix | Change_Cxform));
    if (!d) return;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) d->M.M[r][c] = src->M.M[r][c];
    if (src->Is3D()) {
        for (int c = 0; c < 4; ++c) d->M.M[2][c] = src->M.M[2][c];
        d->Flags |= Flag_3D;
        for (uint32_t type : {uint32_t(State_ViewMatrix), uint32_t(State_ProjectionMatrix)}) {
            StateBag::Pair p;
            if (src->States.Find(type, &p)) d->States.SetState(p.pInterface, p.pData);
        }
        if (src->Flags & Flag_HasViewMatrix) d->Flags |= Flag_HasViewMatrix;
        if (src->Flags & Flag_HasProjectionMatrix) d->Flags |= Flag_HasProjectionMatrix;
    }
    d->ColorTransform = src->ColorTransform;
    StateBag::Pair blend;
    if (src->States.Find(State_Blend, &blend)) {
        if (auto* w = static_cast<NodeData*>(entry->GetWritableData(Change_Blend))) w->States.SetState(blend.pInterface, blend.pData);
    }
    const RectF grid = source->GetScale9Grid();
    if (!grid.IsEmpty()) entry->SetScale9Grid(grid);
}

void TreeNode::NodeData::CloneProperties(TreeNode* clone, ContextImpl* context) const
{
    auto* d = static_cast<NodeData*>(clone->GetWritableData(Change_AllStates));
    if (!d) return;
    const size_t count = States.GetCount();
    for (size_t i = 0; i < count; ++i) {
        const StateBag::Pair p = States.GetAt(i);
        if (p.pInterface->Type == State_MaskNode || p.pInterface->Type == State_MaskOwner) continue;
        d->States.SetState(p.pInterface, p.pData);
    }
    if (auto* mask = static_cast<TreeNode*>(States.FindData(State_MaskNode))) {
        if (TreeNode* maskClone = mask->Clone(context)) {
            clone->SetMaskNode(maskClone);
            maskClone->Release();
        }
    }
}

} // namespace Vantorium::Render
