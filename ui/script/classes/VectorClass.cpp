#include "ui/script/classes/VectorClass.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/__AS3__/vec/GenericVectorClass.h"
#include "ui/script/classes/__AS3__/vec/TypedVectorClass.h"
#include "ui/script/classes/__AS3__/vec/TypedVectorInstanceTraits.h"
#include "ui/script/classes/__AS3__/vec/VectorClassTraits.h"
#include "ui/script/classes/__AS3__/vec/VectorInstanceTraits.h"

#include <new>
#include <string>
#include <string_view>

namespace Vantorium::Wqo {

namespace {

constexpr uint32_t VectorFlags = ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic | ClassTypeDesc::Flag_Final;

template <typename Element, ScriptVM::Builtin ElementClass>
ScriptInstanceTraits* MakeTypedTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                      ScriptTraits* parent)
{
    return new (memory) TypedVectorInstanceTraits<Element>(vm, registration, parent, ElementClass);
}

ScriptClassTraits* MakeObjectVectorClassTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                               ScriptClassTraits* parent)
{
    return new (memory) VectorClassTraits(vm, registration, parent);
}

ScriptInstanceTraits* MakeObjectVectorTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                             ScriptTraits* parent)
{
    return new (memory) VectorInstanceTraits(vm, registration, parent);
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
const ClassTypeDesc VectorClass::ObjectTypeDesc{VectorFlags, "Vector$object", ScriptVM::VectorNamespaceUri,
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
const ClassRegistration VectorClass::ObjectRegistration{&ObjectTypeDesc, nullptr, 0, 0, uint8_t(VectorClass::InstanceMethodCount), 0,
    nullptr, nullptr, VectorClass::InstanceMethods, nullptr};

bool VectorClass::Create(ScriptVM& vm)
{
    const struct {
        const ClassRegistration* Record;
        ScriptVM::Builtin Slot;
        ScriptClassTraits::ClassMaker MakeClass;
        ScriptClassTraits::InstanceMaker Maker;
        size_t TraitsSize;
    } classes[] = {
        {&Registration, ScriptVM::Builtin::Vector, GenericVectorClass::Make, nullptr, 0},
        {&IntRegistration, ScriptVM::Builtin::VectorInt, TypedVectorClass::Make,
         MakeTypedTraits<int32_t, ScriptVM::Builtin::Int>, sizeof(TypedVectorInstanceTraits<int32_t>)},
        {&UIntRegistration, ScriptVM::Builtin::VectorUInt, TypedVectorClass::Make,
         MakeTypedTraits<uint32_t, ScriptVM::Builtin::UInt>, sizeof(TypedVectorInstanceTraits<uint32_t>)},
        {&DoubleRegistration, ScriptVM::Builtin::VectorDouble, TypedVectorClass::Make,
         MakeTypedTraits<double, ScriptVM::Builtin::Number>, sizeof(TypedVectorInstanceTraits<double>)},
        {&StringRegistration, ScriptVM::Builtin::VectorString, TypedVectorClass::Make,
         MakeTypedTraits<ScriptValue, ScriptVM::Builtin::String>, sizeof(TypedVectorInstanceTraits<ScriptValue>)},
    };
    for (const auto& c : classes) {
        ScriptPtr<ScriptClassTraits> traits;
        traits.Pick(ScriptClassTraits::BuildNative(vm, *c.Record, vm.GetObjectTraits(), c.MakeClass, nullptr, 0,
                                                   c.Maker, c.TraitsSize));
        if (!traits) return false;
        ScriptNamedTraits* instanceTraits = traits->GetInstanceTraits();
        instanceTraits->SetTypeNumber(ScriptTraits::Type_Vector);
        instanceTraits->SetFlags(instanceTraits->GetFlags() | ScriptTraits::Flag_ArrayLike);
        vm.SetBuiltinClass(c.Slot, traits.Get());
    }
    return true;
}

ScriptClassTraits* VectorClass::TypedVectorOf(ScriptVM& vm, ScriptClassTraits* element)
{
    if (!element) return nullptr;
    const struct {
        ScriptVM::Builtin Element, Vector;
    } unboxed[] = {
        {ScriptVM::Builtin::Int, ScriptVM::Builtin::VectorInt},
        {ScriptVM::Builtin::UInt, ScriptVM::Builtin::VectorUInt},
        {ScriptVM::Builtin::Number, ScriptVM::Builtin::VectorDouble},
        {ScriptVM::Builtin::String, ScriptVM::Builtin::VectorString},
    };
    for (const auto& u : unboxed)
        if (element == vm.GetBuiltinClassTraits(u.Element)) return vm.GetBuiltinClassTraits(u.Vector);

    ASStringManager& strings = vm.GetStringManager();
    ASString qualified(strings);
    element->GetQualifiedName(qualified, false);
    StringBuffer text(vm.GetHeap());
    text.AppendString("Vector$", 7);
    text.AppendString(qualified.ToCStr(), intptr_t(qualified.GetSize()));
    ASStringNode* node = strings.CreateStringNode(text.ToCStr(), text.GetSize());
    if (!node) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return nullptr;
    }
    ASString name(strings);
    name.AssignNode(node);
    instance::Namespace* ns = vm.GetVectorNamespace();

    // One class per element class: a bytecode class's vectors live in its own domain, so they go
    // away with it; a native class's in the system domain, which every lookup asks first.
    ScriptNamedTraits* elementInstance = element->GetInstanceTraits();
    ScriptAppDomain* defining = elementInstance ? elementInstance->GetAppDomain() : nullptr;
    ScriptAppDomain* lookup = defining ? defining : vm.GetFrameAppDomain();
    if (!lookup) lookup = vm.GetSystemDomain();
    if (lookup)
        if (ScriptPtr<ScriptClassTraits>* entry = lookup->FindClassTraits(name, ns); entry && entry->Get())
            return entry->Get();

    ScriptPtr<ScriptClassTraits> traits;
    traits.Pick(ScriptClassTraits::BuildNative(vm, ObjectRegistration, vm.GetObjectTraits(), TypedVectorClass::Make,
                                               MakeObjectVectorClassTraits, sizeof(VectorClassTraits),
                                               MakeObjectVectorTraits, sizeof(VectorInstanceTraits)));
    if (!traits) return nullptr;
    static_cast<VectorClassTraits*>(traits.Get())->SetElementType(element);
    static_cast<VectorInstanceTraits*>(traits->GetInstanceTraits())->SetElementType(element, name);
    ScriptAppDomain* home = defining ? defining : vm.GetSystemDomain();
    if (!home || !home->AddClassTraits(name, ns, traits.Get())) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return nullptr;
    }
    return traits.Get();
}

bool VectorClass::ScriptName(const ScriptTraits* traits, ASString& out, bool qualified)
{
    if (traits && traits->IsClassTraits()) traits = static_cast<const ScriptClassTraits*>(traits)->GetInstanceTraits();
    if (!traits || traits->GetTypeNumber() != ScriptTraits::Type_Vector) return false;
    ASString own(out);
    traits->GetName(own);
    const std::string_view name(own.ToCStr(), own.GetSize());
    constexpr std::string_view Prefix = "Vector$";
    if (name.substr(0, Prefix.size()) != Prefix) return false;
    const std::string_view rest = name.substr(Prefix.size());
    std::string element;
    if (rest == "double") element = "Number";
    else if (rest == "object") element = "*";
    else if (rest == "int" || rest == "uint" || rest == "String") element = std::string(rest);
    else if (const auto* object = dynamic_cast<const VectorInstanceTraits*>(traits); object && object->GetElementType()) {
        ASString inner(out);
        if (!ScriptName(object->GetElementType(), inner, true)) object->GetElementType()->GetQualifiedName(inner, false);
        element.assign(inner.ToCStr(), inner.GetSize());
    } else {
        element = std::string(rest);
    }
    const std::string text = std::string(qualified ? "__AS3__.vec::" : "") + "Vector.<" + element + ">";
    out = text.c_str();
    return true;
}

} // namespace Vantorium::Wqo
