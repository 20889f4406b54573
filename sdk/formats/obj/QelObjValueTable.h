// QelObjValueTable: the values one kind of OBJ statement declares ("vt", "vn"), in file order, kept
// in the block layout of layer-element arrays. A mesh whose element takes the whole table takes
// the block itself as its direct array, so the values are written once, as the file is parsed,
// and never copied. The table owns its storage until it hands it over.
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelLayerElementArray.h"

#include <cstring>

template <typename T> class QelObjValueTable {
public:
    QelObjValueTable() = default;
    ~QelObjValueTable() { Clear(); }
    QelObjValueTable(const QelObjValueTable&) = delete;
    QelObjValueTable& operator=(const QelObjValueTable&) = delete;

    // False (the table unchanged) when the storage cannot grow.
    bool Add(const T& value)
    {
        if (!mStorage && !(mStorage = QelNew<QelLayerElementArrayStorage>(int(sizeof(T))))) return false;
        if (!mStorage->AppendZeros(1)) return false;
        std::memcpy(mStorage->ItemAt(mStorage->GetCount() - 1), &value, sizeof(T));
        return true;
    }

    int GetCount() const { return mStorage ? mStorage->GetCount() : 0; }
    const T* GetArray() const { return mStorage ? reinterpret_cast<const T*>(mStorage->GetItems()) : nullptr; }
    // Unchecked: the caller keeps the index below the count.
    const T& operator[](int index) const { return GetArray()[index]; }

    // Gives back the spare room growth left.
    void Fit()
    {
        if (mStorage && mStorage->GetCount() > 0) mStorage->Resize(mStorage->GetCount());
    }

    // The storage, now the caller's; the table is empty after it.
    QelLayerElementArrayStorage* Release()
    {
        QelLayerElementArrayStorage* storage = mStorage;
        mStorage = nullptr;
        return storage;
    }

    void Clear()
    {
        QelDelete(mStorage);
        mStorage = nullptr;
    }

private:
    QelLayerElementArrayStorage* mStorage = nullptr;
};
