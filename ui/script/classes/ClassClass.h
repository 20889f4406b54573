// ClassClass: the class Class, of which every class object is an instance. Its class traits stand
// for the any type: they accept every value unchanged. Called as a function it coerces its one
// argument (TypeError 1034 when refused, RangeError 1112 for another count). Every class object
// answers the class-side protocol that Object's class traits carry: isPrototypeOf,
// hasOwnProperty and propertyIsEnumerable in the built-in namespace, the getters "prototype" and
// "length" (1) and toString ("[class Name]").
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ClassClass : public ScriptClass {
public:
    ClassClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds Class under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);
    // Binds the six class-side members to class traits without a parent class.
    static bool AddClassProtocol(ScriptClassTraits& traits);
    // The number of members AddClassProtocol binds.
    static constexpr unsigned ClassProtocolCount = 6;
    // Whether the name reaches, on a class object, the toString every class object answers:
    // scripts see that one as inherited from Class, not as the class's own property.
    static bool IsSharedToString(ScriptObject& classObject, const Multiname& name, const ASString& text);
};

// The class traits of Class: every value passes unchanged.
class ClassClassTraits : public ScriptClassTraits {
public:
    using ScriptClassTraits::ScriptClassTraits;
    bool Coerce(const ScriptValue& value, ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
