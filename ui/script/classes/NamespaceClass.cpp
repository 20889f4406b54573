#include "ui/script/classes/NamespaceClass.h"

#include "ui/player/ASString.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/NamespacePoolHandle.h"
#include "ui/script/classes/ObjectClass.h"

#include <iterator>
#include <new>

namespace Vantorium::Wqo {

// Named, not anonymous: unity batches share one translation unit.
namespace NamespaceMembers {

constexpr int32_t NotANamespace = 1004;
constexpr int32_t PrototypeNotANamespace = 1065;

const instance::Namespace* NamespaceOfValue(const ScriptValue& value)
{
    if (value.GetKind() != ScriptValue::Kind_Namespace || !value.GetObject()) return nullptr;
    return static_cast<const instance::Namespace*>(static_cast<const ScriptCollectable*>(value.GetObject()));
}

bool IsNamespacePrototype(ScriptVM& vm, const ScriptValue& value)
{
    ScriptNamedTraits* traits = vm.GetBuiltinTraits(ScriptVM::Builtin::Namespace);
    ScriptClass* namespaceClass = traits ? traits->GetClass() : nullptr;
    return namespaceClass && value.IsObjectKind() && value.GetObject() &&
           value.GetObject() == namespaceClass->GetPrototype();
}

const instance::Namespace* ThisNamespace(ScriptVM& vm, const ScriptValue& thisValue)
{
    const instance::Namespace* ns = NamespaceOfValue(thisValue);
    if (!ns) vm.ThrowTypeError(ScriptError(NotANamespace, vm));
    return ns;
}

void GetPrefix(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
               const ScriptValue*)
{
    if (const instance::Namespace* ns = ThisNamespace(vm, thisValue)) result.Assign(ns->GetPrefix());
}

void GetUri(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
            const ScriptValue*)
{
    if (const instance::Namespace* ns = ThisNamespace(vm, thisValue)) result.AssignString(ns->GetUri());
}

// The prototype's valueOf and toString: "" for Namespace.prototype itself.
void PrototypeUri(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                  unsigned, const ScriptValue*)
{
    if (const instance::Namespace* ns = NamespaceOfValue(thisValue)) return (void)result.AssignString(ns->GetUri());
    if (IsNamespacePrototype(vm, thisValue)) return (void)result.AssignString(ASString(vm.GetStringManager()));
    vm.ThrowTypeError(ScriptError(PrototypeNotANamespace, vm));
}

constexpr uint64_t Getter = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0);
constexpr uint64_t NoArgs = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, 0, 0);

constexpr MethodThunkEntry NamespaceInstanceMethods[] = {
    {GetPrefix, nullptr, "prefix", nullptr, Getter},
    {GetUri, nullptr, "uri", nullptr, Getter},
    {GetUri, nullptr, "valueOf", ScriptVM::BuiltinNamespaceUri, NoArgs},
    {GetUri, nullptr, "toString", ScriptVM::BuiltinNamespaceUri, NoArgs},
};
constexpr MethodThunkEntry NamespacePrototypeRows[] = {
    {PrototypeUri, nullptr, "valueOf", nullptr, NoArgs},
    {PrototypeUri, nullptr, "toString", nullptr, NoArgs},
};

ScriptClass* MakeNamespaceClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(NamespaceClass));
    return block ? new (block) NamespaceClass(collector, traits) : nullptr;
}

ScriptClassTraits* MakeNamespaceClassTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                            ScriptClassTraits* parent)
{
    return new (memory) NamespaceClassTraits(vm, registration, parent);
}

} // namespace NamespaceMembers

const ClassTypeDesc NamespaceClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "Namespace", "",
                                             &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration NamespaceClass::Registration{
    &TypeDesc, nullptr, 0, 0, uint8_t(std::size(NamespaceMembers::NamespaceInstanceMethods)), 0, nullptr, nullptr,
    NamespaceMembers::NamespaceInstanceMethods, nullptr};

ScriptClassTraits* NamespaceClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits =
        ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), NamespaceMembers::MakeNamespaceClass,
                                       NamespaceMembers::MakeNamespaceClassTraits, sizeof(NamespaceClassTraits));
    if (!traits) return nullptr;
    traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_Namespace);
    vm.SetBuiltinClass(ScriptVM::Builtin::Namespace, traits);
    return traits;
}

bool NamespaceClass::Make(ScriptVM& vm, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    if (argc == 1 && argv[0].GetKind() == ScriptValue::Kind_Namespace && argv[0].GetObject()) {
        result.Assign(argv[0]);
        return true;
    }
    NamespacePoolHandle* handle = vm.GetNamespacePool();
    ScriptValue undefined;
    instance::Namespace* ns =
        handle ? handle->GetPool().MakeNamespace(NamespaceKind::Public, ASString(vm.GetStringManager()), undefined)
               : nullptr;
    if (!ns) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return false;
    }
    ScriptValue made(ns);
    ns->Release();
    ns->Construct(argc, argv);
    if (vm.IsExceptionPending()) return false;
    if (ns->GetPoolHandle()) ns->GetPoolHandle()->GetPool().Add(ns);
    result.Pick(made);
    return true;
}

void NamespaceClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Make(*GetCollector()->GetVM(), result, argc, argv);
}

void NamespaceClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool)
{
    Make(*GetCollector()->GetVM(), result, argc, argv);
}

void NamespaceClass::AddPrototypeMembers(ScriptObject& prototype)
{
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, NamespaceMembers::NamespacePrototypeRows,
                         unsigned(std::size(NamespaceMembers::NamespacePrototypeRows)));
}

bool NamespaceClassTraits::Coerce(const ScriptValue& value, ScriptValue& out)
{
    return NamespaceClass::Make(*pVM, out, 1, &value);
}

} // namespace Vantorium::Wqo
