// StringHashFindNoCase: the chain walk of a string-keyed HashSet that ignores ASCII case. The
// caller hashes the key with String::HashNoCase and masks it with the table's size mask; the walk
// starts at that home index and compares each entry's key (the value's Key member, a String) with
// the given string, ignoring ASCII case.
#pragma once

#include "ui/kernel/HashSet.h"
#include "ui/kernel/String.h"

#include <cstdint>

namespace Vantorium {

// The index of the first matching entry of the chain at index, or -1: an empty entry, an entry
// of another chain or an index past the table finds nothing.
template <typename T, typename Hash>
int64_t StringHashFindNoCase(const HashSet<T, Hash>& table, const String& key, uint64_t index)
{
    const auto* entries = table.GetEntries();
    if (!entries || index > table.GetSizeMask()) return -1;
    if (entries[index].NextInChain == -2 || entries[index].HashValue != index) return -1;
    for (int64_t i = int64_t(index);;) {
        const String& k = entries[i].Value.Key;
        if (k.GetSize() == key.GetSize() && String::CompareNoCase(k.ToCStr(), k.GetSize(), key.ToCStr()) == 0)
            return i;
        if (entries[i].NextInChain == -1) return -1;
        i = entries[i].NextInChain;
    }
}

} // namespace Vantorium
