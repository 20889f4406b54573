#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/text/HTMLImageTagDesc.h"

#include <functional>

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

using StyledTexts = TextTest;

namespace {


// Paragraph starts must follow the text lengths, and the last paragraph must hold the terminator.
void ExpectConsistent(const StyledText& t)
{
    uint64_t pos = 0;
    for (size_t i = 0; i < t.GetParagraphCount(); ++i) {
        const Paragraph* p = t.GetParagraph(i);
        EXPECT_EQ(p->StartIndex, pos) << "paragraph " << i;
        EXPECT_NE(p->Format, nullptr);
        pos += p->GetLength();
        for (size_t r = 0; r + 1 < p->Runs.GetSize(); ++r) EXPECT_LE(p->Runs[r].End(), p->Runs[r + 1].Start);
        if (p->Runs.GetSize()) {
            EXPECT_LE(p->Runs[p->Runs.GetSize() - 1].End(), p->Length);
        }
    }
    if (t.GetParagraphCount()) {
        EXPECT_TRUE(t.GetLastParagraph()->HasTerminator());
    }
    EXPECT_EQ(t.GetLength(), pos);
}

} // namespace

TEST_F(StyledTexts, EditsGiveTheseParagraphs)
{
    struct Case {
        const char* Name;
        const char* Initial;
        std::function<uint64_t(StyledText&)> Edit;
        uint64_t Result;
        const char* Paragraphs;
    } cases[] = {
        {"empty set", "", [](StyledText&) { return 0; }, 0, "$"},
        {"cr lf every break", "a\r\nb", [](StyledText&) { return 0; }, 0, "a|/|/b$"},
        {"cr lf as one",
         "",
         [](StyledText& t) { return t.AppendText(u"a\r\nb", -1, StyledText::ModeCrLf, nullptr, nullptr); },
         3, "a|/b$"},
        {"append after text", "ab", [](StyledText& t) { return t.AppendText(u"c\nd"); }, 3, "abc|/d$"},
        {"append ending in a break", "ab", [](StyledText& t) { return t.AppendText(u"\n"); }, 1, "ab|/$"},
        {"insert past the end", "ab", [](StyledText& t) { return t.InsertString(u"X", 99); }, 1, "abX$"},
        {"insert single line mode",
         "ab",
         [](StyledText& t) { return t.InsertString(u"x\ny", 1, -1, StyledText::ModeSingleLine); },
         2, "axyb$"},
        {"insert splits", "abcd", [](StyledText& t) { return t.InsertString(u"p\nq", 2); }, 3, "abp|/qcd$"},
        {"insert cut at a zero", "ab", [](StyledText& t) { return t.InsertString(u"x\0y", 0, 3); }, 1, "xab$"},
        {"insert cr lf as one",
         "ab",
         [](StyledText& t) { return t.InsertString(u"\r\nz", 1, -1, StyledText::ModeCrLf); },
         2, "a|/zb$"},
        {"remove a separator joins", "ab\ncd", [](StyledText& t) { t.Remove(2, 1); return 0; }, 0, "abcd$"},
        {"remove across paragraphs", "ab\ncd\nef", [](StyledText& t) { t.Remove(1, 5); return 0; }, 0, "aef$"},
        {"remove everything", "ab\ncd", [](StyledText& t) { t.Remove(0, -1); return 0; }, 0, "$"},
        {"remove past the end", "ab\ncd", [](StyledText& t) { t.Remove(3, 100); return 0; }, 0, "ab|/$"},
        {"remove nowhere", "ab", [](StyledText& t) { t.Remove(50, 2); return 0; }, 0, "ab$"},
        {"remove whole middle paragraph", "ab\ncd\nef", [](StyledText& t) { t.Remove(3, 3); return 0; }, 0,
         "ab|/ef$"},
    };
    for (const auto& c : cases) {
        auto* t = new StyledText(Alloc);
        t->SetText(c.Initial);
        EXPECT_EQ(c.Edit(*t), c.Result) << c.Name;
        EXPECT_EQ(Dump(*t), c.Paragraphs) << c.Name;
        ExpectConsistent(*t);
        t->Release();
    }
}

TEST_F(StyledTexts, EmptyAndNewText)
{
    auto* t = new StyledText(Alloc);
    EXPECT_EQ(t->GetParagraphCount(), 0u);
    EXPECT_EQ(t->GetLength(), 0u);
    String s;
    t->GetText(&s);
    EXPECT_TRUE(s.IsEmpty());
    t->SetText("");
    ASSERT_EQ(t->GetParagraphCount(), 1u);
    const Paragraph* p = t->GetParagraph(0);
    ASSERT_EQ(p->Runs.GetSize(), 1u);
    EXPECT_EQ(p->Runs[0].Format, t->GetDefaultTextFormat());
    EXPECT_EQ(p->Runs[0].Length, 1u);
    t->Release();
}

TEST_F(StyledTexts, CrSeparatorAndUtf8)
{
    auto* t = new StyledText(Alloc);
    t->Flags |= StyledText::CrNewLine;
    // An astral character stays a surrogate pair and comes back as one 4-byte sequence.
    t->SetText("a\n\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(t->GetParagraph(0)->Text[1], 13);
    EXPECT_EQ(t->GetLength(), 5u);
    EXPECT_EQ(t->GetParagraph(1)->Text[1], 0xD83D);
    String s;
    t->GetText(&s);
    EXPECT_EQ(Utf8(s), "a\r\xC3\xA9\xF0\x9F\x98\x80");
    ArrayData<char16_t> wide;
    t->GetText(&wide, 1, 3);
    EXPECT_EQ(std::u16string(wide.GetData()), u"\r\u00E9");
    t->Release();
}

TEST_F(StyledTexts, FormatsFollowTheirCharacters)
{
    auto* t = new StyledText(Alloc);
    TextFormat red;
    red.SetColor(0xFF0000);
    TextFormat blue;
    blue.SetColor(0x0000FF);
    t->AppendText(u"abc\n", -1, 1, &red, nullptr);
    t->AppendText(u"def", -1, 1, &blue, nullptr);
    EXPECT_EQ(Dump(*t), "abc|/def$");

    // Bold over part of the red run: the run splits into red, red bold, red.
    TextFormat bold;
    bold.SetBold(true);
    t->SetTextFormat(bold, 1, 2);
    const Paragraph* p0 = t->GetParagraph(0);
    ASSERT_EQ(p0->Runs.GetSize(), 3u);
    EXPECT_TRUE(p0->Runs[1].Format->IsBold());
    EXPECT_EQ(p0->Runs[1].Format->Color & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(p0->Runs[0].Format, p0->Runs[2].Format);

    // Joining keeps each character's format and the first paragraph's paragraph format.
    ParagraphFormat centred;
    centred.SetAlignment(AlignCenter);
    t->SetParagraphFormat(centred, 0, 0);
    t->Remove(3, 1);
    ASSERT_EQ(t->GetParagraphCount(), 1u);
    const Paragraph* joined = t->GetParagraph(0);
    EXPECT_EQ(joined->Format->GetAlignment(), AlignCenter);
    EXPECT_EQ(joined->GetTextFormatAt(0)->Color & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(joined->GetTextFormatAt(4)->Color & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(joined->GetTextFormatAt(6), joined->GetTextFormatAt(5)); // the terminator is covered

    // Inserting before a run that starts after position 0 moves it.
    auto* gap = new StyledText(Alloc);
    gap->SetText("abcd");
    Paragraph* g = gap->GetParagraph(0);
    g->Runs.Clear();
    g->Runs.SetRange(2, 3, const_cast<TextFormat*>(gap->GetDefaultTextFormat()));
    gap->InsertString(u"XY", 0, -1, 1, nullptr, nullptr);
    EXPECT_EQ(g->Runs[g->Runs.GetSize() - 1].Start, 4u);
    gap->Release();
    t->Release();
}

TEST_F(StyledTexts, FormatQueries)
{
    auto* t = new StyledText(Alloc);
    TextFormat a;
    a.SetColor(0x112233);
    a.SetBold(true);
    TextFormat b;
    b.SetColor(0x112233);
    b.SetBold(false);
    ParagraphFormat pa;
    pa.SetIndent(5);
    ParagraphFormat pb;
    pb.SetIndent(9);
    t->AppendText(u"ab\n", -1, 1, &a, &pa);
    t->AppendText(u"cd", -1, 1, &b, &pb);
    EXPECT_EQ(t->GetParagraph(1)->Format->Indent, 9);

    TextFormat tf;
    ParagraphFormat pf;
    t->GetTextAndParagraphFormat(&tf, &pf, 1, 5);
    EXPECT_TRUE(tf.IsSet(ColorSet));
    EXPECT_FALSE(tf.IsSet(BoldSet));
    EXPECT_EQ(pf.Indent, 9);

    // A range past the text ends with it, also when the text ends with a break: the empty
    // paragraph after it holds no character.
    auto* closed = new StyledText(Alloc);
    closed->AppendText(u"ab\n", -1, 1, &a, &pa);
    closed->GetTextAndParagraphFormat(&tf, &pf, 0, 1000);
    EXPECT_TRUE(tf.IsBold() && tf.IsSet(ColorSet));
    EXPECT_EQ(pf.Indent, 5);
    closed->Release();

    // Over [0, 3) both paragraphs change; over [2, 3) only the second.
    ParagraphFormat right;
    right.SetAlignment(AlignRight);
    t->SetParagraphFormat(right, 2, 3);
    EXPECT_NE(t->GetParagraph(0)->Format->GetAlignment(), AlignRight);
    EXPECT_EQ(t->GetParagraph(1)->Format->GetAlignment(), AlignRight);
    t->SetParagraphFormat(right, 0, 3);
    EXPECT_EQ(t->GetParagraph(0)->Format->GetAlignment(), AlignRight);

    const TextFormat* at = nullptr;
    const ParagraphFormat* pat = nullptr;
    EXPECT_TRUE(t->GetTextAndParagraphFormatAt(&at, &pat, 3));
    EXPECT_FALSE(at->IsBold());
    EXPECT_FALSE(t->GetTextAndParagraphFormatAt(&at, &pat, 40));
    EXPECT_EQ(at, t->GetDefaultTextFormat());
    t->Release();
}

TEST_F(StyledTexts, CopyAndInsertStyledText)
{
    auto* src = new StyledText(Alloc);
    src->SetText("abcdef");
    auto* dst = new StyledText(Alloc);
    dst->SetText("XY");
    EXPECT_EQ(dst->InsertStyledText(*src, 1, 3), 3u);
    EXPECT_EQ(Dump(*dst), "XabcY$");

    src->SetText("12\n34\n56");
    StyledText* part = src->CopyStyledText(1, 7);
    EXPECT_EQ(Dump(*part), "2|/34|/5$");
    ExpectConsistent(*part);
    EXPECT_EQ(dst->InsertStyledText(*part, 2), 6u);
    EXPECT_EQ(Dump(*dst), "Xa2|/34|/5bcY$");
    ExpectConsistent(*dst);
    part->Release();

    StyledText* whole = src->CopyStyledText(0, 3);
    EXPECT_EQ(Dump(*whole), "12|/$");
    whole->Release();
    src->Release();
    dst->Release();
}

TEST_F(StyledTexts, DefaultFormatWithImageIsNeverShared)
{
    auto* t = new StyledText(Alloc);
    auto desc = Ptr<ImageDesc>::Adopt(new HTMLImageTagDesc());
    TextFormat f;
    f.SetImageDesc(desc.Get());
    t->SetDefaultTextFormat(f);
    const TextFormat* first = t->GetDefaultTextFormat();
    EXPECT_TRUE(first->IsSet(ImageDescSet));
    EXPECT_EQ(first->pImageDesc, nullptr);
    TextFormat* again = Alloc->InternTextFormat(*first);
    EXPECT_NE(again, first);
    again->Release();
    t->Release();
}
