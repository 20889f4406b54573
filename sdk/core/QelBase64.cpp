#include "sdk/core/QelBase64.h"

#include "sdk/core/QelString.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six-bit value of every byte, -1 outside the alphabet ("=" included: padding is handled apart).
constexpr std::array<int8_t, 256> MakeBase64DecodeTable()
{
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kBase64Alphabet[i])] = int8_t(i);
    return table;
}
constexpr std::array<int8_t, 256> kBase64Decode = MakeBase64DecodeTable();

// Characters for count bytes: full groups of four, the last one padded.
constexpr uint64_t Base64Length(uint64_t count) { return (count + 2) / 3 * 4; }

// Writes exactly Base64Length(count) characters; the caller has checked the room.
void Base64EncodeInto(const unsigned char* in, uint64_t count, char* out)
{
    uint64_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        *out++ = kBase64Alphabet[v >> 18];
        *out++ = kBase64Alphabet[(v >> 12) & 63];
        *out++ = kBase64Alphabet[(v >> 6) & 63];
        *out++ = kBase64Alphabet[v & 63];
    }
    const uint64_t rest = count - i;
    if (rest == 0) return;
    uint32_t v = uint32_t(in[i]) << 16;
    if (rest == 2) v |= uint32_t(in[i + 1]) << 8;
    *out++ = kBase64Alphabet[v >> 18];
    *out++ = kBase64Alphabet[(v >> 12) & 63];
    *out++ = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    *out++ = '=';
}

} // namespace

int QelBase64::Encode(const void* bytes, int count, char* output, int bufferSize)
{
    if (!bytes && count != 0) return -1;
    if (count < 1) return 0;
    // The room rule asks for a little more than the encoded length; kept so callers size alike.
    const uint64_t needed = (4 * uint64_t(count) + 8) / 3;
    if (!output || bufferSize < 4 || uint64_t(bufferSize) < needed) return -1;
    Base64EncodeInto(static_cast<const unsigned char*>(bytes), uint64_t(count), output);
    return int(Base64Length(uint64_t(count)));
}

int QelBase64::EncodeToString(const void* bytes, int count, QelString& out)
{
    out.Clear();
    if (!bytes && count != 0) return -1;
    if (count < 1) return 0;
    const uint64_t length = Base64Length(uint64_t(count));
    if (length > uint64_t(INT32_MAX) || !out.AllocateBuffer(size_t(length))) return -1;
    Base64EncodeInto(static_cast<const unsigned char*>(bytes), uint64_t(count), out.Buffer());
    return int(length);
}

int QelBase64::Decode(const char* text, int length, void* output, int bufferSize)
{
    if (length <= 0) return 0;
    if (!text || !output || length % 4 != 0) return -1;
    if (int64_t(bufferSize) < int64_t(length) * 3 / 4) return -1;

    auto* out = static_cast<unsigned char*>(output);
    int written = 0;
    for (int group = 0; group < length; group += 4) {
        const bool last = group + 4 == length;
        uint32_t v = 0;
        int chars = 0;
        for (; chars < 4; ++chars) {
            const unsigned char c = static_cast<unsigned char>(text[group + chars]);
            if (c == '=') break;
            const int8_t d = kBase64Decode[c];
            if (d < 0) return -1;
            v = v << 6 | uint32_t(d);
        }
        if (chars < 4) {
            // Padding only closes the final group, after two or three characters, and nothing but
            // padding may follow it.
            if (!last || chars < 2 || (chars == 2 && text[group + 3] != '=')) return -1;
            v <<= 6 * (4 - chars);
            out[written++] = static_cast<unsigned char>(v >> 16);
            if (chars == 3) out[written++] = static_cast<unsigned char>(v >> 8);
            return written;
        }
        out[written++] = static_cast<unsigned char>(v >> 16);
        out[written++] = static_cast<unsigned char>(v >> 8);
        out[written++] = static_cast<unsigned char>(v);
    }
    return written;
}

int QelBase64::Decode(const char* text, void* output, int bufferSize)
{
    if (!text) return -1;
    const size_t length = std::strlen(text);
    if (length > size_t(INT32_MAX)) return -1;
    return Decode(text, int(length), output, bufferSize);
}
