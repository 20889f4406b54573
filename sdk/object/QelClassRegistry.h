// The two ordered sets that make classes findable at run time. The class-name set is one per
// process, keyed by class name (bytes compared as unsigned, so "A" < "B" < "a"); it owns the
// lifetime of the records it holds. A file-type set lives in each manager, keyed by (file type
// name, file sub-type name) with null names reading as ""; it holds records without owning them.
// Both keep the first record registered under a key. Neither is locked: one thread at a time.
#pragma once

#include "sdk/core/QelClassId.h"
#include "sdk/core/QelRedBlackTree.h"

struct QelClassNameLess {
    bool operator()(const QelClassId& a, const QelClassId& b) const;
};

struct QelClassFileTypeLess {
    bool operator()(const QelClassId& a, const QelClassId& b) const;
};

class QelClassRegistry {
public:
    // Enters the record under its name; false for the empty id, when the name is taken (the
    // earlier record stays) or when the node cannot be allocated.
    static bool Insert(const QelClassId& id);
    // Takes the record out when it is the one the set holds under its name; true when it was.
    static bool Remove(const QelClassId& id);
    // The record registered under exactly this name, or the empty id.
    static QelClassId Find(const char* name);
    // True when the set holds this very record (not merely one of the same name).
    static bool Contains(const QelClassId& id);
    static int GetCount();
    // The empty id gives the first class in name order; a registered class the one after it; the
    // last class, or a class the set does not hold, gives the empty id.
    static QelClassId GetNext(const QelClassId& id);

    // Keeps a record that could not enter the set (its name was taken) so that it is destroyed
    // with the others; false when the list cannot grow.
    static bool Adopt(const QelClassId& id);
    // Forgets an adopted record without destroying it; false when it was not adopted.
    static bool Release(const QelClassId& id);
    // Destroys every record of the set and every adopted record.
    static void DestroyAll();
};

class QelClassFileTypeSet {
public:
    // Enters the record under its (file type, file sub-type) key; false when the key is taken or
    // the node cannot be allocated.
    bool Insert(const QelClassId& id);
    // Takes the record out when it is the one held under its key.
    bool Remove(const QelClassId& id);
    QelClassId Find(const char* fileTypeName, const char* fileSubTypeName) const;
    int GetCount() const { return mTree.GetCount(); }
    // Forgets every node; the records are left alone.
    void Clear() { mTree.Clear(); }

private:
    QelRedBlackTree<QelClassId, void, QelClassFileTypeLess> mTree;
};
