#include "QelColladaTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/object/QelColor.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelPose.h"

namespace {

constexpr const char* kTriangle = "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/><p>0 1 2</p></triangles>";

// A skin of base "g" over two joints named by IDREF_array or Name_array.
std::string Skin(const char* id, const char* source, const char* arrayKind, const char* joints,
                 const char* vcount, const char* v, const char* extraJointInputs = "")
{
    return std::string("<controller id=\"") + id + "\" name=\"" + id + "\"><skin source=\"#" + source + "\">"
           "<bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>"
           "<source id=\"" + id + "-j\"><" + arrayKind + ">" + joints + "</" + arrayKind + ">"
           "<technique_common><accessor count=\"2\"/></technique_common></source>"
           "<source id=\"" + id + "-w\"><float_array>0.25 0.75 1</float_array><technique_common><accessor count=\"3\"/></technique_common></source>"
           "<source id=\"" + id + "-ibm\"><float_array>1 0 0 -1 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 0 1 0 -2 0 0 1 0 0 0 0 1</float_array>"
           "<technique_common><accessor count=\"2\" stride=\"16\"/></technique_common></source>"
           "<joints><input semantic=\"JOINT\" source=\"#" + id + "-j\"/>" + extraJointInputs + "</joints>"
           "<vertex_weights count=\"2\"><input semantic=\"JOINT\" source=\"#" + id + "-j\" offset=\"0\"/>"
           "<input semantic=\"WEIGHT\" source=\"#" + id + "-w\" offset=\"1\"/><vcount>" + vcount + "</vcount><v>" + v + "</v></vertex_weights>"
           "</skin></controller>";
}

constexpr const char* kIbm = "<input semantic=\"INV_BIND_MATRIX\" source=\"#sk-ibm\"/>";
constexpr const char* kJoints = "<node id=\"hip\" sid=\"Hip\" type=\"JOINT\"><translate>1 0 0</translate>"
                                "<node id=\"knee\" sid=\"Knee\" type=\"JOINT\"><translate>0 2 0</translate></node></node>";

TEST_F(ColladaTest, SkinsWeightTheirJointsAndMakeBindPoses)
{
    const std::string libraries = "<library_geometries>" + Square("g", kTriangle) + "</library_geometries><library_controllers>" +
                                  Skin("sk", "g", "IDREF_array", "hip knee", "2 2", "0 0 1 1 -1 2 1 2", kIbm) +
                                  "</library_controllers>";
    ASSERT_TRUE(Read(Doc(libraries, std::string(kJoints) +
                                        "<node id=\"body\"><instance_controller url=\"#sk\"/></node>"
                                        "<node id=\"twin\"><instance_controller url=\"#sk\"/></node>")));
    QelGeometry* geometry = Find("body")->GetGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(Find("twin")->GetGeometry(), geometry); // both instances share one geometry
    ASSERT_EQ(geometry->GetDeformerCount(), 1);
    QelSkin* skin = QelCast<QelSkin>(geometry->GetDeformer(0));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetClusterCount(), 2);
    QelCluster* hip = skin->GetCluster(0);
    QelCluster* knee = skin->GetCluster(1);
    EXPECT_EQ(hip->GetLink(), Find("hip"));
    EXPECT_EQ(knee->GetLink(), Find("knee"));
    // Point 0: weights[0] on hip, weights[1] on knee; point 1: the bind shape (-1) then weights[2] on knee.
    ASSERT_EQ(hip->GetIndexCount(), 1);
    EXPECT_EQ(hip->GetWeights()[0], 0.25);
    ASSERT_EQ(knee->GetIndexCount(), 2);
    EXPECT_EQ(knee->GetIndexes()[1], 1);
    EXPECT_EQ(knee->GetWeights()[1], 1.0);
    // The link matrix is the inverse bind matrix inverted: the hip joint sits at x = 1.
    EXPECT_EQ(hip->GetTransformLinkMatrix().GetTranslation().x, 1.0);
    EXPECT_EQ(knee->GetTransformLinkMatrix().GetTranslation().y, 2.0);
    int bindPoses = 0;
    for (int i = 0; i < scene->GetPoseCount(); ++i) bindPoses += scene->GetPose(i)->IsBindPose() ? 1 : 0;
    EXPECT_EQ(bindPoses, 2); // one per node holding the geometry
    EXPECT_EQ(scene->GetPose(0)->GetCount(), 3);
}

TEST_F(ColladaTest, SkinJointsByNameLinkToSidsAndUnknownOnesStayUnlinked)
{
    const std::string libraries = "<library_geometries>" + Square("g", kTriangle) + "</library_geometries><library_controllers>" +
                                  Skin("sk", "g", "Name_array", "Hip Ghost", "1 1", "0 0 1 1") + "</library_controllers>";
    ASSERT_TRUE(Read(Doc(libraries, std::string(kJoints) + "<node id=\"body\"><instance_controller url=\"#sk\"/></node>")));
    QelSkin* skin = QelCast<QelSkin>(Find("body")->GetGeometry()->GetDeformer(0));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetClusterCount(), 2);
    EXPECT_EQ(skin->GetCluster(0)->GetLink(), Find("hip"));
    EXPECT_EQ(skin->GetCluster(1)->GetLink(), nullptr);
    EXPECT_TRUE(HasNote("ERROR: There is no joint element with SID \"Ghost\""));
    // No INV_BIND_MATRIX input: no bind pose.
    EXPECT_EQ(scene->GetPoseCount(), 0);
}

TEST_F(ColladaTest, SkeletonRootsChooseAmongJointsOfOneSidWhateverTheUrlsEscape)
{
    // Two skeletons whose joints share sids; each instance's <skeleton> says which one its skin
    // binds, written plainly or escaped as a URL.
    const std::string libraries = "<library_geometries>" + Square("g", kTriangle) + "</library_geometries><library_controllers>" +
                                  Skin("sk\xC3\xA9", "g", "Name_array", "Hip Knee", "1 1", "0 0 1 1") + "</library_controllers>";
    const std::string skeletons =
        "<node id=\"a root\" sid=\"Hip\" type=\"JOINT\"><node id=\"a-knee\" sid=\"Knee\" type=\"JOINT\"/></node>"
        "<node id=\"b root\" sid=\"Hip\" type=\"JOINT\"><node id=\"b-knee\" sid=\"Knee\" type=\"JOINT\"/></node>";
    struct Case {
        const char* url;
        const char* skeleton;
        const char* hip;
    };
    const Case cases[] = {
        {"#sk\xC3\xA9", "#b root", "b root"},
        {"#sk%C3%A9", "#b%20root", "b root"},
        {"#sk%C3%A9", "#a%20root", "a root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + c.skeleton);
        Reset();
        ASSERT_TRUE(Read(Doc(libraries, skeletons + "<node id=\"body\"><instance_controller url=\"" + c.url +
                                            "\"><skeleton>" + c.skeleton + "</skeleton></instance_controller></node>")));
        QelGeometry* geometry = Find("body")->GetGeometry();
        ASSERT_NE(geometry, nullptr);
        QelSkin* skin = QelCast<QelSkin>(geometry->GetDeformer(0));
        ASSERT_NE(skin, nullptr);
        ASSERT_EQ(skin->GetClusterCount(), 2);
        EXPECT_EQ(skin->GetCluster(0)->GetLink(), Find(c.hip));
    }
}

TEST_F(ColladaTest, MorphsMakeChannelsAndSkinsOfMorphsShareTheBase)
{
    const std::string target = Square("t1", "") + Square("t2", "");
    const std::string morph =
        "<controller id=\"mo\"><morph source=\"#g\" method=\"NORMALIZED\">"
        "<source id=\"mo-t\"><IDREF_array>t1 t2 t1</IDREF_array><technique_common><accessor count=\"3\"/></technique_common></source>"
        "<source id=\"mo-w\"><float_array>0.25 1</float_array><technique_common><accessor count=\"2\"/></technique_common></source>"
        "<targets><input semantic=\"MORPH_TARGET\" source=\"#mo-t\"/><input semantic=\"MORPH_WEIGHT\" source=\"#mo-w\"/></targets>"
        "</morph></controller>";
    const std::string libraries = "<library_geometries>" + Square("g", kTriangle) + target +
                                  "</library_geometries><library_controllers>" + morph +
                                  Skin("sk", "mo", "IDREF_array", "hip knee", "1 1", "0 0 1 1", kIbm) +
                                  "</library_controllers>";
    ASSERT_TRUE(Read(Doc(libraries, std::string(kJoints) + "<node id=\"body\"><instance_controller url=\"#sk\"/></node>")));
    QelGeometry* base = Find("body")->GetGeometry();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(std::string(base->GetName()), "g");
    ASSERT_EQ(base->GetDeformerCount(), 2);
    QelBlendShape* blend = QelCast<QelBlendShape>(base->GetDeformer(0));
    ASSERT_NE(blend, nullptr);
    // Only as many channels as there are weights.
    ASSERT_EQ(blend->GetBlendShapeChannelCount(), 2);
    EXPECT_EQ(blend->GetBlendShapeChannel(0)->DeformPercent.Get<double>(), 25.0);
    EXPECT_EQ(blend->GetBlendShapeChannel(1)->DeformPercent.Get<double>(), 100.0);
    QelShape* shape = blend->GetBlendShapeChannel(1)->GetTargetShape(0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(std::string(shape->GetName()), "t2");
    EXPECT_EQ(shape->GetControlPointsCount(), 4);
    EXPECT_NE(QelCast<QelSkin>(base->GetDeformer(1)), nullptr);
}

TEST_F(ColladaTest, AMorphListingItsOwnBaseSkipsItWhicheverReferenceIsEscaped)
{
    // The base named in the target list is no target, whether the morph's source or the list
    // escapes its id as a URL.
    struct Case {
        const char* source;
        const char* targets;
    };
    const Case cases[] = {
        {"#bas\xC3\xA9", "bas\xC3\xA9 t1"},
        {"#bas%C3%A9", "bas\xC3\xA9 t1"},
        {"#bas\xC3\xA9", "bas%C3%A9 t1"},
        {"#bas%C3%A9", "bas%C3%A9 t1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.targets);
        Reset();
        const std::string morph =
            std::string("<controller id=\"mo\"><morph source=\"") + c.source + "\" method=\"NORMALIZED\">"
            "<source id=\"mo-t\"><IDREF_array>" + c.targets + "</IDREF_array><technique_common><accessor count=\"2\"/></technique_common></source>"
            "<source id=\"mo-w\"><float_array>0.5 1</float_array><technique_common><accessor count=\"2\"/></technique_common></source>"
            "<targets><input semantic=\"MORPH_TARGET\" source=\"#mo-t\"/><input semantic=\"MORPH_WEIGHT\" source=\"#mo-w\"/></targets>"
            "</morph></controller>";
        const std::string libraries = "<library_geometries>" + Square("bas\xC3\xA9", kTriangle) + Square("t1", "") +
                                      "</library_geometries><library_controllers>" + morph + "</library_controllers>";
        ASSERT_TRUE(Read(Doc(libraries, "<node id=\"body\"><instance_controller url=\"#mo\"/></node>")));
        QelGeometry* base = Find("body")->GetGeometry();
        ASSERT_NE(base, nullptr);
        QelBlendShape* blend = QelCast<QelBlendShape>(base->GetDeformer(0));
        ASSERT_NE(blend, nullptr);
        std::vector<std::string> shapes;
        for (int i = 0; i < blend->GetBlendShapeChannelCount(); ++i)
            if (QelShape* shape = blend->GetBlendShapeChannel(i)->GetTargetShape(0)) shapes.push_back(shape->GetName());
        EXPECT_EQ(shapes, std::vector<std::string>{"t1"});
    }
}

// ---- Cameras and lights ----------------------------------------------------------------------------

TEST_F(ColladaTest, CameraOpticsSetProjectionFieldOfViewAndAspect)
{
    const std::string cameras =
        "<library_cameras>"
        "<camera id=\"x\"><optics><technique_common><perspective><xfov sid=\"xfov\">45</xfov><aspect_ratio>1.5</aspect_ratio>"
        "<znear>1</znear><zfar>500</zfar><focus/></perspective></technique_common>"
        "<technique profile=\"ANY\"><iso/></technique></optics></camera>"
        "<camera id=\"both\"><optics><technique_common><perspective><xfov sid=\"xfov\">30</xfov><yfov>20</yfov></perspective></technique_common>"
        "<technique profile=\"ANY\"><vertical_aperture>1.27</vertical_aperture><lens_squeeze>2</lens_squeeze></technique></optics></camera>"
        "<camera id=\"ortho\"><optics><technique_common><orthographic><xmag>10</xmag></orthographic></technique_common></optics></camera>"
        "<camera id=\"blind\"/>"
        "</library_cameras>";
    // The horizontal angle of two cameras animated the same way.
    auto fovAnimation = [](const std::string& camera) {
        return "<animation id=\"" + camera + "-fov\"><source id=\"" + camera + "-in\"><float_array count=\"2\">0 1</float_array>"
               "<technique_common><accessor count=\"2\"/></technique_common></source><source id=\"" + camera + "-out\">"
               "<float_array count=\"2\">30 35</float_array><technique_common><accessor count=\"2\"/></technique_common></source>"
               "<sampler id=\"" + camera + "-s\"><input semantic=\"INPUT\" source=\"#" + camera + "-in\"/><input semantic=\"OUTPUT\" "
               "source=\"#" + camera + "-out\"/></sampler><channel source=\"#" + camera + "-s\" target=\"" + camera + "/xfov\"/></animation>";
    };
    const std::string animations = "<library_animations>" + fovAnimation("x") + fovAnimation("both") + "</library_animations>";
    ASSERT_TRUE(Read(Doc(cameras + animations, "<node id=\"a\"><instance_camera url=\"#x\"/></node><node id=\"b\"><instance_camera url=\"#both\"/></node>"
                                  "<node id=\"c\"><instance_camera url=\"#ortho\"/></node><node id=\"d\"><instance_camera url=\"#blind\"/></node>")));
    QelCamera* x = QelCast<QelCamera>(Find("a")->GetNodeAttribute());
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->FieldOfView.Get<double>(), 45.0);
    EXPECT_EQ(x->GetApertureMode(), 1);
    EXPECT_EQ(x->GetAspectRatioMode(), 0);
    EXPECT_NEAR(x->GetFilmWidth(), x->GetFilmHeight() * 1.5, 1e-9);
    EXPECT_EQ(x->GetNearPlane(), 1.0);
    EXPECT_EQ(x->GetFarPlane(), 500.0);
    EXPECT_EQ(x->FocusDistance.Get<double>(), 5.0);
    EXPECT_TRUE(HasNote("Warning: Unrecognized camera parameter: focus"));
    EXPECT_TRUE(HasNote("Warning: Unrecognized camera technique parameter: iso"));
    QelCamera* both = QelCast<QelCamera>(Find("b")->GetNodeAttribute());
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->GetApertureMode(), 0);
    EXPECT_NE(both->FieldOfView.Get<double>(), 30.0); // keeps its default
    // With both angles the camera uses its horizontal and vertical ones: they hold the angles and
    // the animation, which on "FieldOfView" would do nothing.
    EXPECT_EQ(both->FieldOfViewX.Get<double>(), 30.0);
    EXPECT_EQ(both->FieldOfViewY.Get<double>(), 20.0);
    QelAnimLayer* layer = nullptr;
    for (QelAnimStack* stack : All<QelAnimStack>())
        if (std::string(stack->GetName()) == "Take 001") layer = stack->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(both->FieldOfView.GetCurve(layer, false), nullptr);
    QelAnimCurve* horizontal = both->FieldOfViewX.GetCurve(layer, false);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->KeyGetCount(), 2);
    QelAnimCurve* single = x->FieldOfView.GetCurve(layer, false);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->KeyGetCount(), 2);
    EXPECT_NEAR(both->GetFilmHeight(), 0.5, 1e-6); // centimetres in the file, inches on the camera
    EXPECT_EQ(both->GetFilmSqueezeRatio(), 2.0);
    QelCamera* ortho = QelCast<QelCamera>(Find("c")->GetNodeAttribute());
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(ortho->CameraProjectionType.Get<int>(), 1);
    EXPECT_EQ(ortho->OrthoZoom.Get<double>(), 10.0);
    // A camera without optics gives no attribute.
    EXPECT_EQ(QelCast<QelCamera>(Find("d")->GetNodeAttribute()), nullptr);
    EXPECT_TRUE(HasNote("ERROR: No <optics> element found for camera element with ID \"blind\"."));
}

TEST_F(ColladaTest, LightKindsAndTheirParameters)
{
    const std::string lights =
        "<library_lights>"
        "<light id=\"spot\"><technique_common><spot><color>1 0.5 0</color><falloff_angle>30</falloff_angle>"
        "<falloff_exponent>1</falloff_exponent></spot></technique_common>"
        "<technique profile=\"VELK\"><intensity>0.5</intensity><shadow/></technique></light>"
        "<light id=\"bulb\"><technique_common><point><color>1 1 1</color><constant_attenuation>1</constant_attenuation></point></technique_common></light>"
        "<light id=\"amb\"><technique_common><ambient><color>0.2 0.2 0.2</color></ambient></technique_common></light>"
        "<light id=\"odd\"><technique_common><area/></technique_common></light>"
        "</library_lights>";
    ASSERT_TRUE(Read(Doc(lights, "<node id=\"s\"><instance_light url=\"#spot\"/></node><node id=\"p\"><instance_light url=\"#bulb\"/></node>"
                                 "<node id=\"a1\"><instance_light url=\"#amb\"/></node><node id=\"a2\"><instance_light url=\"#amb\"/></node>"
                                 "<node id=\"o\"><instance_light url=\"#odd\"/></node>")));
    QelLight* spot = QelCast<QelLight>(Find("s")->GetNodeAttribute());
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->LightType.Get<int>(), 2);
    EXPECT_EQ(spot->OuterAngle.Get<double>(), 30.0);
    EXPECT_EQ(spot->Intensity.Get<double>(), 50.0);
    EXPECT_EQ(Get3(spot->Color), QelDouble3(1, 0.5, 0));
    EXPECT_TRUE(HasNote("Warning: Unsupported light attribute <falloff_exponent> on light \"spot\""));
    EXPECT_TRUE(HasNote("Warning: Unsupported light parameter (VELK technique): <shadow> on light element \"spot\""));
    EXPECT_EQ(QelCast<QelLight>(Find("p")->GetNodeAttribute())->LightType.Get<int>(), 0);
    EXPECT_TRUE(HasNote("Warning: Unsupported light attribute <constant_attenuation> on light \"bulb\""));
    // Each instance of an ambient light adds its colour once.
    EXPECT_NEAR(scene->GetGlobalSettings()->GetAmbientColor().GetRed(), 0.4, 1e-12);
    EXPECT_EQ(QelCast<QelLight>(Find("a1")->GetNodeAttribute()), nullptr);
    EXPECT_EQ(QelCast<QelLight>(Find("o")->GetNodeAttribute()), nullptr);
    EXPECT_TRUE(HasNote("Warning: Unknown light type: area"));
}

} // namespace
