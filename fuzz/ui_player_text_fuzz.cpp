// Hostile script text through the player's number readers, escape decoders and string pool:
// nothing may read past the bytes given, consumed counts stay within the text, and interning the
// same bytes twice gives one node that goes with its last reference.
#include "UiKernelFuzz.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/NumberUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using Vantorium::StringBuffer;
using Vantorium::Wqo::ASString;
using Vantorium::Wqo::ASStringManager;
using Vantorium::Wqo::NumberUtil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096) return 0;
    StartUiKernelOnce();
    // The first byte picks the radix; an exact-size copy of the rest catches reads past the end.
    const int radix = data[0] % 40;
    std::vector<char> bytes(data + 1, data + size);
    const char* text = bytes.data();
    const size_t length = bytes.size();

    size_t consumed = 0;
    NumberUtil::StringToNumber(text, length, &consumed);
    if (consumed > length) std::abort();
    NumberUtil::StringToInt(text, length, radix, &consumed);
    if (consumed > length) std::abort();
    if (NumberUtil::SkipWhiteSpace(text, length) > length) std::abort();

    for (bool byteMode : {false, true}) {
        StringBuffer decoded;
        NumberUtil::UnescapeText(text, length, decoded, byteMode);
        StringBuffer encoded;
        NumberUtil::EscapeText(text, length, encoded, NumberUtil::EscapeSet::UriComponent, byteMode);
    }

    ASStringManager strings;
    {
        ASString a(strings), b(strings);
        a.AssignNode(strings.CreateStringNode(text, length));
        b.AssignNode(strings.CreateStringNode(text, length));
        if (a != b) std::abort();
        const size_t chars = a.GetLength();
        ASString sub = a.Substring(intptr_t(chars / 3), intptr_t(chars));
        ASString trimmed = a.Trim();
        ASString lower = a.ToLower();
        if (trimmed.GetSize() > a.GetSize() || sub.GetSize() > a.GetSize()) std::abort();
        for (size_t i = 0; i < chars && i < 64; ++i) a.GetCharAt(i);
    }
    if (strings.GetNodeCount() != 0) std::abort();
    return 0;
}
