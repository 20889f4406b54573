// QelDocument: the container of a set of SDK objects. Its members are the source objects of its
// root property (the collection's membership); a document can itself be a member of another
// document, so documents nest. Besides its members it keeps its roots (the sources of
// "SourceObject"), a document-information object it owns and that the manager does not list, a
// peripheral it does not own, the take descriptions a file listed (owned copies, in storing
// order) and the name of the current animation stack ("ActiveAnimStackName").
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelCollection.h"

class QelCriteria;
class QelDocumentInfo;
class QelAnimStack;
class QelPeripheral;
class QelStatus;
class QelTakeInfo;

class QelDocument : public QelCollection {
public:
    static QelClassId ClassId;

    static QelDocument* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelDocument* Create(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // Names and values, the peripheral pointer, "ActiveAnimStackName", copies of the other's take
    // descriptions appended to this one's, and the information object's values.
    QelObject& Copy(const QelObject& other) override;
    void Compact() override;
    // Makes a new information object, a copy of the source document's sharing its thumbnail.
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    void Destruct(bool recursive) override;
    // The stored pointer; members reach it through QelObject::GetPeripheral.
    QelPeripheral* GetPeripheral() const override;
    // Moves the document into another one (null: out of the one it lies in).
    bool SetDocument(QelDocument* document) override;
    // Refuses to become a source of a property that is already a source of this document: a
    // document never encloses itself.
    bool ConnectNotify(const QelConnectEvent& event) override;
    // Destroys the information object (no new one), then disconnects every member.
    bool Clear() override;
    // True when the object's root property is a source of "SourceObject".
    virtual bool IsConnectedToSourceObject(const QelObject* object) const;

    // Roots: the sources of "SourceObject" the criteria accepts.
    int GetRootCount(const QelCriteria& criteria) const;
    int GetRootCount() const;
    QelObject* GetRoot(const QelCriteria& criteria, int index) const;
    QelObject* GetRoot(int index) const;

    // Null after Clear.
    QelDocumentInfo* GetDocumentInfo() const { return mDocumentInfo; }
    // Destroys the current one; the document owns the given one.
    void SetDocumentInfo(QelDocumentInfo* info);
    // Not owned; never destroyed by the document.
    void SetPeripheral(QelPeripheral* peripheral) { mPeripheral = peripheral; }
    // Off-load or re-load every member's content through the peripheral; the number of members
    // done by this call. Failures set status code 1 and the loop goes on.
    int UnloadContent(QelStatus* status = nullptr);
    int LoadContent(QelStatus* status = nullptr);

    // Animation stacks and takes.
    // A stack with a first layer "Layer0", both members of the document; false (status code 1)
    // when a member stack already has the name or the stack or layer cannot be made.
    bool CreateAnimStack(const char* name, QelStatus* status = nullptr);
    // Destroys (not recursively) the first member stack of that name.
    bool DestroyAnimStack(const char* name);
    // Frees the strings the array holds, then appends a new string per member stack (caller owns).
    void FillAnimStackNameArray(QelArray<QelString*>& names) const;
    bool HasAnimStack(const char* name) const;
    // The first member stack whose name equals the given one exactly; null when none.
    QelAnimStack* FindAnimStack(const char* name) const;
    // Stored (replacing a description of the same name) only when a member stack has the take's
    // name; that stack then takes the description.
    bool SetTakeInfo(const QelTakeInfo& take);
    QelTakeInfo* GetTakeInfo(const char* name) const;
    int GetTakeInfoCount() const { return mTakeInfos.GetCount(); }

    // References between documents. Each array is emptied first and lists every object once;
    // the count is returned (0 for a null other document).
    int GetReferencingDocuments(QelArray<QelDocument*>& documents) const;
    int GetReferencingObjects(const QelDocument* other, QelArray<QelObject*>& objects) const;
    int GetReferencedDocuments(QelArray<QelDocument*>& documents) const;
    int GetReferencedObjects(const QelDocument* other, QelArray<QelObject*>& objects) const;
    // The enclosing documents' names joined with "::", then this one's name without name space.
    QelString GetPathName() const;
    // The outermost document first, this one last; without clearFirst they go in front of what the
    // array holds.
    void GetDocumentChain(QelArray<QelDocument*>& chain, bool clearFirst = true) const;

    // Before a native file is written: every member file texture with a name, member node whose
    // light names a file, and binding table with a description that has no clip yet gets one
    // (sdk/scene/QelDocumentMedia.cpp). Users that already have a clip are left alone, so the
    // call can be repeated.
    void CreateMediaVideos();

    QelProperty SourceObject;        // "object": the roots
    QelProperty ActiveAnimStackName; // "ZString"

protected:
    QelDocument(QelManager* manager, const char* name);
    ~QelDocument() override;

    // Destroys every take description and empties the list.
    void DestroyTakeInfos();
    // Destroys the information object; the pointer ends null.
    void DestroyDocumentInfo();

private:
    int MoveContent(QelStatus* status, bool unload);

    QelArray<QelTakeInfo*> mTakeInfos;
    QelPeripheral* mPeripheral = nullptr;
    QelDocumentInfo* mDocumentInfo = nullptr;
};
