// A skinned COLLADA document as a user opens it: two clips become two takes with their names and
// spans, playing moves the time, and the skin bends the mesh in the viewer's own skinning path,
// drawn with the colour of its material.
#include "tests/viewer/DrawObjectTestSupport.h"

#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelTimeSpan.h"
#include "tests/sdk/core/QelFileTestSupport.h"
#include "viewer/Skin.h"
#include "viewer/Viewport.h"
#include "viewer/render/Material.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace ViewerTest;
using namespace Tessarin;

// A strip 10 high and 2 wide in the z = 0 plane, three rows of two points. Joint "root" sits at the
// origin and holds the bottom row, "tip" sits at y = 5 and holds the top row; the middle row is
// shared. Clip "bend" turns "tip" about z by 90 degrees in one second, clip "turn" turns "root"
// about y by 180 degrees in two seconds.
const char* const kSkinnedStrip = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit meter="0.01"/><up_axis>Y_UP</up_axis></asset>
<library_effects><effect id="red-fx"><profile_COMMON><technique sid="t"><lambert>
<diffuse><color>0.8 0.2 0.1 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="red" name="red"><instance_effect url="#red-fx"/></material></library_materials>
<library_geometries><geometry id="strip" name="strip"><mesh>
<source id="strip-p"><float_array id="strip-pa" count="18">-1 0 0 1 0 0 -1 5 0 1 5 0 -1 10 0 1 10 0</float_array>
<technique_common><accessor source="#strip-pa" count="6" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<source id="strip-n"><float_array id="strip-na" count="3">0 0 1</float_array>
<technique_common><accessor source="#strip-na" count="1" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="strip-v"><input semantic="POSITION" source="#strip-p"/></vertices>
<triangles material="mat" count="4"><input semantic="VERTEX" source="#strip-v" offset="0"/><input semantic="NORMAL" source="#strip-n" offset="1"/>
<p>0 0 1 0 3 0 0 0 3 0 2 0 2 0 3 0 5 0 2 0 5 0 4 0</p></triangles>
</mesh></geometry></library_geometries>
<library_controllers><controller id="strip-skin" name="strip-skin"><skin source="#strip">
<bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>
<source id="joints"><Name_array id="joints-a" count="2">root tip</Name_array>
<technique_common><accessor source="#joints-a" count="2" stride="1"><param name="JOINT" type="name"/></accessor></technique_common></source>
<source id="binds"><float_array id="binds-a" count="32">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 0 1 0 -5 0 0 1 0 0 0 0 1</float_array>
<technique_common><accessor source="#binds-a" count="2" stride="16"><param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
<source id="weights"><float_array id="weights-a" count="2">1 0.5</float_array>
<technique_common><accessor source="#weights-a" count="2" stride="1"><param name="WEIGHT" type="float"/></accessor></technique_common></source>
<joints><input semantic="JOINT" source="#joints"/><input semantic="INV_BIND_MATRIX" source="#binds"/></joints>
<vertex_weights count="6"><input semantic="JOINT" source="#joints" offset="0"/><input semantic="WEIGHT" source="#weights" offset="1"/>
<vcount>1 1 2 2 1 1</vcount><v>0 0 0 0 0 1 1 1 0 1 1 1 1 0 1 0</v></vertex_weights>
</skin></controller></library_controllers>
<library_animations>
<animation id="bend-a"><source id="bend-in"><float_array id="bend-in-a" count="2">0 1</float_array>
<technique_common><accessor source="#bend-in-a" count="2" stride="1"><param name="TIME" type="float"/></accessor></technique_common></source>
<source id="bend-out"><float_array id="bend-out-a" count="2">0 90</float_array>
<technique_common><accessor source="#bend-out-a" count="2" stride="1"><param name="ANGLE" type="float"/></accessor></technique_common></source>
<sampler id="bend-s"><input semantic="INPUT" source="#bend-in"/><input semantic="OUTPUT" source="#bend-out"/></sampler>
<channel source="#bend-s" target="tip/rotateZ.ANGLE"/></animation>
<animation id="turn-a"><source id="turn-in"><float_array id="turn-in-a" count="2">0 2</float_array>
<technique_common><accessor source="#turn-in-a" count="2" stride="1"><param name="TIME" type="float"/></accessor></technique_common></source>
<source id="turn-out"><float_array id="turn-out-a" count="2">0 180</float_array>
<technique_common><accessor source="#turn-out-a" count="2" stride="1"><param name="ANGLE" type="float"/></accessor></technique_common></source>
<sampler id="turn-s"><input semantic="INPUT" source="#turn-in"/><input semantic="OUTPUT" source="#turn-out"/></sampler>
<channel source="#turn-s" target="root/rotateY.ANGLE"/></animation>
</library_animations>
<library_animation_clips>
<animation_clip id="bend" name="bend" start="0" end="1"><instance_animation url="#bend-a"/></animation_clip>
<animation_clip id="turn" name="turn" start="0" end="2"><instance_animation url="#turn-a"/></animation_clip>
</library_animation_clips>
<library_visual_scenes><visual_scene id="S">
<node id="root" sid="root" name="root" type="JOINT"><rotate sid="rotateY">0 1 0 0</rotate>
<node id="tip" sid="tip" name="tip" type="JOINT"><translate sid="translate">0 5 0</translate><rotate sid="rotateZ">0 0 1 0</rotate></node>
</node>
<node id="body" name="body"><instance_controller url="#strip-skin"><skeleton>#root</skeleton>
<bind_material><technique_common><instance_material symbol="mat" target="#red"/></technique_common></bind_material>
</instance_controller></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#S"/></scene>
</COLLADA>
)";

class ColladaSkinTest : public DrawObjectFixture {
protected:
    // Opens the document on a device of the level (9_3 skins on the CPU, 11_0 on the GPU).
    void OpenStrip(Platform::Gfx::FeatureLevel level)
    {
        Open(64, 64, &level);
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string path = folder / "strip.dae";
        QelPutFile(path, kSkinnedStrip);
        ASSERT_TRUE(viewport->Load(path.c_str())) << viewport->GetLoadError().Buffer();
        scene = viewport->GetScene();
        body = nullptr;
        for (int i = 0; i < viewport->GetNodes().GetCount(); ++i)
            if (std::string(viewport->GetNodes()[i]->GetName()) == "body") body = viewport->GetNodes()[i];
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->GetMesh(), nullptr);
        strip = DrawObjectOf<Mesh>(body->GetMesh());
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(strip->IsValid());
    }

    // Deformed positions of every vertex at the time of the current take.
    std::vector<float> PositionsAt(double seconds)
    {
        QelTime time;
        time.SetSeconds(seconds);
        renderer->EvaluateDrawObjects(time);
        std::vector<float> out;
        const VertexBuffer* deformed = strip->GetDeformedVertexBuffer();
        if (!deformed) return out;
        for (int j = 0; j < deformed->GetVertexCount(); ++j)
            for (float f : Floats(deformed, j, kSemanticPosition, 0, 3)) out.push_back(f);
        return out;
    }

    // The deformed position of the first vertex of the control point.
    std::vector<float> PointAt(const std::vector<float>& positions, int controlPoint)
    {
        for (int j = 0; 3 * j + 2 < int(positions.size()); ++j)
            if (strip->GetVertexControlPoint(j) == controlPoint)
                return {positions[size_t(3 * j)], positions[size_t(3 * j + 1)], positions[size_t(3 * j + 2)]};
        return {};
    }

    int ControlPointAtRest(double x, double y) const
    {
        const QelMesh* mesh = body->GetMesh();
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
            const QelVector4 p = mesh->GetControlPointAt(i);
            if (std::fabs(p.x - x) < 1e-6 && std::fabs(p.y - y) < 1e-6) return i;
        }
        return -1;
    }

    // Makes the take of the name current; false when there is none.
    bool UseTake(const char* name)
    {
        for (int i = 0; i < viewport->GetTakeCount(); ++i)
            if (std::string(viewport->GetTakeName(i).Buffer()) == name) {
                viewport->SetTake(i);
                return true;
            }
        return false;
    }

    QelScratchFolder folder;
    QelNode* body = nullptr;
    Mesh* strip = nullptr;
};

TEST_F(ColladaSkinTest, ClipsBecomeTakesAndPlayingMovesTheTime)
{
    OpenStrip(Platform::Gfx::FeatureLevel::Level11_0);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(viewport->GetTakeCount(), 2);
    const struct {
        const char* name;
        double end;
    } takes[] = {{"bend", 1.0}, {"turn", 2.0}};
    for (const auto& take : takes) {
        SCOPED_TRACE(take.name);
        ASSERT_TRUE(UseTake(take.name));
        QelTime start, end;
        viewport->GetTimeSpan(start, end);
        EXPECT_NEAR(start.GetSeconds(), 0.0, 1e-9);
        EXPECT_NEAR(end.GetSeconds(), take.end, 1e-9);
        // Playing moves the time (and with it the slider) forward from the start.
        viewport->GoToStart();
        viewport->Play();
        viewport->Update(0.5f);
        EXPECT_NEAR(viewport->GetCurrentTime().GetSeconds(), 0.5, 1.0 / 60.0);
        viewport->Pause();
    }
}

TEST_F(ColladaSkinTest, TheSkinBendsTheMeshInEachTakeAndItKeepsItsColour)
{
    // A 9_3 device skins on the CPU, so the deformed vertices can be read back.
    OpenStrip(Platform::Gfx::FeatureLevel::Level9_3);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(strip->IsDeformable());
    const int bottom = ControlPointAtRest(1, 0), top = ControlPointAtRest(1, 10);
    ASSERT_GE(bottom, 0);
    ASSERT_GE(top, 0);

    // "bend": the tip turns 90 degrees about z around (0, 5, 0): (1, 10) goes to (-5, 6).
    ASSERT_TRUE(UseTake("bend"));
    std::vector<float> rest = PositionsAt(0.0);
    std::vector<float> bent = PositionsAt(1.0);
    ASSERT_FALSE(rest.empty());
    EXPECT_NE(rest, bent);
    std::vector<float> p = PointAt(rest, top);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0], 1.0, 1e-4);
    EXPECT_NEAR(p[1], 10.0, 1e-4);
    p = PointAt(bent, top);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0], -5.0, 1e-4);
    EXPECT_NEAR(p[1], 6.0, 1e-4);
    EXPECT_NEAR(p[2], 0.0, 1e-4);
    // The root stays, and with it the bottom row.
    p = PointAt(bent, bottom);
    EXPECT_NEAR(p[0], 1.0, 1e-4);
    EXPECT_NEAR(p[1], 0.0, 1e-4);

    // "turn": the whole strip turns 180 degrees about y: (1, 0, 0) goes to (-1, 0, 0).
    ASSERT_TRUE(UseTake("turn"));
    const std::vector<float> turned = PositionsAt(2.0);
    p = PointAt(turned, bottom);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0], -1.0, 1e-4);
    EXPECT_NEAR(p[2], 0.0, 1e-4);
    p = PointAt(turned, top);
    EXPECT_NEAR(p[0], -1.0, 1e-4);
    EXPECT_NEAR(p[1], 10.0, 1e-4);

    // The material's colour, not white and not the default grey.
    Material* material = strip->GetMaterial();
    ASSERT_NE(material, nullptr);
    CbPerMaterial constants{};
    material->FillConstants(&constants);
    EXPECT_NEAR(constants.gDiffuseColor[0], 0.8, 1e-6);
    EXPECT_NEAR(constants.gDiffuseColor[1], 0.2, 1e-6);
    EXPECT_NEAR(constants.gDiffuseColor[2], 0.1, 1e-6);
}

TEST_F(ColladaSkinTest, OnTheGpuTheStripIsDrawnInItsColourAndBends)
{
    OpenStrip(Platform::Gfx::FeatureLevel::Level11_0);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_FALSE(strip->IsDeformable());
    ASSERT_TRUE(UseTake("bend"));
    renderer->ShowGrid = false;
    viewport->FrameAll();
    const auto red = [](const std::vector<Rgba>& frame) {
        size_t n = 0;
        for (const Rgba& p : frame) n += p.r > 150 && p.g < 100 && p.b < 100;
        return n;
    };
    QelTime bentTime;
    bentTime.SetSeconds(1.0);
    const std::vector<Rgba> rest = Frame(QelTime(0));
    const std::vector<Rgba> bent = Frame(bentTime);
    EXPECT_GT(red(rest), 60u);
    EXPECT_GT(red(bent), 60u);
    size_t moved = 0;
    for (size_t i = 0; i < rest.size(); ++i) moved += (rest[i].r > 150) != (bent[i].r > 150);
    EXPECT_GT(moved, 60u);
}

} // namespace
