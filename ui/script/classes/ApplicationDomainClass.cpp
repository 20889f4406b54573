#include "ui/script/classes/ApplicationDomainClass.h"

#include "ui/script/CallFrame.h"

#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/DomainClass.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/toplevel/GlobalFunctions.h"

#include <iterator>
#include <string_view>

namespace Vantorium::Wqo {

namespace instance {

AppDomainWrapper::AppDomainWrapper(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits)
{
    Domain.SetPtr(collector->GetVM()->GetFrameAppDomain());
}

void AppDomainWrapper::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Object::ForEachChild(collector, visitor);
    if (Domain.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(Domain.GetWordAddress()));
}

void AppDomainWrapper::InitInstance(unsigned argc, const ScriptValue* argv)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ScriptAppDomain* parent = vm.GetFrameAppDomain();
    if (argc > 0 && !argv[0].IsUndefined() && !argv[0].IsNull()) {
        const AppDomainWrapper* wrapper = AppDomainWrapperOf(argv[0]);
        if (!wrapper) {
            vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
            return;
        }
        parent = wrapper->GetDomain();
    }
    ScriptPtr<ScriptAppDomain> child;
    child.Pick(vm.MakeChildDomain(parent));
    if (!child) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    Domain.SetPtr(child.Get());
}

} // namespace instance

instance::AppDomainWrapper* AppDomainWrapperOf(const ScriptValue& value)
{
    if (!value.IsObjectKind() || !value.GetObject()) return nullptr;
    return dynamic_cast<instance::AppDomainWrapper*>(static_cast<ScriptObject*>(value.GetObject()));
}

namespace AppDomainRows {

void MakeWrapper(ScriptVM& vm, bool plain, ScriptAppDomain* domain, ScriptValue& result)
{
    ScriptNamedTraits* traits =
        vm.GetBuiltinTraits(plain ? ScriptVM::Builtin::ApplicationDomain : ScriptVM::Builtin::Domain);
    ScriptValue made;
    if (traits) traits->MakeObject(made);
    instance::AppDomainWrapper* wrapper = AppDomainWrapperOf(made);
    if (!wrapper) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    wrapper->SetDomain(domain);
    result = made;
}

namespace {

// A new wrapper of the class the row answers (ApplicationDomain or Domain) around domain.
void RowWrapper(ScriptVM& vm, const MethodThunkEntry& row, ScriptAppDomain* domain, ScriptValue& result)
{
    MakeWrapper(vm, row.ResultType != &DomainClass::TypeDesc, domain, result);
}

} // namespace

void CurrentDomainGet(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned,
                      const ScriptValue*)
{
    // The domain of the code that asks: the system domain holds none of a loaded movie's classes,
    // so getDefinition of the movie's own names through it found nothing. Asked with no script
    // code running (by the host), the system domain.
    const CallFrame* top = vm.GetCallFrames().GetTop();
    RowWrapper(vm, row, top && top->pFile ? vm.GetFrameAppDomain() : vm.GetSystemDomain(), result);
}

void ParentDomainGet(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                     unsigned, const ScriptValue*)
{
    instance::AppDomainWrapper* self = NativeThis<instance::AppDomainWrapper>(vm, thisValue);
    if (!self) return;
    ScriptAppDomain* parent = self->GetDomain() ? self->GetDomain()->GetParent() : nullptr;
    if (parent)
        RowWrapper(vm, row, parent, result);
    else
        result.SetNull();
}

namespace {

// getDefinition finds any public definition, a package function too; getClass only classes.
void LookUp(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv,
            bool classesOnly)
{
    instance::AppDomainWrapper* self = NativeThis<instance::AppDomainWrapper>(vm, thisValue);
    if (!self) return;
    result.SetNull();
    ASString name(vm.GetStringManager());
    if (argc == 0 || argv[0].IsNull() || argv[0].IsUndefined() || !argv[0].ToString(name)) return;
    const std::string_view text(name.ToCStr(), name.GetSize());
    // The class part follows the last "::" or "."; an empty one, or the any name "*", would find
    // Class and names no definition.
    const size_t separator = text.find_last_of(".:");
    const std::string_view last = separator == std::string_view::npos ? text : text.substr(separator + 1);
    if (last.empty() || last == "*" || text.find('\0') != std::string_view::npos) return;
    if (classesOnly) {
        if (ScriptClass* found = vm.GetClassByName(text.data(), text.size(), self->GetDomain())) result.AssignClass(found);
        return;
    }
    ScriptValue found;
    if (FindDefinitionByName(vm, name, self->GetDomain(), found)) result = found;
}

} // namespace

void GetDefinition(ORV_EVENT_THUNK_ARGS) { LookUp(vm, thisValue, result, argc, argv, false); }

void GetClass(ORV_EVENT_THUNK_ARGS) { LookUp(vm, thisValue, result, argc, argv, true); }

} // namespace AppDomainRows

namespace ApplicationDomainMembers {

void HasDefinition(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                   unsigned argc, const ScriptValue* argv)
{
    ScriptValue found;
    AppDomainRows::GetDefinition(row, vm, thisValue, found, argc, argv);
    if (!vm.IsExceptionPending()) result.SetBool(!found.IsNull() && !found.IsUndefined());
}

constexpr MethodThunkEntry ClassMethods[] = {
    {AppDomainRows::CurrentDomainGet, &ApplicationDomainClass::TypeDesc, "currentDomain", nullptr, RowGetter},
};

constexpr MethodThunkEntry Methods[] = {
    {AppDomainRows::ParentDomainGet, &ApplicationDomainClass::TypeDesc, "parentDomain", nullptr, RowGetter},
    {AppDomainRows::GetDefinition, nullptr, "getDefinition", nullptr, RowMethod(1, 1)},
    {HasDefinition, nullptr, "hasDefinition", nullptr, RowMethod(1, 1)},
};

} // namespace ApplicationDomainMembers

const ClassTypeDesc ApplicationDomainClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final,
                                                     "ApplicationDomain", "flash.system", &ObjectClass::TypeDesc,
                                                     ClassTypeDesc::NoInterfaces};
const ClassRegistration ApplicationDomainClass::Registration{&TypeDesc,
                                                             nullptr,
                                                             uint8_t(std::size(ApplicationDomainMembers::ClassMethods)),
                                                             0,
                                                             uint8_t(std::size(ApplicationDomainMembers::Methods)),
                                                             0,
                                                             ApplicationDomainMembers::ClassMethods,
                                                             nullptr,
                                                             ApplicationDomainMembers::Methods,
                                                             nullptr};

ScriptClassTraits* ApplicationDomainClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits =
        ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), ScriptClass::MakePlain, nullptr, 0,
                                       NativeInstanceTraits<instance::ApplicationDomain>::Make,
                                       sizeof(NativeInstanceTraits<instance::ApplicationDomain>));
    if (!traits) return nullptr;
    vm.SetBuiltinClass(ScriptVM::Builtin::ApplicationDomain, traits);
    return traits;
}

} // namespace Vantorium::Wqo
