// The host interfaces the script classes reach: the multitouch interface behind Multitouch, the
// user-event handler behind Mouse.hide and show, and the external-interface handler behind
// ExternalInterface.call with argument blocks on either side of the fixed block's size.
#include "tests/ui/script/MovieRootTestSupport.h"

#include "ui/player/ExternalInterface.h"
#include "ui/player/MultitouchInterface.h"
#include "ui/player/UserEventHandler.h"
#include "ui/script/ExternalValue.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/external/ExternalInterface.h"

#include <cstring>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

class HostInterfaces : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        ASSERT_TRUE(Start(SwfTest::Concat({SwfTest::ShowFrame(), SwfTest::End()})));
        ASSERT_TRUE(Root()->Init());
    }
    ScriptVM& VM() const { return *Root()->GetVM(); }
    ScriptValue Text(const char* text) const
    {
        ASString s(VM().GetStringManager());
        s = text;
        return ScriptValue(s);
    }
    // A class member by name: a getter's value, or a method's result when called with args.
    ScriptValue Member(const char* className, const char* name, const std::vector<ScriptValue>& args = {},
                       bool call = false)
    {
        ScriptClass* c = VM().GetClassByName(className, std::strlen(className), VM().GetSystemDomain());
        EXPECT_NE(c, nullptr) << className;
        ScriptValue value;
        if (!c) return value;
        EXPECT_TRUE(c->GetProperty(Multiname(VM().GetPublicNamespace(), Text(name)), value)) << name;
        if (!call) return value;
        ScriptValue receiver, result;
        receiver.AssignClass(c);
        VM().Execute(value, receiver, result, unsigned(args.size()), args.empty() ? nullptr : args.data());
        EXPECT_FALSE(VM().IsExceptionPending()) << name;
        return result;
    }
    void SetMember(const char* className, const char* name, const ScriptValue& value)
    {
        ScriptClass* c = VM().GetClassByName(className, std::strlen(className), VM().GetSystemDomain());
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->SetProperty(Multiname(VM().GetPublicNamespace(), Text(name)), value)) << name;
    }
    std::string Show(const ScriptValue& v) { return VM().ValueToString(v).ToCStr(); }
};

class Touch : public MultitouchInterface {
public:
    uint32_t GetMaxTouchPoints() const override { return 5; }
    uint32_t GetSupportedGestures() const override { return 0xF; }
    // Takes touch points and the mixed mode only.
    bool SetInputMode(uint32_t mode) override { return mode == 1 || mode == 3; }
};

class ShowHide : public UserEventHandler {
public:
    void HandleEvent(MovieImpl*, const Event& e) override { Codes.push_back(e.Code); }
    std::vector<uint32_t> Codes;
};

// Keeps the records of each call as text.
class Recorder : public ExternalInterface {
public:
    void Callback(MovieImpl*, const char* name, const ExternalValue* args, unsigned count) override
    {
        std::string line = name ? name : "(null)";
        for (unsigned i = 0; i < count; ++i) line += " " + std::to_string(args[i].GetCode()) + ":" + std::to_string(args[i].GetInt());
        Calls.push_back(line);
    }
    std::vector<std::string> Calls;
};

// The stage's cursor listener: notes "type cursor mouseIdx" and prevents the default when asked.
std::vector<std::string> gCursorEvents;
bool gPreventCursor = false;

void CursorListener(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned argc,
                    const ScriptValue* argv)
{
    instance::Event* e = argc ? EventOfValue(argv[0]) : nullptr;
    if (!e) return;
    std::string line = e->Type.ToCStr();
    for (const char* field : {"cursor", "mouseIdx"}) {
        ASString name(vm.GetStringManager());
        name = field;
        ScriptValue value;
        e->GetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), value);
        line += std::string(" ") + vm.ValueToString(value).ToCStr();
    }
    gCursorEvents.push_back(line);
    if (gPreventCursor) e->SetFlag(instance::Event::Flag_DefaultPrevented, true);
}
const MethodThunkEntry CursorListenerRow{CursorListener, nullptr, "cursorListener", nullptr,
                                         MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)};

class CursorHost : public UserEventHandler {
public:
    void HandleEvent(MovieImpl*, const Event& e) override
    {
        if (e.Code == Event_MouseCursorChange) Types.push_back(int32_t(e.CursorType));
    }
    std::vector<int32_t> Types;
};

} // namespace

// With extensions on, a cursor change goes to the stage's listeners first; one that prevents the
// default keeps the host from hearing of it. The mouse keeps the new cursor in every case.
TEST_F(HostInterfaces, CursorChangesReachTheStageListenersFirst)
{
    ScriptClass* dispatcherClass = VM().GetClassByName("flash.events.EventDispatcher", 28, VM().GetSystemDomain());
    ASSERT_NE(dispatcherClass, nullptr);
    ScriptPtr<ScriptObject> stageObject;
    ASSERT_TRUE(VM().ConstructInstance(stageObject, dispatcherClass, 0, nullptr));
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(Movie->GetStage());
    ASSERT_NE(peer, nullptr);
    peer->SetScriptObject(stageObject.Get());
    auto* dispatcher = static_cast<instance::EventDispatcher*>(stageObject.Get());
    ASString type(VM().GetStringManager());
    type = "mouseCursorChange";
    dispatcher->AddEventListener(type, MovieRootTest::Native(CursorListenerRow), false, 0, false);
    auto host = Ptr<CursorHost>::Adopt(new CursorHost());
    Movie->GetStateBag().SetState(StateBag::State_UserEventHandler, host.Get());

    const struct {
        bool Extensions, Prevent;
        size_t Heard, HostTold;
    } cases[] = {{false, false, 0, 1}, {true, false, 1, 1}, {true, true, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Extensions) + std::to_string(c.Prevent));
        gCursorEvents.clear();
        host->Types.clear();
        gPreventCursor = c.Prevent;
        VM().SetExtendedEvents(c.Extensions);
        Movie->SetMouseCursorKind(1, 0);
        Root()->SetMouseCursorByName("hand", 1);
        ASSERT_EQ(gCursorEvents.size(), c.Heard);
        if (c.Heard) EXPECT_EQ(gCursorEvents[0], "mouseCursorChange hand 1");
        EXPECT_EQ(host->Types.size(), c.HostTold);
        EXPECT_EQ(int32_t(Movie->GetMouseState(1).CursorType), 1);
    }
    VM().SetExtendedEvents(false);
    gPreventCursor = false;
    Movie->GetStateBag().SetState(StateBag::State_UserEventHandler, nullptr);
    peer->SetScriptObject(nullptr);
}

TEST_F(HostInterfaces, MultitouchAsksTheHostInterface)
{
    const char* cls = "flash.ui.Multitouch";
    EXPECT_EQ(Show(Member(cls, "maxTouchPoints")), "0");
    EXPECT_EQ(Show(Member(cls, "supportedGestures")), "");
    SetMember(cls, "inputMode", Text("mixed"));
    EXPECT_EQ(Show(Member(cls, "inputMode")), "none") << "without an interface nothing is kept";

    auto touch = Ptr<Touch>::Adopt(new Touch());
    Movie->GetStateBag().SetState(StateBag::State_MultitouchInterface, touch.Get());
    EXPECT_EQ(Show(Member(cls, "maxTouchPoints")), "5");
    EXPECT_EQ(Show(Member(cls, "supportsTouchEvents")), "true");
    EXPECT_EQ(Show(Member(cls, "supportsGestureEvents")), "true");
    EXPECT_EQ(Show(Member(cls, "supportedGestures")), "pan,rotate,swipe,zoom");
    const struct {
        const char* Set;
        const char* Reads;
    } modes[] = {{"mixed", "mixed"}, {"gesture", "mixed"}, {"touchPoint", "touchPoint"}, {"TOUCHPOINT", "touchPoint"}};
    for (const auto& m : modes) {
        SetMember(cls, "inputMode", Text(m.Set));
        EXPECT_EQ(Show(Member(cls, "inputMode")), m.Reads) << m.Set;
    }
    Movie->GetStateBag().SetState(StateBag::State_MultitouchInterface, nullptr);
}

TEST_F(HostInterfaces, MouseHideAndShowGoToTheUserEventHandler)
{
    auto handler = Ptr<ShowHide>::Adopt(new ShowHide());
    Movie->GetStateBag().SetState(StateBag::State_UserEventHandler, handler.Get());
    Member("flash.ui.Mouse", "hide", {}, true);
    Member("flash.ui.Mouse", "show", {}, true);
    EXPECT_EQ(handler->Codes, (std::vector<uint32_t>{22, 21}));
    Movie->GetStateBag().SetState(StateBag::State_UserEventHandler, nullptr);
    Member("flash.ui.Mouse", "hide", {}, true);
    EXPECT_EQ(handler->Codes.size(), 2u);
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Warning), 1u);
}

TEST_F(HostInterfaces, CallsPassEveryRecordOnBothSidesOfTheFixedBlock)
{
    auto recorder = Ptr<Recorder>::Adopt(new Recorder());
    Movie->GetStateBag().SetState(StateBag::State_ExternalInterface, recorder.Get());
    const unsigned fixed = ExternalInterfaceClass::FixedRecords;
    for (unsigned count : {0u, fixed, fixed + 1, 200u}) {
        std::vector<ScriptValue> args{Text("f")};
        std::string want = "f";
        for (unsigned i = 0; i < count; ++i) {
            ScriptValue v;
            v.SetInt32(int32_t(i) - 3);
            args.push_back(v);
            want += " 3:" + std::to_string(int32_t(i) - 3);
        }
        Member("flash.external.ExternalInterface", "call", args, true);
        ASSERT_FALSE(recorder->Calls.empty());
        EXPECT_EQ(recorder->Calls.back(), want) << count;
    }
    Member("flash.external.ExternalInterface", "call", {Text("")}, true);
    EXPECT_EQ(recorder->Calls.back(), "(null)");
    Movie->GetStateBag().SetState(StateBag::State_ExternalInterface, nullptr);
}

// Stage queries: points in pixels go through the root's world matrix to the player's hit test;
// what is found answers with its script object, nothing with null, as does a mouse the movie does
// not keep.
TEST_F(HostInterfaces, TopMostEntitiesAreFoundUnderPointsAndMice)
{
    // A 100 x 50 pixel rectangle placed 100 pixels from the left.
    ASSERT_TRUE(Start(SwfTest::Concat({SwfTest::RectangleShape(1, 2, 2000, 1000), SwfTest::PlaceObject2(1, 1, 2000, 0),
                                       SwfTest::ShowFrame(), SwfTest::End()})));
    ASSERT_TRUE(Root()->Init());
    ScriptClass* dispatcherClass = VM().GetClassByName("flash.events.EventDispatcher", 28, VM().GetSystemDomain());
    ASSERT_NE(dispatcherClass, nullptr);
    ScriptPtr<ScriptObject> rootObject;
    ASSERT_TRUE(VM().ConstructInstance(rootObject, dispatcherClass, 0, nullptr));
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(Movie->GetLevelMovie(0));
    ASSERT_NE(peer, nullptr);
    peer->SetScriptObject(rootObject.Get());
    const char* cls = "vantorium.wqo.Extensions";
    const struct {
        double X, Y;
        bool Found;
    } points[] = {{150, 25, true}, {50, 25, false}, {150, 60, false}, {101, 1, true}};
    for (const auto& p : points) {
        ScriptValue x, y;
        x.SetNumber(p.X);
        y.SetNumber(p.Y);
        const ScriptValue found = Member(cls, "getTopMostEntity", {x, y}, true);
        if (p.Found) EXPECT_EQ(found.GetObject(), rootObject.Get()) << p.X << "," << p.Y;
        else EXPECT_TRUE(found.IsNull()) << p.X << "," << p.Y;
    }
    ScriptValue all, mouse;
    all.SetBool(false);
    mouse.SetUInt32(Movie->GetMouseCursorCount());
    EXPECT_TRUE(Member(cls, "getMouseTopMostEntity", {all, mouse}, true).IsNull());
    peer->SetScriptObject(nullptr);
}
