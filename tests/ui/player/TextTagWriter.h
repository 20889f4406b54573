// Text tags for the loader tests: DefineEditText with any mix of optional fields, DefineText and
// DefineText2 records, and CSMTextSettings.
#pragma once

#include "SwfWriter.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace SwfTest {

struct EditTextOptions {
    int32_t XMin = 0, XMax = 2000, YMin = 0, YMax = 400;
    std::optional<std::string> Text;
    bool WordWrap = false, Multiline = false, Password = false, ReadOnly = false;
    std::optional<uint32_t> Color; // 0xAARRGGBB
    std::optional<uint16_t> MaxLength;
    std::optional<uint16_t> FontId;
    std::optional<std::string> FontClass; // written only without a font id
    bool FontClassBit = false;           // the HasFontClass bit without its field
    uint16_t FontHeight = 0;
    bool AutoSize = false;
    bool HasLayout = false;
    uint8_t Align = 0;
    uint16_t LeftMargin = 0, RightMargin = 0, Indent = 0, Leading = 0;
    bool NoSelect = false, Border = false, WasStatic = false, Html = false, UseOutlines = false;
    std::string VariableName;
};

inline Bytes DefineEditText(uint16_t id, const EditTextOptions& o)
{
    BitWriter b;
    b.U16(id);
    b.Rect(o.XMin, o.XMax, o.YMin, o.YMax);
    const bool hasFontClass = o.FontClass.has_value() || o.FontClassBit;
    for (bool bit : {o.Text.has_value(), o.WordWrap, o.Multiline, o.Password, o.ReadOnly, o.Color.has_value(),
                     o.MaxLength.has_value(), o.FontId.has_value(), hasFontClass, o.AutoSize, o.HasLayout,
                     o.NoSelect, o.Border, o.WasStatic, o.Html, o.UseOutlines})
        b.UB(bit, 1);
    if (o.FontId) b.U16(*o.FontId);
    else if (o.FontClass) b.String(*o.FontClass);
    if (o.FontId || hasFontClass) b.U16(o.FontHeight);
    if (o.Color) b.Rgba(*o.Color);
    if (o.MaxLength) b.U16(*o.MaxLength);
    if (o.HasLayout) {
        b.U8(o.Align);
        b.U16(o.LeftMargin);
        b.U16(o.RightMargin);
        b.U16(o.Indent);
        b.U16(o.Leading);
    }
    b.String(o.VariableName);
    if (o.Text) b.String(*o.Text);
    return Tag(37, b.Data, true);
}

struct TextRecordSpec {
    std::optional<uint16_t> FontId; // with Height
    uint16_t Height = 0;
    std::optional<uint32_t> Color;  // 0xAARRGGBB
    std::optional<int16_t> X, Y;
    std::vector<std::pair<uint32_t, int32_t>> Glyphs; // index, advance
};

// Tag 11 writes colours without alpha, tag 33 with it. The records end with a zero byte. Bounds are
// x min, x max, y min, y max in twips; the text matrix is scale x, scale y (16.16), translation x, y
// (twips).
inline Bytes DefineText(uint32_t code, uint16_t id, const std::vector<TextRecordSpec>& records,
                        unsigned glyphBits = 8, unsigned advanceBits = 12,
                        const std::array<int32_t, 4>& bounds = {0, 2000, -300, 100},
                        const std::array<int32_t, 4>& matrix = {65536, 65536, 0, 0})
{
    BitWriter b;
    b.U16(id);
    b.Rect(bounds[0], bounds[1], bounds[2], bounds[3]);
    b.Matrix(matrix[0], matrix[1], 0, 0, matrix[2], matrix[3]);
    b.U8(glyphBits);
    b.U8(advanceBits);
    for (const TextRecordSpec& r : records) {
        b.U8(0x80 | (r.FontId ? 0x08 : 0) | (r.Color ? 0x04 : 0) | (r.Y ? 0x02 : 0) | (r.X ? 0x01 : 0));
        if (r.FontId) b.U16(*r.FontId);
        if (r.Color) code == 33 ? b.Rgba(*r.Color) : b.Rgb(*r.Color);
        if (r.X) b.U16(uint16_t(*r.X));
        if (r.Y) b.U16(uint16_t(*r.Y));
        if (r.FontId) b.U16(r.Height);
        b.U8(uint32_t(r.Glyphs.size()));
        for (const auto& g : r.Glyphs) {
            b.UB(g.first, glyphBits);
            b.SB(g.second, advanceBits);
        }
        b.Align();
    }
    b.U8(0);
    return Tag(code, b.Data, true);
}

inline Bytes CSMTextSettings(uint16_t id, uint32_t flashType, uint32_t gridFit, float thickness = 0.0f,
                             float sharpness = 0.0f)
{
    BitWriter b;
    b.U16(id);
    b.UB(flashType, 2);
    b.UB(gridFit, 3);
    b.UB(0, 3);
    uint32_t t, s;
    std::memcpy(&t, &thickness, 4);
    std::memcpy(&s, &sharpness, 4);
    b.U32(t);
    b.U32(s);
    b.U8(0);
    return Tag(74, b.Data);
}

} // namespace SwfTest
