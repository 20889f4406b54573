#include "ui/script/classes/IntClass.h"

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

ScriptClass* MakeIntClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(IntClass));
    return block ? new (block) IntClass(collector, traits) : nullptr;
}

ScriptClassTraits* MakeIntClassTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                      ScriptClassTraits* parent)
{
    return new (memory) IntClassTraits(vm, registration, parent);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
const SlotMemberEntry IntClassMembers[] = {
    {"MIN_VALUE", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(IntClass, Constants) + 0 * sizeof(int32_t)),
                           0, SlotMemberEntry::Type_Int, true)},
    {"MAX_VALUE", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(IntClass, Constants) + 1 * sizeof(int32_t)),
                           0, SlotMemberEntry::Type_Int, true)},
};
#pragma GCC diagnostic pop

} // namespace

IntClass::IntClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
    : ScriptClass(collector, traits), Constants{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}
{
}

const ClassTypeDesc IntClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "int", "",
                                       &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration IntClass::Registration{&TypeDesc, nullptr, 0, uint8_t(std::size(IntClassMembers)),
                                                   uint8_t(std::size(IntInstanceMethods)), 0, nullptr, IntClassMembers, IntInstanceMethods, nullptr};

ScriptClassTraits* IntClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits = ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), MakeIntClass,
                                                               MakeIntClassTraits, sizeof(IntClassTraits));
    if (!traits) return nullptr;
    traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_Int);
    vm.SetBuiltinClass(ScriptVM::Builtin::Int, traits);
    return traits;
}

void IntClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Construct(result, argc, argv, false);
}

void IntClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool)
{
    if (argc == 0) {
        result.SetInt32(0);
        return;
    }
    ScriptValue converted;
    if (GetClassTraits()->Coerce(argv[0], converted)) result.Pick(converted);
}

bool IntClassTraits::Coerce(const ScriptValue& value, ScriptValue& out)
{
    int32_t number = 0;
    if (!value.ToInt32(number)) return false;
    out.SetInt32(number);
    return true;
}

void IntClass::AddPrototypeMembers(ScriptObject& prototype)
{
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, IntPrototypeRows, unsigned(std::size(IntPrototypeRows)));
}

} // namespace Vantorium::Wqo
