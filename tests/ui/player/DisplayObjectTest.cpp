// What display objects hand to the render tree beyond their 2D transform and what the movie's
// hit tests make of it: scroll rectangles, 3D matrices, masks, clip layers, top-most objects
// following their parents; the movie's wheel input, string holder and creation parameters.
#include "FontTagWriter.h"
#include "MovieTestSupport.h"
#include "TextTagWriter.h"

#include "ui/player/DrawingContext.h"
#include "ui/player/ScriptRootHooks.h"
#include "ui/player/Sprite.h"
#include "ui/player/StringHolder.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeNode.h"
#include "ui/render/core/TreeNodeData.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

// A sprite (2) holding a 200 x 100 twip rectangle (1), placed at depth 1 at (1000, 1000), and a
// second rectangle (3) of 400 x 400 at depth 2 at (4000, 0).
Bytes SpriteAndSquare()
{
    return Concat({RectangleShape(1, 2, 200, 100), DefineSprite(2, 1, Concat({PlaceObject2(1, 1), ShowFrame(), End()})),
                   RectangleShape(3, 2, 400, 400), PlaceObject2(1, 2, 1000, 1000), PlaceObject2(2, 3, 4000, 0), ShowFrame(),
                   End()});
}

bool SameMatrix(const Render::Matrix2x4& a, const Render::Matrix2x4& b)
{
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.M[r][c] - b.M[r][c]) > 1e-3f) return false;
    return true;
}

bool HasChild(const Render::TreeContainer* container, const Render::TreeNode* node)
{
    for (size_t i = 0; i < container->GetChildCount(); ++i)
        if (container->GetChild(i) == node) return true;
    return false;
}

class WheelRecorder : public ScriptRootHooks {
public:
    void OnMouseWheel(MovieImpl*, unsigned mouse, InteractiveObject* target, float delta) override
    {
        Calls.push_back({mouse, target, delta});
    }
    bool Invoke(MovieImpl*, const char*, const char*, va_list) override { return false; }
    struct Call {
        unsigned Mouse;
        InteractiveObject* Target;
        float Delta;
    };
    std::vector<Call> Calls;
};

} // namespace

TEST_F(MovieTest, ASpritesOwnDrawingIsHitBelowItsChildren)
{
    MoviePtr movie = Play(SpriteAndSquare());
    ASSERT_TRUE(movie);
    auto* sprite = static_cast<Sprite*>(movie->GetStage()->GetDisplayList().GetAtDepth(1));
    ASSERT_NE(sprite, nullptr);
    DrawingContext* drawing = sprite->GetDrawingContext();
    ASSERT_NE(drawing, nullptr);
    // A drawn square right of the child's 200 x 100 one; the sprite's origin is at (1000, 1000).
    drawing->BeginSolidFill(0xFF00FF00);
    drawing->MoveTo(400, 0);
    drawing->LineTo(600, 0);
    drawing->LineTo(600, 100);
    drawing->LineTo(400, 100);
    drawing->EndFill();
    const struct {
        const char* Name;
        float X, Y;
        bool Hit;
    } cases[] = {
        {"the child's square", 1100, 1050, true},
        {"the sprite's own drawing", 1500, 1050, true},
        {"between the two", 1300, 1050, false},
        {"below the drawing", 1500, 1200, false},
    };
    for (const auto& c : cases) EXPECT_EQ(movie->GetTopMostEntity(c.X, c.Y) == sprite, c.Hit) << c.Name;
}

TEST_F(MovieTest, ScrollRectanglesShiftAndClipTheContent)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* Name;
        Render::RectF Scroll;
        float X, Y; // stage twips
        bool Hit;
    };
    // The rectangle covers content x 0..200, y 0..100; the sprite's origin is at (1000, 1000).
    const Case cases[] = {
        {"no scroll rectangle: content at the origin", {}, 1100, 1050, true},
        {"inside both", {0, 0, 100, 100}, 1050, 1050, true},
        {"content outside the rectangle is clipped", {0, 0, 100, 100}, 1150, 1050, false},
        {"shifted: content x 100 shows at the origin", {100, 0, 200, 100}, 1050, 1050, true},
        {"shifted: nothing at the right of the content", {100, 0, 300, 100}, 1150, 1050, false},
        {"the rectangle reaches past the content: empty part", {-100, -100, 300, 300}, 1050, 1050, false},
        {"the rectangle reaches past the content: content", {-100, -100, 300, 300}, 1150, 1150, true},
    };
    for (const Case& c : cases) {
        MoviePtr movie = Play(SpriteAndSquare());
        ASSERT_TRUE(movie);
        DisplayObject* sprite = movie->GetStage()->GetDisplayList().GetAtDepth(1);
        ASSERT_NE(sprite, nullptr);
        if (!c.Scroll.IsEmpty()) EXPECT_TRUE(sprite->SetScrollRect(&c.Scroll));
        EXPECT_EQ(sprite->HitTest(c.X, c.Y, true), c.Hit) << c.Name;
        EXPECT_EQ(movie->GetTopMostEntity(c.X, c.Y) == sprite, c.Hit) << c.Name;
    }

    MoviePtr movie = Play(SpriteAndSquare());
    ASSERT_TRUE(movie);
    DisplayObject* sprite = movie->GetStage()->GetDisplayList().GetAtDepth(1);
    Render::TreeNode* node = sprite->GetRenderNode();
    ASSERT_NE(node, nullptr);
    const Render::RectF scroll{40, 20, 140, 80};
    ASSERT_TRUE(sprite->SetScrollRect(&scroll));
    Render::Matrix2x4 shifted;
    shifted.M[0][3] = 960;
    shifted.M[1][3] = 980;
    EXPECT_TRUE(SameMatrix(node->GetData()->GetMatrix2D(), shifted)) << "the node draws the content shifted";
    EXPECT_NE(node->GetMaskNode(), nullptr) << "and clipped";
    EXPECT_DOUBLE_EQ(sprite->GetX(), 50.0) << "the position scripts see stays";
    EXPECT_DOUBLE_EQ(movie->GetStage()->GetWidth(), (4400 - 1000) * 0.05) << "bounds take the rectangle's size";
    float lx, ly;
    sprite->GlobalToLocal(1000, 1000, &lx, &ly);
    EXPECT_FLOAT_EQ(lx, 40.0f) << "local points are the content's";
    EXPECT_FLOAT_EQ(ly, 20.0f);

    const Render::RectF bad{0, 0, inf, 100};
    EXPECT_FALSE(sprite->SetScrollRect(&bad));
    ASSERT_NE(sprite->GetScrollRect(), nullptr) << "a non-finite rectangle changes nothing";
    EXPECT_EQ(*sprite->GetScrollRect(), scroll);
    EXPECT_TRUE(sprite->SetScrollRect(nullptr));
    EXPECT_EQ(sprite->GetScrollRect(), nullptr);
    EXPECT_EQ(node->GetMaskNode(), nullptr);
    EXPECT_TRUE(SameMatrix(node->GetData()->GetMatrix2D(), sprite->GetMatrix()));
}

TEST_F(MovieTest, ThreeDMatricesReachTheNodeAndComposeWithTheParents)
{
    MoviePtr movie = Play(SpriteAndSquare());
    ASSERT_TRUE(movie);
    auto* sprite = static_cast<Sprite*>(movie->GetStage()->GetDisplayList().GetAtDepth(1));
    DisplayObject* inner = sprite->GetDisplayList().GetAtDepth(1);
    ASSERT_NE(inner, nullptr);
    Render::TreeNode* node = sprite->GetRenderNode();
    EXPECT_FALSE(sprite->Has3DMatrix());
    EXPECT_FALSE(inner->Is3D());

    Render::Matrix3x4 m;
    m.M[0][2] = 0.5f; // x takes some of z
    m.M[2][3] = 300;  // z in twips
    m.M[0][3] = 1000;
    m.M[1][3] = 1000;
    sprite->SetMatrix3D(m);
    EXPECT_TRUE(sprite->Has3DMatrix());
    EXPECT_EQ(sprite->GetMatrix3D(), m);
    EXPECT_TRUE(node->GetData()->Is3D());
    EXPECT_EQ(node->GetData()->M, m);
    EXPECT_TRUE(inner->Is3D()) << "a parent's 3D matrix makes its children 3D";
    EXPECT_FALSE(inner->Has3DMatrix());

    Render::Matrix3x4 world;
    inner->GetWorldMatrix3D(&world);
    EXPECT_EQ(world, m) << "the child at the parent's origin";

    Render::Matrix3x4 broken = m;
    broken.M[1][1] = std::numeric_limits<float>::quiet_NaN();
    sprite->SetMatrix3D(broken);
    EXPECT_EQ(sprite->GetMatrix3D(), m) << "a NaN matrix is refused";

    // A script move of a 3D object rebuilds its 3D matrix from the geometry; clearing returns to
    // the 2D matrix.
    sprite->SetX(75);
    EXPECT_TRUE(node->GetData()->Is3D());
    EXPECT_FLOAT_EQ(node->GetData()->M.M[0][3], 1500.0f);
    EXPECT_FLOAT_EQ(node->GetData()->M.M[1][3], 1000.0f);
    sprite->Clear3DMatrix();
    EXPECT_FALSE(sprite->Has3DMatrix());
    EXPECT_FALSE(node->GetData()->Is3D());
    EXPECT_TRUE(SameMatrix(node->GetData()->GetMatrix2D(), sprite->GetMatrix()));
    EXPECT_FLOAT_EQ(sprite->GetMatrix().Tx(), 1500.0f);
}

TEST_F(MovieTest, ThreeDGeometrySettersBuildTheMatrixAndIgnoreWhatScriptsCannotMean)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    enum Prop { Z, XRot, YRot, ZScale };
    struct Case {
        const char* Name;
        Prop What;
        double Value;
        bool Changes;
        double Stored;
        // A point (100, 0, 0) of the object after the matrix.
        float X, Y, Zc;
    };
    const Case cases[] = {
        {"z in twips, unrounded", Z, 12.25, true, 12.25, 1100, 1000, 12.25f},
        {"z infinity is 0", Z, inf, true, 0, 1100, 1000, 0},
        {"z NaN changes nothing", Z, nan, false, 0, 0, 0, 0},
        {"y rotation 90: x goes into -z", YRot, 90, true, 90, 1000, 1000, -100},
        {"x rotation leaves x alone", XRot, 45, true, 45, 1100, 1000, 0},
        {"rotations fold into -180..180", YRot, 450, true, 90, 1000, 1000, -100},
        {"rotation NaN changes nothing", XRot, nan, false, 0, 0, 0, 0},
        {"rotation infinity changes nothing", YRot, -inf, false, 0, 0, 0, 0},
        {"z scale has no effect on flat points", ZScale, 300, true, 300, 1100, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MoviePtr movie = Play(SpriteAndSquare());
        ASSERT_TRUE(movie);
        DisplayObject* sprite = movie->GetStage()->GetDisplayList().GetAtDepth(1);
        switch (c.What) {
        case Z: sprite->SetZ(c.Value); break;
        case XRot: sprite->SetXRotation(c.Value); break;
        case YRot: sprite->SetYRotation(c.Value); break;
        case ZScale: sprite->SetZScale(c.Value); break;
        }
        EXPECT_EQ(sprite->Has3DMatrix(), c.Changes);
        if (!c.Changes) continue;
        const double stored = c.What == Z ? sprite->GetZ() : c.What == XRot ? sprite->GetXRotation()
                            : c.What == YRot ? sprite->GetYRotation() : sprite->GetZScale();
        EXPECT_DOUBLE_EQ(stored, c.Stored);
        const Render::Matrix3x4 m = sprite->GetMatrix3D();
        EXPECT_NEAR(m.M[0][0] * 100 + m.M[0][3], c.X, 1e-3);
        EXPECT_NEAR(m.M[1][0] * 100 + m.M[1][3], c.Y, 1e-3);
        EXPECT_NEAR(m.M[2][0] * 100 + m.M[2][3], c.Zc, 1e-3);
        EXPECT_EQ(sprite->GetRenderNode()->GetData()->M, m);
    }
}

TEST_F(MovieTest, MasksTakeTheNodeOfTheirObjectAndLimitItsHits)
{
    MoviePtr movie = Play(SpriteAndSquare());
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    DisplayObject* sprite = stage->GetDisplayList().GetAtDepth(1);
    DisplayObject* square = stage->GetDisplayList().GetAtDepth(2);
    Render::TreeContainer* container = stage->GetRenderContainer();
    Render::TreeNode* squareNode = square->GetRenderNode();
    ASSERT_TRUE(container && squareNode);
    EXPECT_TRUE(HasChild(container, squareNode));

    // The square masks the sprite: moved over its right half.
    square->SetX(55);
    square->SetY(50);
    sprite->SetMask(square);
    EXPECT_EQ(sprite->GetMask(), square);
    EXPECT_EQ(square->GetMaskOwner(), sprite);
    EXPECT_EQ(sprite->GetRenderNode()->GetMaskNode(), squareNode);
    EXPECT_FALSE(HasChild(container, squareNode)) << "a mask is drawn only as the mask";

    struct Case {
        float X, Y;
        bool Hit;
    } const cases[] = {{1050, 1050, false}, {1150, 1050, true}, {1150, 1099, true}, {1300, 1050, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(sprite->HitTest(c.X, c.Y, true), c.Hit) << c.X << "," << c.Y;
        EXPECT_EQ(movie->GetTopMostEntity(c.X, c.Y) != nullptr, c.Hit) << "the mask itself is never hit: " << c.X;
    }

    // The mask's node is placed relative to its owner's content, again after the owner moves.
    EXPECT_EQ(movie->GetMaskCount(), 1u);
    sprite->SetX(60);
    movie->Advance(0, 0, false);
    Render::Matrix2x4 relative;
    relative.M[0][3] = 1100 - 1200;
    relative.M[1][3] = 0;
    EXPECT_TRUE(SameMatrix(squareNode->GetData()->GetMatrix2D(), relative));
    sprite->SetX(50);

    // A mask cannot go to the top-most layer, nor a top-most object become a mask.
    EXPECT_FALSE(movie->AddTopmostLevelCharacter(square));
    DisplayObject* innerShape = static_cast<Sprite*>(sprite)->GetDisplayList().GetAtDepth(1);
    ASSERT_TRUE(movie->AddTopmostLevelCharacter(innerShape));
    square->SetMask(innerShape);
    EXPECT_EQ(square->GetMask(), nullptr);
    ASSERT_TRUE(movie->RemoveTopmostLevelCharacter(innerShape));

    // Refused: masking oneself, or with an object inside oneself.
    DisplayObject* inner = static_cast<Sprite*>(sprite)->GetDisplayList().GetAtDepth(1);
    square->SetMask(square);
    EXPECT_EQ(square->GetMask(), nullptr);
    sprite->SetMask(inner);
    EXPECT_EQ(sprite->GetMask(), square);
    inner->SetMask(sprite);
    EXPECT_EQ(inner->GetMask(), nullptr) << "nor with an object holding oneself";

    // Taking the mask for another object frees the first owner.
    inner->SetMask(square);
    EXPECT_EQ(sprite->GetMask(), nullptr);
    EXPECT_EQ(sprite->GetRenderNode()->GetMaskNode(), nullptr);
    EXPECT_EQ(square->GetMaskOwner(), inner);
    inner->SetMask(nullptr);
    EXPECT_EQ(square->GetMaskOwner(), nullptr);
    EXPECT_EQ(movie->GetMaskCount(), 0u);
    EXPECT_TRUE(HasChild(container, squareNode)) << "back in its parent at its place";
    EXPECT_EQ(container->GetChild(container->GetChildCount() - 1), squareNode);
    EXPECT_TRUE(square->HitTest(1150, 1050, true));
}

TEST_F(MovieTest, HitsUnderAClipLayerAreLimitedToItsShape)
{
    // Clip layer at depth 1 (200 x 100) covers depth 2 (400 x 400); depth 4 is not covered.
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), RectangleShape(3, 2, 400, 400), PlaceClip(1, 1, 2),
                                  PlaceObject2(2, 3), PlaceObject2(4, 3, 1000, 0), ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    Sprite* stage = movie->GetStage();
    struct Case {
        float X, Y;
        bool Hit;
    } const cases[] = {
        {100, 50, true},   // inside the clip shape
        {300, 50, false},  // covered content outside the clip shape
        {100, 300, false}, // the same, below
        {1100, 300, true}, // uncovered content
    };
    for (const Case& c : cases) EXPECT_EQ(movie->GetTopMostEntity(c.X, c.Y) == stage, c.Hit) << c.X << "," << c.Y;
    EXPECT_EQ(stage->GetTopMostChildAt(300, 50), nullptr);
    EXPECT_EQ(stage->GetTopMostChildAt(100, 50), stage->GetDisplayList().GetAtDepth(2));
}

// Two overlapping regions of one fill, wound the same way (a square and a square whose top edge
// bulges upward in a curve): the non-zero rule of DefineShape4 takes their overlap as inside, for
// the shape's own test, for the pointer over it and for a button's hit area made of it; without
// the flag the overlap is a hole.
TEST_F(MovieTest, DefineShape4HitsByItsWindingRule)
{
    ShapeRecords r(1, 0);
    r.Change(80, 80, -1, 1).Rect(320, 320);
    r.Change(240, 240).Curve(160, -160, 160, 160).Line(0, 320).Line(-320, 0).Line(0, -320);
    const Bytes records = r.End();
    struct Probe {
        const char* Name;
        float X, Y;
        bool Inside; // inside at least one region
        bool Overlap;
    } const probes[] = {
        {"the overlap of the squares", 320, 320, true, true},
        {"the overlap under the curve's bulge", 380, 200, true, true},
        {"the first square alone", 120, 120, true, false},
        {"the second region alone", 500, 500, true, false},
        {"the bulge alone", 420, 200, true, false},
        {"outside both", 520, 120, false, false},
    };
    for (const uint8_t flags : {uint8_t(0x04), uint8_t(0x00)}) {
        MoviePtr movie =
            Play(Concat({ShapeTag(83, 1, 600, 600, StyleArrays(83, {0xFFFF0000}), records, flags),
                         DefineButton2(2, {{1 | 8, 1, 1}}), PlaceObject2(1, 1), PlaceObject2(2, 2, 2000, 0),
                         ShowFrame(), End()}));
        ASSERT_TRUE(movie);
        Sprite* stage = movie->GetStage();
        DisplayObject* shape = stage->GetDisplayList().GetAtDepth(1);
        DisplayObject* button = stage->GetDisplayList().GetAtDepth(2);
        ASSERT_NE(shape, nullptr);
        ASSERT_NE(button, nullptr);
        for (const Probe& p : probes) {
            const bool hit = p.Inside && (flags == 0x04 || !p.Overlap);
            SCOPED_TRACE(std::string(p.Name) + (flags == 0x04 ? ", non-zero" : ", even-odd"));
            EXPECT_EQ(shape->HitTest(p.X, p.Y, true), hit);
            EXPECT_EQ(movie->GetTopMostEntity(p.X, p.Y) == stage, hit);
            EXPECT_EQ(movie->GetTopMostEntity(p.X + 2000, p.Y) == button, hit);
        }
    }
}

TEST_F(MovieTest, TopMostObjectsFollowTheirParents)
{
    MoviePtr movie = Play(SpriteAndSquare());
    ASSERT_TRUE(movie);
    auto* sprite = static_cast<Sprite*>(movie->GetStage()->GetDisplayList().GetAtDepth(1));
    DisplayObject* inner = sprite->GetDisplayList().GetAtDepth(1);
    ASSERT_TRUE(movie->AddTopmostLevelCharacter(inner));
    Render::TreeNode* node = inner->PeekRenderNode();
    ASSERT_NE(node, nullptr);
    sprite->SetX(200);
    sprite->SetY(10);
    movie->Advance(0, 0, false);
    Render::Matrix2x4 world;
    inner->GetWorldMatrix(&world);
    EXPECT_FLOAT_EQ(world.Tx(), 4000.0f);
    EXPECT_TRUE(SameMatrix(node->GetData()->GetMatrix2D(), world));
}

TEST_F(MovieTest, WheelTurnsGoToTheObjectUnderThePointer)
{
    MoviePtr movie = Play(SpriteAndSquare());
    ASSERT_TRUE(movie);
    WheelRecorder hooks;
    movie->SetScriptRoot(&hooks);
    movie->SetViewport(Viewport(550, 400));
    movie->SetScaleMode(MovieImpl::SM_NoScale);
    movie->SetAlignment(MovieImpl::Align_TopLeft);
    movie->UpdateVisibleRect();

    MovieImpl::Event move;
    move.Type = MovieImpl::Event_MouseMove;
    move.X = 55; // 1100 twips: over the sprite's rectangle
    move.Y = 52;
    ASSERT_TRUE(movie->HandleEvent(move));

    MovieImpl::Event wheel;
    wheel.Type = MovieImpl::Event_MouseWheel;
    wheel.WheelDelta = 3;
    EXPECT_TRUE(movie->HandleEvent(wheel));
    wheel.WheelDelta = -1;
    EXPECT_TRUE(movie->HandleEvent(wheel));
    EXPECT_FLOAT_EQ(movie->GetMouseState(0).WheelDelta, 2.0f) << "turns between advances add up";
    ASSERT_EQ(hooks.Calls.size(), 2u);
    EXPECT_EQ(hooks.Calls[0].Target, movie->GetStage()->GetDisplayList().GetAtDepth(1));
    EXPECT_FLOAT_EQ(hooks.Calls[1].Delta, -1.0f);

    struct Refused {
        const char* Name;
        uint8_t Mouse;
        float Delta;
    } const refused[] = {
        {"a mouse past the cursor count", 1, 1.0f},
        {"NaN", 0, std::numeric_limits<float>::quiet_NaN()},
        {"infinity", 0, std::numeric_limits<float>::infinity()},
    };
    for (const Refused& r : refused) {
        wheel.MouseIndex = r.Mouse;
        wheel.WheelDelta = r.Delta;
        EXPECT_FALSE(movie->HandleEvent(wheel)) << r.Name;
    }
    EXPECT_FLOAT_EQ(movie->GetMouseState(0).WheelDelta, 2.0f);
    EXPECT_EQ(hooks.Calls.size(), 2u);

    movie->Advance(0, 0, false);
    EXPECT_FLOAT_EQ(movie->GetMouseState(0).WheelDelta, 0.0f) << "the delta belongs to one update";

    move.X = 400; // nothing there
    ASSERT_TRUE(movie->HandleEvent(move));
    wheel.MouseIndex = 0;
    wheel.WheelDelta = 1;
    EXPECT_FALSE(movie->HandleEvent(wheel)) << "no object under the pointer";
    EXPECT_FLOAT_EQ(movie->GetMouseState(0).WheelDelta, 1.0f);
    movie->SetScriptRoot(nullptr);
}

TEST_F(MovieTest, TheStringHolderKeepsTextsUntilCleared)
{
    MoviePtr movie = Play(SpriteAndSquare());
    ASSERT_TRUE(movie);
    StringHolder* holder = movie->GetStringHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(movie->GetStringHolder(), holder) << "one per movie";

    // Enough texts to need more than one buffer block: earlier pointers must stay valid.
    std::vector<std::u16string> texts;
    for (int i = 0; i < 40; ++i) texts.push_back(std::u16string(size_t(i * 7), char16_t(u'a' + i % 26)));
    texts.push_back(std::u16string(3000, u'z'));
    texts.push_back(u"");
    std::vector<const char16_t*> held;
    for (const auto& t : texts) held.push_back(holder->HoldWide(t.data(), t.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_NE(held[i], nullptr);
        EXPECT_EQ(std::u16string(held[i]), texts[i]) << i;
    }
    EXPECT_EQ(holder->HoldWide(nullptr, 4), nullptr);
    EXPECT_EQ(holder->HoldWide(u"x", SIZE_MAX), nullptr) << "a length that cannot be held";

    const char* kept;
    {
        ASString name(movie->GetStringManager());
        name = "a text only the holder keeps";
        kept = holder->Hold(name);
    }
    EXPECT_STREQ(kept, "a text only the holder keeps");
    EXPECT_EQ(holder->GetCount(), texts.size() + 1);
    EXPECT_GT(holder->GetBufferBytes(), 3000u * 2);
    holder->Clear();
    EXPECT_EQ(holder->GetCount(), 0u);
    EXPECT_EQ(holder->GetBufferBytes(), 0u);
}

TEST_F(MovieTest, CreateInstanceMakesTheMovieHeapAndKeepsItsControls)
{
    SwfTest::MovieOptions o;
    o.FrameCount = 2;
    o.FrameRate = 10 << 8;
    DefPtr def = Load("dir/Panel.swf", SwfTest::Movie(Concat({RectangleShape(1, 2, 200, 100), PlaceObject2(1, 1), ShowFrame(),
                                                               ShowFrame(), End()}),
                                                       o));
    ASSERT_TRUE(def);
    MovieMemoryParams params = MovieMemoryParams::Defaults();
    EXPECT_EQ(params.Desc.MinAlignment, 16u);
    EXPECT_EQ(params.Desc.SegmentGranularity, 8192u);
    EXPECT_FLOAT_EQ(params.HeapLimitMultiplier, 0.25f);

    auto movie = MoviePtr::Adopt(def->CreateInstance(params, true, 0xFFFFFFFFu, nullptr));
    ASSERT_TRUE(movie);
    ASSERT_NE(movie->GetHeap(), GlobalHeap);
    EXPECT_STREQ(movie->GetHeap()->GetName(), "MovieView \"Panel.swf\"");
    EXPECT_EQ(movie->GetActionFlags(), MovieImpl::Action_Verbose | MovieImpl::Action_NoInvisibleAdvance) << "unknown bits dropped";
    EXPECT_EQ(movie->GetRenderQueue(), nullptr);
    EXPECT_EQ(movie->GetFrameCounter(), 0u);
    EXPECT_EQ(movie->GetStage()->GetCurrentFrame(), 0u) << "first frame shown";

    movie->SetVisible(false);
    movie->Advance(0.1f, 0, false);
    EXPECT_EQ(movie->GetFrameCounter(), 0u) << "no advance while invisible";
    movie->SetActionFlags(0);
    movie->Advance(0.1f, 0, false);
    EXPECT_EQ(movie->GetFrameCounter(), 1u);

    auto plain = MoviePtr::Adopt(def->CreateInstance(false));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetActionFlags(), 0u);
}

TEST_F(MovieTest, StaticTextIsHitAsPartOfItsContainerAndNeverTakesFocus)
{
    TextRecordSpec record;
    record.FontId = 7;
    record.Height = 240;
    record.X = 0;
    record.Y = 0;
    record.Glyphs = {{0, 600}};
    const Bytes text = DefineText(33, 12, {record});
    const Bytes font = DefineFont2(7, "Sans", {{'A', GlyphOutlineBox(0, -500, 400, 500), 600}}, {}, {});
    // The text alone on the stage, inside a sprite, and on the top-most layer.
    MoviePtr movie = Play(Concat({font, text, DefineSprite(2, 1, Concat({PlaceObject2(1, 12), ShowFrame(), End()})),
                                  PlaceObject2(1, 12, 0, 1000), PlaceObject2(2, 2, 4000, 1000), ShowFrame(), End()}));
    ASSERT_TRUE(movie) << Log->All();
    Sprite* stage = movie->GetStage();
    DisplayObject* onStage = stage->GetDisplayList().GetAtDepth(1);
    auto* sprite = static_cast<Sprite*>(stage->GetDisplayList().GetAtDepth(2));
    ASSERT_TRUE(onStage && sprite);
    ASSERT_EQ(onStage->GetObjectType(), DisplayObjectBase::Type_StaticText);
    EXPECT_FALSE(onStage->IsInteractive());

    struct Case {
        float X, Y;
        const InteractiveObject* Expected;
    } const cases[] = {{10, 950, stage}, {4010, 950, sprite}, {3000, 3000, nullptr}};
    for (const Case& c : cases) EXPECT_EQ(movie->GetTopMostEntity(c.X, c.Y), c.Expected) << c.X;
    EXPECT_FALSE(movie->MoveFocusByTab(0, false)) << "nothing here takes the focus";

    ASSERT_TRUE(movie->AddTopmostLevelCharacter(onStage));
    EXPECT_EQ(movie->GetTopMostEntity(10, 950), stage) << "the top-most text is passed over, the stage below hit";

    // A container taken out of hit tests passes its children over too.
    sprite->SetInputFlag(IOFlag_HitTestDisabled);
    EXPECT_EQ(movie->GetTopMostEntity(4010, 950), nullptr);
    sprite->SetInputFlag(IOFlag_HitTestDisabled, false);
    EXPECT_EQ(movie->GetTopMostEntity(4010, 950), sprite);
}
