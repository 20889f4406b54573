// XMLList: an ordered list of XML nodes (built-in type 14). Members are the nodes themselves, so a
// change through a node shows in every list and tree that holds it. A list made by a name read
// remembers its target (object, name and namespace) so that an assignment through it while it is
// empty can create the missing node under the target.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/ASString.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/Object.h"
#include "ui/script/classes/toplevel/XMLNode.h"

namespace Vantorium::Wqo {

class XMLList : public instance::Object {
public:
    // Memory of sizeof(XMLList) from AllocObject: an empty list without target.
    XMLList(ScriptTraits* traits);
    ~XMLList() override;

    // ---- makers (each with a reference for the caller; null when memory ran out) ----
    static XMLList* MakeEmpty(ScriptTraits* traits);
    static XMLList* MakeWithTarget(ScriptTraits* traits, ScriptObject* object, const ASString& name,
                                   instance::Namespace* ns);
    // The XMLList instance traits of a VM whose registry holds the class (null otherwise).
    static ScriptTraits* GetListTraits(ScriptVM& vm);
    XMLList* MakeLike() const;
    XMLList* ShallowCopy() const;
    // Deep copies of the members under parent; null with an error pending or no memory.
    XMLList* DeepCopy(XMLElement* parent) const;
    bool Append(XMLNode* node) { return Members.PushBack(ScriptPtr<XMLNode>(node)); }
    bool AppendRange(const XMLList& other);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // The constructor: a node becomes the one member; any other value is parsed as markup, item
    // after item.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    // A node or list converts to its string value whatever the hint: its names are E4X reads, so
    // toString and valueOf are not looked up as properties.
    bool ToPrimitive(ScriptValue& result, int hint) override;
    const char* GetTypeName() const override { return "XMLList"; }

    // ---- E4X protocol ----
    bool GetProperty(const Multiname& name, ScriptValue& out) override;
    bool SetProperty(const Multiname& name, const ScriptValue& value) override;
    bool HasProperty(const Multiname& name, bool checkPrototypes) override;
    bool DeleteProperty(const Multiname& name) override;
    void GetNextPropertyName(ScriptValue& out, uint32_t index) override;
    uint32_t GetNextPropertyIndex(uint32_t index) override;
    void GetNextPropertyValue(ScriptValue& out, uint32_t index) override;
    void GetDescendants(XMLList& list, const Multiname& name);
    XMLList* MakeReadList(const Multiname& name);
    bool CollectByName(const Multiname& name, XMLList& result);
    // Appends every matching child of the element members (the plain namespace rule of lists) to
    // out; answers how many matched.
    uint32_t ForEachMatchingChild(const Multiname& name, XMLList& out) const;
    instance::Namespace* FindTargetNamespace(const ASString& uri) const;
    // The one node the list stands for, creating it under the target when the list is empty;
    // node null when there is nothing to resolve. False with an error pending (1089) or when the
    // target cannot hold a node.
    bool ResolveValue(ScriptPtr<XMLNode>& node);

    // ---- string forms ----
    void AppendStringValue(StringBuffer& out);
    void AppendXMLString(StringBuffer& out);
    bool HasSimpleContent() const;

    ScriptVM& GetVM() const { return Traits->GetVM(); }
    uint32_t GetLength() const { return uint32_t(Members.GetSize()); }
    XMLNode* Get(size_t i) const { return Members[i].Get(); }
    bool HasTarget() const { return TargetObject && TargetNamespace; }
    void SetTarget(ScriptObject* object, const ASString& name, instance::Namespace* ns);
    static XMLList* FromValue(const ScriptValue& value);
    static XMLList* FromObject(ScriptObject* object);

    ScriptPtr<ScriptObject> TargetObject;
    ASString TargetName;
    ScriptPtr<instance::Namespace> TargetNamespace;
    ArrayData<ScriptPtr<XMLNode>> Members;

private:
    bool SetIndexed(uint32_t index, const ScriptValue& value);
    void ParseMembers(const ASString& text);
};

} // namespace Vantorium::Wqo
