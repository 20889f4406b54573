#include "ui/player/FontData.h"

#include "ui/player/FontCharRanges.h"

#include <cstring>

namespace Vantorium::Wqo {

FontData::FontData(const char* name, uint32_t flags)
{
    if (name) SetName(name, std::strlen(name));
    Flags = flags | FF_HasLayout;
}

void FontData::SetName(const char* bytes, size_t size)
{
    Name.Clear();
    if (bytes && size) Name.AssignString(bytes, size);
}

uint64_t FontData::PairHash::operator()(uint32_t pair) const
{
    const uint8_t bytes[4] = {uint8_t(pair), uint8_t(pair >> 8), uint8_t(pair >> 16), uint8_t(pair >> 24)};
    uint64_t h = 5381;
    for (int i = 3; i >= 0; --i) h = h * 65599 + bytes[i];
    return h;
}

int FontData::GetGlyphIndex(uint16_t code)
{
    const CodeEntry* e = CodeIndex.Find(code);
    return e ? int(e->Index) : -1;
}

float FontData::GetAdvance(unsigned glyphIndex) const
{
    if ((glyphIndex & 0xFFFF) == MissingGlyph) return GetNominalGlyphWidth();
    if (Layout.GetSize() == 0) return GetNominalGlyphWidth();
    return glyphIndex < Layout.GetSize() ? Layout[glyphIndex].Advance : 0.0f;
}

float FontData::GetKerningAdjustment(unsigned firstCode, unsigned secondCode) const
{
    const KerningEntry* e = Kerning.Find(PairKey(firstCode, secondCode));
    return e ? e->Adjustment : 0.0f;
}

float FontData::GetGlyphWidth(unsigned glyphIndex) const
{
    if ((glyphIndex & 0xFFFF) == MissingGlyph) return GetNominalGlyphWidth();
    if (glyphIndex < Layout.GetSize() && Layout[glyphIndex].Width != 0) return float(Layout[glyphIndex].Width) / 20.0f;
    return GetAdvance(glyphIndex);
}

float FontData::GetGlyphHeight(unsigned glyphIndex) const
{
    if ((glyphIndex & 0xFFFF) == MissingGlyph || Layout.GetSize() == 0) return GetNominalGlyphHeight();
    return glyphIndex < Layout.GetSize() ? float(Layout[glyphIndex].Height) / 20.0f : 0.0f;
}

Render::GlyphBox& FontData::GetGlyphBounds(unsigned glyphIndex, Render::GlyphBox* box) const
{
    if ((glyphIndex & 0xFFFF) == MissingGlyph) {
        *box = {0, 0, GetGlyphWidth(MissingGlyph), GetGlyphHeight(MissingGlyph)};
        return *box;
    }
    if (glyphIndex < Layout.GetSize()) {
        const AdvanceEntry& e = Layout[glyphIndex];
        const float x = e.Left / 20.0f, y = e.Top / 20.0f;
        const float w = e.Width ? e.Width / 20.0f : e.Advance;
        *box = {x, y, x + w, y + e.Height / 20.0f};
        return *box;
    }
    *box = {};
    if (glyphIndex < Shapes.GetSize() && Shapes[glyphIndex]) {
        Render::RectF r;
        Shapes[glyphIndex]->GetBounds(&r);
        if (r.x2 >= r.x1 && r.y2 >= r.y1) *box = {r.x1, r.y1, r.x2, r.y2};
    }
    return *box;
}

Render::ShapeDataInterface* FontData::GetGlyphShape(unsigned glyphIndex) const
{
    return glyphIndex < Shapes.GetSize() ? Shapes[glyphIndex].Get() : nullptr;
}

int FontData::GetCharValue(unsigned glyphIndex) const
{
    for (size_t i = 0; i < Codes.GetSize(); ++i)
        if (Codes[i].Index == glyphIndex) return Codes[i].Code;
    return -1;
}

String FontData::GetCharRanges() const
{
    ArrayData<uint16_t> codes;
    if (!codes.Reserve(Codes.GetSize())) return String();
    for (size_t i = 0; i < Codes.GetSize(); ++i) codes.PushBack(Codes[i].Code);
    return FormatCharRanges(codes.GetData(), codes.GetSize());
}

bool FontData::AddCode(uint16_t code, uint16_t glyphIndex)
{
    if (!Codes.PushBack(CodeEntry{code, glyphIndex})) return false;
    if (!CodeIndex.Find(code) && !CodeIndex.Add(CodeEntry{code, glyphIndex})) {
        Codes.Resize(Codes.GetSize() - 1);
        return false;
    }
    return true;
}

void FontData::ClearCodes()
{
    Codes.Clear();
    CodeIndex.Clear();
}

bool FontData::AddKerning(uint16_t first, uint16_t second, float adjustment)
{
    const uint32_t key = PairKey(first, second);
    if (Kerning.Find(key)) return true;
    return Kerning.Add(KerningEntry{key, adjustment});
}

Render::TextureGlyph* FontData::GetTextureGlyph(unsigned glyphIndex) const
{
    if (!pTextureGlyphs || glyphIndex >= pTextureGlyphs->GetGlyphCount()) return nullptr;
    return pTextureGlyphs->GetTextureGlyph(glyphIndex);
}

float FontData::GetTextureGlyphHeight() const
{
    return pTextureGlyphs ? float(pTextureGlyphs->NominalSize) * 1024.0f / 1536.0f : 0.0f;
}

} // namespace Vantorium::Wqo
