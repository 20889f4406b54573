// XMLNode: the base of the five XML node classes. Every XML value is one node: a script instance
// of the XML instance traits (built-in type 13) with a pooled name string and a counted link to
// the element that holds it. The node operations follow the script-object operations; the base
// answers them for nodes without children (and for the bare node the VM makes through the
// instance traits, whose name is empty). Tree walks never recurse natively: a script can build a
// tree as deep as memory allows, so every walk keeps its own stack or follows Parent in a loop.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/ASString.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/Object.h"

#include <cstdint>

namespace Vantorium {
class StringBuffer;
}

namespace Vantorium::Wqo {

class Multiname;
class ScriptVM;
class XMLElement;
class XMLList;
struct XMLSettings;
namespace instance {
class Namespace;
}

enum class XMLNodeKind : int32_t {
    Base = 0,
    Element = 1,
    Text = 2,
    Comment = 3,
    ProcessingInstruction = 4,
    Attribute = 5,
};

using XMLNamespaceArray = ArrayData<ScriptPtr<instance::Namespace>>;

class XMLNode : public instance::Object {
public:
    // Memory of the class's size from AllocObject; the name and parent (may be null) are counted.
    XMLNode(ScriptTraits* traits, const ASString& name, XMLElement* parent);
    ~XMLNode() override;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    // ---- E4X protocol of nodes without children ----
    // Index 0 is the node itself; another index is undefined (false); other names are not found.
    bool GetProperty(const Multiname& name, ScriptValue& out) override;
    // An index raises TypeError 1087; other names change nothing.
    bool SetProperty(const Multiname& name, const ScriptValue& value) override;
    // A node enumerates as a list of one: "0" at 1, the node itself as its value.
    void GetNextPropertyName(ScriptValue& out, uint32_t index) override;
    uint32_t GetNextPropertyIndex(uint32_t index) override;
    void GetNextPropertyValue(ScriptValue& out, uint32_t index) override;
    // A node or list converts to its string value whatever the hint: its names are E4X reads, so
    // toString and valueOf are not looked up as properties.
    bool ToPrimitive(ScriptValue& result, int hint) override;
    const char* GetTypeName() const override { return "XML"; }

    // ---- node operations ----
    virtual XMLNodeKind GetKind() const { return XMLNodeKind::Base; }
    // An element's declarations; null for other kinds.
    virtual const XMLNamespaceArray* GetNamespaceDeclarations() const { return nullptr; }
    virtual void AddInScopeNamespace(instance::Namespace* ns) {}
    // Inserts after the last child; nodes without children report success without change.
    virtual bool AppendChildValue(const ScriptValue& value) { return true; }
    // Appends with no check and no change to the node's Parent.
    virtual void AddChild(XMLNode* node) {}
    // The string value (toString).
    virtual void AppendStringValue(StringBuffer& out);
    // The XML form (toXMLString) at an indentation, under the namespaces already declared around
    // it and with the extra ones it must declare (either list may be null).
    void AppendXMLString(StringBuffer& out, int32_t indent, const XMLNamespaceArray* inScope,
                         const XMLNamespaceArray* extra);
    virtual bool Equals(XMLNode* other);
    virtual bool HasSimpleContent() const { return true; }
    virtual bool HasChildOrAttributeNamed(const ASString& name) { return false; }
    const ASString& GetName() const { return Name; }
    // An element's or attribute's own namespace; the public namespace for the others.
    virtual instance::Namespace* GetNamespace() const;
    instance::Namespace* GetOwnNamespace() const { return GetNamespace(); }
    virtual void SetNamespaceWithAttributes(instance::Namespace* ns) {}
    // A copy with a reference for the caller (null when memory ran out) under a new parent.
    virtual XMLNode* DeepCopy(XMLElement* parent);
    virtual void CollectChildrenOfKind(XMLList& list, XMLNodeKind kind, const ASString* target) {}
    virtual void CollectChildren(XMLList& list, const Multiname& name) {}
    // The position of this node in its Parent's children (identity); false when it has none.
    bool GetChildIndex(uint32_t& index) const;
    virtual bool InsertChildrenAt(size_t position, const ScriptValue& value) { return false; }
    virtual bool InsertChildAfter(const ScriptValue& child, const ScriptValue& value) { return false; }
    virtual bool InsertChildBefore(const ScriptValue& child, const ScriptValue& value) { return false; }
    // Null removes every child.
    virtual void RemoveChild(XMLNode* node) {}
    virtual void RemoveChildAt(size_t position) {}
    virtual void CollectAttributes(XMLList& list) {}
    // The node's QName into out (null for text and comments); false with an error pending.
    virtual bool MakeQName(ScriptValue& out);
    virtual void Normalize() {}
    // The first declaration of that prefix from this node up through the parents (stopping below
    // stop); at the top "xml" names the XML namespace. Null when none; no new reference.
    instance::Namespace* FindNamespaceByPrefix(const ASString& prefix, const XMLNode* stop) const;
    instance::Namespace* FindNamespaceByURI(const ASString& uri, const XMLNode* stop) const;
    virtual void RemoveNamespace(const ScriptValue& value) {}
    virtual bool Replace(const Multiname& name, const ScriptValue& value) { return true; }
    virtual void SetChildren(const ScriptValue& value) {}
    // Fills a read list; nodes without children answer only index 0 (themselves).
    virtual bool CollectByName(XMLList& list, const Multiname& name);
    // The E4X name test.
    bool MatchesName(const Multiname& name) const;

    XMLElement* GetParent() const;
    void SetParent(XMLElement* parent);
    ScriptVM& GetVM() const { return Traits->GetVM(); }
    XMLSettings& GetSettings() const;
    // The node a value holds (an object of the XML instance traits), else null.
    static XMLNode* FromValue(const ScriptValue& value);
    static XMLNode* FromObject(ScriptObject* object);

    // ---- text services ----
    // The white space XML trims: U+0009-U+000D, U+0020, U+2000-U+200B, U+2028, U+2029, U+205F,
    // U+3000.
    static bool IsXmlWhitespace(uint32_t ch);
    // The byte range left after trimming white space at both ends.
    static void TrimRange(const char* text, size_t size, size_t& begin, size_t& end);
    static bool IsAllWhitespace(const ASString& text);
    static ASString Trimmed(const ASString& text);
    static void EscapeText(StringBuffer& out, const char* text, size_t size);
    static void EscapeAttributeValue(StringBuffer& out, const char* text, size_t size);
    static void AppendIndent(StringBuffer& out, int32_t count);
    // The XML 1.0 (fifth edition) Name production.
    static bool IsValidName(const ASString& name);
    // Decodes one UTF-8 character at text[i], advancing i (malformed bytes give U+FFFD).
    static uint32_t DecodeChar(const char* text, size_t size, size_t& i);
    // An interned string of a byte range (the empty string when memory ran out).
    static ASString MakeString(ASStringManager& strings, const char* bytes, size_t size);
    // A new namespace object of the namespace's URI and prefix (public kind), with a reference.
    static instance::Namespace* CopyNamespace(ScriptVM& vm, const instance::Namespace* ns);
    // Namespace comparisons: URI node; URI and kind; URI and strictly equal prefix.
    static bool SameUri(const instance::Namespace* a, const instance::Namespace* b);
    static bool SameUriAndKind(const instance::Namespace* a, const instance::Namespace* b);
    static bool SameUriAndPrefix(const instance::Namespace* a, const instance::Namespace* b);

    ASString Name;

protected:
    // The leaf forms of the XML text (everything but elements).
    void AppendLeafXMLString(StringBuffer& out, int32_t indent);

    ScriptPtr<XMLNode> Parent;
};

} // namespace Vantorium::Wqo
