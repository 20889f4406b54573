// QelPropertyPage: the properties of one object, class template or data type, keyed by an id that is
// unique within a derivation family. A page derived from another sees every property of its
// ancestors and stores only what it overrides; each attribute (definition, value, flag word) is
// resolved on its own from the nearest page upward. QelPropertyHandle is the public way in.
// Invariants: the page that first defines a property holds its definition and value; ids grow in
// creation order and are never reused; a child's id is greater than its parent's; connection records
// are never inherited. Own entries are kept sorted by id (a hit on a dense page is one probe);
// names are pooled, so exact name matches compare pointers, through a per-page index of the
// definitions the page holds itself; a second per-page index groups those definitions by parent,
// so that a child or sibling is found without walking the ids between.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelPropertyHandle.h"

#include <cstdint>

struct QelClassIdInfo;
class QelObject;
class QelString;
class QelStringList;

inline constexpr uint32_t kQelPropertyFlagBits = 0x7FFFFFu;
inline constexpr int kQelPropertyLimitSlots = 4;

// Values and a local mask: a set mask bit means the page sets that flag bit itself.
struct QelPropertyFlagWord {
    uint32_t values = 0;
    uint32_t mask = 0;
};

// Records made together share one allocation (a new property's definition and value), which goes
// with the last of them; null for a record allocated alone.
struct QelPropertyRecordBlock;

// Reference-counted value: storage for the type (null for type 0) lies in the same allocation,
// right behind the record.
struct QelPropertyValue {
    int refCount;
    int type;
    void* storage;
    QelPropertyRecordBlock* block;

    // A value of the type holding its default; when `from` is given its content is converted in
    // (type 20 always starts at its default). Null when the allocation fails.
    static QelPropertyValue* Create(int type, const void* from = nullptr, int fromType = 0);
    static QelPropertyValue* Copy(const QelPropertyValue* source);
    static void Release(QelPropertyValue* value);
};

// Reference-counted definition; names and labels point into the name pool.
struct QelPropertyInfo {
    int refCount;
    const QelString* name;
    const QelString* label;
    int valueType;               // used when no data type is set
    QelPropertyPage* dataType;   // page of the data type's root, or null
    int userTag;
    QelPropertyValue* limits[kQelPropertyLimitSlots];
    void* userData;              // never freed here
    QelStringList* enumList;     // made on first use
    QelPropertyRecordBlock* block;

    static QelPropertyInfo* Create(const QelString* name, int valueType, QelPropertyPage* dataType);
    // A definition together with its value, in one allocation: the value is a copy of `from` when
    // given, else the default of the definition's value type. Null (and no value) on failure.
    static QelPropertyInfo* CreateWithValue(const QelString* name, int valueType, QelPropertyPage* dataType,
                                            const QelPropertyValue* from, QelPropertyValue** value);
    // The same with the value stored as storedType (-1: the definition's value type) holding `from`
    // (of fromType) converted in; a refused conversion, or a reference value, keeps the default.
    static QelPropertyInfo* CreateWithValue(const QelString* name, int valueType, QelPropertyPage* dataType,
                                            int storedType, const void* from, int fromType, QelPropertyValue** value);
    static void Release(QelPropertyInfo* info);
    // The data type root's value type when a data type is set, else valueType.
    int GetValueType() const;
};

// Reference-counted connection record. The connection layer allocates it as the head of its own
// block (the connection point lives behind it) and supplies the function that tears it down when
// the count reaches zero.
struct QelPropertyConnection {
    int refCount;
    QelPropertyPage* page;
    int id;
    void (*destroy)(QelPropertyConnection* record);
    // For an object's root property: the owner's run-time class once a class filter has read it,
    // so that judging the point again reads this record alone; null until then. Cleared whenever
    // the page's owner or the owner's run-time class changes.
    mutable QelClassIdInfo* ownerClass = nullptr;
};

struct QelPropertyEntry {
    QelPropertyInfo* definition;        // null: taken from the chain
    QelPropertyValue* value;            // null: taken from the chain
    QelPropertyConnection* connection;  // null: none on this page
    int parentId;
    int id;
    QelPropertyFlagWord flags;

    bool IsEmpty() const { return !definition && !value && !connection && flags.mask == 0; }
};

class QelPropertyPage {
public:
    // A page deriving from the parent (null: a new family). Null when the allocation fails.
    static QelPropertyPage* Create(QelPropertyPage* parent);
    // Makes the derived pages independent, releases every record and frees the page.
    static void Destroy(QelPropertyPage* page);

    QelPropertyPage* GetParent() const { return mParent; }
    int GetDerivedPageCount() const { return mDerived.GetCount(); }
    // In no particular order.
    QelPropertyPage* GetDerivedPage(int index) const { return mDerived.GetAt(index); }
    QelObject* GetOwner() const { return mOwner; }
    // Forgets the class the root property's record keeps of the owner.
    void SetOwner(QelObject* owner)
    {
        mOwner = owner;
        if (QelPropertyConnection* root = GetOwnConnection(0)) root->ownerClass = nullptr;
    }
    int GetOwnEntryCount() const { return mEntries.GetCount(); }

    // The entry held by this page itself, or null. An object's root (id 0) leads its page's
    // entries whenever the page holds it, and is asked for on every connection query: that one
    // is read in place.
    QelPropertyEntry* GetOwnEntry(int id) const
    {
        if (mEntries.GetCount() > 0 && mEntries[0].id == id) return mEntries[0].entry;
        return FindOwnEntry(id);
    }
    // The nearest entry along the chain and the page holding it.
    QelPropertyEntry* FindEntry(int id, QelPropertyPage** holder = nullptr) const;
    // Attributes resolved along the chain.
    QelPropertyInfo* FindDefinition(int id) const;
    QelPropertyValue* FindValue(int id, QelPropertyPage** holder = nullptr) const;
    uint32_t GetEffectiveFlags(int id) const;

    // A new property below parentId (-1 for a root) with the definition and value (the page takes
    // one reference of each); copies the data type's children below it. -1 on failure.
    int AddProperty(int parentId, QelPropertyInfo* definition, QelPropertyValue* value, int depth = 0);
    // Removes the id from the nearest page holding it (and from the pages deriving from that page).
    bool RemoveProperty(int id);
    // The own entry of an id visible on the chain, created (empty flag word) when absent. Null when
    // the id is unknown or the allocation fails.
    QelPropertyEntry* MakeOwnEntry(int id);
    // Removes the own entry when it holds nothing.
    void DropOwnEntryIfEmpty(int id);
    // The definition held by this page itself: an inherited one is copied onto the page first, so a
    // change to it stays with this page and the pages below. Null when the id is unknown or the
    // allocation fails.
    QelPropertyInfo* MakeOwnDefinition(int id);

    // Walks in increasing id order over the page and its ancestors; -1 at the end.
    int GetNextId(int id) const;
    int GetParentId(int id) const;
    int GetChildId(int parentId) const;
    int GetSiblingId(int id) const;
    int GetNextDescendantId(int ancestorId, int previousId) const;
    // GetNextDescendantId restricted to the ids whose own entry here holds a connection record.
    int GetNextConnectedDescendantId(int ancestorId, int previousId) const;
    bool IsBelow(int id, int ancestorId) const;
    int GetLastId() const; // the largest id of the chain, -1 when empty

    // Name lookups (the rules of batches and case apply); -1 when none.
    int FindChild(int parentId, const char* name, QelPropertyPage* dataType, bool caseSensitive) const;
    // FindChild for a name already pooled (the parent id known to be on the chain).
    int FindPooledChild(int parentId, const QelString* pooled, const char* name, QelPropertyPage* dataType,
                        bool caseSensitive) const;
    bool BeginBatch();
    bool EndBatch();
    int GetBatchCount() const { return mBatchCount; }

    // Values.
    bool GetValue(int id, void* buffer, int type) const;
    bool SetValue(int id, const void* value, int type, bool checkEqual);
    bool GetTemplateValue(int id, void* buffer, int type) const;
    int GetValueInheritType(int id, bool checkOrigin) const;
    bool SetValueInheritType(int id, int type);
    // The ids, in increasing order, whose value a checked write of the parent chain's value can
    // change: those holding a value of their own, and those reading a stored value through the
    // chain that does not compare equal to itself (a NaN), which such a write copies here. False
    // when the page has no parent or the list cannot grow.
    bool GetIdsDifferingFromParent(QelArray<int>& ids) const;

    // Flags.
    bool ModifyFlag(int id, uint32_t bits, bool set);
    // Gives each of the bits its value in wanted: the same as ModifyFlag for each bit in turn, with
    // one read of the chain above (a reader applies a record's whole flag word at once).
    bool ModifyFlags(int id, uint32_t bits, uint32_t wanted);
    int GetFlagInheritType(int id, uint32_t bits, bool check) const;
    bool SetFlagInheritType(int id, uint32_t bits, int type);

    // Connection record held by this page for the id (the record's count is the caller's).
    QelPropertyConnection* GetOwnConnection(int id) const
    {
        if (id == 0) return mRootConnection;
        const QelPropertyEntry* own = GetOwnEntry(id);
        return own ? own->connection : nullptr;
    }
    bool SetOwnConnection(int id, QelPropertyConnection* record);

    bool PushToTemplate();

private:
    struct Slot {
        int id;
        QelPropertyEntry* entry;
        bool operator==(const Slot& other) const { return id == other.id && entry == other.entry; }
    };
    // The own slots, sorted by id. The first few lie inside the page: an object's page mostly
    // holds one to three entries of its own, which then cost no allocation of their own.
    class SlotList {
    public:
        SlotList() = default;
        ~SlotList() { Clear(); }
        SlotList(const SlotList&) = delete;
        SlotList& operator=(const SlotList&) = delete;

        int GetCount() const { return mCount; }
        const Slot* GetArray() const { return mItems; }
        const Slot& operator[](int index) const { return mItems[index]; }
        // The position used, or -1 when the storage cannot grow.
        int InsertAt(int position, const Slot& slot);
        void RemoveAt(int position);
        void Clear();

    private:
        static constexpr int kInline = 3;
        Slot* mItems = mInline;
        int mCount = 0;
        int mCapacity = kInline;
        Slot mInline[kInline];
    };
    struct ChildIndex;
    struct Family;
    struct NameIndex;
    struct PoolBlock;

    QelPropertyPage() = default;
    ~QelPropertyPage();
    int FindSlot(int id, bool* found) const;
    QelPropertyEntry* FindOwnEntry(int id) const;
    static uint32_t ChainFlags(const QelPropertyPage* from, int id, const QelPropertyEntry** nearest);
    bool ParentChainReaches(int parentId, int ancestorId) const;
    const QelPropertyEntry* NextEntry(int id, int* next) const;
    QelPropertyEntry* InsertEntry(int id, int parentId);
    void RemoveOwnEntry(int id);
    void RemoveFromDerived(int id);
    QelPropertyEntry* NewPoolEntry();
    void MakeIndependent();
    void SetEntryDefinition(QelPropertyEntry* entry, QelPropertyInfo* definition);
    int IndexLookup(int parentId, const QelString* name) const;
    int ChainIndexLookup(int parentId, const QelString* name) const;
    int ScanChildren(int parentId, const QelString* pooled, const char* name, QelPropertyPage* dataType,
                     bool caseSensitive) const;
    void IndexAdd(const QelPropertyEntry* entry);
    void IndexInvalidate();
    // The smallest id above `after` defined on this page with that parent, -1 when none; -2 when
    // the page has no child index and cannot make one.
    int OwnChildAfter(int parentId, int after) const;
    int ChainChildAfter(int parentId, int after) const;
    void ChildIndexAdd(const QelPropertyEntry* entry);
    void ChildIndexRemove(const QelPropertyEntry* entry);
    void ChildIndexFree();
    bool CopyDataTypeChildren(int id, QelPropertyPage* dataType, int depth);

    // The root's record, as its own entry holds it: every connection query on an object reads it,
    // and here it shares the page's first line instead of costing the slot and the entry a miss each.
    QelPropertyConnection* mRootConnection = nullptr;
    SlotList mEntries;                   // own entries sorted by id
    PoolBlock* mBlocks = nullptr;        // entry storage, freed with the page
    int mPoolTotal = 0;
    QelPropertyPage* mParent = nullptr;
    // Unordered: a page leaving swaps the last one into its slot, so that dropping one of a
    // class's many object pages costs the same as dropping the only one.
    QelArray<QelPropertyPage*> mDerived;
    int mDerivedIndex = -1;              // this page's slot in its parent's mDerived
    QelObject* mOwner = nullptr;
    int mBatchCount = 0;
    mutable NameIndex* mNameIndex = nullptr; // own definitions by (parent id, pooled name)
    mutable ChildIndex* mChildIndex = nullptr; // own definitions by parent id, made on first use
    int mDefinitionCount = 0;            // own entries holding a definition
    Family* mFamily = nullptr;           // shared id counter
};

// With checkExisting, the parent's child of that exact name when it has one (found set); otherwise
// QelPropertyHandle::Add. The name is pooled once for both. A new property holds initial (of
// initialType) converted in when given, as a silent write would leave it; a found one is untouched.
QelPropertyHandle QelPropertyFindOrAdd(const QelPropertyHandle& parent, const char* name,
                                       const QelPropertyHandle& dataType, bool checkExisting, bool* found,
                                       const void* initial = nullptr, QelValueType initialType = QelValueType(0));
