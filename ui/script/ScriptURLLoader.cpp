#include "ui/script/ScriptURLLoader.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/player/NumberUtil.h"

#include <cstring>

namespace Vantorium::Wqo {

std::string DecodeLoadedText(const uint8_t* data, size_t size)
{
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return std::string(reinterpret_cast<const char*>(data) + 3, size - 3);
    const bool little = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    const bool big = size >= 2 && data[0] == 0xFE && data[1] == 0xFF;
    if (!little && !big) return std::string(reinterpret_cast<const char*>(data), size);
    std::string out;
    out.reserve(size + size / 2);
    auto unit = [&](size_t i) { return little ? uint32_t(data[i] | (data[i + 1] << 8)) : uint32_t((data[i] << 8) | data[i + 1]); };
    for (size_t i = 2; i + 1 < size; i += 2) {
        uint32_t ch = unit(i);
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 3 < size && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (ch >= 0xD800 && ch <= 0xDFFF) {
            ch = 0xFFFD;
        }
        char bytes[8];
        intptr_t n = 0;
        UTF8Util::EncodeChar(bytes, &n, ch);
        out.append(bytes, size_t(n));
    }
    return out;
}

std::vector<ScriptURLVariable> DecodeURLVariables(const char* text, size_t size)
{
    std::vector<ScriptURLVariable> out;
    auto decode = [](const char* p, size_t n) {
        StringBuffer buffer;
        if (!NumberUtil::UnescapeText(p, n, buffer, true)) return String(p, n);
        return String(buffer.ToCStr(), buffer.GetSize());
    };
    size_t start = 0;
    while (start <= size) {
        const char* amp = static_cast<const char*>(std::memchr(text + start, '&', size - start));
        const size_t end = amp ? size_t(amp - text) : size;
        if (end > start) {
            const char* pair = text + start;
            const size_t length = end - start;
            const char* eq = static_cast<const char*>(std::memchr(pair, '=', length));
            const size_t nameLength = eq ? size_t(eq - pair) : length;
            out.push_back(ScriptURLVariable{decode(pair, nameLength),
                                            eq ? decode(eq + 1, length - nameLength - 1) : String()});
        }
        start = end + 1;
    }
    return out;
}

} // namespace Vantorium::Wqo
