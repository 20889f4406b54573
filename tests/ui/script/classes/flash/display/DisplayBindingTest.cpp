// Binding script objects and player objects both ways: a timeline child of a character the movie
// binds to a class becomes that class, holds its player object and is held by its peer; a
// script-made sprite makes its player object first and is held by its peer only while it is in a
// container. And a button's four states: what scripts put in them, and the state the player's
// mouse codes show.
#include "tests/ui/script/AbcProgramWriter.h"
#include "tests/ui/script/MovieRootTestSupport.h"

#include "ui/player/Button.h"
#include "ui/player/ShapeObject.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptSimpleButton.h"
#include "ui/script/classes/flash/display/MovieClip.h"
#include "ui/script/classes/flash/display/SimpleButton.h"
#include "ui/script/classes/flash/display/Sprite.h"

#include <cstring>
#include <string>
#include <tuple>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

class DisplayBindingTest : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        using namespace SwfTest;
        // Sprite 5 is bound to Sprite, sprite 6 to nothing; both are placed on the root.
        ASSERT_TRUE(Start(Concat({DefineSprite(5, 1, ShowFrame()), DefineSprite(6, 1, ShowFrame()),
                                  SwfTest::SymbolClass({{5, "flash.display.Sprite"}}), PlaceObject2(1, 5), PlaceObject2(2, 6),
                                  MoreTags(), ShowFrame()})));
        ASSERT_TRUE(Root()->Init());
        VM = Root()->GetVM();
        Movie->Advance(0.04f, 0, false);
    }
    void TearDown() override
    {
        Kept.clear();
        ScriptMovieTest::TearDown();
    }
    // Tags a fixture adds to the first frame, after the two sprites.
    virtual SwfTest::Bytes MoreTags() { return {}; }
    Multiname Name(const char* text)
    {
        ASString s(VM->GetStringManager());
        s = text;
        return Multiname(VM->GetPublicNamespace(), ScriptValue(s));
    }
    ScriptObject* New(const char* name)
    {
        ScriptClass* c = VM->GetClassByName(name, std::strlen(name), VM->GetDefaultDomain());
        if (!c) return nullptr;
        ScriptValue made;
        c->Construct(made, 0, nullptr, true);
        Kept.push_back(made);
        return made.IsObjectKind() ? static_cast<ScriptObject*>(made.GetObject()) : nullptr;
    }
    ScriptObject* ScriptOf(DisplayObjectBase* display)
    {
        ScriptDisplayObject* peer = ScriptDisplayObject::Of(display);
        if (!peer) return nullptr;
        peer->CreateAndConstruct(true);
        return peer->GetScriptObject();
    }
    void Call(ScriptObject* object, const char* name, ScriptObject* argument)
    {
        ScriptValue arg(argument), result;
        EXPECT_TRUE(object->CallProperty(Name(name), result, 1, &arg)) << name;
    }

    ScriptVM* VM = nullptr;
    std::vector<ScriptValue> Kept;
};

} // namespace

TEST_F(DisplayBindingTest, TimelineChildrenAreMadeAsTheClassTheirCharacterIsBoundTo)
{
    const DisplayList& list = Stage()->GetDisplayList();
    ASSERT_EQ(list.GetCount(), 2u);
    struct Case {
        size_t Index;
        bool Clip; // unbound sprites are movie clips
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.Index);
        DisplayObject* child = list.GetAt(c.Index);
        auto* object = dynamic_cast<instance::Sprite*>(ScriptOf(child));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(dynamic_cast<instance::MovieClip*>(object) != nullptr, c.Clip);
        EXPECT_EQ(object->GetDisplayObject(), child);
        EXPECT_TRUE(ScriptDisplayObject::Of(child)->IsLinkStrong()) << "a child's peer owns its script object";

        // A timeline child keeps its name.
        const ASString before = child->GetName();
        ASString text(VM->GetStringManager());
        text = "renamed";
        EXPECT_FALSE(object->SetProperty(Name("name"), ScriptValue(text)));
        ASSERT_TRUE(VM->IsExceptionPending());
        VM->ClearExceptionPending();
        EXPECT_EQ(child->GetName(), before);
    }
}

TEST_F(DisplayBindingTest, ScriptMadeSpritesOwnTheirPlayerObjectAndAreHeldOnlyWhileAChild)
{
    auto* made = dynamic_cast<instance::Sprite*>(New("flash.display.Sprite"));
    ASSERT_NE(made, nullptr);
    DisplayObjectBase* display = made->GetDisplayObject();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetParent(), nullptr);
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(display);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->GetScriptObject(), made);
    EXPECT_TRUE(peer->IsLinkWeak());
    EXPECT_FALSE(display->HasStateFlag(DOState_MovieClip)) << "a Sprite's timeline stays on its first frame";

    ScriptObject* container = ScriptOf(Stage()->GetDisplayList().GetAt(1));
    ASSERT_NE(container, nullptr);
    Call(container, "addChild", made);
    EXPECT_EQ(display->GetParent(), Stage()->GetDisplayList().GetAt(1));
    EXPECT_TRUE(peer->IsLinkStrong());
    Call(container, "removeChild", made);
    EXPECT_EQ(display->GetParent(), nullptr);
    EXPECT_TRUE(peer->IsLinkWeak());

    auto* clip = dynamic_cast<instance::MovieClip*>(New("flash.display.MovieClip"));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->GetDisplayObject()->HasStateFlag(DOState_MovieClip));
}

TEST_F(DisplayBindingTest, AButtonShowsTheStateItsMouseCodeAsksFor)
{
    auto* button = dynamic_cast<instance::SimpleButton*>(New("flash.display.SimpleButton"));
    ASSERT_NE(button, nullptr);
    Wqo::Button* player = button->GetButton();
    ASSERT_NE(player, nullptr);
    const char* states[] = {"upState", "overState", "downState", "hitTestState"};
    ScriptObject* faces[4] = {};
    for (int s = 0; s < 4; ++s) {
        faces[s] = New("flash.display.Sprite");
        ASSERT_NE(faces[s], nullptr);
        ScriptValue arg(faces[s]);
        EXPECT_TRUE(button->SetProperty(Name(states[s]), arg)) << states[s];
        ScriptValue read;
        EXPECT_TRUE(button->GetProperty(Name(states[s]), read));
        EXPECT_EQ(read.GetObject(), faces[s]) << states[s];
        ASSERT_EQ(player->GetStateObjectCount(Wqo::Button::StateIndex(s)), 1u);
    }
    auto* peer = dynamic_cast<ScriptSimpleButton*>(ScriptDisplayObject::Of(player));
    ASSERT_NE(peer, nullptr);
    struct Case {
        int Code;
        Wqo::Button::StateIndex Shown;
    };
    const Case cases[] = {{2, Wqo::Button::State_Over}, {1, Wqo::Button::State_Down}, {0, Wqo::Button::State_Up},
                          {7, Wqo::Button::State_Up}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        peer->OnStateChange(c.Code);
        EXPECT_EQ(player->GetState(), c.Shown);
    }
    // The hit-test state is never shown, and a null state is empty.
    peer->ShowState(3);
    EXPECT_EQ(player->GetState(), Wqo::Button::State_Up);
    ScriptValue none;
    none.SetNull();
    EXPECT_TRUE(button->SetProperty(Name("downState"), none));
    EXPECT_EQ(player->GetStateObjectCount(Wqo::Button::State_Down), 0u);
    ScriptValue read;
    EXPECT_TRUE(button->GetProperty(Name("downState"), read));
    EXPECT_TRUE(read.IsNull());
}

TEST_F(DisplayBindingTest, ATimelineChildTheTimelineRemovesIsNoLongerHeldByItsPeer)
{
    Ptr<DisplayObject> child(Stage()->GetDisplayList().GetAt(0));
    ASSERT_NE(ScriptOf(child.Get()), nullptr);
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(child.Get());
    ASSERT_TRUE(peer->IsLinkStrong());
    Stage()->RemoveTimelineObject(child->GetDepth());
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_FALSE(peer->IsLinkStrong()) << "the script object and its display object must not hold each other";
}

namespace {

using abctest::AbcProgram;
using abctest::W;
namespace op = abctest::op;

// A block defining the class Clip, a MovieClip subclass whose constructor only calls super().
SwfTest::Bytes ClipProgram()
{
    AbcProgram p;
    const uint32_t clip = p.Name("Clip");
    const uint32_t base = p.Name("MovieClip", p.Namespace(0x16, "flash.display"));
    const uint32_t init = p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0).U8(op::ConstructSuper)
                                           .U30(0).U8(op::ReturnVoid));
    const uint32_t index = p.Class(clip, base, init, p.Method({}, W().U8(op::ReturnVoid)), 0);
    constexpr uint8_t PopScope = 0x1D;
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetScopeObject).U8(0).U8(op::GetLex).U30(base)
                              .U8(op::PushScope).U8(op::GetLex).U30(base).U8(op::NewClass).U30(index).U8(PopScope)
                              .U8(op::InitProperty).U30(clip).U8(op::ReturnVoid)),
             W().U30(1).Raw(abctest::ClassTrait(clip, 1, index)));
    return p.Write();
}

// Sprite 7, three frames long, is bound to the script class Clip; shape 8 (20 x 10 pixels) is
// placed on the root at depth 3.
class TimelineObjectsTest : public DisplayBindingTest {
protected:
    SwfTest::Bytes MoreTags() override
    {
        using namespace SwfTest;
        return Concat({DefineSprite(7, 3, Concat({ShowFrame(), ShowFrame(), ShowFrame()})), RectangleShape(8, 2, 400, 200),
                       MovieRootTest::DoAbc("clip", ClipProgram()), SwfTest::SymbolClass({{7, "Clip"}}), PlaceObject2(3, 8)});
    }
    ScriptObject* Make(const char* name)
    {
        ScriptClass* c = VM->GetClassByName(name, std::strlen(name), VM->GetDefaultDomain());
        ScriptPtr<ScriptObject> made;
        if (!c || !VM->ConstructInstance(made, c, 0, nullptr)) return nullptr;
        Kept.push_back(ScriptValue(made.Get()));
        return made.Get();
    }
    void Step() { Movie->Advance(1.0f / 30, 0, false); }
    ScriptValue CallWith(ScriptObject* object, const char* name, std::vector<double> numbers)
    {
        std::vector<ScriptValue> args(numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i) args[i].SetNumber(numbers[i]);
        ScriptValue result;
        EXPECT_TRUE(object->CallProperty(Name(name), result, unsigned(args.size()), args.data())) << name;
        return result;
    }
};

} // namespace

TEST_F(TimelineObjectsTest, AScriptMadeClipOutsideEveryListPlaysItsFramesOncePerFrame)
{
    auto* clip = dynamic_cast<instance::MovieClip*>(Make("Clip"));
    ASSERT_NE(clip, nullptr);
    Sprite* sprite = clip->GetSprite();
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->GetId(), 7u) << "the class's character";
    ASSERT_EQ(sprite->GetParent(), nullptr);
    EXPECT_EQ(sprite->GetCurrentFrame(), 0u);
    Step();
    EXPECT_EQ(sprite->GetCurrentFrame(), 1u);
    // On the stage it advances with its parent, not a second time on its own.
    ScriptObject* stage = ScriptOf(Stage());
    ASSERT_NE(stage, nullptr);
    Call(stage, "addChild", clip);
    Step();
    EXPECT_EQ(sprite->GetCurrentFrame(), 2u);
    Call(stage, "removeChild", clip);
    // Once its script object is gone the sprite goes too, and the movie advances on without it.
    const Ptr<DisplayObjectBase> held(sprite);
    Kept.clear();
    VM->GetCollector().Collect(2, false, nullptr);
    Step();
    EXPECT_EQ(held->GetRefCount(), 1) << "only the test holds it";
}

TEST_F(TimelineObjectsTest, ATimelineShapesGraphicsDrawsOverItsRecords)
{
    DisplayObject* placed = Stage()->GetDisplayList().GetAt(2);
    ASSERT_EQ(placed->GetObjectType(), DisplayObjectBase::Type_Shape);
    ScriptObject* shape = ScriptOf(placed);
    ASSERT_NE(shape, nullptr);
    ScriptValue graphics, again;
    ASSERT_TRUE(shape->GetProperty(Name("graphics"), graphics));
    ASSERT_TRUE(graphics.IsObjectKind() && graphics.GetObject());
    ASSERT_TRUE(shape->GetProperty(Name("graphics"), again));
    EXPECT_EQ(graphics.GetObject(), again.GetObject());

    const Render::Matrix2x4 identity;
    const Render::RectF before = placed->GetBounds(identity);
    EXPECT_FALSE(placed->PointTestLocal(700, 100, true));
    auto* g = static_cast<ScriptObject*>(graphics.GetObject());
    CallWith(g, "beginFill", {double(0xFF0000)});
    CallWith(g, "drawRect", {30, 0, 10, 10});
    CallWith(g, "endFill", {});
    const Render::RectF after = placed->GetBounds(identity);
    EXPECT_EQ(after.x1, before.x1);
    EXPECT_EQ(after.y1, before.y1);
    EXPECT_EQ(after.x2, 800.0f) << "the drawing reaches past the records";
    EXPECT_EQ(after.y2, before.y2);
    struct Case {
        float X, Y;
        bool Hit;
    };
    for (const Case c : {Case{700, 100, true}, Case{100, 100, true}, Case{500, 100, false}, Case{700, 300, false}}) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
        EXPECT_EQ(placed->PointTestLocal(c.X, c.Y, true), c.Hit);
    }
}

TEST_F(TimelineObjectsTest, ASpriteWithAHitAreaIsHitWhereTheAreaIs)
{
    // The sprite draws 0..100 x 0..10 pixels on the stage; its area, off every list, 50..60.
    auto* button = dynamic_cast<instance::Sprite*>(Make("flash.display.Sprite"));
    auto* area = dynamic_cast<instance::Sprite*>(Make("flash.display.Sprite"));
    ASSERT_TRUE(button && area);
    for (auto [sprite, x, w] : {std::tuple{button, 0.0, 100.0}, std::tuple{area, 50.0, 10.0}}) {
        ScriptValue g;
        ASSERT_TRUE(sprite->GetProperty(Name("graphics"), g));
        auto* graphics = static_cast<ScriptObject*>(g.GetObject());
        CallWith(graphics, "beginFill", {0});
        CallWith(graphics, "drawRect", {x, 0, w, 10});
        CallWith(graphics, "endFill", {});
    }
    ScriptObject* stage = ScriptOf(Stage());
    ASSERT_NE(stage, nullptr);
    Call(stage, "addChild", button);
    Sprite* player = button->GetSprite();
    const auto pointerHits = [&](double x) { return Movie->GetTopMostEntity(float(x * 20), 100, nullptr) == player; };
    const auto pointHits = [&](double x) { return CallWith(button, "hitTestPoint", {x, 5, 1}).ToBoolean(); };

    struct Case {
        double X;
        bool Own, WithArea; // hit by its own drawing, hit with the area set
    };
    const Case cases[] = {{20, true, false}, {55, true, true}, {150, false, false}};
    ScriptValue areaValue(area);
    ASSERT_TRUE(button->SetProperty(Name("hitArea"), areaValue));
    ScriptValue read;
    ASSERT_TRUE(button->GetProperty(Name("hitArea"), read));
    EXPECT_EQ(read.GetObject(), area);
    EXPECT_EQ(area->GetSprite()->GetHitAreaOwner(), player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        EXPECT_EQ(pointerHits(c.X), c.WithArea);
        EXPECT_EQ(pointHits(c.X), c.WithArea);
    }
    ScriptValue none;
    none.SetNull();
    ASSERT_TRUE(button->SetProperty(Name("hitArea"), none));
    EXPECT_EQ(area->GetSprite()->GetHitAreaOwner(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        EXPECT_EQ(pointerHits(c.X), c.Own);
        EXPECT_EQ(pointHits(c.X), c.Own);
    }
}
