// ScriptPropertyRef: where a property lookup found a property: a location word whose low two bits
// tell its kind (0 the word points at a slot record, 1 the word minus 1 at a dynamic property's
// value, 2 the word minus 2 is an object that is itself the value), the slot's global index, and
// the object (or value) the property was found on, with a reference. Empty when that value is
// undefined or a location of kind 1 or 2 holds no pointer.
#pragma once

#include "ui/script/ScriptValue.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptObject;
struct ScriptSlotRecord;

class ScriptPropertyRef {
public:
    enum : uintptr_t { Location_Slot = 0, Location_Dynamic = 1, Location_Object = 2 };

    ScriptPropertyRef() = default;
    ScriptPropertyRef(const ScriptValue& owner, ScriptSlotRecord* record, int64_t index)
        : Location(reinterpret_cast<uintptr_t>(record)), Index(index), Owner(owner)
    {
    }
    static ScriptPropertyRef MakeDynamic(const ScriptValue& owner, ScriptValue* value)
    {
        ScriptPropertyRef ref;
        ref.Location = reinterpret_cast<uintptr_t>(value) + Location_Dynamic;
        ref.Owner.Assign(owner);
        return ref;
    }

    // A property whose value is an object the lookup found elsewhere (kept alive by its owner).
    static ScriptPropertyRef MakeObject(const ScriptValue& owner, ScriptObject* object)
    {
        ScriptPropertyRef ref;
        ref.Location = reinterpret_cast<uintptr_t>(object) + Location_Object;
        ref.Owner.Assign(owner);
        return ref;
    }

    bool IsFound() const
    {
        if (Owner.IsUndefined()) return false;
        return GetLocationKind() == Location_Slot || (Location & ~uintptr_t(3)) != 0;
    }
    uintptr_t GetLocationKind() const { return Location & 3; }
    ScriptSlotRecord* GetSlotRecord() const
    {
        return GetLocationKind() == Location_Slot ? reinterpret_cast<ScriptSlotRecord*>(Location) : nullptr;
    }
    ScriptValue* GetDynamicValue() const
    {
        return GetLocationKind() == Location_Dynamic ? reinterpret_cast<ScriptValue*>(Location - 1) : nullptr;
    }
    int64_t GetSlotIndex() const { return Index; }
    const ScriptValue& GetOwner() const { return Owner; }

    // Reads the property: the slot through its record (getters run), a copy of the dynamic value,
    // or the location's object. False when a script exception is pending.
    bool GetValue(ScriptVM& vm, ScriptValue& out) const;

private:
    uintptr_t Location = 0;
    int64_t Index = -1;
    ScriptValue Owner;
};

} // namespace Vantorium::Wqo
