#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/text/HTMLImageTagInfo.h"
#include "ui/render/text/HtmlParser.h"

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

using HtmlInput = TextTest;

namespace {

struct Options {
    bool Multiline = true;
    bool Condense = false;
    bool Images = false;
    bool Display = false;
};

} // namespace

TEST_F(HtmlInput, ReadsTheseTexts)
{
    struct Case {
        const char* Name;
        std::string Html;
        Options Opt;
        const char* Paragraphs;
    } cases[] = {
        {"entities", "&lt;b&gt; &#65;&#x41;&amp &AMP; &quot;&apos;", {}, "<b> AA&amp & \"'$"},
        {"reference beyond unicode stays literal", "&#x110000;&#1114112;&#99999999999999999999;", {},
         "&#x110000;&#1114112;&#99999999999999999999;$"},
        {"reference with other characters stays literal", "&#12a;&#;", {}, "&#12a;&#;$"},
        {"comment disappears", "a<!-- x -- y -->b", {}, "ab$"},
        {"unterminated declaration swallows the rest", "a<!DOCTYPE x>b<p>c", {}, "a$"},
        {"unquoted value stops", "a<FONT COLOR=red>b</FONT>c", {}, "a$"},
        {"end tag with a space stops", "a<B>b</B >c", {}, "ab$"},
        {"break in one line", "a<BR>b", {false}, "ab$"},
        {"break in many lines", "a<BR>b", {}, "a|/b$"},
        {"open paragraphs", "<P>a<P>b", {}, "a|/b$"},
        {"closed paragraphs", "<P>a</P><P>b</P>", {}, "a|/b|/$"},
        {"empty paragraph element", "<P/>a", {}, "a$"},
        {"condensed white space", "a \n\t b", {true, true}, "a b$"},
        {"lone space dropped", " <P>a", {true, true}, "a$"},
        {"list items", "<LI>a</LI><LI>b</LI>", {}, "a|/b|/$"},
        {"tab", "a<TAB>b", {}, "a\tb$"},
        {"unknown tags are containers", "<X>a</X><Y>b", {}, "ab$"},
        {"mismatched end tags are ignored", "<B>a</I>b</B>", {}, "ab$"},
        {"P end closes intervening elements", "<P><B>a</P>b", {}, "a|/b$"},
        {"NUL stops", std::string("a\0<B>b", 6), {}, "a$"},
        {"hyphenated attribute name stops", "a<B data-x=\"1\">b", {}, "a$"},
        {"slash before the end of a start tag", "a<B/ >b", {}, "a$"},
    };
    for (const auto& c : cases) {
        auto* t = new StyledText(Alloc);
        HTMLImageTagInfoArray images;
        HtmlParser::ParseHtmlUtf8(t, c.Html.data(), c.Html.size(), c.Opt.Images ? &images : nullptr, c.Opt.Multiline,
                                  c.Opt.Condense, c.Opt.Display, nullptr, nullptr);
        EXPECT_EQ(Dump(*t), c.Paragraphs) << c.Name;
        t->Release();
    }
}

TEST_F(HtmlInput, FormatsAndParagraphs)
{
    auto* t = new StyledText(Alloc);
    const char* html = "<TEXTFORMAT INDENT=\"-99999\" LEFTMARGIN=\"70000\" TABSTOPS=\"[10, 20,30]\"><P ALIGN=\"right\">"
                       "<FONT FACE=\"Fixed\" SIZE=\"14\" COLOR=\"#ff0000\" LETTERSPACING=\"1,5\" KERNING=\"1\">"
                       "<A HREF=\"go\"><B><I><U>x</U></I></B></A></FONT></P></TEXTFORMAT>";
    HtmlParser::ParseHtmlUtf8(t, html, std::strlen(html), nullptr, true, false, false, nullptr, nullptr);
    const Paragraph* p = t->GetParagraph(0);
    const TextFormat* f = p->GetTextFormatAt(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Utf8(f->GetFontName()), "Fixed");
    EXPECT_EQ(f->FontSize, 280);
    EXPECT_EQ(f->Color, 0xFFFF0000u);
    EXPECT_FALSE(f->IsSet(AlphaSet));
    EXPECT_EQ(f->LetterSpacing, 30);
    EXPECT_TRUE(f->IsKerning() && f->IsBold() && f->IsItalic() && f->IsUnderline());
    EXPECT_EQ(Utf8(f->Url), "go");
    EXPECT_TRUE(t->Flags & StyledText::HasLinks);
    const ParagraphFormat* pf = p->Format;
    EXPECT_EQ(pf->GetAlignment(), AlignRight);
    EXPECT_EQ(pf->Indent, -32768); // saturated, not wrapped
    EXPECT_EQ(pf->LeftMargin, 65535);
    uint32_t n = 0;
    const uint32_t* stops = pf->GetTabStops(&n);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(stops[0], 10u);
    EXPECT_EQ(stops[2], 30u);
    t->Release();

    // A stop list with other characters ends there instead of running on.
    auto* u = new StyledText(Alloc);
    const char* bad = "<TEXTFORMAT TABSTOPS=\"10,2x0,30\">a</TEXTFORMAT>";
    HtmlParser::ParseHtmlUtf8(u, bad, std::strlen(bad), nullptr, true, false, false, nullptr, nullptr);
    u->GetParagraph(0)->Format->GetTabStops(&n);
    EXPECT_EQ(n, 2u);
    u->Release();
}

TEST_F(HtmlInput, Images)
{
    const char* html = "a<A HREF=\"l\"><IMG SRC=\"pic.png\" WIDTH=\"10\" HEIGHT=\"-4\" HSPACE=\"-2\" ID=\"i\" "
                       "ALIGN=\"left\"></A>b";
    auto* without = new StyledText(Alloc);
    HtmlParser::ParseHtmlUtf8(without, html, std::strlen(html), nullptr, true, false, false, nullptr, nullptr);
    EXPECT_EQ(Dump(*without), "ab$");
    without->Release();

    auto* t = new StyledText(Alloc);
    HTMLImageTagInfoArray images;
    HtmlParser::ParseHtmlUtf8(t, html, std::strlen(html), &images, true, false, false, nullptr, nullptr);
    EXPECT_EQ(Dump(*t), "a b$");
    ASSERT_EQ(images.GetSize(), 1u);
    const HTMLImageTagInfo& info = images[0];
    EXPECT_EQ(info.Width, 200u);
    EXPECT_EQ(info.Height, 0u);
    EXPECT_EQ(info.HSpace, -40);
    EXPECT_EQ(info.ImageAlign, 2);
    EXPECT_EQ(Utf8(info.Url), "pic.png");
    EXPECT_EQ(info.ParagraphId, uint32_t(t->GetParagraph(0)->Id));
    const TextFormat* f = t->GetParagraph(0)->GetTextFormatAt(1);
    ASSERT_TRUE(f->IsSet(ImageDescSet));
    EXPECT_EQ(f->pImageDesc, info.Desc.Get());
    EXPECT_EQ(Utf8(f->Url), "l");
    // Text after the image's element does not take the image along.
    EXPECT_EQ(t->GetParagraph(0)->GetTextFormatAt(2)->pImageDesc, nullptr);
    images.Free(0, 1);
    EXPECT_EQ(images.GetSize(), 0u);
    t->Release();
}

TEST_F(HtmlInput, DisplayOfUnknownElements)
{
    TextFormat tf;
    ParagraphFormat block;
    block.SetAux(1);
    ParagraphFormat hidden;
    hidden.SetAux(2);
    const struct {
        const ParagraphFormat* Format;
        const char* Paragraphs;
    } cases[] = {{&block, "ab|/c$"}, {&hidden, "|/c$"}};
    for (const auto& c : cases) {
        auto* t = new StyledText(Alloc);
        const char* html = "<X>ab</X>c";
        HtmlParser::ParseHtmlUtf8(t, html, std::strlen(html), nullptr, true, false, true, &tf, c.Format);
        EXPECT_EQ(Dump(*t), c.Paragraphs);
        t->Release();
    }
}

TEST_F(HtmlInput, NestingIsBounded)
{
    std::string html;
    for (size_t i = 0; i < HtmlParser::MaxDepth + 50; ++i) html += "<SPAN>";
    html += "<B>x</B>y";
    for (size_t i = 0; i < HtmlParser::MaxDepth + 50; ++i) html += "</SPAN>";
    html += "z";
    auto* t = new StyledText(Alloc);
    HtmlParser::ParseHtmlUtf8(t, html.data(), html.size(), nullptr, true, false, false, nullptr, nullptr);
    EXPECT_EQ(Dump(*t), "xyz$");
    t->Release();
}

TEST_F(HtmlInput, ValueReaders)
{
    const struct {
        const char16_t* Text;
        bool Ok;
        int32_t Value;
    } ints[] = {{u"12", true, 12},  {u"-7", true, -7},       {u"+", true, 0},
                {u"", false, 0},    {u"1.5", false, 0},      {u"99999999999", true, INT32_MAX},
                {u"-99999999999", true, INT32_MIN}};
    for (const auto& c : ints) {
        int32_t v = 0;
        const size_t n = std::char_traits<char16_t>::length(c.Text);
        EXPECT_EQ(HtmlParser::ParseHtmlInt(c.Text, n, &v), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(v, c.Value);
        }
    }
    const struct {
        const char16_t* Text;
        bool Ok;
        double Twips;
    } numbers[] = {{u"1,5", true, 30}, {u"1.5", true, 30}, {u"1.25", true, 25}, {u"-2", true, -40}, {u"1.2.3", false, 0}};
    for (const auto& c : numbers) {
        double v = 0;
        EXPECT_EQ(HtmlParser::ParseHtmlNumber(c.Text, std::char_traits<char16_t>::length(c.Text), &v), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(int(v * 20), int(c.Twips));
        }
    }
    uint32_t h = 0;
    EXPECT_TRUE(HtmlParser::ParseHtmlHex(u"fF00", 4, &h));
    EXPECT_EQ(h, 0xFF00u);
    EXPECT_TRUE(HtmlParser::ParseHtmlHex(u"123456789ABC", 12, &h));
    EXPECT_EQ(h, 0xFFFFFFFFu);
    EXPECT_FALSE(HtmlParser::ParseHtmlHex(u"g", 1, &h));
    EXPECT_TRUE(HtmlParser::IsWordChar(u'\u00E9'));
    EXPECT_FALSE(HtmlParser::IsWordChar(u'-'));
}

TEST_F(HtmlInput, RoundTrips)
{
    const char* texts[] = {
        "plain",
        "two\nparagraphs\n",
        "<&>\"'\xC2\xA0 entities",
        "astral \xF0\x9F\x98\x80 and \xE4\xB8\x80",
    };
    for (const char* text : texts) {
        auto* a = new StyledText(Alloc);
        TextFormat f;
        f.ResetToDefaults();
        a->SetDefaultTextFormat(f);
        a->SetText(text);
        TextFormat style;
        style.SetBold(true);
        style.SetColor(0x123456);
        style.SetUrl("u");
        a->SetTextFormat(style, 1, 3);
        ParagraphFormat pf;
        pf.SetAlignment(AlignCenter);
        pf.SetLeftMargin(4);
        a->SetParagraphFormat(pf, 0, 0);
        const String html = a->GetHtml();

        // As text fields do, the text is read over a complete format.
        auto* b = new StyledText(Alloc);
        b->SetDefaultTextFormat(f);
        HtmlParser::ParseHtmlUtf8(b, html.ToCStr(), html.GetSize(), nullptr, true, false, false, nullptr, nullptr);
        String ta, tb;
        a->GetText(&ta);
        b->GetText(&tb);
        // The writer closes every paragraph, so the read text gains a final break.
        std::string expected = Utf8(ta);
        if (expected.empty() || expected.back() != '\n') expected += '\n';
        EXPECT_EQ(Utf8(tb), expected) << text;
        EXPECT_EQ(Utf8(b->GetHtml()), Utf8(html)) << text;
        EXPECT_EQ(b->GetParagraph(0)->Format->GetAlignment(), AlignCenter);
        a->Release();
        b->Release();
    }
}
