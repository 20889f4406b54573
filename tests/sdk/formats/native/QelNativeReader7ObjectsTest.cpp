// The objects and connections sections of version-7 files: type order, ids, classes made at run
// time, references, the dispatch's scene-only records and every connection kind.
#include "QelReader7TestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/object/QelProperty.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cstring>

using namespace Reader7;

namespace {

using Reader7Objects = Reader7Test;

} // namespace

TEST_P(Reader7Objects, ModelsComeFirstAndUndeclaredTypesAreNotRead)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Geometry", "Material", "Model"});
        Field(f, "Objects", [&] {
            // The same id in three types: the first type read keeps it.
            Object(f, "Geometry", 5, "Shape5", "Mesh");
            Object(f, "Material", 5, "Paint", "Phong");
            Object(f, "Model", 5, "Cube", "Mesh");
            Object(f, "Video", 6, "Clip", "Clip");
        });
        Field(f, "Connections", [&] { Connection(f, "OO", 5, 0); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* root = scene->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_STREQ(root->GetChild(0)->GetName(), "Cube");
    // The geometry was still made; the material's id was taken, so it was passed over.
    EXPECT_NE(Member("Shape5"), nullptr);
    EXPECT_EQ(Member("Paint"), nullptr);
    EXPECT_EQ(Member("Clip"), nullptr);
}

TEST_P(Reader7Objects, UnknownWordsMakeOneRuntimeClassWithTheRecordProperties)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Gadget"});
        Field(f, "Objects", [&] {
            for (int i = 0; i < 2; ++i)
                Object(f, "Gadget", 20 + i, "G" + std::to_string(i), "Widget", [&] {
                    Properties(f, [&] { P(f, "Speed", "Number", "", "", 1.5 + i); });
                });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelObject* first = Member("G0");
    QelObject* second = Member("G1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const QelClassId runtime = first->GetRuntimeClassId();
    EXPECT_STREQ(runtime.GetName(), "Gadget_Widget");
    EXPECT_EQ(runtime.GetParent(), QelObject::ClassId);
    EXPECT_EQ(second->GetRuntimeClassId(), runtime);
    EXPECT_EQ(manager->FindClassByFileType("Gadget", "Widget"), runtime);
    EXPECT_DOUBLE_EQ(first->FindProperty("Speed").Get<double>(), 1.5);
    EXPECT_DOUBLE_EQ(second->FindProperty("Speed").Get<double>(), 2.5);
}

TEST_P(Reader7Objects, DuplicateIdsKeepTheFirstObjectAndStillMakeTheSecond)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] {
            Object(f, "Model", 7, "First", "Null");
            Object(f, "Model", 7, "Second", "Null");
        });
        Field(f, "Connections", [&] { Connection(f, "OO", 7, 0); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    ASSERT_NE(Member("Second"), nullptr);
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    EXPECT_STREQ(scene->GetRootNode()->GetChild(0)->GetName(), "First");
}

TEST_P(Reader7Objects, ClashSuffixesOfWrittenNamesAreRemoved)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] {
            Object(f, "Model", 1, "Cube", "Null");
            Object(f, "Model", 2, "Cube_ncl1_1", "Null");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    int cubes = 0;
    for (int i = 0; i < scene->GetNodeCount(); ++i) cubes += std::strcmp(scene->GetNode(i)->GetName(), "Cube") == 0;
    EXPECT_EQ(cubes, 2);
}

TEST_P(Reader7Objects, ShapeOptionOffDropsBlendShapes)
{
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Shape", false);
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Deformer", "Geometry"});
        Field(f, "Objects", [&] {
            Object(f, "Deformer", 1, "Blend", "BlendShape");
            Object(f, "Deformer", 2, "Channel", "BlendShapeChannel");
            Object(f, "Deformer", 3, "Skin", "Skin");
            Object(f, "Geometry", 4, "Target", "Shape", [&] {
                Properties(f, [&] { P(f, "Note", "Number", "", "", 2.0); });
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(CountMembers<QelBlendShape>(), 0);
    EXPECT_EQ(CountMembers<QelBlendShapeChannel>(), 0);
    EXPECT_EQ(CountMembers<QelSkin>(), 1);
    QelObject* target = Member("Target");
    ASSERT_NE(target, nullptr);
    EXPECT_DOUBLE_EQ(target->FindProperty("Note").Get<double>(), 2.0);
}

TEST_P(Reader7Objects, DocumentsThatAreNoSceneSkipSceneRecordsAndSettings)
{
    QelDocument* document = QelDocument::Create(manager, "Doc");
    Write([&](QelNativeFile& f) {
        Field(f, "GlobalSettings", [&] {
            Properties(f, [&] { P(f, "UpAxis", "int", "Integer", "", 2); });
        });
        Documents(f, "Doc");
        Definitions(f, {"Deformer", "Model"});
        Field(f, "Objects", [&] {
            Object(f, "Deformer", 1, "Skin", "Skin");
            Object(f, "Model", 2, "Node", "Null");
        });
    });
    QelImporter* importer = QelImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, settings));
    EXPECT_TRUE(importer->Import(document)) << importer->GetStatus().GetErrorString();
    importer->Destroy();
    EXPECT_NE(Member("Node", document), nullptr);
    EXPECT_EQ(Member("Skin", document), nullptr);
}

TEST_P(Reader7Objects, InternalAndExternalReferencesMakeCopies)
{
    // Another document of the manager holds the external object.
    QelDocument* library = QelDocument::Create(manager, "Lib");
    QelNode* source = QelNode::Create(manager, "Cube");
    source->Visibility.Set(0.125);
    library->GetRootProperty().ConnectSourceObject(source);
    Write([&](QelNativeFile& f) {
        Documents(f);
        Field(f, "References", [&] {
            Field(f, "Reference", [&] {
                Entry(f, "Object", int64_t(7), "Model::Base");
                Entry(f, "DocumentPath", "Scene");
            }, "Inside", "Internal");
            Field(f, "Reference", [&] {
                Entry(f, "Object", "Model::Cube");
                Entry(f, "DocumentPath", "Lib");
            }, "Outside", "External");
        });
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] {
            Object(f, "Model", 7, "Base", "Null", [&] {
                Properties(f, [&] { P(f, "Visibility", "Visibility", "", "", 0.5); });
            });
            Field(f, "Model", [] {}, int64_t(8), "Model::FromBase", "Null", "ReferenceTo", "Inside");
            Field(f, "Model", [] {}, int64_t(9), "Model::FromLib", "Null", "ReferenceTo", "Outside");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(status.GetCode(), 0) << status.GetErrorString();
    QelNode* fromBase = scene->FindNodeByName("FromBase");
    QelNode* fromLib = scene->FindNodeByName("FromLib");
    ASSERT_NE(fromBase, nullptr);
    ASSERT_NE(fromLib, nullptr);
    EXPECT_DOUBLE_EQ(fromBase->Visibility.Get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(fromLib->Visibility.Get<double>(), 0.125);
    EXPECT_NE(fromLib, source);
}

TEST_P(Reader7Objects, UnresolvedExternalReferenceIsReportedAndTheReadGoesOn)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Field(f, "References", [&] {
            Field(f, "Reference", [&] {
                Entry(f, "Object", "Model::Nowhere");
                Field(f, "Document", [&] { Field(f, "Document", nullptr, "Inner"); }, "Outer");
            }, "Lost", "External");
        });
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] { Object(f, "Model", 1, "Kept", "Null"); });
    });
    ASSERT_TRUE(Import());
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetErrorString(), "Unresolved external references");
    EXPECT_NE(scene->FindNodeByName("Kept"), nullptr);
}

TEST_P(Reader7Objects, EveryConnectionKindAndTheDuplicateRule)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model", "Material", "Texture", "LayeredTexture", "NodeAttribute"});
        Field(f, "Objects", [&] {
            Object(f, "Model", 1, "A", "Null");
            Object(f, "Model", 2, "B", "Null");
            Object(f, "Material", 3, "Paint", "Phong", [&] {
                Properties(f, [&] { P(f, "DiffuseColor", "Color", "", "A", 0.5, 0.5, 0.5); });
            });
            Object(f, "Texture", 4, "Wood", "TextureVideoClip");
            Object(f, "LayeredTexture", 5, "Stack", "");
            Object(f, "NodeAttribute", 6, "Lamp", "Light");
        });
        Field(f, "Connections", [&] {
            Connection(f, "OO", 1, 0);
            Connection(f, "OO", 2, 1);
            Connection(f, "OD", 2, 1);
            Connection(f, "OO", 3, 1);
            Connection(f, "OO", 3, 1);
            Connection(f, "OO", 4, 5);
            Connection(f, "OO", 4, 5);
            Entry(f, "C", "XY", int64_t(1), int64_t(2));
            Entry(f, "C", "OP", int64_t(1), int64_t(2), "DiffuseColor");
            Entry(f, "C", "OP", int64_t(4), int64_t(3), "DiffuseColor");
            Entry(f, "C", "PP", int64_t(1), "Visibility", int64_t(2), "Visibility");
            Entry(f, "C", "PP", int64_t(1), "Visibility", int64_t(2), "NoSuchProperty");
            Entry(f, "C", "PO", int64_t(1), "Visibility", int64_t(6));
            Entry(f, "C", "EP", int64_t(6), "Intensity");
            Connection(f, "OO", 99, 1);
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* a = scene->FindNodeByName("A");
    QelNode* b = scene->FindNodeByName("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetParent(), scene->GetRootNode());
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(a->GetChildCount(), 1);
    // A material may fill two slots of a node, a texture two layers.
    EXPECT_EQ(a->GetMaterialCount(), 2);
    QelLayeredTexture* layered = Member<QelLayeredTexture>("Stack");
    ASSERT_NE(layered, nullptr);
    EXPECT_EQ(layered->GetRootProperty().GetSourceObjectCount(QelTexture::ClassId), 2);
    QelSurfaceMaterial* paint = Member<QelSurfaceMaterial>("Paint");
    ASSERT_NE(paint, nullptr);
    const QelProperty diffuse = paint->FindProperty("DiffuseColor");
    ASSERT_TRUE(diffuse.IsValid());
    EXPECT_TRUE(diffuse.IsConnectedSourceObject(Member("Wood")));
    EXPECT_TRUE(b->Visibility.IsConnectedSourceProperty(a->Visibility));
    QelLight* lamp = Member<QelLight>("Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->GetRootProperty().IsConnectedSourceProperty(a->Visibility));
    EXPECT_TRUE(lamp->Intensity.IsConnectedSourceObject(scene));
}


TEST_P(Reader7Objects, CurvesReadTheirPropertiesAndKeysAndReportDamagedKeys)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"AnimationCurve"});
        Field(f, "Objects", [&] {
            TwoKeyCurve(f, 1, 1.0f, 3.0f, 0x4, 2, [&] { Properties(f, [&] { P(f, "Note", "Number", "", "U", 7.0); }); });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(status.GetCode(), 0) << status.GetErrorString();
    QelAnimCurve* curve = FirstMember<QelAnimCurve>();
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(1), 3.0f);
    const QelProperty note = curve->FindProperty("Note");
    ASSERT_TRUE(note.IsValid());
    EXPECT_DOUBLE_EQ(note.Get<double>(), 7.0);

    // An attribute that claims more keys than the curve has: the keys are kept, the record is
    // reported and the read goes on.
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"AnimationCurve"});
        Field(f, "Objects", [&] { TwoKeyCurve(f, 1, 1.0f, 3.0f, 0x4, 5); });
    });
    ASSERT_TRUE(Import());
    EXPECT_EQ(status.GetCode(), kQelStatusInvalidFile);
    EXPECT_NE(std::strstr(status.GetErrorString(), "Corrupted animation curve record"), nullptr) << status.GetErrorString();
    curve = FirstMember<QelAnimCurve>();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->KeyGetCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader7Objects, ::testing::Values(true, false), Reader7EncodingName);
