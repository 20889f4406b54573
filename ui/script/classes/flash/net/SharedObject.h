// flash.net.SharedObject: a registered class that stores nothing, locally or remotely. getLocal
// and getRemote give null, data stays null and every other member only reports that it is not
// implemented, so no file is ever read or written for a script.
#pragma once

#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"

namespace Vantorium::Wqo {

namespace instance {

class SharedObject : public EventDispatcher {
public:
    SharedObject(ScriptCycleCollector* collector, ScriptTraits* traits) : EventDispatcher(collector, traits) {}
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    ScriptPtr<ScriptObject> DataObject;
};

} // namespace instance

struct SharedObjectClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

struct SharedObjectFlushStatusClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
