// instance::GestureEvent: a gesture with its phase and modifier flags (five independent bytes, as
// touch events have them too). Its stage point is kept in twips and its local point derived from
// it on first access through the inverse of the target's world matrix, then kept; a constructor
// argument or setter that supplies a local value marks the derivation as done.
#pragma once

#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventSupport.h"

namespace Vantorium::Wqo::instance {

struct ModifierFlags {
    uint8_t AltKey = 0;
    uint8_t CtrlKey = 0;
    uint8_t ShiftKey = 0;
    uint8_t CommandKey = 0;
    uint8_t ControlKey = 0;
    // ctrlKey, altKey, shiftKey, commandKey, controlKey from argv[first] on, as far as given.
    void ReadArguments(unsigned argc, const ScriptValue* argv, unsigned first);
    void CopyTo(ModifierFlags& other) const { other = *this; }
};

class GestureEvent : public Event, public ModifierFlags {
public:
    enum : int32_t { Phase_None = 0, Phase_All = 1, Phase_Begin = 2, Phase_End = 3, Phase_Update = 4 };

    GestureEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}

    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    ScriptClass* GetEventClass() override;
    void ToString(ScriptValue& result) override;
    void DeriveLocal();
    // The phase of a value: null is 0, else its text compared exactly with "all", "begin", "end"
    // and "update" (1 to 4), anything else 0. False when the conversion raised.
    static bool PhaseOf(ScriptVM& vm, const ScriptValue& value, int32_t& phase);
    static const char* PhaseName(int32_t phase);

    double LocalX = 0, LocalY = 0;
    double StageX = 0, StageY = 0;
    int32_t GesturePhase = Phase_All;
    uint8_t LocalDerived = 0;

protected:
    // Event's part, the phase and the local point (derived first when deriveFirst); false when a
    // conversion raised.
    bool InitCommon(unsigned argc, const ScriptValue* argv, bool deriveFirst);
    void CopyFieldsTo(Event& clone) const override;
    virtual const char* GetQualifiedClassName() const { return "flash.events.GestureEvent"; }
};

} // namespace Vantorium::Wqo::instance

namespace Vantorium::Wqo {

// Accessors of lazily derived lengths: the derivation runs first, then the field is read in
// pixels or written from pixels.
template <class T, auto Member, void (T::*Derive)()> void LazyTwipsGet(ORV_EVENT_THUNK_ARGS)
{
    if (T* e = NativeThis<T>(vm, thisValue)) {
        (e->*Derive)();
        result.SetNumber(e->*Member * 0.05);
    }
}
template <class T, auto Member, void (T::*Derive)()> void LazyTwipsSet(ORV_EVENT_THUNK_ARGS)
{
    double value = 0;
    if (argc > 0 && !argv[0].ToNumber(value)) return;
    if (T* e = NativeThis<T>(vm, thisValue)) {
        (e->*Derive)();
        e->*Member = value * 20.0;
    }
}

} // namespace Vantorium::Wqo
