// ApplicationDomainClass: the class flash.system.ApplicationDomain, which the VM builds itself; its members come with the system package.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ScriptClassTraits;

class ApplicationDomainClass {
public:
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds ApplicationDomain under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);
};

} // namespace Vantorium::Wqo
