// HostFunction: a script function object whose calls go to the host: the this value and the
// arguments become host values, the host's handler runs with them and the result it sets (if
// any) becomes the call's result.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/script/HostFunctionHandler.h"
#include "ui/script/classes/Function.h"

namespace Vantorium::Wqo {

class ScriptMovieRoot;

class HostFunction : public instance::Function {
public:
    // A new function object into out (a Function value); null when memory ran out.
    static void Make(ScriptMovieRoot& root, HostFunctionHandler* handler, void* userData, ScriptValue& out);

    void Invoke(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Enter(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool discard) override;

private:
    HostFunction(ScriptCycleCollector* collector, ScriptTraits* traits, ScriptMovieRoot& root,
                 HostFunctionHandler* handler, void* userData);

    ScriptMovieRoot* pRoot;
    Ptr<HostFunctionHandler> pHandler;
    void* pUserData;
};

} // namespace Vantorium::Wqo
