#include "ui/script/classes/NumberClass.h"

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

ScriptClass* MakeNumberClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(NumberClass));
    return block ? new (block) NumberClass(collector, traits) : nullptr;
}

ScriptClassTraits* MakeNumberClassTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                         ScriptClassTraits* parent)
{
    return new (memory) NumberClassTraits(vm, registration, parent);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
const SlotMemberEntry NumberClassMembers[] = {
    {"NaN", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(NumberClass, Constants) + 0 * sizeof(double)),
                           0, SlotMemberEntry::Type_Number, true)},
    {"NEGATIVE_INFINITY", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(NumberClass, Constants) + 1 * sizeof(double)),
                           0, SlotMemberEntry::Type_Number, true)},
    {"POSITIVE_INFINITY", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(NumberClass, Constants) + 2 * sizeof(double)),
                           0, SlotMemberEntry::Type_Number, true)},
    {"MIN_VALUE", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(NumberClass, Constants) + 3 * sizeof(double)),
                           0, SlotMemberEntry::Type_Number, true)},
    {"MAX_VALUE", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(NumberClass, Constants) + 4 * sizeof(double)),
                           0, SlotMemberEntry::Type_Number, true)},
};
#pragma GCC diagnostic pop

} // namespace

NumberClass::NumberClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
    : ScriptClass(collector, traits),
      Constants{std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(), 1.7976931348623157e308}
{
}

const ClassTypeDesc NumberClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "Number", "",
                                          &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration NumberClass::Registration{&TypeDesc, nullptr, 0, uint8_t(std::size(NumberClassMembers)),
                                                   uint8_t(std::size(NumberInstanceMethods)), 0, nullptr, NumberClassMembers, NumberInstanceMethods, nullptr};

ScriptClassTraits* NumberClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits = ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), MakeNumberClass,
                                                               MakeNumberClassTraits, sizeof(NumberClassTraits));
    if (!traits) return nullptr;
    traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_Number);
    vm.SetBuiltinClass(ScriptVM::Builtin::Number, traits);
    return traits;
}

void NumberClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Construct(result, argc, argv, false);
}

void NumberClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool)
{
    if (argc == 0) {
        result.SetNumber(0);
        return;
    }
    if (argc > 1) {
        ScriptVM& vm = *GetCollector()->GetVM();
        vm.ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, vm));
        return;
    }
    ScriptValue converted;
    if (GetClassTraits()->Coerce(argv[0], converted)) result.Pick(converted);
}

bool NumberClassTraits::Coerce(const ScriptValue& value, ScriptValue& out)
{
    double number = 0;
    if (!value.ToNumber(number)) return false;
    out.SetNumber(number);
    return true;
}

void NumberClass::AddPrototypeMembers(ScriptObject& prototype)
{
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, NumberPrototypeRows, unsigned(std::size(NumberPrototypeRows)));
}

} // namespace Vantorium::Wqo
