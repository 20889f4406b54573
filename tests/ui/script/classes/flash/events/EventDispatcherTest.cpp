// Listener tables and the three-phase dispatch: priorities and duplicates, snapshots of running
// lists, capture, target and bubbling along a parent chain, the stop requests, redispatched
// clones, throwing listeners, the mouse-listener counts, weak listeners and the collector, the
// broadcast registration of both tables, the argument checks of dispatchEvent and the bound on
// listeners that dispatch again; long lists in order through additions and removals anywhere.
#include "EventTestSupport.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace EventTest;

namespace {

class DispatcherTest : public EventsTest {
protected:
    bool Dispatch(ScriptObject* target, instance::Event* event)
    {
        ScriptValue r = Call(target, "dispatchEvent", {Value(event)});
        return r.GetKind() == ScriptValue::Kind_Boolean && r.GetBool();
    }
};

} // namespace

TEST_F(DispatcherTest, PrioritiesOrderListenersAndDuplicatesChangeNothing)
{
    instance::EventDispatcher* d = Dispatcher();
    ScriptValue l1 = Listener(1), l2 = Listener(2), l3 = Listener(3), l4 = Listener(4);
    Add(d, "change", l1, false, 0);
    Add(d, "change", l2, false, 5);
    Add(d, "change", l3, false, 0);
    Add(d, "change", l4, false, 5);
    Add(d, "change", l1, false, 9); // already there: the first priority stays
    Add(d, "change", l1, true, 0);  // the capture table is a table of its own
    EXPECT_TRUE(Dispatch(d, NewEvent("change")));
    EXPECT_EQ(Log.Calls, (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(d->GetTables()->Bubble->Find(Str("change"))[0]->GetSize(), 4u);
    EXPECT_TRUE(d->HasListenersFor(Str("change"), true));
}

TEST_F(DispatcherTest, RunningListsAreSnapshotsButLaterObjectsSeeChanges)
{
    std::vector<TestSprite*> chain = Chain(2);
    TestSprite* parent = chain[0];
    TestSprite* child = chain[1];
    ScriptValue l1 = Listener(1), l2 = Listener(2), l3 = Listener(3), l4 = Listener(4);
    // 1 removes 2 and adds 3 on the running object, and adds 4 on the parent that bubbling reaches.
    Log.Actions[1] = [&](ScriptValue&) {
        Remove(child, "ping", l2);
        Add(child, "ping", l3);
        Add(parent, "ping", l4);
    };
    Add(child, "ping", l1);
    Add(child, "ping", l2);
    child->Dispatch(*NewEvent("ping", true), child->GetDisplayObject());
    EXPECT_EQ(Log.Calls, (std::vector<int>{1, 2, 4}));
    Log.Calls.clear();
    Log.Actions.clear();
    child->Dispatch(*NewEvent("ping", true), child->GetDisplayObject());
    EXPECT_EQ(Log.Calls, (std::vector<int>{1, 3, 4}));
}

TEST_F(DispatcherTest, PhasesRunFromTheRootDownAndBackUp)
{
    struct Case {
        const char* Name;
        bool Bubbles;
        int StopAt;        // the listener that asks to stop (0: none)
        bool Immediate;    // stopImmediatePropagation rather than stopPropagation
        std::vector<int> Calls;
    };
    // Listeners: 1 root capture, 2 middle capture, 3 leaf capture (never at its own target),
    // 4 and 5 leaf, 6 middle, 7 root.
    const Case cases[] = {
        {"bubbling", true, 0, false, {1, 2, 4, 5, 6, 7}},
        {"not bubbling", false, 0, false, {1, 2, 4, 5}},
        {"stopPropagation in capture", true, 1, false, {1}},
        {"stopPropagation lets the object finish", true, 4, false, {1, 2, 4, 5}},
        {"stopImmediatePropagation ends at once", true, 4, true, {1, 2, 4}},
        {"stopPropagation while bubbling", true, 6, false, {1, 2, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TestSprite*> chain = Chain(3);
        Add(chain[0], "go", Listener(1), true);
        Add(chain[1], "go", Listener(2), true);
        Add(chain[2], "go", Listener(3), true);
        Add(chain[2], "go", Listener(4));
        Add(chain[2], "go", Listener(5));
        Add(chain[1], "go", Listener(6));
        Add(chain[0], "go", Listener(7));
        Log.Calls.clear();
        Log.Phases.clear();
        Log.Actions.clear();
        if (c.StopAt)
            Log.Actions[c.StopAt] = [&](ScriptValue& e) {
                Call(static_cast<ScriptObject*>(e.GetObject()), c.Immediate ? "stopImmediatePropagation" : "stopPropagation");
            };
        instance::Event* event = NewEvent("go", c.Bubbles);
        EXPECT_TRUE(Dispatch(chain[2], event));
        EXPECT_EQ(Log.Calls, c.Calls);
        const uint32_t phaseOf[] = {0, 1, 1, 0, 2, 2, 3, 3};
        for (size_t i = 0; i < Log.Calls.size(); ++i) EXPECT_EQ(Log.Phases[i], phaseOf[Log.Calls[i]]) << i;
        EXPECT_EQ(event->Target.Get(), chain[2]);
    }
    // The capture listener of the leaf runs when the event is dispatched at a child of it.
    std::vector<TestSprite*> chain = Chain(2);
    Add(chain[0], "go", Listener(3), true);
    Log.Calls.clear();
    Dispatch(chain[1], NewEvent("go", true));
    EXPECT_EQ(Log.Calls, (std::vector<int>{3}));
}

TEST_F(DispatcherTest, PlainDispatchersRunOnlyTheirOwnTargetListeners)
{
    instance::EventDispatcher* d = Dispatcher();
    Add(d, "go", Listener(1), true);
    Add(d, "go", Listener(2));
    instance::Event* event = NewEvent("go", true);
    EXPECT_TRUE(Dispatch(d, event));
    EXPECT_EQ(Log.Calls, (std::vector<int>{2}));
    EXPECT_EQ(event->Phase, 2u);
    EXPECT_EQ(event->CurrentTarget.Get(), d);
    EXPECT_TRUE(VM->IsOfTypeName(Value(d), "flash.events.IEventDispatcher", nullptr));
    EXPECT_FALSE(VM->IsOfTypeName(Value(event), "flash.events.IEventDispatcher", nullptr));
}

TEST_F(DispatcherTest, RedispatchDeliversACloneAndDefaultPreventionCounts)
{
    instance::EventDispatcher* d = Dispatcher();
    Add(d, "go", Listener(1));
    Log.Actions[1] = [&](ScriptValue& e) { Call(static_cast<ScriptObject*>(e.GetObject()), "preventDefault"); };
    instance::Event* cancelable = NewEvent("go", false, true);
    EXPECT_FALSE(Dispatch(d, cancelable)) << "prevented";
    EXPECT_FALSE(Dispatch(d, cancelable)) << "the listener prevents the clone as well";
    ASSERT_EQ(Log.Events.size(), 2u);
    EXPECT_EQ(Log.Events[0], cancelable);
    EXPECT_NE(Log.Events[1], cancelable) << "a clone, not the dispatched event";
    EXPECT_TRUE(Dispatch(d, NewEvent("go", false, false))) << "not cancelable: preventDefault does nothing";
}

TEST_F(DispatcherTest, AThrowingListenerEndsTheDispatchAndIsReported)
{
    std::vector<TestSprite*> chain = Chain(2);
    Add(chain[1], "go", Listener(1));
    Add(chain[1], "go", Listener(2));
    Add(chain[0], "go", Listener(3));
    Log.Actions[1] = [&](ScriptValue&) { VM->ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, *VM)); };
    ScriptValue r = Call(chain[1], "dispatchEvent", {Value(NewEvent("go", true))});
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_EQ(r.GetKind(), ScriptValue::Kind_Boolean);
    EXPECT_EQ(Log.Calls, (std::vector<int>{1}));
    ASSERT_EQ(Host.Lines.size(), 1u);
    EXPECT_NE(Host.Lines[0].find("Error #1034"), std::string::npos) << Host.Lines[0];
    EXPECT_TRUE(chain[1]->GetDisplayObject()->HasStateFlag(DOState_ScriptError));
    EXPECT_FALSE(chain[0]->GetDisplayObject()->HasStateFlag(DOState_ScriptError));
}

TEST_F(DispatcherTest, DispatchEventRefusesWhatIsNoEvent)
{
    instance::EventDispatcher* d = Dispatcher();
    struct Case {
        const char* Name;
        ScriptValue Argument;
        int32_t Error;
    };
    ScriptValue plain;
    plain.PickObject(VM->MakeObject());
    const Case cases[] = {
        {"null", Null(), 1009},
        {"a plain object", plain, 1034},
        {"a dispatcher", Value(Dispatcher()), 1034},
        {"a number", Num(3), 1034},
    };
    for (const Case& c : cases) {
        Call(d, "dispatchEvent", {c.Argument});
        EXPECT_EQ(PendingNumber(), c.Error) << c.Name;
    }
}

TEST_F(DispatcherTest, MouseListenerCountsSaturate)
{
    instance::EventDispatcher* d = Dispatcher();
    EXPECT_FALSE(d->HasMouseListeners());
    std::vector<ScriptValue> listeners;
    for (int i = 0; i < 300; ++i) {
        listeners.push_back(Listener(i % 10));
        Add(d, i % 2 ? "click" : "rollOver", listeners.back());
    }
    Add(d, "mouseMove", Listener(1)); // not counted
    EXPECT_EQ(d->GetTables()->BubbleMouseCount, 255);
    EXPECT_EQ(d->GetTables()->CaptureMouseCount, 0);
    for (int i = 0; i < 300; ++i) Remove(d, i % 2 ? "click" : "rollOver", listeners[size_t(i)]);
    EXPECT_EQ(d->GetTables()->BubbleMouseCount, 255);
    EXPECT_TRUE(d->HasMouseListeners());
    EXPECT_FALSE(d->HasEventListener(Str("click")));

    instance::EventDispatcher* e = Dispatcher();
    ScriptValue l = Listener(1);
    Add(e, "mouseDown", l, true);
    EXPECT_EQ(e->GetTables()->CaptureMouseCount, 1);
    Remove(e, "mouseDown", l, true);
    EXPECT_FALSE(e->HasMouseListeners());
}

TEST_F(DispatcherTest, BroadcastRegistrationFollowsBothTables)
{
    std::vector<TestSprite*> chain = Chain(1);
    TestSprite* s = chain[0];
    DisplayObjectBase* display = s->GetDisplayObject();
    struct Case {
        const char* Type;
        uint32_t Code;
    };
    const Case cases[] = {{"enterFrame", 2},        {"activate", 0x1000011},         {"deactivate", 0x1000012},
                          {"render", 0x1000013},    {"resize", 0x1000014},           {"frameConstructed", 0x1000015},
                          {"exitFrame", 0x1000016}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        ScriptValue a = Listener(1), b = Listener(2);
        Add(s, c.Type, a, true);
        Add(s, c.Type, b, false);
        EXPECT_TRUE(Host.Registered(c.Code, display));
        Remove(s, c.Type, a, true);
        EXPECT_TRUE(Host.Registered(c.Code, display)) << "the other table still listens";
        Remove(s, c.Type, b, false);
        EXPECT_FALSE(Host.Registered(c.Code, display));
    }
    EXPECT_TRUE(s->HasEnterFrameListeners() && s->HasActivateListeners() && s->HasDeactivateListeners() &&
                s->HasRenderListeners() && s->HasFrameConstructedListeners() && s->HasExitFrameListeners())
        << "the has-had bits stay";
    EXPECT_EQ(Host.AdvanceInvalidations, 4) << "enterFrame: two adds, two removals";
    // A plain dispatcher keeps no registration.
    instance::EventDispatcher* d = Dispatcher();
    Add(d, "enterFrame", Listener(3));
    EXPECT_EQ(Host.Lists.size(), 0u);
}

TEST_F(DispatcherTest, DeadWeakListenersArePrunedWithTheirRegistration)
{
    std::vector<TestSprite*> chain = Chain(1);
    TestSprite* s = chain[0];
    ScriptValue weak;
    instance::ThunkFunction::Make(*VM, ListenerRows[1], weak);
    Add(s, "enterFrame", weak, false, 0, true);
    Add(s, "go", weak, false, 0, true);
    ScriptValue strong = Listener(2);
    Add(s, "go", strong);
    EXPECT_TRUE(Host.Registered(2, s->GetDisplayObject()));
    weak.SetUndefined(); // the only strong reference
    s->Dispatch(*NewEvent("go"), nullptr);
    EXPECT_EQ(Log.Calls, (std::vector<int>{2})) << "a dead listener is never called";
    EXPECT_TRUE(s->HasEventListener(Str("enterFrame"))) << "counted until pruned";
    s->AddRef();
    s->Release();
    Collector->Collect(2, false, nullptr);
    EXPECT_FALSE(s->HasEventListener(Str("enterFrame")));
    EXPECT_FALSE(Host.Registered(2, s->GetDisplayObject()));
    EXPECT_EQ(s->GetTables()->Bubble->Find(Str("go"))[0]->GetSize(), 1u);
}

TEST_F(DispatcherTest, HasEventListenerAndWillTrigger)
{
    std::vector<TestSprite*> chain = Chain(3);
    ScriptValue l = Listener(1);
    Add(chain[0], "go", l, true);
    EXPECT_EQ(Show(Call(chain[2], "willTrigger", {Text("go")})), "true");
    EXPECT_EQ(Show(Call(chain[2], "hasEventListener", {Text("go")})), "false");
    EXPECT_EQ(Show(Call(chain[0], "hasEventListener", {Text("go")})), "true");
    Remove(chain[0], "go", l, true);
    EXPECT_EQ(Show(Call(chain[0], "hasEventListener", {Text("go")})), "false") << "the empty list stays";
    EXPECT_EQ(Show(Call(chain[2], "willTrigger", {Text("go")})), "false");
    // null is a type of its own, apart from "null" and ""
    Add(chain[1], "null", l);
    Call(chain[1], "addEventListener", {Null(), l});
    EXPECT_EQ(Show(Call(chain[1], "hasEventListener", {Text("")})), "false");
    Remove(chain[1], "null", l);
    EXPECT_EQ(Show(Call(chain[1], "hasEventListener", {Null()})), "true");
}

TEST_F(DispatcherTest, ListenersThatDispatchAgainAreBounded)
{
    instance::EventDispatcher* d = Dispatcher();
    Add(d, "again", Listener(1));
    int depth = 0;
    Log.Actions[1] = [&](ScriptValue&) {
        ++depth;
        Call(d, "dispatchEvent", {Value(NewEvent("again"))});
    };
    Call(d, "dispatchEvent", {Value(NewEvent("again"))});
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_EQ(size_t(depth), ScriptVM::MaxFrameDepth);
    EXPECT_EQ(VM->GetNativeDepth(), 0u);
    ASSERT_FALSE(Host.Lines.empty());
    EXPECT_NE(Host.Lines[0].find("Error #1023"), std::string::npos) << Host.Lines[0];
}

TEST_F(DispatcherTest, ListenersOfAnUnloadedMovieGo)
{
    instance::EventDispatcher* stage = Dispatcher();
    ScriptValue ours = Listener(1), theirs = Listener(2), theirsWeak = Listener(3);
    Add(stage, "resize", ours);
    Add(stage, "resize", theirs);
    Add(stage, "keyDown", theirsWeak, true, 0, true);
    const auto* movie = reinterpret_cast<const MovieDefImpl*>(&Host);
    Host.UnloadedMovie = movie;
    Host.MovieFunctions = {theirs.GetObject(), theirsWeak.GetObject()};
    stage->RemoveListenersOfFile(movie);
    EXPECT_FALSE(stage->HasListenersFor(Str("keyDown"), true));
    stage->Dispatch(*NewEvent("resize"), nullptr);
    EXPECT_EQ(Log.Calls, (std::vector<int>{1}));
}

TEST_F(DispatcherTest, ACycleThroughAListenerIsCollected)
{
    ClassOf("flash.events.EventDispatcher"); // the class is made before counting
    const size_t before = Collector->GetObjectCount();
    {
        ScriptValue dispatcher;
        ClassOf("flash.events.EventDispatcher")->Construct(dispatcher, 0, nullptr, true);
        auto* d = static_cast<instance::EventDispatcher*>(dispatcher.GetObject());
        ScriptValue listener;
        instance::ThunkFunction::Make(*VM, ListenerRows[1], listener);
        // The listener holds its dispatcher: a cycle only the listener tables' visit reveals.
        static_cast<ScriptObject*>(listener.GetObject())->SetDynamicProperty(Str("owner"), dispatcher, 0);
        d->AddEventListener(Str("go"), listener, false, 0, false);
        d->AddEventListener(Str("go"), listener, true, 0, false);
    }
    Collector->Collect(2, false, nullptr);
    EXPECT_EQ(Collector->GetObjectCount(), before);
}

TEST_F(DispatcherTest, LongListsKeepPriorityOrderAndFindEachListenerByIdentity)
{
    // Listeners are plain values here: the list only asks whether two are the same.
    ListenerList list;
    std::vector<std::pair<int32_t, int32_t>> model; // (priority, value) in dispatch order
    auto value = [](int32_t v, bool asNumber) {
        ScriptValue out;
        if (asNumber) out.SetNumber(v);
        else out.SetInt32(v);
        return out;
    };
    auto check = [&](const char* what) {
        std::vector<std::pair<int32_t, int32_t>> live;
        for (size_t i = 0; i < list.GetSlotCount(); ++i)
            if (!list.GetSlot(i).Free) live.push_back({list.GetSlot(i).Priority, list.GetSlot(i).Listener.GetInt32()});
        ASSERT_EQ(live, model) << what;
        ASSERT_EQ(list.GetSize(), model.size()) << what;
        for (const auto& [priority, v] : model) {
            // 7 and 7.0 are one listener.
            const intptr_t at = list.Find(value(v, true));
            ASSERT_GE(at, 0) << what << " " << v;
            ASSERT_EQ(list.GetSlot(size_t(at)).Listener.GetInt32(), v) << what;
        }
    };
    int32_t next = 0;
    auto add = [&](int32_t priority) {
        const int32_t v = next++;
        ASSERT_EQ(list.Find(value(v, false)), -1);
        ASSERT_TRUE(list.Add(priority, value(v, false), false));
        auto at = std::find_if(model.begin(), model.end(), [&](const auto& m) { return m.first < priority; });
        model.insert(at, {priority, v});
    };
    auto remove = [&](size_t position) {
        const intptr_t at = list.Find(value(model[position].second, false));
        ASSERT_GE(at, 0);
        list.RemoveAt(size_t(at));
        model.erase(model.begin() + ptrdiff_t(position));
    };
    uint32_t seed = 99;
    auto random = [&](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    struct Phase {
        const char* What;
        std::function<void(int)> Step;
        int Count;
    };
    const Phase phases[] = {
        {"rising priorities go to the front", [&](int i) { add(i); }, 120},
        {"falling priorities go to the end", [&](int i) { add(-i); }, 60},
        {"equal priorities keep their order", [&](int) { add(5); }, 60},
        {"the first ones leave", [&](int) { remove(0); }, 90},
        {"mixed priorities land inside", [&](int) { add(int32_t(random(40)) - 20); }, 80},
        {"the last ones leave", [&](int) { remove(model.size() - 1); }, 50},
        {"any one leaves", [&](int) { remove(random(uint32_t(model.size()))); }, 100},
        {"short again, then long", [&](int i) { i < 3 ? remove(0) : add(int32_t(random(3))); }, 40},
    };
    for (const Phase& phase : phases)
        for (int i = 0; i < phase.Count; ++i) {
            phase.Step(i);
            check(phase.What);
        }
    while (!model.empty()) remove(0);
    check("all gone");
    EXPECT_EQ(list.GetSlotCount(), 0u);
}

// A list made on a movie's heap keeps its slots and its index there: past the heap's limit an
// addition fails (the dispatcher turns that into the script's MemoryError) and leaves the list as
// it was, whether the slots or the index ran out; with memory back, additions go on.
TEST_F(DispatcherTest, ListsCountAgainstTheirHeapAndRefuseListenersPastItsLimit)
{
    class Refuse : public MemoryHeap::LimitHandler {
    public:
        bool OnLimitExceeded(MemoryHeap*, uint64_t) override { return false; }
    } refuse;
    struct Case {
        const char* What;
        int Before; // listeners added before the heap is filled
    };
    const Case cases[] = {
        {"a short list (no index yet)", 3},
        {"at the length the index is made", 15},
        {"a long list with its index", 100},
    };
    for (const Case& c : cases) {
        MemoryHeap::HeapDesc desc;
        desc.FootprintLimit = 256 * 1024;
        MemoryHeap* heap = GlobalHeap->CreateHeap("listeners", desc);
        ASSERT_NE(heap, nullptr) << c.What;
        heap->SetLimitHandler(&refuse);
        {
            ListenerList list(heap);
            auto value = [](int v) {
                ScriptValue out;
                out.SetInt32(v);
                return out;
            };
            int added = 0;
            for (; added < c.Before; ++added) ASSERT_TRUE(list.Add(added % 3, value(added), false)) << c.What;
            // Fill the heap, then add until the list is refused: far fewer than the heap could
            // never hold.
            std::vector<void*> blocks;
            while (void* b = heap->Alloc(64, nullptr)) blocks.push_back(b);
            bool refused = false;
            for (; added < 200000 && !refused; ++added) refused = !list.Add(added % 3, value(added), false);
            ASSERT_TRUE(refused) << c.What;
            --added; // the refused one
            EXPECT_EQ(list.GetSize(), size_t(added)) << c.What;
            EXPECT_EQ(list.Find(value(added)), -1) << c.What;
            for (int v = 0; v < added; ++v) ASSERT_GE(list.Find(value(v)), 0) << c.What << " " << v;
            for (void* b : blocks) heap->Free(b);
            for (int more = 0; more < 20; ++more, ++added) ASSERT_TRUE(list.Add(0, value(added), false)) << c.What;
            EXPECT_EQ(list.GetSize(), size_t(added)) << c.What;
            for (int v = 0; v < added; ++v) ASSERT_GE(list.Find(value(v)), 0) << c.What << " " << v;
            // Dispatch order holds: priorities descending, each in its order of addition.
            std::vector<std::pair<int32_t, int32_t>> order;
            for (size_t i = 0; i < list.GetSlotCount(); ++i)
                if (!list.GetSlot(i).Free) order.push_back({-list.GetSlot(i).Priority, list.GetSlot(i).Listener.GetInt32()});
            EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << c.What;
        }
        heap->SetLimitHandler(nullptr);
        heap->Release();
    }
}

TEST_F(DispatcherTest, DuplicatesOfManyListenersAreIgnoredAndRemovalsFindTheirListener)
{
    instance::EventDispatcher* d = Dispatcher();
    std::vector<ScriptValue> functions;
    for (int i = 0; i < 40; ++i) functions.push_back(Listener(i % 2 ? 1 : 2));
    for (const ScriptValue& f : functions) Add(d, "change", f, false, 0);
    for (const ScriptValue& f : functions) Add(d, "change", f, false, 3); // already there: ignored
    EXPECT_TRUE(Dispatch(d, NewEvent("change")));
    std::vector<int> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(i % 2 ? 1 : 2);
    EXPECT_EQ(Log.Calls, expected);
    // Every odd one leaves; a removal of one not there changes nothing.
    for (int i = 1; i < 40; i += 2) Remove(d, "change", functions[size_t(i)]);
    Remove(d, "change", Listener(1));
    Log.Calls.clear();
    EXPECT_TRUE(Dispatch(d, NewEvent("change")));
    EXPECT_EQ(Log.Calls, std::vector<int>(20, 2));
    EXPECT_EQ(d->GetTables()->Bubble->Find(Str("change"))[0]->GetSize(), 20u);
}
