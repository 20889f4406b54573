// XMLElement: an element node: its own namespace object, the namespace declarations made on it,
// its attributes and its children (counted, in document order). It gives names their E4X meaning:
// reads select children or attributes into a new read list, writes create, replace or remove
// nodes, deletion removes what matches. No operation lets a child array reach back to an element
// it sits under, so walks of the children always end.
#pragma once

#include "ui/script/ScriptPropertyRef.h"
#include "ui/script/classes/toplevel/XMLNode.h"

namespace Vantorium::Wqo {

class XMLElement : public XMLNode {
public:
    // A new element with a reference (null when memory ran out): a new namespace object of ns's URI
    // and prefix, the name, the parent (may be null).
    static XMLElement* Make(ScriptTraits* traits, const instance::Namespace* ns, const ASString& name,
                            XMLElement* parent);
    XMLElement(ScriptTraits* traits, const ASString& name, XMLElement* parent);
    ~XMLElement() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    // ---- E4X ----
    bool GetProperty(const Multiname& name, ScriptValue& out) override;
    bool SetProperty(const Multiname& name, const ScriptValue& value) override;
    bool HasProperty(const Multiname& name, bool checkPrototypes) override;
    bool DeleteProperty(const Multiname& name) override;
    // Appends the matching descendants in pre-order (with an attribute name, the matching
    // attributes of this element and of every element below).
    void GetDescendants(XMLList& list, const Multiname& name);
    // The first matching attribute (attribute names) or child, as the value of a reference held by
    // this element; empty when nothing matches.
    ScriptPropertyRef FindPropertyRef(const Multiname& name);
    // The indexes of the children (attributes) passing the name test, in order; the visitor
    // returns false to stop. Answers the number visited.
    template <typename F> uint32_t ForEachMatchingChild(const Multiname& name, F&& visitor);
    template <typename F> uint32_t ForEachMatchingAttribute(const Multiname& name, F&& visitor);
    // The empty read list a name read returns (null when memory ran out), with a reference.
    XMLList* MakeReadList(const Multiname& name);

    // ---- node operations ----
    XMLNodeKind GetKind() const override { return XMLNodeKind::Element; }
    const XMLNamespaceArray* GetNamespaceDeclarations() const override { return &NamespaceDecls; }
    void AddInScopeNamespace(instance::Namespace* ns) override;
    bool AppendChildValue(const ScriptValue& value) override;
    void AddChild(XMLNode* node) override;
    void AppendStringValue(StringBuffer& out) override;
    bool Equals(XMLNode* other) override;
    bool HasSimpleContent() const override;
    bool HasChildOrAttributeNamed(const ASString& name) override;
    instance::Namespace* GetNamespace() const override { return Namespace.Get(); }
    void SetNamespaceWithAttributes(instance::Namespace* ns) override;
    XMLNode* DeepCopy(XMLElement* parent) override;
    void CollectChildrenOfKind(XMLList& list, XMLNodeKind kind, const ASString* target) override;
    void CollectChildren(XMLList& list, const Multiname& name) override;
    bool InsertChildrenAt(size_t position, const ScriptValue& value) override;
    bool InsertChildAfter(const ScriptValue& child, const ScriptValue& value) override;
    bool InsertChildBefore(const ScriptValue& child, const ScriptValue& value) override;
    void RemoveChild(XMLNode* node) override;
    void RemoveChildAt(size_t position) override;
    void CollectAttributes(XMLList& list) override;
    bool MakeQName(ScriptValue& out) override;
    void Normalize() override;
    void RemoveNamespace(const ScriptValue& value) override;
    bool Replace(const Multiname& name, const ScriptValue& value) override;
    void SetChildren(const ScriptValue& value) override;
    bool CollectByName(XMLList& list, const Multiname& name) override;
    // Stores a value at a child position (appending past the end): a node itself, a list's
    // members, or a text node of the value's string form. False with an error pending.
    bool SetChildAt(size_t position, const ScriptValue& value);

    // Whether placing node under this element would put this element below itself: the node is
    // this element or holds it somewhere among its children (through any parent).
    bool WouldContainItself(const XMLNode* node) const;
    // TypeError 1118 when WouldContainItself; answers whether it was raised.
    bool RefuseSelfInsertion(const XMLNode* node);

    uint32_t GetChildCount() const { return uint32_t(Children.GetSize()); }
    XMLNode* GetChild(size_t i) const { return Children[i].Get(); }
    size_t GetAttributeCount() const { return Attributes.GetSize(); }
    XMLNode* GetAttribute(size_t i) const { return Attributes[i].Get(); }
    void AddAttribute(XMLNode* attribute) { Attributes.PushBack(ScriptPtr<XMLNode>(attribute)); }
    void AddDeclaration(instance::Namespace* ns) { NamespaceDecls.PushBack(ScriptPtr<instance::Namespace>(ns)); }
    void RemoveAttributeAt(size_t i);
    void SetOwnNamespace(instance::Namespace* ns) { Namespace.SetPtr(ns); }

    ScriptPtr<instance::Namespace> Namespace;
    XMLNamespaceArray NamespaceDecls;
    ArrayData<ScriptPtr<XMLNode>> Attributes;
    ArrayData<ScriptPtr<XMLNode>> Children;

private:
    // Places a node at a position as an insertion does: text nodes as copies, others themselves.
    bool InsertNodeAt(size_t position, XMLNode* node);
    // The value made into a node as XML's construction does; with a reference, null on failure.
    XMLNode* ToNode(const ScriptValue& value);
    // The child a value names for insertChildAfter/Before: a node or a list of one.
    static XMLNode* ChildOfValue(const ScriptValue& value);
};

template <typename F> uint32_t XMLElement::ForEachMatchingChild(const Multiname& name, F&& visitor)
{
    uint32_t count = 0;
    for (size_t i = 0; i < Children.GetSize(); ++i) {
        if (!Children[i] || !Children[i]->MatchesName(name)) continue;
        ++count;
        if (!visitor(i)) break;
    }
    return count;
}

template <typename F> uint32_t XMLElement::ForEachMatchingAttribute(const Multiname& name, F&& visitor)
{
    uint32_t count = 0;
    for (size_t i = 0; i < Attributes.GetSize(); ++i) {
        if (!Attributes[i] || !Attributes[i]->MatchesName(name)) continue;
        ++count;
        if (!visitor(i)) break;
    }
    return count;
}

} // namespace Vantorium::Wqo
