// instance::Object: the plain native object: Object instances, the prototypes classes make by
// default, and the base of the native instance objects that add no fields of their own.
#pragma once

#include "ui/script/ScriptInstance.h"

namespace Vantorium::Wqo::instance {

class Object : public ScriptInstance {
public:
    Object(ScriptCycleCollector* collector, ScriptTraits* traits) : ScriptInstance(collector, traits) {}
};

} // namespace Vantorium::Wqo::instance
