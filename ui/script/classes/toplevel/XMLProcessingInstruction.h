// XMLProcessingInstruction: a processing instruction: its target is its name, its data the value.
// Its string value is its XML form.
#pragma once

#include "ui/script/classes/toplevel/XMLNode.h"

namespace Vantorium::Wqo {

class XMLProcessingInstruction : public XMLNode {
public:
    // A new processing instruction with a reference (null when memory ran out).
    static XMLProcessingInstruction* Make(ScriptTraits* traits, const ASString& target, const ASString& data,
                                          XMLElement* parent);
    XMLProcessingInstruction(ScriptTraits* traits, const ASString& target, const ASString& data, XMLElement* parent)
        : XMLNode(traits, target, parent), Value(data)
    {
    }

    XMLNodeKind GetKind() const override { return XMLNodeKind::ProcessingInstruction; }
    void AppendStringValue(StringBuffer& out) override { AppendLeafXMLString(out, 0); }
    bool Equals(XMLNode* other) override;
    bool HasSimpleContent() const override { return false; }
    bool MakeQName(ScriptValue& out) override;
    XMLNode* DeepCopy(XMLElement* parent) override { return Make(Traits.Get(), Name, Value, parent); }

    ASString Value;
};

} // namespace Vantorium::Wqo
