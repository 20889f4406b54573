// The native rows of the typed vectors: the length and fixed accessors.
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/VectorClass.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"

namespace Vantorium::Wqo {

namespace {

void LengthGet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
               const ScriptValue*)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue))
        result.SetUInt32(v->GetStorage().GetLength());
}

void LengthSet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&, unsigned argc,
               const ScriptValue* argv)
{
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue);
    uint32_t length = 0;
    if (!v || argc < 1 || !argv[0].ToUInt32(length)) return;
    v->GetStorage().SetLength(length);
}

void FixedGet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
              const ScriptValue*)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue))
        result.SetBool(v->GetStorage().IsFixed());
}

void FixedSet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&, unsigned argc,
              const ScriptValue* argv)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue))
        if (argc >= 1) v->GetStorage().SetFixed(argv[0].ToBoolean());
}

} // namespace

const MethodThunkEntry VectorClass::InstanceMethods[VectorClass::InstanceMethodCount] = {
    {LengthGet, nullptr, "length", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0)},
    {LengthSet, nullptr, "length", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Setter, 1, 1)},
    {FixedGet, nullptr, "fixed", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0)},
    {FixedSet, nullptr, "fixed", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Setter, 1, 1)},
};

} // namespace Vantorium::Wqo
