// Hostile UTF-8 through the kernel's codec and the strings built on it: nothing may read past the
// bytes given, and counts must agree with what the decoders produce.
#include "UiKernelFuzz.h"

#include "ui/kernel/String.h"
#include "ui/kernel/StringDataPtr.h"
#include "ui/kernel/UTF8Util.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using Vantorium::String;
using Vantorium::UTF8Util;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    StartUiKernelOnce();
    // An exact-size copy: any read past the end is reported by the sanitizer.
    std::vector<char> bytes(data, data + size);
    const char* text = bytes.data();
    const intptr_t length = intptr_t(size);

    std::vector<char16_t> units(size + 1);
    const intptr_t decoded = UTF8Util::DecodeString(units.data(), text, length);
    if (decoded < 0 || decoded > length) std::abort();
    const intptr_t count = UTF8Util::GetLength(text, length);
    if (count > length || UTF8Util::GetByteIndex(count, text, length) != length) std::abort();
    for (intptr_t i = 0; i <= count; ++i) UTF8Util::GetCharAt(i, text, length);
    for (const char* p = text; p < text + length;) UTF8Util::DecodeNextChar(&p, text + length);

    std::vector<char> encoded(size_t(UTF8Util::GetEncodeStringSize(units.data(), decoded)) + 1);
    UTF8Util::EncodeString(encoded.data(), units.data(), decoded);

    // NUL-terminated forms work on a terminated copy.
    std::vector<char> terminated(bytes);
    terminated.push_back(0);
    UTF8Util::GetLength(terminated.data());
    UTF8Util::DecodeString(units.data(), terminated.data());
    String::HasExtension(terminated.data());

    String s(text, size);
    if (s.GetLength() != size_t(count)) std::abort();
    const size_t n = s.GetLength();
    s.GetCharAt(n / 2);
    String lower = s.ToLower();
    String upper = s.Substring(n / 3, n).ToUpper();
    String ext = String::ExtensionOf(s);
    s.RemoveExtension();
    s.AppendString(units.data(), decoded);
    Vantorium::StringDataPtr view(text, size);
    view.GetTrimmed();
    view.GetNextToken(':');
    view.FindLastChar('/');
    return 0;
}
