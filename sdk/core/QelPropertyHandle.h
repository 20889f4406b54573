// Names one property: a {page, id} pair with no ownership. Invalid when the page is null or the id
// is -1 (the default); id 0 is the root property of its page. Copies, comparisons and the order
// (page address, then id) work on the two fields.
// The operations reach through the page (sdk/object/QelPropertyPage.cpp): without a page, or on an id
// that no page of the chain holds, each changes nothing and returns its neutral result (false, 0,
// -1, "", an invalid handle; 1 for GetFlagInheritType).
#pragma once

#include <cstdint>

class QelObject;
class QelPropertyPage;
enum QelValueType : int;

class QelPropertyHandle {
public:
    QelPropertyHandle() = default;
    QelPropertyHandle(QelPropertyPage* page, int id) : mPage(page), mId(id) {}

    bool IsValid() const { return mPage != nullptr && mId != -1; }
    QelPropertyPage* GetPage() const { return mPage; }
    int GetId() const { return mId; }

    friend bool operator==(const QelPropertyHandle& a, const QelPropertyHandle& b)
    {
        return a.mPage == b.mPage && a.mId == b.mId;
    }
    friend bool operator!=(const QelPropertyHandle& a, const QelPropertyHandle& b) { return !(a == b); }
    friend bool operator<(const QelPropertyHandle& a, const QelPropertyHandle& b)
    {
        const auto pa = reinterpret_cast<uintptr_t>(a.mPage), pb = reinterpret_cast<uintptr_t>(b.mPage);
        return pa != pb ? pa < pb : a.mId < b.mId;
    }

    // Valid and held by the page or one of its ancestors.
    bool Exists() const;

    // Pages. Each gives an invalid handle when an allocation (or the name pool) fails.
    static QelPropertyHandle CreatePage();                                     // root: "", value type 0
    static QelPropertyHandle CreatePage(const QelPropertyHandle& source);      // derives from source's page
    static QelPropertyHandle CreatePage(const char* name, QelValueType valueType);      // class templates, data types
    static QelPropertyHandle CreatePage(const char* name, const QelPropertyHandle& dataType);
    // On a root handle destroys the whole page (derived pages become independent); otherwise removes
    // the property's entry from the nearest page holding one. The handle becomes invalid.
    bool Destroy();
    // Merges the page into its parent (root handle only).
    bool PushToTemplate() const;
    bool SetOwner(QelObject* owner) const;
    QelObject* GetOwner() const;
    bool HasReferenceSource() const;          // the parent page has an owner
    QelObject* GetReferenceSource() const;    // that owner
    bool HasDerivedPages() const;
    int GetDerivedPageCount() const;
    // A name-lookup batch on the page; pairs do not nest (the first End closes it).
    bool BeginBatchLookup() const;
    bool EndBatchLookup() const;

    // Definition (shared by every page of the family that reaches the same record).
    const char* GetName() const;
    const char* GetLabel() const; // "" when unset
    bool SetLabel(const char* label) const;
    QelValueType GetValueType() const;
    QelPropertyHandle GetDataType() const; // the data type's root, invalid without one
    int GetUserTag() const;
    bool SetUserTag(int tag) const;
    void* GetUserData() const;
    bool SetUserData(void* data) const;

    // Flags: only the low 23 bits are kept.
    int GetFlags() const;
    bool ModifyFlag(int bits, bool set) const;
    int GetFlagInheritType(int bits, bool check) const; // 0 set on this page, 1 inherited
    bool SetFlagInheritType(int bits, int type) const;

    // Enum texts (value type 17 only).
    int AddEnumValue(const char* text) const;            // index, -1 when present or refused
    int InsertEnumValue(int index, const char* text) const; // resulting index, -1 when refused
    bool SetEnumValue(int index, const char* text) const;
    bool RemoveEnumValue(int index) const;
    int GetEnumCount() const;
    const char* GetEnumValue(int index) const;           // null outside the list

    // Limit slots 0 to 3, stored in the property's value type.
    bool HasLimit(int slot) const;
    bool GetLimit(int slot, void* buffer, QelValueType valueType) const;
    bool SetLimit(int slot, const void* value, QelValueType valueType) const;

    // Values, converted between value types.
    bool Get(void* buffer, QelValueType valueType) const;
    bool Set(const void* value, QelValueType valueType, bool checkEqual) const;
    bool GetTemplateValue(void* buffer, QelValueType valueType) const;
    int GetValueInheritType(bool checkOrigin) const;      // 0 held here, 1 inherited; -1 no property
    bool SetValueInheritType(int type) const;

    // Structure.
    QelPropertyHandle Add(const char* name, const QelPropertyHandle& dataType) const;
    QelPropertyHandle GetParent() const;
    QelPropertyHandle GetChild() const;
    QelPropertyHandle GetSibling() const;
    QelPropertyHandle GetFirstDescendant() const;
    QelPropertyHandle GetNextDescendant(const QelPropertyHandle& previous) const;
    bool IsChildOf(const QelPropertyHandle& other) const;
    bool IsDescendantOf(const QelPropertyHandle& other) const;
    // The child of that name; a valid data type also has to match.
    QelPropertyHandle Find(const char* name, bool caseSensitive) const;
    QelPropertyHandle Find(const char* name, const QelPropertyHandle& dataType, bool caseSensitive) const;
    // The descendant at the path; separators null or empty: Find.
    QelPropertyHandle FindHierarchical(const char* path, const char* separators, bool caseSensitive) const;
    QelPropertyHandle FindHierarchical(const char* path, const QelPropertyHandle& dataType, const char* separators,
                                       bool caseSensitive) const;

private:
    QelPropertyPage* mPage = nullptr;
    int mId = -1;
};
