#include "ui/script/ScriptBytecodeTraits.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcInstanceInfo.h"
#include "ui/script/AbcMultiname.h"
#include "ui/script/AbcTrait.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptSlotRecord.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassClass.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/Object.h"

#include <algorithm>
#include <new>

namespace Vantorium::Wqo {

namespace {

// The class side of a bytecode class has no native rows of its own.
constexpr ClassTypeDesc BytecodeClassDesc{ClassTypeDesc::Flag_Dynamic, "", "", nullptr, ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration BytecodeClassRecord{&BytecodeClassDesc, nullptr, 0, 0, 0, 0,
                                                nullptr, nullptr, nullptr, nullptr};

using Slot = ScriptSlotRecord;

// The name and namespace of a trait or class: a qualified name only (sets and run-time parts
// cannot name a member).
bool ReadQualifiedName(ScriptAbcFile& file, int64_t index, instance::Namespace*& ns, ASStringNode*& name)
{
    const AbcMultiname* record = file.GetMultinameRecord(index);
    if (!record || index == 0 ||
        (record->Kind & (AbcMultiname::RuntimeNamespace | AbcMultiname::NamespaceSet | AbcMultiname::RuntimeName)))
        return false;
    ns = file.GetNamespace(record->NamespaceIndex);
    name = file.GetString(record->NameIndex);
    return ns && name;
}

// The class record of this file a super name names, or -1.
int64_t FindDefinedClass(ScriptAbcFile& file, int64_t superName)
{
    instance::Namespace* ns = nullptr;
    ASStringNode* name = nullptr;
    if (superName <= 0 || !ReadQualifiedName(file, superName, ns, name)) return -1;
    const auto& classes = file.GetData().Instances;
    for (size_t i = 0; i < classes.GetSize(); ++i) {
        instance::Namespace* otherNs = nullptr;
        ASStringNode* otherName = nullptr;
        if (ReadQualifiedName(file, classes[i]->Name, otherNs, otherName) && otherName == name && otherNs == ns)
            return int64_t(i);
    }
    return -1;
}

// True when following super names through the file's own classes comes back to classIndex.
bool InheritsFromItself(ScriptAbcFile& file, uint32_t classIndex)
{
    const auto& classes = file.GetData().Instances;
    int64_t current = classIndex;
    // Each step visits another record, so more steps than records means a loop.
    for (size_t steps = 0; steps <= classes.GetSize(); ++steps) {
        current = FindDefinedClass(file, classes[size_t(current)]->SuperName);
        if (current < 0) return false;
        if (current == int64_t(classIndex)) return true;
    }
    return true;
}

} // namespace

ScriptBytecodeTraits::ScriptBytecodeTraits(ScriptVM& vm, ScriptAbcFile& file, uint32_t classIndex,
                                           ScriptTraits* parent, instance::Namespace* ns, ASStringNode* name)
    : ScriptNamedTraits(vm, parent, !(file.GetData().Instances[classIndex]->Flags & AbcInstanceInfo::Flag_Sealed),
                        (file.GetData().Instances[classIndex]->Flags & AbcInstanceInfo::Flag_Final) != 0, ns),
      File(&file), ClassIndex(classIndex), pName(name)
{
    pName->AddRef();
    Flags |= Flag_ScriptDefined;
    if (file.GetData().Instances[classIndex]->Flags & AbcInstanceInfo::Flag_Interface) Flags |= Flag_Interface;
}

ScriptBytecodeTraits::~ScriptBytecodeTraits() { pName->Release(); }

void ScriptBytecodeTraits::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptNamedTraits::ForEachChild(collector, visitor);
    if (File) visitor(collector, reinterpret_cast<ScriptCollectable**>(File.GetWordAddress()));
}

void ScriptBytecodeTraits::GetName(ASString& out) const
{
    pName->AddRef();
    out.AssignNode(pName);
}

const AbcFile* ScriptBytecodeTraits::GetAbcFile() const { return File ? &File->GetData() : nullptr; }

ScriptClassTraits* ScriptBytecodeTraits::MakeClass(ScriptAbcFile& file, uint32_t classIndex)
{
    ScriptVM& vm = file.GetVM();
    const auto& classes = file.GetData().Instances;
    if (classIndex >= classes.GetSize()) return nullptr;
    const AbcInstanceInfo& info = *classes[classIndex];
    const AbcMultiname* record = file.GetMultinameRecord(info.Name);
    instance::Namespace* ns = record ? file.GetNamespace(record->NamespaceIndex) : nullptr;
    ASStringNode* name = record ? file.GetString(record->NameIndex) : nullptr;
    if (!ns || !name) return nullptr;
    if (InheritsFromItself(file, classIndex)) {
        vm.ThrowVerifyError(ScriptError(ScriptError::ClassNotFound, vm));
        return nullptr;
    }
    // No super name: a root class under Object; one that names no class leaves the class unmade.
    ScriptClassTraits* parentClass = info.SuperName > 0 ? vm.ResolveMultiname(file, info.SuperName)
                                                        : vm.GetBuiltinClassTraits(ScriptVM::Builtin::Object);
    if (parentClass == vm.GetBuiltinClassTraits(ScriptVM::Builtin::Class) && info.SuperName > 0) parentClass = nullptr;
    ScriptNamedTraits* parentInstance = parentClass ? parentClass->GetInstanceTraits() : nullptr;
    if (!parentInstance || (parentInstance->GetFlags() & Flag_Final)) return nullptr;

    ScriptCycleCollector* collector = &vm.GetCollector();
    ScriptPtr<ScriptClassTraits> classTraits;
    if (void* block = AllocObject(collector, sizeof(ScriptClassTraits)))
        classTraits.Pick(new (block) ScriptClassTraits(vm, BytecodeClassRecord, parentClass));
    ScriptPtr<ScriptBytecodeTraits> instanceTraits;
    if (classTraits && classTraits->IsBound())
        if (void* block = AllocObject(collector, sizeof(ScriptBytecodeTraits)))
            instanceTraits.Pick(new (block) ScriptBytecodeTraits(vm, file, classIndex, parentInstance, ns, name));
    ScriptPtr<ScriptClass> classObject;
    const uint32_t start = std::max<uint32_t>(parentInstance->GetInstanceSize(), uint32_t(sizeof(instance::Object)));
    if (instanceTraits && instanceTraits->IsReady() && instanceTraits->Bind(info, file, start)) {
        classTraits->SetFlags(classTraits->GetFlags() | Flag_ScriptDefined);
        classTraits->SetInstanceTraits(instanceTraits.Get());
        classObject.Pick(ScriptClass::MakePlain(collector, classTraits.Get()));
    }
    if (!classObject) {
        if (!vm.IsExceptionPending())
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return nullptr;
    }
    instanceTraits->SetClass(classObject.Get());
    ScriptClassTraits* result = classTraits.Get();
    result->AddRef();
    return result;
}

int ScriptBytecodeTraits::SlotKindOfType(ScriptAbcFile& file, int32_t typeIndex, ScriptClassTraits*& type)
{
    type = nullptr;
    const AbcMultiname* record = file.GetMultinameRecord(typeIndex);
    if (typeIndex <= 0 || !record || (record->NameIndex == 0 && record->NamespaceIndex == 0 && record->Kind == 0))
        return Slot::Kind_Value;
    type = pVM->ResolveMultiname(file, typeIndex);
    if (!type) return Slot::Kind_Value;
    const ScriptNamedTraits* instanceTraits = type->GetInstanceTraits();
    switch (instanceTraits ? instanceTraits->GetTypeNumber() : type->GetTypeNumber()) {
    case 1: return Slot::Kind_Boolean;
    case 2: return Slot::Kind_Int;
    case 3: return Slot::Kind_UInt;
    case 4: return Slot::Kind_Number;
    case 5: return Slot::Kind_String;
    default: break;
    }
    return type == pVM->GetBuiltinClassTraits(ScriptVM::Builtin::Object) ? Slot::Kind_Value : Slot::Kind_Tagged;
}

bool ScriptBytecodeTraits::AddTraits(ScriptAbcFile& file, const ArrayData<int32_t>& traitList, bool methods)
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
        if (!ReadQualifiedName(file, trait.Name, ns, node)) return fail(ScriptError::ClassNotFound);
        const ASString name(node);
        const int64_t match = Slots.FindSlot(name, ns);

        if (!methods) {
            // A data member never shares a name with another member the type can see.
            if (match >= 0) return fail(ScriptError::IllegalOverride);
            // Slot ids count from 1 among the list's members; 0 leaves the choice to us.
            if (trait.Id < 0 || size_t(trait.Id) > traitList.GetSize()) return fail(ScriptError::IllegalOverride);
            ScriptClassTraits* type = nullptr;
            const bool typed = kind == AbcTrait::Slot || kind == AbcTrait::Const;
            const int slotKind = typed ? SlotKindOfType(file, trait.Index, type) : Slot::Kind_Value;
            if (pVM->IsExceptionPending()) return false;
            uint32_t info = Slot::WithKind(Slot::WithOffset(Slot::Info_Bound, Slot::Unassigned), slotKind);
            if (kind == AbcTrait::Const) info |= Slot::Info_ReadOnly;
            const int64_t index = Slots.AddSlot(name, ns, info);
            if (index < 0) return outOfMemory();
            Slot* record = Slots.GetRecord(index);
            record->pFile = &data;
            record->pAbcTrait = &trait;
            continue;
        }

        if (trait.Index < 0 || size_t(trait.Index) >= data.Methods.GetSize()) return fail(ScriptError::ClassNotFound);
        const int slotKind = kind == AbcTrait::Getter   ? Slot::Kind_Getter
                             : kind == AbcTrait::Setter ? Slot::Kind_Setter
                                                        : Slot::Kind_Method;
        ScriptValue value;
        value.SetInt32(trait.Index);
        int64_t target = -1;
        if (match < 0) {
            target = Slots.AddSlot(name, ns, Slot::WithOffset(Slot::Info_Bound, Slot::Unassigned));
            if (target < 0) return outOfMemory();
        } else {
            const Slot& found = *Slots.GetRecord(match);
            const int foundKind = found.GetKind();
            const bool own = uint64_t(match) >= Slots.GetFirstIndex();
            const bool accessors = slotKind != Slot::Kind_Method &&
                                   (foundKind == Slot::Kind_Getter || foundKind == Slot::Kind_Setter ||
                                    foundKind == Slot::Kind_GetterSetter);
            const auto* declared = static_cast<const AbcTrait*>(found.pAbcTrait);
            if (Slot::IsDataKind(foundKind)) return fail(ScriptError::IllegalOverride);
            // A final method keeps its body in every subclass.
            if (!own && declared && (declared->KindByte & AbcTrait::Attr_Final)) return fail(ScriptError::IllegalOverride);
            if (own) {
                // The same member twice, or a method and an accessor under one name.
                const bool completesPair = accessors && foundKind != slotKind && foundKind != Slot::Kind_GetterSetter;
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
        Slot* record = Slots.GetRecord(target);
        record->pFile = &data;
        record->pAbcTrait = &trait;
        if (!SetMethodSlot(record->Info, value, slotKind)) return outOfMemory();
    }
    return true;
}

bool ScriptBytecodeTraits::Bind(const AbcInstanceInfo& classInfo, ScriptAbcFile& file, uint32_t startOffset)
{
    if (!AddTraits(file, classInfo.InstanceTraits, false) || !AddTraits(file, classInfo.InstanceTraits, true))
        return false;
    Layout(startOffset);
    return true;
}

bool ScriptBytecodeTraits::SetDefaultValues(ScriptAbcFile& file, const ArrayData<int32_t>& traitList,
                                            ScriptObject& object)
{
    const AbcFile& data = file.GetData();
    pVM->BeginDefaultWrites();
    bool written = true;
    for (size_t i = 0; written && i < traitList.GetSize(); ++i) {
        const int32_t traitIndex = traitList[i];
        if (traitIndex < 0 || size_t(traitIndex) >= data.Traits.GetSize()) continue;
        const AbcTrait& trait = *data.Traits[size_t(traitIndex)];
        if (trait.GetKind() != AbcTrait::Slot && trait.GetKind() != AbcTrait::Const) continue;
        instance::Namespace* ns = nullptr;
        ASStringNode* node = nullptr;
        if (!ReadQualifiedName(file, trait.Name, ns, node)) continue;
        const int64_t index = Slots.FindSlot(ASString(node), ns);
        if (index < 0) continue;
        ScriptValue value;
        if (trait.ValueIndex > 0)
            file.GetConstant(value, trait.ValueIndex, trait.ValueKind);
        else
            pVM->GetDefaultValue(file, trait.Index, value);
        written = Slots.GetRecord(index)->SetValue(*pVM, object, value);
    }
    pVM->EndDefaultWrites();
    return written;
}

void ScriptBytecodeTraits::MakeObject(ScriptValue& out)
{
    ScriptNamedTraits::MakeObject(out);
    if (out.IsObjectKind() && out.GetObject() && !InitSlots(*static_cast<ScriptObject*>(out.GetObject()))) out.SetNull();
}

bool ScriptBytecodeTraits::InitSlots(ScriptObject& object)
{
    if (Parent && !Parent->InitSlots(object)) return false;
    return SetDefaultValues(*File.Get(), File->GetData().Instances[ClassIndex]->InstanceTraits, object);
}

} // namespace Vantorium::Wqo
