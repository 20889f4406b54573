#include "ui/render/text/WideText.h"

#include "ui/kernel/String.h"
#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/UTF8Util.h"

namespace Vantorium::Render::Text {

size_t WideText::Decode(char16_t* dest, const char* text, size_t size)
{
    size_t units = 0;
    const char* p = text;
    const char* end = text + size;
    while (p < end && *p) {
        const char* before = p;
        uint32_t ch = UTF8Util::DecodeNextChar(&p, end);
        if (ch == 0) break;
        if (p == before) ++p;
        if (ch > 0x10FFFF) ch = 0xFFFD;
        if (ch >= 0x10000) {
            ch -= 0x10000;
            dest[units++] = char16_t(0xD800 + (ch >> 10));
            dest[units++] = char16_t(0xDC00 + (ch & 0x3FF));
        } else {
            dest[units++] = char16_t(ch);
        }
    }
    return units;
}

uint32_t WideText::NextCodePoint(const char16_t* text, size_t count, size_t* i)
{
    const uint32_t u = text[(*i)++];
    if (u >= 0xD800 && u < 0xDC00 && *i < count && text[*i] >= 0xDC00 && text[*i] < 0xE000)
        return 0x10000 + ((u - 0xD800) << 10) + (text[(*i)++] - 0xDC00);
    return u;
}

void WideText::Append(StringBuffer& out, const char16_t* text, size_t count)
{
    for (size_t i = 0; i < count;) out.AppendChar(NextCodePoint(text, count, &i));
}

void WideText::Append(String& out, const char16_t* text, size_t count)
{
    StringBuffer buffer(out.GetHeap());
    Append(buffer, text, count);
    out.AppendString(buffer.ToCStr(), intptr_t(buffer.GetSize()));
}

} // namespace Vantorium::Render::Text
