#include "ui/script/classes/toplevel/XMLList.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/toplevel/XMLAttribute.h"
#include "ui/script/classes/toplevel/XMLClass.h"
#include "ui/script/classes/toplevel/XMLElement.h"
#include "ui/script/classes/toplevel/XMLListClass.h"
#include "ui/script/classes/toplevel/XMLParserContext.h"
#include "ui/script/classes/toplevel/XMLText.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Vantorium::Wqo {

namespace XMLListDetail {
constexpr int32_t ManyMembers = 1089;
} // namespace XMLListDetail

XMLList::XMLList(ScriptTraits* traits)
    : instance::Object(&traits->GetVM().GetCollector(), traits), TargetName(traits->GetVM().GetStringManager()),
      Members(nullptr, 340)
{
}

XMLList::~XMLList()
{
    Members.Clear();
    TargetNamespace.Reset();
    TargetObject.Reset();
}

ScriptTraits* XMLList::GetListTraits(ScriptVM& vm)
{
    XMLListClass* listClass = XMLListClass::Get(vm);
    return listClass ? static_cast<ScriptTraits*>(listClass->GetInstanceTraits()) : nullptr;
}

XMLList* XMLList::MakeEmpty(ScriptTraits* traits)
{
    if (!traits) return nullptr;
    void* block = AllocObject(&traits->GetVM().GetCollector(), sizeof(XMLList));
    return block ? new (block) XMLList(traits) : nullptr;
}

XMLList* XMLList::MakeWithTarget(ScriptTraits* traits, ScriptObject* object, const ASString& name,
                                 instance::Namespace* ns)
{
    XMLList* list = MakeEmpty(traits);
    if (list) list->SetTarget(object, name, ns);
    return list;
}

void XMLList::SetTarget(ScriptObject* object, const ASString& name, instance::Namespace* ns)
{
    TargetObject.SetPtr(object);
    TargetName = name;
    TargetNamespace.SetPtr(ns);
}

XMLList* XMLList::MakeLike() const
{
    XMLList* list = MakeEmpty(Traits.Get());
    if (list && HasTarget()) list->SetTarget(TargetObject.Get(), TargetName, TargetNamespace.Get());
    return list;
}

XMLList* XMLList::ShallowCopy() const
{
    XMLList* list = MakeLike();
    if (list) list->AppendRange(*this);
    return list;
}

XMLList* XMLList::DeepCopy(XMLElement* parent) const
{
    XMLList* list = MakeLike();
    if (!list) return nullptr;
    for (size_t i = 0; i < Members.GetSize(); ++i) {
        ScriptPtr<XMLNode> copy;
        copy.Pick(Members[i]->DeepCopy(parent));
        if (copy) list->Append(copy.Get());
    }
    return list;
}

bool XMLList::AppendRange(const XMLList& other)
{
    if (!Members.Reserve(Members.GetSize() + other.Members.GetSize())) return false;
    for (size_t i = 0; i < other.Members.GetSize(); ++i) Members.PushBack(other.Members[i]);
    return true;
}

XMLList* XMLList::FromObject(ScriptObject* object)
{
    return object && ScriptVM::IsXMLList(object) ? static_cast<XMLList*>(object) : nullptr;
}

XMLList* XMLList::FromValue(const ScriptValue& value)
{
    if (value.GetKind() != ScriptValue::Kind_Object || !value.GetObject()) return nullptr;
    return FromObject(static_cast<ScriptObject*>(value.GetObject()));
}

void XMLList::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    instance::Object::ForEachChild(collector, visitor);
    if (TargetObject) visitor(collector, reinterpret_cast<ScriptCollectable**>(TargetObject.GetWordAddress()));
    if (TargetNamespace) visitor(collector, reinterpret_cast<ScriptCollectable**>(TargetNamespace.GetWordAddress()));
    for (size_t i = 0; i < Members.GetSize(); ++i)
        if (Members[i]) visitor(collector, reinterpret_cast<ScriptCollectable**>(Members[i].GetWordAddress()));
}

// ---- construction ----

void XMLList::InitInstance(unsigned argc, const ScriptValue* argv)
{
    if (argc != 1 || argv[0].IsUndefined() || argv[0].IsNull()) return;
    if (XMLNode* node = XMLNode::FromValue(argv[0])) {
        Append(node);
        return;
    }
    ASString text(GetVM().GetStringManager());
    if (!argv[0].ToString(text)) return;
    ParseMembers(text);
}

void XMLList::ParseMembers(const ASString& source)
{
    ScriptVM& vm = GetVM();
    XMLClass* xmlClass = XMLClass::Get(vm);
    if (!xmlClass) return;
    ScriptTraits* nodeTraits = static_cast<ScriptTraits*>(xmlClass->GetInstanceTraits());
    const bool trim = xmlClass->Settings.IgnoreWhitespace != 0;
    const char* text = source.ToCStr();
    const size_t size = source.GetSize();
    size_t at = 0;
    while (at < size) {
        size_t first = at;
        while (first < size) {
            size_t next = first;
            if (!XMLNode::IsXmlWhitespace(XMLNode::DecodeChar(text, size, next))) break;
            first = next;
        }
        const char c = first < size ? text[first] : '\0';
        if (c == ';') {
            at = first + 1;
            continue;
        }
        if (c == '<') {
            XMLParserContext context(vm, nodeTraits);
            size_t consumed = at;
            const bool ok = context.Parse(source, consumed, true);
            size_t p = consumed - at;
            if (!ok) {
                if (p == 0) return;
                if (vm.IsExceptionPending()) {
                    const char stop = at + p < size ? text[at + p] : '\0';
                    if (stop == ';') {
                        p += 1;
                    } else if (stop == '<') {
                        // Back to just after the last '>' at or before the error; with none there is
                        // no progress, so construction ends with the error pending.
                        size_t k = at + p + 1;
                        bool found = false;
                        while (k-- > at)
                            if (text[k] == '>') {
                                found = true;
                                break;
                            }
                        if (!found) return;
                        p = k + 1 - at;
                    } else {
                        return;
                    }
                    vm.ClearExceptionPending();
                }
            }
            const auto& top = context.GetTopLevel();
            for (size_t i = 0; i < top.GetSize(); ++i) Append(top[i].Get());
            if (p == 0) return;
            at += p;
            continue;
        }
        const char* lt = static_cast<const char*>(std::memchr(text + at, '<', size - at));
        const size_t end = lt ? size_t(lt - text) : size;
        size_t begin = 0, stop = end - at;
        if (trim) XMLNode::TrimRange(text + at, end - at, begin, stop);
        ScriptPtr<XMLNode> node;
        node.Pick(XMLText::Make(nodeTraits, XMLNode::MakeString(vm.GetStringManager(), text + at + begin, stop - begin),
                                nullptr));
        if (node) Append(node.Get());
        at = end;
    }
}

// ---- E4X ----

uint32_t XMLList::ForEachMatchingChild(const Multiname& m, XMLList& out) const
{
    if (m.GetName().GetKind() != ScriptValue::Kind_String) return 0;
    const uint32_t form = m.GetFlags() & Multiname::FormMask;
    const ScriptNamespaceSet* set = form == Multiname::Form_NamespaceSet ? m.GetNamespaceSet() : nullptr;
    const instance::Namespace* one = form == Multiname::Form_NamespaceSet ? nullptr : m.GetNamespace();
    uint32_t count = 0;
    for (size_t i = 0; i < Members.GetSize(); ++i) {
        if (!Members[i] || Members[i]->GetKind() != XMLNodeKind::Element) continue;
        auto* e = static_cast<XMLElement*>(Members[i].Get());
        for (uint32_t k = 0; k < e->GetChildCount(); ++k) {
            XMLNode* c = e->GetChild(k);
            if (!c) continue;
            if (!m.IsAnyName() && m.GetName().GetStringNode() != c->Name.GetNode()) continue;
            const instance::Namespace* ns = c->GetNamespace();
            bool match = true;
            if (set) {
                match = false;
                for (size_t s = 0; s < set->GetCount() && !match; ++s) match = XMLNode::SameUriAndKind(ns, set->Get(s));
            } else if (one) {
                match = XMLNode::SameUriAndKind(ns, one);
            }
            if (!match) continue;
            ++count;
            out.Append(c);
        }
    }
    return count;
}

XMLList* XMLList::MakeReadList(const Multiname& m)
{
    ScriptVM& vm = GetVM();
    if (m.GetName().GetKind() != ScriptValue::Kind_String) return MakeLike();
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
        instance::Namespace* found = FindTargetNamespace(target->GetUri());
        if (found && !found->GetPrefix().IsUndefined()) target = found;
    }
    return MakeWithTarget(Traits.Get(), this, ASString(m.GetName().GetStringNode()), target);
}

instance::Namespace* XMLList::FindTargetNamespace(const ASString& uri) const
{
    const ScriptObject* o = TargetObject.Get();
    // Lists can only name lists made before them, so the walk ends; the bound is a second guard.
    for (size_t steps = 0; o && steps < (size_t(1) << 24); ++steps) {
        if (const XMLNode* node = XMLNode::FromObject(const_cast<ScriptObject*>(o)))
            return node->FindNamespaceByURI(uri, nullptr);
        const XMLList* list = FromObject(const_cast<ScriptObject*>(o));
        if (!list) return nullptr;
        if (list->TargetNamespace && list->TargetNamespace->GetUri().GetNode() == uri.GetNode())
            return list->TargetNamespace.Get();
        o = list->TargetObject.Get();
    }
    return nullptr;
}

bool XMLList::CollectByName(const Multiname& m, XMLList& result)
{
    if (m.IsAttribute()) {
        for (size_t i = 0; i < Members.GetSize(); ++i) Members[i]->CollectByName(result, m);
        return result.GetLength() != 0;
    }
    return ForEachMatchingChild(m, result) != 0;
}

bool XMLList::ToPrimitive(ScriptValue& result, int)
{
    StringBuffer buffer;
    AppendStringValue(buffer);
    result.AssignString(XMLNode::MakeString(GetVM().GetStringManager(), buffer.ToCStr(), buffer.GetSize()));
    return true;
}

bool XMLList::GetProperty(const Multiname& name, ScriptValue& out)
{
    uint32_t index = 0;
    if (name.GetIndex(index)) {
        if (index < Members.GetSize()) return out.AssignObject(Members[index].Get()), true;
        return false;
    }
    ScriptPtr<XMLList> list;
    list.Pick(MakeReadList(name));
    if (!list) return false;
    const bool found = CollectByName(name, *list.Get());
    out.AssignObject(list.Get());
    return found;
}

bool XMLList::HasProperty(const Multiname& name, bool checkPrototypes)
{
    uint32_t index = 0;
    if (name.GetIndex(index)) return index < Members.GetSize();
    for (size_t i = 0; i < Members.GetSize(); ++i)
        if (Members[i]->GetKind() == XMLNodeKind::Element && Members[i]->HasProperty(name, checkPrototypes))
            return true;
    return false;
}

bool XMLList::DeleteProperty(const Multiname& name)
{
    uint32_t index = 0;
    if (name.GetIndex(index)) {
        if (index >= Members.GetSize()) return true;
        ScriptPtr<XMLNode> x = Members[index];
        if (XMLElement* parent = x->GetParent()) {
            if (x->GetKind() == XMLNodeKind::Attribute) {
                for (size_t i = 0; i < parent->GetAttributeCount(); ++i)
                    if (parent->GetAttribute(i) == x.Get()) {
                        parent->RemoveAttributeAt(i);
                        break;
                    }
            } else {
                uint32_t at = 0;
                if (x->GetChildIndex(at)) parent->RemoveChildAt(at);
            }
        }
        Members.RemoveAt(index);
        return true;
    }
    for (size_t i = 0; i < Members.GetSize(); ++i)
        if (Members[i]->GetKind() == XMLNodeKind::Element && !Members[i]->DeleteProperty(name)) return false;
    return true;
}

void XMLList::GetDescendants(XMLList& list, const Multiname& name)
{
    for (size_t i = 0; i < Members.GetSize(); ++i)
        if (Members[i]->GetKind() == XMLNodeKind::Element) static_cast<XMLElement*>(Members[i].Get())->GetDescendants(list, name);
}

void XMLList::GetNextPropertyName(ScriptValue& out, uint32_t index)
{
    ASString text(GetVM().GetStringManager());
    if (index >= 1 && index <= Members.GetSize()) text = std::to_string(index - 1).c_str();
    else text = "null";
    out.AssignString(text);
}

uint32_t XMLList::GetNextPropertyIndex(uint32_t index)
{
    return index < Members.GetSize() ? index + 1 : 0;
}

void XMLList::GetNextPropertyValue(ScriptValue& out, uint32_t index)
{
    if (index >= 1 && index <= Members.GetSize()) out.AssignObject(Members[index - 1].Get());
    else out.SetUndefined();
}

bool XMLList::ResolveValue(ScriptPtr<XMLNode>& node)
{
    ScriptVM& vm = GetVM();
    node.Reset();
    if (Members.GetSize() == 1) return node.SetPtr(Members[0].Get()), true;
    if (Members.GetSize() > 1) {
        vm.ThrowTypeError(ScriptError(XMLListDetail::ManyMembers, vm));
        return false;
    }
    if (!TargetObject || TargetName.IsNull() || (TargetName.GetSize() == 1 && TargetName.ToCStr()[0] == '*'))
        return true;
    ScriptPtr<XMLNode> base;
    if (XMLNode* n = XMLNode::FromObject(TargetObject.Get())) {
        base.SetPtr(n);
    } else if (XMLList* list = FromObject(TargetObject.Get())) {
        if (!list->ResolveValue(base)) return false;
    } else {
        return false;
    }
    if (!base) return true;
    ScriptPtr<XMLElement> e;
    XMLClass* xmlClass = XMLClass::Get(vm);
    if (!xmlClass) return false;
    e.Pick(XMLElement::Make(static_cast<ScriptTraits*>(xmlClass->GetInstanceTraits()), TargetNamespace.Get(),
                            TargetName,
                            base->GetKind() == XMLNodeKind::Element ? static_cast<XMLElement*>(base.Get()) : nullptr));
    if (!e) return false;
    base->AddChild(e.Get());
    Append(e.Get());
    node.SetPtr(e.Get());
    return true;
}

bool XMLList::SetProperty(const Multiname& name, const ScriptValue& value)
{
    ScriptVM& vm = GetVM();
    uint32_t index = 0;
    if (name.GetIndex(index)) return SetIndexed(index, value);
    if (Members.GetSize() > 1) {
        vm.ThrowTypeError(ScriptError(XMLListDetail::ManyMembers, vm));
        return false;
    }
    if (Members.GetSize() == 0) {
        ScriptPtr<XMLNode> resolved;
        if (!ResolveValue(resolved) || !resolved) return false;
    }
    return Members[0]->SetProperty(name, value);
}

bool XMLList::SetIndexed(uint32_t i, const ScriptValue& value)
{
    ScriptVM& vm = GetVM();
    XMLClass* xmlClass = XMLClass::Get(vm);
    if (!xmlClass) return false;
    auto* nodeTraits = static_cast<ScriptTraits*>(xmlClass->GetInstanceTraits());
    ScriptPtr<XMLNode> r;
    ScriptPtr<XMLList> t;
    if (ScriptObject* target = TargetObject.Get()) {
        if (target->GetTraits() && target->GetTraits()->IsClassTraits()) return false;
        if (XMLNode* n = XMLNode::FromObject(target)) {
            r.SetPtr(n);
        } else if (XMLList* l = FromObject(target)) {
            t.SetPtr(l);
            if (!l->ResolveValue(r)) return false;
        } else {
            return false;
        }
        if (!r) return false;
    }
    if (i >= Members.GetSize()) {
        if (t) {
            if (t->GetLength() != 1) return false;
            r.SetPtr(t->Get(0));
        }
        if (r && r->GetKind() != XMLNodeKind::Element) return false;
        auto* re = static_cast<XMLElement*>(r.Get());
        ScriptPtr<XMLNode> y;
        const bool named = HasTarget() && !TargetName.IsNull();
        bool attribute = false;
        if (named) {
            Multiname tm(TargetNamespace.Get(), ScriptValue(TargetName));
            attribute = tm.IsAttribute();
            if (attribute) {
                if (re) {
                    for (size_t k = 0; k < re->GetAttributeCount(); ++k)
                        if (re->GetAttribute(k)->MatchesName(tm)) return false;
                }
                y.Pick(XMLAttribute::Make(nodeTraits, TargetNamespace.Get(), TargetName,
                                          ASString(vm.GetStringManager()), re));
            }
        }
        if (!attribute) {
            if (!named || (TargetName.GetSize() == 1 && TargetName.ToCStr()[0] == '*'))
                y.Pick(XMLText::Make(nodeTraits, ASString(vm.GetStringManager()), re));
            else
                y.Pick(XMLElement::Make(nodeTraits, TargetNamespace.Get(), TargetName, re));
        }
        if (!y) return false;
        i = uint32_t(Members.GetSize());
        if (y->GetKind() != XMLNodeKind::Attribute) {
            if (re) {
                size_t j = re->GetChildCount() ? re->GetChildCount() - 1 : 0;
                if (i > 0 && re->GetChildCount() > 1) {
                    for (size_t k = 0; k + 1 < re->GetChildCount(); ++k)
                        if (re->GetChild(k) == Members[i - 1].Get()) {
                            j = k;
                            break;
                        }
                }
                const size_t at = re->GetChildCount() ? j + 1 : 0;
                if (!re->InsertChildrenAt(at, ScriptValue(static_cast<ScriptObject*>(y.Get())))) return false;
            }
            // The new node takes the value's name (a list's target name) as setName gives it.
            ScriptValue name;
            if (XMLNode* v = XMLNode::FromValue(value)) name.AssignString(v->Name);
            else if (XMLList* l = FromValue(value)) {
                if (l->HasTarget() && !l->TargetName.IsNull()) name.AssignString(l->TargetName);
                else name.SetNull();
            }
            if (!name.IsUndefined()) {
                const MethodThunkEntry* setName = XMLClass::FindInstanceRow("setName");
                ScriptValue ignored;
                setName->Thunk(*setName, vm, ScriptValue(static_cast<ScriptObject*>(y.Get())), ignored, 1, &name);
                if (vm.IsExceptionPending()) return false;
            }
        }
        Append(y.Get());
    }
    // The stored value: lists and nodes other than text and attributes as they are, else text.
    ScriptValue stored;
    XMLNode* vNode = XMLNode::FromValue(value);
    if (FromValue(value) ||
        (vNode && vNode->GetKind() != XMLNodeKind::Text && vNode->GetKind() != XMLNodeKind::Attribute)) {
        stored.Assign(value);
    } else {
        ASString text(vm.GetStringManager());
        if (!value.ToString(text)) return false;
        stored.AssignString(text);
    }
    ScriptPtr<XMLNode> x = Members[i];
    if (x->GetKind() == XMLNodeKind::Attribute) {
        XMLElement* parent = x->GetParent();
        // A member that left its element has nowhere to write.
        if (!parent) return true;
        ScriptValue attributeName(x->Name);
        Multiname attr(static_cast<uint32_t>(Multiname::Form_Namespace | Multiname::Flag_Attribute),
                       x->GetNamespace(), attributeName);
        if (!parent->SetProperty(attr, stored)) return false;
        ScriptPtr<XMLList> found;
        found.Pick(MakeLike());
        if (found) {
            parent->CollectByName(*found.Get(), attr);
            if (found->GetLength()) Members[i] = found->Members[0];
        }
        return true;
    }
    if (XMLList* k0 = FromValue(stored)) {
        ScriptPtr<XMLList> k;
        k.Pick(k0->ShallowCopy());
        if (!k) return false;
        const size_t n = k->GetLength();
        uint32_t q = 0;
        if (XMLElement* p = x->GetParent(); p && x->GetChildIndex(q)) {
            if (!p->SetChildAt(q, ScriptValue(static_cast<ScriptObject*>(k.Get())))) return false;
        }
        if (n == 0) {
            Members.RemoveAt(i);
            return true;
        }
        if (n > 1) {
            const size_t old = Members.GetSize();
            if (!Members.Resize(old + n - 1)) return false;
            for (size_t m = old; m-- > i + 1;) {
                Members[m + n - 1] = Members[m];
                Members[m].Reset();
            }
        }
        for (size_t j = 0; j < n; ++j) {
            XMLNode* kj = k->Get(j);
            if (!Members[i + j] || kj->GetKind() == XMLNodeKind::Element) {
                Members[i + j].SetPtr(kj);
                continue;
            }
            ScriptPtr<XMLNode> copy;
            copy.Pick(x->DeepCopy(x->GetParent()));
            if (!copy) return false;
            Members[i + j] = copy;
            Multiname any(x->GetNamespace(), ScriptValue(ASString(vm.GetStringManager()) = "*"));
            if (!copy->SetProperty(any, ScriptValue(static_cast<ScriptObject*>(kj)))) return false;
        }
        return true;
    }
    XMLNode* vn = XMLNode::FromValue(stored);
    const XMLNodeKind xk = x->GetKind();
    if (vn || xk == XMLNodeKind::Text || xk == XMLNodeKind::Comment || xk == XMLNodeKind::ProcessingInstruction) {
        ScriptPtr<XMLElement> former(x->GetParent());
        uint32_t q = 0;
        if (former && x->GetChildIndex(q)) {
            if (!former->SetChildAt(q, stored)) return false;
            if (q >= former->GetChildCount()) return false;
        }
        if (stored.GetKind() == ScriptValue::Kind_String) {
            ScriptPtr<XMLNode> text;
            text.Pick(XMLText::Make(nodeTraits, ASString(stored.GetStringNode()), former.Get()));
            if (!text) return false;
            Members[i] = text;
        } else {
            Members[i].SetPtr(vn);
        }
        return true;
    }
    ScriptValue empty(ASString(vm.GetStringManager()));
    Multiname any(vm.GetDefaultXmlNamespace() ? vm.GetDefaultXmlNamespace() : vm.GetPublicNamespace(), empty);
    return x->SetProperty(any, stored);
}

// ---- string forms ----

bool XMLList::HasSimpleContent() const
{
    if (Members.GetSize() == 0) return true;
    if (Members.GetSize() == 1) return Members[0]->HasSimpleContent();
    for (size_t i = 0; i < Members.GetSize(); ++i)
        if (Members[i]->GetKind() == XMLNodeKind::Element) return false;
    return true;
}

void XMLList::AppendStringValue(StringBuffer& out)
{
    if (Members.GetSize() == 0) return;
    bool asXml = false;
    if (Members.GetSize() == 1) asXml = !Members[0]->HasSimpleContent();
    else
        for (size_t i = 0; i < Members.GetSize() && !asXml; ++i) asXml = Members[i]->GetKind() == XMLNodeKind::Element;
    if (asXml) return AppendXMLString(out);
    for (size_t i = 0; i < Members.GetSize(); ++i) {
        const XMLNodeKind kind = Members[i]->GetKind();
        if (kind != XMLNodeKind::Comment && kind != XMLNodeKind::ProcessingInstruction)
            Members[i]->AppendStringValue(out);
    }
}

void XMLList::AppendXMLString(StringBuffer& out)
{
    XMLNamespaceArray ancestors(nullptr, 340);
    auto add = [&](const XMLNamespaceArray* decls) {
        if (!decls) return;
        const instance::Namespace* pub = GetVM().GetPublicNamespace();
        for (size_t i = 0; i < decls->GetSize(); ++i) {
            instance::Namespace* ns = (*decls)[i].Get();
            if (XMLNode::SameUriAndKind(ns, pub)) continue;
            bool held = false;
            for (size_t k = 0; k < ancestors.GetSize() && !held; ++k)
                held = XMLNode::SameUriAndKind(ancestors[k].Get(), ns);
            if (!held) ancestors.PushBack(ScriptPtr<instance::Namespace>(ns));
        }
    };
    if (Members.GetSize()) {
        const ScriptObject* o = TargetObject.Get();
        for (size_t steps = 0; o && steps < (size_t(1) << 24); ++steps) {
            if (const XMLNode* node = XMLNode::FromObject(const_cast<ScriptObject*>(o))) {
                for (const XMLNode* up = node; up; up = up->GetParent()) add(up->GetNamespaceDeclarations());
                break;
            }
            const XMLList* list = FromObject(const_cast<ScriptObject*>(o));
            if (!list) break;
            for (size_t i = 0; i < list->Members.GetSize(); ++i) add(list->Members[i]->GetNamespaceDeclarations());
            o = list->TargetObject.Get();
        }
    }
    for (size_t i = 0; i < Members.GetSize(); ++i) {
        if (i) out.AppendString("\n");
        Members[i]->AppendXMLString(out, 0, nullptr, &ancestors);
    }
}

} // namespace Vantorium::Wqo
