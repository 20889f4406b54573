// The version-6 writer's scene adaptation and its faults mended: properties hidden per version name,
// objects left out, names given for the file, old-style light cones, save flags and names given back
// afterwards; a take without a layer leaves the file whole; a failed write leaves an existing file.
#include "QelWriter6TestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelPath.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNull.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cstring>
#include <filesystem>

using namespace QelWriter7Test;

namespace {

class Writer6Adaptation : public Writer6Fixture {
protected:
    // Writes in ASCII for the version name and checks the scene is the same afterwards.
    FileRecord WriteUnchanged(const char* version)
    {
        const std::string before = SceneSnapshot(scene);
        EXPECT_TRUE(Write6(scene, "out.qel", 0, version)) << version << ": " << status.GetErrorString();
        EXPECT_EQ(SceneSnapshot(scene), before) << version;
        return Read("out.qel");
    }
    static const FileRecord& Property6(const FileRecord& record, const char* name)
    {
        const FileRecord& block = record.Count("Properties60") ? record["Properties60"] : record["Properties70"];
        return block.Find("Property", name, 0);
    }
};

} // namespace

// The older version names hide the value types their readers did not know.
TEST_F(Writer6Adaptation, ValueTypesHiddenPerVersionName)
{
    QelObject* holder = QelObject::Create(manager, "Holder");
    scene->AddMember(holder);
    QelProperty::Create(holder, QelGetStandardDataType(kQelDataTypeByte), "Narrow", "", false).Set<signed char>(3);
    QelProperty::Create(holder, QelGetStandardDataType(kQelDataTypeVector2), "Pair", "", false).Set(QelDouble2(1, 2));
    QelProperty::Create(holder, QelGetStandardDataType(kQelDataTypeCompound), "Group", "", false);
    QelProperty::Create(holder, QelGetStandardDataType(kQelDataTypeNumber), "Plain", "", false).Set(1.5);
    struct Case {
        const char* version;
        bool narrow, pair, group;
    };
    const Case cases[] = {
        {"QEL201000", true, true, true},
        {"QEL200900", false, true, true},
        {"QEL200611", false, false, false},
        {"QEL200900v7", true, true, true},
    };
    const char* type = QelObject::ClassId.GetFileTypeName(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const FileRecord tree = WriteUnchanged(c.version);
        const FileRecord& record = tree["Objects"].Find(type, "Holder", 0);
        ASSERT_FALSE(record.Empty());
        EXPECT_EQ(!Property6(record, "Narrow").Empty(), c.narrow);
        EXPECT_EQ(!Property6(record, "Pair").Empty(), c.pair);
        EXPECT_EQ(!Property6(record, "Group").Empty(), c.group);
        EXPECT_FALSE(Property6(record, "Plain").Empty());
    }
}

// Unnamed attributes, skins and clusters are written under the names version-6 records need and
// have no name again afterwards.
TEST_F(Writer6Adaptation, UnnamedObjectsAreNamedForTheFileOnly)
{
    QelMesh* mesh = QelMesh::Create(manager, "");
    AddNode("Cube", mesh);
    QelNull* loose = QelNull::Create(manager, "");
    scene->AddMember(loose);
    QelSkin* skin = QelSkin::Create(manager, "");
    mesh->AddDeformer(skin);
    QelCluster* cluster = QelCluster::Create(manager, "");
    skin->AddCluster(cluster);
    cluster->SetLink(AddNode("Bone"));
    const FileRecord tree = WriteUnchanged("QEL201000");
    const FileRecord& model = tree["Objects"].Find("Model", "Model::Cube", 0);
    // The attribute takes its node's name, which the name encoding then tells apart from the node's.
    ASSERT_EQ(model["NodeAttributeName"].values.size(), 1u);
    EXPECT_EQ(model["NodeAttributeName"].values[0].rfind("Geometry::Cube", 0), 0u);
    EXPECT_FALSE(tree["Objects"].Find("Deformer", "Deformer::Skin Cube", 0).Empty());
    EXPECT_FALSE(tree["Objects"].Find("Deformer", "SubDeformer::Cluster Bone", 0).Empty());
    EXPECT_FALSE(tree["Objects"].Find("NodeAttribute", "NodeAttribute::NodeAttribute 1", 0).Empty());
    for (const QelObject* object : {static_cast<QelObject*>(mesh), static_cast<QelObject*>(loose),
                                    static_cast<QelObject*>(skin), static_cast<QelObject*>(cluster)})
        EXPECT_STREQ(object->GetName(), "");
}

// Lights: "HotSpot" and "Cone angle" carry the angles in the file and are gone afterwards; the
// angles themselves are hidden for the old version names only.
TEST_F(Writer6Adaptation, LightConesAndAreaLights)
{
    QelLight* light = QelLight::Create(manager, "Spot");
    AddNode("Lamp", light);
    light->InnerAngle.Set(20.0);
    light->OuterAngle.Set(40.0);
    light->LightType.Set(3);
    struct Case {
        const char* version;
        bool angles;
    };
    for (const Case& c : {Case{"QEL201000", false}, Case{"QEL200900v7", true}}) {
        SCOPED_TRACE(c.version);
        const FileRecord model = WriteUnchanged(c.version)["Objects"].Find("Model", "Model::Lamp", 0);
        const FileRecord& hotSpot = Property6(model, "HotSpot");
        ASSERT_FALSE(hotSpot.Empty());
        EXPECT_EQ(hotSpot.values.back(), "20");
        EXPECT_EQ(Property6(model, "Cone angle").values.back(), "40");
        EXPECT_EQ(!Property6(model, "InnerAngle").Empty(), c.angles);
        const FileRecord& type = Property6(model, "LightType");
        if (!type.Empty()) EXPECT_EQ(type.values.back(), "0");
        EXPECT_FALSE(light->FindProperty("HotSpot").IsValid());
        EXPECT_EQ(light->LightType.Get<int>(), 3);
    }
}

// Animation objects are written as takes, not as objects, and keep their flag words; objects with
// the save flag cleared before the write still have it cleared after.
TEST_F(Writer6Adaptation, SaveFlagsComeBackAsTheyWere)
{
    ASSERT_TRUE(scene->CreateAnimStack("Walk"));
    QelAnimStack* stack = scene->FindAnimStack("Walk");
    stack->SetObjectFlags(kQelObjectFlagSavable, false);
    const uint32_t stackFlags = stack->GetAllObjectFlags();
    const uint32_t layerFlags = stack->GetLayer(0)->GetAllObjectFlags();
    const FileRecord tree = WriteUnchanged("QEL201000");
    EXPECT_EQ(tree["Objects"].Count("AnimationStack"), 0);
    EXPECT_EQ(tree["Objects"].Count("AnimationLayer"), 0);
    EXPECT_EQ(stack->GetAllObjectFlags(), stackFlags);
    EXPECT_EQ(stack->GetLayer(0)->GetAllObjectFlags(), layerFlags);
}

TEST_F(Writer6Adaptation, RestoreSceneTellsOldTargets)
{
    struct Case {
        const char* version;
        bool old;
    };
    for (const Case& c : {Case{"QEL200611", true}, Case{"QEL201000", false}, Case{"QEL200900", false}}) {
        QelNativeWriter6 writer(manager, nullptr, 1, 0, &status);
        writer.SetIOSettings(settings);
        writer.SetFileExportVersion(c.version);
        EXPECT_TRUE(writer.PrepareScene(scene));
        EXPECT_EQ(writer.RestoreScene(scene), c.old) << c.version;
    }
}

// A take whose stack has no layer is left out with its blocks closed: the rest of the file (the
// other take, the settings record) is there and reads.
TEST_F(Writer6Adaptation, TakeWithoutLayerLeavesTheFileWhole)
{
    QelNode* node = AddNode("Mover");
    ASSERT_TRUE(scene->CreateAnimStack("Good"));
    QelAnimStack* empty = QelAnimStack::Create(manager, "Empty");
    scene->AddMember(empty);
    QelAnimCurve* curve = node->LclTranslation.GetCurve(scene->FindAnimStack("Good")->GetLayer(0), "Lcl Translation", "X", true);
    ASSERT_NE(curve, nullptr);
    curve->KeyAdd(QelTime(0), QelAnimCurveKey(QelTime(0), 1.0f));
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Write6(scene, "takes.qel", mode)) << status.GetErrorString();
        const FileRecord tree = Read("takes.qel");
        ASSERT_EQ(tree["Takes"].Count("Take"), 1);
        EXPECT_EQ(tree["Takes"]["Take"].values[0], "Good");
        EXPECT_FALSE(tree["Version5"].Empty());
        EXPECT_NE(Import("takes.qel"), nullptr);
    }
}

// A write that fails leaves the file that was there as it was, and no temporary file beside it.
TEST_F(Writer6Adaptation, FailedWriteLeavesTheExistingFile)
{
    AddNode("Cube");
    QelPutFile(Path("kept.qel"), "earlier contents");
    QelNativeWriter6 writer(manager, nullptr, 1, 0, &status);
    writer.SetIOSettings(settings);
    ASSERT_TRUE(writer.CreateOutputFile(Path("kept.qel").c_str()));
    status.SetCode(kQelStatusFailure, "earlier failure");
    EXPECT_FALSE(writer.Write(scene));
    EXPECT_STREQ(status.GetErrorString(), "Out of disk space");
    writer.CloseOutputFile();
    EXPECT_EQ(QelGetFile(Path("kept.qel")), "earlier contents");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// The older version names keep a material's channel textures in texture elements: the file holds
// the element with the texture connected to the model and no texture on the material channel,
// written from a copy so the caller's scene is as it was; reading gives the material its texture
// back. The newer names keep the channel connection and write no element.
TEST_F(Writer6Adaptation, OldVersionNamesWriteMaterialTexturesAsElements)
{
    QelMesh* mesh = QelMesh::Create(manager, "Box");
    mesh->InitControlPoints(3);
    mesh->BeginPolygon();
    for (int v : {0, 1, 2}) mesh->AddPolygon(v);
    mesh->EndPolygon();
    mesh->InitMaterialIndices(5);
    QelNode* node = AddNode("Holder", mesh);
    auto* material = QelSurfacePhong::Create(manager, "Wood");
    scene->AddMember(material);
    node->AddMaterial(material);
    QelFileTexture* texture = QelFileTexture::Create(manager, "Grain");
    scene->AddMember(texture);
    ASSERT_TRUE(material->DiffuseColor.ConnectSourceObject(texture));

    struct Case {
        const char* version;
        bool elements;
    };
    for (const Case& c : {Case{"QEL200611", true}, Case{"QEL201000", true}, Case{"QEL200900v7", false}}) {
        const FileRecord tree = WriteUnchanged(c.version);
        const FileRecord& model = tree["Objects"].Find("Model", "Model::Holder", 0);
        ASSERT_EQ(model.Count("LayerElementTexture"), c.elements ? 1 : 0) << c.version;
        if (c.elements) {
            EXPECT_EQ(model["LayerElementTexture"]["TextureId"].values, std::vector<std::string>{"0"}) << c.version;
            EXPECT_EQ(model["LayerElementTexture"]["MappingInformationType"].values, std::vector<std::string>{"AllSame"});
        }
        bool toModel = false, toChannel = false;
        for (const FileRecord& r : tree["Connections"].fields.at("Connect")) {
            toModel = toModel || r.values == std::vector<std::string>{"OO", "Texture::Grain", "Model::Holder"};
            toChannel = toChannel || r.values == std::vector<std::string>{"OP", "Texture::Grain", "Material::Wood", "DiffuseColor"};
        }
        EXPECT_EQ(toModel, c.elements) << c.version;
        EXPECT_EQ(toChannel, !c.elements) << c.version;

        QelScene* read = Import("out.qel");
        ASSERT_NE(read, nullptr) << c.version;
        QelObject* backTexture = nullptr;
        for (int i = 0; i < read->GetNodeCount(); ++i) {
            QelNode* back = read->GetNode(i);
            if (std::strcmp(back->GetName(), "Holder") != 0 || back->GetMaterialCount() != 1) continue;
            backTexture = back->GetMaterial(0)->FindProperty("DiffuseColor").GetSourceObject(QelTexture::ClassId, 0);
        }
        ASSERT_NE(backTexture, nullptr) << c.version;
        EXPECT_STREQ(backTexture->GetName(), "Grain");
        read->Destroy();
    }
}
