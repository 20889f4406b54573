// flash.utils.Proxy: turns every property operation on its instances (read, write, test, delete,
// call, enumeration) into a call of the method of that name that a subclass declares in the
// flash_proxy namespace. Members a class declares or inherits (Proxy's own ten flash_proxy ones
// included) are reached as on any object when the access names their namespace. Proxy's own
// members are never reached by the routing; when a subclass declares no handler the operation
// raises the error of Proxy's member of that name.
#pragma once

#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

namespace instance {

class Proxy : public Object {
public:
    enum Handler : unsigned {
        OnCallProperty,
        OnDeleteProperty,
        OnGetDescendants,
        OnGetProperty,
        OnHasProperty,
        OnIsAttribute,
        OnNextName,
        OnNextNameIndex,
        OnNextValue,
        OnSetProperty,
        HandlerCount
    };

    Proxy(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}

    // Only the members Proxy and its subclasses declare are found by name, so a call of any other
    // name (toString, Object's methods) reaches the handlers as reads do.
    bool FindObjectProperty(ScriptPropertyRef& out, const Multiname& name, int mode) override;
    bool GetProperty(const Multiname& name, ScriptValue& out) override;
    bool SetProperty(const Multiname& name, const ScriptValue& value) override;
    bool HasProperty(const Multiname& name, bool checkPrototypes) override;
    bool DeleteProperty(const Multiname& name) override;
    bool CallProperty(const Multiname& name, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    uint32_t GetNextPropertyIndex(uint32_t index) override;
    void GetNextPropertyName(ScriptValue& out, uint32_t index) override;
    void GetNextPropertyValue(ScriptValue& out, uint32_t index) override;

    // The error number each handler's absence raises.
    static int32_t MissingHandlerError(Handler handler);

private:
    // Calls the subclass's flash_proxy handler; false (its error raised, or the handler's left
    // pending) when there is none or it threw.
    bool Invoke(Handler handler, unsigned argc, const ScriptValue* argv, ScriptValue& result);
    // Whether the name is a member Proxy or a subclass declares in a namespace the access holds:
    // such accesses are the object's own, as on any object, and reach no handler.
    bool AnsweredByTraits(const Multiname& name);
    // The name argument of an access; false when its conversion raised.
    bool NameArgument(const Multiname& name, ScriptValue& out);

    int32_t MethodIndexes[HandlerCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

} // namespace instance

struct ProxyClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
