#include "QelColladaTestSupport.h"
#include "tests/sdk/formats/QelSceneWiringTestSupport.h"

#include "platform/PlatformFileSystem.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelPath.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelSystemUnit.h"

#include <cstdio>

namespace {

TEST_F(ColladaTest, AssetGivesUnitAxisAndDocumentInformation)
{
    struct Case {
        const char* word;
        int up;
        int front;
        bool warned;
    };
    const Case cases[] = {{"X_UP", 1, 2, false}, {"Y_UP", 2, 2, false}, {"Z_UP", 3, -2, false}, {"z_up", 2, 2, true}};
    for (const Case& c : cases) {
        Reset();
        const std::string asset = std::string("<asset><contributor><author>Ann Smith</author><comments>note</comments>"
                                              "</contributor><title>Two words</title><created>x</created>"
                                              "<unit meter=\"0.0254\" name=\"inch\"/><up_axis>") +
                                  c.word + "</up_axis></asset>";
        ASSERT_TRUE(Read(Doc("", "", asset))) << c.word;
        QelAxisSystem axis;
        QelSystemUnit unit;
        ASSERT_TRUE(reader->GetAxisInfo(&axis, &unit));
        EXPECT_EQ(axis, QelAxisSystem(c.up, c.front, QelAxisSystem::kRightHanded)) << c.word;
        EXPECT_NEAR(unit.GetScaleFactor(), 2.54, 1e-12);
        EXPECT_EQ(scene->GetGlobalSettings()->GetSystemUnit(), unit);
        EXPECT_EQ(scene->GetGlobalSettings()->GetAxisSystem(), axis);
        EXPECT_EQ(HasNote(std::string("Warning: Unrecognized up_axis value: ") + c.word), c.warned);
        QelDocumentInfo* info = scene->GetDocumentInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::string(info->Title), "Two"); // only the first word
        EXPECT_EQ(std::string(info->Author), "Ann");
        EXPECT_EQ(std::string(info->Comment), "note");
    }
}

TEST_F(ColladaTest, WithoutAssetTheSceneKeepsItsOwnUnitAndAxes)
{
    const QelSystemUnit millimetre(0.1);
    scene->GetGlobalSettings()->SetSystemUnit(millimetre);
    const QelAxisSystem axes = scene->GetGlobalSettings()->GetAxisSystem();
    ASSERT_TRUE(Read(Doc("<library_geometries>" + Square("g", "") + "</library_geometries>",
                         "<node id=\"n\"><instance_geometry url=\"#g\"/></node>", "")));
    EXPECT_FALSE(reader->GetAxisInfo(nullptr, nullptr));
    EXPECT_EQ(scene->GetGlobalSettings()->GetSystemUnit(), millimetre);
    EXPECT_EQ(scene->GetGlobalSettings()->GetAxisSystem(), axes);
    // A geometry declaring its own unit compares with the scene's unit when the document has none.
    Reset();
    scene->GetGlobalSettings()->SetSystemUnit(millimetre);
    ASSERT_TRUE(Read(Doc("<library_geometries>" +
                             std::string(Square("g", "")).insert(std::string(Square("g", "")).find("<mesh>"),
                                                                 "<asset><unit meter=\"0.01\"/></asset>") +
                             "</library_geometries>",
                         "<node id=\"n\"><instance_geometry url=\"#g\"/></node>", "")));
    EXPECT_EQ(MeshOf("n")->GetControlPoints()[1].x, 10.0);
}

TEST_F(ColladaTest, ADocumentThatIsNoColladaIsRefused)
{
    const std::string other = "<?xml version=\"1.0\"?><library><book/></library>";
    EXPECT_FALSE(Read(other));
    EXPECT_EQ(status.GetCode(), kQelStatusFailure);
    EXPECT_EQ(std::string(status.GetErrorString()), "Unable to parse xml/dae file");
    EXPECT_TRUE(HasNote("ERROR: Unable to parse xml/dae file\n"));
    // Only the default take was made.
    const auto stacks = All<QelAnimStack>();
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_EQ(std::string(stacks[0]->GetName()), "Take 001");
    EXPECT_EQ(Root()->GetChildCount(), 0);
    // A second read has no document left.
    EXPECT_FALSE(reader->Read(scene));
}

TEST_F(ColladaTest, VersionsOutside14AreReadWithAWarning)
{
    struct Case {
        const char* version;
        const char* note;
    };
    const Case cases[] = {
        {"1.4.0", nullptr},
        {"1.4.1", nullptr},
        {"1.3.1", "Warning: Old Collada format (1.3.1). This format is weakly supported and could cause read errors. "
                  "There is strong support for Collada format 1.4.*."},
        {"1.5.0", "Warning: Collada format (1.5.0)  newer than supported format 1.4.*. Might be weakly supported."},
        {"", "Warning: Old Collada format (). This format is weakly supported and could cause read errors. "
             "There is strong support for Collada format 1.4.*."},
    };
    for (const Case& c : cases) {
        Reset();
        ASSERT_TRUE(Read(Doc("", "<node id=\"a\"/>", kAsset, c.version))) << c.version;
        EXPECT_NE(Find("a"), nullptr) << c.version;
        if (c.note)
            EXPECT_TRUE(HasNote(c.note)) << c.version;
        else
            EXPECT_FALSE(HasNoteStarting("Warning: Old")) << c.version;
    }
}

TEST_F(ColladaTest, ClipsBecomeTakesInDocumentOrder)
{
    ASSERT_TRUE(Read(Doc("<library_animation_clips><animation_clip id=\"walk\"><instance_animation url=\"#a1\"/>"
                         "</animation_clip><animation_clip id=\"run\"/></library_animation_clips>",
                         "")));
    QelArray<QelTakeInfo*>* takes = reader->GetTakeInfo();
    ASSERT_EQ(takes->GetCount(), 2);
    EXPECT_EQ(std::string((*takes)[0]->mName), "walk");
    EXPECT_EQ(std::string((*takes)[1]->mName), "run");
    // A clip that no animation uses makes no stack.
    EXPECT_EQ(All<QelAnimStack>().size(), 1u);
    Reset();
    ASSERT_TRUE(Read(Doc("", "")));
    EXPECT_EQ(reader->GetTakeInfo()->GetCount(), 0);
}

TEST_F(ColladaTest, OneReaderReadsEachDocumentAsANewReaderWould)
{
    // The first document has a unit, axes, a clip, an animation and a geometry the second one names
    // but does not hold; the second animates a node of its own.
    const std::string first =
        Doc("<library_animation_clips><animation_clip id=\"walk\"/></library_animation_clips>"
            "<library_animations>" + Animation("a1", "a/translate", "0 1", "0 0 0 1 2 3", 3) + "</library_animations>"
            "<library_geometries>" + Square("gA", "") + "</library_geometries>",
            "<node id=\"a\"><translate sid=\"translate\">0 0 0</translate><instance_geometry url=\"#gA\"/></node>",
            "<asset><unit meter=\"0.0254\"/><up_axis>Z_UP</up_axis></asset>");
    const std::string second =
        Doc("<library_animations>" + Animation("c1", "c/translate", "0 2", "0 0 0 4 5 6", 3) + "</library_animations>"
            "<library_geometries>" + Square("gB", "") + "</library_geometries>",
            "<node id=\"b\"><instance_geometry url=\"#gA\"/></node>"
            "<node id=\"c\"><translate sid=\"translate\">0 0 0</translate><instance_geometry url=\"#gB\"/></node>",
            "");
    struct Outcome {
        QelScene* scene;
        std::vector<std::string> wiring;
        QelSystemUnit unit;
        QelAxisSystem axes;
        int takes;
        bool axisInfo;
    };
    auto readInto = [&](QelColladaReader& one, const std::string& text) {
        QelScene* into = QelScene::Create(manager, "Into");
        EXPECT_TRUE(one.OpenMemory(text.data(), text.size(), "/data/scenes/test.dae") && one.Read(into));
        return Outcome{into, QelSceneWiring(into), into->GetGlobalSettings()->GetSystemUnit(),
                    into->GetGlobalSettings()->GetAxisSystem(), one.GetTakeInfo()->GetCount(),
                    one.GetAxisInfo(nullptr, nullptr)};
    };
    QelColladaReader fresh(manager, 0, &status);
    const Outcome alone = readInto(fresh, second);
    QelColladaReader reused(manager, 0, &status);
    const Outcome before = readInto(reused, first);
    const std::vector<std::string> firstWiring = QelSceneWiring(before.scene);
    const Outcome after = readInto(reused, second);
    EXPECT_EQ(after.wiring, alone.wiring);
    EXPECT_EQ(after.unit, alone.unit);
    EXPECT_EQ(after.axes, alone.axes);
    EXPECT_EQ(after.takes, 0);
    EXPECT_FALSE(after.axisInfo);
    // The geometry only the first document held is not handed to the second scene, and the second
    // document's curves are the second scene's.
    QelNode* b = after.scene->GetRootNode()->FindChild("b", true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetMesh(), nullptr);
    EXPECT_EQ(QelSceneWiring(before.scene), firstWiring);
    QelNode* c = after.scene->GetRootNode()->FindChild("c", true);
    ASSERT_NE(c, nullptr);
    QelAnimStack* stack = after.scene->GetCurrentAnimationStack();
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(stack->GetLayer(0), nullptr);
    EXPECT_NE(c->LclTranslation.GetCurve(stack->GetLayer(0), "Lcl Translation", "X", false), nullptr);
}

TEST_F(ColladaTest, MissingSceneReferencesAreReported)
{
    const std::pair<std::string, const char*> cases[] = {
        {"<COLLADA version=\"1.4.1\"/>", "ERROR: There is no <scene> element in this COLLADA file."},
        {"<COLLADA version=\"1.4.1\"><scene/></COLLADA>",
         "ERROR: There is no <instance_visual_scene> element in the <scene> element."},
        {"<COLLADA version=\"1.4.1\"><scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>",
         "ERROR: There is no <library_visual_scene> element in this COLLADA file."},
        {"<COLLADA version=\"1.4.1\"><library_visual_scenes><visual_scene id=\"T\"/></library_visual_scenes>"
         "<scene><instance_visual_scene url=\"S\"/></scene></COLLADA>",
         "ERROR: There is no <visual_scene> element with ID \"\"."},
    };
    // Without its visual scene a document reads nothing: the read fails and says why.
    for (const auto& [text, note] : cases) {
        Reset();
        EXPECT_FALSE(Read(text)) << text;
        EXPECT_TRUE(HasNote(note)) << text;
        EXPECT_EQ(status.GetCode(), kQelStatusFailure) << text;
        EXPECT_EQ("ERROR: " + std::string(status.GetErrorString()), note) << text;
    }
}

TEST_F(ColladaTest, EveryLibraryOfAKindIsRead)
{
    // Each kind split over two libraries, and the visual scene in the second of its libraries.
    const std::string text =
        "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\">"
        "<library_animation_clips><animation_clip id=\"first\"/></library_animation_clips>"
        "<library_animation_clips><animation_clip id=\"second\"/></library_animation_clips>"
        "<library_geometries>" + Square("g1", "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#g1-vtx\" "
        "offset=\"0\"/><vcount>4</vcount><p>0 1 2 3</p></polylist>") + "</library_geometries>"
        "<library_geometries>" + Square("g2", "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#g2-vtx\" "
        "offset=\"0\"/><p>0 1 2 0 2 3</p></triangles>") + "</library_geometries>"
        "<library_lights><light id=\"l1\"><technique_common><point/></technique_common></light></library_lights>"
        "<library_lights><light id=\"l2\"><technique_common><spot/></technique_common></light></library_lights>"
        "<library_cameras><camera id=\"c1\"><optics><technique_common><perspective><yfov>30</yfov></perspective>"
        "</technique_common></optics></camera></library_cameras>"
        "<library_cameras><camera id=\"c2\"><optics><technique_common><perspective><yfov>40</yfov></perspective>"
        "</technique_common></optics></camera></library_cameras>"
        "<library_effects><effect id=\"fx1\"><profile_COMMON><technique><lambert/></technique></profile_COMMON></effect>"
        "</library_effects>"
        "<library_effects><effect id=\"fx2\"><profile_COMMON><technique><phong/></technique></profile_COMMON></effect>"
        "</library_effects>"
        "<library_materials><material id=\"m1\"><instance_effect url=\"#fx2\"/></material></library_materials>"
        "<library_materials><material id=\"m2\"><instance_effect url=\"#fx1\"/></material></library_materials>"
        "<library_nodes><node id=\"ln1\"/></library_nodes><library_nodes><node id=\"ln2\"/></library_nodes>"
        "<library_visual_scenes><visual_scene id=\"Other\"/></library_visual_scenes>"
        "<library_visual_scenes><visual_scene id=\"S\">"
        "<node id=\"a\"><instance_geometry url=\"#g1\"/></node>"
        "<node id=\"b\"><instance_geometry url=\"#g2\"><bind_material><technique_common>"
        "<instance_material symbol=\"x\" target=\"#m2\"/></technique_common></bind_material></instance_geometry></node>"
        "<node id=\"lights\"><instance_light url=\"#l2\"/></node><node id=\"cams\"><instance_camera url=\"#c2\"/></node>"
        "<node id=\"i1\"><instance_node url=\"#ln1\"/><instance_node url=\"#ln2\"/></node>"
        "<node id=\"lost\"><instance_geometry url=\"#nowhere\"/><instance_node url=\"#gone\"/></node>"
        "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>";
    ASSERT_TRUE(Read(text));
    ASSERT_NE(MeshOf("a"), nullptr);
    ASSERT_NE(MeshOf("b"), nullptr);
    EXPECT_EQ(MeshOf("b")->GetPolygonCount(), 2);
    ASSERT_EQ(Find("b")->GetMaterialCount(), 1);
    ASSERT_NE(Find("lights")->GetLight(), nullptr);
    EXPECT_EQ(Find("lights")->GetLight()->LightType.Get<int>(), 2);
    ASSERT_NE(Find("cams")->GetCamera(), nullptr);
    EXPECT_EQ(Find("i1")->GetChildCount(), 2);
    ASSERT_EQ(reader->GetTakeInfo()->GetCount(), 2);
    EXPECT_EQ(std::string((*reader->GetTakeInfo())[1]->mName), "second");
    // References that find nothing are warnings; the read succeeds.
    EXPECT_TRUE(HasNote("Warning: No <geometry> element with ID \"nowhere\" exists."));
    EXPECT_TRUE(HasNote("Warning: No <node> element with ID \"gone\" exists."));
    EXPECT_TRUE(status.IsSuccess());
}

// Sources are known by id across the document: those of animation libraries first, then those
// of geometries, then of controllers, each kind in document order, a later one of an id winning.
TEST_F(ColladaTest, ASourceIdGivenTwiceIsTheOneOfTheLaterKindOfLibrary)
{
    const std::string animationSource = "<library_animations><animation id=\"an\"><source id=\"dup\">"
                                        "<float_array count=\"9\">7 7 7 7 7 7 7 7 7</float_array><technique_common>"
                                        "<accessor count=\"3\" stride=\"3\"/></technique_common></source>"
                                        "</animation></library_animations>";
    auto geometry = [](const char* id, const char* positions) {
        return std::string("<library_geometries><geometry id=\"") + id + "\"><mesh><source id=\"dup\">"
               "<float_array count=\"9\">" + positions + "</float_array><technique_common><accessor count=\"3\" "
               "stride=\"3\"/></technique_common></source><vertices id=\"" + id + "-v\"><input semantic=\"POSITION\" "
               "source=\"#dup\"/></vertices><triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#" + id +
               "-v\" offset=\"0\"/><p>0 1 2</p></triangles></mesh></geometry></library_geometries>";
    };
    // The geometries come before the animation library in the document.
    ASSERT_TRUE(Read(Doc(geometry("g1", "0 0 0 1 0 0 0 1 0") + geometry("g2", "0 0 0 2 0 0 0 2 0") + animationSource,
                         "<node id=\"a\"><instance_geometry url=\"#g1\"/></node>")));
    QelMesh* mesh = MeshOf("a");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 3);
    EXPECT_EQ(mesh->GetControlPointAt(1).x, 2.0);
    EXPECT_EQ(mesh->GetControlPointAt(2).y, 2.0);
}

// An id names one element of each library: exporters give a geometry, its library node, a light and
// a camera the one name, and a reference finds only an item of the library its kind reads.
TEST_F(ColladaTest, AReferenceFindsOnlyAnItemOfItsOwnLibrary)
{
    const std::string text = Doc(
        "<library_geometries>" + Square("Lamp", "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#Lamp-vtx\" "
                                                "offset=\"0\"/><p>0 1 2 0 2 3</p></triangles>") + "</library_geometries>"
        "<library_lights><light id=\"Lamp\"><technique_common><spot/></technique_common></light></library_lights>"
        "<library_cameras><camera id=\"Lamp\"><optics><technique_common><perspective><yfov>30</yfov></perspective>"
        "</technique_common></optics></camera></library_cameras>"
        "<library_effects><effect id=\"redFx\"><profile_COMMON><technique><lambert><diffuse><color>1 0 0 1</color>"
        "</diffuse></lambert></technique></profile_COMMON></effect></library_effects>"
        "<library_materials><material id=\"red\" name=\"red\"><instance_effect url=\"#redFx\"/></material></library_materials>"
        "<library_nodes><node id=\"Lamp\" name=\"LampKit\"><translate>0 5 0</translate></node></library_nodes>",
        "<node id=\"g\" name=\"g\"><instance_geometry url=\"#Lamp\"><bind_material><technique_common>"
        "<instance_material symbol=\"a\" target=\"#red\"/></technique_common></bind_material></instance_geometry></node>"
        "<node id=\"l\" name=\"l\"><instance_light url=\"#Lamp\"/></node>"
        "<node id=\"c\" name=\"c\"><instance_camera url=\"#Lamp\"/></node>"
        "<node id=\"k\" name=\"k\"><instance_node url=\"#Lamp\"/></node>"
        // A material reference naming an effect, and a light reference naming a material.
        "<node id=\"e\" name=\"e\"><instance_geometry url=\"#Lamp\"><bind_material><technique_common>"
        "<instance_material symbol=\"a\" target=\"#redFx\"/></technique_common></bind_material></instance_geometry></node>"
        "<node id=\"m\" name=\"m\"><instance_light url=\"#red\"/></node>");
    ASSERT_TRUE(Read(text));
    const QelMesh* mesh = MeshOf("g");
    EXPECT_EQ(mesh ? mesh->GetPolygonCount() : -1, 2);
    EXPECT_EQ(Find("g")->GetMaterialCount(), 1);
    const QelLight* light = Find("l")->GetLight();
    EXPECT_EQ(light ? light->LightType.Get<int>() : -1, 2);
    EXPECT_NE(Find("c")->GetCamera(), nullptr);
    const QelNode* kit = Find("k")->GetChildCount() == 1 ? Find("k")->GetChild(0) : nullptr;
    EXPECT_EQ(std::string(kit ? kit->GetName() : "-"), "LampKit");
    EXPECT_EQ(Find("e")->GetMaterialCount(), 0);
    EXPECT_TRUE(HasNote("Warning: No <material> element with ID \"redFx\" exists."));
    EXPECT_EQ(Find("m")->GetLight(), nullptr);
    EXPECT_TRUE(HasNote("Warning: No <light> element with ID \"red\" exists."));
}

TEST_F(ColladaTest, DefaultCameraNodesAreNotImported)
{
    ASSERT_TRUE(Read(Doc("", "<node id=\"persp\"><node id=\"inner\"/></node><node id=\"Persp\"/>")));
    EXPECT_EQ(Find("persp"), nullptr);
    EXPECT_EQ(Find("inner"), nullptr);
    EXPECT_NE(Find("Persp"), nullptr);
    EXPECT_TRUE(HasNote("Warning: Camera persp will not be imported."));
}

TEST_F(ColladaTest, VisualSceneUnitIsConvertedIntoTheDocumentUnit)
{
    ASSERT_TRUE(Read(Doc("", "<asset><unit meter=\"1\"/></asset><node id=\"a\"><translate>2 0 0</translate></node>")));
    EXPECT_NEAR(Get3(Find("a")->LclTranslation)[0], 200.0, 1e-9);
    Reset();
    ASSERT_TRUE(Read(Doc("", "<asset><unit meter=\"0.01\"/></asset><node id=\"a\"><translate>2 0 0</translate></node>")));
    EXPECT_EQ(Get3(Find("a")->LclTranslation)[0], 2.0);
    EXPECT_EQ(std::string(scene->GetName()), "Scene");
}

TEST_F(ColladaTest, TheImporterOpensDaeFilesThroughTheRegistry)
{
    std::string folder;
    ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qeldaetest.", folder));
    const std::string path = folder + "/scene.dae";
    const std::string text = Doc("<library_geometries>" +
                                     Square("g", "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#g-vtx\" "
                                                 "offset=\"0\"/><p>0 1 2 0 2 3</p></triangles>") +
                                     "</library_geometries>",
                                 "<node id=\"n\" name=\"Quad\"><instance_geometry url=\"#g\"/></node>");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    int id = -1;
    ASSERT_TRUE(manager->GetIOPluginRegistry()->DetectReaderFileFormat(path.c_str(), id));
    QelImporter* importer = QelImporter::Create(manager, "");
    ASSERT_NE(importer, nullptr);
    ASSERT_TRUE(importer->Initialize(path.c_str(), id));
    ASSERT_TRUE(importer->Import(scene));
    importer->Destroy();
    ASSERT_NE(MeshOf("Quad"), nullptr);
    EXPECT_EQ(MeshOf("Quad")->GetPolygonCount(), 2);
    Platform::RemoveFolderTree(folder.c_str());
}

} // namespace
