#include "ui/script/classes/QNameClass.h"

#include "ui/player/ASString.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/QName.h"
#include "ui/script/classes/QNameInstanceTraits.h"

#include <iterator>
#include <new>

namespace Vantorium::Wqo {

// Named, not anonymous: unity batches share one translation unit.
namespace QNameMembers {

constexpr int32_t NotAQName = 1004;

const instance::QName* QNameOf(const ScriptValue& value)
{
    return value.IsQNameObject() ? static_cast<const instance::QName*>(static_cast<const ScriptObject*>(value.GetObject()))
                                 : nullptr;
}

const instance::QName* ThisQName(ScriptVM& vm, const ScriptValue& thisValue)
{
    const instance::QName* qname = QNameOf(thisValue);
    if (!qname) vm.ThrowTypeError(ScriptError(NotAQName, vm));
    return qname;
}

void GetLocalName(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                  const ScriptValue*)
{
    if (const instance::QName* qname = ThisQName(vm, thisValue)) result.AssignString(qname->LocalName);
}

void GetUri(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
            const ScriptValue*)
{
    if (const instance::QName* qname = ThisQName(vm, thisValue)) qname->GetUri(result);
}

void ValueOf(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
             const ScriptValue*)
{
    if (ThisQName(vm, thisValue)) result.Assign(thisValue);
}

void ToText(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
            const ScriptValue*)
{
    const instance::QName* qname = ThisQName(vm, thisValue);
    if (!qname) return;
    ASString text(vm.GetStringManager());
    qname->ToString(text);
    result.AssignString(text);
}

// The prototype's toString: "" for QName.prototype itself.
void PrototypeToText(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                     unsigned argc, const ScriptValue* argv)
{
    ScriptNamedTraits* traits = vm.GetBuiltinTraits(ScriptVM::Builtin::QName);
    ScriptClass* qnameClass = traits ? traits->GetClass() : nullptr;
    if (qnameClass && thisValue.IsObjectKind() && thisValue.GetObject() &&
        thisValue.GetObject() == qnameClass->GetPrototype())
        return (void)result.AssignString(ASString(vm.GetStringManager()));
    ToText(row, vm, thisValue, result, argc, argv);
}

constexpr uint64_t Getter = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0);
constexpr uint64_t NoArgs = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, 0, 0);

constexpr MethodThunkEntry InstanceMethods[] = {
    {GetLocalName, nullptr, "localName", nullptr, Getter},
    {GetUri, nullptr, "uri", nullptr, Getter},
    {ValueOf, nullptr, "valueOf", ScriptVM::BuiltinNamespaceUri, NoArgs},
    {ToText, nullptr, "toString", ScriptVM::BuiltinNamespaceUri, NoArgs},
};
constexpr MethodThunkEntry PrototypeRows[] = {
    {PrototypeToText, nullptr, "toString", nullptr, NoArgs},
};

ScriptClass* MakeQNameClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(QNameClass));
    return block ? new (block) QNameClass(collector, traits) : nullptr;
}

ScriptInstanceTraits* MakeQNameInstanceTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                              ScriptTraits* parent)
{
    return new (memory) QNameInstanceTraits(vm, registration, parent);
}

} // namespace QNameMembers

const ClassTypeDesc QNameClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "QName", "",
                                         &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration QNameClass::Registration{
    &TypeDesc, nullptr, 0, 0, uint8_t(std::size(QNameMembers::InstanceMethods)), 0, nullptr, nullptr,
    QNameMembers::InstanceMethods, nullptr};

ScriptClassTraits* QNameClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits = ScriptClassTraits::BuildNative(
        vm, Registration, vm.GetObjectTraits(), QNameMembers::MakeQNameClass, nullptr, 0,
        QNameMembers::MakeQNameInstanceTraits, sizeof(QNameInstanceTraits));
    if (!traits) return nullptr;
    traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_QName);
    vm.SetBuiltinClass(ScriptVM::Builtin::QName, traits);
    return traits;
}

void QNameClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Construct(result, argc, argv, false);
}

void QNameClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag)
{
    if (argc == 1 && argv[0].IsQNameObject()) return result.Assign(argv[0]);
    ScriptClass::Construct(result, argc, argv, flag);
}

void QNameClass::AddPrototypeMembers(ScriptObject& prototype)
{
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, QNameMembers::PrototypeRows,
                         unsigned(std::size(QNameMembers::PrototypeRows)));
}

} // namespace Vantorium::Wqo
