// The database edits: deleting and copying named objects, material entries and key-framer nodes
// (with their targets) between databases the tests build with the record writers.
#include "QelUlvTestSupport.h"

#include "sdk/formats/ulv/toolkit/QelUlvEdit.h"
#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"
#include "sdk/formats/ulv/toolkit/QelUlvLight.h"
#include "sdk/formats/ulv/toolkit/QelUlvMaterial.h"
#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"

#include <functional>
#include <string>
#include <vector>

using namespace ulv;
using namespace UlvTag;

namespace {

class UlvEditTest : public UlvTest {
public:
    void SetUp() override
    {
        UlvTest::SetUp();
        source = NewMeshDatabase();
        destination = NewMeshDatabase();
    }
    void TearDown() override
    {
        ReleaseDatabaseulv(&source);
        ReleaseDatabaseulv(&destination);
        ReleaseDatabaseulv(&library);
        UlvTest::TearDown();
    }

    static void PutMesh(Databaseulv* database, const char* name, float x)
    {
        Meshulv* mesh = nullptr;
        InitMeshulv(&mesh, 3, 1, kUlvMeshVertices | kUlvMeshFaces);
        CopyFixedNameulv(mesh->name, sizeof(mesh->name), name);
        mesh->vertices[0] = {x, 0, 0};
        mesh->vertices[1] = {1, 0, 0};
        mesh->vertices[2] = {0, 1, 0};
        mesh->faces[0] = {0, 1, 2, 7};
        PutMeshulv(database, mesh);
        ReleaseMeshulv(&mesh);
    }
    static void PutLight(Databaseulv* database, const char* name, bool spot)
    {
        Lightulv* light = nullptr;
        spot ? InitSpotlightulv(&light) : InitOmnilightulv(&light);
        CopyFixedNameulv(light->name, sizeof(light->name), name);
        spot ? PutSpotlightulv(database, light) : PutOmnilightulv(database, light);
        ReleaseLightulv(&light);
    }
    static void PutMaterial(Databaseulv* database, const char* name, float red)
    {
        Materialulv* material = nullptr;
        InitMaterialulv(&material);
        CopyFixedNameulv(material->name, sizeof(material->name), name);
        material->diffuse[0] = red;
        PutMaterialulv(database, material);
        ReleaseMaterialulv(&material);
    }
    static void PutCameraMotion(Databaseulv* database, const char* name, float x)
    {
        CameraMotionulv* motion = nullptr;
        InitCameraMotionulv(&motion, 1, 1, 1, 1);
        CopyFixedNameulv(motion->name, sizeof(motion->name), name);
        motion->position.values[0] = x;
        PutCameraMotionulv(database, motion);
        ReleaseCameraMotionulv(&motion);
    }
    static void PutObjectMotion(Databaseulv* database, const char* name, const char* instance, float x)
    {
        ObjectMotionulv* motion = nullptr;
        InitObjectMotionulv(&motion, 1, 1, 1, 0, 0);
        CopyFixedNameulv(motion->name, sizeof(motion->name), name);
        CopyFixedNameulv(motion->instanceName, sizeof(motion->instanceName), instance);
        motion->position.values[0] = x;
        PutObjectMotionulv(database, motion);
        ReleaseObjectMotionulv(&motion);
    }

    static std::vector<std::string> MeshNames(Databaseulv* database)
    {
        StringListulv* list = nullptr;
        GetMeshNamesulv(database, &list);
        std::vector<std::string> names;
        for (uint32_t i = 0; list && i < list->count; ++i) names.push_back(list->names[i]);
        ReleaseStringListulv(&list);
        return names;
    }
    static uint32_t KeyNodes(Databaseulv* database, const char* name, uint32_t tag)
    {
        UpdateKeyNodeDirectoryulv(database);
        uint32_t count = 0;
        for (uint32_t i = 0; database->nodes && i < database->nodes->count; ++i)
            if (uint32_t(database->nodes->entries[i].chunk->tag) == tag &&
                std::string(database->nodes->entries[i].name) == name)
                ++count;
        return count;
    }

    Databaseulv* source = nullptr;
    Databaseulv* destination = nullptr;
    Databaseulv* library = nullptr;
};

} // namespace

TEST_F(UlvEditTest, DeletingObjectsByNameAndIndex)
{
    PutMesh(destination, "A", 0);
    PutMesh(destination, "B", 0);
    PutLight(destination, "Spot", true);
    PutLight(destination, "Omni", false);
    destination->objectsDirty = 0;
    // A name that is not there changes nothing but marks the directory.
    DeleteObjectByNameulv(destination, "Missing");
    EXPECT_EQ(destination->objectsDirty, 1);
    EXPECT_EQ(MeshNames(destination), (std::vector<std::string>{"A", "B"}));
    DeleteMeshByNameulv(destination, "A");
    EXPECT_EQ(MeshNames(destination), std::vector<std::string>{"B"});
    // Index 0 among direct lights is the spotlight, the first of them.
    DeleteOmnilightByIndexulv(destination, 0);
    EXPECT_EQ(GetSpotlightCountulv(destination), 0u);
    EXPECT_EQ(GetOmnilightCountulv(destination), 1u);
    DeleteMeshByIndexulv(destination, 5); // none: nothing
    EXPECT_EQ(MeshNames(destination), std::vector<std::string>{"B"});
    EXPECT_FALSE(IsErrorPendingulv());
    // The deleted chunks are gone from the written file.
    Save(destination, Path("edited.ulv"));
    Databaseulv* loaded = Load(Path("edited.ulv"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(MeshNames(loaded), std::vector<std::string>{"B"});
    EXPECT_EQ(GetOmnilightCountulv(loaded), 1u);
    ReleaseDatabaseulv(&loaded);
}

TEST_F(UlvEditTest, CopyingObjectsReplacesTheNamesake)
{
    PutMesh(source, "Box", 5);
    PutMesh(destination, "Box", 1);
    // Copying a name the source does not hold does nothing and reports nothing.
    CopyMeshByNameulv(destination, source, "Missing");
    EXPECT_FALSE(IsErrorPendingulv());
    CopyMeshByNameulv(destination, source, "Box");
    CopyMeshByIndexulv(destination, source, 0);
    EXPECT_EQ(MeshNames(destination), std::vector<std::string>{"Box"});
    Meshulv* mesh = nullptr;
    GetMeshByNameulv(destination, "Box", &mesh);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertices[0].x, 5.0f);
    ReleaseMeshulv(&mesh);

    // A destination without mesh data gets its MDATA first.
    Databaseulv* bare = nullptr;
    InitDatabaseulv(&bare);
    CreateDatabaseulv(bare, kUlvProjectFile);
    if (Chunkulv* data = FindFirstulv(bare->root, MDATA)) DeleteChunkulv(data);
    EXPECT_EQ(FindFirstulv(bare->root, MDATA), nullptr);
    CopyObjectByNameulv(bare, source, "Box");
    EXPECT_NE(FindFirstulv(bare->root, MDATA), nullptr);
    EXPECT_EQ(MeshNames(bare), std::vector<std::string>{"Box"});
    ReleaseDatabaseulv(&bare);
}

TEST_F(UlvEditTest, MaterialsAreCopiedIntoLibrariesAndMeshFiles)
{
    PutMaterial(source, "Red", 1.0f);
    PutMaterial(source, "Blue", 0.0f);
    PutMaterial(destination, "Red", 0.5f);
    CopyMaterialByNameulv(destination, source, "Red");
    CopyMaterialByIndexulv(destination, source, 1);
    EXPECT_EQ(GetMaterialCountulv(destination), 2u);
    Materialulv* red = nullptr;
    GetMaterialByNameulv(destination, "Red", &red);
    ASSERT_NE(red, nullptr);
    EXPECT_NEAR(red->diffuse[0], 1.0f, 1e-6);
    ReleaseMaterialulv(&red);

    InitDatabaseulv(&library);
    CreateDatabaseulv(library, kUlvMaterialLibrary);
    CopyMaterialByNameulv(library, source, "Blue");
    ASSERT_NE(library->root->child, nullptr);
    EXPECT_EQ(library->root->child->tag, MAT_ENTRY); // straight under the root
    EXPECT_EQ(GetMaterialCountulv(library), 1u);
    DeleteMaterialByNameulv(library, "Blue");
    EXPECT_EQ(GetMaterialCountulv(library), 0u);
    DeleteMaterialByIndexulv(destination, 0);
    EXPECT_EQ(GetMaterialCountulv(destination), 1u);
    EXPECT_FALSE(IsErrorPendingulv());
}

TEST_F(UlvEditTest, CameraNodesTravelWithTheirTargets)
{
    PutCameraMotion(source, "Cam", 3);
    PutCameraMotion(destination, "Cam", 1);
    using Copy = void (*)(Databaseulv*, Databaseulv*);
    const Copy copies[] = {
        [](Databaseulv* d, Databaseulv* s) { CopyCameraMotionByNameulv(d, s, "Cam"); },
        [](Databaseulv* d, Databaseulv* s) { CopyCameraMotionByIndexulv(d, s, 0); },
    };
    for (Copy copy : copies) {
        copy(destination, source);
        EXPECT_FALSE(IsErrorPendingulv());
        EXPECT_EQ(KeyNodes(destination, "Cam", CAMERA_NODE_TAG), 1u);
        EXPECT_EQ(KeyNodes(destination, "Cam", TARGET_NODE_TAG), 1u);
        CameraMotionulv* motion = nullptr;
        GetCameraMotionByNameulv(destination, "Cam", &motion);
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(motion->position.values[0], 3.0f);
        ReleaseCameraMotionulv(&motion);
    }
    DeleteCameraMotionByNameulv(destination, "Cam");
    EXPECT_EQ(KeyNodes(destination, "Cam", CAMERA_NODE_TAG), 0u);
    EXPECT_EQ(KeyNodes(destination, "Cam", TARGET_NODE_TAG), 0u);
    DeleteCameraMotionByIndexulv(source, 0);
    EXPECT_EQ(KeyNodes(source, "Cam", TARGET_NODE_TAG), 0u);
    EXPECT_EQ(GetCameraMotionCountulv(source), 0u);
}

TEST_F(UlvEditTest, InstancedObjectNodesAreReplacedByTheirFullName)
{
    PutObjectMotion(source, "$$$DUMMY", "Group", 7);
    PutObjectMotion(destination, "$$$DUMMY", "Group", 1);
    PutObjectMotion(destination, "$$$DUMMY", "Other", 1);
    CopyObjectMotionByIndexulv(destination, source, 0);
    EXPECT_EQ(KeyNodes(destination, "$$$DUMMY.Group", OBJECT_NODE_TAG), 1u);
    EXPECT_EQ(KeyNodes(destination, "$$$DUMMY.Other", OBJECT_NODE_TAG), 1u);
    ObjectMotionulv* motion = nullptr;
    GetObjectMotionByNameulv(destination, "$$$DUMMY.Group", &motion);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->position.values[0], 7.0f);
    ReleaseObjectMotionulv(&motion);
    DeleteObjectMotionByNameulv(destination, "$$$DUMMY.Other");
    EXPECT_EQ(GetObjectMotionCountulv(destination), 1u);
}

TEST_F(UlvEditTest, MisuseIsRefusedWithItsCode)
{
    PutMesh(source, "Box", 0);
    PutMaterial(source, "Red", 1.0f);
    Databaseulv* rootless = nullptr;
    InitDatabaseulv(&rootless);
    InitDatabaseulv(&library);
    CreateDatabaseulv(library, kUlvMaterialLibrary);
    // A material entry without its name chunk.
    Chunkulv* data = FindFirstulv(source->root, MDATA);
    ASSERT_NE(AddDataChildulv(data, MAT_ENTRY), nullptr);
    MarkMaterialDirectoryDirtyulv(source);
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t code;
    };
    Databaseulv* src = source;
    Databaseulv* dst = destination;
    Databaseulv* lib = library;
    const Case cases[] = {
        {"null database", [] { DeleteMeshByNameulv(nullptr, "Box"); }, kUlvErrInvalidArg},
        {"null name", [=] { CopyMeshByNameulv(dst, src, nullptr); }, kUlvErrInvalidArg},
        {"one database both ways", [=] { CopyMeshByNameulv(src, src, "Box"); }, kUlvErrInvalidArg},
        {"no root", [=] { CopyMeshByNameulv(rootless, src, "Box"); }, kUlvErrInvalidDatabase},
        {"library for objects", [=] { CopyMeshByNameulv(lib, src, "Box"); }, kUlvErrWrongDatabase},
        {"library for key nodes", [=] { DeleteCameraMotionByNameulv(lib, "Cam"); }, kUlvErrWrongDatabase},
        {"entry without name", [=] { CopyMaterialByIndexulv(dst, src, 1); }, kUlvErrInvalidChunk},
    };
    for (const Case& c : cases) {
        ClearErrorsulv();
        c.call();
        EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{c.code}) << c.what;
    }
    // A pending error stops every edit.
    ClearErrorsulv();
    PushErrorulv(kUlvErrReadingFile);
    CopyMeshByNameulv(destination, source, "Box");
    EXPECT_TRUE(MeshNames(destination).empty());
    ClearErrorsulv();
    ReleaseDatabaseulv(&rootless);
}
