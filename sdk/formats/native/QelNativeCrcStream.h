// QelNativeCrcStream: a pass-through stream that can compute the CRC of the whole file under it:
// the non-reflected CRC-32 (polynomial 0x04C11DB7, register starting at all ones, no final
// inversion) over every byte from offset 0 to the end. A file that ends with the complement of the
// register of the bytes before it, most significant byte first, leaves the register at kResidue.
// Opened for writing, closing it appends that trailer.
#pragma once

#include "sdk/formats/native/QelNativeStream.h"

class QelNativeCrcStream : public QelNativeStream {
public:
    static constexpr uint32_t kResidue = 0xC704DD7B;

    // Over an open stream (not owned).
    QelNativeCrcStream(QelNativeStream* inner, bool writing);

    // The register over the whole file; the position is kept. False when the file cannot be read.
    bool Compute(uint32_t& crc);
    // Writing: appends the trailer, then closes the inner stream.
    bool Close() override;

    // The register after the bytes, continuing from crc (start with 0xFFFFFFFF).
    static uint32_t Update(uint32_t crc, const void* bytes, size_t count);
};
