// StringHolder: texts a movie hands out to its host that must stay valid until the host asks
// again: wide copies in one UTF-16 buffer, and references to interned strings. Made on first
// use from the movie's heap; Clear lets go of everything.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/ASString.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

class StringHolder {
public:
    explicit StringHolder(MemoryHeap* heap);
    ~StringHolder();
    StringHolder(const StringHolder&) = delete;
    StringHolder& operator=(const StringHolder&) = delete;

    // A NUL-terminated copy of the UTF-16 text, valid until Clear; null when memory ran out or
    // the length cannot be held.
    const char16_t* HoldWide(const char16_t* text, size_t length);
    // Keeps the string's node alive until Clear and gives its bytes.
    const char* Hold(const ASString& text);
    void Clear();

    size_t GetCount() const { return Count; }
    size_t GetBufferBytes() const { return BufferBytes; }

private:
    struct Block {
        Block* pNext;
        size_t Used, Size; // in char16_t
    };

    MemoryHeap* pHeap;
    Block* pBuffer = nullptr; // newest block first; older copies stay where they are
    size_t BufferBytes = 0;
    ArrayData<ASStringNode*> Strings; // counted
    size_t Count = 0;
};

} // namespace Vantorium::Wqo
