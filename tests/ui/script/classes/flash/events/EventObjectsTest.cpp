// Event objects: every class's construction, string form and clone in one table of exact texts,
// the flag operations, formatToString's errors, the class constants, ProgressEvent's byte counts,
// NetStatusEvent's info and the text fields of the error family.
#include "EventTestSupport.h"

#include <cmath>

using namespace EventTest;

namespace {

class EventObjectsTest : public EventsTest {
protected:
    std::string ClassNameOf(ScriptObject* object)
    {
        ASString name(*Strings);
        object->GetTraits()->GetName(name);
        return name.ToCStr();
    }
};

} // namespace

TEST_F(EventObjectsTest, ConstructionStringFormAndCloneOfEveryClass)
{
    struct Case {
        const char* Class;
        std::vector<const char*> Args; // the first is the type; "true" and "false" are Booleans
        const char* Text;              // toString; "" for the classes whose toString answers ""
        const char* CloneClass;        // the class the native clone makes
    };
    const Case cases[] = {
        {"Event", {"change"}, R"([Event type="change" bubbles=false cancelable=false eventPhase=2])", "Event"},
        {"Event", {"a b", "true", "true"}, R"([Event type="a b" bubbles=true cancelable=true eventPhase=2])", "Event"},
        {"TextEvent", {"link", "false", "false", "given"},
         R"([TextEvent type="link" bubbles=false cancelable=false eventPhase=2 text="given"])", "TextEvent"},
        {"IOErrorEvent", {"ioError", "true", "false", "boom"}, R"([IOErrorEvent type="ioError" bubbles=true text="boom"])",
         "IOErrorEvent"},
        {"ErrorEvent", {"error", "false", "false", "lost"},
         R"([ErrorEvent type="error" bubbles=false cancelable=false eventPhase=2 text="lost"])", "ErrorEvent"},
        {"SecurityErrorEvent", {"securityError", "false", "false", "denied"},
         R"([SecurityErrorEvent type="securityError" bubbles=false cancelable=false eventPhase=2 text="denied"])",
         "SecurityErrorEvent"},
        {"AsyncErrorEvent", {"asyncError"},
         R"([AsyncErrorEvent type="asyncError" bubbles=false cancelable=false eventPhase=2 text="" error=null])",
         "AsyncErrorEvent"},
        {"DataEvent", {"data", "false", "true", "<x/>"},
         R"([DataEvent type="data" bubbles=false cancelable=true eventPhase=2 data="<x/>"])", "DataEvent"},
        {"IMEEvent", {"imeComposition", "false", "false", "kana"},
         R"([IMEEvent type="imeComposition" bubbles=false cancelable=false eventPhase=2 text="kana"])", "IMEEvent"},
        {"ProgressEvent", {"progress", "false", "false", "10", "20"},
         R"([ProgressEvent type="progress" bubbles=false cancelable=false eventPhase=2 bytesLoaded=10 bytesTotal=20])",
         "ProgressEvent"},
        {"TimerEvent", {"timer"}, R"([TimerEvent type="timer" bubbles=false cancelable=false eventPhase=2])",
         "TimerEvent"},
        {"NetStatusEvent", {"netStatus", "false", "false", "Code.X", "status"},
         R"([NetStatusEvent type="netStatus" bubbles=false cancelable=false info=[object Object] target=null])",
         "NetStatusEvent"},
        {"ActivityEvent", {"activity", "true", "false", "true"},
         R"([ActivityEvent type="activity" bubbles=true cancelable=false eventPhase=2 activating=true])", "ActivityEvent"},
        {"FullScreenEvent", {"fullScreen", "false", "false", "true"},
         R"([FullScreenEvent type="fullScreen" bubbles=false cancelable=false eventPhase=2 fullScreen=true])",
         "FullScreenEvent"},
        {"ContextMenuEvent", {"menuSelect", "true"},
         R"([ContextMenuEvent type="menuSelect" bubbles=true cancelable=false eventPhase=2 mouseTarget=null contextMenuOwner=null])",
         "ContextMenuEvent"},
        {"HTTPStatusEvent", {"httpStatus", "false", "false", "404"},
         R"([HTTPStatusEvent type="httpStatus" bubbles=false cancelable=false eventPhase=2 status=404 responseURL=null])",
         "HTTPStatusEvent"},
        {"StatusEvent", {"status", "false", "false", "Code.Y", "error"},
         R"([StatusEvent type="status" bubbles=false cancelable=false eventPhase=2 code="Code.Y" level="error"])",
         "StatusEvent"},
        {"SyncEvent", {"sync", "true"},
         R"([SyncEvent type="sync" bubbles=true cancelable=false eventPhase=2 changeList=null])", "SyncEvent"},
        {"MouseEvent", {"click"},
         R"([MouseEvent type="click" bubbles=true cancelable=false eventPhase=2 localX=0 localY=0 stageX=0 stageY=0 relatedObject=null ctrlKey=false altKey=false shiftKey=false delta=0])",
         "MouseEvent"},
        {"KeyboardEvent", {"keyDown", "true", "false", "65", "65"},
         R"([KeyboardEvent type="keyDown" bubbles=true cancelable=false eventPhase=2 charCode=65 keyCode=65 keyLocation=0 ctrlKey=false altKey=false shiftKey=false])",
         "KeyboardEvent"},
        {"FocusEvent", {"focusIn", "true"},
         R"([FocusEvent type="focusIn" bubbles=true cancelable=false eventPhase=2 relatedObject=null shiftKey=false keyCode=0])",
         "FocusEvent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Class);
        std::vector<ScriptValue> args;
        for (const char* a : c.Args) {
            const std::string s = a;
            args.push_back(s == "true" ? Bool(true) : s == "false" ? Bool(false) : Text(a));
        }
        const std::string className = std::string("flash.events.") + c.Class;
        auto* event = dynamic_cast<instance::Event*>(New(className.c_str(), args));
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->Phase, 2u);
        Host.Lines.clear();
        const std::string shown = Show(Call(event, "toString"));
        EXPECT_EQ(shown, c.Text ? c.Text : "undefined");
        ScriptPtr<ScriptObject> clone;
        event->Clone(clone);
        ASSERT_TRUE(clone);
        EXPECT_EQ(ClassNameOf(clone.Get()), c.CloneClass);
        EXPECT_EQ(Show(Get(clone.Get(), "type")), Show(Get(event, "type")));
        if (std::string(c.CloneClass) == c.Class && c.Text && *c.Text) {
            EXPECT_EQ(Show(Call(clone.Get(), "toString")), shown) << "a clone shows the same values";
        }
        // Without arguments every event class refuses to be made.
        EXPECT_EQ(New(className.c_str()), nullptr);
        EXPECT_EQ(PendingNumber(), 1063);
    }
}

// Members that movies call on every drag or timer tick answer what a script expects and write
// nothing to the output the movie's author reads.
TEST_F(EventObjectsTest, EverydayMembersAnswerWithoutANote)
{
    struct Case {
        const char* Class;
        const char* Member;
        bool Method;
        const char* Result;
    };
    const Case cases[] = {
        {"ErrorEvent", "errorID", false, "0"},
        {"TimerEvent", "updateAfterEvent", true, "undefined"},
        {"MouseEvent", "clickCount", false, "0"},
        {"MouseEvent", "updateAfterEvent", true, "undefined"},
        {"KeyboardEvent", "updateAfterEvent", true, "undefined"},
        {"TouchEvent", "updateAfterEvent", true, "undefined"},
        {"GestureEvent", "updateAfterEvent", true, "undefined"},
        {"FocusEvent", "direction", false, "none"},
        {"HTTPStatusEvent", "responseHeaders", false, "null"},
        {"SyncEvent", "changeList", false, "null"},
        {"IMEEvent", "toString", true, R"([IMEEvent type="x" bubbles=false cancelable=false eventPhase=2 text=""])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + "." + c.Member);
        ScriptObject* event = New((std::string("flash.events.") + c.Class).c_str(), {Text("x")});
        ASSERT_NE(event, nullptr);
        Host.Lines.clear();
        ScriptValue r = c.Method ? Call(event, c.Member) : Get(event, c.Member);
        EXPECT_FALSE(VM->IsExceptionPending());
        EXPECT_EQ(Show(r), c.Result);
        EXPECT_EQ(Host.Lines, std::vector<std::string>{});
    }
    // The direction a script gives is kept, carried by a clone and left out of the text.
    ScriptObject* focus = New("flash.events.FocusEvent", {Text("keyFocusChange")});
    Host.Lines.clear();
    Set(focus, "direction", Text("top"));
    EXPECT_EQ(Show(Get(focus, "direction")), "top");
    ScriptPtr<ScriptObject> copy;
    static_cast<instance::Event*>(focus)->Clone(copy);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Show(Get(copy.Get(), "direction")), "top");
    EXPECT_EQ(Show(Call(focus, "toString")),
              R"([FocusEvent type="keyFocusChange" bubbles=true cancelable=false eventPhase=2 relatedObject=null shiftKey=false keyCode=0])");
    EXPECT_EQ(Host.Lines, std::vector<std::string>{});
    // The seventh constructor argument is the direction.
    ScriptObject* made = New("flash.events.FocusEvent", {Text("keyFocusChange"), Bool(true), Bool(false), Null(), Bool(false),
                                                         Num(9), Text("bottom")});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Show(Get(made, "direction")), "bottom");
}

// changeList and responseHeaders hold an Array or null: the same list reads back, a clone holds
// it too, and any other value is refused without a change.
TEST_F(EventObjectsTest, ArrayFieldsKeepTheirListAndCloneIt)
{
    struct Case {
        const char* Class;
        const char* Member;
        const char* Text; // toString with the list [1,"a"]; null when the class does not show it
    };
    const Case cases[] = {
        {"SyncEvent", "changeList", R"([SyncEvent type="x" bubbles=false cancelable=false eventPhase=2 changeList=1,a])"},
        {"HTTPStatusEvent", "responseHeaders", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Class);
        ScriptObject* event = New((std::string("flash.events.") + c.Class).c_str(), {Text("x")});
        ScriptObject* list = New("Array", {Int(1), Text("a")});
        ASSERT_NE(event, nullptr);
        ASSERT_NE(list, nullptr);
        Host.Lines.clear();
        Set(event, c.Member, Value(list));
        EXPECT_FALSE(VM->IsExceptionPending());
        ScriptValue read = Get(event, c.Member);
        ASSERT_TRUE(read.IsObjectKind());
        EXPECT_EQ(read.GetObject(), list);
        if (c.Text) {
            EXPECT_EQ(Show(Call(event, "toString")), c.Text);
        }
        ScriptValue copy = Call(event, "clone");
        ASSERT_TRUE(copy.IsObjectKind() && copy.GetObject());
        auto* cloned = static_cast<ScriptObject*>(copy.GetObject());
        EXPECT_EQ(ClassNameOf(cloned), c.Class);
        EXPECT_EQ(Get(cloned, c.Member).GetObject(), list) << "the clone holds the same list";
        for (const ScriptValue& wrong : {Int(5), Text("a,b"), Value(New("Object"))}) {
            Set(event, c.Member, wrong);
            EXPECT_EQ(PendingNumber(), 1034);
            EXPECT_EQ(Get(event, c.Member).GetObject(), list) << "unchanged";
        }
        Set(event, c.Member, Null());
        EXPECT_EQ(Show(Get(event, c.Member)), "null");
        EXPECT_EQ(Host.Lines, std::vector<std::string>{});
    }
    // SyncEvent takes its list as the fourth constructor argument.
    ScriptObject* list = New("Array", {Int(7)});
    ScriptObject* sync = New("flash.events.SyncEvent", {Text("sync"), Bool(false), Bool(false), Value(list)});
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(Get(sync, "changeList").GetObject(), list);
    EXPECT_EQ(New("flash.events.SyncEvent", {Text("sync"), Bool(false), Bool(false), Int(3)}), nullptr);
    EXPECT_EQ(PendingNumber(), 1034);
}

TEST_F(EventObjectsTest, FlagsAndTheTypeGetter)
{
    instance::Event* plain = NewEvent("go");
    Call(plain, "preventDefault");
    EXPECT_EQ(Show(Call(plain, "isDefaultPrevented")), "false") << "not cancelable";
    Call(plain, "stopImmediatePropagation");
    EXPECT_TRUE(plain->HasFlag(instance::Event::Flag_StopImmediatePropagation));
    EXPECT_FALSE(plain->HasFlag(instance::Event::Flag_StopPropagation));
    instance::Event* cancelable = NewEvent("go", false, true);
    Call(cancelable, "preventDefault");
    Call(cancelable, "stopPropagation");
    EXPECT_EQ(Show(Call(cancelable, "isDefaultPrevented")), "true");
    cancelable->Phase = 3;
    cancelable->Target.SetPtr(plain);
    cancelable->CurrentTarget.SetPtr(plain);
    ScriptPtr<ScriptObject> clone;
    cancelable->Clone(clone);
    auto* copied = dynamic_cast<instance::Event*>(clone.Get());
    ASSERT_NE(copied, nullptr);
    // A clone starts afresh: only the constructor's values come across.
    EXPECT_TRUE(copied->HasFlag(instance::Event::Flag_Cancelable));
    EXPECT_FALSE(copied->HasFlag(instance::Event::Flag_StopPropagation));
    EXPECT_FALSE(copied->HasFlag(instance::Event::Flag_DefaultPrevented));
    EXPECT_EQ(copied->Phase, 2u);
    EXPECT_EQ(copied->Target.Get(), nullptr);
    EXPECT_EQ(copied->CurrentTarget.Get(), nullptr);
    EXPECT_EQ(Show(Get(New("flash.events.Event", {Null()}), "type")), "null") << "null becomes its text";
    EXPECT_EQ(Show(Get(plain, "target")), "null");
}

TEST_F(EventObjectsTest, FormatToStringChecksItsArguments)
{
    instance::Event* e = NewEvent("go");
    EXPECT_EQ(Show(Call(e, "formatToString", {Text("X")})), "[X]");
    EXPECT_EQ(Show(Call(e, "formatToString", {Text("X"), Text("type"), Text("bubbles")})), R"([X type="go" bubbles=false])");
    Call(e, "formatToString", {Text("X"), Text("nothing")});
    EXPECT_EQ(PendingNumber(), 1069);
    Call(e, "formatToString");
    EXPECT_EQ(PendingNumber(), 1063);
    // Each piece is cut to 1023 bytes.
    const std::string longName(3000, 'n');
    EXPECT_EQ(Show(Call(e, "formatToString", {Text(longName.c_str())})).size(), 1024u) << "[ and the name cut to 1023 bytes, then ]";
}

TEST_F(EventObjectsTest, ClassConstants)
{
    struct Case {
        const char* Class;
        const char* Name;
        const char* Value;
    };
    const Case cases[] = {
        {"Event", "ACTIVATE", "activate"},         {"Event", "USER_PRESENT", "userPresent"},
        {"Event", "FULLSCREEN", "fullScreen"},     {"EventPhase", "AT_TARGET", "2"},
        {"EventPhase", "CAPTURING_PHASE", "1"},    {"MouseEvent", "ROLL_OVER", "rollOver"},
        {"KeyboardEvent", "KEY_UP", "keyUp"},      {"FocusEvent", "MOUSE_FOCUS_CHANGE", "mouseFocusChange"},
        {"TextEvent", "TEXT_INPUT", "textInput"},  {"IOErrorEvent", "IO_ERROR", "ioError"},
        {"ProgressEvent", "SOCKET_DATA", "socketData"}, {"HTTPStatusEvent", "HTTP_RESPONSE_STATUS", "httpResponseStatus"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(Get(ClassOf((std::string("flash.events.") + c.Class).c_str()), c.Name)), c.Value)
            << c.Class << "." << c.Name;
    EXPECT_FALSE(Set(ClassOf("flash.events.Event"), "CHANGE", Text("x")));
    EXPECT_EQ(PendingNumber(), 1074) << "constants are read-only";
}

TEST_F(EventObjectsTest, ProgressCountsConvertWithRangeTests)
{
    struct Case {
        double Set;
        double Read;
    };
    const double two63 = 9223372036854775808.0, two64 = 18446744073709551616.0;
    const Case cases[] = {
        {1.9, 1},        {-1, two64},      {NAN, two63},         {two64, two63},     {1e300, two63},
        {-two63, two63}, {-1e300, two63},  {two63, two63},       {two63 + 4096, two63 + 4096},
        {-2.5, two64 - 2}, {0, 0},         {4294967296.0, 4294967296.0},
    };
    ScriptObject* e = New("flash.events.ProgressEvent", {Text("progress")});
    for (const Case& c : cases) {
        Set(e, "bytesLoaded", Num(c.Set));
        Set(e, "bytesTotal", Num(c.Set));
        EXPECT_EQ(Get(e, "bytesLoaded").GetNumber(), c.Read) << c.Set;
        EXPECT_EQ(Get(e, "bytesTotal").GetNumber(), c.Read) << c.Set;
    }
    Set(e, "bytesLoaded", Num(7));
    ScriptPtr<ScriptObject> clone;
    static_cast<instance::Event*>(e)->Clone(clone);
    EXPECT_EQ(Get(clone.Get(), "bytesLoaded").GetNumber(), 7);
}

TEST_F(EventObjectsTest, NetStatusInfoIsMadeOnEveryRead)
{
    ScriptObject* e = New("flash.events.NetStatusEvent", {Text("netStatus"), Bool(false), Bool(false), Text("C"), Text("L")});
    ScriptValue first = Get(e, "info"), second = Get(e, "info");
    EXPECT_NE(first.GetObject(), second.GetObject());
    auto* info = static_cast<ScriptObject*>(first.GetObject());
    EXPECT_EQ(Show(Get(info, "code")), "C");
    EXPECT_EQ(Show(Get(info, "level")), "L");
    Set(info, "code", Text("changed"));
    EXPECT_EQ(Show(Get(static_cast<ScriptObject*>(Get(e, "info").GetObject()), "code")), "C");

    ScriptValue onlyCode;
    onlyCode.PickObject(VM->MakeObject());
    Set(static_cast<ScriptObject*>(onlyCode.GetObject()), "code", Text("New"));
    EXPECT_TRUE(Set(e, "info", onlyCode));
    ScriptValue now = Get(e, "info");
    EXPECT_EQ(Show(Get(static_cast<ScriptObject*>(now.GetObject()), "code")), "New");
    EXPECT_EQ(Show(Get(static_cast<ScriptObject*>(now.GetObject()), "level")), "L");
    for (ScriptValue other : {Null(), ScriptValue(), Num(4), Text("text")}) {
        EXPECT_TRUE(Set(e, "info", other));
        EXPECT_EQ(Show(Get(static_cast<ScriptObject*>(Get(e, "info").GetObject()), "code")), "New")
            << "a value that is no object changes nothing";
    }
}

TEST_F(EventObjectsTest, TextFieldsOfTheTextFamily)
{
    ScriptObject* text = New("flash.events.TextEvent", {Text("textInput")});
    EXPECT_EQ(Show(Get(text, "text")), "");
    Set(text, "text", Text("typed"));
    EXPECT_EQ(Show(Get(text, "text")), "typed");
    Set(text, "text", Null());
    EXPECT_EQ(Get(text, "text").GetKind(), ScriptValue::Kind_Object) << "null stays null";
    static_cast<instance::TextEvent*>(text)->SetText(u"wide \u00e9", 6);
    EXPECT_EQ(Show(Get(text, "text")), "wide \xc3\xa9");

    ScriptObject* io = New("flash.events.IOErrorEvent", {Text("ioError"), Bool(false), Bool(false), Text("lost")});
    ScriptPtr<ScriptObject> clone;
    static_cast<instance::Event*>(io)->Clone(clone);
    EXPECT_EQ(Show(Get(clone.Get(), "text")), "lost");

    // Dispatched twice, an ErrorEvent travels the second time as an ErrorEvent with its text.
    instance::EventDispatcher* d = Dispatcher();
    Add(d, "error", Listener(1));
    ScriptObject* error = New("flash.events.ErrorEvent", {Text("error")});
    Set(error, "text", Text("why"));
    Call(d, "dispatchEvent", {Value(error)});
    Call(d, "dispatchEvent", {Value(error)});
    ASSERT_EQ(Log.Events.size(), 2u);
    EXPECT_EQ(ClassNameOf(Log.Events[1]), "ErrorEvent");
    EXPECT_EQ(static_cast<instance::TextEvent*>(Log.Events[1])->Text.ToCStr(), std::string("why"));
}
