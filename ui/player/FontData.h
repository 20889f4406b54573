// FontData: a font read from the movie's font tags: one outline (the file's shape record) per
// glyph index, the codes of the glyphs, and with a layout the advances, bounds and kerning pairs.
// Every answer is in the 1024-unit em. Index 0xFFFF is the missing glyph: a box of the nominal
// width by the nominal height. The font manager's empty font is a FontData without name or glyphs.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/HashSet.h"
#include "ui/kernel/String.h"
#include "ui/player/ConstShapeNoStyles.h"
#include "ui/player/TextureGlyphData.h"
#include "ui/render/text/Font.h"

#include <cstdint>

namespace Vantorium::Wqo {

// Style and content flags of the player's fonts.
enum FontFlags : uint32_t {
    FF_Italic = 0x1,
    FF_Bold = 0x2,
    FF_BoldItalic = 0x3,
    FF_DeviceFont = 0x10,
    FF_NotResolved = 0x40,
    FF_CodePage_Ansi = 0x100,
    FF_CodePage_SJIS = 0x200,
    FF_CodePageMask = 0x300,
    FF_GlyphShapesIncomplete = 0x1000,
    FF_HasLayout = 0x2000,
    FF_WideCodes = 0x4000,
    FF_SmallText = 0x8000,
};

class FontData : public Render::Font {
public:
    // The bounds of a glyph in twentieths of an em unit, and its advance in em units.
    struct AdvanceEntry {
        float Advance = 0;
        int16_t Left = 0, Top = 0;
        uint16_t Width = 0, Height = 0;
    };

    FontData() = default;
    // flags | FF_HasLayout; a null or empty name gives a font without one.
    FontData(const char* name, uint32_t flags);
    ~FontData() override = default;

    const char* GetName() const override { return Name.IsEmpty() ? nullptr : Name.ToCStr(); }
    int GetGlyphIndex(uint16_t code) override;
    float GetAdvance(unsigned glyphIndex) const override;
    float GetKerningAdjustment(unsigned firstCode, unsigned secondCode) const override;
    float GetGlyphWidth(unsigned glyphIndex) const override;
    float GetGlyphHeight(unsigned glyphIndex) const override;
    Render::GlyphBox& GetGlyphBounds(unsigned glyphIndex, Render::GlyphBox* box) const override;
    Render::ShapeDataInterface* GetGlyphShape(unsigned glyphIndex) const override;
    int GetCharValue(unsigned glyphIndex) const override;
    uint32_t GetGlyphShapeCount() const override { return uint32_t(Shapes.GetSize()); }
    bool HasGlyphs() const override { return Codes.GetSize() != 0; }
    String GetCharRanges() const override;
    // Pre-rendered glyphs: null outside the texture glyph data or without it.
    Render::TextureGlyph* GetTextureGlyph(unsigned glyphIndex) const override;
    Render::TextureGlyphData* GetTextureGlyphData() const override { return pTextureGlyphs.Get(); }
    // Only the player's TextureGlyphData is ever set on a font.
    void SetTextureGlyphData(Render::TextureGlyphData* data) override
    {
        pTextureGlyphs = static_cast<TextureGlyphData*>(data);
    }
    float GetTextureGlyphHeight() const override;

    // Loading: the tag readers fill the tables through these.
    void SetName(const char* bytes, size_t size);
    bool ResizeShapes(size_t count) { return Shapes.Resize(count); }
    void SetShape(size_t index, ConstShapeNoStyles* shape) { Shapes[index] = shape; }
    ArrayData<AdvanceEntry>& GetLayout() { return Layout; }
    const ArrayData<AdvanceEntry>& GetLayout() const { return Layout; }
    // A repeated code keeps its first glyph.
    bool AddCode(uint16_t code, uint16_t glyphIndex);
    void ReserveCodes(size_t count) { Codes.Reserve(count); }
    void ClearCodes();
    bool AddKerning(uint16_t first, uint16_t second, float adjustment);
    size_t GetCodeCount() const { return Codes.GetSize(); }
    size_t GetKerningCount() const { return Kerning.GetSize(); }

private:
    struct CodeEntry {
        uint16_t Code, Index;
        bool operator==(const CodeEntry& o) const { return Code == o.Code; }
        bool operator==(uint16_t c) const { return Code == c; }
    };
    struct CodeHash {
        uint64_t operator()(uint16_t c) const { return c; }
        uint64_t operator()(const CodeEntry& e) const { return e.Code; }
    };
    struct KerningEntry {
        uint32_t Pair;
        float Adjustment;
        bool operator==(const KerningEntry& o) const { return Pair == o.Pair; }
        bool operator==(uint32_t p) const { return Pair == p; }
    };
    struct PairHash {
        uint64_t operator()(uint32_t pair) const;
        uint64_t operator()(const KerningEntry& e) const { return (*this)(e.Pair); }
    };
    static uint32_t PairKey(unsigned first, unsigned second) { return (first & 0xFFFF) | (second & 0xFFFF) << 16; }

    String Name;
    ArrayData<Ptr<ConstShapeNoStyles>> Shapes;
    ArrayData<CodeEntry> Codes; // in the order read
    HashSet<CodeEntry, CodeHash> CodeIndex;
    ArrayData<AdvanceEntry> Layout;
    HashSet<KerningEntry, PairHash> Kerning;
    Ptr<TextureGlyphData> pTextureGlyphs;
};

} // namespace Vantorium::Wqo
