#include "ui/script/classes/StringClass.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/toplevel/String.h"

#include <new>

namespace Vantorium::Wqo {

namespace {

ScriptClass* MakeStringClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(StringClass));
    return block ? new (block) StringClass(collector, traits) : nullptr;
}

ScriptClassTraits* MakeStringClassTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                         ScriptClassTraits* parent)
{
    return new (memory) StringClassTraits(vm, registration, parent);
}

} // namespace

const ClassTypeDesc StringClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "String", "",
                                          &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration StringClass::Registration{&TypeDesc,           nullptr, 2, 0, uint8_t(StringInstanceMethodCount), 0,
                                                  StringClassMethods, nullptr, StringInstanceMethods, nullptr};

ScriptClassTraits* StringClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits = ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), MakeStringClass,
                                                               MakeStringClassTraits, sizeof(StringClassTraits));
    if (!traits) return nullptr;
    traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_String);
    vm.SetBuiltinClass(ScriptVM::Builtin::String, traits);
    return traits;
}

void StringClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Construct(result, argc, argv, false);
}

void StringClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ASString text(vm.GetStringManager());
    if (argc == 0 || argv[0].ToString(text)) result.AssignString(text);
}

bool StringClassTraits::Coerce(const ScriptValue& value, ScriptValue& out)
{
    if (value.IsUndefined() || value.IsNull()) {
        out.SetNull();
        return true;
    }
    ASString text(pVM->GetStringManager());
    if (!value.ToString(text)) return false;
    out.AssignString(text);
    return true;
}

void StringClass::AddPrototypeMembers(ScriptObject& prototype)
{
    AddStringPrototypeMembers(*GetCollector()->GetVM(), prototype);
}

} // namespace Vantorium::Wqo
