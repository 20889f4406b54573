// QelStringList: an ordered list of strings, each with an opaque user pointer the list never reads.
// The list owns its items (QelMalloc records) from insertion to removal; copies share the user
// pointers. The text form joins the items with '~'.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

struct QelStringListItem {
    QelString text;
    void* userData = nullptr;
};

class QelStringList {
public:
    QelStringList() = default;
    QelStringList(const QelStringList& other);
    QelStringList& operator=(const QelStringList& other);
    virtual ~QelStringList();

    // False when the index is outside 0..count-1.
    virtual bool SetStringAt(int index, const char* text);
    // A position at or beyond the count appends. The index used, or -1 for a negative index or a
    // failed allocation.
    virtual int InsertAt(int index, const char* text, void* userData = nullptr);
    // An index outside 0..count-1 removes nothing.
    virtual void RemoveAt(int index);
    virtual void Clear();
    // Appends the texts joined by '~' to text.
    virtual void GetText(QelString& text) const;
    // Replaces the items by the '~'-separated pieces of text (a trailing empty piece is dropped);
    // the result of the last insertion, 0 when none.
    virtual int SetText(const char* text);

    void CopyFrom(const QelStringList& other);

    int GetCount() const { return mItems.GetCount(); }
    int Add(const char* text, void* userData = nullptr) { return InsertAt(GetCount(), text, userData); }
    // Null outside 0..count-1.
    const char* GetStringAt(int index) const;
    const char* operator[](int index) const { return GetStringAt(index); }
    void* GetUserDataAt(int index) const;
    bool SetUserDataAt(int index, void* userData);
    // Index of the first item whose text equals text byte for byte, -1 when none.
    int Find(const char* text) const;

private:
    QelArray<QelStringListItem*> mItems;
};
