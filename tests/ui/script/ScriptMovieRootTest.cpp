#include "MovieRootTestSupport.h"

#include "ui/player/UserEventHandler.h"
#include "ui/player/MovieMemoryBudget.h"
#include "ui/player/MovieMemoryParams.h"
#include "ui/script/MovieHeapLimitHandler.h"
#include "ui/script/MovieHeapContext.h"
#include "ui/render/text/Allocator.h"
#include "ui/script/ActionQueue.h"
#include "ui/script/EventChains.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using MovieRootTest::Native;
using MovieRootTest::RecordingPeer;
using SwfTest::Concat;
using SwfTest::ShowFrame;

namespace {

int gCalls = 0;
void CountCall(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    ++gCalls;
}
void ThrowRange(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    vm.ThrowRangeError(ScriptError(ScriptError::WrongArgumentCount, vm));
}
constexpr uint64_t AnyArgs = MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount);
const MethodThunkEntry CountRow{CountCall, nullptr, "count", nullptr, AnyArgs};
std::string gRan;
template <char Who>
void NoteRun(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    gRan += Who;
}
const MethodThunkEntry RunA{NoteRun<'a'>, nullptr, "a", nullptr, AnyArgs};
const MethodThunkEntry RunB{NoteRun<'b'>, nullptr, "b", nullptr, AnyArgs};
const MethodThunkEntry RunC{NoteRun<'c'>, nullptr, "c", nullptr, AnyArgs};
const MethodThunkEntry ThrowRow{ThrowRange, nullptr, "fail", nullptr, AnyArgs};

} // namespace

class MovieRoots : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        gCalls = 0;
        ASSERT_TRUE(Start(Concat({ShowFrame(), ShowFrame(), SwfTest::End()}), 2));
        ASSERT_TRUE(Root()->Init());
        Watch(Stage());
    }
    // The object's script side becomes a recording peer.
    RecordingPeer* Watch(DisplayObjectBase* object)
    {
        auto* peer = new RecordingPeer(object, Root(), &Sink.Events);
        object->SetScriptPeer(peer);
        return peer;
    }
    ActionEntry* Queue(unsigned level, DisplayObjectBase* target, ActionEntry::KindType kind = ActionEntry::Kind_Callback)
    {
        ActionEntry* e = Root()->InsertAction(level);
        e->Kind = kind;
        e->Target = target;
        return e;
    }

    struct {
        std::vector<MovieRootTest::Recorded> Events;
    } Sink;
};

TEST_F(MovieRoots, ActionLevelsRunInOrderAndAnEntryQueuedWhileItsLevelRunsRunsInTheSameRun)
{
    static std::vector<int>* order;
    std::vector<int> seen;
    order = &seen;
    static ScriptMovieRoot* root;
    root = Root();
    auto record = [](ActionEntry* e, int) {
        order->push_back(int(e->Event.Params[0]));
        if (e->Event.Params[0] == 31) { // queues at its own level, and at level 6
            ActionEntry* more = root->InsertAction(3);
            more->Kind = ActionEntry::Kind_Callback;
            more->Target = e->Target;
            more->Event.Params[0] = 32;
            more->Callback = e->Callback;
            ActionEntry* later = root->InsertAction(6);
            later->Kind = ActionEntry::Kind_Callback;
            later->Target = e->Target;
            later->Event.Params[0] = 60;
            later->Callback = e->Callback;
        }
    };
    for (unsigned level : {5u, 3u, 0u, 1u}) {
        ActionEntry* e = Queue(level, Stage());
        e->Event.Params[0] = level * 10 + 1;
        e->Callback = record;
    }
    Root()->RunLevels0to5();
    EXPECT_EQ(seen, (std::vector<int>{1, 11, 31, 32, 51}));
    EXPECT_EQ(Root()->GetActionCount(6), 1u) << "level 6 waits for the root's frame step";
    Root()->RunRootFrameStep(false);
    EXPECT_EQ(Root()->GetActionCount(6), 1u) << "no step without the first-frame flag";
    Root()->RunRootFrameStep(true);
    EXPECT_EQ(Root()->GetActionCount(3), 1u);
    Root()->RunLevel(3);
    EXPECT_EQ(seen.back(), 60);
    for (unsigned level = 0; level < ActionQueue::LevelCount; ++level) EXPECT_EQ(Root()->GetActionCount(level), 0u);
}

TEST_F(MovieRoots, InertEntriesDoNothingAndFreedEntriesArePooledUpToFifty)
{
    Ptr<Sprite> removed = NewSprite();
    removed->SetStateFlag(DOState_PendingRemoval);
    Ptr<Sprite> dropped = NewSprite();
    Watch(removed.Get());
    Watch(dropped.Get());
    Queue(2, nullptr, ActionEntry::Kind_Event)->Event.EventId = 2;
    Queue(2, removed.Get(), ActionEntry::Kind_Event)->Event.EventId = 2;
    Queue(2, dropped.Get(), ActionEntry::Kind_Event)->Event.EventId = 2;
    Queue(2, Stage(), ActionEntry::Kind_Event)->Event.EventId = 0x1000010;
    Root()->RemoveActionsFor(2, dropped.Get());
    EXPECT_EQ(Root()->GetActionCount(2), 4u) << "an entry losing its target stays in its level";
    Root()->RunLevel(2);
    ASSERT_EQ(Sink.Events.size(), 1u);
    EXPECT_EQ(Sink.Events[0].Target, Stage());
    EXPECT_EQ(Sink.Events[0].EventId, 0x1000010u);

    for (int i = 0; i < 60; ++i) Queue(4, Stage(), ActionEntry::Kind_Event);
    Root()->RunLevel(4);
    EXPECT_EQ(Root()->GetActionQueue().FreeNodeCount, ActionQueue::MaxFreeNodes);
    for (int i = 0; i < 60; ++i) Queue(4, Stage());
    Root()->ClearAll();
    EXPECT_EQ(Root()->GetActionCount(4), 0u);
    EXPECT_EQ(Root()->GetActionQueue().FreeNodeCount, ActionQueue::MaxFreeNodes);
}

TEST_F(MovieRoots, AFunctionEntryThatThrowsIsWrittenOutAndMarksItsTarget)
{
    Ptr<Sprite> clip = NewSprite();
    Queue(3, clip.Get(), ActionEntry::Kind_Function)->Function = Native(ThrowRow);
    Queue(3, Stage(), ActionEntry::Kind_Function)->Function = Native(CountRow);
    Root()->RunLevel(3);
    EXPECT_TRUE(clip->HasStateFlag(DOState_ScriptError));
    EXPECT_FALSE(Stage()->HasStateFlag(DOState_ScriptError));
    EXPECT_EQ(gCalls, 1) << "the run goes on with the next entry";
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 1u) << Log->All();
    EXPECT_TRUE(Log->Has("RangeError")) << Log->All();
    EXPECT_FALSE(Root()->GetVM()->IsExceptionPending());
}

TEST_F(MovieRoots, FrameScriptsQueueWhenTheirFrameIsEnteredBetweenTheFrameBroadcasts)
{
    ASSERT_TRUE(Root()->AddToChain(EventChains::Event_FrameConstructed, Stage()));
    ASSERT_TRUE(Root()->AddToChain(EventChains::Event_ExitFrame, Stage()));
    ASSERT_TRUE(Root()->AddToChain(EventChains::Event_EnterFrame, Stage()));
    ASSERT_TRUE(Root()->SetFrameScript(Stage(), 1, Native(CountRow)));
    Movie->Advance(1.0f / 30, 0, false);
    EXPECT_EQ(Stage()->GetCurrentFrame(), 1u);
    EXPECT_EQ(gCalls, 1);
    std::vector<uint32_t> ids;
    for (const auto& e : Sink.Events) ids.push_back(e.EventId);
    EXPECT_EQ(ids, (std::vector<uint32_t>{EventChains::Event_EnterFrame, EventChains::Event_FrameConstructed,
                                          EventChains::Event_ExitFrame}));
    Movie->Advance(1.0f / 30, 0, false); // back to frame 0: no script there
    EXPECT_EQ(gCalls, 1);
    Movie->Advance(1.0f / 30, 0, false);
    EXPECT_EQ(gCalls, 2) << "each entry into the frame queues it again";
}

TEST_F(MovieRoots, FrameScriptsRunInTheInteractiveListsOrder)
{
    // a holds c; b follows a on the stage. The scripts are set in another order.
    Ptr<Sprite> a = NewSprite(), b = NewSprite(), c = NewSprite();
    ASSERT_TRUE(Stage()->AddChildAt(a.Get(), 0));
    ASSERT_TRUE(Stage()->AddChildAt(b.Get(), 1));
    ASSERT_TRUE(a->AddChildAt(c.Get(), 0));
    gRan.clear();
    ASSERT_TRUE(Root()->SetFrameScript(b.Get(), 1, Native(RunB)));
    ASSERT_TRUE(Root()->SetFrameScript(c.Get(), 1, Native(RunC)));
    ASSERT_TRUE(Root()->SetFrameScript(a.Get(), 1, Native(RunA)));
    Movie->Advance(1.0f / 30, 0, false);
    EXPECT_EQ(gRan, "acb");
}

TEST_F(MovieRoots, MemoryParametersTuneTheScriptHeapAndItsCollector)
{
    struct Case {
        const char* What;
        std::function<void(MovieMemoryParams&)> Set;
        uint32_t Roots, Interval, PassA, PassB, PassC;
        uint64_t FirstLimit, UserLimit;
        float Growth;
    };
    // Without a footprint limit of its own the heap stops at the movie memory budget.
    const uint64_t budget = MovieMemoryBudget::GetDefaultLimit();
    const Case cases[] = {
        {"all ones", [](MovieMemoryParams&) {}, 1000, 0, 5, 5, 10, 0x20000, budget, 0.25f},
        {"every field", [](MovieMemoryParams& p) {
             p.MaxCollectionRoots = 200;
             p.FramesBetweenCollections = 30;
             p.InitialHeapLimit = 0x40000;
             p.PassPeriodA = 2, p.PassPeriodB = 3, p.PassPeriodC = 4;
             p.HeapLimitMultiplier = 0.5f;
             p.Desc.FootprintLimit = 1u << 24;
         }, 200, 30, 2, 3, 4, 0x40000, 1u << 24, 0.5f},
        {"past the signed range and zero periods", [](MovieMemoryParams& p) {
             p.MaxCollectionRoots = 0x80000000u;
             p.FramesBetweenCollections = 0;
             p.PassPeriodA = p.PassPeriodB = p.PassPeriodC = 0;
         }, 1000, 0, 1, 1, 1, 0x20000, budget, 0.25f},
        {"a budget below the footprint limit", [](MovieMemoryParams& p) {
             p.Desc.FootprintLimit = 1u << 24;
             p.MemoryBudget = 1u << 22;
         }, 1000, 0, 5, 5, 10, 0x20000, 1u << 22, 0.25f},
    };
    for (const Case& c : cases) {
        MovieMemoryParams params = MovieMemoryParams::Defaults();
        c.Set(params);
        auto movie = Ptr<MovieImpl>::Adopt(Def->CreateInstance(params, false));
        ASSERT_TRUE(movie) << c.What;
        auto* root = static_cast<ScriptMovieRoot*>(movie->GetScriptRoot());
        ASSERT_NE(root, nullptr);
        MovieHeapContext* context = root->GetMovieHeapContext();
        const ScriptCycleCollector* collector = context->GetCollector();
        EXPECT_EQ(collector->GetRootThreshold(), c.Roots) << c.What;
        EXPECT_EQ(collector->GetCollectInterval(), c.Interval) << c.What;
        EXPECT_EQ(collector->GetPassPeriod(0), c.PassA) << c.What;
        EXPECT_EQ(collector->GetPassPeriod(1), c.PassB) << c.What;
        EXPECT_EQ(collector->GetPassPeriod(2), c.PassC) << c.What;
        // The heap's limit grows from the first one as the movie is made; the hand-over is checked.
        const uint32_t first = uint32_t(AS3Support::HeapParamsOf(params).InitialHeapLimit);
        EXPECT_EQ(first == UINT32_MAX ? uint64_t(MovieHeapContext::DefaultInitialLimit) : first, c.FirstLimit) << c.What;
        EXPECT_GE(context->GetHeap()->GetDesc().FootprintLimit, c.FirstLimit) << c.What;
        EXPECT_EQ(context->GetLimitHandler().GetUserLimit(), c.UserLimit) << c.What;
        EXPECT_FLOAT_EQ(context->GetLimitHandler().GetGrowthFactor(), c.Growth) << c.What;
        EXPECT_EQ(std::string(context->GetHeap()->GetName()).rfind("MovieView \"movie", 0), 0u) << context->GetHeap()->GetName();
    }
}

TEST_F(MovieRoots, ChainsHoldEachListenerOnceAndForgetObjectsThatDied)
{
    Ptr<Sprite> a = NewSprite(), b = NewSprite();
    Watch(a.Get());
    Watch(b.Get());
    const uint32_t id = EventChains::Event_EnterFrame;
    EXPECT_TRUE(Root()->AddToChain(id, a.Get()));
    EXPECT_TRUE(Root()->AddToChain(id, a.Get()));
    EXPECT_TRUE(Root()->AddToChain(id, b.Get()));
    EXPECT_EQ(Root()->GetEventChains().GetPlaceCount(id), 2u);
    const Sprite* gone = b.Get();
    b = nullptr;
    Root()->RemoveFromChain(id, a.Get());
    EXPECT_EQ(Root()->GetEventChains().GetPlaceCount(id), 2u) << "a removed place stays until the next broadcast";
    Root()->BroadcastEnterFrame();
    EXPECT_TRUE(Sink.Events.empty()) << "the collected object receives nothing";
    EXPECT_EQ(Root()->GetEventChains().GetPlaceCount(id), 0u);
    (void)gone;

    EXPECT_TRUE(Root()->AddToChain(EventChains::Event_Activate, a.Get()));
    EXPECT_TRUE(Root()->AddToChain(EventChains::Event_Resize, a.Get()));
    Root()->SetActive(true);
    Root()->NotifyStageResize();
    ASSERT_EQ(Sink.Events.size(), 2u);
    EXPECT_EQ(Sink.Events[0].EventId, uint32_t(EventChains::Event_Activate));
    EXPECT_EQ(Sink.Events[1].EventId, uint32_t(EventChains::Event_Resize));
    EXPECT_EQ(EventChains::ListenerBit(EventChains::Event_ExitFrame), 0x40u);
}

TEST_F(MovieRoots, CollectionRequestsFollowTheirKind)
{
    ScriptCycleCollector* collector = Root()->GetMovieHeapContext()->GetCollector();
    const struct {
        int Kind;
        uint32_t Pending;
    } cases[] = {{0, 0x08}, {1, 0x18}, {2, 0x28}, {7, 0x08}};
    for (const auto& c : cases) {
        Root()->ScheduleGarbageCollection(c.Kind);
        EXPECT_EQ(collector->GetPendingRequest(), c.Pending) << c.Kind;
    }
    Root()->OnCollect(Movie.Get()); // no new frame: the request waits
    EXPECT_EQ(collector->GetPendingRequest(), 0x08u);
    Movie->Advance(1.0f / 30, 0, false);
    EXPECT_EQ(collector->GetPendingRequest(), 0u) << "the frame step carries it out";

    Root()->SuspendGarbageCollection(true);
    Root()->SuspendGarbageCollection(true);
    Root()->SuspendGarbageCollection(false);
    EXPECT_TRUE(collector->IsDisabled()) << "suspensions are counted";
    Root()->CollectGarbageSoon();
    EXPECT_EQ(collector->GetPendingRequest(), 10u);
    Root()->SuspendGarbageCollection(false);
    EXPECT_FALSE(collector->IsDisabled());
}

TEST_F(MovieRoots, UncaughtErrorsAreWrittenInTheirThreeForms)
{
    ScriptVM& vm = *Root()->GetVM();
    vm.ThrowTypeError(ScriptError(ScriptError::WrongArgumentCount, vm));
    ASSERT_TRUE(vm.IsExceptionPending());
    vm.ClearExceptionPending();
    const ScriptValue error(vm.GetException());
    ASString text(vm.GetStringManager());
    text = "thrown text";
    const ScriptValue values[] = {error, ScriptValue::GetUndefined(), ScriptValue(text)};
    for (const ScriptValue& v : values) vm.OutputError(v);
    ASSERT_EQ(Log->Messages.size(), 3u) << Log->All();
    EXPECT_EQ(Log->Messages[0].second.rfind("TypeError", 0), 0u) << "not the stack trace's \"null\": " << Log->All();
    EXPECT_EQ(Log->Messages[1].second, "undefined");
    EXPECT_EQ(Log->Messages[2].second, "thrown text");
    for (const auto& m : Log->Messages) EXPECT_EQ(m.first, ScriptMovieRoot::Log_Error);
}

TEST_F(MovieRoots, InvokeCallsAGlobalFunctionWithTheFormatsArguments)
{
    EXPECT_TRUE(Movie->Invoke("isNaN", "%d", 5));
    EXPECT_TRUE(Movie->Invoke("parseInt", "%s, %d", "ff", 16));
    EXPECT_FALSE(Movie->Invoke("noSuchFunction", "%f", 1.5));
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 1u) << Log->All();
}

TEST_F(MovieRoots, ShutdownLeavesNoScriptState)
{
    Queue(3, Stage(), ActionEntry::Kind_Function)->Function = Native(CountRow);
    Root()->AddToChain(EventChains::Event_EnterFrame, Stage());
    Root()->SetFrameScript(Stage(), 0, Native(CountRow));
    ScriptObject* object = Root()->GetVM()->MakeObject();
    ExternalValue held;
    Root()->ToExternalValue(ScriptValue(object), held);
    object->Release();
    held.Release(); // the host lets go before the movie does
    Root()->Shutdown(Movie.Get());
    EXPECT_EQ(Root()->GetVM(), nullptr);
    EXPECT_EQ(Root()->GetActionCount(3), 0u);
    EXPECT_EQ(Root()->GetEventChains().GetPlaceCount(EventChains::Event_EnterFrame), 0u);
    EXPECT_EQ(Root()->GetMovieHeapContext()->GetCollector()->GetObjectCount(), 0u) << "every collectable is gone";
    EXPECT_EQ(gCalls, 0);
}

namespace {

class CursorEvents : public UserEventHandler {
public:
    void HandleEvent(MovieImpl*, const Event& e) override
    {
        if (e.Code == Event_MouseCursorChange) Types.push_back({e.MouseIndex, int32_t(e.CursorType)});
    }
    std::vector<std::pair<uint32_t, int32_t>> Types;
};

} // namespace

TEST_F(MovieRoots, CursorNamesBecomeCursorTypesForTheHost)
{
    auto handler = Ptr<CursorEvents>::Adopt(new CursorEvents());
    Movie->GetStateBag().SetState(StateBag::State_UserEventHandler, handler.Get());
    const struct {
        const char* Name;
        int32_t Type;
    } cases[] = {{"arrow", 0}, {"hand", 1}, {"ibeam", 2}, {"button", 3}, {"auto", -1}, {"Hand", -1}, {"", -1}};
    for (const auto& c : cases) {
        Root()->SetMouseCursorByName(c.Name, 2);
        // The mouse state keeps the type as its current and requested cursor.
        EXPECT_EQ(int32_t(Movie->GetMouseState(2).CursorType), c.Type) << c.Name;
        EXPECT_EQ(int32_t(Movie->GetMouseState(2).RequestedCursorType), c.Type) << c.Name;
    }
    EXPECT_EQ(Movie->GetMouseState(1).RequestedCursorType, MovieImpl::Cursor_Auto) << "other mice keep theirs";
    ASSERT_EQ(handler->Types.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(handler->Types[i].first, 2u) << cases[i].Name;
        EXPECT_EQ(handler->Types[i].second, cases[i].Type) << cases[i].Name;
    }
    // Past the six mice only the host hears of it.
    Root()->SetMouseCursorByName("hand", 9);
    EXPECT_EQ(handler->Types.back(), (std::pair<uint32_t, int32_t>{9u, 1}));
    Movie->GetStateBag().SetState(StateBag::State_UserEventHandler, nullptr);
}

TEST_F(MovieRoots, TheTextAllocatorIsMadeOnceOnTheMovieHeap)
{
    Render::Text::Allocator* first = Root()->GetTextAllocator();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Root()->GetTextAllocator(), first);
    EXPECT_EQ(Root()->GetMovieHeapContext()->GetTextAllocator(), first);
}

TEST_F(MovieRoots, PlacingTheRootMovieRunsItsFirstFrameStep)
{
    ASSERT_TRUE(Movie->ReleaseLevelMovie(0));
    Ptr<Sprite> clip = NewSprite();
    Queue(3, clip.Get(), ActionEntry::Kind_Function)->Function = Native(CountRow);
    Queue(6, clip.Get(), ActionEntry::Kind_Function)->Function = Native(CountRow);
    Queue(5, clip.Get(), ActionEntry::Kind_Function)->Function = Native(CountRow);
    ASSERT_TRUE(Movie->CreateLevelMovie(Def.Get(), 0));
    EXPECT_EQ(gCalls, 2) << "level 3, with what level 6 held; level 5 waits for the actions' run";
    EXPECT_EQ(Root()->GetActionCount(5), 1u);
    EXPECT_NE(Root()->GetVM(), nullptr);
}

TEST_F(MovieRoots, TheObjectsReportListsWhatItReachesAsTheFlagsAsk)
{
    ScriptVM& vm = *Root()->GetVM();
    // The stage's script object, a plain Object, holds an Array.
    ScriptValue held, list;
    held.PickObject(vm.MakeObject());
    list.PickObject(vm.MakeArray());
    auto* object = static_cast<ScriptObject*>(held.GetObject());
    ASString name(vm.GetStringManager());
    name = "list";
    ASSERT_TRUE(object->AddDynamicProperty(ScriptValue(name), list, 0));
    static_cast<ScriptDisplayObject*>(Stage()->GetScriptPeer())->SetScriptObject(object);
    char objectLine[40], arrayLine[40];
    std::snprintf(objectLine, sizeof objectLine, "  @%p", held.GetObject());
    std::snprintf(arrayLine, sizeof arrayLine, "  @%p", list.GetObject());

    struct Case {
        uint32_t Flags;
        const char* Filter;
        bool WantObjects, WantArrayAddress, WantRoots, WantStats;
    };
    const Case cases[] = {
        {0, "", true, true, true, true},
        {ScriptMovieRoot::Report_OnlyAnonymousAddresses, "", true, false, true, true},
        {ScriptMovieRoot::Report_NoCircularReferences | ScriptMovieRoot::Report_NoOverallStats, "", true, true, false, false},
        {ScriptMovieRoot::Report_ShortFileNames, "no such file", false, false, true, true}, // native classes have none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Flags);
        Log->Messages.clear();
        Root()->PrintObjectsReport(c.Flags, c.Filter);
        std::vector<std::string> lines;
        for (const auto& m : Log->Messages)
            if (m.first == ScriptMovieRoot::Log_Trace) lines.push_back(m.second);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "Objects report");
        const auto starts = [&](const std::string& head) {
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
        };
        // Whether the address is listed under the class's own "<count> <class>" line.
        const auto listedUnder = [&](const std::string& className, const std::string& address) {
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::string& l = lines[i];
                const size_t space = l.find(' ');
                if (l.empty() || l[0] < '1' || l[0] > '9' || space == std::string::npos || l.substr(space + 1) != className)
                    continue;
                for (size_t k = i + 1; k < lines.size() && lines[k].rfind("  @", 0) == 0; ++k)
                    if (lines[k] == address) return true;
            }
            return false;
        };
        EXPECT_EQ(listedUnder("Object", objectLine), c.WantObjects) << "a plain Object's address always";
        EXPECT_EQ(listedUnder("Array", arrayLine), c.WantArrayAddress);
        EXPECT_EQ(starts("1 class Array"), c.WantObjects) << "the class object apart from its instances";
        EXPECT_EQ(starts("Possible cycle roots: "), c.WantRoots);
        EXPECT_EQ(starts("Objects reached: "), c.WantStats);
    }
    static_cast<ScriptDisplayObject*>(Stage()->GetScriptPeer())->SetScriptObject(nullptr);
}
