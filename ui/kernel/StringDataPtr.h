// StringDataPtr: a view of bytes owned elsewhere (pointer and byte count). Every operation stays
// inside the view.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium {

class StringDataPtr {
public:
    StringDataPtr() = default;
    StringDataPtr(const char* bytes, size_t size) : pStr(bytes), Size(size) {}

    const char* ToCStr() const { return pStr; }
    size_t GetSize() const { return Size; }
    bool IsEmpty() const { return Size == 0; }

    // Index of the last byte c at or before start (start -1 or past the end: from the last
    // byte), or -1.
    intptr_t FindLastChar(char c, intptr_t start = -1) const;
    // The prefix before the first separator or NUL byte; the whole view when neither occurs.
    StringDataPtr GetNextToken(char separator) const;
    // Without leading and trailing white space; the empty view (null, 0) when nothing else is left.
    StringDataPtr GetTrimmed() const;

    const char* pStr = nullptr;
    size_t Size = 0;
};

} // namespace Vantorium
