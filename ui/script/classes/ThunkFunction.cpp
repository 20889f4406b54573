#include "ui/script/classes/ThunkFunction.h"

#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/FunctionClass.h"

#include <new>

namespace Vantorium::Wqo::instance {

namespace {

ScriptValue RowValue(const MethodThunkEntry& row)
{
    ScriptValue value;
    value.SetRaw(ScriptValue::Kind_Thunk, uint64_t(uintptr_t(&row)), 0);
    return value;
}

} // namespace

ThunkFunction::ThunkFunction(ScriptCycleCollector* collector, ScriptTraits* traits, const MethodThunkEntry& row)
    : Function(collector, traits), pRow(&row)
{
}

void* ThunkFunction::AllocOver(ScriptVM& vm, size_t size, ScriptCycleCollector*& collector,
                               ScriptNamedTraits*& traits)
{
    auto* functionClass = static_cast<FunctionClassTraits*>(vm.GetBuiltinClassTraits(ScriptVM::Builtin::Function));
    traits = functionClass ? functionClass->GetVariant(FunctionClassTraits::Variant::ThunkFunction) : nullptr;
    collector = &vm.GetCollector();
    return traits ? AllocObject(collector, size) : nullptr;
}

void ThunkFunction::Make(ScriptVM& vm, const MethodThunkEntry& row, ScriptValue& out)
{
    MakeKind<ThunkFunction>(vm, out, row);
}

void ThunkFunction::Invoke(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    if (ScriptVM* vm = GetCollector()->GetVM()) vm->Execute(RowValue(*pRow), thisValue, result, argc, argv);
}

void ThunkFunction::Enter(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool)
{
    ScriptValue dropped;
    Invoke(thisValue, dropped, argc, argv);
}

} // namespace Vantorium::Wqo::instance
