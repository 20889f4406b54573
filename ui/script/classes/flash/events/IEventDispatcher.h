// IEventDispatcher: the interface of objects that receive events; EventDispatcher implements it.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

struct IEventDispatcherClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
