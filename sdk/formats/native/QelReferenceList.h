// QelReferenceList: the references one version-7 file declares, built per read. An internal entry
// names an object of the same file by id; an external one names an object of another document by
// its document path and type-prefixed name, and is resolved against the documents the manager
// holds. The list owns its entries.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

#include <cstdint>

class QelDocument;
class QelObject;

struct QelReferenceEntry {
    bool external = false;
    QelString name;
    QelString objectName;   // type-prefixed ("Model::Cube")
    QelString rootDocumentName;
    QelString documentPath; // document names joined with "::"
    QelObject* object = nullptr;
    int64_t id = -1;        // internal references only
};

class QelReferenceList {
public:
    QelReferenceList() = default;
    ~QelReferenceList() { Clear(); }
    QelReferenceList(const QelReferenceList&) = delete;
    QelReferenceList& operator=(const QelReferenceList&) = delete;

    // Null when the entry cannot be made.
    QelReferenceEntry* Add(bool external, const char* name, const char* objectName, const char* rootDocumentName,
                           const char* documentPath, int64_t id);
    // The first entry of that name; null when none.
    QelReferenceEntry* Find(const char* name) const;
    // The first external entry with that document path; null when none.
    QelReferenceEntry* FindExternalByPath(const char* documentPath) const;
    int GetCount() const { return mEntries.GetCount(); }
    QelReferenceEntry* GetAt(int index) const { return mEntries.GetAt(index); }
    // True when an external entry found no object.
    bool HasUnresolvedExternal() const;
    void Clear();

    // Resolves the entries against the members of other (and, first, of every document nested in
    // it): an entry whose document path is other's path name and whose object name is a member's
    // type-prefixed name gets that member; it becomes external when the flag is given or document
    // and other lie in different root documents.
    void Resolve(QelDocument* document, QelDocument* other, bool external);

private:
    void ResolveMembers(QelDocument* other, bool external);
    bool IndexNames() const;

    QelArray<QelReferenceEntry*> mEntries;
    // Entry indices ordered by name, equal names in the order added: every object record may look
    // a name up, so the look-up is a binary search. Rebuilt at the first look-up after an Add.
    mutable QelArray<int> mByName;
};
