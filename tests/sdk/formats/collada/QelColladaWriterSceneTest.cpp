// The COLLADA writer's cameras, lights, skin and morph controllers and animations, written and
// read back.
#include "QelColladaWriterTestSupport.h"
#include "tests/sdk/formats/QelSceneWiringTestSupport.h"

#include "sdk/animation/QelAnimCurveNode.h"

#include <iomanip>
#include <regex>
#include <set>
#include <tuple>

class ColladaWriterSceneTest : public ColladaWriterTest {
public:
    // A triangle mesh under a node of that name.
    QelMesh* Triangle(const char* name, QelNode** nodeOut = nullptr)
    {
        QelNode* node = AddNode(name);
        QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
        mesh->InitControlPoints(3);
        mesh->SetControlPointAt(QelVector4(0, 0, 0, 1), 0);
        mesh->SetControlPointAt(QelVector4(1, 0, 0, 1), 1);
        mesh->SetControlPointAt(QelVector4(0, 1, 0, 1), 2);
        mesh->BeginPolygon();
        for (int k = 0; k < 3; ++k) mesh->AddPolygon(k);
        mesh->EndPolygon();
        node->SetNodeAttribute(mesh);
        if (nodeOut) *nodeOut = node;
        return mesh;
    }
    QelCluster* Cluster(QelSkin* skin, QelNode* link, const std::vector<std::pair<int, double>>& weights, double x)
    {
        QelCluster* cluster = QelCluster::CreateInContainer(scene, "");
        if (link) cluster->SetLink(link);
        cluster->SetMode(0);
        for (const auto& [index, weight] : weights) cluster->AddIndexAndWeight(index, weight);
        QelAffineMatrix link0;
        link0.SetTranslation(QelVector4(x, 1, 0, 1));
        cluster->SetTransformLinkMatrix(link0);
        cluster->SetTransformMatrix(QelAffineMatrix());
        skin->AddCluster(cluster);
        return cluster;
    }
    QelBlendShapeChannel* Morph(QelMesh* mesh, const char* target, double percent)
    {
        QelBlendShape* blendShape = QelBlendShape::CreateInContainer(scene, "");
        QelBlendShapeChannel* channel = QelBlendShapeChannel::CreateInContainer(scene, "");
        QelShape* shape = QelShape::CreateInContainer(scene, target);
        shape->InitControlPoints(3);
        for (int i = 0; i < 3; ++i) shape->SetControlPointAt(mesh->GetControlPointAt(i) + QelVector4(0, 0, i + 1.0, 0), i);
        mesh->AddDeformer(blendShape);
        blendShape->AddBlendShapeChannel(channel);
        channel->AddTargetShape(shape, 100.0);
        channel->DeformPercent.Set(percent);
        return channel;
    }
    // The written sources' array texts by source id, under the element.
    static std::string ArrayOf(xmlNode* source)
    {
        for (xmlNode* child = source ? source->children : nullptr; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(child->name)).find("_array") !=
                                                       std::string::npos)
                return Text(child);
        return "<none>";
    }
};

// ---- Cameras and lights ------------------------------------------------------------------------------

TEST_F(ColladaWriterSceneTest, CamerasComeBackPerApertureMode)
{
    struct Case {
        const char* name;
        int projection;
        int aperture;
        double value;
        std::vector<std::string> optics;
        int backAperture;
        double backFieldOfView;
    };
    const Case cases[] = {
        {"Both", 0, 0, 0, {"xfov 40.000000", "yfov 30.000000", "aspect_ratio", "znear", "zfar"}, 0, -1},
        {"Wide", 0, 1, 50, {"xfov 50.000000", "aspect_ratio", "znear", "zfar"}, 1, 50},
        {"Tall", 0, 2, 35, {"yfov 35.000000", "aspect_ratio", "znear", "zfar"}, 2, 35},
        {"Lens", 0, 3, 50, {"xfov", "aspect_ratio", "znear", "zfar"}, 1, -2},
        {"Flat", 1, 0, 0, {"xmag 2.000000", "aspect_ratio", "znear", "zfar"}, -1, -1},
    };
    std::map<std::string, double> lensAngles;
    for (const Case& c : cases) {
        QelNode* node = AddNode(c.name);
        node->LclTranslation.Set(QelDouble3(1, 2, 3));
        node->LclRotation.Set(QelDouble3(0, 45, 0));
        QelCamera* camera = QelCamera::CreateInContainer(scene, (std::string(c.name) + "Cam").c_str());
        node->SetNodeAttribute(camera);
        camera->CameraProjectionType.Set(c.projection);
        camera->SetApertureMode(c.aperture);
        camera->FieldOfViewX.Set(40.0);
        camera->FieldOfViewY.Set(30.0);
        camera->FieldOfView.Set(c.value);
        camera->FocalLength.Set(c.value);
        camera->OrthoZoom.Set(2.0);
        camera->SetNearPlane(2.0);
        camera->SetFarPlane(500.0);
        camera->SetFilmHeight(0.5);
        camera->SetFilmWidth(1.417);
        lensAngles[c.name] = camera->ComputeFieldOfView(c.value);
    }
    std::map<std::string, QelAffineMatrix> globals;
    for (const Case& c : cases) globals[c.name] = Find(c.name)->EvaluateGlobalTransform();
    ASSERT_NE(Export({true}), "<failed>");
    for (const Case& c : cases) {
        xmlNode* camera = ById((std::string(c.name) + "Cam").c_str());
        ASSERT_NE(camera, nullptr) << c.name;
        xmlNode* common = QelColladaFindChild(QelColladaFindChild(camera, "optics"), "technique_common");
        xmlNode* kind = QelColladaFindChild(common, c.projection == 1 ? "orthographic" : "perspective");
        ASSERT_NE(kind, nullptr) << c.name;
        std::vector<std::string> optics;
        for (xmlNode* child = kind->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            const std::string name = reinterpret_cast<const char*>(child->name);
            const bool valued = name == "xfov" || name == "yfov" || name == "xmag";
            optics.push_back(valued && c.aperture != 3 ? name + " " + Text(child) : name);
        }
        EXPECT_EQ(optics, c.optics) << c.name;
        xmlNode* fcollada = QelColladaFindTechnique(QelColladaFindChild(camera, "optics"), "FCOLLADA");
        EXPECT_EQ(Text(QelColladaFindChild(fcollada, "vertical_aperture")), "1.269990");
        EXPECT_EQ(Text(QelColladaFindChild(fcollada, "horizontal_aperture")), "3.599170");
    }
    ReadBack();
    for (const Case& c : cases) {
        QelNode* node = BackNode(c.name);
        ASSERT_NE(node, nullptr) << c.name;
        QelCamera* camera = node->GetCamera();
        ASSERT_NE(camera, nullptr) << c.name;
        EXPECT_EQ(camera->CameraProjectionType.Get<int>(), c.projection) << c.name;
        EXPECT_NEAR(camera->GetNearPlane(), 2.0, 1e-6);
        EXPECT_NEAR(camera->GetFarPlane(), 500.0, 1e-6);
        if (c.projection == 1) EXPECT_NEAR(camera->OrthoZoom.Get<double>(), 2.0, 1e-6);
        if (c.backAperture >= 0) EXPECT_EQ(camera->GetApertureMode(), c.backAperture) << c.name;
        if (c.backFieldOfView >= 0) EXPECT_NEAR(camera->FieldOfView.Get<double>(), c.backFieldOfView, 1e-6) << c.name;
        if (c.backFieldOfView == -2) EXPECT_NEAR(camera->FieldOfView.Get<double>(), lensAngles[c.name], 1e-5);
        // The turn the writer gives cameras is the one the reader takes off again.
        ExpectNear(node->EvaluateGlobalTransform(), globals[c.name], 1e-4, c.name);
    }
}

TEST_F(ColladaWriterSceneTest, LightsAndTheAmbientColourComeBack)
{
    struct Case {
        const char* name;
        int type;
        const char* element;
    };
    const Case cases[] = {{"Bulb", 0, "point"}, {"Sun", 1, "directional"}, {"Spot", 2, "spot"}};
    for (const Case& c : cases) {
        QelNode* node = AddNode(c.name);
        node->LclRotation.Set(QelDouble3(20, 0, 0));
        QelLight* light = QelLight::CreateInContainer(scene, (std::string(c.name) + "Light").c_str());
        node->SetNodeAttribute(light);
        light->LightType.Set(c.type);
        light->Color.Set(QelDouble3(1, 0.5, 0.25));
        light->Intensity.Set(50.0);
        light->OuterAngle.Set(40.0);
    }
    scene->GetGlobalSettings()->SetAmbientColor(QelColor(0.2, 0.1, 0.05));
    std::map<std::string, QelAffineMatrix> globals;
    for (const Case& c : cases) globals[c.name] = Find(c.name)->EvaluateGlobalTransform();
    ASSERT_NE(Export({true}), "<failed>");
    for (const Case& c : cases) {
        xmlNode* light = ById((std::string(c.name) + "Light").c_str());
        xmlNode* kind = QelColladaFindChild(QelColladaFindChild(light, "technique_common"), c.element);
        ASSERT_NE(kind, nullptr) << c.name;
        EXPECT_EQ(Text(QelColladaFindChild(kind, "color")), "1.000000 0.500000 0.250000");
        EXPECT_EQ(QelColladaFindChild(kind, "falloff_angle") != nullptr, c.type == 2) << c.name;
        EXPECT_EQ(Text(QelColladaFindChild(QelColladaFindTechnique(light, "VELK"), "intensity")), "0.500000");
    }
    xmlNode* ambient = ById("SceneAmbient");
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(Text(QelColladaFindChild(QelColladaFindChild(QelColladaFindChild(ambient, "technique_common"), "ambient"),
                                       "color")),
              "0.200000 0.100000 0.050000");
    ReadBack();
    for (const Case& c : cases) {
        QelLight* light = BackNode(c.name)->GetLight();
        ASSERT_NE(light, nullptr) << c.name;
        EXPECT_EQ(light->LightType.Get<int>(), c.type);
        const QelDouble3 color = light->Color.Get<QelDouble3>();
        EXPECT_NEAR(color[1], 0.5, 1e-6);
        EXPECT_NEAR(light->Intensity.Get<double>(), 50.0, 1e-6);
        if (c.type == 2) EXPECT_NEAR(light->OuterAngle.Get<double>(), 40.0, 1e-6);
        ExpectNear(BackNode(c.name)->EvaluateGlobalTransform(), globals[c.name], 1e-4, c.name);
    }
    const QelColor backAmbient = back->GetGlobalSettings()->GetAmbientColor();
    EXPECT_NEAR(backAmbient.GetRed(), 0.2, 1e-6);
    EXPECT_NEAR(backAmbient.GetBlue(), 0.05, 1e-6);
    // The ambient colour comes back on a node the scene has: no node is added.
    EXPECT_EQ(back->GetRootNode()->GetChildCount(), 3);
    EXPECT_EQ(AllIn<QelNode>(back).size(), AllIn<QelNode>(scene).size());

    // A scene of no nodes still carries its ambient colour, on a node of its own.
    Reset();
    scene->GetGlobalSettings()->SetAmbientColor(QelColor(0.3, 0.2, 0.1));
    ASSERT_NE(Export(), "<failed>");
    ReadBack();
    EXPECT_NEAR(back->GetGlobalSettings()->GetAmbientColor().GetGreen(), 0.2, 1e-6);
    EXPECT_EQ(back->GetRootNode()->GetChildCount(), 1);
}

// A camera or light node whose transform stack holds turns of its own: the stack's post-rotations
// and the turn the reader gives cameras and lights add up, so each comes back where it was;
// written as one matrix, those without a post-rotation of their own do.
TEST_F(ColladaWriterSceneTest, CamerasAndLightsUnderTurnedStacksComeBackInPlace)
{
    struct Case {
        const char* name;
        int kind; // -1 a camera, else the light type
        QelDouble3 rotation;
        int order;
        QelVector4 pre;
        QelVector4 post;
        bool child;      // below a turned parent
        bool oneMatrix;  // comes back written as one matrix too: a post-rotation of its own does not,
                         // as the writer's turn adds to its angles
    };
    const Case cases[] = {
        {"CamTurned", -1, {10, 20, 30}, 0, {}, {}, false, true},
        {"CamOrdered", -1, {-35, 60, 15}, 4, {0, 0, 25, 0}, {}, false, true},
        {"CamPost", -1, {0, 45, 0}, 0, {}, {5, -15, 20, 0}, true, false},
        {"SunTurned", 1, {30, -40, 70}, 5, {}, {}, false, true},
        {"SpotPost", 2, {15, 0, -25}, 0, {10, 0, 0, 0}, {0, 30, 0, 0}, true, false},
        {"BulbTurned", 0, {80, 10, 5}, 2, {}, {0, 0, 12, 0}, false, true},
    };
    for (const DaeWriterOptions options : {DaeWriterOptions{}, DaeWriterOptions{true, true, 30.0}}) {
        SCOPED_TRACE(options.singleMatrix ? "one matrix" : "transform stacks");
        Reset();
        QelNode* parent = AddNode("Rig");
        parent->LclRotation.Set(QelDouble3(0, 0, 35));
        parent->LclTranslation.Set(QelDouble3(4, 0, -2));
        for (const Case& c : cases) {
            QelNode* node = AddNode(c.name, c.child ? parent : nullptr);
            node->LclTranslation.Set(QelDouble3(1, 2, 3));
            node->LclRotation.Set(c.rotation);
            node->SetRotationOrder(0, c.order);
            node->SetPreRotation(0, c.pre);
            node->SetPostRotation(0, c.post);
            node->SetRotationActive(true);
            const std::string attribute = std::string(c.name) + "Shape";
            if (c.kind < 0) {
                node->SetNodeAttribute(QelCamera::CreateInContainer(scene, attribute.c_str()));
            } else {
                QelLight* light = QelLight::CreateInContainer(scene, attribute.c_str());
                light->LightType.Set(c.kind);
                node->SetNodeAttribute(light);
            }
        }
        std::map<std::string, QelAffineMatrix> globals;
        for (const Case& c : cases) globals[c.name] = Find(c.name)->EvaluateGlobalTransform();
        ASSERT_NE(Export(options), "<failed>");
        ReadBack();
        for (const Case& c : cases) {
            QelNode* node = BackNode(c.name);
            ASSERT_NE(node, nullptr) << c.name;
            if (options.singleMatrix && !c.oneMatrix) continue;
            ExpectNear(node->EvaluateGlobalTransform(), globals[c.name], 1e-4, c.name);
        }
    }
}

// What an export may not change in the scene: per node its properties, matrices and both pivot sets
// (the writer's pivot states aside), per attribute its properties.
static std::map<std::string, std::string> SceneState(QelScene* scene)
{
    std::map<std::string, std::string> state;
    auto properties = [&](const std::string& owner, QelObject* object) {
        for (QelProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
            const QelDouble4 v = p.Get<QelDouble4>();
            std::ostringstream text;
            text << v[0] << " " << v[1] << " " << v[2] << " " << v[3] << " " << p.Get<QelString>().Buffer() << " sources "
                 << p.GetSourceObjectCount();
            state[owner + "." + p.GetName().Buffer()] = text.str();
        }
    };
    auto matrix = [](const QelAffineMatrix& m) {
        std::ostringstream text;
        for (double v : m.data) text << std::fixed << std::setprecision(9) << v << " ";
        return text.str();
    };
    std::vector<QelNode*> pending{scene->GetRootNode()};
    while (!pending.empty()) {
        QelNode* node = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->GetChildCount(); ++i) pending.push_back(node->GetChild(i));
        const std::string name = node->GetName();
        properties(name, node);
        state[name + " global"] = matrix(node->EvaluateGlobalTransform());
        state[name + " local"] = matrix(node->EvaluateLocalTransform());
        for (int set = 0; set < 2; ++set) {
            int order = 0;
            node->GetRotationOrder(set, order);
            std::ostringstream text;
            text << "order " << order;
            for (const QelVector4& v : {node->GetRotationOffset(set), node->GetRotationPivot(set), node->GetPreRotation(set),
                                        node->GetScalingOffset(set), node->GetScalingPivot(set),
                                        node->GetGeometricTranslation(set), node->GetGeometricRotation(set),
                                        node->GetGeometricScaling(set)})
                text << " " << v.x << "," << v.y << "," << v.z;
            state[name + " set" + std::to_string(set)] = text.str();
            const QelVector4& post = node->GetPostRotation(set);
            state[name + " set" + std::to_string(set) + " post"] =
                std::to_string(post.x) + "," + std::to_string(post.y) + "," + std::to_string(post.z);
        }
        for (int a = 0; a < node->GetNodeAttributeCount(); ++a) properties(name + " attribute", node->GetNodeAttributeByIndex(a));
    }
    return state;
}

TEST_F(ColladaWriterSceneTest, AnExportLeavesTheSceneAsItWas)
{
    // A turned, scaled, pivoted rig holding a mesh, a camera and a spot light whose rotation is off
    // (their pre- and post-rotations and orders have no effect), and a camera whose rotation is on.
    // The writer's turn of cameras and lights stays on their post-rotations; only where rotation is
    // on does it move the node.
    QelNode* rig = AddNode("Rig");
    rig->LclTranslation.Set(QelDouble3(1, -2, 3));
    rig->LclRotation.Set(QelDouble3(10, 20, 30));
    rig->LclScaling.Set(QelDouble3(2, 1, 0.5));
    rig->SetRotationPivot(0, QelVector4(1, 2, 3, 0));
    rig->SetScalingPivot(0, QelVector4(-1, 0, 1, 0));
    rig->SetPreRotation(0, QelVector4(5, 0, 0, 0));
    rig->SetRotationActive(true);
    QelNode* box = nullptr;
    Cube("Box", &box);
    Root()->RemoveChild(box);
    rig->AddChild(box);
    struct Turned {
        const char* name;
        int kind; // -1 a camera, else the light type
        bool active;
        QelVector4 turn;
    };
    const Turned turned[] = {
        {"Cam", -1, false, {0, 90, 0, 0}},
        {"Spot", 2, false, {90, 0, 0, 0}},
        {"Eye", -1, true, {0, 90, 0, 0}},
    };
    for (const Turned& t : turned) {
        QelNode* node = AddNode(t.name, rig);
        node->LclRotation.Set(QelDouble3(0, 30, 0));
        node->SetRotationOrder(0, 3);
        node->SetPreRotation(0, QelVector4(0, 0, 12, 0));
        node->SetPostRotation(0, QelVector4(7, 15, 0, 0));
        node->SetRotationActive(t.active);
        const std::string attribute = std::string(t.name) + "Shape";
        if (t.kind < 0) {
            node->SetNodeAttribute(QelCamera::CreateInContainer(scene, attribute.c_str()));
        } else {
            QelLight* light = QelLight::CreateInContainer(scene, attribute.c_str());
            light->LightType.Set(t.kind);
            node->SetNodeAttribute(light);
        }
    }
    std::map<std::string, std::string> before = SceneState(scene);
    ASSERT_NE(Export(), "<failed>");
    std::map<std::string, std::string> after = SceneState(scene);
    for (const Turned& t : turned) {
        const std::string name = t.name;
        const QelVector4 post = Find(t.name)->GetPostRotation(0);
        EXPECT_EQ(QelDouble3(post.x, post.y, post.z), QelDouble3(7 + t.turn.x, 15 + t.turn.y, t.turn.z)) << name;
        for (std::map<std::string, std::string>* state : {&before, &after}) {
            state->erase(name + " set0 post");
            if (t.active) {
                state->erase(name + " global");
                state->erase(name + " local");
            }
        }
    }
    for (const auto& [key, value] : before) EXPECT_EQ(after[key], value) << key;
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(ColladaWriterSceneTest, ASingleMatrixExportLeavesTransformsPivotsAndCurvesAsTheyWere)
{
    // A pivoted, pre-rotated node with rotation on, its translation and rotation keyed, and a child
    // with a scaling pivot and no curves: the single matrix bakes both pivot sets into values and
    // curves for the write.
    QelNode* rig = AddNode("Rig");
    rig->LclTranslation.Set(QelDouble3(1, -2, 3));
    rig->LclRotation.Set(QelDouble3(10, 20, 30));
    rig->SetRotationPivot(0, QelVector4(1, 2, 3, 0));
    rig->SetScalingPivot(0, QelVector4(-1, 0, 1, 0));
    rig->SetPreRotation(0, QelVector4(5, 0, 0, 0));
    rig->SetRotationActive(true);
    Keys(rig->LclTranslation, "X", {{0, 1}, {1, 4}});
    Keys(rig->LclRotation, "Y", {{0, 20}, {0.5, 45}, {1, 90}});
    QelNode* child = AddNode("Child", rig);
    child->LclScaling.Set(QelDouble3(2, 2, 2));
    child->SetScalingPivot(0, QelVector4(0, 2, 0, 0));
    child->ScalingActive.Set(true);
    // Every curve node with its channels' curves and values, every curve with its keys.
    auto curves = [&] {
        std::vector<std::string> lines;
        for (QelAnimCurveNode* node : AllIn<QelAnimCurveNode>(scene)) {
            std::ostringstream line;
            line << "node " << node->GetName() << " of " << node->GetRootProperty().GetDstCount();
            for (int c = 0; c < node->GetChannelsCount(); ++c)
                line << " " << node->GetChannelValue(c, 0.0f) << "/" << node->GetCurveCount(c);
            lines.push_back(line.str());
        }
        for (QelAnimCurve* curve : AllIn<QelAnimCurve>(scene)) {
            std::ostringstream line;
            line << "curve";
            for (int k = 0; k < curve->KeyGetCount(); ++k)
                line << " " << curve->KeyGetTime(k).GetSeconds() << ":" << curve->KeyGetValue(k) << ":"
                     << curve->KeyGetInterpolation(k);
            lines.push_back(line.str());
        }
        return lines;
    };
    const std::map<std::string, std::string> before = SceneState(scene);
    const std::vector<std::string> curvesBefore = curves();
    const std::string first = Export({true, false, 30.0});
    ASSERT_NE(first, "<failed>");
    std::map<std::string, std::string> after = SceneState(scene);
    for (const auto& [key, value] : before) EXPECT_EQ(after[key], value) << key;
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(curves(), curvesBefore);
    // Nothing baked stays behind to be baked again.
    const std::string second = Export({true, false, 30.0});
    static const std::regex dates("<(created|modified)>[^<]*</");
    EXPECT_EQ(std::regex_replace(second, dates, ""), std::regex_replace(first, dates, ""));
}

// ---- What a write leaves behind ----------------------------------------------------------------------

TEST_F(ColladaWriterSceneTest, AWriteLeavesTheSceneItWroteAndWritesItAgainAlike)
{
    // As another tool writes it: one geometry instanced under two nodes of one name, each binding a
    // material of its own whose diffuse channel holds a texture of its own, and a third node of
    // that name. The first material gets a second diffuse texture once read, which the texture
    // pass puts on a layer of its own.
    auto effect = [](const char* id, const std::string& images) {
        std::string textures;
        for (const char image : images)
            textures += std::string("<texture texture=\"i") + image + "\" texcoord=\"UV0\"/>";
        return std::string("<effect id=\"") + id + "\"><profile_COMMON><technique sid=\"t\"><phong><diffuse>" + textures +
               "</diffuse></phong></technique></profile_COMMON></effect>";
    };
    auto instance = [](const char* material) {
        return std::string("<instance_geometry url=\"#g\"><bind_material><technique_common><instance_material symbol=\"s\" target=\"#") +
               material + "\"/></technique_common></bind_material></instance_geometry>";
    };
    const std::string document = Doc(
        "<library_images><image id=\"ia\" name=\"ia\"><init_from>a.png</init_from></image>"
        "<image id=\"ib\" name=\"ib\"><init_from>b.png</init_from></image></library_images>"
        "<library_effects>" + effect("fa", "a") + effect("fb", "b") + "</library_effects>"
        "<library_materials><material id=\"ma\" name=\"ma\"><instance_effect url=\"#fa\"/></material>"
        "<material id=\"mb\" name=\"mb\"><instance_effect url=\"#fb\"/></material></library_materials>"
        "<library_geometries>" + Square("g", "<triangles count=\"2\" material=\"s\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/>"
                                             "<input semantic=\"TEXCOORD\" source=\"#g-uv0\" offset=\"0\" set=\"0\"/><p>0 1 2 2 3 0</p></triangles>") +
        "</library_geometries>",
        "<node id=\"n1\" name=\"dup\"><translate>1 0 0</translate>" + instance("ma") + "</node>"
        "<node id=\"n2\" name=\"dup\"><translate>2 0 0</translate>" + instance("mb") + "</node>"
        "<node id=\"n3\" name=\"dup\"/>");
    struct Case {
        const char* label;
        DaeWriterOptions options;
    };
    const Case cases[] = {{"plain", {}}, {"defaults", {true, true, 30.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        ASSERT_TRUE(Read(document));
        QelFileTexture* added = QelFileTexture::CreateInContainer(scene, "ic");
        added->SetFileName("/data/scenes/c.png");
        for (int m = 0; m < scene->GetMaterialCount(); ++m)
            if (std::string(scene->GetMaterial(m)->GetName()) == "ma")
                scene->GetMaterial(m)->FindProperty("DiffuseColor").ConnectSourceObject(added);
        const std::vector<std::string> before = QelSceneWiring(scene);
        const std::string first = Export(c.options, "first.dae");
        ASSERT_NE(first, "<failed>");
        EXPECT_EQ(QelSceneWiring(scene), before);
        std::vector<std::string> diffuse;
        for (const char* effectId : {"ma-fx", "mb-fx"})
            ForEachElement(ById(effectId), [&](xmlNode* element) {
                if (std::string(reinterpret_cast<const char*>(element->name)) == "texture" && Attr(element, "texture") != "")
                    diffuse.push_back(std::string(effectId) + " " + Attr(element, "texture") + " " + Attr(element, "texcoord"));
            });
        std::sort(diffuse.begin(), diffuse.end());
        EXPECT_EQ(diffuse, (std::vector<std::string>{"ma-fx ia-image CHANNEL0", "ma-fx ic-image CHANNEL0", "mb-fx ib-image CHANNEL0"}));

        // Every texture of a channel comes back, in the order written.
        ReadBack();
        std::multiset<std::string> nodes;
        for (int i = 0; i < back->GetRootNode()->GetChildCount(); ++i) {
            QelNode* node = back->GetRootNode()->GetChild(i);
            std::string line = node->GetName();
            for (int m = 0; m < node->GetMaterialCount(); ++m) {
                line += std::string(" ") + node->GetMaterial(m)->GetName() + ":";
                const QelProperty diffuse = node->GetMaterial(m)->FindProperty("DiffuseColor");
                for (int t = 0; diffuse.IsValid() && t < diffuse.GetSourceObjectCount(QelFileTexture::ClassId); ++t) {
                    const std::string file = static_cast<QelFileTexture*>(diffuse.GetSourceObject(QelFileTexture::ClassId, t))->GetFileName();
                    line += " " + file.substr(file.find_last_of('/') + 1);
                }
            }
            nodes.insert(line);
        }
        EXPECT_EQ(nodes, (std::multiset<std::string>{"dup ma: a.png c.png", "dup mb: b.png", "dup"}));

        const std::string second = Export(c.options, "second.dae");
        ASSERT_NE(second, "<failed>");
        EXPECT_EQ(QelSceneWiring(scene), before);
        EXPECT_EQ(QelUndatedCollada(second), QelUndatedCollada(first));
    }
}

// ---- Controllers -------------------------------------------------------------------------------------

TEST_F(ColladaWriterSceneTest, SkinsWriteJointsMatricesAndWeightsAndComeBack)
{
    QelNode* node = nullptr;
    QelMesh* mesh = Triangle("Skinned", &node);
    node->LclTranslation.Set(QelDouble3(5, 0, 0));
    QelNode* joints[3] = {AddNode("J0"), AddNode("J1"), AddNode("J2")};
    for (QelNode* joint : joints) joint->SetNodeAttribute(QelSkeleton::CreateInContainer(scene, ""));
    QelSkin* skin = QelSkin::CreateInContainer(scene, "");
    mesh->AddDeformer(skin);
    Cluster(skin, nullptr, {{2, 1.0}}, 9);
    Cluster(skin, joints[0], {{0, 0.5}}, 1);
    Cluster(skin, joints[1], {}, 2);
    Cluster(skin, joints[2], {{0, 0.5}, {2, 0.1}}, 3);
    ASSERT_NE(Export(), "<failed>");
    // The skinned node keeps the identity: the controller places it.
    EXPECT_EQ(Transforms(ById("Skinned")), std::vector<std::string>{});
    EXPECT_EQ(Attr(QelColladaFindChild(ById("Skinned"), "instance_controller"), "url"), "#SkinnedController");
    xmlNode* skinElement = QelColladaFindChild(ById("SkinnedController"), "skin");
    EXPECT_EQ(Attr(skinElement, "source"), "#Skinned-lib");
    // The unlinked cluster keeps its place under a word of its own: it has no name.
    EXPECT_EQ(ArrayOf(ById("SkinnedController-Joints")), "\n SkinnedController-joint0 J0 J1 J2");
    EXPECT_EQ(ArrayOf(ById("SkinnedController-Weights")), "\n\n1.000000 0.500000 0.500000 1.000000 0.100000");
    xmlNode* weights = QelColladaFindChild(skinElement, "vertex_weights");
    EXPECT_EQ(Attr(weights, "count"), "3");
    EXPECT_EQ(Text(QelColladaFindChild(weights, "vcount")), "2 0 2");
    EXPECT_EQ(Text(QelColladaFindChild(weights, "v")), "1 1 3 2 0 3 3 4");
    const std::vector<std::string> notes = Notes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "Warning: Not able to export all links for mesh Skinned"), 1);
    // The inverse bind matrices list the inverse link translation last in each row (an inverse has
    // negative zeros, written as "%f" writes them).
    EXPECT_EQ(ArrayOf(ById("SkinnedController-Matrices"))
                  .rfind("\n\n1.000000 0.000000 0.000000 -9.000000 -0.000000 1.000000 0.000000 -1.000000", 0),
              0u)
        << ArrayOf(ById("SkinnedController-Matrices"));

    ReadBack();
    QelMesh* backMesh = BackNode("Skinned")->GetMesh();
    ASSERT_NE(backMesh, nullptr);
    ASSERT_EQ(backMesh->GetDeformerCount(kQelDeformerSkin), 1);
    QelSkin* backSkin = static_cast<QelSkin*>(backMesh->GetDeformer(0, kQelDeformerSkin));
    ASSERT_EQ(backSkin->GetClusterCount(), 4);
    const std::vector<std::vector<std::pair<int, double>>> expected = {{{2, 1.0}}, {{0, 0.5}}, {}, {{0, 0.5}, {2, 0.1}}};
    const double xs[] = {9, 1, 2, 3};
    for (int j = 0; j < 4; ++j) {
        QelCluster* cluster = backSkin->GetCluster(j);
        EXPECT_EQ(std::string(cluster->GetLink() ? cluster->GetLink()->GetName() : "-"), j == 0 ? "-" : "J" + std::to_string(j - 1));
        std::vector<std::pair<int, double>> got;
        for (int k = 0; k < cluster->GetIndexCount(); ++k) got.emplace_back(cluster->GetIndexes()[k], cluster->GetWeights()[k]);
        ASSERT_EQ(got.size(), expected[size_t(j)].size()) << j;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].first, expected[size_t(j)][k].first);
            EXPECT_NEAR(got[k].second, expected[size_t(j)][k].second, 1e-6);
        }
        QelAffineMatrix link;
        link.SetTranslation(QelVector4(xs[j], 1, 0, 1));
        ExpectNear(cluster->GetTransformLinkMatrix(), link, 1e-6, "link " + std::to_string(j));
    }
}

// A cluster without a link whose name a node answers to, by sid or by id, would be linked to that
// node when read back: it goes under a word of its own, one no other joint has.
TEST_F(ColladaWriterSceneTest, UnlinkedClustersTakeNoWordANodeAnswersTo)
{
    struct Case {
        const char* label;
        std::vector<const char*> unlinked; // names of the clusters without a link, before J0's
        const char* joints;                // the joint list written
    };
    const Case cases[] = {
        {"a name no node has", {"ghost"}, "\n ghost J0"},
        {"a joint's sid", {"J1"}, "\n SkinnedController-joint0 J0"},
        {"a joint's id", {"JointTwo"}, "\n SkinnedController-joint0 J0"},
        {"a node that is no joint", {"Skinned"}, "\n SkinnedController-joint0 J0"},
        {"the word made for another", {"J1", "SkinnedController-joint0"},
         "\n SkinnedController-joint0_1 SkinnedController-joint0 J0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        QelNode* node = nullptr;
        QelMesh* mesh = Triangle("Skinned", &node);
        QelNode* joints[3] = {AddNode("J0"), AddNode("J1"), AddNode("J2")};
        QelColladaSetNameAndId(joints[2], "J2", "JointTwo");
        for (QelNode* joint : joints) joint->SetNodeAttribute(QelSkeleton::CreateInContainer(scene, ""));
        QelSkin* skin = QelSkin::CreateInContainer(scene, "");
        mesh->AddDeformer(skin);
        for (const char* name : c.unlinked) Cluster(skin, nullptr, {{0, 0.5}}, 9)->SetName(name);
        Cluster(skin, joints[0], {{1, 1.0}}, 1);
        ASSERT_NE(Export(), "<failed>");
        EXPECT_EQ(ArrayOf(ById("SkinnedController-Joints")), c.joints);
        ReadBack();
        QelSkin* backSkin = static_cast<QelSkin*>(BackNode("Skinned")->GetMesh()->GetDeformer(0, kQelDeformerSkin));
        ASSERT_EQ(backSkin->GetClusterCount(), int(c.unlinked.size()) + 1);
        std::vector<std::string> links;
        for (int j = 0; j < backSkin->GetClusterCount(); ++j)
            links.push_back(backSkin->GetCluster(j)->GetLink() ? backSkin->GetCluster(j)->GetLink()->GetName() : "-");
        std::vector<std::string> wanted(c.unlinked.size(), "-");
        wanted.push_back("J0");
        EXPECT_EQ(links, wanted);
    }
}

// A node written after the skin whose id and name another object already has takes a counted
// id; a cluster without a link keeps its own name when no node answers to it yet. The two must
// not meet, or the cluster comes back linked to that node.
TEST_F(ColladaWriterSceneTest, CountedNodeIdsAvoidWordsOfUnlinkedClusters)
{
    struct Case {
        const char* label;
        const char* cluster;  // the name of the cluster without a link
        const char* taker;    // what already has the later node's name: a light's or a node's COLLADA_ID
        const char* joints;   // the joint list written
        const char* nodeId;   // the later node's id
    };
    const Case cases[] = {
        {"a light's name", "Bone_1", "light", "\n Bone_1 J0", "Bone_2"},
        {"a node's id", "Bone_1", "node", "\n Bone_1 J0", "Bone_2"},
        {"a name no count gives", "Bone_7", "light", "\n Bone_7 J0", "Bone_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        QelNode* node = nullptr;
        QelMesh* mesh = Triangle("Skinned", &node);
        QelNode* joint = AddNode("J0");
        joint->SetNodeAttribute(QelSkeleton::CreateInContainer(scene, ""));
        QelSkin* skin = QelSkin::CreateInContainer(scene, "");
        mesh->AddDeformer(skin);
        Cluster(skin, nullptr, {{0, 0.5}}, 9)->SetName(c.cluster);
        Cluster(skin, joint, {{1, 1.0}}, 1);
        QelNode* holder = AddNode("Holder");
        if (std::string(c.taker) == "light")
            holder->SetNodeAttribute(QelLight::CreateInContainer(scene, "Bone"));
        else
            QelColladaSetNameAndId(holder, "Holder", "Bone");
        AddNode("Bone");
        ASSERT_NE(Export(), "<failed>");
        EXPECT_EQ(ArrayOf(ById("SkinnedController-Joints")), c.joints);
        xmlNode* bone = nullptr;
        ForEachElement(xmlDocGetRootElement(document), [&](xmlNode* element) {
            if (std::string(reinterpret_cast<const char*>(element->name)) == "node" && Attr(element, "name") == "Bone")
                bone = element;
        });
        ASSERT_NE(bone, nullptr);
        EXPECT_EQ(Attr(bone, "id"), c.nodeId);
        ReadBack();
        QelSkin* backSkin = static_cast<QelSkin*>(BackNode("Skinned")->GetMesh()->GetDeformer(0, kQelDeformerSkin));
        ASSERT_EQ(backSkin->GetClusterCount(), 2);
        EXPECT_EQ(backSkin->GetCluster(0)->GetLink(), nullptr);
        ASSERT_NE(backSkin->GetCluster(1)->GetLink(), nullptr);
        EXPECT_STREQ(backSkin->GetCluster(1)->GetLink()->GetName(), "J0");
    }
}

TEST_F(ColladaWriterSceneTest, MorphsWriteTheirTargetsAndComeBack)
{
    QelNode* node = nullptr;
    QelMesh* mesh = Triangle("Face", &node);
    Morph(mesh, "Smile", 50.0);
    QelNode* other = nullptr;
    QelMesh* second = Triangle("Other", &other);
    Morph(second, "Smile", 25.0);
    ASSERT_NE(Export(), "<failed>");
    EXPECT_EQ(Attr(QelColladaFindChild(ById("Face"), "instance_controller"), "url"), "#Face-lib-morph");
    xmlNode* morph = QelColladaFindChild(ById("Face-lib-morph"), "morph");
    EXPECT_EQ(Attr(morph, "source"), "#Face-lib");
    EXPECT_EQ(Attr(morph, "method"), "RELATIVE");
    EXPECT_EQ(ArrayOf(ById("Face-lib-morph-targets")), "\n Smile-lib");
    EXPECT_EQ(ArrayOf(ById("Face-lib-morph-weights")), "\n\n0.500000");
    xmlNode* target = ById("Smile-lib");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Attr(target, "name"), "SmileMesh");
    EXPECT_NE(ById("Smile-POSITION"), nullptr);
    // Two meshes naming the same target write its geometry once.
    int geometries = 0;
    for (xmlNode* child = QelColladaFindChild(xmlDocGetRootElement(document), "library_geometries")->children; child;
         child = child->next)
        if (child->type == XML_ELEMENT_NODE && Attr(child, "id") == "Smile-lib") ++geometries;
    EXPECT_EQ(geometries, 1);
    xmlNode* primitive = QelColladaFindChild(QelColladaFindChild(target, "mesh"), "polylist");
    EXPECT_EQ(Attr(primitive, "material"), "");

    ReadBack();
    QelMesh* backMesh = BackNode("Face")->GetMesh();
    ASSERT_NE(backMesh, nullptr);
    ASSERT_EQ(backMesh->GetDeformerCount(kQelDeformerBlendShape), 1);
    QelBlendShape* blendShape = static_cast<QelBlendShape*>(backMesh->GetDeformer(0, kQelDeformerBlendShape));
    ASSERT_EQ(blendShape->GetBlendShapeChannelCount(), 1);
    QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(0);
    EXPECT_NEAR(channel->DeformPercent.Get<double>(), 50.0, 1e-6);
    QelShape* shape = channel->GetTargetShape(0);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetControlPointsCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(shape->GetControlPointAt(i).z, i + 1.0, 1e-6);
}

TEST_F(ColladaWriterSceneTest, ASkinnedMorphReferencesTheMorphController)
{
    QelNode* node = nullptr;
    QelMesh* mesh = Triangle("Both", &node);
    Morph(mesh, "Frown", 10.0);
    QelSkin* skin = QelSkin::CreateInContainer(scene, "");
    mesh->AddDeformer(skin);
    Cluster(skin, AddNode("Bone"), {{1, 1.0}}, 0);
    ASSERT_NE(Export(), "<failed>");
    EXPECT_EQ(Attr(QelColladaFindChild(ById("Both"), "instance_controller"), "url"), "#BothController");
    EXPECT_EQ(Attr(QelColladaFindChild(ById("BothController"), "skin"), "source"), "#Both-lib-morph");
    EXPECT_EQ(Attr(QelColladaFindChild(ById("Both-lib-morph"), "morph"), "source"), "#Both-lib");
}

TEST_F(ColladaWriterSceneTest, EachBlendShapeIsAMorphOverThePreviousOne)
{
    QelNode* node = nullptr;
    QelMesh* mesh = Triangle("Face", &node);
    Morph(mesh, "Smile", 10.0);
    Morph(mesh, "Blink", 20.0);
    Morph(mesh, "Frown", 30.0);
    QelNode* plainNode = nullptr;
    QelMesh* plain = Triangle("Plain", &plainNode);
    Morph(plain, "Wink", 40.0);
    Morph(plain, "Squint", 50.0);
    // Skinned, the skin deforms the last morph; else the node instances it.
    QelSkin* skin = QelSkin::CreateInContainer(scene, "");
    mesh->AddDeformer(skin);
    Cluster(skin, AddNode("Bone"), {{1, 1.0}}, 0);
    ASSERT_NE(Export(), "<failed>");
    EXPECT_EQ(Attr(QelColladaFindChild(ById("FaceController"), "skin"), "source"), "#Face-lib-morph-2");
    EXPECT_EQ(Attr(QelColladaFindChild(ById("Plain"), "instance_controller"), "url"), "#Plain-lib-morph-1");
    EXPECT_EQ(Attr(QelColladaFindChild(ById("Face-lib-morph"), "morph"), "source"), "#Face-lib");
    EXPECT_EQ(Attr(QelColladaFindChild(ById("Face-lib-morph-1"), "morph"), "source"), "#Face-lib-morph");
    EXPECT_EQ(Attr(QelColladaFindChild(ById("Face-lib-morph-2"), "morph"), "source"), "#Face-lib-morph-1");
    EXPECT_EQ(ArrayOf(ById("Face-lib-morph-1-targets")), "\n Blink-lib");
    ReadBack();
    const struct {
        const char* node;
        int blendShapes;
        double firstPercent;
    } meshes[] = {{"Face", 3, 10.0}, {"Plain", 2, 40.0}};
    for (const auto& m : meshes) {
        SCOPED_TRACE(m.node);
        QelMesh* backMesh = BackNode(m.node)->GetMesh();
        ASSERT_NE(backMesh, nullptr);
        ASSERT_EQ(backMesh->GetDeformerCount(kQelDeformerBlendShape), m.blendShapes);
        for (int b = 0; b < m.blendShapes; ++b) {
            QelBlendShape* blendShape = static_cast<QelBlendShape*>(backMesh->GetDeformer(b, kQelDeformerBlendShape));
            ASSERT_EQ(blendShape->GetBlendShapeChannelCount(), 1);
            EXPECT_NEAR(blendShape->GetBlendShapeChannel(0)->DeformPercent.Get<double>(), m.firstPercent + 10.0 * b, 1e-6);
        }
    }
}

// ---- Ids -----------------------------------------------------------------------------------------------

// Names with blanks, signs and a leading digit, and names that meet once made ids: every id is
// an NCName and unique, every reference finds its element, and the names come back as they were.
TEST_F(ColladaWriterSceneTest, IdsAreNCNamesWhileNamesComeBack)
{
    scene->SetName("My Scene");
    auto lambert = [&](QelNode* node, const char* name, const char* texture) {
        QelLayerElementMaterial* where = QelLayerElementMaterial::Create(node->GetMesh(), "");
        where->SetMappingMode(QelMappingMode::AllSame);
        where->SetReferenceMode(QelReferenceMode::IndexToDirect);
        where->GetIndexArray()->Add<int>(0);
        Layer(node->GetMesh(), 0)->SetMaterials(where);
        QelSurfaceLambert* material = QelSurfaceLambert::CreateInContainer(scene, name);
        node->AddMaterial(material);
        QelFileTexture* file = QelFileTexture::CreateInContainer(scene, texture);
        file->SetFileName((folder + "/" + texture + ".png").c_str());
        material->DiffuseColor.ConnectSourceObject(file);
    };
    QelNode* crate = nullptr;
    Triangle("Crate Box", &crate);
    lambert(crate, "Dark Wood", "Grain #1");
    QelNode* twin = nullptr;
    Triangle("Crate_Box", &twin);
    lambert(twin, "Dark_Wood", "Grain _1");
    crate->LclTranslation.Set(QelDouble3(1, 0, 0));
    Keys(crate->LclTranslation, "X", {{0, 1}, {1, 4}});
    AddNode("7 Up", crate);
    QelNode* lamp = AddNode("Lamp (left)");
    QelLight* light = QelLight::CreateInContainer(scene, "Key Light");
    light->LightType.Set(2);
    lamp->SetNodeAttribute(light);
    Keys(lamp->LclRotation, "Y", {{0, 0}, {1, 30}});
    AddNode("Cam/1")->SetNodeAttribute(QelCamera::CreateInContainer(scene, "Main Cam"));
    QelNode* skinned = nullptr;
    QelMesh* skinMesh = Triangle("Skin Mesh", &skinned);
    QelSkin* skin = QelSkin::CreateInContainer(scene, "");
    skinMesh->AddDeformer(skin);
    Cluster(skin, AddNode("Left Arm"), {{0, 1.0}}, 1);
    Cluster(skin, AddNode("Left_Arm"), {{1, 1.0}}, 2);
    Keys(Morph(Triangle("Face Mesh"), "Smile Big", 40.0)->DeformPercent, nullptr, {{0, 0}, {1, 100}});
    std::multiset<std::string> names;
    for (QelNode* node : AllIn<QelNode>(scene))
        if (node != Root()) names.insert(node->GetName());

    ASSERT_NE(Export(), "<failed>");
    // The scene keeps its names.
    EXPECT_STREQ(crate->GetName(), "Crate Box");
    EXPECT_STREQ(light->GetName(), "Key Light");
    std::map<std::string, int> ids;
    std::vector<std::pair<std::string, std::string>> references; // (attribute, value)
    std::vector<std::string> joints, targets;
    ForEachElement(xmlDocGetRootElement(document), [&](xmlNode* element) {
        const std::string name = reinterpret_cast<const char*>(element->name);
        for (const char* attribute : {"id", "sid", "symbol", "material", "url", "source", "target"}) {
            if (!xmlHasProp(element, reinterpret_cast<const xmlChar*>(attribute))) continue;
            const std::string value = Attr(element, attribute);
            if (std::string(attribute) == "id") ++ids[value];
            if (name == "channel" && std::string(attribute) == "target")
                references.emplace_back("channel", value.substr(0, value.find_first_of("/(")));
            else if (value.rfind('#', 0) == 0)
                references.emplace_back(attribute, value.substr(1));
            else if (std::string(attribute) == "url" || std::string(attribute) == "source" ||
                     (name == "instance_material" && std::string(attribute) == "target"))
                references.emplace_back(attribute, "<not a fragment> " + value);
            else
                EXPECT_TRUE(IsNCName(value)) << name << " " << attribute << "=\"" << value << "\"";
        }
        const std::string arrayId = name == "Name_array" ? Attr(element, "id") : "";
        std::vector<std::string>* words = arrayId.find("-Joints") != std::string::npos    ? &joints
                                          : arrayId.find("-targets") != std::string::npos ? &targets
                                                                                           : nullptr;
        std::istringstream text(words ? Text(element) : "");
        for (std::string word; words && text >> word;) words->push_back(word);
    });
    for (const auto& [id, count] : ids) {
        EXPECT_TRUE(IsNCName(id)) << "id=\"" << id << "\"";
        EXPECT_EQ(count, 1) << "id=\"" << id << "\"";
    }
    for (const auto& [attribute, id] : references) EXPECT_EQ(ids.count(id), 1u) << attribute << " -> " << id;
    EXPECT_EQ(joints.size(), 2u);
    for (const std::string& joint : joints) EXPECT_TRUE(IsNCName(joint)) << joint;
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(ids.count(targets[0]), 1u) << targets[0];

    ReadBack();
    std::multiset<std::string> backNames;
    for (QelNode* node : AllIn<QelNode>(back))
        if (node != back->GetRootNode()) backNames.insert(node->GetName());
    EXPECT_EQ(backNames, names);
    for (const auto& [node, material, texture] : {std::tuple{"Crate Box", "Dark Wood", "Grain #1"},
                                                  std::tuple{"Crate_Box", "Dark_Wood", "Grain _1"}}) {
        QelNode* backNode = BackNode(node);
        ASSERT_NE(backNode, nullptr) << node;
        ASSERT_EQ(backNode->GetMaterialCount(), 1) << node;
        QelSurfaceLambert* backMaterial = QelCast<QelSurfaceLambert>(backNode->GetMaterial(0));
        ASSERT_NE(backMaterial, nullptr) << node;
        EXPECT_STREQ(backMaterial->GetName(), material);
        ASSERT_EQ(backMaterial->DiffuseColor.GetSourceObjectCount(QelFileTexture::ClassId), 1) << node;
        EXPECT_STREQ(backMaterial->DiffuseColor.GetSourceObject(QelFileTexture::ClassId, 0)->GetName(), texture);
    }
    ASSERT_NE(BackNode("Lamp (left)")->GetLight(), nullptr);
    EXPECT_STREQ(BackNode("Lamp (left)")->GetLight()->GetName(), "Key Light");
    ASSERT_NE(BackNode("Cam/1")->GetCamera(), nullptr);
    EXPECT_STREQ(BackNode("Cam/1")->GetCamera()->GetName(), "Main Cam");
    EXPECT_EQ(BackNode("7 Up")->GetParent(), BackNode("Crate Box"));
    QelAnimCurve* moved = BackCurve(back, BackNode("Crate Box")->LclTranslation, "X");
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(ValueAt(moved, 1.0), 4.0, 1e-6);
    QelAnimCurve* turned = BackCurve(back, BackNode("Lamp (left)")->LclRotation, "Y");
    ASSERT_NE(turned, nullptr);
    EXPECT_NEAR(ValueAt(turned, 1.0), 30.0, 1e-6);
    QelMesh* backSkinMesh = BackNode("Skin Mesh")->GetMesh();
    ASSERT_NE(backSkinMesh, nullptr);
    ASSERT_EQ(backSkinMesh->GetDeformerCount(kQelDeformerSkin), 1);
    QelSkin* backSkin = static_cast<QelSkin*>(backSkinMesh->GetDeformer(0, kQelDeformerSkin));
    ASSERT_EQ(backSkin->GetClusterCount(), 2);
    EXPECT_EQ(backSkin->GetCluster(0)->GetLink(), BackNode("Left Arm"));
    EXPECT_EQ(backSkin->GetCluster(1)->GetLink(), BackNode("Left_Arm"));
    QelMesh* face = BackNode("Face Mesh")->GetMesh();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetDeformerCount(kQelDeformerBlendShape), 1);
}
