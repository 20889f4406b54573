#include "ui/script/classes/toplevel/XMLParserContext.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/toplevel/XMLAttribute.h"
#include "ui/script/classes/toplevel/XMLClass.h"
#include "ui/script/classes/toplevel/XMLComment.h"
#include "ui/script/classes/toplevel/XMLElement.h"
#include "ui/script/classes/toplevel/XMLProcessingInstruction.h"
#include "ui/script/classes/toplevel/XMLText.h"

// The amplification limits are declared only for builds with DTD support, which Debian's has.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <cstring>
#include <vector>

namespace Vantorium::Wqo {

namespace XMLParserErrors {
constexpr int32_t NoMemory = 1000;
constexpr int32_t UnboundPrefix = 1083;
constexpr int32_t BadPrefix = 1084;
constexpr int32_t Unterminated = 1085;
constexpr int32_t MarkupAfterRoot = 1088;
constexpr int32_t Malformed = 1090;
constexpr int32_t UnterminatedCData = 1091;
constexpr int32_t UnclosedToken = 1097;
constexpr int32_t DuplicateAttribute = 1104;
} // namespace XMLParserErrors

XMLParserContext::XMLParserContext(ScriptVM& vm, ScriptTraits* traits)
    : VM(vm), Traits(traits), TopLevel(vm.GetHeap(), 340), Open(vm.GetHeap(), 340), ScopeCounts(vm.GetHeap(), 340)
{
    Parser = XML_ParserCreate(nullptr);
    if (!Parser) return;
    XML_SetUserData(Parser, this);
    XML_SetElementHandler(Parser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(Parser, OnCharacters);
    XML_SetXmlDeclHandler(Parser, OnXmlDecl);
    XML_SetDoctypeDeclHandler(Parser, OnDoctypeStart, OnDoctypeEnd);
    // The default handler keeps internal entity references from being expanded in content.
    XML_SetDefaultHandler(Parser, OnDefault);
    // Attribute values would still expand what a DTD declares: any declaration ends the parse.
    XML_SetEntityDeclHandler(Parser, OnEntityDecl);
    XML_SetParamEntityParsing(Parser, XML_PARAM_ENTITY_PARSING_NEVER);
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4)
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(Parser, 2.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(Parser, 1024 * 1024);
#endif
    const XMLSettings& settings = static_cast<XMLClass*>(traits->GetClass())->Settings;
    if (!settings.IgnoreComments) XML_SetCommentHandler(Parser, OnComment);
    if (!settings.IgnoreProcessingInstructions) XML_SetProcessingInstructionHandler(Parser, OnInstruction);
}

XMLParserContext::~XMLParserContext()
{
    if (Parser) XML_ParserFree(Parser);
}

void XMLParserContext::Abort(int32_t error)
{
    VM.ThrowTypeError(ScriptError(error, VM));
    XML_StopParser(Parser, XML_FALSE);
}

void XMLParserContext::SetState(State state)
{
    if (state == Current_State) return;
    if (Current_State == Text) {
        size_t begin = 0, end = Accumulator.size();
        if (static_cast<XMLClass*>(Traits->GetClass())->Settings.IgnoreWhitespace)
            XMLNode::TrimRange(Accumulator.data(), Accumulator.size(), begin, end);
        if (end > begin) {
            ScriptPtr<XMLNode> text;
            text.Pick(XMLText::Make(Traits, XMLNode::MakeString(VM.GetStringManager(), Accumulator.data() + begin,
                                                                end - begin),
                                    nullptr));
            if (text) Attach(text.Get());
        }
        Accumulator.clear();
    }
    Current_State = state;
}

void XMLParserContext::Attach(XMLNode* node)
{
    XMLNode* current = Current.Get();
    if (current && current->GetKind() == XMLNodeKind::Element) {
        node->SetParent(static_cast<XMLElement*>(current));
        current->AddChild(node);
        return;
    }
    TopLevel.PushBack(ScriptPtr<XMLNode>(node));
    Current.SetPtr(node);
}

void XMLParserContext::OnCharacters(void* user, const char* text, int length)
{
    auto* self = static_cast<XMLParserContext*>(user);
    self->SetState(Text);
    self->Accumulator.append(text, size_t(length));
}

void XMLParserContext::OnComment(void* user, const char* text)
{
    auto* self = static_cast<XMLParserContext*>(user);
    self->SetState(Comment);
    ScriptPtr<XMLNode> node;
    node.Pick(XMLComment::Make(self->Traits, XMLNode::MakeString(self->VM.GetStringManager(), text, std::strlen(text)),
                               nullptr));
    if (node) self->Attach(node.Get());
}

void XMLParserContext::OnInstruction(void* user, const char* target, const char* data)
{
    auto* self = static_cast<XMLParserContext*>(user);
    self->SetState(Instruction);
    ASStringManager& strings = self->VM.GetStringManager();
    ScriptPtr<XMLNode> node;
    node.Pick(XMLProcessingInstruction::Make(self->Traits, XMLNode::MakeString(strings, target, std::strlen(target)),
                                             XMLNode::MakeString(strings, data, std::strlen(data)), nullptr));
    if (!node) return;
    self->Attach(node.Get());
    // A top-level instruction is an item of its own.
    if (self->Current.Get() == node.Get()) XML_StopParser(self->Parser, XML_TRUE);
}

void XMLParserContext::OnXmlDecl(void* user, const char*, const char*, int)
{
    static_cast<XMLParserContext*>(user)->SetState(XmlDecl);
}

void XMLParserContext::OnDoctypeStart(void* user, const char*, const char*, const char*, int)
{
    static_cast<XMLParserContext*>(user)->Open.PushBack(6);
}

void XMLParserContext::OnDoctypeEnd(void* user)
{
    auto* self = static_cast<XMLParserContext*>(user);
    if (self->Open.GetSize()) self->Open.RemoveAt(self->Open.GetSize() - 1);
}

void XMLParserContext::OnDefault(void*, const char*, int) {}

void XMLParserContext::OnEntityDecl(void* user, const char*, int, const char*, int, const char*, const char*,
                                    const char*, const char*)
{
    static_cast<XMLParserContext*>(user)->Abort(XMLParserErrors::Malformed);
}

void XMLParserContext::OnEndElement(void* user, const char*)
{
    auto* self = static_cast<XMLParserContext*>(user);
    self->SetState(Element);
    if (self->Open.GetSize()) self->Open.RemoveAt(self->Open.GetSize() - 1);
    if (self->Depth) --self->Depth;
    if (const size_t n = self->ScopeCounts.GetSize()) {
        self->InScope -= self->ScopeCounts[n - 1];
        self->ScopeCounts.RemoveAt(n - 1);
    }
    if (XMLNode* current = self->Current.Get())
        if (XMLElement* parent = current->GetParent()) self->Current.SetPtr(parent);
}

void XMLParserContext::OnStartElement(void* user, const char* name, const char** attributes)
{
    static_cast<XMLParserContext*>(user)->StartElement(name, attributes);
}

void XMLParserContext::StartElement(const char* name, const char** attributes)
{
    SetState(Element);
    Open.PushBack(1);
    if (++Depth > MaxDepth) return Abort(XMLParserErrors::Malformed);
    ASStringManager& strings = VM.GetStringManager();
    NamespacePoolHandle* pool = VM.GetNamespacePool();
    std::vector<ScriptPtr<instance::Namespace>> declared;
    for (const char** a = attributes; a[0]; a += 2) {
        const char* n = a[0];
        if (n[0] == ':') return Abort(XMLParserErrors::BadPrefix);
        const size_t length = std::strlen(n);
        if (length < 5 || std::memcmp(n, "xmlns", 5) != 0) continue;
        const char* prefix = length > 5 && n[5] == ':' ? n + 6 : "";
        ScriptPtr<instance::Namespace> ns;
        ns.Pick(XMLNode::CopyNamespace(VM, VM.GetPublicNamespace()));
        if (!ns || !pool) return Abort(XMLParserErrors::NoMemory);
        ScriptPtr<instance::Namespace> made;
        made.Pick(VM.MakeNamespace(NamespaceKind::Public, a[1], std::strlen(a[1])));
        if (!made) return Abort(XMLParserErrors::NoMemory);
        ns->Assign(*made.Get());
        ns->SetPrefix(ScriptValue(XMLNode::MakeString(strings, prefix, std::strlen(prefix))));
        declared.push_back(ns);
    }
    if (name[0] == ':') return Abort(XMLParserErrors::BadPrefix);
    const char* colon = std::strchr(name, Separator);
    const ASString prefix = XMLNode::MakeString(strings, name, colon ? size_t(colon - name) : 0);
    const char* local = colon ? colon + 1 : name;
    XMLNode* current = Current.Get();
    instance::Namespace* ns = nullptr;
    for (const auto& d : declared) {
        const ScriptValue& p = d->GetPrefix();
        if (p.GetKind() == ScriptValue::Kind_String && p.GetStringNode() == prefix.GetNode()) {
            ns = d.Get();
            break;
        }
    }
    const bool xmlPrefix = prefix.GetSize() == 3 && std::memcmp(prefix.ToCStr(), "xml", 3) == 0;
    if (!ns && current && (InScope || xmlPrefix)) ns = current->FindNamespaceByPrefix(prefix, nullptr);
    if (!ns) {
        if (prefix.GetSize() != 0) return Abort(XMLParserErrors::UnboundPrefix);
        if (instance::Namespace* dflt = VM.GetDefaultXmlNamespace()) {
            for (const auto& d : declared)
                if (XMLNode::SameUri(d.Get(), dflt)) {
                    ns = d.Get();
                    break;
                }
            if (!ns && current && (InScope || XMLNode::SameUri(dflt, VM.GetXmlNamespace())))
                ns = current->FindNamespaceByURI(dflt->GetUri(), nullptr);
            if (!ns) ns = dflt;
        } else {
            ns = VM.GetPublicNamespace();
        }
    }
    XMLElement* parent = current && current->GetKind() == XMLNodeKind::Element ? static_cast<XMLElement*>(current)
                                                                                 : nullptr;
    ScriptPtr<XMLElement> element;
    element.Pick(XMLElement::Make(Traits, ns, XMLNode::MakeString(strings, local, std::strlen(local)), parent));
    if (!element) return Abort(XMLParserErrors::NoMemory);
    if (parent) parent->AddChild(element.Get());
    else TopLevel.PushBack(ScriptPtr<XMLNode>(element.Get()));
    for (const auto& d : declared) element->AddDeclaration(d.Get());
    if (!ScopeCounts.PushBack(uint32_t(declared.size()))) return Abort(XMLParserErrors::NoMemory);
    InScope += declared.size();
    for (const char** a = attributes; a[0]; a += 2) {
        const char* n = a[0];
        const size_t length = std::strlen(n);
        if (length >= 5 && std::memcmp(n, "xmlns", 5) == 0) continue;
        const char* c = std::strchr(n, Separator);
        instance::Namespace* attributeNs = VM.GetPublicNamespace();
        if (c) {
            const ASString p = XMLNode::MakeString(strings, n, size_t(c - n));
            const bool xml = p.GetSize() == 3 && std::memcmp(p.ToCStr(), "xml", 3) == 0;
            instance::Namespace* found = InScope || xml ? element->FindNamespaceByPrefix(p, nullptr) : nullptr;
            if (found) attributeNs = found;
        }
        const char* attributeName = c ? c + 1 : n;
        ScriptPtr<XMLAttribute> attribute;
        attribute.Pick(XMLAttribute::Make(Traits, attributeNs,
                                          XMLNode::MakeString(strings, attributeName, std::strlen(attributeName)),
                                          XMLNode::MakeString(strings, a[1], std::strlen(a[1])), element.Get()));
        if (!attribute) return Abort(XMLParserErrors::NoMemory);
        element->AddAttribute(attribute.Get());
    }
    Current.SetPtr(element.Get());
}

bool XMLParserContext::Parse(const ASString& text, size_t& position, bool oneItem)
{
    using namespace XMLParserErrors;
    if (!Parser) {
        VM.ThrowTypeError(ScriptError(NoMemory, VM));
        return false;
    }
    const size_t size = text.GetSize() > position ? text.GetSize() - position : 0;
    const char* start = text.ToCStr() + position;
    // Expat takes an int length; longer texts are refused as malformed rather than cut.
    if (size > size_t(INT32_MAX)) {
        VM.ThrowTypeError(ScriptError(Malformed, VM));
        return false;
    }
    const XML_Status status = XML_Parse(Parser, start, int(size), XML_TRUE);
    auto advance = [&] {
        const XML_Index at = XML_GetCurrentByteIndex(Parser);
        if (at > 0) position += size_t(at) < size ? size_t(at) : size;
    };
    if (status == XML_STATUS_OK) {
        position += size;
        SetState(None);
        return true;
    }
    const XML_Error code = XML_GetErrorCode(Parser);
    int32_t error = 0;
    bool ok = false;
    switch (code) {
    case XML_ERROR_NONE: {
        const XMLNode* current = Current.Get();
        const char* close = static_cast<const char*>(memmem(start, size, "?>", 2));
        if (current && current->GetKind() == XMLNodeKind::ProcessingInstruction && close) {
            position += size_t(close - start) + 2;
            return true;
        }
        error = Malformed;
        break;
    }
    case XML_ERROR_NO_MEMORY: error = NoMemory; break;
    case XML_ERROR_NO_ELEMENTS:
        if (!oneItem && Current && IsElementOpen()) error = Unterminated;
        else {
            if (!oneItem) advance();
            SetState(None);
            return false;
        }
        break;
    case XML_ERROR_INVALID_TOKEN:
        if (Current) error = Malformed;
        else {
            advance();
            SetState(None);
            return false;
        }
        break;
    case XML_ERROR_UNCLOSED_TOKEN: error = UnclosedToken; break;
    case XML_ERROR_TAG_MISMATCH: error = IsElementOpen() ? Unterminated : Malformed; break;
    case XML_ERROR_DUPLICATE_ATTRIBUTE: error = DuplicateAttribute; break;
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
        if (oneItem) ok = true;
        else error = Current && IsElementOpen() ? Unterminated : MarkupAfterRoot;
        break;
    case XML_ERROR_UNCLOSED_CDATA_SECTION: error = UnterminatedCData; break;
    case XML_ERROR_ABORTED: SetState(None); return false;
    default: error = Malformed; break;
    }
    advance();
    SetState(None);
    if (ok) return true;
    VM.ThrowTypeError(ScriptError(error, VM));
    return false;
}

} // namespace Vantorium::Wqo
