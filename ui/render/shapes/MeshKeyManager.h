// Mesh keys: a mesh is made for a class of transforms, not for one matrix. A MeshKey records the
// class (scale, skew and morph ratio, or Scale9 values, plus flags); each provider owns a
// MeshKeySet of its keys, and a layer reuses the mesh of a key that matches its transform within
// the tolerance bands. The renderer's one MeshKeyManager owns every set, guards their creation
// and destruction with its lock (providers die on any thread), and keeps a set alive after its
// provider has gone until the set's meshes are dropped or the next frame starts.
//
// A key set stands in for its provider towards meshes: meshes hold it as their provider (its
// AddRef and Release do nothing) and it forwards every request while the provider lives. A set's
// key list is used on the render thread only.
#pragma once

#include "ui/kernel/Lock.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/core/MeshProvider.h"

#include <atomic>

namespace Vantorium::Render {

class MeshBase;
class MeshKeyManager;
class MeshKeySet;
struct ToleranceParams;

// Key flags: bits 0-2 the kind (1 fill layer, 2 stroke layer, 3 pixel-hinted stroke layer).
enum MeshKeyFlags : uint32_t {
    MeshKey_KindMask = 0x7,
    MeshKey_Fill = 1,
    MeshKey_Stroke = 2,
    MeshKey_StrokeHinted = 3,
    MeshKey_Scale9 = 0x10,
    MeshKey_UniformStroke = 0x20,
    MeshKey_EdgeAA = 0x40,
    MeshKey_Mask = 0x80,
    MeshKey_MorphGradients = 0x100,
    MeshKey_NoKeyValues = 0x8000,
};

// The provider's side of its key set: the manager (counted) and the set. The manager pointer is
// taken with an atomic exchange so that exactly one of a detach and a set's destruction drops it.
struct MeshKeyHandle {
    std::atomic<MeshKeyManager*> pManager{nullptr};
    MeshKeySet* pSet = nullptr;
};

class MeshProvider_KeySupport : public MeshProvider_RCImpl, public MeshProvider {
public:
    ~MeshProvider_KeySupport() override;
    void AddRef() override { MeshProvider_RCImpl::AddRef(); }
    void Release() override { MeshProvider_RCImpl::Release(); }
    MeshProvider_KeySupport* GetKeySupport() override { return this; }
    // The kind bits of a layer's mesh key: a fill layer, or a stroke layer with its hinting and
    // uniform-scale bits.
    virtual uint32_t LayerKeyFlags(uint32_t layer) { (void)layer; return MeshKey_Fill; }

    MeshKeyHandle KeyHandle;
    // Set when a morph's gradients change with its ratio: the fills follow the ratio, so the
    // tree cache makes them again at every ratio change and keys are not kept for reuse.
    bool MorphGradients = false;
};

struct MeshKey : ListNode<MeshKey> {
    MeshKeySet* pSet = nullptr;
    MeshBase* pMesh = nullptr; // counted
    uint16_t Size = 0;
    uint16_t Flags = 0;
    int32_t UseCount = 1;
    uint32_t Layer = 0; // the layer the key was made for (its mesh's layer)

    float* Values() { return reinterpret_cast<float*>(this + 1); }
    const float* Values() const { return reinterpret_cast<const float*>(this + 1); }
    // Holds a reference to the mesh made for this key.
    void SetMesh(MeshBase* mesh);
};

class MeshKeySet final : public MeshProvider, public ListNode<MeshKeySet> {
public:
    MeshKeySet(MeshKeyManager* manager, MeshProvider_KeySupport* provider);
    ~MeshKeySet() override;

    static void* operator new(size_t size, MemoryHeap* heap) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, MemoryHeap*) noexcept;

    bool BuildLayerMesh(MeshBase* mesh, VertexOutput* output, uint32_t meshGenFlags) override;
    void ForgetMesh(MeshBase* mesh) override;
    void GetShapeBounds(RectF* out) override;
    void GetMatrixBounds(RectF* out, const Matrix2x4& m) override;
    void GetPreciseBounds(RectF* out, const Matrix2x4& m, float morphRatio, PathKit* kit,
                          const ToleranceParams& tol) override;
    bool HitTestPoint(const Matrix2x4& m, float x, float y, float morphRatio, PathKit* kit,
                      const ToleranceParams& tol) override;
    uint32_t LayerCount() override;
    uint32_t LayerFillCount(uint32_t layer, uint32_t meshGenFlags) override;
    void LayerFillData(FillData* out, uint32_t layer, uint32_t fill, uint32_t meshGenFlags) override;
    void LayerFillMatrix(MeshBase* mesh, Matrix2x4* out, uint32_t layer, uint32_t fill, uint32_t meshGenFlags) override;
    bool IsAlive() override { return pProvider.load() != nullptr; }

    MeshKeyManager* GetManager() const { return pManager; }
    MeshProvider_KeySupport* GetProvider() const { return pProvider.load(); }
    uint32_t GetKeyCount() const;

private:
    friend class MeshKeyManager;
    MeshKeyManager* pManager; // counted
    std::atomic<MeshProvider_KeySupport*> pProvider;
    ListNode<MeshKey> Keys;
};

class MeshKeyManager : public RefCountBase<MeshKeyManager, 65> {
public:
    explicit MeshKeyManager(MemoryHeap* heap);
    ~MeshKeyManager() override;

    static uint32_t GetKeySize(uint32_t flags) { return (flags & MeshKey_Scale9) ? 14 : 4; }
    // The three plain key values (x scale, y scale, skew) of a matrix and, when asked, the key
    // matrix the mesh is tessellated under; false when the matrix gives none.
    static bool ComputeKeyValues(const Matrix2x4& m, float values[3], Matrix2x4* keyMatrix);

    static MeshKey* FindOrCreateKey(MeshKeyManager* manager, MeshProvider_KeySupport* provider, uint32_t layer,
                                    uint32_t flags, const float* values, const ToleranceParams& tol);
    static MeshKey* FindOrCreateKeyInSet(MeshKeyManager* manager, MeshKeySet* set, uint32_t layer, uint32_t flags,
                                         const float* values, const ToleranceParams& tol);
    static MeshKey* FindKey(MeshKeySet* set, uint32_t layer, uint32_t flags, const float* values,
                            const ToleranceParams& tol);
    static bool MatchKey(const MeshKey* key, uint32_t layer, uint32_t flags, const float* values,
                         const ToleranceParams& tol);
    static void ReleaseKey(MeshKey* key);
    static void DetachProvider(MeshKeyHandle& handle);
    static void DestroyDeadSets(MeshKeyManager* manager);
    static void DestroyAllSets(MeshKeyManager* manager);

    MemoryHeap* GetHeap() const { return pHeap; }
    // Guards the sets, and the renderer's image-update list whose meshes die with their keys.
    Lock* GetLock() { return &ManagerLock; }
    uint32_t GetLiveSetCount();
    uint32_t GetDeadSetCount();

private:
    friend class MeshKeySet;
    static void RemoveKey(MeshKey* key);
    void DestroySet(MeshKeySet* set);
    void DestroyDeadSetsLocked();
    void DestroyAllSetsUnguarded();

    Lock ManagerLock;
    ListNode<MeshKeySet> LiveSets;
    ListNode<MeshKeySet> DeadSets;
    MemoryHeap* pHeap;
};

} // namespace Vantorium::Render
