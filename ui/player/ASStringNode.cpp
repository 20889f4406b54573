#include "ui/player/ASStringNode.h"

#include "ui/kernel/UTF8Util.h"
#include "ui/player/ASStringManager.h"

#include <algorithm>

namespace Vantorium::Wqo {

void ASStringNode::ReleaseNode()
{
    // The built-in nodes belong to the manager; an unbalanced release must not free them.
    if (Flags & Flag_Builtin) return;
    if (Flags & Flag_Pending) return pManager->FreePending(this);
    pManager->Forget(this);
}

uint32_t ASStringNode::GetLength()
{
    if (!(Flags & Flag_LengthKnown)) {
        Length = uint32_t(UTF8Util::GetLength(pData, intptr_t(Size)));
        Flags |= Flag_LengthKnown;
        if (Length == Size) Flags |= Flag_Ascii;
    }
    return Length;
}

const uint32_t* ASStringNode::CharIndex()
{
    if (pCharIndex) return pCharIndex;
    // A pending node may still grow or move; a short text is walked from its start.
    if ((Flags & Flag_Pending) || GetLength() <= IndexStride) return nullptr;
    const uint32_t entries = Length / IndexStride + 1;
    uint32_t* table = pManager->AllocCharIndex(entries);
    if (!table) return nullptr;
    uint32_t offset = 0;
    table[0] = 0;
    for (uint32_t k = 1; k < entries; ++k) {
        offset += uint32_t(UTF8Util::GetByteIndex(IndexStride, pData + offset, intptr_t(Size - offset)));
        table[k] = offset;
    }
    pCharIndex = table;
    return table;
}

uint32_t ASStringNode::GetByteOffset(uint32_t index)
{
    if (index >= GetLength()) return Size;
    if (Flags & Flag_Ascii) return index;
    uint32_t from = 0, offset = 0;
    if (const uint32_t* table = CharIndex()) {
        from = index - index % IndexStride;
        offset = table[index / IndexStride];
    }
    // A walk goes on from the position asked for last when that is nearer.
    ASStringManager::Position& last = pManager->LastPosition;
    const bool interned = !(Flags & Flag_Pending);
    if (interned && last.Node == this && last.Index <= index && last.Index > from) {
        from = last.Index;
        offset = last.Offset;
    }
    offset += uint32_t(UTF8Util::GetByteIndex(index - from, pData + offset, intptr_t(Size - offset)));
    if (interned) last = {this, index, offset};
    return offset;
}

uint32_t ASStringNode::GetCharIndex(uint32_t offset)
{
    if (offset >= Size) return GetLength();
    if (GetLength() == Size) return offset;
    uint32_t first = 0, from = 0;
    if (const uint32_t* table = CharIndex()) {
        // The last entry at or before the offset.
        const uint32_t* after = std::upper_bound(table, table + Length / IndexStride + 1, offset);
        first = uint32_t(after - table - 1) * IndexStride;
        from = after[-1];
    }
    return first + uint32_t(UTF8Util::GetLength(pData + from, intptr_t(offset - from)));
}

} // namespace Vantorium::Wqo
