// instance::Event: the native part of every event object: type, current target, target, phase and
// the flag bits. Subclasses append their fields, read their further constructor arguments after
// Event's, name the class their native clone constructs and copy their fields into it. EventClass
// registers flash.events.Event with its 38 type constants; EventPhase names the three phases.
#pragma once

#include "ui/player/ASString.h"
#include "ui/script/ScriptInstance.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/ClassRegistration.h"

#include <cstdint>

namespace Vantorium::Wqo {
class ScriptClass;
}

namespace Vantorium::Wqo::instance {

class Event : public ScriptInstance {
public:
    enum : uint8_t {
        Flag_Bubbles = 0x01,
        Flag_Cancelable = 0x02,
        Flag_DefaultPrevented = 0x04,
        Flag_StopPropagation = 0x08,
        Flag_StopImmediatePropagation = 0x10,
        Flag_Dispatched = 0x20,
    };
    enum : uint32_t { Phase_Capturing = 1, Phase_AtTarget = 2, Phase_Bubbling = 3 };

    // The empty type, no targets, phase 2, no flags.
    Event(ScriptCycleCollector* collector, ScriptTraits* traits);
    ~Event() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // The script constructor: ArgumentError 1063 without arguments; type, bubbles, cancelable.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    // The class name toString shows.
    virtual const char* GetClassName() const { return "Event"; }
    // The class the native clone constructs (null when it cannot be found).
    virtual ScriptClass* GetEventClass();
    // The text of toString into result; nothing when a property read raised.
    virtual void ToString(ScriptValue& result);
    // The native clone into out (null when none could be made).
    void Clone(ScriptPtr<ScriptObject>& out);

    ScriptVM& GetVM() const;
    bool IsScriptDefined() const;
    bool HasFlag(uint8_t flag) const { return (Flags & flag) != 0; }
    void SetFlag(uint8_t flag, bool on) { Flags = on ? uint8_t(Flags | flag) : uint8_t(Flags & ~flag); }
    bool IsStopped() const { return (Flags & (Flag_StopPropagation | Flag_StopImmediatePropagation)) != 0; }

    ASString Type;
    ScriptPtr<ScriptObject> CurrentTarget;
    ScriptPtr<ScriptObject> Target;
    uint32_t Phase = Phase_AtTarget;
    uint8_t Flags = 0;

protected:
    // A subclass copies its own fields into a clone (which may be of a parent's class).
    virtual void CopyFieldsTo(Event& clone) const {}
};

} // namespace Vantorium::Wqo::instance

namespace Vantorium::Wqo {

// formatToString: "[" className, then " name=value" for each name (Strings quoted), then "]".
// ArgumentError 1063 without a class name, ReferenceError 1069 for a name the event lacks; false
// with the error pending, result untouched.
bool FormatEventString(ScriptVM& vm, ScriptObject& event, const ScriptValue& className, const ScriptValue* names,
                       unsigned count, ScriptValue& result);
// The same with texts.
bool FormatEventString(ScriptVM& vm, ScriptObject& event, const char* className, const char* const* names,
                       unsigned count, ScriptValue& result);

// Constructs a class with (type, bubbles, cancelable) into out; false when no object was made.
bool ConstructEvent(ScriptVM& vm, ScriptClass* eventClass, const ASString& type, bool bubbles, bool cancelable,
                    ScriptPtr<ScriptObject>& out);
// The Event a value holds (null for anything else).
instance::Event* EventOfValue(const ScriptValue& value);

// Event's clone and toString members, which run the instance's own Clone and ToString; classes
// that replace a parent's rows with these get the native behaviour back.
void EventCloneThunk(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                     unsigned argc, const ScriptValue* argv);
void EventToStringThunk(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                        unsigned argc, const ScriptValue* argv);

struct EventClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};
struct EventPhaseClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
