// Field HTML from movies and scripts: any bytes parse into styled text (with an image-tag array),
// the text writes itself back as HTML, and a document view formats it, without crashing, hanging or
// growing beyond a small multiple of the input. The first byte picks the parse and view options.
#include "UiKernelFuzz.h"

#include "ui/render/text/DocView.h"
#include "ui/render/text/FontHandle.h"
#include "ui/render/text/HTMLImageTagInfo.h"
#include "ui/render/text/HtmlParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

namespace {

class GridFont : public Font {
public:
    GridFont()
    {
        Ascent = 800;
        Descent = 224;
        Leading = 40;
    }
    const char* GetName() const override { return "Grid"; }
    int GetGlyphIndex(uint16_t code) override { return code < 0x3000 ? int(code & 0xFF) : -1; }
    float GetAdvance(unsigned glyph) const override { return float(256 + (glyph % 7) * 64); }
    float GetKerningAdjustment(unsigned a, unsigned b) const override { return (a + b) % 3 == 0 ? -30.0f : 0.0f; }
    float GetGlyphWidth(unsigned glyph) const override { return GetAdvance(glyph); }
    float GetGlyphHeight(unsigned) const override { return 1024; }
    GlyphBox& GetGlyphBounds(unsigned glyph, GlyphBox* box) const override
    {
        *box = {0, -800, glyph == ' ' ? 0.0f : GetAdvance(glyph), 224};
        return *box;
    }
    uint32_t GetGlyphShapeCount() const override { return 256; }
    bool HasGlyphs() const override { return true; }
};

// Answers "grid" and lists containing it; anything else is missing.
class GridFonts : public FontManagerBase {
public:
    GridFonts()
    {
        auto* font = new GridFont();
        Handle = new FontHandle(this, font);
        font->Release();
    }
    ~GridFonts() override { Handle->Release(); }
    FontHandle* CreateFontHandle(const char* name, uint32_t, bool, FontSearchInfo* log) override
    {
        if (log) log->Text.AppendString("searched\n");
        if (!name || String::CompareNoCase(name, 4, "grid") != 0) return nullptr;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096) return 0;
    StartUiKernelOnce();
    const uint8_t options = data[0];
    const char* html = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    auto* fonts = new GridFonts();
    auto* allocator = new Allocator(nullptr, 0);
    auto* view = new DocView(allocator, fonts, nullptr);
    view->TextFlags = uint8_t(DocView::LayoutBit2 | ((options & 1) ? DocView::Multiline : 0) |
                              ((options & 2) ? DocView::WordWrap : 0) | ((options & 4) ? DocView::Password : 0));
    view->SizingFlags = uint8_t((options >> 3) & 0x3F);
    TextFormat base;
    base.ResetToDefaults();
    base.SetFontName("Grid");
    ParagraphFormat para;
    if (options & 0x80) para.SetAux(1 + (options & 1));
    view->SetFrame({0, 0, 4000, 3000}, 0);

    HTMLImageTagInfoArray images;
    StyledText* doc = view->GetDocument();
    doc->Clear();
    HtmlParser::ParseHtmlUtf8(doc, html, length, &images, (options & 1) != 0, (options & 0x40) != 0,
                              (options & 0x80) != 0, &base, &para);
    view->NotifyTextChanged(0x106);
    if (doc->GetLength() > 8 * length + 16) std::abort();

    const String written = doc->GetHtml();
    view->LineTotal();
    view->CaretAtPoint(500, 500);
    view->LinkAtPoint(900, 300);
    view->ApplyEdit(EraseRange, EditArgs{1, 3});
    view->LineTotal();
    (void)written;

    view->Release();
    allocator->Release();
    fonts->Release();
    return 0;
}
