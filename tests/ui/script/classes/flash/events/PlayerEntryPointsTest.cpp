// The player's entry points and factories: records that become events (broadcasts at the target
// only, mouse events with their local point, modifiers and buttons, key events with their
// characters and locations), the refusal of frame broadcasts while an exception is pending, the
// focus and other factories, and a click bubbling from the object under the mouse to a listener.
#include "EventTestSupport.h"

#include "ui/player/EventId.h"
#include "ui/script/classes/flash/events/FocusEvent.h"
#include "ui/script/classes/flash/events/KeyboardEvent.h"
#include "ui/script/classes/flash/events/MouseEvent.h"
#include "ui/script/classes/flash/events/ProgressEvent.h"

using namespace EventTest;

namespace {

class EntryPointsTest : public EventsTest {
protected:
    static EventId Record(uint32_t code, uint8_t modifiers = 0)
    {
        EventId r;
        r.Code = code;
        r.Modifiers = modifiers;
        return r;
    }
    // The display object moved to a stage position in pixels.
    static void MoveTo(TestSprite* s, float x, float y)
    {
        Render::Matrix2x4 m;
        m.M[0][3] = x * 20;
        m.M[1][3] = y * 20;
        s->GetDisplayObject()->SetMatrix(m);
    }
    template <class T> T* Last() { return Log.Events.empty() ? nullptr : dynamic_cast<T*>(Log.Events.back()); }
};

} // namespace

TEST_F(EntryPointsTest, BroadcastRecordsReachOnlyTheTarget)
{
    struct Case {
        uint32_t Code;
        const char* Type;
    };
    const Case cases[] = {{2, "enterFrame"},
                          {0x1000011, "activate"},
                          {0x1000012, "deactivate"},
                          {0x1000013, "render"},
                          {0x1000014, "resize"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        std::vector<TestSprite*> chain = Chain(2);
        Add(chain[0], c.Type, Listener(1));
        Add(chain[1], c.Type, Listener(2), true);
        Add(chain[1], c.Type, Listener(3));
        Log.Calls.clear();
        EXPECT_TRUE(chain[1]->DispatchEventId(Record(c.Code), chain[1]->GetDisplayObject()));
        EXPECT_EQ(Log.Calls, (std::vector<int>{3}));
        auto* e = Last<instance::Event>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Type.ToCStr(), std::string(c.Type));
        EXPECT_EQ(e->Target.Get(), chain[1]);
        EXPECT_FALSE(e->HasFlag(instance::Event::Flag_Bubbles) || e->HasFlag(instance::Event::Flag_Cancelable));
    }
    std::vector<TestSprite*> chain = Chain(1);
    Log.Calls.clear();
    EXPECT_TRUE(chain[0]->DispatchEventId(Record(0x1000015), nullptr)) << "an internal code makes no event";
    EXPECT_TRUE(chain[0]->DispatchEventId(Record(12345), nullptr));
    EXPECT_TRUE(Log.Calls.empty());
}

TEST_F(EntryPointsTest, FrameBroadcastsAreRefusedWhileAnExceptionIsPending)
{
    std::vector<TestSprite*> chain = Chain(1);
    TestSprite* s = chain[0];
    EXPECT_TRUE(s->DispatchTypeAtTarget(Str("enterFrame"), s, false, nullptr)) << "no tables: nothing to do";
    Add(s, "enterFrame", Listener(1));
    Add(s, "exitFrame", Listener(2));
    VM->ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, *VM));
    EXPECT_TRUE(s->DispatchTypeAtTarget(Str("enterFrame"), s, false, s->GetDisplayObject()));
    EXPECT_TRUE(Log.Calls.empty());
    EXPECT_EQ(Host.LogLines, std::vector<std::string>{"212992:Can't dispatch 'enterFrame' - exception is not cleared"});
    EXPECT_TRUE(VM->IsExceptionPending()) << "the exception stays for its owner";
    VM->ClearExceptionPending();
    EXPECT_TRUE(s->DispatchTypeAtTarget(Str("exitFrame"), s, false, s->GetDisplayObject()));
    EXPECT_EQ(Log.Calls, (std::vector<int>{2}));
    // A throwing broadcast listener marks the display object.
    Log.Actions[2] = [&](ScriptValue&) { VM->ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, *VM)); };
    s->DispatchTypeAtTarget(Str("exitFrame"), s, false, s->GetDisplayObject());
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_TRUE(s->GetDisplayObject()->HasStateFlag(DOState_ScriptError));
}

TEST_F(EntryPointsTest, MouseRecordsBecomeMouseEvents)
{
    struct Case {
        uint32_t Code;
        const char* Type;
        bool Bubbles;
        uint32_t Buttons; // current 1, before the update 2
    };
    const Case cases[] = {
        {0x8, "mouseMove", true, 1},         {0x10, "mouseDown", true, 1},   {0x20, "mouseUp", true, 1},
        {0x2000, "rollOver", false, 2},      {0x4000, "rollOut", false, 2},  {0x100000A, "mouseOver", true, 2},
        {0x100000B, "mouseOut", true, 2},    {0x100000C, "click", true, 1},  {0x100000D, "doubleClick", true, 1},
        {0x100000E, "mouseWheel", true, 1},
    };
    std::vector<TestSprite*> chain = Chain(1);
    TestSprite* s = chain[0];
    MoveTo(s, 100, 50);
    Host.Mouse = {110 * 20, 60 * 20, 1, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        Add(s, c.Type, Listener(1));
        EventId r = Record(c.Code, EventId::Mod_Shift | EventId::Mod_Alt);
        r.WheelDelta = -3;
        EXPECT_TRUE(s->DispatchEventId(r, s->GetDisplayObject()));
        auto* e = Last<instance::MouseEvent>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Type.ToCStr(), std::string(c.Type));
        EXPECT_EQ(e->HasFlag(instance::Event::Flag_Bubbles), c.Bubbles);
        EXPECT_FALSE(e->HasFlag(instance::Event::Flag_Cancelable));
        EXPECT_EQ(e->Buttons, c.Buttons);
        EXPECT_EQ(Show(Get(e, "localX")), "10");
        EXPECT_EQ(Show(Get(e, "localY")), "10");
        EXPECT_EQ(Show(Get(e, "stageX")), "110");
        EXPECT_EQ(Show(Get(e, "stageY")), "60");
        EXPECT_EQ(Show(Get(e, "shiftKey")) + Show(Get(e, "altKey")) + Show(Get(e, "ctrlKey")), "truetruefalse");
        EXPECT_EQ(Show(Get(e, "delta")), "-3");
        Log.Events.clear();
    }
    // A mouse index without a state gives the local point of the stage origin.
    EventId other = Record(0x10);
    other.ControllerIndex = 3;
    s->DispatchEventId(other, s->GetDisplayObject());
    EXPECT_EQ(Show(Get(Last<instance::MouseEvent>(), "localX")), "-100");
}

TEST_F(EntryPointsTest, MouseOverAndOutCarryTheRelatedObject)
{
    std::vector<TestSprite*> chain = Chain(2);
    Add(chain[1], "mouseOver", Listener(1));
    Add(chain[1], "mouseOut", Listener(2));
    Host.Related = chain[0];
    chain[1]->DispatchEventId(Record(0x100000A), chain[1]->GetDisplayObject());
    EXPECT_EQ(Last<instance::MouseEvent>()->RelatedObject.Get(), chain[0]);
    Host.Related = chain[1];
    chain[1]->DispatchEventId(Record(0x100000B), chain[1]->GetDisplayObject());
    EXPECT_EQ(Last<instance::MouseEvent>()->RelatedObject.Get(), nullptr) << "the target itself is dropped";
}

TEST_F(EntryPointsTest, AClickBubblesFromTheObjectUnderTheMouse)
{
    std::vector<TestSprite*> chain = Chain(3);
    MoveTo(chain[2], 5, 5);
    Host.Mouse = {200, 300, 1, 0};
    Add(chain[0], "click", Listener(1));
    Add(chain[0], "click", Listener(2), true);
    Log.Actions[1] = [&](ScriptValue& e) { Call(static_cast<ScriptObject*>(e.GetObject()), "preventDefault"); };
    EXPECT_TRUE(chain[2]->DispatchEventId(Record(0x100000C), chain[2]->GetDisplayObject()))
        << "not cancelable: preventDefault does nothing";
    EXPECT_EQ(Log.Calls, (std::vector<int>{2, 1}));
    EXPECT_EQ(Log.Phases, (std::vector<uint32_t>{1, 3}));
    auto* e = Last<instance::MouseEvent>();
    EXPECT_EQ(e->Target.Get(), chain[2]);
    EXPECT_EQ(e->CurrentTarget.Get(), chain[0]);
    EXPECT_EQ(Show(Get(e, "localX")), "5");
    EXPECT_EQ(Show(Get(e, "localY")), "10");
}

TEST_F(EntryPointsTest, KeyRecordsBecomeKeyboardEvents)
{
    struct Case {
        uint32_t KeyCode;
        uint8_t Ascii;
        uint8_t Modifiers;
        const char* CharCode;
        const char* Location;
        const char* Ctrl;
    };
    const Case cases[] = {
        {65, 0, EventId::Mod_Shift, "65", "1", "false"},
        {65, 0, EventId::Mod_Shift | EventId::Mod_CapsLock, "97", "1", "false"},
        {65, 0, 0, "97", "0", "false"},
        {112, 0, 0, "0", "0", "false"},
        {65, 33, 0, "33", "0", "false"},
        {17, 0, EventId::Mod_Control | EventId::Mod_RightHand, "0", "2", "true"},
        {17, 0, EventId::Mod_Control, "0", "1", "true"},
        {20, 0, EventId::Mod_CapsLock, "0", "0", "false"},
    };
    std::vector<TestSprite*> chain = Chain(2);
    Add(chain[0], "keyDown", Listener(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.KeyCode);
        EventId r = Record(0x40, c.Modifiers);
        r.KeyCode = c.KeyCode;
        r.AsciiCode = c.Ascii;
        chain[1]->DispatchEventId(r, chain[1]->GetDisplayObject());
        auto* e = Last<instance::KeyboardEvent>();
        ASSERT_NE(e, nullptr) << "bubbled to the parent";
        EXPECT_TRUE(e->HasFlag(instance::Event::Flag_Bubbles));
        EXPECT_FALSE(e->HasFlag(instance::Event::Flag_Cancelable));
        EXPECT_EQ(Show(Get(e, "keyCode")), std::to_string(c.KeyCode));
        EXPECT_EQ(Show(Get(e, "charCode")), c.CharCode);
        EXPECT_EQ(Show(Get(e, "keyLocation")), c.Location);
        EXPECT_EQ(Show(Get(e, "ctrlKey")) + Show(Get(e, "controlKey")) + Show(Get(e, "commandKey")),
                  std::string(c.Ctrl) + c.Ctrl + c.Ctrl);
    }
    // Script-built: the key fields its arguments give; the setters and the clone.
    ScriptObject* k = New("flash.events.KeyboardEvent", {Text("keyDown"), Bool(true), Bool(false), Num(66), Num(65)});
    EXPECT_EQ(Show(Get(k, "charCode")) + Show(Get(k, "keyCode")), "6665");
    Set(k, "charCode", Num(321));
    EXPECT_EQ(Show(Get(k, "charCode")), "65");
    Set(k, "keyLocation", Num(3));
    Set(k, "altKey", Bool(true));
    ScriptValue clone = Call(k, "clone");
    EXPECT_EQ(Show(Get(static_cast<ScriptObject*>(clone.GetObject()), "keyLocation")), "3");
    EXPECT_EQ(Show(Get(static_cast<ScriptObject*>(clone.GetObject()), "altKey")), "true");
}

TEST_F(EntryPointsTest, MouseEventMembersAndTheirConstructor)
{
    std::vector<TestSprite*> chain = Chain(1);
    ScriptObject* m = New("flash.events.MouseEvent", {Text("click"), Bool(true), Bool(false), Num(1.5), Num(2.5),
                                                      Value(chain[0]), Bool(true), Bool(false), Bool(true), Bool(true),
                                                      Num(-7)});
    auto* e = static_cast<instance::MouseEvent*>(m);
    EXPECT_EQ(e->LocalX, 30);
    EXPECT_EQ(e->LocalY, 50);
    EXPECT_EQ(Show(Get(m, "localX")), "1.5");
    EXPECT_EQ(Get(m, "relatedObject").GetObject(), chain[0]);
    EXPECT_EQ(Show(Get(m, "commandKey")) + Show(Get(m, "shiftKey")) + Show(Get(m, "buttonDown")), "truetruetrue");
    EXPECT_EQ(Show(Get(m, "delta")), "-7");
    EXPECT_EQ(Show(Get(m, "stageX")), "0") << "no display-object target";
    e->Buttons = 6;
    Set(m, "buttonDown", Bool(true));
    EXPECT_EQ(e->Buttons, 7u);
    ScriptValue clone = Call(m, "clone");
    EXPECT_EQ(static_cast<instance::MouseEvent*>(clone.GetObject())->Buttons, 7u);
    EXPECT_EQ(static_cast<instance::MouseEvent*>(clone.GetObject())->RelatedObject.Get(), chain[0]);

    ScriptValue plain;
    plain.PickObject(VM->MakeObject());
    ScriptObject* lenient = New("flash.events.MouseEvent", {Text("click"), Bool(true), Bool(false), Num(0), Num(0), plain});
    EXPECT_EQ(Show(Get(lenient, "relatedObject")), "null") << "the constructor leaves null";
    Set(m, "relatedObject", plain);
    EXPECT_EQ(PendingNumber(), 1034) << "the setter refuses what is no interactive object";
    EXPECT_EQ(Get(m, "relatedObject").GetObject(), chain[0]);
    Set(m, "relatedObject", Null());
    EXPECT_EQ(Show(Get(m, "relatedObject")), "null");
}

TEST_F(EntryPointsTest, FactoriesMakeTheirEvents)
{
    std::vector<TestSprite*> chain = Chain(1);
    ScriptPtr<ScriptObject> made;
    ASSERT_TRUE(EventDispatcherClass::CreateFocusEvent(*VM, made, Str("keyFocusChange"), chain[0], 0, true, 9));
    auto* focus = dynamic_cast<instance::FocusEvent*>(made.Get());
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->HasFlag(instance::Event::Flag_Bubbles));
    EXPECT_FALSE(focus->HasFlag(instance::Event::Flag_Cancelable));
    EXPECT_EQ(focus->RelatedObject.Get(), chain[0]);
    EXPECT_EQ(Show(Get(focus, "shiftKey")) + Show(Get(focus, "keyCode")), "true9");

    ASSERT_TRUE(EventDispatcherClass::CreateIOErrorEvent(*VM, "missing.swf", made));
    EXPECT_EQ(Show(Call(made.Get(), "toString")), R"([IOErrorEvent type="ioError" bubbles=false text="missing.swf"])");
    ASSERT_TRUE(EventDispatcherClass::CreateProgressEvent(*VM, Str("progress"), made));
    static_cast<instance::ProgressEvent*>(made.Get())->BytesLoaded = 5;
    EXPECT_EQ(Show(Get(made.Get(), "bytesLoaded")), "5");
    ASSERT_TRUE(EventDispatcherClass::CreateEvent(*VM, Str("added"), true, false, made));
    EXPECT_EQ(Show(Call(made.Get(), "toString")), R"([Event type="added" bubbles=true cancelable=false eventPhase=2])");
    // The middleware's own classes: a gamepad record makes a GamePadAnalogEvent whatever the
    // extensions switch says, and a cursor change a cancelable MouseCursorEvent.
    EventId pad = Record(0x1000023);
    pad.KeyCode = 0xFF0A;
    pad.ControllerIndex = 2;
    pad.AnalogX = 0.5f;
    pad.AnalogY = -1;
    ASSERT_TRUE(EventDispatcherClass::CreateGamePadAnalogEvent(*VM, pad, Str("gamePadAnalogChange"), chain[0], made));
    EXPECT_EQ(Show(Call(made.Get(), "toString")),
              R"([GamePadAnalogEvent type="gamePadAnalogChange" bubbles=true cancelable=false eventPhase=2 )"
              R"(code=65290 controllerIdx=2 xvalue=0.5 yvalue=-1])");
    ASSERT_TRUE(EventDispatcherClass::CreateMouseCursorEvent(*VM, 3, Str("hand"), made));
    auto* cursor = dynamic_cast<instance::Event*>(made.Get());
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->HasFlag(instance::Event::Flag_Cancelable));
    EXPECT_FALSE(cursor->HasFlag(instance::Event::Flag_Bubbles));
    EXPECT_EQ(Show(Get(made.Get(), "cursor")) + Show(Get(made.Get(), "mouseIdx")), "hand3");
    Add(chain[0], "gamePadAnalogChange", Listener(1));
    EXPECT_TRUE(chain[0]->DispatchEventId(pad, chain[0]->GetDisplayObject()));
    EXPECT_EQ(Log.Calls, (std::vector<int>{1}));
    EXPECT_FALSE(VM->IsExceptionPending());
}

// The extensions switch picks the classes the player's factories make: the flash.events classes
// while it is off, the middleware's with the input's indexes while it is on.
TEST_F(EntryPointsTest, TheExtensionsSwitchPicksTheExtendedClasses)
{
    std::vector<TestSprite*> chain = Chain(1);
    EventId record = Record(0x10);
    record.ControllerIndex = 1;
    record.AsciiCode = 1;
    record.NestingIndex = 4;
    enum class Kind { Mouse, Keyboard, Focus };
    const auto make = [&](Kind kind, ScriptPtr<ScriptObject>& out) {
        switch (kind) {
        case Kind::Mouse: return EventDispatcherClass::CreateMouseEvent(*VM, out, record, Str("mouseDown"), chain[0]);
        case Kind::Keyboard: return EventDispatcherClass::CreateKeyboardEvent(*VM, out, record, Str("keyDown"), chain[0]);
        case Kind::Focus:
            return EventDispatcherClass::CreateFocusEvent(*VM, out, Str("focusIn"), nullptr, record.ControllerIndex, false, 0);
        }
        return false;
    };
    struct Case {
        const char* Plain;
        const char* Extended;
        const char* Indexes; // the extended class's index fields and what they hold
        Kind Factory;
    };
    const Case cases[] = {
        {"flash.events::MouseEvent", "vantorium.wqo::MouseEventEx", "mouseIdx=1 buttonIdx=1 nestingIdx=4", Kind::Mouse},
        {"flash.events::KeyboardEvent", "vantorium.wqo::KeyboardEventEx", "controllerIdx=1", Kind::Keyboard},
        {"flash.events::FocusEvent", "vantorium.wqo::FocusEventEx", "controllerIdx=1", Kind::Focus},
    };
    for (const Case& c : cases) {
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(c.Extended) + (on ? " on" : " off"));
            VM->SetExtendedEvents(on);
            ScriptPtr<ScriptObject> made;
            ASSERT_TRUE(make(c.Factory, made));
            ASString name(VM->GetStringManager());
            made->GetTraits()->GetQualifiedName(name, false);
            EXPECT_STREQ(name.ToCStr(), on ? c.Extended : c.Plain);
            if (!on) continue;
            std::string fields;
            for (const char* field : {"mouseIdx", "buttonIdx", "nestingIdx", "controllerIdx"}) {
                ScriptValue value = Get(made.Get(), field);
                if (VM->IsExceptionPending()) VM->ClearExceptionPending();
                else if (!value.IsUndefined()) fields += std::string(fields.empty() ? "" : " ") + field + "=" + Show(value);
            }
            EXPECT_EQ(fields, c.Indexes);
        }
    }
    VM->SetExtendedEvents(false);
    EXPECT_FALSE(VM->IsExceptionPending());
}
