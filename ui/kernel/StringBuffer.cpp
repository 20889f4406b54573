#include "ui/kernel/StringBuffer.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/UTF8Util.h"

#include <cstring>

namespace Vantorium {

namespace {
thread_local uint64_t Refusals = 0;

bool Refuse()
{
    ++Refusals;
    return false;
}
} // namespace

StringBuffer::StringBuffer(MemoryHeap* heap) : pHeap(heap) {}

uint64_t StringBuffer::GetRefusalCount() { return Refusals; }

StringBuffer::~StringBuffer()
{
    if (pData && GlobalHeap) GlobalHeap->Free(pData);
}

void StringBuffer::SetGrowSize(size_t growSize)
{
    // Kept a power of two: the capacity rule rounds with it.
    size_t p = 1;
    while (p < growSize && p < (size_t(1) << 40)) p <<= 1;
    GrowSize = p;
}

bool StringBuffer::Grow(size_t size)
{
    if (size < BufferSize) return true;
    if (size > (size_t(1) << 60)) return Refuse();
    const size_t capacity = (size + GrowSize) & ~(GrowSize - 1);
    char* block;
    if (pData) {
        // The heap hears of the growth first, while it may still free memory.
        if (GlobalHeap && !GlobalHeap->PrepareGrowth(pData, capacity)) return Refuse();
        block = GlobalHeap ? static_cast<char*>(GlobalHeap->Realloc(pData, capacity)) : nullptr;
    } else {
        MemoryHeap* heap = pHeap ? pHeap : GlobalHeap;
        block = heap ? static_cast<char*>(heap->Alloc(capacity, nullptr)) : nullptr;
    }
    if (!block) return Refuse();
    pData = block;
    BufferSize = capacity;
    return true;
}

bool StringBuffer::Resize(size_t size)
{
    if (!Grow(size)) return false;
    LengthIsSize = false;
    Size = size;
    if (pData) pData[size] = 0;
    return true;
}

bool StringBuffer::Reserve(size_t size) { return Grow(size); }

void StringBuffer::AppendString(const char* bytes, intptr_t size)
{
    if (!bytes) return;
    const size_t n = size < 0 ? std::strlen(bytes) : size_t(size);
    if (n == 0) return;
    const size_t old = Size;
    // The bytes may lie in this buffer; their offset survives a move.
    const bool inside = pData && bytes >= pData && bytes < pData + BufferSize;
    const size_t offset = inside ? size_t(bytes - pData) : 0;
    if (!Resize(old + n)) return;
    std::memmove(pData + old, inside ? pData + offset : bytes, n);
}

void StringBuffer::AppendChar(uint32_t ch)
{
    char buffer[8];
    intptr_t n = 0;
    UTF8Util::EncodeChar(buffer, &n, ch);
    AppendString(buffer, n);
}

StringBuffer& StringBuffer::operator=(const char* text)
{
    Resize(0);
    AppendString(text);
    return *this;
}

size_t StringBuffer::GetLength()
{
    if (LengthIsSize || !pData) return Size;
    const size_t length = size_t(UTF8Util::GetLength(pData, intptr_t(Size)));
    LengthIsSize = length == Size;
    return length;
}

} // namespace Vantorium
