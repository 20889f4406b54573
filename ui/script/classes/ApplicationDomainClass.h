// ApplicationDomainClass: the class flash.system.ApplicationDomain, which the VM builds itself. An
// ApplicationDomain object wraps one of the VM's application domains (the tables bytecode
// registers its classes in): it looks classes up by qualified name through that domain and its
// parents, and names its parent and the system domain by new wrappers. Domain objects
// (DomainClass.h) share the wrapper.
#pragma once

#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

class ScriptClassTraits;

namespace instance {

// The part ApplicationDomain and Domain objects share: a strong reference to their domain, the
// domain of the running method when made natively.
class AppDomainWrapper : public Object {
public:
    AppDomainWrapper(ScriptCycleCollector* collector, ScriptTraits* traits);
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // The script constructor: a new domain under the argument's (a wrapper) or, for none,
    // undefined or null, under the running method's; TypeError 1034 for anything else.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    ScriptAppDomain* GetDomain() const { return Domain.Get(); }
    void SetDomain(ScriptAppDomain* domain) { Domain.SetPtr(domain); }

private:
    ScriptPtr<ScriptAppDomain> Domain;
};

class ApplicationDomain : public AppDomainWrapper {
public:
    using AppDomainWrapper::AppDomainWrapper;
};

} // namespace instance

// The wrapper a value holds, or null when it holds none.
instance::AppDomainWrapper* AppDomainWrapperOf(const ScriptValue& value);

class ApplicationDomainClass {
public:
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds ApplicationDomain under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);
};

namespace AppDomainRows {
// A new ApplicationDomain (plain) or Domain object around domain; MemoryError when none can be made.
void MakeWrapper(ScriptVM& vm, bool plain, ScriptAppDomain* domain, ScriptValue& result);
// The rows both classes share: currentDomain (a new wrapper of the system domain each read) and
// parentDomain (null at the root), each wrapper of the receiver's class; and the lookups of
// getDefinition (any public definition: a class, a package function or namespace) and getClass
// (classes only), which give null for names with no such definition and never raise.
void CurrentDomainGet(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                      unsigned argc, const ScriptValue* argv);
void ParentDomainGet(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                     unsigned argc, const ScriptValue* argv);
void GetDefinition(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                   unsigned argc, const ScriptValue* argv);
void GetClass(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
              unsigned argc, const ScriptValue* argv);
} // namespace AppDomainRows

} // namespace Vantorium::Wqo
