// flash.display.InteractiveObject: the input switches the player keeps for objects that take the
// mouse, the keyboard and the focus (the input-state word, the tab index), the double-click flag
// of the object's peer, and a context menu held by the script object.
#pragma once

#include "ui/script/classes/flash/display/DisplayObject.h"

namespace Vantorium::Wqo {

class InteractiveObject;

namespace instance {

class InteractiveObject : public DisplayObject {
public:
    InteractiveObject(ScriptCycleCollector* collector, ScriptTraits* traits) : DisplayObject(collector, traits) {}

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // The player's interactive object, or null (an object of another kind).
    Wqo::InteractiveObject* GetInteractive() const;

    ScriptPtr<ScriptObject> ContextMenu;
};

} // namespace instance

struct InteractiveObjectClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.InteractiveObject";
};

// Creates an Event of the type (bubbling, not cancelable) and dispatches it on the object.
void DispatchChangeEvent(ScriptVM& vm, instance::DisplayObject& object, const char* type);
// The tri-state of a value bit and its explicitly-set bit: the value bit once set, else unset.
bool ReadTriState(const Wqo::InteractiveObject& io, uint32_t valueBit, uint32_t setBit, bool unset = false);
void WriteTriState(Wqo::InteractiveObject& io, uint32_t valueBit, uint32_t setBit, bool value);

} // namespace Vantorium::Wqo
