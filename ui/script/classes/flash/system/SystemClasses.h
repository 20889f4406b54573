// The registrations of the flash.system classes (ApplicationDomain and Domain, which the VM builds
// itself, have their own headers).
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ScriptVM;

#define ORV_DECLARE_SYSTEM_CLASS(Name)                                                                                 \
    struct Name##Class {                                                                                               \
        static const ClassTypeDesc TypeDesc;                                                                           \
        static const ClassRegistration Registration;                                                                   \
    }

ORV_DECLARE_SYSTEM_CLASS(Capabilities);
ORV_DECLARE_SYSTEM_CLASS(System);
ORV_DECLARE_SYSTEM_CLASS(IME);
ORV_DECLARE_SYSTEM_CLASS(IMEConversionMode);
ORV_DECLARE_SYSTEM_CLASS(LoaderContext);
ORV_DECLARE_SYSTEM_CLASS(Security);
ORV_DECLARE_SYSTEM_CLASS(SecurityDomain);
ORV_DECLARE_SYSTEM_CLASS(SecurityPanel);

#undef ORV_DECLARE_SYSTEM_CLASS

// System.useCodePage as escape and unescape read it: false until flash.system.System has a class
// object in the system domain.
bool SystemUseCodePage(ScriptVM& vm);

} // namespace Vantorium::Wqo
