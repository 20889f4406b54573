// Mends the checksums of a mutated input before it is read, so that the mutations reach the code
// behind them: without this almost every changed PNG chunk or zip entry stops at its CRC, and the
// readers' handling of what the chunk or entry holds is only ever run on the seeds.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace FuzzChecksums {

inline uint32_t Get32Be(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
inline void Put32Be(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
inline uint32_t Get16Le(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t Get32Le(const uint8_t* p) { return Get16Le(p) | Get16Le(p + 2) << 16; }
inline void Put32Le(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// Every whole chunk after a PNG signature gets the CRC of its type and data.
inline void MendPng(uint8_t* bytes, size_t size)
{
    static const uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return;
    for (size_t at = 8; size - at >= 12;) {
        const uint32_t length = Get32Be(bytes + at);
        if (length > size - at - 12) break;
        Put32Be(bytes + at + 8 + length, uint32_t(crc32(0, bytes + at + 4, length + 4)));
        at += 12 + size_t(length);
    }
}

// The bytes a zip entry decodes to (stored or deflated), at most limit of them; false when the
// data does not decode to its end.
inline bool DecodeZipEntry(const uint8_t* data, size_t size, int method, size_t limit, std::vector<uint8_t>& out)
{
    out.clear();
    if (method == 0) {
        if (size > limit) return false;
        out.assign(data, data + size);
        return true;
    }
    if (method != 8) return false;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = uInt(size);
    uint8_t chunk[4096];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (out.size() > limit) result = Z_MEM_ERROR;
        if (result == Z_OK && z.avail_in == 0 && z.avail_out != 0) result = Z_BUF_ERROR;
    }
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

// Each entry of the central directory whose data decodes gets its CRC and size written into its
// directory record and its local header (packages of the 32-bit layout only).
inline void MendZip(uint8_t* bytes, size_t size)
{
    if (size < 22) return;
    size_t end = size - 22;
    for (size_t back = 0; back <= 65535 && end > 0 && Get32Le(bytes + end) != 0x06054b50; ++back) --end;
    if (Get32Le(bytes + end) != 0x06054b50) return;
    const uint32_t count = Get16Le(bytes + end + 10);
    size_t at = Get32Le(bytes + end + 16);
    std::vector<uint8_t> decoded;
    for (uint32_t i = 0; i < count && at <= size && size - at >= 46 && Get32Le(bytes + at) == 0x02014b50; ++i) {
        uint8_t* central = bytes + at;
        const size_t local = Get32Le(central + 42);
        const int method = int(Get16Le(central + 10));
        const uint32_t packed = Get32Le(central + 20);
        at += 46 + size_t(Get16Le(central + 28)) + Get16Le(central + 30) + Get16Le(central + 32);
        if (local > size || size - local < 30 || Get32Le(bytes + local) != 0x04034b50) continue;
        const size_t data = local + 30 + Get16Le(bytes + local + 26) + Get16Le(bytes + local + 28);
        if (data > size || packed > size - data) continue;
        if (!DecodeZipEntry(bytes + data, packed, method, size_t(1) << 22, decoded)) continue;
        const uint32_t crc = uint32_t(crc32(0, decoded.data(), uInt(decoded.size())));
        Put32Le(central + 16, crc);
        Put32Le(central + 24, uint32_t(decoded.size()));
        Put32Le(bytes + local + 14, crc);
        Put32Le(bytes + local + 18, packed);
        Put32Le(bytes + local + 22, uint32_t(decoded.size()));
    }
}

} // namespace FuzzChecksums
