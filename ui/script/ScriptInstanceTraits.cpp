#include "ui/script/ScriptInstanceTraits.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/ConstructorArgumentCounts.h"
#include "ui/script/classes/Namespace.h"

#include <cstdio>
#include <cstring>

namespace Vantorium::Wqo {

namespace {

instance::Namespace* PackageNamespace(ScriptVM& vm, const ClassTypeDesc& desc)
{
    const char* package = desc.PackageName ? desc.PackageName : "";
    return vm.MakeNamespace(NamespaceKind::Public, package, std::strlen(package));
}

// MakeNamespace answers a new reference; the traits take their own.
struct PickedNamespace {
    explicit PickedNamespace(instance::Namespace* ns) { Ns.Pick(ns); }
    ScriptPtr<instance::Namespace> Ns;
};

} // namespace

ScriptInstanceTraits::ScriptInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent)
    : ScriptNamedTraits(vm, parent, (registration.TypeDesc->Flags & ClassTypeDesc::Flag_Dynamic) != 0,
                        (registration.TypeDesc->Flags & ClassTypeDesc::Flag_Final) != 0,
                        PickedNamespace(PackageNamespace(vm, *registration.TypeDesc)).Ns.Get()),
      pRegistration(&registration), pConstructorCount(FindConstructorArgumentCount(*registration.TypeDesc))
{
    Bound = IsReady() && Namespace && BindSlotRows(registration.InstanceMembers, registration.InstanceMemberCount) &&
            BindMethodRows(registration.InstanceMethods, registration.InstanceMethodCount, registration.TypeDesc);
    if (registration.TypeDesc->Flags & ClassTypeDesc::Flag_Interface) Flags |= Flag_Interface;
}

const ClassTypeDesc* ScriptInstanceTraits::GetTypeDesc() const { return pRegistration->TypeDesc; }

bool ScriptInstanceTraits::AcceptsConstructorArgumentCount(unsigned argc) const
{
    return !pConstructorCount || (argc >= pConstructorCount->Required && argc <= pConstructorCount->Declared);
}

bool ScriptInstanceTraits::ImplementsInterface(const ScriptTraits* traits) const
{
    const ClassTypeDesc* wanted = traits ? traits->GetTypeDesc() : nullptr;
    if (!wanted || !(wanted->Flags & ClassTypeDesc::Flag_Interface)) return false;
    // A bounded work list over the descriptors' interface lists: tables are constant, but a list
    // that names itself must not loop.
    constexpr size_t Limit = 256;
    const ClassTypeDesc* pending[Limit];
    size_t count = 0, visited = 0;
    for (const ScriptTraits* t = this; t; t = t->GetParent())
        if (const ClassTypeDesc* desc = t->GetTypeDesc(); desc && count < Limit) pending[count++] = desc;
    while (visited < count) {
        const ClassTypeDesc* desc = pending[visited++];
        for (const ClassTypeDesc* const* i = desc->Interfaces; i && *i; ++i) {
            if (*i == wanted) return true;
            if (count < Limit) pending[count++] = *i;
        }
    }
    return false;
}

bool ScriptInstanceTraits::AddNativeInterfaceNames(ScriptTraits& target, const ClassTypeDesc* const* interfaces)
{
    // A bounded work list, as in ImplementsInterface: the listed interfaces, then those they extend.
    constexpr size_t Limit = 256;
    const ClassTypeDesc* pending[Limit];
    size_t count = 0, visited = 0;
    for (const ClassTypeDesc* const* i = interfaces; i && *i && count < Limit; ++i) pending[count++] = *i;
    ScriptVM& vm = target.GetVM();
    while (visited < count) {
        const ClassTypeDesc* desc = pending[visited++];
        for (const ClassTypeDesc* const* i = desc->Interfaces; i && *i && count < Limit; ++i) pending[count++] = *i;
        ScriptClassTraits* found = vm.FindClassTraits(*desc, nullptr);
        ScriptNamedTraits* iface = found ? found->GetInstanceTraits() : nullptr;
        if (!iface) {
            if (vm.IsExceptionPending()) return false;
            continue;
        }
        char uri[256];
        const char* package = desc->PackageName ? desc->PackageName : "";
        const int length = std::snprintf(uri, sizeof(uri), "%s%s%s", package, *package ? ":" : "", desc->Name ? desc->Name : "");
        if (length <= 0 || size_t(length) >= sizeof(uri)) continue;
        PickedNamespace ns(vm.MakeNamespace(NamespaceKind::Public, uri, size_t(length)));
        if (!ns.Ns || !target.AddInterfaceNames(*iface, ns.Ns.Get())) return false;
    }
    return true;
}

bool ScriptInstanceTraits::ResolveInterfaces()
{
    // An ancestor's names are inherited with its slots.
    return AddNativeInterfaceNames(*this, pRegistration->TypeDesc->Interfaces);
}

void ScriptInstanceTraits::GetName(ASString& out) const
{
    out.AssignNode(pVM->GetStringManager().CreateConstStringNode(pRegistration->TypeDesc->Name));
}

} // namespace Vantorium::Wqo
