// VectorClass: the vector classes of package __AS3__.vec: the generic Vector and the typed
// vectors of int, uint, Number and String ("Vector$int", "Vector$uint", "Vector$double",
// "Vector$String"), which the VM builds at start-up, and the object vectors Vector.<T> of every
// other class T, each made from the "Vector$object" record on its first type application and
// registered in T's domain. Their instance traits are typed-vector traits of built-in type 11.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ASString;
class ScriptClassTraits;
class ScriptTraits;

class VectorClass {
public:
    static const ClassTypeDesc TypeDesc;
    static const ClassTypeDesc IntTypeDesc;
    static const ClassTypeDesc UIntTypeDesc;
    static const ClassTypeDesc DoubleTypeDesc;
    static const ClassTypeDesc StringTypeDesc;
    static const ClassTypeDesc ObjectTypeDesc;
    static const ClassRegistration Registration;
    static const ClassRegistration IntRegistration;
    static const ClassRegistration UIntRegistration;
    static const ClassRegistration DoubleRegistration;
    static const ClassRegistration StringRegistration;
    static const ClassRegistration ObjectRegistration;
    // The 23 instance rows every typed vector class shares: the length and fixed accessors
    // (public), then the methods in the built-in namespace.
    static constexpr unsigned InstanceMethodCount = 23;
    static const MethodThunkEntry InstanceMethods[InstanceMethodCount];
    // Builds the generic and the four unboxed vector classes under Object (which must exist);
    // false with the VM's pending error.
    static bool Create(ScriptVM& vm);
    // The typed vector class of an element class: the int, uint, Number and String vectors, or
    // Vector.<T>, found in T's domain (the running code's for a native T) or made and registered
    // there (the system domain for a native T). The domain holds the class; null with the VM's
    // pending error when memory ran out.
    static ScriptClassTraits* TypedVectorOf(ScriptVM& vm, ScriptClassTraits* element);
    // The name scripts read for a typed vector class or its instances: "Vector.<T>" with T's
    // qualified name ("*" for the untyped shape), prefixed by "__AS3__.vec::" when qualified.
    // False for any other traits, the generic Vector included.
    static bool ScriptName(const ScriptTraits* traits, ASString& out, bool qualified);
};

} // namespace Vantorium::Wqo
