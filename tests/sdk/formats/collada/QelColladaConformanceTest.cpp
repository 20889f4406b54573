#include "QelColladaTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelTime.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelPose.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <utility>

namespace {

// Documents of the forms conformance suites and importers' test models hold, each read with the
// counts and values known from its text.
class ColladaConformanceTest : public ColladaTest {
protected:
    // The cubic through p0, c0, c1, p1 at s, whose control times sit at the thirds of the span.
    static double Bezier(double p0, double c0, double c1, double p1, double s)
    {
        const double r = 1.0 - s;
        return p0 * r * r * r + 3.0 * c0 * s * r * r + 3.0 * c1 * s * s * r + p1 * s * s * s;
    }
    // The same cubic in time and value over a span from 0 to 1: the value where its time is t.
    static double BezierAtTime(double c0Time, double c0, double c1Time, double c1, double p0, double p1, double t)
    {
        double low = 0.0;
        double high = 1.0;
        for (int step = 0; step < 60; ++step) {
            const double s = 0.5 * (low + high);
            (Bezier(0.0, c0Time, c1Time, 1.0, s) < t ? low : high) = s;
        }
        return Bezier(p0, c0, c1, p1, 0.5 * (low + high));
    }
};

constexpr const char* kThird = "0.3333333333333333";
constexpr const char* kTwoThirds = "0.6666666666666666";

std::string Words(std::initializer_list<std::string> words)
{
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

TEST_F(ColladaConformanceTest, SamplersEvaluateAsTheirInterpolationsDefineThem)
{
    struct Case {
        const char* name;
        std::string animation;
        const char* channel;
        std::vector<float> keys;                        // values as read
        std::vector<std::pair<double, double>> samples; // (seconds, value the document's curve has)
        const char* warning;
    };
    const std::string third = kThird;
    const std::string twoThirds = kTwoThirds;
    const Case cases[] = {
        {"linear", Animation("a", "n/translate.X", "0 1 2", "0 10 30", 1, "LINEAR LINEAR LINEAR"), "X", {0, 10, 30},
         {{0.5, 5.0}, {1.5, 20.0}}, nullptr},
        // An animation's own asset and extras of an unknown tool, as suites write them.
        {"linear with asset and extra",
         Animation("a", "n/translate.X", "0 1 2", "0 10 30", 1, "LINEAR LINEAR LINEAR", "", "", 1,
                   "<asset><contributor><author>suite</author></contributor><unit meter=\"0.01\"/></asset>"
                   "<extra><technique profile=\"UNKNOWN_TOOL\"><pre_infinity>CYCLE</pre_infinity></technique></extra>"),
         "X", {0, 10, 30}, {{0.5, 5.0}, {1.5, 20.0}}, nullptr},
        {"step", Animation("a", "n/translate.X", "0 1 2", "0 10 30", 1, "STEP STEP STEP"), "X", {0, 10, 30},
         {{0.5, 0.0}, {1.5, 10.0}, {2.0, 30.0}}, nullptr},
        // Tangents as (time, value) control points, as 1.4.1 exporters write them.
        {"bezier 2-D", Animation("a", "n/translate.X", "0 1", "0 10", 1, "BEZIER BEZIER",
                                 Words({"-" + third, "0", twoThirds, "10"}), Words({third, "6", "1.3333333333333333", "10"}), 2),
         "X", {0, 10}, {{0.25, Bezier(0, 6, 10, 10, 0.25)}, {0.5, Bezier(0, 6, 10, 10, 0.5)}}, nullptr},
        // Control points away from the thirds weight the tangents.
        {"bezier 2-D weighted", Animation("a", "n/translate.X", "0 1", "0 10", 1, "BEZIER BEZIER", "-0.5 0 0.75 10", "0.5 6 1.5 10", 2),
         "X", {0, 10}, {{0.25, BezierAtTime(0.5, 6, 0.75, 10, 0, 10, 0.25)}, {0.5, BezierAtTime(0.5, 6, 0.75, 10, 0, 10, 0.5)}}, nullptr},
        // One value per tangent: the control point's offset from its key.
        {"bezier 1-D", Animation("a", "n/translate.X", "0 2", "0 10", 1, "BEZIER BEZIER", "0 4", "6 0"), "X", {0, 10},
         {{0.5, Bezier(0, 6, 6, 10, 0.25)}, {1.0, Bezier(0, 6, 6, 10, 0.5)}}, nullptr},
        // Slopes of (next - this) times the tangent over the span.
        {"hermite", Animation("a", "n/translate.X", "0 1", "0 10", 1, "HERMITE HERMITE", "0.5 0.5", "2 2"), "X", {0, 10},
         {{0.5, Bezier(0, 20.0 / 3.0, 10 - 5.0 / 3.0, 10, 0.5)}}, nullptr},
        // Keys in metres in a document in centimetres: slopes scale with the values.
        {"bezier then linear in metres",
         Animation("a", "n/translate.X", "0 1 2", "0 0.1 0.2", 1, "BEZIER LINEAR LINEAR", "0 0 0 0 0 0",
                   Words({third, "0.06", "0 0 0 0"}), 2, "<asset><unit meter=\"1\"/></asset>"),
         "X", {0, 10, 20}, {{0.5, Bezier(0, 6, 10 - 10.0 / 3.0, 10, 0.5)}, {1.5, 15.0}}, nullptr},
        {"hermite in metres",
         Animation("a", "n/translate.X", "0 1", "0 0.1", 1, "HERMITE HERMITE", "0.5 0.5", "2 2", 1,
                   "<asset><unit meter=\"1\"/></asset>"),
         "X", {0, 10}, {{0.5, Bezier(0, 20.0 / 3.0, 10 - 5.0 / 3.0, 10, 0.5)}}, nullptr},
        {"mixed", Animation("a", "n/translate.X", "0 1 2 3", "0 10 20 30", 1, "LINEAR BEZIER STEP LINEAR",
                            Words({"0 0 0 0", "1.6666666666666667", "20", "0 0"}), Words({"0 0", "1.3333333333333333", "16", "0 0 0 0"}), 2),
         "X", {0, 10, 20, 30}, {{0.5, 5.0}, {1.5, Bezier(10, 16, 20, 20, 0.5)}, {2.5, 20.0}}, nullptr},
        // A whole translate vector: tangents of six values a key, a (time, value) pair per component.
        {"vector 2-D y", Animation("a", "n/translate", "0 1", "0 0 0 10 20 30", 3, "BEZIER BEZIER",
                                   Words({"0 0 0 0 0 0", twoThirds, "10", twoThirds, "20", twoThirds, "30"}),
                                   Words({third, "6", third, "0", third, "30", "0 0 0 0 0 0"}), 6),
         "Y", {0, 20}, {{0.5, Bezier(0, 0, 20, 20, 0.5)}}, nullptr},
        {"vector 2-D z", Animation("a", "n/translate", "0 1", "0 0 0 10 20 30", 3, "BEZIER BEZIER",
                                   Words({"0 0 0 0 0 0", twoThirds, "10", twoThirds, "20", twoThirds, "30"}),
                                   Words({third, "6", third, "0", third, "30", "0 0 0 0 0 0"}), 6),
         "Z", {0, 30}, {{0.5, Bezier(0, 30, 30, 30, 0.5)}}, nullptr},
        {"vector 1-D x", Animation("a", "n/translate", "0 1", "0 0 0 10 20 30", 3, "BEZIER BEZIER", "0 0 0 0 0 0", "6 0 0 0 0 0", 3),
         "X", {0, 10}, {{0.5, Bezier(0, 6, 10, 10, 0.5)}}, nullptr},
        {"tcb", Animation("a", "n/translate.X", "0 1", "0 10", 1, "TCB TCB"), "X", {0, 10}, {},
         "Warning: This interpolation type is not supported: TCB It will be interpreted as BEZIER."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        ASSERT_TRUE(Read(Doc("<library_animations>" + c.animation + "</library_animations>",
                             "<node id=\"n\"><translate sid=\"translate\">0 0 0</translate></node>")));
        QelAnimCurve* curve = Curve(Find("n")->LclTranslation, c.channel);
        ASSERT_NE(curve, nullptr);
        std::vector<float> keys;
        for (int k = 0; k < curve->KeyGetCount(); ++k) keys.push_back(curve->KeyGetValue(k));
        EXPECT_EQ(keys, c.keys);
        for (const auto& [seconds, value] : c.samples) EXPECT_NEAR(At(curve, seconds), value, 1e-3) << "at " << seconds;
        if (c.warning) {
            EXPECT_TRUE(HasNote(c.warning)) << ::testing::PrintToString(Notes());
        }
    }
}

TEST_F(ColladaConformanceTest, NestedAnimationsReadAtEveryLevelAndClipsNameThem)
{
    // Sources at each level; the Z channel's sampler sits in the animation that holds its own.
    const std::string nested =
        "<animation id=\"walk\">"
        "<source id=\"walk-in\"><float_array>0 1</float_array><technique_common><accessor count=\"2\"/></technique_common></source>"
        "<source id=\"walk-z-out\"><float_array>0 7</float_array><technique_common><accessor count=\"2\"/></technique_common></source>"
        "<sampler id=\"walk-z-s\"><input semantic=\"INPUT\" source=\"#walk-in\"/><input semantic=\"OUTPUT\" source=\"#walk-z-out\"/></sampler>"
        "<animation id=\"walk-x\">"
        "<source id=\"walk-x-out\"><float_array>0 5</float_array><technique_common><accessor count=\"2\"/></technique_common></source>"
        "<sampler id=\"walk-x-s\"><input semantic=\"INPUT\" source=\"#walk-in\"/><input semantic=\"OUTPUT\" source=\"#walk-x-out\"/></sampler>"
        "<channel source=\"#walk-x-s\" target=\"n/translate.X\"/></animation>"
        "<animation id=\"walk-legs\">" +
        Animation("walk-y", "n/translate.Y", "0 1 2", "0 6 9", 1) +
        "</animation>"
        "<animation id=\"walk-z\"><channel source=\"#walk-z-s\" target=\"n/translate.Z\"/></animation>"
        "</animation>";
    struct Case {
        const char* clips;
        const char* stacks[3]; // of X, Y and Z
    };
    const Case cases[] = {
        {"", {"Take 001", "Take 001", "Take 001"}},
        {"<animation_clip id=\"legs\"><instance_animation url=\"#walk-y\"/></animation_clip>", {"Take 001", "legs", "Take 001"}},
        {"<animation_clip id=\"legs\"><instance_animation url=\"#walk-legs\"/></animation_clip>"
         "<animation_clip id=\"z\"><instance_animation url=\"#walk-z\"/></animation_clip>",
         {"Take 001", "legs", "z"}},
        {"<animation_clip id=\"all\"><instance_animation url=\"#walk\"/></animation_clip>", {"all", "all", "all"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clips);
        Reset();
        const std::string clips = *c.clips ? std::string("<library_animation_clips>") + c.clips + "</library_animation_clips>" : "";
        ASSERT_TRUE(Read(Doc("<library_animations>" + nested + "</library_animations>" + clips,
                             "<node id=\"n\"><translate sid=\"translate\">0 0 0</translate></node>")));
        static constexpr const char* kChannels[3] = {"X", "Y", "Z"};
        const std::vector<float> expected[3] = {{0, 5}, {0, 6, 9}, {0, 7}};
        for (int i = 0; i < 3; ++i) {
            QelAnimCurve* curve = Curve(Find("n")->LclTranslation, kChannels[i], c.stacks[i]);
            ASSERT_NE(curve, nullptr) << kChannels[i] << " in " << c.stacks[i];
            std::vector<float> keys;
            for (int k = 0; k < curve->KeyGetCount(); ++k) keys.push_back(curve->KeyGetValue(k));
            EXPECT_EQ(keys, expected[i]) << kChannels[i];
        }
    }
}

// Every element carries an <extra> of a technique no reader knows; nodes, geometries and effects
// carry an <asset>; physics and kinematics libraries and scenes stand beside the visual scene.
std::string ConformanceDocument(const char* farUrl, const char* farNodeUrl, const char* version)
{
    const std::string extra = "<extra><technique profile=\"UNKNOWN_TOOL\"><flag sid=\"f\">1</flag><nested><deep/></nested></technique></extra>";
    const std::string asset = "<asset><contributor><authoring_tool>suite</authoring_tool></contributor><unit meter=\"0.01\"/>" + extra + "</asset>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/" + std::string(version[2] == '5' ? "2008/03" : "2005/11") +
           "/COLLADASchema\" version=\"" + version + "\">"
           "<asset><unit meter=\"0.01\"/><up_axis>Y_UP</up_axis>" + extra + "</asset>"
           "<library_physics_materials><physics_material id=\"pm\"><technique_common><dynamic_friction>0.5</dynamic_friction>"
           "</technique_common></physics_material></library_physics_materials>"
           "<library_physics_models><physics_model id=\"pmod\"><rigid_body sid=\"rb\"><technique_common><mass>1</mass>"
           "<shape><instance_geometry url=\"#box\"/></shape></technique_common></rigid_body>" + extra + "</physics_model></library_physics_models>"
           "<library_physics_scenes><physics_scene id=\"ps\"><instance_physics_model url=\"#pmod\"><instance_rigid_body body=\"rb\" target=\"#boxnode\"/>"
           "</instance_physics_model><technique_common><gravity>0 -9.8 0</gravity><time_step>0.01</time_step></technique_common>" +
           extra + "</physics_scene></library_physics_scenes>"
           "<library_kinematics_models><kinematics_model id=\"km\"><technique_common><link sid=\"l0\"/></technique_common></kinematics_model>"
           "</library_kinematics_models><library_kinematics_scenes><kinematics_scene id=\"ks\"><instance_kinematics_model url=\"#km\"/>"
           "</kinematics_scene></library_kinematics_scenes>"
           "<library_joints><joint id=\"j\"><revolute sid=\"axis\"><axis>0 0 1</axis></revolute></joint></library_joints>"
           "<library_articulated_systems><articulated_system id=\"as\"><kinematics><instance_kinematics_model url=\"#km\"/>"
           "</kinematics></articulated_system></library_articulated_systems>"
           "<library_formulas><formula id=\"fo\"><target><param>x</param></target></formula></library_formulas>"
           "<library_lights>" + extra + "<light id=\"lt\" name=\"lt\"><technique_common><point><color>1 1 1</color></point></technique_common>" + extra +
           "</light></library_lights>"
           "<library_cameras><camera id=\"cam\" name=\"cam\"><optics><technique_common><perspective><yfov>45</yfov><aspect_ratio>1</aspect_ratio>"
           "<znear>1</znear><zfar>100</zfar></perspective></technique_common>" + extra + "</optics>" + extra + "</camera></library_cameras>"
           "<library_effects><effect id=\"fx\">" + asset + "<profile_GLSL><technique sid=\"t\"><pass sid=\"p\"/></technique></profile_GLSL>"
           "<profile_COMMON><technique sid=\"t\">" + asset +
           "<phong><diffuse><color>1 0 0 1</color></diffuse></phong>" + extra + "</technique>" + extra + "</profile_COMMON>"
           "<profile_CG><technique sid=\"t\"><pass sid=\"p\"/></technique></profile_CG>" + extra + "</effect>"
           "<effect id=\"glsl\"><profile_GLSL><technique sid=\"t\"><pass sid=\"p\"/></technique></profile_GLSL></effect>"
           "<effect id=\"cg\"><profile_CG><technique sid=\"t\"><pass sid=\"p\"/></technique></profile_CG>" + extra + "</effect></library_effects>"
           "<library_materials><material id=\"red\" name=\"red\"><instance_effect url=\"#fx\"><technique_hint platform=\"PC-OGL\" profile=\"GLSL\" ref=\"t\"/>"
           "</instance_effect>" + extra + "</material><material id=\"shader\" name=\"shader\"><instance_effect url=\"#glsl\"/></material>"
           "<material id=\"cgm\" name=\"cgm\"><instance_effect url=\"#cg\"><technique_hint profile=\"CG\" ref=\"t\"/></instance_effect></material>"
           "</library_materials>"
           "<library_geometries>" + extra + "<geometry id=\"box\" name=\"box\">" + asset + "<mesh>"
           "<source id=\"box-pos\"><float_array id=\"box-pos-a\" count=\"12\">0 0 0 1 0 0 1 1 0 0 1 0</float_array>"
           "<technique_common><accessor source=\"#box-pos-a\" count=\"4\" stride=\"3\"><param name=\"X\" type=\"float\"/>"
           "<param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common>" + extra + "</source>"
           "<vertices id=\"box-vtx\"><input semantic=\"POSITION\" source=\"#box-pos\"/>" + extra + "</vertices>"
           "<triangles count=\"2\" material=\"m\"><input semantic=\"VERTEX\" source=\"#box-vtx\" offset=\"0\"/><p>0 1 2 0 2 3</p>" + extra +
           "</triangles>" + extra + "</mesh>" + extra + "</geometry></library_geometries>"
           "<library_nodes><node id=\"lib\" name=\"lib\"><instance_camera url=\"#cam\"/></node></library_nodes>"
           "<library_visual_scenes><visual_scene id=\"S\" name=\"Scene\">" + asset +
           "<node id=\"boxnode\" name=\"boxnode\">" + asset + "<translate sid=\"translate\">1 2 3</translate>"
           "<instance_geometry url=\"#box\"><bind_material><technique_common><instance_material symbol=\"m\" target=\"#red\">" + extra +
           "</instance_material></technique_common>" + extra + "</bind_material>" + extra + "</instance_geometry>" + extra + "</node>"
           "<node id=\"glslnode\" name=\"glslnode\"><instance_geometry url=\"#box\"><bind_material><technique_common>"
           "<instance_material symbol=\"m\" target=\"#shader\"/></technique_common></bind_material></instance_geometry></node>"
           "<node id=\"cgnode\" name=\"cgnode\"><instance_geometry url=\"#box\"><bind_material><technique_common>"
           "<instance_material symbol=\"m\" target=\"#cgm\"/></technique_common></bind_material></instance_geometry></node>"
           "<node id=\"far\" name=\"far\"><instance_geometry url=\"" + farUrl + "\"/></node>"
           "<node id=\"linked\" name=\"linked\"><instance_node url=\"" + farNodeUrl + "\"/></node>"
           "<node id=\"lamp\" name=\"lamp\"><instance_light url=\"#lt\">" + extra + "</instance_light></node>"
           "<node id=\"eye\" name=\"eye\"><instance_camera url=\"#cam\"/></node>" + extra +
           "</visual_scene></library_visual_scenes>"
           "<scene><instance_physics_scene url=\"#ps\"/><instance_visual_scene url=\"#S\"/><instance_kinematics_scene url=\"#ks\"/>" +
           extra + "</scene>" + extra + "</COLLADA>";
}

TEST_F(ColladaConformanceTest, SuiteStructuresReadWithTheCountsTheyHold)
{
    struct Case {
        const char* version;
        const char* farUrl;
        const char* farNodeUrl;
        bool read;           // the url names this document
        const char* warning; // or null
    };
    const Case cases[] = {
        {"1.4.1", "other.dae#cube", "other.dae#lib", false, "Warning: The <instance_geometry> element names \"other.dae#cube\" in another document; it is not read."},
        {"1.5.0", "other.dae#box", "other.dae#lib", false, "Warning: The <instance_geometry> element names \"other.dae#box\" in another document; it is not read."},
        {"1.4.1", "../shared/parts.dae#box", "../shared/parts.dae#lib", false,
         "Warning: The <instance_geometry> element names \"../shared/parts.dae#box\" in another document; it is not read."},
        {"1.5.0", "test.dae#box", "test.dae#lib", true, nullptr},
        {"1.4.1", "#box", "#lib", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.farUrl);
        Reset();
        ASSERT_TRUE(Read(ConformanceDocument(c.farUrl, c.farNodeUrl, c.version))) << ::testing::PrintToString(Notes());
        EXPECT_EQ(Root()->GetChildCount(), 7);
        for (const char* name : {"boxnode", "glslnode", "cgnode", "far", "linked", "lamp", "eye"}) EXPECT_NE(Find(name), nullptr) << name;
        QelMesh* mesh = MeshOf("boxnode");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(Polygons(mesh), (std::vector<std::vector<int>>{{0, 1, 2}, {0, 2, 3}}));
        EXPECT_EQ(MeshOf("glslnode"), mesh);
        EXPECT_EQ(Get3(Find("boxnode")->LclTranslation), QelDouble3(1, 2, 3));
        // An element of another document is not the local one of the same id.
        EXPECT_EQ(MeshOf("far"), c.read ? mesh : nullptr);
        ASSERT_EQ(Find("linked")->GetChildCount(), c.read ? 1 : 0);
        if (c.read) {
            EXPECT_NE(QelCast<QelCamera>(Find("linked")->GetChild(0)->GetNodeAttribute()), nullptr);
        }
        if (c.warning) {
            EXPECT_TRUE(HasNote(c.warning)) << ::testing::PrintToString(Notes());
        }
        EXPECT_EQ(HasNote(std::string("Warning: The <instance_node> element names \"") + c.farNodeUrl +
                          "\" in another document; it is not read."),
                  !c.read);
        EXPECT_FALSE(HasNoteStarting("ERROR")) << ::testing::PrintToString(Notes());
        EXPECT_EQ(HasNoteStarting("Warning: Collada format (1.5.0)"), c.version[2] == '5');
        // The common profile gives the one material; effects of shader profiles only give none.
        const std::vector<QelSurfaceMaterial*> materials = All<QelSurfaceMaterial>();
        ASSERT_EQ(materials.size(), 1u);
        EXPECT_EQ(std::string(materials[0]->GetName()), "red");
        EXPECT_EQ(Find("boxnode")->GetMaterialCount(), 1);
        EXPECT_EQ(Find("glslnode")->GetMaterialCount(), 0);
        EXPECT_EQ(Find("cgnode")->GetMaterialCount(), 0);
        EXPECT_EQ(All<QelLight>().size(), 1u);
        EXPECT_EQ(All<QelCamera>().size(), 1u); // one object an element, however often instanced
        EXPECT_NE(QelCast<QelLight>(Find("lamp")->GetNodeAttribute()), nullptr);
        EXPECT_NE(QelCast<QelCamera>(Find("eye")->GetNodeAttribute()), nullptr);
    }
}

TEST_F(ColladaConformanceTest, ControllersBindTheirSkeletonShapeAndAnimatedWeights)
{
    const std::string geometries = "<library_geometries>" + Square("g", "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/><p>0 1 2</p></triangles>") +
                                   Square("t1", "") + Square("t2", "") + "</library_geometries>";
    const std::string morph =
        "<controller id=\"mo\"><morph source=\"#g\" method=\"RELATIVE\">"
        "<source id=\"mo-t\"><IDREF_array>t1 t2</IDREF_array><technique_common><accessor count=\"2\"/></technique_common></source>"
        "<source id=\"mo-w\"><float_array>0.5 0</float_array><technique_common><accessor count=\"2\"/></technique_common></source>"
        "<targets><input semantic=\"MORPH_TARGET\" source=\"#mo-t\"/><input semantic=\"MORPH_WEIGHT\" source=\"#mo-w\"/></targets>"
        "</morph></controller>";
    auto skin = [](const char* arrayKind, const char* joints) {
        return std::string("<controller id=\"sk\"><skin source=\"#mo\"><bind_shape_matrix>1 0 0 4 0 1 0 5 0 0 1 6 0 0 0 1</bind_shape_matrix>"
                           "<source id=\"sk-j\"><") + arrayKind + ">" + joints + "</" + arrayKind + ">"
               "<technique_common><accessor count=\"2\"/></technique_common></source>"
               "<source id=\"sk-w\"><float_array>1</float_array><technique_common><accessor count=\"1\"/></technique_common></source>"
               "<source id=\"sk-ibm\"><float_array>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 0 1 0 -2 0 0 1 0 0 0 0 1</float_array>"
               "<technique_common><accessor count=\"2\" stride=\"16\"/></technique_common></source>"
               "<joints><input semantic=\"JOINT\" source=\"#sk-j\"/><input semantic=\"INV_BIND_MATRIX\" source=\"#sk-ibm\"/></joints>"
               "<vertex_weights count=\"2\"><input semantic=\"JOINT\" source=\"#sk-j\" offset=\"0\"/>"
               "<input semantic=\"WEIGHT\" source=\"#sk-w\" offset=\"1\"/><vcount>1 1</vcount><v>0 0 1 0</v></vertex_weights>"
               "</skin></controller>";
    };
    const std::string animations = "<library_animations>" + Animation("w1", "mo-w(1)", "0 1", "0 0.75", 1) + "</library_animations>";
    const std::string skeleton = "<node id=\"root\" sid=\"Root\" type=\"JOINT\"><translate>0 0 0</translate>"
                                 "<node id=\"spine\" sid=\"Spine\" type=\"JOINT\"><translate>0 2 0</translate></node></node>";
    struct Case {
        const char* arrayKind;
        const char* joints;
    };
    for (const Case& c : {Case{"IDREF_array", "root spine"}, Case{"Name_array", "Root Spine"}}) {
        SCOPED_TRACE(c.arrayKind);
        Reset();
        ASSERT_TRUE(Read(Doc(geometries + "<library_controllers>" + morph + skin(c.arrayKind, c.joints) + "</library_controllers>" + animations,
                             skeleton + "<node id=\"body\"><instance_controller url=\"#sk\"><skeleton>#root</skeleton></instance_controller></node>")));
        QelGeometry* base = Find("body")->GetGeometry();
        ASSERT_NE(base, nullptr);
        ASSERT_EQ(base->GetDeformerCount(), 2);
        QelSkin* skinDeformer = QelCast<QelSkin>(base->GetDeformer(1));
        ASSERT_NE(skinDeformer, nullptr);
        ASSERT_EQ(skinDeformer->GetClusterCount(), 2);
        EXPECT_EQ(skinDeformer->GetCluster(0)->GetLink(), Find("root"));
        EXPECT_EQ(skinDeformer->GetCluster(1)->GetLink(), Find("spine"));
        // The bind shape moves the mesh into the skeleton's space: each cluster's Transform is it.
        for (int i = 0; i < 2; ++i) {
            const QelAffineMatrix bindShape = skinDeformer->GetCluster(i)->GetTransformMatrix();
            EXPECT_EQ(bindShape.GetTranslation().x, 4.0);
            EXPECT_EQ(bindShape.GetTranslation().y, 5.0);
            EXPECT_EQ(bindShape.GetTranslation().z, 6.0);
        }
        EXPECT_EQ(skinDeformer->GetCluster(1)->GetTransformLinkMatrix().GetTranslation().y, 2.0);
        // The bind pose holds the body where the bind shape puts it.
        ASSERT_EQ(scene->GetPoseCount(), 1);
        QelPose* pose = scene->GetPose(0);
        ASSERT_GE(pose->GetCount(), 1);
        EXPECT_EQ(pose->GetNode(0), Find("body"));
        const QelVector4 row = pose->GetMatrix(0).GetRow(3);
        EXPECT_EQ(std::vector<double>({row.x, row.y, row.z}), std::vector<double>({4, 5, 6}));
        QelBlendShape* blend = QelCast<QelBlendShape>(base->GetDeformer(0));
        ASSERT_NE(blend, nullptr);
        ASSERT_EQ(blend->GetBlendShapeChannelCount(), 2);
        EXPECT_EQ(blend->GetBlendShapeChannel(0)->DeformPercent.Get<double>(), 50.0);
        QelAnimCurve* weight = Curve(blend->GetBlendShapeChannel(1)->DeformPercent, nullptr);
        ASSERT_NE(weight, nullptr);
        ASSERT_EQ(weight->KeyGetCount(), 2);
        EXPECT_EQ(weight->KeyGetValue(1), 75.0f);
        EXPECT_EQ(Curve(blend->GetBlendShapeChannel(0)->DeformPercent, nullptr), nullptr);
    }
}

} // namespace
