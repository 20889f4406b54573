// The database's records written with the toolkit's put operations, saved, loaded and read back;
// the directories and their dirty flags; key-framer parents by id in the file and by name in memory.
#include "QelUlvTestSupport.h"

#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"
#include "sdk/formats/ulv/toolkit/QelUlvLight.h"
#include "sdk/formats/ulv/toolkit/QelUlvMaterial.h"
#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"
#include "sdk/formats/ulv/toolkit/QelUlvNodeList.h"
#include "sdk/formats/ulv/toolkit/QelUlvSettings.h"

#include <cmath>
#include <cstring>

using namespace ulv;
using namespace UlvTag;

namespace {

class UlvRecordsTest : public UlvTest {
protected:
    // Saves the database, releases it and loads the file back.
    Databaseulv* RoundTrip(Databaseulv*& database)
    {
        const std::string path = Path("records.ulv");
        Save(database, path);
        ReleaseDatabaseulv(&database);
        EXPECT_TRUE(ErrorCodes().empty());
        return Load(path);
    }
};

} // namespace

TEST_F(UlvRecordsTest, MeshesRoundTrip)
{
    Databaseulv* database = NewMeshDatabase();
    Meshulv* mesh = nullptr;
    InitMeshulv(&mesh, 3, 2, kUlvMeshTextureVertices | kUlvMeshSmoothingGroups | kUlvMeshVertexFlags);
    std::strcpy(mesh->name, "Cube");
    mesh->vertices[2] = {1, 2, 3};
    mesh->textureVertices[1] = {0.5f, 0.25f};
    mesh->faces[1] = {2, 1, 0, 7};
    mesh->smoothingGroups[1] = 6;
    mesh->vertexFlags[0] = 9;
    mesh->localMatrix[0] = 2.0f;
    mesh->meshColor = 5;
    mesh->hidden = mesh->frozen = 1;
    mesh->hasBoxMap = 1;
    std::strcpy(mesh->boxMap[3], "Side");
    mesh->materialGroupCount = 2;
    AllocMeshArraysulv(mesh, kUlvMeshMaterialGroups);
    std::strcpy(mesh->materialGroups[0].name, "Red");
    AllocMaterialGroupFacesulv(mesh, 0, 1);
    mesh->materialGroups[0].faceCount = 1;
    mesh->materialGroups[0].faces[0] = 1;
    std::strcpy(mesh->materialGroups[1].name, "Empty"); // a group without faces
    PutMeshulv(database, mesh);
    // A second mesh under the same name replaces the first in place.
    PutMeshulv(database, mesh);
    ReleaseMeshulv(&mesh);
    EXPECT_EQ(GetMeshCountulv(database), 1u);

    Databaseulv* loaded = RoundTrip(database);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetMeshCountulv(loaded), 1u);
    Meshulv* back = nullptr;
    GetMeshByIndexulv(loaded, 1, &back);
    EXPECT_EQ(back, nullptr); // past the count: untouched
    GetMeshByNameulv(loaded, "Cube", &back);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "Cube");
    EXPECT_EQ(back->vertexCount, 3);
    EXPECT_EQ(back->vertices[2].z, 3.0f);
    EXPECT_EQ(back->textureVertices[1].v, 0.25f);
    EXPECT_EQ(back->faces[1].a, 2);
    EXPECT_EQ(back->faces[1].flags, 7);
    EXPECT_EQ(back->smoothingGroups[1], 6u);
    EXPECT_EQ(back->vertexFlags[0], 9);
    EXPECT_EQ(back->localMatrix[0], 2.0f);
    EXPECT_EQ(back->meshColor, 5);
    EXPECT_EQ(back->hidden, 1);
    EXPECT_EQ(back->frozen, 1);
    EXPECT_EQ(back->matte, 0);
    EXPECT_STREQ(back->boxMap[3], "Side");
    ASSERT_EQ(back->materialGroupCount, 2);
    EXPECT_STREQ(back->materialGroups[0].name, "Red");
    EXPECT_EQ(back->materialGroups[0].faces[0], 1);
    EXPECT_EQ(back->materialGroups[1].faceCount, 0);
    EXPECT_EQ(back->materialGroups[1].faces, nullptr);
    ReleaseMeshulv(&back);
    ReleaseDatabaseulv(&loaded);
    EXPECT_FALSE(IsErrorPendingulv());
}

TEST_F(UlvRecordsTest, MaterialsRoundTrip)
{
    Databaseulv* database = NewMeshDatabase();
    Materialulv* material = nullptr;
    InitMaterialulv(&material);
    std::strcpy(material->name, "Glass");
    material->diffuse[0] = 0.999f; // written as 254 (truncated)
    material->shininess = 0.129f;  // written as 12
    material->falloff = -0.25f;
    material->transparency = 0.5f;
    material->twoSided = 1;
    material->wire = 1;
    std::strcpy(material->texture.fileName, "glass.png");
    material->texture.percentage = 0.125f; // 13 with the half added
    material->texture.tiling = 2;
    material->texture.uScale = 1.0f;
    material->texture.vScale = 2.0f;
    material->texture.tintMode = 4;
    material->texture.redTint[1] = 1.0f;
    static const uint8_t block[] = {1, 2, 3};
    material->specularMask.proceduralData = static_cast<uint8_t*>(QelMalloc(3));
    std::memcpy(material->specularMask.proceduralData, block, 3);
    material->specularMask.proceduralSize = 3;
    material->autoCubic = 1;
    material->cubicFlag10 = 1;
    PutMaterialulv(database, material);
    ReleaseMaterialulv(&material);

    Databaseulv* loaded = RoundTrip(database);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetMaterialCountulv(loaded), 1u);
    EXPECT_EQ(FindMaterialByIndexulv(loaded, 1), nullptr);
    Materialulv* back = nullptr;
    GetMaterialByNameulv(loaded, "Glass", &back);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->diffuse[0], 254.0f / 255.0f);
    EXPECT_FLOAT_EQ(back->shininess, 0.12f);
    EXPECT_FLOAT_EQ(back->falloff, -0.25f);
    EXPECT_FLOAT_EQ(back->transparency, 0.5f);
    EXPECT_EQ(back->twoSided, 1);
    EXPECT_EQ(back->shading, 0); // MAT_WIRE follows MAT_SHADING
    EXPECT_EQ(back->wire, 0);
    EXPECT_STREQ(back->texture.fileName, "glass.png");
    EXPECT_FLOAT_EQ(back->texture.percentage, 0.13f);
    EXPECT_EQ(back->texture.tiling, 2u);
    EXPECT_EQ(back->texture.vScale, 2.0f);
    EXPECT_EQ(back->texture.tintMode, 4u);
    EXPECT_FLOAT_EQ(back->texture.redTint[1], 1.0f);
    ASSERT_EQ(back->specularMask.proceduralSize, 3u);
    EXPECT_EQ(back->specularMask.proceduralData[2], 3);
    EXPECT_EQ(back->autoCubic, 1);
    EXPECT_EQ(back->cubicFlag10, 1);
    EXPECT_EQ(back->cubicFlag08, 0);
    ReleaseMaterialulv(&back);

    // An entry holding a chunk the reading table does not know fails with ERR_INVALID_CHUNK.
    Chunkulv* entry = FindMaterialByIndexulv(loaded, 0);
    Chunkulv* decal = nullptr;
    InsertChildChunkulv(entry, InitChunkTypeulv(&decal, MAT_DECAL));
    ReadMaterialulv(entry, &back);
    EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{kUlvErrInvalidChunk});
    ReleaseMaterialulv(&back);
    ReleaseDatabaseulv(&loaded);
}

TEST_F(UlvRecordsTest, CamerasLightsAndSettingsRoundTrip)
{
    Databaseulv* database = NewMeshDatabase();
    Cameraulv* camera = nullptr;
    InitCameraulv(&camera);
    std::strcpy(camera->name, "Cam");
    camera->position[1] = -5.0f;
    camera->showCone = 1;
    camera->farRange = 500.0f;
    PutCameraulv(database, camera);
    PutCameraulv(database, camera); // replaces it: one camera is written
    ReleaseCameraulv(&camera);
    Lightulv* spot = nullptr;
    InitSpotlightulv(&spot);
    std::strcpy(spot->name, "Spot");
    spot->off = 1;
    spot->multiplier = 2.0f;
    AddToStringListulv(&spot->exclude, "Floor");
    AddToStringListulv(&spot->exclude, "Wall");
    spot->spot->shadowed = 2; // only exactly 1 writes DL_SHADOWED
    spot->spot->rayTraced = 1;
    spot->spot->localShadow = 1;
    spot->spot->shadowMapSize = 1024;
    spot->spot->projector = 1;
    spot->spot->projectorBitmap = DuplicateStringulv("slide.png");
    PutLightulv(database, spot);
    ReleaseLightulv(&spot);
    Lightulv* omni = nullptr;
    InitOmnilightulv(&omni);
    std::strcpy(omni->name, "Omni");
    omni->attenuate = 1;
    PutLightulv(database, omni);
    ReleaseLightulv(&omni);
    MeshSettingsulv* settings = nullptr;
    InitMeshSettingsulv(&settings);
    settings->masterScale = 0.5f;
    settings->ambientLight[2] = 0.75f;
    PutMeshSettingsulv(database, settings);
    PutMeshSettingsulv(database, settings);
    ReleaseMeshSettingsulv(&settings);
    Backgroundulv* background = nullptr;
    InitBackgroundulv(&background);
    background->solidColor[0] = 0.25f;
    background->used = 2;
    PutBackgroundulv(database, background);
    ReleaseBackgroundulv(&background);
    KeyFramerSettingsulv* keyFramer = nullptr;
    InitKeyFramerSettingsulv(&keyFramer);
    keyFramer->animationLength = 120;
    keyFramer->useSegment = 1;
    keyFramer->segmentEnd = 60;
    PutKeyFramerSettingsulv(database, keyFramer);
    ReleaseKeyFramerSettingsulv(&keyFramer);

    Databaseulv* loaded = RoundTrip(database);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetCameraCountulv(loaded), 1u);
    EXPECT_EQ(GetSpotlightCountulv(loaded), 1u);
    EXPECT_EQ(GetOmnilightCountulv(loaded), 1u);
    Cameraulv* cameraBack = nullptr;
    GetCameraByNameulv(loaded, "Cam", &cameraBack);
    ASSERT_NE(cameraBack, nullptr);
    EXPECT_NEAR(cameraBack->fieldOfView, 45.0f, 1e-4);
    EXPECT_EQ(cameraBack->position[1], -5.0f);
    EXPECT_EQ(cameraBack->showCone, 1);
    EXPECT_EQ(cameraBack->farRange, 500.0f);
    ReleaseCameraulv(&cameraBack);
    Lightulv* spotBack = nullptr;
    GetSpotlightByNameulv(loaded, "Spot", &spotBack);
    ASSERT_NE(spotBack, nullptr);
    ASSERT_NE(spotBack->spot, nullptr);
    EXPECT_EQ(spotBack->off, 1);
    EXPECT_EQ(spotBack->multiplier, 2.0f);
    ASSERT_EQ(spotBack->exclude->count, 2u);
    EXPECT_STREQ(spotBack->exclude->names[1], "Wall");
    EXPECT_EQ(spotBack->spot->shadowed, 1); // DL_LOCAL_SHADOW reads as shadowed
    EXPECT_EQ(spotBack->spot->rayTraced, 1u);
    EXPECT_EQ(spotBack->spot->shadowMapSize, 1024);
    EXPECT_STREQ(spotBack->spot->projectorBitmap, "slide.png");
    ReleaseLightulv(&spotBack);
    Lightulv* omniBack = nullptr;
    GetOmnilightByNameulv(loaded, "Omni", &omniBack);
    ASSERT_NE(omniBack, nullptr);
    EXPECT_EQ(omniBack->spot, nullptr);
    EXPECT_EQ(omniBack->attenuate, 1);
    ReleaseLightulv(&omniBack);
    // A spotlight getter on another kind does nothing; an omni getter reports the wrong object.
    GetSpotlightByNameulv(loaded, "Cam", &spotBack);
    EXPECT_EQ(spotBack, nullptr);
    EXPECT_FALSE(IsErrorPendingulv());
    GetOmnilightByNameulv(loaded, "Cam", &omniBack);
    EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{kUlvErrWrongObject});
    ReleaseLightulv(&omniBack);
    ClearErrorsulv();
    MeshSettingsulv* settingsBack = nullptr;
    GetMeshSettingsulv(loaded, &settingsBack);
    ASSERT_NE(settingsBack, nullptr);
    EXPECT_EQ(settingsBack->masterScale, 0.5f);
    EXPECT_EQ(settingsBack->ambientLight[2], 0.75f);
    ReleaseMeshSettingsulv(&settingsBack);
    Backgroundulv* backgroundBack = nullptr;
    GetBackgroundulv(loaded, &backgroundBack);
    ASSERT_NE(backgroundBack, nullptr);
    EXPECT_EQ(backgroundBack->solidColor[0], 0.25f);
    EXPECT_EQ(backgroundBack->used, 2u);
    EXPECT_STREQ(backgroundBack->bitmap, "");
    ReleaseBackgroundulv(&backgroundBack);
    KeyFramerSettingsulv* keyFramerBack = nullptr;
    GetKeyFramerSettingsulv(loaded, &keyFramerBack);
    ASSERT_NE(keyFramerBack, nullptr);
    EXPECT_EQ(keyFramerBack->animationLength, 120);
    EXPECT_EQ(keyFramerBack->useSegment, 1);
    EXPECT_EQ(keyFramerBack->segmentEnd, 60);
    ReleaseKeyFramerSettingsulv(&keyFramerBack);
    EXPECT_EQ(GetDatabaseVersionulv(loaded), 2);
    ReleaseDatabaseulv(&loaded);
    EXPECT_FALSE(IsErrorPendingulv());
}

TEST_F(UlvRecordsTest, MotionsAndTheirParents)
{
    Databaseulv* database = NewMeshDatabase();
    ObjectMotionulv* parent = nullptr;
    InitObjectMotionulv(&parent, 1, 0, 0, 0, 0);
    std::strcpy(parent->name, "Box");
    std::strcpy(parent->instanceName, "inst1");
    PutObjectMotionulv(database, parent);
    ReleaseObjectMotionulv(&parent);
    ObjectMotionulv* child = nullptr;
    InitObjectMotionulv(&child, 2, 1, 1, 1, 1);
    std::strcpy(child->name, "Lid");
    std::strcpy(child->parentName, "Box.inst1");
    child->position.keys[1].frame = 15;
    child->position.keys[1].flags = 1;
    child->position.keys[1].tension = 0.5f;
    child->position.values[4] = 7.0f;
    std::strcpy(child->morph.names[0], "Open");
    PutObjectMotionulv(database, child);
    ReleaseObjectMotionulv(&child);
    CameraMotionulv* camera = nullptr;
    InitCameraMotionulv(&camera, 1, 1, 0, 1);
    std::strcpy(camera->name, "Cam");
    std::strcpy(camera->parentName, "Lid");
    camera->target.values[2] = 4.0f;
    PutCameraMotionulv(database, camera);
    ReleaseCameraMotionulv(&camera);
    SpotlightMotionulv* spot = nullptr;
    InitSpotlightMotionulv(&spot, 1, 0, 0, 0, 1, 0); // no target keys: not returned by index
    std::strcpy(spot->name, "Spot");
    PutSpotlightMotionulv(database, spot);
    ReleaseSpotlightMotionulv(&spot);

    Databaseulv* loaded = RoundTrip(database);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetObjectMotionCountulv(loaded), 2u);
    EXPECT_EQ(FindKeyNodeByNameulv(loaded, "Box", OBJECT_NODE_TAG), nullptr); // only as Box.inst1
    EXPECT_NE(FindKeyNodeByNameulv(loaded, "Box.inst1", OBJECT_NODE_TAG), nullptr);
    ObjectMotionulv* lid = nullptr;
    GetObjectMotionByNameulv(loaded, "Lid", &lid);
    ASSERT_NE(lid, nullptr);
    EXPECT_STREQ(lid->parentName, "Box.inst1"); // the id in the file named the instance again
    ASSERT_EQ(lid->position.keyCount, 2u);
    EXPECT_EQ(lid->position.keys[1].frame, 15u);
    EXPECT_EQ(lid->position.keys[1].tension, 0.5f);
    EXPECT_EQ(lid->position.values[4], 7.0f);
    EXPECT_EQ(lid->rotation.values[3], 1.0f);
    EXPECT_EQ(lid->scale.values[0], 1.0f);
    EXPECT_STREQ(lid->morph.names[0], "Open");
    EXPECT_EQ(lid->hide.keyCount, 1u);
    EXPECT_EQ(lid->morphSmoothing, 0.0f); // flags 2 without 0x02: no MORPH_SMOOTH
    ReleaseObjectMotionulv(&lid);
    CameraMotionulv* cameraBack = nullptr;
    GetCameraMotionByIndexulv(loaded, 0, &cameraBack);
    ASSERT_NE(cameraBack, nullptr);
    EXPECT_STREQ(cameraBack->parentName, "Lid");
    EXPECT_EQ(cameraBack->fieldOfView.values[0], 60.0f);
    ASSERT_EQ(cameraBack->target.keyCount, 1u);
    EXPECT_EQ(cameraBack->target.values[2], 4.0f);
    ReleaseCameraMotionulv(&cameraBack);
    SpotlightMotionulv* spotBack = nullptr;
    GetSpotlightMotionByIndexulv(loaded, 0, &spotBack);
    EXPECT_EQ(spotBack, nullptr);
    GetSpotlightMotionByNameulv(loaded, "Spot", &spotBack);
    ASSERT_NE(spotBack, nullptr);
    EXPECT_EQ(spotBack->target.keyCount, 0u);
    ReleaseSpotlightMotionulv(&spotBack);
    ReleaseDatabaseulv(&loaded);
    EXPECT_FALSE(IsErrorPendingulv());
}

TEST_F(UlvRecordsTest, DirectoriesFollowTheirDirtyFlags)
{
    Databaseulv* database = NewMeshDatabase();
    EXPECT_EQ(GetMeshCountulv(database), 0u);
    EXPECT_EQ(database->objectsDirty, 0);
    Meshulv* mesh = nullptr;
    InitMeshulv(&mesh, 0, 0, 0);
    for (const char* name : {"A", "B"}) {
        std::strcpy(mesh->name, name);
        PutMeshulv(database, mesh);
        EXPECT_EQ(database->objectsDirty, 1);
    }
    ReleaseMeshulv(&mesh);
    EXPECT_EQ(GetMeshCountulv(database), 2u);
    EXPECT_EQ(database->objectsDirty, 0);
    Chunkulv* object = nullptr;
    FindNamedObjectulv(database, "A", &object);
    ASSERT_NE(object, nullptr);
    DeleteChunkulv(object);
    MarkObjectDirectoryDirtyulv(database);
    EXPECT_EQ(GetMeshCountulv(database), 1u);
    StringListulv* names = nullptr;
    GetMeshNamesulv(database, &names);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->count, 1u);
    EXPECT_STREQ(names->names[0], "B");
    ReleaseStringListulv(&names);
    // The key-framer directory stays dirty while it is empty.
    EXPECT_EQ(GetObjectMotionCountulv(database), 0u);
    EXPECT_EQ(database->nodesDirty, 1);
    ReleaseDatabaseulv(&database);
    EXPECT_FALSE(IsErrorPendingulv());
}

TEST_F(UlvRecordsTest, KindChecksAndNodeListPrinting)
{
    Databaseulv* project = nullptr;
    InitDatabaseulv(&project);
    CreateDatabaseulv(project, kUlvProjectFile);
    Cameraulv* camera = nullptr;
    InitCameraulv(&camera);
    PutCameraulv(project, camera);
    EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{kUlvErrWrongDatabase});
    ClearErrorsulv();
    ReleaseCameraulv(&camera);
    Lightulv* light = nullptr;
    InitOmnilightulv(&light);
    PutLightulv(project, light); // a project database takes lights
    EXPECT_FALSE(IsErrorPendingulv());
    ReleaseLightulv(&light);
    ReleaseDatabaseulv(&project);

    // A file whose first chunk is no database root loads empty and refuses record operations.
    Databaseulv* other = Load(WriteBytes("other.ulv", Chunk(0x1234, {})));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(IsErrorPendingulv());
    EXPECT_EQ(GetDatabaseTypeulv(other), kUlvNoDatabase);
    Meshulv* mesh = nullptr;
    GetMeshByIndexulv(other, 0, &mesh);
    EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{kUlvErrWrongDatabase});
    ReleaseDatabaseulv(&other);
    ClearErrorsulv();

    NodeListEntryulv* entry = nullptr;
    for (const auto& [id, name, instance, parent] :
         {std::tuple{int16_t(0), "Scene", "", int16_t(-1)}, std::tuple{int16_t(1), "A", "", int16_t(0)},
          std::tuple{int16_t(2), "B", "", int16_t(0)}, std::tuple{int16_t(3), "C", "inst1", int16_t(1)}}) {
        AddNodeEntryulv(&entry);
        entry->id = id;
        entry->name = DuplicateStringulv(name);
        entry->instance = instance[0] ? DuplicateStringulv(instance) : nullptr;
        entry->parent = parent;
    }
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    PrintNodeTreeulv(stream);
    PrintNodeListulv(stream);
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;) text.push_back(char(c));
    std::fclose(stream);
    EXPECT_EQ(text, "Scene\n-A\n--C\n-B\n"
                    "ID:0\tName:Scene\tParent:-1\nID:1\tName:A\tParent:0\nID:2\tName:B\tParent:0\n"
                    "ID:3\tName:C.inst1\tParent:1\n");
    EXPECT_EQ(FindNodeEntryByNameulv("C"), nullptr);
    EXPECT_NE(FindNodeEntryByNameulv("C.inst1"), nullptr);
    ReleaseNodeListulv();
}
