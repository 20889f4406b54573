// ScriptSlotRecord: one fixed property of a traits object: its interned name, the chain link to
// the next older slot of that name, the packed info word (bit 0 read-only, bit 1 bound, bit 4
// native storage, bits 5-9 the slot kind, bits 10-26 the offset, both signed), its namespace, the
// class traits of its type once resolved, and the bytecode file and trait that declared it (null
// for native slots). Records are moved by their bytes inside their table's array.
#pragma once

#include "ui/script/ScriptPtr.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ASStringNode;
class ScriptCollectable;
class ScriptObject;
class ScriptValue;
class ScriptVM;
class ScriptVTable;
namespace instance {
class Namespace;
}

struct ScriptSlotRecord {
    // Info_Checked: an untyped-storage slot (kind 2) whose declared type is neither * nor Object
    // (Function, or a class not yet known when the slot was bound): writes check that type.
    // Info_Typed: an untyped-storage slot with any declared type but *: undefined goes in as null.
    enum : uint32_t {
        Info_ReadOnly = 0x1,
        Info_Bound = 0x2,
        Info_Native = 0x10,
        Info_Checked = 0x8000000,
        Info_Typed = 0x10000000,
    };
    enum Kind : int {
        Kind_None = 0,
        Kind_Element = 1,
        Kind_Value = 2,
        Kind_Tagged = 3,
        Kind_Object = 4,
        Kind_Boolean = 5,
        Kind_Int = 6,
        Kind_UInt = 7,
        Kind_Number = 8,
        Kind_String = 9,
        Kind_ConstText = 10,
        Kind_Method = 11,
        Kind_Getter = 12,
        Kind_Setter = 13,
        Kind_GetterSetter = 14,
    };
    static constexpr int32_t Unassigned = -1;
    // The largest offset the signed 17-bit field holds: a byte offset or a method-table index.
    static constexpr int32_t MaxOffset = 0xFFFF;

    ScriptSlotRecord() = default;
    ScriptSlotRecord(const ScriptSlotRecord&) = delete;
    ScriptSlotRecord& operator=(const ScriptSlotRecord&) = delete;
    ~ScriptSlotRecord();

    // Copies every field (name and namespace referenced) into an empty record.
    void CopyFrom(const ScriptSlotRecord& other);

    static int GetKind(uint32_t info)
    {
        const int v = int(info >> 5) & 0x1F;
        return v >= 16 ? v - 32 : v;
    }
    static int32_t GetOffset(uint32_t info)
    {
        const int32_t v = int32_t(info >> 10) & 0x1FFFF;
        return v >= 0x10000 ? v - 0x20000 : v;
    }
    static uint32_t WithKind(uint32_t info, int kind) { return (info & ~(0x1Fu << 5)) | ((uint32_t(kind) & 0x1F) << 5); }
    static uint32_t WithOffset(uint32_t info, int32_t offset)
    {
        return (info & ~(0x1FFFFu << 10)) | ((uint32_t(offset) & 0x1FFFF) << 10);
    }
    static bool IsDataKind(int kind) { return kind >= Kind_Element && kind <= Kind_ConstText; }
    int GetKind() const { return GetKind(Info); }
    int32_t GetOffset() const { return GetOffset(Info); }
    bool IsReadOnly() const { return (Info & Info_ReadOnly) != 0; }

    // Reads the slot of the object by its kind: data from the object's storage, a method bound to
    // the object, a getter called with the object as this (1077 for a setter alone). The method
    // table is the object's traits' unless one is given. False when a script exception is pending.
    bool GetValue(ScriptVM& vm, ScriptObject& object, ScriptValue& out, ScriptVTable* vtable = nullptr) const;
    // Writes the slot: read-only 1074 (unless the VM writes defaults), methods 1037, getters 1074,
    // setters called; data values are coerced to the slot's type first (1034 when refused).
    bool SetValue(ScriptVM& vm, ScriptObject& object, const ScriptValue& value, ScriptVTable* vtable = nullptr) const;
    // The value converted to what the slot's storage holds: the built-in classes' coercions by
    // kind. False with a pending TypeError 1034 when refused.
    bool Coerce(ScriptVM& vm, const ScriptValue& value, ScriptValue& out) const;

    ASStringNode* pName = nullptr;
    int64_t NextSameName = -1;
    uint32_t Info = 0;
    ScriptPtr<instance::Namespace> Ns;
    ScriptPtr<ScriptCollectable> TypeTraits;
    const void* pFile = nullptr;
    const void* pAbcTrait = nullptr;
    // The serial of the last class whose instance passed the declared-type check of a write:
    // its instances pass again without the check.
    mutable uint64_t AcceptedSerial = 0;

    // Whether the value is an instance of the class that last passed that check.
    bool PassedBefore(const ScriptValue& value) const;
};

} // namespace Vantorium::Wqo
