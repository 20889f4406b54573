#include "ui/player/ConstShapeNoStyles.h"

#include "ui/kernel/Log.h"
#include "ui/player/LoadProcess.h"
#include "ui/player/PageArena.h"
#include "ui/player/Stream.h"
#include "ui/render/image/GradientData.h"
#include "ui/render/shapes/ShapeDataFloat.h"

#include <cstring>

namespace Vantorium::Wqo {

using Render::FillStyle;
using Render::ShapeReadState;
using Render::StrokeStyle;

namespace {

// Most-significant-first bits over a byte range; past the end it reads zeros and says so.
struct BitReader {
    const uint8_t* Data;
    uint32_t Size;
    uint32_t Pos;
    uint32_t Bit; // bits used of Data[Pos]
    bool Overrun = false;

    uint32_t UInt(unsigned n)
    {
        if (n == 0) return 0;
        // Bit + n is at most 39, so five bytes from Pos hold every bit asked for.
        uint64_t window = 0;
        if (uint64_t(Pos) + 5 <= Size) {
            const uint8_t* p = Data + Pos;
            window = uint64_t(p[0]) << 32 | uint64_t(p[1]) << 24 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 8 | p[4];
        } else {
            for (uint32_t k = 0; k < 5; ++k) window = window << 8 | (Pos + k < Size ? Data[Pos + k] : 0);
            if (uint64_t(Pos) * 8 + Bit + n > uint64_t(Size) * 8) Overrun = true;
        }
        const uint32_t v = uint32_t(window >> (40 - Bit - n)) & uint32_t((uint64_t(1) << n) - 1);
        const uint32_t bits = Bit + n;
        Pos += bits >> 3;
        Bit = bits & 7;
        if (Pos > Size) {
            Pos = Size;
            Bit = 0;
        }
        return v;
    }
    int32_t SInt(unsigned n)
    {
        if (n == 0) return 0;
        const uint32_t raw = UInt(n);
        const uint32_t sign = 1u << (n - 1);
        return int32_t((raw ^ sign) - sign);
    }
    void Align()
    {
        if (Bit) {
            Bit = 0;
            ++Pos;
        }
    }
};

enum RecordKind { Rec_End, Rec_StyleChange, Rec_Line, Rec_Curve, Rec_Broken };

// A style index of the current group as a 1-based index of the shape's lists (0: none).
uint32_t GlobalIndex(uint32_t index, uint32_t base, uint32_t count)
{
    return index >= 1 && index <= count ? base + index - 1 : 0;
}

} // namespace

// The decoding state, kept in ShapeReadState::Private between calls.
struct ConstShapeNoStyles::Cursor {
    uint32_t Bit, FillBits, LineBits, FillBase, FillCount, LineBase, LineCount, Fill0, Fill1, Line, Flags;
    int32_t X = 0, Y = 0;
    uint32_t Pos = 0;
    int32_t Edge[4] = {};
    enum : uint32_t { Started = 1, NewSubShape = 2 };

    void Load(const ShapeReadState& s)
    {
        Pos = s.Pos;
        Bit = s.Private[0] & 7;
        FillBits = (s.Private[0] >> 8) & 31;
        LineBits = (s.Private[0] >> 16) & 31;
        Flags = s.Private[0] >> 24;
        FillBase = s.Private[1];
        FillCount = s.Private[2];
        LineBase = s.Private[3];
        LineCount = s.Private[4];
        Fill0 = s.Private[5];
        Fill1 = s.Private[6];
        Line = s.Private[7];
        X = int32_t(s.Private[8]);
        Y = int32_t(s.Private[9]);
    }
    void Store(ShapeReadState* s) const
    {
        s->Pos = Pos;
        s->Private[0] = Bit | FillBits << 8 | LineBits << 16 | Flags << 24;
        s->Private[1] = FillBase;
        s->Private[2] = FillCount;
        s->Private[3] = LineBase;
        s->Private[4] = LineCount;
        s->Private[5] = Fill0;
        s->Private[6] = Fill1;
        s->Private[7] = Line;
        s->Private[8] = uint32_t(X);
        s->Private[9] = uint32_t(Y);
    }
};

void ConstShapeNoStyles::SetGradientMatrix(const Render::Matrix2x4& gradientToShape, Render::ComplexFill* fill)
{
    // The file's matrix places the gradient square (-16384 to 16384 twips) in the shape: the
    // fill maps shape twips back into it and on to the gradient image (0 to 1).
    Render::Matrix2x4 toUnit;
    toUnit.M[0][0] = toUnit.M[1][1] = 1.0f / 32768.0f;
    toUnit.M[0][3] = toUnit.M[1][3] = 0.5f;
    fill->FillMatrix.SetInverse(gradientToShape);
    fill->FillMatrix.Append(toUnit);
}

void ConstShapeNoStyles::SetBitmapFill(uint8_t type, uint32_t id, Stream& in, Render::ComplexFill* fill)
{
    // The file's matrix places the bitmap's pixels in the shape (20 twips a pixel at scale 1);
    // the fill maps shape twips back to pixels. The image itself is bound by the loader.
    Render::Matrix2x4 bitmapToShape;
    in.ReadMatrix(&bitmapToShape);
    fill->FillMatrix.SetInverse(bitmapToShape);
    // Mode in the low byte, the type above it and the bitmap's character id on top.
    fill->FillSetting = Render::ComplexFill::FillModeForBitmapType(type) | uint32_t(type) << 8 | id << 16;
}

bool ConstShapeNoStyles::GetBitmapFillId(const Render::ComplexFill& fill, uint32_t* id)
{
    const uint32_t type = (fill.FillSetting >> 8) & 0xFF;
    if (type < 0x40 || type > 0x43) return false;
    *id = fill.FillSetting >> 16;
    return true;
}

bool ConstShapeNoStyles::ReadLineFlags(Stream& in, StrokeStyle* style)
{
    const uint32_t startCap = in.ReadUInt(2), join = in.ReadUInt(2);
    const bool hasFill = in.ReadBit(), noH = in.ReadBit(), noV = in.ReadBit(), hint = in.ReadBit();
    in.ReadUInt(6); // reserved bits and no-close
    const uint32_t endCap = in.ReadUInt(2);
    static constexpr uint32_t kCap[4] = {0, 1, 2, 0}; // round, none, square
    static constexpr uint32_t kJoin[4] = {0, 0x10, 0x20, 0};
    style->Flags = kCap[startCap] << 6 | kCap[endCap] << 8 | kJoin[join];
    style->Flags |= (noH ? 4u : 0u) | (noV ? 2u : 0u) | (hint ? uint32_t(StrokeStyle::Flag_PixelHinting) : 0u);
    if (join == 2) style->MiterLimit = float(in.ReadU16()) / 256.0f;
    return hasFill;
}

bool ConstShapeNoStyles::ParseOneFill(Stream& in, uint32_t kind, FillStyle* style)
{
    const bool rgba = kind == 32 || kind == 83;
    *style = FillStyle();
    const uint8_t type = in.ReadU8();
    if (type == 0x00) {
        style->Color = rgba ? in.ReadRgba() : in.ReadRgb();
        return true;
    }
    if (type == 0x10 || type == 0x12 || (type == 0x13 && kind == 83)) {
        style->pFill = Ptr<Render::ComplexFill>::Adopt(new Render::ComplexFill());
        if (!style->pFill) return false;
        Render::Matrix2x4 gradientToShape;
        in.ReadMatrix(&gradientToShape);
        SetGradientMatrix(gradientToShape, style->pFill.Get());
        const uint32_t head = in.ReadU8();
        // The fill type and the spread and interpolation bits.
        style->pFill->FillSetting = uint32_t(type) << 8 | (head & 0xF0) << 12;
        const uint32_t stops = head & 0xF; // at most 15: nothing to check against the tag
        const auto kindOf = type == 0x10 ? Render::GradientType_Linear
                            : type == 0x12 ? Render::GradientType_Radial
                                           : Render::GradientType_Focal;
        // Interpolation mode 1 is linear RGB.
        auto gradient = Ptr<Render::GradientData>::Adopt(new Render::GradientData(kindOf, uint16_t(stops), ((head >> 4) & 3) == 1));
        if (!gradient || gradient->RecordCount != stops) return false;
        for (uint32_t k = 0; k < stops; ++k) {
            gradient->Records[k].Ratio = in.ReadU8();
            const uint32_t color = rgba ? in.ReadRgba() : in.ReadRgb();
            gradient->Records[k].SetARGB(color);
            if (k == 0) style->Color = color;
        }
        // The focal point as a signed 8.8 ratio.
        if (type == 0x13) gradient->FocalRatio = float(in.ReadS16()) / 256.0f;
        style->pFill->pGradient = gradient;
        return true;
    }
    if (type >= 0x40 && type <= 0x43) {
        style->pFill = Ptr<Render::ComplexFill>::Adopt(new Render::ComplexFill());
        if (!style->pFill) return false;
        const uint32_t id = in.ReadU16();
        SetBitmapFill(type, id, in, style->pFill.Get());
        return true;
    }
    return false;
}

bool ConstShapeNoStyles::ParseStyleArrays(Stream& in, uint32_t kind, ArrayData<FillStyle>* fills,
                                          ArrayData<StrokeStyle>* lines, uint32_t* fillCount, uint32_t* lineCount)
{
    const bool rgba = kind == 32 || kind == 83;
    uint32_t n = in.ReadU8();
    if (n == 0xFF && kind != 2) n = in.ReadU16();
    // Every fill style takes at least 4 bytes and every line style 5: refuse counts the tag
    // cannot hold before looping.
    if (uint64_t(n) * 4 > in.BytesLeftInTag()) return false;
    *fillCount = n;
    for (uint32_t i = 0; i < n; ++i) {
        FillStyle style;
        if (!ParseOneFill(in, kind, &style)) return false;
        if (fills && !fills->PushBack(style)) return false;
    }
    n = in.ReadU8();
    if (n == 0xFF && kind != 2) n = in.ReadU16();
    if (uint64_t(n) * 5 > in.BytesLeftInTag()) return false;
    *lineCount = n;
    for (uint32_t i = 0; i < n; ++i) {
        StrokeStyle style;
        style.Width = float(in.ReadU16());
        // Widths are twips: a stroke that no matrix scales is drawn at twips to pixels.
        style.WidthFactor = 0.05f;
        if (kind == 83) {
            if (ReadLineFlags(in, &style)) {
                FillStyle fill;
                if (!ParseOneFill(in, kind, &fill)) return false;
                style.Color = fill.Color;
                style.pFill = fill.pFill;
            } else {
                style.Color = in.ReadRgba();
            }
        } else {
            style.Color = rgba ? in.ReadRgba() : in.ReadRgb();
        }
        if (lines && !lines->PushBack(style)) return false;
    }
    return true;
}

bool ConstShapeNoStyles::ReadStyleArrays(Stream& in, uint32_t kind, StyleGroup* group)
{
    uint32_t fills = 0, lines = 0;
    if (!ParseStyleArrays(in, kind, nullptr, nullptr, &fills, &lines)) return false;
    *group = StyleGroup{1, 0, 1, 0};
    return true;
}

bool ConstShapeNoStyles::Read(LoadProcess* process, uint32_t tagKind, uint32_t length)
{
    return Read(process->GetStream(), process->GetLoadData()->GetArena(), tagKind, length);
}

bool ConstShapeNoStyles::Read(Stream& in, PageArena& arena, uint32_t tagKind, uint32_t length)
{
    in.Align();
    if (length > in.BytesLeftInTag()) length = uint32_t(in.BytesLeftInTag());
    if (tagKind == 75) Flags |= Flag_Scaled005;
    // A glyph has one implicit fill: its index 1 names it, so the glyph's paths keep a fill side
    // (with no fill at all every path would read as unfilled and draw nothing).
    if (tagKind == 10 || tagKind == 48 || tagKind == 75) BaseGroup = StyleGroup{1, 1, 1, 0};
    Groups.Resize(0);
    const uint32_t blockSize = length < 2 ? 2 : length;
    auto* block = static_cast<uint8_t*>(arena.Alloc(blockSize));
    if (!block) return false;
    const uint64_t got = in.ReadBytes(block, length);
    std::memset(block + got, 0, size_t(blockSize - got));
    uint32_t size = length;
    const bool sound = length >= 1 && WalkRecords(block, &size, tagKind, in.GetLog(), in.GetFileName().ToCStr());
    pRecords = block;
    if (!sound) {
        in.LogError("Corrupted shape detected in file %s", in.GetFileName().ToCStr());
        block[0] = block[1] = 0;
        Groups.Resize(0);
        RecordSize = 2;
        if (blockSize > 2) arena.ShrinkLast(block, blockSize, 2);
        return false;
    }
    RecordSize = size;
    if (size < blockSize && size <= kMaxRecordSize) arena.ShrinkLast(block, blockSize, size);
    return true;
}

bool ConstShapeNoStyles::AddGroupIndex(const StyleGroup& group, uint32_t* index)
{
    if (group.FillCount == 0 && group.LineCount == 0) {
        *index = 0;
        return true;
    }
    if (!Groups.PushBack(group)) return false;
    *index = uint32_t(Groups.GetSize());
    return true;
}

bool ConstShapeNoStyles::WalkRecords(uint8_t* block, uint32_t* size, uint32_t kind, Log* log, const char* file)
{
    BitReader r{block, *size, 1, 0};
    uint32_t fillBits = block[0] >> 4, lineBits = block[0] & 15;
    const bool shapeTag = kind == 2 || kind == 22 || kind == 32 || kind == 83;
    for (;;) {
        // Edges are most of a shape: while eight bytes remain, one load serves a whole edge
        // (at least 57 usable bits; a straight edge takes at most 41, a curve 6 + 4n).
        if (uint64_t(r.Pos) + 8 <= r.Size) {
            uint64_t w;
            std::memcpy(&w, r.Data + r.Pos, 8);
            w = __builtin_bswap64(w) << r.Bit;
            if (w >> 63) {
                const unsigned n = unsigned(w >> 58 & 15) + 2;
                unsigned used;
                if (w >> 62 & 1) used = (w >> 57 & 1) ? 7 + 2 * n : 8 + n;
                else used = 6 + 4 * n;
                if (used <= 57) {
                    const uint32_t bits = r.Bit + used;
                    r.Pos += bits >> 3;
                    r.Bit = bits & 7;
                    continue;
                }
            }
        }
        if (r.UInt(1)) {
            const bool straight = r.UInt(1);
            const unsigned n = r.UInt(4) + 2;
            if (straight) {
                if (r.UInt(1)) {
                    r.UInt(n);
                    r.UInt(n);
                } else {
                    r.UInt(1);
                    r.UInt(n);
                }
            } else {
                for (int k = 0; k < 4; ++k) r.UInt(n);
            }
        } else {
            const uint32_t flags = r.UInt(5);
            if (flags == 0) break;
            if (flags & 1) {
                const unsigned n = r.UInt(5);
                r.UInt(n);
                r.UInt(n);
            }
            if (flags & 2) r.UInt(fillBits);
            if (flags & 4) r.UInt(fillBits);
            if (flags & 8) r.UInt(lineBits);
            if (flags & 16) {
                // Glyph outlines never change styles; shapes of DefineShape (kind 2) may not either.
                if (!shapeTag || kind == 2 || r.Overrun) return false;
                r.Align();
                const uint32_t at = r.Pos;
                if (at >= *size) return false;
                Stream styles(block, *size, String(file), log);
                styles.SetPosition(at);
                StyleGroup group{1, 0, 1, 0};
                if (!ReadStyleArrays(styles, kind, &group)) return false;
                const uint32_t end = uint32_t(styles.Tell());
                if (end >= *size) return false; // the byte of the new bit counts is missing
                uint32_t index = 0;
                if (!AddGroupIndex(group, &index)) return false;
                ArrayData<uint8_t> varint;
                Render::ShapeDataFloat::WriteVarint(varint, index);
                const uint32_t k = uint32_t(varint.GetSize());
                if (k > end - at) return false;
                std::memcpy(block + at, varint.GetData(), k);
                std::memmove(block + at + k, block + end, *size - end);
                *size -= (end - at) - k;
                r.Size = *size;
                r.Pos = at + k;
                const uint32_t bits = r.UInt(8);
                fillBits = bits >> 4;
                lineBits = bits & 15;
            }
        }
        if (r.Overrun) return false;
    }
    if (r.Overrun) return false;
    r.Align();
    *size = r.Pos;
    return true;
}

// One record at the cursor: edges fill Edge[] with deltas, style changes update the cursor.
int ConstShapeNoStyles::ReadRecord(Cursor* c) const
{
    BitReader r{pRecords, RecordSize, c->Pos, c->Bit};
    int kind;
    if (r.UInt(1)) {
        const bool straight = r.UInt(1);
        const unsigned n = r.UInt(4) + 2;
        if (straight) {
            int32_t dx = 0, dy = 0;
            if (r.UInt(1)) {
                dx = r.SInt(n);
                dy = r.SInt(n);
            } else if (r.UInt(1)) {
                dy = r.SInt(n);
            } else {
                dx = r.SInt(n);
            }
            c->Edge[0] = dx;
            c->Edge[1] = dy;
            kind = Rec_Line;
        } else {
            for (int i = 0; i < 4; ++i) c->Edge[i] = r.SInt(n);
            kind = Rec_Curve;
        }
    } else {
        const uint32_t flags = r.UInt(5);
        if (flags == 0) return Rec_End;
        uint32_t raw[3] = {0, 0, 0};
        if (flags & 1) {
            const unsigned n = r.UInt(5);
            c->X = r.SInt(n);
            c->Y = r.SInt(n);
        }
        if (flags & 2) raw[0] = r.UInt(c->FillBits);
        if (flags & 4) raw[1] = r.UInt(c->FillBits);
        if (flags & 8) raw[2] = r.UInt(c->LineBits);
        if (flags & 16) {
            r.Align();
            uint64_t pos = r.Pos;
            uint32_t index = 0;
            if (!Render::ShapeDataFloat::ReadVarint(pRecords, RecordSize, &pos, &index)) return Rec_Broken;
            const StyleGroup g = index == 0 ? StyleGroup{1, 0, 1, 0}
                                 : index <= Groups.GetSize() ? Groups[index - 1]
                                                              : StyleGroup{1, 0, 1, 0};
            c->FillBase = g.FillBase;
            c->FillCount = g.FillCount;
            c->LineBase = g.LineBase;
            c->LineCount = g.LineCount;
            r.Pos = uint32_t(pos);
            r.Bit = 0;
            const uint32_t bits = r.UInt(8);
            c->FillBits = bits >> 4;
            c->LineBits = bits & 15;
            c->Fill0 = c->Fill1 = c->Line = 0;
            c->Flags |= Cursor::NewSubShape;
        }
        if (flags & 2) c->Fill0 = GlobalIndex(raw[0], c->FillBase, c->FillCount);
        if (flags & 4) c->Fill1 = GlobalIndex(raw[1], c->FillBase, c->FillCount);
        if (flags & 8) c->Line = GlobalIndex(raw[2], c->LineBase, c->LineCount);
        kind = Rec_StyleChange;
    }
    if (r.Overrun) return Rec_Broken;
    c->Pos = r.Pos;
    c->Bit = r.Bit;
    return kind;
}

namespace {

void StartCursor(const uint8_t* rec, uint32_t size, const ConstShapeNoStyles::StyleGroup& base, ShapeReadState* s)
{
    std::memset(s->Private, 0, sizeof(s->Private));
    const uint8_t bits = size ? rec[0] : 0;
    s->Pos = 1;
    s->Private[0] = uint32_t(bits >> 4) << 8 | uint32_t(bits & 15) << 16 | 1u << 24;
    s->Private[1] = base.FillBase;
    s->Private[2] = base.FillCount;
    s->Private[3] = base.LineBase;
    s->Private[4] = base.LineCount;
}

} // namespace

int ConstShapeNoStyles::ReadPathHeader(ShapeReadState* state, float point[2], uint32_t styles[3],
                                       uint32_t* pathFlags) const
{
    if (pathFlags) *pathFlags = 0;
    point[0] = point[1] = 0;
    styles[0] = styles[1] = styles[2] = 0;
    if (!pRecords || RecordSize == 0) return Header_End;
    if (!(state->Private[0] >> 24 & Cursor::Started)) StartCursor(pRecords, RecordSize, BaseGroup, state);
    Cursor c;
    c.Load(*state);
    for (;;) {
        Cursor next = c;
        const int kind = ReadRecord(&next);
        if (kind == Rec_StyleChange) {
            c = next;
            continue;
        }
        if (kind == Rec_Line || kind == Rec_Curve) break;
        // The end record, or bytes that no longer make a record.
        state->Pos = RecordSize;
        state->Private[0] = Cursor::Started << 24;
        return Header_End;
    }
    const float scale = (Flags & Flag_Scaled005) ? 0.05f : 1.0f;
    point[0] = float(c.X) * scale;
    point[1] = float(c.Y) * scale;
    styles[0] = c.Fill0;
    styles[1] = c.Fill1;
    styles[2] = c.Line;
    const bool newSub = (c.Flags & Cursor::NewSubShape) != 0;
    c.Flags &= ~uint32_t(Cursor::NewSubShape);
    c.Store(state);
    return newSub ? Header_NewSubShape : Header_Path;
}

int ConstShapeNoStyles::ReadPathEdge(ShapeReadState* state, float points[6]) const
{
    if (!pRecords || state->Pos >= RecordSize) return Edge_End;
    Cursor c;
    c.Load(*state);
    const int kind = ReadRecord(&c);
    if (kind != Rec_Line && kind != Rec_Curve) return Edge_End;
    const float scale = (Flags & Flag_Scaled005) ? 0.05f : 1.0f;
    int result;
    if (kind == Rec_Line) {
        c.X += c.Edge[0];
        c.Y += c.Edge[1];
        points[0] = float(c.X) * scale;
        points[1] = float(c.Y) * scale;
        result = Edge_Line;
    } else {
        c.X += c.Edge[0];
        c.Y += c.Edge[1];
        points[0] = float(c.X) * scale;
        points[1] = float(c.Y) * scale;
        c.X += c.Edge[2];
        c.Y += c.Edge[3];
        points[2] = float(c.X) * scale;
        points[3] = float(c.Y) * scale;
        result = Edge_Quad;
    }
    c.Store(state);
    return result;
}

void ConstShapeNoStyles::GetBounds(Render::RectF* out) const
{
    Render::RectF r = Render::OpenBounds();
    ShapeReadState state;
    float start[2];
    uint32_t styles[3];
    while (ReadPathHeader(&state, start, styles) != Header_End)
        ExpandPathBounds(*this, Render::Matrix2x4(), &state, start, &r);
    *out = r.x1 <= r.x2 ? r : Render::RectF();
}

} // namespace Vantorium::Wqo
