// Hostile loaded files through the data-load decoders: the text decoding (byte-order marks, UTF-16
// of either order, surrogates cut short) and the URL-encoded variables. Nothing may read past the
// bytes given; a UTF-16 file decodes to UTF-8 free of surrogates, at most 1.5 times its size, and
// no variable holds more bytes than the text it came from.
#include "UiKernelFuzz.h"

#include "ui/kernel/UTF8Util.h"
#include "ui/script/ScriptURLLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using Vantorium::UTF8Util;
using Vantorium::Wqo::DecodeLoadedText;
using Vantorium::Wqo::DecodeURLVariables;
using Vantorium::Wqo::ScriptURLVariable;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    StartUiKernelOnce();
    // An exact-size copy catches reads past the end.
    const std::vector<uint8_t> bytes(data, data + size);
    const std::string text = DecodeLoadedText(bytes.data(), bytes.size());
    const bool wide = size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
    if (wide) {
        if (text.size() > size + size / 2) std::abort();
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            const uint32_t ch = UTF8Util::DecodeNextChar(&p, end);
            if (ch >= 0xD800 && ch <= 0xDFFF) std::abort(); // surrogates never reach the text
        }
    } else if (text.size() > size) {
        std::abort();
    }
    const std::vector<ScriptURLVariable> variables = DecodeURLVariables(text.data(), text.size());
    for (const ScriptURLVariable& v : variables)
        if (v.Name.GetSize() + v.Value.GetSize() > text.size()) std::abort();
    return 0;
}
