// DomainClass: the class flash.system.Domain, which the VM builds itself: the twin of
// ApplicationDomain (getClass for getDefinition) that also loads a file of compiled bytecode into
// its domain. The path of a load is resolved as the loader resolves the locations a movie names:
// inside the movie's folder, never an absolute name, a scheme or a ".." step that leaves it.
#pragma once

#include "ui/script/classes/ApplicationDomainClass.h"

namespace Vantorium::Wqo {

namespace instance {

class Domain : public AppDomainWrapper {
public:
    using AppDomainWrapper::AppDomainWrapper;
};

} // namespace instance

class DomainClass {
public:
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Files larger than this are not read by load.
    static constexpr int32_t MaxLoadSize = 64 << 20;
    // Builds Domain under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);
};

} // namespace Vantorium::Wqo
