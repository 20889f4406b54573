// instance::EventDispatcher: the native part of every object that receives events: its VM and the
// listener tables, made on the first addEventListener. Each table maps an interned type to its
// list of listeners in descending priority (equal priorities in registration order); weak
// listeners hold their function through its weak proxy and are pruned by the collector once dead.
// A dispatcher is a display object when its instance traits carry a display type number (17 to
// 28); such a dispatcher reaches its player object through GetDisplayObject and keeps the movie's
// broadcast lists current: it leaves a list only when neither table holds a listener of the type.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/ASString.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptHashTable.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptInstance.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/flash/events/IEventDispatcher.h"
#include "ui/script/classes/flash/events/ListenerList.h"

#include <cstdint>

namespace Vantorium::Wqo {

class DisplayObjectBase;
class EventId;
class MovieDefImpl;
class ScriptClass;
namespace instance {
class Event;
}


struct ListenerTypeKey {
    static uint64_t Hash(const ASString& type) { return type.GetHash(); }
    static bool Equal(const ASString& a, const ASString& b) { return a.GetNode() == b.GetNode(); }
};
using ListenerTable = ScriptHashTable<ASString, ListenerList*, ListenerTypeKey>;

struct ListenerTables {
    enum : uint16_t {
        Had_EnterFrame = 0x01,
        Had_Activate = 0x02,
        Had_Deactivate = 0x04,
        Had_Render = 0x08,
        Had_Resize = 0x10,
        Had_FrameConstructed = 0x20,
        Had_ExitFrame = 0x40,
    };
    ListenerTable* Capture = nullptr;
    ListenerTable* Bubble = nullptr;
    uint16_t HadListeners = 0;
    uint8_t CaptureMouseCount = 0;
    uint8_t BubbleMouseCount = 0;
};

namespace instance {

class EventDispatcher : public ScriptInstance {
public:
    // The built-in type numbers of the display classes.
    enum : uint32_t { Type_FirstDisplay = 17, Type_LastDisplay = 28 };

    EventDispatcher(ScriptCycleCollector* collector, ScriptTraits* traits);
    ~EventDispatcher() override;

    // Strong listeners are children; dead weak ones are pruned on the way unless the VM unloads.
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // A dispatcher made for another object (composition) names that object as its events' target.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    // The player object of a display-class dispatcher (none here).
    virtual DisplayObjectBase* GetDisplayObject() const { return nullptr; }

    ScriptVM& GetVM() const;
    bool IsDisplayObject() const;
    const ListenerTables* GetTables() const { return pTables; }

    // ---- script members ----
    void AddEventListener(const ASString& type, const ScriptValue& listener, bool useCapture, int32_t priority,
                          bool useWeakReference);
    void RemoveEventListener(const ASString& type, const ScriptValue& listener, bool useCapture);
    // dispatchEvent: TypeError 1009 for null, 1034 for a value that is no Event, 2007 when a
    // redispatched event gives no clone. The result is false when the default was prevented.
    bool DispatchEvent(const ScriptValue& event);
    bool HasEventListener(const ASString& type) const;
    bool WillTrigger(const ASString& type) const;

    // ---- native dispatch ----
    // Sets the event's target, then DoDispatch; true unless the default was prevented.
    bool Dispatch(Event& event, DisplayObjectBase* display);
    // Capture from the root down, at target, bubbling up; the chain is fixed before it starts.
    void DoDispatch(Event& event, DisplayObjectBase* display);
    // This object's listeners of one table for the event's type; false when one threw.
    bool InvokeListeners(Event& event, bool capturePhase);

    // ---- player entry points ----
    bool DispatchEventId(const EventId& record, DisplayObjectBase* display);
    bool DispatchTypeAtTarget(const ASString& type, ScriptObject* target, bool useCapture, DisplayObjectBase* display);
    bool HasListenersFor(const ASString& type, bool useCapture) const;
    bool HasListenersInChain(const ASString& type, bool useCapture) const;
    bool HasMouseListeners() const;
    bool HasEnterFrameListeners() const { return HadListener(ListenerTables::Had_EnterFrame); }
    bool HasActivateListeners() const { return HadListener(ListenerTables::Had_Activate); }
    bool HasDeactivateListeners() const { return HadListener(ListenerTables::Had_Deactivate); }
    bool HasRenderListeners() const { return HadListener(ListenerTables::Had_Render); }
    bool HasFrameConstructedListeners() const { return HadListener(ListenerTables::Had_FrameConstructed); }
    bool HasExitFrameListeners() const { return HadListener(ListenerTables::Had_ExitFrame); }
    // Removes, from both tables, every live listener the movie's script code defined (as the host
    // tells); no removal bookkeeping.
    void RemoveListenersOfFile(const MovieDefImpl* movie);

private:
    bool HadListener(uint16_t bit) const { return pTables && (pTables->HadListeners & bit) != 0; }
    ListenerList* FindList(const ASString& type, bool useCapture) const;
    void OnListenerRemoved(const ASString& type, bool useCapture, size_t remaining);
    // The script objects of the display object's ancestors, parent first.
    struct Ancestor {
        ScriptObject* Object;
        DisplayObjectBase* Display;
    };
    bool DispatchAtTarget(const ASString& type, ScriptObject* target, DisplayObjectBase* display, bool useCapture);

    // What a dispatch names as target and current target: the object given to the constructor,
    // else this one.
    ScriptObject* TargetOfEvents() { return pOuterTarget ? pOuterTarget.Get() : this; }

    ListenerTables* pTables = nullptr;
    ScriptPtr<ScriptObject> pOuterTarget;
};

} // namespace instance

class EventDispatcherClass : public ScriptClass {
public:
    EventDispatcherClass(ScriptCycleCollector* collector, ScriptClassTraits* traits);
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static const ClassTypeDesc* const Interfaces[2];

    // ---- factories (each returns false and leaves out null when nothing was made) ----
    static bool CreateEvent(ScriptVM& vm, const ASString& type, bool bubbles, bool cancelable,
                            ScriptPtr<ScriptObject>& out);
    static bool CreateIOErrorEvent(ScriptVM& vm, const char* text, ScriptPtr<ScriptObject>& out);
    static bool CreateProgressEvent(ScriptVM& vm, const ASString& type, ScriptPtr<ScriptObject>& out);
    // The gamepad analog event class comes with the middleware's own package; until it is there
    // this answers null.
    static bool CreateGamePadAnalogEvent(ScriptVM& vm, const EventId& record, const ASString& type,
                                         ScriptObject* target, ScriptPtr<ScriptObject>& out);
    static bool CreateMouseCursorEvent(ScriptVM& vm, unsigned mouseIndex, const ASString& cursor,
                                       ScriptPtr<ScriptObject>& out);
    static bool CreateMouseEvent(ScriptVM& vm, ScriptPtr<ScriptObject>& out, const EventId& record,
                                 const ASString& type, ScriptObject* target);
    static bool CreateKeyboardEvent(ScriptVM& vm, ScriptPtr<ScriptObject>& out, const EventId& record,
                                    const ASString& type, ScriptObject* target);
    static bool CreateFocusEvent(ScriptVM& vm, ScriptPtr<ScriptObject>& out, const ASString& type,
                                 ScriptObject* relatedObject, int32_t controllerIndex, bool shiftKey,
                                 uint32_t keyCode);
    // A TextEvent with its text; a TextEventEx with the controller and button while the
    // extensions switch is on.
    static bool CreateTextEvent(ScriptVM& vm, ScriptPtr<ScriptObject>& out, const ASString& type, bool bubbles,
                                bool cancelable, const ASString& text, unsigned controller, unsigned button);
};

} // namespace Vantorium::Wqo
