#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/text/LineBreakRules.h"
#include "ui/render/text/LineGlyphCursor.h"
#include "ui/render/text/LineStore.h"

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

using LineStores = TextTest;

namespace {

LineRecord* AddLine(LineStore& store, bool full, int64_t pos, uint32_t length, int32_t y, uint32_t height,
                    int32_t x = 0, uint32_t width = 1000)
{
    LineRecord* l = store.InsertLine(store.GetLineCount(), 2, 0, full);
    l->SetTextPos(pos);
    l->SetTextLength(length);
    l->SetOffsetX(x);
    l->SetOffsetY(y);
    l->SetWidth(width);
    l->SetHeight(height);
    return l;
}

} // namespace

TEST_F(LineStores, FullAndCompactRecordsHoldTheirFields)
{
    for (bool full : {true, false}) {
        LineStore store;
        LineRecord* l = store.InsertLine(0, 3, 2, full);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->ByteSize(), LineRecord::RecordSize(3, 2, full));
        EXPECT_EQ(l->IsCompact(), !full);
        EXPECT_EQ(l->GetGlyphCount(), 3u);
        l->SetParagraphId(77);
        l->SetTextPos(1234);
        l->SetTextLength(200);
        l->SetOffsetX(-5);
        l->SetOffsetY(4000);
        l->SetWidth(60000);
        l->SetHeight(300);
        l->SetParagraphModCount(9);
        l->SetBaseline(240);
        l->SetLeading(-7);
        l->SetAlignment(2);
        const struct {
            int64_t Got, Want;
        } fields[] = {{l->GetParagraphId(), 77}, {l->GetTextPos(), 1234}, {l->GetTextLength(), 200},
                      {l->GetOffsetX(), -5},     {l->GetOffsetY(), 4000}, {l->GetWidth(), 60000},
                      {l->GetHeight(), 300},     {l->GetParagraphModCount(), 9}, {l->GetBaseline(), 240},
                      {l->GetLeading(), -7},     {l->GetPositiveLeading(), 0},    {l->GetAlignment(), 2},
                      {l->GetGlyphCount(), 3}};
        for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
            EXPECT_EQ(fields[i].Got, fields[i].Want) << (full ? "full " : "compact ") << i;
        EXPECT_GE(l->SlotCapacity(), 2u);
        l->SetTextPos(-1);
        EXPECT_EQ(l->GetTextPos(), -1);
        EXPECT_EQ(l->GetTextLength(), 200u);
    }
}

TEST_F(LineStores, Searches)
{
    LineStore store;
    AddLine(store, false, 0, 5, 0, 100);
    AddLine(store, false, 5, 5, 100, 100, 0, 500);
    AddLine(store, true, 10, 3, 100, 100, 600, 400); // beside the previous line
    AddLine(store, false, 13, 4, 200, 100);
    const struct {
        float Y;
        int Line;
    } ats[] = {{0, 0}, {99.5f, 0}, {100, 1}, {250, 3}, {300, -1}, {-1, -1}};
    for (const auto& c : ats) {
        const LinePosition p = store.LineAt(c.Y);
        EXPECT_EQ(p.IsValid() ? int(p.Index) : -1, c.Line) << c.Y;
    }
    EXPECT_EQ(store.LineAtPoint(700, 150).Index, 2u);
    EXPECT_EQ(store.LineAtPoint(100, 150).Index, 1u);
    EXPECT_FALSE(store.LineAtPoint(550, 150).IsValid());
    const struct {
        uint64_t Pos;
        int Line;
    } texts[] = {{0, 0}, {4, 0}, {5, 1}, {12, 2}, {13, 3}, {17, 3}, {18, -1}};
    for (const auto& c : texts) {
        const LinePosition p = store.LineOfTextPos(c.Pos);
        EXPECT_EQ(p.IsValid() ? int(p.Index) : -1, c.Line) << c.Pos;
    }
    EXPECT_EQ(store.MinLineHeight(), 100);
    store.Flags = 0;
    store.SetHScroll(10);
    EXPECT_EQ(store.Flags & LineStore::Changed, 0);
    store.SetFirstVisibleLine(3);
    EXPECT_NE(store.Flags & LineStore::Changed, 0);
    EXPECT_EQ(store.VScrollOffset(), 200u);

    store.RemoveLines(1, 2);
    EXPECT_EQ(store.GetLineCount(), 2u);
    EXPECT_GT(store.GetCapacity(), 0u);
    store.RemoveLines(0, 2);
    EXPECT_EQ(store.GetCapacity(), 0u);
    EXPECT_FALSE(store.LineAt(0).IsValid());
}

TEST_F(LineStores, CursorLoadsSlotsAndMarks)
{
    LineStore store;
    LineRecord* l = store.InsertLine(0, 3, 3, false);
    l->SetTextPos(0xFFFFFF);
    EXPECT_EQ(l->GetTextPos(), -1);
    l->SetTextPos(10);
    auto font = Ptr<Font>::Adopt(new FixedFont());
    auto* handle = new FontHandle(nullptr, font.Get());
    LineGlyph* g = l->Glyphs();
    g[0] = {1, 100, uint16_t(1 << 12 | 12), uint16_t(HasSlots | FontSlot | ColorSlot)};
    g[1] = {2, 100, uint16_t(1 << 12 | 12), uint16_t(ColorSlot | Underlined)}; // no HasSlots: no slot read
    g[2] = {3, 100, uint16_t(1 << 12 | 12), uint16_t(HasSlots | ColorSlot)};
    FormatSlot* s = l->Slots();
    s[0].Font = handle; // the line takes the creator's count
    s[1].Raw = 0;
    s[1].Color = 0xFF112233;
    s[2].Raw = 0;
    s[2].Color = 0xFF445566;

    MarkSet marks;
    MarkRange r;
    r.Start = r.AdjStart = 11;
    r.Length = r.AdjLength = 1;
    r.Style.Flags = MarkTextColorSet | MarkBackgroundSet;
    r.Style.TextColor = 0xFFFFFFFF;
    r.Style.BackgroundColor = 0xFF0000FF;
    marks.AddRange(r);

    LineGlyphCursor c(l, &marks);
    EXPECT_EQ(c.GetFontHandle(), handle);
    EXPECT_EQ(c.Color, 0xFF112233u);
    c.NextGlyph();
    EXPECT_EQ(c.Color, 0xFFFFFFFFu);
    EXPECT_EQ(c.MarkBackground, 0xFF0000FFu);
    EXPECT_EQ(c.UnderlineStyle, 1u);
    c.NextGlyph();
    EXPECT_EQ(c.Color, 0xFF445566u);
    EXPECT_EQ(c.MarkBackground, 0u);
    c.NextGlyph();
    EXPECT_TRUE(c.IsAtEnd());
    EXPECT_EQ(store.FirstFontHandle(), handle);
    EXPECT_EQ(handle->GetRefCount(), 2); // the line's and the cursor's
}

TEST_F(LineStores, ScaleLines)
{
    LineStore store;
    LineRecord* l = store.InsertLine(0, 3, 0, true);
    l->SetHeight(301);
    l->SetOffsetY(-41);
    LineGlyph* g = l->Glyphs();
    g[0] = {0, 0, 0, 0};
    g[0].SetPixelSize(13);
    g[0].SetCharCount(1);
    g[1] = {0, 0, 0, 0};
    g[1].SetPixelSize(12);
    g[2] = {0, 0, 0, 0};
    g[2].SetSignedAdvance(-101);
    store.Flags = 0;
    store.ScaleLines(0.5f);
    EXPECT_EQ(l->GetHeight(), 150u);
    EXPECT_EQ(l->GetOffsetY(), -20);
    EXPECT_EQ(g[0].SizeBits(), 104u);
    EXPECT_TRUE(g[0].Has(SixteenthSize));
    EXPECT_EQ(g[0].CharCount(), 1u);
    EXPECT_EQ(g[1].SizeBits(), 6u);
    EXPECT_FALSE(g[1].Has(SixteenthSize));
    EXPECT_EQ(g[2].SignedAdvance(), -50);
    EXPECT_TRUE(store.Flags & LineStore::Changed);
}

TEST_F(LineStores, BreakRulesNeedTheOption)
{
    EXPECT_EQ(LineBreakRules::EntryCount(), 111u);
    const struct {
        uint16_t Ch;
        bool NoStart, NoEnd;
    } cases[] = {{0x3002, true, false}, {0x300C, false, true}, {0xFFE0, true, true}, {'a', false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(LineBreakRules::IsBreakProhibited(0x02, c.Ch, LineBreakRules::NoLineStart), c.NoStart) << c.Ch;
        EXPECT_EQ(LineBreakRules::IsBreakProhibited(0x02, c.Ch, LineBreakRules::NoLineEnd), c.NoEnd) << c.Ch;
        EXPECT_FALSE(LineBreakRules::IsBreakProhibited(0, c.Ch, LineBreakRules::NoLineStart | LineBreakRules::NoLineEnd));
    }
}
