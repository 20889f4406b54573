#include "ui/render/core/TreeCacheShape.h"

#include "ui/render/core/Mesh.h"
#include "ui/render/core/MeshProvider.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/Scale9GridData.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/image/GradientImage.h"
#include "ui/render/shapes/MeshKeyManager.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Vantorium::Render {

using namespace StateData;

namespace {

const TreeShape::NodeData* ShapeDataOf(const TreeCacheNode* node)
{
    const TreeNode::NodeData* d = node->GetNodeData();
    return d && d->Type == TreeNode::Type_Shape ? static_cast<const TreeShape::NodeData*>(d) : nullptr;
}

bool MorphsGradients(const TreeNode::NodeData* d)
{
    if (!d || d->Type != TreeNode::Type_Shape) return false;
    MeshProvider* p = static_cast<const TreeShape::NodeData*>(d)->pProvider;
    MeshProvider_KeySupport* keyed = p ? p->GetKeySupport() : nullptr;
    return keyed && keyed->MorphGradients;
}

} // namespace

// Node data of shapes.

TreeNode* TreeShape::NodeData::CloneNode(ContextImpl* context) const
{
    void* mem = context->GetHeap()->Alloc(sizeof(NodeData), nullptr);
    if (!mem) return nullptr;
    auto* data = new (mem) NodeData();
    CopyForClone(data);
    data->pProvider = pProvider;
    if (pProvider) pProvider->AddRef();
    data->MorphRatio = MorphRatio;
    return static_cast<TreeNode*>(context->CreateEntry(data));
}

bool TreeShape::NodeData::PropagateUp(ContextImpl::Entry* entry)
{
    // The stored local bounds already carry the filter expansion: expanding them again at every
    // call would let a filtered shape's bounds creep. Start from the unexpanded rectangle.
    RectF inner;
    if (auto* r = static_cast<CountedValue<RectF>*>(States.FindData(State_InnerBounds))) inner = r->Value;
    else if (!LocalBounds.IsEmpty()) inner = LocalBounds;
    if (pProvider) pProvider->GetShapeBounds(&inner);
    RectF local, parent;
    if (!inner.IsEmpty()) {
        local = inner;
        ExpandByFilters(&local);
        TransformBounds(&parent, local);
    } else {
        inner = RectF();
    }
    if (local == LocalBounds && parent == ParentBounds) return false;
    auto* d = static_cast<NodeData*>(entry->GetWritableData(Change_Bounds));
    if (!d) return false;
    d->LocalBounds = local;
    d->ParentBounds = parent;
    d->SetInnerBoundsState(inner);
    return (d->Flags & Flag_Visible) != 0;
}

TreeCacheNode* TreeShape::NodeData::UpdateCache(TreeCacheNode* parent, TreeCacheNode* prev, TreeNode* entry,
                                                uint16_t depth) const
{
    TreeCacheNode* node = TreeCacheNode::Of(entry);
    if (!node) {
        Renderer2DImpl* renderer = parent->GetRenderer();
        const uint32_t layers = pProvider ? pProvider->LayerCount() : 0;
        uint16_t flags = TreeCacheNode::EdgeModeUnder(parent, Flags);
        flags |= Flags & (Flag_Visible | Flag_IsMask | Flag_3D);
        if ((Flags & Flag_IsMask) || (parent->Flags & TreeCacheNode::NF_InMask)) flags |= TreeCacheNode::NF_InMask;
        if ((parent->Flags & TreeCacheNode::NF_InScale9) || States.Find(State_Scale9)) flags |= TreeCacheNode::NF_InScale9;
        if (layers == 1)
            node = TreeCacheShapeLayer::CreateLayer(parent, renderer, pProvider, 0, flags, entry, MorphRatio);
        else
            node = new (renderer->GetHeap()) TreeCacheShape(entry, renderer, flags);
        if (!node) return nullptr;
        entry->SetCacheNode(node);
    }
    node->UpdateInsertion(parent, prev, this, depth);
    return node;
}

TreeCacheNode* TreeContainer::NodeData::UpdateCache(TreeCacheNode* parent, TreeCacheNode* prev, TreeNode* entry,
                                                    uint16_t depth) const
{
    TreeCacheNode* node = TreeCacheNode::Of(entry);
    if (!node) {
        uint16_t flags = uint16_t((Flags & Flag_Visible) | TreeCacheNode::EdgeModeUnder(parent, Flags) |
                                  ((Flags & Flag_IsMask) ? 0x60 : 0) | (Flags & Flag_3D));
        node = new (parent->GetRenderer()->GetHeap()) TreeCacheContainer(entry, parent->GetRenderer(), flags);
        if (!node) return nullptr;
        entry->SetCacheNode(node);
    }
    node->UpdateInsertion(parent, prev, this, depth);
    return node;
}

// Shapes of several layers.

TreeCacheShape::~TreeCacheShape()
{
    while (TreeCacheNode* c = pFirstChild) {
        UnlinkChild(c);
        c->pParent = nullptr;
        delete c;
    }
}

void TreeCacheShape::HandleChanges(uint32_t bits)
{
    const TreeNode::NodeData* d = GetNodeData();
    if (!d) return;
    if (bits & TreeNode::Change_EdgeMode) SetEdgeMode(EdgeModeUnder(pParent, d->Flags));
    if ((bits & (TreeNode::Change_MorphRatio | TreeNode::Change_Content)) && pRoot) {
        Queue(UF_Transform);
        // New content: the layers' keys and meshes belonged to the old provider. Gradients that
        // morph give new fills at every ratio.
        if (bits & TreeNode::Change_Content) MatchLayerCount(d);
        if ((bits & TreeNode::Change_Content) || MorphsGradients(d))
            for (TreeCacheNode* c = pFirstChild; c; c = c->pNext) static_cast<TreeCacheShapeLayer*>(c)->ResetLayer();
    }
}

void TreeCacheShape::MatchLayerCount(const TreeNode::NodeData* data)
{
    // A redrawn shape may have more or fewer layers than the one the children were made for (a
    // drawing that gains its first line): a layer the provider lacks goes, a new one is made.
    MeshProvider* provider = static_cast<const TreeShape::NodeData*>(data)->pProvider;
    const uint32_t count = provider ? provider->LayerCount() : 0;
    uint32_t have = 0;
    TreeCacheNode* last = this;
    for (TreeCacheNode* c = pFirstChild; c;) {
        TreeCacheNode* next = c->pNext;
        if (have < count) {
            ++have;
            last = c;
        } else {
            c->RemoveFromParent();
            delete c;
        }
        c = next;
    }
    const float morphRatio = static_cast<const TreeShape::NodeData*>(data)->MorphRatio;
    for (uint32_t i = have; i < count; ++i) {
        TreeCacheShapeLayer* layer = TreeCacheShapeLayer::CreateLayer(
            this, pRenderer, provider, i, uint16_t((Flags & NF_EdgeMode) | NF_Visible), nullptr, morphRatio);
        if (!layer) break;
        layer->UpdateInsertion(this, last, data, Depth);
        last = layer;
    }
}

void TreeCacheShape::UpdateChildSubtree(const TreeNode::NodeData* data, uint16_t depth)
{
    TreeCacheNode::UpdateChildSubtree(data, depth);
    if (pFirstChild) {
        for (TreeCacheNode* c = pFirstChild; c; c = c->pNext) {
            c->Depth = depth;
            c->pRoot = pRoot;
        }
        return;
    }
    const auto* sd = static_cast<const TreeShape::NodeData*>(data);
    if (!sd->pProvider) return;
    const uint32_t count = sd->pProvider->LayerCount();
    TreeCacheNode* prev = this;
    for (uint32_t i = 0; i < count; ++i) {
        TreeCacheShapeLayer* layer = TreeCacheShapeLayer::CreateLayer(
            this, pRenderer, sd->pProvider, i, uint16_t((Flags & NF_EdgeMode) | NF_Visible), nullptr, sd->MorphRatio);
        if (!layer) continue;
        layer->UpdateInsertion(this, prev, data, depth);
        prev = layer;
    }
}

uint32_t TreeCacheShape::UpdateTransform(const TreeNode::NodeData* data, TreeCacheUpdateParams& params, uint32_t flags)
{
    flags = UpdateTransformBase(data, params, flags | PF_AlphaCull);
    Bounds = data->ParentBounds;
    Flags &= ~NF_BoundsChanged;
    for (TreeCacheNode* c = pFirstChild; c; c = c->pNext) {
        TreeCacheUpdateParams cp = params;
        c->UpdateTransform(data, cp, (flags & ~PF_Cull) | (c->Update & (UF_Transform | UF_Cxform)));
        c->Update &= ~(UF_Transform | UF_Cxform);
    }
    return flags;
}

// Layers.

TreeCacheShapeLayer::TreeCacheShapeLayer(TreeNode* entry, const SortKey& key, Renderer2DImpl* renderer,
                                         uint16_t flags, uint32_t layer, GradientImage* image)
    : TreeCacheMeshBase(entry, key, renderer, flags), pGradientImage(image), Complex(key.GetType() == 2), Layer(layer)
{
    if (pGradientImage) pGradientImage->AddRef();
}

TreeCacheShapeLayer::~TreeCacheShapeLayer()
{
    if (pGradientImage) pGradientImage->Release();
    ReleaseMeshKey();
}

uint32_t TreeCacheShapeLayer::MeshGenFlagsOf(uint16_t nodeFlags)
{
    uint32_t f = 0;
    if (nodeFlags & NF_InMask) f |= MG_Mask;
    else if ((nodeFlags & NF_EdgeMode) == TreeNode::Flag_EdgeOn) f |= MG_EdgeAA;
    if (nodeFlags & NF_InScale9) f |= MG_Scale9;
    return f;
}

SortKey TreeCacheShapeLayer::MakeSortKey(const TreeCacheNode* node, Renderer2DImpl* renderer, MeshProvider* provider,
                                         uint32_t layer, uint16_t flags, GradientImage** image, float morphRatio)
{
    const uint32_t gen = MeshGenFlagsOf(flags);
    bool in3D = (flags & NF_3D) != 0;
    for (const TreeCacheNode* n = node; n && !in3D; n = n->pParent) in3D = (n->Flags & NF_3D) != 0;
    if (!provider) return SortKey();
    if (provider->LayerFillCount(layer, gen) >= 2) return SortKeys::Complex(provider, in3D);
    FillData fd = FillData::OfKind(FillData::Kind_VertexColor);
    fd.FillType = 4;
    fd.pFormat = &ShapeVertexFormat;
    provider->LayerFillData(&fd, layer, 0, gen);
    HAL* hal = renderer->GetHAL();
    PrimitiveFill* fill = renderer->GetFillManager()->CreateFillFromData(fd, image, hal ? hal->GetTextureManager() : nullptr,
                                                                      morphRatio);
    if (!fill) return SortKey();
    SortKey key = SortKeys::ShapeLayer(fill, in3D);
    fill->Release();
    return key;
}

TreeCacheShapeLayer* TreeCacheShapeLayer::CreateLayer(TreeCacheNode* parent, Renderer2DImpl* renderer,
                                                      MeshProvider* provider, uint32_t layer, uint16_t flags,
                                                      TreeNode* entry, float morphRatio)
{
    GradientImage* image = nullptr;
    const SortKey key = MakeSortKey(parent, renderer, provider, layer, flags, &image, morphRatio);
    auto* node = new (renderer->GetHeap()) TreeCacheShapeLayer(entry, key, renderer, flags, layer, image);
    if (image) image->Release();
    return node;
}

MeshProvider* TreeCacheShapeLayer::GetProvider() const
{
    const TreeShape::NodeData* d = ShapeDataOf(this);
    return d ? d->pProvider : nullptr;
}

float TreeCacheShapeLayer::GetMorphRatio() const
{
    const TreeShape::NodeData* d = ShapeDataOf(this);
    return d ? d->MorphRatio : 0.0f;
}

void TreeCacheShapeLayer::ReleaseMeshKey()
{
    if (pMeshKey) MeshKeyManager::ReleaseKey(pMeshKey);
    pMeshKey = nullptr;
}

void TreeCacheShapeLayer::ResetLayer()
{
    Entry.ClearBundle();
    if (pGradientImage) pGradientImage->Release();
    pGradientImage = nullptr;
    Entry.Key = MakeSortKey(this, pRenderer, GetProvider(), Layer, Flags, &pGradientImage, GetMorphRatio());
    Complex = Entry.Key.GetType() == 2;
    ReleaseMeshKey();
    if (pRoot && pParent) QueueParent(UF_Chain | UF_Transform);
}

void TreeCacheShapeLayer::HandleChanges(uint32_t bits)
{
    const TreeNode::NodeData* d = GetNodeData();
    if (!d) return;
    if ((bits & TreeNode::Change_EdgeMode) && pEntry) SetEdgeMode(EdgeModeUnder(pParent, d->Flags));
    if ((bits & (TreeNode::Change_MorphRatio | TreeNode::Change_Content)) && pRoot) {
        Queue(UF_Transform);
        // A new provider or new content invalidates the key and the fills, as does a ratio
        // change of gradients that morph.
        if ((bits & TreeNode::Change_Content) || MorphsGradients(d)) ResetLayer();
    }
}

void TreeCacheShapeLayer::UpdateChildSubtree(const TreeNode::NodeData* data, uint16_t depth)
{
    const uint16_t before = Flags;
    TreeCacheNode::UpdateChildSubtree(data, depth);
    if (Flags != before) ResetLayer();
}

void TreeCacheShapeLayer::HandleRemoveNode() { TreeCacheMeshBase::HandleRemoveNode(); }

void TreeCacheShapeLayer::SetMaskSubtreeFlag(uint16_t value)
{
    const uint16_t before = Flags;
    TreeCacheNode::SetMaskSubtreeFlag(value);
    if (Flags != before) ResetLayer();
}

void TreeCacheShapeLayer::SetScale9Flag(uint16_t value)
{
    const uint16_t before = Flags;
    TreeCacheNode::SetScale9Flag(value);
    if (Flags != before) ResetLayer();
}

void TreeCacheShapeLayer::SetEdgeMode(uint16_t mode)
{
    const uint16_t before = Flags;
    TreeCacheNode::SetEdgeMode(mode);
    if (Flags != before) ResetLayer();
}

void TreeCacheShapeLayer::Propagate3DFlag(uint16_t) { ResetLayer(); }

void TreeCacheShapeLayer::ForceUpdateImages()
{
    GradientImage* image = nullptr;
    const SortKey key = MakeSortKey(this, pRenderer, GetProvider(), Layer, Flags, &image, GetMorphRatio());
    if (!(key == Entry.Key)) {
        Entry.ClearBundle();
        Entry.Key = key;
        Complex = key.GetType() == 2;
        if (pGradientImage) pGradientImage->Release();
        pGradientImage = image;
        image = nullptr;
        ReleaseMeshKey();
        if (pRoot && pParent) QueueParent(UF_Chain | uint32_t(TreeNode::Change_Content) | UF_Transform);
    } else if (pMeshKey) {
        UpdateFillTextureMatrix();
    }
    if (image) image->Release();
}

namespace {

// Shapes are tessellated in pixels, where the tolerances and the edge smoothing width hold: the
// tree's 2D matrices give twips.
Matrix2x4 TwipsToPixels(Matrix2x4 m)
{
    for (auto& row : m.M)
        for (float& v : row) v *= 0.05f;
    return m;
}

} // namespace

Matrix2x4 TreeCacheShapeLayer::TessellationMatrix(MeshProvider* provider)
{
    if (!Matrix.Is3D() || !pRoot) return TwipsToPixels(Matrix.GetMatrix2D());
    // Project the shape's bounds and fit a 2D matrix to three of their corners.
    RectF bounds;
    provider->GetShapeBounds(&bounds);
    TreeCacheUpdateParams p;
    for (const TreeCacheNode* n = this; n; n = n->pParent) {
        const TreeNode::NodeData* d = n->pEntry ? n->pEntry->GetRenderNodeData() : nullptr;
        if (!d) continue;
        if (!p.pView) p.pView = static_cast<const Matrix3x4Ref*>(d->States.FindData(State_ViewMatrix));
        if (!p.pProjection) p.pProjection = static_cast<const Matrix4x4Ref*>(d->States.FindData(State_ProjectionMatrix));
    }
    Matrix4x4 m;
    Matrix4x4::SetProduct(&m, p.GetViewProjection(), Matrix.GetMatrix3D());
    const Viewport& v = pRoot->GetViewport();
    float q[8];
    Matrix4x4::ProjectCorners(m, bounds, float(v.Width), float(v.Height), q);
    const float p0[2] = {bounds.x1, bounds.y1}, p1[2] = {bounds.x2, bounds.y1}, p2[2] = {bounds.x2, bounds.y2};
    Matrix2x4 t;
    SetParallelogramMap(&t, p0, p1, p2, q, q + 2, q + 4);
    const ToleranceParams& tol = pRenderer->GetTolerances();
    const float det = t.M[0][0] * t.M[1][1] - t.M[0][1] * t.M[1][0];
    const bool stroke = (KeyFlags & MeshKey_KindMask) >= MeshKey_Stroke ||
                        (provider->GetKeySupport() &&
                         (provider->GetKeySupport()->LayerKeyFlags(Layer) & MeshKey_KindMask) >= MeshKey_Stroke);
    if (std::fabs(det) < tol.Degeneracy3D || stroke) {
        const float a = t.M[0][0] + t.M[0][1], b = t.M[1][0] + t.M[1][1];
        float s = std::sqrt(a * a + b * b) * 0.70710677f;
        if (stroke && !(s >= tol.MinStrokeScale3D)) s = tol.MinStrokeScale3D;
        t = Matrix2x4::Scaling(s, s);
    }
    return t;
}

uint32_t TreeCacheShapeLayer::ComputeKeyParams(MeshProvider_KeySupport* keyed, const Matrix2x4& view, float* values,
                                               Scale9GridData* grid) const
{
    if (Flags & NF_InScale9) {
        // Up from the shape to the node that carries the grid, gathering the matrices between.
        Matrix2x4 toOwner;
        const TreeCacheNode* n = pEntry ? static_cast<const TreeCacheNode*>(this) : pParent;
        while (n) {
            const TreeNode::NodeData* d = n->pEntry ? n->pEntry->GetRenderNodeData() : nullptr;
            if (!d) break;
            if (auto* rect = static_cast<const Scale9GridRect*>(d->States.FindData(State_Scale9))) {
                grid->Scale9Rect = rect->Value;
                auto* inner = static_cast<const CountedValue<RectF>*>(d->States.FindData(State_InnerBounds));
                grid->OwnerBounds = inner ? inner->Value : d->LocalBounds;
                grid->ShapeToOwner = toOwner;
                grid->OwnerMatrix = d->GetMatrix2D();
                grid->ViewMatrix = view;
                return grid->GetKey(values) ? MeshKey_Scale9 | MeshKey_Fill
                                            : MeshKey_Scale9 | MeshKey_Fill | MeshKey_NoKeyValues;
            }
            toOwner.Append(d->GetMatrix2D());
            // A node moved out from under its grid still belongs to it.
            if (auto* orig = static_cast<TreeNode*>(d->States.FindData(State_OrigScale9Parent))) n = TreeCacheNode::Of(orig);
            else n = n->pParent;
        }
    }
    uint32_t flags = keyed->LayerKeyFlags(Layer);
    Matrix2x4 keyMatrix;
    if (!MeshKeyManager::ComputeKeyValues(view, values, &keyMatrix)) flags |= MeshKey_NoKeyValues;
    return flags;
}

bool TreeCacheShapeLayer::UpdateMeshKey(MeshProvider* provider, float morphRatio, const Matrix2x4& view,
                                        uint32_t meshGenFlags, uint32_t* keyFlags)
{
    MeshProvider_KeySupport* keyed = provider ? provider->GetKeySupport() : nullptr;
    if (!keyed) return false;
    float values[Scale9GridData::KeySize + 1] = {};
    Scale9GridData grid;
    uint32_t flags = ComputeKeyParams(keyed, view, values, &grid);
    flags |= (meshGenFlags & 3) << 6;
    if (keyed->MorphGradients) flags |= MeshKey_MorphGradients;
    std::memcpy(&values[MeshKeyManager::GetKeySize(flags) - 1], &morphRatio, sizeof(float));
    *keyFlags = flags;
    const ToleranceParams& tol = pRenderer->GetTolerances();
    if (pMeshKey && MeshKeyManager::MatchKey(pMeshKey, Layer, flags, values, tol)) return false;
    MeshKey* key = pMeshKey ? MeshKeyManager::FindOrCreateKeyInSet(pRenderer->GetMeshKeyManager(), pMeshKey->pSet,
                                                                    Layer, flags, values, tol)
                            : MeshKeyManager::FindOrCreateKey(pRenderer->GetMeshKeyManager(), keyed, Layer, flags,
                                                              values, tol);
    if (!key) return false;
    if (!key->pMesh) {
        MemoryHeap* heap = pRenderer->GetHeap();
        MeshBase* mesh = Complex ? static_cast<MeshBase*>(new (heap) ComplexMesh(pRenderer, key->pSet, view, morphRatio,
                                                                                 Layer, meshGenFlags,
                                                                                 pRenderer->GetFillManager()))
                                 : static_cast<MeshBase*>(new (heap) Mesh(pRenderer, key->pSet, view, morphRatio, Layer,
                                                                          meshGenFlags));
        if (!mesh) {
            MeshKeyManager::ReleaseKey(key);
            return false;
        }
        if (flags & MeshKey_Scale9) {
            auto* copy = new (heap) Scale9GridData(grid);
            if (!copy) {
                mesh->Release();
                MeshKeyManager::ReleaseKey(key);
                return false;
            }
            mesh->SetScale9Data(copy);
            copy->Release();
        }
        key->SetMesh(mesh);
        mesh->Release();
    }
    ReleaseMeshKey();
    pMeshKey = key;
    KeyFlags = flags;
    return true;
}

void TreeCacheShapeLayer::UpdateFillTextureMatrix()
{
    if (Complex || !pMeshKey || !pMeshKey->pMesh) return;
    auto* fill = static_cast<PrimitiveFill*>(Entry.Key.GetData());
    if (!fill || PrimitiveFillData::TextureCount(fill->GetType()) == 0) return;
    Matrix2x4 m;
    if (MeshProvider* p = GetProvider()) p->LayerFillMatrix(pMeshKey->pMesh, &m, Layer, 0, MeshGenFlagsOf(Flags));
    Matrix.SetTextureMatrix(m, 0);
}

uint32_t TreeCacheShapeLayer::UpdateTransform(const TreeNode::NodeData* data, TreeCacheUpdateParams& params,
                                              uint32_t flags)
{
    flags = UpdateTransformBase(data, params, flags | PF_AlphaCull);
    Bounds = data->ParentBounds;
    Flags &= ~NF_BoundsChanged;
    UpdateMatrix(params, flags);
    bool changed = false;
    if ((flags & UF_Transform) && pMeshKey) {
        MeshProvider* provider = GetProvider();
        const Matrix2x4 view = (flags & PF_3D) && pRoot ? TessellationMatrix(provider) : TwipsToPixels(params.M2D);
        uint32_t keyFlags = 0;
        changed = UpdateMeshKey(provider, GetMorphRatio(), view, MeshGenFlagsOf(Flags), &keyFlags);
        if (changed && GetMorphRatio() != 0) UpdateFillTextureMatrix();
    }
    if (!Matrix.Is3D() && (KeyFlags & MeshKey_KindMask) == MeshKey_StrokeHinted) {
        // Pixel-hinted strokes sit on whole pixels (20 twips): the handle moves, the mesh stays.
        Matrix2x4 m = params.M2D;
        m.M[0][3] = std::round(m.M[0][3] / 20) * 20;
        m.M[1][3] = std::round(m.M[1][3] / 20) * 20;
        Matrix.SetMatrix2D(m);
    }
    if (changed && Entry.pBundle) Entry.pBundle->UpdateMesh(&Entry);
    return flags;
}

MeshBase* TreeCacheShapeLayer::GetMesh()
{
    if (pRoot && (!pMeshKey || !pMeshKey->pMesh)) {
        MeshProvider* provider = GetProvider();
        uint32_t keyFlags = 0;
        UpdateMeshKey(provider, GetMorphRatio(), TessellationMatrix(provider), MeshGenFlagsOf(Flags), &keyFlags);
        if (!Complex && pMeshKey && pMeshKey->pMesh) UpdateFillTextureMatrix();
    }
    return pMeshKey ? pMeshKey->pMesh : nullptr;
}

} // namespace Vantorium::Render
