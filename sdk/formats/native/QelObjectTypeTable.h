// QelObjectTypeTable: the object types a version-6 or version-7 file declares in its definitions section, in
// the order they were first met, with a count per type and the total. Each entry also says whether
// the generic object loop writes objects of its type and whether a property template of the type
// is written. Types are found by name (byte-wise, case-sensitive). Entries are owned.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelClassId.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"

struct QelObjectTypeEntry {
    QelClassId classId;
    QelString typeName;     // the class's file type name
    bool runtimeClass = false;
    int count = 0;
    bool generic = true;    // written by the generic object loop
    bool writeTemplate = true;
};

class QelObjectTypeTable {
public:
    QelObjectTypeTable() = default;
    ~QelObjectTypeTable() { Clear(); }
    QelObjectTypeTable(const QelObjectTypeTable&) = delete;
    QelObjectTypeTable& operator=(const QelObjectTypeTable&) = delete;

    // A first name makes an entry with count 1, a known one counts once more; the total grows
    // either way. An empty name does nothing; null when the entry cannot be made.
    QelObjectTypeEntry* Add(const char* typeName, const QelClassId& classId, bool runtimeClass);
    // Null when absent.
    QelObjectTypeEntry* Find(const char* typeName) const;
    // Moves the entry of the name to the index (a negative index counts from the end; one beyond
    // the last puts it last); nothing when the name is absent.
    void MoveTo(const char* typeName, int index);
    int GetCount() const { return mEntries.GetCount(); }
    QelObjectTypeEntry* GetAt(int index) const { return mEntries.GetAt(index); }
    int GetTotal() const { return mTotal; }
    void Clear();

private:
    struct NameLess {
        bool operator()(const QelString& a, const QelString& b) const;
    };

    QelArray<QelObjectTypeEntry*> mEntries;
    QelRedBlackTree<QelString, QelObjectTypeEntry*, NameLess> mIndex;
    int mTotal = 0;
};
