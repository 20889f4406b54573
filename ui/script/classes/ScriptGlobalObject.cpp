#include "ui/script/classes/ScriptGlobalObject.h"
#include "ui/script/classes/toplevel/GlobalFunctions.h"

#include "ui/kernel/String.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptBytecodeTraits.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Vantorium::Wqo {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr uint32_t At(size_t offset) { return uint32_t(offset); }
#define ORV_GLOBAL_CONST(name, field, type)                                                                        \
    {name, nullptr, SlotMemberEntry::Pack(At(offsetof(ScriptGlobalObject, field)), 0, SlotMemberEntry::type, true)}
constexpr SlotMemberEntry GlobalMembers[] = {
    ORV_GLOBAL_CONST("Infinity", InfinityValue, Type_Number),
    ORV_GLOBAL_CONST("-Infinity", NegativeInfinityValue, Type_Number),
    ORV_GLOBAL_CONST("NaN", NaNValue, Type_Number),
    ORV_GLOBAL_CONST("undefined", UndefinedValue, Type_Value),
    ORV_GLOBAL_CONST("HIDE_NSURI_METHODS", DescribeTypeFlags[0], Type_UInt),
    ORV_GLOBAL_CONST("INCLUDE_BASES", DescribeTypeFlags[1], Type_UInt),
    ORV_GLOBAL_CONST("INCLUDE_INTERFACES", DescribeTypeFlags[2], Type_UInt),
    ORV_GLOBAL_CONST("INCLUDE_VARIABLES", DescribeTypeFlags[3], Type_UInt),
    ORV_GLOBAL_CONST("INCLUDE_ACCESSORS", DescribeTypeFlags[4], Type_UInt),
    ORV_GLOBAL_CONST("INCLUDE_METHODS", DescribeTypeFlags[5], Type_UInt),
    ORV_GLOBAL_CONST("INCLUDE_METADATA", DescribeTypeFlags[6], Type_UInt),
    ORV_GLOBAL_CONST("INCLUDE_CONSTRUCTOR", DescribeTypeFlags[7], Type_UInt),
    ORV_GLOBAL_CONST("INCLUDE_TRAITS", DescribeTypeFlags[8], Type_UInt),
    ORV_GLOBAL_CONST("USE_ITRAITS", DescribeTypeFlags[9], Type_UInt),
    ORV_GLOBAL_CONST("HIDE_OBJECT", DescribeTypeFlags[10], Type_UInt),
    ORV_GLOBAL_CONST("FLASH10_FLAGS", DescribeTypeFlags[11], Type_UInt),
    ORV_GLOBAL_CONST("Object", ClassValues[0], Type_Value),
    ORV_GLOBAL_CONST("Class", ClassValues[1], Type_Value),
    ORV_GLOBAL_CONST("Namespace", ClassValues[2], Type_Value),
    ORV_GLOBAL_CONST("Function", ClassValues[3], Type_Value),
    ORV_GLOBAL_CONST("Boolean", ClassValues[4], Type_Value),
    ORV_GLOBAL_CONST("Number", ClassValues[5], Type_Value),
    ORV_GLOBAL_CONST("int", ClassValues[6], Type_Value),
    ORV_GLOBAL_CONST("uint", ClassValues[7], Type_Value),
    ORV_GLOBAL_CONST("String", ClassValues[8], Type_Value),
    ORV_GLOBAL_CONST("Array", ClassValues[9], Type_Value),
    ORV_GLOBAL_CONST("QName", ClassValues[10], Type_Value),
};
#undef ORV_GLOBAL_CONST
#pragma GCC diagnostic pop

} // namespace

const ClassTypeDesc ScriptGlobalObject::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "global",
                                                 "", nullptr, ClassTypeDesc::NoInterfaces};
const ClassRegistration ScriptGlobalObject::Registration{
    &TypeDesc, nullptr, 0, 0, uint8_t(std::size(GlobalFunctionRows)), uint8_t(std::size(GlobalMembers)), nullptr, nullptr,
    GlobalFunctionRows, GlobalMembers};

uint64_t ScriptGlobalObject::NameOps::Hash(const char* name) { return String::Hash(name, std::strlen(name), 5381); }

bool ScriptGlobalObject::NameOps::Equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

ScriptGlobalObject::ScriptGlobalObject(ScriptCycleCollector* collector, ScriptTraits* traits)
    : ScriptInstance(collector, traits), InfinityValue(std::numeric_limits<double>::infinity()),
      NegativeInfinityValue(-std::numeric_limits<double>::infinity()),
      NaNValue(std::numeric_limits<double>::quiet_NaN()),
      DescribeTypeFlags{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 1535},
      Registry(collector->GetVM() ? collector->GetVM()->GetHeap() : nullptr),
      CreatedClassTraits(collector->GetVM() ? collector->GetVM()->GetHeap() : nullptr)
{
}

ScriptGlobalObject::~ScriptGlobalObject()
{
    CreatedClassTraits.Destroy();
    for (auto& value : ClassValues) value.SetUndefined();
    UndefinedValue.SetUndefined();
    Registry.Clear();
}

void ScriptGlobalObject::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    // The constant and class slots are native slots of the traits, visited with the others.
    ScriptInstance::ForEachChild(collector, visitor);
    for (size_t i = 0; i < CreatedClassTraits.GetSize(); ++i)
        if (CreatedClassTraits[i].Get())
            visitor(collector, reinterpret_cast<ScriptCollectable**>(CreatedClassTraits[i].GetWordAddress()));
}

bool ScriptGlobalObject::FindObjectProperty(ScriptPropertyRef& out, const Multiname& name, int mode)
{
    if (ScriptInstance::FindObjectProperty(out, name, mode)) return true;
    ScriptVM* vm = GetCollector()->GetVM();
    if (mode == Find_Write || !vm || vm->IsExceptionPending()) return false;
    ASString text(vm->GetStringManager());
    if (!name.GetName().ToString(text)) return false;
    const auto tryNamespace = [&](instance::Namespace* ns) {
        if (!ns || ns->GetKind() != NamespaceKind::Public) return false;
        ScriptClassTraits* traits = vm->FindClassTraits(text, ns, vm->GetDefaultDomain());
        ScriptNamedTraits* instanceTraits = traits ? traits->GetInstanceTraits() : nullptr;
        if (!ScriptBytecodeTraits::RunDefiningScript(instanceTraits)) return false;
        ScriptClass* found = instanceTraits ? instanceTraits->GetClass() : nullptr;
        if (!found) return false;
        out = ScriptPropertyRef::MakeObject(ScriptValue(this), found);
        return true;
    };
    if ((name.GetFlags() & Multiname::FormMask) == Multiname::Form_NamespaceSet) {
        const ScriptNamespaceSet* set = name.GetNamespaceSet();
        for (size_t i = 0; set && i < set->GetCount(); ++i)
            if (tryNamespace(set->Get(i))) return true;
        return false;
    }
    return (name.GetFlags() & Multiname::FormMask) == Multiname::Form_Namespace && tryNamespace(name.GetNamespace());
}

void ScriptGlobalObject::Call(const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    vm.ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, vm));
}

void ScriptGlobalObject::Construct(ScriptValue&, unsigned, const ScriptValue*, bool)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    vm.ThrowTypeError(ScriptError(ScriptError::InstantiationOfNonConstructor, vm));
}

bool ScriptGlobalObject::RegisterClassTable(const ClassRegistration* const* table)
{
    for (; *table; ++table)
        if (!Registry.Set((*table)->TypeDesc->Name, *table)) return false;
    return true;
}

void ScriptGlobalObject::SetClassSlot(unsigned index, ScriptClass* classObject)
{
    if (index >= ClassSlotCount) return;
    if (classObject) ClassValues[index].AssignClass(classObject);
    else ClassValues[index].SetUndefined();
}

ScriptClassTraits* ScriptGlobalObject::FindRegisteredClass(const ASString& name, const instance::Namespace* ns)
{
    if (!ns) return nullptr;
    const ClassRegistration* const* found = Registry.Find(name.ToCStr());
    if (!found) return nullptr;
    const ClassRegistration& record = **found;
    const char* package = record.TypeDesc->PackageName ? record.TypeDesc->PackageName : "";
    const ASString& uri = ns->GetUri();
    if (ns->GetKind() != NamespaceKind::Public || uri.GetSize() != std::strlen(package) ||
        std::memcmp(uri.ToCStr(), package, uri.GetSize()) != 0)
        return nullptr;
    if (!record.Factory) return nullptr;
    ScriptTraits* made = nullptr;
    record.Factory(*GetCollector()->GetVM(), made);
    // Kept even when null, so each attempt is recorded.
    CreatedClassTraits.PushBack(made);
    return static_cast<ScriptClassTraits*>(made);
}

} // namespace Vantorium::Wqo
