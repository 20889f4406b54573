// XMLAttribute: an attribute node: its local name, its own namespace object and its value (as
// parsed, references already replaced). Its string value is the value; its XML form the escaped
// value alone.
#pragma once

#include "ui/script/classes/toplevel/XMLNode.h"

namespace Vantorium::Wqo {

class XMLAttribute : public XMLNode {
public:
    // A new attribute with a reference (null when memory ran out): a new namespace object of ns's
    // URI and prefix.
    static XMLAttribute* Make(ScriptTraits* traits, const instance::Namespace* ns, const ASString& name,
                              const ASString& value, XMLElement* parent);
    XMLAttribute(ScriptTraits* traits, const ASString& name, const ASString& value, XMLElement* parent)
        : XMLNode(traits, name, parent), Value(value)
    {
    }

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    XMLNodeKind GetKind() const override { return XMLNodeKind::Attribute; }
    void AppendStringValue(StringBuffer& out) override;
    bool Equals(XMLNode* other) override;
    instance::Namespace* GetNamespace() const override { return Namespace.Get(); }
    void SetNamespaceWithAttributes(instance::Namespace* ns) override { Namespace.SetPtr(ns); }
    bool MakeQName(ScriptValue& out) override;
    XMLNode* DeepCopy(XMLElement* parent) override { return Make(Traits.Get(), Namespace.Get(), Name, Value, parent); }

    ScriptPtr<instance::Namespace> Namespace;
    ASString Value;
};

} // namespace Vantorium::Wqo
