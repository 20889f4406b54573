#include "ui/script/AbcScriptTraits.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcScriptGlobal.h"
#include "ui/script/AbcScriptInfo.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"

#include <new>

namespace Vantorium::Wqo {

AbcScriptTraits::AbcScriptTraits(ScriptVM& vm, ScriptAbcFile& file, uint32_t scriptIndex)
    : ScriptNamedTraits(vm, nullptr, true, false, vm.GetPublicNamespace()), File(&file), SavedScope(vm.GetHeap()),
      ScriptIndex(scriptIndex)
{
    Flags |= Flag_ScriptDefined;
    SetGlobalObjectTraits();
    SetClass(vm.GetBuiltinClass(ScriptVM::Builtin::Object));
}

void AbcScriptTraits::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptNamedTraits::ForEachChild(collector, visitor);
    if (File) visitor(collector, reinterpret_cast<ScriptCollectable**>(File.GetWordAddress()));
    for (size_t i = 0; i < SavedScope.GetSize(); ++i) ScriptObject::VisitValue(collector, visitor, SavedScope[i]);
}

void AbcScriptTraits::GetName(ASString& out) const
{
    out.AssignNode(pVM->GetStringManager().CreateConstStringNode("global"));
}

const AbcFile* AbcScriptTraits::GetAbcFile() const { return File ? &File->GetData() : nullptr; }

bool AbcScriptTraits::InitSlots(ScriptObject& object)
{
    return SetDefaultValues(*File.Get(), File->GetData().Scripts[ScriptIndex]->Traits, object);
}

void AbcScriptTraits::MakeObject(ScriptValue& out)
{
    const uint32_t size = GetInstanceSize() < sizeof(AbcScriptGlobal) ? uint32_t(sizeof(AbcScriptGlobal))
                                                                      : GetInstanceSize();
    void* block = AllocObject(&pVM->GetCollector(), size);
    if (!block) return out.SetNull();
    auto* global = new (block) AbcScriptGlobal(&pVM->GetCollector(), this);
    out.PickObject(global);
    if (!InitSlots(*global)) out.SetNull();
}

AbcScriptGlobal* AbcScriptTraits::MakeGlobal(ScriptAbcFile& file, uint32_t scriptIndex)
{
    ScriptVM& vm = file.GetVM();
    const auto outOfMemory = [&vm]() -> AbcScriptGlobal* {
        if (!vm.IsExceptionPending())
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return nullptr;
    };
    if (scriptIndex >= file.GetData().Scripts.GetSize()) return nullptr;
    ScriptPtr<AbcScriptTraits> traits;
    if (void* block = AllocObject(&vm.GetCollector(), sizeof(AbcScriptTraits)))
        traits.Pick(new (block) AbcScriptTraits(vm, file, scriptIndex));
    if (!traits || !traits->IsReady()) return outOfMemory();
    const auto& list = file.GetData().Scripts[scriptIndex]->Traits;
    if (!traits->AddTraits(file, list, false) || !traits->AddTraits(file, list, true)) return nullptr;
    if (!traits->Layout(uint32_t(sizeof(AbcScriptGlobal)))) return nullptr;
    ScriptValue made;
    traits->MakeObject(made);
    if (!made.IsObjectKind() || !made.GetObject()) return outOfMemory();
    auto* global = static_cast<AbcScriptGlobal*>(made.GetObject());
    if (!traits->SavedScope.PushBack(made)) return outOfMemory();
    global->AddRef();
    return global;
}

} // namespace Vantorium::Wqo
