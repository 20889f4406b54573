// Binding script objects and player objects both ways: a timeline child of a character the movie
// binds to a class becomes that class, holds its player object and is held by its peer; a
// script-made sprite makes its player object first and is held by its peer only while it is in a
// container. And a button's four states: what scripts put in them, and the state the player's
// mouse codes show.
#include "tests/ui/script/MovieRootTestSupport.h"

#include "ui/player/Button.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptSimpleButton.h"
#include "ui/script/classes/flash/display/MovieClip.h"
#include "ui/script/classes/flash/display/SimpleButton.h"
#include "ui/script/classes/flash/display/Sprite.h"

#include <cstring>
#include <string>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

// A SymbolClass tag binding ids to class names.
SwfTest::Bytes SymbolClass(const std::vector<std::pair<uint16_t, std::string>>& bindings)
{
    SwfTest::BitWriter w;
    w.U16(uint32_t(bindings.size()));
    for (const auto& [id, name] : bindings) {
        w.U16(id);
        w.String(name);
    }
    return SwfTest::Tag(76, w.Data, true);
}

class DisplayBindingTest : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        using namespace SwfTest;
        // Sprite 5 is bound to Sprite, sprite 6 to nothing; both are placed on the root.
        ASSERT_TRUE(Start(Concat({DefineSprite(5, 1, ShowFrame()), DefineSprite(6, 1, ShowFrame()),
                                  SymbolClass({{5, "flash.display.Sprite"}}), PlaceObject2(1, 5), PlaceObject2(2, 6),
                                  ShowFrame()})));
        ASSERT_TRUE(Root()->Init());
        VM = Root()->GetVM();
        Movie->Advance(0.04f, 0, false);
    }
    void TearDown() override
    {
        Kept.clear();
        ScriptMovieTest::TearDown();
    }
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
