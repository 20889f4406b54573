#include "ui/script/classes/PrimitiveMethodClosure.h"

#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/FunctionClass.h"

#include <new>

namespace Vantorium::Wqo::instance {

PrimitiveMethodClosure::PrimitiveMethodClosure(ScriptCycleCollector* collector, ScriptTraits* traits,
                                               const MethodThunkEntry& row, const ScriptValue& receiver)
    : ThunkFunction(collector, traits, row), Receiver(receiver)
{
}

bool PrimitiveMethodClosure::Binds(const ScriptValue& value)
{
    switch (value.GetKind()) {
    case ScriptValue::Kind_Boolean:
    case ScriptValue::Kind_Int:
    case ScriptValue::Kind_UInt:
    case ScriptValue::Kind_Number: return true;
    case ScriptValue::Kind_String: return value.GetStringNode() != nullptr;
    default: return false;
    }
}

void PrimitiveMethodClosure::Make(ScriptVM& vm, const MethodThunkEntry& row, const ScriptValue& receiver,
                                  ScriptValue& out)
{
    MakeKind<PrimitiveMethodClosure>(vm, out, row, receiver);
}

void PrimitiveMethodClosure::Invoke(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    ThunkFunction::Invoke(Receiver, result, argc, argv);
}

void PrimitiveMethodClosure::Enter(const ScriptValue&, unsigned argc, const ScriptValue* argv, bool discard)
{
    ThunkFunction::Enter(Receiver, argc, argv, discard);
}

} // namespace Vantorium::Wqo::instance
