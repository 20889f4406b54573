#include "ui/render/text/FlowPass.h"

#include "ui/kernel/CharClassTable.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/FontHandle.h"
#include "ui/render/text/ImageDesc.h"
#include "ui/render/text/LineBreakQuery.h"
#include "ui/render/text/LineBreakRules.h"
#include "ui/render/text/SubstitutionTable.h"
#include "ui/render/text/TextRounding.h"

#include <cmath>
#include <cstring>

namespace Vantorium::Render::Text {

namespace {

bool IsWhite(char16_t ch) { return ch == 0 || (ch != 0xA0 && CharClassTable::WhiteSpace.Contains(ch)); }

unsigned GlyphOf(Font* font, char16_t ch)
{
    const int g = font->GetGlyphIndex(ch);
    return g < 0 ? Font::MissingGlyph : unsigned(g) & 0xFFFF;
}

} // namespace

FlowPass::FlowPass(DocView* view) : pView(view), ParagraphCopy(nullptr, 74), Glyphs(nullptr, 74), Slots(nullptr, 74), FontCache(nullptr, 74) {}

FlowPass::~FlowPass()
{
    // Glyph buffers never keep references past a line: FinishLine hands them to the line.
    LineRecord::ReleaseSlots(Glyphs.GetData(), Line.GlyphCount, Slots.GetData());
    FontCache.ForEach([](const CacheEntry& e) {
        if (e.Handle) e.Handle->Release();
    });
}

bool FlowPass::IsBreakableIdeograph(char16_t c)
{
    return (c >= 0x3000 && c <= 0x312F) || (c >= 0x3190 && c <= 0xABFF) || (c >= 0xD7A4 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFDC);
}

bool FlowPass::BreakAllowed(char16_t prev, char16_t ch)
{
    if (prev == 0) return false;
    if (!(IsWhite(prev) || IsBreakableIdeograph(prev) || IsBreakableIdeograph(ch) || prev == '-')) return false;
    return !LineBreakRules::MayNotStartLine(ch) && !LineBreakRules::MayNotEndLine(prev);
}

const TextFormat* FlowPass::FormatAt(uint64_t i) const
{
    const TextFormat* f = pPara->GetTextFormatAt(i);
    return f ? f : pView->pDocument->GetDefaultTextFormat();
}

float FlowPass::EffectiveFontSize(const TextFormat* format, const FontHandle* handle) const
{
    float size = float(format->FontSize) * 0.05f;
    if (handle && handle->FontScaleFactor != 1.0f) size *= handle->FontScaleFactor;
    if (pView->StateFlags & DocView::FontScaleOn) size *= float(pView->FontScale) * 0.05f;
    return size;
}

void FlowPass::SearchLog(const TextFormat* format, FontHandle** found, String* log)
{
    *found = nullptr;
    FontManagerBase* fonts = pView->pFontSource.Get();
    if (!fonts || !format->IsSet(FontNameSet)) return;
    FontSearchInfo info;
    uint32_t flags = (format->IsBold() ? 0x2 : 0) | (format->IsItalic() ? 0x1 : 0);
    if (pView->TextFlags & DocView::DeviceFonts) flags |= 0x10;
    *found = fonts->CreateFontHandle(format->GetFontName().ToCStr(), flags, !format->IsSet(SingleFontName), &info);
    log->AssignString(info.Text.ToCStr(), info.Text.GetSize());
}

FontHandle* FlowPass::LookUpFont(const TextFormat* format, bool suppressReport)
{
    if (PrevLookupHandle && PrevLookupFormat && format->Equals(*PrevLookupFormat)) return PrevLookupHandle;
    if (const CacheEntry* hit = FontCache.Find(format)) {
        PrevLookupFormat = format;
        PrevLookupHandle = hit->Handle;
        return hit->Handle;
    }
    FontHandle* result = nullptr;
    FontManagerBase* fonts = pView->pFontSource.Get();
    if (format->IsSet(FontHandleSet) && format->pFontHandle) {
        result = format->pFontHandle;
        result->AddRef();
    } else if (format->IsSet(FontNameSet) && fonts) {
        uint32_t flags = (format->IsBold() ? 0x2 : 0) | (format->IsItalic() ? 0x1 : 0);
        if (pView->TextFlags & DocView::DeviceFonts) flags |= 0x10;
        result = fonts->CreateFontHandle(format->GetFontName().ToCStr(), flags, !format->IsSet(SingleFontName), nullptr);
    }
    if (!result) {
        if (!suppressReport && !(pView->StateFlags & DocView::FontProblemLogged) && pView->pLog) {
            FontHandle* again = nullptr;
            String log;
            SearchLog(format, &again, &log);
            if (again) again->Release();
            String owner;
            if (pView->pListener) pView->pListener->OwnerNameForLog(&owner);
            pView->pLog->LogError("Missing font \"%s\" in \"%s\". Search log:\n%s", format->GetFontName().ToCStr(),
                                  owner.ToCStr(), log.ToCStr());
            pView->StateFlags |= DocView::FontProblemLogged;
        }
        if (fonts) result = fonts->GetEmptyFont();
    }
    if (CacheEntry* old = FontCache.Find(format)) {
        if (old->Handle) old->Handle->Release();
        old->Handle = result;
    } else if (!FontCache.Add(CacheEntry{format, result})) {
        // Without room in the cache the handle is not kept past this pass's memo.
        if (result) result->Release();
        PrevLookupFormat = nullptr;
        PrevLookupHandle = nullptr;
        return nullptr;
    }
    PrevLookupFormat = format;
    PrevLookupHandle = result;
    return result;
}

void FlowPass::ReportMissingGlyph(const TextFormat* format, char16_t ch, const FontHandle* handle)
{
    Font* font = handle->GetFont();
    String owner;
    if (pView->pListener) pView->pListener->OwnerNameForLog(&owner);
    FontHandle* again = nullptr;
    String log;
    SearchLog(format, &again, &log);
    if (again) again->Release();
    const String ranges = font->GetCharRanges();
    // The low byte alone could be a NUL or a control character that would cut the message.
    const char shown = (ch & 0xFF) >= 0x20 && (ch & 0xFF) < 0x7F ? char(ch & 0xFF) : '?';
    pView->pLog->LogError("Missing \"%s\" glyph '%c' (0x%x) in \"%s\".\nFont has %u glyphs, ranges %s.\nSearch log: \n%s",
                          format->GetFontName().ToCStr(), shown, unsigned(ch), owner.ToCStr(),
                          unsigned(font->GetGlyphShapeCount()), ranges.ToCStr(), log.ToCStr());
    pView->StateFlags |= DocView::FontProblemLogged;
}

void FlowPass::Save(LineState& into)
{
    into = Line;
    into.Valid = true;
}

void FlowPass::Restore(const LineState& from)
{
    // The glyphs after the saved count go, with the references of their slots.
    if (from.GlyphCount < Line.GlyphCount)
        LineRecord::ReleaseSlots(Glyphs.GetData() + from.GlyphCount, Line.GlyphCount - from.GlyphCount,
                                 Slots.GetData() + from.SlotCount);
    Line = from;
    Line.Valid = false;
}

LineGlyph& FlowPass::AddGlyph(uint16_t index)
{
    if (Glyphs.GetSize() <= Line.GlyphCount) Glyphs.Resize(Line.GlyphCount + 1);
    LineGlyph& g = Glyphs[Line.GlyphCount];
    g = LineGlyph{index, 0, 0, 0};
    return g;
}

void FlowPass::AddSlot(FormatSlot slot)
{
    if (Slots.GetSize() <= Line.SlotCount) Slots.Resize(size_t(Line.SlotCount) + 1);
    Slots[size_t(Line.SlotCount++)] = slot;
}

void FlowPass::UpdateMetrics(const FontHandle* handle, float q)
{
    const Font* f = handle->GetFont();
    const float ascent = f->Ascent != 0 ? f->Ascent : 960;
    const float descent = f->Descent != 0 ? f->Descent : 64;
    if (ascent * q > Line.Ascent) Line.Ascent = ascent * q;
    if (descent * q > Line.Descent) Line.Descent = descent * q;
    if (f->Leading * q > Line.Leading) Line.Leading = f->Leading * q;
}

void FlowPass::ResetLineForNext()
{
    const int32_t indent = Line.Indent, left = Line.LeftInset, right = Line.RightInset;
    const uint64_t index = Line.Index;
    Line = LineState();
    Line.Indent = indent;
    Line.LeftInset = left;
    Line.RightInset = right;
    Line.Index = index;
}

void FlowPass::FinishLine()
{
    DocView& v = *pView;
    const ParagraphFormat& F = *pFormat;
    if (Line.LastGlyph >= 0) Glyphs[size_t(Line.LastGlyph)].SetSignedAdvance(RoundHalfAway(Line.Pending));
    Line.X = SaturateInt32(int64_t(Line.X) + (Line.LineFont ? Line.RoundedNoSpacing : RoundHalfAway(Line.Pending)));
    const ParagraphAlignment align = F.GetAlignment();
    if (F.IsSet(AlignmentSet) && (align == AlignRight || align == AlignCenter)) {
        Line.X = SaturateInt32(int64_t(Line.X) + Line.RightInset);
        Line.SolidWidth = SaturateInt32(int64_t(Line.SolidWidth) + Line.RightInset);
    }
    const int32_t leading = F.IsSet(LeadingSet) ? int32_t(F.Leading) * 20 : RoundHalfAway(Line.Leading);
    const int32_t height = RoundHalfAway(Line.Ascent + Line.Descent);
    if (Line.X < 0) Line.X = 0;
    if (Line.SolidWidth < 0) Line.SolidWidth = 0;
    const bool full = v.GetTextAutoFit() != 0 || Line.CharCount > 255 || Line.GlyphCount > 255 || leading < -128 ||
                      leading > 127 || height > 65535 || Line.X > 65535 || Line.TextPos < 0 ||
                      Line.TextPos >= 0xFFFFFF;
    LineRecord* line = v.Lines.InsertLine(InsertAt, Line.GlyphCount, size_t(Line.SlotCount), full);
    if (!line) {
        LineRecord::ReleaseSlots(Glyphs.GetData(), Line.GlyphCount, Slots.GetData());
    } else {
        ++InsertAt;
        line->SetParagraphId(uint32_t(pPara->Id));
        line->SetParagraphModCount(pPara->ModCount);
        if (Line.GlyphCount) std::memcpy(line->Glyphs(), Glyphs.GetData(), Line.GlyphCount * sizeof(LineGlyph));
        if (Line.SlotCount) std::memcpy(line->Slots(), Slots.GetData(), size_t(Line.SlotCount) * sizeof(FormatSlot));
        line->SetTextPos(Line.TextPos);
        line->SetTextLength(Line.CharCount);
        line->SetBaseline(uint16_t(TruncToInt32(Line.Ascent)));

        if (!Line.EndedWithBreak && (v.TextFlags & DocView::WordWrap) && Line.Spaces != Line.TrailingSpaces &&
            F.IsSet(AlignmentSet) && align == AlignJustify) {
            const int64_t extra = int64_t(TruncToInt32(InnerWidth - 30)) - Line.RightInset - Line.LeftInset - Line.Indent -
                                  Line.SolidWidth;
            if (extra > 0) {
                const uint64_t share = uint64_t(extra) / (Line.Spaces - Line.TrailingSpaces);
                LineGlyph* g = line->Glyphs();
                for (uint32_t k = 0; k < Line.GlyphCount; ++k)
                    if (g[k].Has(SpaceGlyph)) g[k].SetSignedAdvance(SaturateInt32(g[k].SignedAdvance() + int64_t(share)));
                Line.X = SaturateInt32(Line.X + extra);
            }
        }
        line->SetOffsetX(SaturateInt32(int64_t(Line.LeftInset) + Line.Indent));
        line->SetOffsetY(RunningY);
        line->SetLeading(leading);
        if (align == AlignRight || align == AlignCenter) {
            int64_t x;
            if (align == AlignRight) {
                line->SetAlignment(1);
                x = int64_t(RoundHalfAway(InnerWidth)) - Line.SolidWidth;
            } else {
                line->SetAlignment(2);
                x = int64_t(Line.LeftInset) +
                    RoundHalfAway((double(InnerWidth) - Line.LeftInset) * 0.5 - double(Line.SolidWidth / 2));
            }
            line->SetWidth(uint32_t(Line.SolidWidth));
            line->SetOffsetX(x < 0 ? 0 : SaturateInt32(x));
            if ((v.TextFlags & DocView::AutoWidth) || v.GetTextAutoFit() != 0) Realign = true;
        } else {
            line->SetAlignment(0);
            line->SetWidth(uint32_t(Line.X));
        }
        line->SetHeight(uint32_t(height < 0 ? 0 : height));
    }
    const int64_t widest = int64_t(Line.X) + Line.LeftInset + Line.Indent;
    if (widest > WidestLine) WidestLine = SaturateInt32(widest);
    LastLineBottom = SaturateInt32(int64_t(RunningY) - ParagraphY + height);
    RunningY = SaturateInt32(int64_t(RunningY) + leading + height);
    Line.Indent = 0;
    Line.GlyphCount = 0;
    Line.SlotCount = 0;
    Line.HasLineColor = false;
    Line.LineFont = nullptr;
    LastBreak.Valid = LineHead.Valid = HalfWay.Valid = false;
}

void FlowPass::AppendHyphen()
{
    if (!pFont || !pFont->GetFont()) return;
    Font* font = pFont->GetFont();
    if (Line.LastGlyph >= 0) Glyphs[size_t(Line.LastGlyph)].SetSignedAdvance(RoundHalfAway(Line.Pending));
    const int32_t xBefore = SaturateInt32(int64_t(RoundHalfAway(Line.Pending)) + Line.X);
    const unsigned glyph = GlyphOf(font, '-');
    GlyphBox box;
    font->GetGlyphBounds(glyph, &box);
    const float a1 = font->GetAdvance(glyph) * FontScaleQ;
    const float a2 = box.X2 * FontScaleQ + 20;
    const int32_t advance = RoundHalfAway(a1 > a2 ? a1 : a2);
    LineGlyph& g = AddGlyph(uint16_t(glyph));
    g.SetPixelSize(FontSizePx);
    g.SetCharCount(0);
    Line.LastGlyph = int32_t(Line.GlyphCount++);
    Line.Pending = float(advance);
    Line.RoundedNoSpacing = advance;
    Line.X = xBefore;
    Line.TrailingSpaces = 0;
    Line.SolidWidth = SaturateInt32(int64_t(advance) + xBefore);
    HyphenRequest = false;
}

bool FlowPass::QueryBreak(uint32_t* consumed)
{
    DocView& v = *pView;
    bool restart = false;
    DocView::DocumentListener* listener = v.pListener.Get();
    if (CustomState == 1 && listener && (listener->ListenerFlags & DocView::DocumentListener::WantsLineBreaks) &&
        Line.LineFont) {
        const LineState& ref = LastBreak.Valid ? LastBreak : Line;
        LineBreakQuery q;
        q.ParagraphText = ParagraphCopy.GetData();
        q.ParagraphLength = ParagraphCopy.GetSize() ? ParagraphCopy.GetSize() - 1 : 0;
        q.LineStart = uint64_t(Line.TextPos) - pPara->StartIndex;
        q.LineLength = Line.Placed;
        static const uint8_t alignCodes[] = {0, 1, 3, 2};
        q.Alignment = alignCodes[pFormat->GetAlignment()];
        q.AvailableWidth = InnerWidth;
        q.LineWidth = float(Line.X);
        q.BreakX = float(ref.X);
        Font* refFont = ref.LineFont ? ref.LineFont->GetFont() : pFont ? pFont->GetFont() : nullptr;
        if (refFont) {
            const int h = refFont->GetGlyphIndex('-');
            q.HyphenWidth = h > 0 ? refFont->GetGlyphWidth(unsigned(h)) : 0;
        }
        q.ProposedBreak = ref.Placed;
        ArrayData<float> charX(nullptr, 74);
        charX.Resize(size_t(q.LineLength) + 1);
        float lead = 0, total = 0;
        uint64_t c = 0;
        bool leading = true;
        for (uint32_t k = 0; k < Line.GlyphCount && c <= q.LineLength; ++k) {
            const LineGlyph& g = Glyphs[k];
            const float adv = float(g.SignedAdvance());
            if (leading && g.CharCount() == 0) {
                lead += adv;
                continue;
            }
            leading = false;
            const unsigned n = g.CharCount();
            if (n >= 2) {
                for (unsigned m = 0; m < n && c + m < q.LineLength; ++m) {
                    charX[size_t(c + m)] = 0;
                    const uint64_t at = q.LineStart + c + m;
                    if (at < q.ParagraphLength) ParagraphCopy[size_t(at)] = 0xA0;
                }
            } else if (n == 1 && c < q.LineLength) {
                charX[size_t(c)] = total;
            }
            c += n;
            total += adv;
        }
        charX[size_t(q.LineLength)] = total;
        q.CharX = charX.GetData();
        q.AvailableWidth -= lead;
        q.LineWidth -= lead;
        q.BreakX -= lead;
        const bool chosen = listener->ChooseLineBreak(&v, q);
        if (chosen) {
            HyphenRequest = q.UseHyphen;
            const uint64_t n = q.ProposedBreak ? q.ProposedBreak : 1;
            if (n != ref.Placed) {
                if (LastBreak.Valid && LastBreak.Placed < n) Restore(LastBreak);
                else if (HalfWay.Valid && HalfWay.Placed < n) Restore(HalfWay);
                else if (LineHead.Valid) Restore(LineHead);
                CustomState = 2;
                *consumed = 0;
                RequestedBreak = n;
            }
        }
        LineHead.Valid = HalfWay.Valid = false;
        restart = chosen && CustomState == 2;
    } else if (CustomState == 2) {
        LastBreak.Valid = false;
        CustomState = 1;
    }
    if (HyphenRequest && !restart) AppendHyphen();
    return restart;
}

void FlowPass::FormatParagraph(Paragraph& P)
{
    DocView& v = *pView;
    pPara = &P;
    static const ParagraphFormat fresh;
    pFormat = P.Format ? P.Format : &fresh;
    const ParagraphFormat& F = *pFormat;
    Line = LineState();
    LastBreak = LineHead = HalfWay = LineState();
    CustomState = 1;
    RequestedBreak = 0;
    HyphenRequest = false;
    ParagraphY = RunningY;
    WidestLine = 0;
    LastLineBottom = 0;
    pFont = nullptr;
    FontFormat = nullptr;

    if (v.pEditorKit) v.pEditorKit->ParagraphFormatStarts(&v, &P);
    DocView::DocumentListener* listener = v.pListener.Get();
    const bool wantsBreaks = listener && (listener->ListenerFlags & DocView::DocumentListener::WantsLineBreaks);
    if (wantsBreaks) {
        const uint64_t len = P.GetLength();
        if (ParagraphCopy.Resize(size_t(len) + 1)) {
            if (len) std::memcpy(ParagraphCopy.GetData(), P.Text, size_t(len) * sizeof(char16_t));
            ParagraphCopy[size_t(len)] = 0;
        }
    }
    const bool bullet = F.IsBullet();
    Glyphs.Reserve(size_t(P.Length) + (bullet ? 1 : 0));
    Line.TextPos = int64_t(v.pEditorKit ? v.pEditorKit->MapParagraphStart(P.StartIndex, &P, 0) : P.StartIndex);
    InnerWidth = v.Lines.ViewRect.x2 - v.Lines.ViewRect.x1;
    if (bullet) {
        Line.LeftInset = 700;
        Line.X = 700;
        Line.Indent = -300;
    } else {
        Line.Indent = int32_t(F.Indent) * 20;
    }
    Line.LeftInset += (int32_t(F.LeftMargin) + int32_t(F.BlockIndent)) * 20;
    Line.RightInset = int32_t(F.RightMargin) * 20;
    TabCount = 0;
    TabStops = F.GetTabStops(&TabCount);
    if (!TabStops) TabCount = 0;

    if (bullet && P.Length && P.GetTextFormatAt(0)) {
        const TextFormat* T = P.GetTextFormatAt(0);
        FontHandle* h = LookUpFont(T, false);
        if (h && h->GetFont()) {
            const float s = EffectiveFontSize(T, h);
            LineGlyph& g = AddGlyph(uint16_t(GlyphOf(h->GetFont(), 0x2022)));
            g.SetPixelSize(s * 2.0f / 3.0f);
            g.Flags |= HasSlots | FontSlot | ColorSlot;
            h->AddRef();
            FormatSlot fs;
            fs.Raw = 0;
            fs.Font = h;
            AddSlot(fs);
            FormatSlot cs;
            cs.Raw = 0;
            cs.Color = T->Color;
            AddSlot(cs);
            Line.LineFont = h;
            Line.LineColor = T->Color;
            Line.HasLineColor = true;
            Line.LastGlyph = int32_t(Line.GlyphCount++);
            Line.Pending = 300;
            Line.RoundedNoSpacing = 300;
        }
    }

    const char16_t sep = v.pDocument->Separator();
    const bool wrap = (v.TextFlags & DocView::WordWrap) != 0;
    for (;;) {
        const uint64_t i = Line.Index;
        if (i >= P.Length) {
            FinishLine();
            break;
        }
        char16_t ch = P.Text[i];
        if ((v.TextFlags & DocView::Password) && ch != sep && ch != 0) ch = '*';
        const TextFormat* T = FormatAt(i);

        if (CustomState == 1) {
            if (wrap && !Line.PrevWasImage && BreakAllowed(Line.PrevChar, ch)) Save(LastBreak);
            if (wantsBreaks) {
                if (Line.X == 0 && !LineHead.Valid) Save(LineHead);
                if (float(Line.X) > InnerWidth * 0.5f && !HalfWay.Valid) Save(HalfWay);
            }
        }

        uint32_t k = 1;
        ImageDesc* image = nullptr;
        size_t matched = 0;
        if (v.pSubstitutions && (image = v.pSubstitutions->MatchSubstitution(P.Text + i, size_t(P.Length - i), &matched)))
            k = uint32_t(matched ? matched : 1);
        else if (T->IsSet(ImageDescSet) && T->pImageDesc && ch != 0)
            image = T->pImageDesc;

        float A;
        int32_t counted, roundedPrev, roundedA = 0;
        unsigned glyph;
        bool white = false, noBreak = false;
        if (image) {
            const int32_t w = RoundHalfAway(image->ScreenWidth);
            A = float(int64_t(w) + 40);
            counted = w;
            roundedA = w;
            glyph = Font::MissingGlyph;
            roundedPrev = RoundHalfAway(Line.Pending);
        } else {
            noBreak = ch == 0xA0;
            white = IsWhite(ch);
            if (T != FontFormat) {
                pFont = LookUpFont(T, ch == 0);
                FontFormat = T;
            }
            Font* font = pFont ? pFont->GetFont() : nullptr;
            if (!font) {
                Line.Index += 1;
                Line.Placed += 1;
                continue;
            }
            FontSizePx = EffectiveFontSize(T, pFont);
            FontScaleQ = FontSizePx * 20.0f / 1024.0f;
            if (ch == sep || ch == 0) {
                glyph = GlyphOf(font, ' ');
                A = font->GetAdvance(glyph) * 0.5f * FontScaleQ;
            } else if (ch == 9) {
                glyph = Font::MissingGlyph;
                A = 0;
            } else {
                glyph = GlyphOf(font, ch);
                if (glyph == Font::MissingGlyph && ch == 0xA0) glyph = GlyphOf(font, ' ');
                if (glyph == Font::MissingGlyph && v.pLog && !(v.StateFlags & DocView::FontProblemLogged))
                    ReportMissingGlyph(T, ch, pFont);
                A = font->GetAdvance(glyph) * FontScaleQ;
            }
            if (Line.LastGlyph >= 0) {
                float kern = 0;
                Font* lineFont = Line.LineFont ? Line.LineFont->GetFont() : font;
                if (Line.Kerning && lineFont) kern = lineFont->GetKerningAdjustment(Line.PrevChar, ch) * FontScaleQ;
                roundedPrev = RoundHalfAway(Line.Pending + kern);
            } else {
                roundedPrev = RoundHalfAway(Line.Pending);
            }
            roundedA = (ch == 9 || ch == sep || ch == 0) ? 0 : RoundHalfAway(A);
            counted = white ? 0 : RoundHalfAway(A);
        }
        int32_t xBefore = SaturateInt32(int64_t(roundedPrev) + Line.X);

        const bool overflow =
            (CustomState == 1 && wrap && !white && Line.CharCount > 0 &&
             double(xBefore) + counted + Line.LeftInset + Line.Indent > double(InnerWidth) - Line.RightInset) ||
            (CustomState == 2 && Line.Placed == RequestedBreak);
        if (overflow) {
            if (QueryBreak(&k)) {
                Line.Index += k;
                Line.Placed += k;
                continue;
            }
            bool restored = false;
            if (LastBreak.Valid && LastBreak.Index < P.Length) {
                // The characters after the break opportunity are laid out again on the next line.
                Restore(LastBreak);
                restored = true;
            }
            LastBreak.Valid = false;
            if (Line.LastGlyph >= 0) Glyphs[size_t(Line.LastGlyph)].Flags |= WrapBreak;
            FinishLine();
            const int64_t nextPos = int64_t(P.StartIndex + Line.Index);
            ResetLineForNext();
            Line.TextPos = nextPos;
            if (restored) continue;
            // The character starts the new line.
            xBefore = 0;
            roundedPrev = 0;
        }

        if (Line.LastGlyph >= 0) Glyphs[size_t(Line.LastGlyph)].SetSignedAdvance(roundedPrev);
        LineGlyph& g = AddGlyph(uint16_t(glyph));
        if (image) {
            image->AddRef();
            FormatSlot is;
            is.Raw = 0;
            is.Image = image;
            AddSlot(is);
            g.Flags |= HasSlots | ImageSlot;
            g.SetCharCount(k);
            Line.Kerning = false;
            const float a = -image->Matrix.Ty();
            if (a > Line.Ascent) Line.Ascent = a;
            if (image->ScreenHeight - a > Line.Descent) Line.Descent = image->ScreenHeight - a;
            Line.TrailingSpaces = 0;
            Line.SolidWidth = SaturateInt32(int64_t(counted) + xBefore);
            if (T->HasUrl()) g.Flags |= LinkGlyph;
            Line.PrevWasImage = true;
        } else {
            g.SetPixelSize(FontSizePx);
            if (pFont != Line.LineFont) {
                pFont->AddRef();
                FormatSlot fs;
                fs.Raw = 0;
                fs.Font = pFont;
                AddSlot(fs);
                g.Flags |= HasSlots | FontSlot;
            }
            if (!Line.HasLineColor || T->Color != Line.LineColor) {
                FormatSlot cs;
                cs.Raw = 0;
                cs.Color = T->Color;
                AddSlot(cs);
                g.Flags |= HasSlots | ColorSlot;
            }
            if (ch == sep || ch == 0) {
                g.SetCharCount(ch == 0 ? 0 : 1);
                g.Flags |= NewlineGlyph | NotDrawn;
                Line.EndedWithBreak = true;
                if (i == 0) UpdateMetrics(pFont, FontScaleQ);
            } else {
                g.SetCharCount(1);
                if (white || noBreak) {
                    g.Flags |= SpaceGlyph;
                    GlyphBox box;
                    if (glyph == Font::MissingGlyph) g.Flags |= NotDrawn;
                    else if (pFont->GetFont()->GetGlyphBounds(glyph, &box); box.X1 >= box.X2 || box.Y1 >= box.Y2)
                        g.Flags |= NotDrawn;
                    ++Line.Spaces;
                    if (white) {
                        ++Line.TrailingSpaces;
                    } else {
                        Line.TrailingSpaces = 0;
                        Line.SolidWidth = SaturateInt32(int64_t(counted) + xBefore);
                    }
                } else {
                    Line.TrailingSpaces = 0;
                    Line.SolidWidth = SaturateInt32(int64_t(counted) + xBefore);
                }
                UpdateMetrics(pFont, FontScaleQ);
            }
            if (T->IsUnderline()) g.Flags |= Underlined;
            if (T->HasUrl()) g.Flags |= LinkGlyph;
            Line.LineFont = pFont;
            Line.LineColor = T->Color;
            Line.HasLineColor = true;
            Line.Kerning = T->IsKerning();
            Line.PrevWasImage = false;
            if (ch == 9) {
                if (Line.TabIndex < TabCount) {
                    const int64_t stop = int64_t(TabStops[Line.TabIndex++]) * 20;
                    if (stop > xBefore) A = float(stop - xBefore);
                } else {
                    const double interval = std::floor((double(FontSizePx) * 2 + 8) * 0.125) * 8 * 20;
                    if (interval > 0) A = float(std::floor((interval + xBefore) / interval) * interval - xBefore);
                }
            }
        }
        Line.LastGlyph = int32_t(Line.GlyphCount++);
        Line.CharCount += g.CharCount();
        Line.Pending = A;
        if (T->IsSet(LetterSpacingSet)) Line.Pending += float((T->LetterSpacing / 20) * 20);
        Line.RoundedNoSpacing = roundedA;
        Line.PrevChar = ch;
        Line.X = xBefore;
        Line.PrevGlyph = glyph == Font::MissingGlyph ? -1 : int32_t(glyph);
        Line.Index += k;
        Line.Placed += k;
    }
    ParagraphCopy.Clear();
}

} // namespace Vantorium::Render::Text
