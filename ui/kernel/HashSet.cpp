#include "ui/kernel/HashSet.h"

namespace Vantorium {
namespace {

struct Log2Table {
    unsigned char Values[256] = {};
    constexpr Log2Table()
    {
        for (unsigned i = 2; i < 256; ++i) Values[i] = static_cast<unsigned char>(Values[i / 2] + 1);
    }
};

constexpr Log2Table kLog2;

} // namespace

unsigned HighestSetBit(uint64_t value)
{
    // Byte by byte from the top: the first non-zero byte decides.
    for (int shift = 56; shift > 0; shift -= 8) {
        const unsigned byte = unsigned(value >> shift) & 0xFF;
        if (byte) return unsigned(shift) + kLog2.Values[byte];
    }
    return kLog2.Values[value & 0xFF];
}

} // namespace Vantorium
