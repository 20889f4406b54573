#include "ui/kernel/UnicodeCase.h"

#include <cstddef>
#include <iterator>

namespace Vantorium {
namespace {

// A run of code points that map to themselves plus Delta: every Step-th code point from First to
// Last.
struct CaseRange {
    uint16_t First;
    uint16_t Last;
    uint16_t Step;
    int32_t Delta;
};

// Upper case to lower case, in code point order.
constexpr CaseRange kLowerRanges[] = {
    {0x0041, 0x005A, 1, 32},   {0x00C0, 0x00D6, 1, 32},   {0x00D8, 0x00DE, 1, 32},   {0x0100, 0x012E, 2, 1},
    {0x0130, 0x0130, 1, -199}, {0x0132, 0x0136, 2, 1},    {0x0139, 0x0147, 2, 1},    {0x014A, 0x0176, 2, 1},
    {0x0178, 0x0178, 1, -121}, {0x0179, 0x017D, 2, 1},    {0x0181, 0x0181, 1, 210},  {0x0182, 0x0184, 2, 1},
    {0x0186, 0x0186, 1, 206},  {0x0187, 0x0187, 1, 1},    {0x0189, 0x018A, 1, 205},  {0x018B, 0x018B, 1, 1},
    {0x018E, 0x018E, 1, 79},   {0x018F, 0x018F, 1, 202},  {0x0190, 0x0190, 1, 203},  {0x0191, 0x0191, 1, 1},
    {0x0193, 0x0193, 1, 205},  {0x0194, 0x0194, 1, 207},  {0x0196, 0x0196, 1, 211},  {0x0197, 0x0197, 1, 209},
    {0x0198, 0x0198, 1, 1},    {0x019C, 0x019C, 1, 211},  {0x019D, 0x019D, 1, 213},  {0x019F, 0x019F, 1, 214},
    {0x01A0, 0x01A4, 2, 1},    {0x01A6, 0x01A6, 1, 218},  {0x01A7, 0x01A7, 1, 1},    {0x01A9, 0x01A9, 1, 218},  {0x01AC, 0x01AC, 1, 1},
    {0x01AE, 0x01AE, 1, 218},  {0x01AF, 0x01AF, 1, 1},    {0x01B1, 0x01B2, 1, 217},  {0x01B3, 0x01B5, 2, 1},
    {0x01B7, 0x01B7, 1, 219},  {0x01B8, 0x01B8, 1, 1},    {0x01BC, 0x01BC, 1, 1},    {0x01C4, 0x01C4, 1, 2},
    {0x01C7, 0x01C7, 1, 2},    {0x01CA, 0x01CA, 1, 2},    {0x01CD, 0x01DB, 2, 1},    {0x01DE, 0x01EE, 2, 1},
    {0x01F1, 0x01F1, 1, 2},    {0x01F4, 0x01F4, 1, 1},    {0x01FA, 0x0216, 2, 1},    {0x0386, 0x0386, 1, 38},
    {0x0388, 0x038A, 1, 37},   {0x038C, 0x038C, 1, 64},   {0x038E, 0x038F, 1, 63},   {0x0391, 0x03A1, 1, 32},
    {0x03A3, 0x03AB, 1, 32},   {0x03E2, 0x03EE, 2, 1},    {0x0400, 0x040F, 1, 80},   {0x0410, 0x042F, 1, 32},
    {0x0460, 0x0480, 2, 1},    {0x0490, 0x04BE, 2, 1},    {0x04C1, 0x04C3, 2, 1},    {0x04C7, 0x04C7, 1, 1},
    {0x04CB, 0x04CB, 1, 1},    {0x04D0, 0x04EA, 2, 1},    {0x04EE, 0x04F4, 2, 1},    {0x04F8, 0x04F8, 1, 1},
    {0x0531, 0x0556, 1, 48},   {0x10A0, 0x10C5, 1, 48},   {0x1E00, 0x1E94, 2, 1},    {0x1EA0, 0x1EF8, 2, 1},
    {0x1F08, 0x1F0F, 1, -8},   {0x1F18, 0x1F1D, 1, -8},   {0x1F28, 0x1F2F, 1, -8},   {0x1F38, 0x1F3F, 1, -8},
    {0x1F48, 0x1F4D, 1, -8},   {0x1F59, 0x1F5F, 2, -8},   {0x1F68, 0x1F6F, 1, -8},   {0x1FB8, 0x1FB9, 1, -8},
    {0x1FBA, 0x1FBB, 1, -74},  {0x1FC8, 0x1FCB, 1, -86},  {0x1FD8, 0x1FD9, 1, -8},   {0x1FDA, 0x1FDB, 1, -100},
    {0x1FE8, 0x1FE9, 1, -8},   {0x1FEA, 0x1FEB, 1, -112}, {0x1FEC, 0x1FEC, 1, -7},   {0x1FF8, 0x1FF9, 1, -128},
    {0x1FFA, 0x1FFB, 1, -126}, {0x2160, 0x216F, 1, 16},   {0x24B6, 0x24CF, 1, 26},   {0xFF21, 0xFF3A, 1, 32},
};

// Lower-case pairs that have no upper-case reverse, and upper-case pairs that are no reverse.
constexpr CaseRange kNoReverse[] = {{0x0130, 0x0130, 1, -199}, {0x10A0, 0x10C5, 1, 48}};
constexpr CaseRange kUpperExtra[] = {{0x0131, 0x0131, 1, -232}, {0x017F, 0x017F, 1, -300}, {0x03C2, 0x03C2, 1, -31}};

struct CasePair {
    uint16_t From;
    uint16_t To;
};

constexpr size_t CountPairs(const CaseRange* ranges, size_t n)
{
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) count += (ranges[i].Last - ranges[i].First) / ranges[i].Step + 1;
    return count;
}

constexpr bool InRanges(uint16_t c, const CaseRange* ranges, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (c >= ranges[i].First && c <= ranges[i].Last && (c - ranges[i].First) % ranges[i].Step == 0) return true;
    return false;
}

constexpr size_t kLowerCount = CountPairs(kLowerRanges, std::size(kLowerRanges));
constexpr size_t kUpperCount = kLowerCount - CountPairs(kNoReverse, std::size(kNoReverse)) +
                               CountPairs(kUpperExtra, std::size(kUpperExtra));
static_assert(kLowerCount == 677);
static_assert(kUpperCount == 641);

// Sorted pairs and the two-level bit set over their first members: the word at a code point's
// high byte is 0 or the index of 16 words holding one bit per code point of that 256-block.
template <size_t N> struct CaseTable {
    CasePair Pairs[N] = {};
    uint16_t Words[256 + 16 * 32] = {};

    constexpr void Sort()
    {
        for (size_t i = 1; i < N; ++i)
            for (size_t j = i; j > 0 && Pairs[j - 1].From > Pairs[j].From; --j) {
                const CasePair t = Pairs[j];
                Pairs[j] = Pairs[j - 1];
                Pairs[j - 1] = t;
            }
    }
    constexpr void BuildBits()
    {
        uint16_t next = 256;
        for (size_t i = 0; i < N; ++i) {
            const uint16_t c = Pairs[i].From;
            if (Words[c >> 8] == 0) {
                Words[c >> 8] = next;
                next = uint16_t(next + 16);
            }
            Words[Words[c >> 8] + ((c >> 4) & 15)] |= uint16_t(1u << (c & 15));
        }
    }
};

constexpr CaseTable<kLowerCount> BuildLower()
{
    CaseTable<kLowerCount> t;
    size_t k = 0;
    for (const CaseRange& r : kLowerRanges)
        for (uint32_t c = r.First; c <= r.Last; c += r.Step) t.Pairs[k++] = {uint16_t(c), uint16_t(int32_t(c) + r.Delta)};
    t.BuildBits();
    return t;
}

constexpr CaseTable<kUpperCount> BuildUpper()
{
    CaseTable<kUpperCount> t;
    size_t k = 0;
    for (const CaseRange& r : kLowerRanges)
        for (uint32_t c = r.First; c <= r.Last; c += r.Step)
            if (!InRanges(uint16_t(c), kNoReverse, std::size(kNoReverse)))
                t.Pairs[k++] = {uint16_t(int32_t(c) + r.Delta), uint16_t(c)};
    for (const CaseRange& r : kUpperExtra) t.Pairs[k++] = {r.First, uint16_t(int32_t(r.First) + r.Delta)};
    t.Sort();
    t.BuildBits();
    return t;
}

constexpr CaseTable<kLowerCount> kLowerTable = BuildLower();
constexpr CaseTable<kUpperCount> kUpperTable = BuildUpper();

template <size_t N> uint16_t MapChar(const CaseTable<N>& table, uint16_t ch)
{
    const uint16_t block = table.Words[ch >> 8];
    if (block == 0 || !(table.Words[block + ((ch >> 4) & 15)] & (1u << (ch & 15)))) return ch;
    size_t lo = 0, hi = N;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (table.Pairs[mid].From < ch) lo = mid + 1;
        else hi = mid;
    }
    return lo < N && table.Pairs[lo].From == ch ? table.Pairs[lo].To : ch;
}

} // namespace

uint16_t ToLowerChar(uint16_t ch) { return MapChar(kLowerTable, ch); }

uint16_t ToUpperChar(uint16_t ch) { return MapChar(kUpperTable, ch); }

} // namespace Vantorium
