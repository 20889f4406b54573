#include "tools/movieparts/MovieParts.h"

#include "tests/ui/player/FontTagWriter.h"
#include "tests/ui/player/SwfWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <zlib.h>

#include <cmath>
#include <cstring>

namespace MovieParts {

using SwfTest::BitWriter;

const char* const kShadingLabels[4] = {"wireframe", "faceted", "shaded", "textured"};

namespace {

// A 24 x 24 pixel face per mode: an outline, two tones, one tone, a checker.
Bytes ModeShape(uint16_t id, int mode)
{
    const int32_t s = 24 * 20, h = s / 2;
    BitWriter b;
    b.U16(id);
    b.Rect(0, s, 0, s);
    const uint32_t colours[3] = {0xFFE8E8E8, 0xFF8A8A8A, 0xFF4C4C4C};
    b.U8(3);
    for (uint32_t c : colours) {
        b.U8(0x00);
        b.Rgba(c);
    }
    b.U8(1); // one line style
    b.U16(40);
    b.Rgba(colours[0]);
    b.UB(2, 4); // fill bits
    b.UB(1, 4); // line bits
    auto move = [&](int32_t x, int32_t y, int fill, int line) {
        b.UB(0, 1);
        b.UB(0x08 | 0x04 | 0x01, 5); // line, fill1 (the right-hand side), move
        const unsigned n = std::max({BitWriter::BitsFor(x), BitWriter::BitsFor(y), 1u});
        b.UB(n, 5);
        b.SB(x, n);
        b.SB(y, n);
        b.UB(uint32_t(fill), 2);
        b.UB(uint32_t(line), 1);
    };
    auto line = [&](int32_t dx, int32_t dy) {
        const unsigned n = std::max({BitWriter::BitsFor(dx), BitWriter::BitsFor(dy), 2u});
        b.UB(1, 1);
        b.UB(1, 1);
        b.UB(n - 2, 4);
        b.UB(1, 1); // general line
        b.SB(dx, n);
        b.SB(dy, n);
    };
    auto square = [&](int32_t x, int32_t y, int32_t w, int fill, int stroke) {
        move(x, y, fill, stroke);
        line(w, 0);
        line(0, w);
        line(-w, 0);
        line(0, -w);
    };
    switch (mode) {
    case 0: square(0, 0, s, 0, 1); break;
    case 1:
        move(0, 0, 1, 0);
        line(s, 0), line(-s, s), line(0, -s);
        move(s, 0, 2, 0);
        line(0, s), line(-s, 0), line(s, -s);
        break;
    case 2: square(0, 0, s, 2, 0); break;
    default:
        square(0, 0, h, 1, 0), square(h, 0, h, 3, 0), square(0, h, h, 3, 0), square(h, h, h, 1, 0);
        break;
    }
    b.UB(0, 6);
    b.Align();
    return SwfTest::Tag(32, b.Data, true);
}

// Glyph outlines in the font's units (1024 x 20 to the em), y growing downwards.
struct OutlineWriter {
    BitWriter b;
    double scale = 1;
    int32_t x = 0, y = 0;
    bool first = true;

    static int32_t Round(double v) { return int32_t(std::lround(v)); }
    void MoveTo(const FT_Vector* p)
    {
        const int32_t nx = Round(double(p->x) * scale), ny = Round(-double(p->y) * scale);
        b.UB(0, 1);
        b.UB(first ? 0x03 : 0x01, 5); // fill0 (the first time), move
        const unsigned n = std::max({BitWriter::BitsFor(nx), BitWriter::BitsFor(ny), 1u});
        b.UB(n, 5);
        b.SB(nx, n);
        b.SB(ny, n);
        if (first) b.UB(1, 1);
        first = false;
        x = nx, y = ny;
    }
    void LineTo(const FT_Vector* p)
    {
        const int32_t nx = Round(double(p->x) * scale), ny = Round(-double(p->y) * scale);
        const int32_t dx = nx - x, dy = ny - y;
        if (!dx && !dy) return;
        const unsigned n = std::max({BitWriter::BitsFor(dx), BitWriter::BitsFor(dy), 2u});
        b.UB(1, 1);
        b.UB(1, 1);
        b.UB(n - 2, 4);
        b.UB(1, 1);
        b.SB(dx, n);
        b.SB(dy, n);
        x = nx, y = ny;
    }
    void ConicTo(const FT_Vector* c, const FT_Vector* p)
    {
        const int32_t cx = Round(double(c->x) * scale), cy = Round(-double(c->y) * scale);
        const int32_t nx = Round(double(p->x) * scale), ny = Round(-double(p->y) * scale);
        const int32_t d[4] = {cx - x, cy - y, nx - cx, ny - cy};
        unsigned n = 2;
        for (int32_t v : d) n = std::max(n, BitWriter::BitsFor(v));
        b.UB(1, 1);
        b.UB(0, 1);
        b.UB(n - 2, 4);
        for (int32_t v : d) b.SB(v, n);
        x = nx, y = ny;
    }
};

int Move(const FT_Vector* p, void* w) { return static_cast<OutlineWriter*>(w)->MoveTo(p), 0; }
int Line(const FT_Vector* p, void* w) { return static_cast<OutlineWriter*>(w)->LineTo(p), 0; }
int Conic(const FT_Vector* c, const FT_Vector* p, void* w) { return static_cast<OutlineWriter*>(w)->ConicTo(c, p), 0; }
// TrueType outlines have no cubic segments; one from another kind of font is split at its middle
// into two quadratic ones.
int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* p, void* w)
{
    auto* writer = static_cast<OutlineWriter*>(w);
    const double sx = writer->x / writer->scale, sy = -writer->y / writer->scale;
    const FT_Vector m{FT_Pos((sx + 3 * c1->x + 3 * c2->x + p->x) / 8), FT_Pos((sy + 3 * c1->y + 3 * c2->y + p->y) / 8)};
    const FT_Vector q1{FT_Pos((sx + 3 * c1->x) / 4), FT_Pos((sy + 3 * c1->y) / 4)};
    const FT_Vector q2{FT_Pos((3 * c2->x + p->x) / 4), FT_Pos((3 * c2->y + p->y) / 4)};
    writer->ConicTo(&q1, &m);
    writer->ConicTo(&q2, p);
    return 0;
}

// Bytes from a position of the block, or false when they run past its end.
bool Has(const Bytes& b, uint64_t at, uint64_t n) { return at <= b.size() && n <= b.size() - at; }

// The uncompressed body (after the 8-byte header) and whether the file was compressed.
bool ReadBody(const Bytes& movie, Bytes& body, bool& compressed, std::string& error)
{
    if (movie.size() < 8 || (movie[0] != 'F' && movie[0] != 'C') || movie[1] != 'W' || movie[2] != 'S') {
        error = "not a movie file (FWS or CWS)";
        return false;
    }
    compressed = movie[0] == 'C';
    const uint32_t length = uint32_t(movie[4]) | uint32_t(movie[5]) << 8 | uint32_t(movie[6]) << 16 | uint32_t(movie[7]) << 24;
    if (!compressed) {
        body.assign(movie.begin() + 8, movie.end());
        return true;
    }
    // The header's length bounds what is inflated (and 256 MB bounds the length); the body grows
    // with what the stream gives, never ahead of it.
    if (length < 8 || length > (256u << 20)) {
        error = "the compressed movie declares an unusable length";
        return false;
    }
    const size_t wanted = length - 8;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = "zlib cannot start";
        return false;
    }
    z.next_in = const_cast<Bytef*>(movie.data() + 8);
    z.avail_in = uInt(movie.size() - 8);
    body.clear();
    int r = Z_OK;
    while (r == Z_OK && body.size() < wanted) {
        const size_t done = body.size();
        body.resize(std::min(wanted, done + 65536));
        z.next_out = body.data() + done;
        z.avail_out = uInt(body.size() - done);
        r = inflate(&z, Z_NO_FLUSH);
        body.resize(done + (body.size() - done - z.avail_out));
        if (r == Z_BUF_ERROR) break;
    }
    inflateEnd(&z);
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
        error = "the compressed movie does not inflate";
        return false;
    }
    return true;
}

// Where the tags start in a body: after the frame rectangle, rate and count.
bool TagsStart(const Bytes& body, uint64_t& at)
{
    if (body.empty()) return false;
    const uint64_t bits = 5 + 4 * uint64_t(body[0] >> 3);
    at = (bits + 7) / 8 + 4;
    return at <= body.size();
}

// Walks the tags: code, where the tag started, where its data starts and its length; false when a
// tag runs past the end.
template <typename F> bool WalkTags(const Bytes& body, uint64_t at, F&& visit)
{
    while (at < body.size()) {
        if (!Has(body, at, 2)) return false;
        const uint32_t head = uint32_t(body[at]) | uint32_t(body[at + 1]) << 8;
        uint64_t data = at + 2, length = head & 0x3F;
        if (length == 0x3F) {
            if (!Has(body, data, 4)) return false;
            length = uint64_t(body[data]) | uint64_t(body[data + 1]) << 8 | uint64_t(body[data + 2]) << 16 |
                     uint64_t(body[data + 3]) << 24;
            data += 4;
        }
        if (!Has(body, data, length)) return false;
        const uint32_t code = head >> 6;
        if (!visit(code, at, data, length)) return true;
        at = data + length;
        if (code == 0) return true;
    }
    return true;
}

bool DefinesCharacter(uint32_t code)
{
    static const uint32_t kDefines[] = {2,  6,  7,  10, 11, 13, 14, 20, 21, 22, 32, 33, 34, 35, 36, 37,
                                        39, 46, 48, 60, 75, 83, 84, 87, 90, 91};
    for (uint32_t d : kDefines)
        if (d == code) return true;
    return false;
}

} // namespace

Bytes ShadingModeSprite(uint16_t sprite, uint16_t firstShape)
{
    Bytes out, frames;
    for (int i = 0; i < 4; ++i) {
        const Bytes shape = ModeShape(uint16_t(firstShape + i), i);
        out.insert(out.end(), shape.begin(), shape.end());
        // Frame i: the previous face leaves depth 1, this one takes it.
        BitWriter place;
        place.U8(i == 0 ? 0x02 : 0x03); // character (and move)
        place.U16(1);
        place.U16(uint32_t(firstShape + i));
        const Bytes tags = SwfTest::Concat({SwfTest::Tag(26, place.Data), SwfTest::FrameLabel(kShadingLabels[i]),
                                            SwfTest::ShowFrame()});
        frames.insert(frames.end(), tags.begin(), tags.end());
    }
    BitWriter b;
    b.U16(sprite);
    b.U16(4);
    b.Append(frames);
    b.Append(SwfTest::End());
    const Bytes tag = SwfTest::Tag(39, b.Data, true);
    out.insert(out.end(), tag.begin(), tag.end());
    return out;
}

Bytes SymbolClass(const std::vector<std::pair<uint16_t, std::string>>& symbols)
{
    BitWriter b;
    b.U16(uint32_t(symbols.size()));
    for (const auto& [id, name] : symbols) {
        b.U16(id);
        b.String(name);
    }
    return SwfTest::Tag(76, b.Data, true);
}

Bytes Font3(uint16_t id, const std::string& name, const std::string& path, std::string& error)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, path.c_str(), 0, &face) || !FT_IS_SCALABLE(face)) {
        error = "cannot read the font " + path;
        if (library) FT_Done_FreeType(library);
        return {};
    }
    const double scale = 1024.0 * 20.0 / double(face->units_per_EM);
    std::vector<SwfTest::FontGlyph> glyphs;
    for (uint16_t code = 32; code < 127; ++code) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (!index || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) continue;
        OutlineWriter w;
        w.scale = scale;
        w.b.UB(1, 4); // fill index bits
        w.b.UB(0, 4); // line index bits
        const FT_Outline_Funcs funcs{Move, Line, Conic, Cubic, 0, 0};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &w);
        w.b.UB(0, 6);
        w.b.Align();
        glyphs.push_back({code, w.b.Data, uint16_t(std::lround(double(face->glyph->metrics.horiAdvance) * scale))});
    }
    SwfTest::Font2Options o;
    o.Code = 75;
    o.WideOffsets = true;
    o.Ascent = int16_t(std::lround(double(face->ascender) * scale));
    o.Descent = int16_t(std::lround(-double(face->descender) * scale));
    o.Leading = int16_t(std::lround(double(face->height - face->ascender + face->descender) * scale));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return SwfTest::DefineFont2(id, name, glyphs, {}, o);
}

uint16_t FirstFreeId(const Bytes& movie)
{
    Bytes body;
    bool compressed = false;
    std::string error;
    uint64_t at = 0;
    if (!ReadBody(movie, body, compressed, error) || !TagsStart(body, at)) return 0;
    uint32_t highest = 0;
    const bool ok = WalkTags(body, at, [&](uint32_t code, uint64_t, uint64_t data, uint64_t length) {
        if (DefinesCharacter(code) && length >= 2) highest = std::max(highest, uint32_t(body[data]) | uint32_t(body[data + 1]) << 8);
        return true;
    });
    return ok && highest < 0xFFF0 ? uint16_t(highest + 1) : 0;
}

bool Splice(const Bytes& movie, const Bytes& tags, Bytes& out, std::string& error)
{
    Bytes body;
    bool compressed = false;
    uint64_t at = 0;
    if (!ReadBody(movie, body, compressed, error)) return false;
    if (!TagsStart(body, at)) {
        error = "the movie's header is cut short";
        return false;
    }
    uint64_t insert = at;
    bool first = true;
    if (!WalkTags(body, at, [&](uint32_t code, uint64_t, uint64_t data, uint64_t length) {
            if (first && code == 69) insert = data + length;
            first = false;
            return true;
        })) {
        error = "a tag of the movie is cut short";
        return false;
    }
    body.insert(body.begin() + std::ptrdiff_t(insert), tags.begin(), tags.end());
    const uint64_t length = body.size() + 8;
    if (length > 0xFFFFFFFFu) {
        error = "the movie grows too large";
        return false;
    }
    out.assign(movie.begin(), movie.begin() + 8);
    for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(length >> (8 * i));
    if (!compressed) {
        out.insert(out.end(), body.begin(), body.end());
        return true;
    }
    uLongf packed = compressBound(uLong(body.size()));
    Bytes z(packed);
    if (compress2(z.data(), &packed, body.data(), uLong(body.size()), 9) != Z_OK) {
        error = "the movie does not compress";
        return false;
    }
    out.insert(out.end(), z.begin(), z.begin() + std::ptrdiff_t(packed));
    return true;
}

} // namespace MovieParts
