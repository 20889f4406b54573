#include "ui/render/core/TreeCacheNode.h"

#include "ui/render/core/MatrixPool.h"
#include "ui/render/core/StateObjects.h"
#include "ui/render/core/TreeCacheEffect.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeRoot.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

using namespace StateData;

namespace {

bool Overlap(const RectF& a, const RectF& b) { return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2; }

void AppendRange(BundleEntryRange* to, const BundleEntryRange& r)
{
    if (!r.pFirst) return;
    if (!to->pFirst) {
        to->pFirst = r.pFirst;
        to->Length = 0;
    } else {
        to->pLast->pNext = r.pFirst;
    }
    to->pLast = r.pLast;
    to->Length += r.Length & BundleEntryRange::LengthMask;
}

// A filter set that draws its subtree once into an image and then draws that image: colour
// transforms above it apply to the image, not to the subtree.
bool RendersFromCache(const TreeNode::NodeData* d)
{
    auto* set = d ? static_cast<const FilterSet*>(d->States.FindData(State_Filter)) : nullptr;
    return set && set->HasVisibleEffect();
}

bool Turned(const Viewport& v)
{
    const int32_t o = v.Flags & Viewport::Flag_OrientationMask;
    return o == 0x10 || o == 0x30;
}

// Local bounds through world, view and projection to the root viewport's pixels.
RectF ProjectToPixels(const Matrix3x4& world, const Matrix4x4& viewProjection, const RectF& local, const Viewport& v)
{
    Matrix4x4 m;
    Matrix4x4::SetProduct(&m, viewProjection, world);
    RectF ndc;
    Matrix4x4::TransformBounds(m, &ndc, local);
    const float w = float(Turned(v) ? v.Height : v.Width), h = float(Turned(v) ? v.Width : v.Height);
    return RectF{(ndc.x1 + 1) * w * 0.5f, (1 - ndc.y2) * h * 0.5f, (ndc.x2 + 1) * w * 0.5f, (1 - ndc.y1) * h * 0.5f};
}

RectF ToPixels(const RectF& r) { return RectF{r.x1 / 20, r.y1 / 20, r.x2 / 20, r.y2 / 20}; }

// Touching rectangles still meet, as in the bounds culling.
bool Meet(const RectF& a, const RectF& b) { return !(a.x2 < b.x1 || a.x1 > b.x2 || a.y2 < b.y1 || a.y1 > b.y2); }

bool MergeDisabledAt(const TreeCacheNode* node)
{
    for (; node; node = node->pParent) {
        const TreeNode::NodeData* d = node->GetNodeData();
        if (!d) continue;
        auto* u = static_cast<UserDataState::Data*>(d->States.FindData(State_UserData));
        if (u && (u->SetMask & UserDataState::Data::Set_Flag) && u->Flag != 0) return true;
    }
    return false;
}

} // namespace

const Matrix4x4& TreeCacheUpdateParams::GetViewProjection()
{
    if (RecomputeViewProjection) {
        ViewProjection.SetIdentity();
        if (pView && pProjection) Matrix4x4::SetProduct(&ViewProjection, pProjection->Value, pView->Value);
        RecomputeViewProjection = false;
    }
    return ViewProjection;
}

// Nodes.

TreeCacheNode::TreeCacheNode(TreeNode* entry, Renderer2DImpl* renderer, uint16_t flags)
    : pEntry(entry), pRenderer(renderer), Flags(flags)
{
}

TreeCacheNode::~TreeCacheNode()
{
    if ((Update & UF_Queued) && pRoot) pRoot->RemoveFromUpdateList(this);
    if (pParent) {
        if (pParent->pMask == this) {
            pParent->pMask = nullptr;
            pParent->Flags &= ~NF_HasMask;
        } else {
            static_cast<TreeCacheContainer*>(pParent)->UnlinkChild(this);
        }
        pParent = nullptr;
    }
    if (pMask) pMask->RemoveFromParent();
    CacheEffect::DestroyList(&pEffects);
}

void* TreeCacheNode::operator new(size_t size, MemoryHeap* heap) noexcept
{
    return RefCountDetail::AllocInHeap(size, heap ? heap : GlobalHeap, 71);
}

void TreeCacheNode::operator delete(void* block) noexcept { RefCountDetail::FreeToOwner(block); }

void TreeCacheNode::operator delete(void* block, MemoryHeap*) noexcept { RefCountDetail::FreeToOwner(block); }

TreeNode* TreeCacheNode::GetDataEntry() const
{
    for (const TreeCacheNode* n = this; n; n = n->pParent)
        if (n->pEntry) return n->pEntry;
    return nullptr;
}

const TreeNode::NodeData* TreeCacheNode::GetNodeData() const
{
    TreeNode* e = GetDataEntry();
    return e ? e->GetRenderNodeData() : nullptr;
}

HAL* TreeCacheNode::GetHAL() const { return pRenderer->GetHAL(); }

void TreeCacheNode::GetCombinedMatrix(Matrix2x4* out) const
{
    out->SetIdentity();
    for (const TreeCacheNode* n = this; n; n = n->pParent)
        if (const TreeNode::NodeData* d = n->pEntry ? n->pEntry->GetRenderNodeData() : nullptr) out->Append(d->GetMatrix2D());
}

void TreeCacheNode::GetCombinedCxform(Cxform* out) const
{
    *out = Cxform();
    for (const TreeCacheNode* n = this; n; n = n->pParent) {
        const TreeNode::NodeData* d = n->pEntry ? n->pEntry->GetRenderNodeData() : nullptr;
        if (!d) continue;
        if (n != this && d->States.Find(StateData::State_Filter)) break;
        Cxform::Append(out, d->ColorTransform, *out);
    }
}

bool TreeCacheNode::IsIn3D() const
{
    for (const TreeCacheNode* n = this; n; n = n->pParent)
        if (const TreeNode::NodeData* d = n->pEntry ? n->pEntry->GetRenderNodeData() : nullptr; d && d->Is3D())
            return true;
    return false;
}

bool TreeCacheNode::Calc3DMatrices(Matrix3x4* world, Matrix4x4* viewProjection) const
{
    world->SetIdentity();
    const Matrix3x4Ref* view = nullptr;
    const Matrix4x4Ref* projection = nullptr;
    for (const TreeCacheNode* n = this; n; n = n->pParent) {
        const TreeNode::NodeData* d = n->pEntry ? n->pEntry->GetRenderNodeData() : nullptr;
        if (!d) continue;
        Matrix3x4::SetProduct(world, d->Is3D() ? d->M : Matrix3x4::From2D(d->GetMatrix2D()), *world);
        if (!view) view = static_cast<const Matrix3x4Ref*>(d->States.FindData(State_ViewMatrix));
        if (!projection) projection = static_cast<const Matrix4x4Ref*>(d->States.FindData(State_ProjectionMatrix));
    }
    viewProjection->SetIdentity();
    if (!view || !projection) return false;
    Matrix4x4::SetProduct(viewProjection, projection->Value, view->Value);
    return true;
}

uint32_t TreeCacheNode::CalcMaskScreenRect(RectF* maskRect, Matrix2x4* area) const
{
    area->SetIdentity();
    *maskRect = RectF();
    if (!pRoot || !pMask) return 0;
    const TreeNode::NodeData* d = GetNodeData();
    const TreeNode::NodeData* md = pMask->GetNodeData();
    if (!d || !md) return 0;
    Matrix3x4 world, maskWorld;
    Matrix4x4 vp, maskVP;
    // Without its own view and projection a 3D node goes through the HAL's: where it lands is
    // not known here, so the mask is taken as on screen and the area as flat.
    const bool in3D = IsIn3D() || md->Is3D();
    const bool projected = in3D && Calc3DMatrices(&world, &vp) && pMask->Calc3DMatrices(&maskWorld, &maskVP);
    if (projected) {
        // Both projected: the area is the part of the node's pixels the mask covers.
        const Viewport& v = pRoot->GetViewport();
        const RectF own = ProjectToPixels(world, vp, d->LocalBounds, v);
        *maskRect = ProjectToPixels(maskWorld, maskVP, md->LocalBounds, v);
        if (!Meet(own, *maskRect)) return 1;
        const RectF& m = *maskRect;
        // The pixels are taken back to twips, the space of the 2D areas.
        const RectF c{std::floor(std::max(own.x1, m.x1) - 8) * 20, std::floor(std::max(own.y1, m.y1) - 8) * 20,
                      std::ceil(std::min(own.x2, m.x2) + 8) * 20, std::ceil(std::min(own.y2, m.y2) + 8) * 20};
        *area = Matrix2x4{{{c.x2 - c.x1, 0, 0, c.x1}, {0, c.y2 - c.y1, 0, c.y1}}};
        return 2;
    }
    RectF local;
    md->GetMatrix2D().TransformBounds(&local, md->LocalBounds);
    Matrix2x4 combined;
    GetCombinedMatrix(&combined);
    RectF screen;
    combined.TransformBounds(&screen, local);
    *maskRect = in3D ? pRoot->CullRect : ToPixels(screen);
    const RectF& own = d->LocalBounds;
    if (!Meet(own, local)) return 1;
    if (in3D) {
        // Where the HAL's own view and projection put the node is not known here: the area
        // covers the whole view (twips of its pixels), which lowers no stencil the mask did not
        // raise.
        const Viewport& v = pRoot->GetViewport();
        const float w = float(Turned(v) ? v.Height : v.Width), h = float(Turned(v) ? v.Width : v.Height);
        *area = Matrix2x4{{{(w + 16) * 20, 0, 0, -160}, {0, (h + 16) * 20, 0, -160}}};
        return 2;
    }
    RectF u = own;
    u.Union(local);
    u = RectF{std::floor(u.x1 - 160), std::floor(u.y1 - 160), std::ceil(u.x2 + 160), std::ceil(u.y2 + 160)};
    Matrix2x4 unit = Matrix2x4{{{u.x2 - u.x1, 0, 0, u.x1}, {0, u.y2 - u.y1, 0, u.y1}}};
    area->SetToProduct(unit, combined);
    return 2;
}

uint32_t TreeCacheNode::CalcFilterScreenRect(Matrix2x4* screen) const
{
    screen->SetIdentity();
    const TreeNode::NodeData* d = GetNodeData();
    if (!d || !pRoot) return 0;
    const Viewport& v = pRoot->GetViewport();
    RectF b;
    Matrix3x4 world;
    Matrix4x4 vp;
    if (IsIn3D() && Calc3DMatrices(&world, &vp)) {
        b = ProjectToPixels(world, vp, d->LocalBounds, v);
    } else {
        Matrix2x4 combined;
        GetCombinedMatrix(&combined);
        combined.TransformBounds(&b, d->LocalBounds);
        // Filters draw in screen pixels, while the local bounds grew by them in the node's own
        // units: scaled down or turned, those fall short of a shadow's offset or a blur's reach.
        // The content's screen rectangle grown by the filters in screen units covers them.
        if (auto* inner = static_cast<const CountedValue<RectF>*>(d->States.FindData(StateData::State_InnerBounds))) {
            RectF content;
            combined.TransformBounds(&content, inner->Value);
            d->ExpandByFilters(&content);
            b.Union(content);
        }
        b = ToPixels(b);
        // A flat block holding 3D nodes: their flat bounds miss what the perspective enlarges.
        bool any = true;
        UnionProjected3D(&b, &any, v);
    }
    RectI clip;
    RectF limit;
    if (Turned(v)) limit = pRoot->CullRect;
    else if (v.GetClippedRect(&clip, true))
        limit = RectF{float(clip.x1 - v.Left), float(clip.y1 - v.Top), float(clip.x2 - v.Left), float(clip.y2 - v.Top)};
    RectF grown{limit.x1 * 20, limit.y1 * 20, limit.x2 * 20, limit.y2 * 20};
    d->ExpandByFilters(&grown);
    limit = RectF{grown.x1 / 20 - 32, grown.y1 / 20 - 32, grown.x2 / 20 + 32, grown.y2 / 20 + 32};
    uint32_t result = 2;
    if (!Meet(b, limit)) return 0;
    if (b.x1 < limit.x1 || b.y1 < limit.y1 || b.x2 > limit.x2 || b.y2 > limit.y2) {
        b = RectF{std::max(b.x1, limit.x1), std::max(b.y1, limit.y1), std::min(b.x2, limit.x2), std::min(b.y2, limit.y2)};
        result = 1;
    }
    b = RectF{std::floor(b.x1), std::floor(b.y1), std::ceil(b.x2), std::ceil(b.y2)};
    *screen = Matrix2x4{{{b.x2 - b.x1, 0, 0, b.x1}, {0, b.y2 - b.y1, 0, b.y1}}};
    return result;
}

void TreeCacheNode::ApplyPendingEffects()
{
    if (!(Update & UF_Effects)) return;
    CacheEffect::UpdateEffects(&pEffects, this, Update & UF_Effects);
    Update &= ~UF_Effects;
}

void TreeCacheNode::WrapWithEffects(BundleEntryRange* range)
{
    if (!pEffects) return;
    BundleEntryRange mask;
    if (pMask) pMask->GetPatternChain(&mask);
    CacheEffect::ApplyEffects(pEffects, range, mask);
}

HMatrix TreeCacheNode::GetMaskMatrix() const
{
    auto* e = static_cast<MaskEffect*>(CacheEffect::Find(pEffects, CacheEffect::Type_Mask));
    return e ? e->Matrix : HMatrix();
}

HMatrix TreeCacheNode::GetFilterMatrix() const
{
    auto* e = static_cast<FilterEffect*>(CacheEffect::Find(pEffects, CacheEffect::Type_Filter));
    return e ? e->Matrix : HMatrix();
}

void TreeCacheNode::Queue(uint32_t flags)
{
    if (pRoot) pRoot->AddToUpdateList(this, flags);
}

void TreeCacheNode::QueueParent(uint32_t flags)
{
    if (pParent) pParent->Queue(flags);
}

uint16_t TreeCacheNode::EdgeModeUnder(const TreeCacheNode* parent, uint16_t dataFlags)
{
    const uint16_t own = dataFlags & NF_EdgeMode;
    if (!parent) return own ? own : uint16_t(TreeNode::Flag_EdgeOn);
    const uint16_t inherited = parent->Flags & NF_EdgeMode;
    if (inherited == NF_EdgeMode) return inherited;
    return own ? own : inherited;
}

void TreeCacheNode::DropStaleFilterResults(uint32_t bits)
{
    constexpr uint32_t moves = TreeNode::Change_Matrix | TreeNode::Change_Cxform | TreeNode::Change_Bounds;
    for (TreeCacheNode* n = (bits & ~moves) ? this : pParent; n; n = n->pParent)
        if (auto* e = static_cast<FilterEffect*>(CacheEffect::Find(n->pEffects, CacheEffect::Type_Filter)))
            e->DropCachedResult();
}

void TreeCacheNode::ApplyChanges(uint32_t bits)
{
    DropStaleFilterResults(bits);
    if (bits & 0x3730) HandleChanges(bits);
    if (bits & 0x7E008C) {
        const TreeNode::NodeData* data = GetNodeData();
        uint32_t request = 0;
        if ((bits & TreeNode::Change_Visible) && data) {
            Flags = uint16_t((Flags & ~NF_Visible) | (data->Flags & NF_Visible));
            request |= UF_Chain;
        }
        if ((bits & TreeNode::Change_Mask) && data) UpdateMaskNode(data, uint16_t(Depth + 1), false);
        if (bits & TreeNode::Change_Bounds) request |= UF_Bounds;
        if (bits & UF_Effects) {
            Update |= bits & UF_Effects;
            request |= UF_Chain;
        }
        // A root has no parent to fetch its chain again: it rebuilds its own.
        if (request) {
            if (pParent) QueueParent(request);
            else if (pRoot == this) Queue(request);
        }
    }
    if (bits & 0x12003) {
        Queue(bits & 0x12003);
        if ((Flags & NF_IsMask) && (bits & TreeNode::Change_Matrix)) QueueParent(UF_Bounds | UF_Transform);
    }
}

void TreeCacheNode::UpdateInsertion(TreeCacheNode* parent, TreeCacheNode* prev, const TreeNode::NodeData* data,
                                    uint16_t depth)
{
    const bool asMask = prev == nullptr;
    const bool same = pParent == parent && (asMask ? parent->pMask == this : parent->pMask != this);
    if (!same) {
        if (TreeCacheNode* old = pParent) {
            RemoveFromParent();
            if (old->IsPatternChainValid()) old->Queue(UF_Chain);
        }
        if (asMask) {
            if (parent->pMask && parent->pMask != this) parent->pMask->RemoveFromParent();
            parent->pMask = this;
            pParent = parent;
            parent->Flags |= NF_HasMask;
            Flags |= NF_IsMask;
            SetMaskSubtreeFlag(NF_InMask);
        } else {
            static_cast<TreeCacheContainer*>(parent)->InsertChildAfter(prev, this);
        }
        SetScale9Flag(data->States.Find(State_Scale9) ? uint16_t(NF_InScale9) : uint16_t(parent->Flags & NF_InScale9));
        SetEdgeMode(parent->Flags & NF_EdgeMode);
    }
    Depth = depth;
    pRoot = parent->pRoot;
    UpdateChildSubtree(data, uint16_t(depth + 1));
}

void TreeCacheNode::RemoveFromParent()
{
    TreeCacheNode* p = pParent;
    if (p && p->pMask == this) {
        p->pMask = nullptr;
        p->Flags &= ~NF_HasMask;
        Flags &= ~NF_IsMask;
    } else if (p) {
        static_cast<TreeCacheContainer*>(p)->UnlinkChild(this);
    }
    pPrev = pNext = nullptr;
    pParent = nullptr;
    Depth = 0;
    if (Flags & NF_InMask) SetMaskSubtreeFlag(0);
    if (Flags & NF_InScale9) SetScale9Flag(0);
    HandleRemoveNode();
}

void TreeCacheNode::HandleRemoveNode()
{
    if ((Update & UF_Queued) && pRoot) pRoot->RemoveFromUpdateList(this);
    pRoot = nullptr;
    if (pMask) pMask->HandleRemoveNode();
}

void TreeCacheNode::UpdateChildSubtree(const TreeNode::NodeData* data, uint16_t depth)
{
    uint16_t f = Flags & ~(NF_InMask | NF_InScale9 | NF_3D);
    if (f & NF_IsMask) f |= NF_InMask;
    if (data->States.Find(State_Scale9)) f |= NF_InScale9;
    if (pParent) f |= pParent->Flags & (NF_InMask | NF_InScale9);
    f |= data->Flags & NF_3D;
    Flags = f;
    UpdateMaskNode(data, depth, true);
}

void TreeCacheNode::UpdateMaskNode(const TreeNode::NodeData* data, uint16_t depth, bool force)
{
    auto* maskEntry = static_cast<TreeNode*>(data->States.FindData(State_MaskNode));
    if ((data->Flags & TreeNode::Flag_HasMask) && maskEntry) {
        const TreeCacheNode* current = TreeCacheNode::Of(maskEntry);
        if (force || !pMask || pMask != current)
            if (const TreeNode::NodeData* md = maskEntry->GetRenderNodeData()) md->UpdateCache(this, nullptr, maskEntry, depth);
    } else if (pMask) {
        pMask->RemoveFromParent();
    }
    if (pRoot && pRoot->IsPatternChainValid()) Queue(UF_Chain);
}

void TreeCacheNode::SetMaskSubtreeFlag(uint16_t value) { Flags = uint16_t((Flags & ~NF_InMask) | value); }

void TreeCacheNode::SetScale9Flag(uint16_t value)
{
    const TreeNode::NodeData* d = pEntry ? pEntry->GetRenderNodeData() : nullptr;
    if (d && d->States.Find(State_Scale9)) value = NF_InScale9;
    Flags = uint16_t((Flags & ~NF_InScale9) | value);
}

void TreeCacheNode::SetEdgeMode(uint16_t mode)
{
    if (mode != NF_EdgeMode) {
        const TreeNode::NodeData* d = pEntry ? pEntry->GetRenderNodeData() : nullptr;
        if (d && (d->Flags & NF_EdgeMode)) mode = d->Flags & NF_EdgeMode;
    }
    Flags = uint16_t((Flags & ~NF_EdgeMode) | mode);
}

bool TreeCacheNode::GetPatternChain(BundleEntryRange* out)
{
    *out = BundleEntryRange();
    return false;
}

uint32_t TreeCacheNode::UpdateTransform(const TreeNode::NodeData* data, TreeCacheUpdateParams& params, uint32_t flags)
{
    return UpdateTransformBase(data, params, flags);
}

uint32_t TreeCacheNode::UpdateTransformBase(const TreeNode::NodeData* data, TreeCacheUpdateParams& params,
                                            uint32_t flags)
{
    bool culled = false;
    if (flags & PF_Cull) {
        if (pMask) {
            RectF maskRect;
            Matrix2x4 area;
            const uint32_t state = CalcMaskScreenRect(&maskRect, &area);
            auto* effect = static_cast<MaskEffect*>(CacheEffect::Find(pEffects, CacheEffect::Type_Mask));
            if (effect && effect->UpdateMatrix(state, area)) {
                Update |= TreeNode::Change_Mask;
                QueueParent(UF_Chain);
            }
            // Wholly outside the node, or nowhere on screen: nothing of the node shows.
            culled = state == 1 || (state == 2 && !Meet(maskRect, params.CullRect));
        }
        if ((flags & (UF_Transform | UF_Cxform)) && data->States.Find(StateData::State_Filter))
            if (auto* effect = static_cast<FilterEffect*>(CacheEffect::Find(pEffects, CacheEffect::Type_Filter))) {
                Matrix2x4 screen;
                const uint32_t visible = CalcFilterScreenRect(&screen);
                if (visible != 0) {
                    // The screen matrix is in pixels: so is the accumulated matrix held with it.
                    Matrix2x4 accumulated = params.M2D;
                    for (auto& row : accumulated.M)
                        for (float& v : row) v *= 0.05f;
                    if (flags & UF_Cxform) {
                        Cxform cx = params.Cx;
                        if (RendersFromCache(data)) Cxform::Append(&cx, params.Cx, data->ColorTransform);
                        effect->UpdateCxform(cx);
                    }
                    if ((flags & UF_Transform) &&
                        effect->UpdateMatrix(screen, accumulated, (flags & PF_3D) || visible == 1)) {
                        // New bundles start with no cached result, which clears the cache
                        // matrices: the restart's matrices go in again once they exist.
                        effect->Update(data->States.FindData(StateData::State_Filter));
                        effect->UpdateMatrix(screen, accumulated, true);
                        QueueParent(UF_Chain);
                    }
                }
            }
        if (!culled && (flags & PF_AlphaCull) && !(Flags & NF_InMask) && std::fabs(params.Cx.Mul[3]) < 0.001f &&
            std::fabs(params.Cx.Add[3]) < 0.003921569f)
            culled = true;
        // Projected 3D bounds never mark a node culled, so only 2D bounds are tested.
        if (!culled && pRoot && !(flags & PF_3D)) {
            RectF b;
            params.M2D.TransformBounds(&b, data->LocalBounds);
            const RectF px{b.x1 / 20, b.y1 / 20, b.x2 / 20, b.y2 / 20};
            const RectF& c = params.CullRect;
            culled = px.x2 < c.x1 || px.x1 > c.x2 || px.y2 < c.y1 || px.y1 > c.y2;
        }
    }
    if (culled && (this == pRoot || (pRoot && (pRoot->GetViewport().Flags & Viewport::Flag_OrientationMask))))
        culled = false;
    if (culled != ((Flags & NF_Culled) != 0)) {
        Flags ^= NF_Culled;
        QueueParent(UF_Chain);
    }
    const uint32_t down = culled ? flags & ~PF_Cull : flags;
    if (pMask)
        if (const TreeNode::NodeData* md = pMask->GetNodeData()) {
            TreeCacheUpdateParams mp = params;
            mp.M2D.SetToProduct(md->GetMatrix2D(), params.M2D);
            const uint32_t mf = down | (pMask->Update & (UF_Transform | UF_Cxform));
            pMask->Update &= ~(UF_Transform | UF_Cxform);
            pMask->UpdateTransform(md, mp, mf);
        }
    return down;
}

// Containers.

TreeCacheContainer::TreeCacheContainer(TreeNode* entry, Renderer2DImpl* renderer, uint16_t flags)
    : TreeCacheNode(entry, renderer, flags)
{
}

TreeCacheContainer::~TreeCacheContainer()
{
    while (TreeCacheNode* c = pFirstChild) {
        UnlinkChild(c);
        c->pParent = nullptr;
        c->Depth = 0;
        if (c->pRoot) c->HandleRemoveNode();
    }
}

void TreeCacheContainer::InsertChildAfter(TreeCacheNode* prev, TreeCacheNode* child)
{
    TreeCacheNode* next = prev == this || !prev ? pFirstChild : prev->pNext;
    child->pPrev = prev == this ? nullptr : prev;
    child->pNext = next;
    if (child->pPrev) child->pPrev->pNext = child;
    else pFirstChild = child;
    if (next) next->pPrev = child;
    else pLastChild = child;
    child->pParent = this;
}

void TreeCacheContainer::UnlinkChild(TreeCacheNode* child)
{
    if (child->pPrev) child->pPrev->pNext = child->pNext;
    else if (pFirstChild == child) pFirstChild = child->pNext;
    if (child->pNext) child->pNext->pPrev = child->pPrev;
    else if (pLastChild == child) pLastChild = child->pPrev;
    child->pPrev = child->pNext = nullptr;
}

void TreeCacheContainer::HandleChanges(uint32_t bits)
{
    const TreeNode::NodeData* base = GetNodeData();
    if (!base) return;
    if (bits & TreeNode::Change_EdgeMode) SetEdgeMode(EdgeModeUnder(pParent, base->Flags));
    if (!(bits & (TreeNode::Change_ChildrenInserted | TreeNode::Change_ChildrenRemoved))) return;
    const auto* data = static_cast<const TreeContainer::NodeData*>(base);
    const size_t count = data->GetChildCount();
    bool changed = false;
    TreeCacheNode* cursor = pFirstChild;
    TreeCacheNode* prev = this;
    for (size_t i = 0; i < count;) {
        TreeNode* child = data->GetChild(i);
        TreeCacheNode* node = TreeCacheNode::Of(child);
        if (node && node == cursor) {
            prev = cursor;
            cursor = cursor->pNext;
            ++i;
            continue;
        }
        if (node && node->pParent == this && pMask != node) {
            // Further on in this list: what lies between goes.
            while (cursor && cursor != node) {
                TreeCacheNode* next = cursor->pNext;
                cursor->RemoveFromParent();
                cursor = next;
            }
            changed = true;
            continue;
        }
        if (node && node->pParent) {
            TreeCacheNode* old = node->pParent;
            node->RemoveFromParent();
            old->Queue(UF_Chain);
        }
        changed = true;
        if (const TreeNode::NodeData* cd = child->GetRenderNodeData())
            if (TreeCacheNode* made = cd->UpdateCache(this, prev, child, uint16_t(Depth + 1))) {
                made->Queue(UF_Transform | UF_Cxform);
                prev = made;
            }
        ++i;
        if (cursor && cursor->pParent != this) {
            cursor = pFirstChild;
            prev = this;
            i = 0;
        }
    }
    while (cursor) {
        TreeCacheNode* next = cursor->pNext;
        cursor->RemoveFromParent();
        cursor = next;
        changed = true;
    }
    if (changed && IsPatternChainValid()) Queue(UF_Chain);
}

void TreeCacheContainer::UpdateChildSubtree(const TreeNode::NodeData* data, uint16_t depth)
{
    TreeCacheNode::UpdateChildSubtree(data, depth);
    const auto* cd = static_cast<const TreeContainer::NodeData*>(data);
    TreeCacheNode* prev = this;
    const size_t count = cd->GetChildCount();
    for (size_t i = 0; i < count; ++i) {
        TreeNode* child = cd->GetChild(i);
        const TreeNode::NodeData* d = child->GetRenderNodeData();
        if (!d) continue;
        if (TreeCacheNode* node = d->UpdateCache(this, prev, child, depth)) prev = node;
    }
}

void TreeCacheContainer::HandleRemoveNode()
{
    TreeCacheNode::HandleRemoveNode();
    ChainLength = ChainNotBuilt;
    pChainFirst = pChainLast = nullptr;
    for (TreeCacheNode* c = pFirstChild; c; c = c->pNext) c->HandleRemoveNode();
}

void TreeCacheContainer::SetMaskSubtreeFlag(uint16_t value)
{
    TreeCacheNode::SetMaskSubtreeFlag(value);
    for (TreeCacheNode* c = pFirstChild; c; c = c->pNext)
        if (!(c->Flags & NF_IsMask)) c->SetMaskSubtreeFlag(value);
}

void TreeCacheContainer::SetScale9Flag(uint16_t value)
{
    const uint16_t before = Flags & NF_InScale9;
    TreeCacheNode::SetScale9Flag(value);
    if ((Flags & NF_InScale9) == before) return;
    for (TreeCacheNode* c = pFirstChild; c; c = c->pNext) c->SetScale9Flag(Flags & NF_InScale9);
}

void TreeCacheContainer::SetEdgeMode(uint16_t mode)
{
    const uint16_t before = Flags & NF_EdgeMode;
    TreeCacheNode::SetEdgeMode(mode);
    if ((Flags & NF_EdgeMode) == before) return;
    for (TreeCacheNode* c = pFirstChild; c; c = c->pNext) c->SetEdgeMode(Flags & NF_EdgeMode);
}

void TreeCacheContainer::Propagate3DFlag(uint16_t value)
{
    if (value == NF_3D && (Flags & NF_3D)) return;
    const uint16_t down = uint16_t(value | (Flags & NF_3D));
    for (TreeCacheNode* c = pFirstChild; c; c = c->pNext) c->Propagate3DFlag(down);
}

void TreeCacheNode::UnionProjected3D(RectF* out, bool* any, const Viewport& v) const
{
    const TreeNode::NodeData* d = GetNodeData();
    if (!d || !d->Is3D() || !(d->Flags & TreeNode::Flag_Visible) || d->LocalBounds.IsEmpty()) return;
    Matrix3x4 world;
    Matrix4x4 vp;
    if (!Calc3DMatrices(&world, &vp)) return;
    const RectF r = ProjectToPixels(world, vp, d->LocalBounds, v);
    if (!(r.x1 <= r.x2 && r.y1 <= r.y2)) return;
    if (*any) out->Union(r);
    else *out = r;
    *any = true;
}

void TreeCacheContainer::UnionProjected3D(RectF* out, bool* any, const Viewport& v) const
{
    const TreeNode::NodeData* d = GetNodeData();
    if (d && d->Is3D()) {
        TreeCacheNode::UnionProjected3D(out, any, v);
        return;
    }
    for (const TreeCacheNode* c = pFirstChild; c; c = c->pNext) c->UnionProjected3D(out, any, v);
}

void TreeCacheContainer::ForceUpdateImages()
{
    for (TreeCacheNode* c = pFirstChild; c; c = c->pNext) c->ForceUpdateImages();
}

uint32_t TreeCacheContainer::UpdateTransform(const TreeNode::NodeData* data, TreeCacheUpdateParams& params,
                                             uint32_t flags)
{
    flags = UpdateTransformBase(data, params, flags);
    Bounds = data->ParentBounds;
    Flags &= ~NF_BoundsChanged;
    UpdateChildrenTransform(params, flags);
    return flags;
}

void TreeCacheContainer::UpdateChildrenTransform(TreeCacheUpdateParams& params, uint32_t flags)
{
    const TreeNode::NodeData* own = pEntry ? pEntry->GetRenderNodeData() : nullptr;
    const bool ownFilters = own && own->States.Find(State_Filter);
    const bool ownCached = RendersFromCache(own);
    for (TreeCacheNode* c = pFirstChild; c; c = c->pNext) {
        const TreeNode::NodeData* cd = c->GetNodeData();
        if (!cd) continue;
        TreeCacheUpdateParams cp = params;
        uint32_t cf = flags | (c->Update & (UF_Transform | UF_Cxform));
        c->Update &= ~(UF_Transform | UF_Cxform);
        if (c->pEntry && cd->Is3D()) {
            if (!(cf & PF_3D)) {
                cp.M3D = Matrix3x4::From2D(params.M2D);
                cp.M2D.SetIdentity();
            }
            Matrix3x4::SetProduct(&cp.M3D, cp.M3D, cd->M);
            cf = (cf & ~PF_2D) | PF_3D;
        } else if (c->pEntry) {
            cp.M2D.SetToProduct(cd->GetMatrix2D(), params.M2D);
            cf |= PF_2D;
        }
        if (c->pEntry) {
            if (auto* v = static_cast<const Matrix3x4Ref*>(cd->States.FindData(State_ViewMatrix))) {
                cp.pView = v;
                cp.RecomputeViewProjection = true;
            }
            if (auto* p = static_cast<const Matrix4x4Ref*>(cd->States.FindData(State_ProjectionMatrix))) {
                cp.pProjection = p;
                cp.RecomputeViewProjection = true;
            }
            // Below a cached filter the image takes the colour transforms above; a child
            // drawing through its own cached filter gives its own to that image.
            const Cxform& above = ownCached ? Cxform() : params.Cx;
            if (RendersFromCache(cd)) cp.Cx = above;
            else Cxform::Append(&cp.Cx, above, cd->ColorTransform);
            if (ownFilters) cf |= PF_NoParentCxform;
        }
        c->UpdateTransform(cd, cp, cf);
    }
}

void TreeCacheContainer::BuildChain(BundleEntryRange* out, bool mergeDisabled)
{
    BundleEntryRange result, pending;
    bool havePending = false;
    RectF inlineRects[32];
    ArrayData<RectF> moreRects(pRenderer->GetHeap(), 71);
    size_t rectCount = 0;
    RectF unionRect;
    bool anyBounds = false;
    const auto rectAt = [&](size_t i) -> const RectF& { return i < 32 ? inlineRects[i] : moreRects[i - 32]; };
    for (TreeCacheNode* c = pFirstChild; c; c = c->pNext) {
        BundleEntryRange r;
        if (!c->GetPatternChain(&r)) continue;
        const uint32_t length = r.Length & BundleEntryRange::LengthMask;
        if (length > 8) {
            if (havePending) AppendRange(&result, pending);
            AppendRange(&result, r);
            havePending = false;
            rectCount = 0;
            continue;
        }
        RectF cr = c->Bounds;
        if (RectF mb; c->pMask && (c->Flags & (NF_HasMask | NF_BoundsChanged)) && CalcMaskBounds(&mb, c)) {
            if (cr.IsEmpty()) cr = mb;
            else cr.Union(mb);
        }
        if (c->Flags & (NF_HasMask | NF_BoundsChanged)) {
            if (!anyBounds) unionRect = cr;
            else unionRect.Union(cr);
            anyBounds = true;
        }
        bool merged = false;
        if (havePending && !mergeDisabled && !(c->Flags & NF_3D)) {
            bool overlaps = false;
            for (size_t i = 0; i < rectCount && !overlaps; ++i) overlaps = Overlap(rectAt(i), cr);
            if (!overlaps && pending.MergePattern(r, -1)) {
                merged = pending.MergePattern(r, Depth);
            } else if (overlaps && length == 1 && (pending.Length & BundleEntryRange::LengthMask) == 1 &&
                       pending.pFirst->Key == r.pFirst->Key &&
                       (r.pFirst->Key.GetFlags() & SortKeyInterface::Flag_MergeOverlapping)) {
                merged = pending.MergePattern(r, Depth);
            }
        }
        if (!merged) {
            if (havePending) AppendRange(&result, pending);
            pending = r;
            pending.TailCount = 0;
            havePending = true;
            rectCount = 0;
        }
        if (!cr.IsEmpty()) {
            if (rectCount < 32) inlineRects[rectCount] = cr;
            else if (moreRects.Resize(rectCount - 31)) moreRects[rectCount - 32] = cr;
            else continue;
            ++rectCount;
        }
    }
    if (havePending) AppendRange(&result, pending);
    if (result.pLast) result.pLast->pNext = nullptr;
    *out = result;
    if (anyBounds) {
        const TreeNode::NodeData* d = GetNodeData();
        if (d && pEntry) {
            if (!d->LocalBounds.IsEmpty()) unionRect.Union(d->LocalBounds);
            RectF b;
            d->GetMatrix2D().TransformBounds(&b, unionRect);
            if (!(b == Bounds)) {
                Bounds = b;
                Flags |= NF_BoundsChanged;
            }
        }
    }
}

bool TreeCacheContainer::CalcMaskBounds(RectF* out, const TreeCacheNode* child) const
{
    const TreeNode::NodeData* md = child->pMask ? child->pMask->GetNodeData() : nullptr;
    const TreeNode::NodeData* cd = child->GetNodeData();
    if (!md || !cd || md->ParentBounds.IsEmpty()) return false;
    if (md->Is3D() || IsIn3D()) {
        // Projected, the mask may land anywhere on the view.
        const Viewport& v = pRoot ? pRoot->GetViewport() : pRenderer->GetDefaultViewport();
        const float w = float(Turned(v) ? v.Height : v.Width), h = float(Turned(v) ? v.Width : v.Height);
        *out = RectF{0, 0, w * 20, h * 20};
        return true;
    }
    RectF r;
    md->GetMatrix2D().TransformBounds(&r, md->LocalBounds);
    if (child->pEntry) cd->GetMatrix2D().TransformBounds(out, r);
    else *out = r;
    return true;
}

void TreeCacheContainer::UpdateBundles()
{
    if (!IsPatternChainValid()) return;
    BundleEntryRange r;
    BuildChain(&r, MergeDisabledAt(this));
    const uint32_t oldLength = ChainLength, newLength = r.Length & BundleEntryRange::LengthMask;
    if (TakesPartInDrawing() &&
        (oldLength <= 8 || newLength <= 8 || r.pFirst != pChainFirst || r.pLast != pChainLast)) {
        QueueParent(UF_Chain);
    } else if (oldLength != newLength && pParent && pParent->IsPatternChainValid() &&
               !(pParent->Update & (UF_Chain | UF_Bounds))) {
        QueueParent(UF_Chain);
    }
    pChainFirst = r.pFirst;
    pChainLast = r.pLast;
    ChainLength = newLength;
}

bool TreeCacheContainer::GetPatternChain(BundleEntryRange* out)
{
    *out = BundleEntryRange();
    if (!TakesPartInDrawing()) return false;
    if (!IsPatternChainValid()) {
        BundleEntryRange r;
        BuildChain(&r, MergeDisabledAt(this));
        pChainFirst = r.pFirst;
        pChainLast = r.pLast;
        ChainLength = r.Length & BundleEntryRange::LengthMask;
    }
    ApplyPendingEffects();
    out->pFirst = pChainFirst;
    out->pLast = pChainLast;
    out->Length = ChainLength;
    WrapWithEffects(out);
    if (out->Length & BundleEntryRange::LengthMask) out->CutPatterns(Depth);
    return (out->Length & BundleEntryRange::LengthMask) != 0;
}

// Roots.

TreeCacheRoot::TreeCacheRoot(Renderer2DImpl* renderer, HAL* hal, uint16_t flags, TreeNode* rootEntry)
    : TreeCacheContainer(rootEntry, renderer, flags), pHAL(hal), Buckets(renderer->GetHeap(), 71)
{
    pRoot = this;
    ChainLength = 0;
    Buckets.Resize(32);
}

TreeCacheRoot::~TreeCacheRoot()
{
    pRenderer->RemoveRoot(this);
    // Children leave while the update list and buckets they may sit in still exist.
    while (TreeCacheNode* c = pFirstChild) {
        UnlinkChild(c);
        c->pParent = nullptr;
        c->Depth = 0;
        if (c->pRoot) c->HandleRemoveNode();
    }
    if (pMask) pMask->RemoveFromParent();
    for (size_t i = 0; i < Buckets.GetSize(); ++i) Buckets[i] = nullptr;
    pUpdateList = nullptr;
    Update &= ~UF_Queued;
}

const Viewport& TreeCacheRoot::GetViewport() const
{
    const auto* d = static_cast<const TreeRoot::NodeData*>(GetNodeData());
    return d ? d->VP : pRenderer->GetDefaultViewport();
}

void TreeCacheRoot::HandleChanges(uint32_t bits)
{
    TreeCacheContainer::HandleChanges(bits);
    if (!(bits & TreeNode::Change_Viewport)) return;
    RectI r;
    const bool set = GetViewport().GetClippedRect(&r, true);
    const Viewport& v = GetViewport();
    SetCullRect(set ? RectF{float(r.x1 - v.Left), float(r.y1 - v.Top), float(r.x2 - v.Left), float(r.y2 - v.Top)}
                    : RectF(),
                set);
}

bool TreeCacheRoot::SetCullRect(const RectF& rect, bool set)
{
    if (rect == CullRect && set == CullRectSet) return false;
    CullRect = rect;
    CullRectSet = set;
    AddToUpdateList(this, UF_Transform);
    return true;
}

void TreeCacheRoot::AddToUpdateList(TreeCacheNode* node, uint32_t flags)
{
    if (!(node->Update & UF_Queued)) {
        if (BucketsInUse) {
            if (node->Depth >= Buckets.GetSize() && !Buckets.Resize((size_t(node->Depth) / 32 + 1) * 32)) return;
            node->pNextUpdate = Buckets[node->Depth];
            Buckets[node->Depth] = node;
        } else {
            node->pNextUpdate = pUpdateList;
            pUpdateList = node;
        }
        node->Update |= UF_Queued;
    }
    node->Update |= flags;
}

void TreeCacheRoot::RemoveFromUpdateList(TreeCacheNode* node)
{
    TreeCacheNode** heads[2] = {&pUpdateList, node->Depth < Buckets.GetSize() ? &Buckets[node->Depth] : nullptr};
    for (TreeCacheNode** head : heads)
        for (TreeCacheNode** at = head; at && *at; at = &(*at)->pNextUpdate)
            if (*at == node) {
                *at = node->pNextUpdate;
                node->pNextUpdate = nullptr;
                node->Update &= ~UF_Queued;
                return;
            }
    // Queued in another bucket (its depth changed since): search them all.
    for (size_t d = 0; d < Buckets.GetSize(); ++d)
        for (TreeCacheNode** at = &Buckets[d]; *at; at = &(*at)->pNextUpdate)
            if (*at == node) {
                *at = node->pNextUpdate;
                node->pNextUpdate = nullptr;
                node->Update &= ~UF_Queued;
                return;
            }
}

void TreeCacheRoot::MoveToBuckets()
{
    BucketsInUse = true;
    while (TreeCacheNode* n = pUpdateList) {
        pUpdateList = n->pNextUpdate;
        if (n->Depth >= Buckets.GetSize() && !Buckets.Resize((size_t(n->Depth) / 32 + 1) * 32)) {
            n->Update &= ~UF_Queued;
            n->pNextUpdate = nullptr;
            continue;
        }
        n->pNextUpdate = Buckets[n->Depth];
        Buckets[n->Depth] = n;
    }
}

void TreeCacheRoot::UpdateTreeData()
{
    bool any = false;
    // Top-down: transforms, colour transforms and culling.
    for (size_t d = 0; d < Buckets.GetSize(); ++d) {
        for (TreeCacheNode* n = Buckets[d]; n; n = n->pNextUpdate) {
            any = true;
            if (n->pRoot != this) continue;
            const TreeNode::NodeData* data = n->GetNodeData();
            if (!data) continue;
            if (n->Update & UF_Scale9) {
                n->SetScale9Flag(n->pParent ? uint16_t(n->pParent->Flags & NF_InScale9) : uint16_t(0));
                n->Update |= UF_Transform;
            }
            if (n->Update & UF_3D) {
                n->Flags = uint16_t((n->Flags & ~NF_3D) | (data->Flags & NF_3D));
                n->Propagate3DFlag(0);
                n->Update |= UF_Transform;
            }
            if (!(n->Update & (UF_Transform | UF_Cxform))) {
                // Under a cached filter a chain change still means a new image.
                bool cached = false;
                for (const TreeCacheNode* a = n; a && !cached; a = a->pParent)
                    cached = a->pEntry && RendersFromCache(a->pEntry->GetRenderNodeData());
                if (!cached) continue;
                n->Update |= UF_Cxform;
            }
            TreeCacheUpdateParams p;
            p.CullRect = CullRect;
            bool is3D = n->pEntry && data->Is3D();
            if (!n->pEntry) {
                // A layer without an entry draws at its shape's place.
            } else if (is3D) {
                p.M3D = data->M;
            } else {
                p.M2D = data->GetMatrix2D();
            }
            // A node that draws through its cached filter applies its own colour transform to
            // the filter's image.
            if (!(n->pEntry && RendersFromCache(data))) p.Cx = data->ColorTransform;
            uint32_t flags = (CullRectSet ? uint32_t(PF_Cull) : 0u) | (n->Update & (UF_Transform | UF_Cxform));
            bool cxStopped = false;
            p.pView = static_cast<const Matrix3x4Ref*>(data->States.FindData(State_ViewMatrix));
            p.pProjection = static_cast<const Matrix4x4Ref*>(data->States.FindData(State_ProjectionMatrix));
            for (TreeCacheNode* a = n->pParent; a; a = a->pParent) {
                if (!a->TakesPartInDrawing()) flags &= ~PF_Cull;
                if (!a->pEntry) continue;
                const TreeNode::NodeData* ad = a->pEntry->GetRenderNodeData();
                if (!ad) continue;
                if (ad->Is3D()) {
                    if (!is3D) {
                        p.M3D = Matrix3x4::From2D(p.M2D);
                        p.M2D.SetIdentity();
                        is3D = true;
                    }
                    Matrix3x4::SetProduct(&p.M3D, ad->M, p.M3D);
                } else if (is3D) {
                    Matrix3x4::SetProduct(&p.M3D, Matrix3x4::From2D(ad->GetMatrix2D()), p.M3D);
                } else {
                    p.M2D.Append(ad->GetMatrix2D());
                }
                if (cxStopped) {
                } else if (RendersFromCache(ad)) {
                    // The ancestor's image holds what changed here: it is drawn again.
                    cxStopped = true;
                    flags |= PF_NoParentCxform;
                    a->Queue(UF_Chain | TreeNode::Change_Filter);
                    a->QueueParent(UF_Chain);
                } else {
                    Cxform::Append(&p.Cx, ad->ColorTransform, p.Cx);
                }
                if (!p.pView) p.pView = static_cast<const Matrix3x4Ref*>(ad->States.FindData(State_ViewMatrix));
                if (!p.pProjection)
                    p.pProjection = static_cast<const Matrix4x4Ref*>(ad->States.FindData(State_ProjectionMatrix));
            }
            flags |= is3D ? PF_3D : PF_2D;
            n->UpdateTransform(data, p, flags);
            n->Update &= ~(UF_Transform | UF_Cxform);
        }
    }
    // Bottom-up: chains.
    for (size_t d = Buckets.GetSize(); d-- > 0;) {
        for (TreeCacheNode* n = Buckets[d]; n;) {
            TreeCacheNode* next = n->pNextUpdate;
            any = true;
            const uint32_t update = n->Update;
            n->Update &= ~(UF_Chain | UF_Bounds | UF_Queued);
            n->pNextUpdate = nullptr;
            if ((update & (UF_Chain | UF_Bounds)) && n->pRoot == this) n->UpdateBundles();
            n = next;
        }
        Buckets[d] = nullptr;
    }
    BucketsInUse = false;
    if (!any) return;
    // The root's own effects bracket its chain as they would a child's.
    DrawRange = BundleEntryRange();
    if (ChainLength != ChainNotBuilt) {
        DrawRange.pFirst = ChainLength ? pChainFirst : nullptr;
        DrawRange.pLast = ChainLength ? pChainLast : nullptr;
        DrawRange.Length = ChainLength;
    }
    if (TakesPartInDrawing()) {
        ApplyPendingEffects();
        WrapWithEffects(&DrawRange);
    }
    // The root's chain: every entry gets its bundle and patterns resynchronise.
    for (BundleEntry* e = DrawRange.pFirst; e; e = e == DrawRange.pLast ? nullptr : e->pNext) {
        e->Update(this, pRenderer, e);
        ++EntriesUpdated;
    }
    ++Updates;
}

void TreeCacheRoot::Draw()
{
    if (!TakesPartInDrawing()) return;
    const auto* d = static_cast<const TreeRoot::NodeData*>(GetNodeData());
    if (!d) return;
    const bool buffer = d->VP.BufferWidth != 0 && d->VP.BufferHeight != 0;
    if (buffer) pHAL->BeginDisplay(d->BackgroundColor, d->VP);
    if (DrawRange.pFirst) {
        DrawList list{DrawRange.pFirst, DrawRange.pLast};
        pHAL->Draw(list, pHAL);
    }
    if (buffer) pHAL->EndDisplay();
}

// Mesh bases.

TreeCacheMeshBase::TreeCacheMeshBase(TreeNode* entry, const SortKey& key, Renderer2DImpl* renderer, uint16_t flags)
    : TreeCacheNode(entry, renderer, flags), Entry(key, this)
{
}

TreeCacheMeshBase::~TreeCacheMeshBase()
{
    Matrix.Release();
    Entry.ClearBundle();
}

void TreeCacheMeshBase::HandleRemoveNode()
{
    TreeCacheNode::HandleRemoveNode();
    Entry.Detached = true;
}

bool TreeCacheMeshBase::GetPatternChain(BundleEntryRange* out)
{
    *out = BundleEntryRange();
    if (!TakesPartInDrawing()) return false;
    Entry.Detached = false;
    out->pFirst = out->pLast = &Entry;
    out->Length = 1;
    if (pEffects || (Update & UF_Effects)) {
        ApplyPendingEffects();
        WrapWithEffects(out);
        out->CutPatterns(Depth);
        return true;
    }
    if (Entry.pBundle) Entry.pBundle->NeedsUpdate = true;
    Entry.pNextPattern = nullptr;
    Entry.PatternDepth = 0;
    return true;
}

void TreeCacheMeshBase::UpdateBundles()
{
    // The parent fetches the chain again, and with it the effects' wrapping of the mask's range.
    if (pMask && pEffects) QueueParent(UF_Chain);
}

void TreeCacheMeshBase::UpdateMatrix(const TreeCacheUpdateParams& params, uint32_t flags)
{
    const bool in3D = (flags & PF_3D) != 0;
    Matrix3x4 m3;
    if (in3D) {
        m3 = params.M3D;
        if (flags & PF_2D) Matrix3x4::SetProductWith2D(&m3, params.M3D, params.M2D);
    }
    if (Matrix.IsNull()) {
        MatrixPoolImpl::MatrixPool* pool = pRenderer->GetMatrixPool();
        const unsigned cx = params.Cx.IsIdentity() ? 0 : HMatrix::Has_Cxform;
        Matrix = in3D ? pool->CreateMatrix(m3, params.Cx, HMatrix::Has_3D | cx) : pool->CreateMatrix(params.M2D, params.Cx, cx);
        return;
    }
    if (in3D) Matrix.SetMatrix3D(m3);
    else Matrix.SetMatrix2D(params.M2D);
    if (flags & UF_Cxform) Matrix.SetCxform(params.Cx);
}

} // namespace Vantorium::Render
