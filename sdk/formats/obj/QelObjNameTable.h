// QelObjNameTable: the OBJ reader's tables of material names (a library's materials, the names a
// file has used), from a name to a value, found by hash. Names compare as the text up to their
// first NUL, byte for byte, as the string keys they replace did; the first value entered under a
// name stays. Values keep their address while the table lives. A file of thousands of materials
// finds each in a probe or two, where an ordered tree compared the shared leading letters of a
// dozen names.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

template <typename Value> class QelObjNameTable {
public:
    QelObjNameTable() = default;
    QelObjNameTable(const QelObjNameTable&) = delete;
    QelObjNameTable& operator=(const QelObjNameTable&) = delete;
    ~QelObjNameTable() { Clear(); }

    // The value of a name; null when the table has none.
    Value* Find(const char* name) const { return Find(std::string_view(name)); }

    // The same for a name given by its bytes, which end at the first NUL among them.
    Value* Find(std::string_view name) const
    {
        const size_t length = std::min(name.find('\0'), name.size());
        return Find(name.data(), length, Hash(name.data(), length));
    }

    // The value of a name, entered with value when the name is new (inserted tells which); null when
    // memory runs out.
    Value* Insert(const char* name, const Value& value, bool& inserted)
    {
        return Insert(std::string_view(name), value, inserted);
    }

    // The same for a name given by its bytes, which end at the first NUL among them: a name read
    // from a file needs no string of its own to be looked up.
    Value* Insert(std::string_view name, const Value& value, bool& inserted)
    {
        inserted = false;
        const size_t length = std::min(name.find('\0'), name.size());
        const uint64_t hash = Hash(name.data(), length);
        if (Value* known = Find(name.data(), length, hash)) return known;
        if ((mCount + 1) * 2 > mSlots.GetCount() && !Grow()) return nullptr;
        Entry* entry = QelNew<Entry>();
        if (!entry) return nullptr;
        entry->key = QelString(name.data(), length);
        entry->length = length;
        if (entry->key.Length() != length) {
            QelDelete(entry);
            return nullptr;
        }
        entry->hash = hash;
        entry->value = value;
        Place(entry);
        ++mCount;
        inserted = true;
        return &entry->value;
    }

    int GetCount() const { return mCount; }

    void Clear()
    {
        for (int i = 0; i < mSlots.GetCount(); ++i) QelDelete(mSlots.GetArray()[i]);
        mSlots.Clear();
        mCount = 0;
    }

private:
    Value* Find(const char* name, size_t length, uint64_t hash) const
    {
        if (mSlots.GetCount() == 0) return nullptr;
        const int mask = mSlots.GetCount() - 1;
        for (int i = int(hash & uint64_t(mask)); Entry* entry = mSlots.GetArray()[i]; i = (i + 1) & mask)
            if (entry->hash == hash && entry->length == length && std::memcmp(entry->key.Buffer(), name, length) == 0)
                return &entry->value;
        return nullptr;
    }

    struct Entry {
        QelString key;
        size_t length = 0;
        uint64_t hash = 0;
        Value value{};
    };

    // FNV-1a over the name's bytes.
    static uint64_t Hash(const char* name, size_t length)
    {
        uint64_t hash = 14695981039346656037ull;
        for (size_t i = 0; i < length; ++i) hash = (hash ^ uint8_t(name[i])) * 1099511628211ull;
        return hash;
    }

    void Place(Entry* entry)
    {
        const int mask = mSlots.GetCount() - 1;
        int i = int(entry->hash & uint64_t(mask));
        while (mSlots.GetArray()[i]) i = (i + 1) & mask;
        mSlots.GetArray()[i] = entry;
    }

    // Twice the slots (16 at first), every entry placed again.
    bool Grow()
    {
        const int size = mSlots.GetCount() ? mSlots.GetCount() * 2 : 16;
        if (size <= 0 || size > (1 << 30)) return false;
        QelArray<Entry*> old = std::move(mSlots);
        if (!mSlots.Resize(size)) {
            mSlots = std::move(old);
            return false;
        }
        for (int i = 0; i < old.GetCount(); ++i)
            if (Entry* entry = old.GetArray()[i]) Place(entry);
        return true;
    }

    QelArray<Entry*> mSlots; // a power of two long, at most half full; null is a free slot
    int mCount = 0;
};
