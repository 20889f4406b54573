// Internal to QelIdMap and QelNameMap: the block-wise entry storage both maps share.
// Entries are plain 16-byte records moved with raw copies.
#pragma once

#include "sdk/core/QelMemory.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace QelMapStorage {

// Makes room for one more entry: when count has reached blocks × block size one block is added
// through QelRealloc. False, with nothing changed, when the storage cannot grow.
template <typename Entry> bool Reserve(Entry*& entries, int count, int& blocks, int blockSize)
{
    if (int64_t(count) < int64_t(blocks) * blockSize) return true;
    const int64_t capacity = (int64_t(blocks) + 1) * blockSize;
    if (capacity > INT_MAX) return false;
    void* grown = QelRealloc(entries, size_t(capacity) * sizeof(Entry));
    if (!grown) return false;
    entries = static_cast<Entry*>(grown);
    ++blocks;
    return true;
}

// Moves entries position..count-1 up by one; the caller has reserved the room.
template <typename Entry> void OpenGap(Entry* entries, int count, int position)
{
    if (position < count)
        std::memmove(entries + position + 1, entries + position, size_t(count - position) * sizeof(Entry));
}

// Moves the entries behind index down by one over it.
template <typename Entry> void CloseGap(Entry* entries, int count, int index)
{
    if (index + 1 < count)
        std::memmove(entries + index, entries + index + 1, size_t(count - index - 1) * sizeof(Entry));
}

// Whether the entries already stand in the comparison's order; lets a flagged but ordered map
// skip the full sort.
template <typename Entry> bool IsSorted(const Entry* entries, int count, int (*compare)(const void*, const void*))
{
    for (int i = 1; i < count; ++i)
        if (compare(entries + i - 1, entries + i) > 0) return false;
    return true;
}

} // namespace QelMapStorage
