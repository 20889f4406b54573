#include "ui/script/classes/Function.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"

#include <new>

namespace Vantorium::Wqo::instance {

Function::Function(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits)
{
    if (ScriptVM* vm = collector->GetVM()) Prototype.Pick(vm->MakeObject());
}

void Function::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    // The prototype is a native slot, which the traits report with the other slots.
    Object::ForEachChild(collector, visitor);
}

void Function::Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    ScriptValue fresh;
    Invoke(thisValue, fresh, argc, argv);
    result.Pick(fresh);
}

void Function::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ScriptObject* made = MakeConstructed();
    if (!made) return;
    result.PickObject(made);
    ScriptValue self(result);
    Enter(self, argc, argv, true);
}

} // namespace Vantorium::Wqo::instance

namespace Vantorium::Wqo::instance {

ScriptObject* Function::MakeConstructed()
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ScriptNamedTraits* traits = vm.GetBuiltinTraits(ScriptVM::Builtin::Object);
    void* block = traits ? AllocObject(GetCollector(), sizeof(ConstructedObject)) : nullptr;
    if (!block) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return nullptr;
    }
    auto* made = new (block) ConstructedObject(GetCollector(), static_cast<ScriptTraits*>(traits));
    made->Delegate.SetPtr(Prototype.Get());
    return made;
}

void ConstructedObject::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Object::ForEachChild(collector, visitor);
    if (Delegate) visitor(collector, reinterpret_cast<ScriptCollectable**>(Delegate.GetWordAddress()));
}

bool ConstructedObject::FindObjectProperty(ScriptPropertyRef& out, const Multiname& name, int mode)
{
    ScriptVM* vm = GetCollector()->GetVM();
    if (!vm) return false;
    ASString text(vm->GetStringManager());
    if (!name.GetName().ToString(text)) return false;
    if (FindOwnProperty(out, name, text)) return true;
    if (mode == Find_Write) return false;
    if (Delegate && Delegate.Get() != this && Delegate->FindObjectProperty(out, name, mode)) return true;
    return !vm->IsExceptionPending() && Object::FindObjectProperty(out, name, mode);
}

} // namespace Vantorium::Wqo::instance
