// A small movie-file writer for the loader tests: bit fields, records and tags as the format
// stores them, and whole files, stored ("FWS") or zlib-compressed ("CWS").
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace SwfTest {

using Bytes = std::vector<uint8_t>;

class BitWriter {
public:
    Bytes Data;

    void UB(uint32_t value, unsigned n)
    {
        for (unsigned i = n; i-- > 0;) {
            if (Bit == 0) Data.push_back(0);
            if ((value >> i) & 1) Data.back() |= uint8_t(0x80 >> Bit);
            Bit = (Bit + 1) & 7;
        }
    }
    void SB(int32_t value, unsigned n) { UB(uint32_t(value) & (n == 32 ? ~0u : (1u << n) - 1), n); }
    void Align() { Bit = 0; }
    void U8(uint32_t v)
    {
        Align();
        Data.push_back(uint8_t(v));
    }
    void U16(uint32_t v)
    {
        U8(v & 0xFF);
        U8(v >> 8 & 0xFF);
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Append(const Bytes& b)
    {
        Align();
        Data.insert(Data.end(), b.begin(), b.end());
    }
    void String(const std::string& s)
    {
        Align();
        Data.insert(Data.end(), s.begin(), s.end());
        Data.push_back(0);
    }
    void Rgb(uint32_t argb)
    {
        U8(argb >> 16);
        U8(argb >> 8);
        U8(argb);
    }
    void Rgba(uint32_t argb)
    {
        Rgb(argb);
        U8(argb >> 24);
    }
    // Signed bits a value needs.
    static unsigned BitsFor(int32_t v)
    {
        unsigned n = 1;
        while (n < 32 && (v < -(int64_t(1) << (n - 1)) || v >= (int64_t(1) << (n - 1)))) ++n;
        return n;
    }
    void Rect(int32_t x1, int32_t x2, int32_t y1, int32_t y2)
    {
        Align();
        unsigned n = 1;
        for (int32_t v : {x1, x2, y1, y2}) n = std::max(n, BitsFor(v));
        UB(n, 5);
        for (int32_t v : {x1, x2, y1, y2}) SB(v, n);
        Align();
    }
    // Scales and skews in 16.16 fixed point; 0 skew and 65536 scale are written as absent.
    void Matrix(int32_t sx = 65536, int32_t sy = 65536, int32_t r0 = 0, int32_t r1 = 0, int32_t tx = 0, int32_t ty = 0)
    {
        Align();
        const bool scale = sx != 65536 || sy != 65536, rotate = r0 != 0 || r1 != 0;
        UB(scale, 1);
        if (scale) {
            const unsigned n = std::max(BitsFor(sx), BitsFor(sy));
            UB(n, 5);
            SB(sx, n);
            SB(sy, n);
        }
        UB(rotate, 1);
        if (rotate) {
            const unsigned n = std::max(BitsFor(r0), BitsFor(r1));
            UB(n, 5);
            SB(r0, n);
            SB(r1, n);
        }
        const unsigned n = (tx || ty) ? std::max(BitsFor(tx), BitsFor(ty)) : 0;
        UB(n, 5);
        SB(tx, n);
        SB(ty, n);
        Align();
    }

private:
    unsigned Bit = 0;
};

// A tag with its header (the long form when asked or needed).
inline Bytes Tag(uint32_t code, const Bytes& data, bool longForm = false)
{
    BitWriter w;
    if (data.size() < 0x3F && !longForm) {
        w.U16(code << 6 | uint32_t(data.size()));
    } else {
        w.U16(code << 6 | 0x3F);
        w.U32(uint32_t(data.size()));
    }
    w.Append(data);
    return w.Data;
}

// A tag whose header declares another length than its data has.
inline Bytes LyingTag(uint32_t code, const Bytes& data, uint32_t declared)
{
    BitWriter w;
    w.U16(code << 6 | 0x3F);
    w.U32(declared);
    w.Append(data);
    return w.Data;
}

struct MovieOptions {
    bool Compressed = false;
    uint8_t Version = 10;
    uint16_t FrameCount = 1;
    uint16_t FrameRate = 24 << 8;
    int32_t Width = 11000, Height = 8000; // twips
    // Non-zero: the length the header declares instead of the true one.
    uint32_t DeclaredLength = 0;
};

// The whole file: header, frame rectangle, rate and count, then the tags as given.
inline Bytes Movie(const Bytes& tags, const MovieOptions& o = {})
{
    BitWriter body;
    body.Rect(0, o.Width, 0, o.Height);
    body.U16(o.FrameRate);
    body.U16(o.FrameCount);
    body.Append(tags);
    const uint32_t length = o.DeclaredLength ? o.DeclaredLength : uint32_t(body.Data.size() + 8);
    const uint8_t head[8] = {uint8_t(o.Compressed ? 'C' : 'F'), 'W', 'S', o.Version, uint8_t(length),
                             uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    Bytes out(head, head + 8);
    if (!o.Compressed) {
        out.resize(8 + body.Data.size());
        std::copy(body.Data.begin(), body.Data.end(), out.begin() + 8);
        return out;
    }
    uLongf packedSize = compressBound(uLong(body.Data.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, body.Data.data(), uLong(body.Data.size()), 6);
    packed.resize(packedSize);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes ShowFrame() { return Tag(1, {}); }
inline Bytes End() { return Tag(0, {}); }

inline Bytes FrameLabel(const std::string& name)
{
    BitWriter w;
    w.String(name);
    return Tag(43, w.Data);
}

// A gradient fill style (type 0x10 linear, 0x12 radial, 0x13 focal): the matrix as 16.16 scales
// and twips, the spread and interpolation head bits, the stops as (ratio, ARGB), the focal point
// as signed 8.8.
inline Bytes GradientFill(uint8_t type, bool rgba, const std::vector<std::pair<uint8_t, uint32_t>>& stops, uint8_t headBits = 0,
                          int32_t sx = 65536, int32_t sy = 65536, int32_t tx = 0, int32_t ty = 0, int16_t focal = 0)
{
    BitWriter b;
    b.U8(type);
    b.Matrix(sx, sy, 0, 0, tx, ty);
    b.U8(uint32_t(headBits & 0xF0) | uint32_t(stops.size() & 0xF));
    for (const auto& [ratio, color] : stops) {
        b.U8(ratio);
        if (rgba) b.Rgba(color);
        else b.Rgb(color);
    }
    if (type == 0x13) b.U16(uint16_t(focal));
    return b.Data;
}

// A DefineShape of the given kind (2, 22, 32, 83): a w x h rectangle at the origin, filled with
// a solid colour (or the fill style given) and outlined by one line style; with newStyles the
// records switch to a second pair of style arrays halfway.
inline Bytes RectangleShape(uint16_t id, uint32_t kind, int32_t w, int32_t h, uint32_t color = 0xFF336699,
                            bool newStyles = false, const Bytes* fillStyle = nullptr)
{
    const bool rgba = kind == 32 || kind == 83;
    BitWriter b;
    b.U16(id);
    b.Rect(0, w, 0, h);
    if (kind == 83) {
        b.Rect(0, w, 0, h);
        b.U8(0);
    }
    auto styles = [&](uint32_t fill) {
        b.U8(1); // fill styles
        if (fillStyle) {
            b.Append(*fillStyle);
        } else {
            b.U8(0x00);
            if (rgba) b.Rgba(fill);
            else b.Rgb(fill);
        }
        b.U8(1); // line styles
        b.U16(20);
        if (kind == 83) {
            b.U16(0); // round caps and joins, no fill
            b.Rgba(0xFF000000);
        } else if (rgba) {
            b.Rgba(0xFF000000);
        } else {
            b.Rgb(0xFF000000);
        }
    };
    styles(color);
    b.UB(1, 4); // fill index bits
    b.UB(1, 4); // line index bits
    const unsigned n = std::max(BitWriter::BitsFor(w), BitWriter::BitsFor(h));
    auto edge = [&](int32_t dx, int32_t dy) {
        b.UB(1, 1);
        b.UB(1, 1);
        b.UB(n - 2, 4);
        if (dx && dy) {
            b.UB(1, 1);
            b.SB(dx, n);
            b.SB(dy, n);
        } else {
            b.UB(0, 1);
            b.UB(dx == 0, 1);
            b.SB(dx ? dx : dy, n);
        }
    };
    // Style change: move to (0, 0), fill1 = 1, line = 1.
    b.UB(0, 1);
    b.UB(0x0D, 5); // line, fill1, move
    b.UB(1, 5);
    b.SB(0, 1);
    b.SB(0, 1);
    b.UB(1, 1);
    b.UB(1, 1);
    edge(w, 0);
    edge(0, h);
    if (newStyles) {
        b.UB(0, 1);
        b.UB(0x1C, 5); // new styles, line, fill1
        b.UB(1, 1);
        b.UB(1, 1);
        b.Align();
        styles(0xFFCC0000);
        b.UB(1, 4);
        b.UB(1, 4);
    }
    edge(-w, 0);
    edge(0, -h);
    b.UB(0, 6); // end
    b.Align();
    return Tag(kind, b.Data, true);
}

// Shape records as the format stores them, after the byte of the index bit counts: style changes
// (a move, styles, new style arrays), straight and curved edges and the end record.
class ShapeRecords {
public:
    ShapeRecords(unsigned fillBits, unsigned lineBits) : FillBits(fillBits), LineBits(lineBits)
    {
        B.UB(fillBits, 4);
        B.UB(lineBits, 4);
    }
    // Moves to (x, y) and sets the styles that are not negative; with arrays given (a fill and a
    // line style array, as the tag stores them) they follow, then the new bit counts.
    ShapeRecords& Change(int32_t x, int32_t y, int fill0 = -1, int fill1 = -1, int line = -1,
                         const Bytes* arrays = nullptr, unsigned fillBits = 0, unsigned lineBits = 0)
    {
        B.UB(0, 1);
        B.UB((arrays ? 16u : 0u) | (line >= 0 ? 8u : 0u) | (fill1 >= 0 ? 4u : 0u) | (fill0 >= 0 ? 2u : 0u) | 1u, 5);
        const unsigned n = std::max(BitWriter::BitsFor(x), BitWriter::BitsFor(y));
        B.UB(n, 5);
        B.SB(x, n);
        B.SB(y, n);
        if (fill0 >= 0) B.UB(uint32_t(fill0), FillBits);
        if (fill1 >= 0) B.UB(uint32_t(fill1), FillBits);
        if (line >= 0) B.UB(uint32_t(line), LineBits);
        if (arrays) {
            B.Append(*arrays);
            FillBits = fillBits;
            LineBits = lineBits;
            B.UB(fillBits, 4);
            B.UB(lineBits, 4);
        }
        return *this;
    }
    ShapeRecords& Line(int32_t dx, int32_t dy)
    {
        const unsigned n = std::max({2u, BitWriter::BitsFor(dx), BitWriter::BitsFor(dy)});
        B.UB(1, 1);
        B.UB(1, 1);
        B.UB(n - 2, 4);
        B.UB(1, 1); // general line
        B.SB(dx, n);
        B.SB(dy, n);
        return *this;
    }
    // A quadratic curve: control point, then anchor, each relative to the point before.
    ShapeRecords& Curve(int32_t cx, int32_t cy, int32_t ax, int32_t ay)
    {
        unsigned n = 2;
        for (int32_t v : {cx, cy, ax, ay}) n = std::max(n, BitWriter::BitsFor(v));
        B.UB(1, 1);
        B.UB(0, 1);
        B.UB(n - 2, 4);
        for (int32_t v : {cx, cy, ax, ay}) B.SB(v, n);
        return *this;
    }
    // A closed w x h rectangle from the current point, clockwise on screen (y down).
    ShapeRecords& Rect(int32_t w, int32_t h) { return Line(w, 0).Line(0, h).Line(-w, 0).Line(0, -h); }
    Bytes End()
    {
        B.UB(0, 6);
        B.Align();
        return B.Data;
    }

    BitWriter B;

private:
    unsigned FillBits, LineBits;
};

// Style arrays of a shape tag: solid fills (RGB for kind 2 and 22, RGBA after) and plain line
// styles (width in twips, colour; kind 83 writes the flags word given).
inline Bytes StyleArrays(uint32_t kind, const std::vector<uint32_t>& fills,
                         const std::vector<std::pair<uint16_t, uint32_t>>& lines = {}, uint16_t lineFlags = 0)
{
    const bool rgba = kind == 32 || kind == 83;
    BitWriter b;
    b.U8(uint32_t(fills.size()));
    for (uint32_t c : fills) {
        b.U8(0x00);
        if (rgba) b.Rgba(c);
        else b.Rgb(c);
    }
    b.U8(uint32_t(lines.size()));
    for (const auto& [width, c] : lines) {
        b.U16(width);
        if (kind == 83) b.U16(lineFlags);
        if (rgba) b.Rgba(c);
        else b.Rgb(c);
    }
    return b.Data;
}

// A DefineShape tag of the given kind from its bounds (twips), style arrays and records; kind 83
// gets the same edge bounds and the flags byte given.
inline Bytes ShapeTag(uint32_t kind, uint16_t id, int32_t w, int32_t h, const Bytes& styles, const Bytes& records,
                      uint8_t flags = 0)
{
    BitWriter b;
    b.U16(id);
    b.Rect(0, w, 0, h);
    if (kind == 83) {
        b.Rect(0, w, 0, h);
        b.U8(flags);
    }
    b.Append(styles);
    b.Append(records);
    return Tag(kind, b.Data, true);
}

// PlaceObject2 of a new character with a matrix (16.16 scales, twips) and a ratio.
inline Bytes PlaceObject2At(uint16_t depth, uint16_t id, int32_t tx, int32_t ty, int32_t sx = 65536,
                            int32_t sy = 65536, int ratio = -1)
{
    BitWriter b;
    b.U8(0x06 | (ratio >= 0 ? 0x10 : 0));
    b.U16(depth);
    b.U16(id);
    b.Matrix(sx, sy, 0, 0, tx, ty);
    if (ratio >= 0) b.U16(uint32_t(ratio));
    return Tag(26, b.Data);
}

inline Bytes PlaceObject2(uint16_t depth, uint16_t id, int32_t tx = 0, int32_t ty = 0)
{
    BitWriter b;
    b.U8(0x06); // has character, has matrix
    b.U16(depth);
    b.U16(id);
    b.Matrix(65536, 65536, 0, 0, tx, ty);
    return Tag(26, b.Data);
}

inline Bytes DefineSprite(uint16_t id, uint16_t frames, const Bytes& tags)
{
    BitWriter b;
    b.U16(id);
    b.U16(frames);
    b.Append(tags);
    return Tag(39, b.Data, true);
}

inline Bytes ExportAssets(const std::vector<std::pair<uint16_t, std::string>>& symbols)
{
    BitWriter b;
    b.U16(uint32_t(symbols.size()));
    for (const auto& [id, name] : symbols) {
        b.U16(id);
        b.String(name);
    }
    return Tag(56, b.Data);
}

// A SymbolClass tag binding character ids to class names (id 0: the document class).
inline Bytes SymbolClass(const std::vector<std::pair<uint16_t, std::string>>& bindings)
{
    BitWriter b;
    b.U16(uint32_t(bindings.size()));
    for (const auto& [id, name] : bindings) {
        b.U16(id);
        b.String(name);
    }
    return Tag(76, b.Data, true);
}

inline Bytes ImportAssets2(const std::string& url, const std::vector<std::pair<uint16_t, std::string>>& symbols)
{
    BitWriter b;
    b.String(url);
    b.U16(1);
    b.U16(uint32_t(symbols.size()));
    for (const auto& [id, name] : symbols) {
        b.U16(id);
        b.String(name);
    }
    return Tag(71, b.Data);
}

inline Bytes FileAttributes(uint32_t flags)
{
    BitWriter b;
    b.U32(flags);
    return Tag(69, b.Data);
}

inline Bytes SetBackgroundColor(uint32_t rgb)
{
    BitWriter b;
    b.Rgb(rgb);
    return Tag(9, b.Data);
}

// A DefineBitsLossless2 of a w x h 32-bit image from its ARGB bytes, pixel after pixel.
inline Bytes Lossless2(uint16_t id, uint16_t w, uint16_t h, const Bytes& pixels)
{
    uLongf packedSize = compressBound(uLong(pixels.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, pixels.data(), uLong(pixels.size()), 6);
    packed.resize(packedSize);
    BitWriter b;
    b.U16(id);
    b.U8(5);
    b.U16(w);
    b.U16(h);
    b.Append(packed);
    return Tag(36, b.Data, true);
}

// A DefineBitsLossless2 of a w x h 32-bit image whose pixel i is (i, 2i, 3i) with alpha 255.
inline Bytes LosslessImage(uint16_t id, uint16_t w, uint16_t h)
{
    Bytes pixels;
    for (uint32_t i = 0; i < uint32_t(w) * h; ++i) {
        pixels.push_back(255);
        pixels.push_back(uint8_t(i));
        pixels.push_back(uint8_t(2 * i));
        pixels.push_back(uint8_t(3 * i));
    }
    return Lossless2(id, w, h, pixels);
}

} // namespace SwfTest
