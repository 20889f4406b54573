#include "QelColladaTestSupport.h"

#include "sdk/core/QelTimeMode.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelDisplayLayer.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kLights = "<library_lights>"
                                "<light id=\"spot\"><technique_common><spot><color>1 1 1</color></spot></technique_common></light>"
                                "<light id=\"sun\"><technique_common><directional/></technique_common></light>"
                                "<light id=\"bulb\"><technique_common><point/></technique_common></light>"
                                "</library_lights>"
                                "<library_cameras><camera id=\"cam\"><optics><technique_common><perspective>"
                                "<yfov>40</yfov></perspective></technique_common></optics></camera></library_cameras>";

int RotationOrder(QelNode* node)
{
    int order = -1;
    node->GetRotationOrder(0, order);
    return order;
}

// ---- Transforms ------------------------------------------------------------------------------------

TEST_F(ColladaTest, StacksThatFitThePivotModelAreMappedElementByElement)
{
    ASSERT_TRUE(Read(Doc("", "<node id=\"a\">"
                             "<translate sid=\"translate\">1 2 3</translate>"
                             "<translate sid=\"rotatePivot\">4 5 6</translate>"
                             "<rotate sid=\"jointOrientX\">1 0 0 15</rotate>"
                             "<rotate sid=\"rotateZ\">0 0 1 30</rotate>"
                             "<rotate sid=\"rotateY\">0 1 0 20</rotate>"
                             "<rotate sid=\"rotateX\">1 0 0 10</rotate>"
                             "<rotate sid=\"rotateAxisY\">0 1 0 30</rotate>"
                             "<skew>45 0 1 0 1 0 0</skew>"
                             "<scale sid=\"scale\">2 3 4</scale>"
                             "</node>")));
    QelNode* a = Find("a");
    ASSERT_NE(a, nullptr);
    const QelDouble3 t = Get3(a->LclTranslation);
    const QelDouble3 r = Get3(a->LclRotation);
    const QelDouble3 s = Get3(a->LclScaling);
    EXPECT_EQ(t, QelDouble3(1, 2, 3));
    EXPECT_EQ(r, QelDouble3(10, 20, 30));
    EXPECT_EQ(s, QelDouble3(2, 3, 4));
    EXPECT_EQ(RotationOrder(a), 0); // rotateZ, rotateY, rotateX turn a point about X first: Euler XYZ
    EXPECT_EQ(a->GetRotationPivot(0).x, 4.0);
    EXPECT_EQ(a->GetPreRotation(0).x, 15.0);
    EXPECT_EQ(a->GetPostRotation(0).y, -30.0);
    EXPECT_TRUE(HasNote("Warning: <skew> is not supported."));
    EXPECT_FALSE(HasNoteStarting("Warning: The transform of node"));
}

// Three rotate elements in any order turn a node as the same rotations written as one matrix do.
TEST_F(ColladaTest, RotateStacksInEveryOrderTurnTheNodeAsTheirMatrixDoes)
{
    const double angles[3] = {10, 20, 30};
    const char* sids[3] = {"rotateX", "rotateY", "rotateZ"};
    const char* axisTexts[3] = {"1 0 0 ", "0 1 0 ", "0 0 1 "};
    auto rotation = [](int axis, double degrees, double m[3][3]) {
        const double r = degrees * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0 : 0.0;
        m[a][a] = c, m[a][b] = -s, m[b][a] = s, m[b][b] = c;
    };
    const int orders[6][4] = {{2, 1, 0, 0}, {1, 2, 0, 1}, {0, 2, 1, 2}, {2, 0, 1, 3}, {1, 0, 2, 4}, {0, 1, 2, 5}};
    for (const auto& order : orders) {
        Reset();
        std::string stack;
        double total[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int k = 0; k < 3; ++k) {
            const int axis = order[k];
            stack += std::string("<rotate sid=\"") + sids[axis] + "\">" + axisTexts[axis] + std::to_string(angles[axis]) + "</rotate>";
            double m[3][3], next[3][3] = {};
            rotation(axis, angles[axis], m);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    for (int l = 0; l < 3; ++l) next[i][j] += total[i][l] * m[l][j];
            std::copy(&next[0][0], &next[0][0] + 9, &total[0][0]);
        }
        std::string matrix = "<matrix>";
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                matrix += std::to_string(i < 3 && j < 3 ? total[i][j] : (i == j ? 1.0 : 0.0)) + " ";
        matrix += "</matrix>";
        ASSERT_TRUE(Read(Doc("", "<node id=\"stack\">" + stack + "</node><node id=\"matrix\">" + matrix + "</node>")));
        EXPECT_EQ(RotationOrder(Find("stack")), order[3]) << stack;
        const QelAffineMatrix& a = Find("stack")->EvaluateGlobalTransform();
        const QelAffineMatrix& b = Find("matrix")->EvaluateGlobalTransform();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.Get(i, j), b.Get(i, j), 1e-5) << stack << " " << i << j;
    }
}

TEST_F(ColladaTest, OtherStacksAreBakedIntoTranslationRotationAndScaling)
{
    struct Case {
        const char* transforms;
        QelDouble3 translation;
        QelDouble3 rotation;
    };
    const Case cases[] = {
        {"<matrix>1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1</matrix>", {5, 6, 7}, {0, 0, 0}},
        {"<translate>1 0 0</translate><translate>0 1 0</translate><translate>0 0 1</translate>", {1, 1, 1}, {0, 0, 0}},
        {"<translate sid=\"odd\">0 0 2</translate><rotate>0 0 1 90</rotate>", {0, 0, 2}, {0, 0, 90}},
        // A translation listed after a rotation moves along the turned axis.
        {"<rotate sid=\"rotateZ\">0 0 1 90</rotate><translate sid=\"translate\">5 0 0</translate>", {0, 5, 0}, {0, 0, 90}},
        // The later translation moves along the turned axis.
        {"<translate sid=\"odd\">5 0 0</translate><rotate>0 0 1 90</rotate><translate sid=\"odd\">1 0 0</translate>",
         {5, 1, 0}, {0, 0, 90}},
    };
    for (const Case& c : cases) {
        Reset();
        ASSERT_TRUE(Read(Doc("", std::string("<node id=\"b\">") + c.transforms + "</node>")));
        QelNode* b = Find("b");
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(Get3(b->LclTranslation)[i], c.translation[i], 1e-9) << c.transforms;
            EXPECT_NEAR(Get3(b->LclRotation)[i], c.rotation[i], 1e-9) << c.transforms;
        }
        EXPECT_TRUE(HasNote("Warning: The transform of node \"b\" is not compatible with QEL, so it is baked into TRS."))
            << c.transforms;
    }
}

TEST_F(ColladaTest, RotateElementsPickTheirComponentFromTheAxis)
{
    ASSERT_TRUE(Read(Doc("", "<node id=\"y\"><rotate sid=\"rotateX\">0 1 0 25</rotate></node>"
                             "<node id=\"free\"><rotate sid=\"rotateX\">0.6 0.8 0 90</rotate></node>"
                             "<node id=\"two\"><rotate sid=\"rotateZ\">0 0 1 5</rotate><rotate sid=\"rotateY\">0 1 0 5</rotate></node>")));
    EXPECT_EQ(Get3(Find("y")->LclRotation), QelDouble3(0, 25, 0));
    // A free axis replaces the whole rotation with its Euler angles.
    const QelDouble3 free = Get3(Find("free")->LclRotation);
    EXPECT_GT(std::fabs(free[0]) + std::fabs(free[1]), 1.0);
    EXPECT_EQ(RotationOrder(Find("two")), 0);
}

TEST_F(ColladaTest, UnknownScaleSidsAndNodeChildrenAreReported)
{
    ASSERT_TRUE(Read(Doc("", "<node id=\"s\"><scale sid=\"squash\">2 2 2</scale></node>"
                             "<node id=\"x\"><translate>1 0 0</translate><frame/><translate>5 0 0</translate></node>")));
    EXPECT_EQ(Get3(Find("s")->LclScaling), QelDouble3(1, 1, 1));
    EXPECT_TRUE(HasNote("Warning: Unknown <scale> element with SID \"squash\""));
    // Transforms after the unknown child are not read.
    EXPECT_EQ(Get3(Find("x")->LclTranslation)[0], 1.0);
    EXPECT_TRUE(HasNote("ERROR: Structure frame unknown\n"));
}

// A node's own <asset>, first of its children as the schema orders them, is no unknown structure:
// the transforms after it place the node.
TEST_F(ColladaTest, ANodesOwnAssetLeavesItsTransformsRead)
{
    ASSERT_TRUE(Read(Doc("", "<node id=\"x\"><asset><created>2020-01-01T00:00:00Z</created></asset>"
                             "<translate>1 2 3</translate><rotate sid=\"rotateZ\">0 0 1 30</rotate></node>")));
    EXPECT_EQ(Get3(Find("x")->LclTranslation), QelDouble3(1, 2, 3));
    EXPECT_EQ(Get3(Find("x")->LclRotation), QelDouble3(0, 0, 30));
    EXPECT_FALSE(HasNoteStarting("ERROR: Structure asset unknown"));
}

TEST_F(ColladaTest, LookAtPlacesTheCameraAndItsInterest)
{
    ASSERT_TRUE(Read(Doc(kLights, "<node id=\"c\"><lookat>0 0 10 0 0 0 0 1 0</lookat><instance_camera url=\"#cam\"/></node>")));
    QelCamera* camera = Find("c")->GetNodeAttribute() ? QelCast<QelCamera>(Find("c")->GetNodeAttribute()) : nullptr;
    ASSERT_NE(camera, nullptr);
    EXPECT_DOUBLE_EQ(camera->FocusDistance.Get<double>(), 10.0);
    EXPECT_EQ(Get3(camera->Position), QelDouble3(0, 0, 10));
    EXPECT_EQ(Find("c")->GetPostRotation(0).y, -90.0);
}

// ---- Nodes -----------------------------------------------------------------------------------------

TEST_F(ColladaTest, InstancesLandOnTheNodeAndFurtherOnesOnChildren)
{
    ASSERT_TRUE(Read(Doc(std::string(kLights) + "<library_geometries>" +
                             Square("g", "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#g-vtx\" "
                                         "offset=\"0\"/><p>0 1 2</p></triangles>") +
                             "</library_geometries>",
                         "<node id=\"m\" name=\"Mover\"><instance_geometry url=\"#g\"/><instance_light url=\"#spot\"/></node>"
                         "<node id=\"onlyId\"><instance_light url=\"#sun\"/></node>"
                         "<node id=\"p\"><instance_light url=\"#bulb\"/></node>")));
    QelNode* mover = Find("Mover");
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(mover->GetMesh(), nullptr);
    ASSERT_EQ(mover->GetChildCount(), 1);
    QelNode* lightNode = mover->GetChild(0);
    EXPECT_EQ(std::string(lightNode->GetName()), "spot");
    EXPECT_EQ(lightNode->GetPostRotation(0).x, -90.0);
    EXPECT_NE(QelCast<QelLight>(lightNode->GetNodeAttribute()), nullptr);
    EXPECT_EQ(Find("onlyId")->GetPostRotation(0).x, -90.0);
    EXPECT_EQ(Find("p")->GetPostRotation(0).x, 0.0);
    EXPECT_EQ(std::string(mover->FindProperty("COLLADA_ID").Get<QelString>()), "m");
}

TEST_F(ColladaTest, NodesWithoutInstancesGetNullsSkeletonsOrNothing)
{
    ASSERT_TRUE(Read(Doc("", "<node id=\"leaf\"/><node id=\"bone\" sid=\"b1\" type=\"JOINT\"/>"
                             "<node id=\"group\"><node id=\"child\"/></node>")));
    EXPECT_NE(QelCast<QelNull>(Find("leaf")->GetNodeAttribute()), nullptr);
    QelSkeleton* skeleton = QelCast<QelSkeleton>(Find("bone")->GetNodeAttribute());
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->GetSkeletonType(), 2);
    EXPECT_EQ(Find("group")->GetNodeAttribute(), nullptr);
    EXPECT_EQ(Find("child")->GetParent(), Find("group"));
}

TEST_F(ColladaTest, LibraryNodesAreCopiedForEveryInstance)
{
    ASSERT_TRUE(Read(Doc("<library_nodes><node id=\"lib\" name=\"Lib\"><node id=\"libChild\" name=\"Inner\"/></node></library_nodes>",
                         "<node id=\"a\"><instance_node url=\"#lib\"/><instance_node url=\"#lib\"/></node>"
                         "<node id=\"b\"><instance_node url=\"#libChild\"/></node>")));
    QelNode* a = Find("a");
    ASSERT_EQ(a->GetChildCount(), 2);
    EXPECT_NE(a->GetChild(0), a->GetChild(1));
    EXPECT_EQ(std::string(a->GetChild(1)->GetName()), "Lib");
    ASSERT_EQ(Find("b")->GetChildCount(), 1);
    EXPECT_EQ(std::string(Find("b")->GetChild(0)->GetName()), "Inner");
}

TEST_F(ColladaTest, EscapedUrlFragmentsFindTheElementsTheyName)
{
    // Exporters escape in a URL what an id may hold and a URI may not.
    struct Case {
        const char* url;
        const char* instanced; // the name of the object the node holds, or "" for none
    };
    const Case cases[] = {
        {"<instance_geometry url=\"#caf%C3%A9\"/>", "caf\xC3\xA9"},
        {"<instance_light url=\"#lamp%201\"/>", "lamp 1"},
        {"<instance_node url=\"#part%232\"/>", "part#2"},
        {"<instance_geometry url=\"#100%25\"/>", "100%"},
        {"<instance_geometry url=\"#raw%41\"/>", "raw%41"}, // an id that is itself the fragment's text
        {"<instance_geometry url=\"#caf%C\"/>", ""},
        {"<instance_geometry url=\"#caf%00\"/>", ""},
    };
    const std::string libraries = "<library_geometries>" + Square("caf\xC3\xA9", "") + Square("100%", "") +
                                  Square("raw%41", "") + Square("rawA", "") + "</library_geometries>"
                                  "<library_lights><light id=\"lamp 1\" name=\"lamp 1\"><technique_common><point/>"
                                  "</technique_common></light></library_lights>"
                                  "<library_nodes><node id=\"part#2\" name=\"part#2\"/></library_nodes>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Reset();
        ASSERT_TRUE(Read(Doc(libraries, std::string("<node id=\"n\" name=\"n\">") + c.url + "</node>")));
        QelNode* node = Find("n");
        ASSERT_NE(node, nullptr);
        std::string held;
        if (QelNodeAttribute* attribute = node->GetNodeAttribute(); attribute && !QelCast<QelNull>(attribute))
            held = attribute->GetName();
        if (node->GetChildCount() > 0) held = node->GetChild(0)->GetName();
        EXPECT_EQ(held, c.instanced);
    }
}

TEST_F(ColladaTest, ProfileExtensionsOfNodesAndScenes)
{
    ASSERT_TRUE(Read(Doc("", "<node id=\"shown\"><extra><technique profile=\"KWT\"><WT_Visibility>"
                             "<bool sid=\"visibility\">FALSE</bool></WT_Visibility></technique></extra></node>"
                             "<node id=\"lower\"><extra><technique profile=\"KWT\"><WT_Visibility>"
                             "<bool sid=\"visibility\">false</bool></WT_Visibility></technique></extra></node>"
                             "<node id=\"half\"><extra><technique profile=\"FCOLLADA\"><visibility>0.5</visibility>"
                             "</technique><technique profile=\"OTHER\"/></extra></node>"
                             "<node id=\"aim\"><extra><technique profile=\"QEL\"><target>#shown</target></technique></extra></node>"
                             "<node id=\"lost\"><extra><technique profile=\"QEL\"><target>#nobody</target></technique></extra></node>"
                             "<node id=\"l1\" layer=\"L\"/><node id=\"l2\" layer=\"L\"/>"
                             "<extra><technique profile=\"BRASKO3D\"><frame_rate>12.5</frame_rate></technique>"
                             "<technique profile=\"FCOLLADA\"><start_time>1</start_time><end_time>3</end_time></technique>"
                             "<technique profile=\"VELK\"><layer name=\"Chosen\">half aim missing</layer></technique></extra>")));
    EXPECT_EQ(Find("shown")->Visibility.Get<double>(), 0.0);
    EXPECT_EQ(Find("lower")->Visibility.Get<double>(), 1.0);
    EXPECT_EQ(Find("half")->Visibility.Get<double>(), 0.5);
    EXPECT_TRUE(HasNote("Warning: The unsupported technique element with profile \"OTHER\" in node element \"half\""));
    EXPECT_EQ(Find("aim")->GetTarget(), Find("shown"));
    EXPECT_EQ(Find("lost")->GetTarget(), nullptr);
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    EXPECT_EQ(settings->GetTimeMode(), QelTimeMode(14));
    EXPECT_EQ(settings->GetCustomFrameRate(), 12.5);
    EXPECT_DOUBLE_EQ(settings->GetTimeSpan().GetStart().GetSeconds(), 1.0);
    EXPECT_DOUBLE_EQ(settings->GetTimeSpan().GetStop().GetSeconds(), 3.0);
    const auto layers = All<QelDisplayLayer>();
    int named = 0;
    for (QelDisplayLayer* layer : layers) {
        if (std::string(layer->GetName()) == "L") {
            ++named;
            EXPECT_TRUE(layer->IsMember(Find("l1")) != layer->IsMember(Find("l2")));
        }
        if (std::string(layer->GetName()) == "Chosen") {
            EXPECT_TRUE(layer->IsMember(Find("half")));
            EXPECT_TRUE(layer->IsMember(Find("aim")));
        }
    }
    EXPECT_EQ(named, 2);
    Reset();
    ASSERT_TRUE(Read(Doc("", "<extra><technique profile=\"BRASKO3D\"><frame_rate>30</frame_rate></technique></extra>")));
    EXPECT_EQ(scene->GetGlobalSettings()->GetTimeMode(), QelTimeMode(6));
}


// Many items of four shapes: no instance (a leaf, or a group of one child), one geometry, a geometry
// and a light with a child node between them, and a light, a geometry, a camera and an instance
// that finds nothing. Further instances go on child nodes made right after the instance before
// them, and no node is left empty; every fifth item lies on a layer of its own.
constexpr int kManyItems = 24;

int ManyItemsExtraNodes(int item) { return item % 4 == 2 ? 1 : item % 4 == 3 ? 2 : 0; }

std::string ManyItemsDocumentNodes()
{
    std::string nodes;
    for (int i = 0; i < kManyItems; ++i) {
        const std::string n = std::to_string(i);
        nodes += "<node id=\"a" + n + "\" name=\"Item" + n + "\"" + (i % 5 == 0 ? " layer=\"L" + n + "\"" : "") +
                 "><translate sid=\"translate\">" + n + " " + std::to_string(2 * i) + " 0</translate>";
        const std::string inner = "<node id=\"c" + n + "\" name=\"Inner" + n + "\"/>";
        const std::string geometry = "<instance_geometry url=\"#g" + n + "\"/>";
        switch (i % 4) {
        case 0: nodes += i % 8 == 0 ? inner : ""; break;
        case 1: nodes += geometry; break;
        case 2: nodes += geometry + inner + "<instance_light url=\"#bulb\"/>"; break;
        default:
            nodes += "<instance_light url=\"#sun\"/>" + geometry +
                     "<instance_camera url=\"#cam\"/><instance_geometry url=\"#nothing\"/>";
        }
        nodes += "</node>";
    }
    return nodes;
}

TEST_F(ColladaTest, ManyItemsKeepTheirCountsOrderAndSums)
{
    std::string geometries = "<library_geometries>";
    for (int i = 0; i < kManyItems; ++i)
        geometries += Square(("g" + std::to_string(i)).c_str(), "<triangles count=\"2\"><input semantic=\"VERTEX\" "
                                                                 "source=\"#g" + std::to_string(i) + "-vtx\" offset=\"0\"/>"
                                                                 "<p>0 1 2 0 2 3</p></triangles>");
    geometries += "</library_geometries>";
    const size_t nodesBefore = All<QelNode>().size();
    ASSERT_TRUE(Read(Doc(std::string(kLights) + geometries, ManyItemsDocumentNodes())));
    EXPECT_TRUE(HasNote("Warning: No <geometry> element with ID \"nothing\" exists."));

    // Counts: every item, its child nodes and one node per further instance, and nothing else.
    size_t expectedNodes = nodesBefore;
    int meshes = 0;
    for (int i = 0; i < kManyItems; ++i) {
        expectedNodes += 1 + ManyItemsExtraNodes(i) + ((i % 4 == 0 && i % 8 == 0) || i % 4 == 2 ? 1 : 0);
        meshes += i % 4 != 0;
    }
    const std::vector<QelNode*> nodes = All<QelNode>();
    EXPECT_EQ(nodes.size(), expectedNodes);
    EXPECT_EQ(All<QelMesh>().size(), size_t(meshes));
    for (QelNode* node : nodes) {
        if (node == Root()) continue;
        EXPECT_TRUE(node->GetNodeAttribute() || node->GetChildCount() > 0) << node->GetName();
    }

    auto sceneIndex = [&](const QelNode* node) { return std::find(nodes.begin(), nodes.end(), node) - nodes.begin(); };
    QelDouble3 translations(0.0, 0.0, 0.0);
    QelVector4 points(0.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < kManyItems; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        const std::string n = std::to_string(i);
        QelNode* item = Find(("Item" + n).c_str());
        ASSERT_NE(item, nullptr);
        const QelDouble3 t = Get3(item->LclTranslation);
        for (int c = 0; c < 3; ++c) translations[c] += t[c];
        std::vector<std::string> children;
        for (int c = 0; c < item->GetChildCount(); ++c) children.push_back(item->GetChild(c)->GetName());
        switch (i % 4) {
        case 0:
            if (i % 8 == 0) {
                EXPECT_EQ(item->GetNodeAttribute(), nullptr);
                EXPECT_EQ(children, std::vector<std::string>{"Inner" + n});
            } else {
                EXPECT_NE(QelCast<QelNull>(item->GetNodeAttribute()), nullptr);
                EXPECT_TRUE(children.empty());
            }
            break;
        case 1:
            EXPECT_NE(item->GetMesh(), nullptr);
            EXPECT_TRUE(children.empty());
            break;
        case 2: {
            EXPECT_NE(item->GetMesh(), nullptr);
            ASSERT_EQ(children, (std::vector<std::string>{"Inner" + n, "bulb"}));
            EXPECT_NE(QelCast<QelLight>(item->GetChild(1)->GetNodeAttribute()), nullptr);
            // The light's node was made right after the geometry, before the child node was read.
            EXPECT_LT(sceneIndex(item->GetChild(1)), sceneIndex(item->GetChild(0)));
            break;
        }
        default:
            // The geometry takes the node though its light comes first.
            EXPECT_NE(item->GetMesh(), nullptr);
            ASSERT_EQ(children, (std::vector<std::string>{"sun", "cam"}));
            EXPECT_NE(QelCast<QelLight>(item->GetChild(0)->GetNodeAttribute()), nullptr);
            EXPECT_NE(item->GetChild(1)->GetCamera(), nullptr);
            EXPECT_LT(sceneIndex(item), sceneIndex(item->GetChild(0)));
            EXPECT_LT(sceneIndex(item->GetChild(0)), sceneIndex(item->GetChild(1)));
        }
        for (int c = 0; c < item->GetChildCount() + 1; ++c) {
            QelNode* holder = c == 0 ? item : item->GetChild(c - 1);
            if (QelMesh* mesh = holder->GetMesh())
                for (int k = 0; k < mesh->GetControlPointsCount(); ++k) points = points + mesh->GetControlPointAt(k);
        }
    }
    const double itemSum = kManyItems * (kManyItems - 1) / 2.0;
    EXPECT_EQ(translations[0], itemSum);
    EXPECT_EQ(translations[1], 2.0 * itemSum);
    EXPECT_EQ(translations[2], 0.0);
    // Each square's points sum to (2, 2, 0).
    EXPECT_EQ(points.x, 2.0 * meshes);
    EXPECT_EQ(points.y, 2.0 * meshes);
    EXPECT_EQ(points.z, 0.0);

    // A layer holds its item and the nodes made for the item's further instances.
    int layered = 0;
    for (QelDisplayLayer* layer : All<QelDisplayLayer>()) {
        const std::string name = layer->GetName();
        ASSERT_EQ(name[0], 'L');
        const int item = std::stoi(name.substr(1));
        EXPECT_EQ(layer->GetRootProperty().GetSourceObjectCount(), 1 + ManyItemsExtraNodes(item)) << name;
        EXPECT_TRUE(layer->IsMember(Find(("Item" + std::to_string(item)).c_str()))) << name;
        ++layered;
    }
    EXPECT_EQ(layered, (kManyItems + 4) / 5);
}

} // namespace
