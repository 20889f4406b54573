// ScriptTraits: the type of script objects: its fixed properties (the slot table), its method
// table, its parent type, flags, instance size, built-in type number and class object. A traits
// object inherits its parent's slots (shared through the parent's table), name index (copied) and
// method table (copied on first use). Parent chains are walked in loops, never recursively.
// Flags, one table for the whole VM:
//   0x01 typed-vector or array-like class, inherited   0x02 dynamic   0x04 interface
//   0x10 defined by script                             0x20 class traits   0x40 final
//   0x80 the tracer's join mark
#pragma once

#include "ui/player/ASString.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptSlotTable.h"
#include "ui/script/ScriptValueArray.h"

#include <cstdint>

namespace Vantorium::Wqo {

class AbcFile;
class ScriptAbcFile;
class ScriptAppDomain;
class Multiname;
class ScriptClass;
class ScriptObject;
class ScriptVM;
class ScriptVTable;
struct ClassTypeDesc;
struct MethodThunkEntry;
struct SlotMemberEntry;

class ScriptTraits : public ScriptCollectable {
public:
    enum : uint64_t {
        Flag_ArrayLike = 0x01,
        Flag_Dynamic = 0x02,
        Flag_Interface = 0x04,
        Flag_ScriptDefined = 0x10,
        Flag_ClassTraits = 0x20,
        Flag_Final = 0x40,
        Flag_TracerJoin = 0x80,
    };
    // Built-in type numbers.
    enum : uint32_t {
        Type_Boolean = 1,
        Type_Int = 2,
        Type_UInt = 3,
        Type_Number = 4,
        Type_String = 5,
        Type_Namespace = 6,
        Type_Array = 7,
        Type_Date = 8,
        Type_Function = 9,
        Type_Dictionary = 10,
        Type_Vector = 11,
        Type_QName = 12,
        Type_XML = 13,
        Type_XMLList = 14,
        Type_Activation = 15,
        Type_Catch = 16,
    };

    // Memory from AllocObject. The parent is fixed here, so a chain can never close a loop.
    ScriptTraits(ScriptVM& vm, ScriptTraits* parent, bool dynamic, bool final);
    // The same with the slots shared from another ancestor than the parent (the parent or one of
    // its ancestors; null shares none).
    ScriptTraits(ScriptVM& vm, ScriptTraits* parent, ScriptTraits* slotParent, bool dynamic, bool final);
    ~ScriptTraits() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    virtual void GetName(ASString& out) const = 0;
    virtual void GetQualifiedName(ASString& out, bool dotted) const { GetName(out); }
    virtual uint32_t GetInstanceSize() const { return InstanceSize; }
    // The bytecode file that defined these traits: none for native traits.
    virtual const AbcFile* GetAbcFile() const { return nullptr; }
    // The domain that defined the traits: none for native traits.
    virtual ScriptAppDomain* GetAppDomain() const { return nullptr; }
    // The loaded file whose methods these traits' method table holds: none for native traits.
    virtual ScriptAbcFile* GetScriptFile() const { return nullptr; }
    // The scope chain the methods of these traits close over (entry 0 the outermost): none for
    // native traits.
    virtual const ScriptValueArray* GetSavedScope() const { return nullptr; }
    // Subclasses that own a class object create it here.
    virtual void InitClassObject() {}
    // Fills an object's fixed slots with their declared defaults; native slots need none.
    virtual bool InitSlots(ScriptObject& object) { return true; }
    // The descriptor of a native class's traits (null for others).
    virtual const ClassTypeDesc* GetTypeDesc() const { return nullptr; }
    // The global object of the script that defined the traits: none for native traits.
    virtual ScriptObject* GetDefiningGlobal() const { return nullptr; }
    // InitSlots of the object a value holds (values without one have no slots).
    bool InitValueSlots(const ScriptValue& value);

    bool IsReady() const { return Ready && Slots.IsReady(); }
    // A number no other traits of the process ever get: caches key on it, so traits freed and
    // others made at the same address are never taken for one another.
    uint64_t GetSerial() const { return Serial; }
    // The traits of a global object: a name search through scopes looks into their dynamic
    // properties and prototypes, not only their fixed ones.
    bool IsGlobalObjectTraits() const { return GlobalObjectTraits; }
    void SetGlobalObjectTraits() { GlobalObjectTraits = true; }
    ScriptVM& GetVM() const { return *pVM; }
    ScriptTraits* GetParent() const { return Parent.Get(); }
    uint64_t GetFlags() const { return Flags; }
    void SetFlags(uint64_t flags) { Flags = flags; }
    bool IsDynamic() const { return (Flags & Flag_Dynamic) != 0; }
    bool IsClassTraits() const { return (Flags & Flag_ClassTraits) != 0; }
    bool IsInterface() const { return (Flags & Flag_Interface) != 0; }
    uint32_t GetTypeNumber() const { return TypeNumber; }
    void SetTypeNumber(uint32_t number) { TypeNumber = number; }
    void SetInstanceSize(uint32_t size) { InstanceSize = size; }
    uint64_t GetSlotBase() const { return SlotBase; }
    ScriptSlotTable& GetSlots() { return Slots; }
    const ScriptSlotTable& GetSlots() const { return Slots; }
    ScriptValueArray& GetHeldValues() { return HeldValues; }

    // The class object, made by InitClassObject on first use (null when there is none).
    ScriptClass* GetClass();
    void SetClass(ScriptClass* classObject);
    // The method table, made on first use as a copy of the parent's (null when memory ran out).
    ScriptVTable* GetVTable();
    // The method table when it was made, else null (nothing is made).
    ScriptVTable* GetMadeVTable() const { return pVTable; }

    // The fixed property a multiname names: with one namespace the newest slot of the name whose
    // namespace matches; with a namespace set, the first namespace of the set that has one.
    int64_t FindSlotIndex(const Multiname& name, const ASString& text) const;
    // The own data slot a bytecode slot id names (ids count from 1 within each traits' own list),
    // or -1. Declared ids keep their place; slots declared with id 0 take the lowest free ids in
    // declaration order. Traits without bytecode slots number their own slots in table order.
    int64_t FindSlotOfId(uint64_t id) const;
    // The data slot getslot id reaches on an object of these traits: the nearest traits along the
    // parent chain that number a data slot id; null when none does.
    ScriptSlotRecord* FindSlotById(uint64_t id) const;

    // Binding of native rows, in row order. A failure leaves a pending error (1053 for a method
    // row over a data slot) and answers false.
    bool BindSlotRows(const SlotMemberEntry* rows, unsigned count);
    bool BindMethodRows(const MethodThunkEntry* rows, unsigned count, const ClassTypeDesc* owner);
    // Gives a method slot its method-table entries (a getter and a setter meet as kind 14).
    bool SetMethodSlot(uint32_t& info, const ScriptValue& value, int methodKind);

    // Binds the data traits (methods false) or the method and accessor traits (methods true) of an
    // ABC trait list as members of these traits. False with a pending VerifyError for a bad trait:
    // 1014 a name that is not a qualified name, a bad trait or method index; 1053 a member bound
    // twice, a data member over a visible member, a method over a data slot, a method and an
    // accessor under one name, an override of a final method, a slot id beyond the list.
    bool AddTraits(ScriptAbcFile& file, const ArrayData<int32_t>& traitList, bool methods);
    // Calls through an interface type name the member in the interface's namespace: each member the
    // interface declares gets that name beside this type's public member of its local name, a copy
    // of it in ns (in the member's own namespace when ns is null). False when memory ran out.
    bool AddInterfaceNames(const ScriptTraits& iface, instance::Namespace* ns);
    // Writes the declared defaults of a trait list's slots and constants into the object (read-only
    // slots accept them); false at the first failing write.
    bool SetDefaultValues(ScriptAbcFile& file, const ArrayData<int32_t>& traitList, ScriptObject& object);

    // Lays out this type's own VM-managed slots from startOffset: Booleans first, then 32-bit
    // numbers (4-aligned), 8-byte kinds (8-aligned), then whole values (32-aligned); the instance
    // size follows. A slot that would start past ScriptSlotRecord::MaxOffset cannot be addressed:
    // the layout is refused with MemoryError 1000 (false).
    bool Layout(uint32_t startOffset);

    // Storage of the VM-managed slots of a new object: values undefined, pointers and strings null.
    void ClearSlots(void* object) const;
    // Releases what the VM-managed slots of an object hold.
    void ReleaseSlotValues(void* object) const;
    // Visits the objects held in the object's slots.
    void ForEachSlotChild(ScriptCycleCollector* collector, void* object, Visitor visitor) const;
    // Instances keep no VM-managed slot storage (a plain object), as the current list of stored
    // slots says: the three walks above have nothing to do. False while no list is current.
    bool HasNoStoredSlots() const
    {
        return StoredSlotCount == 0 && StoredForCount == Slots.GetTotalCount() && StoredForRound == LayoutRound;
    }

protected:
    ScriptVM* pVM;
    ScriptSlotTable Slots;
    uint64_t SlotBase = 0;
    uint64_t Inherited = 0;
    uint32_t InstanceSize = 0;
    uint64_t Flags = 0;
    uint32_t TypeNumber = 0;
    ScriptPtr<ScriptCollectable> ClassObject;
    ScriptPtr<ScriptTraits> Parent;
    ScriptVTable* pVTable = nullptr;
    bool OwnsVTable = true;
    ScriptValueArray HeldValues;
    // Global slot index of own slot id i + 1, -1 where no slot has that id.
    ArrayData<int64_t> SlotIds;
    MemoryHeap* pHeap;
    bool Ready = true;
    bool GlobalObjectTraits = false;
    const uint64_t Serial = NextSerial();

private:
    // A slot whose storage instances hold (a value, a tagged or plain object pointer, a string), as
    // the three walks over an instance's slots need it.
    struct StoredSlot {
        int32_t Offset;
        int16_t Kind;
        bool Native;
    };
    // Calls visit(StoredSlot) for every stored slot of the traits chain, in index order or (reverse)
    // from the last index down. Reads a list that the making of an instance (mayMake) builds and
    // that slots added or laid out since make stale; walks the records themselves without one,
    // so releases and collections never allocate for it.
    template <typename F> void ForEachStoredSlot(bool reverse, bool mayMake, F&& visit) const;
    bool MakeStoredSlots() const;

    static uint64_t NextSerial();
    // The storage kind of a declared type: unboxed for the primitive classes, a tagged pointer for
    // other classes, a whole value for Object, the any type and types that do not resolve.
    int SlotKindOfType(ScriptAbcFile& file, int32_t typeIndex);
    // Whether the type index names a type: false for * (and for no index).
    static bool DeclaresType(ScriptAbcFile& file, int32_t typeIndex);
    // Whether a slot of that type kept as a whole value still checks what is written to it.
    bool ChecksWrites(ScriptAbcFile& file, int32_t typeIndex);
    // Numbers the own data slots bound from a trait list; false (1053 pending) when two of them
    // declare one id.
    bool NumberSlots(size_t firstOwn);
    instance::Namespace* MakeRowNamespace(int kind, const char* uri, bool slotRow);

    // The stored-slot list (from pHeap), its length, and the slot count and layout round it was
    // made for (none yet: a count of all ones).
    mutable StoredSlot* pStoredSlots = nullptr;
    mutable uint64_t StoredSlotCount = 0;
    mutable uint64_t StoredForCount = ~uint64_t(0);
    mutable uint32_t StoredForRound = 0;
    // Raised whenever slot offsets or kinds of these traits are rewritten in place.
    uint32_t LayoutRound = 0;
};

} // namespace Vantorium::Wqo
