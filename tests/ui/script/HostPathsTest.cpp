#include "MovieRootTestSupport.h"
#include "tests/ui/player/MovieTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"

#include <cmath>
#include <deque>
#include <string>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using MovieRootTest::Native;
using SwfTest::Concat;

namespace {

// A display object's script object: a dispatcher of a display type that knows its player object.
class PathObject : public instance::EventDispatcher {
public:
    using EventDispatcher::EventDispatcher;
    DisplayObjectBase* GetDisplayObject() const override { return Display; }
    DisplayObjectBase* Display = nullptr;
};

// Notes the kinds and texts of the arguments of each call.
std::vector<std::string> CallLog;
void Record(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
            const ScriptValue* argv)
{
    std::string line;
    for (unsigned i = 0; i < argc; ++i) {
        ASString text(vm.GetStringManager());
        argv[i].ToString(text);
        line += (i ? "," : "") + std::to_string(int(argv[i].GetKind())) + ":" + text.ToCStr();
    }
    CallLog.push_back(line);
    result.SetInt32(int32_t(argc));
}
const MethodThunkEntry RecordRow{Record, nullptr, "record", nullptr,
                                 MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)};

} // namespace

// Root timeline with a shape "Label" and a timeline "SettingsPanel" holding a shape "ShadowsCb";
// each gets a script object of its display type, as the display classes would make them.
class HostPaths : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        using namespace SwfTest;
        ASSERT_TRUE(Start(Concat({RectangleShape(1, 2, 100, 100), DefineSprite(2, 1, Concat({PlaceNamed(1, 1, "ShadowsCb"), ShowFrame(), End()})),
                                  PlaceNamed(1, 1, "Label"), PlaceNamed(2, 2, "SettingsPanel"), ShowFrame(), End()})));
        ASSERT_TRUE(Root()->Init());
        VM = Root()->GetVM();
        RootObject = Link(Stage(), ScriptMovieRoot::TraitsType_ContainerFirst);
        Label = Link(Child(Stage(), "Label"), ScriptMovieRoot::TraitsType_DisplayFirst);
        auto* panel = static_cast<Sprite*>(Child(Stage(), "SettingsPanel"));
        Panel = Link(panel, ScriptMovieRoot::TraitsType_ContainerFirst);
        Check = Link(Child(panel, "ShadowsCb"), ScriptMovieRoot::TraitsType_DisplayFirst, false);
        ASSERT_TRUE(Set(Label, "text", Text("hello")));
        CallLog.clear();
    }
    void TearDown() override
    {
        Objects.clear();
        ScriptMovieTest::TearDown();
    }
    DisplayObject* Child(Sprite* parent, const char* name)
    {
        ASString n(Movie->GetStringManager());
        n = name;
        return parent->GetChildByName(n);
    }
    ScriptValue Text(const char* text)
    {
        ASString s(VM->GetStringManager());
        s = text;
        return ScriptValue(s);
    }
    bool Set(ScriptObject* object, const char* name, const ScriptValue& value)
    {
        const ScriptValue key = Text(name);
        return object->SetProperty(Multiname(VM->GetPublicNamespace(), key), value);
    }
    ScriptValue Get(ScriptObject* object, const char* name)
    {
        const ScriptValue key = Text(name);
        ScriptValue out;
        object->GetProperty(Multiname(VM->GetPublicNamespace(), key), out);
        return out;
    }
    // A script object of the type for the display object (dynamic unless told), held by its peer.
    ScriptObject* Link(DisplayObjectBase* display, uint32_t type, bool dynamic = true)
    {
        static constexpr ClassTypeDesc dynamicDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "Clip", "",
                                                   nullptr, ClassTypeDesc::NoInterfaces};
        static constexpr ClassTypeDesc sealedDesc{ClassTypeDesc::Flag_Native, "Sealed", "", nullptr,
                                                  ClassTypeDesc::NoInterfaces};
        static constexpr ClassRegistration dynamicReg{&dynamicDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
        static constexpr ClassRegistration sealedReg{&sealedDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
        ScriptCycleCollector* collector = &VM->GetCollector();
        ScriptPtr<ScriptInstanceTraits> traits;
        traits.Pick(new (ScriptCollectable::AllocObject(collector, sizeof(ScriptInstanceTraits)))
                        ScriptInstanceTraits(*VM, dynamic ? dynamicReg : sealedReg, VM->GetObjectTraits()));
        traits->SetTypeNumber(type);
        auto* object = new (ScriptCollectable::AllocObject(collector, sizeof(PathObject))) PathObject(collector, traits.Get());
        Objects.emplace_back();
        Objects.back().PickObject(object);
        object->Display = display;
        EXPECT_NE(ScriptDisplayObject::Of(display), nullptr);
        ScriptDisplayObject::Of(display)->SetScriptObject(object);
        return object;
    }
    ScriptValue Resolve(const char* path, bool& ok)
    {
        ScriptValue out;
        ok = Root()->ResolvePath(path, out);
        return out;
    }

    ScriptVM* VM = nullptr;
    ScriptObject* RootObject = nullptr;
    ScriptObject* Label = nullptr;
    ScriptObject* Panel = nullptr;
    ScriptObject* Check = nullptr;
    std::deque<ScriptValue> Objects;
};

TEST_F(HostPaths, PathsReachTimelinesChildrenAndMembers)
{
    enum What { RootTimeline, LabelObject, PanelObject, CheckObject, Hello, Undefined, Null, Fails };
    const struct {
        const char* Path;
        What Expect;
    } cases[] = {
        {"root", RootTimeline},
        {"_root", RootTimeline},
        {"_level0", RootTimeline},
        {"_level5", RootTimeline},
        {"_levelx", RootTimeline},
        {"", RootTimeline},
        {"stage", RootTimeline},
        {"stage.root1", RootTimeline},
        {"root1", RootTimeline},
        {"_level10", Fails},
        {"rootx", Fails},
        {"root.Label", LabelObject},
        {"_level5.Label", LabelObject},
        {"root1.SettingsPanel", PanelObject},
        {"root.SettingsPanel.ShadowsCb", CheckObject},
        {"stage.root1.SettingsPanel.ShadowsCb", CheckObject},
        {"root.Label.text", Hello},
        {"root.Label.nothing", Undefined},
        {"root.Label.text.length", Null},
        {"root.Missing.value", Fails},
        {"root.SettingsPanel.Missing", Fails},
    };
    Log->Messages.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        bool ok = false;
        const ScriptValue v = Resolve(c.Path, ok);
        EXPECT_EQ(ok, c.Expect != Fails);
        EXPECT_EQ(Root()->IsAvailable(c.Path), c.Expect != Fails);
        switch (c.Expect) {
        case RootTimeline: EXPECT_EQ(v.GetObject(), RootObject); break;
        case LabelObject: EXPECT_EQ(v.GetObject(), Label); break;
        case PanelObject: EXPECT_EQ(v.GetObject(), Panel); break;
        case CheckObject: EXPECT_EQ(v.GetObject(), Check); break;
        case Hello: {
            ASSERT_EQ(v.GetKind(), ScriptValue::Kind_String);
            EXPECT_STREQ(v.GetStringNode()->pData, "hello");
            break;
        }
        case Undefined: EXPECT_TRUE(v.IsUndefined()); break;
        case Null: EXPECT_TRUE(v.IsNull()); break;
        case Fails: EXPECT_TRUE(v.IsUndefined()); break;
        }
    }
    size_t lines = 0;
    for (const auto& m : Log->Messages) lines += m.second.find("Token '") == 0;
    EXPECT_EQ(Log->Messages.size(), 2u) << "only the path cut at a non-object wrote a line: " << Log->All();
    EXPECT_EQ(lines, 2u);
    EXPECT_TRUE(Log->Has("Token 'text' in path 'root.Label.text.length' was not resolved to a valid Object! This may "
                         "be caused by a property that is not of Object type, or by using reserved words/properties "
                         "for MovieClip names in the display tree."))
        << Log->All();
    EXPECT_FALSE(Root()->ResolvePath(nullptr, *std::make_unique<ScriptValue>()));
}

TEST_F(HostPaths, VariablesAreReadAndSetByPath)
{
    ExternalValue out, value;
    ASSERT_TRUE(Root()->GetVariable(out, "root.Label.text"));
    EXPECT_EQ(out.Type & ExternalValue::CodeMask, uint32_t(ExternalValue::Type_String));
    EXPECT_FALSE(Root()->GetVariable(out, "root.Missing.text"));
    EXPECT_EQ(out.Type, uint32_t(ExternalValue::Type_Undefined)) << "emptied";

    value.SetInt(7);
    ASSERT_TRUE(Root()->SetVariable("score", value, ScriptMovieRoot::Set_Normal)) << "no dot: a member of the root";
    EXPECT_EQ(Get(RootObject, "score").GetInt32(), 7);
    ASSERT_TRUE(Root()->SetVariable("root.SettingsPanel.level", value, ScriptMovieRoot::Set_Normal));
    EXPECT_EQ(Get(Panel, "level").GetInt32(), 7);
    ASSERT_TRUE(Root()->GetVariable(out, "_root.SettingsPanel.level"));
    EXPECT_EQ(out.GetInt(), 7);
    EXPECT_FALSE(Root()->SetVariable("root.Missing.level", value, ScriptMovieRoot::Set_Sticky));
    EXPECT_EQ(Root()->GetStickyVariableCount(), 0u) << "a parent that does not resolve remembers nothing";
    out.Release();
}

TEST_F(HostPaths, StickyVariablesWaitForTheirObjectAndPermanentOnesStay)
{
    ExternalValue value;
    value.SetInt(3);
    ASSERT_TRUE(Root()->SetVariable("root.Label.count", value, ScriptMovieRoot::Set_Sticky));
    EXPECT_EQ(Root()->GetStickyVariableCount(), 0u) << "set now, nothing remembered";

    // The check box's object is sealed: the sticky value waits for a new object of that path.
    EXPECT_FALSE(Root()->SetVariable("root.SettingsPanel.ShadowsCb.on", value, ScriptMovieRoot::Set_Sticky));
    EXPECT_FALSE(Root()->SetVariable("root.SettingsPanel.ShadowsCb.off", value, ScriptMovieRoot::Set_Normal));
    EXPECT_EQ(Root()->GetStickyVariableCount(), 1u);
    DisplayObject* box = Child(static_cast<Sprite*>(Child(Stage(), "SettingsPanel")), "ShadowsCb");
    ScriptObject* made = Link(box, ScriptMovieRoot::TraitsType_DisplayFirst);
    Root()->ApplyStickyVariables(Child(Stage(), "Label"));
    EXPECT_EQ(Root()->GetStickyVariableCount(), 1u) << "another path keeps it";
    Root()->ApplyStickyVariables(box);
    EXPECT_EQ(Get(made, "on").GetInt32(), 3);
    EXPECT_EQ(Root()->GetStickyVariableCount(), 0u) << "applied once";

    value.SetInt(9);
    ASSERT_TRUE(Root()->SetVariable("root.SettingsPanel.ShadowsCb.mode", value, ScriptMovieRoot::Set_Permanent));
    EXPECT_EQ(Root()->GetStickyVariableCount(), 1u) << "remembered although it was set";
    for (int round = 0; round < 2; ++round) {
        ScriptObject* again = Link(box, ScriptMovieRoot::TraitsType_DisplayFirst);
        Root()->ApplyStickyVariables(box);
        EXPECT_EQ(Get(again, "mode").GetInt32(), 9) << round;
        EXPECT_EQ(Root()->GetStickyVariableCount(), 1u);
    }
}

TEST_F(HostPaths, FormatsBuildTheArgumentsAndReportBadItems)
{
    ASSERT_TRUE(Set(RootObject, "record", Native(RecordRow)));
    ASSERT_TRUE(Set(Panel, "record", Native(RecordRow)));
    const char16_t wide[] = u"wide";
    const struct {
        const char* Name;
        std::function<bool(ScriptMovieRoot*, ExternalValue*)> Call;
        const char* Arguments;
        const char* Message;
    } cases[] = {
        {"ints", [](ScriptMovieRoot* r, ExternalValue* x) { return r->Invoke("root.record", x, "%d, %d", 1, 2); },
         "2:1,2:2", nullptr},
        {"semicolon", [](ScriptMovieRoot* r, ExternalValue* x) { return r->Invoke("root.record", x, "%d; %d", 1, 2); },
         "2:1,2:2", "ParseArguments('root.record','%d; %d') - invalid char ';'"},
        {"percent", [](ScriptMovieRoot* r, ExternalValue* x) { return r->Invoke("root.record", x, "%%%d", 4); },
         "2:4", "ParseArguments('root.record','%%%d') - invalid format '%%'"},
        {"every item",
         [&](ScriptMovieRoot* r, ExternalValue* x) {
             return r->Invoke("root.SettingsPanel.record", x, "%d %b %f %hf %s %ls %u %n %s", -3, 5, 1.5, double(0.25f),
                              "text", wide, static_cast<const char*>(nullptr));
         },
         "2:-3,1:true,4:1.5,4:0.25,10:text,10:wide,0:undefined,12:null,10:", nullptr},
        {"bad h", [](ScriptMovieRoot* r, ExternalValue* x) { return r->Invoke("root.record", x, "%hd%d", 8); },
         "2:8", "ParseArguments('root.record','%hd%d') - invalid format '%hd'"},
        {"bad l", [](ScriptMovieRoot* r, ExternalValue* x) { return r->Invoke("root.record", x, "%lx\t%b", 0); },
         "1:false", "ParseArguments('root.record','%lx\t%b') - invalid format '%lx'"},
        {"null format", [](ScriptMovieRoot* r, ExternalValue* x) { return r->Invoke("root.record", x, nullptr); }, "",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CallLog.clear();
        Log->Messages.clear();
        ExternalValue result;
        ASSERT_TRUE(c.Call(Root(), &result));
        ASSERT_EQ(CallLog.size(), 1u);
        EXPECT_EQ(CallLog[0], c.Arguments);
        EXPECT_EQ(result.Type, uint32_t(ExternalValue::Type_Int));
        if (c.Message) EXPECT_TRUE(Log->Has(c.Message)) << Log->All();
        else EXPECT_TRUE(Log->Messages.empty()) << Log->All();
    }
    EXPECT_FALSE(Root()->Invoke("root.Missing.record", nullptr, "%d", 1));
    // A registered name is called before any path is resolved, whatever its dots.
    ASString registered(VM->GetStringManager());
    registered = "host.record";
    Root()->AddInvokeCallback(registered, Native(RecordRow));
    CallLog.clear();
    ASSERT_TRUE(Root()->Invoke("host.record", nullptr, "%d", 6));
    EXPECT_EQ(CallLog.at(0), "2:6");
    EXPECT_EQ(Root()->FindInvokeCallback("host"), nullptr) << "the exact text only";
    EXPECT_FALSE(Root()->Invoke("host", nullptr, "%d", 6));
    ExternalValue args[2];
    args[0].SetInt(4);
    args[1].SetString("x");
    CallLog.clear();
    ASSERT_TRUE(Root()->Invoke("root.record", nullptr, args, 2));
    EXPECT_EQ(CallLog.at(0), "2:4,10:x");
}

TEST_F(HostPaths, ArraysAreReadAndWrittenPerElementType)
{
    const int32_t ints[] = {1, -2, 3};
    ASSERT_TRUE(Root()->SetVariableArray(ScriptMovieRoot::Array_Int, "root.list", 0, ints, 3, ScriptMovieRoot::Set_Normal));
    EXPECT_EQ(Root()->GetVariableArraySize("root.list"), 3u);
    EXPECT_EQ(Root()->GetVariableArraySize("root.Label"), 0u) << "not an Array";
    const double doubles[] = {0.5};
    const float floats[] = {2.25f};
    const char* texts[] = {"four", nullptr};
    ASSERT_TRUE(Root()->SetVariableArray(ScriptMovieRoot::Array_Double, "root.list", 3, doubles, 1, 0));
    ASSERT_TRUE(Root()->SetVariableArray(ScriptMovieRoot::Array_Float, "root.list", 4, floats, 1, 0));
    ASSERT_TRUE(Root()->SetVariableArray(ScriptMovieRoot::Array_String, "root.list", 5, texts, 2, 0));
    ASSERT_TRUE(Root()->SetVariableArraySize("root.list", 8, 0)) << "a hole at 7";
    EXPECT_EQ(Root()->GetVariableArraySize("root.list"), 8u);

    // Each type over every kind: elements of another kind are converted, holes give 0 or null.
    int32_t readInts[10] = {-7, -7, -7, -7, -7, -7, -7, -7, -7, -7};
    ASSERT_TRUE(Root()->GetVariableArray(ScriptMovieRoot::Array_Int, "root.list", 0, readInts, 10));
    const int32_t wantInts[10] = {1, -2, 3, 0, 2, 0, 0, 0, -7, -7};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(readInts[i], wantInts[i]) << i;
    double readDoubles[8] = {};
    ASSERT_TRUE(Root()->GetVariableArray(ScriptMovieRoot::Array_Double, "root.list", 0, readDoubles, 8));
    EXPECT_EQ(readDoubles[1], -2);
    EXPECT_EQ(readDoubles[3], 0.5);
    EXPECT_EQ(readDoubles[4], 2.25);
    EXPECT_TRUE(std::isnan(readDoubles[5])) << "text that is no number";
    EXPECT_EQ(readDoubles[7], 0);
    float readFloats[2] = {};
    ASSERT_TRUE(Root()->GetVariableArray(ScriptMovieRoot::Array_Float, "root.list", 3, readFloats, 2));
    EXPECT_EQ(readFloats[0], 0.5f);
    EXPECT_EQ(readFloats[1], 2.25f);
    const char* readTexts[8] = {};
    ASSERT_TRUE(Root()->GetVariableArray(ScriptMovieRoot::Array_String, "root.list", 0, readTexts, 8));
    const char* wantTexts[8] = {"1", "-2", "3", "0.5", "2.25", "four", "", nullptr};
    for (int i = 0; i < 8; ++i) {
        if (wantTexts[i]) EXPECT_STREQ(readTexts[i], wantTexts[i]) << i;
        else EXPECT_EQ(readTexts[i], nullptr) << i;
    }
    const char16_t* readWide[5] = {};
    ASSERT_TRUE(Root()->GetVariableArray(ScriptMovieRoot::Array_StringW, "root.list", 4, readWide, 4));
    EXPECT_EQ(std::u16string(readWide[0]), u"2.25");
    EXPECT_EQ(std::u16string(readWide[1]), u"four");
    EXPECT_EQ(std::u16string(readWide[3]), u"") << "a hole";
    EXPECT_EQ(readWide[4], nullptr) << "past the count nothing is written";

    ExternalValue values[3];
    values[2].SetInt(99);
    ASSERT_TRUE(Root()->GetVariableArray(ScriptMovieRoot::Array_Value, "root.list", 5, values, 3));
    EXPECT_EQ(values[0].Type & ExternalValue::CodeMask, uint32_t(ExternalValue::Type_String));
    EXPECT_EQ(values[2].Type, uint32_t(ExternalValue::Type_Undefined)) << "a hole empties the entry";
    for (auto& v : values) v.Release();

    ExternalValue in[2];
    in[0].SetBoolean(true);
    in[1].SetNumber(1.5);
    ASSERT_TRUE(Root()->SetVariableArray(ScriptMovieRoot::Array_Value, "root.SettingsPanel.flags", 1, in, 2,
                                         ScriptMovieRoot::Set_Normal));
    EXPECT_EQ(Root()->GetVariableArraySize("root.SettingsPanel.flags"), 3u);
    EXPECT_FALSE(Root()->GetVariableArray(ScriptMovieRoot::Array_Int, "root.Label", 0, readInts, 1));
    EXPECT_FALSE(Root()->SetVariableArray(ScriptMovieRoot::Array_Int, "root.Missing.list", 0, ints, 3, 0));
}

// The same movie, its objects linked to script objects, for the frame and stage broadcasts.
using QueuedBroadcasts = HostPaths;

TEST_F(QueuedBroadcasts, BroadcastsWaitAtTheirLevelsUntilTheLevelRuns)
{
    DisplayObject* label = Child(Stage(), "Label");
    const Ptr<Sprite> unlinked = NewSprite();
    Root()->OnObjectCreated(unlinked.Get());
    const struct {
        uint32_t Id;
        unsigned Level;
        size_t Queued; // entries for the root timeline, the shape and an object without a script object
    } cases[] = {
        {EventChains::Event_Render, 5, 2},
        {EventChains::Event_FrameConstructed, 3, 2},
        {EventChains::Event_ExitFrame, 3, 2},
        {EventChains::Event_Resize, 4, 1}, // only interactive objects take it
        // The root timeline, which the first frame's pass visited, takes its first one; the
        // shape's first one only marks it.
        {EventChains::Event_EnterFrame, 2, 1},
        {EventChains::Event_EnterFrame, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Id << " " << c.Queued);
        ASSERT_EQ(Root()->GetActionCount(c.Level), 0u);
        ASSERT_TRUE(Root()->AddToChain(c.Id, Stage()));
        ASSERT_TRUE(Root()->AddToChain(c.Id, label));
        ASSERT_TRUE(Root()->AddToChain(c.Id, unlinked.Get()));
        Root()->Broadcast(c.Id);
        EXPECT_EQ(Root()->GetActionCount(c.Level), c.Queued);
        size_t elsewhere = 0;
        for (unsigned level = 0; level < ScriptMovieRoot::LevelCount; ++level)
            if (level != c.Level) elsewhere += Root()->GetActionCount(level);
        EXPECT_EQ(elsewhere, 0u);
        Root()->RunLevel(c.Level);
        EXPECT_EQ(Root()->GetActionCount(c.Level), 0u) << "run and gone";
        Root()->RemoveFromChain(c.Id, Stage());
        Root()->RemoveFromChain(c.Id, label);
        Root()->RemoveFromChain(c.Id, unlinked.Get());
    }
    EXPECT_FALSE(VM->IsExceptionPending());
}
