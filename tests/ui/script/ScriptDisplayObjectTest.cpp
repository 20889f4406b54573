#include "MovieRootTestSupport.h"

#include "tests/ui/player/InteractiveListSupport.h"
#include "tests/ui/player/MovieTestSupport.h"
#include "ui/player/Button.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/InteractiveObject.h"
#include "ui/player/MovieDataDef.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/image/FilterSet.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptBitmap.h"
#include "ui/script/ScriptContainer.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptMouseInput.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptSimpleButton.h"
#include "ui/script/ScriptSprite.h"
#include "ui/script/YqrMovieObjectDesc.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ThunkFunction.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/FocusEvent.h"

#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using SwfTest::Concat;
using SwfTest::ShowFrame;

namespace {

// Each call notes "<listener>:<type>".
std::vector<std::string> gHeard;
template <char Who>
void Heard(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned argc, const ScriptValue* argv)
{
    auto* e = argc && argv[0].IsObjectKind() ? dynamic_cast<instance::Event*>(static_cast<ScriptObject*>(argv[0].GetObject())) : nullptr;
    gHeard.push_back(std::string(1, Who) + ":" + (e ? e->Type.ToCStr() : "?"));
}
constexpr uint64_t AnyArgs = MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount);
const MethodThunkEntry RowP{Heard<'p'>, nullptr, "p", nullptr, AnyArgs};
const MethodThunkEntry RowC{Heard<'c'>, nullptr, "c", nullptr, AnyArgs};
const MethodThunkEntry RowG{Heard<'g'>, nullptr, "g", nullptr, AnyArgs};

// Notes "r:<type>" with the focus event's related object, key and shift, and prevents the move.
struct RefusedFocus {
    ScriptObject* Related = nullptr;
    uint32_t KeyCode = 0;
    bool Shift = false;
} gRefused;
void Refuse(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned argc, const ScriptValue* argv)
{
    auto* e = argc && argv[0].IsObjectKind() ? dynamic_cast<instance::FocusEvent*>(static_cast<ScriptObject*>(argv[0].GetObject())) : nullptr;
    if (!e) return gHeard.push_back("r:?");
    gHeard.push_back(std::string("r:") + e->Type.ToCStr());
    gRefused = {e->RelatedObject.Get(), e->KeyCode, e->ShiftKey != 0};
    if (e->HasFlag(instance::Event::Flag_Cancelable)) e->SetFlag(instance::Event::Flag_DefaultPrevented, true);
}
const MethodThunkEntry RowRefuse{Refuse, nullptr, "r", nullptr, AnyArgs};

} // namespace

class Peers : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        gHeard.clear();
        ASSERT_TRUE(Start(Concat({ShowFrame(), ShowFrame(), SwfTest::End()}), 2));
        ASSERT_TRUE(Root()->Init());
        VM = Root()->GetVM();
    }
    void TearDown() override
    {
        Kept.clear();
        Sprites.clear();
        ScriptMovieTest::TearDown();
    }
    // A sprite of the movie under the parent (unplaced without one), with its peer.
    Sprite* Child(DisplayObjContainer* parent, const char* name)
    {
        Ptr<Sprite> s = Ptr<Sprite>::Adopt(new Sprite(Movie.Get(), Def.Get(), parent, 0, Def->GetTimeline()));
        Root()->OnObjectCreated(s.Get());
        ASString n(Movie->GetStringManager());
        n = name;
        s->SetName(n);
        if (parent) EXPECT_TRUE(parent->AddChildAt(s.Get(), parent->GetDisplayList().GetCount()));
        Sprites.push_back(s);
        return s.Get();
    }
    static ScriptDisplayObject* PeerOf(DisplayObjectBase* d) { return ScriptDisplayObject::Of(d); }
    // The object's script object: an event dispatcher made by class name through its peer.
    instance::EventDispatcher* Script(DisplayObjectBase* d)
    {
        ScriptDisplayObject* peer = PeerOf(d);
        peer->SetClassName("flash.events.EventDispatcher");
        peer->CreateAndConstruct(true);
        return dynamic_cast<instance::EventDispatcher*>(peer->GetScriptObject());
    }
    void Listen(instance::EventDispatcher* target, const char* type, const MethodThunkEntry& row)
    {
        ScriptValue f;
        instance::ThunkFunction::Make(*VM, row, f);
        Kept.push_back(f);
        ASString t(VM->GetStringManager());
        t = type;
        target->AddEventListener(t, f, false, 0, false);
    }
    Multiname Name(const char* name)
    {
        ASString n(VM->GetStringManager());
        n = name;
        return Multiname(VM->GetPublicNamespace(), ScriptValue(n));
    }

    ScriptVM* VM = nullptr;
    std::vector<ScriptValue> Kept;
    std::vector<Ptr<Sprite>> Sprites;
};

TEST_F(Peers, EveryObjectOfAScriptMovieGetsThePeerOfItsKind)
{
    ScriptDisplayObject* root = PeerOf(Stage());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->AsSprite(), nullptr);
    EXPECT_STREQ(root->GetDefaultClassName(), "flash.display.MovieClip");
    EXPECT_TRUE(root->AsContainer());
    EXPECT_TRUE(Stage()->HasStateFlag(DOState_ScriptPeer));
    EXPECT_EQ(Root()->GetFirstPeer() != nullptr, true);

    ScriptBitmap bitmap(Stage(), Root());
    bitmap.SetClassName("my.Picture");
    String chosen;
    bitmap.GetClassName(chosen);
    EXPECT_STREQ(chosen.ToCStr(), "my.Picture") << "a placement's class wins";
    EXPECT_STREQ(bitmap.GetDefaultClassName(), "flash.display.Bitmap");
    EXPECT_EQ(bitmap.AsInteractive(), nullptr);
}

TEST_F(Peers, TheLinkGoesFromStrongToWeakToNone)
{
    Sprite* a = Child(Stage(), "a");
    ScriptDisplayObject* peer = PeerOf(a);
    instance::EventDispatcher* object = Script(a);
    ASSERT_NE(object, nullptr);
    ScriptPtr<ScriptObject> alsoHeld(object); // as a script variable would
    EXPECT_TRUE(peer->IsLinkStrong());
    EXPECT_EQ(Root()->GetScriptObject(a), object) << "the movie root finds it through the peer";

    peer->DispatchRemoved(true);
    EXPECT_FALSE(peer->IsLinkStrong());
    EXPECT_TRUE(peer->IsLinkWeak());
    EXPECT_EQ(peer->GetScriptObject(), object);
    peer->HoldScriptObject();
    EXPECT_TRUE(peer->IsLinkStrong());
    EXPECT_FALSE(peer->IsLinkWeak());

    peer->DispatchRemoved(true);
    ASSERT_TRUE(peer->IsLinkWeak());
    alsoHeld.Reset();
    VM->GetCollector().ForceCollect(nullptr, 32);
    EXPECT_EQ(peer->GetScriptObject(), nullptr) << "nothing else held it: a weak link reads as gone";
    peer->HoldScriptObject();
    EXPECT_FALSE(peer->IsLinkStrong());

    EXPECT_FALSE(peer->CreateAndConstruct(true)) << "a native constructor leaves no frame waiting";
    ASSERT_NE(peer->GetScriptObject(), nullptr);
    peer->ReleaseScriptObject();
    EXPECT_EQ(peer->GetScriptObject(), nullptr);
}

TEST_F(Peers, AMissingClassIsAReferenceErrorAndTheObjectStays)
{
    Sprite* a = Child(Stage(), "a");
    PeerOf(a)->SetClassName("flash.display.NoSuchClip");
    EXPECT_FALSE(PeerOf(a)->CreateAndConstruct(true));
    EXPECT_EQ(PeerOf(a)->GetScriptObject(), nullptr);
    EXPECT_TRUE(a->HasStateFlag(DOState_ScriptError));
    EXPECT_TRUE(Log->Has("1065")) << Log->All();
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_EQ(Stage()->GetDisplayList().GetAt(0), a);

    // A constructor that throws (Event needs its type): the object is not handed over as made.
    Sprite* b = Child(Stage(), "b");
    PeerOf(b)->SetClassName("flash.events.Event");
    EXPECT_FALSE(PeerOf(b)->CreateScriptObject(true));
    EXPECT_EQ(PeerOf(b)->GetScriptObject(), nullptr);
    EXPECT_TRUE(b->HasStateFlag(DOState_ScriptError));
    EXPECT_FALSE(VM->IsExceptionPending());
}

TEST_F(Peers, AddedBubblesAndAddedToStageWalksTheSubtree)
{
    Sprite* parent = Child(Stage(), "p");
    Ptr<Sprite> loose = Ptr<Sprite>::Adopt(new Sprite(Movie.Get(), Def.Get(), nullptr, 0, Def->GetTimeline()));
    Root()->OnObjectCreated(loose.Get());
    Sprite* child = Child(parent, "c");
    Sprite* grandchild = Child(child, "g");
    Listen(Script(parent), "added", RowP);
    Listen(Script(child), "added", RowC);
    Listen(Script(child), "addedToStage", RowC);
    Listen(Script(grandchild), "addedToStage", RowG);

    PeerOf(child)->DispatchAdded(false);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"c:added", "p:added", "c:addedToStage", "g:addedToStage"}));

    gHeard.clear();
    PeerOf(child)->DispatchAdded(true);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"c:added", "p:added", "c:addedToStage"})) << "self only";

    gHeard.clear();
    Listen(Script(loose.Get()), "addedToStage", RowG);
    Listen(Script(loose.Get()), "added", RowG);
    PeerOf(loose.Get())->DispatchAdded(false);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"g:added"})) << "off the stage: no addedToStage";
}

TEST_F(Peers, RemovalIsQueuedOnlyForListenersAndClearsTheParentsMemberOnlyWhenItIsTheChild)
{
    Sprite* parent = Child(Stage(), "p");
    Sprite* quiet = Child(parent, "quiet");
    Sprite* heard = Child(parent, "heard");
    PeerOf(parent)->SetClassName("Object"); // a dynamic object takes the members
    ASSERT_TRUE(PeerOf(parent)->CreateScriptObject(true));
    ScriptObject* parentObject = PeerOf(parent)->GetScriptObject();
    ScriptPtr<ScriptObject> held[2] = {ScriptPtr<ScriptObject>(Script(quiet)), ScriptPtr<ScriptObject>(Script(heard))};
    Listen(Script(heard), "removed", RowC);

    EXPECT_TRUE(PeerOf(quiet)->QueueRemovedEvent(true));
    EXPECT_EQ(Root()->GetActionCount(2), 0u) << "no listener: nothing queued";
    EXPECT_EQ(quiet->GetDepth(), DisplayObjectBase::kNoDepth);
    EXPECT_FALSE(PeerOf(heard)->QueueRemovedEvent(false)) << "the caller's flag comes back";
    EXPECT_EQ(Root()->GetActionCount(2), 1u);
    EXPECT_EQ(heard->GetDepth(), -2);
    EXPECT_TRUE(PeerOf(heard)->GetFlags() & ScriptDisplayObject::Flag_RemovedOnStage);
    Root()->RunLevel(2);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"c:removed"}));
    EXPECT_TRUE(PeerOf(heard)->IsLinkWeak());

    // Timeline children are bound to their parent's member; only a member still naming the
    // child is cleared.
    quiet->SetStateFlag(DOState_TimelinePlaced);
    heard->SetStateFlag(DOState_TimelinePlaced);
    heard->SetDepth(3);
    ASSERT_TRUE(parentObject->SetProperty(Name("quiet"), ScriptValue(PeerOf(quiet)->GetScriptObject())));
    ASSERT_TRUE(parentObject->SetProperty(Name("heard"), ScriptValue(parentObject)));
    PeerOf(quiet)->OnTimelineRemove();
    PeerOf(heard)->OnTimelineRemove();
    ScriptValue v;
    ASSERT_TRUE(parentObject->GetProperty(Name("quiet"), v));
    EXPECT_TRUE(v.IsNull());
    ASSERT_TRUE(parentObject->GetProperty(Name("heard"), v));
    EXPECT_EQ(v.GetObject(), parentObject) << "another value stays";
    EXPECT_TRUE(PeerOf(quiet)->IsLinkWeak());
}

TEST_F(Peers, PathsJoinTheInstanceNamesFromTheRootDown)
{
    Sprite* panel = Child(Stage(), "Panel");
    Sprite* box = Child(panel, "Box");
    String path;
    PeerOf(box)->AppendPath(path);
    EXPECT_STREQ(path.ToCStr(), "Panel.Box") << "the root has no parent and adds nothing";
    String none;
    PeerOf(Stage())->AppendPath(none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(Peers, FrameBitsStayWithinTheTimelineAndOnlyGrow)
{
    ScriptSprite* root = PeerOf(Stage())->AsSprite();
    ASSERT_EQ(root->GetFrameCount(), 2u);
    for (uint32_t frame : {2u, 8u, 0xFFFFFFFFu}) {
        root->RunFrameScripts(frame);
        EXPECT_FALSE(root->HasRunFrameScripts(frame)) << frame;
    }
    root->RunFrameScripts(1);
    EXPECT_FALSE(root->HasRunFrameScripts(1)) << "a frame without blocks is asked again next time";
    root->MarkFrameEntered(1);
    EXPECT_TRUE(root->GetSpriteFlags() & ScriptSprite::Sprite_FrameEntered);
}

TEST_F(Peers, ThePeersLetGoOfTheScriptHeapWhenTheMovieShutsDown)
{
    Sprite* a = Child(Stage(), "a");
    ASSERT_NE(Script(a), nullptr);
    Root()->Shutdown(Movie.Get()); // the display objects may outlive the heap from here on
    EXPECT_EQ(PeerOf(a)->GetScriptObject(), nullptr);
    EXPECT_EQ(PeerOf(a)->GetRoot(), nullptr);
    EXPECT_EQ(Root()->GetFirstPeer(), nullptr);
    EXPECT_FALSE(PeerOf(a)->OnEvent(ActionEvent())) << "a detached peer takes nothing";
}

namespace {

std::string Order(DisplayObjContainer* c)
{
    std::string out;
    for (size_t i = 0; i < c->GetDisplayList().GetCount(); ++i) out += c->GetDisplayList().GetAt(i)->GetName().ToCStr();
    return out;
}

} // namespace

TEST_F(Peers, ChildIndexesAreLimitedAndMovesKeepTheOrderScriptsAskFor)
{
    Sprite* box = Child(Stage(), "box");
    Sprite* a = Child(box, "a");
    Sprite* b = Child(box, "b");
    Sprite* c = Child(box, "c");
    auto* peer = static_cast<ScriptContainer*>(PeerOf(box));
    EXPECT_FALSE(peer->AddChild(c));
    EXPECT_EQ(Order(box), "abc") << "the last child added again stays last";

    Sprite* d = Child(nullptr, "d");
    peer->AddChildAt(d, 100);
    EXPECT_EQ(Order(box), "abcd") << "an index past the end appends";
    EXPECT_EQ(d->GetParent(), box);
    EXPECT_EQ(d->GetDepth(), DisplayObjectBase::kNoDepth);

    struct Move {
        Sprite* Child;
        size_t Index;
        bool Moved;
        const char* Order;
    } moves[] = {{a, 2, true, "bcad"}, {d, 0, true, "dbca"}, {b, 4, false, "dbca"}, {a, 3, true, "dbca"}};
    for (const Move& m : moves) {
        EXPECT_EQ(peer->SetChildIndex(m.Child, m.Index), m.Moved) << m.Order;
        EXPECT_EQ(Order(box), m.Order);
    }
    peer->AddChildAt(a, 0);
    EXPECT_EQ(Order(box), "adbc") << "a child of the container only moves";

    EXPECT_EQ(peer->RemoveChildAt(4).Get(), nullptr) << "the index equal to the count";
    Ptr<DisplayObject> taken = peer->RemoveChildAt(1);
    EXPECT_EQ(taken.Get(), d);
    EXPECT_EQ(d->GetParent(), nullptr);
    EXPECT_EQ(Order(box), "abc");
}

TEST_F(Peers, ScriptChangesKeepTheInteractiveListInChildOrder)
{
    Sprite* box = Child(Stage(), "box");
    Sprite* a = Child(box, "a");
    Child(box, "b");
    Sprite* x = Child(Stage(), "x");
    Sprite* loose = Child(nullptr, "n");
    ASSERT_EQ(SwfTest::InteractiveListText(*Movie), "root1 box a b x");
    auto peer = [](DisplayObjectBase* d) { return static_cast<ScriptContainer*>(PeerOf(d)); };
    struct Step {
        const char* What;
        std::function<void()> Change;
        const char* List;
    } steps[] = {
        {"x into box first", [&] { peer(box)->AddChildAt(x, 0); }, "root1 box x a b"},
        {"a removed", [&] { EXPECT_EQ(peer(box)->RemoveChild(a), a); }, "root1 box x b"},
        {"a added to x", [&] { peer(x)->AddChild(a); }, "root1 box x a b"},
        {"x after b", [&] { EXPECT_TRUE(peer(box)->SetChildIndex(x, 1)); }, "root1 box b x a"},
        {"swapped back", [&] { EXPECT_TRUE(peer(box)->SwapChildrenAt(0, 1)); }, "root1 box x a b"},
        {"a script's sprite on the stage", [&] { peer(Stage())->AddChildAt(loose, 0); }, "root1 n box x a b"},
        {"box removed by index", [&] { EXPECT_TRUE(peer(Stage())->RemoveChildAt(1)); }, "root1 n"},
    };
    for (const Step& s : steps) {
        s.Change();
        EXPECT_EQ(SwfTest::InteractiveListText(*Movie), s.List) << s.What;
    }
    Sprites.clear(); // the removed objects go; none may stay on the list
    EXPECT_EQ(SwfTest::InteractiveListText(*Movie), "root1 n");
}

TEST_F(Peers, AHeldTextFieldJoinsTheListOnlyUnderAListedParent)
{
    Sprite* box = Child(Stage(), "box");
    Child(Stage(), "x");
    Ptr<CharacterDef> def = Ptr<CharacterDef>::Adopt(Def->GetCharacterDef(MovieDataDef::kEmptyTextFieldId));
    ASSERT_TRUE(def);
    struct Case {
        DisplayObjContainer* Parent;
        const char* List;
    } cases[] = {{nullptr, "root1 box x"}, {box, "root1 box t x"}};
    for (const Case& c : cases) {
        Ptr<DisplayObject> field = Ptr<DisplayObject>::Adopt(DisplayObjContainer::MakeCharacterObject(
            Movie.Get(), Def.Get(), c.Parent, MovieDataDef::kEmptyTextFieldId, def.Get()));
        ASSERT_TRUE(field);
        ASString n(Movie->GetStringManager());
        n = "t";
        field->SetName(n);
        PeerOf(field.Get())->HoldScriptObject();
        EXPECT_EQ(SwfTest::InteractiveListText(*Movie), c.List);
        field->SetParent(nullptr);
    }
    EXPECT_EQ(SwfTest::InteractiveListText(*Movie), "root1 box x") << "a field that went left the list";
}

TEST_F(Peers, RemovingANonChildChangesNothing)
{
    Sprite* box = Child(Stage(), "box");
    Sprite* other = Child(Stage(), "other");
    Sprite* stranger = Child(other, "s");
    ScriptPtr<ScriptObject> held(Script(stranger));
    Listen(Script(stranger), "removed", RowC);
    auto* peer = static_cast<ScriptContainer*>(PeerOf(box));
    EXPECT_EQ(peer->RemoveChild(stranger), nullptr);
    EXPECT_EQ(peer->RemoveChild(box), nullptr) << "itself is no child";
    EXPECT_TRUE(gHeard.empty()) << "no removed event for a non-child";
    EXPECT_TRUE(PeerOf(stranger)->IsLinkStrong());
    EXPECT_EQ(stranger->GetParent(), other);
}

TEST_F(Peers, AContainerNeverGoesIntoItsOwnSubtree)
{
    Sprite* outer = Child(Stage(), "o");
    Sprite* inner = Child(outer, "i");
    Sprite* leaf = Child(inner, "l");
    struct Case {
        Sprite* Into;
        Sprite* Added;
        bool At;
    } cases[] = {{outer, outer, false}, {inner, outer, false}, {leaf, outer, true}, {leaf, inner, false}};
    for (const Case& c : cases) {
        auto* peer = static_cast<ScriptContainer*>(PeerOf(c.Into));
        if (c.At) peer->AddChildAt(c.Added, 0);
        else EXPECT_FALSE(peer->AddChild(c.Added));
        ASSERT_TRUE(VM->IsExceptionPending()) << c.Added->GetName().ToCStr();
        EXPECT_TRUE(VM->GetExceptionClass() == ScriptVM::ErrorClass::ArgumentError);
        EXPECT_TRUE(VM->OutputPendingError());
        VM->ClearExceptionPending();
    }
    EXPECT_TRUE(Log->Has("2024")) << Log->All();
    EXPECT_TRUE(Log->Has("2150")) << "an ancestor has its own number: " << Log->All();
    EXPECT_EQ(outer->GetParent(), Stage());
    EXPECT_EQ(inner->GetParent(), outer);
    EXPECT_EQ(leaf->GetDisplayList().GetCount(), 0u);
}

TEST_F(Peers, MovingAChildBetweenContainersGivesRemovedThenAdded)
{
    Sprite* first = Child(Stage(), "f");
    Sprite* second = Child(Stage(), "s");
    Sprite* moved = Child(first, "m");
    Listen(Script(first), "removed", RowP);
    Listen(Script(second), "added", RowG);
    ScriptPtr<ScriptObject> held(Script(moved)); // the script that moves it holds it
    Listen(Script(moved), "removed", RowC);
    Listen(Script(moved), "added", RowC);
    moved->SetStateFlag(DOState_TimelinePlaced);
    moved->SetCreateFrame(1);
    EXPECT_FALSE(static_cast<ScriptContainer*>(PeerOf(second))->AddChild(moved));
    EXPECT_EQ(gHeard, (std::vector<std::string>{"c:removed", "p:removed", "c:added", "g:added"}));
    EXPECT_EQ(moved->GetParent(), second);
    EXPECT_FALSE(moved->HasStateFlag(DOState_TimelinePlaced)) << "the timeline will not make it again";
    EXPECT_EQ(moved->GetCreateFrame(), 0u);
    EXPECT_TRUE(PeerOf(moved)->IsLinkStrong()) << "in a display list again";
}

TEST_F(Peers, AContainerAddedAgainHoldsWhatItsSubtreeHeldBefore)
{
    Sprite* box = Child(Stage(), "box");
    Sprite* inner = Child(box, "in");
    Sprite* leaf = Child(inner, "l");
    // The script that moves the box holds all three, as a variable or member would.
    ScriptPtr<ScriptObject> held[] = {ScriptPtr<ScriptObject>(Script(box)), ScriptPtr<ScriptObject>(Script(inner)),
                                      ScriptPtr<ScriptObject>(Script(leaf))};
    auto* stage = static_cast<ScriptContainer*>(PeerOf(Stage()));
    ASSERT_EQ(stage->RemoveChild(box), box);
    ASSERT_TRUE(PeerOf(inner)->IsLinkWeak() && PeerOf(leaf)->IsLinkWeak());
    stage->AddChild(box);
    EXPECT_EQ(SwfTest::InteractiveListText(*Movie), "root1 box in l");
    for (Sprite* s : {box, inner, leaf}) {
        EXPECT_FALSE(s->IsUnloading()) << s->GetName().ToCStr();
        EXPECT_TRUE(PeerOf(s)->IsLinkStrong()) << s->GetName().ToCStr();
    }
}

TEST_F(Peers, SwapsExchangeChildrenThatMayMoveAndMakeThemScriptPlaced)
{
    Sprite* box = Child(Stage(), "box");
    Sprite* a = Child(box, "a");
    Sprite* b = Child(box, "b");
    Sprite* c = Child(box, "c");
    Sprite* outsider = Child(Stage(), "x");
    a->SetStateFlag(DOState_TimelinePlaced);
    a->SetCreateFrame(1);
    auto* peer = static_cast<ScriptContainer*>(PeerOf(box));
    struct Case {
        size_t I, J;
        bool Swapped;
        const char* Order;
    } cases[] = {{0, 2, true, "cba"}, {1, 1, true, "cba"}, {0, 3, false, "cba"}, {size_t(-1), 0, false, "cba"}};
    for (const Case& k : cases) {
        EXPECT_EQ(peer->SwapChildrenAt(k.I, k.J), k.Swapped) << k.I << "," << k.J;
        EXPECT_EQ(Order(box), k.Order);
    }
    EXPECT_FALSE(a->HasStateFlag(DOState_TimelinePlaced)) << "the timeline leaves a swapped child alone";
    EXPECT_EQ(a->GetCreateFrame(), 0u);
    EXPECT_FALSE(peer->SwapChildren(a, outsider)) << "not a child";
    EXPECT_TRUE(peer->SwapChildren(a, b));
    EXPECT_EQ(Order(box), "cab");
    c->SetStateFlag(DOState_TopmostLevel);
    EXPECT_FALSE(peer->SwapChildren(c, b)) << "a top-most object stays";
    EXPECT_EQ(Order(box), "cab");
}

TEST_F(Peers, AButtonShowsTheRecordThePlayersCodeNames)
{
    using namespace SwfTest;
    ASSERT_TRUE(Start(Concat({RectangleShape(1, 2, 200, 100), RectangleShape(2, 2, 300, 100), RectangleShape(3, 2, 400, 100),
                              DefineButton2(7, {{1, 1, 1}, {2, 2, 1}, {4, 3, 1}, {8, 1, 1}}), PlaceObject2(1, 7),
                              ShowFrame(), End()})));
    ASSERT_TRUE(Root()->Init());
    DisplayObject* object = Stage()->GetDisplayList().GetAtDepth(1);
    ASSERT_NE(object, nullptr);
    auto* button = static_cast<Button*>(object);
    auto* peer = dynamic_cast<ScriptSimpleButton*>(PeerOf(button));
    ASSERT_NE(peer, nullptr);
    struct Code {
        int Code;
        Button::StateIndex Shown;
    } codes[] = {{1, Button::State_Down}, {2, Button::State_Over}, {0, Button::State_Up}, {7, Button::State_Up}};
    for (const Code& c : codes) {
        peer->OnStateChange(c.Code);
        EXPECT_EQ(button->GetState(), c.Shown) << c.Code;
    }
    peer->ShowState(3);
    EXPECT_EQ(button->GetState(), Button::State_Up) << "the hit-test record is never shown";
    // Removed, being removed or unloaded: nothing changes (tested together, as the player sets them).
    struct Gone {
        int32_t Depth;
        uint16_t Flags;
    } gone[] = {{-2, 0}, {1, DOState_PendingRemoval}, {1, DOState_Unloaded}};
    for (const Gone& g : gone) {
        button->SetDepth(g.Depth);
        button->SetStateFlag(g.Flags);
        peer->OnStateChange(1);
        EXPECT_EQ(button->GetState(), Button::State_Up) << g.Depth << "/" << g.Flags;
        button->SetStateFlag(g.Flags, false);
    }
    button->SetDepth(1);
}

TEST_F(Peers, TimelinePlacementsMakeScriptObjectsAndBindNamedChildren)
{
    using namespace SwfTest;
    // Frame 1 places a named sprite, an unnamed one and a character that does not exist; frame 2
    // replaces the unnamed one by another character.
    ASSERT_TRUE(Start(Concat({DefineSprite(10, 1, Concat({ShowFrame(), End()})), DefineSprite(11, 1, Concat({ShowFrame(), End()})),
                              ShowFrame(), PlaceNamed(1, 10, "kid"), PlaceObject2(2, 10), PlaceObject2(3, 99), ShowFrame(),
                              MoveObject2(2, 0, 0, 11), ShowFrame(), End()}),
                      3));
    ASSERT_TRUE(Root()->Init());
    VM = Root()->GetVM();
    ScriptDisplayObject* rootPeer = PeerOf(Stage());
    rootPeer->CreateAndConstruct(true);
    ScriptObject* rootObject = rootPeer->GetScriptObject();
    ASSERT_NE(rootObject, nullptr);
    Movie->Advance(1.0f / 30, 0, false);
    DisplayObject* kid = Stage()->GetDisplayList().GetAtDepth(1);
    DisplayObject* unnamed = Stage()->GetDisplayList().GetAtDepth(2);
    ASSERT_TRUE(kid && unnamed);
    EXPECT_EQ(Stage()->GetDisplayList().GetAtDepth(3), nullptr);
    EXPECT_TRUE(Log->Has("Sprite::AddDisplayObject(): unknown cid = 99")) << Log->All();
    struct Case {
        DisplayObject* Child;
        const char* Member;
        bool Bound;
    } cases[] = {{kid, "kid", true}, {unnamed, unnamed->GetName().ToCStr(), false}};
    for (const Case& c : cases) {
        ScriptDisplayObject* peer = PeerOf(c.Child);
        ASSERT_NE(peer->GetScriptObject(), nullptr) << c.Member << " made at placement";
        EXPECT_TRUE(peer->IsLinkStrong());
        EXPECT_TRUE(peer->AsSprite()->GetSpriteFlags() & ScriptSprite::Sprite_Prepared) << c.Member;
        ScriptValue member;
        rootObject->GetProperty(Name(c.Member), member);
        EXPECT_EQ(member.IsObjectKind() && member.GetObject() == peer->GetScriptObject(), c.Bound) << c.Member;
    }
    EXPECT_EQ(SwfTest::InteractiveListText(*Movie), std::string("root1 kid ") + unnamed->GetName().ToCStr());

    // The replacement keeps the made-up name and stays unbound: a sealed parent would refuse it.
    const std::string madeUp = unnamed->GetName().ToCStr();
    Movie->Advance(1.0f / 30, 0, false);
    DisplayObject* replacement = Stage()->GetDisplayList().GetAtDepth(2);
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->GetId(), 11u);
    EXPECT_EQ(replacement->GetName().ToCStr(), madeUp);
    EXPECT_TRUE(replacement->HasStateFlag(DOState_Unnamed));
    ScriptValue member;
    rootObject->GetProperty(Name(madeUp.c_str()), member);
    EXPECT_FALSE(member.IsObjectKind() && member.GetObject() == PeerOf(replacement)->GetScriptObject());
    EXPECT_FALSE(Log->Has("1056")) << Log->All();
}

TEST_F(Peers, ButtonStatesAreOneSpritePerRecordThatScriptsMayReplace)
{
    using namespace SwfTest;
    // Up and hit show shape 1, over shape 2 and 3 (two records), down nothing.
    ASSERT_TRUE(Start(Concat({RectangleShape(1, 2, 200, 100), RectangleShape(2, 2, 300, 100), RectangleShape(3, 2, 400, 100),
                              DefineButton2(7, {{1 | 8, 1, 1}, {2, 2, 1}, {2, 3, 2}}), PlaceNamed(1, 7, "b"), ShowFrame(), End()})));
    ASSERT_TRUE(Root()->Init());
    VM = Root()->GetVM();
    auto* button = static_cast<Button*>(Stage()->GetDisplayList().GetAtDepth(1));
    ASSERT_NE(button, nullptr);
    struct State {
        Button::StateIndex Index;
        size_t Children;
        bool Drawn;
    } states[] = {{Button::State_Up, 1, true}, {Button::State_Over, 2, true}, {Button::State_Down, 0, false}, {Button::State_HitTest, 1, false}};
    for (const State& s : states) {
        if (!s.Children) {
            EXPECT_EQ(button->GetStateObjectCount(s.Index), 0u) << "no record, no sprite";
            continue;
        }
        ASSERT_EQ(button->GetStateObjectCount(s.Index), 1u) << int(s.Index);
        DisplayObject* holder = button->GetStateObject(s.Index, 0);
        ASSERT_TRUE(holder->IsSprite());
        EXPECT_EQ(holder->GetParent(), button);
        EXPECT_EQ(static_cast<Sprite*>(holder)->GetDisplayList().GetCount(), s.Children) << int(s.Index);
        Render::TreeContainer* node = button->GetStateNode(s.Index);
        EXPECT_EQ(node && node->GetChildCount() == 1, s.Drawn) << int(s.Index);
    }
    std::string list = SwfTest::InteractiveListText(*Movie);
    EXPECT_EQ(list.find('!'), std::string::npos) << list;
    EXPECT_EQ(Movie->GetInteractiveCount(), 5u) << list << ": the root, the button and its three state sprites";

    // A stage child becomes the over state; the old state sprite leaves the button.
    Sprite* replacement = Child(Stage(), "r");
    Ptr<DisplayObject> oldOver(button->GetStateObject(Button::State_Over, 0));
    auto* peer = dynamic_cast<ScriptSimpleButton*>(PeerOf(button));
    ASSERT_NE(peer, nullptr);
    peer->SetButtonState(Button::State_Over, replacement);
    EXPECT_EQ(button->GetStateObject(Button::State_Over, 0), replacement);
    EXPECT_EQ(replacement->GetParent(), button);
    EXPECT_EQ(Stage()->GetDisplayList().Find(replacement), -1);
    EXPECT_FALSE(replacement->IsUnloading()) << "shown again as the button's";
    EXPECT_EQ(oldOver->GetParent(), nullptr);
    list = SwfTest::InteractiveListText(*Movie);
    EXPECT_EQ(list.find('!'), std::string::npos) << list;
    EXPECT_TRUE(replacement->IsOnInteractiveList());
    EXPECT_EQ(Movie->GetInteractiveListEnd(), oldOver.Get()) << list;
    button->ShowState(Button::State_Over);
    EXPECT_EQ(button->GetStateNode(Button::State_Over)->GetChildCount(), 1u);
}

namespace {

// "name(child child ...)" down the desc tree.
std::string DescText(const YqrMovieObjectDesc& d)
{
    std::string out = d.Name.ToCStr();
    if (!d.Children.GetSize()) return out;
    out += "(";
    for (size_t i = 0; i < d.Children.GetSize(); ++i) out += (i ? " " : "") + DescText(*d.Children[i]);
    return out + ")";
}

} // namespace

TEST_F(Peers, TheMovieObjectDescriptionWalksLevelsThenTheStagesChildren)
{
    Sprite* box = Child(Stage(), "box");
    Child(box, "a");
    Ptr<Sprite> plain = NewSprite(); // no peer: unnamed for the profiler
    ASString n(Movie->GetStringManager());
    n = "p";
    plain->SetName(n);
    ASSERT_TRUE(box->AddChildAt(plain.Get(), 0));
    auto* stage = static_cast<DisplayObjContainer*>(Root()->GetStageObject());
    ASSERT_NE(stage, nullptr);
    Child(stage, "s");
    // A tree deeper than any native walk would take.
    DisplayObjContainer* deep = box;
    for (int i = 0; i < 3000; ++i) deep = Child(deep, "d");
    Ptr<YqrMovieObjectDesc> desc = Root()->CreateMovieObjectDesc(Movie->GetHeap());
    ASSERT_TRUE(desc);
    ASSERT_EQ(desc->Children.GetSize(), 2u);
    const std::string text = DescText(*desc->Children[0]);
    EXPECT_EQ(text.substr(0, 31), "root1(box(Unnamed a d(d(d(d(d(d") << text.substr(0, 60);
    EXPECT_EQ(DescText(*desc->Children[1]), "s");
    size_t depth = 0;
    for (const YqrMovieObjectDesc* d = desc->Children[0]->Children[0].Get(); d->Children.GetSize(); d = d->Children[d->Children.GetSize() - 1].Get()) ++depth;
    EXPECT_EQ(depth, 3000u);
}

TEST_F(Peers, TabListsFollowChildOrderAndSwitchToTabIndexes)
{
    Sprite* a = Child(Stage(), "a");
    Sprite* b = Child(Stage(), "b");
    Sprite* c = Child(Stage(), "c");
    Sprite* d = Child(c, "d");
    Sprite* e = Child(c, "e");
    EXPECT_EQ(a->GetTabIndex(), -1) << "an interactive peer leaves the tab index unset";
    b->SetInputFlag(IOFlag_TabEnabledSet | IOFlag_TabEnabled);
    PeerOf(d)->AsSprite()->SetSpriteFlag(ScriptSprite::Sprite_ButtonMode, true);
    e->SetInputFlag(IOFlag_TabEnabledSet | IOFlag_TabEnabled);
    auto names = [](const ScriptTabList& list) {
        std::string out;
        for (InteractiveObject* o : list.Objects) out += static_cast<DisplayObject*>(o)->GetName().ToCStr();
        return out;
    };
    auto collect = [&](bool focusable) {
        ScriptTabList list;
        list.Focusable = focusable;
        static_cast<ScriptContainer*>(PeerOf(Stage()))->CollectTabList(list);
        return list;
    };
    EXPECT_EQ(names(collect(false)), "bde") << "children follow their container";

    Listen(Script(a), "click", RowP);
    EXPECT_EQ(names(collect(true)), "abde") << "a mouse target is focusable";

    c->SetInputFlag(IOFlag_TabChildrenDisabled);
    EXPECT_EQ(names(collect(false)), "b") << "tab children off";
    EXPECT_FALSE(static_cast<ScriptInteractiveObject*>(PeerOf(e))->IsTabEnabled()) << "a decided sprite under it too";
    c->SetInputFlag(IOFlag_TabChildrenDisabled, false);

    e->SetTabIndex(2);
    b->SetVisible(false);
    const ScriptTabList byIndex = collect(false);
    EXPECT_TRUE(byIndex.ByTabIndex);
    EXPECT_EQ(names(byIndex), "e") << "with tab indexes only indexed objects count; invisible ones never";
}

TEST_F(Peers, AButtonModeSpriteGoesToTheLabelledFrameOfEachMouseEvent)
{
    using namespace SwfTest;
    // "b" labels frames 0 to 2 "_up", "_over", "_down"; "n" only has near misses of them.
    const Bytes labelled = DefineSprite(5, 4, Concat({SwfTest::FrameLabel("_up"), ShowFrame(), SwfTest::FrameLabel("_over"), ShowFrame(),
                                                      SwfTest::FrameLabel("_down"), ShowFrame(), ShowFrame(), End()}));
    const Bytes nearMiss = DefineSprite(6, 3, Concat({SwfTest::FrameLabel("_UP"), ShowFrame(), SwfTest::FrameLabel("over"), ShowFrame(),
                                                      SwfTest::FrameLabel("_down "), ShowFrame(), End()}));
    ASSERT_TRUE(Start(Concat({RectangleShape(1, 2, 200, 100), labelled, nearMiss, PlaceNamed(1, 5, "b"), PlaceNamed(2, 6, "n"),
                              ShowFrame(), End()})));
    ASSERT_TRUE(Root()->Init());
    VM = Root()->GetVM();
    auto* b = static_cast<Sprite*>(Stage()->GetDisplayList().GetAtDepth(1));
    auto* n = static_cast<Sprite*>(Stage()->GetDisplayList().GetAtDepth(2));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(n, nullptr);
    ScriptSprite* peer = PeerOf(b)->AsSprite();
    ScriptSprite* missPeer = PeerOf(n)->AsSprite();
    ASSERT_NE(peer, nullptr);
    ASSERT_NE(missPeer, nullptr);
    auto send = [](ScriptSprite* p, uint32_t id) {
        ActionEvent e;
        e.EventId = id;
        e.MouseIndex = 0;
        p->OnEvent(e);
    };

    send(peer, ScriptMouseInput::Event_MouseDown);
    EXPECT_EQ(b->GetCurrentFrame(), 0u) << "no button mode, no frame change";

    peer->SetSpriteFlag(ScriptSprite::Sprite_ButtonMode, true);
    missPeer->SetSpriteFlag(ScriptSprite::Sprite_ButtonMode, true);
    struct Step {
        uint32_t Id;
        bool Menu;
        uint32_t Frame;
    } steps[] = {
        {ScriptMouseInput::Event_MouseDown, false, 2},     {ScriptMouseInput::Event_Release, false, 0},
        {ScriptMouseInput::Event_MouseUp, false, 1},       {ScriptMouseInput::Event_RollOut, false, 0},
        {ScriptMouseInput::Event_DragOver, false, 2},      {ScriptMouseInput::Event_DragOut, false, 1},
        {ScriptMouseInput::Event_RollOut, false, 0},       {ScriptMouseInput::Event_RollOver, false, 1},
        {ScriptMouseInput::Event_DragOver, true, 2},       {ScriptMouseInput::Event_DragOut, true, 0},
        {ScriptMouseInput::Event_ReleaseInside, false, 1}, {ScriptMouseInput::Event_MouseMove, false, 1},
    };
    for (const Step& s : steps) {
        b->SetInputFlag(IOFlag_TrackAsMenu, s.Menu);
        send(peer, s.Id);
        send(missPeer, s.Id);
        EXPECT_EQ(b->GetCurrentFrame(), s.Frame) << std::hex << s.Id << " menu " << s.Menu;
        EXPECT_EQ(n->GetCurrentFrame(), 0u) << "labels match exactly: " << std::hex << s.Id;
    }

    // A roll-over with the button held: a menu shows "_down", anything else stays.
    MovieImpl::ViewportRecord vp;
    vp.BufferWidth = vp.Width = 550;
    vp.BufferHeight = vp.Height = 400;
    Movie->SetViewport(vp);
    for (int32_t type : {MovieImpl::Event_MouseDown, MovieImpl::Event_MouseMove}) {
        MovieImpl::Event e;
        e.Type = type;
        e.X = type == MovieImpl::Event_MouseDown ? 500.0f : 510.0f;
        e.Y = 300;
        Movie->HandleEvent(e);
    }
    struct Held {
        bool Menu;
        uint32_t Frame;
    } held[] = {{false, 1}, {true, 2}};
    for (const Held& h : held) {
        b->SetInputFlag(IOFlag_TrackAsMenu, h.Menu);
        send(peer, ScriptMouseInput::Event_RollOver);
        EXPECT_EQ(b->GetCurrentFrame(), h.Frame) << "menu " << h.Menu;
    }

    // The player's press-release is a click for the script side.
    Listen(Script(b), "click", RowC);
    gHeard.clear();
    send(peer, ScriptMouseInput::Event_PressRelease);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"c:click"}));
}

TEST_F(Peers, OnlyAButtonModeSpriteThatKeepsTheHandCursorShowsIt)
{
    using namespace SwfTest;
    const Bytes face = DefineSprite(5, 1, Concat({PlaceObject2(1, 1), ShowFrame(), End()}));
    ASSERT_TRUE(Start(Concat({RectangleShape(1, 2, 2000, 2000), face, PlaceNamed(1, 5, "b"), ShowFrame(), End()})));
    ASSERT_TRUE(Root()->Init());
    MovieImpl::ViewportRecord vp;
    vp.BufferWidth = vp.Width = 550;
    vp.BufferHeight = vp.Height = 400;
    Movie->SetViewport(vp);
    auto* b = static_cast<Sprite*>(Stage()->GetDisplayList().GetAtDepth(1));
    ASSERT_NE(b, nullptr);
    ScriptSprite* peer = PeerOf(b)->AsSprite();
    ASSERT_NE(peer, nullptr);
    struct Case {
        bool ButtonMode;
        int HandCursor; // -1 never set
        uint32_t Cursor;
    } cases[] = {{false, -1, MovieImpl::Cursor_Arrow}, {false, 1, MovieImpl::Cursor_Arrow}, {true, -1, MovieImpl::Cursor_Hand},
                 {true, 1, MovieImpl::Cursor_Hand},    {true, 0, MovieImpl::Cursor_Arrow}};
    for (const Case& c : cases) {
        peer->SetSpriteFlag(ScriptSprite::Sprite_ButtonMode, c.ButtonMode);
        b->SetInputFlag(IOFlag_HandCursorSet, c.HandCursor >= 0);
        b->SetInputFlag(IOFlag_HandCursor, c.HandCursor == 1);
        // Off the sprite and back onto it, so the cursor is worked out afresh.
        for (float x : {300.0f, 10.0f}) {
            MovieImpl::Event e;
            e.Type = MovieImpl::Event_MouseMove;
            e.X = x;
            e.Y = 10;
            Movie->HandleEvent(e);
        }
        EXPECT_EQ(Movie->GetMouseState(0).CursorType, c.Cursor) << c.ButtonMode << " " << c.HandCursor;
    }
}

TEST_F(Peers, FocusMovesAreOfferedToTheObjectLosingItThenHeardOutAndIn)
{
    auto* a = static_cast<InteractiveObject*>(Child(Stage(), "a"));
    auto* b = static_cast<InteractiveObject*>(Child(Stage(), "b"));
    // Sprites' own script class, so each is the other's related object.
    auto sprite = [](InteractiveObject* o) {
        ScriptDisplayObject* peer = PeerOf(o);
        peer->SetClassName("flash.display.Sprite");
        peer->CreateAndConstruct(true);
        return dynamic_cast<instance::EventDispatcher*>(peer->GetScriptObject());
    };
    auto* sa = sprite(a);
    auto* sb = sprite(b);
    ASSERT_NE(sa, nullptr);
    ASSERT_NE(sb, nullptr);
    for (const char* type : {"focusIn", "focusOut", "keyFocusChange", "mouseFocusChange"}) {
        Listen(sa, type, RowP);
        Listen(sb, type, RowC);
    }
    using Seq = std::vector<std::string>;
    struct Move {
        InteractiveObject* To;
        MovieImpl::FocusMove How;
        Seq Heard;
    } moves[] = {
        {a, MovieImpl::Focus_ByScript, Seq{"p:focusIn"}}, // nothing had it: nobody is asked
        {b, MovieImpl::Focus_ByMouse, Seq{"p:mouseFocusChange", "p:focusOut", "c:focusIn"}},
        {a, MovieImpl::Focus_ByKey, Seq{"c:keyFocusChange", "c:focusOut", "p:focusIn"}},
        {b, MovieImpl::Focus_ByScript, Seq{"p:focusOut", "c:focusIn"}}, // a script's move is not offered
        {nullptr, MovieImpl::Focus_ByScript, Seq{"c:focusOut"}},
    };
    for (const Move& m : moves) {
        gHeard.clear();
        EXPECT_TRUE(Movie->SetFocus(m.To, 0, m.How));
        EXPECT_EQ(gHeard, m.Heard) << m.How;
        EXPECT_EQ(Movie->GetFocusedObject(0), m.To);
    }

    // A listener that prevents the change keeps the focus where it is; it sees the object the
    // focus was going to and the key that moved it.
    for (InteractiveObject* o : {a, b}) o->SetInputFlag(IOFlag_TabEnabled | IOFlag_TabEnabledSet);
    a->SetTabIndex(1);
    b->SetTabIndex(2);
    ASSERT_TRUE(Movie->SetFocus(b, 0));
    Listen(sb, "keyFocusChange", RowRefuse);
    Listen(sb, "mouseFocusChange", RowRefuse);
    struct Refused {
        bool ByTab;
        const char* Heard;
        uint32_t KeyCode;
        bool Shift;
    } refused[] = {{true, "r:keyFocusChange", 9, true}, {false, "r:mouseFocusChange", 0, false}};
    for (const Refused& r : refused) {
        gHeard.clear();
        gRefused = {};
        const bool moved = r.ByTab ? Movie->MoveFocusByTab(0, true) : Movie->SetFocus(a, 0, MovieImpl::Focus_ByMouse);
        EXPECT_FALSE(moved) << r.Heard;
        EXPECT_EQ(Movie->GetFocusedObject(0), b) << r.Heard;
        ASSERT_FALSE(gHeard.empty()) << r.Heard;
        EXPECT_EQ(gHeard.back(), r.Heard);
        EXPECT_EQ(gRefused.Related, static_cast<ScriptObject*>(sa)) << r.Heard;
        EXPECT_EQ(gRefused.KeyCode, r.KeyCode) << r.Heard;
        EXPECT_EQ(gRefused.Shift, r.Shift) << r.Heard;
    }
}

TEST_F(Peers, HitTestsCollectEveryShapeUnderThePointBehindVisibilityAndMasks)
{
    using namespace SwfTest;
    // "outer" (100 x 100 px) holds "inner" (50 x 50 px) above its own shape; "far" sits at 200,200.
    const Bytes inner = DefineSprite(3, 1, Concat({PlaceObject2(1, 1), ShowFrame(), End()}));
    const Bytes outer = DefineSprite(4, 1, Concat({PlaceObject2(1, 2), PlaceNamed(2, 3, "inner"), ShowFrame(), End()}));
    ASSERT_TRUE(Start(Concat({RectangleShape(1, 2, 1000, 1000), RectangleShape(2, 2, 2000, 2000), inner, outer,
                              PlaceNamed(1, 4, "outer"), PlaceNamed(2, 3, "far", 4000, 4000), ShowFrame(), End()})));
    ASSERT_TRUE(Root()->Init());
    auto* o = static_cast<DisplayObjContainer*>(Stage()->GetDisplayList().GetAtDepth(1));
    auto* far = static_cast<DisplayObjContainer*>(Stage()->GetDisplayList().GetAtDepth(2));
    ASSERT_NE(o, nullptr);
    ASSERT_NE(far, nullptr);
    auto* in = static_cast<DisplayObjContainer*>(o->GetDisplayList().GetAtDepth(2));
    ASSERT_NE(in, nullptr);
    DisplayObjectBase* innerShape = in->GetDisplayList().GetAtDepth(1);
    DisplayObjectBase* outerShape = o->GetDisplayList().GetAtDepth(1);
    DisplayObjectBase* farShape = far->GetDisplayList().GetAtDepth(1);
    using List = std::vector<DisplayObjectBase*>;
    enum Change { None, OuterHidden, FarMasksOuter };
    struct Case {
        Change Setup;
        float X, Y;
        List Found;
    } cases[] = {
        {None, 500, 500, List{innerShape, outerShape}}, // topmost first, every shape under it
        {None, 1500, 1500, List{outerShape}},
        {None, 4500, 4500, List{farShape}},
        {None, 3000, 3000, List{}},
        {OuterHidden, 500, 500, List{}},
        {FarMasksOuter, 500, 500, List{}},    // outside the mask
        {FarMasksOuter, 4500, 4500, List{}},  // a mask is never hit itself
    };
    for (const Case& c : cases) {
        o->SetVisible(c.Setup != OuterHidden);
        o->SetMask(c.Setup == FarMasksOuter ? far : nullptr);
        List found;
        EXPECT_EQ(PeerOf(Stage())->HitTestPoint(found, c.X, c.Y), !c.Found.empty()) << c.Setup << " " << c.X;
        EXPECT_EQ(found, c.Found) << c.Setup << " " << c.X;
    }
    o->SetMask(nullptr);
    o->SetVisible(true);
}

TEST_F(Peers, AFilterListPastThePassBudgetIsLoggedOncePerSet)
{
    Sprite* box = Child(Stage(), "box");
    PeerOf(box)->CreateAndConstruct(true);
    ScriptObject* script = Root()->GetScriptObject(box);
    ASSERT_NE(script, nullptr);
    ScriptClass* blurClass = VM->GetClassByName("flash.filters.BlurFilter", 24, nullptr);
    ASSERT_NE(blurClass, nullptr);
    // A blur costs two passes per quality step.
    struct Case {
        size_t Count;
        double Quality;
        const char* Line;
    } cases[] = {
        {8, 15, nullptr},
        {255, 15, "A filter list a script set in file movie1.swf costs more than 256 passes; its last 247 filters are not drawn"},
        {42, 3, nullptr},
        {43, 3, "A filter list a script set in file movie1.swf costs more than 256 passes; its last 1 filters are not drawn"},
    };
    for (const Case& c : cases) {
        ScriptValue list;
        list.PickObject(VM->MakeArray());
        ASSERT_TRUE(list.IsObjectKind());
        ScriptValue args[3];
        args[0].SetNumber(4);
        args[1].SetNumber(4);
        args[2].SetNumber(c.Quality);
        for (size_t i = 0; i < c.Count; ++i) {
            ScriptValue blur;
            blurClass->Construct(blur, 3, args, true);
            ASSERT_TRUE(static_cast<instance::Array*>(list.GetObject())->Set(i, blur));
        }
        Log->Messages.clear();
        ASSERT_TRUE(script->SetProperty(Name("filters"), list));
        EXPECT_FALSE(VM->IsExceptionPending());
        ASSERT_NE(box->GetFilters(), nullptr);
        EXPECT_EQ(box->GetFilters()->GetFilterCount(), c.Count);
        std::vector<std::string> lines;
        for (const auto& m : Log->Messages) lines.push_back(m.second);
        EXPECT_EQ(lines, c.Line ? std::vector<std::string>{c.Line} : std::vector<std::string>{}) << c.Count;
    }
}
