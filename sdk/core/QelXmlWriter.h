// QelXmlWriter: builds one UTF-8 XML document (version "1.0") element by element and saves it.
// State: the document, its root (none at first), a stack of open elements and a valid flag. The
// first failure clears the flag for good: every later call does nothing and returns false, and
// Save refuses, so a half-built document is never written.
#pragma once

#include "sdk/core/QelArray.h"

#include <cstdio>

struct _xmlNode;
struct _xmlDoc;
typedef struct _xmlNode xmlNode;
typedef struct _xmlDoc xmlDoc;

class QelXmlWriter
{
public:
    // A writer from QelMalloc; null when it cannot be allocated. Release it with Destroy.
    static QelXmlWriter* Create();
    static void Destroy(QelXmlWriter* writer);

    QelXmlWriter();
    ~QelXmlWriter();
    QelXmlWriter(const QelXmlWriter&) = delete;
    QelXmlWriter& operator=(const QelXmlWriter&) = delete;

    // Creates an element under the open element (under the root when none is open; as the root
    // when there is none yet) and opens it.
    bool BeginElement(const char* name);
    // Creates an element holding the text (escaped for XML) without opening it.
    bool AddElement(const char* name, const char* text);
    // Closes the open element; with none open the writer becomes invalid.
    bool EndElement();
    // Sets an attribute of the open element; with none open, or when setting fails, invalid.
    bool AddAttribute(const char* name, const char* value);
    // Adds a comment under the open element; with none open, or on failure, invalid.
    bool AddComment(const char* text);
    // Makes the element the document's root when there is none yet.
    bool SetRoot(xmlNode* element);
    // Writes the document indented in UTF-8; false when invalid, without root, or nothing written.
    bool Save(const char* path);
    // The same bytes to an open handle, which stays open (a temporary made exclusively, say).
    bool SaveTo(std::FILE* file);
    bool IsValid() const { return mValid; }

    // The names the foundation's callers use for the same two operations.
    bool StartElement(const char* name) { return BeginElement(name); }
    bool IsOk() const { return mValid; }

private:
    xmlNode* NewElement(const char* name, const char* text);
    bool Fail();

    xmlDoc* mDocument = nullptr;
    xmlNode* mRoot = nullptr;
    QelArray<xmlNode*> mOpen;
    bool mValid = false;
};
