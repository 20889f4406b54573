// instance::VectorObject: what every vector instance shares: an Object whose index names read and
// write its element store (no holes, no prototype lookup for indexes), whose constructor takes a
// length and the fixed flag, and whose for-in yields the indexes only. The typed instance classes
// (TypedVector.h) add the store of their element form.
#pragma once

#include "ui/script/classes/Object.h"
#include "ui/script/classes/__AS3__/vec/VectorStorageBase.h"

namespace Vantorium::Wqo::instance {

class VectorObject : public Object {
public:
    VectorObject(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}

    virtual VectorStorageBase& GetStorage() = 0;

    // The vector behind a method's receiver; a TypeError (1034) when it is none.
    static VectorObject* FromThis(ScriptVM& vm, const ScriptValue& thisValue);
    // The vector a value holds, or null (nothing raised).
    static VectorObject* FromValue(const ScriptValue& value);

    bool GetProperty(const Multiname& name, ScriptValue& out) override;
    bool SetProperty(const Multiname& name, const ScriptValue& value) override;
    bool HasProperty(const Multiname& name, bool checkPrototypes) override;
    bool DeleteProperty(const Multiname& name) override;
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    uint32_t GetNextPropertyIndex(uint32_t index) override;
    void GetNextPropertyName(ScriptValue& out, uint32_t index) override;
    void GetNextPropertyValue(ScriptValue& out, uint32_t index) override;

protected:
    // Whether names that are not indexes may be written (false for object vectors: 1056).
    virtual bool AcceptsDynamicNames() const { return true; }
};

} // namespace Vantorium::Wqo::instance
