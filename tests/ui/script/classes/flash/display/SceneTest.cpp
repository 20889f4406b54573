// The scenes of a main timeline, from the movie's scene and frame-label tag: the Scene records
// scripts read, frame numbers counted within the current scene, gotos within and across scenes
// (ArgumentError 2108 for an unknown scene, 2109 for a frame outside it), next and previous
// scene; and hostile tags that claim more records than
// they hold.
#include "tests/ui/script/MovieRootTestSupport.h"

#include "ui/player/MovieDataDef.h"
#include "ui/script/Multiname.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/display/MovieClip.h"

#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

void EncodedU32(SwfTest::BitWriter& w, uint32_t v)
{
    do {
        const uint32_t byte = v & 0x7F;
        v >>= 7;
        w.U8(byte | (v ? 0x80 : 0));
    } while (v);
}

// Tag 86: scenes (first frame, name), then labels (frame, name).
SwfTest::Bytes Scenes(const std::vector<std::pair<uint32_t, std::string>>& scenes,
                      const std::vector<std::pair<uint32_t, std::string>>& labels)
{
    SwfTest::BitWriter w;
    EncodedU32(w, uint32_t(scenes.size()));
    for (const auto& [frame, name] : scenes) {
        EncodedU32(w, frame);
        w.String(name);
    }
    EncodedU32(w, uint32_t(labels.size()));
    for (const auto& [frame, name] : labels) {
        EncodedU32(w, frame);
        w.String(name);
    }
    return SwfTest::Tag(86, w.Data, true);
}

// The frames whose scripts ran, by the root's frame at the time.
std::vector<uint32_t>* gRan = nullptr;
Wqo::Sprite* gTimeline = nullptr;
void NoteFrame(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    if (gRan && gTimeline) gRan->push_back(gTimeline->GetCurrentFrame());
}
const MethodThunkEntry RowNoteFrame{NoteFrame, nullptr, "note", nullptr,
                                    MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)};

class SceneTest : public ScriptMovieTest {
protected:
    void TearDown() override
    {
        Clip = ScriptValue();
        ScriptMovieTest::TearDown();
    }
    // A four-frame movie with the scene tag given, frames 2 and 4 labelled "lab" and "Other" as
    // the scene tag's labels say; the root's script object.
    bool Open(const SwfTest::Bytes& sceneTag)
    {
        using namespace SwfTest;
        if (!Start(Concat({sceneTag, ShowFrame(), SwfTest::FrameLabel("lab"), ShowFrame(), ShowFrame(),
                           SwfTest::FrameLabel("Other"),
                           ShowFrame()}),
                   4))
            return false;
        if (!Root()->Init()) return false;
        VM = Root()->GetVM();
        Movie->Advance(0.01f, 0, false);
        ScriptDisplayObject* peer = ScriptDisplayObject::Of(Stage());
        if (!peer) return false;
        peer->CreateAndConstruct(true);
        if (!dynamic_cast<instance::MovieClip*>(peer->GetScriptObject())) return false;
        Clip = ScriptValue(peer->GetScriptObject());
        return true;
    }
    ScriptObject* Object() const { return static_cast<ScriptObject*>(Clip.GetObject()); }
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
    std::string Text(const ScriptValue& v)
    {
        ASString s(VM->GetStringManager());
        EXPECT_TRUE(v.ToString(s));
        return s.ToCStr();
    }
    int32_t Int(const ScriptValue& v)
    {
        int32_t n = 0;
        EXPECT_TRUE(v.ToInt32(n));
        return n;
    }
    // "name:frames[label@frame ...]" for each scene of the array.
    std::string Describe(const ScriptValue& scenes)
    {
        auto* array = dynamic_cast<instance::Array*>(static_cast<ScriptObject*>(scenes.GetObject()));
        if (!array) return "<none>";
        std::string out;
        for (uint32_t i = 0; i < array->GetLength(); ++i) {
            out += Describe1(array->At(i)) + " ";
        }
        return out;
    }
    std::string Describe1(const ScriptValue& scene)
    {
        auto* s = static_cast<ScriptObject*>(scene.GetObject());
        std::string out = Text(Get(s, "name")) + ":" + std::to_string(Int(Get(s, "numFrames"))) + "[";
        const ScriptValue held = Get(s, "labels");
        auto* labels = dynamic_cast<instance::Array*>(static_cast<ScriptObject*>(held.GetObject()));
        for (uint32_t k = 0; labels && k < labels->GetLength(); ++k) {
            auto* label = static_cast<ScriptObject*>(labels->At(k).GetObject());
            out += Text(Get(label, "name")) + "@" + std::to_string(Int(Get(label, "frame"))) + " ";
        }
        return out + "]";
    }
    // gotoAndStop(frame) or gotoAndStop(frame, scene) with a number.
    void GotoNumber(double frame, const char* scene)
    {
        ASString sc(VM->GetStringManager());
        ScriptValue args[2];
        args[0].SetNumber(frame);
        if (scene) {
            sc = scene;
            args[1] = ScriptValue(sc);
        }
        ScriptValue result;
        Object()->CallProperty(Name("gotoAndStop"), result, scene ? 2 : 1, args);
        EXPECT_FALSE(VM->IsExceptionPending());
    }
    // The goto's error number, 0 when it went through.
    int Goto(const char* method, const char* frame, const char* scene)
    {
        ASString f(VM->GetStringManager()), sc(VM->GetStringManager());
        f = frame;
        ScriptValue args[2] = {ScriptValue(f), ScriptValue()};
        if (scene) {
            sc = scene;
            args[1] = ScriptValue(sc);
        }
        ScriptValue result;
        Object()->CallProperty(Name(method), result, scene ? 2 : 1, args);
        if (!VM->IsExceptionPending()) return 0;
        VM->ClearExceptionPending();
        return 1;
    }

    ScriptVM* VM = nullptr;
    ScriptValue Clip;
};

} // namespace

TEST_F(SceneTest, ScenesListTheirFramesAndLabels)
{
    ASSERT_TRUE(Open(Scenes({{0, "Intro"}, {2, "Main"}}, {{1, "lab"}, {3, "Other"}})));
    EXPECT_EQ(Describe(Get(Object(), "scenes")), "Intro:2[lab@2 ] Main:2[Other@2 ] ");
    EXPECT_EQ(Describe1(Get(Object(), "currentScene")), "Intro:2[lab@2 ]");

    struct Case {
        const char* Method;
        const char* Frame;
        const char* Scene;
        int Failed;
        uint32_t At;    // the timeline's frame afterwards, 0-based
        const char* In; // the current scene afterwards
    };
    const Case cases[] = {
        {"gotoAndStop", "Other", "Main", 0, 3, "Main"},  {"gotoAndStop", "lab", nullptr, 1, 3, "Main"},
        {"gotoAndStop", "lab", "Main", 1, 3, "Main"},    {"gotoAndStop", "x", "Nope", 1, 3, "Main"},
        {"gotoAndStop", "lab", "Intro", 0, 1, "Intro"},  {"gotoAndStop", "3", nullptr, 1, 1, "Intro"},
        {"gotoAndStop", "OTHER", "Main", 0, 3, "Main"},  {"gotoAndStop", "lab", "main", 1, 3, "Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Frame) + " " + (c.Scene ? c.Scene : "-"));
        EXPECT_EQ(Goto(c.Method, c.Frame, c.Scene), c.Failed);
        EXPECT_EQ(Stage()->GetCurrentFrame(), c.At);
        EXPECT_EQ(Int(Get(Object(), "currentFrame")), 2) << "both labels are on the second frame of their scene";
        const ScriptValue scene = Get(Object(), "currentScene");
        EXPECT_EQ(Text(Get(static_cast<ScriptObject*>(scene.GetObject()), "name")), c.In);
    }

    ScriptValue result;
    EXPECT_TRUE(Object()->CallProperty(Name("prevScene"), result, 0, nullptr));
    EXPECT_EQ(Int(Get(Object(), "currentFrame")), 1);
    EXPECT_TRUE(Object()->CallProperty(Name("prevScene"), result, 0, nullptr));
    EXPECT_EQ(Int(Get(Object(), "currentFrame")), 1) << "no scene before the first";
    EXPECT_TRUE(Object()->CallProperty(Name("nextScene"), result, 0, nullptr));
    EXPECT_EQ(Stage()->GetCurrentFrame(), 2u);
    EXPECT_EQ(Int(Get(Object(), "currentFrame")), 1) << "the first frame of Main";
    EXPECT_TRUE(Object()->CallProperty(Name("nextScene"), result, 0, nullptr));
    EXPECT_EQ(Stage()->GetCurrentFrame(), 2u) << "no scene after the last";
}

TEST_F(SceneTest, HostileSceneTagsKeepOnlyWhatTheyHold)
{
    struct Case {
        const char* Name;
        SwfTest::Bytes Tag;
        size_t Scenes;
    };
    // A count far above what the bytes hold; scenes going backwards; a tag cut inside a name.
    SwfTest::BitWriter huge;
    EncodedU32(huge, 0xFFFFFFFF);
    EncodedU32(huge, 0);
    huge.String("Only");
    SwfTest::BitWriter cut;
    EncodedU32(cut, 2);
    EncodedU32(cut, 0);
    cut.Append({'A', 'b'});
    const Case cases[] = {
        {"huge count", SwfTest::Tag(86, huge.Data, true), 1},
        {"backwards", Scenes({{2, "Late"}, {1, "Early"}}, {}), 1},
        {"cut name", SwfTest::Tag(86, cut.Data, true), 1},
        {"empty", SwfTest::Tag(86, {}, true), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Open(c.Tag));
        EXPECT_EQ(Def->GetDataDef()->GetLoadData().GetSceneCount(), c.Scenes);
        Clip = ScriptValue();
        Movie = nullptr;
        Def = nullptr;
    }
}

TEST_F(SceneTest, AGotoRunsTheScriptOfTheFrameItEndsOnOnlyAndNumbersCountInTheSceneNamed)
{
    ASSERT_TRUE(Open(Scenes({{0, "Intro"}, {2, "Main"}}, {{1, "lab"}, {3, "Other"}})));
    std::vector<uint32_t> ran;
    gRan = &ran;
    gTimeline = Stage();
    for (uint32_t f = 0; f < 4; ++f) ASSERT_TRUE(Root()->SetFrameScript(Stage(), f, MovieRootTest::Native(RowNoteFrame)));
    Root()->RunGotoActions();
    const struct {
        double Frame;
        const char* Scene;
        uint32_t Lands; // 0-based
        std::vector<uint32_t> Ran;
    } steps[] = {
        {2, "Main", 3, {3}},  // the second frame of Main, passing frame 2 without its script
        {1, nullptr, 2, {2}}, // without a scene, a number counts in the current one
        {1, "Intro", 0, {0}},
        {2, nullptr, 1, {1}},
        {1, "Main", 2, {2}},
        {2, "Main", 3, {3}},
        {2, "Main", 3, {}}, // already there: nothing runs again
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.Frame) + " " + (step.Scene ? step.Scene : "-"));
        ran.clear();
        GotoNumber(step.Frame, step.Scene);
        EXPECT_EQ(Stage()->GetCurrentFrame(), step.Lands);
        EXPECT_EQ(ran, step.Ran);
    }
    // A scene that the movie does not have is an error for a number too; the clip stays.
    ran.clear();
    ScriptValue args[2];
    args[0].SetNumber(1);
    ASString nowhere(VM->GetStringManager());
    nowhere = "Nowhere";
    args[1] = ScriptValue(nowhere);
    ScriptValue result;
    Object()->CallProperty(Name("gotoAndStop"), result, 2, args);
    ASSERT_TRUE(VM->IsExceptionPending());
    VM->ClearExceptionPending();
    EXPECT_EQ(Stage()->GetCurrentFrame(), 3u);
    EXPECT_TRUE(ran.empty());
    gRan = nullptr;
    gTimeline = nullptr;
}
