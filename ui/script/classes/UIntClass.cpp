#include "ui/script/classes/UIntClass.h"

#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/toplevel/Number.h"

#include <cstddef>
#include <iterator>
#include <limits>
#include <new>

namespace Vantorium::Wqo {

namespace {

ScriptClass* MakeUIntClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(UIntClass));
    return block ? new (block) UIntClass(collector, traits) : nullptr;
}

ScriptClassTraits* MakeUIntClassTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                       ScriptClassTraits* parent)
{
    return new (memory) UIntClassTraits(vm, registration, parent);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
const SlotMemberEntry UIntClassMembers[] = {
    {"MIN_VALUE", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(UIntClass, Constants) + 0 * sizeof(uint32_t)),
                           0, SlotMemberEntry::Type_UInt, true)},
    {"MAX_VALUE", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(UIntClass, Constants) + 1 * sizeof(uint32_t)),
                           0, SlotMemberEntry::Type_UInt, true)},
};
#pragma GCC diagnostic pop

} // namespace

UIntClass::UIntClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
    : ScriptClass(collector, traits), Constants{0u, 4294967295u}
{
}

const ClassTypeDesc UIntClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "uint", "",
                                        &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration UIntClass::Registration{&TypeDesc, nullptr, 0, uint8_t(std::size(UIntClassMembers)),
                                                   uint8_t(std::size(UIntInstanceMethods)), 0, nullptr, UIntClassMembers, UIntInstanceMethods, nullptr};

ScriptClassTraits* UIntClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits = ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), MakeUIntClass,
                                                               MakeUIntClassTraits, sizeof(UIntClassTraits));
    if (!traits) return nullptr;
    traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_UInt);
    vm.SetBuiltinClass(ScriptVM::Builtin::UInt, traits);
    return traits;
}

void UIntClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Construct(result, argc, argv, false);
}

void UIntClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool)
{
    if (argc == 0) {
        result.SetUInt32(0);
        return;
    }
    ScriptValue converted;
    if (GetClassTraits()->Coerce(argv[0], converted)) result.Pick(converted);
}

bool UIntClassTraits::Coerce(const ScriptValue& value, ScriptValue& out)
{
    uint32_t number = 0;
    if (!value.ToUInt32(number)) return false;
    out.SetUInt32(number);
    return true;
}

void UIntClass::AddPrototypeMembers(ScriptObject& prototype)
{
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, UIntPrototypeRows, unsigned(std::size(UIntPrototypeRows)));
}

} // namespace Vantorium::Wqo
