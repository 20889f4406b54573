// NamespaceClass: the class Namespace of namespace values. Its class traits take Namespace values (and give null for undefined); its members come with the namespace class's own step.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ScriptClassTraits;

class NamespaceClass {
public:
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds Namespace under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);
};

} // namespace Vantorium::Wqo
