#include "ui/script/classes/VectorClass.h"

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"

namespace Vantorium::Wqo {

namespace {

constexpr uint32_t VectorFlags = ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final;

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
const ClassRegistration VectorClass::IntRegistration{&IntTypeDesc, nullptr, 0, 0, 0, 0,
                                                     nullptr, nullptr, nullptr, nullptr};
const ClassRegistration VectorClass::UIntRegistration{&UIntTypeDesc, nullptr, 0, 0, 0, 0,
                                                      nullptr, nullptr, nullptr, nullptr};
const ClassRegistration VectorClass::DoubleRegistration{&DoubleTypeDesc, nullptr, 0, 0, 0, 0,
                                                        nullptr, nullptr, nullptr, nullptr};
const ClassRegistration VectorClass::StringRegistration{&StringTypeDesc, nullptr, 0, 0, 0, 0,
                                                        nullptr, nullptr, nullptr, nullptr};

bool VectorClass::Create(ScriptVM& vm)
{
    const struct {
        const ClassRegistration* Record;
        ScriptVM::Builtin Slot;
    } classes[] = {
        {&Registration, ScriptVM::Builtin::Vector},
        {&IntRegistration, ScriptVM::Builtin::VectorInt},
        {&UIntRegistration, ScriptVM::Builtin::VectorUInt},
        {&DoubleRegistration, ScriptVM::Builtin::VectorDouble},
        {&StringRegistration, ScriptVM::Builtin::VectorString},
    };
    for (const auto& c : classes) {
        ScriptPtr<ScriptClassTraits> traits;
        traits.Pick(ScriptClassTraits::BuildNative(vm, *c.Record, vm.GetObjectTraits(), ScriptClass::MakePlain));
        if (!traits) return false;
        ScriptNamedTraits* instanceTraits = traits->GetInstanceTraits();
        instanceTraits->SetTypeNumber(ScriptTraits::Type_Vector);
        instanceTraits->SetFlags(instanceTraits->GetFlags() | ScriptTraits::Flag_ArrayLike);
        vm.SetBuiltinClass(c.Slot, traits.Get());
    }
    return true;
}

} // namespace Vantorium::Wqo
