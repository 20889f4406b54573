// Touch, gesture, stage orientation and application lifecycle events: their string forms and
// clones, the phase names, the local values derived once through the target's inverse matrix,
// constructed transform offsets read back, and the orientation and status values as given.
#include "EventTestSupport.h"

#include "ui/script/classes/flash/events/PressAndTapGestureEvent.h"
#include "ui/script/classes/flash/events/TouchEvent.h"
#include "ui/script/classes/flash/events/TransformGestureEvent.h"

using namespace EventTest;

namespace {

class InputEventsTest : public EventsTest {
protected:
    ScriptObject* Make(const char* className, std::vector<ScriptValue> args)
    {
        return New((std::string("flash.events.") + className).c_str(), std::move(args));
    }
    std::string ClassNameOf(ScriptObject* object)
    {
        ASString name(*Strings);
        object->GetTraits()->GetName(name);
        return name.ToCStr();
    }
};

} // namespace

TEST_F(InputEventsTest, StringFormsAndClonesKeepTheirClass)
{
    struct Case {
        const char* Class;
        std::vector<ScriptValue> Args;
        const char* Text;
    };
    const ScriptValue f = Bool(false);
    const Case cases[] = {
        {"GestureEvent", {Text("g")},
         R"([GestureEvent type="g" bubbles=false cancelable=false phase="all" localX=0 localY=0 stageX=0 stageY=0 ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false])"},
        {"GestureEvent", {Text("g"), f, f, Text("update"), Num(1), Num(2), Bool(true), f, Bool(true)},
         R"([GestureEvent type="g" bubbles=false cancelable=false phase="update" localX=1 localY=2 stageX=0 stageY=0 ctrlKey=true altKey=false shiftKey=true commandKey=false controlKey=false])"},
        {"TouchEvent", {Text("t")},
         R"([TouchEvent type="t" bubbles=false cancelable=false eventPhase=2 touchPointID=0 isPrimaryTouchPoint=false localX=0 localY=0 stageX=0 stageY=0 sizeX=0 sizeY=0 relatedObject=null ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false])"},
        {"TouchEvent", {Text("t"), f, f, Int(7), Bool(true), Num(5), Num(6), Num(2), Num(3), Num(0.5)},
         R"([TouchEvent type="t" bubbles=false cancelable=false eventPhase=2 touchPointID=7 isPrimaryTouchPoint=true localX=5 localY=6 stageX=0 stageY=0 sizeX=2 sizeY=3 relatedObject=null ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false])"},
        {"TransformGestureEvent", {Text("z"), f, f, Text("begin"), Num(1), Num(2), Num(3), Num(4), Num(45)},
         R"([TransformGestureEvent type="z" bubbles=false cancelable=false phase="begin" localX=1 localY=2 stageX=0 stageY=0 scaleX=3 scaleY=4 rotation=45 offsetX=0 offsetY=0 ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false])"},
        {"PressAndTapGestureEvent", {Text("p"), f, f, Text("end"), Num(1), Num(2), Num(3), Num(4)},
         R"([PressAndTapGestureEvent type="p" bubbles=false cancelable=false phase="end" localX=1 localY=2 tapLocalX=3 tapLocalY=4 ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false])"},
        {"StageOrientationEvent", {Text("orientationChange"), f, f, Text("default"), Text("rotatedLeft")},
         R"([StageOrientationEvent type="orientationChange" bubbles=false cancelable=false beforeOrientation="default" afterOrientation="rotatedLeft"])"},
        {"AppLifecycleEvent", {Text("onPause"), f, f, Text("paused")},
         R"([AppLifecycleEvent type="onPause" bubbles=false cancelable=false status="paused"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Class);
        ScriptObject* e = Make(c.Class, c.Args);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(Show(Call(e, "toString")), c.Text);
        ScriptValue clone = Call(e, "clone");
        ASSERT_TRUE(clone.IsObjectKind() && clone.GetObject());
        auto* copy = static_cast<ScriptObject*>(clone.GetObject());
        EXPECT_EQ(ClassNameOf(copy), c.Class);
        EXPECT_EQ(Show(Call(copy, "toString")), c.Text);
    }
}

TEST_F(InputEventsTest, GesturePhaseNamesCompareExactly)
{
    ScriptObject* g = Make("GestureEvent", {Text("g")});
    const std::pair<ScriptValue, const char*> cases[] = {
        {Text("begin"), "begin"}, {Text("BEGIN"), "null"}, {Text("begin "), "null"},
        {Text("end"), "end"},     {Null(), "null"},        {Text("all"), "all"},
        {Num(3), "null"},
    };
    for (const auto& [value, shown] : cases) {
        Set(g, "phase", value);
        EXPECT_EQ(Show(Get(g, "phase")), shown) << Show(value);
    }
    EXPECT_EQ(Show(Get(ClassOf("flash.events.GesturePhase"), "UPDATE")), "update");
    EXPECT_EQ(Show(Get(ClassOf("flash.events.StageOrientation"), "UPSIDE_DOWN")), "upsideDown");
}

TEST_F(InputEventsTest, LocalValuesAreDerivedOnceFromTheTarget)
{
    std::vector<TestSprite*> chain = Chain(1);
    Render::Matrix2x4 m;
    m.M[0][0] = 2;
    m.M[1][1] = 2;
    m.M[0][3] = 2000;
    m.M[1][3] = 1000;
    chain[0]->GetDisplayObject()->SetMatrix(m);

    auto* touch = static_cast<instance::TouchEvent*>(Make("TouchEvent", {Text("t")}));
    touch->StageX = 2400; // 120 pixels
    touch->SizeX = 200;
    touch->Target.SetPtr(chain[0]);
    EXPECT_EQ(Show(Get(touch, "localX")), "10") << "(120 - 100) / 2";
    EXPECT_EQ(Show(Get(touch, "localY")), "-25");
    EXPECT_EQ(Show(Get(touch, "sizeX")), "5") << "a size has no translation";
    EXPECT_EQ(Show(Get(touch, "pressure")), "1");
    m.M[0][3] = 0;
    chain[0]->GetDisplayObject()->SetMatrix(m);
    EXPECT_EQ(Show(Get(touch, "localX")), "10") << "kept once derived";
    Set(touch, "isRelatedObjectInaccessible", Bool(true));
    EXPECT_EQ(Show(Get(touch, "isRelatedObjectInaccessible")), "false");

    ScriptObject* untargeted = Make("TouchEvent", {Text("t")});
    static_cast<instance::TouchEvent*>(untargeted)->SizeX = 300;
    EXPECT_EQ(Show(Get(untargeted, "sizeX")), "0") << "no display-object target: all 0";
    EXPECT_EQ(Show(Get(Make("TouchEvent", {Text("t"), Bool(false), Bool(false), Int(0), Bool(false), Num(5)}), "localX")),
              "5");

    auto* gesture = static_cast<instance::TransformGestureEvent*>(Make("TransformGestureEvent", {Text("z")}));
    EXPECT_EQ(Show(Get(gesture, "scaleX")) + Show(Get(gesture, "scaleY")), "11");
    gesture->StageOffsetX = 400;
    gesture->Target.SetPtr(chain[0]);
    EXPECT_EQ(Show(Get(gesture, "offsetX")), "10") << "the offset through the matrix's scale alone";
    EXPECT_EQ(Show(Get(Make("PressAndTapGestureEvent", {Text("p")}), "tapStageX")), "0");
}

TEST_F(InputEventsTest, ConstructedTransformOffsetsReadBack)
{
    const ScriptValue f = Bool(false);
    ScriptObject* z = Make("TransformGestureEvent", {Text("z"), f, f, Text("all"), Num(0), Num(0), Num(2), Num(3),
                                                     Num(90), Num(10), Num(-20), Bool(true)});
    EXPECT_EQ(Show(Get(z, "offsetX")) + "," + Show(Get(z, "offsetY")), "10,-20");
    EXPECT_EQ(Show(Get(z, "ctrlKey")), "true") << "argument 12 is the first modifier";
    ScriptObject* nine = Make("TransformGestureEvent", {Text("z"), f, f, Text("all"), Num(0), Num(0), Bool(true),
                                                        Bool(true), Bool(true)});
    EXPECT_EQ(Show(Get(nine, "ctrlKey")) + Show(Get(nine, "altKey")) + Show(Get(nine, "scaleX")), "falsefalse1");
    // A clone keeps the stage offsets and derives its local ones afresh (no target here: 0).
    const ScriptValue cloned = Call(z, "clone");
    auto* clone = static_cast<instance::TransformGestureEvent*>(cloned.GetObject());
    EXPECT_EQ(clone->StageOffsetX, 200);
    EXPECT_EQ(Show(Get(clone, "rotation")), "90");
    EXPECT_EQ(Show(Get(clone, "offsetX")), "0");
}

TEST_F(InputEventsTest, OrientationAndStatusKeepWhatWasGiven)
{
    const ScriptValue f = Bool(false);
    struct Case {
        std::vector<ScriptValue> Args;
        const char* Before;
        const char* After;
    };
    const Case cases[] = {
        {{Text("o"), f, f, Null(), Num(90)}, "null", "90"},
        {{Text("o"), f, f, Text("default"), Null()}, "default", "null"},
        {{Text("o"), f, f}, "null", "null"},
    };
    for (const Case& c : cases) {
        ScriptObject* e = Make("StageOrientationEvent", c.Args);
        EXPECT_EQ(Show(Get(e, "beforeOrientation")), c.Before);
        EXPECT_EQ(Show(Get(e, "afterOrientation")), c.After);
        const ScriptValue clone = Call(e, "clone");
        EXPECT_EQ(Show(Get(static_cast<ScriptObject*>(clone.GetObject()), "afterOrientation")), c.After);
    }
    ScriptObject* paused = Make("AppLifecycleEvent", {Text("onPause"), f, f, Num(3)});
    EXPECT_EQ(Get(paused, "status").GetKind(), ScriptValue::Kind_String);
    EXPECT_EQ(Show(Get(paused, "status")), "3");
    const ScriptValue pausedClone = Call(paused, "clone");
    EXPECT_EQ(Show(Get(static_cast<ScriptObject*>(pausedClone.GetObject()), "status")), "3");
    EXPECT_EQ(Show(Get(Make("AppLifecycleEvent", {Text("onResume")}), "status")), "null");
}
