// QelReferenceNameList: the objects a version-7 file declares as references, each with the name
// its "Reference" record gives it ("Reference_1" ...). Object headers name the reference source of
// an object by that name. Lookup is by pointer identity, first match. Entries are owned.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

class QelObject;

class QelReferenceNameList {
public:
    QelReferenceNameList() = default;
    ~QelReferenceNameList() { Clear(); }
    QelReferenceNameList(const QelReferenceNameList&) = delete;
    QelReferenceNameList& operator=(const QelReferenceNameList&) = delete;

    bool Add(QelObject* object, const char* name);
    // Copies the name out; false when the object is not listed.
    bool Find(const QelObject* object, QelString& name) const;
    int GetCount() const { return mEntries.GetCount(); }
    void Clear();

private:
    struct Entry {
        QelObject* object;
        QelString name;
    };
    QelArray<Entry*> mEntries;
};
