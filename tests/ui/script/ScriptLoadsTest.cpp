// Loads a Loader asks for, as the movie root processes them: movies read through the movie's file
// opener, protocol images through a test image creator, bytes from memory; the content
// LoaderInfo's events in order with their counts and texts, the refused paths and versions, and
// unloading.
#include "MovieRootTestSupport.h"

#include "ui/player/BitmapObject.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/ImageCreator.h"
#include "ui/player/InteractiveObject.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/TaskManager.h"
#include "ui/render/image/RawImage.h"
#include "ui/script/LoaderContent.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptLoadEntry.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptURLLoader.h"
#include "ui/script/classes/flash/display/LoaderInfo.h"
#include "ui/script/classes/flash/events/ProgressEvent.h"
#include "ui/script/classes/flash/net/URLRequest.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using SwfTest::Bytes;
using SwfTest::Concat;
using SwfTest::ShowFrame;

namespace {

// Each event heard as "<type>", "progress <loaded>/<total>" or "ioError <text>".
std::vector<std::string> gEvents;

void Heard(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned argc, const ScriptValue* argv)
{
    auto* e = argc && argv[0].IsObjectKind() ? dynamic_cast<instance::Event*>(static_cast<ScriptObject*>(argv[0].GetObject()))
                                             : nullptr;
    if (!e) return;
    std::string line = e->Type.ToCStr();
    if (auto* p = dynamic_cast<instance::ProgressEvent*>(e))
        line += " " + std::to_string(p->BytesLoaded) + "/" + std::to_string(p->BytesTotal);
    ScriptValue text;
    ASString value(vm.GetStringManager());
    if (line == "ioError" && e->GetProperty(Multiname(vm, "text"), text) && text.ToString(value))
        line += std::string(" ") + value.ToCStr();
    gEvents.push_back(line);
}
const MethodThunkEntry RowHeard{Heard, nullptr, "heard", nullptr,
                                MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)};

// A URL loader that notes what its load reports, each as one line.
class RecordingURLLoader : public ScriptURLLoader {
public:
    explicit RecordingURLLoader(DataFormat format) : Format(format) {}
    DataFormat GetDataFormat() const override { return Format; }
    void SetDataText(const char* text, size_t size) override { Heard.push_back("text " + std::string(text, size)); }
    void SetDataBytes(const uint8_t* data, size_t size) override
    {
        std::string line = "bytes";
        char hex[4];
        for (size_t i = 0; i < size; ++i) {
            std::snprintf(hex, sizeof hex, " %02x", data[i]);
            line += hex;
        }
        Heard.push_back(line);
    }
    void SetDataVariables(const std::vector<ScriptURLVariable>& variables) override
    {
        std::string line = "vars";
        for (const ScriptURLVariable& v : variables) line += std::string(" ") + v.Name.ToCStr() + "=" + v.Value.ToCStr();
        Heard.push_back(line);
    }
    void OnError(const char* message) override { Heard.push_back(std::string("error ") + message); }
    void OnOpen() override { Heard.push_back("open"); }
    void OnProgress(uint64_t loaded, uint64_t total) override
    {
        Heard.push_back("progress " + std::to_string(loaded) + "/" + std::to_string(total));
    }
    void OnComplete() override { Heard.push_back("complete"); }

    DataFormat Format;
    std::vector<std::string> Heard;
};

// A child movie of the version and file attributes; its document class is a plain dispatcher so
// that its root gets a script object.
Bytes ChildMovie(uint8_t version = 10, uint32_t attributes = 0x08)
{
    SwfTest::MovieOptions o;
    o.Version = version;
    o.FrameRate = 12 << 8;
    o.Width = 2000;
    o.Height = 1000;
    return SwfTest::Movie(Concat({MovieRootTest::FileAttributes(attributes),
                                  SwfTest::SymbolClass({{0, "flash.events.EventDispatcher"}}), ShowFrame(), SwfTest::End()}),
                          o);
}

// Serves "img://<name>" images of the sizes it holds, 4 x 3 for "pic".
class TestImageCreator : public ImageCreator {
public:
    Render::Image* LoadProtocolImage(const ImageCreateInfo&, const String& url) override
    {
        Urls.push_back(url.ToCStr());
        const std::string text = url.ToCStr();
        if (text.size() < 3 || text.compare(text.size() - 3, 3, "pic") != 0) return nullptr;
        return Render::RawImage::Create(Render::Image_R8G8B8A8, 1, {4, 3}, 0);
    }
    std::vector<std::string> Urls;
};

} // namespace

class ScriptLoads : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        gEvents.clear();
        Creator = Ptr<TestImageCreator>::Adopt(new TestImageCreator());
    }
    void TearDown() override
    {
        Info.Reset();
        Info2.Reset();
        Holder = nullptr;
        Holder2 = nullptr;
        Creator = nullptr;
        Tasks = nullptr; // the loader keeps it until it goes
        ScriptMovieTest::TearDown();
    }
    // The main movie, with or without the image creator, and a Loader's parts: its container on
    // the stage and its content LoaderInfo listening to every load event.
    void Begin(bool withCreator = true, bool threaded = false)
    {
        if (withCreator) TheLoader->SetState(StateBag::State_ImageCreator, Creator.Get());
        if (threaded) {
            Tasks = Ptr<TaskManager>::Adopt(new TaskManager());
            TheLoader->SetState(StateBag::State_TaskManager, Tasks.Get());
        }
        ASSERT_TRUE(Start(Concat({ShowFrame(), ShowFrame(), SwfTest::End()}), 2));
        Movie->Advance(0);
        ASSERT_TRUE(Root()->Init());
        VM = Root()->GetVM();
        Holder = MakeHolder("holder");
        Info = MakeInfo();
        Holder2 = MakeHolder("holder2");
        Info2 = MakeInfo();
    }
    Ptr<Sprite> MakeHolder(const char* name)
    {
        Ptr<Sprite> s = NewSprite();
        Root()->OnObjectCreated(s.Get());
        ASString n(Movie->GetStringManager());
        n = name;
        s->SetName(n);
        EXPECT_TRUE(Stage()->AddChildAt(s.Get(), Stage()->GetDisplayList().GetCount()));
        return s;
    }
    ScriptPtr<instance::LoaderInfo> MakeInfo()
    {
        ScriptValue made;
        VM->ConstructByName("flash.display.LoaderInfo", VM->GetSystemDomain(), made, 0, nullptr, false);
        auto* info = made.IsObjectKind() ? dynamic_cast<instance::LoaderInfo*>(static_cast<ScriptObject*>(made.GetObject()))
                                         : nullptr;
        EXPECT_NE(info, nullptr);
        if (!info) return {};
        for (const char* type : {"open", "progress", "init", "complete", "ioError", "unload"}) {
            ASString t(VM->GetStringManager());
            t = type;
            info->AddEventListener(t, MovieRootTest::Native(RowHeard), false, 0, false);
        }
        return ScriptPtr<instance::LoaderInfo>(info);
    }
    ScriptLoadTarget Target() const { return ScriptLoadTarget{Info.Get(), Info.Get(), Holder.Get()}; }
    ScriptLoadTarget Target2() const { return ScriptLoadTarget{Info2.Get(), Info2.Get(), Holder2.Get()}; }
    ScriptPtr<ScriptObject> Request(const char* url)
    {
        ScriptValue made;
        ScriptValue arg;
        ASString text(VM->GetStringManager());
        text = url;
        arg = ScriptValue(text);
        VM->ConstructByName("flash.net.URLRequest", VM->GetSystemDomain(), made, 1, &arg, false);
        EXPECT_TRUE(made.IsObjectKind());
        return ScriptPtr<ScriptObject>(static_cast<ScriptObject*>(made.GetObject()));
    }
    void Load(const char* url, const ScriptLoadTarget& target)
    {
        ScriptPtr<ScriptObject> request = Request(url);
        Root()->QueueLoad(request.Get(), target, 0);
    }
    // One frame of the movie: the load queue, then the frame and its action queue.
    void Frame() { Movie->Advance(1.0f / 30); }
    size_t Children(const Sprite* s) const { return s->GetDisplayList().GetCount(); }
    DisplayObject* Content(const Sprite* s) const { return Children(s) ? s->GetDisplayList().GetAt(0) : nullptr; }
    std::string Read(ScriptObject* object, const char* name)
    {
        ScriptValue out;
        ASString text(VM->GetStringManager());
        if (!object->GetProperty(Multiname(*VM, name), out) || !out.ToString(text)) return "?";
        return text.ToCStr();
    }

    // Every threaded read ends before the movie is asked to go on.
    void ThreadedFrame()
    {
        if (Tasks) Tasks->WaitAll();
        Frame();
    }

    ScriptVM* VM = nullptr;
    Ptr<TaskManager> Tasks;
    Ptr<TestImageCreator> Creator;
    Ptr<Sprite> Holder, Holder2;
    ScriptPtr<instance::LoaderInfo> Info, Info2;
};

TEST_F(ScriptLoads, MovieFileRaisesOpenProgressThenInitAndCompleteWhenTheActionQueueRuns)
{
    const Bytes child = ChildMovie();
    Opener->Files["child.swf"] = child;
    Begin();
    Load("child.swf", Target());
    EXPECT_TRUE(gEvents.empty()) << "nothing happens before the movie advances";
    EXPECT_EQ(Root()->GetPendingLoadCount(), 1u);
    EXPECT_EQ(Read(Info.Get(), "contentType"), "unknown");
    EXPECT_EQ(Read(Info.Get(), "bytesTotal"), "0");

    Frame();
    const std::string size = std::to_string(child.size());
    EXPECT_EQ(gEvents, (std::vector<std::string>{"open", "progress " + size + "/" + size, "init", "complete"}));
    EXPECT_EQ(Root()->GetPendingLoadCount(), 0u);
    ASSERT_EQ(Children(Holder.Get()), 1u);
    DisplayObject* root = Content(Holder.Get());
    ASSERT_TRUE(root->IsSprite());
    MovieDefImpl* def = root->GetResourceMovieDef();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(Root()->GetLoadedDefUses(def), 1u);
    EXPECT_EQ(Info->GetContentDisplay(), root);
    EXPECT_EQ(Info->Content.Get(), Root()->GetScriptObject(root)) << "the content link is the root's script object";
    EXPECT_EQ(root->GetFieldOfView(), 55.0);

    // Facts of the loaded movie, now read from its definition.
    EXPECT_EQ(Read(Info.Get(), "contentType"), "application/x-shockwave-flash");
    EXPECT_EQ(Read(Info.Get(), "url"), "child.swf");
    EXPECT_EQ(Read(Info.Get(), "bytesLoaded"), size);
    EXPECT_EQ(Read(Info.Get(), "bytesTotal"), size);
    EXPECT_EQ(Read(Info.Get(), "swfVersion"), "10");
    EXPECT_EQ(Read(Info.Get(), "frameRate"), "12");
    EXPECT_EQ(Read(Info.Get(), "width"), "100");
    EXPECT_EQ(Read(Info.Get(), "height"), "50");
    EXPECT_EQ(Read(Info.Get(), "actionScriptVersion"), "3");
}

TEST_F(ScriptLoads, NewLoaderInfoReadsNeutralValues)
{
    Begin();
    struct Case {
        const char* Name;
        const char* Value;
    };
    for (const Case& c : {Case{"bytesLoaded", "0"}, Case{"bytesTotal", "0"}, Case{"url", ""}, Case{"loaderURL", ""},
                          Case{"contentType", "unknown"}, Case{"width", "0"}, Case{"height", "0"},
                          Case{"frameRate", "0"}, Case{"swfVersion", "0"}, Case{"actionScriptVersion", "3"},
                          Case{"content", "null"}, Case{"loader", "null"}})
        EXPECT_EQ(Read(Info.Get(), c.Name), c.Value) << c.Name;
}

TEST_F(ScriptLoads, FailedLoadsRaiseOnlyIoErrorWithTheirUrlAndLogWhy)
{
    struct Case {
        const char* Url;
        const char* Logged;
    };
    const Case cases[] = {
        {"missing.swf", "Failed loading URL \"missing.swf\""},
        {"../child.swf", "Failed loading URL \"../child.swf\""},
        {"/child.swf", "Failed loading URL \"/child.swf\""},
        {"file:///child.swf", "Failed loading URL \"file:///child.swf\""},
        {"http://host/child.swf", "Failed loading URL \"http://host/child.swf\""},
        {"v8.swf", "Failed loading SWF \"v8.swf\": ActionScript version mismatch"},
        {"noflag.swf", "Failed loading SWF \"noflag.swf\": ActionScript version mismatch"},
        {"", "Failed loading URL \"\""},
    };
    Opener->Files["child.swf"] = ChildMovie();
    Opener->Files["/child.swf"] = ChildMovie();
    Opener->Files["v8.swf"] = ChildMovie(8);
    Opener->Files["noflag.swf"] = ChildMovie(10, 0);
    Begin();
    for (const Case& c : cases) {
        gEvents.clear();
        Log->Messages.clear();
        Load(c.Url, Target());
        Frame();
        EXPECT_EQ(gEvents, std::vector<std::string>{std::string("ioError Error reading ") + c.Url}) << c.Url;
        EXPECT_TRUE(Log->Has(c.Logged)) << c.Url << "\n" << Log->All();
        EXPECT_EQ(Children(Holder.Get()), 0u) << c.Url;
        EXPECT_EQ(Root()->GetLoadedDefCount(), 0u) << c.Url;
    }
}

TEST_F(ScriptLoads, IoErrorTextsKeepTheFirst1024CharactersOfTheUrl)
{
    Begin();
    const std::string url = std::string(2000, 'a') + ".swf";
    Load(url.c_str(), Target());
    Frame();
    EXPECT_EQ(gEvents, std::vector<std::string>{"ioError Error reading " + url.substr(0, 1024)});
}

TEST_F(ScriptLoads, ProtocolImagesLoadAtOnceWithTheLeadingSOtherwiseAtTheNextAdvance)
{
    struct Case {
        const char* Url;
        bool AtOnce;
    };
    for (const Case& c : {Case{"simg://pic", true}, Case{"SIMGPS://pic", true}, Case{"img://pic", false},
                          Case{"imgps://pic", false}}) {
        Begin();
        gEvents.clear();
        Load(c.Url, Target());
        const std::vector<std::string> all{"open", "init", "complete"};
        EXPECT_EQ(gEvents, c.AtOnce ? all : std::vector<std::string>{}) << c.Url;
        Frame();
        EXPECT_EQ(gEvents, all) << c.Url;
        ASSERT_EQ(Children(Holder.Get()), 1u) << c.Url;
        DisplayObject* content = Content(Holder.Get());
        ASSERT_EQ(content->GetObjectType(), DisplayObjectBase::Type_Bitmap);
        const Render::RectF b = static_cast<BitmapObject*>(content)->GetBoundsLocal();
        EXPECT_EQ(b.x2 - b.x1, 80.0f);
        EXPECT_EQ(b.y2 - b.y1, 60.0f);
        EXPECT_EQ(content->GetResourceMovieDef()->GetVersion(), -1);
        EXPECT_EQ(content->GetResourceMovieDef()->GetResourceKind(), MovieDefImpl::Kind_Image);
        EXPECT_EQ(Creator->Urls.back(), c.Url);
        TearDown();
        SetUp();
    }
}

TEST_F(ScriptLoads, ProtocolImagesThatCannotBeMadeRaiseIoError)
{
    struct Case {
        bool Creator;
        const char* Url;
        const char* Logged;
    };
    for (const Case& c : {Case{true, "simg://none", "ImageCreator::LoadProtocolImage failed to load image \"simg://none\""},
                          Case{false, "simg://pic", "ImageCreator is not installed, failed to load image \"simg://pic\""},
                          Case{false, "img://pic", "ImageCreator is not installed, failed to load image \"img://pic\""}}) {
        Begin(c.Creator);
        Load(c.Url, Target());
        Frame();
        EXPECT_EQ(gEvents, std::vector<std::string>{std::string("ioError Error reading ") + c.Url}) << c.Url;
        EXPECT_TRUE(Log->Has(c.Logged)) << Log->All();
        EXPECT_EQ(Children(Holder.Get()), 0u);
        TearDown();
        SetUp();
    }
}

TEST_F(ScriptLoads, LoadedBytesAreCopiedWhenQueued)
{
    Bytes child = ChildMovie();
    const std::string size = std::to_string(child.size());
    Begin();
    Root()->QueueLoadBytes(child.data(), child.size(), Target(), 0);
    std::fill(child.begin(), child.end(), uint8_t(0));
    Frame();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"open", "progress " + size + "/" + size, "init", "complete"}));
    ASSERT_EQ(Children(Holder.Get()), 1u);
    EXPECT_TRUE(Content(Holder.Get())->IsSprite());

    // Bytes that are no movie fail like a missing file.
    gEvents.clear();
    Root()->QueueLoadBytes(child.data(), child.size(), Target2(), 0);
    Frame();
    EXPECT_EQ(gEvents, std::vector<std::string>{"ioError Error reading "});
}

TEST_F(ScriptLoads, TheRootsOfTheMovieAndOfWhatItLoadsCountAgainstItsMemoryBudget)
{
    // The main timeline, the root of a loaded movie and the bitmap of a loaded image are admitted
    // as the objects a script makes are: each one's own bytes and its render node's count on the
    // budget's outside account, beside its script peer.
    struct Case {
        const char* Url;
        bool SecondTarget;
        uint64_t AtLeast;
    };
    const Case cases[] = {
        {"child.swf", false, sizeof(Sprite) + DisplayObjectBase::ContainerNodeBytes()},
        {"simg://pic", true, sizeof(BitmapObject) + DisplayObjectBase::ShapeNodeBytes()},
    };
    Opener->Files["child.swf"] = ChildMovie();
    Begin();
    const HeldBytes* outside = Root()->GetMovieHeapContext()->GetLimitHandler().GetOutside();
    ASSERT_NE(outside, nullptr);
    EXPECT_GE(outside->Get(), sizeof(Sprite) + DisplayObjectBase::ContainerNodeBytes()) << "the main timeline";
    for (const Case& c : cases) {
        const uint64_t before = outside->Get();
        Load(c.Url, c.SecondTarget ? Target2() : Target());
        Frame();
        ASSERT_EQ(Children(c.SecondTarget ? Holder2.Get() : Holder.Get()), 1u) << c.Url;
        EXPECT_GE(outside->Get() - before, c.AtLeast) << c.Url;
    }
}

TEST_F(ScriptLoads, EachLoadCountsItsDefinitionAndUnloadsReleaseIt)
{
    Opener->Files["child.swf"] = ChildMovie();
    Begin();
    Load("child.swf", Target());
    Load("child.swf", Target2());
    Frame();
    ASSERT_EQ(Children(Holder.Get()), 1u);
    ASSERT_EQ(Children(Holder2.Get()), 1u);
    MovieDefImpl* def = Content(Holder.Get())->GetResourceMovieDef();
    MovieDefImpl* def2 = Content(Holder2.Get())->GetResourceMovieDef();
    EXPECT_EQ(def->GetDataDef(), def2->GetDataDef()) << "the file is read once";
    Root()->RegisterLoadedDef(def);
    EXPECT_EQ(Root()->GetLoadedDefUses(def), 2u) << "a definition registered again counts twice";
    EXPECT_FALSE(Root()->ReleaseLoadedDef(def));

    gEvents.clear();
    LoaderContent::Unload(*Root(), Target(), false, false);
    EXPECT_EQ(gEvents, std::vector<std::string>{"unload"});
    EXPECT_EQ(Children(Holder.Get()), 0u);
    EXPECT_EQ(Info->Content.Get(), nullptr);
    EXPECT_EQ(Read(Info.Get(), "contentType"), "unknown");
    EXPECT_EQ(Root()->GetLoadedDefUses(def), 0u);
    EXPECT_EQ(Root()->GetLoadedDefUses(def2), 1u);

    // Nothing left to unload: no event, nothing released.
    gEvents.clear();
    LoaderContent::Unload(*Root(), Target(), false, false);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(Root()->GetLoadedDefUses(def2), 1u);

    LoaderContent::Unload(*Root(), Target2(), true, true);
    EXPECT_EQ(Root()->GetLoadedDefCount(), 0u);
    EXPECT_EQ(Children(Holder2.Get()), 0u);
}

TEST_F(ScriptLoads, UnloadCancelsPendingLoadsSilently)
{
    Opener->Files["child.swf"] = ChildMovie();
    Begin();
    Load("child.swf", Target());
    Load("img://pic", Target());
    EXPECT_EQ(Root()->GetPendingLoadCount(), 2u);
    LoaderContent::Unload(*Root(), Target(), false, false);
    EXPECT_EQ(Root()->GetPendingLoadCount(), 0u);
    Frame();
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(Children(Holder.Get()), 0u);
    EXPECT_EQ(Root()->GetLoadedDefCount(), 0u);
    EXPECT_TRUE(Creator->Urls.empty()) << "a cancelled image is never asked for";
}

TEST_F(ScriptLoads, PendingLoadsLetGoOfTheirScriptObjectsWhenTheMovieGoes)
{
    Opener->Files["child.swf"] = ChildMovie();
    Begin();
    Load("child.swf", Target());
    Info.Reset();
    Info2.Reset();
    Holder = nullptr;
    Holder2 = nullptr;
    // The movie (and its script heap) goes with the load still queued: LeakSanitizer and
    // AddressSanitizer watch the entry's references.
    Movie = nullptr;
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(ScriptLoads, ThreadedLoadsRaiseTheSameEventsOnceTheirFileIsRead)
{
    const Bytes child = ChildMovie();
    Opener->Files["child.swf"] = child;
    Opener->Files["v8.swf"] = ChildMovie(8);
    Begin(true, true);
    Load("child.swf", Target());
    EXPECT_EQ(Movie->GetTaskCount(), 1u);
    EXPECT_EQ(Movie->GetLoadQueueCount(), 0u);
    ThreadedFrame();
    const std::string size = std::to_string(child.size());
    EXPECT_EQ(gEvents, (std::vector<std::string>{"open", "progress " + size + "/" + size, "init", "complete"}));
    EXPECT_EQ(Movie->GetTaskCount(), 0u);
    ASSERT_EQ(Children(Holder.Get()), 1u);
    EXPECT_EQ(Root()->GetLoadedDefUses(Content(Holder.Get())->GetResourceMovieDef()), 1u);

    struct Case {
        const char* Url;
        const char* Logged;
    };
    for (const Case& c : {Case{"missing.swf", "Failed loading URL \"missing.swf\""},
                          Case{"../child.swf", "Failed loading URL \"../child.swf\""},
                          Case{"v8.swf", "Failed loading SWF \"v8.swf\": ActionScript version mismatch"}}) {
        gEvents.clear();
        Log->Messages.clear();
        Load(c.Url, Target2());
        ThreadedFrame();
        EXPECT_EQ(gEvents, std::vector<std::string>{std::string("ioError Error reading ") + c.Url});
        EXPECT_TRUE(Log->Has(c.Logged)) << Log->All();
        EXPECT_EQ(Children(Holder2.Get()), 0u);
    }
}

TEST_F(ScriptLoads, ALaterThreadedLoadOfTheSameLoaderSupersedesTheEarlierOne)
{
    Opener->Files["first.swf"] = ChildMovie(10);
    Opener->Files["second.swf"] = ChildMovie(11);
    Begin(true, true);
    Load("first.swf", Target());
    Load("second.swf", Target());
    Load("first.swf", Target2());
    ThreadedFrame();
    EXPECT_EQ(Movie->GetTaskCount(), 0u);
    ASSERT_EQ(Children(Holder.Get()), 1u);
    EXPECT_EQ(Content(Holder.Get())->GetResourceMovieDef()->GetVersion(), 11) << "only the second load delivers";
    EXPECT_EQ(Read(Info.Get(), "swfVersion"), "11");
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "complete"), 2) << "one for each Loader";
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "open"), 2);
    EXPECT_EQ(Children(Holder2.Get()), 1u) << "another Loader's load is not touched";
}

TEST_F(ScriptLoads, EmptyUrlsAndProtocolImagesWaitInTheLoadQueueEvenWithATaskManager)
{
    Begin(true, true);
    Load("", Target());
    Load("img://pic", Target2());
    EXPECT_EQ(Movie->GetLoadQueueCount(), 2u);
    EXPECT_EQ(Movie->GetTaskCount(), 0u);
    ThreadedFrame();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"ioError Error reading ", "open", "init", "complete"}));
}

TEST_F(ScriptLoads, ProgressCountsAreKeptOnlyWhenSomeoneListensUntilTheContentAnswers)
{
    const Bytes child = ChildMovie();
    const std::string size = std::to_string(child.size());
    Opener->Files["child.swf"] = child;
    Begin();
    // A second LoaderInfo that hears nothing.
    ScriptValue made;
    VM->ConstructByName("flash.display.LoaderInfo", VM->GetSystemDomain(), made, 0, nullptr, false);
    ScriptPtr<instance::LoaderInfo> deaf(dynamic_cast<instance::LoaderInfo*>(static_cast<ScriptObject*>(made.GetObject())));
    ASSERT_TRUE(deaf.Get());
    Load("child.swf", Target());
    Load("child.swf", ScriptLoadTarget{deaf.Get(), deaf.Get(), Holder2.Get()});
    Movie->Advance(0); // the load queue only: init and complete wait for the frame
    EXPECT_EQ(gEvents, (std::vector<std::string>{"open", "progress " + size + "/" + size}));
    EXPECT_EQ(Read(Info.Get(), "bytesLoaded"), size);
    EXPECT_EQ(Read(deaf.Get(), "bytesLoaded"), "0");
    EXPECT_EQ(Read(deaf.Get(), "bytesTotal"), "0");
    Frame();
    EXPECT_EQ(Read(deaf.Get(), "bytesLoaded"), size) << "the content's movie answers now";
    EXPECT_EQ(Read(deaf.Get(), "bytesTotal"), size);
    deaf.Reset();
}

class UrlLoads : public ScriptLoads {
protected:
    // Each file read in a loader's format, or refused, at the next advance.
    void ReadEachFormat(bool threaded)
    {
        using Format = ScriptURLLoader::DataFormat;
        const auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
        Opener->Files["notes.txt"] = text("\xEF\xBB\xBFhello");
        // "hi" and U+1F600 in UTF-16LE behind its mark, then a lone high surrogate.
        Opener->Files["wide.txt"] = {0xFF, 0xFE, 'h', 0, 'i', 0, 0x3D, 0xD8, 0x00, 0xDE, 0x3D, 0xD8};
        Opener->Files["data.bin"] = {0, 1, 2, 0xFF};
        Opener->Files["vars.txt"] = text("a=1&b=x%20y&&c&d=%zz&%C3%A9=%u00e9");
        Opener->Files["/notes.txt"] = text("hello");
        struct Case {
            const char* Url;
            Format Wants;
            std::vector<std::string> Heard;
        };
        const Case cases[] = {
            {"notes.txt", Format::Text, {"text hello", "open", "progress 8/8", "complete"}},
            {"notes.txt", Format::Binary, {"bytes ef bb bf 68 65 6c 6c 6f", "open", "progress 8/8", "complete"}},
            {"wide.txt", Format::Text, {"text hi\xF0\x9F\x98\x80\xEF\xBF\xBD", "open", "progress 12/12", "complete"}},
            {"data.bin", Format::Binary, {"bytes 00 01 02 ff", "open", "progress 4/4", "complete"}},
            {"vars.txt", Format::Variables,
             {"vars a=1 b=x y c= d=%zz \xC3\xA9=\xC3\xA9", "open", "progress 34/34", "complete"}},
            {"missing.txt", Format::Text, {"error Can't open missing.txt"}},
            {"../notes.txt", Format::Text, {"error Can't open ../notes.txt"}},
            {"/notes.txt", Format::Text, {"error Can't open /notes.txt"}},
            {"file:///notes.txt", Format::Binary, {"error Can't open file:///notes.txt"}},
            {"", Format::Variables, {"error Can't open "}},
        };
        Begin(true, threaded);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Url);
            auto loader = Ptr<RecordingURLLoader>::Adopt(new RecordingURLLoader(c.Wants));
            Root()->QueueURLLoad(Request(c.Url).Get(), loader.Get(), 0);
            EXPECT_TRUE(loader->Heard.empty()) << "nothing before the movie advances";
            Frame();
            EXPECT_EQ(loader->Heard, c.Heard);
        }
    }
};

TEST_F(UrlLoads, ReadTheirFileInTheLoadersFormatAtTheNextAdvance) { ReadEachFormat(false); }

// The task manager's threads read content only: data loads complete all the same.
TEST_F(UrlLoads, CompleteWithATaskManagerToo) { ReadEachFormat(true); }

TEST_F(UrlLoads, ALoadersNewLoadReplacesItsPendingOneAndVariablesCompleteWithoutOpen)
{
    Opener->Files["one.txt"] = {'1'};
    Opener->Files["two.txt"] = {'2', '2'};
    Begin();
    auto loader = Ptr<RecordingURLLoader>::Adopt(new RecordingURLLoader(ScriptURLLoader::DataFormat::Text));
    Root()->QueueURLLoad(Request("one.txt").Get(), loader.Get(), 0);
    Root()->QueueURLLoad(Request("two.txt").Get(), loader.Get(), 0);
    Frame();
    EXPECT_EQ(loader->Heard, (std::vector<std::string>{"text 22", "open", "progress 2/2", "complete"}));

    // Variables read elsewhere: handed over, then progress and complete.
    auto vars = Ptr<RecordingURLLoader>::Adopt(new RecordingURLLoader(ScriptURLLoader::DataFormat::Variables));
    const std::string text = "a=1&b=x%20y";
    Root()->ProcessLoadVars(vars.Get(), "v.txt", text.data(), text.size(), true);
    Root()->ProcessLoadVars(vars.Get(), "w.txt", nullptr, 0, false);
    EXPECT_EQ(vars->Heard,
              (std::vector<std::string>{"vars a=1 b=x y", "progress 11/11", "complete", "error Can't open w.txt"}));

    // A movie root going away drops the loads it has pending, without a word.
    auto late = Ptr<RecordingURLLoader>::Adopt(new RecordingURLLoader(ScriptURLLoader::DataFormat::Text));
    Root()->QueueURLLoad(Request("one.txt").Get(), late.Get(), 0);
    Info.Reset();
    Info2.Reset();
    Holder = nullptr;
    Holder2 = nullptr;
    Movie = nullptr;
    EXPECT_TRUE(late->Heard.empty());
}

TEST_F(ScriptLoads, ALoadedMoviesCodeJoinsTheDomainItsLoadNames)
{
    SwfTest::MovieOptions o;
    o.Version = 10;
    Opener->Files["coded.swf"] = SwfTest::Movie(Concat({MovieRootTest::FileAttributes(0x08), MovieRootTest::DoAbc("block", MovieRootTest::EmptyAbc()),
                                                         SwfTest::SymbolClass({{0, "flash.events.EventDispatcher"}}), ShowFrame(), SwfTest::End()}),
                                                 o);
    Begin();
    ScriptPtr<ScriptAppDomain> child;
    child.Pick(VM->MakeChildDomain(VM->GetDefaultDomain()));
    ASSERT_TRUE(child);
    struct Case {
        ScriptAppDomain* Given;
        ScriptAppDomain* Want;
    };
    const Case cases[] = {{child.Get(), child.Get()}, {nullptr, VM->GetDefaultDomain()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Given ? "child domain" : "none");
        ScriptLoadTarget target = Target();
        target.Domain = c.Given;
        Load("coded.swf", target);
        Frame();
        DisplayObject* root = Content(Holder.Get());
        ASSERT_NE(root, nullptr);
        // Once added to the Loader the root takes its container's domain, as every child does.
        ScriptPtr<ScriptAbcFile> found;
        found.Pick(VM->FindFile("coded.swf[block]", c.Want));
        ASSERT_TRUE(found) << "the block's file in the domain asked for";
        EXPECT_EQ(found->GetDomain(), c.Want);
        Root()->CancelLoadsFor(Info.Get());
        EXPECT_EQ(Root()->GetLoadedFileCount(root->GetResourceMovieDef()), 1u);
        LoaderContent::Unload(*Root(), Target(), false, false);
        // The movie's code goes with it: loading it again runs its blocks again.
        ScriptPtr<ScriptAbcFile> gone;
        gone.Pick(VM->FindFile("coded.swf[block]", c.Want));
        EXPECT_FALSE(gone) << "unloaded with its movie";
        EXPECT_EQ(found->GetDomain(), c.Want);
    }
    // The child domain, emptied, left its parent's list; the default domain stays.
    EXPECT_EQ(child->GetParent(), VM->GetDefaultDomain());
    EXPECT_EQ(VM->GetDefaultDomain()->GetChildCount(), 0u);
    EXPECT_EQ(VM->GetDefaultDomain()->GetParent(), VM->GetSystemDomain());
    child.Reset();
}

TEST_F(ScriptLoads, UnloadedContentTakesItsDomainOutOfTheTree)
{
    // Content is loaded into a new child domain of the movie's and unloaded, many times over: a
    // movie compiled from
    //     public class Kid extends Sprite { public function Kid() { trace("kid", new KidHelper().v); } }
    //     class KidHelper { public var v:int = 7; }
    // by URL and from bytes, a movie without code, and bytes that are no movie. Each domain leaves
    // the tree with its content (or its failed load), and all that a round made is freed: the
    // object count after each round is the count after the first. The first Kid is kept alive,
    // and its class still runs afterwards (its lookups reach the system domain through its own).
    const std::string hex =
        "4357530c3903000078da5d51db6ed340109df525dba6d7a855040f952cf38688d7094f899294aaa6502a016a5f7841f2"
        "d6de34db3ab6b5dee6f2c407f01ffc06bfd06fe089bf2863271095d14ade9939e7ccecf11cac5f00bb3f009e11081acf"
        "01e0db414a00fac7f349e24c852a64960edcb6e7bbcef1b0de57f1a877199c39d84d8b1e660377ac75de636c369b79b3"
        "d75ea66e58bbdbed32bfc33a9d16225ac522d57cde4a8b17eeb0ee60542a81282225738dfa2bb538fa2796dfaba4928a"
        "2326123111a92e58db6bbb2b282fd6d8b4f0789c5d0b2fca260c1bace3b73bab49d5b438ea8d3235e17ac8f33c91112f"
        "67b279ab1867d1dd8c4f456b94f062dc676be09a8c823d14ce65229493f28918b827398fc6c2b9cc163c11ce5570e1ae"
        "8df2bdae87d39deb7b99c498ba6cf564f6df9bd14bb6327308a7c6e3e363b0ffdbecc3cfc3ef683f1e9808752362d807"
        "0f0c0ad0302f640cb5ab5c492d76aa8dbd581679c217a64c35996e62ffbd4872a11a67b8ed6725a75c8b8f573dacd73e"
        "5ddf8a48db5af148987732de7b3b454f03e4738d8f51db4b4151568b9d60a9bb2435ce532d90a7e5542c2bcd27fdd30c"
        "7faf4c85b29b46d3b2379a3bb04d09a18649894d498d9a94924d4aead4daa6c62e35f6a8b16f4315049e84410c8235bb"
        "46c0221680494c034cac1865665b406c6221e2f0c17f388790c6afb6beda1f6c185927c63ba4977a042fe6df8b45105d"
        "abd098a11ed0d6832f20acf9e1861f6efa61dd0fb7fcd078e97f81a32ac6a46c634e8ec63692360eca254befdfe0f70f"
        "40adce21";
    Bytes kid;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) kid.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    const Bytes plain = ChildMovie();
    const Bytes junk = {'n', 'o', ' ', 'm', 'o', 'v', 'i', 'e'};
    Opener->Files["kid.swf"] = kid;
    Begin();
    struct Case {
        const char* Label;
        const Bytes* Movie;
        bool ByUrl;
        int Kids; // "kid 7" traces of each round
    };
    const Case cases[] = {{"movie with code, by URL", &kid, true, 1},
                          {"movie with code, from bytes", &kid, false, 1},
                          {"movie without code", &plain, false, 0},
                          {"bytes that are no movie", &junk, false, 0}};
    constexpr int Rounds = 6;
    ScriptPtr<ScriptObject> kept;
    ScriptCycleCollector& collector = VM->GetCollector();
    const auto traces = [&] {
        std::vector<std::string> out;
        for (const auto& m : Log->Messages)
            if (m.first == ScriptMovieRoot::Log_Trace) out.push_back(m.second);
        return out;
    };
    size_t kids = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        size_t objects = 0;
        for (int round = 0; round < Rounds; ++round) {
            SCOPED_TRACE(round);
            ScriptPtr<ScriptAppDomain> domain;
            domain.Pick(VM->MakeChildDomain(VM->GetDefaultDomain()));
            ASSERT_TRUE(domain);
            ScriptLoadTarget target = Target();
            target.Domain = domain.Get();
            Info->AppDomain.SetPtr(domain.Get());
            if (c.ByUrl) Load("kid.swf", target);
            else Root()->QueueLoadBytes(c.Movie->data(), c.Movie->size(), target, 0);
            Frame();
            if (c.Movie != &junk) ASSERT_NE(Content(Holder.Get()), nullptr);
            if (!kept && c.Kids) kept.SetPtr(ScriptDisplayObject::Of(Content(Holder.Get()))->GetScriptObject());
            EXPECT_EQ(VM->GetDefaultDomain()->GetChildCount(), 1u);
            LoaderContent::Unload(*Root(), Target(), false, false);
            EXPECT_EQ(VM->GetDefaultDomain()->GetChildCount(), 0u) << "the domain left with its content";
            EXPECT_EQ(domain->GetParent(), VM->GetDefaultDomain());
            domain.Reset();
            collector.Collect(~0u, false, nullptr);
            if (round == 1) objects = collector.GetObjectCount();
            if (round > 1) EXPECT_EQ(collector.GetObjectCount(), objects);
            kids += size_t(c.Kids);
        }
    }
    EXPECT_EQ(traces(), std::vector<std::string>(kids, "kid 7\n")) << Log->All();
    ASSERT_TRUE(kept);
    ScriptTraits* kidTraits = kept->GetTraits();
    ASSERT_NE(kidTraits, nullptr);
    ASSERT_NE(kidTraits->GetClass(), nullptr);
    ScriptPtr<ScriptObject> made;
    EXPECT_TRUE(VM->ConstructInstance(made, kidTraits->GetClass(), 0, nullptr)) << Log->All();
    EXPECT_EQ(traces().size(), kids + 1) << Log->All();
    EXPECT_EQ(traces().back(), "kid 7\n") << Log->All();
}
