// XMLText: a text node; its text is its name.
#pragma once

#include "ui/script/classes/toplevel/XMLNode.h"

namespace Vantorium::Wqo {

class XMLText : public XMLNode {
public:
    // A new text node with a reference (null when memory ran out).
    static XMLText* Make(ScriptTraits* traits, const ASString& text, XMLElement* parent);
    XMLText(ScriptTraits* traits, const ASString& text, XMLElement* parent) : XMLNode(traits, text, parent) {}

    XMLNodeKind GetKind() const override { return XMLNodeKind::Text; }
    bool MakeQName(ScriptValue& out) override;
    XMLNode* DeepCopy(XMLElement* parent) override { return Make(Traits.Get(), Name, parent); }
};

} // namespace Vantorium::Wqo
