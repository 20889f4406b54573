// QNameClass: the class QName of qualified names (built-in type 12), whose objects hold a local
// name and a namespace; its members come with its own step.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ScriptClassTraits;

class QNameClass {
public:
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds QName under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);
};

} // namespace Vantorium::Wqo
