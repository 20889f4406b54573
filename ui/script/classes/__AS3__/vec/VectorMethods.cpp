// The native rows of the typed vectors: the length and fixed accessors, push, pop, shift,
// reverse, indexOf and lastIndexOf.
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

void Push(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
          const ScriptValue* argv)
{
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue);
    if (!v) return;
    if (v->GetStorage().Push(argc, argv)) result.SetUInt32(v->GetStorage().GetLength());
}

void Pop(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
         const ScriptValue*)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue)) v->GetStorage().Pop(result);
}

void Shift(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
           const ScriptValue*)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue)) v->GetStorage().Shift(result);
}

void Reverse(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
             const ScriptValue*)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue)) {
        v->GetStorage().Reverse();
        result.Assign(thisValue);
    }
}

// fromIndex defaults to 0 for indexOf and 2147483647 for lastIndexOf.
void Search(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv,
            bool last)
{
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue);
    if (!v) return;
    int32_t from = last ? 2147483647 : 0;
    if (argc >= 2 && !argv[1].ToInt32(from)) return;
    ScriptValue search;
    if (argc >= 1) search.Assign(argv[0]);
    const int32_t index = v->GetStorage().IndexOf(search, from, last);
    if (!vm.IsExceptionPending()) result.SetInt32(index);
}

void IndexOf(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
             const ScriptValue* argv)
{
    Search(vm, thisValue, result, argc, argv, false);
}

void LastIndexOf(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                 unsigned argc, const ScriptValue* argv)
{
    Search(vm, thisValue, result, argc, argv, true);
}

constexpr const char* Builtin = ScriptVM::BuiltinNamespaceUri;
constexpr uint32_t Any = MethodThunkEntry::AnyArgumentCount;

} // namespace

const MethodThunkEntry VectorClass::InstanceMethods[VectorClass::InstanceMethodCount] = {
    {LengthGet, nullptr, "length", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0)},
    {LengthSet, nullptr, "length", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Setter, 1, 1)},
    {FixedSet, nullptr, "fixed", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Setter, 1, 1)},
    {FixedGet, nullptr, "fixed", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0)},
    {Push, nullptr, "push", Builtin, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Pop, nullptr, "pop", Builtin, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Reverse, nullptr, "reverse", Builtin, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Shift, nullptr, "shift", Builtin, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {IndexOf, nullptr, "indexOf", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {LastIndexOf, nullptr, "lastIndexOf", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
};

} // namespace Vantorium::Wqo
