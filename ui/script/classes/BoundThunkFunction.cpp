#include "ui/script/classes/BoundThunkFunction.h"

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/FunctionClass.h"

#include <new>

namespace Vantorium::Wqo::instance {

BoundThunkFunction::BoundThunkFunction(ScriptCycleCollector* collector, ScriptTraits* traits,
                                       const MethodThunkEntry& row, ScriptClass* bound)
    : ThunkFunction(collector, traits, row), Bound(bound)
{
}

void BoundThunkFunction::Make(ScriptVM& vm, const MethodThunkEntry& row, ScriptClass* bound, ScriptValue& out)
{
    MakeKind<BoundThunkFunction>(vm, out, row, bound);
}

void BoundThunkFunction::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ThunkFunction::ForEachChild(collector, visitor);
    if (Bound) visitor(collector, reinterpret_cast<ScriptCollectable**>(Bound.GetWordAddress()));
}

bool BoundThunkFunction::AcceptsThis(const ScriptValue& thisValue) const
{
    ScriptVM& vm = *GetCollector()->GetVM();
    if (Bound && ScriptVM::IsSubtypeOf(vm.GetValueClassTraits(thisValue), Bound->GetClassTraits())) return true;
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return false;
}

void BoundThunkFunction::Invoke(const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                                const ScriptValue* argv)
{
    if (AcceptsThis(thisValue)) ThunkFunction::Invoke(thisValue, result, argc, argv);
}

void BoundThunkFunction::Enter(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool discard)
{
    if (AcceptsThis(thisValue)) ThunkFunction::Enter(thisValue, argc, argv, discard);
}

} // namespace Vantorium::Wqo::instance
