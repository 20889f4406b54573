#include "ui/script/AbcConstPool.h"

#include "ui/script/AbcReader.h"

#include <cstring>

namespace Vantorium::Wqo {

void AbcConstPool::Clear()
{
    DoubleCount = 0;
    pDoubles = nullptr;
    Ints.Clear();
    UInts.Clear();
    Strings.Clear();
    Namespaces.Clear();
    NamespaceSets.Clear();
    Multinames.Clear();
}

AbcSlice AbcConstPool::GetString(const uint8_t* entry)
{
    AbcSlice slice;
    if (!entry) return slice;
    // The entry was checked when the block was read: its length field (at most five bytes, ending
    // inside the block) and its bytes lie inside the block.
    size_t position = 0;
    uint32_t length = 0;
    if (!ReadU30At(entry, 5, position, length)) return slice;
    slice.pData = reinterpret_cast<const char*>(entry + position);
    slice.Length = length;
    return slice;
}

} // namespace Vantorium::Wqo
