#include "sdk/geometry/QelSubDiv.h"

#include "QelGeometryTestSupport.h"
#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

class SubDivTest : public GeometryTest {
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        subdiv = QelSubDiv::Create(manager, "SubDiv");
        ASSERT_NE(subdiv, nullptr);
        for (int i = 0; i < 3; ++i) {
            meshes[i] = QelMesh::Create(manager, "Level");
            ASSERT_NE(meshes[i], nullptr);
        }
    }

    // What a native reader does: three levels, settings 0 and 3, then base and finest.
    void ReadThreeLevels()
    {
        ASSERT_TRUE(subdiv->InitSubdivLevel(3, 0, 3));
        ASSERT_TRUE(subdiv->SetBaseMesh(meshes[0]));
        ASSERT_TRUE(subdiv->SetFinestMesh(meshes[2]));
    }

    QelSubDiv* subdiv = nullptr;
    QelMesh* meshes[3] = {};
};

TEST_F(SubDivTest, NewSurfaceAnswersNullEverywhere)
{
    EXPECT_EQ(subdiv->GetLevelCount(), 0);
    for (int level : {-1, 0, 1}) EXPECT_EQ(subdiv->GetMesh(level), nullptr) << level;
    EXPECT_EQ(subdiv->GetBaseMesh(), nullptr);
    EXPECT_EQ(subdiv->GetFinestMesh(), nullptr);
    EXPECT_EQ(subdiv->GetFinestOrBaseMesh(), nullptr);
    EXPECT_EQ(subdiv->GetCurrentLevel(), 0);
    EXPECT_EQ(subdiv->GetSmoothness(), 0);
    EXPECT_EQ(subdiv->GetAttributeType(), QelAttributeType::SubDiv);
    EXPECT_EQ(manager->FindClassByFileType("Geometry", "Subdiv"), QelSubDiv::ClassId);
    // Without a list there is nowhere to put a mesh: accepted, nothing kept.
    EXPECT_TRUE(subdiv->SetBaseMesh(meshes[0]));
    EXPECT_TRUE(subdiv->SetFinestMesh(meshes[0]));
    EXPECT_EQ(subdiv->GetFinestOrBaseMesh(), nullptr);
    EXPECT_FALSE(meshes[0]->GetEmitter().HasListeners());
}

TEST_F(SubDivTest, GettersFollowTheLevelList)
{
    ReadThreeLevels();
    EXPECT_EQ(subdiv->GetLevelCount(), 3);
    EXPECT_EQ(subdiv->GetLevelSettingA(), 0);
    EXPECT_EQ(subdiv->GetLevelSettingB(), 3);
    // Level 0 has its own getter; level 1 was never set.
    EXPECT_EQ(subdiv->GetMesh(0), nullptr);
    EXPECT_EQ(subdiv->GetMesh(1), nullptr);
    EXPECT_EQ(subdiv->GetMesh(2), meshes[2]);
    EXPECT_EQ(subdiv->GetMesh(3), nullptr);
    EXPECT_EQ(subdiv->GetBaseMesh(), meshes[0]);
    EXPECT_EQ(subdiv->GetFinestMesh(), meshes[2]);
    EXPECT_EQ(subdiv->GetFinestOrBaseMesh(), meshes[2]);

    // Without a finest mesh taken, the base one answers.
    QelSubDiv* baseOnly = QelSubDiv::Create(manager, "BaseOnly");
    ASSERT_TRUE(baseOnly->InitSubdivLevel(2, 0, 3));
    ASSERT_TRUE(baseOnly->SetBaseMesh(meshes[1]));
    EXPECT_EQ(baseOnly->GetFinestMesh(), nullptr);
    EXPECT_EQ(baseOnly->GetFinestOrBaseMesh(), meshes[1]);

    // A single level is base and finest at once.
    ASSERT_TRUE(baseOnly->InitSubdivLevel(1, 0, 3));
    ASSERT_TRUE(baseOnly->SetFinestMesh(meshes[2]));
    EXPECT_EQ(baseOnly->GetBaseMesh(), meshes[2]);
    EXPECT_EQ(baseOnly->GetFinestOrBaseMesh(), meshes[2]);
}

TEST_F(SubDivTest, SetMeshStoresBelowTheLevelCountOnly)
{
    ReadThreeLevels();
    subdiv->SetMesh(1, meshes[1]);
    EXPECT_EQ(subdiv->GetMesh(1), meshes[1]);
    EXPECT_EQ(subdiv->GetCurrentLevel(), 1);

    QelMesh* other = QelMesh::Create(manager, "Other");
    for (int level : {3, 4, INT_MAX}) {
        subdiv->SetMesh(level, other);
        EXPECT_EQ(subdiv->GetCurrentLevel(), 1) << level;
    }
    for (int level = 0; level < 3; ++level) EXPECT_NE(subdiv->GetMesh(level), other) << level;
    EXPECT_NE(subdiv->GetFinestOrBaseMesh(), other);
    EXPECT_FALSE(other->GetEmitter().HasListeners());
}

TEST_F(SubDivTest, LevelCountsAreBoundedAndRefusalsChangeNothing)
{
    ReadThreeLevels();
    for (int count : {-1, -100, QelSubDiv::kMaxLevels + 1, INT_MAX}) {
        EXPECT_FALSE(subdiv->InitSubdivLevel(count, 7, 8)) << count;
        EXPECT_EQ(subdiv->GetLevelCount(), 3) << count;
        EXPECT_EQ(subdiv->GetLevelSettingA(), 0) << count;
        EXPECT_EQ(subdiv->GetBaseMesh(), meshes[0]) << count;
        EXPECT_EQ(subdiv->GetFinestMesh(), meshes[2]) << count;
    }

    // Growing keeps the entries that were there; the new last entry is empty.
    ASSERT_TRUE(subdiv->InitSubdivLevel(QelSubDiv::kMaxLevels, 1, 2));
    EXPECT_EQ(subdiv->GetLevelCount(), QelSubDiv::kMaxLevels);
    EXPECT_EQ(subdiv->GetBaseMesh(), meshes[0]);
    EXPECT_EQ(subdiv->GetMesh(2), meshes[2]);
    EXPECT_EQ(subdiv->GetFinestMesh(), nullptr);
    EXPECT_EQ(subdiv->GetFinestOrBaseMesh(), meshes[0]);

    // Shrinking drops the meshes past the end and stops watching them.
    ASSERT_TRUE(subdiv->InitSubdivLevel(2, 0, 3));
    EXPECT_EQ(subdiv->GetMesh(2), nullptr);
    EXPECT_FALSE(meshes[2]->GetEmitter().HasListeners());
    EXPECT_TRUE(meshes[0]->GetEmitter().HasListeners());

    ASSERT_TRUE(subdiv->InitSubdivLevel(0, 0, 0));
    EXPECT_EQ(subdiv->GetLevelCount(), 0);
    EXPECT_EQ(subdiv->GetBaseMesh(), nullptr);
    EXPECT_EQ(subdiv->GetFinestOrBaseMesh(), nullptr);
    EXPECT_FALSE(meshes[0]->GetEmitter().HasListeners());
}

TEST_F(SubDivTest, ADestroyedMeshIsNoLongerReturned)
{
    struct Case {
        const char* what;
        int destroyed;
    };
    // Destroying the finest falls back to the base; destroying the base leaves the finest.
    const Case cases[] = {{"finest", 2}, {"base", 0}, {"middle", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i)
            if (!meshes[i]) meshes[i] = QelMesh::Create(manager, "Level");
        ReadThreeLevels();
        subdiv->SetMesh(1, meshes[1]);
        meshes[c.destroyed]->Destroy();
        QelMesh* gone = meshes[c.destroyed];
        meshes[c.destroyed] = nullptr;

        EXPECT_EQ(subdiv->GetBaseMesh(), meshes[0]);
        EXPECT_EQ(subdiv->GetMesh(1), meshes[1]);
        EXPECT_EQ(subdiv->GetMesh(2), meshes[2]);
        EXPECT_EQ(subdiv->GetFinestMesh(), meshes[2]);
        EXPECT_EQ(subdiv->GetFinestOrBaseMesh(), meshes[2] ? meshes[2] : meshes[0]);
        EXPECT_NE(subdiv->GetFinestOrBaseMesh(), gone);
    }
}

TEST_F(SubDivTest, AMeshListedTwiceIsClearedEverywhere)
{
    ASSERT_TRUE(subdiv->InitSubdivLevel(3, 0, 3));
    ASSERT_TRUE(subdiv->SetBaseMesh(meshes[0]));
    subdiv->SetMesh(1, meshes[0]);
    ASSERT_TRUE(subdiv->SetFinestMesh(meshes[0]));
    // Replacing one entry keeps the mesh watched for the others.
    subdiv->SetMesh(1, meshes[1]);
    EXPECT_TRUE(meshes[0]->GetEmitter().HasListeners());
    meshes[0]->Destroy();
    EXPECT_EQ(subdiv->GetBaseMesh(), nullptr);
    EXPECT_EQ(subdiv->GetFinestMesh(), nullptr);
    EXPECT_EQ(subdiv->GetFinestOrBaseMesh(), nullptr);
    EXPECT_EQ(subdiv->GetMesh(1), meshes[1]);
}

TEST_F(SubDivTest, TheSurfaceGoingFirstLeavesTheMeshesAlone)
{
    ReadThreeLevels();
    subdiv->SetMesh(1, meshes[1]);
    const int destinations = meshes[0]->GetDestinationObjectCount<QelObject>();
    // The list is no connection: nothing about the meshes or the surface's sources changes.
    EXPECT_EQ(subdiv->GetSourceObjectCount<QelMesh>(), 0);
    subdiv->Destroy(true);
    for (QelMesh* mesh : meshes) {
        EXPECT_FALSE(mesh->GetEmitter().HasListeners());
        EXPECT_EQ(mesh->GetDestinationObjectCount<QelObject>(), destinations);
    }
    // Destroying the meshes afterwards must not reach back into the freed surface (ASan).
    for (QelMesh*& mesh : meshes) {
        mesh->Destroy();
        mesh = nullptr;
    }
}

bool gSubDivRefuse = false;

void* SubDivMalloc(size_t size) { return gSubDivRefuse ? nullptr : std::malloc(size); }
void* SubDivRealloc(void* block, size_t size) { return gSubDivRefuse ? nullptr : std::realloc(block, size); }

TEST_F(SubDivTest, AMeshThatCannotBeWatchedIsNotStored)
{
    ASSERT_TRUE(subdiv->InitSubdivLevel(3, 0, 3));
    const QelMallocProc oldMalloc = QelGetMallocHandler();
    const QelReallocProc oldRealloc = QelGetReallocHandler();
    QelSetMallocHandler(&SubDivMalloc);
    QelSetReallocHandler(&SubDivRealloc);
    gSubDivRefuse = true;
    const bool base = subdiv->SetBaseMesh(meshes[0]);
    const bool finest = subdiv->SetFinestMesh(meshes[2]);
    subdiv->SetMesh(1, meshes[1]);
    const bool resized = subdiv->InitSubdivLevel(5, 1, 1);
    gSubDivRefuse = false;
    QelSetMallocHandler(oldMalloc);
    QelSetReallocHandler(oldRealloc);

    EXPECT_FALSE(base);
    EXPECT_FALSE(finest);
    EXPECT_FALSE(resized);
    EXPECT_EQ(subdiv->GetLevelCount(), 3);
    EXPECT_EQ(subdiv->GetBaseMesh(), nullptr);
    EXPECT_EQ(subdiv->GetMesh(1), nullptr);
    EXPECT_EQ(subdiv->GetFinestOrBaseMesh(), nullptr);
    EXPECT_EQ(subdiv->GetCurrentLevel(), 1);
    // Once memory is back the same calls work, and the mesh can go safely.
    ASSERT_TRUE(subdiv->SetBaseMesh(meshes[0]));
    meshes[0]->Destroy();
    EXPECT_EQ(subdiv->GetBaseMesh(), nullptr);
}

} // namespace
