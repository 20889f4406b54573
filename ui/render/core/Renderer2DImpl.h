// Renderer2DImpl: draws render trees through one HAL. It is the render-thread partner of every
// render context it displays (change records and destroyed entries reach the tree caches through
// it), owns the tree cache root of each displayed TreeRoot, and owns what all tree caches share:
// the mesh-generation workspace and tolerances, the path kit, the fill manager, the matrix pool
// and the mesh key manager. It listens to its HAL so that a HAL shut-down releases everything.
#pragma once

#include "ui/render/core/GlyphCacheBase.h"
#include "ui/render/core/HAL.h"
#include "ui/render/core/PrimitiveFillManager.h"
#include "ui/render/core/RenderNotify.h"
#include "ui/render/core/Viewport.h"
#include "ui/render/shapes/TessellationWorkspace.h"
#include "ui/render/shapes/ToleranceParams.h"

namespace Vantorium::Render {

class ComplexMesh;
class MeshKeyManager;
class TreeCacheRoot;
namespace MatrixPoolImpl {
class MatrixPool;
}

class Renderer2DImpl : public ContextImpl::RenderNotify, public HALNotify {
public:
    // With a factory the renderer makes its glyph cache at once and binds it to the HAL; without
    // one it draws no text until a cache is set.
    Renderer2DImpl(HAL* hal, MemoryHeap* heap = nullptr, GlyphCacheFactory glyphCacheFactory = nullptr);
    ~Renderer2DImpl() override;

    bool BeginFrame();
    // Brings the root entry's tree cache up to date and draws it.
    void Display(ContextImpl::Entry* rootEntry);
    void EndFrame();

    void EntryChanges(ContextImpl* context, const ContextImpl::ChangeChunk* changes, bool forceUpdateImages) override;
    void EntryDestroy(ContextImpl::Entry* entry) override;
    void EntryFlush(ContextImpl::Entry* entry) override { EntryDestroy(entry); }
    void OnHALEvent(int kind) override;

    // Complex meshes whose fills use images; a mesh is on the list at most once.
    void AddToImageUpdateList(ComplexMesh* mesh);
    void RemoveFromImageUpdateList(ComplexMesh* mesh);
    // Every mesh of the list makes its fills again (after images changed).
    void UpdateImageFills();
    uint32_t GetImageUpdateCount();

    void AddRoot(TreeCacheRoot* root);
    void RemoveRoot(TreeCacheRoot* root);

    HAL* GetHAL() const { return pHAL; }
    MemoryHeap* GetHeap() const { return pHeap; }
    TessellationWorkspace& GetWorkspace() { return Workspace; }
    PathKit& GetPathKit() { return Kit; }
    ToleranceParams& GetTolerances() { return Tolerances; }
    PrimitiveFillManager* GetFillManager() { return &FillManager; }
    MatrixPoolImpl::MatrixPool* GetMatrixPool() const { return pMatrixPool; }
    MeshKeyManager* GetMeshKeyManager() const { return pKeyManager; }
    const Viewport& GetDefaultViewport() const { return DefaultViewport; }
    TreeCacheRoot* GetFirstRoot() const { return pRoots; }
    // The glyph cache text nodes draw from (counted); without one, text nodes are not drawn.
    // Setting one binds it to this renderer's HAL and fill manager.
    GlyphCacheBase* GetGlyphCache() const { return pGlyphCache; }
    void SetGlyphCache(GlyphCacheBase* cache);

private:
    HAL* pHAL;
    MemoryHeap* pHeap;
    TessellationWorkspace Workspace;
    PathKit Kit;
    ToleranceParams Tolerances;
    PrimitiveFillManager FillManager;
    MatrixPoolImpl::MatrixPool* pMatrixPool;
    MeshKeyManager* pKeyManager;
    ListNode<ComplexMesh> ImageUpdateList;
    GlyphCacheBase* pGlyphCache = nullptr;
    Viewport DefaultViewport;
    TreeCacheRoot* pRoots = nullptr;
    bool Listening = false;
};

} // namespace Vantorium::Render
