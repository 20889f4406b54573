#include "ui/script/ExternalValueArray.h"

#include "ui/kernel/MemoryHeap.h"

#include <new>

namespace Vantorium::Wqo {

ExternalValueArray::~ExternalValueArray()
{
    Resize(0);
    if (pData) GlobalHeap->Free(pData);
}

bool ExternalValueArray::Reserve(size_t capacity)
{
    capacity = (capacity + 3) & ~size_t(3);
    if (capacity > (size_t(1) << 40) / sizeof(ExternalValue)) return false;
    ExternalValue* data = nullptr;
    if (capacity) {
        data = static_cast<ExternalValue*>(GlobalHeap->Alloc(capacity * sizeof(ExternalValue)));
        if (!data) return false;
    }
    const size_t kept = Size < capacity ? Size : capacity;
    for (size_t i = 0; i < kept; ++i) new (data + i) ExternalValue(pData[i]);
    for (size_t i = Size; i-- > 0;) pData[i].~ExternalValue();
    if (pData) GlobalHeap->Free(pData);
    pData = data;
    Size = kept;
    Capacity = capacity;
    return true;
}

bool ExternalValueArray::Resize(size_t size)
{
    if (size > Capacity) {
        if (!Reserve(size + size / 4)) return false;
    } else if (size < Capacity / 2) {
        for (size_t i = Size; i-- > size;) pData[i].~ExternalValue();
        if (Size > size) Size = size;
        if (!Reserve(size)) return false;
    }
    for (size_t i = Size; i-- > size;) pData[i].~ExternalValue();
    for (size_t i = Size; i < size; ++i) new (pData + i) ExternalValue();
    Size = size;
    return true;
}

bool ExternalValueArray::PushBack(const ExternalValue& value)
{
    const ExternalValue copy(value); // value may live in this array
    if (!Resize(Size + 1)) return false;
    pData[Size - 1] = copy;
    return true;
}

} // namespace Vantorium::Wqo
