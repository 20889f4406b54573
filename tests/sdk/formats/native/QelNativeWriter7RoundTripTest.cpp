// Scenes written by the version-7 writer and read back by the version-7 reader, in binary and ASCII:
// objects, property values and flags, connections of every kind, documents and animation stacks come
// back as they were written.
#include "QelWriter7FullScene.h"
#include "QelWriter7TestSupport.h"

#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/scene/QelLight.h"

using namespace QelWriter7Test;

namespace {

// A snapshot's objects by their first line (name and class).
std::map<std::string, std::string> ByObject(const std::string& snapshot)
{
    std::map<std::string, std::string> objects;
    std::string key;
    size_t start = 0;
    while (start < snapshot.size()) {
        const size_t end = snapshot.find('\n', start);
        const std::string line = snapshot.substr(start, end - start);
        start = end == std::string::npos ? snapshot.size() : end + 1;
        if (line.rfind("  ", 0) != 0) key = line.substr(0, line.find(" flags"));
        objects[key] += line + "\n";
    }
    return objects;
}

class Writer7RoundTrip : public Writer7Fixture, public ::testing::WithParamInterface<int> {
protected:
    // Writes the scene, reads it into a new scene and compares both by names.
    void ExpectRoundTrip(const char* version = "")
    {
        ASSERT_TRUE(Write(scene, "round.qel", GetParam(), version)) << status.GetErrorString();
        QelScene* read = Import("round.qel");
        ASSERT_NE(read, nullptr);
        read->SetName(scene->GetName());
        // Object by object, so that a fault names the object it is in.
        const std::map<std::string, std::string> got = ByObject(SceneSnapshot(read, true));
        const std::map<std::string, std::string> expected = ByObject(SceneSnapshot(scene, true));
        for (const auto& [object, text] : expected) {
            const auto it = got.find(object);
            if (it == got.end()) ADD_FAILURE() << "not read back: " << object;
            else EXPECT_EQ(it->second, text) << object;
        }
        for (const auto& [object, text] : got)
            if (!expected.count(object)) ADD_FAILURE() << "read but not written: " << object;
    }
};

} // namespace

TEST_P(Writer7RoundTrip, NodesLightsAndTheirValues)
{
    QelNode* arm = AddNode("Arm");
    arm->FindProperty("Lcl Translation").Set(QelDouble3(1, 2, 3));
    arm->FindProperty("Lcl Rotation").Set(QelDouble3(0, 45, 0));
    QelNode* hand = AddNode("Hand", nullptr, arm);
    hand->FindProperty("Visibility").Set(0.25);
    QelLight* light = QelLight::Create(manager, "Lamp");
    AddNode("LampNode", light);
    light->Intensity.Set(42.0);
    light->LightType.Set(2);
    ExpectRoundTrip();
}

TEST_P(Writer7RoundTrip, PivotPropertiesWrittenDirectlyEvaluateAlikeAfterReading)
{
    QelNode* node = AddNode("Pivoted");
    node->LclRotation.Set(QelDouble3(0, 0, 30));
    node->LclTranslation.Set(QelDouble3(1, 2, 3));
    const QelAffineMatrix plain = node->EvaluateGlobalTransform();
    node->PreRotation.Set(QelDouble3(0, 0, 40));
    node->PostRotation.Set(QelDouble3(10, 0, 0));
    node->RotationPivot.Set(QelDouble3(1, 1, 0));
    node->ScalingOffset.Set(QelDouble3(0, 3, 0));
    node->RotationMaxZ.Set(true);
    node->RotationMax.Set(QelDouble3(0, 0, 10));
    node->RotationActive.Set(true);
    const QelAffineMatrix before = node->EvaluateGlobalTransform();
    EXPECT_NE(before.GetTranslation().x, plain.GetTranslation().x);

    ASSERT_TRUE(Write(scene, "pivots.qel", GetParam())) << status.GetErrorString();
    QelScene* read = Import("pivots.qel");
    ASSERT_NE(read, nullptr);
    QelNode* back = read->FindNodeByName("Pivoted");
    ASSERT_NE(back, nullptr);
    const QelAffineMatrix after = back->EvaluateGlobalTransform();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(after.data[i], before.data[i], 1e-9) << "element " << i;
}

TEST_P(Writer7RoundTrip, PropertiesOfEveryValueType)
{
    QelObject* holder = QelObject::Create(manager, "Holder");
    scene->AddMember(holder);
    auto add = [&](const char* name, QelStandardDataType type, int flags = 0) {
        QelProperty p = QelProperty::Create(holder, QelGetStandardDataType(type), name, "", false);
        if (flags) p.ModifyFlag(QelPropertyFlags(flags), true);
        return p;
    };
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
    QelProperty listed = add("Listed", kQelDataTypeEnum, kQelPropertyFlagUserDefined);
    listed.AddEnumValue("first");
    listed.AddEnumValue("second");
    listed.Set(1);
    add("Text", kQelDataTypeZString).Set(QelString("a \"quoted\" text, with commas"));
    QelTime time;
    time.SetTime(0, 1, 2, 3);
    add("Time", kQelDataTypeTime).Set(time);
    const unsigned char bytes[] = {0, 1, 2, 255, 254, 7};
    add("Blob", kQelDataTypeBlob).Set(QelBlob(bytes, int(sizeof bytes)));
    QelProperty limited =
        add("Limited", kQelDataTypeNumber, kQelPropertyFlagAnimatable | kQelPropertyFlagUserDefined);
    limited.Set(3.0);
    limited.SetLimits(-1.0, 10.0);
    add("Locked", kQelDataTypeInteger, 3 << 7 | 5 << 11).Set(9);
    QelProperty group = add("Group", kQelDataTypeCompound);
    QelProperty::Create(group, QelGetStandardDataType(kQelDataTypeNumber), "Inner", "", false).Set(6.5);
    ExpectRoundTrip();
}

TEST_P(Writer7RoundTrip, ConnectionsDocumentsAndStacks)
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
    QelDocument* nested = QelDocument::Create(scene, "Nested");
    QelObject* inner = QelObject::Create(manager, "Inner");
    nested->AddMember(inner);
    ASSERT_TRUE(scene->CreateAnimStack("Walk"));
    QelAnimStack* walk = scene->FindAnimStack("Walk");
    walk->Description.Set(QelString("slowly"));
    // A stack without spans of its own reads back with the span its take was given.
    QelTime stop;
    stop.SetTime(0, 0, 3, 0);
    walk->LocalStop.Set(stop);
    walk->ReferenceStop.Set(stop);
    ExpectRoundTrip();
}

INSTANTIATE_TEST_SUITE_P(Encodings, Writer7RoundTrip, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Binary" : "Ascii"; });

TEST_P(Writer7RoundTrip, EveryObjectKind)
{
    const std::string media = scratch / "media.png";
    std::string bytes(4096, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31 + i / 7);
    QelPutFile(media, bytes);
    settings->SetBoolProp("Export|AdvOptGrp|Qel|EMBEDDED", true);
    QelFullScene::AddFullScene(scene, "", media);
    // A file gives the media of every texture a clip: so has the scene compared.
    scene->CreateMediaVideos();
    ExpectRoundTrip();
    // The 2013 files hold the same; older ones leave out what their readers did not know.
    ExpectRoundTrip("QEL201300");
}

TEST_P(Writer7RoundTrip, SceneInformationThumbnailIsWrittenOnce)
{
    QelDocumentInfo* info = QelDocumentInfo::Create(manager, "SceneInfo");
    scene->SetDocumentInfo(info);
    QelThumbnail* thumbnail = QelThumbnail::Create(manager, "Picture");
    thumbnail->SetSize(QelThumbnail::kSize64);
    info->SetSceneThumbnail(thumbnail);
    ASSERT_TRUE(Write(scene, "info.qel", GetParam())) << status.GetErrorString();
    QelScene* read = Import("info.qel");
    ASSERT_NE(read, nullptr);
    int thumbnails = 0;
    for (int i = 0; i < read->GetRootProperty().GetSourceObjectCount(); ++i)
        thumbnails += QelCast<QelThumbnail>(read->GetRootProperty().GetSourceObject(i)) != nullptr;
    EXPECT_LE(thumbnails, 1);
    ASSERT_NE(read->GetDocumentInfo(), nullptr);
    EXPECT_NE(read->GetDocumentInfo()->GetSceneThumbnail(), nullptr);
}

// For every target version: writing the scene of every object kind leaves it as it was, and two
// writes give the same file apart from the time of writing.
TEST_F(Writer7Fixture, TheSceneOfEveryKindIsUnchangedByWritingForEveryVersion)
{
    const std::string media = scratch / "media.png";
    QelPutFile(media, std::string(512, 'm'));
    settings->SetBoolProp("Export|AdvOptGrp|Qel|EMBEDDED", true);
    QelFullScene::AddFullScene(scene, "", media);
    const std::string before = SceneSnapshot(scene);
    for (const char* version : {"", "QEL201300", "QEL201200", "QEL201100"}) {
        for (int mode : {1, 0}) {
            ASSERT_TRUE(Write(scene, "first.qel", mode, version)) << version << ": " << status.GetErrorString();
            ASSERT_TRUE(Write(scene, "second.qel", mode, version)) << version;
            EXPECT_EQ(SceneSnapshot(scene), before) << version << " mode " << mode;
            if (mode == 0) {
                EXPECT_EQ(WithoutIdentity(QelGetFile(Path("first.qel"))), WithoutIdentity(QelGetFile(Path("second.qel"))))
                    << version;
            }
        }
    }
}

// A shape's normals come back in its mesh's mapping, whatever form the mesh keeps its normals in:
// each moved point's normal change lands on that point (or on every corner of it), nothing else moves.
TEST_P(Writer7RoundTrip, ShapeNormalsFollowTheirMeshsMapping)
{
    using M = QelMappingMode;
    using R = QelReferenceMode;
    struct Case {
        const char* name;
        M mapping;
        R reference;
    };
    const Case cases[] = {
        {"ByControlPoint", M::ByControlPoint, R::Direct},
        {"ByPolygonVertex", M::ByPolygonVertex, R::Direct},
        {"Indexed", M::ByPolygonVertex, R::IndexToDirect},
    };
    static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const QelVector4 change(0, 0.5, 0, 0);
    const auto moved = [](int point) { return point == 2 || point == 7; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = c.name;
        QelMesh* mesh = QelMesh::Create(manager, (prefix + "Mesh").c_str());
        mesh->InitControlPoints(8);
        for (int i = 0; i < 8; ++i) mesh->SetControlPointAt(QelVector4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1, 1), i);
        for (const auto& face : kFaces) {
            mesh->BeginPolygon();
            for (int v : face) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        mesh->CreateLayer();
        QelLayerElement* normals = mesh->GetLayer(0)->CreateLayerElementOfType(1);
        normals->SetMappingMode(c.mapping);
        normals->SetReferenceMode(c.reference);
        // Distinct normals per item, so a misplaced change shows.
        const int items = c.mapping == M::ByControlPoint ? 8 : 24;
        for (int i = 0; i < items; ++i) normals->GetDirectArray()->Add<QelVector4>(QelVector4(0.125 * i, 1, 0, 0));
        if (c.reference == R::IndexToDirect)
            for (int i = 0; i < items; ++i) normals->GetIndexArray()->Add<int>(items - 1 - i);
        AddNode((prefix + "Node").c_str(), mesh);

        // The shape moves points 2 and 7 and turns their normals by the same change everywhere.
        QelArray<QelVector4> expected;
        ASSERT_TRUE(c.mapping == M::ByControlPoint ? [&] {
            for (int i = 0; i < 8; ++i) expected.Add(normals->GetDirectArray()->GetAt<QelVector4>(i));
            return true;
        }() : mesh->GetPolygonVertexNormals(expected));
        QelShape* shape = QelShape::Create(manager, (prefix + "Target").c_str());
        shape->InitControlPoints(8);
        for (int i = 0; i < 8; ++i) {
            QelVector4 p = mesh->GetControlPointAt(i);
            if (moved(i)) p.y += 1.0;
            shape->SetControlPointAt(p, i);
        }
        shape->CreateLayer();
        QelLayerElement* shapeNormals = shape->GetLayer(0)->CreateLayerElementOfType(1);
        shapeNormals->SetMappingMode(c.mapping == M::ByControlPoint ? M::ByControlPoint : M::ByPolygonVertex);
        shapeNormals->SetReferenceMode(R::Direct);
        for (int i = 0; i < expected.GetCount(); ++i) {
            const int point = c.mapping == M::ByControlPoint ? i : mesh->GetPolygonVertices()[i];
            if (moved(point)) expected[i] = expected[i] + change;
            shapeNormals->GetDirectArray()->Add<QelVector4>(expected[i]);
        }
        QelBlendShape* blend = QelBlendShape::Create(manager, (prefix + "Blend").c_str());
        mesh->AddDeformer(blend);
        QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, (prefix + "Channel").c_str());
        blend->AddBlendShapeChannel(channel);
        channel->AddTargetShape(shape, 100.0);
    }

    ASSERT_TRUE(Write(scene, "shapes.qel", GetParam())) << status.GetErrorString();
    QelScene* read = Import("shapes.qel");
    ASSERT_NE(read, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelMesh* mesh = nullptr;
        for (int n = 0; n < read->GetRootNode()->GetChildCount(); ++n)
            if (std::string(read->GetRootNode()->GetChild(n)->GetName()) == std::string(c.name) + "Node")
                mesh = read->GetRootNode()->GetChild(n)->GetMesh();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetDeformerCount(kQelDeformerBlendShape), 1);
        auto* blend = static_cast<QelBlendShape*>(mesh->GetDeformer(0, kQelDeformerBlendShape));
        QelShape* shape = blend->GetBlendShapeChannel(0)->GetTargetShape(0);
        ASSERT_NE(shape, nullptr);
        QelLayerElementNormal* normals = shape->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr);
        const bool perPoint = c.mapping == M::ByControlPoint;
        EXPECT_EQ(normals->GetMappingMode(), perPoint ? M::ByControlPoint : M::ByPolygonVertex);
        EXPECT_EQ(normals->GetReferenceMode(), R::Direct);
        QelArray<QelVector4> base;
        if (perPoint)
            for (int i = 0; i < 8; ++i) base.Add(mesh->GetLayer(0)->GetNormals()->GetDirectArray()->GetAt<QelVector4>(i));
        else
            ASSERT_TRUE(mesh->GetPolygonVertexNormals(base));
        ASSERT_EQ(normals->GetDirectArray()->GetCount(), base.GetCount());
        for (int i = 0; i < base.GetCount(); ++i) {
            const int point = perPoint ? i : mesh->GetPolygonVertices()[i];
            const QelVector4 want = moved(point) ? base[i] + change : base[i];
            const QelVector4 got = normals->GetDirectArray()->GetAt<QelVector4>(i);
            EXPECT_NEAR(got.x, want.x, 1e-9) << i;
            EXPECT_NEAR(got.y, want.y, 1e-9) << i;
            EXPECT_NEAR(got.z, want.z, 1e-9) << i;
        }
    }
}

// An ASCII file cut short fails the read instead of passing a part of the scene for the whole:
// cut inside a block, or cut between sections so that one the writers always write is missing.
TEST_F(Writer7Fixture, TruncatedAsciiFilesFailTheRead)
{
    QelFullScene::AddFullScene(scene, "", "");
    ASSERT_TRUE(Write(scene, "whole.qel", 0)) << status.GetErrorString();
    const std::string whole = QelGetFile(Path("whole.qel"));
    const size_t connections = whole.find("; Object connections");
    ASSERT_NE(connections, std::string::npos);
    struct Case {
        const char* what;
        size_t length;
        const char* message;
    } cases[] = {
        {"cut at 99%", whole.size() * 99 / 100, "File is corrupted (or invalid)"},
        {"cut at half", whole.size() / 2, "File is corrupted (or invalid)"},
        {"cut before the connections", connections, "File is corrupted (its Connections section is missing)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QelPutFile(Path("cut.qel"), whole.substr(0, c.length));
        QelScene* read = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        const bool result = importer->Initialize(Path("cut.qel").c_str(), -1, settings) && importer->Import(read);
        EXPECT_FALSE(result);
        EXPECT_NE(importer->GetStatus().GetCode(), kQelStatusSuccess);
        EXPECT_STREQ(importer->GetStatus().GetErrorString(), c.message);
        importer->Destroy();
        read->Destroy();
    }
}

// Our writer follows animation with its takes: a file of ours cut just before them is read whole
// but for its takes and says it is damaged. A file of ours written without animation, or another
// writer's file, has no takes to lose.
TEST_F(Writer7Fixture, AsciiFileOfOursCutBeforeItsTakesReadsAsDamaged)
{
    QelFullScene::AddFullScene(scene, "", "");
    ASSERT_TRUE(Write(scene, "whole.qel", 0)) << status.GetErrorString();
    settings->SetBoolProp("Export|AdvOptGrp|Qel|Animation", false);
    ASSERT_TRUE(Write(scene, "still.qel", 0)) << status.GetErrorString();
    const auto cutBeforeTakes = [](std::string text) {
        const size_t takes = text.find(";Takes section");
        return takes == std::string::npos ? text : text.substr(0, takes);
    };
    const std::string whole = QelGetFile(Path("whole.qel"));
    ASSERT_NE(whole.find(";Takes section"), std::string::npos);
    ASSERT_NE(whole.find("AnimationStack: "), std::string::npos);
    const std::string still = QelGetFile(Path("still.qel"));
    ASSERT_EQ(still.find(";Takes section"), std::string::npos);
    std::string other = cutBeforeTakes(whole);
    const std::string creator = QelNativeFile::GetCreatorText(false);
    const size_t at = other.find(creator);
    ASSERT_NE(at, std::string::npos);
    other.replace(at, creator.size(), "Another Writer 1.0");
    // The same cut file with a line of its objects' block that does not parse, and with a second
    // document whose class is no document (its read fails before the objects are reached).
    const auto withinBlock = [](std::string text, const char* section, const std::string& line, bool atEnd) {
        const size_t start = text.find(std::string("\n") + section + ":");
        if (start == std::string::npos) return std::string();
        const size_t at = atEnd ? text.find("\n}", start + 1) : text.find('\n', start + 1);
        return at == std::string::npos ? std::string() : text.insert(at + 1, line);
    };
    const std::string damaged = withinBlock(cutBeforeTakes(whole), "Objects", "\tBroken: \"open\n", false);
    std::string noDocument = withinBlock(cutBeforeTakes(whole), "Documents", "\tDocument: 99, \"Bad\", \"Model\" {\n\t}\n", true);
    const size_t count = noDocument.find("Count: 1");
    ASSERT_FALSE(damaged.empty());
    ASSERT_NE(count, std::string::npos);
    noDocument.replace(count, 8, "Count: 2");
    const std::string noDocumentDamaged = withinBlock(noDocument, "Objects", "\tBroken: \"open\n", false);
    const std::string corrupted = "File is corrupted " + Path("read.qel");
    struct Case {
        const char* what;
        std::string text;
        bool result;
        int code;
        const char* message;
        bool cube;
    } cases[] = {
        {"ours, cut before the takes", cutBeforeTakes(whole), true, kQelStatusInvalidFile,
         "File is corrupted (its Takes section is missing)", true},
        {"ours, whole", whole, true, kQelStatusSuccess, nullptr, true},
        {"ours, written without animation", still, true, kQelStatusSuccess, nullptr, true},
        {"another writer's, without takes", other, true, kQelStatusSuccess, nullptr, true},
        {"ours, cut before the takes, objects damaged", damaged, true, kQelStatusInvalidFile, corrupted.c_str(), false},
        {"ours, cut before the takes, a document that is none", noDocument, false, kQelStatusFailure, nullptr, false},
        {"ours, cut before the takes, a document that is none, objects damaged", noDocumentDamaged, false,
         kQelStatusInvalidFile, corrupted.c_str(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QelPutFile(Path("read.qel"), c.text);
        QelScene* read = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        const bool result = importer->Initialize(Path("read.qel").c_str(), -1, nullptr) && importer->Import(read);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(importer->GetStatus().GetCode(), c.code);
        if (c.message) {
            EXPECT_STREQ(importer->GetStatus().GetErrorString(), c.message);
        }
        // The scene is there as far as the file goes.
        EXPECT_EQ(read->GetRootNode()->FindChild("CubeNode", true) != nullptr, c.cube);
        importer->Destroy();
        read->Destroy();
    }
}

// What a file asks to be allocated is charged to the import memory budget of the IO settings: the
// inflated arrays, and the growth of every sparse blend-shape target to its mesh's size (small
// shapes of a large mesh would multiply it). Past the budget the read fails, naming it.
TEST_F(Writer7Fixture, ImportsPastTheMemoryBudgetFailNamingIt)
{
    constexpr int kPoints = 4000;
    constexpr int kShapes = 64;
    QelMesh* mesh = QelMesh::Create(manager, "Strip");
    mesh->InitControlPoints(kPoints);
    for (int i = 0; i < kPoints; ++i) mesh->SetControlPointAt(QelVector4(i % 100, i / 100, 0.0, 1.0), i);
    for (int i = 0; i + 2 < kPoints; i += 3) {
        mesh->BeginPolygon();
        for (int k = 0; k < 3; ++k) mesh->AddPolygon(i + k);
        mesh->EndPolygon();
    }
    AddNode("Strip", mesh);
    QelBlendShape* blend = QelBlendShape::Create(manager, "Blend");
    mesh->AddDeformer(blend);
    QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "Channel");
    blend->AddBlendShapeChannel(channel);
    for (int t = 0; t < kShapes; ++t) {
        QelShape* shape = QelShape::Create(manager, ("Target" + std::to_string(t)).c_str());
        shape->InitControlPoints(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            QelVector4 p = mesh->GetControlPointAt(i);
            if (i == t) p.z += 1.0;
            shape->SetControlPointAt(p, i);
        }
        channel->AddTargetShape(shape, 100.0 * (t + 1) / kShapes);
    }
    ASSERT_TRUE(Write(scene, "budget.qel")) << status.GetErrorString();

    struct Case {
        const char* what;
        uint64_t limit;
        bool reads;
    } cases[] = {
        {"arrays past the budget", 64 << 10, false},
        {"shapes grown past the budget", 2 << 20, false},
        {"within the budget", 64 << 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings->GetImportBudget().SetLimit(c.limit);
        QelScene* read = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        const bool result = importer->Initialize(Path("budget.qel").c_str(), -1, settings) && importer->Import(read);
        EXPECT_EQ(result, c.reads) << importer->GetStatus().GetErrorString();
        if (!c.reads) {
            EXPECT_EQ(importer->GetStatus().GetCode(), kQelStatusInsufficientMemory);
            EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()),
                      "The file needs more memory than the import memory budget of " + std::to_string(c.limit) +
                          " bytes");
        }
        EXPECT_LE(settings->GetImportBudget().GetUsed(), c.limit);
        importer->Destroy();
        read->Destroy();
    }
    settings->GetImportBudget().SetLimit(0);
}
