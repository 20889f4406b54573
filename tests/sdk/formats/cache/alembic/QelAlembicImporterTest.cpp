// The Alembic scene import: the object walk and its nodes, meshes with their normals and UVs,
// deformers of animated properties, materials and their assignment, transforms and their keys,
// and the time range of the animation stack.
#include "tests/sdk/formats/cache/alembic/AlembicSceneTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cmath>

using namespace AbcTest;

namespace {

class AlembicImportTest : public AlembicSceneTest {
protected:
    QelMesh* MeshOf(const char* node)
    {
        QelNode* n = FindNode(node);
        return n ? QelCast<QelMesh>(n->GetNodeAttribute()) : nullptr;
    }
    // Each case of a table imports into a scene of its own.
    void NewScene() { scene = QelScene::Create(manager, "Case"); }
};

TEST_F(AlembicImportTest, AnArchiveWithoutObjectsSpansNothing)
{
    auto importer = Import(Archive());
    EXPECT_EQ(importer->GetObjectCount(), 0);
    ASSERT_EQ(scene->GetSourceObjectCount<QelAnimStack>(), 1);
    QelAnimStack* stack = scene->GetSourceObject<QelAnimStack>();
    EXPECT_STREQ(stack->GetName(), "walk.abc");
    EXPECT_EQ(stack->GetLocalTimeSpan().GetStart(), QelTime(0));
    EXPECT_EQ(stack->GetLocalTimeSpan().GetStop(), QelTime(0));
    EXPECT_EQ(scene->GetSourceObjectCount<QelAnimLayer>(), 1);
    EXPECT_STREQ(scene->GetSourceObject<QelAnimLayer>()->GetName(), "BaseLayer");
    EXPECT_EQ(scene->GetSourceObjectCount<QelCache>(), 0);
}

TEST_F(AlembicImportTest, StaticMeshUnderStaticTransform)
{
    Archive a;
    a.top.children.push_back(Xform("xform1", {XformValues{}}, 0, {PolyMesh("meshShape1", QuadSpec())}));
    auto importer = Import(a);
    EXPECT_EQ(importer->GetObjectCount(), 2);
    QelNode* xform = FindNode("xform1");
    ASSERT_NE(xform, nullptr);
    EXPECT_EQ(xform->GetParent(), scene->GetRootNode());
    QelNode* shape = FindNode("meshShape1");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetParent(), xform);
    QelMesh* mesh = MeshOf("meshShape1");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetControlPointsCount(), 4);
    EXPECT_EQ(mesh->GetControlPoints()[2], QelVector4(1, 1, 0, 1));
    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    // The quad's corner is not degenerate: its vertices come in reverse.
    const int expected[] = {3, 2, 1, 0};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(mesh->GetPolygonVertex(0, k), expected[k]);
    EXPECT_EQ(mesh->GetElementNormalCount(), 1);
    EXPECT_EQ(mesh->GetDeformerCount(), 0);
    EXPECT_EQ(scene->GetSourceObjectCount<QelCache>(), 0);
    EXPECT_EQ(importer->GetHandle(1)->result, shape);
}

TEST_F(AlembicImportTest, FacesThatCannotBeBuiltAreLeftOut)
{
    MeshSpec spec = QuadSpec();
    // A collinear first corner keeps its order; a two-vertex face and one naming point 9 go.
    spec.positions = {{0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0}};
    spec.faceIndices = {0, 1, 2, 0, 1, 0, 1, 9, 0, 1, 3};
    spec.faceCounts = {3, 2, 3, 3};
    Archive a;
    a.top.children.push_back(PolyMesh("mesh", spec));
    Import(a);
    QelMesh* mesh = MeshOf("mesh");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 0), 0);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 2), 2);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 0), 3);
}

TEST_F(AlembicImportTest, AnimatedPositionsGetTheirDeformers)
{
    MeshSpec spec = QuadSpec();
    spec.sampling = 1;
    spec.positions.push_back({0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1});
    spec.extra.push_back(Array("velocity", kFloat32, 3,
                               {Pack(std::vector<float>(12, 0.0f)), Pack(std::vector<float>(12, 1.0f))}, 1));
    spec.extra.push_back(Array("uv", kFloat32, 2,
                               {Pack(std::vector<float>(8, 0.0f)), Pack(std::vector<float>(8, 1.0f))}, 1));
    Archive a;
    a.samplings.push_back({1.0 / 24.0, {0.0}});
    a.top.children.push_back(Xform("xform1", {XformValues{}}, 0, {PolyMesh("meshShape1", spec)}));
    auto importer = Import(a);
    QelMesh* mesh = MeshOf("meshShape1");
    ASSERT_NE(mesh, nullptr);
    // ".selfBnds" changes too but plays nothing.
    ASSERT_EQ(mesh->GetDeformerCount(), 3);
    struct Row {
        const char* channel;
        int type;
        bool active;
    };
    const Row rows[] = {{"/xform1/meshShape1[P]", 0, true},
                        {"/xform1/meshShape1[velocity]", 5, false},
                        {"/xform1/meshShape1[uv]", 5, false}};
    for (int i = 0; i < 3; ++i) {
        auto* deformer = static_cast<QelVertexCacheDeformer*>(mesh->GetDeformer(i));
        EXPECT_STREQ(deformer->GetName(), "meshShape1");
        EXPECT_EQ(deformer->ChannelName.Get<QelString>(), rows[i].channel);
        EXPECT_EQ(deformer->ChannelType.Get<int>(), rows[i].type) << rows[i].channel;
        EXPECT_EQ(deformer->Active.Get<bool>(), rows[i].active) << rows[i].channel;
        ASSERT_NE(deformer->GetCache(), nullptr);
        EXPECT_STREQ(deformer->GetCache()->GetName(), "walk.abcCache");
    }
    auto* cache = static_cast<QelCache*>(static_cast<QelVertexCacheDeformer*>(mesh->GetDeformer(0))->GetCache());

    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetCacheFileType(), QelCache::kFileTypeAlembic);
    QelString relative, absolute;
    cache->GetCacheFileName(relative, absolute);
    EXPECT_EQ(relative, "walk.abc");
    EXPECT_EQ(absolute, (scratch / "walk.abc").c_str());
    // Two samples at 24 per second: the mesh ends one step past the last; the static transform
    // above it spans the one second of the identity sampling, and so does the stack.
    EXPECT_EQ(importer->GetHandle(1)->wrapper->GetStopTime(), QelTime(QelTime::kTicksPerSecond / 12));
    QelAnimStack* stack = scene->GetSourceObject<QelAnimStack>();
    EXPECT_EQ(stack->GetLocalTimeSpan().GetStop(), QelTime(QelTime::kTicksPerSecond));
}

TEST_F(AlembicImportTest, AStaticMeshUnderAnAnimatedTransformKeepsTheCacheButHasNoDeformer)
{
    Archive a;
    a.samplings.push_back({1.0, {0.0}});
    XformValues moved;
    moved.tx = 5;
    a.top.children.push_back(Xform("xform1", {XformValues{}, moved}, 1, {PolyMesh("meshShape1", QuadSpec())}));
    Import(a);
    EXPECT_EQ(MeshOf("meshShape1")->GetDeformerCount(), 0);
    EXPECT_EQ(scene->GetSourceObjectCount<QelCache>(), 1);
}

TEST_F(AlembicImportTest, NormalScopes)
{
    // The quad's face is reversed, so per-face-vertex normals follow it: value k of the mesh's
    // polygon vertices is the file's value 3 - k.
    struct Case {
        const char* scope;
        std::vector<float> values;
        QelMappingMode mapping;
        QelReferenceMode reference;
        float firstX; // the first direct value's x
        int indices;  // index array length
    };
    auto ramp = [](int n) {
        std::vector<float> v;
        for (int i = 0; i < n; ++i) v.insert(v.end(), {float(i), 0, 1});
        return v;
    };
    const Case cases[] = {
        {"fvr", ramp(4), QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct, 3, 0},
        {"vtx", ramp(4), QelMappingMode::ByControlPoint, QelReferenceMode::Direct, 0, 0},
        {"var", ramp(1), QelMappingMode::ByPolygonVertex, QelReferenceMode::IndexToDirect, 0, 4},
    };
    for (const Case& c : cases) {
        NewScene();
        MeshSpec spec = QuadSpec();
        spec.extra.push_back(GeomParam("N", 3, c.values, c.scope));
        Archive a;
        a.top.children.push_back(PolyMesh("mesh", spec));
        Import(a);
        QelMesh* mesh = MeshOf("mesh");
        ASSERT_NE(mesh, nullptr) << c.scope;
        QelLayerElement* normals = mesh->GetElementNormal(0);
        ASSERT_NE(normals, nullptr) << c.scope;
        EXPECT_EQ(normals->GetMappingMode(), c.mapping) << c.scope;
        EXPECT_EQ(normals->GetReferenceMode(), c.reference) << c.scope;
        EXPECT_EQ(normals->GetDirectArray()->GetAt<QelVector4>(0).x, c.firstX) << c.scope;
        EXPECT_EQ(normals->GetIndexArray()->GetCount(), c.indices) << c.scope;
    }
}

TEST_F(AlembicImportTest, UniformNormalsAreReplacedByGeneratedOnes)
{
    MeshSpec spec = QuadSpec();
    spec.extra.push_back(GeomParam("N", 3, {7, 7, 7}, "uni"));
    Archive a;
    a.top.children.push_back(PolyMesh("mesh", spec));
    Import(a);
    QelLayerElement* normals = MeshOf("mesh")->GetElementNormal(0);
    ASSERT_NE(normals, nullptr);
    const QelVector4 n = normals->GetDirectArray()->GetAt<QelVector4>(0);
    EXPECT_NE(n.x, 7.0);
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-9);
}

TEST_F(AlembicImportTest, IndexedAndPlainUVs)
{
    const std::vector<uint32_t> perCorner{0, 1, 2, 1};
    struct Case {
        const char* what;
        Property uv;
        bool made;
        QelMappingMode mapping;
        std::vector<int> indices; // in the mesh's (reversed) polygon-vertex order
    };
    const Case cases[] = {
        {"indexed per face vertex", GeomParam("uv", 2, {0, 0, 1, 0, 1, 1}, "fvr", &perCorner), true,
         QelMappingMode::ByPolygonVertex, {1, 2, 1, 0}},
        {"plain per point", GeomParam("uv", 2, {0, 0, 1, 0, 1, 1, 0, 1}, "vtx"), true, QelMappingMode::ByControlPoint, {}},
        {"neither count", GeomParam("uv", 2, {0, 0, 1, 0, 1, 1}, "vtx"), false, QelMappingMode::None, {}},
    };
    for (const Case& c : cases) {
        NewScene();
        MeshSpec spec = QuadSpec();
        spec.extra.push_back(c.uv);
        Archive a;
        a.top.children.push_back(PolyMesh("mesh", spec));
        Import(a);
        QelMesh* mesh = MeshOf("mesh");
        ASSERT_NE(mesh, nullptr) << c.what;
        QelLayerElementUV* uvs = mesh->GetElementUV("uv");
        ASSERT_EQ(uvs != nullptr, c.made) << c.what;
        if (uvs) {
            QelLayerElement* element = uvs;
            EXPECT_EQ(element->GetMappingMode(), c.mapping) << c.what;
            EXPECT_EQ(element->GetDirectArray()->GetAt<QelVector2>(1).x, 1.0) << c.what;
            ASSERT_EQ(element->GetIndexArray()->GetCount(), int(c.indices.size())) << c.what;
            for (size_t i = 0; i < c.indices.size(); ++i)
                EXPECT_EQ(element->GetIndexArray()->GetAt<int>(int(i)), c.indices[i]) << c.what;
        }
    }
}

TEST_F(AlembicImportTest, MaterialsTheirTexturesAndAssignment)
{
    const NodeSpec file{"file1", "file", {Scalar("fileTextureName", kString, 1, {Text({"maps/wood.png"})})}, {}};
    const NodeSpec lambert{"lambert1", "lambert", {FloatParam("diffuse", {0.5f}), FloatParam("specularColor", {1, 0, 0})},
                           {"color", "file1.outColor"}};
    const NodeSpec blinn{"blinn1", "blinn", {FloatParam("eccentricity", {0.3f}), FloatParam("color", {0.2f, 0.3f, 0.4f})}, {}};
    const NodeSpec shiny{"phong1", "phong", {FloatParam("eccentricity", {0.01f})}, {}};
    MeshSpec spec = QuadSpec();
    spec.own.push_back(Scalar(".material.assign", kString, 1, {Text({"/materials/wood"})}));
    Object materials;
    materials.name = "materials";
    materials.children = {Material("wood", {file, lambert}), Material("late", {lambert, file}), Material("blinn", {blinn}),
                          Material("shiny", {shiny}), Material("twice", {lambert, shiny})};
    MeshSpec second = QuadSpec();
    second.own.push_back(Scalar(".material.assign", kString, 1, {Text({"/materials/twice"})}));
    Archive a;
    a.top.children.push_back(materials);
    a.top.children.push_back(PolyMesh("mesh", spec));
    a.top.children.push_back(PolyMesh("second", second));
    Import(a);

    auto find = [&](const char* name) -> QelSurfaceLambert* {
        for (int i = 0; i < scene->GetSourceObjectCount<QelSurfaceLambert>(); ++i)
            if (std::string(scene->GetSourceObject<QelSurfaceLambert>(i)->GetName()) == name)
                return scene->GetSourceObject<QelSurfaceLambert>(i);
        return nullptr;
    };
    QelSurfaceLambert* wood = find("wood");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->GetClassId(), QelSurfaceLambert::ClassId);
    EXPECT_EQ(wood->DiffuseColor.Get<QelDouble3>(), QelDouble3(1, 1, 1));
    EXPECT_EQ(wood->DiffuseFactor.Get<double>(), 0.5);
    auto* texture = QelCast<QelFileTexture>(wood->DiffuseColor.GetSourceObject(QelFileTexture::ClassId));
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetFileName(), "maps/wood.png");
    // The file node after the material node is never seen by its connection.
    ASSERT_NE(find("late"), nullptr);
    EXPECT_EQ(find("late")->DiffuseColor.GetSourceObject(QelFileTexture::ClassId), nullptr);
    EXPECT_EQ(scene->GetSourceObjectCount<QelFileTexture>(), 1);

    auto* blinnMaterial = QelCast<QelSurfacePhong>(find("blinn"));
    ASSERT_NE(blinnMaterial, nullptr);
    EXPECT_NEAR(blinnMaterial->ShininessExponent.Get<double>(), 0.5 * std::pow(0.3, -2.106), 1e-4);
    EXPECT_EQ(blinnMaterial->DiffuseColor.Get<QelDouble3>()[1], double(0.3f));
    auto* shinyMaterial = QelCast<QelSurfacePhong>(find("shiny"));
    ASSERT_NE(shinyMaterial, nullptr);
    EXPECT_EQ(shinyMaterial->ShininessExponent.Get<double>(), 300.0);

    // Each material node makes a material; the first one made stays the object's.
    QelNode* twice = FindNode("second");
    ASSERT_EQ(twice->GetMaterialCount(), 1);
    EXPECT_EQ(twice->GetMaterial(0)->GetClassId(), QelSurfaceLambert::ClassId);
    EXPECT_STREQ(twice->GetMaterial(0)->GetName(), "twice");

    QelNode* node = FindNode("mesh");
    ASSERT_EQ(node->GetMaterialCount(), 1);
    EXPECT_EQ(node->GetMaterial(0), wood);
    QelLayerElement* element = MeshOf("mesh")->GetElementMaterial(0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetMappingMode(), QelMappingMode::AllSame);
    EXPECT_EQ(element->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    ASSERT_EQ(element->GetIndexArray()->GetCount(), 1);
    EXPECT_EQ(element->GetIndexArray()->GetAt<int>(0), 0);
}

TEST_F(AlembicImportTest, TransformsAreSetAndKeyed)
{
    Archive a;
    a.samplings.push_back({1.0 / 24.0, {0.0}});
    std::vector<XformValues> walk(24);
    for (int i = 0; i < 24; ++i) walk[size_t(i)].tx = i;
    XformValues turned;
    turned.rz = 90;
    Object below;
    below.name = "camera";
    below.metaData = "schema=AbcGeom_Camera_v1;schemaObjTitle=AbcGeom_Camera_v1:.geom";
    below.children.push_back(Xform("underCamera", {XformValues{}}));
    a.top.children.push_back(Xform("walker", walk, 1, {below}));
    a.top.children.push_back(Xform("turned", {turned}));
    Import(a);

    QelNode* walker = FindNode("walker");
    ASSERT_NE(walker, nullptr);
    QelAnimLayer* layer = scene->GetSourceObject<QelAnimLayer>();
    QelAnimCurve* x = walker->LclTranslation.GetCurve(layer, "Lcl Translation", "X", false);
    ASSERT_NE(x, nullptr);
    // 24 samples at 24 per second: keys from 0 to 1 s, the last one holding the last sample.
    ASSERT_EQ(x->KeyGetCount(), 25);
    EXPECT_EQ(x->KeyGetTime(24), QelTime(QelTime::kTicksPerSecond));
    EXPECT_EQ(x->KeyGetValue(23), 23.0f);
    EXPECT_EQ(x->KeyGetValue(24), 23.0f);
    // What does not change is reduced away with its curve node.
    EXPECT_EQ(walker->LclRotation.GetCurveNode(layer, false), nullptr);

    QelNode* turnedNode = FindNode("turned");
    const QelDouble3 rotation = turnedNode->LclRotation.Get<QelDouble3>();
    EXPECT_NEAR(rotation[0], 0.0, 1e-9);
    EXPECT_NEAR(rotation[2], 90.0, 1e-9);
    EXPECT_EQ(turnedNode->LclRotation.GetCurveNode(layer, false), nullptr);

    // A node below a camera (not imported) hangs under the nearest imported ancestor.
    ASSERT_NE(FindNode("underCamera"), nullptr);
    EXPECT_EQ(FindNode("underCamera")->GetParent(), walker);
}

TEST_F(AlembicImportTest, AcyclicTransformsAreKeyedAtTheirOwnTimes)
{
    Archive a;
    a.samplings.push_back({AcyclicTimePerCycle(), {0.0, 0.5, 2.0}});
    std::vector<XformValues> hops(3);
    hops[1].tx = 1;
    hops[2].tx = 4;
    a.top.children.push_back(Xform("hopper", hops, 1));
    Import(a);
    QelAnimStack* stack = scene->GetSourceObject<QelAnimStack>();
    EXPECT_EQ(stack->GetLocalTimeSpan().GetStop(), QelTime(2 * QelTime::kTicksPerSecond));
    QelAnimCurve* x = FindNode("hopper")->LclTranslation.GetCurve(scene->GetSourceObject<QelAnimLayer>(),
                                                                  "Lcl Translation", "X", false);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->KeyGetCount(), 3);
    EXPECT_EQ(x->KeyGetTime(1), QelTime(QelTime::kTicksPerSecond / 2));
    EXPECT_EQ(x->KeyGetValue(2), 4.0f);
}

TEST_F(AlembicImportTest, TransformKeysStayWithinTheImportsBudget)
{
    Archive a;
    a.samplings.push_back({1e-6, {0.0}});
    std::vector<XformValues> twitch(2);
    twitch[1].tx = 1;
    a.top.children.push_back(Xform("twitch", twitch, 1));
    auto importer = Open(a);
    QelNode* node = QelNode::CreateInContainer(scene, "twitch");
    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
    QelAnimLayer* layer = QelAnimLayer::CreateInContainer(stack, "BaseLayer");
    // An hour at a microsecond a step: the budget, not the range, ends the keys.
    int64_t budget = 10;
    QelAlembicImporter::AnimateNodeTransform(QelTime(0), QelTime(3600 * QelTime::kTicksPerSecond),
                                             importer->GetHandle(0)->wrapper->GetObject(), node, layer, &budget);
    EXPECT_EQ(budget, 0);
    QelAnimCurve* x = node->LclTranslation.GetCurve(layer, "Lcl Translation", "X", false);
    ASSERT_NE(x, nullptr);
    EXPECT_LE(x->KeyGetCount(), 10);
    EXPECT_EQ(x->KeyGetValue(x->KeyGetCount() - 1), 1.0f);
    EXPECT_EQ(QelAlembicImporter::KeyBudget(100), 65536);
    EXPECT_EQ(QelAlembicImporter::KeyBudget(uint64_t(1) << 30), int64_t(1) << 27);
}

} // namespace
