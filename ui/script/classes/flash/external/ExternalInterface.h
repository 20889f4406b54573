// flash.external.ExternalInterface: the road from a movie's scripts to the host. call hands a
// method name and the arguments, as host values, to the handler the host installed on the movie
// (state type 6) and answers what the handler set as the movie root's return value; addCallback
// registers a script value under a name the host may invoke before any path is resolved.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

struct ExternalInterfaceClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Argument records kept on the stack of a call; more are taken from the VM's heap.
    static constexpr unsigned FixedRecords = 10;
};

} // namespace Vantorium::Wqo
