// The text benchmarks' stand-in font: every Latin-1 code has a glyph of one of five widths, and a
// font manager that answers every request with it.
#pragma once

#include "ui/render/text/FontHandle.h"
#include "ui/render/text/FontManagerBase.h"

namespace BenchText {

using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

class BenchFont : public Font {
public:
    BenchFont()
    {
        Ascent = 800;
        Descent = 224;
    }
    const char* GetName() const override { return "Bench"; }
    int GetGlyphIndex(uint16_t code) override { return code < 0x100 ? int(code) : -1; }
    float GetAdvance(unsigned glyph) const override { return float(300 + (glyph % 5) * 50); }
    float GetKerningAdjustment(unsigned, unsigned) const override { return 0; }
    float GetGlyphWidth(unsigned glyph) const override { return GetAdvance(glyph); }
    float GetGlyphHeight(unsigned) const override { return 1024; }
    GlyphBox& GetGlyphBounds(unsigned glyph, GlyphBox* box) const override
    {
        *box = {0, -800, GetAdvance(glyph), 224};
        return *box;
    }
    uint32_t GetGlyphShapeCount() const override { return 256; }
    bool HasGlyphs() const override { return true; }
};

class BenchFonts : public FontManagerBase {
public:
    BenchFonts()
    {
        auto* font = new BenchFont();
        Handle = new FontHandle(this, font);
        font->Release();
    }
    ~BenchFonts() override { Handle->Release(); }
    FontHandle* CreateFontHandle(const char*, uint32_t, bool, FontSearchInfo*) override
    {
        Handle->AddRef();
        return Handle;
    }
    FontHandle* GetEmptyFont() override
    {
        Handle->AddRef();
        return Handle;
    }
    FontHandle* Handle;
};

} // namespace BenchText
