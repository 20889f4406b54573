// XMLComment: a comment node; its text is its name. Its string value is its XML form.
#pragma once

#include "ui/script/classes/toplevel/XMLNode.h"

namespace Vantorium::Wqo {

class XMLComment : public XMLNode {
public:
    // A new comment with a reference (null when memory ran out).
    static XMLComment* Make(ScriptTraits* traits, const ASString& text, XMLElement* parent);
    XMLComment(ScriptTraits* traits, const ASString& text, XMLElement* parent) : XMLNode(traits, text, parent) {}

    XMLNodeKind GetKind() const override { return XMLNodeKind::Comment; }
    void AppendStringValue(StringBuffer& out) override { AppendLeafXMLString(out, 0); }
    bool HasSimpleContent() const override { return false; }
    bool MakeQName(ScriptValue& out) override;
    XMLNode* DeepCopy(XMLElement* parent) override { return Make(Traits.Get(), Name, parent); }
};

} // namespace Vantorium::Wqo
