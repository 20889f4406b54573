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
        if (mCount == mRoom && !Grow()) return false;
        std::memcpy(mStorage->ItemAt(mCount++), &value, sizeof(T));
        return true;
    }

    int GetCount() const { return mCount; }
    const T* GetArray() const { return mStorage ? reinterpret_cast<const T*>(mStorage->GetItems()) : nullptr; }
    // Unchecked: the caller keeps the index below the count.
    const T& operator[](int index) const { return GetArray()[index]; }

    // Gives back the spare room growth left.
    void Fit()
    {
        if (!mStorage) return;
        mStorage->LowerCount(mCount);
        if (mCount > 0) mStorage->Resize(mCount);
        mRoom = mStorage->GetCount();
    }

    // The storage holding exactly the table's values, now the caller's; the table is empty after it.
    QelLayerElementArrayStorage* Release()
    {
        if (mStorage) mStorage->LowerCount(mCount);
        QelLayerElementArrayStorage* storage = mStorage;
        mStorage = nullptr;
        mCount = mRoom = 0;
        return storage;
    }

    void Clear()
    {
        QelDelete(mStorage);
        mStorage = nullptr;
        mCount = mRoom = 0;
    }

private:
    // The storage's count is the room made so far, kRoomStep values at a time: a value at a time
    // would cost the storage's bookkeeping per value, and larger steps would clear pages that may
    // never be used (the block itself still grows by doubling). mCount is what the file declared.
    bool Grow()
    {
        if (!mStorage && !(mStorage = QelNew<QelLayerElementArrayStorage>(int(sizeof(T))))) return false;
        if (!mStorage->AppendZeros(kRoomStep) && !mStorage->AppendZeros(1)) return false;
        mRoom = mStorage->GetCount();
        return true;
    }
    static constexpr int kRoomStep = 4096;

    QelLayerElementArrayStorage* mStorage = nullptr;
    int mCount = 0;
    int mRoom = 0;
};
