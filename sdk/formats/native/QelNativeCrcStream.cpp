#include "sdk/formats/native/QelNativeCrcStream.h"

#include <zlib.h>

#include <array>

namespace {

constexpr std::array<unsigned char, 256> MakeBitReversal()
{
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) r |= 0x80 >> b;
        table[size_t(i)] = static_cast<unsigned char>(r);
    }
    return table;
}
constexpr std::array<unsigned char, 256> kReversed = MakeBitReversal();

uint32_t Reverse32(uint32_t v)
{
    return uint32_t(kReversed[v & 0xFF]) << 24 | uint32_t(kReversed[(v >> 8) & 0xFF]) << 16 |
           uint32_t(kReversed[(v >> 16) & 0xFF]) << 8 | kReversed[v >> 24];
}

} // namespace

QelNativeCrcStream::QelNativeCrcStream(QelNativeStream* inner, bool writing) : QelNativeStream(inner, false)
{
    if (inner) mMode = writing ? kWriting : kReading;
}

uint32_t QelNativeCrcStream::Update(uint32_t crc, const void* bytes, size_t count)
{
    // The non-reflected CRC is zlib's reflected one over bit-reversed bytes, read backwards: the
    // register maps to zlib's value by reversing its bits and inverting it.
    uLong z = Reverse32(~crc);
    const auto* in = static_cast<const unsigned char*>(bytes);
    unsigned char piece[4096];
    while (count > 0) {
        const size_t n = count < sizeof piece ? count : sizeof piece;
        for (size_t i = 0; i < n; ++i) piece[i] = kReversed[in[i]];
        z = crc32(z, piece, uInt(n));
        in += n;
        count -= n;
    }
    return ~Reverse32(uint32_t(z));
}

bool QelNativeCrcStream::Compute(uint32_t& crc)
{
    crc = 0xFFFFFFFF;
    if (!mInner) return false;
    const int64_t position = mInner->Tell();
    if (!mInner->Seek(0, 2)) return false;
    const int64_t size = mInner->Tell();
    bool ok = mInner->Seek(0, 0);
    unsigned char piece[65536];
    for (int64_t done = 0; ok && done < size;) {
        const size_t want = size - done < int64_t(sizeof piece) ? size_t(size - done) : sizeof piece;
        const size_t got = mInner->Read(piece, want);
        crc = Update(crc, piece, got);
        done += int64_t(got);
        ok = got == want;
    }
    mInner->Seek(position, 0);
    return ok;
}

bool QelNativeCrcStream::Close()
{
    if (!mInner) return false;
    bool ok = true;
    if (mMode == kWriting || mMode == kWritingStream) {
        uint32_t crc = 0;
        ok = Compute(crc);
        const uint32_t trailer = ~crc;
        const unsigned char bytes[4] = {static_cast<unsigned char>(trailer >> 24), static_cast<unsigned char>(trailer >> 16),
                                        static_cast<unsigned char>(trailer >> 8), static_cast<unsigned char>(trailer)};
        ok = ok && mInner->Seek(0, 2) && mInner->Write(bytes, 4) == 4;
    }
    mMode = kClosed;
    return mInner->Close() && ok;
}
