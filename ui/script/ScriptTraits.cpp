#include "ui/script/ScriptTraits.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcTrait.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptTaggedPtr.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Namespace.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace Vantorium::Wqo {

namespace {

void VisitWord(ScriptCycleCollector* collector, ScriptCollectable::Visitor visitor, uintptr_t* word)
{
    if (*word & ~uintptr_t(1)) visitor(collector, reinterpret_cast<ScriptCollectable**>(word));
}

} // namespace

uint64_t ScriptTraits::NextSerial()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

ScriptTraits::ScriptTraits(ScriptVM& vm, ScriptTraits* parent, bool dynamic, bool final)
    : ScriptTraits(vm, parent, parent, dynamic, final)
{
}

ScriptTraits::ScriptTraits(ScriptVM& vm, ScriptTraits* parent, ScriptTraits* slotParent, bool dynamic, bool final)
    : ScriptCollectable(&vm.GetCollector()), pVM(&vm), Slots(vm.GetHeap(), slotParent ? &slotParent->Slots : nullptr),
      Parent(parent), HeldValues(vm.GetHeap()), SlotIds(vm.GetHeap()), pHeap(vm.GetHeap())
{
    Header |= FreeLast;
    SlotBase = Slots.GetFirstIndex();
    if (parent) {
        Inherited = parent->Inherited;
        Flags = parent->Flags & Flag_ArrayLike;
        TypeNumber = parent->TypeNumber;
    }
    if (final) Flags |= Flag_Final;
    if (dynamic) Flags |= Flag_Dynamic;
}

ScriptTraits::~ScriptTraits()
{
    if (pStoredSlots) pHeap->Free(pStoredSlots);
    HeldValues.Clear();
    if (pVTable && OwnsVTable) {
        pVTable->~ScriptVTable();
        pHeap->Free(pVTable);
    }
    pVTable = nullptr;
}

void ScriptTraits::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    for (uint64_t i = Slots.GetFirstIndex(); i < Slots.GetTotalCount(); ++i) {
        ScriptSlotRecord* record = Slots.GetRecord(int64_t(i));
        VisitWord(collector, visitor, record->Ns.GetWordAddress());
        VisitWord(collector, visitor, record->TypeTraits.GetWordAddress());
    }
    VisitWord(collector, visitor, ClassObject.GetWordAddress());
    VisitWord(collector, visitor, Parent.GetWordAddress());
    if (pVTable)
        for (size_t i = 0; i < pVTable->GetSize(); ++i)
            ScriptObject::VisitValue(collector, visitor, pVTable->GetEntries()[i]);
    for (size_t i = 0; i < HeldValues.GetSize(); ++i) ScriptObject::VisitValue(collector, visitor, HeldValues[i]);
}

ScriptClass* ScriptTraits::GetClass()
{
    if (!ClassObject) InitClassObject();
    return static_cast<ScriptClass*>(ClassObject.Get());
}

void ScriptTraits::SetClass(ScriptClass* classObject) { ClassObject.SetPtr(classObject); }

bool ScriptTraits::InitValueSlots(const ScriptValue& value)
{
    auto* object = value.IsObjectKind() ? static_cast<ScriptObject*>(value.GetObject()) : nullptr;
    return !object || InitSlots(*object);
}

ScriptVTable* ScriptTraits::GetVTable()
{
    // Ancestors without a table get theirs first, oldest first, in a loop.
    while (!pVTable) {
        ScriptTraits* build = this;
        while (build->Parent && !build->Parent->pVTable) build = build->Parent.Get();
        const AllocLabel label(335);
        void* block = build->pHeap->Alloc(sizeof(ScriptVTable), &label);
        if (!block) return nullptr;
        auto* table = new (block) ScriptVTable(build->pHeap, build);
        if (ScriptTraits* parent = build->Parent.Get()) {
            if (!ScriptVM::AppendValues(table->GetEntries(), 0, parent->pVTable->GetEntries())) {
                table->~ScriptVTable();
                build->pHeap->Free(block);
                return nullptr;
            }
        }
        build->pVTable = table;
        build->OwnsVTable = true;
    }
    return pVTable;
}

int64_t ScriptTraits::FindSlotIndex(const Multiname& name, const ASString& text) const
{
    if ((name.GetFlags() & Multiname::FormMask) == Multiname::Form_NamespaceSet) {
        const ScriptNamespaceSet* set = name.GetNamespaceSet();
        if (!set) return -1;
        for (size_t i = 0; i < set->GetCount(); ++i) {
            const int64_t index = Slots.FindSlot(text, set->Get(i));
            if (index >= 0) return index;
        }
        return -1;
    }
    const instance::Namespace* ns = name.GetNamespace();
    return ns ? Slots.FindSlot(text, ns) : -1;
}

instance::Namespace* ScriptTraits::MakeRowNamespace(int kind, const char* uri, bool slotRow)
{
    ScriptVM& vm = *pVM;
    const size_t length = uri ? std::strlen(uri) : 0;
    if (length != 0 && std::strcmp(uri, ScriptVM::BuiltinNamespaceUri) == 0) {
        instance::Namespace* ns = vm.GetBuiltinNamespace();
        if (ns) ns->AddRef();
        return ns;
    }
    if (length == 0 && !(slotRow && kind != 0)) return vm.MakeNamespace(NamespaceKind::Public, "", 0);
    return vm.MakeNamespace(NamespaceKind(kind), uri ? uri : "", length);
}

bool ScriptTraits::BindSlotRows(const SlotMemberEntry* rows, unsigned count)
{
    ASStringManager& strings = pVM->GetStringManager();
    for (unsigned i = 0; i < count; ++i) {
        const SlotMemberEntry& row = rows[i];
        ScriptPtr<instance::Namespace> ns;
        ns.Pick(MakeRowNamespace(row.GetNamespaceKind(), row.NamespaceUri, true));
        ASStringNode* node = strings.CreateConstStringNode(row.Name);
        if (!ns || !node) {
            pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
            return false;
        }
        ASString name(strings);
        name.AssignNode(node);
        uint32_t info = ScriptSlotRecord::Info_Bound | ScriptSlotRecord::Info_Native;
        if (row.IsConstant()) info |= ScriptSlotRecord::Info_ReadOnly;
        info = ScriptSlotRecord::WithKind(info, int(row.GetType()));
        info = ScriptSlotRecord::WithOffset(info, int32_t(row.GetOffset()));
        if (Slots.AddSlot(name, ns.Get(), info) < 0) {
            pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
            return false;
        }
    }
    return true;
}

bool ScriptTraits::BindMethodRows(const MethodThunkEntry* rows, unsigned count, const ClassTypeDesc* owner)
{
    ASStringManager& strings = pVM->GetStringManager();
    // Package-level functions live in their package's namespace.
    const char* packageUri = owner && owner->Name && !owner->Name[0] && owner->PackageName && owner->PackageName[0]
                                 ? owner->PackageName
                                 : nullptr;
    for (unsigned i = 0; i < count; ++i) {
        const MethodThunkEntry& row = rows[i];
        const char* uri = row.NamespaceUri && row.NamespaceUri[0] ? row.NamespaceUri : packageUri;
        ScriptPtr<instance::Namespace> ns;
        ns.Pick(MakeRowNamespace(uri ? row.GetNamespaceKind() : 0, uri, false));
        ASStringNode* node = strings.CreateConstStringNode(row.Name);
        if (!ns || !node) {
            pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
            return false;
        }
        ASString name(strings);
        name.AssignNode(node);
        const uint32_t member = row.GetMemberKind();
        const int slotKind = member == MethodThunkEntry::Member_Getter   ? ScriptSlotRecord::Kind_Getter
                             : member == MethodThunkEntry::Member_Setter ? ScriptSlotRecord::Kind_Setter
                                                                         : ScriptSlotRecord::Kind_Method;
        ScriptValue value;
        value.SetRaw(ScriptValue::Kind_Thunk, uint64_t(uintptr_t(&row)), 0);

        const int64_t match = Slots.FindSlot(name, ns.Get());
        bool bound;
        if (match < 0) {
            const int64_t index = Slots.AddSlot(name, ns.Get(), ScriptSlotRecord::WithOffset(ScriptSlotRecord::Info_Bound,
                                                                                             ScriptSlotRecord::Unassigned));
            bound = index >= 0 && SetMethodSlot(Slots.GetRecord(index)->Info, value, slotKind);
        } else {
            ScriptSlotRecord* record = Slots.GetRecord(match);
            const int kind = record->GetKind();
            if (ScriptSlotRecord::IsDataKind(kind)) {
                pVM->ThrowVerifyError(ScriptError(ScriptError::IllegalOverride, *pVM));
                return false;
            }
            if (uint64_t(match) >= Slots.GetFirstIndex()) {
                // An own slot: the row completes or replaces it in place.
                bound = SetMethodSlot(record->Info, value, slotKind);
            } else if (kind == slotKind) {
                ScriptVTable* table = GetVTable();
                bound = table != nullptr;
                if (bound) table->SetMethod(size_t(record->GetOffset()), value, slotKind);
            } else {
                const int64_t index = Slots.AddSlotCopy(*record, nullptr);
                bound = index >= 0 && SetMethodSlot(Slots.GetRecord(index)->Info, value, slotKind);
            }
        }
        if (!bound) {
            pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
            return false;
        }
    }
    return true;
}

bool ScriptTraits::SetMethodSlot(uint32_t& info, const ScriptValue& value, int methodKind)
{
    ScriptVTable* table = GetVTable();
    if (!table) return false;
    ++LayoutRound;
    info |= ScriptSlotRecord::Info_Native;
    const int32_t offset = ScriptSlotRecord::GetOffset(info);
    if (offset == ScriptSlotRecord::Unassigned) {
        const int64_t index = table->AddMethod(value, methodKind);
        if (index < 0 || index > ScriptSlotRecord::MaxOffset) return false;
        info = ScriptSlotRecord::WithKind(ScriptSlotRecord::WithOffset(info, int32_t(index)), methodKind);
        return true;
    }
    const int kind = ScriptSlotRecord::GetKind(info);
    // A method is never turned into an accessor.
    if (kind == ScriptSlotRecord::Kind_Method && methodKind != ScriptSlotRecord::Kind_Method) return true;
    table->SetMethod(size_t(offset), value, methodKind);
    if ((kind == ScriptSlotRecord::Kind_Getter && methodKind == ScriptSlotRecord::Kind_Setter) ||
        (kind == ScriptSlotRecord::Kind_Setter && methodKind == ScriptSlotRecord::Kind_Getter))
        info = ScriptSlotRecord::WithKind(info, ScriptSlotRecord::Kind_GetterSetter);
    return true;
}

bool ScriptTraits::Layout(uint32_t startOffset)
{
    ++LayoutRound;
    InstanceSize = startOffset;
    uint64_t bytes = 0, words = 0, doubles = 0, values = 0;
    const auto classOf = [](int kind) {
        switch (kind) {
        case ScriptSlotRecord::Kind_Boolean: return 1;
        case ScriptSlotRecord::Kind_Int:
        case ScriptSlotRecord::Kind_UInt: return 4;
        case ScriptSlotRecord::Kind_Tagged:
        case ScriptSlotRecord::Kind_Number:
        case ScriptSlotRecord::Kind_String: return 8;
        case ScriptSlotRecord::Kind_Value: return 32;
        default: return 0;
        }
    };
    for (uint64_t i = SlotBase; i < Slots.GetTotalCount(); ++i) {
        const ScriptSlotRecord* record = Slots.GetRecord(int64_t(i));
        if (record->Info & ScriptSlotRecord::Info_Native) continue;
        switch (classOf(record->GetKind())) {
        case 1: ++bytes; break;
        case 4: ++words; break;
        case 8: ++doubles; break;
        case 32: ++values; break;
        default: break;
        }
    }
    if (bytes + words + doubles + values == 0) return true;
    const auto alignUp = [](uint64_t v, uint64_t a) { return (v + a - 1) & ~(a - 1); };
    const uint64_t b = startOffset + bytes;
    const uint64_t i32 = words ? alignUp(b, 4) : b;
    const uint64_t e = doubles ? alignUp(i32 + 4 * words, 8) : i32 + 4 * words;
    const uint64_t v = values ? alignUp(e + 8 * doubles, 32) : e + 8 * doubles;
    // The last slot starts furthest in; an offset the field cannot hold would wrap onto other memory.
    const uint64_t last = values    ? v + 32 * (values - 1)
                          : doubles ? e + 8 * (doubles - 1)
                          : words   ? i32 + 4 * (words - 1)
                                    : b - 1;
    if (last > uint64_t(ScriptSlotRecord::MaxOffset)) {
        pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
        return false;
    }
    InstanceSize = uint32_t(v + 32 * values);
    uint64_t next[4] = {startOffset, i32, e, v};
    for (uint64_t i = SlotBase; i < Slots.GetTotalCount(); ++i) {
        ScriptSlotRecord* record = Slots.GetRecord(int64_t(i));
        if (record->Info & ScriptSlotRecord::Info_Native) continue;
        const int size = classOf(record->GetKind());
        const int which = size == 1 ? 0 : size == 4 ? 1 : size == 8 ? 2 : size == 32 ? 3 : -1;
        if (which < 0) continue;
        record->Info = ScriptSlotRecord::WithOffset(record->Info, int32_t(next[which]));
        next[which] += uint64_t(size);
    }
    return true;
}

namespace {

bool IsStoredKind(int kind)
{
    return kind == ScriptSlotRecord::Kind_Value || kind == ScriptSlotRecord::Kind_Tagged ||
           kind == ScriptSlotRecord::Kind_Object || kind == ScriptSlotRecord::Kind_String;
}

} // namespace

bool ScriptTraits::MakeStoredSlots() const
{
    const uint64_t total = Slots.GetTotalCount();
    uint64_t count = 0;
    for (uint64_t i = 0; i < total; ++i) {
        const ScriptSlotRecord* record = Slots.GetRecord(int64_t(i));
        if (record->GetOffset() >= 0 && IsStoredKind(record->GetKind())) ++count;
    }
    StoredSlot* list = nullptr;
    if (count) {
        if (!pHeap) return false;
        const AllocLabel label(337);
        list = static_cast<StoredSlot*>(pHeap->Alloc(count * sizeof(StoredSlot), &label));
        if (!list) return false;
        uint64_t at = 0;
        for (uint64_t i = 0; i < total; ++i) {
            const ScriptSlotRecord* record = Slots.GetRecord(int64_t(i));
            if (record->GetOffset() >= 0 && IsStoredKind(record->GetKind()))
                list[at++] = {record->GetOffset(), int16_t(record->GetKind()),
                              (record->Info & ScriptSlotRecord::Info_Native) != 0};
        }
    }
    if (pStoredSlots) pHeap->Free(pStoredSlots);
    pStoredSlots = list;
    StoredSlotCount = count;
    StoredForCount = total;
    StoredForRound = LayoutRound;
    return true;
}

template <typename F> void ScriptTraits::ForEachStoredSlot(bool reverse, bool mayMake, F&& visit) const
{
    const uint64_t total = Slots.GetTotalCount();
    if ((StoredForCount == total && StoredForRound == LayoutRound) || (mayMake && MakeStoredSlots())) {
        if (reverse)
            for (uint64_t i = StoredSlotCount; i-- > 0;) visit(pStoredSlots[i]);
        else
            for (uint64_t i = 0; i < StoredSlotCount; ++i) visit(pStoredSlots[i]);
        return;
    }
    for (uint64_t n = 0; n < total; ++n) {
        const ScriptSlotRecord* record = Slots.GetRecord(int64_t(reverse ? total - 1 - n : n));
        if (record->GetOffset() >= 0 && IsStoredKind(record->GetKind()))
            visit(StoredSlot{record->GetOffset(), int16_t(record->GetKind()),
                             (record->Info & ScriptSlotRecord::Info_Native) != 0});
    }
}

void ScriptTraits::ClearSlots(void* object) const
{
    char* base = static_cast<char*>(object);
    ForEachStoredSlot(false, true, [base](const StoredSlot& slot) {
        if (slot.Native) return;
        switch (slot.Kind) {
        case ScriptSlotRecord::Kind_Value: new (base + slot.Offset) ScriptValue(); break;
        case ScriptSlotRecord::Kind_Tagged:
        case ScriptSlotRecord::Kind_String: std::memset(base + slot.Offset, 0, sizeof(void*)); break;
        default: break;
        }
    });
}

void ScriptTraits::ReleaseSlotValues(void* object) const
{
    char* base = static_cast<char*>(object);
    ForEachStoredSlot(true, false, [base](const StoredSlot& slot) {
        if (slot.Native) return;
        switch (slot.Kind) {
        case ScriptSlotRecord::Kind_Value: reinterpret_cast<ScriptValue*>(base + slot.Offset)->SetUndefined(); break;
        case ScriptSlotRecord::Kind_Tagged: {
            uintptr_t& word = *reinterpret_cast<uintptr_t*>(base + slot.Offset);
            ScriptCollectable* held = ScriptTaggedPtr(word).GetObject();
            if (held && !(word & 1)) held->Release();
            word = 0;
            break;
        }
        case ScriptSlotRecord::Kind_String: {
            ASStringNode*& node = *reinterpret_cast<ASStringNode**>(base + slot.Offset);
            if (node) node->Release();
            node = nullptr;
            break;
        }
        default: break;
        }
    });
}

void ScriptTraits::ForEachSlotChild(ScriptCycleCollector* collector, void* object, Visitor visitor) const
{
    char* base = static_cast<char*>(object);
    ForEachStoredSlot(false, false, [&](const StoredSlot& slot) {
        switch (slot.Kind) {
        case ScriptSlotRecord::Kind_Value:
            ScriptObject::VisitValue(collector, visitor, *reinterpret_cast<ScriptValue*>(base + slot.Offset));
            break;
        case ScriptSlotRecord::Kind_Tagged: {
            uintptr_t& word = *reinterpret_cast<uintptr_t*>(base + slot.Offset);
            const uintptr_t tag = word & 6;
            word &= ~uintptr_t(6);
            VisitWord(collector, visitor, &word);
            word |= tag;
            break;
        }
        case ScriptSlotRecord::Kind_Object: VisitWord(collector, visitor, reinterpret_cast<uintptr_t*>(base + slot.Offset)); break;
        default: break;
        }
    });
}

int ScriptTraits::SlotKindOfType(ScriptAbcFile& file, int32_t typeIndex)
{
    if (!DeclaresType(file, typeIndex)) return ScriptSlotRecord::Kind_Value;
    const ScriptClassTraits* type = pVM->ResolveMultiname(file, typeIndex);
    if (!type) return ScriptSlotRecord::Kind_Value;
    const ScriptNamedTraits* instanceTraits = type->GetInstanceTraits();
    switch (instanceTraits ? instanceTraits->GetTypeNumber() : type->GetTypeNumber()) {
    case 1: return ScriptSlotRecord::Kind_Boolean;
    case 2: return ScriptSlotRecord::Kind_Int;
    case 3: return ScriptSlotRecord::Kind_UInt;
    case 4: return ScriptSlotRecord::Kind_Number;
    case 5: return ScriptSlotRecord::Kind_String;
    // Functions include closures and methods, which are not one object pointer.
    case Type_Function: return ScriptSlotRecord::Kind_Value;
    default: break;
    }
    return type == pVM->GetBuiltinClassTraits(ScriptVM::Builtin::Object) ? ScriptSlotRecord::Kind_Value : ScriptSlotRecord::Kind_Tagged;
}

// Whether a trait's type names a type rather than *.
bool ScriptTraits::DeclaresType(ScriptAbcFile& file, int32_t typeIndex)
{
    const AbcMultiname* record = file.GetMultinameRecord(typeIndex);
    return typeIndex > 0 && record && !(record->NameIndex == 0 && record->NamespaceIndex == 0 && record->Kind == 0);
}

// Whether a slot kept as untyped storage still has a type its writes must pass: any declared
// type but * and Object.
bool ScriptTraits::ChecksWrites(ScriptAbcFile& file, int32_t typeIndex)
{
    if (!DeclaresType(file, typeIndex)) return false;
    return pVM->ResolveMultiname(file, typeIndex) != pVM->GetBuiltinClassTraits(ScriptVM::Builtin::Object);
}

namespace {

// Whether the class owning the table already bound that half (getter or setter) of an accessor
// record: entries a class binds carry it as their owner, those copied from the base the base.
bool BindsHalfHere(const ScriptVTable* table, const ScriptTraits* owner, const ScriptSlotRecord& record, int slotKind)
{
    const int32_t offset = record.GetOffset();
    if (!table || offset < 0) return false;
    const size_t at = size_t(offset) + (slotKind == ScriptSlotRecord::Kind_Setter ? 1 : 0);
    if (at >= table->GetSize()) return false;
    const ScriptValue& entry = table->GetEntry(at);
    return entry.GetKind() == ScriptValue::Kind_MethodInfo && entry.GetSecondaryBits() == uint64_t(uintptr_t(owner));
}

} // namespace

bool ScriptTraits::AddTraits(ScriptAbcFile& file, const ArrayData<int32_t>& traitList, bool methods)
{
    const AbcFile& data = file.GetData();
    const auto fail = [this](int32_t code) {
        pVM->ThrowVerifyError(ScriptError(code, *pVM));
        return false;
    };
    const auto outOfMemory = [this] {
        pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
        return false;
    };
    const size_t firstOwn = size_t(Slots.GetOwnCount());
    for (size_t i = 0; i < traitList.GetSize(); ++i) {
        const int32_t traitIndex = traitList[i];
        if (traitIndex < 0 || size_t(traitIndex) >= data.Traits.GetSize()) return fail(ScriptError::ClassNotFound);
        const AbcTrait& trait = *data.Traits[size_t(traitIndex)];
        const uint8_t kind = trait.GetKind();
        const bool isMethod = kind == AbcTrait::Method || kind == AbcTrait::Getter || kind == AbcTrait::Setter;
        if (isMethod != methods) continue;
        if (kind > AbcTrait::Const) return fail(ScriptError::ClassNotFound);
        instance::Namespace* ns = nullptr;
        ASStringNode* node = nullptr;
        if (!file.GetQualifiedName(trait.Name, ns, node)) return fail(ScriptError::ClassNotFound);
        const ASString name(node);
        int64_t match = Slots.FindSlot(name, ns);
        // Statics are no members of a subclass: a class's own static of a base class's static name
        // neither overrides nor clashes with it, it hides it on this class.
        if (match >= 0 && IsClassTraits() && uint64_t(match) < Slots.GetFirstIndex()) match = -1;

        if (!methods) {
            // A data member never shares a name with another member the type can see.
            if (match >= 0) return fail(ScriptError::IllegalOverride);
            // Slot ids count from 1 among the list's members; 0 leaves the choice to us.
            if (trait.Id < 0 || size_t(trait.Id) > traitList.GetSize()) return fail(ScriptError::IllegalOverride);
            const bool typed = kind == AbcTrait::Slot || kind == AbcTrait::Const;
            const int slotKind = typed ? SlotKindOfType(file, trait.Index) : ScriptSlotRecord::Kind_Value;
            if (pVM->IsExceptionPending()) return false;
            uint32_t info = ScriptSlotRecord::WithKind(ScriptSlotRecord::WithOffset(ScriptSlotRecord::Info_Bound, ScriptSlotRecord::Unassigned), slotKind);
            if (kind == AbcTrait::Const) info |= ScriptSlotRecord::Info_ReadOnly;
            if (slotKind == ScriptSlotRecord::Kind_Value && typed && DeclaresType(file, trait.Index)) {
                info |= ScriptSlotRecord::Info_Typed;
                if (ChecksWrites(file, trait.Index)) info |= ScriptSlotRecord::Info_Checked;
            }
            const int64_t index = Slots.AddSlot(name, ns, info);
            if (index < 0) return outOfMemory();
            ScriptSlotRecord* record = Slots.GetRecord(index);
            record->pFile = &data;
            record->pAbcTrait = &trait;
            continue;
        }

        if (trait.Index < 0 || size_t(trait.Index) >= data.Methods.GetSize()) return fail(ScriptError::ClassNotFound);
        const int slotKind = kind == AbcTrait::Getter   ? ScriptSlotRecord::Kind_Getter
                             : kind == AbcTrait::Setter ? ScriptSlotRecord::Kind_Setter
                                                        : ScriptSlotRecord::Kind_Method;
        ScriptValue value;
        value.SetInt32(trait.Index);
        int64_t target = -1;
        if (match < 0) {
            target = Slots.AddSlot(name, ns, ScriptSlotRecord::WithOffset(ScriptSlotRecord::Info_Bound, ScriptSlotRecord::Unassigned));
            if (target < 0) return outOfMemory();
        } else {
            const ScriptSlotRecord& found = *Slots.GetRecord(match);
            const int foundKind = found.GetKind();
            const bool own = uint64_t(match) >= Slots.GetFirstIndex();
            const bool accessors = slotKind != ScriptSlotRecord::Kind_Method &&
                                   (foundKind == ScriptSlotRecord::Kind_Getter || foundKind == ScriptSlotRecord::Kind_Setter ||
                                    foundKind == ScriptSlotRecord::Kind_GetterSetter);
            const auto* declared = static_cast<const AbcTrait*>(found.pAbcTrait);
            if (ScriptSlotRecord::IsDataKind(foundKind)) return fail(ScriptError::IllegalOverride);
            // A final method keeps its body in every subclass.
            if (!own && declared && (declared->KindByte & AbcTrait::Attr_Final)) return fail(ScriptError::IllegalOverride);
            if (own) {
                // A getter and a setter complete each other, also on a pair copied from the base when
                // this class overrides both halves; the same half twice, or a method and an accessor
                // under one name, is refused.
                const bool completesPair = accessors && (foundKind == ScriptSlotRecord::Kind_GetterSetter
                                                             ? !BindsHalfHere(GetVTable(), this, found, slotKind)
                                                             : foundKind != slotKind);
                if (!completesPair) return fail(ScriptError::IllegalOverride);
                target = match;
            } else if (foundKind == slotKind) {
                // An override: the inherited record stays, this type's method table takes the body.
                ScriptVTable* table = GetVTable();
                if (!table) return outOfMemory();
                table->SetMethod(size_t(found.GetOffset()), value, slotKind);
                continue;
            } else if (accessors) {
                target = Slots.AddSlotCopy(found, nullptr);
                if (target < 0) return outOfMemory();
            } else {
                return fail(ScriptError::IllegalOverride);
            }
        }
        ScriptSlotRecord* record = Slots.GetRecord(target);
        record->pFile = &data;
        record->pAbcTrait = &trait;
        if (!SetMethodSlot(record->Info, value, slotKind)) return outOfMemory();
    }
    return methods || NumberSlots(firstOwn);
}

bool ScriptTraits::NumberSlots(size_t firstOwn)
{
    const uint64_t first = Slots.GetFirstIndex();
    const size_t count = size_t(Slots.GetOwnCount());
    // Ids are bounded by the list length when read, so the table never outgrows the own slots.
    size_t needed = SlotIds.GetSize();
    for (size_t i = firstOwn; i < count; ++i)
        if (const auto* trait = static_cast<const AbcTrait*>(Slots.GetRecord(int64_t(first + i))->pAbcTrait))
            needed = std::max(needed, size_t(trait->Id));
    needed = std::max(needed, SlotIds.GetSize() + (count - firstOwn));
    const size_t old = SlotIds.GetSize();
    if (!SlotIds.Resize(needed)) {
        pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
        return false;
    }
    for (size_t i = old; i < needed; ++i) SlotIds[i] = -1;
    // Declared ids first, so a slot left to us never takes an id a later member declares.
    for (size_t i = firstOwn; i < count; ++i) {
        const auto* trait = static_cast<const AbcTrait*>(Slots.GetRecord(int64_t(first + i))->pAbcTrait);
        if (!trait || trait->Id <= 0) continue;
        int64_t& place = SlotIds[size_t(trait->Id) - 1];
        if (place >= 0) {
            pVM->ThrowVerifyError(ScriptError(ScriptError::IllegalOverride, *pVM));
            return false;
        }
        place = int64_t(first + i);
    }
    size_t free = 0;
    for (size_t i = firstOwn; i < count; ++i) {
        const auto* trait = static_cast<const AbcTrait*>(Slots.GetRecord(int64_t(first + i))->pAbcTrait);
        if (trait && trait->Id > 0) continue;
        while (SlotIds[free] >= 0) ++free;
        SlotIds[free] = int64_t(first + i);
    }
    return true;
}

ScriptSlotRecord* ScriptTraits::FindSlotById(uint64_t id) const
{
    for (const ScriptTraits* t = this; t; t = t->GetParent()) {
        const int64_t index = t->FindSlotOfId(id);
        ScriptSlotRecord* record = index >= 0 ? t->GetSlots().GetRecord(index) : nullptr;
        if (record && ScriptSlotRecord::IsDataKind(record->GetKind())) return record;
    }
    return nullptr;
}

int64_t ScriptTraits::FindSlotOfId(uint64_t id) const
{
    if (SlotIds.GetSize()) return id >= 1 && id <= SlotIds.GetSize() ? SlotIds[size_t(id - 1)] : -1;
    // Traits with no bytecode slots (native rows) are numbered in table order.
    if (id < 1 || id > Slots.GetOwnCount()) return -1;
    const int64_t index = int64_t(Slots.GetFirstIndex() + id - 1);
    return Slots.GetRecord(index)->pAbcTrait ? -1 : index;
}

bool ScriptTraits::AddInterfaceNames(const ScriptTraits& iface, instance::Namespace* ns)
{
    const ScriptSlotTable& table = iface.GetSlots();
    for (uint64_t k = 0; k < table.GetOwnCount(); ++k) {
        const ScriptSlotRecord* member = table.GetRecord(int64_t(table.GetFirstIndex() + k));
        instance::Namespace* named = ns ? ns : member->Ns.Get();
        const ASString name(member->pName);
        if (!named || Slots.FindSlot(name, named) >= 0) continue;
        const int64_t own = Slots.FindSlot(name, pVM->GetPublicNamespace());
        if (own < 0) continue;
        if (Slots.AddSlotCopy(*Slots.GetRecord(own), named) < 0) {
            pVM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *pVM), ScriptVM::ErrorClass::MemoryError);
            return false;
        }
    }
    return true;
}

bool ScriptTraits::SetDefaultValues(ScriptAbcFile& file, const ArrayData<int32_t>& traitList,
                                            ScriptObject& object)
{
    const AbcFile& data = file.GetData();
    pVM->BeginDefaultWrites();
    bool written = true;
    for (size_t i = 0; written && i < traitList.GetSize(); ++i) {
        const int32_t traitIndex = traitList[i];
        if (traitIndex < 0 || size_t(traitIndex) >= data.Traits.GetSize()) continue;
        const AbcTrait& trait = *data.Traits[size_t(traitIndex)];
        const bool isClass = trait.GetKind() == AbcTrait::Class;
        if (trait.GetKind() != AbcTrait::Slot && trait.GetKind() != AbcTrait::Const && !isClass) continue;
        instance::Namespace* ns = nullptr;
        ASStringNode* node = nullptr;
        if (!file.GetQualifiedName(trait.Name, ns, node)) continue;
        const int64_t index = Slots.FindSlot(ASString(node), ns);
        if (index < 0) continue;
        ScriptValue value;
        // A class binding is typed with its class: until its definition runs it reads null.
        if (isClass)
            value.SetNull();
        else if (trait.ValueIndex > 0)
            file.GetConstant(value, trait.ValueIndex, trait.ValueKind);
        else
            pVM->GetDefaultValue(file, trait.Index, value);
        written = Slots.GetRecord(index)->SetValue(*pVM, object, value);
    }
    pVM->EndDefaultWrites();
    return written;
}

} // namespace Vantorium::Wqo
