// A VM with the event classes for the dispatcher and event tests: dispatchers and events built
// by class name, members called as scripts call them, listeners that record their calls (and may
// act on the event), a movie with display objects in a parent chain, and a host that gives each
// display object its script object, keeps the broadcast lists and collects the VM's output.
#pragma once

#include "../../toplevel/CoreLibTestSupport.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/classes/ThunkFunction.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace EventTest {

using namespace Vantorium;
using namespace Vantorium::Wqo;

// A player container that stands for a sprite.
class TestDisplay : public DisplayObjContainer {
public:
    TestDisplay(MovieImpl* movie, DisplayObjContainer* parent) : DisplayObjContainer(movie, nullptr, parent, 1) {}
    ObjectType GetObjectType() const override { return Type_Sprite; }
};

// The script side of a sprite: a dispatcher of display type 25 linked to its player object.
class TestSprite : public instance::EventDispatcher {
public:
    TestSprite(ScriptCycleCollector* collector, ScriptTraits* traits) : EventDispatcher(collector, traits) {}
    DisplayObjectBase* GetDisplayObject() const override { return Display.Get(); }
    Ptr<DisplayObjectBase> Display;
};

inline constexpr ClassTypeDesc TestSpriteDesc{ClassTypeDesc::Flag_Native, "TestSprite", "", &EventDispatcherClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
inline constexpr ClassRegistration TestSpriteRegistration{&TestSpriteDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                                          nullptr};

struct Broadcast {
    uint32_t Code;
    DisplayObjectBase* Display;
    bool operator<(const Broadcast& o) const { return Code != o.Code ? Code < o.Code : Display < o.Display; }
};

class TestHost : public ScriptEventHost, public ScriptOutputInterface {
public:
    ScriptObject* GetScriptObject(DisplayObjectBase* display) override
    {
        auto it = Peers.find(display);
        return it == Peers.end() ? nullptr : it->second;
    }
    void AddToBroadcastList(uint32_t code, DisplayObjectBase* display) override { Lists.insert({code, display}); }
    void RemoveFromBroadcastList(uint32_t code, DisplayObjectBase* display) override { Lists.erase({code, display}); }
    void InvalidateAdvanceList() override { ++AdvanceInvalidations; }
    void Log(uint32_t id, const char* text) override { LogLines.push_back(std::to_string(id) + ":" + std::string(text)); }
    bool GetMouseState(unsigned index, MousePoint& out) override
    {
        if (index != 0) return false;
        out = Mouse;
        return true;
    }
    ScriptObject* GetMouseRelatedObject(unsigned) override { return Related; }
    bool IsDefinedByMovie(const ScriptValue& function, const MovieDefImpl* movie) override
    {
        return movie == UnloadedMovie && MovieFunctions.count(function.GetObject()) != 0;
    }
    void Output(Kind kind, std::string_view text) override { Lines.push_back(std::to_string(int(kind)) + ":" + std::string(text)); }
    bool Registered(uint32_t code, DisplayObjectBase* display) const { return Lists.count({code, display}) != 0; }

    std::map<DisplayObjectBase*, ScriptObject*> Peers;
    std::set<Broadcast> Lists;
    int AdvanceInvalidations = 0;
    std::vector<std::string> LogLines;
    std::vector<std::string> Lines;
    MousePoint Mouse;
    ScriptObject* Related = nullptr;
    const MovieDefImpl* UnloadedMovie = nullptr;
    std::set<const void*> MovieFunctions;
};

// What the recording listeners do: each call appends its number to Calls, then runs its action.
struct ListenerLog {
    std::vector<int> Calls;
    std::vector<ScriptObject*> Events;
    std::vector<ScriptValue> Kept; // the events seen, held until the case ends
    std::vector<uint32_t> Phases;
    std::map<int, std::function<void(ScriptValue& event)>> Actions;
    static ListenerLog*& Current()
    {
        static ListenerLog* current = nullptr;
        return current;
    }
};

template <int N>
void RecordingListener(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned argc,
                       const ScriptValue* argv)
{
    ListenerLog* log = ListenerLog::Current();
    if (!log) return;
    log->Calls.push_back(N);
    ScriptValue event = argc ? argv[0] : ScriptValue();
    auto* object = event.IsObjectKind() ? static_cast<ScriptObject*>(event.GetObject()) : nullptr;
    log->Events.push_back(object);
    log->Kept.push_back(event);
    if (auto* e = dynamic_cast<instance::Event*>(object)) log->Phases.push_back(e->Phase);
    if (auto it = log->Actions.find(N); it != log->Actions.end()) it->second(event);
}

inline constexpr uint64_t AnyArgs = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, 0, MethodThunkEntry::AnyArgumentCount);
template <int... N> struct ListenerRowTable {
    static constexpr MethodThunkEntry Rows[] = {{RecordingListener<N>, nullptr, "listener", nullptr, AnyArgs}...};
};
inline constexpr const MethodThunkEntry* ListenerRows = ListenerRowTable<0, 1, 2, 3, 4, 5, 6, 7, 8, 9>::Rows;

class EventsTest : public CoreLibTest {
protected:
    void SetUp() override
    {
        CoreLibTest::SetUp();
        VM->SetEventHost(&Host);
        VM->SetOutput(&Host);
        ListenerLog::Current() = &Log;
    }
    void TearDown() override
    {
        ListenerLog::Current() = nullptr;
        Log.Actions.clear();
        Log.Events.clear();
        Log.Kept.clear();
        Held.clear();
        Host.Peers.clear();
        Host.Related = nullptr;
        Displays.clear();
        Movie = nullptr;
        VM->SetEventHost(nullptr);
        VM->SetOutput(nullptr);
        CoreLibTest::TearDown();
    }

    ScriptClass* ClassOf(const char* name)
    {
        ScriptClass* c = VM->GetClassByName(name, std::strlen(name), nullptr);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // A new object of the class, held by the fixture (null and the error cleared when none).
    ScriptObject* New(const char* className, std::vector<ScriptValue> args = {})
    {
        ScriptPtr<ScriptObject> made;
        ScriptClass* c = ClassOf(className);
        if (!c) return nullptr;
        ScriptValue result;
        c->Construct(result, unsigned(args.size()), args.data(), true);
        if (VM->IsExceptionPending() || !result.IsObjectKind()) return nullptr;
        Held.push_back(result);
        return static_cast<ScriptObject*>(result.GetObject());
    }
    instance::EventDispatcher* Dispatcher() { return static_cast<instance::EventDispatcher*>(New("flash.events.EventDispatcher")); }
    instance::Event* NewEvent(const char* type, bool bubbles = false, bool cancelable = false,
                              const char* className = "flash.events.Event")
    {
        ScriptValue b, c;
        b.SetBool(bubbles);
        c.SetBool(cancelable);
        return dynamic_cast<instance::Event*>(New(className, {Text(type), b, c}));
    }
    // Listener n as a function object (a new object on every call).
    ScriptValue Listener(int n)
    {
        ScriptValue f;
        instance::ThunkFunction::Make(*VM, ListenerRows[n], f);
        Held.push_back(f);
        return f;
    }
    ScriptValue Call(ScriptObject* object, const char* name, std::vector<ScriptValue> args = {})
    {
        return CallOn(object, name, ScriptValue(object), std::move(args));
    }
    ScriptValue Get(ScriptObject* object, const char* name)
    {
        ScriptValue out;
        object->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))), out);
        return out;
    }
    bool Set(ScriptObject* object, const char* name, const ScriptValue& value)
    {
        return object->SetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))), value);
    }
    void Add(ScriptObject* target, const char* type, const ScriptValue& listener, bool capture = false,
             int priority = 0, bool weak = false)
    {
        ScriptValue c, w;
        c.SetBool(capture);
        w.SetBool(weak);
        Call(target, "addEventListener", {Text(type), listener, c, Int(priority), w});
        ASSERT_FALSE(VM->IsExceptionPending());
    }
    void Remove(ScriptObject* target, const char* type, const ScriptValue& listener, bool capture = false)
    {
        ScriptValue c;
        c.SetBool(capture);
        Call(target, "removeEventListener", {Text(type), listener, c});
    }
    ScriptValue Bool(bool b)
    {
        ScriptValue v;
        v.SetBool(b);
        return v;
    }
    ScriptValue Value(ScriptObject* object) { return ScriptValue(object); }

    // A chain of sprites: element 0 is the root, each next one the child of the one before.
    std::vector<TestSprite*> Chain(size_t length)
    {
        if (!Movie) Movie = Ptr<MovieImpl>::Adopt(new MovieImpl(nullptr));
        if (!SpriteClass) {
            ScriptTraits* traits = ScriptClassTraits::BuildNative(
                *VM, TestSpriteRegistration, ClassOf("flash.events.EventDispatcher")->GetInstanceTraits(),
                ScriptClass::MakePlain, nullptr, 0, NativeInstanceTraits<TestSprite>::Make,
                sizeof(NativeInstanceTraits<TestSprite>));
            auto* classTraits = static_cast<ScriptClassTraits*>(traits);
            classTraits->GetInstanceTraits()->SetTypeNumber(25);
            ScriptValue held;
            held.AssignClass(classTraits->GetInstanceTraits()->GetClass());
            Held.push_back(held);
            SpriteClass = classTraits->GetInstanceTraits()->GetClass();
            traits->Release();
        }
        std::vector<TestSprite*> sprites;
        DisplayObjContainer* parent = nullptr;
        for (size_t i = 0; i < length; ++i) {
            auto display = Ptr<TestDisplay>::Adopt(new TestDisplay(Movie.Get(), parent));
            ScriptValue made;
            SpriteClass->Construct(made, 0, nullptr, true);
            auto* sprite = static_cast<TestSprite*>(made.GetObject());
            sprite->Display = display.Get();
            Held.push_back(made);
            Host.Peers[display.Get()] = sprite;
            Displays.push_back(display);
            parent = display.Get();
            sprites.push_back(sprite);
        }
        return sprites;
    }

    TestHost Host;
    ListenerLog Log;
    std::vector<ScriptValue> Held;
    Ptr<MovieImpl> Movie;
    std::vector<Ptr<TestDisplay>> Displays;
    ScriptClass* SpriteClass = nullptr;
};

} // namespace EventTest
