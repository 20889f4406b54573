// The stage of a script movie: its size under each scale mode as the viewport changes (one resize
// event per change), the scale-mode and alignment texts, the focus, the focus rectangle, and the
// notes of the members the player does not carry out; and the notes and removals of
// removeChildren on a container.
#include "tests/ui/script/MovieRootTestSupport.h"

#include "ui/player/InteractiveObject.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptStage.h"
#include "ui/script/classes/flash/display/Sprite.h"
#include "ui/script/classes/flash/display/Stage.h"

#include <cstring>
#include <string>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

int ResizeCalls = 0;

void CountResize(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    ++ResizeCalls;
}
const MethodThunkEntry CountRow{CountResize, nullptr, "count", nullptr,
                                MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)};

class StageTest : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        ResizeCalls = 0;
        // A 400 x 300 pixel frame.
        SwfTest::MovieOptions o;
        o.FrameRate = 30 << 8;
        o.Width = 8000;
        o.Height = 6000;
        Def = Load("stage.swf", SwfTest::Movie(SwfTest::Concat({MovieRootTest::FileAttributes(), SwfTest::ShowFrame()}), o));
        ASSERT_TRUE(Def);
        Movie = Ptr<MovieImpl>::Adopt(Def->CreateInstance());
        ASSERT_TRUE(Movie);
        ASSERT_TRUE(Root()->Init());
        VM = Root()->GetVM();
        ScriptDisplayObject* peer = ScriptDisplayObject::Of(Root()->GetStageObject());
        ASSERT_NE(peer, nullptr);
        peer->CreateAndConstruct(true);
        TheStage = dynamic_cast<instance::Stage*>(peer->GetScriptObject());
        ASSERT_NE(TheStage, nullptr);
    }
    void TearDown() override
    {
        TheStage = nullptr;
        // Script values go before the movie and its heap.
        Kept.clear();
        ScriptMovieTest::TearDown();
    }

    Multiname Name(const char* text)
    {
        ASString s(VM->GetStringManager());
        s = text;
        return Multiname(VM->GetPublicNamespace(), ScriptValue(s));
    }
    ScriptValue Get(ScriptObject* object, const char* name)
    {
        ScriptValue v;
        EXPECT_TRUE(object->GetProperty(Name(name), v)) << name;
        return v;
    }
    std::string Text(ScriptObject* object, const char* name)
    {
        const ScriptValue v = Get(object, name);
        if (v.IsNull()) return "(null)";
        ASString s(VM->GetStringManager());
        EXPECT_TRUE(v.ToString(s));
        return s.ToCStr();
    }
    int32_t Int(ScriptObject* object, const char* name)
    {
        int32_t n = 0;
        EXPECT_TRUE(Get(object, name).ToInt32(n));
        return n;
    }
    void SetText(ScriptObject* object, const char* name, const char* text)
    {
        ASString s(VM->GetStringManager());
        s = text;
        EXPECT_TRUE(object->SetProperty(Name(name), ScriptValue(s))) << name;
    }
    void SetBool(ScriptObject* object, const char* name, bool value)
    {
        ScriptValue v;
        v.SetBool(value);
        EXPECT_TRUE(object->SetProperty(Name(name), v)) << name;
    }
    void Call(ScriptObject* object, const char* name, unsigned argc = 0, const ScriptValue* argv = nullptr)
    {
        ScriptValue result;
        EXPECT_TRUE(object->CallProperty(Name(name), result, argc, argv)) << name;
    }
    static MovieImpl::ViewportRecord Viewport(int32_t w, int32_t h)
    {
        MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = w;
        vp.BufferHeight = vp.Height = h;
        return vp;
    }
    ScriptObject* NewSprite()
    {
        ScriptClass* c = VM->GetClassByName("flash.display.Sprite", 20, VM->GetDefaultDomain());
        ScriptValue made;
        c->Construct(made, 0, nullptr, true);
        Kept.push_back(made);
        return made.IsObjectKind() ? static_cast<ScriptObject*>(made.GetObject()) : nullptr;
    }
    size_t Notes(const std::string& text) const
    {
        size_t n = 0;
        for (const auto& m : Log->Messages) n += m.second.find(text) != std::string::npos;
        return n;
    }

    ScriptVM* VM = nullptr;
    instance::Stage* TheStage = nullptr;
    std::vector<ScriptValue> Kept;
};

} // namespace

TEST_F(StageTest, SizesFollowTheViewportUnderEachScaleModeWithOneResizeEach)
{
    ScriptValue listener;
    listener.SetRaw(ScriptValue::Kind_Thunk, uint64_t(reinterpret_cast<uintptr_t>(&CountRow)), 0);
    ASString resize(VM->GetStringManager());
    resize = "resize";
    TheStage->AddEventListener(resize, listener, false, 0, false);

    struct Case {
        const char* Mode;
        int32_t W, H;
        int32_t StageW, StageH;
        int Resizes; // exactFit keeps the frame's size: a new viewport changes nothing
    };
    // The frame is 400 x 300.
    const Case cases[] = {
        {"noScale", 1024, 768, 1024, 768, 1}, {"noScale", 800, 600, 800, 600, 1}, {"exactFit", 1024, 768, 400, 300, 0},
        {"showAll", 800, 300, 800, 300, 1},   {"showAll", 400, 600, 400, 600, 1}, {"noBorder", 800, 300, 400, 150, 1},
        {"noBorder", 400, 600, 200, 300, 1},  {"NOSCALE", 640, 480, 640, 480, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Mode) + " " + std::to_string(c.W) + "x" + std::to_string(c.H));
        SetText(TheStage, "scaleMode", c.Mode);
        Movie->Advance(0.04f, 0, false);
        ResizeCalls = 0;
        Movie->SetViewport(Viewport(c.W, c.H));
        Movie->Advance(0.04f, 0, false);
        EXPECT_EQ(Int(TheStage, "stageWidth"), c.StageW);
        EXPECT_EQ(Int(TheStage, "stageHeight"), c.StageH);
        EXPECT_EQ(ResizeCalls, c.Resizes);
    }
    // The same viewport again changes nothing in exactFit mode.
    SetText(TheStage, "scaleMode", "exactFit");
    Movie->Advance(0.04f, 0, false);
    ResizeCalls = 0;
    Movie->SetViewport(Movie->GetViewport());
    Movie->Advance(0.04f, 0, false);
    EXPECT_EQ(ResizeCalls, 0);
}

TEST_F(StageTest, ScaleModeAndAlignmentTextsRoundTrip)
{
    struct Case {
        const char* Member;
        const char* Set;
        const char* Read;
    };
    const Case cases[] = {
        {"scaleMode", "noScale", "noScale"},   {"scaleMode", "NoBorder", "noBorder"}, {"scaleMode", "EXACTFIT", "exactFit"},
        {"scaleMode", "bogus", "showAll"},     {"scaleMode", "", "showAll"},          {"align", "TL", "LT"},
        {"align", "LT", "LT"},                 {"align", "TR", "TR"},                 {"align", "BR", "RB"},
        {"align", "BL", "LB"},                 {"align", "TLX", "LT"},                {"align", "tl", ""},
        {"align", "T", "T"},                   {"align", "B", "B"},                   {"align", "L", "L"},
        {"align", "R", "R"},                   {"align", "", ""},                     {"align", "X", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Member) + " " + c.Set);
        SetText(TheStage, c.Member, c.Set);
        EXPECT_EQ(Text(TheStage, c.Member), c.Read);
    }
}

TEST_F(StageTest, FocusRectangleFocusAndOrientation)
{
    EXPECT_TRUE(Get(TheStage, "stageFocusRect").ToBoolean());
    SetBool(TheStage, "stageFocusRect", false);
    EXPECT_FALSE(Get(TheStage, "stageFocusRect").ToBoolean());
    SetBool(TheStage, "stageFocusRect", true);
    EXPECT_TRUE(Get(TheStage, "stageFocusRect").ToBoolean());

    EXPECT_TRUE(Get(TheStage, "focus").IsNull());
    ScriptObject* sprite = NewSprite();
    ASSERT_NE(sprite, nullptr);
    ScriptValue arg(sprite);
    EXPECT_TRUE(TheStage->SetProperty(Name("focus"), arg));
    EXPECT_EQ(Get(TheStage, "focus").GetObject(), sprite);
    ScriptValue none;
    none.SetNull();
    EXPECT_TRUE(TheStage->SetProperty(Name("focus"), none));
    EXPECT_TRUE(Get(TheStage, "focus").IsNull());

    EXPECT_EQ(Text(TheStage, "deviceOrientation"), "default");
    Movie->SetDeviceOrientation(7);
    EXPECT_EQ(Text(TheStage, "deviceOrientation"), "unknown");
    Movie->SetDeviceOrientation(2);
    EXPECT_EQ(Text(TheStage, "deviceOrientation"), "rotatedRight");
    EXPECT_FALSE(Get(TheStage, "autoOrients").ToBoolean());
    Movie->SetMovieFlag(MovieImpl::Movie_AutoOrients, true);
    EXPECT_TRUE(Get(TheStage, "autoOrients").ToBoolean());

    EXPECT_EQ(Text(TheStage, "orientation"), "");
    ASString turned(VM->GetStringManager());
    turned = "rotatedLeft";
    ScriptValue text(turned);
    Call(TheStage, "setOrientation", 1, &text);
    EXPECT_EQ(Text(TheStage, "orientation"), "rotatedLeft");
}

TEST_F(StageTest, UnsupportedMembersWriteTheirNoteEachTime)
{
    Movie->SetViewport(Viewport(500, 400));
    const int32_t width = Int(TheStage, "stageWidth");
    ScriptValue n;
    n.SetInt32(10);
    struct Case {
        const char* Member;
        bool Setter;
        const char* Note;
    };
    const Case cases[] = {
        {"stageWidth", true, "The method Stage::stageWidthSet() is not implemented"},
        {"quality", false, "The method Stage::qualityGet() is not implemented"},
        {"displayState", false, "The method Stage::displayStateGet() is not implemented"},
        {"fullScreenWidth", false, "The method Stage::fullScreenWidthGet() is not implemented"},
        {"tabChildren", true, "The method Stage::tabChildrenSet() is not implemented"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Member);
        for (int i = 1; i <= 2; ++i) {
            if (c.Setter) EXPECT_TRUE(TheStage->SetProperty(Name(c.Member), n));
            else Get(TheStage, c.Member);
            EXPECT_EQ(Notes(c.Note), size_t(i));
        }
    }
    EXPECT_EQ(Int(TheStage, "stageWidth"), width);
    EXPECT_FALSE(VM->IsExceptionPending());
}

TEST_F(StageTest, RemoveChildrenRemovesFromTheBeginIndexUpToTheEndIndex)
{
    struct Case {
        int32_t Begin, End;
        int32_t Left;
    };
    const Case cases[] = {{1, 0x7FFFFFFF, 1}, {0, 1, 2}, {0, 0x7FFFFFFF, 0}, {2, 3, 2}};
    size_t notes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Begin) + " " + std::to_string(c.End));
        ScriptObject* container = NewSprite();
        ASSERT_NE(container, nullptr);
        for (int i = 0; i < 3; ++i) {
            ScriptValue child(NewSprite());
            Call(container, "addChild", 1, &child);
        }
        ScriptValue args[2];
        args[0].SetInt32(c.Begin);
        args[1].SetInt32(c.End);
        Call(container, "removeChildren", 2, args);
        EXPECT_EQ(Int(container, "numChildren"), c.Left);
        EXPECT_EQ(Notes("The method instance::DisplayObjectContainer::removeChildren() is not implemented"), ++notes);
    }
    ScriptObject* empty = NewSprite();
    ScriptValue result;
    EXPECT_FALSE(empty->CallProperty(Name("removeChildren"), result, 0, nullptr));
    EXPECT_TRUE(VM->IsExceptionPending()) << "an empty container has no index 0";
    VM->ClearExceptionPending();
}
