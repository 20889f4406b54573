// Scenes written by the version-6 writer and read back by the version-6 reader, in binary, ASCII
// and encrypted files: names, hierarchy, property values, connections and takes come back, compared
// object by object with what a version-6 file can hold; the caller's scene is left as it was.
#include "QelRoundTripCompare.h"
#include "QelWriter6TestSupport.h"
#include "QelWriter7FullScene.h"

#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelShape.h"

#include <cstring>

using namespace QelWriter7Test;
using namespace QelRoundTrip;

namespace {

// What a version-6 file does not give back, and why.
constexpr Unheld kUnheld6Rows[] = {
    {"QelAnimStack", nullptr, "animation is carried by takes, read into stacks of the reader's own"},
    {"QelAnimLayer", nullptr, "animation is carried by takes"},
    {"QelAnimCurveNode", nullptr, "animation is carried by takes"},
    {"QelAnimCurve", nullptr, "animation is carried by takes"},
    {"QelBlendShape", nullptr, "left out of every version-6 file"},
    {"QelBlendShapeChannel", nullptr, "left out of every version-6 file"},
    {"QelShape", nullptr, "left out of every version-6 file"},
    {"QelLine", nullptr, "left out of every version-6 file"},
    {"QelProceduralTexture", nullptr, "left out of every version-6 file"},
    {"QelCachedEffect", nullptr, "left out of every version-6 file"},
    {"QelCollection", nullptr, "scenes write no plain collections, only other documents do"},
    {"QelThumbnail", nullptr, "scenes write thumbnails only inside their scene information"},
    // Every model record names an attribute class, "Null" for a node without attribute, and the
    // reader gives such a model an unnamed null; the node's default index then is the one its
    // property block gives, or 0 where the block leaves it to the template.
    {"QelNode", "<o QelNull:", "a node without attribute comes back with an unnamed null"},
    {"QelScene", "<o QelNull:", "the unnamed nulls of nodes without attribute are members"},
    {"QelNode", "DefaultAttributeIndex", "the unnamed null is the default attribute", "<o QelNull: "},
    // The settings record of version 6 holds the time mode by name and the protocol resolved.
    {"QelGlobalSettings", "TimeMode", "the default time mode has no name of its own"},
    {"QelGlobalSettings", "TimeProtocol", "the default protocol is written resolved"},
    // A file that names no current take gets its first take as the current one.
    {"QelScene", "ActiveAnimStackName", "the first take becomes current"},
    // Lights carry their cone angles a second time under the old names, which stay on the light
    // read back beside the angles they were copied into.
    {"QelLight", "HotSpot", "the old name of the inner angle, kept after the read"},
    {"QelLight", "Cone angle", "the old name of the outer angle, kept after the read"},
    // The record of a node holding an optical reference gets no attribute name: the reference
    // comes back unnamed.
    {"QelOpticalReference", nullptr, "written without its name"},
    // A skin record holds its accuracy only: no skinning type, blend indices or blend weights.
    {"QelSkin", kContent, "skinning type and blend weights are not written"},
    // Layered textures hold their blend modes only; every layer's alpha reads as 1.
    {"QelLayeredTexture", "layer", "no layer alphas"},
    // The reader takes this record's property block only.
    {"QelGeometryWeightedMap", kContent, "reader: no reader of the mapping"},
};

constexpr UnheldTable kUnheld6{kUnheld6Rows, sizeof(kUnheld6Rows) / sizeof(kUnheld6Rows[0])};

class Writer6RoundTrip : public Writer6Fixture, public ::testing::WithParamInterface<int> {
protected:
    // Writes the scene, reads it into a new scene and compares by names the objects the file holds:
    // each must come back, with as much of its description as depth says.
    QelScene* RoundTrip(const char* version = "", Depth depth = Depth::Everything)
    {
        const std::string name = "round" + std::to_string(GetParam()) + ".qel";
        EXPECT_TRUE(Write6(scene, name, GetParam(), version)) << status.GetErrorString();
        QelScene* read = Import(name);
        if (!read) return nullptr;
        read->SetName(scene->GetName());
        const std::map<std::string, std::string> got = ByObject(SceneSnapshot(read, true));
        const std::map<std::string, std::string> expected = ByObject(SceneSnapshot(scene, true));
        for (const auto& [object, text] : expected) {
            if (WholeObjectUnheld(kUnheld6, object)) continue;
            const auto it = got.find(object);
            if (it == got.end()) ADD_FAILURE() << "not read back: " << object;
            else
                EXPECT_EQ(Held(kUnheld6, object, it->second, depth, it->second), Held(kUnheld6, object, text, depth, it->second))
                    << object;
        }
        return read;
    }
};

} // namespace

TEST_P(Writer6RoundTrip, NodesHierarchyAndPropertyValues)
{
    QelNode* arm = AddNode("Arm");
    arm->FindProperty("Lcl Translation").Set(QelDouble3(1, 2, 3));
    arm->FindProperty("Lcl Rotation").Set(QelDouble3(0, 45, 0));
    QelNode* hand = AddNode("Hand", nullptr, arm);
    hand->FindProperty("Visibility").Set(0.25);
    QelScene* read = RoundTrip();
    ASSERT_NE(read, nullptr);
    QelNode* back = read->FindNodeByName("Hand");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetParent(), nullptr);
    EXPECT_STREQ(back->GetParent()->GetName(), "Arm");
}

TEST_P(Writer6RoundTrip, PropertiesOfTheValueTypesVersion6Holds)
{
    QelObject* holder = QelObject::Create(manager, "Holder");
    scene->AddMember(holder);
    auto add = [&](const char* name, QelStandardDataType type, int flags = 0) {
        QelProperty p = QelProperty::Create(holder, QelGetStandardDataType(type), name, "", false);
        if (flags) p.ModifyFlag(QelPropertyFlags(flags), true);
        return p;
    };
    // "QEL201000" holds every value type; the older names hide some (see the adaptation test).
    add("Byte", kQelDataTypeByte).Set<signed char>(-5);
    add("UByte", kQelDataTypeUByte).Set<unsigned char>(200);
    add("Short", kQelDataTypeShort).Set<short>(-300);
    add("UShort", kQelDataTypeUShort).Set<unsigned short>(300);
    add("UInt", kQelDataTypeUInteger).Set<unsigned int>(4000000000u);
    add("Long", kQelDataTypeLongLong).Set<long long>(-5000000000ll);
    add("ULong", kQelDataTypeULongLong).Set<unsigned long long>(9000000000ull);
    add("Flag", kQelDataTypeBool).Set(true);
    add("Int", kQelDataTypeInteger).Set(-7);
    add("Float", kQelDataTypeFloat).Set(0.1f);
    add("Double", kQelDataTypeNumber).Set(0.1);
    add("Pair", kQelDataTypeVector2).Set(QelDouble2(1.5, -2.5));
    add("Triple", kQelDataTypeVector).Set(QelDouble3(1e-300, 1e300, -0.0));
    add("Quad", kQelDataTypeColorAndAlpha).Set(QelDouble4(0.1, 0.2, 0.3, 0.4));
    QelDouble4x4 matrix;
    for (int i = 0; i < 16; ++i) matrix.data[i] = i * 0.5;
    add("Matrix", kQelDataTypeMatrix).Set(matrix);
    add("Text", kQelDataTypeZString).Set(QelString("a \"quoted\" text, with commas"));
    QelTime time;
    time.SetTime(0, 1, 2, 3);
    add("Time", kQelDataTypeTime).Set(time);
    const unsigned char bytes[] = {0, 1, 2, 255, 254, 7};
    add("Blob", kQelDataTypeBlob).Set(QelBlob(bytes, int(sizeof bytes)));
    QelProperty limited = add("Limited", kQelDataTypeNumber, kQelPropertyFlagAnimatable | kQelPropertyFlagUserDefined);
    limited.Set(3.0);
    limited.SetLimits(-1.0, 10.0);
    QelProperty listed =
        add("Listed", kQelDataTypeEnum, kQelPropertyFlagAnimatable | kQelPropertyFlagUserDefined);
    listed.AddEnumValue("first");
    listed.AddEnumValue("second");
    listed.Set(1);
    ASSERT_NE(RoundTrip(), nullptr);
}

TEST_P(Writer6RoundTrip, ConnectionsBetweenObjectsAndProperties)
{
    QelObject* a = QelObject::Create(manager, "A");
    QelObject* b = QelObject::Create(manager, "B");
    scene->AddMember(a);
    scene->AddMember(b);
    const QelDataType& number = QelGetStandardDataType(kQelDataTypeNumber);
    QelProperty out = QelProperty::Create(a, number, "Out", "", false);
    QelProperty in = QelProperty::Create(b, number, "In", "", false);
    QelProperty target = QelProperty::Create(b, QelGetStandardDataType(kQelDataTypeObject), "Target", "", false);
    ASSERT_TRUE(in.ConnectSourceProperty(out));
    ASSERT_TRUE(target.ConnectSourceObject(a));
    ASSERT_TRUE(b->GetRootProperty().ConnectSourceProperty(out));
    ASSERT_NE(RoundTrip(), nullptr);
}

// Objects of a nested document are written as members of the scene under the document's name and
// are back in their document, under their own names, afterwards.
TEST_P(Writer6RoundTrip, NestedDocumentsAreFlattenedAndRestored)
{
    QelDocument* library = QelDocument::Create(scene, "Lib");
    QelDocument* inner = QelDocument::Create(library, "M");
    // Materials: their type prefix keeps the document path in the name the file gives them.
    QelSurfacePhong* a = QelSurfacePhong::Create(manager, "Studio:A");
    QelSurfacePhong* b = QelSurfacePhong::Create(manager, "B");
    library->AddMember(a);
    inner->AddMember(b);
    // The file names it without its name space; afterwards it has the names it had.
    a->SetNameSpace("Studio");
    const std::string nameBefore = a->GetName(), initialBefore = a->GetInitialName();
    const std::string spaceBefore = a->GetNameSpaceOnly().Buffer();
    const std::string before = SceneSnapshot(scene);
    const std::string name = "nested" + std::to_string(GetParam()) + ".qel";
    ASSERT_TRUE(Write6(scene, name, GetParam())) << status.GetErrorString();
    EXPECT_EQ(SceneSnapshot(scene), before);
    EXPECT_EQ(a->GetDocument(), library);
    EXPECT_EQ(a->GetName(), nameBefore);
    EXPECT_EQ(a->GetInitialName(), initialBefore);
    EXPECT_EQ(std::string(a->GetNameSpaceOnly().Buffer()), spaceBefore);
    EXPECT_STREQ(b->GetName(), "B");
    // The file names them by the documents' path and records their membership in "OD" records.
    if (GetParam() == 0) {
        const std::string text = QelGetFile(Path(name));
        EXPECT_NE(text.find("\"OD\", \"Material::Lib::A\", \"Document::Lib\""), std::string::npos);
        EXPECT_NE(text.find("\"OD\", \"Material::Lib::M::B\", \"Document::M\""), std::string::npos);
    }
    // Read back, an object of a document the file holds joins it again; one of a document nested
    // deeper (which has no record of its own) stays in the scene under its path name.
    QelScene* read = Import(name);
    ASSERT_NE(read, nullptr);
    QelObject* backA = nullptr;
    QelObject* backB = nullptr;
    const QelProperty& members = read->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(); ++i) {
        QelObject* member = members.GetSourceObject(i);
        if (auto* document = QelCast<QelDocument>(member); document && std::strcmp(member->GetName(), "Lib") == 0) {
            for (int k = 0; k < document->GetRootProperty().GetSourceObjectCount(); ++k) {
                QelObject* inner = document->GetRootProperty().GetSourceObject(k);
                if (std::strcmp(inner->GetName(), "A") == 0) backA = inner;
            }
        }
        if (std::strcmp(member->GetName(), "Lib::M::B") == 0) backB = member;
    }
    EXPECT_NE(backA, nullptr);
    EXPECT_NE(backB, nullptr);
}

// A take comes back with its animation in every form: the summary of binary files lists the takes,
// and files without one (ASCII, encrypted) list them in their main section.
TEST_P(Writer6RoundTrip, TakesCarryTheAnimation)
{
    QelNode* node = AddNode("Mover");
    ASSERT_TRUE(scene->CreateAnimStack("Walk"));
    QelAnimStack* walk = scene->FindAnimStack("Walk");
    QelAnimLayer* layer = walk->GetLayer(0);
    QelProperty translation = node->FindProperty("Lcl Translation");
    QelAnimCurve* curve = translation.GetCurve(layer, "Lcl Translation", "X", true);
    ASSERT_NE(curve, nullptr);
    QelTime t0, t1;
    t1.SetSeconds(2.0);
    curve->KeyAdd(t0, QelAnimCurveKey(t0, 1.0f));
    curve->KeyAdd(t1, QelAnimCurveKey(t1, 5.0f));
    const std::string before = SceneSnapshot(scene);
    const std::string name = "takes" + std::to_string(GetParam()) + ".qel";
    ASSERT_TRUE(Write6(scene, name, GetParam())) << status.GetErrorString();
    EXPECT_EQ(SceneSnapshot(scene), before) << "the take description made for the write stays out of the scene";
    EXPECT_EQ(scene->GetTakeInfo("Walk"), nullptr);
    QelScene* read = Import(name);
    ASSERT_NE(read, nullptr);
    QelAnimStack* back = read->FindAnimStack("Walk");
    ASSERT_NE(back, nullptr);
    QelNode* mover = read->FindNodeByName("Mover");
    ASSERT_NE(mover, nullptr);
    QelAnimCurve* backCurve = mover->FindProperty("Lcl Translation").GetCurve(back->GetLayer(0), "Lcl Translation", "X", false);
    ASSERT_NE(backCurve, nullptr);
    ASSERT_EQ(backCurve->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(backCurve->KeyGetValue(1), 5.0f);
    EXPECT_EQ(backCurve->KeyGetTime(1), t1);
}

// A blend-shape weight animated in two takes comes back as the channel's weight animation in each.
TEST_P(Writer6RoundTrip, BlendShapeWeightAnimationIsCarriedByTheTakes)
{
    QelMesh* body = QelFullScene::AddCube(manager, "Body");
    AddNode("BodyNode", body);
    QelBlendShape* blend = QelBlendShape::Create(manager, "Blend");
    body->AddDeformer(blend);
    QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "Smile");
    blend->AddBlendShapeChannel(channel);
    QelShape* shape = QelShape::Create(manager, "SmileTarget");
    shape->InitControlPoints(8);
    for (int i = 0; i < 8; ++i) shape->SetControlPointAt(body->GetControlPointAt(i) + QelVector4(0, i == 7 ? 1 : 0, 0, 0), i);
    channel->AddTargetShape(shape, 100.0);
    channel->DeformPercent.Set(10.0);
    struct Take {
        const char* name;
        float from;
        float to;
    };
    static constexpr Take kTakes[] = {{"Walk", 0.0f, 80.0f}, {"Run", 20.0f, 40.0f}};
    for (const Take& take : kTakes) {
        ASSERT_TRUE(scene->CreateAnimStack(take.name));
        QelAnimCurve* curve = channel->DeformPercent.GetCurve(scene->FindAnimStack(take.name)->GetLayer(0), true);
        ASSERT_NE(curve, nullptr);
        curve->KeyAdd(QelTime(0), QelAnimCurveKey(QelTime(0), take.from));
        curve->KeyAdd(QelFullScene::Seconds(1), QelAnimCurveKey(QelFullScene::Seconds(1), take.to));
    }
    const std::string before = SceneSnapshot(scene);
    const std::string name = "weights" + std::to_string(GetParam()) + ".qel";
    ASSERT_TRUE(Write6(scene, name, GetParam())) << status.GetErrorString();
    EXPECT_EQ(SceneSnapshot(scene), before);
    QelScene* read = Import(name);
    ASSERT_NE(read, nullptr);
    QelNode* node = read->FindNodeByName("BodyNode");
    ASSERT_NE(node, nullptr);
    QelGeometry* geometry = node->GetGeometry();
    ASSERT_NE(geometry, nullptr);
    auto* backBlend = static_cast<QelBlendShape*>(geometry->GetDeformer(0, kQelDeformerBlendShape));
    ASSERT_NE(backBlend, nullptr);
    ASSERT_EQ(backBlend->GetBlendShapeChannelCount(), 1);
    QelBlendShapeChannel* backChannel = backBlend->GetBlendShapeChannel(0);
    for (const Take& take : kTakes) {
        SCOPED_TRACE(take.name);
        QelAnimStack* stack = read->FindAnimStack(take.name);
        ASSERT_NE(stack, nullptr);
        QelAnimCurve* curve = backChannel->DeformPercent.GetCurve(stack->GetLayer(0), false);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), 2);
        EXPECT_FLOAT_EQ(curve->KeyGetValue(0), take.from);
        EXPECT_FLOAT_EQ(curve->KeyGetValue(1), take.to);
        EXPECT_EQ(curve->KeyGetTime(1), QelFullScene::Seconds(1));
    }
}

// The scene of every object kind, written in every version-6 form: what the file holds comes
// back, the caller's scene is the same afterwards, and two writes give the same bytes apart from
// the time of writing.
TEST_P(Writer6RoundTrip, EveryObjectKind)
{
    const std::string media = scratch / "media.png";
    QelPutFile(media, std::string(512, 'm'));
    settings->SetBoolProp("Export|AdvOptGrp|Qel|EMBEDDED", true);
    QelFullScene::AddFullScene(scene, "", media);
    scene->CreateMediaVideos();
    const std::string before = SceneSnapshot(scene);
    for (const char* version : {"QEL201000", "QEL200900v7"}) {
        SCOPED_TRACE(version);
        ASSERT_NE(RoundTrip(version, Depth::Content), nullptr);
        EXPECT_EQ(SceneSnapshot(scene), before);
    }
    ASSERT_TRUE(Write6(scene, "first.qel", 0)) << status.GetErrorString();
    ASSERT_TRUE(Write6(scene, "second.qel", 0));
    EXPECT_EQ(WithoutIdentity(QelGetFile(Path("first.qel"))), WithoutIdentity(QelGetFile(Path("second.qel"))));
}

INSTANTIATE_TEST_SUITE_P(Encodings, Writer6RoundTrip, ::testing::Values(1, 0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "Binary" : info.param == 0 ? "Ascii" : "Encrypted";
                         });
