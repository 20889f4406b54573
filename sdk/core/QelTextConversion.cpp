#include "sdk/core/QelTextConversion.h"

#include "platform/PlatformText.h"
#include "sdk/core/QelMemory.h"

#include <cstring>

namespace {

// Both directions write only the whole input, terminator included, into a bound-sized buffer.
// Overflow of the bounds is checked although no string in memory can reach it.

char16_t* ToWide(const char* input, size_t& capacity)
{
    const size_t length = std::strlen(input);
    capacity = length + 1;
    if (capacity > SIZE_MAX / sizeof(char16_t)) return nullptr;
    auto* out = static_cast<char16_t*>(QelMalloc(capacity * sizeof(char16_t)));
    if (!out) return nullptr;
    // Zero-filled first, so whatever the converter leaves reads as terminated text.
    std::memset(out, 0, capacity * sizeof(char16_t));
    Platform::Utf8ToUtf16(input, length + 1, out, capacity);
    return out;
}

// bound: the capacity the caller promises; a larger need (only possible because the 8-bit code page
// here is UTF-8, or because of replaced invalid input) raises it to the need.
char* ToNarrow(const char16_t* input, size_t length, size_t bound, size_t& capacity)
{
    capacity = bound;
    auto* out = static_cast<char*>(QelMalloc(capacity));
    if (!out) return nullptr;
    const size_t needed = Platform::Utf16ToUtf8(input, length + 1, out, capacity);
    if (needed <= capacity) return out;
    QelFree(out);
    capacity = needed;
    out = static_cast<char*>(QelMalloc(capacity));
    if (out) Platform::Utf16ToUtf8(input, length + 1, out, capacity);
    return out;
}

template <typename Unit> void Publish(Unit* out, size_t capacity, Unit** output, size_t* size)
{
    *output = out;
    if (size) *size = out ? capacity : 0;
}

} // namespace

void QelUTF8ToWideChar(const char* input, char16_t** output, size_t* size)
{
    if (!output) return;
    *output = nullptr;
    if (!input) return;
    size_t capacity = 0;
    char16_t* out = ToWide(input, capacity);
    Publish(out, capacity, output, size);
}

void QelWideCharToUTF8(const char16_t* input, char** output, size_t* size)
{
    if (!output) return;
    *output = nullptr;
    if (!input) return;
    const size_t length = Platform::Utf16Length(input);
    if (length >= SIZE_MAX / 8) return;
    // 8 bytes per unit is more than any UTF-16 unit needs (3), so this never grows.
    size_t capacity = 0;
    char* out = ToNarrow(input, length, 8 * (length + 1), capacity);
    Publish(out, capacity, output, size);
}

void QelAnsiToWideChar(const char* input, char16_t** output, size_t* size)
{
    // The system code page is UTF-8.
    QelUTF8ToWideChar(input, output, size);
}

void QelWideCharToAnsi(const char16_t* input, char** output, size_t* size)
{
    if (!output) return;
    *output = nullptr;
    if (!input) return;
    const size_t length = Platform::Utf16Length(input);
    if (length >= SIZE_MAX / 3) return;
    // Two bytes per unit suit a double-byte code page; UTF-8 may need three, and then gets its size.
    size_t capacity = 0;
    char* out = ToNarrow(input, length, 2 * (length + 1), capacity);
    Publish(out, capacity, output, size);
}

void QelAnsiToUTF8(const char* input, char** output, size_t* size)
{
    if (!output) return;
    *output = nullptr;
    if (!input) return;
    const size_t length = std::strlen(input);
    const size_t wideCount = Platform::Utf8ToUtf16(input, length + 1, nullptr, 0);
    auto* wide = static_cast<char16_t*>(QelMalloc(wideCount * sizeof(char16_t)));
    if (!wide) {
        if (size) *size = 0;
        return;
    }
    Platform::Utf8ToUtf16(input, length + 1, wide, wideCount);
    const size_t exact = Platform::Utf16ToUtf8(wide, wideCount, nullptr, 0);
    auto* out = static_cast<char*>(QelMalloc(exact));
    if (out) Platform::Utf16ToUtf8(wide, wideCount, out, exact);
    QelFree(wide);
    Publish(out, exact, output, size);
}

void QelUTF8ToAnsi(const char* input, char** output, size_t* size)
{
    if (!output) return;
    *output = nullptr;
    if (!input) return;
    size_t wideCapacity = 0;
    char16_t* wide = ToWide(input, wideCapacity);
    if (!wide) {
        if (size) *size = 0;
        return;
    }
    size_t capacity = 0;
    // Valid UTF-8 comes back byte for byte; replaced invalid bytes may need more room.
    char* out = ToNarrow(wide, Platform::Utf16Length(wide), wideCapacity, capacity);
    QelFree(wide);
    Publish(out, capacity, output, size);
}
