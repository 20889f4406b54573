#include "sdk/object/QelStringList.h"

#include "sdk/core/QelMemory.h"

#include <cstring>

QelStringList::QelStringList(const QelStringList& other)
{
    CopyFrom(other);
}

QelStringList& QelStringList::operator=(const QelStringList& other)
{
    if (this != &other) CopyFrom(other);
    return *this;
}

QelStringList::~QelStringList()
{
    // Not the virtual Clear: a derived part is already gone here.
    QelStringList::Clear();
}

bool QelStringList::SetStringAt(int index, const char* text)
{
    if (index < 0 || index >= mItems.GetCount()) return false;
    mItems[index]->text = text;
    return true;
}

int QelStringList::InsertAt(int index, const char* text, void* userData)
{
    if (index < 0) return -1;
    QelStringListItem* item = QelNew<QelStringListItem>();
    if (!item) return -1;
    item->text = text;
    item->userData = userData;
    const int position = mItems.InsertAt(index, item);
    if (position < 0) QelDelete(item);
    return position;
}

void QelStringList::RemoveAt(int index)
{
    if (index < 0 || index >= mItems.GetCount()) return;
    QelStringListItem* item = mItems[index];
    mItems.RemoveAt(index);
    QelDelete(item);
}

void QelStringList::Clear()
{
    mItems.DestroyItemsAndClear();
}

void QelStringList::GetText(QelString& text) const
{
    for (int i = 0; i < mItems.GetCount(); ++i) {
        if (i > 0) text += '~';
        text += mItems[i]->text;
    }
}

int QelStringList::SetText(const char* text)
{
    Clear();
    if (QelString::IsEmpty(text)) return 0;
    int result = 0;
    const char* start = text;
    for (const char* p = text; *p; ++p) {
        if (*p == '~') {
            result = InsertAt(GetCount(), QelString(start, size_t(p - start)), nullptr);
            start = p + 1;
        }
    }
    // A trailing '~' leaves an empty last piece, which is not an item.
    if (*start) result = InsertAt(GetCount(), start, nullptr);
    return result;
}

void QelStringList::CopyFrom(const QelStringList& other)
{
    if (this == &other) return;
    Clear();
    for (int i = 0; i < other.mItems.GetCount(); ++i) {
        const QelStringListItem* item = other.mItems[i];
        InsertAt(GetCount(), item->text, item->userData);
    }
}

const char* QelStringList::GetStringAt(int index) const
{
    if (index < 0 || index >= mItems.GetCount()) return nullptr;
    return mItems[index]->text.Buffer();
}

void* QelStringList::GetUserDataAt(int index) const
{
    if (index < 0 || index >= mItems.GetCount()) return nullptr;
    return mItems[index]->userData;
}

bool QelStringList::SetUserDataAt(int index, void* userData)
{
    if (index < 0 || index >= mItems.GetCount()) return false;
    mItems[index]->userData = userData;
    return true;
}

int QelStringList::Find(const char* text) const
{
    const char* wanted = text ? text : "";
    QelStringListItem* const* items = mItems.GetArray();
    for (int i = 0; i < mItems.GetCount(); ++i) {
        const char* held = items[i]->text.Buffer();
        // Most items differ from the text in their first byte: those need no full comparison.
        if (held && held[0] == wanted[0] && std::strcmp(held, wanted) == 0) return i;
    }
    return -1;
}
