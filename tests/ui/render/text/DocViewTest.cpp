#include "tests/ui/render/text/DocViewSupport.h"

#include "ui/render/text/HTMLImageTagDesc.h"
#include "ui/render/text/HTMLImageTagInfo.h"
#include "ui/render/text/MarkSet.h"
#include "ui/render/text/SubstitutionTable.h"

#include <functional>
#include <new>

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

using DocViews = DocViewTest;

namespace {

struct Notices : DocView::DocumentListener {
    void HScrollMoved(DocView*, uint32_t x) override { HMoves.push_back(x); }
    void FirstLineMoved(DocView*, uint32_t line) override { LineMoves.push_back(line); }
    void ScrollLimitsChanged(DocView*) override { ++Limits; }
    void ViewReflowed(DocView*) override { ++Reflows; }
    std::vector<uint32_t> HMoves, LineMoves;
    int Limits = 0, Reflows = 0;
};

struct ReadWriteKit : EditorKitBase {
    bool IsReadOnly() const override { return false; }
};

std::vector<const LineRecord*> LinePointers(DocView* v)
{
    std::vector<const LineRecord*> out;
    for (uint32_t i = 0; i < v->LineTotal(); ++i) out.push_back(v->Lines.LineByIndex(i));
    return out;
}

} // namespace

TEST_F(DocViews, UnchangedParagraphsKeepTheirLines)
{
    DocView* v = MakeView("one\ntwo\nthree", 5000);
    const auto before = LinePointers(v);
    ASSERT_EQ(before.size(), 3u);
    const uint16_t counter = v->FormatCounter;

    // An edit in the second paragraph formats only it.
    v->ApplyEdit(PutChar, EditArgs{5, 0, u'X'});
    const auto afterEdit = LinePointers(v);
    EXPECT_EQ(afterEdit[0], before[0]);
    EXPECT_NE(afterEdit[1], before[1]);
    EXPECT_EQ(afterEdit[2], before[2]);
    EXPECT_EQ(v->FormatCounter, counter + 1);
    EXPECT_EQ(v->LineStartPosition(2), 9);

    // A new paragraph in front (the first one splits): the later lines move down and keep their records.
    v->ApplyEdit(PutPlainText, EditArgs{0, 0, 0, u"new\n", 4});
    const auto afterInsert = LinePointers(v);
    ASSERT_EQ(afterInsert.size(), 4u);
    EXPECT_EQ(afterInsert[2], afterEdit[1]);
    EXPECT_EQ(afterInsert[3], afterEdit[2]);
    EXPECT_EQ(afterInsert[3]->GetOffsetY(), 1200);
    EXPECT_EQ(afterInsert[3]->GetTextPos(), 13);

    // Removing a paragraph drops its lines.
    v->ApplyEdit(EraseRange, EditArgs{4, 8});
    EXPECT_EQ(LineTexts(v), (std::vector<std::string>{"new|", "tXwo|", "three"}));

    // Everything again: new records for every line.
    v->NotifyTextChanged(0x106);
    const auto all = LinePointers(v);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->GetTextLength(), LinePointers(v)[i]->GetTextLength());
    EXPECT_EQ(v->ContentHeightNow(), 1200);
}

TEST_F(DocViews, ContentHeightCountsEmptyParagraphsOnlyWhenEditable)
{
    DocView* v = MakeView("ab\n", 5000);
    EXPECT_EQ(v->ContentHeightNow(), 400);
    auto* kit = new ReadWriteKit();
    v->SetEditorKit(kit);
    kit->Release();
    v->NotifyTextChanged(0x100);
    EXPECT_EQ(v->ContentHeightNow(), 800);
}

TEST_F(DocViews, AutoSizeAndAutoFit)
{
    DocView* v = MakeView("abcd", 5000, 1000, DocView::Multiline);
    v->SizingFlags = DocView::AutoSizeRight;
    v->EnableAutoWidth();
    const RectF f = v->FrameNow();
    EXPECT_EQ(f.x2, 5080);
    EXPECT_EQ(f.x1, 5080 - (800 + 80));

    DocView* h = MakeView("a\nb\nc", 5000, 100);
    h->EnableAutoHeight();
    EXPECT_EQ(h->FrameNow().y2, 1200 + 80);

    // Shrink halves 1600 twips of text into 800; the lines are scaled, not formatted again.
    DocView* s = MakeView("abcdefgh", 800, 5000, 0);
    s->SizingFlags = uint8_t(DocView::AutoFitShrink << 4);
    s->NotifyTextChanged(2);
    EXPECT_EQ(s->ContentWidthNow(), 800);
    EXPECT_EQ(s->Lines.LineByIndex(0)->Glyphs()[0].SizeBits(), 10u);
    EXPECT_FALSE(s->Lines.LineByIndex(0)->IsCompact());
    // Single line without a vertical alignment: centred.
    EXPECT_EQ(s->Lines.ViewRect.y1, 40 + (5000 - 200) / 2.0f);

    // A scale never goes below 120 twips over the smallest line.
    DocView* tiny = MakeView("abcdefgh", 80, 5000, DocView::Multiline);
    tiny->SizingFlags = uint8_t(DocView::AutoFitShrink << 4);
    tiny->NotifyTextChanged(2);
    tiny->LineTotal();
    EXPECT_EQ(tiny->Lines.LineByIndex(0)->GetHeight(), 120u);

    // Fit with almost no content scales nothing.
    DocView* fit = MakeView("", 800, 800, DocView::Multiline);
    fit->SizingFlags = uint8_t(DocView::AutoFitFit << 4);
    fit->NotifyTextChanged(2);
    fit->LineTotal();
    EXPECT_EQ(fit->Lines.LineByIndex(0)->GetHeight(), 400u);
}

TEST_F(DocViews, VerticalAlignmentAndScrollLimits)
{
    struct Case {
        DocView::VerticalAlign Align;
        float Top;
    } cases[] = {{DocView::VAlignTop, 40}, {DocView::VAlignBottom, 40 + 2000 - 800}, {DocView::VAlignCenter, 40 + 600}};
    for (const auto& c : cases) {
        DocView* v = MakeView("a\nb", 5000, 2000);
        v->SizingFlags = uint8_t(c.Align << 2);
        v->NotifyTextChanged(2);
        v->LineTotal();
        EXPECT_EQ(v->Lines.ViewRect.y1, c.Top) << int(c.Align);
    }

    DocView* v = MakeView("1\n2\n3\n4\n5\n6", 5000, 1000);
    auto* n = new Notices();
    n->ListenerFlags = DocView::DocumentListener::WantsLimitNotices | DocView::DocumentListener::WantsReflowNotices;
    v->SetListener(n);
    n->Release();
    EXPECT_EQ(v->FirstLineLimit(), 4u); // 2.5 lines fit: the last two and a half, from line 4
    EXPECT_TRUE(v->ScrollToLine(9));
    EXPECT_EQ(v->CurrentFirstLine(), 4u);
    EXPECT_FALSE(v->ScrollToLine(4));
    EXPECT_EQ(n->LineMoves, (std::vector<uint32_t>{4}));
    EXPECT_EQ(v->LastVisibleLine(), 5u);

    // Shorter text pulls the first line back and tells the listener.
    v->SetPlainText("1\n2\n3");
    v->LineTotal();
    EXPECT_EQ(v->CurrentFirstLine(), 1u);
    EXPECT_EQ(n->LineMoves.back(), 1u);
    EXPECT_GE(n->Reflows, 2);

    // More lines move the limit without moving the first line: a limits notice.
    const int limitsBefore = n->Limits;
    v->AppendPlainText("\n4\n5\n6\n7");
    EXPECT_EQ(v->FirstLineLimit(), 5u);
    EXPECT_EQ(n->Limits, limitsBefore + 1);
    EXPECT_EQ(v->CurrentFirstLine(), 1u);

    // A read-only view ignores the empty last line of a text ending in a break.
    DocView* ro = MakeView("1\n2\n3\n", 5000, 800);
    EXPECT_EQ(ro->FirstLineLimit(), 1u);

    // Horizontal scrolling stops at its limit and notifies once.
    DocView* h = MakeView("abcdefghij", 1000, 1000, DocView::Multiline);
    auto* hn = new Notices();
    h->SetListener(hn);
    hn->Release();
    EXPECT_EQ(h->HScrollLimitNow(), 1000u);
    EXPECT_TRUE(h->ScrollToX(5000));
    EXPECT_FALSE(h->ScrollToX(5000));
    EXPECT_EQ(hn->HMoves, (std::vector<uint32_t>{1000}));
    EXPECT_TRUE(h->BringLineToBottom(0) == false);
}

TEST_F(DocViews, ListenerThatAlwaysAsksForMoreEnds)
{
    struct Pushy : DocView::DocumentListener {
        void FirstLineMoved(DocView* v, uint32_t) override
        {
            ++Calls;
            v->Lines.FirstVisibleLine = 50;
            v->NotifyTextChanged(2);
        }
        int Calls = 0;
    };
    // Bottom alignment also asks for the last visible line inside the pass.
    for (uint8_t align : {uint8_t(DocView::VAlignNone), uint8_t(DocView::VAlignBottom)}) {
        DocView* v = MakeView("a\nb", 5000, 400);
        v->SizingFlags = uint8_t(align << 2);
        auto* p = new Pushy();
        v->SetListener(p);
        v->Lines.FirstVisibleLine = 50;
        v->NotifyTextChanged(2);
        v->LineTotal();
        EXPECT_EQ(p->Calls, 4) << int(align);
        p->Release();
    }
}

TEST_F(DocViews, EditsKeepTheLengthLimit)
{
    struct Case {
        const char* Name;
        const char* Initial;
        uint32_t Limit;
        uint8_t Flags;
        EditKind Kind;
        EditArgs Args;
        uint64_t Result;
        const char* Text;
    } cases[] = {
        {"paste cut to the room left", "abcdefgh", 10, DocView::Multiline, PutPlainText, {8, 0, 0, u"12345", 5}, 2,
         "abcdefgh12"},
        {"typing at the limit", "abcdefghij", 10, DocView::Multiline, PutChar, {3, 0, u'x'}, 0, "abcdefghij"},
        {"typing under the limit", "abc", 10, DocView::Multiline, PutChar, {1, 0, u'x'}, 1, "axbc"},
        {"single line drops breaks", "abcd", 0, 0, SwapForPlainText, {1, 3, 0, u"\n", 1}, 0, "ad"},
        {"swap within the limit", "abcdefghij", 10, DocView::Multiline, SwapForPlainText, {2, 4, 0, u"xyz", 3}, 2,
         "abxyefghij"},
        {"swap for a character at the limit", "abcdefghij", 10, DocView::Multiline, SwapForChar, {2, 4, u'x'}, 1,
         "abxefghij"},
        {"erase a character", "abc", 0, 0, EraseChar, {1}, 1, "ac"},
        {"erase a reversed range", "abcdef", 0, 0, EraseRange, {4, 1}, 3, "aef"},
        {"backspace", "abc", 0, 0, EraseBackward, {2}, 1, "ac"},
        {"backspace at the start", "abc", 0, 0, EraseBackward, {0}, 0, "abc"},
        {"unknown edit", "abc", 0, 0, EditKind(42), {0}, 0, "abc"},
    };
    for (const auto& c : cases) {
        DocView* v = MakeView(c.Initial, 5000, 5000, c.Flags);
        v->LengthLimit = c.Limit;
        EXPECT_EQ(v->ApplyEdit(c.Kind, c.Args), c.Result) << c.Name;
        EXPECT_EQ(Utf8(v->PlainText()), c.Text) << c.Name;
    }

    // Backspace at a paragraph start takes the bullet, then the indent, before any character.
    DocView* v = MakeView("ab\ncd", 5000);
    ParagraphFormat f;
    f.SetBullet(true);
    f.SetIndent(5);
    v->ApplyParagraphFormat(f, 3, 3);
    EXPECT_EQ(v->ApplyEdit(EraseBackward, EditArgs{3}), 0u);
    EXPECT_FALSE(v->GetDocument()->GetParagraph(1)->Format->IsBullet());
    EXPECT_EQ(v->ApplyEdit(EraseBackward, EditArgs{3}), 0u);
    EXPECT_EQ(v->GetDocument()->GetParagraph(1)->Format->Indent, 0);
    EXPECT_EQ(v->ApplyEdit(EraseBackward, EditArgs{3}), 1u);
    EXPECT_EQ(Utf8(v->PlainText()), "abcd");

    // Pasting styled text is cut the same way.
    DocView* s = MakeView("abcdefgh", 5000);
    s->LengthLimit = 10;
    auto* src = new StyledText(Alloc);
    src->SetText("12345");
    EditArgs paste;
    paste.A = 0;
    paste.Source = src;
    EXPECT_EQ(s->ApplyEdit(PutStyledText, paste), 2u);
    EXPECT_EQ(Utf8(s->PlainText()), "12abcdefgh");
    src->Release();
}

TEST_F(DocViews, PointCaretAndLinkQueries)
{
    DocView* v = MakeView("abcd efgh", 1000);
    TextFormat link;
    link.SetUrl("http://x");
    v->ApplyTextFormat(link, 1, 3);
    v->ApplyTextFormat(link, 5, 7);
    ASSERT_EQ(LineTexts(v), (std::vector<std::string>{"abcd ", "efgh"}));

    // Points are frame coordinates; the text starts 40 twips in.
    const struct {
        float X, Y;
        int64_t Position, Caret;
    } points[] = {{40 + 10, 40 + 10, 0, 0},     {40 + 350, 40 + 10, 1, 2}, {40 + 250, 40 + 410, 6, 6},
                  {40 + 5000, 40 + 10, -1, 5}, {40 + 10, 40 + 5000, -1, 5}, {40 + 10, -500, -1, 0}};
    for (const auto& p : points) {
        EXPECT_EQ(v->PositionAtPoint(p.X, p.Y), p.Position) << p.X << "," << p.Y;
        EXPECT_EQ(v->CaretAtPoint(p.X, p.Y), p.Caret) << p.X << "," << p.Y;
    }

    uint64_t start = 0, length = 0;
    EXPECT_TRUE(v->LinkAtPoint(40 + 250, 40 + 10, &start, &length));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(length, 2u);
    EXPECT_FALSE(v->LinkAtPoint(40 + 50, 40 + 10));
    EXPECT_TRUE(v->LinkAtPoint(40 + 250, 40 + 410, &start, &length));
    EXPECT_EQ(start, 5u);

    // Horizontal scroll moves carets and links but not positions.
    DocView* h = MakeView("abcdefghij", 600, 1000, DocView::Multiline);
    h->ApplyTextFormat(link, 5, 6);
    ASSERT_TRUE(h->ScrollToX(400));
    EXPECT_EQ(h->PositionAtPoint(40 + 650, 40 + 10), 3);
    EXPECT_EQ(h->CaretInLine(0, 650), 5);
    EXPECT_TRUE(h->LinkAtPoint(40 + 650, 40 + 10));

    RectF box;
    ASSERT_TRUE(v->CharBox(&box, 1));
    EXPECT_EQ(box.x1, 240);
    EXPECT_EQ(box.x2, 440);
    EXPECT_FALSE(v->CharBox(&box, 9));
    EXPECT_FALSE(v->CharBox(nullptr, 1));
    ASSERT_TRUE(v->CharInkBox(&box, 1));
    EXPECT_EQ(box.x1, 240);
    EXPECT_EQ(box.y2 - box.y1, 400);

    LineMeasures m;
    ASSERT_TRUE(v->LineMeasuresOf(0, &m));
    EXPECT_EQ(m.Ascent, 312);
    EXPECT_EQ(m.Descent, 88);
    EXPECT_FALSE(v->LineMeasuresOf(9, &m));
    bool ends = true;
    EXPECT_EQ(v->LineCharCount(0, &ends), 5);
    EXPECT_FALSE(ends);
    EXPECT_EQ(v->LineCharCount(7, &ends), -1);
    EXPECT_EQ(v->LineAtY(0, 450), 1u);
    EXPECT_EQ(v->LineOfPosition(5), 1u);
    EXPECT_EQ(v->ParagraphStartOf(6), 0);
    EXPECT_EQ(v->ParagraphLengthAt(6), 9);
    EXPECT_EQ(v->ParagraphStartOf(60), -1);
}

TEST_F(DocViews, SelectionAndSubstitutions)
{
    DocView* v = MakeView("a:)b", 5000);
    v->SetSelection(3, 1, true);
    MarkRange* mark = v->SelectionMark();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->Start, 1u);
    EXPECT_EQ(mark->Length, 2u);
    EXPECT_EQ(v->Highlights()->ViewFloats[0], -1.0f);
    v->SetSelectionBackground(0xFF00FF00);
    EXPECT_EQ(mark->Style.BackgroundColor, 0xFF00FF00u);

    // A substitution turns ":)" into one image glyph covering two characters.
    auto* table = new (GlobalHeap->Alloc(sizeof(SubstitutionTable))) SubstitutionTable();
    auto* smile = new HTMLImageTagDesc();
    smile->ScreenWidth = 300;
    Substitution e;
    ASSERT_TRUE(SubstitutionTable::MakeEntry(&e, u":)", 2, smile));
    table->AddSubstitution(e);
    Substitution longer;
    SubstitutionTable::MakeEntry(&longer, u":)x", 3, smile);
    table->AddSubstitution(longer); // has ":)" as a prefix: refused
    Substitution shorter;
    SubstitutionTable::MakeEntry(&shorter, u":", 1, smile);
    table->AddSubstitution(shorter); // a prefix of ":)": sorts before it
    ASSERT_EQ(table->GetCount(), 2u);
    EXPECT_EQ(table->GetEntry(0).Length, 1u);
    table->RemoveSubstitutionsFor(smile);
    EXPECT_EQ(table->GetCount(), 0u);
    table->AddSubstitution(e);
    smile->Release();
    v->SetSubstitutions(table);
    v->NotifyTextChanged(0x100);
    const LineRecord* l = v->Lines.LineByIndex((v->LineTotal(), 0));
    ASSERT_EQ(l->GetGlyphCount(), 4u);
    EXPECT_EQ(l->Glyphs()[1].CharCount(), 2u);
    EXPECT_TRUE(l->Glyphs()[1].HasSlot(ImageSlot));
    EXPECT_EQ(l->Glyphs()[1].Advance, 340);
}

TEST_F(DocViews, TextAndHtmlContent)
{
    DocView* v = MakeView(nullptr, 5000, 5000, 0);
    v->SetHtml("<P ALIGN=\"CENTER\">one<BR>two</P>", -1, 0, nullptr);
    EXPECT_EQ(Utf8(v->PlainText()), "onetwo");
    v->TextFlags |= DocView::Multiline;
    v->SetHtml("<P ALIGN=\"CENTER\">one<BR>two</P>", -1, 0, nullptr);
    EXPECT_EQ(Utf8(v->PlainText()), "one\ntwo\n");
    EXPECT_TRUE(v->HasAlignedParagraphs());
    v->AppendHtml("<B>x</B>", -1, 0, nullptr);
    EXPECT_EQ(Utf8(v->PlainText()), "one\ntwo\nx");
    // Appended text takes the look the end of the text holds, not the defaults the parse left.
    v->AppendPlainText("yz");
    EXPECT_EQ(Utf8(v->PlainText()), "one\ntwo\nxyz");
    EXPECT_TRUE(v->GetDocument()->GetParagraph(2)->GetTextFormatAt(0)->IsBold());
    EXPECT_TRUE(v->GetDocument()->GetParagraph(2)->GetTextFormatAt(1)->IsBold());
    EXPECT_FALSE(v->GetDocument()->GetDefaultTextFormat()->IsBold());
    EXPECT_EQ(v->ReplaceRange(u"Q", 0, 3, 1), 1u);
    EXPECT_EQ(Utf8(v->PlainText()), "Q\ntwo\nxyz");
    v->SetHtml(u"<I>w</I>", -1, 0, nullptr);
    EXPECT_NE(Utf8(v->HtmlText()).find("<I>w</I>"), std::string::npos);
    v->Detach();
    EXPECT_EQ(v->LineTotal(), 0u);
    EXPECT_EQ(Utf8(v->PlainText()), "");
}

TEST_F(DocViews, FrameChangesKeepOrDropTheLines)
{
    struct Case {
        const char* Name;
        uint8_t Flags;
        RectF Frame;
        bool Kept;
    } cases[] = {
        {"wider without wrap", DocView::Multiline, {0, 0, 3080, 1080}, true},
        {"same width, taller", DocView::WordWrap | DocView::Multiline, {0, 0, 2080, 3080}, true},
        {"narrower with wrap", DocView::WordWrap | DocView::Multiline, {0, 0, 1080, 1080}, false},
        {"wider with wrap", DocView::WordWrap | DocView::Multiline, {0, 0, 3080, 1080}, false},
    };
    for (const auto& c : cases) {
        DocView* v = MakeView("abc def", 2000, 1000, c.Flags);
        const auto before = LinePointers(v);
        const uint16_t counter = v->FormatCounter;
        v->SetFrame(c.Frame, 1);
        EXPECT_EQ((v->StateFlags & DocView::ReflowAll) == 0, c.Kept) << c.Name;
        if (c.Kept) {
            EXPECT_EQ(v->FormatCounter, counter + 1) << c.Name;
            EXPECT_EQ(LinePointers(v), before) << c.Name;
        }
        EXPECT_EQ(v->Lines.ViewRect.x2, c.Frame.x2 - 40) << c.Name;
    }
    // Another mode only moves the frame.
    DocView* v = MakeView("abc", 2000, 1000);
    v->LineTotal();
    v->SetFrame({10, 10, 500, 500}, 0);
    EXPECT_EQ(v->StateFlags & DocView::ReflowAll, 0);
    EXPECT_EQ(v->GetFrame().x1, 10);
}

TEST_F(DocViews, HugeSizesSaturate)
{
    // Far tab stops and wide images clamp positions instead of overflowing them.
    for (uint8_t flags : {uint8_t(DocView::Multiline), uint8_t(DocView::Multiline | DocView::WordWrap)}) {
        DocView* v = MakeView(nullptr, 2000, 2000, flags);
        HTMLImageTagInfoArray images;
        v->SetHtml("<TEXTFORMAT TABSTOPS=\"99999999999\"><P ALIGN=\"CENTER\">a<TAB>b<IMG SRC=\"x\" "
                   "WIDTH=\"99999999999\" HEIGHT=\"99999999999\">c<IMG SRC=\"y\" WIDTH=\"99999999999\">d</P>"
                   "</TEXTFORMAT>",
                   -1, 0, &images);
        ASSERT_EQ(images.GetSize(), 2u);
        EXPECT_EQ(images[0].Width, uint32_t(INT32_MAX));
        EXPECT_GE(v->LineTotal(), 1u);
        EXPECT_GT(v->ContentWidthNow(), 0);
        RectF box;
        EXPECT_TRUE(v->CharBox(&box, 0));
        v->Lines.ScaleLines(1000.0f);
    }
}
