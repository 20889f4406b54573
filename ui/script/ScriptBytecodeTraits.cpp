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

// The class record of this file a super name names, or -1.
int64_t FindDefinedClass(ScriptAbcFile& file, int64_t superName)
{
    instance::Namespace* ns = nullptr;
    ASStringNode* name = nullptr;
    if (superName <= 0 || !file.GetQualifiedName(superName, ns, name)) return -1;
    const auto& classes = file.GetData().Instances;
    for (size_t i = 0; i < classes.GetSize(); ++i) {
        instance::Namespace* otherNs = nullptr;
        ASStringNode* otherName = nullptr;
        if (file.GetQualifiedName(classes[i]->Name, otherNs, otherName) && otherName == name && otherNs == ns)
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

ScriptAppDomain* ScriptBytecodeTraits::GetAppDomain() const { return File ? File->GetDomain() : nullptr; }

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

bool ScriptBytecodeTraits::Bind(const AbcInstanceInfo& classInfo, ScriptAbcFile& file, uint32_t startOffset)
{
    if (!AddTraits(file, classInfo.InstanceTraits, false) || !AddTraits(file, classInfo.InstanceTraits, true))
        return false;
    Layout(startOffset);
    return true;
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
