// Event dispatch through the VM's native call path: an enterFrame broadcast to 1,000 listening
// display objects, a click bubbling through 20 levels with 5 listeners on each, and adding and
// removing listeners. Each stands next to its floor: a plain loop calling the same number of
// std::function listeners with a small event struct. Up to 100,000 listeners of one type added,
// added again and removed show what a long list costs (no floor).
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/EventId.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ThunkFunction.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

uint64_t Calls = 0;

void CountingListener(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    ++Calls;
}
constexpr MethodThunkEntry ListenerRow{CountingListener, nullptr, "listener", nullptr,
                                       MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, 0, 4095)};

class BenchDisplay : public DisplayObjContainer {
public:
    BenchDisplay(MovieImpl* movie, DisplayObjContainer* parent) : DisplayObjContainer(movie, nullptr, parent, 1) {}
    ObjectType GetObjectType() const override { return Type_Sprite; }
};

class BenchSprite : public instance::EventDispatcher {
public:
    BenchSprite(ScriptCycleCollector* collector, ScriptTraits* traits) : EventDispatcher(collector, traits) {}
    DisplayObjectBase* GetDisplayObject() const override { return Display.Get(); }
    Ptr<DisplayObjectBase> Display;
};

constexpr ClassTypeDesc BenchSpriteDesc{ClassTypeDesc::Flag_Native, "BenchSprite", "", &EventDispatcherClass::TypeDesc,
                                        ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration BenchSpriteRegistration{&BenchSpriteDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};

class BenchHost : public ScriptEventHost {
public:
    ScriptObject* GetScriptObject(DisplayObjectBase* display) override
    {
        auto it = Peers.find(display);
        return it == Peers.end() ? nullptr : it->second;
    }
    void AddToBroadcastList(uint32_t, DisplayObjectBase*) override {}
    void RemoveFromBroadcastList(uint32_t, DisplayObjectBase*) override {}
    std::unordered_map<DisplayObjectBase*, ScriptObject*> Peers;
};

// A VM with sprites in chains; torn down with the kernel.
struct World {
    ASStringManager Strings;
    ScriptCycleCollector Collector;
    ScriptVM VM{nullptr, Strings, Collector};
    BenchHost Host;
    Ptr<MovieImpl> Movie = Ptr<MovieImpl>::Adopt(new MovieImpl(nullptr));
    ScriptPtr<ScriptClass> SpriteClass;
    std::vector<ScriptValue> Held;
    std::vector<Ptr<BenchDisplay>> Displays;

    World()
    {
        VM.SetEventHost(&Host);
        ScriptClass* dispatcher = VM.GetClassByName("flash.events.EventDispatcher", 28, nullptr);
        ScriptClassTraits* traits = ScriptClassTraits::BuildNative(
            VM, BenchSpriteRegistration, dispatcher->GetInstanceTraits(), ScriptClass::MakePlain, nullptr, 0,
            NativeInstanceTraits<BenchSprite>::Make, sizeof(NativeInstanceTraits<BenchSprite>));
        traits->GetInstanceTraits()->SetTypeNumber(25);
        SpriteClass.SetPtr(traits->GetInstanceTraits()->GetClass());
        traits->Release();
    }
    ~World()
    {
        Held.clear();
        Host.Peers.clear();
        SpriteClass.Reset();
        Displays.clear();
        Movie = nullptr;
    }
    BenchSprite* Sprite(DisplayObjContainer* parent)
    {
        auto display = Ptr<BenchDisplay>::Adopt(new BenchDisplay(Movie.Get(), parent));
        ScriptValue made;
        SpriteClass->Construct(made, 0, nullptr, true);
        auto* sprite = static_cast<BenchSprite*>(made.GetObject());
        sprite->Display = display.Get();
        Host.Peers[display.Get()] = sprite;
        Held.push_back(made);
        Displays.push_back(display);
        return sprite;
    }
    ScriptValue Listener()
    {
        ScriptValue f;
        instance::ThunkFunction::Make(VM, ListenerRow, f);
        Held.push_back(f);
        return f;
    }
    ASString Type(const char* text)
    {
        ASString s(Strings);
        s = text;
        return s;
    }
};

struct SmallEvent {
    int Type;
    void* Target;
    uint32_t Phase;
};

void EnterFrameBroadcast(benchmark::State& state)
{
    Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
    {
        World world;
        std::vector<BenchSprite*> sprites;
        const ASString enterFrame = world.Type("enterFrame");
        for (int i = 0; i < 1000; ++i) {
            sprites.push_back(world.Sprite(nullptr));
            sprites.back()->AddEventListener(enterFrame, world.Listener(), false, 0, false);
        }
        for (auto _ : state)
            for (BenchSprite* s : sprites) s->DispatchTypeAtTarget(enterFrame, s, false, s->GetDisplayObject());
        state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
    }
    Vantorium::System::Destroy();
}

void EnterFrameFloor(benchmark::State& state)
{
    uint64_t calls = 0;
    std::vector<std::function<void(const SmallEvent&)>> listeners(1000, [&](const SmallEvent& e) { calls += e.Phase; });
    for (auto _ : state)
        for (auto& listener : listeners) {
            SmallEvent e{2, &listener, 2};
            listener(e);
        }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void ClickBubbling(benchmark::State& state)
{
    Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
    {
        World world;
        const ASString click = world.Type("click");
        BenchSprite* leaf = nullptr;
        DisplayObjContainer* parent = nullptr;
        for (int level = 0; level < 20; ++level) {
            leaf = world.Sprite(parent);
            parent = static_cast<DisplayObjContainer*>(leaf->GetDisplayObject());
            for (int i = 0; i < 5; ++i) leaf->AddEventListener(click, world.Listener(), false, 0, false);
        }
        EventId record;
        record.Code = 0x100000C;
        for (auto _ : state) benchmark::DoNotOptimize(leaf->DispatchEventId(record, leaf->GetDisplayObject()));
        state.SetItemsProcessed(int64_t(state.iterations()) * 100);
    }
    Vantorium::System::Destroy();
}

void ClickFloor(benchmark::State& state)
{
    uint64_t calls = 0;
    std::vector<std::vector<std::function<void(const SmallEvent&)>>> levels(
        20, std::vector<std::function<void(const SmallEvent&)>>(5, [&](const SmallEvent& e) { calls += e.Phase; }));
    for (auto _ : state) {
        SmallEvent e{0x100000C, &levels, 2};
        for (size_t level = levels.size(); level-- > 0;) {
            for (auto& listener : levels[level]) listener(e);
            e.Phase = 3;
        }
    }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}

void AddRemoveChurn(benchmark::State& state)
{
    Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
    {
        World world;
        BenchSprite* s = world.Sprite(nullptr);
        const ASString change = world.Type("change");
        std::vector<ScriptValue> listeners;
        for (int i = 0; i < 10; ++i) listeners.push_back(world.Listener());
        for (auto _ : state) {
            for (int i = 0; i < 10; ++i) s->AddEventListener(change, listeners[size_t(i)], false, i % 3, false);
            for (int i = 0; i < 10; ++i) s->RemoveEventListener(change, listeners[size_t(i)], false);
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * 20);
    }
    Vantorium::System::Destroy();
}

void AddRemoveFloor(benchmark::State& state)
{
    std::vector<std::function<void(const SmallEvent&)>> list;
    std::vector<std::function<void(const SmallEvent&)>> listeners(10, [](const SmallEvent&) {});
    for (auto _ : state) {
        for (auto& l : listeners) list.push_back(l);
        while (!list.empty()) list.erase(list.begin());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 20);
}

// n distinct listeners of one type added, each added again (a duplicate, ignored), then removed
// in the order they came; with rising priorities each goes before all the others.
void ManyListenersAddTwiceThenRemove(benchmark::State& state, bool rising)
{
    Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
    {
        World world;
        BenchSprite* s = world.Sprite(nullptr);
        const ASString type = world.Type("change");
        const size_t n = size_t(state.range(0));
        std::vector<ScriptValue> listeners;
        for (size_t i = 0; i < n; ++i) listeners.push_back(world.Listener());
        for (auto _ : state) {
            for (size_t i = 0; i < n; ++i) s->AddEventListener(type, listeners[i], false, rising ? int32_t(i) : 0, false);
            for (size_t i = 0; i < n; ++i) s->AddEventListener(type, listeners[i], false, 0, false);
            for (size_t i = 0; i < n; ++i) s->RemoveEventListener(type, listeners[i], false);
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n) * 3);
    }
    Vantorium::System::Destroy();
}

} // namespace

BENCHMARK_CAPTURE(ManyListenersAddTwiceThenRemove, samePriority, false)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ManyListenersAddTwiceThenRemove, risingPriority, true)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(EnterFrameBroadcast);
BENCHMARK(EnterFrameFloor);
BENCHMARK(ClickBubbling);
BENCHMARK(ClickFloor);
BENCHMARK(AddRemoveChurn);
BENCHMARK(AddRemoveFloor);

BENCHMARK_MAIN();
