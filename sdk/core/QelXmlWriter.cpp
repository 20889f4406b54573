#include "sdk/core/QelXmlWriter.h"

#include "sdk/core/QelXmlUtils.h"

#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/tree.h>

#include <cstdio>

QelXmlWriter* QelXmlWriter::Create() { return QelNew<QelXmlWriter>(); }

void QelXmlWriter::Destroy(QelXmlWriter* writer) { QelDelete(writer); }

QelXmlWriter::QelXmlWriter()
{
    QelXmlInitialize();
    mDocument = xmlNewDoc(QelXmlChars("1.0"));
    mValid = mDocument != nullptr;
}

QelXmlWriter::~QelXmlWriter()
{
    if (mDocument) xmlFreeDoc(mDocument);
}

bool QelXmlWriter::Fail()
{
    mValid = false;
    return false;
}

xmlNode* QelXmlWriter::NewElement(const char* name, const char* text)
{
    if (!mValid) return nullptr;
    if (!name || !*name) {
        Fail();
        return nullptr;
    }
    // The node's content is read as markup, so the text goes in with its specials escaped.
    xmlChar* escaped = nullptr;
    if (text) {
        escaped = xmlEncodeEntitiesReentrant(mDocument, QelXmlChars(text));
        if (!escaped) {
            Fail();
            return nullptr;
        }
    }
    xmlNode* element = xmlNewDocNode(mDocument, nullptr, QelXmlChars(name), escaped);
    if (escaped) xmlFree(escaped);
    if (!element) {
        Fail();
        return nullptr;
    }
    if (!mRoot) {
        xmlDocSetRootElement(mDocument, element);
        mRoot = element;
        return element;
    }
    xmlNode* parent = mOpen.GetCount() > 0 ? mOpen[mOpen.GetCount() - 1] : mRoot;
    if (!xmlAddChild(parent, element)) {
        xmlFreeNode(element);
        Fail();
        return nullptr;
    }
    return element;
}

bool QelXmlWriter::BeginElement(const char* name)
{
    xmlNode* element = NewElement(name, nullptr);
    if (!element) return false;
    // The element already hangs in the tree, so a failed push only stops the writer.
    if (mOpen.Add(element) < 0) return Fail();
    return true;
}

bool QelXmlWriter::AddElement(const char* name, const char* text) { return NewElement(name, text) != nullptr; }

bool QelXmlWriter::EndElement()
{
    if (!mValid) return false;
    if (mOpen.GetCount() == 0) return Fail();
    mOpen.RemoveLast();
    return true;
}

bool QelXmlWriter::AddAttribute(const char* name, const char* value)
{
    if (!mValid) return false;
    if (mOpen.GetCount() == 0 || !name || !*name) return Fail();
    if (!xmlSetProp(mOpen[mOpen.GetCount() - 1], QelXmlChars(name), QelXmlChars(value ? value : ""))) return Fail();
    return true;
}

bool QelXmlWriter::AddComment(const char* text)
{
    if (!mValid) return false;
    if (mOpen.GetCount() == 0) return Fail();
    xmlNode* comment = xmlNewDocComment(mDocument, QelXmlChars(text ? text : ""));
    if (!comment) return Fail();
    if (!xmlAddChild(mOpen[mOpen.GetCount() - 1], comment)) {
        xmlFreeNode(comment);
        return Fail();
    }
    return true;
}

bool QelXmlWriter::SetRoot(xmlNode* element)
{
    if (!mValid || !element || mRoot || element->type != XML_ELEMENT_NODE) return false;
    xmlDocSetRootElement(mDocument, element);
    mRoot = element;
    return true;
}

namespace {

// The document indented, in UTF-8; null when it cannot be serialised. Free with xmlFree.
xmlChar* SerialiseIndented(xmlDoc* document, int& size)
{
    const int indent = xmlIndentTreeOutput;
    xmlIndentTreeOutput = 1;
    xmlChar* bytes = nullptr;
    size = 0;
    xmlDocDumpFormatMemoryEnc(document, &bytes, &size, "utf-8", 1);
    xmlIndentTreeOutput = indent;
    if (bytes && size <= 0) {
        xmlFree(bytes);
        bytes = nullptr;
    }
    return bytes;
}

} // namespace

bool QelXmlWriter::Save(const char* path)
{
    if (!mValid || !mRoot || !path || !*path) return false;
    // Serialised in memory and written as a plain file: libxml2's own output would read the path
    // as a URL ("-", "http://...").
    int size = 0;
    xmlChar* bytes = SerialiseIndented(mDocument, size);
    if (!bytes) return false;
    bool written = false;
    if (std::FILE* file = std::fopen(path, "wb")) {
        written = std::fwrite(bytes, 1, size_t(size), file) == size_t(size);
        written = std::fclose(file) == 0 && written;
    }
    xmlFree(bytes);
    return written;
}

bool QelXmlWriter::SaveTo(std::FILE* file)
{
    if (!mValid || !mRoot || !file) return false;
    int size = 0;
    xmlChar* bytes = SerialiseIndented(mDocument, size);
    if (!bytes) return false;
    const bool written = std::fwrite(bytes, 1, size_t(size), file) == size_t(size) && std::fflush(file) == 0;
    xmlFree(bytes);
    return written;
}
