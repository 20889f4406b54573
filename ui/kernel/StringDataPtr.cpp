#include "ui/kernel/StringDataPtr.h"

#include "ui/kernel/UTF8Util.h"

namespace Vantorium {
namespace {

bool IsTrimSpace(uint32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 ||
           c == 0x205F || c == 0x3000;
}

} // namespace

intptr_t StringDataPtr::FindLastChar(char c, intptr_t start) const
{
    if (!pStr || Size == 0) return -1;
    intptr_t i = (start < 0 || size_t(start) >= Size) ? intptr_t(Size) - 1 : start;
    for (; i >= 0; --i)
        if (pStr[i] == c) return i;
    return -1;
}

StringDataPtr StringDataPtr::GetNextToken(char separator) const
{
    size_t i = 0;
    while (i < Size && pStr[i] != separator && pStr[i] != 0) ++i;
    return StringDataPtr(pStr, i);
}

StringDataPtr StringDataPtr::GetTrimmed() const
{
    if (!pStr || Size == 0) return StringDataPtr();
    const char* end = pStr + Size;
    const char* first = nullptr;
    const char* lastEnd = nullptr;
    for (const char* p = pStr; p < end;) {
        const char* at = p;
        const uint32_t c = UTF8Util::DecodeNextChar(&p, end);
        if (IsTrimSpace(c)) continue;
        if (!first) first = at;
        lastEnd = p;
    }
    if (!first) return StringDataPtr();
    return StringDataPtr(first, size_t(lastEnd - first));
}

} // namespace Vantorium
