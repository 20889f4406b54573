#include "ui/render/shapes/MeshKeyManager.h"

#include "ui/render/core/MeshBase.h"
#include "ui/render/shapes/ToleranceParams.h"

#include <cmath>
#include <new>

namespace Vantorium::Render {

namespace {

constexpr uint32_t kKeyStatId = 65;

// v lies within [p, q] of k; a NaN anywhere is no match.
bool Within(float v, float k, float p, float q) { return k * p <= v && v <= k * q; }

// Keeps the manager alive while its lock is held and sets (which hold references to it) die.
class ManagerGuard {
public:
    explicit ManagerGuard(MeshKeyManager* m) : pManager(m) { pManager->AddRef(); }
    ~ManagerGuard() { pManager->Release(); }
    ManagerGuard(const ManagerGuard&) = delete;
    ManagerGuard& operator=(const ManagerGuard&) = delete;

private:
    MeshKeyManager* pManager;
};

} // namespace

MeshProvider_KeySupport::~MeshProvider_KeySupport() { MeshKeyManager::DetachProvider(KeyHandle); }

void MeshKey::SetMesh(MeshBase* mesh)
{
    if (mesh) mesh->AddRef();
    if (pMesh) pMesh->Release();
    pMesh = mesh;
}

MeshKeySet::MeshKeySet(MeshKeyManager* manager, MeshProvider_KeySupport* provider)
    : pManager(manager), pProvider(provider)
{
    pManager->AddRef();
    Keys.InitHead();
}

MeshKeySet::~MeshKeySet()
{
    // Meshes first lose this set as their provider, then the keys let go of them.
    for (ListNode<MeshKey>* n = Keys.Next; n != &Keys; n = n->Next) {
        MeshKey* key = n->Self();
        if (key->pMesh && key->pMesh->GetProvider() == this) key->pMesh->DropProvider();
    }
    while (!Keys.IsEmptyHead()) {
        MeshKey* key = Keys.Next->Self();
        key->Unlink();
        key->SetMesh(nullptr);
        key->~MeshKey();
        RefCountDetail::FreeToOwner(key);
    }
    pManager->Release();
}

void* MeshKeySet::operator new(size_t size, MemoryHeap* heap) noexcept
{
    return RefCountDetail::AllocInHeap(size, heap, kKeyStatId);
}
void MeshKeySet::operator delete(void* block) noexcept { RefCountDetail::FreeToOwner(block); }
void MeshKeySet::operator delete(void* block, MemoryHeap*) noexcept { RefCountDetail::FreeToOwner(block); }

uint32_t MeshKeySet::GetKeyCount() const
{
    uint32_t n = 0;
    for (const ListNode<MeshKey>* k = Keys.Next; k != &Keys; k = k->Next) ++n;
    return n;
}

bool MeshKeySet::BuildLayerMesh(MeshBase* mesh, VertexOutput* output, uint32_t meshGenFlags)
{
    MeshProvider* p = pProvider.load();
    return p && p->BuildLayerMesh(mesh, output, meshGenFlags);
}

void MeshKeySet::ForgetMesh(MeshBase* mesh)
{
    for (ListNode<MeshKey>* n = Keys.Next; n != &Keys; n = n->Next) {
        MeshKey* key = n->Self();
        if (key->pMesh != mesh) continue;
        // May destroy this set with its last key.
        if (key->UseCount == 0) MeshKeyManager::RemoveKey(key);
        return;
    }
}

void MeshKeySet::GetShapeBounds(RectF* out)
{
    if (MeshProvider* p = pProvider.load()) p->GetShapeBounds(out);
    else *out = RectF();
}

void MeshKeySet::GetMatrixBounds(RectF* out, const Matrix2x4& m)
{
    if (MeshProvider* p = pProvider.load()) p->GetMatrixBounds(out, m);
    else *out = RectF();
}

void MeshKeySet::GetPreciseBounds(RectF* out, const Matrix2x4& m, float morphRatio, PathKit* kit,
                                  const ToleranceParams& tol)
{
    if (MeshProvider* p = pProvider.load()) p->GetPreciseBounds(out, m, morphRatio, kit, tol);
    else *out = RectF();
}

bool MeshKeySet::HitTestPoint(const Matrix2x4& m, float x, float y, float morphRatio, PathKit* kit,
                              const ToleranceParams& tol)
{
    MeshProvider* p = pProvider.load();
    return p && p->HitTestPoint(m, x, y, morphRatio, kit, tol);
}

uint32_t MeshKeySet::LayerCount()
{
    MeshProvider* p = pProvider.load();
    return p ? p->LayerCount() : 0;
}

uint32_t MeshKeySet::LayerFillCount(uint32_t layer, uint32_t meshGenFlags)
{
    MeshProvider* p = pProvider.load();
    return p ? p->LayerFillCount(layer, meshGenFlags) : 0;
}

void MeshKeySet::LayerFillData(FillData* out, uint32_t layer, uint32_t fill, uint32_t meshGenFlags)
{
    if (MeshProvider* p = pProvider.load()) p->LayerFillData(out, layer, fill, meshGenFlags);
}

void MeshKeySet::LayerFillMatrix(MeshBase* mesh, Matrix2x4* out, uint32_t layer, uint32_t fill, uint32_t meshGenFlags)
{
    if (MeshProvider* p = pProvider.load()) p->LayerFillMatrix(mesh, out, layer, fill, meshGenFlags);
}

MeshKeyManager::MeshKeyManager(MemoryHeap* heap) : pHeap(heap)
{
    LiveSets.InitHead();
    DeadSets.InitHead();
}

MeshKeyManager::~MeshKeyManager() { DestroyAllSetsUnguarded(); }

bool MeshKeyManager::ComputeKeyValues(const Matrix2x4& m, float values[3], Matrix2x4* keyMatrix)
{
    const float a = m.M[0][0], b = m.M[0][1], c = m.M[1][0], d = m.M[1][1];
    const float sx2 = a * a + c * c, sy2 = b * b + d * d;
    if (sx2 == 0 || sy2 == 0) return false;
    const float sx = std::sqrt(sx2);
    const float h = std::fabs(a * d - b * c) / sx;
    // Only a sheared square of no height fails; the key matrix needs a usable one.
    if (keyMatrix ? h < 1e-8f : h == 0) return false;
    const float k = (a * b + c * d) * sx / sx2;
    values[0] = sx;
    values[1] = std::sqrt(sy2);
    values[2] = k >= 0 ? k / h + 1 : h / (h - k);
    if (keyMatrix) {
        Matrix2x4 key;
        key.M[0][0] = sx;
        key.M[0][1] = k;
        key.M[1][0] = 0;
        key.M[1][1] = h;
        static constexpr float kDirections[4][2] = {
            {1, 0}, {0.70710677f, 0.70710677f}, {0, 1.05f}, {-0.70710677f, 0.70710677f}};
        float best = -1, angle = 0;
        for (const auto& dir : kDirections) {
            float x, y;
            key.TransformPoint(dir[0], dir[1], &x, &y);
            const float len = x * x + y * y;
            if (len > best) {
                best = len;
                angle = std::atan2(y, x);
            }
        }
        key.AppendRotation(1.5707964f - angle);
        *keyMatrix = key;
    }
    return true;
}

MeshKey* MeshKeyManager::FindOrCreateKey(MeshKeyManager* manager, MeshProvider_KeySupport* provider, uint32_t layer,
                                         uint32_t flags, const float* values, const ToleranceParams& tol)
{
    MeshKeyHandle& handle = provider->KeyHandle;
    if (!handle.pManager.load()) {
        manager->AddRef();
        MeshKeyManager* expected = nullptr;
        if (!handle.pManager.compare_exchange_strong(expected, manager)) manager->Release();
    }
    if (!handle.pSet) {
        Lock::Locker lock(&manager->ManagerLock);
        auto* set = new (manager->pHeap) MeshKeySet(manager, provider);
        if (!set) return nullptr;
        handle.pSet = set;
        manager->LiveSets.PushBack(set);
    }
    return FindOrCreateKeyInSet(manager, handle.pSet, layer, flags, values, tol);
}

MeshKey* MeshKeyManager::FindOrCreateKeyInSet(MeshKeyManager* manager, MeshKeySet* set, uint32_t layer,
                                              uint32_t flags, const float* values, const ToleranceParams& tol)
{
    if (MeshKey* key = FindKey(set, layer, flags, values, tol)) {
        ++key->UseCount;
        return key;
    }
    const uint32_t size = GetKeySize(flags);
    void* mem = RefCountDetail::AllocInHeap(sizeof(MeshKey) + size * sizeof(float), manager->pHeap, kKeyStatId);
    if (!mem) return nullptr;
    auto* key = new (mem) MeshKey();
    key->pSet = set;
    key->Size = uint16_t(size);
    key->Flags = uint16_t(flags);
    key->UseCount = 1;
    key->Layer = layer;
    for (uint32_t i = 0; i < size; ++i) key->Values()[i] = values[i];
    set->Keys.PushBack(key);
    return key;
}

MeshKey* MeshKeyManager::FindKey(MeshKeySet* set, uint32_t layer, uint32_t flags, const float* values,
                                 const ToleranceParams& tol)
{
    for (ListNode<MeshKey>* n = set->Keys.Next; n != &set->Keys; n = n->Next)
        if (MatchKey(n->Self(), layer, flags, values, tol)) return n->Self();
    return nullptr;
}

bool MeshKeyManager::MatchKey(const MeshKey* key, uint32_t layer, uint32_t flags, const float* values,
                              const ToleranceParams& tol)
{
    if (flags != key->Flags) return false;
    const uint32_t keyLayer = key->pMesh ? key->pMesh->GetLayer() : key->Layer;
    if (layer != keyLayer) return false;
    if (flags & MeshKey_NoKeyValues) return true;
    const float* k = key->Values();
    if (flags & MeshKey_Scale9) {
        for (int i = 0; i < 8; ++i)
            if (!(values[i] == k[i])) return false;
        for (int i = 8; i < 11; ++i)
            if (!Within(values[i], k[i], tol.Scale9RatioLow, tol.Scale9RatioHigh)) return false;
        for (int i = 11; i < 13; ++i)
            if (!(values[i] == k[i])) return false;
    } else {
        float p = 0, q = 0;
        bool bounded = true;
        switch (flags & MeshKey_KindMask) {
        case MeshKey_Fill:
            if ((flags & MeshKey_EdgeAA) && !(flags & MeshKey_Mask)) {
                p = tol.FillAAScaleLow;
                q = tol.FillAAScaleHigh;
            } else {
                p = tol.FillScaleLow;
                q = tol.FillScaleHigh;
            }
            break;
        case MeshKey_Stroke:
            p = tol.StrokeScaleLow;
            q = tol.StrokeScaleHigh;
            // A uniformly scaled stroke of the same skew and aspect takes the wider band.
            if ((flags & MeshKey_UniformStroke) && Within(values[2], k[2], 0.999f, 1.001f) &&
                Within(k[1] * values[0], k[0] * values[1], 0.999f, 1.001f)) {
                p = tol.FillAAScaleLow;
                q = tol.FillAAScaleHigh;
            }
            break;
        case MeshKey_StrokeHinted:
            p = tol.HintedStrokeScaleLow;
            q = tol.HintedStrokeScaleHigh;
            break;
        default: bounded = false; break;
        }
        if (bounded)
            for (int i = 0; i < 3; ++i)
                if (!Within(values[i], k[i], p, q)) return false;
    }
    const uint32_t last = key->Size - 1u;
    const float t = tol.MorphRatioTolerance;
    return Within(values[last], k[last], 1 - t, 1 + t);
}

void MeshKeyManager::ReleaseKey(MeshKey* key)
{
    if (--key->UseCount > 0) return;
    // A key whose mesh is still cached stays, so that the mesh can be found again.
    if (!key->pMesh || key->pMesh->HasNoCacheData() || (key->Flags & (MeshKey_Scale9 | MeshKey_MorphGradients)))
        RemoveKey(key);
}

void MeshKeyManager::RemoveKey(MeshKey* key)
{
    MeshKeySet* set = key->pSet;
    key->Unlink();
    if (MeshBase* mesh = key->pMesh) {
        if (mesh->GetProvider() == set) mesh->DropProvider();
        key->SetMesh(nullptr);
    }
    key->~MeshKey();
    RefCountDetail::FreeToOwner(key);
    if (set->Keys.IsEmptyHead()) set->pManager->DestroySet(set);
}

void MeshKeyManager::DestroySet(MeshKeySet* set)
{
    ManagerGuard guard(this);
    MeshKeyManager* handleManager = nullptr;
    {
        Lock::Locker lock(&ManagerLock);
        if (MeshProvider_KeySupport* provider = set->pProvider.exchange(nullptr)) {
            handleManager = provider->KeyHandle.pManager.exchange(nullptr);
            provider->KeyHandle.pSet = nullptr;
        }
        set->Unlink();
        delete set;
        DestroyDeadSetsLocked();
    }
    if (handleManager) handleManager->Release();
}

void MeshKeyManager::DetachProvider(MeshKeyHandle& handle)
{
    MeshKeyManager* manager = handle.pManager.exchange(nullptr);
    if (!manager) return;
    {
        Lock::Locker lock(&manager->ManagerLock);
        if (MeshKeySet* set = handle.pSet) {
            set->pProvider.store(nullptr);
            set->Unlink();
            manager->DeadSets.PushBack(set);
            handle.pSet = nullptr;
        }
    }
    manager->Release();
}

void MeshKeyManager::DestroyDeadSetsLocked()
{
    while (!DeadSets.IsEmptyHead()) {
        MeshKeySet* set = DeadSets.Next->Self();
        set->Unlink();
        delete set;
    }
}

void MeshKeyManager::DestroyDeadSets(MeshKeyManager* manager)
{
    ManagerGuard guard(manager);
    Lock::Locker lock(&manager->ManagerLock);
    manager->DestroyDeadSetsLocked();
}

void MeshKeyManager::DestroyAllSetsUnguarded()
{
    Lock::Locker lock(&ManagerLock);
    DestroyDeadSetsLocked();
    while (!LiveSets.IsEmptyHead()) {
        MeshKeySet* set = LiveSets.Next->Self();
        if (MeshProvider_KeySupport* provider = set->pProvider.exchange(nullptr)) {
            provider->KeyHandle.pSet = nullptr;
            if (MeshKeyManager* m = provider->KeyHandle.pManager.exchange(nullptr)) m->Release();
        }
        set->Unlink();
        delete set;
    }
}

void MeshKeyManager::DestroyAllSets(MeshKeyManager* manager)
{
    ManagerGuard guard(manager);
    manager->DestroyAllSetsUnguarded();
}

uint32_t MeshKeyManager::GetLiveSetCount()
{
    Lock::Locker lock(&ManagerLock);
    uint32_t n = 0;
    for (ListNode<MeshKeySet>* s = LiveSets.Next; s != &LiveSets; s = s->Next) ++n;
    return n;
}

uint32_t MeshKeyManager::GetDeadSetCount()
{
    Lock::Locker lock(&ManagerLock);
    uint32_t n = 0;
    for (ListNode<MeshKeySet>* s = DeadSets.Next; s != &DeadSets; s = s->Next) ++n;
    return n;
}

} // namespace Vantorium::Render
