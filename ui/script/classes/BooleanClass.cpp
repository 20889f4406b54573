#include "ui/script/classes/BooleanClass.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"

#include <new>

namespace Vantorium::Wqo {

namespace {

bool IsBooleanPrototype(ScriptVM& vm, const ScriptValue& value)
{
    ScriptTraits* traits = vm.GetBuiltinTraits(ScriptVM::Builtin::Boolean);
    ScriptClass* booleanClass = traits ? traits->GetClass() : nullptr;
    return booleanClass && value.IsObjectKind() && value.GetObject() &&
           value.GetObject() == booleanClass->GetPrototype();
}

// The Boolean this of a method; false with TypeError 1004 for anything else. The prototype forms
// take Boolean.prototype itself as false.
bool BooleanThis(ScriptVM& vm, const ScriptValue& thisValue, bool prototypeForm, bool& value)
{
    if (thisValue.GetKind() == ScriptValue::Kind_Boolean) {
        value = thisValue.GetBool();
        return true;
    }
    if (prototypeForm && IsBooleanPrototype(vm, thisValue)) {
        value = false;
        return true;
    }
    vm.ThrowTypeError(ScriptError(ScriptError::NotABoolean, vm));
    return false;
}

void BooleanToStringBody(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, bool prototypeForm)
{
    bool value = false;
    if (!BooleanThis(vm, thisValue, prototypeForm, value)) return;
    ASString text(vm.GetStringManager());
    text = value ? "true" : "false";
    result.AssignString(text);
}

void BooleanValueOfBody(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, bool prototypeForm)
{
    bool value = false;
    if (BooleanThis(vm, thisValue, prototypeForm, value)) result.SetBool(value);
}

void BooleanToString(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                     unsigned, const ScriptValue*)
{
    BooleanToStringBody(vm, thisValue, result, false);
}
void BooleanValueOf(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                    unsigned, const ScriptValue*)
{
    BooleanValueOfBody(vm, thisValue, result, false);
}
void BooleanPrototypeToString(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue,
                              ScriptValue& result, unsigned, const ScriptValue*)
{
    BooleanToStringBody(vm, thisValue, result, true);
}
void BooleanPrototypeValueOf(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue,
                             ScriptValue& result, unsigned, const ScriptValue*)
{
    BooleanValueOfBody(vm, thisValue, result, true);
}

constexpr MethodThunkEntry BooleanInstanceMethods[] = {
    {BooleanToString, nullptr, "toString", ScriptVM::BuiltinNamespaceUri, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {BooleanValueOf, nullptr, "valueOf", ScriptVM::BuiltinNamespaceUri, MethodThunkEntry::Pack(0, 0, 0, 0)},
};
constexpr MethodThunkEntry BooleanPrototypeRows[] = {
    {BooleanPrototypeToString, nullptr, "toString", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {BooleanPrototypeValueOf, nullptr, "valueOf", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
};

ScriptClass* MakeBooleanClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(BooleanClass));
    return block ? new (block) BooleanClass(collector, traits) : nullptr;
}

ScriptClassTraits* MakeBooleanClassTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                          ScriptClassTraits* parent)
{
    return new (memory) BooleanClassTraits(vm, registration, parent);
}

} // namespace

const ClassTypeDesc BooleanClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "Boolean", "",
                                           &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration BooleanClass::Registration{
    &TypeDesc, nullptr, 0, 0, uint8_t(std::size(BooleanInstanceMethods)), 0, nullptr, nullptr, BooleanInstanceMethods,
    nullptr};

ScriptClassTraits* BooleanClass::Create(ScriptVM& vm)
{
    auto* parent = static_cast<ScriptNamedTraits*>(vm.GetObjectTraits());
    ScriptClassTraits* traits = ScriptClassTraits::BuildNative(vm, Registration, parent, MakeBooleanClass,
                                                               MakeBooleanClassTraits, sizeof(BooleanClassTraits));
    if (!traits) return nullptr;
    traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_Boolean);
    vm.SetBuiltinClass(ScriptVM::Builtin::Boolean, traits);
    return traits;
}

void BooleanClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Construct(result, argc, argv, false);
}

void BooleanClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool)
{
    result.SetBool(argc >= 1 && argv[0].ToBoolean());
}

void BooleanClass::AddPrototypeMembers(ScriptObject& prototype)
{
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, BooleanPrototypeRows,
                         unsigned(std::size(BooleanPrototypeRows)));
}

bool BooleanClassTraits::Coerce(const ScriptValue& value, ScriptValue& out)
{
    out.SetBool(value.ToBoolean());
    return true;
}

} // namespace Vantorium::Wqo
