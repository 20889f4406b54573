// The ULV reader on files laid out byte by byte the way other exporters write them: key-framer
// nodes out of order, instances, odd parent ids, keys with spline values, and mesh local axes.
#include "QelUlvTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/ulv/QelUlvReader.h"
#include "sdk/formats/ulv/QelUlvWriter.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cmath>
#include <map>

using namespace ulv;

namespace {

constexpr uint16_t kObjectNode = 0xB002;

Bytes Text(const std::string& text)
{
    Bytes bytes;
    PutText(bytes, text);
    return bytes;
}

Bytes Floats(std::initializer_list<float> values)
{
    Bytes bytes;
    for (float value : values) PutFloat(bytes, value);
    return bytes;
}

// A key: frame, flag word and the floats its flag bits announce, then the value.
struct RawKey {
    uint32_t frame;
    uint16_t flags;
    std::vector<float> spline;
    std::vector<float> value;
};

Bytes Track(uint16_t tag, const std::vector<RawKey>& keys)
{
    Bytes body;
    Put16(body, 0);
    Put32(body, 0);
    Put32(body, 0);
    Put32(body, uint32_t(keys.size()));
    for (const RawKey& key : keys) {
        Put32(body, key.frame);
        Put16(body, key.flags);
        for (float f : key.spline) PutFloat(body, f);
        for (float f : key.value) PutFloat(body, f);
    }
    return Chunk(tag, body);
}

Bytes NodeHeader(const std::string& name, uint16_t parent)
{
    Bytes body = Text(name);
    Put16(body, 0x4000);
    Put16(body, 0);
    Put16(body, parent);
    return Chunk(UlvTag::NODE_HDR, body);
}

Bytes NodeId(uint16_t id)
{
    Bytes body;
    Put16(body, id);
    return Chunk(UlvTag::NODE_ID, body);
}

// An object node: id, header, optional instance name, pivot, then its tracks.
Bytes ObjectNode(uint16_t id, const std::string& name, uint16_t parent, const std::string& instance = "",
                 const Bytes& tracks = {}, std::initializer_list<float> pivot = {0, 0, 0})
{
    Bytes body = Join({NodeId(id), NodeHeader(name, parent)});
    if (!instance.empty()) body = Join({body, Chunk(UlvTag::INSTANCE_NAME, Text(instance))});
    return Chunk(kObjectNode, Join({body, Chunk(UlvTag::PIVOT, Floats(pivot)), tracks}));
}

// A one-triangle mesh with the local axes given (12 floats: three axes, then the origin).
Bytes TriangleObject(const std::string& name, const std::vector<float>& points, const std::vector<float>& matrix)
{
    Bytes pointArray;
    Put16(pointArray, uint16_t(points.size() / 3));
    for (float f : points) PutFloat(pointArray, f);
    Bytes faceArray;
    Put16(faceArray, 1);
    for (uint16_t v : {0, 1, 2, 7}) Put16(faceArray, v);
    Bytes matrixBytes;
    for (float f : matrix) PutFloat(matrixBytes, f);
    const Bytes mesh = Join({Chunk(UlvTag::POINT_ARRAY, pointArray), Chunk(UlvTag::FACE_ARRAY, faceArray),
                             Chunk(UlvTag::MESH_MATRIX, matrixBytes)});
    return Chunk(UlvTag::NAMED_OBJECT, Join({Text(name), Chunk(UlvTag::N_TRI_OBJECT, mesh)}));
}

// A mesh of faces (three corners each, flag 7) with the given chunks inside the face array and
// texture vertices, one per point.
Bytes MeshObject(const std::string& name, const std::vector<float>& points, const std::vector<uint16_t>& corners,
                 const Bytes& faceParts)
{
    const uint16_t pointCount = uint16_t(points.size() / 3);
    Bytes pointArray, texVerts;
    Put16(pointArray, pointCount);
    Put16(texVerts, pointCount);
    for (float f : points) PutFloat(pointArray, f);
    for (uint16_t i = 0; i < pointCount; ++i) {
        PutFloat(texVerts, float(i));
        PutFloat(texVerts, 0.5f);
    }
    Bytes faceArray;
    Put16(faceArray, uint16_t(corners.size() / 3));
    for (size_t i = 0; i < corners.size(); ++i) {
        Put16(faceArray, corners[i]);
        if (i % 3 == 2) Put16(faceArray, 7);
    }
    faceArray.insert(faceArray.end(), faceParts.begin(), faceParts.end());
    Bytes matrixBytes;
    for (float f : {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}) PutFloat(matrixBytes, f);
    const Bytes mesh = Join({Chunk(UlvTag::POINT_ARRAY, pointArray), Chunk(UlvTag::TEX_VERTS, texVerts),
                             Chunk(UlvTag::FACE_ARRAY, faceArray), Chunk(UlvTag::MESH_MATRIX, matrixBytes)});
    return Chunk(UlvTag::NAMED_OBJECT, Join({Text(name), Chunk(UlvTag::N_TRI_OBJECT, mesh)}));
}

Bytes MaterialGroup(const std::string& material, const std::vector<uint16_t>& faces)
{
    Bytes body = Text(material);
    Put16(body, uint16_t(faces.size()));
    for (uint16_t f : faces) Put16(body, f);
    return Chunk(UlvTag::MSH_MAT_GROUP, body);
}

Bytes IntPercent(uint16_t tag, int16_t value)
{
    Bytes body;
    Put16(body, uint16_t(value));
    return Chunk(tag, Chunk(UlvTag::INT_PERCENTAGE, body));
}

Bytes FloatPercent(uint16_t tag, float value) { return Chunk(tag, Chunk(UlvTag::FLOAT_PERCENTAGE, Floats({value}))); }

Bytes Color24(uint16_t tag, uint8_t r, uint8_t g, uint8_t b)
{
    return Chunk(tag, Chunk(UlvTag::COLOR_24, Bytes{r, g, b}));
}

Bytes Scene(const Bytes& objects, const Bytes& nodes)
{
    Bytes version;
    Put32(version, 3);
    Bytes kfhdr;
    Put16(kfhdr, 5);
    PutText(kfhdr, "");
    Put32(kfhdr, 100);
    return Chunk(UlvTag::M3DMAGIC, Join({Chunk(UlvTag::M3D_VERSION, version),
                                         Chunk(UlvTag::MDATA, Join({Chunk(UlvTag::MESH_VERSION, version), objects})),
                                         Chunk(UlvTag::KFDATA, Join({Chunk(UlvTag::KFHDR, kfhdr), nodes}))}));
}

// Mesh nodes by name, each with the name of its parent and its triangle count.
std::map<std::string, std::pair<std::string, int>> MeshNodes(QelScene* scene)
{
    std::map<std::string, std::pair<std::string, int>> found;
    std::vector<QelNode*> stack{scene->GetRootNode()};
    while (!stack.empty()) {
        QelNode* node = stack.back();
        stack.pop_back();
        for (int i = 0; i < node->GetChildCount(); ++i) stack.push_back(node->GetChild(i));
        if (QelMesh* mesh = node->GetMesh())
            found[node->GetName()] = {node->GetParent() ? node->GetParent()->GetName() : "", mesh->GetPolygonCount()};
    }
    return found;
}

const std::vector<float> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

class UlvForeignFileTest : public UlvSceneTest {
public:

    bool Read(const Bytes& file, const std::map<const char*, bool>& options = {})
    {
        std::map<const char*, bool> all = {{QelUlvReader::kRescalingOption, false},
                                           {QelUlvReader::kFilterOption, false},
                                           {QelUlvReader::kReferenceNodeOption, false}};
        for (const auto& [key, value] : options) all[key] = value;
        return ReadUlvFile(manager, scene, &status, WriteBytes("foreign.ulv", file), all);
    }

    QelAnimLayer* Layer() const
    {
        return scene->GetSourceObjectCount<QelAnimLayer>() ? scene->GetSourceObject<QelAnimLayer>(0) : nullptr;
    }

};

} // namespace

TEST_F(UlvForeignFileTest, ParentIdsAsWrittenElsewhere)
{
    // Ids out of file order; parents by id: -1 and 65535 (none), past the end, a loop, an instance.
    const Bytes nodes = Join({
        ObjectNode(5, "Child", 2),
        ObjectNode(2, "$$$DUMMY", 0xFFFF, "Group"),
        ObjectNode(0, "Box", 0xFFFF),
        ObjectNode(1, "Box", 2, "Copy"),
        ObjectNode(3, "Far", 40),
        ObjectNode(4, "LoopA", 6),
        ObjectNode(6, "LoopB", 4),
    });
    const Bytes objects = Join({TriangleObject("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}, kIdentity),
                                TriangleObject("Child", {0, 0, 0, 1, 0, 0, 0, 1, 0}, kIdentity)});
    ASSERT_TRUE(Read(Scene(objects, nodes))) << status.GetErrorString();
    struct Case {
        const char* node;
        const char* parent; // null: the top node
        bool mesh;
    };
    const Case cases[] = {
        {"Child", "$$$DUMMY.Group", true}, {"$$$DUMMY.Group", nullptr, false}, {"Box", nullptr, true},
        {"Box.Copy", "$$$DUMMY.Group", true}, {"Far", nullptr, false},
    };
    for (const Case& c : cases) {
        QelNode* node = Find(c.node);
        ASSERT_NE(node, nullptr) << c.node;
        QelNode* parent = c.parent ? Find(c.parent) : scene->GetRootNode();
        EXPECT_EQ(node->GetParent(), parent) << c.node;
        EXPECT_EQ(node->GetMesh() != nullptr, c.mesh) << c.node;
    }
    EXPECT_EQ(Find("Box")->GetMesh(), Find("Box.Copy")->GetMesh());
    // The loop is cut: both nodes stay in the scene.
    QelNode* a = Find("LoopA");
    QelNode* b = Find("LoopB");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->GetParent() == b || b->GetParent() == a);
}

TEST_F(UlvForeignFileTest, KeysWithSplineValuesAndAccumulatingRotations)
{
    const float quarter = float(M_PI / 2);
    // Flag bits: 0 tension, 1 continuity, 2 bias, 3 ease to, 4 ease from: one float each.
    const Bytes tracks = Join({
        Track(UlvTag::POS_TRACK_TAG, {{0, 0x19, {0.5f, 0.25f, 0.75f}, {1, 2, 3}},
                                      {10, 0x07, {0.1f, 0.2f, 0.3f}, {4, 5, 6}},
                                      {20, 0x00, {}, {7, 8, 9}}}),
        Track(UlvTag::ROT_TRACK_TAG, {{0, 0x18, {1, 1}, {quarter, 0, 0, 1}}, {30, 0x01, {0.5f}, {quarter, 0, 0, 1}},
                                      {60, 0, {}, {quarter, 0, 0, 1}}}),
        Track(UlvTag::SCL_TRACK_TAG, {{0, 0x02, {0.5f}, {0, 0, 0}}, {15, 0x04, {0.5f}, {1, 2, 3}}}),
        Track(UlvTag::MORPH_TRACK_TAG, {}),
    });
    const Bytes nodes = ObjectNode(0, "Box", 0xFFFF, "", tracks);
    ASSERT_TRUE(Read(Scene(TriangleObject("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}, kIdentity), nodes)))
        << status.GetErrorString();
    QelNode* box = Find("Box");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(Layer(), nullptr);
    struct Channel {
        QelProperty* property;
        const char* name;
        const char* channel;
        std::vector<double> frames;
        std::vector<double> values;
    };
    const Channel channels[] = {
        {&box->LclTranslation, "Lcl Translation", "X", {0, 10, 20}, {1, 4, 7}},
        {&box->LclTranslation, "Lcl Translation", "Z", {0, 10, 20}, {-2, -5, -8}},
        {&box->LclScaling, "Lcl Scaling", "X", {0, 15}, {0, 1}},
        {&box->LclScaling, "Lcl Scaling", "Y", {0, 15}, {0, 3}},
    };
    for (const Channel& c : channels) {
        QelAnimCurve* curve = c.property->GetCurve(Layer(), c.name, c.channel, false);
        ASSERT_NE(curve, nullptr) << c.name << c.channel;
        ASSERT_EQ(curve->KeyGetCount(), int(c.frames.size())) << c.name << c.channel;
        for (size_t k = 0; k < c.frames.size(); ++k) {
            EXPECT_NEAR(curve->KeyGetTime(int(k)).GetSeconds(), c.frames[k] / 30.0, 1e-9) << c.name << c.channel << k;
            EXPECT_NEAR(curve->KeyGetValue(int(k)), c.values[k], 1e-5) << c.name << c.channel << k;
        }
    }
    // The turns about the file's Z add up: 90, 180, 270 about the scene's Y.
    QelAnimCurve* y = box->LclRotation.GetCurve(Layer(), "Lcl Rotation", "Y", false);
    QelAnimCurve* x = box->LclRotation.GetCurve(Layer(), "Lcl Rotation", "X", false);
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(y->KeyGetCount(), 3);
    EXPECT_NEAR(y->KeyGetTime(2).GetSeconds(), 2.0, 1e-9);
    for (int k = 0; k < 3; ++k) {
        const double angle = 90.0 * (k + 1);
        // Euler angles may express the same turn with X and Z at 180: compare the turn's cosine.
        const double cosY = std::cos(y->KeyGetValue(k) * M_PI / 180) * std::cos(x->KeyGetValue(k) * M_PI / 180);
        EXPECT_NEAR(cosY, std::cos(angle * M_PI / 180), 1e-4) << k;
    }
    // A scale key of zero is kept as it is.
    const QelVector4 scale = Vector(box->LclScaling);
    EXPECT_NEAR(scale.x + scale.y + scale.z, 0.0, 1e-9);
}

TEST_F(UlvForeignFileTest, PointsStoredInWorldSpaceComeBackAroundThePivot)
{
    // Local axes: X and Y swapped (a mirror), origin at (10, 20, 30); points are stored in world space.
    struct Case {
        const char* name;
        std::vector<float> matrix;
        std::initializer_list<float> pivot;
        float expect[3][3]; // control points in the scene (x, z, -y of the local point, less the pivot)
    };
    const Case cases[] = {
        {"Plain", {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}, {0, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}}},
        {"Mirror", {0, 1, 0, 1, 0, 0, 0, 0, 1, 10, 20, 30}, {0, 0, 0}, {{0, 0, 0}, {0, 0, -1}, {1, 0, 0}}},
        {"Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30}, {0, 0, 0}, {{10, 30, -20}, {11, 30, -20}, {10, 30, -21}}},
        {"Pivoted", {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}, {1, 2, 3}, {{-1, -3, 2}, {0, -3, 2}, {-1, -3, 1}}},
    };
    for (const Case& c : cases) {
        manager->Destroy();
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "File");
        const Bytes nodes = ObjectNode(0, c.name, 0xFFFF, "", {}, c.pivot);
        ASSERT_TRUE(Read(Scene(TriangleObject(c.name, {10, 20, 30, 11, 20, 30, 10, 21, 30}, c.matrix), nodes)))
            << c.name;
        QelNode* node = Find(c.name);
        ASSERT_NE(node, nullptr) << c.name;
        QelMesh* mesh = node->GetMesh();
        ASSERT_NE(mesh, nullptr) << c.name;
        ASSERT_EQ(mesh->GetPolygonCount(), 1) << c.name;
        for (int k = 0; k < 3; ++k) {
            // The face keeps its corner order whatever the determinant.
            EXPECT_EQ(mesh->GetPolygonVertex(0, k), k) << c.name;
            const QelVector4 p = mesh->GetControlPoints()[k];
            EXPECT_NEAR(p.x, c.expect[k][0], 1e-5) << c.name << k;
            EXPECT_NEAR(p.y, c.expect[k][1], 1e-5) << c.name << k;
            EXPECT_NEAR(p.z, c.expect[k][2], 1e-5) << c.name << k;
        }
    }
}

TEST_F(UlvForeignFileTest, MaterialsAsWrittenElsewhere)
{
    Bytes tiling;
    Put16(tiling, 0x10);
    const Bytes texture = Chunk(UlvTag::MAT_TEXMAP, Join({Chunk(UlvTag::INT_PERCENTAGE, Bytes{50, 0}),
                                                          Chunk(UlvTag::MAT_MAPNAME, Text("wood.png")),
                                                          Chunk(UlvTag::MAT_MAP_TILING, tiling),
                                                          Chunk(UlvTag::MAT_MAP_USCALE, Floats({2})),
                                                          Chunk(UlvTag::MAT_MAP_VSCALE, Floats({4})),
                                                          Chunk(UlvTag::MAT_MAP_UOFFSET, Floats({0.25f})),
                                                          Chunk(UlvTag::MAT_MAP_VOFFSET, Floats({0.5f}))}));
    // Shininess as a float fraction, strength and transparency as int percentages; then a
    // second entry of the same name.
    const Bytes materials = Join({
        Chunk(UlvTag::MAT_ENTRY, Join({Chunk(UlvTag::MAT_NAME, Text("Shiny")), Color24(UlvTag::MAT_DIFFUSE, 255, 0, 0),
                                       FloatPercent(UlvTag::MAT_SHININESS, 0.25f), IntPercent(UlvTag::MAT_SHIN2PCT, 75),
                                       IntPercent(UlvTag::MAT_TRANSPARENCY, 50), Chunk(UlvTag::MAT_TWO_SIDE, {}),
                                       texture})),
        Chunk(UlvTag::MAT_ENTRY, Join({Chunk(UlvTag::MAT_NAME, Text("Shiny")), Color24(UlvTag::MAT_DIFFUSE, 0, 0, 255)})),
    });
    // Three faces: one of "Shiny", one naming a material the file lacks, one in no group; the
    // smoothing chunk holds fewer entries than there are faces.
    Bytes smoothing;
    Put32(smoothing, 1);
    const Bytes faceParts = Join({MaterialGroup("Shiny", {0}), MaterialGroup("Missing", {1, 9}),
                                  Chunk(UlvTag::SMOOTH_GROUP, smoothing)});
    const Bytes mesh =
        MeshObject("Plate", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3, 1, 2, 3}, faceParts);
    ASSERT_TRUE(Read(Scene(Join({materials, mesh}), ObjectNode(0, "Plate", 0xFFFF)))) << status.GetErrorString();

    QelNode* plate = Find("Plate");
    ASSERT_NE(plate, nullptr);
    QelMesh* read = plate->GetMesh();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetPolygonCount(), 3);
    // Every face takes the first material of the name, with its values: the face naming no
    // entry and the face in no group fall back to slot 0. The textured faces share one slot.
    QelLayerElementArray* indices = read->GetLayer(0)->GetMaterials()->GetIndexArray();
    ASSERT_EQ(indices->GetCount(), 3);
    EXPECT_EQ(indices->GetAt<int>(0), indices->GetAt<int>(2));
    for (int p = 0; p < 3; ++p) {
        auto* shiny = QelCast<QelSurfacePhong>(plate->GetMaterial(indices->GetAt<int>(p)));
        ASSERT_NE(shiny, nullptr) << p;
        EXPECT_STREQ(shiny->GetName(), "Shiny") << p;
        EXPECT_NEAR(shiny->DiffuseColor.Get<QelDouble3>().data[0], 1.0, 1e-6) << p;
        EXPECT_NEAR(shiny->ShininessExponent.Get<double>(), 32.0, 1e-6) << p;
        EXPECT_NEAR(shiny->SpecularFactor.Get<double>(), 1.0, 1e-6) << p;
        EXPECT_NEAR(shiny->TransparencyFactor.Get<double>(), 0.5, 1e-6) << p;
    }
    EXPECT_EQ(plate->GetShadingMode(), 4);

    ASSERT_EQ(scene->GetSourceObjectCount<QelFileTexture>(), 1);
    QelFileTexture* wood = scene->GetSourceObject<QelFileTexture>(0);
    EXPECT_NEAR(wood->Alpha.Get<double>(), 0.5, 1e-6);
    const QelDouble3 scaling = wood->Scaling.Get<QelDouble3>();
    EXPECT_NEAR(scaling.data[0], 2.0, 1e-6);
    EXPECT_NEAR(scaling.data[1], 4.0, 1e-6);
    const QelDouble3 translation = wood->Translation.Get<QelDouble3>();
    EXPECT_NEAR(translation.data[0], -1.0, 1e-6);
    EXPECT_NEAR(translation.data[1], 0.5, 1e-6);
    EXPECT_EQ(wood->WrapModeU.Get<int>(), 1); // a decal does not repeat
}

TEST_F(UlvForeignFileTest, SpotLightsAndCamerasWithRollsAndTargetTracks)
{
    // A spot light with roll, falloff and multiplier; a camera of a 35 mm lens rolled by 15.
    Bytes spot = Floats({0, 0, 10});
    const Bytes spotParts = Join({Chunk(UlvTag::DL_SPOT_ROLL, Floats({20})), Chunk(UlvTag::DL_RAY_BIAS, Floats({1}))});
    const Bytes cone = Chunk(UlvTag::DL_SPOTLIGHT, Join({Floats({0, 0, 0, 30, 40}), spotParts}));
    spot = Join({spot, Chunk(UlvTag::COLOR_F, Floats({1, 1, 1})), Chunk(UlvTag::DL_MULTIPLIER, Floats({1.5f})), cone});
    const Bytes camera = Join({Floats({0, -10, 0, 0, 0, 0, 15, 35}), Chunk(UlvTag::CAM_RANGES, Floats({1, 100}))});
    const Bytes objects = Join({Chunk(UlvTag::NAMED_OBJECT, Join({Text("Spot"), Chunk(UlvTag::N_DIRECT_LIGHT, spot)})),
                                Chunk(UlvTag::NAMED_OBJECT, Join({Text("Cam"), Chunk(UlvTag::N_CAMERA, camera)}))});
    auto node = [](uint16_t tag, uint16_t id, const std::string& name, const Bytes& tracks) {
        return Chunk(tag, Join({NodeId(id), NodeHeader(name, 0xFFFF), tracks}));
    };
    const Bytes nodes = Join({
        node(UlvTag::TARGET_NODE_TAG, 1, "Cam", Track(UlvTag::POS_TRACK_TAG, {{0, 0, {}, {1, 2, 3}}})),
        node(UlvTag::CAMERA_NODE_TAG, 0, "Cam",
             Join({Track(UlvTag::POS_TRACK_TAG, {{0, 0, {}, {0, -10, 0}}}),
                   Track(UlvTag::FOV_TRACK_TAG, {{0, 0x01, {0.5f}, {50}}}),
                   Track(UlvTag::ROLL_TRACK_TAG, {{0, 0x18, {0, 0}, {15}}})})),
        node(UlvTag::SPOTLIGHT_NODE_TAG, 2, "Spot",
             Join({Track(UlvTag::POS_TRACK_TAG, {{0, 0, {}, {0, 0, 10}}}),
                   Track(UlvTag::COL_TRACK_TAG, {{0, 0, {}, {1, 0.5f, 0.25f}}}),
                   Track(UlvTag::HOT_TRACK_TAG, {{0, 0x02, {0}, {30}}}),
                   Track(UlvTag::FALL_TRACK_TAG, {{0, 0, {}, {40}}}),
                   Track(UlvTag::ROLL_TRACK_TAG, {{0, 0, {}, {20}}})})),
        node(UlvTag::L_TARGET_NODE_TAG, 3, "Spot", Track(UlvTag::POS_TRACK_TAG, {{0, 0x04, {0}, {4, 5, 6}}})),
    });
    ASSERT_TRUE(Read(Scene(objects, nodes))) << status.GetErrorString();

    QelNode* cam = Find("Cam");
    QelNode* spotNode = Find("Spot");
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(spotNode, nullptr);
    auto* lens = QelCast<QelCamera>(cam->GetNodeAttribute());
    auto* light = QelCast<QelLight>(spotNode->GetNodeAttribute());
    ASSERT_NE(lens, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_NEAR(lens->FocalLength.Get<double>(), 35.0, 1e-4);
    EXPECT_NEAR(lens->FieldOfView.Get<double>(), 50.0, 1e-6);
    EXPECT_NEAR(lens->Roll.Get<double>(), 15.0, 1e-6);
    EXPECT_NEAR(lens->GetNearPlane(), 1.0, 1e-6);
    EXPECT_NEAR(lens->GetFarPlane(), 1000.0, 1e-3);
    EXPECT_NEAR(light->OuterAngle.Get<double>(), 30.0, 1e-6);
    EXPECT_NEAR(light->Intensity.Get<double>(), 150.0, 1e-4);
    EXPECT_NEAR(light->FindProperty("Color").Get<QelDouble3>().data[1], 0.5, 1e-6);
    struct Target {
        QelNode* owner;
        const char* name;
        double x, y, z;
    };
    const Target targets[] = {{cam, "Cam.Target", 1, 3, -2}, {spotNode, "Spot.Target", 4, 6, -5}};
    for (const Target& t : targets) {
        QelNode* target = Find(t.name);
        ASSERT_NE(target, nullptr) << t.name;
        EXPECT_EQ(t.owner->GetTarget(), target) << t.name;
        const QelVector4 at = Vector(target->LclTranslation);
        EXPECT_NEAR(at.x, t.x, 1e-6) << t.name;
        EXPECT_NEAR(at.y, t.y, 1e-6) << t.name;
        EXPECT_NEAR(at.z, t.z, 1e-6) << t.name;
    }
}

TEST_F(UlvForeignFileTest, AHierarchyOutOfOrderSurvivesAWriteAndARead)
{
    const Bytes nodes = Join({ObjectNode(3, "Child", 1), ObjectNode(1, "Box", 0xFFFF), ObjectNode(2, "Box", 1, "Copy")});
    const Bytes objects = Join({TriangleObject("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}, kIdentity),
                                TriangleObject("Child", {0, 0, 0, 1, 0, 0, 0, 1, 0}, kIdentity)});
    ASSERT_TRUE(Read(Scene(objects, nodes))) << status.GetErrorString();
    using Nodes = std::map<std::string, std::pair<std::string, int>>;
    EXPECT_EQ(MeshNodes(scene), (Nodes{{"Box", {"RootNode", 1}}, {"Box.Copy", {"Box", 1}}, {"Child", {"Box", 1}}}));

    int writerId = -1, count = 0;
    manager->GetIOPluginRegistry()->RegisterWriter(QelUlvWriter::Create, UlvWriterInfo, &writerId, &count);
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    QelUlvWriter::AddExportOptions(settings);
    settings->SetBoolProp(QelUlvWriter::kReferenceNodeOption, false);
    QelExporter* exporter = QelExporter::Create(manager, "");
    const std::string path = Path("again.ulv");
    const bool written = exporter->Initialize(path.c_str(), writerId, settings) && exporter->Export(scene);
    exporter->Destroy();
    settings->Destroy();
    ASSERT_TRUE(written);
    scene = QelScene::Create(manager, "Back");
    ASSERT_TRUE(Read(ReadBytes(path))) << status.GetErrorString();
    // The writer's names lose the full stop; the hierarchy and the faces come back.
    EXPECT_EQ(MeshNodes(scene), (Nodes{{"Box", {"RootNode", 1}}, {"Box_Copy", {"Box", 1}}, {"Child", {"Box", 1}}}));
}

TEST_F(UlvForeignFileTest, AForeignSceneSurvivesTheNativeFormat)
{
    const float quarter = float(M_PI / 2);
    const Bytes boxTracks = Join({Track(UlvTag::POS_TRACK_TAG, {{0, 0x19, {0.5f, 0, 0}, {1, 2, 3}}, {10, 0, {}, {4, 5, 6}}}),
                                  Track(UlvTag::ROT_TRACK_TAG, {{0, 0, {}, {quarter, 0, 0, 1}}, {30, 0, {}, {quarter, 0, 0, 1}}})});
    const Bytes nodes = Join({ObjectNode(3, "Child", 1), ObjectNode(1, "Box", 0xFFFF, "", boxTracks),
                              ObjectNode(2, "Box", 1, "Copy")});
    const Bytes objects = Join({TriangleObject("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}, kIdentity),
                                TriangleObject("Child", {0, 0, 0, 1, 0, 0, 0, 1, 0}, kIdentity)});
    ASSERT_TRUE(Read(Scene(objects, nodes))) << status.GetErrorString();
    const auto before = MeshNodes(scene);
    ASSERT_EQ(before.size(), 3u);

    const std::string path = Path("scene.qel");
    QelExporter* exporter = QelExporter::Create(manager, "");
    const bool written = exporter->Initialize(path.c_str(), -1, nullptr) && exporter->Export(scene);
    exporter->Destroy();
    ASSERT_TRUE(written);
    scene = QelScene::Create(manager, "Back");
    QelImporter* importer = QelImporter::Create(manager, "");
    const bool read = importer->Initialize(path.c_str()) && importer->Import(scene);
    importer->Destroy();
    ASSERT_TRUE(read);
    EXPECT_EQ(MeshNodes(scene), before);
    QelNode* box = Find("Box");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(Layer(), nullptr);
    struct Channel {
        QelProperty* property;
        const char* name;
        const char* channel;
        int keys;
        double last;
    };
    const Channel channels[] = {
        {&box->LclTranslation, "Lcl Translation", "Z", 2, -5.0},
        {&box->LclRotation, "Lcl Rotation", "Y", 2, 180.0},
    };
    for (const Channel& c : channels) {
        QelAnimCurve* curve = c.property->GetCurve(Layer(), c.name, c.channel, false);
        ASSERT_NE(curve, nullptr) << c.name;
        ASSERT_EQ(curve->KeyGetCount(), c.keys) << c.name;
        EXPECT_NEAR(std::fabs(curve->KeyGetValue(c.keys - 1)), std::fabs(c.last), 1e-3) << c.name;
    }
}
