#include "ui/script/ActivationTraits.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcMethodBody.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Object.h"

#include <new>

namespace Vantorium::Wqo {

ActivationTraits::ActivationTraits(ScriptVM& vm, ScriptAbcFile& file, uint32_t bodyIndex)
    : ScriptNamedTraits(vm, nullptr, true, true, vm.GetPublicNamespace()), File(&file), BodyIndex(bodyIndex)
{
    TypeNumber = Type_Activation;
}

void ActivationTraits::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptNamedTraits::ForEachChild(collector, visitor);
    if (File) visitor(collector, reinterpret_cast<ScriptCollectable**>(File.GetWordAddress()));
}

void ActivationTraits::GetName(ASString& out) const { out = "activation@"; }

const AbcFile* ActivationTraits::GetAbcFile() const { return File ? &File->GetData() : nullptr; }

bool ActivationTraits::Bind()
{
    const auto& traits = File->GetData().MethodBodies[BodyIndex]->Traits;
    if (!AddTraits(*File.Get(), traits, false) || !AddTraits(*File.Get(), traits, true)) return false;
    return Layout(uint32_t(sizeof(instance::Object)));
}

bool ActivationTraits::InitSlots(ScriptObject& object)
{
    return SetDefaultValues(*File.Get(), File->GetData().MethodBodies[BodyIndex]->Traits, object);
}

void ActivationTraits::MakeObject(ScriptValue& out)
{
    ScriptNamedTraits::MakeObject(out);
    if (out.IsObjectKind() && out.GetObject() && !InitSlots(*static_cast<ScriptObject*>(out.GetObject()))) out.SetNull();
}

ActivationTraits* ActivationTraits::Make(ScriptAbcFile& file, uint32_t bodyIndex)
{
    ScriptVM& vm = file.GetVM();
    if (bodyIndex >= file.GetData().MethodBodies.GetSize()) return nullptr;
    ScriptPtr<ActivationTraits> traits;
    if (void* block = AllocObject(&vm.GetCollector(), sizeof(ActivationTraits)))
        traits.Pick(new (block) ActivationTraits(vm, file, bodyIndex));
    if (!traits || !traits->IsReady()) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return nullptr;
    }
    if (!traits->Bind()) return nullptr;
    ActivationTraits* result = traits.Get();
    result->AddRef();
    return result;
}

} // namespace Vantorium::Wqo
