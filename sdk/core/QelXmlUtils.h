// Small helpers over libxml2 shared by every SDK reader of XML (localisation tables, shader
// descriptions, container templates): reading a file or text into a document, walking a tree,
// finding elements and reading typed attributes.
// Every read runs with network access off and without external entities, external DTDs or
// XInclude, whatever options the caller asks for: the files come from outside.
#pragma once

#include "sdk/core/QelString.h"

#include <cstddef>

struct _xmlNode;
struct _xmlDoc;
struct _xmlParserCtxt;
typedef struct _xmlNode xmlNode;
typedef struct _xmlDoc xmlDoc;
typedef struct _xmlParserCtxt xmlParserCtxt;

// libxml2 takes text as unsigned bytes (xmlChar); the SDK's text is char.
inline const unsigned char* QelXmlChars(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// Makes libxml2 ready for the SDK (allocation hooks, parser globals); runs once per process.
// Every function here calls it; code that makes libxml2 documents itself calls it first.
void QelXmlInitialize();

// Reads the file (through the context when one is given) and returns the document's root element.
// On failure prints "Error: Cannot read file <path>" to standard output and returns null.
xmlNode* QelXmlReadFile(const char* path, int options, xmlParserCtxt* context);
// The same without the message, for readers that stay silent on a missing or broken file.
xmlNode* QelXmlReadFileSilently(const char* path, int options, xmlParserCtxt* context);
// The same for a NUL-terminated text in memory, silently.
xmlNode* QelXmlReadText(const char* text, int options, xmlParserCtxt* context);

// The same for bytes in memory (no terminator needed), silently.
xmlNode* QelXmlReadMemory(const void* bytes, size_t size, int options);

// Bulk-data documents (COLLADA arrays) hold text nodes beyond the parser's 10 MB default. These
// forms lift that limit, but only for a document whose prolog declares no DTD: the parser's
// "huge" mode also drops its guard against entity amplification, and without a DTD no entity
// can be declared. A document with a DTD is read with the ordinary limits.
xmlNode* QelXmlReadBulkFile(const char* path, int options);
xmlNode* QelXmlReadBulkMemory(const void* bytes, size_t size, int options);
class QelXmlArena;

// A bulk document (as the forms above read it) and the memory it lives in. A document whose
// prolog declares no DTD is parsed into an arena of its own and let go with it in one go: freeing
// a large tree block by block costs about as much as parsing it. Its tree is only read. A document
// with a DTD lives on the heap.
class QelXmlBulkDocument {
public:
    QelXmlBulkDocument() = default;
    ~QelXmlBulkDocument() { Release(); }
    QelXmlBulkDocument(const QelXmlBulkDocument&) = delete;
    QelXmlBulkDocument& operator=(const QelXmlBulkDocument&) = delete;

    // The root element, null when the read failed; the document held before is released first.
    // libxml2's last error is cleared: its texts could be the document's memory.
    xmlNode* ReadFile(const char* path, int options);
    xmlNode* ReadMemory(const void* bytes, size_t size, int options);
    xmlNode* GetRoot() const { return mRoot; }
    bool IsEmpty() const { return !mRoot; }
    void Release();

private:
    xmlNode* Read(const void* bytes, size_t size, const char* path, int options);

    xmlDoc* mDocument = nullptr;
    xmlNode* mRoot = nullptr;
    QelXmlArena* mArena = nullptr;
};

// True when the bytes reach a root element before any "<!DOCTYPE" (after an optional BOM, the
// declaration, processing instructions, comments and blanks); false otherwise or when the prolog
// does not end within the bytes given.
bool QelXmlPrologHasNoDtd(const char* bytes, size_t size);

// Frees the document that owns the node; null does nothing.
void QelXmlFreeDocumentOf(xmlNode* node);
void QelXmlFreeDocument(xmlDoc* document);

// Calls visitor(node, context); when it returns true, walks each child in document order the
// same way (pre-order, every node type). The children of an entity reference belong to the
// entity's declaration, not to the tree, and are not walked.
using QelXmlVisitor = bool (*)(xmlNode* node, void* context);
void QelXmlWalk(xmlNode* node, QelXmlVisitor visitor, void* context);

// The first child element of that name; null when none.
xmlNode* QelXmlFindChild(xmlNode* node, const char* name);
// The node itself when it is an element of that name, else its first child element of that name.
xmlNode* QelXmlFindElement(xmlNode* node, const char* name);
// Byte-wise equality of the node's name with the text; false for null.
bool QelXmlIsElementNamed(const xmlNode* node, const char* name);

// Attribute names may carry a prefix ("xml:lang").
bool QelXmlHasAttribute(xmlNode* element, const char* name);
// The attribute's value, else the default, else the empty text.
QelString QelXmlGetAttribute(xmlNode* element, const char* name, const char* defaultValue = nullptr);
// Decimal reads as "%f" / "%d" do; the default when the attribute is missing, does not start with a
// number, or the number is out of range.
float QelXmlGetFloatAttribute(xmlNode* element, const char* name, float defaultValue);
int QelXmlGetIntAttribute(xmlNode* element, const char* name, int defaultValue);
// "true", "on", "yes", "enabled" and "false", "off", "no", "disabled", in any case; else the default.
bool QelXmlGetBoolAttribute(xmlNode* element, const char* name, bool defaultValue);
// True when the attribute was set.
bool QelXmlSetAttribute(xmlNode* element, const char* name, const char* value);

// Prints "Error: ", the message formatted from the program's own format text and "\n" to standard
// output. Null arguments print as empty texts.
void QelXmlPrintError(const char* format, const char* first, const char* second);
