// The version-5 reader: small version-5 files written in the test through the file object, in
// binary or ASCII (the fixture's parameter), in the legacy layout (top-level "Model" records) and
// the 5.8 layout ("Definitions", "Objects", "Connections"), imported through the importer.
#include "QelReader6TestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeReader5.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

using namespace Reader6;


TEST(Reader5Layout, LayoutFollowsTheVersion)
{
    struct Row {
        int major, minor, revision;
        bool definitions;
        bool legacy;
    };
    const Row rows[] = {
        {4, 9, 0, true, true},   {5, 0, 0, false, true},  {5, 7, 99, true, true}, {5, 8, 0, false, true},
        {5, 8, 0, true, false},  {5, 8, 1, false, false}, {5, 9, 0, false, false}, {6, 0, 0, false, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QelNativeReader5::IsLegacyLayout(row.major, row.minor, row.revision, row.definitions), row.legacy)
            << row.major << "." << row.minor << "." << row.revision << " definitions " << row.definitions;
}

TEST_P(Reader5Test, LegacyModelsAreLinkedByTheNamesTheyGive)
{
    Write5(5800, [&](QelNativeFile& f) {
        Model(f, "Arm", [&] {
            Entry(f, "LookAtModel", "Model::Target");
            Entry(f, "UpVectorModel", "Model::Up");
            Entry(f, "Children", "Model::Hand", "", "Model::Target");
        });
        Model(f, "Hand");
        Model(f, "Target");
        Model(f, "Up", [&] { Entry(f, "Children", "Model::Hand"); });
        Model(f, "Hand"); // repeated: skipped
        Model(f, "Loop", [&] { Entry(f, "Children", "Model::Loop", "Model::Missing"); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* root = scene->GetRootNode();
    QelNode* arm = scene->FindNodeByName("Arm");
    QelNode* hand = scene->FindNodeByName("Hand");
    QelNode* target = scene->FindNodeByName("Target");
    QelNode* up = scene->FindNodeByName("Up");
    ASSERT_TRUE(arm && hand && target && up);
    EXPECT_EQ(arm->GetParent(), root);
    // "Up" sorts after "Arm": the later parent keeps the child; the name after the empty one is not read.
    EXPECT_EQ(hand->GetParent(), up);
    EXPECT_EQ(target->GetParent(), root);
    EXPECT_EQ(arm->GetTarget(), target);
    EXPECT_EQ(arm->GetTargetUp(), up);
    EXPECT_EQ(CountMembers<QelNode>(), 6) << "root and five models: the repeated record makes none";
    EXPECT_EQ(scene->FindNodeByName("Loop")->GetParent(), root);
}

TEST_P(Reader5Test, LayoutDecidesWhatIsRead)
{
    struct Row {
        int version;
        bool definitions;
        const char* expected; // the node made, or null
    };
    const Row rows[] = {
        {4000, false, "Top"},    {5700, false, "Top"}, {5800, false, "Top"},
        {5800, true, "Listed"},  {5801, false, nullptr}, {5801, true, "Listed"},
    };
    for (const Row& row : rows) {
        Write5(row.version, [&](QelNativeFile& f) {
            if (row.definitions) Definitions(f, {"Model"});
            Model(f, "Top");
            Field(f, "Objects", [&] { Object(f, "Model", "Listed", "Null"); });
        });
        scene->Clear();
        ASSERT_TRUE(Import()) << row.version << ": " << status.GetErrorString();
        const bool top = scene->FindNodeByName("Top") != nullptr;
        const bool listed = scene->FindNodeByName("Listed") != nullptr;
        EXPECT_EQ(top, row.expected && std::string(row.expected) == "Top") << row.version;
        EXPECT_EQ(listed, row.expected && std::string(row.expected) == "Listed") << row.version;
    }
}

TEST_P(Reader5Test, PropertiesAndUserPropertiesOfLegacyModels)
{
    Write5(5800, [&](QelNativeFile& f) {
        Model(f, "Set", [&] {
            Field(f, "Properties", [&] {
                Entry(f, "Version", 100);
                Entry(f, "RotationOrder", 3);
                Entry(f, "Lcl Translation", 1.0, 2.0, 3.0); // animatable: from channels only
            });
            Field(f, "UserProperty", [&] {
                Entry(f, "Name", "Weight");
                Entry(f, "Type", "Number");
                Entry(f, "Value", 2.5);
                Entry(f, "Min", 0.0);
            });
            Field(f, "UserProperty", [&] {
                Entry(f, "Name", "Tint");
                Entry(f, "Type", "ColorAndAlpha");
                Entry(f, "Value", 1.0, 0.0, 0.0);
            });
            Field(f, "UserProperty", [&] {
                Entry(f, "Name", "Aim");
                Entry(f, "Type", "Vector");
                Entry(f, "Value", 4.0, 5.0, 6.0);
            });
        });
        Model(f, "Old", [&] {
            Field(f, "Properties", [&] {
                Entry(f, "Version", 99);
                Entry(f, "RotationOrder", 3);
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* set = scene->FindNodeByName("Set");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->RotationOrder.Get<int>(), 3);
    EXPECT_EQ(set->LclTranslation.Get<QelDouble3>(), QelDouble3(0, 0, 0));
    const QelProperty weight = set->FindProperty("Weight (Number)");
    ASSERT_TRUE(weight.IsValid());
    EXPECT_DOUBLE_EQ(weight.Get<double>(), 2.5);
    EXPECT_TRUE(weight.GetFlag(kQelPropertyFlagUserDefined));
    EXPECT_DOUBLE_EQ(weight.GetMinLimit(), 0.0);
    const QelProperty tint = set->FindProperty("Tint (ColorAndAlpha)");
    ASSERT_TRUE(tint.IsValid());
    EXPECT_EQ(tint.Get<QelDouble4>(), QelDouble4(1, 0, 0, 1));
    const QelProperty aim = set->FindProperty("Aim");
    ASSERT_TRUE(aim.IsValid()) << "a vector keeps its name";
    EXPECT_EQ(aim.Get<QelDouble3>(), QelDouble3(4, 5, 6));
    EXPECT_EQ(scene->FindNodeByName("Old")->RotationOrder.Get<int>(), 0) << "a block below version 100 sets nothing";
}

TEST_P(Reader5Test, ObjectsAndConnectionsOfThe58Layout)
{
    Write5(5801, [&](QelNativeFile& f) {
        Definitions(f, {"Model", "Texture", "Model", "Material"});
        Field(f, "Objects", [&] {
            Object(f, "Model", "Parent", "Null", [&] {
                // Ignored in this layout.
                Field(f, "Properties", [&] {
                    Entry(f, "Version", 100);
                    Entry(f, "RotationOrder", 3);
                });
            });
            Object(f, "Model", "Child", "Null");
            Object(f, "Texture", "Wood1", "");
            Object(f, "Texture", "Wood2", "");
            Object(f, "Material", "Paint", "");
            Object(f, "Deformer", "Blend", "BlendShape");
            Object(f, "Video", "Unlisted", "");
        });
        Field(f, "Connections", [&] {
            Connect(f, "OO", "Model::Parent", "Model::Scene");
            Connect(f, "OO", "Model::Child", "Model::Parent");
            Connect(f, "OO", "Model::Child", "Model::Parent");
            Connect(f, "OO", "Model::Ghost", "Model::Parent");
            Connect(f, "OP", "Texture::Wood2", "Material::Paint", "DiffuseColor");
            Connect(f, "OP", "Texture::Wood1", "Material::Paint", "NoSuchProperty");
            Connect(f, "XX", "Model::Child", "Model::Scene");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* parent = scene->FindNodeByName("Parent");
    QelNode* child = scene->FindNodeByName("Child");
    ASSERT_TRUE(parent && child);
    EXPECT_EQ(parent->GetParent(), scene->GetRootNode());
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(parent->GetChildCount(), 1);
    EXPECT_EQ(parent->RotationOrder.Get<int>(), 0);
    EXPECT_EQ(Member("Unlisted"), nullptr) << "a type the definitions do not list";
    EXPECT_EQ(Member("Blend"), nullptr);
    // The two textures are equal but for their names: one stays, and the connection that named the
    // removed one reaches the kept one.
    EXPECT_EQ(CountMembers<QelFileTexture>(), 1);
    QelSurfaceMaterial* paint = Member<QelSurfaceMaterial>("Paint");
    ASSERT_NE(paint, nullptr);
    const QelProperty diffuse = paint->FindProperty("DiffuseColor");
    ASSERT_EQ(diffuse.GetSourceObjectCount(), 1);
    EXPECT_EQ(diffuse.GetSourceObject(0), FirstMember<QelFileTexture>());
}

TEST_P(Reader5Test, WrongPasswordLeavesTheSceneEmpty)
{
    if (!Binary()) GTEST_SKIP() << "passwords protect binary files only";
    Write5(5800, [&](QelNativeFile& f) { Model(f, "Secret"); }, "open");
    settings->SetStringProp("Import|AdvOptGrp|FileFormat|Qel|Password", QelString("shut"));
    EXPECT_FALSE(Import());
    EXPECT_EQ(status.GetCode(), kQelStatusPasswordError);
    EXPECT_EQ(scene->FindNodeByName("Secret"), nullptr);
    settings->SetStringProp("Import|AdvOptGrp|FileFormat|Qel|Password", QelString("open"));
    EXPECT_TRUE(Import()) << status.GetErrorString();
    EXPECT_NE(scene->FindNodeByName("Secret"), nullptr);
}

TEST_P(Reader5Test, ReadOptionsFromTheMainSection)
{
    Write5(5800, [&](QelNativeFile& f) {
        Model(f, "~qelexport~");
        Model(f, "Two");
        Entry(f, "CHARACTER", "A");
        Field(f, "Constraints", [&] {
            Field(f, "Group", [&] {
                Entry(f, "Constraint", "c1");
                Entry(f, "Constraint", "c2");
            });
        });
        Field(f, "Takes", [&] {
            Entry(f, "Current", "Missing");
            Field(f, "Take", [&] {
                Entry(f, "Comments", "first");
                Entry(f, "LocalTime", int64_t(0), int64_t(100));
            }, "Walk");
            Field(f, "Take", [&] {}, "Run");
        });
    });
    QelStatus readerStatus;
    QelNativeReader5* reader = QelNew<QelNativeReader5>(manager, nullptr, 0, &readerStatus);
    reader->SetIOSettings(settings);
    ASSERT_TRUE(reader->OpenFile(path.c_str())) << readerStatus.GetErrorString();
    ASSERT_TRUE(reader->GetReadOptions(true));
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|FileFormat|Qel|Model_Count", 0), 2);
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|FileFormat|Qel|Character_Count", 0), 1);
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|FileFormat|Qel|Constraint_Count", 0), 2);
    EXPECT_TRUE(settings->GetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Template", false));
    EXPECT_EQ(settings->GetStringProp("Import|AdvOptGrp|FileFormat|Qel|Current_Take_Name", QelString()), "Walk");
    QelArray<QelTakeInfo*>* takes = reader->GetTakeInfo();
    ASSERT_NE(takes, nullptr);
    ASSERT_EQ(takes->GetCount(), 2);
    EXPECT_EQ((*takes)[0]->mDescription, "first");
    EXPECT_EQ((*takes)[1]->mName, "Run");
    int mode = 7;
    EXPECT_FALSE(reader->GetTimeMode(mode));
    EXPECT_EQ(mode, 0);
    reader->CloseFile();
    QelDelete(reader);
}

TEST_P(Reader5Test, TakesGiveValuesAndCurvesOnTheirLayer)
{
    const QelTime second(QelTime::kTicksPerSecond);
    ZFCurveNode* t = ZFCurveNode::CreateForType(kZFTypeLclTranslation, "Lcl Translation");
    t->CreateCurves();
    t->Get(0)->GetCurve()->AppendKey(second * 2, 0.0f);
    t->Get(0)->GetCurve()->AppendKey(second * 3, 10.0f);
    t->Get(1)->GetCurve()->SetDefaultValue(4.0f);
    Write5(5800, [&](QelNativeFile& f) {
        Model(f, "Ball");
        Field(f, "Takes", [&] {
            Entry(f, "Current", "Roll");
            for (const char* name : {"Roll", "Walk"}) {
                Field(f, "Take", [&] {
                    Entry(f, "LocalTime", int64_t(0), int64_t(100));
                    Field(f, "Model", [&] {
                        t->WriteRecord(&f, false, false, true, "Channel", true, ZFCurve::kKeyFormatAutoValues);
                    }, "Model::Ball");
                    Field(f, "Model", [&] {}, "Model::Nobody");
                }, name);
            }
        });
    });
    ZFCurveNode::Destroy(t);
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelAnimStack* roll = scene->FindAnimStack("Roll");
    ASSERT_NE(roll, nullptr);
    ASSERT_NE(roll->GetLayer(0), nullptr);
    EXPECT_STREQ(roll->GetLayer(0)->GetName(), "Layer0");
    QelNode* ball = scene->FindNodeByName("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->LclTranslation.Get<QelDouble3>()[1], 4.0);
    QelAnimCurveNode* node = ball->LclTranslation.GetCurveNode(roll->GetLayer(0), false);
    ASSERT_NE(node, nullptr);
    QelAnimCurve* x = node->GetCurve(0);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->KeyGetCount(), 2);
    // Offset type 1 with offset 0: the keys stay where they are.
    EXPECT_EQ(x->KeyGetTime(0), second * 2);
    EXPECT_NE(scene->GetTakeInfo("Roll"), nullptr);
    EXPECT_NE(scene->FindAnimStack("Walk"), nullptr);
    EXPECT_EQ(scene->FindProperty("ActiveAnimStackName").Get<QelString>(), "Roll");
}

using Reader5Collapse = Reader6Fixture;

TEST_F(Reader5Collapse, DuplicatesLeaveTheSceneAndTheLayersNameTheKeptOnes)
{
    auto texture = [&](const char* name, const char* file) {
        QelFileTexture* t = QelFileTexture::Create(manager, name);
        t->SetFileName(file);
        scene->GetRootProperty().ConnectSourceObject(t);
        return t;
    };
    QelFileTexture* a = texture("Wood1", "wood.png");
    QelFileTexture* copy = texture("Wood2", "wood.png");
    QelFileTexture* other = texture("Wood3", "oak.png");
    QelSurfacePhong* paint = QelSurfacePhong::Create(manager, "Paint1");
    QelSurfacePhong* same = QelSurfacePhong::Create(manager, "Paint2");
    QelSurfacePhong* red = QelSurfacePhong::Create(manager, "Paint3");
    red->DiffuseColor.Set(QelDouble3(1, 0, 0));
    for (QelObject* m : {static_cast<QelObject*>(paint), static_cast<QelObject*>(same), static_cast<QelObject*>(red)})
        scene->GetRootProperty().ConnectSourceObject(m);
    QelMesh* mesh = QelMesh::CreateInContainer(scene, "Mesh");
    mesh->CreateLayer();
    QelLayerElementTexture* textures = QelLayerElementTexture::Create(mesh, "");
    mesh->GetLayer(0)->SetTextures(14, textures);
    for (QelFileTexture* t : {a, copy, other}) textures->GetDirectArray()->Add<void*>(t);
    QelLayerElementMaterial* materials = QelLayerElementMaterial::Create(mesh, "");
    mesh->GetLayer(0)->SetMaterials(materials);
    for (QelSurfacePhong* m : {paint, same, red}) materials->GetDirectArray()->Add<void*>(m);

    QelStatus readerStatus;
    QelNativeReader5 reader(manager, nullptr, 0, &readerStatus);
    reader.RegisterObject("Texture::Wood2", copy);
    reader.CollapseDuplicates(scene);
    EXPECT_EQ(scene->GetTextureCount(), 2);
    EXPECT_EQ(scene->GetMaterialCount(), 2);
    QelLayerElementArray* t = textures->GetDirectArray();
    ASSERT_EQ(t->GetCount(), 3);
    EXPECT_EQ(t->GetAt<void*>(0), a);
    EXPECT_EQ(t->GetAt<void*>(1), a);
    EXPECT_EQ(t->GetAt<void*>(2), other);
    QelLayerElementArray* m = materials->GetDirectArray();
    ASSERT_EQ(m->GetCount(), 3);
    EXPECT_EQ(m->GetAt<void*>(1), paint);
    EXPECT_EQ(m->GetAt<void*>(2), red);
    // The removed texture's name now names the kept one.
    EXPECT_EQ(reader.FindObject("Texture::Wood2"), a);
}

TEST_P(Reader5Test, ModelVisibilityAndAttributeWords)
{
    struct Row {
        const char* hidden; // null: no field
        const char* type;   // null: no field
        bool visible;
        std::optional<QelAttributeType> attribute;
    };
    const Row rows[] = {
        {"True", nullptr, false, QelAttributeType::Mesh}, {"TRUE", "Null", false, QelAttributeType::Null},
        {"true", "Camera", false, QelAttributeType::Camera}, {"yes", "Light", true, QelAttributeType::Light},
        {nullptr, "LimbNode", true, QelAttributeType::Skeleton}, {nullptr, "Mesh", true, std::nullopt},
        {nullptr, "CameraSwitcher", true, QelAttributeType::CameraSwitcher},
        {nullptr, "IKEffector", true, QelAttributeType::Marker}, {nullptr, "LodGroup", true, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.hidden ? row.hidden : "-") << " " << (row.type ? row.type : "-"));
        Write5(5800, [&](QelNativeFile& f) {
            Model(f, "Thing", [&] {
                if (row.hidden) Entry(f, "Hidden", row.hidden);
                if (row.type) Entry(f, "Type", row.type);
                f.WriteCharField("Shading", 'T');
                Entry(f, "Culling", "CullingOnCW");
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelNode* node = scene->FindNodeByName("Thing");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetVisibility(), row.visible);
        EXPECT_EQ(node->Show.Get<bool>(), row.visible);
        EXPECT_EQ(node->GetShadingMode(), 4);
        EXPECT_EQ(node->GetCullingMode(), 2);
        QelNodeAttribute* attribute = node->GetNodeAttribute();
        if (!row.attribute) {
            EXPECT_EQ(attribute, nullptr);
            continue;
        }
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->GetAttributeType(), *row.attribute);
    }
}

TEST_P(Reader5Test, LegacyLimitsAndPivotsByOption)
{
    for (const bool pivots : {true, false}) {
        SCOPED_TRACE(pivots ? "pivots read" : "pivots off");
        settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Pivot", pivots);
        Write5(5800, [&](QelNativeFile& f) {
            Model(f, "Joint", [&] {
                Entry(f, "Type", "Null");
                Field(f, "Limits", [&] {
                    Entry(f, "RAuto", 0);
                    Entry(f, "RXDefault", 10.0);
                    Entry(f, "RYDefault", 20.0);
                });
                Field(f, "Pivots", [&] {
                    Entry(f, "Version", 1);
                    Field(f, "Package", [&] {
                        Entry(f, "PivotEnabled", 1);
                        Entry(f, "TranslationOffset", 1.0, 2.0, 3.0);
                        Entry(f, "PreRotation", 90.0, 0.0, 0.0);
                    });
                });
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelNode* node = scene->FindNodeByName("Joint");
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->GetRotationSpaceForLimitOnly(0)) << "a rotation limit that is not automatic";
        // The limits' default rotation is the pre-rotation, which the pivots (when read) replace.
        EXPECT_DOUBLE_EQ(node->GetPreRotation(0).x, pivots ? 90.0 : 10.0);
        EXPECT_DOUBLE_EQ(node->GetRotationOffset(0).z, pivots ? 3.0 : 0.0);
        EXPECT_DOUBLE_EQ(node->LclTranslation.Get<QelDouble3>()[2], 0.0) << "the offset is no translation";
    }
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Pivot", true);
}

TEST_P(Reader5Test, LegacyCameraFieldsByRecordVersion)
{
    struct Row {
        int version;
        std::function<void(QelNativeFile&)> fields;
        std::function<void(const QelCamera&)> check;
    };
    const Row rows[] = {
        {100, [](QelNativeFile& f) { Entry(f, "AspectW", 640); Entry(f, "AspectH", 480); Entry(f, "AspectType", 2); },
         [](const QelCamera& c) {
             EXPECT_DOUBLE_EQ(c.GetAspectWidth(), 640.0);
             EXPECT_DOUBLE_EQ(c.GetAspectHeight(), 480.0);
         }},
        {117, [](QelNativeFile& f) { Entry(f, "AspectW", 320.5); Entry(f, "AspectH", 200.25); Entry(f, "AspectType", 2); },
         [](const QelCamera& c) { EXPECT_DOUBLE_EQ(c.GetAspectWidth(), 320.5); }},
        {150, [](QelNativeFile& f) { Entry(f, "BackgroundTexture", "back.png"); Entry(f, "VideoClipTexture", "clip.avi"); },
         [](const QelCamera& c) { EXPECT_STREQ(c.GetBackgroundFileName(), "clip.avi"); }},
        {209, [](QelNativeFile& f) { Entry(f, "Aperture", 40.0); },
         [](const QelCamera& c) {
             EXPECT_DOUBLE_EQ(c.FindProperty("FieldOfView").Get<double>(), 40.0);
             EXPECT_DOUBLE_EQ(c.FindProperty("FocalLength").Get<double>(), QelCamera::Create(c.GetManager(), "")->FindProperty("FocalLength").Get<double>());
         }},
        {210, [](QelNativeFile&) {},
         [](const QelCamera& c) {
             EXPECT_DOUBLE_EQ(c.FindProperty("FocalLength").Get<double>(), 35.0);
             EXPECT_EQ(c.GetApertureFormat(), 4) << "no aperture format is 35mm TV projection";
             EXPECT_FALSE(c.FindProperty("BackPlateFitImage").Get<bool>());
             EXPECT_TRUE(c.FindProperty("BackPlateCenter").Get<bool>());
             EXPECT_TRUE(c.FindProperty("BackPlateKeepRatio").Get<bool>());
             EXPECT_FALSE(c.FindProperty("BackPlateCrop").Get<bool>());
             EXPECT_DOUBLE_EQ(c.FindProperty("AudioColor").Get<QelDouble3>()[1], 1.0);
             EXPECT_DOUBLE_EQ(c.FindProperty("FrameColor").Get<QelDouble3>()[0], 0.3);
         }},
        {220, [](QelNativeFile& f) {
             Entry(f, "ApertureFormat", "Imax size");
             Entry(f, "Media", "Clip::Sky");
             Field(f, "CameraAndLens", [&] {
                 Entry(f, "DepthOfField", 1, 2, 3.5, 120.0);
                 Entry(f, "UseOverSamplingTime", 0);
             });
         },
         [](const QelCamera& c) {
             EXPECT_EQ(c.GetApertureFormat(), 0);
             EXPECT_STREQ(c.GetBackgroundMediaName(), "Clip::Sky");
             EXPECT_TRUE(c.FindProperty("UseDepthOfField").Get<bool>());
             EXPECT_DOUBLE_EQ(c.FindProperty("FocusDistance").Get<double>(), 120.0);
             EXPECT_TRUE(c.FindProperty("UseRealTimeDOFAndAA").Get<bool>());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        Write5(5800, [&](QelNativeFile& f) {
            Model(f, "Eye", [&] {
                Entry(f, "Type", "Camera");
                Entry(f, "Version", row.version);
                row.fields(f);
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelNode* node = scene->FindNodeByName("Eye");
        ASSERT_NE(node, nullptr);
        QelCamera* camera = node->GetCamera();
        ASSERT_NE(camera, nullptr);
        row.check(*camera);
    }
}

TEST_P(Reader5Test, LegacyMeshFields)
{
    struct Row {
        const char* what;
        std::function<void(QelNativeFile&)> fields;
        std::function<void(QelMesh&)> check;
    };
    auto values = [](QelNativeFile& f, const char* name, std::initializer_list<double> numbers) {
        f.BeginWriteField(name);
        for (double n : numbers) f.WriteDouble(n);
        f.EndWriteField();
    };
    const Row rows[] = {
        {"colours too few for the polygon vertices",
         [&](QelNativeFile& f) {
             Field(f, "VertexColorInfo", [&] {
                 Entry(f, "MappingInformationType", "ByPolygonVertex");
                 values(f, "Colors", {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1});
             });
         },
         [this](QelMesh& mesh) {
             // The emptied element covers no polygon vertex: it leaves the mesh, and that is reported.
             ASSERT_NE(mesh.GetLayer(0), nullptr);
             EXPECT_EQ(mesh.GetLayer(0)->GetVertexColors(), nullptr);
             EXPECT_NE(status.GetCode(), 0);
         }},
        {"colours per control point",
         [&](QelNativeFile& f) {
             Field(f, "VertexColorInfo", [&] {
                 Entry(f, "MappingInformationType", "ByVertice");
                 values(f, "Colors", {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1});
             });
         },
         [](QelMesh& mesh) {
             const QelLayerElementVertexColor* colors = mesh.GetLayer(0)->GetVertexColors();
             ASSERT_NE(colors, nullptr);
             EXPECT_EQ(colors->GetDirectArray()->GetCount(), 4);
             EXPECT_EQ(colors->GetMappingMode(), QelMappingMode::ByControlPoint);
         }},
        {"normals per control point and groups per polygon",
         [&](QelNativeFile& f) {
             values(f, "Normals", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
             f.BeginWriteField("PolygonGroup");
             f.WriteInt(3);
             f.WriteInt(4);
             f.EndWriteField();
         },
         [](QelMesh& mesh) {
             const QelLayerElementNormal* normals = mesh.GetLayer(0)->GetNormals();
             ASSERT_NE(normals, nullptr);
             EXPECT_EQ(normals->GetMappingMode(), QelMappingMode::ByControlPoint);
             EXPECT_DOUBLE_EQ(normals->GetDirectArray()->GetAt<QelVector4>(3).z, 1.0);
             const QelLayerElementPolygonGroup* groups = mesh.GetLayer(0)->GetPolygonGroups();
             ASSERT_NE(groups, nullptr);
             EXPECT_EQ(groups->GetIndexArray()->GetAt<int>(1), 4);
         }},
        {"materials by polygon without the node's materials",
         [&](QelNativeFile& f) {
             Entry(f, "MaterialAssignation", "ByPolygon");
             f.BeginWriteField("Materials");
             f.WriteInt(0);
             f.WriteInt(0);
             f.EndWriteField();
         },
         [](QelMesh& mesh) {
             EXPECT_TRUE(mesh.GetLayer(0) == nullptr || mesh.GetLayer(0)->GetMaterials() == nullptr);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Write5(5800, [&](QelNativeFile& f) {
            Model(f, "Box", [&] {
                values(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
                f.BeginWriteField("PolygonVertexIndex");
                for (int v : {0, 1, -3, 2, 3, -1}) f.WriteInt(v);
                f.EndWriteField();
                row.fields(f);
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelNode* node = scene->FindNodeByName("Box");
        ASSERT_NE(node, nullptr);
        QelMesh* mesh = node->GetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetPolygonCount(), 2);
        row.check(*mesh);
    }
}

TEST_P(Reader5Test, LayeredMeshOfTheNewerLayout)
{
    Write5(5800, [&](QelNativeFile& f) {
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] {
            Object(f, "Model", "Box", "", [&] {
                f.BeginWriteField("Vertices");
                for (double v : {0, 0, 0, 1, 0, 0, 1, 1, 0}) f.WriteDouble(v);
                f.EndWriteField();
                f.BeginWriteField("PolygonVertexIndex");
                for (int v : {0, 1, -3}) f.WriteInt(v);
                f.EndWriteField();
                Field(f, "LayerElementNormal", [&] {
                    Entry(f, "MappingInformationType", "ByEdge");
                    Entry(f, "ReferenceInformationType", "IndexToDirect");
                    f.BeginWriteField("Normals");
                    for (double v : {0, 0, 1}) f.WriteDouble(v);
                    f.EndWriteField();
                    Entry(f, "NormalsIndex", 5); // version 5 reads no normal indices
                }, 0);
                Field(f, "LayerElementTangent", [&] { Entry(f, "MappingInformationType", "AllSame"); }, 0);
                Field(f, "Layer", [&] {
                    Field(f, "LayerElement", [&] {
                        Entry(f, "Type", "LayerElementNormal");
                        Entry(f, "TypedIndex", 0);
                    });
                    Field(f, "LayerElement", [&] {
                        Entry(f, "Type", "LayerElementTangent");
                        Entry(f, "TypedIndex", 0);
                    });
                }, 0);
            });
        });
        Field(f, "Connections", [&] { Connect(f, "OO", "Model::Box", "Model::Scene"); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* node = scene->FindNodeByName("Box");
    ASSERT_NE(node, nullptr);
    QelMesh* mesh = node->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->GetLayer(0), nullptr);
    const QelLayerElementNormal* normals = mesh->GetLayer(0)->GetNormals();
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetMappingMode(), QelMappingMode::None) << "version 5 knows no mapping by edge";
    EXPECT_EQ(normals->GetIndexArray()->GetCount(), 0);
    EXPECT_EQ(mesh->GetLayer(0)->GetTangents(), nullptr) << "tangents are no kind of version 5";
}

TEST_P(Reader5Test, GobosGoToTheLightsThatNameThem)
{
    Write5(5800, [&](QelNativeFile& f) {
        for (const char* name : {"Spot", "Flood"}) Model(f, name, [&] { Entry(f, "Type", "Light"); });
        Field(f, "GoboManager", [&] {
            Field(f, "Gobo", [&] {
                Entry(f, "GoboName", "Gobo::Leaves");
                Entry(f, "GoboPath", "gobos/leaves.png");
                Entry(f, "DrawComponent", 1, 0, 1);
            });
            Field(f, "Gobo", [&] {
                Entry(f, "GoboName", "Bars");
                Entry(f, "GoboPath", "gobos/bars.png");
            });
            Entry(f, "LightGobo", "Model::Spot", "Gobo::Leaves");
            Entry(f, "LightGobo", "Model::Flood", "Gobo::Missing");
            Entry(f, "LightGobo", "Model::Nobody", "Bars");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelLight* spot = scene->FindNodeByName("Spot")->GetLight();
    QelLight* flood = scene->FindNodeByName("Flood")->GetLight();
    ASSERT_TRUE(spot && flood);
    EXPECT_EQ(spot->FileName.GetString(), "gobos/leaves.png");
    EXPECT_TRUE(spot->DrawGroundProjection.Get<bool>());
    EXPECT_FALSE(spot->DrawVolumetricLight.Get<bool>());
    EXPECT_TRUE(spot->DrawFrontFacingVolumetricLight.Get<bool>());
    EXPECT_TRUE(flood->FileName.GetString().IsEmpty()) << "a gobo that was not defined changes nothing";

    // Without the option the block is not read.
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Gobo", false);
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_TRUE(scene->FindNodeByName("Spot")->GetLight()->FileName.GetString().IsEmpty());
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Gobo", true);
}

TEST_P(Reader5Test, LegacyMaterialAndTextureLists)
{
    Write5(5800, [&](QelNativeFile& f) {
        Model(f, "Box", [&] {
            f.BeginWriteField("Vertices");
            for (double v : {0, 0, 0, 1, 0, 0, 1, 1, 0}) f.WriteDouble(v);
            f.EndWriteField();
            f.BeginWriteField("PolygonVertexIndex");
            for (int v : {0, 1, -3}) f.WriteInt(v);
            f.EndWriteField();
            Field(f, "Material", [&] {
                Entry(f, "ShadingModel", "Phong");
                Entry(f, "Diffuse", 0.5, 0.25, 0.125);
                Entry(f, "Shininess", 25.6);
                Entry(f, "Alpha", 0.25);
            }, "Material::Paint");
            Field(f, "Texture", [&] {
                Entry(f, "Media", "Video::Clip");
                Entry(f, "Translation", 1.0, 2.0);
                Entry(f, "TextureAlpha", 1.7);
                Entry(f, "Texture_Mapping_Type", "Box");
                Entry(f, "Texture_Planar_Mapping_Normal", "Y");
                Entry(f, "ModelUVTranslation", 0.25, 0.75);
                Entry(f, "Cropping", 1, 2, 3, 4);
            }, "Texture::Wood");
            Entry(f, "MaterialAssignation", "AllSame");
            Entry(f, "Materials", 0);
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelSurfacePhong* paint = QelCast<QelSurfacePhong>(Member("Paint"));
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->ShadingModel.GetString(), "phong");
    EXPECT_DOUBLE_EQ(paint->DiffuseColor.Get<QelDouble3>()[1], 0.25);
    EXPECT_DOUBLE_EQ(paint->DiffuseFactor.Get<double>(), 1.0);
    EXPECT_NEAR(paint->TransparencyFactor.Get<double>(), 0.75, 1e-12);
    // The section of a 5.8 file is no older than 3000: the exponent is taken as written.
    EXPECT_DOUBLE_EQ(paint->ShininessExponent.Get<double>(), 25.6);
    QelFileTexture* wood = QelCast<QelFileTexture>(Member("Wood"));
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->GetMediaName(), "Clip");
    EXPECT_DOUBLE_EQ(wood->FindProperty("Translation").Get<QelDouble3>()[1], 2.0);
    EXPECT_DOUBLE_EQ(wood->GetDefaultAlpha(), 1.0);
    EXPECT_EQ(wood->GetMappingType(), 4);
    EXPECT_EQ(wood->GetPlanarMappingNormal(), 1);
    EXPECT_DOUBLE_EQ(wood->GetUVTranslation().x, 0.75);
    EXPECT_EQ(wood->GetCroppingFirst(), 4);
}

TEST_P(Reader5Test, VideoObjectFields)
{
    Write5(5800, [&](QelNativeFile& f) {
        Definitions(f, {"Video"});
        Field(f, "Objects", [&] {
            Object(f, "Video", "Clip", "Clip", [&] {
                Entry(f, "UseMipMap", 1);
                Entry(f, "Version", 101);
                Entry(f, "OriginalFormat", 0);
                Entry(f, "OriginalFilename", "take1.avi");
                Entry(f, "Filename", "ignored.avi"); // the file name comes from the properties
                Entry(f, "RelativeFilename", "clips/take1.avi");
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelVideo* video = QelCast<QelVideo>(Member("Clip"));
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->GetUseMipMap());
    EXPECT_FALSE(video->GetOriginalFormat());
    EXPECT_STREQ(video->GetOriginalFilename(), "take1.avi");
    EXPECT_STREQ(video->GetRelativeFileName(), "clips/take1.avi");
    EXPECT_TRUE(video->GetFileName().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(BinaryAndAscii, Reader5Test, ::testing::Bool());
