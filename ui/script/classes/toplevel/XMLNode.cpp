#include "ui/script/classes/toplevel/XMLNode.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/NamespacePool.h"
#include "ui/script/classes/NamespacePoolHandle.h"
#include "ui/script/classes/toplevel/XMLClass.h"
#include "ui/script/classes/toplevel/XMLElement.h"
#include "ui/script/classes/toplevel/XMLList.h"
#include "ui/script/classes/toplevel/XMLAttribute.h"
#include "ui/script/classes/toplevel/XMLProcessingInstruction.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Vantorium::Wqo {

namespace XMLNodeDetail {
constexpr int32_t IndexAssignment = 1087;

using NsList = std::vector<ScriptPtr<instance::Namespace>>;

bool IsStringPrefix(const instance::Namespace* ns)
{
    return ns->GetPrefix().GetKind() == ScriptValue::Kind_String;
}

bool PrefixIsNonEmptyString(const instance::Namespace* ns)
{
    return IsStringPrefix(ns) && ns->GetPrefix().GetStringNode()->Size != 0;
}

bool PrefixUndefinedOrNull(const instance::Namespace* ns)
{
    return ns->GetPrefix().IsUndefined() || ns->GetPrefix().IsNull();
}

template <typename P> const instance::Namespace* FindIn(const NsList& list, P&& pred)
{
    for (const auto& n : list)
        if (pred(n.Get())) return n.Get();
    return nullptr;
}

// An invented prefix: "", then "aaa", "aaaaaa" ... until no namespace in scope uses it.
void GeneratePrefix(ScriptVM& vm, instance::Namespace* ns, const NsList& scope)
{
    std::string candidate;
    for (;;) {
        bool used = false;
        for (const auto& n : scope) {
            const ScriptValue& p = n->GetPrefix();
            if (p.GetKind() == ScriptValue::Kind_String && p.GetStringNode()->Size == candidate.size() &&
                std::memcmp(p.GetStringNode()->pData, candidate.data(), candidate.size()) == 0) {
                used = true;
                break;
            }
        }
        if (!used) break;
        candidate += "aaa";
    }
    ns->SetPrefix(ScriptValue(XMLNode::MakeString(vm.GetStringManager(), candidate.data(), candidate.size())));
}

bool IsDefaultXmlNamespace(ScriptVM& vm, const instance::Namespace* ns)
{
    const instance::Namespace* d = vm.GetDefaultXmlNamespace();
    return d && XMLNode::SameUriAndPrefix(ns, d);
}

void AppendPrefixed(StringBuffer& out, const ScriptValue& prefix)
{
    out.AppendString(prefix.GetStringNode()->pData, intptr_t(prefix.GetStringNode()->Size));
}

// One open element of the serialiser's stack.
struct OpenElement {
    XMLElement* Element;
    int32_t Indent;
    NsList Scope;
    uint32_t Next;
    bool Lines;
    std::string QualifiedName;
};

// Writes an element's start tag (steps of namespace gathering included). Answers whether it has
// children (then the tag is left open with ">"), else it is closed with "/>".
bool StartElement(StringBuffer& out, XMLElement* e, int32_t n, const NsList& inScope,
                  const XMLNamespaceArray* extra, OpenElement& frame)
{
    ScriptVM& vm = e->GetVM();
    const XMLSettings& settings = e->GetSettings();
    if (settings.IsPretty() && n > 0) XMLNode::AppendIndent(out, n);
    NsList& S = frame.Scope;
    for (const auto& a : inScope)
        if (!FindIn(S, [&](const instance::Namespace* x) { return XMLNode::SameUriAndKind(x, a.Get()); }))
            S.push_back(a);
    NsList D, U;
    auto declare = [&](const XMLNamespaceArray* list) {
        if (!list) return;
        for (size_t i = 0; i < list->GetSize(); ++i) {
            instance::Namespace* ns = (*list)[i].Get();
            if (FindIn(S, [&](const instance::Namespace* x) { return XMLNode::SameUriAndPrefix(x, ns); })) continue;
            if (!FindIn(D, [&](const instance::Namespace* x) { return XMLNode::SameUriAndKind(x, ns); }))
                D.emplace_back(ns);
            S.emplace_back(ns);
        }
    };
    declare(&e->NamespaceDecls);
    declare(extra);
    auto copyInScope = [&](const instance::Namespace* ns) {
        ScriptPtr<instance::Namespace> copy;
        copy.Pick(XMLNode::CopyNamespace(vm, ns));
        if (!copy) return copy;
        copy->Assign(*ns);
        if (const instance::Namespace* s = FindIn(S, [&](const instance::Namespace* x) { return XMLNode::SameUri(x, ns); }))
            copy->SetPrefix(s->GetPrefix());
        return copy;
    };
    U.push_back(copyInScope(e->GetNamespace()));
    for (size_t i = 0; i < e->GetAttributeCount(); ++i) {
        ScriptPtr<instance::Namespace> c = copyInScope(e->GetAttribute(i)->GetNamespace());
        if (c && !FindIn(U, [&](const instance::Namespace* x) { return x && XMLNode::SameUriAndKind(x, c.Get()); }))
            U.push_back(c);
    }
    for (auto& N : U) {
        if (!N || N->GetUri().GetSize() == 0) continue;
        if (FindIn(S, [&](const instance::Namespace* x) { return XMLNode::SameUriAndPrefix(x, N.Get()); })) continue;
        if (N->GetPrefix().IsUndefined()) GeneratePrefix(vm, N.Get(), S);
        if (!FindIn(D, [&](const instance::Namespace* x) { return XMLNode::SameUriAndKind(x, N.Get()); }))
            D.push_back(N);
        if (!FindIn(S, [&](const instance::Namespace* x) { return XMLNode::SameUriAndKind(x, N.Get()); }))
            S.push_back(N);
    }
    frame.QualifiedName.clear();
    if (U[0] && PrefixIsNonEmptyString(U[0].Get()) && !IsDefaultXmlNamespace(vm, U[0].Get())) {
        const ASStringNode* p = U[0]->GetPrefix().GetStringNode();
        frame.QualifiedName.append(p->pData, p->Size);
        frame.QualifiedName += ':';
    }
    frame.QualifiedName.append(e->Name.ToCStr(), e->Name.GetSize());
    out.AppendString("<");
    out.AppendString(frame.QualifiedName.data(), intptr_t(frame.QualifiedName.size()));
    for (size_t i = 0; i < e->GetAttributeCount(); ++i) {
        XMLNode* attribute = e->GetAttribute(i);
        out.AppendString(" ");
        ScriptPtr<instance::Namespace> c = copyInScope(attribute->GetNamespace());
        if (c && c->GetUri().GetSize() != 0 && c->GetPrefix().IsUndefined()) {
            GeneratePrefix(vm, c.Get(), S);
            const instance::Namespace* lastOpen = nullptr;
            for (const auto& x : S)
                if (PrefixUndefinedOrNull(x.Get())) lastOpen = x.Get();
            const bool generatedEmpty = c->GetPrefix().GetStringNode()->Size == 0;
            const bool skip =
                FindIn(S, [&](const instance::Namespace* x) { return XMLNode::SameUriAndKind(x, c.Get()); }) ||
                (lastOpen && XMLNode::SameUri(lastOpen, c.Get())) || (generatedEmpty && lastOpen) ||
                FindIn(D, [&](const instance::Namespace* x) { return XMLNode::SameUriAndKind(x, c.Get()); });
            if (!skip) D.push_back(c);
        }
        if (c && PrefixIsNonEmptyString(c.Get())) {
            AppendPrefixed(out, c->GetPrefix());
            out.AppendString(":");
        }
        out.AppendString(attribute->Name.ToCStr(), intptr_t(attribute->Name.GetSize()));
        out.AppendString("=\"");
        const ASString& value = static_cast<XMLAttribute*>(attribute)->Value;
        XMLNode::EscapeAttributeValue(out, value.ToCStr(), value.GetSize());
        out.AppendString("\"");
    }
    for (const auto& d : D) {
        out.AppendString(" xmlns");
        ScriptPtr<instance::Namespace> c;
        c.Pick(XMLNode::CopyNamespace(vm, d.Get()));
        if (!c) continue;
        c->Assign(*d.Get());
        if (c->GetUri().GetSize() != 0 && c->GetPrefix().IsUndefined()) GeneratePrefix(vm, c.Get(), S);
        if (PrefixIsNonEmptyString(c.Get()) && !IsDefaultXmlNamespace(vm, c.Get())) {
            out.AppendString(":");
            AppendPrefixed(out, c->GetPrefix());
        }
        out.AppendString("=\"");
        out.AppendString(c->GetUri().ToCStr(), intptr_t(c->GetUri().GetSize()));
        out.AppendString("\"");
    }
    const uint32_t count = e->GetChildCount();
    if (count == 0) {
        out.AppendString("/>");
        return false;
    }
    out.AppendString(">");
    frame.Element = e;
    frame.Indent = n;
    frame.Next = 0;
    frame.Lines = settings.IsPretty() &&
                  (count > 1 || !e->GetChild(0) || e->GetChild(0)->GetKind() != XMLNodeKind::Text);
    return true;
}

} // namespace XMLNodeDetail

XMLNode::XMLNode(ScriptTraits* traits, const ASString& name, XMLElement* parent)
    : instance::Object(&traits->GetVM().GetCollector(), traits), Name(name)
{
    Parent.SetPtr(parent);
}

XMLNode::~XMLNode() = default;

void XMLNode::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    instance::Object::ForEachChild(collector, visitor);
    if (Parent) visitor(collector, reinterpret_cast<ScriptCollectable**>(Parent.GetWordAddress()));
}

XMLElement* XMLNode::GetParent() const
{
    return static_cast<XMLElement*>(Parent.Get());
}

void XMLNode::SetParent(XMLElement* parent)
{
    Parent.SetPtr(parent);
}

XMLSettings& XMLNode::GetSettings() const
{
    return static_cast<XMLClass*>(Traits->GetClass())->Settings;
}

XMLNode* XMLNode::FromObject(ScriptObject* object)
{
    return object && ScriptVM::IsXML(object) ? static_cast<XMLNode*>(object) : nullptr;
}

XMLNode* XMLNode::FromValue(const ScriptValue& value)
{
    if (value.GetKind() != ScriptValue::Kind_Object || !value.GetObject()) return nullptr;
    return FromObject(static_cast<ScriptObject*>(value.GetObject()));
}

bool XMLNode::ToPrimitive(ScriptValue& result, int)
{
    StringBuffer buffer;
    AppendStringValue(buffer);
    result.AssignString(XMLNode::MakeString(GetVM().GetStringManager(), buffer.ToCStr(), buffer.GetSize()));
    return true;
}

bool XMLNode::GetProperty(const Multiname& name, ScriptValue& out)
{
    uint32_t index = 0;
    if (name.GetIndex(index)) {
        if (index == 0) return out.AssignObject(this), true;
        out.SetUndefined();
        return false;
    }
    return false;
}

bool XMLNode::SetProperty(const Multiname& name, const ScriptValue&)
{
    uint32_t index = 0;
    if (name.GetIndex(index)) GetVM().ThrowTypeError(ScriptError(XMLNodeDetail::IndexAssignment, GetVM()));
    return false;
}

void XMLNode::GetNextPropertyName(ScriptValue& out, uint32_t index)
{
    ASString text(GetVM().GetStringManager());
    text = index == 1 ? "0" : "null";
    out.AssignString(text);
}

uint32_t XMLNode::GetNextPropertyIndex(uint32_t index)
{
    return index == 0 ? 1 : 0;
}

void XMLNode::GetNextPropertyValue(ScriptValue& out, uint32_t index)
{
    if (index == 1) out.AssignObject(this);
    else out.SetUndefined();
}

void XMLNode::AppendStringValue(StringBuffer& out)
{
    out.AppendString(Name.ToCStr(), intptr_t(Name.GetSize()));
}

bool XMLNode::Equals(XMLNode* other)
{
    if (other == this) return true;
    if (!other || other->GetKind() != GetKind() || other->Name != Name) return false;
    // Text nodes and comments compare by name alone; a bare node equals only itself.
    return GetKind() != XMLNodeKind::Base;
}

instance::Namespace* XMLNode::GetNamespace() const
{
    return GetVM().GetPublicNamespace();
}

XMLNode* XMLNode::DeepCopy(XMLElement* parent)
{
    void* block = AllocObject(&GetVM().GetCollector(), sizeof(XMLNode));
    return block ? new (block) XMLNode(Traits.Get(), Name, parent) : nullptr;
}

bool XMLNode::GetChildIndex(uint32_t& index) const
{
    const XMLElement* parent = GetParent();
    if (!parent) return false;
    for (uint32_t i = 0; i < parent->GetChildCount(); ++i)
        if (parent->GetChild(i) == this) return index = i, true;
    return false;
}

bool XMLNode::MakeQName(ScriptValue& out)
{
    out.SetNull();
    return true;
}

bool XMLNode::CollectByName(XMLList& list, const Multiname& name)
{
    uint32_t index = 0;
    if (name.GetIndex(index) && index == 0) return list.Append(this), true;
    return false;
}

instance::Namespace* XMLNode::FindNamespaceByPrefix(const ASString& prefix, const XMLNode* stop) const
{
    for (const XMLNode* node = this; node; node = node->Parent.Get()) {
        if (const XMLNamespaceArray* decls = node->GetNamespaceDeclarations()) {
            for (size_t i = 0; i < decls->GetSize(); ++i) {
                const ScriptValue& p = (*decls)[i]->GetPrefix();
                if (p.GetKind() == ScriptValue::Kind_String && p.GetStringNode() == prefix.GetNode())
                    return (*decls)[i].Get();
            }
        }
        if (node->Parent.Get() == stop) break;
    }
    return prefix.GetSize() == 3 && std::memcmp(prefix.ToCStr(), "xml", 3) == 0 ? GetVM().GetXmlNamespace() : nullptr;
}

instance::Namespace* XMLNode::FindNamespaceByURI(const ASString& uri, const XMLNode* stop) const
{
    for (const XMLNode* node = this; node; node = node->Parent.Get()) {
        if (const XMLNamespaceArray* decls = node->GetNamespaceDeclarations()) {
            for (size_t i = 0; i < decls->GetSize(); ++i)
                if ((*decls)[i]->GetUri().GetNode() == uri.GetNode()) return (*decls)[i].Get();
        }
        if (node->Parent.Get() == stop) break;
    }
    instance::Namespace* xml = GetVM().GetXmlNamespace();
    return xml && xml->GetUri().GetNode() == uri.GetNode() ? xml : nullptr;
}

bool XMLNode::MatchesName(const Multiname& m) const
{
    const ScriptValue& nameValue = m.GetName();
    if (nameValue.GetKind() != ScriptValue::Kind_String) return false;
    if (!m.IsAnyName() && nameValue.GetStringNode() != Name.GetNode()) return false;
    ScriptVM& vm = GetVM();
    const instance::Namespace* own = GetNamespace();
    instance::Namespace* dflt = vm.GetDefaultXmlNamespace() ? vm.GetDefaultXmlNamespace() : vm.GetPublicNamespace();
    const uint32_t form = m.GetFlags() & Multiname::FormMask;
    if (form == Multiname::Form_NamespaceSet) {
        const ScriptNamespaceSet* set = m.GetNamespaceSet();
        if (!set || m.IsAnyName()) return true;
        const instance::Namespace* d =
            m.IsAttribute() || !vm.GetDefaultXmlNamespace() ? vm.GetPublicNamespace() : vm.GetDefaultXmlNamespace();
        const instance::Namespace* pub = vm.GetPublicNamespace();
        bool hasPublic = false;
        for (size_t i = 0; i < set->GetCount(); ++i)
            if (SameUriAndKind(set->Get(i), pub)) hasPublic = true;
        if (!hasPublic) return SameUriAndKind(own, d);
        for (size_t i = 0; i < set->GetCount(); ++i) {
            const instance::Namespace* n = set->Get(i);
            if (n->GetKind() != NamespaceKind::Public) continue;
            if (n->GetUri().GetSize() != 0) {
                if (SameUri(n, own)) return true;
            } else if (SameUri(own, d)) {
                return true;
            }
        }
        return false;
    }
    const instance::Namespace* ns = m.GetNamespace();
    if (!ns) return true;
    const bool useOwn = ns->GetKind() == NamespaceKind::Public && (m.IsAttribute() || ns->GetUri().GetSize() != 0);
    return own->GetUri().GetNode() == (useOwn ? ns : dflt)->GetUri().GetNode();
}

// ---- serialisation ----

void XMLNode::AppendLeafXMLString(StringBuffer& out, int32_t indent)
{
    const XMLSettings& settings = GetSettings();
    const bool leading = settings.PrettyPrinting && settings.PrettyIndent >= 0 && indent > 0;
    switch (GetKind()) {
    case XMLNodeKind::Text: {
        if (leading) AppendIndent(out, indent);
        size_t begin = 0, end = Name.GetSize();
        if (settings.PrettyPrinting) TrimRange(Name.ToCStr(), Name.GetSize(), begin, end);
        EscapeText(out, Name.ToCStr() + begin, end - begin);
        return;
    }
    case XMLNodeKind::Comment:
        if (leading) AppendIndent(out, indent);
        out.AppendString("<!--");
        out.AppendString(Name.ToCStr(), intptr_t(Name.GetSize()));
        out.AppendString("-->");
        return;
    case XMLNodeKind::ProcessingInstruction: {
        if (leading) AppendIndent(out, indent);
        const ASString& data = static_cast<XMLProcessingInstruction*>(this)->Value;
        out.AppendString("<?");
        out.AppendString(Name.ToCStr(), intptr_t(Name.GetSize()));
        out.AppendString(" ");
        out.AppendString(data.ToCStr(), intptr_t(data.GetSize()));
        out.AppendString("?>");
        return;
    }
    case XMLNodeKind::Attribute: {
        const ASString& value = static_cast<XMLAttribute*>(this)->Value;
        EscapeAttributeValue(out, value.ToCStr(), value.GetSize());
        return;
    }
    default: out.AppendString(Name.ToCStr(), intptr_t(Name.GetSize())); return;
    }
}

void XMLNode::AppendXMLString(StringBuffer& out, int32_t indent, const XMLNamespaceArray* inScope,
                              const XMLNamespaceArray* extra)
{
    using namespace XMLNodeDetail;
    if (GetKind() != XMLNodeKind::Element) return AppendLeafXMLString(out, indent);
    const int32_t step = GetSettings().PrettyIndent;
    NsList scope;
    if (inScope)
        for (size_t i = 0; i < inScope->GetSize(); ++i) scope.push_back((*inScope)[i]);
    // The open elements, innermost last: no native recursion however deep the tree is.
    std::vector<OpenElement> open;
    open.emplace_back();
    if (!StartElement(out, static_cast<XMLElement*>(this), indent, scope, extra, open.back())) return;
    while (!open.empty()) {
        // The kernel buffer grows by a fixed step; doubling keeps a long output linear.
        if (out.GetCapacity() - out.GetSize() < 4096) out.Reserve(out.GetCapacity() * 2 + 4096);
        OpenElement& top = open.back();
        if (top.Next < top.Element->GetChildCount()) {
            XMLNode* child = top.Element->GetChild(top.Next++);
            const int32_t at = top.Lines ? top.Indent + step : 0;
            if (top.Lines) out.AppendString("\n");
            if (!child) continue;
            if (child->GetKind() != XMLNodeKind::Element) {
                child->AppendLeafXMLString(out, at);
                continue;
            }
            NsList parentScope = top.Scope;
            open.emplace_back();
            if (!StartElement(out, static_cast<XMLElement*>(child), at, parentScope, nullptr, open.back()))
                open.pop_back();
            continue;
        }
        if (top.Lines) {
            out.AppendString("\n");
            AppendIndent(out, top.Indent);
        }
        out.AppendString("</");
        out.AppendString(top.QualifiedName.data(), intptr_t(top.QualifiedName.size()));
        out.AppendString(">");
        open.pop_back();
    }
}

// ---- text services ----

bool XMLNode::IsXmlWhitespace(uint32_t ch)
{
    return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || (ch >= 0x2000 && ch <= 0x200B) || ch == 0x2028 ||
           ch == 0x2029 || ch == 0x205F || ch == 0x3000;
}

uint32_t XMLNode::DecodeChar(const char* text, size_t size, size_t& i)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char c = s[i];
    if (c < 0x80) return ++i, c;
    const int extra = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
    if (extra < 0) return ++i, 0xFFFD;
    uint32_t ch = c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        if (i + size_t(k) >= size || (s[i + size_t(k)] & 0xC0) != 0x80) return ++i, 0xFFFD;
        ch = (ch << 6) | (s[i + size_t(k)] & 0x3F);
    }
    static constexpr uint32_t Minimum[4] = {0, 0x80, 0x800, 0x10000};
    if (ch < Minimum[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return ++i, 0xFFFD;
    i += size_t(extra) + 1;
    return ch;
}

void XMLNode::TrimRange(const char* text, size_t size, size_t& begin, size_t& end)
{
    begin = 0;
    while (begin < size) {
        size_t at = begin;
        if (!IsXmlWhitespace(DecodeChar(text, size, at))) break;
        begin = at;
    }
    end = size;
    while (end > begin) {
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        size_t at = start;
        if (!IsXmlWhitespace(DecodeChar(text, size, at)) || at != end) break;
        end = start;
    }
}

bool XMLNode::IsAllWhitespace(const ASString& text)
{
    size_t begin = 0, end = 0;
    TrimRange(text.ToCStr(), text.GetSize(), begin, end);
    return begin == end;
}

ASString XMLNode::Trimmed(const ASString& text)
{
    size_t begin = 0, end = 0;
    TrimRange(text.ToCStr(), text.GetSize(), begin, end);
    if (begin == 0 && end == text.GetSize()) return text;
    return MakeString(*text.GetManager(), text.ToCStr() + begin, end - begin);
}

ASString XMLNode::MakeString(ASStringManager& strings, const char* bytes, size_t size)
{
    ASString s(strings);
    if (ASStringNode* node = strings.CreateStringNode(bytes, size)) s.AssignNode(node);
    return s;
}

void XMLNode::EscapeText(StringBuffer& out, const char* text, size_t size)
{
    size_t run = 0;
    for (size_t i = 0; i < size; ++i) {
        const char* with = nullptr;
        switch (text[i]) {
        case '"': with = "&quot;"; break;
        case '&': with = "&amp;"; break;
        case '\'': with = "&apos;"; break;
        case '<': with = "&lt;"; break;
        case '>': with = "&gt;"; break;
        default: continue;
        }
        out.AppendString(text + run, intptr_t(i - run));
        out.AppendString(with);
        run = i + 1;
    }
    out.AppendString(text + run, intptr_t(size - run));
}

void XMLNode::EscapeAttributeValue(StringBuffer& out, const char* text, size_t size)
{
    size_t run = 0;
    for (size_t i = 0; i < size; ++i) {
        const char* with = nullptr;
        switch (text[i]) {
        case '\t': with = "&#x9;"; break;
        case '\n': with = "&#xA;"; break;
        case '\r': with = "&#xD;"; break;
        case '"': with = "&quot;"; break;
        case '&': with = "&amp;"; break;
        case '\'': with = "&apos;"; break;
        case '<': with = "&lt;"; break;
        default: continue;
        }
        out.AppendString(text + run, intptr_t(i - run));
        out.AppendString(with);
        run = i + 1;
    }
    out.AppendString(text + run, intptr_t(size - run));
}

void XMLNode::AppendIndent(StringBuffer& out, int32_t count)
{
    static constexpr char Spaces[] = "          ";
    while (count > 0) {
        const int32_t chunk = count > 10 ? 10 : count;
        out.AppendString(Spaces, chunk);
        count -= chunk;
    }
}

bool XMLNode::IsValidName(const ASString& name)
{
    const char* text = name.ToCStr();
    const size_t size = name.GetSize();
    if (size == 0) return false;
    auto isStart = [](uint32_t c) {
        return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
               (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
               (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F) ||
               (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
               (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    };
    size_t i = 0;
    bool first = true;
    while (i < size) {
        const size_t at = i;
        const uint32_t c = DecodeChar(text, size, i);
        // A malformed byte decodes as U+FFFD, which must not pass for a name character.
        if (c == 0xFFFD && !(i - at == 3 && static_cast<unsigned char>(text[at]) == 0xEF)) return false;
        const bool ok = isStart(c) || (!first && (c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
                                                  (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040));
        if (!ok) return false;
        first = false;
    }
    return true;
}

instance::Namespace* XMLNode::CopyNamespace(ScriptVM& vm, const instance::Namespace* ns)
{
    NamespacePoolHandle* handle = vm.GetNamespacePool();
    if (!handle || !ns) return nullptr;
    // The VM's xml namespace carries no prefix of its own, but names in it are always "xml:".
    ScriptValue prefix(ns->GetPrefix());
    if (ns == vm.GetXmlNamespace() && prefix.IsUndefined()) prefix = ScriptValue(MakeString(vm.GetStringManager(), "xml", 3));
    return handle->GetPool().MakeNamespace(NamespaceKind::Public, ns->GetUri(), prefix);
}

bool XMLNode::SameUri(const instance::Namespace* a, const instance::Namespace* b)
{
    return a && b && a->GetUri().GetNode() == b->GetUri().GetNode();
}

bool XMLNode::SameUriAndKind(const instance::Namespace* a, const instance::Namespace* b)
{
    return SameUri(a, b) && a->GetKind() == b->GetKind();
}

bool XMLNode::SameUriAndPrefix(const instance::Namespace* a, const instance::Namespace* b)
{
    return SameUri(a, b) && ScriptValue::StrictEqual(a->GetPrefix(), b->GetPrefix());
}

} // namespace Vantorium::Wqo
