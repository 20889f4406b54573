#include "ui/script/classes/toplevel/XMLElement.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/QName.h"
#include "ui/script/classes/toplevel/XMLAttribute.h"
#include "ui/script/classes/toplevel/XMLClass.h"
#include "ui/script/classes/toplevel/XMLList.h"
#include "ui/script/classes/toplevel/XMLText.h"

#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Vantorium::Wqo {

namespace XMLElementDetail {
constexpr int32_t IndexAssignment = 1087;
constexpr int32_t InsertsItself = 1118;
} // namespace XMLElementDetail

XMLElement* XMLElement::Make(ScriptTraits* traits, const instance::Namespace* ns, const ASString& name,
                             XMLElement* parent)
{
    ScriptVM& vm = traits->GetVM();
    void* block = AllocObject(&vm.GetCollector(), sizeof(XMLElement));
    if (!block) return nullptr;
    auto* element = new (block) XMLElement(traits, name, parent);
    element->Namespace.Pick(CopyNamespace(vm, ns ? ns : vm.GetPublicNamespace()));
    return element;
}

XMLElement::XMLElement(ScriptTraits* traits, const ASString& name, XMLElement* parent)
    : XMLNode(traits, name, parent), NamespaceDecls(nullptr, 340), Attributes(nullptr, 340), Children(nullptr, 340)
{
}

XMLElement::~XMLElement() = default;

void XMLElement::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    XMLNode::ForEachChild(collector, visitor);
    auto visit = [&](auto& ptr) {
        if (ptr) visitor(collector, reinterpret_cast<ScriptCollectable**>(ptr.GetWordAddress()));
    };
    visit(Namespace);
    for (size_t i = 0; i < NamespaceDecls.GetSize(); ++i) visit(NamespaceDecls[i]);
    for (size_t i = 0; i < Attributes.GetSize(); ++i) visit(Attributes[i]);
    for (size_t i = 0; i < Children.GetSize(); ++i) visit(Children[i]);
}

// ---- containment ----

bool XMLElement::WouldContainItself(const XMLNode* node) const
{
    if (!node) return false;
    if (node == this) return true;
    if (node->GetKind() != XMLNodeKind::Element) return false;
    // An ancestor holds this element among its children, and a node may sit under several parents,
    // so the children are searched rather than the Parent chain: the cost is the size of what is
    // inserted, not the depth it is inserted at.
    const auto* root = static_cast<const XMLElement*>(node);
    if (root->Children.GetSize() == 0) return false;
    std::vector<const XMLElement*> pending{root};
    std::unordered_set<const XMLElement*> seen;
    while (!pending.empty()) {
        const XMLElement* e = pending.back();
        pending.pop_back();
        for (size_t i = 0; i < e->Children.GetSize(); ++i) {
            const XMLNode* c = e->Children[i].Get();
            if (c == this) return true;
            if (c && c->GetKind() == XMLNodeKind::Element && static_cast<const XMLElement*>(c)->Children.GetSize() &&
                seen.insert(static_cast<const XMLElement*>(c)).second)
                pending.push_back(static_cast<const XMLElement*>(c));
        }
    }
    return false;
}

bool XMLElement::RefuseSelfInsertion(const XMLNode* node)
{
    if (!WouldContainItself(node)) return false;
    GetVM().ThrowTypeError(ScriptError(XMLElementDetail::InsertsItself, GetVM()));
    return true;
}

// ---- E4X ----

XMLList* XMLElement::MakeReadList(const Multiname& m)
{
    ScriptVM& vm = GetVM();
    ScriptTraits* traits = XMLList::GetListTraits(vm);
    if (!traits) return nullptr;
    if (m.GetName().GetKind() != ScriptValue::Kind_String) return XMLList::MakeEmpty(traits);
    const uint32_t form = m.GetFlags() & Multiname::FormMask;
    instance::Namespace* target = nullptr;
    bool lookUp = true;
    if (form == Multiname::Form_NamespaceSet || !m.GetNamespace()) {
        target = vm.GetDefaultXmlNamespace();
        if (!target) target = vm.GetPublicNamespace(), lookUp = false;
    } else {
        target = m.GetNamespace();
    }
    if (lookUp && target->GetPrefix().IsUndefined()) {
        instance::Namespace* found = FindNamespaceByURI(target->GetUri(), nullptr);
        if (found && !found->GetPrefix().IsUndefined()) target = found;
    }
    return XMLList::MakeWithTarget(traits, this, ASString(m.GetName().GetStringNode()), target);
}

bool XMLElement::GetProperty(const Multiname& name, ScriptValue& out)
{
    uint32_t index = 0;
    if (name.GetIndex(index)) return XMLNode::GetProperty(name, out);
    ScriptPtr<XMLList> list;
    list.Pick(MakeReadList(name));
    if (!list) return false;
    const bool found = CollectByName(*list.Get(), name);
    out.AssignObject(list.Get());
    return found;
}

bool XMLElement::HasProperty(const Multiname& name, bool)
{
    uint32_t index = 0;
    if (name.GetIndex(index)) return index == 0;
    auto first = [](size_t) { return false; };
    return name.IsAttribute() ? ForEachMatchingAttribute(name, first) != 0 : ForEachMatchingChild(name, first) != 0;
}

void XMLElement::RemoveAttributeAt(size_t i)
{
    if (i >= Attributes.GetSize()) return;
    ScriptPtr<XMLNode> attribute = Attributes[i];
    if (attribute && attribute->GetParent() == this) attribute->SetParent(nullptr);
    Attributes.RemoveAt(i);
}

bool XMLElement::DeleteProperty(const Multiname& name)
{
    auto& list = name.IsAttribute() ? Attributes : Children;
    for (size_t i = list.GetSize(); i-- > 0;) {
        if (!list[i] || !list[i]->MatchesName(name)) continue;
        if (name.IsAttribute()) RemoveAttributeAt(i);
        else RemoveChildAt(i);
    }
    return true;
}

void XMLElement::GetDescendants(XMLList& list, const Multiname& name)
{
    const bool attributes = name.IsAttribute();
    if (attributes && name.GetName().GetKind() != ScriptValue::Kind_String) return;
    auto addAttributes = [&](XMLElement* e) {
        for (size_t i = 0; i < e->Attributes.GetSize(); ++i)
            if (e->Attributes[i] && e->Attributes[i]->MatchesName(name)) list.Append(e->Attributes[i].Get());
    };
    if (attributes) addAttributes(this);
    std::vector<std::pair<XMLElement*, size_t>> open{{this, 0}};
    while (!open.empty()) {
        auto& [e, next] = open.back();
        if (next >= e->Children.GetSize()) {
            open.pop_back();
            continue;
        }
        XMLNode* c = e->Children[next++].Get();
        if (!c) continue;
        if (!attributes && c->MatchesName(name)) list.Append(c);
        if (c->GetKind() == XMLNodeKind::Element) {
            auto* child = static_cast<XMLElement*>(c);
            if (attributes) addAttributes(child);
            open.emplace_back(child, 0);
        }
    }
}

ScriptPropertyRef XMLElement::FindPropertyRef(const Multiname& name)
{
    if (name.IsAttribute() && name.GetName().GetKind() != ScriptValue::Kind_String) return {};
    auto& list = name.IsAttribute() ? Attributes : Children;
    for (size_t i = 0; i < list.GetSize(); ++i)
        if (list[i] && list[i]->MatchesName(name)) return ScriptPropertyRef::MakeObject(ScriptValue(this), list[i].Get());
    return {};
}

bool XMLElement::SetProperty(const Multiname& m, const ScriptValue& value)
{
    ScriptVM& vm = GetVM();
    uint32_t index = 0;
    if (m.GetIndex(index)) {
        vm.ThrowTypeError(ScriptError(XMLElementDetail::IndexAssignment, vm));
        return false;
    }
    // The value to store: copies of nodes and lists, the string form of anything else.
    ScriptValue stored;
    if (XMLNode* node = FromValue(value)) {
        ScriptPtr<XMLNode> copy;
        copy.Pick(node->DeepCopy(nullptr));
        if (!copy) return false;
        stored.AssignObject(copy.Get());
    } else if (XMLList* list = XMLList::FromValue(value)) {
        ScriptPtr<XMLList> copy;
        copy.Pick(list->DeepCopy(nullptr));
        if (!copy) return false;
        stored.AssignObject(copy.Get());
    } else {
        ASString text(vm.GetStringManager());
        if (!value.ToString(text)) return false;
        stored.AssignString(text);
    }
    if (m.IsAttribute()) {
        ASString text(vm.GetStringManager());
        if (XMLList* list = XMLList::FromValue(stored)) {
            StringBuffer buffer;
            for (uint32_t i = 0; i < list->GetLength(); ++i) {
                if (i) buffer.AppendString(" ");
                list->Get(i)->AppendStringValue(buffer);
            }
            text = MakeString(vm.GetStringManager(), buffer.ToCStr(), buffer.GetSize());
        } else if (XMLNode* node = FromValue(stored)) {
            StringBuffer buffer;
            node->AppendStringValue(buffer);
            text = MakeString(vm.GetStringManager(), buffer.ToCStr(), buffer.GetSize());
        } else {
            text = ASString(stored.GetStringNode());
        }
        XMLAttribute* kept = nullptr;
        for (size_t i = 0; i < Attributes.GetSize();) {
            if (Attributes[i] && Attributes[i]->MatchesName(m)) {
                if (!kept) {
                    kept = static_cast<XMLAttribute*>(Attributes[i].Get());
                } else {
                    RemoveAttributeAt(i);
                    continue;
                }
            }
            ++i;
        }
        if (!kept) {
            instance::Namespace* ns = nullptr;
            if ((m.GetFlags() & Multiname::FormMask) == Multiname::Form_NamespaceSet)
                ns = vm.GetDefaultXmlNamespace() ? vm.GetDefaultXmlNamespace() : vm.GetPublicNamespace();
            else
                ns = m.GetNamespace() ? m.GetNamespace() : vm.GetPublicNamespace();
            // A name that is not a String (a fractional number) names the attribute by its text.
            ASString attributeName(vm.GetStringManager());
            if (m.GetName().GetKind() == ScriptValue::Kind_String) attributeName = ASString(m.GetName().GetStringNode());
            else if (!m.GetName().ToString(attributeName)) return false;
            ScriptPtr<XMLAttribute> made;
            made.Pick(XMLAttribute::Make(Traits.Get(), ns, attributeName, text, this));
            if (!made) return false;
            Attributes.PushBack(ScriptPtr<XMLNode>(made.Get()));
            AddInScopeNamespace(ns);
            kept = made.Get();
        }
        kept->Value = text;
        return true;
    }
    ASString sn(vm.GetStringManager());
    if (!m.GetName().ToString(sn)) return false;
    const bool primitive = stored.GetKind() == ScriptValue::Kind_String && !m.IsAnyName();
    bool matched = false;
    size_t i = 0;
    for (size_t k = Children.GetSize(); k-- > 0;) {
        if (!Children[k] || !Children[k]->MatchesName(m)) continue;
        // Later matches leave the array; their Parent link stays as it was.
        if (matched) Children.RemoveAt(i);
        i = k;
        matched = true;
    }
    if (!matched) {
        i = Children.GetSize();
        if (primitive) {
            instance::Namespace* ns = nullptr;
            if ((m.GetFlags() & Multiname::FormMask) != Multiname::Form_NamespaceSet && m.GetNamespace())
                ns = m.GetNamespace();
            else
                ns = vm.GetDefaultXmlNamespace() ? vm.GetDefaultXmlNamespace() : vm.GetPublicNamespace();
            ScriptPtr<XMLElement> y;
            y.Pick(Make(Traits.Get(), ns, sn, this));
            if (!y) return false;
            if (!SetChildAt(i, ScriptValue(static_cast<ScriptObject*>(y.Get())))) return false;
            y->AddInScopeNamespace(ns);
        }
    }
    if (primitive) {
        XMLNode* child = Children[i].Get();
        if (!child) return true;
        child->RemoveChild(nullptr);
        if (stored.GetStringNode()->Size != 0 && child->GetKind() == XMLNodeKind::Element)
            return static_cast<XMLElement*>(child)->SetChildAt(0, stored);
        return true;
    }
    return SetChildAt(i, stored);
}

// ---- node operations ----

void XMLElement::AddInScopeNamespace(instance::Namespace* ns)
{
    if (!ns || ns->GetPrefix().IsUndefined()) return;
    const ScriptValue& prefix = ns->GetPrefix();
    const bool emptyPrefix = prefix.GetKind() != ScriptValue::Kind_String || prefix.GetStringNode()->Size == 0;
    if (emptyPrefix && Namespace && Namespace->GetUri().GetSize() == 0) return;
    for (size_t i = 0; i < NamespaceDecls.GetSize(); ++i) {
        if (!ScriptValue::StrictEqual(NamespaceDecls[i]->GetPrefix(), prefix)) continue;
        if (!SameUri(NamespaceDecls[i].Get(), ns)) NamespaceDecls.RemoveAt(i);
        break;
    }
    ScriptPtr<instance::Namespace> made;
    made.Pick(CopyNamespace(GetVM(), ns));
    if (made) NamespaceDecls.PushBack(made);
    // Keep a copy of the prefix: ns may be one of the objects whose prefix is cleared below.
    const ScriptValue kept(prefix);
    if (Namespace && ScriptValue::StrictEqual(Namespace->GetPrefix(), kept)) Namespace->SetPrefix(ScriptValue());
    for (size_t i = 0; i < Attributes.GetSize(); ++i) {
        instance::Namespace* a = Attributes[i] ? Attributes[i]->GetNamespace() : nullptr;
        if (a && ScriptValue::StrictEqual(a->GetPrefix(), kept)) a->SetPrefix(ScriptValue());
    }
}

bool XMLElement::AppendChildValue(const ScriptValue& value)
{
    return InsertChildrenAt(Children.GetSize(), value);
}

void XMLElement::AddChild(XMLNode* node)
{
    Children.PushBack(ScriptPtr<XMLNode>(node));
}

void XMLElement::AppendStringValue(StringBuffer& out)
{
    if (!HasSimpleContent()) return AppendXMLString(out, 0, nullptr, nullptr);
    for (size_t i = 0; i < Children.GetSize(); ++i) {
        const XMLNode* c = Children[i].Get();
        if (c && c->GetKind() == XMLNodeKind::Text) out.AppendString(c->Name.ToCStr(), intptr_t(c->Name.GetSize()));
    }
}

bool XMLElement::Equals(XMLNode* other)
{
    if (other == this) return true;
    if (!other || other->GetKind() != XMLNodeKind::Element || other->Name != Name) return false;
    auto* e = static_cast<XMLElement*>(other);
    if (!SameUriAndKind(Namespace.Get(), e->Namespace.Get())) return false;
    if (Attributes.GetSize() != e->Attributes.GetSize() || Children.GetSize() != e->Children.GetSize()) return false;
    for (size_t i = 0; i < Attributes.GetSize(); ++i) {
        auto* a = static_cast<XMLAttribute*>(Attributes[i].Get());
        bool partner = false;
        for (size_t k = 0; k < e->Attributes.GetSize() && !partner; ++k) {
            auto* b = static_cast<XMLAttribute*>(e->Attributes[k].Get());
            const bool sameNs = (!a->Namespace && !b->Namespace) || SameUriAndKind(a->Namespace.Get(), b->Namespace.Get());
            partner = b->Name == a->Name && sameNs && b->Value == a->Value;
        }
        if (!partner) return false;
    }
    // Children compare as script values: two objects are equal only when they are the same one.
    for (size_t i = 0; i < Children.GetSize(); ++i)
        if (Children[i].Get() != e->Children[i].Get()) return false;
    return true;
}

bool XMLElement::HasSimpleContent() const
{
    for (size_t i = 0; i < Children.GetSize(); ++i)
        if (Children[i] && Children[i]->GetKind() == XMLNodeKind::Element) return false;
    return true;
}

bool XMLElement::HasChildOrAttributeNamed(const ASString& name)
{
    if (name.GetSize() == 0) return false;
    Multiname m(GetVM().GetPublicNamespace(), ScriptValue(name));
    auto first = [](size_t) { return false; };
    return m.IsAttribute() ? ForEachMatchingAttribute(m, first) != 0 : ForEachMatchingChild(m, first) != 0;
}

void XMLElement::SetNamespaceWithAttributes(instance::Namespace* ns)
{
    Namespace.SetPtr(ns);
    for (size_t i = 0; i < Attributes.GetSize(); ++i)
        if (Attributes[i]) Attributes[i]->SetNamespaceWithAttributes(ns);
}

XMLNode* XMLElement::DeepCopy(XMLElement* parent)
{
    const XMLSettings& settings = GetSettings();
    ScriptVM& vm = GetVM();
    XMLElement* root = Make(Traits.Get(), Namespace.Get(), Name, parent);
    if (!root) return nullptr;
    // Source and copy pairs still to fill: the copy is made level by level on an explicit stack.
    std::vector<std::pair<XMLElement*, XMLElement*>> pending{{this, root}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        for (size_t i = 0; i < from->Attributes.GetSize(); ++i) {
            ScriptPtr<XMLNode> a;
            a.Pick(from->Attributes[i]->DeepCopy(to));
            if (a) to->Attributes.PushBack(a);
        }
        for (size_t i = 0; i < from->Children.GetSize(); ++i) {
            XMLNode* c = from->Children[i].Get();
            if (!c) continue;
            const XMLNodeKind kind = c->GetKind();
            if ((kind == XMLNodeKind::Comment && settings.IgnoreComments) ||
                (kind == XMLNodeKind::ProcessingInstruction && settings.IgnoreProcessingInstructions))
                continue;
            ScriptPtr<XMLNode> copy;
            if (kind == XMLNodeKind::Element) {
                auto* e = static_cast<XMLElement*>(c);
                copy.Pick(Make(Traits.Get(), e->Namespace.Get(), e->Name, to));
                if (copy) pending.emplace_back(e, static_cast<XMLElement*>(copy.Get()));
            } else {
                copy.Pick(c->DeepCopy(to));
            }
            if (copy) to->Children.PushBack(copy);
        }
        for (size_t i = 0; i < from->NamespaceDecls.GetSize(); ++i) {
            ScriptPtr<instance::Namespace> ns;
            ns.Pick(CopyNamespace(vm, from->NamespaceDecls[i].Get()));
            if (!ns) continue;
            ns->Assign(*from->NamespaceDecls[i].Get());
            to->NamespaceDecls.PushBack(ns);
        }
    }
    return root;
}

void XMLElement::CollectChildrenOfKind(XMLList& list, XMLNodeKind kind, const ASString* target)
{
    const bool anyTarget = !target || target->GetSize() == 0 || (target->GetSize() == 1 && target->ToCStr()[0] == '*');
    for (size_t i = 0; i < Children.GetSize(); ++i) {
        XMLNode* c = Children[i].Get();
        if (!c) continue;
        if (kind != XMLNodeKind::Base && c->GetKind() != kind) continue;
        if (kind == XMLNodeKind::ProcessingInstruction && !anyTarget && c->Name != *target) continue;
        list.Append(c);
    }
}

void XMLElement::CollectChildren(XMLList& list, const Multiname& name)
{
    uint32_t index = 0;
    if (name.GetIndex(index)) {
        if (index < Children.GetSize() && Children[index]) list.Append(Children[index].Get());
        return;
    }
    ForEachMatchingChild(name, [&](size_t i) { return list.Append(Children[i].Get()), true; });
}

bool XMLElement::CollectByName(XMLList& list, const Multiname& name)
{
    uint32_t index = 0;
    if (name.GetIndex(index)) {
        if (index < Children.GetSize() && Children[index]) list.Append(Children[index].Get());
        return true;
    }
    if (name.IsAttribute()) {
        ForEachMatchingAttribute(name, [&](size_t i) { return list.Append(Attributes[i].Get()), true; });
        return true;
    }
    return ForEachMatchingChild(name, [&](size_t i) { return list.Append(Children[i].Get()), true; }) != 0;
}

XMLNode* XMLElement::ToNode(const ScriptValue& value)
{
    if (XMLNode* node = FromValue(value)) return node->AddRef(), node;
    XMLClass* xmlClass = static_cast<XMLClass*>(Traits->GetClass());
    return xmlClass ? xmlClass->MakeNode(value) : nullptr;
}

bool XMLElement::InsertNodeAt(size_t position, XMLNode* node)
{
    ScriptPtr<XMLNode> placed;
    if (node->GetKind() == XMLNodeKind::Text) {
        placed.Pick(node->DeepCopy(this));
        if (!placed) return false;
    } else {
        placed.SetPtr(node);
        node->SetParent(this);
    }
    return Children.InsertAt(position, placed);
}

bool XMLElement::InsertChildrenAt(size_t position, const ScriptValue& value)
{
    if (XMLList* list = XMLList::FromValue(value)) {
        // Keep the members alive while they move: the list may be one of our own reads.
        ScriptPtr<XMLList> hold(list);
        bool any = false;
        for (uint32_t i = 0; i < list->GetLength(); ++i) {
            ScriptPtr<XMLNode> m(list->Get(i));
            if (RefuseSelfInsertion(m.Get())) return any;
            const size_t at = position + i;
            if (at > Children.GetSize()) continue;
            any = InsertNodeAt(at, m.Get()) || any;
        }
        return any;
    }
    ScriptPtr<XMLNode> node;
    node.Pick(ToNode(value));
    if (!node || GetVM().IsExceptionPending()) return false;
    if (RefuseSelfInsertion(node.Get())) return false;
    if (position > Children.GetSize()) return false;
    return InsertNodeAt(position, node.Get());
}

XMLNode* XMLElement::ChildOfValue(const ScriptValue& value)
{
    if (XMLNode* node = FromValue(value)) return node;
    if (XMLList* list = XMLList::FromValue(value)) return list->GetLength() == 1 ? list->Get(0) : nullptr;
    return nullptr;
}

bool XMLElement::InsertChildAfter(const ScriptValue& child, const ScriptValue& value)
{
    if (child.IsUndefined() || child.IsNull()) return InsertChildrenAt(0, value);
    XMLNode* node = ChildOfValue(child);
    for (size_t i = 0; node && i < Children.GetSize(); ++i)
        if (Children[i].Get() == node) return InsertChildrenAt(i + 1, value);
    return false;
}

bool XMLElement::InsertChildBefore(const ScriptValue& child, const ScriptValue& value)
{
    if (child.IsUndefined() || child.IsNull()) return InsertChildrenAt(Children.GetSize(), value);
    XMLNode* node = ChildOfValue(child);
    for (size_t i = 0; node && i < Children.GetSize(); ++i)
        if (Children[i].Get() == node) return InsertChildrenAt(i, value);
    return false;
}

void XMLElement::RemoveChild(XMLNode* node)
{
    if (!node) {
        for (size_t i = 0; i < Children.GetSize(); ++i)
            if (Children[i] && Children[i]->GetParent() == this) Children[i]->SetParent(nullptr);
        Children.Clear();
        return;
    }
    for (size_t i = 0; i < Children.GetSize(); ++i)
        if (Children[i].Get() == node) return RemoveChildAt(i);
}

void XMLElement::RemoveChildAt(size_t position)
{
    if (position >= Children.GetSize()) return;
    ScriptPtr<XMLNode> child = Children[position];
    if (child && child->GetParent() == this) child->SetParent(nullptr);
    Children.RemoveAt(position);
}

void XMLElement::CollectAttributes(XMLList& list)
{
    for (size_t i = 0; i < Attributes.GetSize(); ++i) list.Append(Attributes[i].Get());
}

bool XMLElement::MakeQName(ScriptValue& out)
{
    ScriptVM& vm = GetVM();
    ScriptNamedTraits* traits = vm.GetBuiltinTraits(ScriptVM::Builtin::QName);
    void* block = traits ? AllocObject(&vm.GetCollector(), traits->GetInstanceSize()) : nullptr;
    if (!block) return out.SetNull(), true;
    out.PickObject(new (block) instance::QName(traits, Name, Namespace.Get()));
    return true;
}

void XMLElement::Normalize()
{
    XMLNode* run = nullptr;
    for (size_t i = 0; i < Children.GetSize();) {
        XMLNode* c = Children[i].Get();
        if (!c || c->GetKind() != XMLNodeKind::Text) {
            run = nullptr;
            ++i;
            continue;
        }
        if (!run) {
            if (c->Name.GetSize() == 0 || IsAllWhitespace(c->Name)) {
                RemoveChildAt(i);
                continue;
            }
            run = c;
            ++i;
            continue;
        }
        if (c->Name.GetSize() != 0) run->Name = run->Name + c->Name;
        RemoveChildAt(i);
    }
}

void XMLElement::RemoveNamespace(const ScriptValue& value)
{
    ScriptVM& vm = GetVM();
    ScriptPtr<instance::Namespace> ns;
    if (value.GetKind() == ScriptValue::Kind_Namespace) {
        ns.SetPtr(static_cast<instance::Namespace*>(value.GetObject()));
    } else {
        ASString uri(vm.GetStringManager());
        if (!value.ToString(uri)) return;
        NamespacePoolHandle* handle = vm.GetNamespacePool();
        if (!handle) return;
        ns.Pick(CopyNamespace(vm, vm.GetPublicNamespace()));
        if (!ns) return;
        ScriptPtr<instance::Namespace> made;
        made.Pick(vm.MakeNamespace(NamespaceKind::Private, uri.ToCStr(), uri.GetSize()));
        if (!made) return;
        ns->Assign(*made.Get());
        ns->SetPrefix(ScriptValue());
    }
    std::vector<XMLElement*> pending{this};
    std::unordered_set<XMLElement*> seen{this};
    while (!pending.empty()) {
        XMLElement* e = pending.back();
        pending.pop_back();
        if (SameUriAndKind(e->Namespace.Get(), ns.Get())) continue;
        bool used = false;
        for (size_t i = 0; i < e->Attributes.GetSize() && !used; ++i)
            used = SameUriAndKind(e->Attributes[i]->GetNamespace(), ns.Get());
        if (used) continue;
        const bool anyPrefix = ns->GetPrefix().IsUndefined();
        for (size_t i = 0; i < e->NamespaceDecls.GetSize(); ++i) {
            instance::Namespace* d = e->NamespaceDecls[i].Get();
            if (SameUri(d, ns.Get()) && (anyPrefix || ScriptValue::StrictEqual(d->GetPrefix(), ns->GetPrefix()))) {
                e->NamespaceDecls.RemoveAt(i);
                break;
            }
        }
        for (size_t i = e->Children.GetSize(); i-- > 0;) {
            XMLNode* c = e->Children[i].Get();
            if (c && c->GetKind() == XMLNodeKind::Element && seen.insert(static_cast<XMLElement*>(c)).second)
                pending.push_back(static_cast<XMLElement*>(c));
        }
    }
}

bool XMLElement::SetChildAt(size_t position, const ScriptValue& value)
{
    ScriptVM& vm = GetVM();
    XMLNode* node = FromValue(value);
    if (node && RefuseSelfInsertion(node)) return false;
    if (XMLList* list = XMLList::FromValue(value)) {
        ScriptPtr<XMLList> hold(list);
        for (uint32_t i = 0; i < list->GetLength(); ++i)
            if (RefuseSelfInsertion(list->Get(i))) return false;
        if (position >= Children.GetSize()) position = Children.GetSize();
        else RemoveChildAt(position);
        return InsertChildrenAt(position, value);
    }
    ScriptPtr<XMLNode> placed;
    if (node && node->GetKind() != XMLNodeKind::Attribute) {
        placed.SetPtr(node);
    } else {
        ASString text(vm.GetStringManager());
        if (node) text = static_cast<XMLAttribute*>(node)->Value;
        else if (!value.ToString(text)) return false;
        placed.Pick(XMLText::Make(Traits.Get(), text, this));
        if (!placed) return false;
    }
    if (position >= Children.GetSize()) {
        position = Children.GetSize();
        if (!Children.PushBack(ScriptPtr<XMLNode>())) return false;
    }
    placed->SetParent(this);
    if (Children[position] && Children[position]->GetParent() == this) Children[position]->SetParent(nullptr);
    Children[position] = placed;
    return true;
}

bool XMLElement::Replace(const Multiname& name, const ScriptValue& value)
{
    ScriptVM& vm = GetVM();
    ScriptValue source(value);
    if (value.GetKind() == ScriptValue::Kind_String) {
        XMLClass* xmlClass = static_cast<XMLClass*>(Traits->GetClass());
        ScriptPtr<XMLNode> made;
        made.Pick(xmlClass ? xmlClass->MakeNode(value) : nullptr);
        if (!made) return false;
        source.AssignObject(made.Get());
    }
    ScriptValue stored;
    if (XMLNode* node = FromValue(source)) {
        ScriptPtr<XMLNode> copy;
        copy.Pick(node->DeepCopy(nullptr));
        if (!copy) return false;
        stored.AssignObject(copy.Get());
    } else if (XMLList* list = XMLList::FromValue(source)) {
        ScriptPtr<XMLList> copy;
        copy.Pick(list->DeepCopy(nullptr));
        if (!copy) return false;
        stored.AssignObject(copy.Get());
    } else {
        ASString text(vm.GetStringManager());
        if (!source.ToString(text)) return false;
        stored.AssignString(text);
    }
    uint32_t index = 0;
    if (name.GetIndex(index)) return SetChildAt(index, stored);
    bool pending = false;
    size_t at = 0;
    for (size_t k = Children.GetSize(); k-- > 0;) {
        if (!Children[k] || !Children[k]->MatchesName(name)) continue;
        if (pending) RemoveChildAt(at);
        at = k;
        pending = true;
    }
    return pending ? SetChildAt(at, stored) : true;
}

void XMLElement::SetChildren(const ScriptValue& value)
{
    ScriptVM& vm = GetVM();
    // The value is read before the children go: it may be a read of them.
    ScriptPtr<XMLList> list(XMLList::FromValue(value));
    ScriptPtr<XMLNode> node(FromValue(value));
    ASString text(vm.GetStringManager());
    const bool isText = !list && !node;
    if (isText && !value.ToString(text)) {
        Children.Clear();
        return;
    }
    Children.Clear();
    if (list) {
        for (uint32_t i = 0; i < list->GetLength(); ++i) {
            if (RefuseSelfInsertion(list->Get(i))) return;
            list->Get(i)->SetParent(this);
        }
        for (uint32_t i = 0; i < list->GetLength(); ++i) Children.PushBack(ScriptPtr<XMLNode>(list->Get(i)));
        return;
    }
    if (node) {
        if (RefuseSelfInsertion(node.Get())) return;
        node->SetParent(this);
        Children.PushBack(node);
        return;
    }
    ScriptPtr<XMLNode> made;
    made.Pick(XMLText::Make(Traits.Get(), text, this));
    if (made) Children.PushBack(made);
}

} // namespace Vantorium::Wqo
