#include "tests/ui/render/text/DocViewSupport.h"

#include "ui/render/text/FlowPass.h"
#include "ui/render/text/HTMLImageTagDesc.h"

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

using Formatting = DocViewTest;

namespace {

const LineRecord* LineOf(DocView* v, uint32_t i)
{
    v->LineTotal();
    return v->Lines.LineByIndex(i);
}

} // namespace

TEST_F(Formatting, LinesBreakWhereTheRulesAllow)
{
    struct Case {
        const char* Name;
        const char16_t* Text;
        float Width;
        std::vector<std::string> Lines;
    } cases[] = {
        {"words wrap at spaces", u"aaa bbb ccc", 1500, {"aaa bbb ", "ccc"}},
        {"long word breaks before the overflow", u"abcdefghij", 1000, {"abcde", "fghij"}},
        {"never before the first character", u"abc", 100, {"a", "b", "c"}},
        {"after a hyphen", u"aaa-bbb", 1000, {"aaa-", "bbb"}},
        {"white space never wraps", u"ab      ", 400, {"ab      "}},
        {"ideographs break anywhere", u"\u4E00\u4E01\u4E02\u4E03", 600, {"???", "?"}},
        {"not before a closing mark", u"\u4E00\u4E01\u4E02\u3002\u4E03", 600, {"??", "???"}},
        {"not after an opening bracket", u"\u4E00\u4E01\u300C\u4E02", 600, {"??", "??"}},
        {"Hangul breaks at spaces", u"\uAC00\uAC01 \uAC02\uAC03", 800, {"?? ", "??"}},
        {"paragraphs end lines", u"ab\ncd", 5000, {"ab|", "cd"}},
        {"an empty text has its end line", u"", 5000, {""}},
    };
    for (const auto& c : cases) {
        DocView* v = MakeView(nullptr, c.Width);
        v->SetPlainText(c.Text, -1);
        EXPECT_EQ(LineTexts(v), c.Lines) << c.Name;
    }
}

TEST_F(Formatting, LineGeometry)
{
    DocView* v = MakeView("ab", 5000);
    const LineRecord* l = LineOf(v, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->IsCompact());
    EXPECT_EQ(l->GetHeight(), 400u);
    EXPECT_EQ(l->GetBaseline(), 312u);
    EXPECT_EQ(l->GetWidth(), 400u); // two characters; the end glyph adds no width
    ASSERT_EQ(l->GetGlyphCount(), 3u);
    const LineGlyph* g = l->Glyphs();
    EXPECT_EQ(g[0].Index, 'a' - 32);
    EXPECT_EQ(g[0].SizeBits(), 20u);
    EXPECT_TRUE(g[0].HasSlot(FontSlot));
    EXPECT_TRUE(g[0].HasSlot(ColorSlot));
    EXPECT_FALSE(g[1].Has(HasSlots));
    EXPECT_TRUE(g[2].Has(NewlineGlyph));
    EXPECT_TRUE(g[2].Has(NotDrawn));
    EXPECT_EQ(g[2].CharCount(), 0u);

    // An empty paragraph still has a line as high as its font.
    DocView* empty = MakeView("", 5000);
    EXPECT_EQ(LineOf(empty, 0)->GetHeight(), 400u);
    EXPECT_EQ(LineOf(empty, 0)->GetTextLength(), 0u);
}

TEST_F(Formatting, TabsBulletsPasswordAndSizes)
{
    // 12-pixel text: 120 twips a character; past the stops tabs go to multiples of 640 twips.
    DocView* v = MakeView("a\tb", 5000, 20000, DocView::WordWrap | DocView::Multiline, 240);
    RectF box;
    ASSERT_TRUE(v->CharBox(&box, 2));
    EXPECT_EQ(box.x1, 40 + 640);

    ParagraphFormat stops;
    const uint32_t block[] = {1, 50};
    stops.SetTabStops(block);
    v->ApplyParagraphFormat(stops, 0, 0);
    ASSERT_TRUE(v->CharBox(&box, 2));
    EXPECT_EQ(box.x1, 40 + 1000);

    ParagraphFormat bullet;
    bullet.SetBullet(true);
    v->ApplyParagraphFormat(bullet, 0, 0);
    const LineRecord* l = LineOf(v, 0);
    EXPECT_EQ(l->GetOffsetX(), 400);
    EXPECT_EQ(l->Glyphs()[0].CharCount(), 0u);
    EXPECT_EQ(l->Glyphs()[0].SizeBits(), 8u); // two thirds of 12 pixels
    EXPECT_EQ(l->GetTextLength(), 3u);

    // A bullet paragraph whose first character has no format keeps the inset but no bullet.
    Paragraph* p = v->GetDocument()->GetParagraph(0);
    p->Runs.Clear();
    p->Touch();
    v->NotifyTextChanged(0x100);
    l = LineOf(v, 0);
    EXPECT_EQ(l->GetOffsetX(), 400);
    EXPECT_NE(l->Glyphs()[0].CharCount(), 0u);

    DocView* secret = MakeView("ab\ncd", 5000, 20000, DocView::Multiline | DocView::Password);
    const LineRecord* s0 = LineOf(secret, 0);
    EXPECT_EQ(s0->Glyphs()[0].Index, '*' - 32);
    EXPECT_EQ(s0->Glyphs()[1].Index, '*' - 32);
    EXPECT_TRUE(s0->Glyphs()[2].Has(NewlineGlyph));

    // Sizes that are not whole pixels are kept in sixteenths.
    DocView* fine = MakeView("a", 5000, 20000, DocView::Multiline, 250);
    const LineGlyph& g = LineOf(fine, 0)->Glyphs()[0];
    EXPECT_TRUE(g.Has(SixteenthSize));
    EXPECT_EQ(g.SizeBits(), 200u);
}

TEST_F(Formatting, JustifyAndAlign)
{
    DocView* v = MakeView("aa bb cc dd", 1700);
    ParagraphFormat justify;
    justify.SetAlignment(AlignJustify);
    v->ApplyParagraphFormat(justify, 0, 0);
    ASSERT_EQ(LineTexts(v), (std::vector<std::string>{"aa bb cc ", "dd"}));
    // Solid width 1600 of 1700 - 30: 70 twips over two inner spaces, the same share to the trailing one.
    const LineRecord* l = LineOf(v, 0);
    EXPECT_EQ(l->Glyphs()[2].Advance, 200 + 35);
    EXPECT_EQ(l->Glyphs()[8].Advance, 200 + 35);
    EXPECT_EQ(LineOf(v, 1)->Glyphs()[0].Advance, 200); // the last line is not stretched

    DocView* right = MakeView("ab", 1000);
    ParagraphFormat r;
    r.SetAlignment(AlignRight);
    r.SetRightMargin(5);
    right->ApplyParagraphFormat(r, 0, 0);
    EXPECT_EQ(LineOf(right, 0)->GetAlignment(), 1u);
    EXPECT_EQ(LineOf(right, 0)->GetWidth(), 500u); // the right margin is added with AlignmentSet
    EXPECT_EQ(LineOf(right, 0)->GetOffsetX(), 500);

    DocView* centre = MakeView("ab", 1000);
    ParagraphFormat c;
    c.SetAlignment(AlignCenter);
    centre->ApplyParagraphFormat(c, 0, 0);
    EXPECT_EQ(LineOf(centre, 0)->GetOffsetX(), 300);
}

TEST_F(Formatting, MissingFontAndGlyphReportedOnce)
{
    DocView* v = MakeView(nullptr, 5000);
    TextFormat f;
    f.SetFontName("Nope");
    v->GetDocument()->SetDefaultTextFormat(v->GetDocument()->GetDefaultTextFormat()->MergedWith(f));
    v->SetPlainText("ab\ncd");
    EXPECT_EQ(v->LineTotal(), 2u);
    ASSERT_EQ(Sink->Errors, 1);
    EXPECT_NE(Sink->Messages[0].find("Missing font \"Nope\""), std::string::npos);
    EXPECT_NE(Sink->Messages[0].find("looked for nope"), std::string::npos);
    v->SetPlainText("x\ny\n\u4E00");
    v->LineTotal();
    EXPECT_EQ(Sink->Errors, 1);

    // Applying a format over a range lets the next problem be reported.
    TextFormat fixed;
    fixed.SetFontName("Fixed");
    v->ApplyTextFormat(fixed, 0, 100);
    v->LineTotal();
    ASSERT_EQ(Sink->Errors, 2);
    EXPECT_NE(Sink->Messages[1].find("glyph"), std::string::npos);
    EXPECT_NE(Sink->Messages[1].find("0x4e00"), std::string::npos) << Sink->Messages[1];
}

TEST_F(Formatting, ListenerChoosesBreaks)
{
    struct Breaker : DocView::DocumentListener {
        bool ChooseLineBreak(DocView*, LineBreakQuery& q) override
        {
            ++Queries;
            LastWidth = q.AvailableWidth;
            q.ProposedBreak = 2;
            return true;
        }
        int Queries = 0;
        float LastWidth = 0;
    };
    DocView* v = MakeView("abcdefgh", 1000);
    auto* b = new Breaker();
    b->ListenerFlags = DocView::DocumentListener::WantsLineBreaks;
    v->SetListener(b);
    b->Release();
    v->NotifyTextChanged(0x100);
    EXPECT_EQ(LineTexts(v), (std::vector<std::string>{"ab", "cd", "efgh"}));
    EXPECT_GE(b->Queries, 1);
    EXPECT_EQ(b->LastWidth, 1000);
}

TEST_F(Formatting, BreakRuleTable)
{
    const struct {
        char16_t Prev, Ch;
        bool Allowed;
    } cases[] = {{0, 'a', false},        {' ', 'a', true},        {'a', 'b', false},       {'-', 'b', true},
                 {0x4E00, 'a', true},    {'a', 0x4E00, true},     {0x4E00, 0x3002, false}, {0x300C, 0x4E00, false},
                 {0xAC00, 0xAC01, false}, {0xFFE0, 0x4E00, false}, {0x4E00, 0xFFE0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(FlowPass::BreakAllowed(c.Prev, c.Ch), c.Allowed) << std::hex << unsigned(c.Prev) << " " << unsigned(c.Ch);
}
