#include "tests/ui/render/text/DocViewSupport.h"

#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/Image.h"
#include "ui/render/image/ShadowFilter.h"
#include "ui/render/text/LineStore.h"
#include "ui/render/text/MarkSet.h"
#include "ui/render/text/TextFilter.h"
#include "ui/render/text/TextLayout.h"
#include "ui/render/text/TextLayoutWriter.h"

#include <memory>

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

namespace {

using TextLayouts = DocViewTest;

std::vector<LayoutRecord> RecordsOf(const TextLayout* layout)
{
    std::vector<LayoutRecord> out;
    LayoutRecord r;
    for (uint64_t at = 0; (at = layout->ReadRecord(at, &r)) != 0;) out.push_back(r);
    return out;
}

std::vector<LayoutRecord> RecordsOf(const TextLayoutWriter& w)
{
    TextLayout* layout = TextLayout::Create(w);
    std::vector<LayoutRecord> out = RecordsOf(layout);
    layout->Release();
    return out;
}

std::string Kinds(const std::vector<LayoutRecord>& records)
{
    static const char Letters[] = "GCFPSMUKIA";
    std::string s;
    for (const LayoutRecord& r : records) s += Letters[unsigned(r.Kind())];
    return s;
}

struct GlyphSpec {
    uint16_t Index = 1;
    int32_t Advance = 200;
    float PixelSize = 20;
    uint16_t Flags = 0;
    FontHandle* Font = nullptr;
    bool SetColor = false;
    uint32_t Color = 0;
    uint16_t Chars = 1;
};

// A line at y, height and baseline in twips whose glyphs carry the slots the specs ask for.
LineRecord* AddLayoutLine(LineStore& store, int32_t y, uint32_t height, uint16_t baseline, const std::vector<GlyphSpec>& glyphs,
                    int64_t textPos = 0)
{
    size_t slots = 0;
    for (const GlyphSpec& g : glyphs) slots += (g.Font ? 1 : 0) + (g.SetColor ? 1 : 0);
    LineRecord* l = store.InsertLine(store.GetLineCount(), glyphs.size(), slots, true);
    l->SetTextPos(textPos);
    l->SetOffsetY(y);
    l->SetHeight(height);
    l->SetBaseline(baseline);
    l->SetWidth(1000);
    FormatSlot* slot = l->Slots();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphSpec& s = glyphs[i];
        LineGlyph& g = l->Glyphs()[i];
        g = {};
        g.Index = s.Index;
        g.Flags = s.Flags;
        g.SetSignedAdvance(s.Advance);
        g.SetPixelSize(s.PixelSize);
        g.SetCharCount(s.Chars);
        if (s.Font) {
            g.Flags |= HasSlots | FontSlot;
            s.Font->AddRef();
            (slot++)->Font = s.Font;
        }
        if (s.SetColor) {
            g.Flags |= HasSlots | ColorSlot;
            (slot++)->Color = s.Color;
        }
    }
    return l;
}

} // namespace

TEST_F(TextLayouts, WriterKeepsSmallStreamsInlineAndDoublesBeyond)
{
    TextLayoutWriter w;
    EXPECT_EQ(w.Params.Glyph.Strength, 16);
    EXPECT_EQ(w.Params.Shadow.Strength, 16);
    for (int i = 0; i < 128; ++i) w.AddGlyph(i, 1, false, false, false);
    EXPECT_EQ(w.GetStream().Size(), 1024u);
    EXPECT_TRUE(w.GetStream().IsInline());
    w.AddGlyph(7, 1, false, false, false);
    EXPECT_FALSE(w.GetStream().IsInline());
    EXPECT_EQ(w.GetStream().Capacity(), 2048u);
    for (int i = 0; i < 200; ++i) w.AddGlyph(i, 1, false, false, false);
    EXPECT_EQ(w.GetStream().Capacity(), 4096u);

    std::vector<std::unique_ptr<FixedFont, void (*)(FixedFont*)>> fonts;
    for (int i = 0; i < 33; ++i) {
        fonts.emplace_back(new FixedFont("f"), [](FixedFont* f) { f->Release(); });
        w.SetFont(fonts.back().get(), 20);
        w.SetFont(fonts.back().get(), 40);
    }
    EXPECT_EQ(w.GetFonts().Size(), 33u);
    EXPECT_EQ(w.GetFonts().Capacity(), 64u);

    w.ClipBox = {1, 2, 3, 4};
    w.ClearWriter();
    EXPECT_EQ(w.GetStream().Size(), 0u);
    EXPECT_TRUE(w.GetStream().IsInline());
    EXPECT_EQ(w.GetFonts().Size(), 0u);
    EXPECT_EQ(w.GetFonts().Capacity(), 32u);
    EXPECT_EQ(w.ClipBox.x2, 3);
}

TEST_F(TextLayouts, EveryRecordReadsBackWithItsFieldsAndTheLayoutHoldsWhatTheyName)
{
    auto* font = new FixedFont("F");
    auto* handle = new FontHandle(Fonts, font);
    auto* image = new Image;
    {
        TextLayoutWriter w;
        w.AddGlyph(-1, 12.5f, true, false, true);
        w.AddTextColor(0xFF112233);
        w.AddFieldFrame(0x80FFFFFF, 0xFF000000);
        w.AddPenMove(-3, 4.5f);
        w.SetFont(font, 240);
        w.AddMarkBox({1, 2, 3, 4}, 0x11);
        w.AddUnderline(5, 6, 7, 3, 0x22);
        w.AddCaretBox({8, 9, 10, 11}, 0x33);
        w.AddInlineImage(image, 0.5f, 2, 30, 400);
        w.KeepFontHandle(handle);
        w.Bounds = {0, 0, 100, 50};
        w.Params.ShadowColor = 0xABCDEF;

        TextLayout* layout = TextLayout::Create(w);
        ASSERT_NE(layout, nullptr);
        w.ClearWriter();
        const auto r = RecordsOf(layout);
        ASSERT_EQ(Kinds(r), "GCFPSMUKIA");
        EXPECT_EQ(layout->GetStreamLength(), 8u + 8 + 12 + 12 + 16 + 24 + 20 + 24 + 32 + 16);
        const struct {
            double Got, Want;
        } fields[] = {
            {double(r[0].GlyphFlags()), GlyphHidden | GlyphItalic}, {double(r[0].GlyphIndex()), 0xFFFF},
            {r[0].GlyphAdvance(), 12.5},                            {double(r[1].Color()), 0xFF112233},
            {double(r[2].U32(4)), 0x80FFFFFF},                      {double(r[2].U32(8)), 0xFF000000},
            {r[3].PenX(), -3},                                      {r[3].PenY(), 4.5},
            {r[4].F32(4), 240},                                     {double(r[5].Color()), 0x11},
            {r[5].Box(0), 1},                                       {r[5].Box(3), 4},
            {double(r[6].UnderlineStyle()), 3},                     {r[6].F32(4), 5},
            {r[6].F32(12), 7},                                      {double(r[6].UnderlineColor()), 0x22},
            {r[7].Box(2), 10},                                      {double(r[7].Color()), 0x33},
            {r[8].F32(16), 0.5},                                    {r[8].F32(20), 2},
            {r[8].F32(24), 30},                                     {r[8].F32(28), 400},
        };
        for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i].Got, fields[i].Want) << i;
        EXPECT_EQ(r[4].Pointer(8), font);
        EXPECT_EQ(r[8].Pointer(8), image);
        EXPECT_EQ(r[9].Pointer(8), handle);
        EXPECT_EQ(layout->GetBounds().x2, 100);
        EXPECT_EQ(layout->GetRasterParams().ShadowColor, 0xABCDEFu);
        ASSERT_EQ(layout->GetFontCount(), 1u);
        EXPECT_EQ(layout->GetFonts()[0], font);
        ASSERT_EQ(layout->GetImageCount(), 1u);
        ASSERT_EQ(layout->GetFontHandleCount(), 1u);
        EXPECT_EQ(font->GetRefCount(), 3); // ours, the handle's, the layout's
        EXPECT_EQ(image->GetRefCount(), 2);
        EXPECT_EQ(handle->GetRefCount(), 2);
        layout->Release();
    }
    EXPECT_EQ(font->GetRefCount(), 2);
    EXPECT_EQ(image->GetRefCount(), 1);
    EXPECT_EQ(handle->GetRefCount(), 1);
    handle->Release();
    font->Release();
    image->Release();

    TextLayoutWriter empty;
    TextLayout* none = TextLayout::Create(empty);
    LayoutRecord r;
    EXPECT_EQ(none->GetStreamLength(), 0u);
    EXPECT_EQ(none->ReadRecord(0, &r), 0u);
    EXPECT_EQ(none->GetRasterParams().Glyph.Strength, 16);
    none->Release();
}

TEST_F(TextLayouts, EmitWritesStateOnlyOnChange)
{
    FontHandle* f = Fonts->Fixed;
    LineStore store;
    store.ViewRect = {40, 40, 10040, 10040};
    store.Flags = LineStore::FitsView;
    // Colour 0 first: no colour record; then a size change and back; then a colour.
    AddLayoutLine(store, 0, 400, 320,
            {{.Index = 1, .Font = f}, {.Index = 2, .PixelSize = 10, .Font = f}, {.Index = 3, .Font = f},
             {.Index = 4, .Flags = NotDrawn, .SetColor = true, .Color = 0xFF00FF00}});
    TextLayoutWriter w;
    RasterParams params;
    params.ShadowColor = 5;
    store.EmitLayout(&w, nullptr, params);
    const auto r = RecordsOf(w);
    EXPECT_EQ(Kinds(r), "PSAGSAGSAGCG");
    EXPECT_EQ(r[0].PenX(), 40);
    EXPECT_EQ(r[0].PenY(), 40 + 320);
    EXPECT_EQ(r[1].F32(4), 400);
    EXPECT_EQ(r[4].F32(4), 200);
    EXPECT_EQ(r[11].GlyphFlags(), GlyphHidden);
    EXPECT_EQ(r[10].Color(), 0xFF00FF00u);
    EXPECT_EQ(w.GetFonts().Size(), 1u);
    EXPECT_EQ(w.GetFontHandles().Size(), 1u);
    EXPECT_EQ(w.Params.ShadowColor, 5u);
    EXPECT_EQ(w.ClipBox, RectF{});
}

TEST_F(TextLayouts, UnderlinesAndMarkBoxesJoinRunsAndEndWithTheLine)
{
    FontHandle* f = Fonts->Fixed;
    LineStore store;
    store.ViewRect = {0, 0, 10000, 10000};
    store.Flags = LineStore::FitsView;
    AddLayoutLine(store, 0, 400, 300,
            {{.Font = f, .SetColor = true, .Color = 0xFF0000FF}, {}, {.Flags = Underlined}, {.Flags = Underlined}},
            0);
    MarkSet marks;
    MarkRange range;
    range.Start = range.AdjStart = 0;
    range.Length = range.AdjLength = 2;
    range.Style.BackgroundColor = 0xFFFFFF00;
    range.Style.Flags = MarkBackgroundSet;
    marks.AddRange(range);

    TextLayoutWriter w;
    store.EmitLayout(&w, &marks, RasterParams{});
    const auto r = RecordsOf(w);
    // The box is flushed when the background ends; the underline run at the end of the line.
    EXPECT_EQ(Kinds(r), "PCSAGGMGGU");
    const LayoutRecord& box = r[6];
    EXPECT_EQ(box.Color(), 0xFFFFFF00u);
    EXPECT_EQ(box.Box(0), 0);
    EXPECT_EQ(box.Box(2), 400);
    EXPECT_EQ(box.Box(1), 0);
    EXPECT_EQ(box.Box(3), 400);
    const LayoutRecord& u = r[9];
    EXPECT_EQ(u.F32(4), 400);
    EXPECT_EQ(u.F32(8), 300 + 100 * 0.5f);
    EXPECT_EQ(u.F32(12), 400);
    EXPECT_EQ(u.UnderlineStyle(), 0);
    EXPECT_EQ(u.UnderlineColor(), 0xFF0000FFu);
}

TEST_F(TextLayouts, CullingAndClipBoxFollowTheView)
{
    FontHandle* f = Fonts->Fixed;
    const struct {
        const char* Name;
        uint8_t Flags;
        uint32_t HScroll;
        float ViewWidth, ViewHeight;
        const char* Kinds;
        RectF Clip;
    } cases[] = {
        // Glyphs 200 twips apart with ink 200 wide (the fixed bounds reach 512 of 1024 at 400 twips).
        {"fits", LineStore::FitsView, 0, 10000, 1000, "PSAGGGGGPG", {}},
        // The fourth glyph (at 600) straddles the right edge at 700; the fifth starts beyond it.
        {"right edge", 0, 0, 700, 1000, "PSAGGGGPG", {0, -40, 700, 1040}},
        // Scrolled by 300: a glyph ending at or left of the view is dropped (the second line has only
        // one), the next one straddles the left edge.
        {"scrolled", 0, 300, 10000, 1000, "PSAGGGG", {0, -40, 10000, 1040}},
        // The first line is cut by the bottom edge: the clip is the view itself; the second is culled.
        {"cut line", 0, 0, 10000, 300, "PSAGGGGG", {0, 0, 10000, 300}},
        {"no culling", LineStore::NoCulling, 300, 700, 10, "PSAGGGGGPG", {}},
    };
    for (const auto& c : cases) {
        LineStore store;
        store.ViewRect = {0, 0, c.ViewWidth, c.ViewHeight};
        store.Flags = c.Flags;
        store.HScroll = c.HScroll;
        AddLayoutLine(store, 0, 400, 300, {{.Font = f}, {}, {}, {}, {}});
        AddLayoutLine(store, 400, 400, 300, {{.Font = f}});
        TextLayoutWriter w;
        store.EmitLayout(&w, nullptr, RasterParams{});
        EXPECT_EQ(Kinds(RecordsOf(w)), c.Kinds) << c.Name;
        EXPECT_EQ(w.ClipBox, c.Clip) << c.Name;
    }
}

TEST_F(TextLayouts, FilterBecomesRasterParameters)
{
    TextFilter f;
    EXPECT_EQ(f.ShadowFlags, TextFilter::ShadowPasses);
    EXPECT_FLOAT_EQ(f.ShadowOffsetX, 4 * std::cos(0.7853982f));
    f.BlurX = 2.5f;
    f.BlurY = 0.03f;
    f.Strength = 1;
    f.ShadowStrength = 0.5f;
    f.ShadowColor = 0x80FF0000;
    RasterParams p;
    LoadRasterParams(&p, f);
    const struct {
        uint16_t Got, Want;
    } words[] = {{p.Glyph.Flags, 0x80}, {p.Glyph.BlurX, 40}, {p.Glyph.BlurY, 0},
                 {p.Glyph.Strength, 16}, {p.Shadow.Flags, 0x80}, {p.Shadow.Strength, 8}};
    for (const auto& w : words) EXPECT_EQ(w.Got, w.Want);
    EXPECT_EQ(p.ShadowColor, 0x80FF0000u);

    // Without a shadow the shadow words keep what they held.
    RasterParams kept;
    kept.Shadow.Strength = 99;
    kept.ShadowColor = 7;
    f.ShadowFlags |= TextFilter::NoShadow;
    LoadRasterParams(&kept, f);
    EXPECT_EQ(kept.Shadow.Strength, 99);
    EXPECT_EQ(kept.ShadowColor, 7u);

    BlurFilterParams bp;
    bp.BlurX = 60;
    bp.BlurY = 80;
    bp.Strength = 2;
    bp.Color = 0xC0102030;
    bp.Mode = 0x50;
    auto* blur = new BlurFilter(bp);
    auto* shadow = new ShadowFilter(bp, 0, 4);
    TextFilter g;
    ApplyFilterDesc(&g, *blur);
    EXPECT_EQ(g.BlurX, 60);
    EXPECT_EQ(g.Strength, 2);
    EXPECT_EQ(g.ShadowColor, 0u);
    ApplyFilterDesc(&g, *shadow);
    EXPECT_EQ(g.ShadowFlags, TextFilter::ShadowMode10 | TextFilter::ShadowMode40 | TextFilter::ShadowPasses);
    EXPECT_EQ(g.ShadowColor, 0xC0102030u);
    EXPECT_EQ(g.ShadowAlpha, 0xC0);
    EXPECT_EQ(g.ShadowDistance, 80);
    EXPECT_EQ(g.ShadowOffsetX, 80);
    // A second shadow over a visible one is ignored.
    TextFilter before = g;
    auto* other = new ShadowFilter(BlurFilterParams{}, 1, 9);
    ApplyFilterDesc(&g, *other);
    EXPECT_TRUE(ShadowEquals(g, before));
    ResetTextFilter(&before);
    EXPECT_FALSE(ShadowEquals(g, before));
    blur->Release();
    shadow->Release();
    other->Release();
}

TEST_F(TextLayouts, ViewBuildsItsVisibleTextFrameAndBounds)
{
    DocView* v = MakeView("ab\ncd", 5000, 5000);
    v->BorderColor = 0xFF000000;
    v->TextFlags |= DocView::AdvancedRaster;
    v->LayoutFlags = 0x02;
    v->RasterNibble = 3;
    v->ReflowIfDue();
    TextLayoutWriter w;
    v->BuildTextLayout(&w);
    const auto r = RecordsOf(w);
    const std::string kinds = Kinds(r);
    EXPECT_EQ(kinds.back(), 'F');
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'P'), 2);
    EXPECT_EQ(w.Bounds, v->GetFrame());
    EXPECT_EQ(w.Params.Glyph.Flags, 0x80 | 0x1 | 0x2 | 0x10 | 0x3000);
    EXPECT_EQ(w.Params.Shadow.Flags, 0x80 | 0x1 | 0x2);
    EXPECT_EQ(w.GetFonts().Size(), 1u);
}
