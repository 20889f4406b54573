// XMLParserContext: one parse of XML text into nodes over Expat, created without namespace
// processing: it splits prefixes, binds namespaces and builds the nodes from Expat's callbacks.
// The text comes from scripts and movies, so nothing is expanded or fetched: internal entities
// stay unexpanded in content, a document that declares any entity is refused (1090), no external
// entity is ever read, and nesting deeper than MaxDepth stops the parse (1090).
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/ASString.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/toplevel/XMLNode.h"

#include <cstdint>
#include <string>

typedef struct XML_ParserStruct* XML_Parser;

namespace Vantorium::Wqo {

class XMLElement;

class XMLParserContext {
public:
    // The deepest element nesting a parse accepts.
    static constexpr uint32_t MaxDepth = 4096;
    enum State : uint32_t { None = 0, Element = 1, Text = 2, Comment = 3, XmlDecl = 4, Instruction = 7 };

    // traits: the XML instance traits the nodes are made with.
    XMLParserContext(ScriptVM& vm, ScriptTraits* traits);
    ~XMLParserContext();
    XMLParserContext(const XMLParserContext&) = delete;
    XMLParserContext& operator=(const XMLParserContext&) = delete;

    // Parses text from position to its end; position moves past what was consumed. False when a
    // script error was raised or the input was rejected without one (check the VM).
    bool Parse(const ASString& text, size_t& position, bool oneItem);
    bool IsValid() const { return Parser != nullptr; }

    XMLNode* GetCurrentNode() const { return Current.Get(); }
    const ArrayData<ScriptPtr<XMLNode>>& GetTopLevel() const { return TopLevel; }

private:
    static void OnStartElement(void* user, const char* name, const char** attributes);
    static void OnEndElement(void* user, const char* name);
    static void OnCharacters(void* user, const char* text, int length);
    static void OnComment(void* user, const char* text);
    static void OnInstruction(void* user, const char* target, const char* data);
    static void OnXmlDecl(void* user, const char* version, const char* encoding, int standalone);
    static void OnDoctypeStart(void* user, const char* name, const char* sysid, const char* pubid, int internal);
    static void OnDoctypeEnd(void* user);
    static void OnDefault(void* user, const char* text, int length);
    static void OnEntityDecl(void* user, const char* name, int parameter, const char* value, int length,
                             const char* base, const char* systemId, const char* publicId, const char* notation);

    void SetState(State state);
    void Attach(XMLNode* node);
    void StartElement(const char* name, const char** attributes);
    // Raises a TypeError and stops the parser for good.
    void Abort(int32_t error);
    bool IsElementOpen() const { return Open.GetSize() && Open[Open.GetSize() - 1] == 1; }

    ScriptVM& VM;
    ScriptTraits* Traits;
    XML_Parser Parser = nullptr;
    char Separator = ':';
    State Current_State = None;
    ScriptPtr<XMLNode> Current;
    ArrayData<ScriptPtr<XMLNode>> TopLevel;
    std::string Accumulator;
    ArrayData<uint8_t> Open;
    uint32_t Depth = 0;
    // Declarations made by the open elements (per element, and in all): with none in scope the
    // walks up the parents are skipped, so deep documents parse in linear time.
    ArrayData<uint32_t> ScopeCounts;
    size_t InScope = 0;
};

} // namespace Vantorium::Wqo
