#include "ui/script/ScriptBytecodeTraits.h"

#include "ui/script/AbcClass.h"
#include "ui/script/AbcClassTraits.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcInstanceInfo.h"
#include "ui/script/AbcMultiname.h"
#include "ui/script/AbcScriptGlobal.h"
#include "ui/script/AbcScriptInfo.h"
#include "ui/script/AbcScriptTraits.h"
#include "ui/script/AbcTrait.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptSlotRecord.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassClass.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/Object.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace Vantorium::Wqo {

ScriptBytecodeTraits::ScriptBytecodeTraits(ScriptVM& vm, ScriptAbcFile& file, uint32_t classIndex,
                                           ScriptTraits* parent, instance::Namespace* ns, ASStringNode* name)
    : ScriptNamedTraits(vm, parent, !(file.GetData().Instances[classIndex]->Flags & AbcInstanceInfo::Flag_Sealed),
                        (file.GetData().Instances[classIndex]->Flags & AbcInstanceInfo::Flag_Final) != 0, ns),
      File(&file), SavedScope(vm.GetHeap()), ClassIndex(classIndex), pName(name)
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
    for (size_t i = 0; i < SavedScope.GetSize(); ++i) ScriptObject::VisitValue(collector, visitor, SavedScope[i]);
}

bool ScriptBytecodeTraits::ImplementsInterface(const ScriptTraits* traits) const
{
    // The interfaces named by the record and those they extend, walked with a list of their own
    // rather than by recursion; a looping declaration ends when the budget of visits runs out.
    constexpr size_t MaxVisits = 4096;
    const ScriptBytecodeTraits* pending[64];
    size_t count = 0;
    size_t visits = 0;
    pending[count++] = this;
    while (count && visits++ < MaxVisits) {
        const ScriptBytecodeTraits* current = pending[--count];
        ScriptAbcFile& file = *current->File.Get();
        const auto& names = file.GetData().Instances[current->ClassIndex]->Interfaces;
        for (size_t i = 0; i < names.GetSize(); ++i) {
            ScriptClassTraits* found = pVM->ResolveMultiname(file, names[i]);
            ScriptNamedTraits* instance = found ? found->GetInstanceTraits() : nullptr;
            if (!instance) continue;
            if (instance == traits) return true;
            if (instance->GetFlags() & Flag_ScriptDefined) {
                if (count < std::size(pending)) pending[count++] = static_cast<const ScriptBytecodeTraits*>(instance);
            } else if (instance->ImplementsInterface(traits)) {
                return true;
            }
        }
    }
    return false;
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
    // No super name: a root class under Object; one that names no class leaves the class unmade.
    // The parent is looked up, never made from here, so a chain that loops cannot recurse.
    ScriptClassTraits* parentClass = info.SuperName > 0 ? vm.ResolveMultiname(file, info.SuperName)
                                                        : vm.GetBuiltinClassTraits(ScriptVM::Builtin::Object);
    if (parentClass == vm.GetBuiltinClassTraits(ScriptVM::Builtin::Class) && info.SuperName > 0) parentClass = nullptr;
    ScriptNamedTraits* parentInstance = parentClass ? parentClass->GetInstanceTraits() : nullptr;
    if (!parentInstance || (parentInstance->GetFlags() & Flag_Final)) return nullptr;

    ScriptCycleCollector* collector = &vm.GetCollector();
    ScriptPtr<AbcClassTraits> classTraits;
    if (void* block = AllocObject(collector, sizeof(AbcClassTraits)))
        classTraits.Pick(new (block) AbcClassTraits(vm, file, classIndex, parentClass));
    ScriptPtr<ScriptBytecodeTraits> instanceTraits;
    if (classTraits && classTraits->IsBound())
        if (void* block = AllocObject(collector, sizeof(ScriptBytecodeTraits)))
            instanceTraits.Pick(new (block) ScriptBytecodeTraits(vm, file, classIndex, parentInstance, ns, name));
    ScriptPtr<ScriptClass> classObject;
    const uint32_t start = std::max<uint32_t>(parentInstance->GetInstanceSize(), uint32_t(sizeof(instance::Object)));
    const uint32_t staticStart = std::max<uint32_t>(parentClass->GetInstanceSize(), uint32_t(sizeof(AbcClass)));
    if (instanceTraits && instanceTraits->IsReady() && instanceTraits->Bind(info, file, start) &&
        classTraits->BindStatics(staticStart)) {
        classTraits->SetInstanceTraits(instanceTraits.Get());
        classObject.Pick(AbcClass::Make(collector, classTraits.Get()));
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

bool ScriptBytecodeTraits::RunDefiningScript(ScriptTraits* instanceTraits)
{
    if (!instanceTraits || !(instanceTraits->GetFlags() & Flag_ScriptDefined) || instanceTraits->IsClassTraits() ||
        instanceTraits->IsGlobalObjectTraits())
        return true;
    auto* traits = dynamic_cast<ScriptBytecodeTraits*>(instanceTraits);
    ScriptClass* classObject = traits ? traits->GetClass() : nullptr;
    auto* classTraits = classObject ? dynamic_cast<AbcClassTraits*>(classObject->GetClassTraits()) : nullptr;
    ScriptAbcFile* file = traits ? traits->File.Get() : nullptr;
    if (!classTraits || classTraits->IsDefined() || !file) return true;
    const AbcFile& data = file->GetData();
    ScriptVM& vm = *traits->pVM;
    for (size_t g = 0; g < vm.GetGlobalCount(); ++g) {
        ScriptObject* global = vm.GetGlobal(g);
        ScriptTraits* globalTraits = global ? global->GetTraits() : nullptr;
        if (!globalTraits || !globalTraits->IsGlobalObjectTraits() || !(globalTraits->GetFlags() & Flag_ScriptDefined) ||
            globalTraits->GetScriptFile() != file)
            continue;
        const uint32_t script = static_cast<AbcScriptTraits*>(globalTraits)->GetScriptIndex();
        if (script >= data.Scripts.GetSize()) continue;
        const ArrayData<int32_t>& list = data.Scripts[script]->Traits;
        for (size_t i = 0; i < list.GetSize(); ++i) {
            const int32_t index = list[i];
            if (index < 0 || size_t(index) >= data.Traits.GetSize()) continue;
            const AbcTrait& trait = *data.Traits[size_t(index)];
            if (trait.GetKind() == AbcTrait::Class && trait.Index == int32_t(traits->ClassIndex))
                return static_cast<AbcScriptGlobal*>(global)->Invoke();
        }
    }
    return true;
}

bool ScriptBytecodeTraits::Bind(const AbcInstanceInfo& classInfo, ScriptAbcFile& file, uint32_t startOffset)
{
    if (!AddTraits(file, classInfo.InstanceTraits, false) || !AddTraits(file, classInfo.InstanceTraits, true))
        return false;
    if (!Layout(startOffset)) return false;
    return (Flags & Flag_Interface) || BindInterfaceNames(classInfo, file);
}

bool ScriptBytecodeTraits::BindInterfaceNames(const AbcInstanceInfo& classInfo, ScriptAbcFile& file)
{
    // The interfaces the record names and those they extend.
    constexpr size_t MaxVisits = 4096;
    struct Pending {
        ScriptAbcFile* File;
        const ArrayData<int32_t>* Names;
    };
    Pending pending[64];
    size_t count = 0;
    size_t visits = 0;
    pending[count++] = {&file, &classInfo.Interfaces};
    while (count && visits++ < MaxVisits) {
        const Pending current = pending[--count];
        for (size_t i = 0; i < current.Names->GetSize(); ++i) {
            ScriptClassTraits* found = pVM->ResolveMultiname(*current.File, (*current.Names)[i]);
            ScriptNamedTraits* iface = found ? found->GetInstanceTraits() : nullptr;
            if (!iface || !iface->IsInterface()) continue;
            const ClassTypeDesc* native[2] = {iface->GetTypeDesc(), nullptr};
            if (!(iface->GetFlags() & Flag_ScriptDefined) && native[0]) {
                if (!ScriptInstanceTraits::AddNativeInterfaceNames(*this, native)) return false;
                continue;
            }
            if (!AddInterfaceNames(*iface, nullptr)) return false;
            if ((iface->GetFlags() & Flag_ScriptDefined) && count < std::size(pending)) {
                auto* declared = static_cast<ScriptBytecodeTraits*>(iface);
                pending[count++] = {declared->File.Get(),
                                    &declared->File->GetData().Instances[declared->ClassIndex]->Interfaces};
            }
        }
    }
    return true;
}

void ScriptBytecodeTraits::MakeObject(ScriptValue& out)
{
    // A subclass of a native class other than Object gets the native object, made with room for
    // the subclass's own slots and then given the subclass's traits.
    ScriptTraits* native = Parent.Get();
    while (native && (native->GetFlags() & Flag_ScriptDefined)) native = native->GetParent();
    if (native && native != pVM->GetObjectTraits() && !native->IsClassTraits()) {
        MinimumObjectSize = GetInstanceSize();
        static_cast<ScriptNamedTraits*>(native)->MakeObject(out);
        MinimumObjectSize = 0;
        if (auto* object = out.IsObjectKind() ? static_cast<ScriptObject*>(out.GetObject()) : nullptr) {
            object->RebindTraits(this);
            ClearSlots(object);
        }
    } else {
        ScriptNamedTraits::MakeObject(out);
    }
    if (out.IsObjectKind() && out.GetObject() && !InitSlots(*static_cast<ScriptObject*>(out.GetObject()))) out.SetNull();
}

bool ScriptBytecodeTraits::InitSlots(ScriptObject& object)
{
    if (Parent && !Parent->InitSlots(object)) return false;
    return SetDefaultValues(*File.Get(), File->GetData().Instances[ClassIndex]->InstanceTraits, object);
}

} // namespace Vantorium::Wqo
