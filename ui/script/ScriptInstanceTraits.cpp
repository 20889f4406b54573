#include "ui/script/ScriptInstanceTraits.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Namespace.h"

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
      pRegistration(&registration)
{
    Bound = IsReady() && Namespace && BindSlotRows(registration.InstanceMembers, registration.InstanceMemberCount) &&
            BindMethodRows(registration.InstanceMethods, registration.InstanceMethodCount, registration.TypeDesc);
    if (registration.TypeDesc->Flags & ClassTypeDesc::Flag_Interface) Flags |= Flag_Interface;
}

void ScriptInstanceTraits::GetName(ASString& out) const
{
    out.AssignNode(pVM->GetStringManager().CreateConstStringNode(pRegistration->TypeDesc->Name));
}

} // namespace Vantorium::Wqo
