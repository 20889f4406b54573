// flash.net.URLRequest: the URL text and optional data object of a load, which the loader reads.
// Nothing is fetched over a network, so methods, headers and caching are names only.
#pragma once

#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

namespace instance {

class URLRequest : public Object {
public:
    URLRequest(ScriptCycleCollector* collector, ScriptTraits* traits);
    // URLRequest(url): converted to a string (null gives "null").
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    ASString Url;
    ScriptPtr<ScriptObject> RequestData;
};

} // namespace instance

struct URLRequestClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
