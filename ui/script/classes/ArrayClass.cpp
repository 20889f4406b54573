#include "ui/script/classes/ArrayClass.h"

#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ArrayInstanceTraits.h"
#include "ui/script/classes/ObjectClass.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <new>

namespace Vantorium::Wqo {

namespace {

ScriptClass* MakeArrayClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(ArrayClass));
    return block ? new (block) ArrayClass(collector, traits) : nullptr;
}

ScriptInstanceTraits* MakeArrayInstanceTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                              ScriptTraits* parent)
{
    return new (memory) ArrayInstanceTraits(vm, registration, parent);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ORV_ARRAY_CONST(name, i)                                                                                     \
    {name, nullptr,                                                                                                \
     SlotMemberEntry::Pack(uint32_t(offsetof(ArrayClass, SortOptions) + (i) * sizeof(uint32_t)), 0,                \
                           SlotMemberEntry::Type_UInt, true)}
const SlotMemberEntry ArrayClassMembers[] = {
    ORV_ARRAY_CONST("CASEINSENSITIVE", 0), ORV_ARRAY_CONST("DESCENDING", 1), ORV_ARRAY_CONST("UNIQUESORT", 2),
    ORV_ARRAY_CONST("RETURNINDEXEDARRAY", 3), ORV_ARRAY_CONST("NUMERIC", 4),
};
#undef ORV_ARRAY_CONST
#pragma GCC diagnostic pop

} // namespace

const ClassTypeDesc ArrayClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "Array", "",
                                         &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ArrayClass::Registration{
    &TypeDesc, nullptr, 0, uint8_t(std::size(ArrayClassMembers)), uint8_t(InstanceMethodCount), 0, nullptr,
    ArrayClassMembers,   InstanceMethods, nullptr};

ScriptClassTraits* ArrayClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits =
        ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), MakeArrayClass, nullptr, 0,
                                       MakeArrayInstanceTraits, sizeof(ArrayInstanceTraits));
    if (traits) vm.SetBuiltinClass(ScriptVM::Builtin::Array, traits);
    return traits;
}

void ArrayClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Construct(result, argc, argv, false);
}

void ArrayClass::AddPrototypeMembers(ScriptObject& prototype)
{
    // The methods are on the prototype too (Array.prototype.slice.call(...)), taking any
    // array-like receiver; the length accessors are not.
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, PrototypeMethods, InstanceMethodCount - 2);
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, PrototypeRows, PrototypeRowCount);
}

void ArrayClass::Initialize(const ScriptValue& value, unsigned argc, const ScriptValue* argv)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    auto* array = static_cast<instance::Array*>(value.GetObject());
    bool stored = true;
    if (argc == 1 && (argv[0].GetKind() == ScriptValue::Kind_Int || argv[0].GetKind() == ScriptValue::Kind_UInt ||
                      argv[0].GetKind() == ScriptValue::Kind_Number)) {
        double length = 0;
        argv[0].ToNumber(length);
        // NaN, fractions and negatives are refused; larger whole numbers keep their low 32 bits
        // (4294967296 and +Infinity give 0).
        if (std::isnan(length) || length < 0 || (std::isfinite(length) && length != std::floor(length))) {
            vm.ThrowRangeError(ScriptError(ScriptError::ArrayLengthNotInteger, vm));
            return;
        }
        stored = array->Resize(std::isfinite(length) ? uint32_t(std::fmod(length, 4294967296.0)) : 0);
    } else {
        for (unsigned i = 0; i < argc && stored; ++i) stored = array->Append(argv[i]);
    }
    if (!stored) vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
}

} // namespace Vantorium::Wqo
