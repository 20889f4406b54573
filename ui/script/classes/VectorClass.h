// VectorClass: the vector classes of package __AS3__.vec: the generic Vector and the typed
// vectors of int, uint, Number and String ("Vector$int", "Vector$uint", "Vector$double",
// "Vector$String"). Their instance traits are typed-vector traits of built-in type 11; applying a
// type to the generic class comes with the vector steps. Instances of the typed vectors are
// instance::TypedVector objects.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ScriptClassTraits;

class VectorClass {
public:
    static const ClassTypeDesc TypeDesc;
    static const ClassTypeDesc IntTypeDesc;
    static const ClassTypeDesc UIntTypeDesc;
    static const ClassTypeDesc DoubleTypeDesc;
    static const ClassTypeDesc StringTypeDesc;
    static const ClassRegistration Registration;
    static const ClassRegistration IntRegistration;
    static const ClassRegistration UIntRegistration;
    static const ClassRegistration DoubleRegistration;
    static const ClassRegistration StringRegistration;
    // The instance rows the typed vectors share: the length and fixed accessors, then push, pop,
    // reverse, shift, indexOf and lastIndexOf in the built-in namespace.
    static constexpr unsigned InstanceMethodCount = 10;
    static const MethodThunkEntry InstanceMethods[InstanceMethodCount];
    // Builds the five vector classes under Object (which must exist); false with the VM's pending
    // error.
    static bool Create(ScriptVM& vm);
};

} // namespace Vantorium::Wqo
