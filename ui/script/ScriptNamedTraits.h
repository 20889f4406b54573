// ScriptNamedTraits: traits with a package namespace, whose objects they can make: plain instances
// of their instance size from the VM's heap.
#pragma once

#include "ui/script/ScriptTraits.h"

namespace Vantorium::Wqo {

namespace instance {
class Namespace;
}

class ScriptNamedTraits : public ScriptTraits {
public:
    ScriptNamedTraits(ScriptVM& vm, ScriptTraits* parent, bool dynamic, bool final, instance::Namespace* ns);
    ~ScriptNamedTraits() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // "uri.Name" (dotted) or "uri::Name"; the bare name in the empty URI.
    void GetQualifiedName(ASString& out, bool dotted) const override;
    // A new object of these traits into out (kind 12, the creation reference moved in); null when
    // memory ran out.
    virtual void MakeObject(ScriptValue& out);
    // The native part of construction: the object's InitInstance.
    virtual void InitInstance(const ScriptValue& value, unsigned argc, const ScriptValue* argv);
    // Whether the native constructor takes argc arguments (ArgumentError 1063 otherwise).
    virtual bool AcceptsConstructorArgumentCount(unsigned argc) const { return true; }
    virtual bool ImplementsInterface(const ScriptTraits* traits) const { return false; }
    virtual bool ResolveInterfaces() { return true; }

    instance::Namespace* GetNamespace() const { return Namespace.Get(); }

protected:
    ScriptPtr<instance::Namespace> Namespace;
};

} // namespace Vantorium::Wqo
