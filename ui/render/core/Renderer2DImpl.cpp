#include "ui/render/core/Renderer2DImpl.h"

#include "ui/render/core/MatrixPool.h"
#include "ui/render/core/Mesh.h"
#include "ui/render/core/MatrixState.h"
#include "ui/render/core/TreeCacheNode.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/render/shapes/MeshKeyManager.h"

namespace Vantorium::Render {

namespace {

MemoryHeap* HeapOr(MemoryHeap* heap) { return heap ? heap : GlobalHeap; }

} // namespace

Renderer2DImpl::Renderer2DImpl(HAL* hal, MemoryHeap* heap, GlyphCacheFactory glyphCacheFactory)
    : RenderNotify(hal ? hal->GetRenderThreadCommandQueue() : nullptr), pHAL(hal), pHeap(HeapOr(heap)),
      Workspace(pHeap), Kit(pHeap), FillManager(hal, pHeap), pMatrixPool(new (pHeap) MatrixPoolImpl::MatrixPool(pHeap)),
      pKeyManager(new (pHeap) MeshKeyManager(pHeap))
{
    ImageUpdateList.InitHead();
    if (pHAL) {
        pHAL->AddRef();
        pHAL->AddListener(this);
        Listening = true;
    }
    if (glyphCacheFactory) {
        pGlyphCache = glyphCacheFactory(pHeap);
        if (pGlyphCache) pGlyphCache->Initialize(pHAL, &FillManager);
    }
}

Renderer2DImpl::~Renderer2DImpl()
{
    ReleaseAllContexts();
    while (pRoots) {
        TreeCacheRoot* r = pRoots;
        if (r->pEntry) r->pEntry->SetCacheNode(nullptr);
        delete r;
    }
    if (pKeyManager) MeshKeyManager::DestroyAllSets(pKeyManager);
    // Meshes still held elsewhere outlive the list: they leave it now.
    while (!ImageUpdateList.IsEmptyHead()) ImageUpdateList.Next->Unlink();
    if (pHAL && Listening) pHAL->RemoveListener(this);
    if (pGlyphCache) {
        // Unbound, a cache held elsewhere never reaches this renderer's fill manager again.
        pGlyphCache->Initialize(nullptr, nullptr);
        pGlyphCache->ReleaseCache();
    }
    if (pKeyManager) pKeyManager->Release();
    if (pMatrixPool) pMatrixPool->Release();
    Kit.Clear();
    if (pHAL) pHAL->Release();
}

// The list is kept under the mesh key manager's lock, which the key code holds while meshes die.
void Renderer2DImpl::AddToImageUpdateList(ComplexMesh* mesh)
{
    if (!mesh || !pKeyManager) return;
    Lock::Locker lock(pKeyManager->GetLock());
    if (!mesh->IsOnImageUpdateList()) ImageUpdateList.PushBack(mesh);
}

void Renderer2DImpl::RemoveFromImageUpdateList(ComplexMesh* mesh)
{
    if (!mesh || !pKeyManager) return;
    Lock::Locker lock(pKeyManager->GetLock());
    if (mesh->IsOnImageUpdateList()) mesh->ListNode<ComplexMesh>::Unlink();
}

void Renderer2DImpl::UpdateImageFills()
{
    if (!pKeyManager) return;
    Lock::Locker lock(pKeyManager->GetLock());
    for (ListNode<ComplexMesh>* n = ImageUpdateList.Next; n != &ImageUpdateList; n = n->Next) n->Self()->UpdateFills(pHAL);
}

uint32_t Renderer2DImpl::GetImageUpdateCount()
{
    if (!pKeyManager) return 0;
    Lock::Locker lock(pKeyManager->GetLock());
    uint32_t n = 0;
    for (ListNode<ComplexMesh>* m = ImageUpdateList.Next; m != &ImageUpdateList; m = m->Next) ++n;
    return n;
}

void Renderer2DImpl::AddRoot(TreeCacheRoot* root)
{
    root->pPrev = nullptr;
    root->pNext = pRoots;
    if (pRoots) pRoots->pPrev = root;
    pRoots = root;
}

void Renderer2DImpl::RemoveRoot(TreeCacheRoot* root)
{
    if (root->pPrev) root->pPrev->pNext = root->pNext;
    else if (pRoots == root) pRoots = static_cast<TreeCacheRoot*>(root->pNext);
    if (root->pNext) root->pNext->pPrev = root->pPrev;
    root->pPrev = root->pNext = nullptr;
}

void Renderer2DImpl::SetGlyphCache(GlyphCacheBase* cache)
{
    if (cache == pGlyphCache) return;
    if (cache) {
        cache->AddCacheRef();
        cache->Initialize(pHAL, &FillManager);
    }
    if (pGlyphCache) {
        pGlyphCache->Initialize(nullptr, nullptr);
        pGlyphCache->ReleaseCache();
    }
    pGlyphCache = cache;
}

bool Renderer2DImpl::BeginFrame()
{
    if (pKeyManager) MeshKeyManager::DestroyDeadSets(pKeyManager);
    if (pGlyphCache) pGlyphCache->OnBeginFrame();
    return pHAL && pHAL->BeginFrame();
}

void Renderer2DImpl::EndFrame()
{
    if (pHAL) pHAL->EndFrame();
    RenderNotify::EndFrame();
}

void Renderer2DImpl::EntryChanges(ContextImpl* context, const ContextImpl::ChangeChunk* changes, bool force)
{
    ForEachChange(changes, [](ContextImpl::Entry* entry, uint32_t bits) {
        if (TreeCacheNode* node = TreeCacheNode::Of(entry)) node->ApplyChanges(bits);
    });
    if (force) UpdateImageFills();
    for (TreeCacheRoot* r = pRoots; r; r = static_cast<TreeCacheRoot*>(r->pNext)) {
        if (force && r->pEntry && r->pEntry->GetContext() == context) r->ForceUpdateImages();
        r->MoveToBuckets();
        r->UpdateTreeData();
    }
}

void Renderer2DImpl::EntryDestroy(ContextImpl::Entry* entry)
{
    TreeCacheNode* node = TreeCacheNode::Of(entry);
    if (!node) return;
    entry->SetCacheNode(nullptr);
    delete node;
}

void Renderer2DImpl::OnHALEvent(int kind)
{
    if (kind == 1) {
        ReleaseAllContexts();
        if (pKeyManager) MeshKeyManager::DestroyAllSets(pKeyManager);
    }
    if (!pGlyphCache) return;
    // A resize releases the targets (2) and takes them again (3): the glyph textures follow.
    if (kind == 1 || kind == 2) pGlyphCache->Reset();
    else if (kind == 0 || kind == 3) pGlyphCache->Initialize(pHAL, &FillManager);
}

void Renderer2DImpl::Display(ContextImpl::Entry* rootEntry)
{
    if (!rootEntry || !pHAL) return;
    auto* data = static_cast<const TreeRoot::NodeData*>(rootEntry->GetRenderData());
    if (!data) return;
    const Viewport& vp = data->VP;
    const bool buffer = vp.BufferWidth != 0 && vp.BufferHeight != 0;
    if (MatrixState* ms = pHAL->GetMatrixState(); ms && buffer) {
        const bool turned = (vp.Flags & Viewport::Flag_OrientationMask) == 0x10 ||
                            (vp.Flags & Viewport::Flag_OrientationMask) == 0x30;
        const int32_t w = turned ? vp.Height : vp.Width, h = turned ? vp.Width : vp.Height;
        ms->FullViewport = RectI{vp.Left, vp.Top, vp.Left + w, vp.Top + h};
        ms->Changed = true;
    }
    RectI clipped;
    const bool set = (buffer ? vp : DefaultViewport).GetClippedRect(&clipped, true);
    const Viewport& used = buffer ? vp : DefaultViewport;
    const RectF cull = set ? RectF{float(clipped.x1 - used.Left), float(clipped.y1 - used.Top),
                                   float(clipped.x2 - used.Left), float(clipped.y2 - used.Top)}
                           : RectF();
    if (!buffer) return;
    auto* root = static_cast<TreeCacheRoot*>(TreeCacheNode::Of(rootEntry));
    if (!root) {
        const uint16_t flags = uint16_t(TreeCacheNode::EdgeModeUnder(nullptr, data->Flags) | (data->Flags & TreeNode::Flag_Visible));
        root = new (pHeap) TreeCacheRoot(this, pHAL, flags, static_cast<TreeNode*>(rootEntry));
        if (!root) return;
        rootEntry->SetCacheNode(root);
        AddRoot(root);
        root->CullRect = cull;
        root->CullRectSet = set;
        root->UpdateChildSubtree(data, 1);
        root->AddToUpdateList(root, TreeCacheNode::UF_Chain | TreeCacheNode::UF_Transform | TreeCacheNode::UF_Cxform);
        root->MoveToBuckets();
        root->UpdateTreeData();
    } else if (root->SetCullRect(cull, set)) {
        root->MoveToBuckets();
        root->UpdateTreeData();
    }
    if (set) root->Draw();
}

} // namespace Vantorium::Render
