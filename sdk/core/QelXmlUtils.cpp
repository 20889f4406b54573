#include "sdk/core/QelXmlUtils.h"

#include "sdk/core/QelArray.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelXmlMemory.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/dict.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Outside files never reach the network, never pull in external entities, external DTDs or
// included documents, and stay within the parser's ordinary size limits.
constexpr int kRefusedXmlOptions = XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID |
                         XML_PARSE_XINCLUDE | XML_PARSE_HUGE;

int SafeXmlOptions(int options) { return (options & ~kRefusedXmlOptions) | XML_PARSE_NONET; }

xmlNode* XmlRootOrFree(xmlDoc* document)
{
    if (!document) return nullptr;
    xmlNode* root = xmlDocGetRootElement(document);
    if (!root) xmlFreeDoc(document);
    return root;
}

// The attribute node of that name; a prefixed name ("xml:lang") also finds the attribute of the
// namespace the prefix stands for, as the parser keeps only the local name.
xmlAttr* FindXmlAttribute(xmlNode* element, const char* name)
{
    if (!element || element->type != XML_ELEMENT_NODE || !name) return nullptr;
    if (xmlAttr* a = xmlHasProp(element, QelXmlChars(name))) return a;
    const char* colon = std::strchr(name, ':');
    if (!colon || colon == name || colon[1] == 0) return nullptr;
    const QelString prefix(name, size_t(colon - name));
    const xmlChar* uri = nullptr;
    if (prefix == "xml") {
        uri = XML_XML_NAMESPACE;
    } else {
        xmlNs* ns = xmlSearchNs(element->doc, element, QelXmlChars(prefix.Buffer()));
        if (!ns) return nullptr;
        uri = ns->href;
    }
    return xmlHasNsProp(element, QelXmlChars(colon + 1), uri);
}

} // namespace

void QelXmlInitialize()
{
    // Hooks first: libxml2 must not hand out a block before its allocator is the SDK's.
    static const bool ready = [] {
        QelInstallXmlMemoryHooks();
        xmlInitParser();
        return true;
    }();
    (void)ready;
}

xmlNode* QelXmlReadFileSilently(const char* path, int options, xmlParserCtxt* context)
{
    QelXmlInitialize();
    if (!path || !*path) return nullptr;
    options = SafeXmlOptions(options);
    return XmlRootOrFree(context ? xmlCtxtReadFile(context, path, nullptr, options) : xmlReadFile(path, nullptr, options));
}

xmlNode* QelXmlReadFile(const char* path, int options, xmlParserCtxt* context)
{
    xmlNode* root = QelXmlReadFileSilently(path, options, context);
    if (!root) QelXmlPrintError("Cannot read file %s", path, nullptr);
    return root;
}

xmlNode* QelXmlReadText(const char* text, int options, xmlParserCtxt* context)
{
    QelXmlInitialize();
    if (!text) return nullptr;
    options = SafeXmlOptions(options);
    xmlDoc* document = context ? xmlCtxtReadDoc(context, QelXmlChars(text), nullptr, nullptr, options)
                               : xmlReadDoc(QelXmlChars(text), nullptr, nullptr, options);
    return XmlRootOrFree(document);
}

xmlNode* QelXmlReadMemory(const void* bytes, size_t size, int options)
{
    QelXmlInitialize();
    if (!bytes || size > size_t(INT32_MAX)) return nullptr;
    return XmlRootOrFree(xmlReadMemory(static_cast<const char*>(bytes), int(size), nullptr, nullptr,
                                       SafeXmlOptions(options)));
}

bool QelXmlPrologHasNoDtd(const char* bytes, size_t size)
{
    if (!bytes) return false;
    const char* p = bytes;
    const char* const end = bytes + size;
    if (size >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
    auto skipPast = [&](const char* close) {
        const size_t n = std::strlen(close);
        for (; p + n <= end; ++p)
            if (std::memcmp(p, close, n) == 0) {
                p += n;
                return true;
            }
        return false;
    };
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++p;
            continue;
        }
        if (c != '<' || p + 1 >= end) return false;
        if (p[1] == '?') {
            if (!skipPast("?>")) return false;
        } else if (p[1] == '!') {
            if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
                p += 4;
                if (!skipPast("-->")) return false;
            } else {
                return false; // <!DOCTYPE or anything else declared before the root
            }
        } else {
            return true;
        }
    }
    return false;
}

namespace {

// The safe options of a bulk read: "huge" only for a prolog without a DTD.
int BulkOptions(int options, bool noDtd)
{
    options = SafeXmlOptions(options);
    return noDtd ? options | XML_PARSE_HUGE : options;
}

int ReadFromFile(void* file, char* buffer, int length)
{
    const size_t got = std::fread(buffer, 1, size_t(length), static_cast<std::FILE*>(file));
    return got == 0 && std::ferror(static_cast<std::FILE*>(file)) ? -1 : int(got);
}

// The parse of a document without a DTD, as xmlReadMemory and xmlReadIO do it but for the table of
// IDs: without a DTD only xml:id would go in it, no reader asks it, and filling it costs two
// lookups per attribute. The tree is the same.
xmlDoc* ParseWithoutIds(xmlParserCtxt* context, const char* path, int options)
{
    if (!context) return nullptr;
    xmlCtxtUseOptions(context, options);
    context->loadsubset |= XML_SKIP_IDS;
    if (path && context->input && !context->input->filename)
        context->input->filename = reinterpret_cast<char*>(xmlStrdup(QelXmlChars(path)));
    xmlParseDocument(context);
    xmlDoc* document = context->myDoc;
    context->myDoc = nullptr;
    if (document && !context->wellFormed && !context->recovery) {
        xmlFreeDoc(document);
        document = nullptr;
    }
    // The document holds a reference of its own to the dictionary of its names.
    xmlFreeParserCtxt(context);
    return document;
}

// Parses the bytes (or, without them, the file) of a bulk read; null on failure. A prolog without
// a DTD is parsed under the arena when one is given; inArena tells whether the document lives there.
xmlDoc* ParseBulk(const void* bytes, size_t size, const char* path, int options, QelXmlArena* arena, bool& inArena)
{
    QelXmlInitialize();
    inArena = false;
    if (!bytes && (!path || !*path)) return nullptr;
    if (bytes && size > size_t(INT32_MAX)) return nullptr;
    std::FILE* file = nullptr;
    bool noDtd = false;
    if (bytes) {
        noDtd = QelXmlPrologHasNoDtd(static_cast<const char*>(bytes), size);
    } else {
        file = std::fopen(path, "rb");
        if (!file) return nullptr;
        // The prolog is judged from the file's first bytes; one longer than this keeps the limits.
        // A smaller file needs a buffer of its own size only.
        constexpr size_t kPrologWindow = 1 << 20;
        size_t window = kPrologWindow;
        if (std::fseek(file, 0, SEEK_END) == 0) {
            const long end = std::ftell(file);
            if (end >= 0 && size_t(end) < window) window = size_t(end);
        }
        QelArray<char> head;
        if (std::fseek(file, 0, SEEK_SET) == 0 && window > 0 && head.Resize(int(window))) {
            const size_t got = std::fread(head.GetArray(), 1, window, file);
            noDtd = QelXmlPrologHasNoDtd(head.GetArray(), got);
        }
    }
    options = BulkOptions(options, noDtd);
    auto parse = [&]() -> xmlDoc* {
        if (bytes) {
            if (!noDtd) return xmlReadMemory(static_cast<const char*>(bytes), int(size), nullptr, nullptr, options);
            return ParseWithoutIds(xmlCreateMemoryParserCtxt(static_cast<const char*>(bytes), int(size)), nullptr,
                                   options);
        }
        // A file that starts as plain XML is read from the handle already open; any other (one
        // with a DTD, or compressed) through libxml2's own loading.
        if (noDtd && std::fseek(file, 0, SEEK_SET) == 0)
            return ParseWithoutIds(
                xmlCreateIOParserCtxt(nullptr, nullptr, &ReadFromFile, nullptr, file, XML_CHAR_ENCODING_NONE), path,
                options);
        std::fclose(file);
        file = nullptr;
        return xmlReadFile(path, nullptr, options);
    };
    xmlDoc* document = nullptr;
    // A document with a DTD may declare entities, whose reads could reach state libxml2 keeps
    // beyond the document: it is read on the heap.
    if (arena && noDtd) {
        // libxml2's global tables are made before the arena is current: they outlive documents.
        xmlInitParser();
        QelXmlArena::Scope scope(*arena);
        document = parse();
        // libxml2 copies a parse error into its per-thread last error: arena memory, so the copy
        // goes before the arena stops being current.
        xmlResetLastError();
        inArena = document != nullptr;
    } else {
        document = parse();
    }
    if (file) std::fclose(file);
    return document;
}

} // namespace

xmlNode* QelXmlReadBulkMemory(const void* bytes, size_t size, int options)
{
    bool inArena = false;
    return XmlRootOrFree(ParseBulk(bytes, size, nullptr, options, nullptr, inArena));
}

xmlNode* QelXmlReadBulkFile(const char* path, int options)
{
    bool inArena = false;
    return XmlRootOrFree(ParseBulk(nullptr, 0, path, options, nullptr, inArena));
}

xmlNode* QelXmlBulkDocument::ReadMemory(const void* bytes, size_t size, int options)
{
    return Read(bytes, size, nullptr, options);
}

xmlNode* QelXmlBulkDocument::ReadFile(const char* path, int options) { return Read(nullptr, 0, path, options); }

xmlNode* QelXmlBulkDocument::Read(const void* bytes, size_t size, const char* path, int options)
{
    Release();
    mArena = QelNew<QelXmlArena>();
    bool inArena = false;
    mDocument = ParseBulk(bytes, size, path, options, mArena, inArena);
    if (!inArena) {
        QelDelete(mArena);
        mArena = nullptr;
        // As after a read in the arena, whose error texts cannot outlive it.
        xmlResetLastError();
    }
    mRoot = mDocument ? xmlDocGetRootElement(mDocument) : nullptr;
    if (!mRoot) Release();
    return mRoot;
}

void QelXmlBulkDocument::Release()
{
    if (mArena) {
        if (mDocument) {
            // The dictionary of names holds a lock of its own, not arena memory: it goes the
            // ordinary way, its pools as no-ops.
            QelXmlArena::Scope scope(*mArena);
            xmlDict* dictionary = mDocument->dict;
            mDocument->dict = nullptr;
            if (dictionary) xmlDictFree(dictionary);
        }
        QelDelete(mArena);
    } else if (mDocument) {
        xmlFreeDoc(mDocument);
    }
    mArena = nullptr;
    mDocument = nullptr;
    mRoot = nullptr;
}

void QelXmlFreeDocumentOf(xmlNode* node)
{
    if (node && node->doc) xmlFreeDoc(node->doc);
}

void QelXmlFreeDocument(xmlDoc* document)
{
    if (document) xmlFreeDoc(document);
}

void QelXmlWalk(xmlNode* node, QelXmlVisitor visitor, void* context)
{
    if (!node || !visitor) return;
    auto descends = [](xmlNode* n) { return n->type != XML_ENTITY_REF_NODE && n->children; };
    if (!visitor(node, context) || !descends(node)) return;

    // Each level holds the child being walked; no recursion, so depth costs heap, not stack.
    QelArray<xmlNode*> path;
    if (path.Add(node->children) < 0) return;
    while (path.GetCount() > 0) {
        xmlNode* current = path[path.GetCount() - 1];
        if (!current) {
            path.RemoveLast();
            if (path.GetCount() > 0) path[path.GetCount() - 1] = path[path.GetCount() - 1]->next;
            continue;
        }
        if (visitor(current, context) && descends(current)) {
            if (path.Add(current->children) < 0) return;
        } else {
            path[path.GetCount() - 1] = current->next;
        }
    }
}

xmlNode* QelXmlFindChild(xmlNode* node, const char* name)
{
    if (!node || node->type == XML_ENTITY_REF_NODE) return nullptr;
    for (xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && QelXmlIsElementNamed(child, name)) return child;
    return nullptr;
}

xmlNode* QelXmlFindElement(xmlNode* node, const char* name)
{
    if (node && node->type == XML_ELEMENT_NODE && QelXmlIsElementNamed(node, name)) return node;
    return QelXmlFindChild(node, name);
}

bool QelXmlIsElementNamed(const xmlNode* node, const char* name)
{
    return node && node->name && name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool QelXmlHasAttribute(xmlNode* element, const char* name) { return FindXmlAttribute(element, name) != nullptr; }

QelString QelXmlGetAttribute(xmlNode* element, const char* name, const char* defaultValue)
{
    xmlAttr* attribute = FindXmlAttribute(element, name);
    if (!attribute) return QelString(defaultValue);
    // A default declared in the document's internal subset comes back as the declaration.
    xmlChar* value = attribute->type == XML_ATTRIBUTE_DECL
                         ? xmlStrdup(reinterpret_cast<xmlAttribute*>(attribute)->defaultValue)
                         : xmlNodeListGetString(element->doc, attribute->children, 1);
    QelString result(value ? reinterpret_cast<const char*>(value) : "");
    if (value) xmlFree(value);
    return result;
}

float QelXmlGetFloatAttribute(xmlNode* element, const char* name, float defaultValue)
{
    if (!FindXmlAttribute(element, name)) return defaultValue;
    const QelString text = QelXmlGetAttribute(element, name);
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.Buffer(), &end);
    return end != text.Buffer() && errno != ERANGE ? value : defaultValue;
}

int QelXmlGetIntAttribute(xmlNode* element, const char* name, int defaultValue)
{
    if (!FindXmlAttribute(element, name)) return defaultValue;
    const QelString text = QelXmlGetAttribute(element, name);
    // A number outside int reads as no number rather than wrapping.
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.Buffer(), &end, 10);
    if (end == text.Buffer() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return defaultValue;
    return int(value);
}

bool QelXmlGetBoolAttribute(xmlNode* element, const char* name, bool defaultValue)
{
    if (!FindXmlAttribute(element, name)) return defaultValue;
    const QelString text = QelXmlGetAttribute(element, name);
    static constexpr const char* kTrue[] = {"true", "on", "yes", "enabled"};
    static constexpr const char* kFalse[] = {"false", "off", "no", "disabled"};
    for (const char* word : kTrue)
        if (text.CompareNoCase(word) == 0) return true;
    for (const char* word : kFalse)
        if (text.CompareNoCase(word) == 0) return false;
    return defaultValue;
}

bool QelXmlSetAttribute(xmlNode* element, const char* name, const char* value)
{
    QelXmlInitialize();
    if (!element || element->type != XML_ELEMENT_NODE || !name || !*name) return false;
    return xmlSetProp(element, QelXmlChars(name), QelXmlChars(value ? value : "")) != nullptr;
}

void QelXmlPrintError(const char* format, const char* first, const char* second)
{
    std::fputs("Error: ", stdout);
    if (format) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
        std::printf(format, first ? first : "", second ? second : "");
#pragma GCC diagnostic pop
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
}
