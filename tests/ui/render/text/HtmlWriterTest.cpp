#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/text/HTMLImageTagDesc.h"

#include <functional>

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

using HtmlOutput = TextTest;

namespace {

TextFormat FieldDefault()
{
    TextFormat f;
    f.ResetToDefaults();
    return f;
}

const char* const Plain = "<TEXTFORMAT><P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" "
                          "KERNING=\"0\">";

} // namespace

TEST_F(HtmlOutput, WritesTheseTexts)
{
    struct Case {
        const char* Name;
        std::function<void(StyledText&)> Build;
        std::string Html;
    } cases[] = {
        {"no paragraphs", [](StyledText&) {}, ""},
        {"only the final empty paragraph", [](StyledText& t) { t.SetText(""); }, ""},
        {"one run", [](StyledText& t) { t.SetText("ab"); },
         std::string(Plain) + "ab</FONT></P></TEXTFORMAT>"},
        {"escapes", [](StyledText& t) { t.SetText("<&>\"'\xC2\xA0"); },
         std::string(Plain) + "&lt;&amp;&gt;&quot;&apos;&nbsp;</FONT></P></TEXTFORMAT>"},
        {"bold inside one font",
         [](StyledText& t) {
             t.SetText("ab");
             TextFormat bold;
             bold.SetBold(true);
             t.SetTextFormat(bold, 1, 2);
         },
         std::string(Plain) + "a<B>b</B></FONT></P></TEXTFORMAT>"},
        {"colour change reopens the font",
         [](StyledText& t) {
             t.SetText("ab");
             TextFormat red;
             red.SetColor(0xFF0000);
             t.SetTextFormat(red, 1, 2);
         },
         std::string(Plain) +
             "a</FONT><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#FF0000\" KERNING=\"0\">b</FONT></P>"
             "</TEXTFORMAT>"},
        {"link, italic, underline, spacing and alpha",
         [](StyledText& t) {
             t.SetText("x");
             TextFormat f;
             f.SetUrl("u");
             f.SetItalic(true);
             f.SetUnderline(true);
             f.SetLetterSpacing(30);
             f.SetAlpha(0x0F);
             f.FontSize = 250;
             t.SetTextFormat(f, 0, 1);
         },
         "<TEXTFORMAT><P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" "
         "LETTERSPACING=\"1.000000\" ALPHA=\"#0F\" KERNING=\"0\"><A HREF=\"u\"><I><U>x</U></I></A></FONT></P>"
         "</TEXTFORMAT>"},
        {"empty url writes no link",
         [](StyledText& t) {
             t.SetText("x");
             TextFormat f;
             f.SetUrl("");
             t.SetTextFormat(f, 0, 1);
         },
         std::string(Plain) + "x</FONT></P></TEXTFORMAT>"},
        {"bullet and paragraph attributes",
         [](StyledText& t) {
             t.SetText("x\ny");
             ParagraphFormat p;
             p.SetBullet(true);
             p.SetIndent(-3);
             p.SetLeading(2);
             p.SetAlignment(AlignJustify);
             const uint32_t stops[] = {2, 10, 20};
             p.SetTabStops(stops);
             t.SetParagraphFormat(p, 0, 0);
         },
         "<TEXTFORMAT INDENT=\"-3\" LEADING=\"2\" TABSTOPS=\"10,20\"><LI ALIGN=\"JUSTIFY\">"
         "<FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" KERNING=\"0\">x</FONT></LI></TEXTFORMAT>" +
             std::string(Plain) + "y</FONT></P></TEXTFORMAT>"},
    };
    for (const auto& c : cases) {
        auto* t = new StyledText(Alloc);
        t->SetDefaultTextFormat(FieldDefault());
        c.Build(*t);
        EXPECT_EQ(Utf8(t->GetHtml()), c.Html) << c.Name;
        t->Release();
    }
}

TEST_F(HtmlOutput, ImageRunsWriteOnlyTheirTag)
{
    auto* t = new StyledText(Alloc);
    t->SetDefaultTextFormat(FieldDefault());
    t->SetText("a b");
    auto* desc = new HTMLImageTagDesc();
    desc->Url = "pic.png";
    desc->Id = "p1";
    desc->ScreenWidth = 200;
    desc->VSpace = 45;
    desc->ImageAlign = 3;
    TextFormat f;
    f.SetImageDesc(desc);
    f.SetUrl("go");
    desc->Release();
    t->SetTextFormat(f, 1, 2);
    EXPECT_EQ(Utf8(t->GetHtml()), std::string(Plain) +
                                      "a<A HREF=\"go\"><IMG SRC=\"pic.png\" WIDTH=\"10\" VSPACE=\"2\" ID=\"p1\" "
                                      "ALIGN=\"\"></A>b</FONT></P></TEXTFORMAT>");
    t->Release();
}
