// DomainClass: the class flash.system.Domain, which the VM builds itself; its members come with the system package.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ScriptClassTraits;

class DomainClass {
public:
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds Domain under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);
};

} // namespace Vantorium::Wqo
