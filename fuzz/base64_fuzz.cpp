// Decodes arbitrary text; whatever decodes must encode back to the same text.
#include "sdk/core/QelBase64.h"
#include "sdk/core/QelString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const int length = int(size);
    // Exactly the room asked for, so any overrun trips the address checker.
    std::vector<unsigned char> out(size_t(length) * 3 / 4);
    const int n = QelBase64::Decode(text, length, out.data(), int(out.size()));
    if (n < 0) return 0;
    if (n > int(out.size())) std::abort();

    QelString again;
    const int m = QelBase64::EncodeToString(out.data(), n, again);
    if (n > 0 && (m != length || std::memcmp(again.Buffer(), text, size_t(length)) != 0)) {
        // Only non-zero spare bits in the last group may differ from the canonical form.
        if (m != length || std::memcmp(again.Buffer(), text, size_t(length) - 4) != 0) std::abort();
    }

    std::vector<char> enc(size_t(n) * 4 / 3 + 8);
    const int e = QelBase64::Encode(out.data(), n, enc.data(), int(enc.size()));
    if (e != (n > 0 ? m : 0)) std::abort();
    return 0;
}
