#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/kernel/Event.h"
#include "ui/kernel/Thread.h"
#include "ui/render/core/MeshBase.h"
#include "ui/render/shapes/MeshKeyManager.h"
#include "ui/render/shapes/ToleranceParams.h"

#include <cmath>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

class TestProvider : public MeshProvider_KeySupport {
public:
    bool BuildLayerMesh(MeshBase*, VertexOutput*, uint32_t) override { return true; }
    uint32_t LayerCount() override { return 3; }
};

class MeshKeyTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Manager = new MeshKeyManager(GlobalHeap);
    }
    void TearDown() override
    {
        MeshKeyManager::DestroyAllSets(Manager);
        Manager->Release();
        KernelTest::TearDown();
    }

    // Plain key values of a scaling, with the morph ratio last.
    static std::vector<float> Plain(float sx, float sy, float ratio = 0)
    {
        std::vector<float> v(4);
        EXPECT_TRUE(MeshKeyManager::ComputeKeyValues(Matrix2x4::Scaling(sx, sy), v.data(), nullptr));
        v[3] = ratio;
        return v;
    }

    MeshBase* CachedMesh(MeshKey* key, uint32_t layer)
    {
        auto* mesh = new MeshBase(nullptr, key->pSet, Matrix2x4(), 0, layer, 0);
        mesh->StagingSize = 64; // staged: the mesh has cache data
        key->SetMesh(mesh);
        mesh->Release();
        return mesh;
    }

    MeshKeyManager* Manager = nullptr;
    ToleranceParams Tol;
};

} // namespace

TEST_F(MeshKeyTest, KeyBands)
{
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<float> first, second;
        uint32_t secondLayer;
        bool shared;
    };
    auto scale9 = [](float stretch, float exact) {
        std::vector<float> v(14, 1.0f);
        v[3] = exact;
        v[9] = stretch;
        v[13] = 0;
        return v;
    };
    const uint32_t fillAA = MeshKey_Fill | MeshKey_EdgeAA;
    const uint32_t uniform = MeshKey_Stroke | MeshKey_UniformStroke;
    const Case cases[] = {
        {"fill AA at 1.4", fillAA, Plain(1, 1), Plain(1.4f, 1.4f), 0, true},
        {"fill AA at 1.5", fillAA, Plain(1, 1), Plain(1.5f, 1.5f), 0, false},
        {"fill AA at 0.72", fillAA, Plain(1, 1), Plain(0.72f, 0.72f), 0, true},
        {"fill AA at 0.7", fillAA, Plain(1, 1), Plain(0.7f, 0.7f), 0, false},
        {"fill at 2", MeshKey_Fill, Plain(1, 1), Plain(2, 2), 0, true},
        {"fill at 2.1", MeshKey_Fill, Plain(1, 1), Plain(2.1f, 2.1f), 0, false},
        {"fill AA mask at 1.9", fillAA | MeshKey_Mask, Plain(1, 1), Plain(1.9f, 1.9f), 0, true},
        {"stroke at 1.005", MeshKey_Stroke, Plain(1, 1), Plain(1.005f, 1.005f), 0, true},
        {"stroke at 1.02", MeshKey_Stroke, Plain(1, 1), Plain(1.02f, 1.02f), 0, false},
        {"uniform stroke at 1.02", uniform, Plain(1, 1), Plain(1.02f, 1.02f), 0, true},
        {"uniform stroke at 1.4", uniform, Plain(1, 1), Plain(1.4f, 1.4f), 0, true},
        {"uniform stroke at 1.5", uniform, Plain(1, 1), Plain(1.5f, 1.5f), 0, false},
        {"uniform stroke, new aspect", uniform, Plain(1, 1), Plain(1.02f, 1), 0, false},
        {"hinted stroke at 1.0005", MeshKey_StrokeHinted, Plain(1, 1), Plain(1.0005f, 1.0005f), 0, true},
        {"hinted stroke at 1.002", MeshKey_StrokeHinted, Plain(1, 1), Plain(1.002f, 1.002f), 0, false},
        {"no key values", MeshKey_Fill | MeshKey_NoKeyValues, Plain(1, 1), Plain(9, 0.1f), 0, true},
        {"morph ratio close", MeshKey_Fill, Plain(1, 1, 0.5f), Plain(1, 1, 0.50004f), 0, true},
        {"morph ratio apart", MeshKey_Fill, Plain(1, 1, 0.5f), Plain(1, 1, 0.5001f), 0, false},
        {"other layer", MeshKey_Fill, Plain(1, 1), Plain(1, 1), 1, false},
        {"scale9 stretch close", MeshKey_Scale9 | MeshKey_Fill, scale9(1, 1), scale9(1.004f, 1), 0, true},
        {"scale9 stretch apart", MeshKey_Scale9 | MeshKey_Fill, scale9(1, 1), scale9(1.006f, 1), 0, false},
        {"scale9 exact value", MeshKey_Scale9 | MeshKey_Fill, scale9(1, 1), scale9(1, 1.0001f), 0, false},
        {"NaN never matches", MeshKey_Fill, Plain(1, 1), {NAN, 1, 1, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* provider = new TestProvider();
        MeshKey* a = MeshKeyManager::FindOrCreateKey(Manager, provider, 0, c.flags, c.first.data(), Tol);
        ASSERT_NE(a, nullptr);
        MeshKey* b = MeshKeyManager::FindOrCreateKey(Manager, provider, c.secondLayer, c.flags, c.second.data(), Tol);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a == b, c.shared);
        EXPECT_EQ(a->UseCount, c.shared ? 2 : 1);
        EXPECT_EQ(provider->KeyHandle.pSet->GetKeyCount(), c.shared ? 1u : 2u);
        MeshKeyManager::ReleaseKey(b);
        MeshKeyManager::ReleaseKey(a);
        // Keys without meshes go at once, and the set with its last key.
        EXPECT_EQ(provider->KeyHandle.pSet, nullptr);
        EXPECT_EQ(provider->KeyHandle.pManager.load(), nullptr);
        provider->Release();
    }
    EXPECT_EQ(Manager->GetLiveSetCount(), 0u);
    EXPECT_EQ(Manager->GetRefCount(), 1);
}

TEST_F(MeshKeyTest, KeyValuesAndKeyMatrix)
{
    struct Case {
        const char* name;
        Matrix2x4 m;
        bool ok;
        float values[3];
    };
    Matrix2x4 rotated = Matrix2x4::Scaling(2, 2);
    rotated.AppendRotation(0.5f);
    const Case cases[] = {
        {"scale", Matrix2x4::Scaling(2, 3), true, {2, 3, 1}},
        {"rotation", rotated, true, {2, 2, 1}},
        {"shear", {{{1, 0.5f, 0, 7}, {0, 1, 0, 9}}}, true, {1, std::sqrt(1.25f), 1.5f}},
        {"negative shear", {{{1, -0.5f, 0, 0}, {0, 1, 0, 0}}}, true, {1, std::sqrt(1.25f), 1 / 1.5f}},
        {"no x scale", Matrix2x4::Scaling(0, 1), false, {}},
        {"flat", {{{1, 2, 0, 0}, {1, 2, 0, 0}}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float v[3] = {};
        ASSERT_EQ(MeshKeyManager::ComputeKeyValues(c.m, v, nullptr), c.ok);
        if (!c.ok) continue;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.values[i], 1e-5);
    }
    // A height below 1e-8 gives key values but no key matrix.
    const Matrix2x4 thin = {{{1, 1, 0, 0}, {0, 1e-9f, 0, 0}}};
    float v[3];
    Matrix2x4 key;
    EXPECT_TRUE(MeshKeyManager::ComputeKeyValues(thin, v, nullptr));
    EXPECT_FALSE(MeshKeyManager::ComputeKeyValues(thin, v, &key));
    // The longest of the four directions ends up along +y.
    ASSERT_TRUE(MeshKeyManager::ComputeKeyValues(Matrix2x4::Scaling(2, 1), v, &key));
    float x, y;
    key.TransformPoint(1, 0, &x, &y);
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, 2, 1e-5);
}

TEST_F(MeshKeyTest, ReleasedKeysStayWhileTheirMeshIsCached)
{
    struct Case {
        const char* name;
        uint32_t flags;
        bool cached;
        bool kept;
    };
    const Case cases[] = {
        {"cached mesh", MeshKey_Fill, true, true},
        {"mesh without cache data", MeshKey_Fill, false, false},
        {"scale9", MeshKey_Fill | MeshKey_Scale9, true, false},
        {"morph gradients", MeshKey_Fill | MeshKey_MorphGradients, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* provider = new TestProvider();
        std::vector<float> values(14, 1.0f);
        MeshKey* key = MeshKeyManager::FindOrCreateKey(Manager, provider, 2, c.flags, values.data(), Tol);
        ASSERT_NE(key, nullptr);
        MeshBase* mesh = CachedMesh(key, 2);
        if (!c.cached) mesh->StagingSize = 0;
        EXPECT_EQ(mesh->GetProvider(), provider->KeyHandle.pSet);
        mesh->AddRef(); // as a primitive would
        MeshKeyManager::ReleaseKey(key);
        MeshKeySet* set = provider->KeyHandle.pSet;
        EXPECT_EQ(set != nullptr, c.kept);
        if (c.kept) {
            // A matching request finds the same key and mesh again.
            MeshKey* again = MeshKeyManager::FindOrCreateKey(Manager, provider, 2, c.flags, values.data(), Tol);
            EXPECT_EQ(again, key);
            EXPECT_EQ(again->pMesh, mesh);
            MeshKeyManager::ReleaseKey(again);
            // The mesh cache drops the mesh: the key goes, and the set with it.
            set->ForgetMesh(mesh);
            EXPECT_EQ(provider->KeyHandle.pSet, nullptr);
        }
        EXPECT_EQ(mesh->GetProvider(), nullptr);
        EXPECT_EQ(mesh->GetRefCount(), 1);
        mesh->Release();
        provider->Release();
    }
}

TEST_F(MeshKeyTest, DeadProvidersSetsLiveUntilTheNextFrame)
{
    auto* provider = new TestProvider();
    const auto values = Plain(1, 1);
    MeshKey* key = MeshKeyManager::FindOrCreateKey(Manager, provider, 0, MeshKey_Fill, values.data(), Tol);
    ASSERT_NE(key, nullptr);
    MeshKeySet* set = provider->KeyHandle.pSet;
    MeshBase* mesh = CachedMesh(key, 0);
    mesh->AddRef();
    MeshKeyManager::ReleaseKey(key);
    EXPECT_TRUE(set->IsAlive());
    EXPECT_EQ(set->LayerCount(), 3u);
    EXPECT_EQ(Manager->GetRefCount(), 3) << "the renderer, the provider's handle and the set";

    provider->Release();
    EXPECT_FALSE(set->IsAlive());
    EXPECT_EQ(set->LayerCount(), 0u);
    EXPECT_FALSE(set->BuildLayerMesh(mesh, nullptr, 0));
    EXPECT_EQ(Manager->GetLiveSetCount(), 0u);
    EXPECT_EQ(Manager->GetDeadSetCount(), 1u);
    MeshKeyManager::DestroyDeadSets(Manager);
    EXPECT_EQ(Manager->GetDeadSetCount(), 0u);
    EXPECT_EQ(mesh->GetProvider(), nullptr);
    EXPECT_EQ(mesh->GetRefCount(), 1);
    EXPECT_EQ(Manager->GetRefCount(), 1);
    mesh->Release();

    // A live set at shut-down: the provider's handle lets go of its set and the manager.
    provider = new TestProvider();
    key = MeshKeyManager::FindOrCreateKey(Manager, provider, 0, MeshKey_Fill, values.data(), Tol);
    ASSERT_NE(key, nullptr);
    MeshKeyManager::DestroyAllSets(Manager);
    EXPECT_EQ(provider->KeyHandle.pSet, nullptr);
    EXPECT_EQ(provider->KeyHandle.pManager.load(), nullptr);
    EXPECT_EQ(Manager->GetRefCount(), 1);
    provider->Release();
}

namespace {

struct DetachScript {
    TestProvider* Provider = nullptr;
    Event Go;
    Event Detached;
};

int32_t DetachThread(Thread*, void* user)
{
    auto* s = static_cast<DetachScript*>(user);
    s->Go.Wait();
    s->Provider->Release(); // its destructor detaches the key set
    s->Detached.SetEvent();
    return 0;
}

} // namespace

TEST_F(MeshKeyTest, ProviderDetachedOnAnotherThreadWhileKeysAreAskedFor)
{
    DetachScript s;
    s.Provider = new TestProvider();
    std::vector<float> values = Plain(1, 1);
    MeshKey* held = MeshKeyManager::FindOrCreateKey(Manager, s.Provider, 0, MeshKey_Fill, values.data(), Tol);
    ASSERT_NE(held, nullptr);
    MeshKeySet* set = s.Provider->KeyHandle.pSet;
    auto* thread = new Thread(&DetachThread, &s);
    ASSERT_TRUE(thread->Start());

    // The render thread goes on asking the set for keys, before, while and after the detach.
    s.Go.SetEvent();
    int created = 0;
    for (int i = 0; i < 2000; ++i) {
        values[0] = 1.0f + float(i % 7);
        MeshKey* k = MeshKeyManager::FindOrCreateKeyInSet(Manager, set, 0, MeshKey_Fill, values.data(), Tol);
        ASSERT_NE(k, nullptr);
        created += k != held;
        set->IsAlive();
        MeshKeyManager::ReleaseKey(k); // a match of the held key only gives its use back
    }
    s.Detached.Wait();
    EXPECT_TRUE(thread->Wait());
    thread->Release();

    EXPECT_GT(created, 0);
    EXPECT_FALSE(set->IsAlive());
    EXPECT_EQ(set->GetKeyCount(), 1u);
    EXPECT_EQ(Manager->GetDeadSetCount(), 1u);
    MeshKeyManager::ReleaseKey(held); // the last key takes the dead set with it
    EXPECT_EQ(Manager->GetDeadSetCount(), 0u);
    EXPECT_EQ(Manager->GetRefCount(), 1);
}
