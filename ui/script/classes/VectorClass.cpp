#include "ui/script/classes/VectorClass.h"

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/__AS3__/vec/TypedVectorInstanceTraits.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace {

constexpr uint32_t VectorFlags = ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic | ClassTypeDesc::Flag_Final;

template <typename Element, ScriptVM::Builtin ElementClass>
ScriptInstanceTraits* MakeTypedTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                      ScriptTraits* parent)
{
    return new (memory) TypedVectorInstanceTraits<Element>(vm, registration, parent, ElementClass);
}

} // namespace

const ClassTypeDesc VectorClass::TypeDesc{ClassTypeDesc::Flag_Native, "Vector", ScriptVM::VectorNamespaceUri,
                                          &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassTypeDesc VectorClass::IntTypeDesc{VectorFlags, "Vector$int", ScriptVM::VectorNamespaceUri,
                                             &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassTypeDesc VectorClass::UIntTypeDesc{VectorFlags, "Vector$uint", ScriptVM::VectorNamespaceUri,
                                              &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassTypeDesc VectorClass::DoubleTypeDesc{VectorFlags, "Vector$double", ScriptVM::VectorNamespaceUri,
                                                &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassTypeDesc VectorClass::StringTypeDesc{VectorFlags, "Vector$String", ScriptVM::VectorNamespaceUri,
                                                &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration VectorClass::Registration{&TypeDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
const ClassRegistration VectorClass::IntRegistration{&IntTypeDesc, nullptr, 0, 0, uint8_t(VectorClass::InstanceMethodCount), 0,
    nullptr, nullptr, VectorClass::InstanceMethods, nullptr};
const ClassRegistration VectorClass::UIntRegistration{&UIntTypeDesc, nullptr, 0, 0, uint8_t(VectorClass::InstanceMethodCount), 0,
    nullptr, nullptr, VectorClass::InstanceMethods, nullptr};
const ClassRegistration VectorClass::DoubleRegistration{&DoubleTypeDesc, nullptr, 0, 0, uint8_t(VectorClass::InstanceMethodCount), 0,
    nullptr, nullptr, VectorClass::InstanceMethods, nullptr};
const ClassRegistration VectorClass::StringRegistration{&StringTypeDesc, nullptr, 0, 0, uint8_t(VectorClass::InstanceMethodCount), 0,
    nullptr, nullptr, VectorClass::InstanceMethods, nullptr};

bool VectorClass::Create(ScriptVM& vm)
{
    const struct {
        const ClassRegistration* Record;
        ScriptVM::Builtin Slot;
        ScriptClassTraits::InstanceMaker Maker;
        size_t TraitsSize;
    } classes[] = {
        {&Registration, ScriptVM::Builtin::Vector, nullptr, 0},
        {&IntRegistration, ScriptVM::Builtin::VectorInt, MakeTypedTraits<int32_t, ScriptVM::Builtin::Int>,
         sizeof(TypedVectorInstanceTraits<int32_t>)},
        {&UIntRegistration, ScriptVM::Builtin::VectorUInt, MakeTypedTraits<uint32_t, ScriptVM::Builtin::UInt>,
         sizeof(TypedVectorInstanceTraits<uint32_t>)},
        {&DoubleRegistration, ScriptVM::Builtin::VectorDouble, MakeTypedTraits<double, ScriptVM::Builtin::Number>,
         sizeof(TypedVectorInstanceTraits<double>)},
        {&StringRegistration, ScriptVM::Builtin::VectorString,
         MakeTypedTraits<ScriptValue, ScriptVM::Builtin::String>, sizeof(TypedVectorInstanceTraits<ScriptValue>)},
    };
    for (const auto& c : classes) {
        ScriptPtr<ScriptClassTraits> traits;
        traits.Pick(ScriptClassTraits::BuildNative(vm, *c.Record, vm.GetObjectTraits(), ScriptClass::MakePlain, nullptr, 0,
                                                   c.Maker, c.TraitsSize));
        if (!traits) return false;
        ScriptNamedTraits* instanceTraits = traits->GetInstanceTraits();
        instanceTraits->SetTypeNumber(ScriptTraits::Type_Vector);
        instanceTraits->SetFlags(instanceTraits->GetFlags() | ScriptTraits::Flag_ArrayLike);
        vm.SetBuiltinClass(c.Slot, traits.Get());
    }
    return true;
}

} // namespace Vantorium::Wqo
