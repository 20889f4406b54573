// The constant records that describe a native script class to the VM: its type descriptor, its
// method rows (each with the thunk that converts the script arguments and reaches one native body)
// and its slot rows (members kept at fixed byte offsets of the native object). Tables of rows are
// constexpr arrays in the order the class declares its members; the VM binds them into traits in
// that order.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptTraits;
class ScriptValue;
class ScriptVM;
struct MethodThunkEntry;

struct ClassTypeDesc {
    enum : uint32_t { Flag_Native = 0x01, Flag_Dynamic = 0x02, Flag_Final = 0x08, Flag_Interface = 0x10 };
    uint32_t Flags;
    const char* Name;
    const char* PackageName;
    const ClassTypeDesc* Parent;
    // Null-terminated; classes without interfaces share NoInterfaces.
    const ClassTypeDesc* const* Interfaces;

    static constexpr const ClassTypeDesc* NoInterfaces[1] = {nullptr};
};

// The native entry point of a method row: converts the arguments and calls the body. A pending
// exception after any conversion leaves the result untouched.
using MethodThunk = void (*)(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue,
                             ScriptValue& result, unsigned argc, const ScriptValue* argv);

struct MethodThunkEntry {
    enum : uint32_t { Member_Method = 0, Member_Getter = 1, Member_Setter = 2 };
    enum : uint32_t { AnyArgumentCount = 4095 };

    MethodThunk Thunk;
    const ClassTypeDesc* ResultType;
    const char* Name;
    const char* NamespaceUri;
    // Bits 0-3 namespace kind (signed), 4-6 member kind, 7-9 minimum and 10-21 maximum argument
    // count (4095: any number).
    uint64_t Packed;

    static constexpr uint64_t Pack(int namespaceKind, uint32_t memberKind, uint32_t minArgs, uint32_t maxArgs)
    {
        return (uint64_t(namespaceKind) & 0xF) | (uint64_t(memberKind & 7) << 4) | (uint64_t(minArgs & 7) << 7) |
               (uint64_t(maxArgs & 0xFFF) << 10);
    }
    int GetNamespaceKind() const { return int(Packed & 0xF) >= 8 ? int(Packed & 0xF) - 16 : int(Packed & 0xF); }
    uint32_t GetMemberKind() const { return uint32_t(Packed >> 4) & 7; }
    uint32_t GetMinArgs() const { return uint32_t(Packed >> 7) & 7; }
    uint32_t GetMaxArgs() const { return uint32_t(Packed >> 10) & 0xFFF; }
    // Whether a call with argc arguments may proceed.
    bool AcceptsArgumentCount(unsigned argc) const
    {
        const uint32_t max = GetMaxArgs();
        return max == AnyArgumentCount || (GetMinArgs() <= argc && argc <= max);
    }
};

struct SlotMemberEntry {
    // Value type codes of the member's storage.
    enum : uint32_t {
        Type_Value = 2,
        Type_Object = 4,
        Type_Boolean = 5,
        Type_Int = 6,
        Type_UInt = 7,
        Type_Number = 8,
        Type_String = 9,
        Type_ConstText = 10,
    };

    const char* Name;
    const char* NamespaceUri;
    // Bits 0-15 byte offset, 16-19 namespace kind (signed), 20-24 value type, 25 constant.
    uint64_t Packed;

    static constexpr uint64_t Pack(uint32_t offset, int namespaceKind, uint32_t type, bool constant)
    {
        return uint64_t(offset & 0xFFFF) | ((uint64_t(namespaceKind) & 0xF) << 16) | (uint64_t(type & 0x1F) << 20) |
               (constant ? uint64_t(1) << 25 : 0);
    }
    uint32_t GetOffset() const { return uint32_t(Packed & 0xFFFF); }
    int GetNamespaceKind() const
    {
        const int v = int(Packed >> 16) & 0xF;
        return v >= 8 ? v - 16 : v;
    }
    uint32_t GetType() const { return uint32_t(Packed >> 20) & 0x1F; }
    bool IsConstant() const { return (Packed >> 25) & 1; }
};

// Builds the class traits of a registration; out receives a new reference, or null when the VM's
// heap has no memory.
using ClassFactory = void (*)(ScriptVM& vm, ScriptTraits*& out);

struct ClassRegistration {
    const ClassTypeDesc* TypeDesc;
    ClassFactory Factory;
    uint8_t ClassMethodCount;
    uint8_t ClassMemberCount;
    uint8_t InstanceMethodCount;
    uint8_t InstanceMemberCount;
    const MethodThunkEntry* ClassMethods;
    const SlotMemberEntry* ClassMembers;
    const MethodThunkEntry* InstanceMethods;
    const SlotMemberEntry* InstanceMembers;
};

// The one body of every interface method, getter and setter: writes "The method <namespace>::
// <name>() is not implemented" as a warning; raises nothing and leaves the result as it was.
void InterfaceMethodNotImplemented(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue,
                                   ScriptValue& result, unsigned argc, const ScriptValue* argv);

} // namespace Vantorium::Wqo
