// What the scene's common objects take from the SDK heap once their class template exists: a file
// of many groups makes a node, a mesh and often a material for each, so every byte here is paid
// once per group read. The budgets sit a little above what each takes today.
#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <functional>
#include <vector>

namespace {

// Live bytes of the SDK heap, as the C heap sizes its blocks. The handlers pass every call on to
// the default ones (the C heap), so blocks made before the count began are freed as usual.
struct LiveBytes {
    static inline int64_t live = 0;

    static void* Counted(void* block)
    {
        if (block) live += int64_t(malloc_usable_size(block));
        return block;
    }
    static void* Malloc(size_t size) { return Counted(QelDefaultMalloc(size)); }
    static void* Calloc(size_t count, size_t size) { return Counted(QelDefaultCalloc(count, size)); }
    static void* Realloc(void* block, size_t size)
    {
        const int64_t old = block ? int64_t(malloc_usable_size(block)) : 0;
        void* moved = QelDefaultRealloc(block, size);
        if (moved) live += int64_t(malloc_usable_size(moved)) - old;
        return moved;
    }
    static void Free(void* block)
    {
        if (block) live -= int64_t(malloc_usable_size(block));
        QelDefaultFree(block);
    }
};

class ObjectHeap : public ::testing::Test {
protected:
    void SetUp() override
    {
        QelSetMallocHandler(&LiveBytes::Malloc);
        QelSetCallocHandler(&LiveBytes::Calloc);
        QelSetReallocHandler(&LiveBytes::Realloc);
        QelSetFreeHandler(&LiveBytes::Free);
        manager = QelManager::Create();
        scene = manager ? QelScene::Create(manager, "Scene") : nullptr;
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
        QelSetMallocHandler(QelGetDefaultMallocHandler());
        QelSetCallocHandler(QelGetDefaultCallocHandler());
        QelSetReallocHandler(QelGetDefaultReallocHandler());
        QelSetFreeHandler(QelGetDefaultFreeHandler());
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
};

} // namespace

TEST_F(ObjectHeap, CommonObjectsStayWithinTheirBudget)
{
    ASSERT_NE(scene, nullptr);
    struct Case {
        const char* what;
        std::function<QelObject*(QelScene*)> make;
        int64_t budget; // bytes an object may take, its page and its place in the scene included
    };
    const Case cases[] = {
        {"node", [](QelScene* s) { return QelNode::CreateInContainer(s, "group"); }, 2200},
        {"mesh", [](QelScene* s) { return QelMesh::CreateInContainer(s, ""); }, 1100},
        // As the readers make it: layer 0 with a material element of one index.
        {"mesh with materials",
         [](QelScene* s) {
             QelMesh* mesh = QelMesh::CreateInContainer(s, "");
             if (mesh) mesh->InitMaterialIndices(5);
             return mesh;
         },
         1600},
        {"material", [](QelScene* s) { return QelSurfacePhong::CreateInContainer(s, "material"); }, 1200},
    };
    constexpr int kObjects = 64;
    for (const Case& c : cases) {
        // The first object of a class builds its class template, which the later ones share.
        ASSERT_NE(c.make(scene), nullptr) << c.what;
        std::vector<QelObject*> made;
        const int64_t before = LiveBytes::live;
        for (int i = 0; i < kObjects; ++i) {
            made.push_back(c.make(scene));
            ASSERT_NE(made.back(), nullptr) << c.what;
        }
        const int64_t each = (LiveBytes::live - before) / kObjects;
        EXPECT_LE(each, c.budget) << c.what;
        for (QelObject* object : made) object->Destroy();
    }
}
