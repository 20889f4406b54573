#include "ui/script/AbcDataBuffer.h"

#include "ui/kernel/MemoryHeap.h"

#include <new>

namespace Vantorium::Wqo {

AbcDataBuffer* AbcDataBuffer::Create(const String& name, uint32_t length, uint8_t flags, const String& sourceUrl)
{
    void* block = GlobalHeap->Alloc(sizeof(AbcDataBuffer) + uint64_t(length));
    return block ? new (block) AbcDataBuffer(name, length, flags, sourceUrl) : nullptr;
}

} // namespace Vantorium::Wqo
