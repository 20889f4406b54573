#include "ui/script/classes/flash/utils/Proxy.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptSlotRecord.h"
#include "ui/script/ScriptSlotTable.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace {

constexpr const char* HandlerNames[] = {"callProperty", "deleteProperty", "getDescendants", "getProperty",
                                        "hasProperty",  "isAttribute",    "nextName",       "nextNameIndex",
                                        "nextValue",    "setProperty"};
constexpr int32_t HandlerErrors[] = {2090, 2092, 2093, 2088, 2091, 0, 2106, 2105, 2107, 2089};

} // namespace

namespace ProxyMembers {

using instance::Proxy;

template <Proxy::Handler H> void Raise(ORV_EVENT_THUNK_ARGS)
{
    if (NativeThis<Proxy>(vm, thisValue)) vm.ThrowError(ScriptError(Proxy::MissingHandlerError(H), vm));
}
void IsAttribute(ORV_EVENT_THUNK_ARGS)
{
    if (!NativeThis<Proxy>(vm, thisValue)) return;
    if (vm.GetEventHost())
        vm.GetEventHost()->Log(2, "The method instance::Proxy::flash_proxyisAttribute() is not implemented\n");
    result.SetBool(false);
}

// Members of the flash_proxy namespace, so that a subclass's handlers override them and a super
// access in that namespace reaches them.
constexpr MethodThunkEntry Methods[] = {
    {Raise<Proxy::OnCallProperty>, nullptr, "callProperty", ScriptVM::ProxyNamespaceUri,
     RowMethod(0, MethodThunkEntry::AnyArgumentCount)},
    {Raise<Proxy::OnDeleteProperty>, nullptr, "deleteProperty", ScriptVM::ProxyNamespaceUri, RowMethod(0, 1)},
    {Raise<Proxy::OnGetDescendants>, nullptr, "getDescendants", ScriptVM::ProxyNamespaceUri, RowMethod(0, 1)},
    {Raise<Proxy::OnGetProperty>, nullptr, "getProperty", ScriptVM::ProxyNamespaceUri, RowMethod(0, 1)},
    {Raise<Proxy::OnHasProperty>, nullptr, "hasProperty", ScriptVM::ProxyNamespaceUri, RowMethod(0, 1)},
    {IsAttribute, nullptr, "isAttribute", ScriptVM::ProxyNamespaceUri, RowMethod(0, 1)},
    {Raise<Proxy::OnNextName>, nullptr, "nextName", ScriptVM::ProxyNamespaceUri, RowMethod(0, 1)},
    {Raise<Proxy::OnNextNameIndex>, nullptr, "nextNameIndex", ScriptVM::ProxyNamespaceUri, RowMethod(0, 1)},
    {Raise<Proxy::OnNextValue>, nullptr, "nextValue", ScriptVM::ProxyNamespaceUri, RowMethod(0, 1)},
    {Raise<Proxy::OnSetProperty>, nullptr, "setProperty", ScriptVM::ProxyNamespaceUri, RowMethod(0, 2)},
};

// Whether a method-table entry is still one of Proxy's own members, which the routing never calls.
bool IsOwnMember(const ScriptValue& entry)
{
    if (entry.GetKind() != ScriptValue::Kind_Thunk) return false;
    for (const MethodThunkEntry& row : Methods)
        if (entry.GetPrimaryBits() == uint64_t(uintptr_t(&row))) return true;
    return false;
}

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, ProxyClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain,
                                         nullptr, 0, NativeInstanceTraits<Proxy>::Make,
                                         sizeof(NativeInstanceTraits<Proxy>));
}

} // namespace ProxyMembers

namespace instance {

int32_t Proxy::MissingHandlerError(Handler handler) { return HandlerErrors[handler]; }

bool Proxy::Invoke(Handler handler, unsigned argc, const ScriptValue* argv, ScriptValue& result)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ScriptTraits* traits = GetTraits();
    if (MethodIndexes[handler] < 0 && traits) {
        ASString text(vm.GetStringManager());
        text = HandlerNames[handler];
        const Multiname name(vm.GetProxyNamespace(), ScriptValue(text));
        const int64_t slot = traits->FindSlotIndex(name, text);
        ScriptVTable* table = traits->GetVTable();
        if (slot >= 0 && table) {
            const uint32_t info = traits->GetSlots().GetSlot(slot);
            const int32_t offset = ScriptSlotRecord::GetOffset(info);
            // Proxy's own member of the name is found too until a subclass overrides it.
            if (ScriptSlotRecord::GetKind(info) == ScriptSlotRecord::Kind_Method && offset >= 0 &&
                size_t(offset) < table->GetSize() && !ProxyMembers::IsOwnMember(table->GetEntry(size_t(offset))))
                MethodIndexes[handler] = offset;
        }
    }
    ScriptVTable* table = traits ? traits->GetVTable() : nullptr;
    if (MethodIndexes[handler] < 0 || !table || size_t(MethodIndexes[handler]) >= table->GetSize()) {
        vm.ThrowError(ScriptError(HandlerErrors[handler], vm));
        return false;
    }
    ScriptValue function;
    table->MakeClosure(function, size_t(MethodIndexes[handler]), this, false);
    vm.Execute(function, ScriptValue(this), result, argc, argv);
    return !vm.IsExceptionPending();
}

bool Proxy::NameArgument(const Multiname& name, ScriptValue& out)
{
    if ((name.GetFlags() & Multiname::FormMask) == Multiname::Form_NamespaceSet) {
        out = name.GetName();
        return true;
    }
    ScriptVM& vm = *GetCollector()->GetVM();
    ASString text(vm.GetStringManager());
    if (!name.GetName().ToString(text)) return false;
    const ScriptValue args[] = {name.GetNamespace() ? ScriptValue(name.GetNamespace()) : ScriptValue::GetNull(),
                                ScriptValue(text)};
    ScriptPtr<ScriptObject> made;
    if (!vm.ConstructBuiltinObject(made, "QName", 2, args)) return false;
    out = ScriptValue(made.Get());
    return true;
}

bool Proxy::AnsweredByTraits(const Multiname& name)
{
    // An object used as a name names no declared member; converting it would run its toString.
    const ScriptValue& value = name.GetName();
    ScriptTraits* traits = GetTraits();
    if (!traits || value.GetKind() >= ScriptValue::Kind_Object) return false;
    ScriptVM& vm = *GetCollector()->GetVM();
    ASString text(vm.GetStringManager());
    if (!value.ToString(text)) return false;
    const int64_t index = traits->FindSlotIndex(name, text);
    if (index < 0) return false;
    // Object's members are reached through the handlers; an override of one of Proxy's keeps
    // Proxy's index, so the bound is Object's, not Proxy's.
    for (const ScriptTraits* t = traits; t; t = t->GetParent())
        if (t->GetTypeDesc() == &ProxyClass::TypeDesc)
            return !t->GetParent() || uint64_t(index) >= t->GetParent()->GetSlots().GetTotalCount();
    return false;
}

bool Proxy::FindObjectProperty(ScriptPropertyRef& out, const Multiname& name, int mode)
{
    return AnsweredByTraits(name) && Object::FindObjectProperty(out, name, mode);
}

bool Proxy::GetProperty(const Multiname& name, ScriptValue& out)
{
    if (AnsweredByTraits(name)) return Object::GetProperty(name, out);
    ScriptValue key;
    if (!NameArgument(name, key)) return false;
    return Invoke(OnGetProperty, 1, &key, out);
}

bool Proxy::SetProperty(const Multiname& name, const ScriptValue& value)
{
    if (AnsweredByTraits(name)) return Object::SetProperty(name, value);
    ScriptValue args[2];
    if (!NameArgument(name, args[0])) return false;
    args[1] = value;
    ScriptValue ignored;
    return Invoke(OnSetProperty, 2, args, ignored);
}

bool Proxy::HasProperty(const Multiname& name, bool checkPrototypes)
{
    if (AnsweredByTraits(name)) return Object::HasProperty(name, checkPrototypes);
    ScriptValue key, result;
    if (!NameArgument(name, key) || !Invoke(OnHasProperty, 1, &key, result)) return false;
    return result.ToBoolean();
}

bool Proxy::DeleteProperty(const Multiname& name)
{
    if (AnsweredByTraits(name)) return Object::DeleteProperty(name);
    ScriptValue key, result;
    if (!NameArgument(name, key) || !Invoke(OnDeleteProperty, 1, &key, result)) return false;
    return result.ToBoolean();
}

bool Proxy::CallProperty(const Multiname& name, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    if (AnsweredByTraits(name)) return Object::CallProperty(name, result, argc, argv);
    ScriptVM& vm = *GetCollector()->GetVM();
    ScriptValue args[2];
    if (!NameArgument(name, args[0])) return false;
    // The call's arguments travel as one Array.
    ScriptObject* array = vm.MakeArray();
    if (!array) return false;
    args[1].PickObject(array);
    for (unsigned i = 0; i < argc; ++i) {
        ScriptValue n;
        n.SetUInt32(i);
        array->SetProperty(Multiname(vm.GetPublicNamespace(), n), argv[i]);
    }
    return Invoke(OnCallProperty, 2, args, result);
}

uint32_t Proxy::GetNextPropertyIndex(uint32_t index)
{
    ScriptValue arg, result;
    arg.SetUInt32(index);
    if (!Invoke(OnNextNameIndex, 1, &arg, result)) return 0;
    uint32_t next = 0;
    return result.ToUInt32(next) ? next : 0;
}

void Proxy::GetNextPropertyName(ScriptValue& out, uint32_t index)
{
    ScriptValue arg;
    arg.SetUInt32(index);
    Invoke(OnNextName, 1, &arg, out);
}

void Proxy::GetNextPropertyValue(ScriptValue& out, uint32_t index)
{
    ScriptValue arg;
    arg.SetUInt32(index);
    Invoke(OnNextValue, 1, &arg, out);
}

} // namespace instance


const ClassTypeDesc ProxyClass::TypeDesc{SealedClass, "Proxy", "flash.utils", &ObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration ProxyClass::Registration{&TypeDesc, ProxyMembers::Factory, 0, 0,
                                                 uint8_t(std::size(ProxyMembers::Methods)), 0, nullptr, nullptr,
                                                 ProxyMembers::Methods, nullptr};

} // namespace Vantorium::Wqo
