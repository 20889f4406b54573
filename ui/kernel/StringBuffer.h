// StringBuffer: a growable, owned UTF-8 text buffer. Capacity grows in steps of GrowSize (a power
// of two, 512 at construction) and always exceeds the size, so the bytes are NUL-terminated after
// every resize. The first block comes from the buffer's heap, later ones are reallocated through
// the global heap. A buffer that could not grow keeps its bytes and size; the refusal is counted
// for its thread, so that a caller that drops what did not fit can still be told it ran out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium {

class MemoryHeap;

class StringBuffer {
public:
    // Null heap: the global heap.
    explicit StringBuffer(MemoryHeap* heap = nullptr);
    ~StringBuffer();
    StringBuffer(const StringBuffer&) = delete;
    StringBuffer& operator=(const StringBuffer&) = delete;

    // Sets the size (new bytes are not initialised) and writes a NUL after it; false when the
    // capacity could not grow.
    bool Resize(size_t size);
    bool Reserve(size_t size);
    // size -1: up to the NUL; null or 0 does nothing.
    void AppendString(const char* bytes, intptr_t size = -1);
    void AppendChar(uint32_t ch);
    StringBuffer& operator=(const char* text);
    void Clear() { Resize(0); }

    // Number of code points.
    size_t GetLength();
    size_t GetSize() const { return Size; }
    size_t GetCapacity() const { return BufferSize; }
    // The bytes; null while nothing was ever written.
    const char* GetData() const { return pData; }
    // The bytes as text; "" while nothing was ever written.
    const char* ToCStr() const { return pData ? pData : ""; }
    void SetGrowSize(size_t growSize);
    // Growths turned down on this thread, every buffer's, since it began.
    static uint64_t GetRefusalCount();

private:
    bool Grow(size_t size);

    char* pData = nullptr;
    size_t Size = 0;
    size_t BufferSize = 0;
    size_t GrowSize = 512;
    bool LengthIsSize = false;
    MemoryHeap* pHeap;
};

} // namespace Vantorium
