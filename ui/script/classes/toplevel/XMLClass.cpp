#include "ui/script/classes/toplevel/XMLClass.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/QName.h"
#include "ui/script/classes/toplevel/XMLAttribute.h"
#include "ui/script/classes/toplevel/XMLElement.h"
#include "ui/script/classes/toplevel/XMLInstanceTraits.h"
#include "ui/script/classes/toplevel/XMLList.h"
#include "ui/script/classes/toplevel/XMLParserContext.h"
#include "ui/script/classes/toplevel/XMLText.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace Vantorium::Wqo {

namespace XMLMembers {

constexpr int32_t NotANode = 1004;
constexpr int32_t BadName = 1117;
constexpr int32_t MissingName = 1508;

using Row = MethodThunkEntry;

XMLNode* ThisNode(ScriptVM& vm, const ScriptValue& thisValue)
{
    XMLNode* node = XMLNode::FromValue(thisValue);
    if (!node) vm.ThrowTypeError(ScriptError(NotANode, vm));
    return node;
}

ScriptTraits* ListTraits(ScriptVM& vm)
{
    return XMLList::GetListTraits(vm);
}

void ReturnList(ScriptValue& result, XMLList* list)
{
    if (list) result.PickObject(list);
    else result.SetNull();
}

void ReturnText(ScriptVM& vm, ScriptValue& result, StringBuffer& buffer)
{
    result.AssignString(XMLNode::MakeString(vm.GetStringManager(), buffer.ToCStr(), buffer.GetSize()));
}

// A Namespace made from a value as 'new Namespace(value)' makes it (null with an error pending).
instance::Namespace* MakeNamespaceOf(ScriptVM& vm, const ScriptValue& value)
{
    instance::Namespace* ns = XMLNode::CopyNamespace(vm, vm.GetPublicNamespace());
    if (!ns) return nullptr;
    ns->SetPrefix(ScriptValue());
    ns->Construct(1, &value);
    if (vm.IsExceptionPending()) {
        ns->Release();
        return nullptr;
    }
    return ns;
}

// A node's own read list for a name: elements make one with a target, other kinds an empty one.
XMLList* ReadListOf(ScriptVM& vm, XMLNode* node, const Multiname& m)
{
    if (node->GetKind() == XMLNodeKind::Element) return static_cast<XMLElement*>(node)->MakeReadList(m);
    return XMLList::MakeEmpty(ListTraits(vm));
}

void GetPrototype(const Row&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*)
{
    ReturnList(result, XMLList::MakeEmpty(ListTraits(vm)));
}

void SetPrototype(const Row&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*) {}

void ToText(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    StringBuffer buffer;
    node->AppendStringValue(buffer);
    ReturnText(vm, result, buffer);
}

void ToXMLText(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
               const ScriptValue*)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    StringBuffer buffer;
    node->AppendXMLString(buffer, 0, nullptr, nullptr);
    ReturnText(vm, result, buffer);
}

void HasOwnProperty(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                    const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    ASString name(vm.GetStringManager());
    if (argc && !argv[0].ToString(name)) return;
    result.SetBool(node->HasChildOrAttributeNamed(name));
}

bool IsIndexZero(const ScriptValue& v)
{
    switch (v.GetKind()) {
    case ScriptValue::Kind_Int: return v.GetInt32() == 0;
    case ScriptValue::Kind_UInt: return v.GetUInt32() == 0;
    case ScriptValue::Kind_Number: return v.GetNumber() == 0;
    case ScriptValue::Kind_String: return v.GetStringNode()->Size == 1 && v.GetStringNode()->pData[0] == '0';
    default: return false;
    }
}

void PropertyIsEnumerable(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                          const ScriptValue* argv)
{
    if (!ThisNode(vm, thisValue)) return;
    result.SetBool(argc > 0 && IsIndexZero(argv[0]));
}

void AddNamespace(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                  const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    if (!argv[0].IsUndefined() && !argv[0].IsNull()) {
        ScriptPtr<instance::Namespace> ns;
        ns.Pick(MakeNamespaceOf(vm, argv[0]));
        if (!ns) return;
        node->AddInScopeNamespace(ns.Get());
    }
    result.AssignObject(node);
}

void AppendChild(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                 const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    if (node->AppendChildValue(argv[0])) result.AssignObject(node);
    else if (!vm.IsExceptionPending()) result.SetNull();
}

void PrependChild(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                  const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    if (node->InsertChildrenAt(0, argv[0])) result.AssignObject(node);
    else if (!vm.IsExceptionPending()) result.SetNull();
}

// attribute and child: a name read of the node, with or without the attribute mark.
template <bool Attribute>
void ChildOrAttribute(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                      const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    if (argv[0].IsUndefined() || argv[0].IsNull()) return vm.ThrowTypeError(ScriptError(MissingName, vm));
    Multiname base(vm, argv[0]);
    if (vm.IsExceptionPending()) return;
    const uint32_t flags = base.GetFlags() | (Attribute ? uint32_t(Multiname::Flag_Attribute) : 0u);
    ScriptCollectable* ns = (base.GetFlags() & Multiname::FormMask) == Multiname::Form_NamespaceSet
                                ? static_cast<ScriptCollectable*>(base.GetNamespaceSet())
                                : static_cast<ScriptCollectable*>(base.GetNamespace());
    Multiname m(flags, ns, base.GetName());
    ScriptPtr<XMLList> list;
    list.Pick(ReadListOf(vm, node, m));
    if (!list) return;
    node->CollectByName(*list.Get(), m);
    result.AssignObject(list.Get());
}

void Attributes(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                const ScriptValue*)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    ScriptPtr<XMLList> list;
    list.Pick(XMLList::MakeEmpty(ListTraits(vm)));
    if (list) node->CollectAttributes(*list.Get());
    result.AssignObject(list.Get());
}

template <XMLNodeKind Kind>
void ChildrenOfKind(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                    const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    ScriptPtr<XMLList> list;
    if (Kind == XMLNodeKind::Comment) {
        ASString none(vm.GetStringManager().GetNullStringNode());
        list.Pick(XMLList::MakeWithTarget(ListTraits(vm), node, none, vm.GetPublicNamespace()));
    } else {
        list.Pick(XMLList::MakeEmpty(ListTraits(vm)));
    }
    if (!list) return;
    ASString target(vm.GetStringManager());
    if (Kind == XMLNodeKind::ProcessingInstruction && argc && !argv[0].ToString(target)) return;
    node->CollectChildrenOfKind(*list.Get(), Kind, Kind == XMLNodeKind::ProcessingInstruction ? &target : nullptr);
    result.AssignObject(list.Get());
}

void ChildIndex(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                const ScriptValue*)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    uint32_t index = 0;
    result.SetInt32(node->GetChildIndex(index) ? int32_t(index) : -1);
}

void Contains(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
              const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    XMLNode* other = XMLNode::FromValue(argv[0]);
    result.SetBool(other && node->Equals(other));
}

void Copy(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    XMLNode* copy = node->DeepCopy(nullptr);
    if (copy) result.PickObject(copy);
    else result.SetNull();
}

// descendants and elements: the name (default "*") in the public namespace.
template <bool Descendants>
void NamedBelow(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    ScriptValue name(argc ? argv[0] : ScriptValue(XMLNode::MakeString(vm.GetStringManager(), "*", 1)));
    Multiname m(vm.GetPublicNamespace(), name);
    ScriptPtr<XMLList> list;
    list.Pick(XMLList::MakeEmpty(ListTraits(vm)));
    if (!list) return;
    if (Descendants) {
        if (node->GetKind() == XMLNodeKind::Element) static_cast<XMLElement*>(node)->GetDescendants(*list.Get(), m);
    } else {
        node->CollectChildren(*list.Get(), m);
    }
    result.AssignObject(list.Get());
}

template <bool Simple>
void SimpleContent(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                   const ScriptValue*)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (node) result.SetBool(node->HasSimpleContent() == Simple);
}

void InScopeNamespaces(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                       const ScriptValue*)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    ScriptPtr<ScriptObject> array;
    array.Pick(vm.MakeArray());
    if (!array) return;
    auto* out = static_cast<instance::Array*>(array.Get());
    std::vector<instance::Namespace*> taken;
    for (const XMLNode* at = node; at; at = at->GetParent()) {
        const XMLNamespaceArray* decls = at->GetNamespaceDeclarations();
        for (size_t i = 0; decls && i < decls->GetSize(); ++i) {
            instance::Namespace* ns = (*decls)[i].Get();
            bool seen = false;
            for (instance::Namespace* t : taken) seen = seen || ScriptValue::StrictEqual(t->GetPrefix(), ns->GetPrefix());
            if (seen) continue;
            taken.push_back(ns);
            out->Append(ScriptValue(ns));
        }
    }
    if (taken.empty()) out->Append(ScriptValue(vm.GetPublicNamespace()));
    result.AssignObject(array.Get());
}

void NamespaceDeclarations(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                           const ScriptValue*)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    ScriptPtr<ScriptObject> array;
    array.Pick(vm.MakeArray());
    if (!array) return;
    auto* out = static_cast<instance::Array*>(array.Get());
    result.AssignObject(array.Get());
    const XMLNamespaceArray* own = node->GetNamespaceDeclarations();
    if (!own) return;
    auto open = [](const instance::Namespace* ns) {
        return ns->GetPrefix().IsUndefined() || ns->GetPrefix().IsNull();
    };
    std::vector<instance::Namespace*> gathered;
    for (const XMLNode* at = node->GetParent(); at; at = at->GetParent()) {
        const XMLNamespaceArray* decls = at->GetNamespaceDeclarations();
        for (size_t i = 0; decls && i < decls->GetSize(); ++i) {
            instance::Namespace* ns = (*decls)[i].Get();
            if (open(ns)) continue;
            bool skip = false;
            for (instance::Namespace* g : gathered)
                skip = skip || ScriptValue::StrictEqual(g->GetPrefix(), ns->GetPrefix()) || XMLNode::SameUriAndKind(g, ns);
            if (!skip) gathered.push_back(ns);
        }
    }
    std::vector<instance::Namespace*> put;
    for (size_t i = 0; i < own->GetSize(); ++i) {
        instance::Namespace* ns = (*own)[i].Get();
        if (open(ns)) continue;
        bool skip = false;
        for (instance::Namespace* g : gathered) skip = skip || XMLNode::SameUriAndPrefix(g, ns);
        for (instance::Namespace* p : put) skip = skip || XMLNode::SameUriAndKind(p, ns);
        if (skip) continue;
        put.push_back(ns);
        out->Append(ScriptValue(ns));
    }
}

template <bool After>
void InsertChild(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                 const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    const bool done = After ? node->InsertChildAfter(argv[0], argv[1]) : node->InsertChildBefore(argv[0], argv[1]);
    if (done) result.AssignObject(node);
    else result.SetUndefined();
}

void Length(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    if (ThisNode(vm, thisValue)) result.SetInt32(1);
}

void LocalName(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
               const ScriptValue*)
{
    if (XMLNode* node = ThisNode(vm, thisValue)) result.AssignString(node->Name);
}

void Name(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    if (XMLNode* node = ThisNode(vm, thisValue)) node->MakeQName(result);
}

void NamespaceOf(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                 const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    if (argc == 0) return (void)(result = ScriptValue(node->GetNamespace()));
    ASString prefix(vm.GetStringManager());
    if (!argv[0].ToString(prefix)) return;
    if (instance::Namespace* ns = node->FindNamespaceByPrefix(prefix, nullptr)) result = ScriptValue(ns);
    else result.SetUndefined();
}

// A bare node (made through the instance traits alone) has no kind text of its own; it reads as
// the empty text node it behaves like.
const char* KindText(XMLNodeKind kind)
{
    switch (kind) {
    case XMLNodeKind::Element: return "element";
    case XMLNodeKind::Comment: return "comment";
    case XMLNodeKind::ProcessingInstruction: return "processing-instruction";
    case XMLNodeKind::Attribute: return "attribute";
    default: return "text";
    }
}

void NodeKind(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    ASString text(vm.GetStringManager());
    text = KindText(node->GetKind());
    result.AssignString(text);
}

void Normalize(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
               const ScriptValue*)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    node->Normalize();
    result.AssignObject(node);
}

void Parent(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    if (XMLElement* parent = node->GetParent()) result.AssignObject(parent);
    else result.SetUndefined();
}

void RemoveNamespace(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                     const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    node->RemoveNamespace(argv[0]);
    if (!vm.IsExceptionPending()) result.AssignObject(node);
}

void Replace(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
             const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    Multiname m(vm, argv[0]);
    if (vm.IsExceptionPending()) return;
    if (node->Replace(m, argv[1])) result.AssignObject(node);
    else if (!vm.IsExceptionPending()) result.SetNull();
}

void SetChildren(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                 const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    node->SetChildren(argv[0]);
    if (!vm.IsExceptionPending()) result.AssignObject(node);
}

bool NamesNothing(XMLNode* node)
{
    return node->GetKind() == XMLNodeKind::Text || node->GetKind() == XMLNodeKind::Comment;
}

void SetLocalName(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&, unsigned,
                  const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node || NamesNothing(node)) return;
    ASString name(node->Name);
    if (argv[0].IsQNameObject())
        name = static_cast<instance::QName*>(static_cast<ScriptObject*>(argv[0].GetObject()))->LocalName;
    else if (!argv[0].IsUndefined() && !argv[0].ToString(name))
        return;
    if (!XMLNode::IsValidName(name)) return vm.ThrowTypeError(ScriptError(BadName, vm));
    node->Name = name;
}

void SetName(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&, unsigned, const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node || NamesNothing(node)) return;
    ASString name(vm.GetStringManager());
    ScriptPtr<instance::Namespace> qns;
    bool valid = true;
    if (argv[0].IsQNameObject()) {
        auto* q = static_cast<instance::QName*>(static_cast<ScriptObject*>(argv[0].GetObject()));
        name = q->LocalName;
        qns.SetPtr(q->Ns.Get());
    } else if (!argv[0].IsUndefined() && !argv[0].ToString(name)) {
        vm.ClearExceptionPending();
        valid = false;
    }
    if (!valid || !XMLNode::IsValidName(name)) return vm.ThrowTypeError(ScriptError(BadName, vm));
    if (qns) node->SetNamespaceWithAttributes(qns.Get());
    node->Name = name;
    instance::Namespace* ns = qns ? qns.Get() : vm.GetPublicNamespace();
    if (qns) {
        if (node->GetKind() == XMLNodeKind::Attribute) {
            if (XMLElement* parent = node->GetParent()) parent->AddInScopeNamespace(ns);
        } else {
            node->AddInScopeNamespace(ns);
        }
    }
    node->SetNamespaceWithAttributes(ns);
}

void SetNamespace(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&, unsigned,
                  const ScriptValue* argv)
{
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    const XMLNodeKind kind = node->GetKind();
    if (kind != XMLNodeKind::Element && kind != XMLNodeKind::Attribute) return;
    ScriptPtr<instance::Namespace> ns;
    ns.Pick(MakeNamespaceOf(vm, argv[0]));
    if (!ns) return;
    if (kind == XMLNodeKind::Attribute) {
        XMLElement* parent = node->GetParent();
        if (!parent) return;
        parent->AddInScopeNamespace(ns.Get());
        node->SetNamespaceWithAttributes(ns.Get());
        return;
    }
    node->AddInScopeNamespace(ns.Get());
    node->SetNamespaceWithAttributes(ns.Get());
}

void ValueOf(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned, const ScriptValue*)
{
    if (XMLNode* node = ThisNode(vm, thisValue)) result.AssignObject(node);
}

// ---- class methods ----

void Settings(const Row&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*)
{
    XMLClass* xmlClass = XMLClass::Get(vm);
    if (!xmlClass) return;
    ScriptObject* object = XMLSettings::ToObject(vm, xmlClass->Settings);
    if (object) result.PickObject(object);
}

void SetSettings(const Row&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned argc, const ScriptValue* argv)
{
    if (XMLClass* xmlClass = XMLClass::Get(vm)) xmlClass->Settings.Apply(vm, argc, argv);
}

void DefaultSettings(const Row&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*)
{
    ScriptObject* object = XMLSettings::ToObject(vm, XMLSettings());
    if (object) result.PickObject(object);
}

// ---- prototype functions ----

bool IsXMLPrototype(ScriptVM& vm, const ScriptValue& thisValue)
{
    XMLClass* xmlClass = XMLClass::Get(vm);
    return xmlClass && thisValue.IsObjectKind() && thisValue.GetObject() &&
           thisValue.GetObject() == xmlClass->GetPrototype();
}

void CallObjectRow(const char* name, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                   const ScriptValue* argv)
{
    const ClassRegistration& object = ObjectClass::Registration;
    for (unsigned i = 0; i < object.InstanceMethodCount; ++i)
        if (std::strcmp(object.InstanceMethods[i].Name, name) == 0)
            return object.InstanceMethods[i].Thunk(object.InstanceMethods[i], vm, thisValue, result, argc, argv);
}

void ProtoToText(const Row& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                 const ScriptValue* argv)
{
    if (IsXMLPrototype(vm, thisValue)) return (void)result.AssignString(ASString(vm.GetStringManager()));
    ToText(row, vm, thisValue, result, argc, argv);
}

void ProtoHasOwnProperty(const Row&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                         const ScriptValue* argv)
{
    if (IsXMLPrototype(vm, thisValue)) return CallObjectRow("hasOwnProperty", vm, thisValue, result, argc, argv);
    XMLNode* node = ThisNode(vm, thisValue);
    if (!node) return;
    if (argc == 0 || argv[0].GetKind() != ScriptValue::Kind_String)
        return vm.ThrowArgumentError(ScriptError(MissingName, vm));
    result.SetBool(node->HasChildOrAttributeNamed(ASString(argv[0].GetStringNode())));
}

void ProtoPropertyIsEnumerable(const Row& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                               unsigned argc, const ScriptValue* argv)
{
    if (IsXMLPrototype(vm, thisValue)) return CallObjectRow("propertyIsEnumerable", vm, thisValue, result, argc, argv);
    PropertyIsEnumerable(row, vm, thisValue, result, argc, argv);
}

constexpr const char* B = ScriptVM::BuiltinNamespaceUri;
constexpr uint64_t Args(uint32_t min, uint32_t max) { return Row::Pack(0, Row::Member_Method, min, max); }
constexpr uint32_t Any = Row::AnyArgumentCount;

constexpr Row InstanceMethods[] = {
    {GetPrototype, nullptr, "prototype", nullptr, Row::Pack(0, Row::Member_Getter, 0, 0)},
    {SetPrototype, nullptr, "prototype", nullptr, Row::Pack(0, Row::Member_Setter, 1, 1)},
    {ToText, nullptr, "toString", B, Args(0, 0)},
    {HasOwnProperty, nullptr, "hasOwnProperty", B, Args(1, 1)},
    {PropertyIsEnumerable, nullptr, "propertyIsEnumerable", B, Args(0, Any)},
    {AddNamespace, nullptr, "addNamespace", B, Args(1, 1)},
    {AppendChild, nullptr, "appendChild", B, Args(1, 1)},
    {ChildOrAttribute<true>, nullptr, "attribute", B, Args(1, 1)},
    {Attributes, nullptr, "attributes", B, Args(0, 0)},
    {ChildOrAttribute<false>, nullptr, "child", B, Args(1, 1)},
    {ChildIndex, nullptr, "childIndex", B, Args(0, 0)},
    {ChildrenOfKind<XMLNodeKind::Base>, nullptr, "children", B, Args(0, 0)},
    {ChildrenOfKind<XMLNodeKind::Comment>, nullptr, "comments", B, Args(0, 0)},
    {Contains, nullptr, "contains", B, Args(1, 1)},
    {Copy, nullptr, "copy", B, Args(0, 0)},
    {NamedBelow<true>, nullptr, "descendants", B, Args(0, Any)},
    {NamedBelow<false>, nullptr, "elements", B, Args(0, Any)},
    {SimpleContent<false>, nullptr, "hasComplexContent", B, Args(0, 0)},
    {SimpleContent<true>, nullptr, "hasSimpleContent", B, Args(0, 0)},
    {InScopeNamespaces, nullptr, "inScopeNamespaces", B, Args(0, 0)},
    {InsertChild<true>, nullptr, "insertChildAfter", B, Args(2, 2)},
    {InsertChild<false>, nullptr, "insertChildBefore", B, Args(2, 2)},
    {Length, nullptr, "length", B, Args(0, 0)},
    {LocalName, nullptr, "localName", B, Args(0, 0)},
    {Name, nullptr, "name", B, Args(0, 0)},
    {NamespaceOf, nullptr, "namespace", B, Args(0, Any)},
    {NamespaceDeclarations, nullptr, "namespaceDeclarations", B, Args(0, 0)},
    {NodeKind, nullptr, "nodeKind", B, Args(0, 0)},
    {Normalize, nullptr, "normalize", B, Args(0, 0)},
    {Parent, nullptr, "parent", B, Args(0, 0)},
    {ChildrenOfKind<XMLNodeKind::ProcessingInstruction>, nullptr, "processingInstructions", B, Args(0, Any)},
    {PrependChild, nullptr, "prependChild", B, Args(1, 1)},
    {RemoveNamespace, nullptr, "removeNamespace", B, Args(1, 1)},
    {Replace, nullptr, "replace", B, Args(2, 2)},
    {SetChildren, nullptr, "setChildren", B, Args(1, 1)},
    {SetLocalName, nullptr, "setLocalName", B, Args(1, 1)},
    {SetName, nullptr, "setName", B, Args(1, 1)},
    {SetNamespace, nullptr, "setNamespace", B, Args(1, 1)},
    {ChildrenOfKind<XMLNodeKind::Text>, nullptr, "text", B, Args(0, 0)},
    {ToXMLText, nullptr, "toXMLString", B, Args(0, 0)},
    {ValueOf, nullptr, "valueOf", B, Args(0, 0)},
};
static_assert(std::size(InstanceMethods) == 41);

constexpr Row ClassMethods[] = {
    {Settings, nullptr, "settings", B, Args(0, 0)},       {SetSettings, nullptr, "setSettings", B, Args(0, 1)},
    {DefaultSettings, nullptr, "defaultSettings", B, Args(0, 0)}, {Settings, nullptr, "settings", nullptr, Args(0, 0)},
    {SetSettings, nullptr, "setSettings", nullptr, Args(0, 1)}, {DefaultSettings, nullptr, "defaultSettings", nullptr, Args(0, 0)},
};

constexpr Row PrototypeRows[] = {
    {ProtoToText, nullptr, "toString", nullptr, Args(0, 0)},
    {ProtoHasOwnProperty, nullptr, "hasOwnProperty", nullptr, Args(0, Any)},
    {ProtoPropertyIsEnumerable, nullptr, "propertyIsEnumerable", nullptr, Args(0, Any)},
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ORV_XML_SETTING(name, field, type)                                                                           \
    {name, nullptr,                                                                                                \
     SlotMemberEntry::Pack(uint32_t(offsetof(XMLClass, Settings) + offsetof(XMLSettings, field)), 0,               \
                           SlotMemberEntry::type, false)}
const SlotMemberEntry ClassMembers[] = {
    ORV_XML_SETTING("ignoreComments", IgnoreComments, Type_Boolean),
    ORV_XML_SETTING("ignoreProcessingInstructions", IgnoreProcessingInstructions, Type_Boolean),
    ORV_XML_SETTING("ignoreWhitespace", IgnoreWhitespace, Type_Boolean),
    ORV_XML_SETTING("prettyPrinting", PrettyPrinting, Type_Boolean),
    ORV_XML_SETTING("prettyIndent", PrettyIndent, Type_Int),
};
#undef ORV_XML_SETTING
#pragma GCC diagnostic pop

ScriptClass* MakeXMLClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(XMLClass));
    return block ? new (block) XMLClass(collector, traits) : nullptr;
}

ScriptInstanceTraits* MakeXMLInstanceTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                            ScriptTraits* parent)
{
    return new (memory) XMLInstanceTraits(vm, registration, parent);
}

void XMLFactory(ScriptVM& vm, ScriptTraits*& out)
{
    ScriptNamedTraits* object = vm.GetObjectTraits();
    ScriptClassTraits* traits = object ? ScriptClassTraits::BuildNative(vm, XMLClass::Registration, object,
                                                                        MakeXMLClass, nullptr, 0, MakeXMLInstanceTraits,
                                                                        sizeof(XMLInstanceTraits))
                                       : nullptr;
    if (traits) traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_XML);
    out = traits;
}

} // namespace XMLMembers

const ClassTypeDesc XMLClass::TypeDesc{
    ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic | ClassTypeDesc::Flag_Final, "XML", "",
    &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration XMLClass::Registration{&TypeDesc,
                                               XMLMembers::XMLFactory,
                                               uint8_t(std::size(XMLMembers::ClassMethods)),
                                               uint8_t(std::size(XMLMembers::ClassMembers)),
                                               uint8_t(std::size(XMLMembers::InstanceMethods)),
                                               0,
                                               XMLMembers::ClassMethods,
                                               XMLMembers::ClassMembers,
                                               XMLMembers::InstanceMethods,
                                               nullptr};

XMLClass* XMLClass::Get(ScriptVM& vm)
{
    ScriptClassTraits* traits = vm.FindClassTraits(TypeDesc, nullptr);
    if (!traits || !traits->GetInstanceTraits()) return nullptr;
    return static_cast<XMLClass*>(traits->GetInstanceTraits()->GetClass());
}

const MethodThunkEntry* XMLClass::FindInstanceRow(const char* name)
{
    for (const MethodThunkEntry& row : XMLMembers::InstanceMethods)
        if (std::strcmp(row.Name, name) == 0) return &row;
    return nullptr;
}

XMLNode* XMLClass::MakeText(const ASString& text)
{
    return XMLText::Make(GetInstanceTraits(), text, nullptr);
}

XMLNode* XMLClass::MakeNode(const ScriptValue& value)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ASString empty(vm.GetStringManager());
    switch (value.GetKind()) {
    case ScriptValue::Kind_Undefined: return MakeText(empty);
    case ScriptValue::Kind_Boolean:
    case ScriptValue::Kind_Int:
    case ScriptValue::Kind_UInt:
    case ScriptValue::Kind_Number: {
        ASString text(vm.GetStringManager());
        if (!value.ToString(text)) return nullptr;
        return MakeText(text);
    }
    case ScriptValue::Kind_Class: vm.ThrowTypeError(ScriptError(XMLMembers::NotANode, vm)); return nullptr;
    case ScriptValue::Kind_String: {
        ASString text(value.GetStringNode());
        size_t begin = 0, end = 0;
        XMLNode::TrimRange(text.ToCStr(), text.GetSize(), begin, end);
        if (begin < end && text.ToCStr()[begin] == '<') {
            XMLParserContext context(vm, GetInstanceTraits());
            size_t position = 0;
            if (context.Parse(text, position, false) && context.GetCurrentNode()) {
                XMLNode* node = context.GetCurrentNode();
                node->AddRef();
                return node;
            }
            return MakeText(empty);
        }
        if (Settings.IgnoreWhitespace) text = XMLNode::Trimmed(text);
        return MakeText(text);
    }
    default: break;
    }
    if (value.IsNull()) return MakeText(empty);
    if (XMLNode* node = XMLNode::FromValue(value)) return node->DeepCopy(nullptr);
    if (XMLList* list = XMLList::FromValue(value)) {
        if (list->GetLength() != 1) {
            vm.ThrowTypeError(ScriptError(XMLMembers::NotANode, vm));
            return nullptr;
        }
        XMLNode* member = list->Get(0);
        member->AddRef();
        return member;
    }
    return MakeText(empty);
}

void XMLClass::Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    if (argc && XMLNode::FromValue(argv[0])) return result.Assign(argv[0]);
    Construct(result, argc, argv, false);
}

void XMLClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool)
{
    XMLNode* node = MakeNode(argc ? argv[0] : ScriptValue());
    if (node) result.PickObject(node);
    else result.SetNull();
}

void XMLClass::AddPrototypeMembers(ScriptObject& prototype)
{
    CopyMethodsToPrototype(prototype);
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, XMLMembers::PrototypeRows,
                         unsigned(std::size(XMLMembers::PrototypeRows)));
}

} // namespace Vantorium::Wqo
