// Display objects seen in perspective: the projection of local points to the stage and back, the
// movie's pick record, hits, sizes and key navigation of objects in 3D, the projection their
// render nodes are given, and mask nodes that follow the objects they hang between.
#include "MovieTestSupport.h"

#include "ui/player/Button.h"
#include "ui/player/Sprite.h"
#include "ui/render/core/TreeNode.h"
#include "ui/render/core/TreeNodeData.h"

#include <cmath>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

// A sprite (2) holding a 200 x 100 twip rectangle (1) at its origin, placed at depth 1.
Bytes OneSprite()
{
    return Concat({RectangleShape(1, 2, 200, 100), DefineSprite(2, 1, Concat({PlaceObject2(1, 1), ShowFrame(), End()})),
                   PlaceObject2(1, 2), ShowFrame(), End()});
}

// Translation (1000, 1000, z), turned about the vertical axis by the cosine and sine given.
Render::Matrix3x4 Placed(float z, float c = 1, float s = 0)
{
    Render::Matrix3x4 m;
    m.M[0][0] = c, m.M[0][2] = s, m.M[0][3] = 1000;
    m.M[1][3] = 1000;
    m.M[2][0] = -s, m.M[2][2] = c, m.M[2][3] = z;
    return m;
}

// Turned a right angle about y in the plane x = 400, which holds the eye: seen edge-on.
Render::Matrix3x4 EdgeOn()
{
    Render::Matrix3x4 m = Placed(2000, 0, 1);
    m.M[0][3] = 400;
    return m;
}

// The stage one to one, the eye 2000 twips in front of it looking at (400, 200).
void SeenFrom2000(MovieImpl* movie)
{
    Sprite* stage = movie->GetStage();
    stage->SetFocalLength(2000);
    stage->SetProjectionCenter(400, 200);
}

class Perspective3D : public MovieTest {
protected:
    void SetUp() override
    {
        MovieTest::SetUp();
        movie = Play(OneSprite());
        ASSERT_TRUE(movie);
        movie->SetViewport(Viewport(550, 400)); // the stage one to one
        stage = movie->GetStage();
        sprite = static_cast<Sprite*>(stage->GetDisplayList().GetAtDepth(1));
        ASSERT_NE(sprite, nullptr);
        SeenFrom2000(movie.Get());
    }

    void TearDown() override
    {
        movie = nullptr; // before the loader goes
        MovieTest::TearDown();
    }

    MoviePtr movie;
    Sprite* stage = nullptr;
    Sprite* sprite = nullptr;
};

} // namespace

// Stage points worked by hand: x = c + (x' - c) f / (f + z') for the world point (x', y', z').
TEST_F(Perspective3D, LocalPointsProjectToTheStageAndBack)
{
    struct Case {
        const char* What;
        Render::Matrix3x4 M;
        float X, Y, Z;
        float StageX, StageY;
    } cases[] = {
        {"origin at twice the focal distance", Placed(2000), 0, 0, 0, 700, 600},
        {"corner at twice the focal distance", Placed(2000), 200, 100, 0, 800, 650},
        {"a local z nearer the eye", Placed(2000), 0, 0, -1000, 800, 1100.0f / 1.5f},
        {"on the stage plane nothing moves", Placed(0), 50, 60, 0, 1050, 1060},
        {"turned about y", Placed(2000, 0.6f, 0.8f), 500, 0, 0, 900, 1160.0f / 1.8f},
    };
    for (const Case& c : cases) {
        sprite->SetMatrix3D(c.M);
        float x, y;
        ASSERT_TRUE(sprite->LocalToGlobal(c.X, c.Y, c.Z, &x, &y)) << c.What;
        EXPECT_NEAR(x, c.StageX, 0.01) << c.What;
        EXPECT_NEAR(y, c.StageY, 0.01) << c.What;
        if (c.Z != 0) continue;
        // Back onto the object's plane, where z is 0.
        float lx, ly, lz = 1;
        ASSERT_TRUE(sprite->GlobalToLocal3D(x, y, &lx, &ly, &lz)) << c.What;
        EXPECT_NEAR(lx, c.X, 0.05) << c.What;
        EXPECT_NEAR(ly, c.Y, 0.05) << c.What;
        EXPECT_EQ(lz, 0) << c.What;
        sprite->GlobalToLocal(x, y, &lx, &ly);
        EXPECT_NEAR(lx, c.X, 0.05) << c.What << ": the 2D form goes through the projection too";
    }
}

TEST_F(Perspective3D, PointsThatCannotBeSeenDoNotMap)
{
    struct Case {
        const char* What;
        Render::Matrix3x4 M;
    } cases[] = {
        {"behind the eye", Placed(-3000)},
        {"turned edge-on", EdgeOn()},
    };
    for (const Case& c : cases) {
        sprite->SetMatrix3D(c.M);
        float lx, ly, lz;
        EXPECT_FALSE(sprite->GlobalToLocal3D(700, 600, &lx, &ly, &lz)) << c.What;
        EXPECT_TRUE(std::isnan(lx) && std::isnan(ly)) << c.What;
        EXPECT_FALSE(sprite->HitTest(700, 600, true)) << c.What;
    }
    sprite->SetMatrix3D(Placed(-3000));
    float x, y;
    EXPECT_FALSE(sprite->LocalToGlobal(0, 0, 0, &x, &y));
}

// The default perspective: 55 degrees across the visible width, centred on it.
TEST_F(Perspective3D, WithoutARecordTheDefaultFieldOfViewHolds)
{
    stage->SetFocalLength(0);
    stage->SetFieldOfView(0);
    double f;
    float cx, cy;
    sprite->GetEffectivePerspective(&f, &cx, &cy);
    EXPECT_NEAR(f, 11000 * 0.5 / std::tan(27.5 * M_PI / 180), 1e-6);
    EXPECT_FLOAT_EQ(cx, 5500);
    EXPECT_FLOAT_EQ(cy, 4000);

    // A field of view of 90 degrees puts the eye half the visible width away; the object's own
    // record wins over its parent's.
    stage->SetFieldOfView(90);
    sprite->GetEffectivePerspective(&f, &cx, &cy);
    EXPECT_NEAR(f, 5500, 1e-3);
    sprite->SetFocalLength(300);
    sprite->SetProjectionCenter(10, 20);
    sprite->GetEffectivePerspective(&f, &cx, &cy);
    EXPECT_EQ(f, 300);
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 20);
}

TEST_F(Perspective3D, HitsAndSizesFollowWhatIsShown)
{
    sprite->SetMatrix3D(Placed(2000));
    // Shown at half size: 700..800 by 600..650 on the stage, not where the flat object was.
    EXPECT_TRUE(sprite->HitTest(790, 640, true));
    EXPECT_FALSE(sprite->HitTest(1150, 1080, true));
    EXPECT_EQ(movie->GetTopMostEntity(790, 640), sprite);
    EXPECT_EQ(movie->GetTopMostEntity(1150, 1080), nullptr);
    EXPECT_NEAR(sprite->GetWidth(), 5.0, 1e-9);
    EXPECT_NEAR(sprite->GetHeight(), 2.5, 1e-9);

    // Turned: the near edge grows, the far one shrinks; the width spans both.
    sprite->SetMatrix3D(Placed(2000, 0.6f, 0.8f));
    float x0, y0, x1, y1;
    sprite->LocalToGlobal(0, 0, 0, &x0, &y0);
    sprite->LocalToGlobal(200, 0, 0, &x1, &y1);
    EXPECT_NEAR(sprite->GetWidth(), std::floor(x1 - x0 + 0.5) * 0.05, 1e-9);
}

// What the node is drawn with: its projection times the render world (the root's map of the
// stage onto the viewport, then the object's matrix) lands where the player projects the point.
TEST_F(Perspective3D, TheNodeIsProjectedWhereThePlayerSeesIt)
{
    struct Case {
        int32_t W, H;
    } viewports[] = {{550, 400}, {1100, 400}};
    Render::TreeNode* node = sprite->GetRenderNode();
    ASSERT_NE(node, nullptr);
    Render::Matrix4x4 p;
    EXPECT_FALSE(node->GetProjectionMatrix3D(&p)) << "a flat object has no projection";
    sprite->SetMatrix3D(Placed(2000, 0.6f, 0.8f));
    for (const Case& v : viewports) {
        movie->SetViewport(Viewport(v.W, v.H));
        ASSERT_TRUE(node->GetProjectionMatrix3D(&p));
        Render::Matrix3x4 view;
        ASSERT_TRUE(node->GetViewMatrix3D(&view));
        const Render::RectF& vis = movie->GetVisibleFrameRect();
        const float sx = v.W * 20.0f / (vis.x2 - vis.x1), sy = v.H * 20.0f / (vis.y2 - vis.y1);
        const Render::Matrix3x4 world = sprite->GetMatrix3D();
        const float points[][2] = {{0, 0}, {200, 100}, {150, 30}};
        for (const auto& pt : points) {
            double q[4];
            for (int r = 0; r < 3; ++r) q[r] = world.M[r][0] * pt[0] + world.M[r][1] * pt[1] + world.M[r][3];
            // The root's map.
            q[0] = q[0] * sx - vis.x1 * sx;
            q[1] = q[1] * sy - vis.y1 * sy;
            q[3] = 1;
            double c[4];
            for (int r = 0; r < 4; ++r) c[r] = p.M[r][0] * q[0] + p.M[r][1] * q[1] + p.M[r][2] * q[2] + p.M[r][3] * q[3];
            const double px = (c[0] / c[3] + 1) * v.W / 2, py = (1 - c[1] / c[3]) * v.H / 2;
            float gx, gy;
            ASSERT_TRUE(sprite->LocalToGlobal(pt[0], pt[1], 0, &gx, &gy));
            EXPECT_NEAR(px, (gx - vis.x1) * sx / 20, 0.01) << v.W;
            EXPECT_NEAR(py, (gy - vis.y1) * sy / 20, 0.01) << v.W;
        }
    }
}

// The movie's pick record: the plane point that the record's matrices put on the normalised
// point, worked by hand.
TEST_F(Perspective3D, ThePickRecordFindsThePlanePointOnTheRay)
{
    // w = z + 1: the eye one unit in front of z = 0.
    Render::Matrix4x4 eye;
    eye.M[2][2] = 0;
    eye.M[3][2] = 1;
    Render::Matrix3x4 wideView;
    wideView.M[0][0] = 2;
    struct Case {
        const char* What;
        bool Projection, View;
        Render::Matrix3x4 World;
        float X, Y;
        bool Found;
        float U, V;
    } cases[] = {
        {"flat, moved", false, false, Placed(0), 0.5f, 0.25f, true, 0.5f - 1000, 0.25f - 1000},
        {"one unit behind the plane of the eye", true, false, Placed(1), 0.5f, -0.25f, true, 1 - 1000, -0.5f - 1000},
        {"a view twice as wide", true, true, Placed(1), 0.5f, -0.25f, true, 0.5f - 1000, -0.5f - 1000},
        {"edge-on", false, false, Placed(0, 0, 1), 0.5f, 0.25f, false, 0, 0},
        {"behind the eye", true, false, Placed(-3), 0.5f, 0.25f, false, 0, 0},
    };
    MovieImpl::PickRecord& pick = movie->GetPickRecord();
    for (const Case& c : cases) {
        pick.X = c.X, pick.Y = c.Y;
        pick.Projection = eye, pick.HasProjection = c.Projection;
        pick.View = wideView, pick.HasView = c.View;
        pick.World = c.World;
        float u, v;
        ASSERT_EQ(movie->ComputePickPoint(&u, &v), c.Found) << c.What;
        if (!c.Found) {
            EXPECT_TRUE(std::isnan(u) && std::isnan(v)) << c.What;
            continue;
        }
        EXPECT_NEAR(u, c.U, 1e-3) << c.What;
        EXPECT_NEAR(v, c.V, 1e-3) << c.What;
    }
}

// Depth given to a flat object's point moves nothing; a 3D object's moves towards the centre.
TEST_F(Perspective3D, DepthMovesOnlyPointsOfObjectsIn3D)
{
    float x, y;
    ASSERT_TRUE(sprite->LocalToGlobal(50, 60, 2000, &x, &y));
    EXPECT_FLOAT_EQ(x, 50);
    EXPECT_FLOAT_EQ(y, 60);
    sprite->SetMatrix3D(Placed(0));
    ASSERT_TRUE(sprite->LocalToGlobal(50, 60, 2000, &x, &y));
    EXPECT_NEAR(x, 400 + (1050 - 400) * 0.5, 0.01);
    EXPECT_NEAR(y, 200 + (1060 - 200) * 0.5, 0.01);
}

// Width and height set on an object in 3D scale it until what shows has that size; turned away,
// the projected extent does not follow the scale in proportion.
TEST_F(Perspective3D, SizesSetIn3DAreTheSizesShown)
{
    struct Case {
        const char* What;
        double YRotation;
        double Width, Height;
    } cases[] = {
        {"facing the stage", 0, 10, 2},
        {"turned 40 degrees", 40, 8, 3},
        {"turned 60 degrees", 60, 3, 7},
    };
    for (const Case& c : cases) {
        // Twice the focal distance away: shown at half size before any change.
        sprite->SetXScale(100);
        sprite->SetYScale(100);
        sprite->SetX(50);
        sprite->SetY(50);
        sprite->SetZ(2000);
        sprite->SetYRotation(c.YRotation);
        sprite->SetWidth(c.Width);
        EXPECT_NEAR(sprite->GetWidth(), c.Width, 0.05) << c.What;
        sprite->SetHeight(c.Height);
        EXPECT_NEAR(sprite->GetHeight(), c.Height, 0.05) << c.What;
        EXPECT_NEAR(sprite->GetWidth(), c.Width, 0.2) << c.What << ": the other axis stays about the same";
    }
    sprite->SetYRotation(0);
    sprite->SetWidth(10);
    EXPECT_NEAR(sprite->GetXScale(), 200, 1e-3) << "facing the stage the scale is exact";
}

// A button's hit-state object in 3D, a clip layer in 3D and the Tab and arrow order all take
// the object where its plane shows it: at half size around (700, 600)..(800, 650).
TEST_F(MovieTest, HitRecordsClipLayersAndKeyOrderFollowThe3DMatrix)
{
    {
        MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), DefineButton2(7, {{15, 1, 1}}), PlaceObject2(1, 7),
                                      ShowFrame(), End()}));
        ASSERT_TRUE(movie);
        movie->SetViewport(Viewport(550, 400));
        SeenFrom2000(movie.Get());
        auto* button = static_cast<Button*>(movie->GetStage()->GetDisplayList().GetAtDepth(1));
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->GetStateObjectCount(Button::State_HitTest), 1u);
        button->GetStateObject(Button::State_HitTest, 0)->SetMatrix3D(Placed(2000));
        struct Case {
            float X, Y;
            bool Hit;
        } const cases[] = {{790, 640, true}, {710, 610, true}, {100, 50, false}, {1150, 1080, false}};
        for (const Case& c : cases) {
            EXPECT_EQ(button->PointTestLocal(c.X, c.Y, true), c.Hit) << c.X << "," << c.Y;
            EXPECT_EQ(movie->GetTopMostEntity(c.X, c.Y) == button, c.Hit) << c.X << "," << c.Y;
        }
    }
    {
        // A clip layer at depth 1 over a large shape at depth 2.
        MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), RectangleShape(3, 2, 3000, 3000), PlaceClip(1, 1, 2),
                                      PlaceObject2(2, 3), ShowFrame(), End()}));
        ASSERT_TRUE(movie);
        movie->SetViewport(Viewport(550, 400));
        SeenFrom2000(movie.Get());
        Sprite* stage = movie->GetStage();
        stage->GetDisplayList().GetAtDepth(1)->SetMatrix3D(Placed(2000));
        struct Case {
            float X, Y;
            bool Hit;
        } const cases[] = {{790, 640, true}, {100, 50, false}, {1150, 1050, false}};
        for (const Case& c : cases) EXPECT_EQ(movie->GetTopMostEntity(c.X, c.Y) == stage, c.Hit) << c.X << "," << c.Y;
    }
    {
        // Flat, the button at depth 1 stands below the one at depth 2; its 3D matrix shows it
        // above, at (200, -1400)..(300, -1350).
        MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), DefineButton2(7, {{15, 1, 1}}),
                                      PlaceObject2(1, 7, 0, 2000), PlaceObject2(2, 7, 4000, 0), ShowFrame(), End()}));
        ASSERT_TRUE(movie);
        movie->SetViewport(Viewport(550, 400));
        SeenFrom2000(movie.Get());
        DisplayList& list = movie->GetStage()->GetDisplayList();
        auto at = [&](int32_t depth) { return static_cast<InteractiveObject*>(list.GetAtDepth(depth)); };
        MovieImpl::FocusQuery q;
        EXPECT_EQ(movie->FindFocusTarget(q), at(2));
        Render::Matrix3x4 raised = Placed(2000);
        raised.M[0][3] = 0;
        raised.M[1][3] = -3000;
        at(1)->SetMatrix3D(raised);
        const Render::RectF shown = at(1)->GetStageBounds();
        EXPECT_NEAR(shown.x1, 200, 0.01);
        EXPECT_NEAR(shown.y1, -1400, 0.01);
        EXPECT_NEAR(shown.x2, 300, 0.01);
        EXPECT_NEAR(shown.y2, -1350, 0.01);
        EXPECT_EQ(movie->FindFocusTarget(q), at(1)) << "the Tab order reads what is shown";
        q.Start = at(2);
        q.KeyCode = 38;
        EXPECT_EQ(movie->FindFocusTarget(q), at(1)) << "up from the other button";
        q.KeyCode = 40;
        EXPECT_EQ(movie->FindFocusTarget(q), nullptr) << "nothing below it";
    }
}

// A mask's node hangs under its owner's node: moving the mask's parent or the owner re-places
// it at once, before any advance.
TEST_F(MovieTest, MaskNodesFollowEveryMove)
{
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), DefineSprite(2, 1, Concat({PlaceObject2(1, 1), ShowFrame(), End()})),
                                  PlaceObject2(1, 2), PlaceObject2(2, 2, 500, 0), ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    DisplayList& list = movie->GetStage()->GetDisplayList();
    auto* owner = static_cast<Sprite*>(list.GetAtDepth(1));
    auto* holder = static_cast<Sprite*>(list.GetAtDepth(2));
    ASSERT_TRUE(owner && holder);
    DisplayObject* mask = holder->GetDisplayList().GetAtDepth(1);
    ASSERT_NE(owner->GetRenderNode(), nullptr);
    Render::TreeNode* node = mask->GetRenderNode();
    ASSERT_NE(node, nullptr);
    owner->SetMask(mask);
    struct Case {
        const char* What;
        Sprite* Moved;
        double X;
        float NodeX;
    } cases[] = {
        {"as placed", holder, 25, 500},
        {"the mask's parent moved", holder, 100, 2000},
        {"the owner moved", owner, 10, 1800},
        {"both back", holder, 0, -200},
    };
    for (const Case& c : cases) {
        c.Moved->SetX(c.X);
        EXPECT_FLOAT_EQ(node->GetData()->GetMatrix2D().M[0][3], c.NodeX) << c.What;
    }
}
