// Font tags for the loader tests: glyph outlines as the movie format stores them, DefineFont,
// DefineFont2/3 and the font information tags, and compacted font blocks.
#pragma once

#include "SwfWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SwfTest {

// One glyph: a closed w x h box whose top left corner is (x, y), in the tag's own units.
inline Bytes GlyphOutlineBox(int32_t x, int32_t y, int32_t w, int32_t h)
{
    BitWriter b;
    b.UB(1, 4); // fill index bits
    b.UB(0, 4); // line index bits
    const unsigned m = std::max(BitWriter::BitsFor(x), BitWriter::BitsFor(y));
    b.UB(0, 1);
    b.UB(0x03, 5); // fill0, move
    b.UB(m, 5);
    b.SB(x, m);
    b.SB(y, m);
    b.UB(1, 1);
    const unsigned n = std::max({BitWriter::BitsFor(w), BitWriter::BitsFor(h), BitWriter::BitsFor(-w),
                                 BitWriter::BitsFor(-h), 2u});
    auto edge = [&](int32_t dx, int32_t dy) {
        b.UB(1, 1);
        b.UB(1, 1);
        b.UB(n - 2, 4);
        b.UB(0, 1);
        b.UB(dx == 0, 1);
        b.SB(dx ? dx : dy, n);
    };
    edge(w, 0);
    edge(0, h);
    edge(-w, 0);
    edge(0, -h);
    b.UB(0, 6);
    b.Align();
    return b.Data;
}

struct FontGlyph {
    uint16_t Code;
    Bytes Outline;
    uint16_t Advance = 0;
};

struct KerningPair {
    uint16_t First, Second;
    int16_t Adjust;
};

struct Font2Options {
    uint32_t Code = 48; // 48 or 75
    bool Layout = true, WideOffsets = false, WideCodes = true, Bold = false, Italic = false, Ansi = false,
         ShiftJis = false;
    int16_t Ascent = 800, Descent = 200, Leading = 10;
    // Declared kerning count when it should lie; -1 for the true one.
    int32_t DeclaredKerning = -1;
    // Non-zero: the first offset as written, to make it invalid.
    bool ZeroFirstOffset = false;
};

inline Bytes DefineFont2(uint16_t id, const std::string& name, const std::vector<FontGlyph>& glyphs,
                         const std::vector<KerningPair>& kerning = {}, const Font2Options& o = {})
{
    BitWriter b;
    b.U16(id);
    b.U8((o.Layout ? 0x80 : 0) | (o.ShiftJis ? 0x40 : 0) | (o.Ansi ? 0x10 : 0) | (o.WideOffsets ? 0x08 : 0) |
         (o.WideCodes ? 0x04 : 0) | (o.Italic ? 0x02 : 0) | (o.Bold ? 0x01 : 0));
    b.U8(0); // language
    b.U8(uint32_t(name.size()));
    for (char c : name) b.U8(uint8_t(c));
    b.U16(uint32_t(glyphs.size()));
    const uint32_t offsetSize = o.WideOffsets ? 4 : 2;
    uint32_t at = uint32_t(glyphs.size() + 1) * offsetSize;
    auto offset = [&](uint32_t v) { o.WideOffsets ? b.U32(v) : b.U16(v); };
    for (size_t i = 0; i < glyphs.size(); ++i) {
        offset(i == 0 && o.ZeroFirstOffset ? 0 : at);
        at += uint32_t(glyphs[i].Outline.size());
    }
    offset(at); // code table
    for (const FontGlyph& g : glyphs) b.Append(g.Outline);
    for (const FontGlyph& g : glyphs) o.WideCodes ? b.U16(g.Code) : b.U8(g.Code);
    if (o.Layout) {
        b.U16(uint16_t(o.Ascent));
        b.U16(uint16_t(o.Descent));
        b.U16(uint16_t(o.Leading));
        for (const FontGlyph& g : glyphs) b.U16(g.Advance);
        for (size_t i = 0; i < glyphs.size(); ++i) b.Rect(0, 0, 0, 0);
        b.U16(o.DeclaredKerning >= 0 ? uint32_t(o.DeclaredKerning) : uint32_t(kerning.size()));
        for (const KerningPair& k : kerning) {
            o.WideCodes ? b.U16(k.First) : b.U8(k.First);
            o.WideCodes ? b.U16(k.Second) : b.U8(k.Second);
            b.U16(uint16_t(k.Adjust));
        }
    }
    return Tag(o.Code, b.Data, true);
}

inline Bytes DefineFont1(uint16_t id, const std::vector<Bytes>& outlines)
{
    BitWriter b;
    b.U16(id);
    uint32_t at = uint32_t(outlines.size()) * 2;
    for (const Bytes& s : outlines) {
        b.U16(at);
        at += uint32_t(s.size());
    }
    for (const Bytes& s : outlines) b.Append(s);
    return Tag(10, b.Data, true);
}

inline Bytes DefineFontInfo(uint32_t code, uint16_t id, const std::string& name, const std::vector<uint16_t>& codes,
                            bool wide, bool bold = false)
{
    BitWriter b;
    b.U16(id);
    b.U8(uint32_t(name.size()));
    for (char c : name) b.U8(uint8_t(c));
    b.U8((bold ? 0x02 : 0) | (wide ? 0x01 : 0));
    if (code == 62) b.U8(1);
    for (uint16_t c : codes) wide ? b.U16(c) : b.U8(c);
    return Tag(code, b.Data, true);
}

// Compacted font blocks.
class CompactedWriter {
public:
    // Numbers of the block.
    static void SI15(Bytes* out, int32_t v)
    {
        if (v >= -64 && v <= 63) {
            out->push_back(uint8_t(v << 1));
        } else {
            out->push_back(uint8_t((v & 0x7F) << 1 | 1));
            out->push_back(uint8_t(v >> 7));
        }
    }
    static void UI15(Bytes* out, uint32_t v)
    {
        if (v < 128) {
            out->push_back(uint8_t(v << 1));
        } else {
            out->push_back(uint8_t((v & 0x7F) << 1 | 1));
            out->push_back(uint8_t(v >> 7));
        }
    }
    static void UI30(Bytes* out, uint32_t v)
    {
        const uint32_t more = v < 64 ? 0 : v < 16384 ? 1 : v < 4194304 ? 2 : 3;
        out->push_back(uint8_t(v << 2 | more));
        for (uint32_t i = 0; i < more; ++i) out->push_back(uint8_t(v >> (6 + 8 * i)));
    }
    // An edge: the type, then each field of the given width, least significant bit first.
    static void Edge(Bytes* out, uint32_t type, std::initializer_list<int32_t> fields, uint32_t width)
    {
        uint32_t at = 4;
        __uint128_t all = type;
        for (int32_t f : fields) {
            all |= __uint128_t(uint64_t(f) & ((uint64_t(1) << width) - 1)) << at;
            at += width;
        }
        for (uint32_t i = 0; i < (at + 7) / 8; ++i) out->push_back(uint8_t(all >> (8 * i)));
    }

    struct Glyph {
        uint16_t Code;
        int16_t Advance;
        Bytes Outline; // bounds, contours, edges
        uint32_t Offset = 0;
    };

    std::string Name = "Compact";
    uint16_t Flags = 0x2;
    uint16_t Nominal = 1024;
    int16_t Ascent = 900, Descent = 100, Leading = 20;
    std::vector<Glyph> Glyphs; // sorted by code
    std::vector<KerningPair> Kerning;

    // The offset the next glyph's outline will get.
    uint32_t DataStart() const { return uint32_t(Name.size() + 1 + 18); }

    Bytes Block() const
    {
        Bytes out(Name.begin(), Name.end());
        out.push_back(0);
        auto u16 = [&](uint32_t v) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        };
        auto u32 = [&](uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        u16(Flags);
        u16(Nominal);
        u16(uint16_t(Ascent));
        u16(uint16_t(Descent));
        u16(uint16_t(Leading));
        u32(uint32_t(Glyphs.size()));
        Bytes data;
        std::vector<uint32_t> offsets;
        for (const Glyph& g : Glyphs) {
            offsets.push_back(DataStart() + uint32_t(data.size()));
            data.insert(data.end(), g.Outline.begin(), g.Outline.end());
        }
        u32(uint32_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        for (size_t i = 0; i < Glyphs.size(); ++i) {
            u16(Glyphs[i].Code);
            u16(uint16_t(Glyphs[i].Advance));
            u32(offsets[i]);
        }
        UI30(&out, uint32_t(Kerning.size()));
        for (const KerningPair& k : Kerning) {
            u16(k.First);
            u16(k.Second);
            u16(uint16_t(k.Adjust));
        }
        return out;
    }

    Bytes Tag1005(uint16_t id) const
    {
        BitWriter b;
        b.U16(id);
        b.Append(Block());
        return Tag(1005, b.Data, true);
    }
};

} // namespace SwfTest
