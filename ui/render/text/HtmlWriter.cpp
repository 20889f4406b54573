#include "ui/render/text/HtmlWriter.h"

#include "ui/kernel/MsgFormat.h"
#include "ui/kernel/StringBuffer.h"
#include "ui/render/text/HTMLImageTagDesc.h"
#include "ui/render/text/StyledText.h"
#include "ui/render/text/WideText.h"

namespace Vantorium::Render::Text {

namespace {

template <typename... Args> void Attribute(StringBuffer& out, const char* name, const char* pattern, Args... args)
{
    out.AppendString(" ");
    out.AppendString(name);
    out.AppendString("=\"");
    MsgFormat f(out);
    f.Parse(pattern);
    (f.AddArgument(args), ...);
    f.Finish();
    out.AppendString("\"");
}

void AppendLinkStart(StringBuffer& out, const TextFormat& f)
{
    out.AppendString("<A HREF=\"");
    out.AppendString(f.Url.ToCStr(), intptr_t(f.Url.GetSize()));
    out.AppendString("\">");
}

void AppendCharacters(StringBuffer& out, const char16_t* text, uint64_t count, char16_t separator)
{
    uint64_t plainStart = 0;
    const auto flush = [&](uint64_t upTo) {
        if (upTo > plainStart) WideText::Append(out, text + plainStart, size_t(upTo - plainStart));
    };
    for (uint64_t i = 0; i < count; ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '\'': entity = "&apos;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case 0xA0: entity = "&nbsp;"; break;
        case 0: entity = ""; break;
        default:
            if (text[i] == separator) entity = "";
            break;
        }
        if (!entity) continue;
        flush(i);
        out.AppendString(entity);
        plainStart = i + 1;
    }
    flush(count);
}

void AppendImage(StringBuffer& out, const TextFormat& f, const HTMLImageTagDesc& d)
{
    const bool link = f.HasUrl();
    if (link) AppendLinkStart(out, f);
    out.AppendString("<IMG SRC=\"");
    out.AppendString(d.Url.ToCStr(), intptr_t(d.Url.GetSize()));
    out.AppendString("\"");
    if (d.ScreenWidth > 0) Attribute(out, "WIDTH", "{0}", int64_t(d.ScreenWidth * 0.05f));
    if (d.ScreenHeight > 0) Attribute(out, "HEIGHT", "{0}", int64_t(d.ScreenHeight * 0.05f));
    if (d.VSpace / 20 != 0) Attribute(out, "VSPACE", "{0}", int32_t(d.VSpace / 20));
    if (d.HSpace / 20 != 0) Attribute(out, "HSPACE", "{0}", int32_t(d.HSpace / 20));
    if (!d.Id.IsEmpty()) HtmlWriter::AppendAttribute(out, "ID", "{0}", d.Id);
    static const char* const aligns[] = {"baseline", "right", "left"};
    out.AppendString(" ALIGN=\"");
    if (d.ImageAlign < 3) out.AppendString(aligns[d.ImageAlign]);
    out.AppendString("\">");
    if (link) out.AppendString("</A>");
}

void AppendFontStart(StringBuffer& out, const TextFormat& f)
{
    out.AppendString("<FONT");
    if (f.IsSet(FontNameSet)) HtmlWriter::AppendAttribute(out, "FACE", "{0}", f.GetFontName());
    if (f.IsSet(FontSizeSet)) Attribute(out, "SIZE", "{0}", int32_t(double(f.FontSize) * 0.05));
    if (f.IsSet(ColorSet)) Attribute(out, "COLOR", "#{0:X:.6}", uint32_t(f.Color & 0xFFFFFF));
    if (f.IsSet(LetterSpacingSet)) Attribute(out, "LETTERSPACING", "{0}", double(f.LetterSpacing / 20));
    if (f.IsSet(AlphaSet)) Attribute(out, "ALPHA", "#{0:X:.2}", uint32_t(f.Color >> 24));
    HtmlWriter::AppendAttribute(out, "KERNING", "{0:sw:1:0}", f.IsKerning());
    out.AppendString(">");
}

void WriteParagraph(const Paragraph& p, const StyledText& text, StringBuffer& out)
{
    static const ParagraphFormat fresh;
    const ParagraphFormat& pf = p.Format ? *p.Format : fresh;
    out.AppendString("<TEXTFORMAT");
    if (pf.IsSet(IndentSet)) Attribute(out, "INDENT", "{0}", int32_t(pf.Indent));
    if (pf.IsSet(BlockIndentSet)) Attribute(out, "BLOCKINDENT", "{0}", uint32_t(pf.BlockIndent));
    if (pf.IsSet(LeftMarginSet)) Attribute(out, "LEFTMARGIN", "{0}", uint32_t(pf.LeftMargin));
    if (pf.IsSet(RightMarginSet)) Attribute(out, "RIGHTMARGIN", "{0}", uint32_t(pf.RightMargin));
    if (pf.IsSet(LeadingSet)) Attribute(out, "LEADING", "{0}", int32_t(pf.Leading));
    if (pf.IsSet(TabStopsSet)) {
        out.AppendString(" TABSTOPS=\"");
        uint32_t count = 0;
        const uint32_t* stops = pf.GetTabStops(&count);
        for (uint32_t i = 0; stops && i < count; ++i) {
            MsgFormat f(out);
            f.Parse("{0:sw:,:}{1}");
            f.AddArgument(i > 0);
            f.AddArgument(stops[i]);
            f.Finish();
        }
        out.AppendString("\"");
    }
    const char* block = pf.IsBullet() ? "LI" : "P";
    out.AppendString("><");
    out.AppendString(block);
    static const char* const aligns[] = {"LEFT", "RIGHT", "JUSTIFY", "CENTER"};
    out.AppendString(" ALIGN=\"");
    out.AppendString(aligns[pf.GetAlignment()]);
    out.AppendString("\">");

    bool fontOpen = false;
    const TextFormat* last = nullptr;
    const char16_t sep = text.Separator();
    for (ParagraphRunIterator it(p); !it.IsFinished(); it.Next()) {
        const TextFormat* f = it.GetFormat();
        if (!f) {
            AppendCharacters(out, it.GetText(), it.GetLength(), sep);
            continue;
        }
        if (f->IsSet(ImageDescSet) && f->pImageDesc) {
            if (auto* tag = f->pImageDesc->AsHtmlTag()) AppendImage(out, *f, *tag);
            continue;
        }
        if (!(fontOpen && last && last->HasSameRunLook(*f))) {
            if (fontOpen) out.AppendString("</FONT>");
            AppendFontStart(out, *f);
            fontOpen = true;
        }
        const bool link = f->HasUrl();
        if (link) AppendLinkStart(out, *f);
        if (f->IsBold()) out.AppendString("<B>");
        if (f->IsItalic()) out.AppendString("<I>");
        if (f->IsUnderline()) out.AppendString("<U>");
        last = f;
        AppendCharacters(out, it.GetText(), it.GetLength(), sep);
        if (f->IsUnderline()) out.AppendString("</U>");
        if (f->IsItalic()) out.AppendString("</I>");
        if (f->IsBold()) out.AppendString("</B>");
        if (link) out.AppendString("</A>");
    }
    if (fontOpen) out.AppendString("</FONT>");
    out.AppendString("</");
    out.AppendString(block);
    out.AppendString("></TEXTFORMAT>");
}

} // namespace

void HtmlWriter::AppendAttribute(StringBuffer& out, const char* name, const char* pattern, const String& value)
{
    Attribute(out, name, pattern, value);
}

void HtmlWriter::AppendAttribute(StringBuffer& out, const char* name, const char* pattern, bool value)
{
    Attribute(out, name, pattern, value);
}

void HtmlWriter::Write(const StyledText& text, StringBuffer& out)
{
    out.Clear();
    const size_t count = text.GetParagraphCount();
    for (size_t i = 0; i < count; ++i) {
        const Paragraph& p = *text.GetParagraph(i);
        if (i + 1 == count && p.GetLength() == 0) break;
        WriteParagraph(p, text, out);
    }
}

} // namespace Vantorium::Render::Text
