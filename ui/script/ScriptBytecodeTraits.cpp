#include "ui/script/ScriptBytecodeTraits.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/AbcFile.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassClass.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Namespace.h"

#include <new>

namespace Vantorium::Wqo {

namespace {

// The class side of a bytecode class has no native rows of its own.
constexpr ClassTypeDesc BytecodeClassDesc{ClassTypeDesc::Flag_Dynamic, "", "", nullptr, ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration BytecodeClassRecord{&BytecodeClassDesc, nullptr, 0, 0, 0, 0,
                                                nullptr, nullptr, nullptr, nullptr};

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
    if (instanceTraits && instanceTraits->IsReady()) {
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

} // namespace Vantorium::Wqo
