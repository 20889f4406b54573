// The events the native readers send around an import: before and after a document is read (to the
// manager's plug-ins), and once per referenced document file a file names (to the listeners of the
// document being read). Each class draws its type id from the process-wide event-type registry by
// its name on first use and keeps it.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/object/QelEventBase.h"

class QelDocument;

class QelEventPreImport : public QelTypedEvent<QelEventPreImport> {
public:
    static constexpr const char* kEventName = "QelEventPreImport";
    explicit QelEventPreImport(QelDocument* document) : mDocument(document) {}
    QelDocument* GetDocument() const { return mDocument; }

private:
    QelDocument* mDocument; // not owned
};

class QelEventPostImport : public QelTypedEvent<QelEventPostImport> {
public:
    static constexpr const char* kEventName = "QelEventPostImport";
    explicit QelEventPostImport(QelDocument* document) : mDocument(document) {}
    QelDocument* GetDocument() const { return mDocument; }

private:
    QelDocument* mDocument; // not owned
};

class QelEventReferencedDocument : public QelTypedEvent<QelEventReferencedDocument> {
public:
    static constexpr const char* kEventName = "QelEventReferencedDocument";
    QelEventReferencedDocument() = default;
    QelEventReferencedDocument(const char* documentName, const char* objectType, const char* parentPath,
                               const char* url)
        : mDocumentName(documentName), mObjectType(objectType), mParentPath(parentPath), mUrl(url)
    {
    }

    // The referenced document's name, the type of the objects taken from it, the path of the
    // document within the referencing documents ("::"-joined) and the file path or URL.
    QelString mDocumentName;
    QelString mObjectType;
    QelString mParentPath;
    QelString mUrl;
};
