// QelDocumentInfo: what a document knows about the file it came from: where it is stored and was
// read from, the application and file that first made it ("Original") and the application that
// last saved it ("LastSaved"), six free texts and a scene thumbnail. Everything but the six texts
// is a property; the thumbnail is the source object of "SceneThumbnail". "DocumentEmbeddedUrl"
// and "SceneThumbnail" are NotSavable, so writers skip them. Destroying the object clears it
// first, which drops the thumbnail connection.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/object/QelObject.h"

class QelThumbnail;

class QelDocumentInfo : public QelObject {
public:
    static QelClassId ClassId;

    static QelDocumentInfo* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelDocumentInfo* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // Names, every property value (the thumbnail reference too) and the six texts of a different
    // info object of exactly this class.
    QelObject& Copy(const QelObject& other) override;
    void ConstructProperties(bool first) override;
    void Destruct(bool recursive) override;

    // The first source object of "SceneThumbnail" when it is a thumbnail; else null.
    QelThumbnail* GetSceneThumbnail() const;
    // With the owner's agreement: drops every source object of "SceneThumbnail", then connects the
    // thumbnail when one is given. Null only clears.
    void SetSceneThumbnail(QelThumbnail* thumbnail);
    // Empties the six texts, drops the thumbnail and writes empty values into every property but
    // "DocumentUrl" and "SrcDocumentUrl".
    void Clear();

    // Properties, in member order (the declaration order puts DateTime_GMT before FileName).
    QelProperty DocumentUrl;          // "Url"
    QelProperty SrcDocumentUrl;       // "Url"
    QelProperty Original;             // "Compound"
    QelProperty Original_ApplicationVendor;
    QelProperty Original_ApplicationName;
    QelProperty Original_ApplicationVersion;
    QelProperty Original_FileName;
    QelProperty Original_DateTime_GMT;
    QelProperty LastSaved;            // "Compound"
    QelProperty LastSaved_ApplicationVendor;
    QelProperty LastSaved_ApplicationName;
    QelProperty LastSaved_ApplicationVersion;
    QelProperty LastSaved_DateTime_GMT;
    QelProperty DocumentEmbeddedUrl;  // "Url", NotSavable

    // Free texts; native files keep them in the "MetaData" block.
    QelString Title;
    QelString Subject;
    QelString Author;
    QelString Keywords;
    QelString Revision;
    QelString Comment;

    QelProperty SceneThumbnail;       // "object", NotSavable

protected:
    QelDocumentInfo(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelDocumentInfo() override;

private:
    // Clear; while a bulk teardown runs the thumbnail connection is left to the base, which drops
    // it without visiting the thumbnail.
    void ClearValues(bool dropThumbnail);
};
