// ScriptInstance: an object made from instance traits. Its fixed slots live in its own memory at
// the offsets its traits give: cleared when it is made, released when it dies, and reported to the
// collector with its other children. An instance is not a constructor: new on it raises 1115.
#pragma once

#include "ui/script/ScriptObject.h"

namespace Vantorium::Wqo {

class ScriptInstance : public ScriptObject {
public:
    // Memory of the traits' instance size, from AllocObject.
    ScriptInstance(ScriptCycleCollector* collector, ScriptTraits* traits);
    ~ScriptInstance() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // new applied to an instance: TypeError 1115.
    virtual void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag);
};

} // namespace Vantorium::Wqo
