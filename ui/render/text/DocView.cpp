#include "ui/render/text/DocView.h"

#include "ui/render/text/FlowPass.h"
#include "ui/render/text/FontHandle.h"
#include "ui/render/text/HtmlParser.h"
#include "ui/render/text/ImageDesc.h"
#include "ui/render/text/LineGlyphCursor.h"
#include "ui/render/text/MarkSet.h"
#include "ui/render/text/SubstitutionTable.h"
#include "ui/render/text/TextLayoutWriter.h"
#include "ui/render/text/TextRounding.h"
#include "ui/render/text/WideText.h"

#include <cfloat>
#include <cstring>
#include <new>

namespace Vantorium::Render::Text {

namespace {

// A listener that asks for formatting on every notice would otherwise keep the pass going forever.
constexpr int MaxExtraPasses = 3;

RectF Inset(const RectF& r)
{
    return RectF{r.x1 + 40, r.y1 + 40, r.x2 - 40, r.y2 - 40};
}

} // namespace

DocView::DocView(Allocator* allocator, FontManagerBase* fonts, Log* log) : pFontSource(fonts), pLog(log)
{
    pDocument = new (AutoHeap(this)) DocumentText(allocator, this);
}

DocView::~DocView()
{
    Detach();
    if (pSubstitutions) {
        pSubstitutions->~SubstitutionTable();
        GlobalHeap->Free(pSubstitutions);
    }
    if (pHighlighter) {
        pHighlighter->~MarkSet();
        GlobalHeap->Free(pHighlighter);
    }
}

void DocView::Detach()
{
    if (!pDocument) return;
    DocumentText* doc = pDocument;
    pDocument = nullptr;
    doc->Release();
    pListener = nullptr;
    pEditorKit = nullptr;
    Lines.RemoveLines(0, Lines.GetLineCount());
    Lines.Flags |= LineStore::Changed;
}

void DocView::SetSubstitutions(SubstitutionTable* table)
{
    if (pSubstitutions == table) return;
    if (pSubstitutions) {
        pSubstitutions->~SubstitutionTable();
        GlobalHeap->Free(pSubstitutions);
    }
    pSubstitutions = table;
}

void DocView::NotifyTextChanged(uint32_t mask) { StateFlags |= (mask & 0x100) ? ReflowAll : ReflowLines; }

void DocView::NotifyParagraphDropped(Paragraph* paragraph)
{
    bool inRun = false;
    for (size_t i = 0; i < Lines.GetLineCount(); ++i) {
        LineRecord* l = Lines.LineByIndex(i);
        if (l->GetParagraphId() == uint32_t(paragraph->Id)) {
            l->SetTextPos(-1);
            inRun = true;
        } else if (inRun) {
            break;
        }
    }
    StateFlags |= ReflowLines;
}

bool DocView::ReflowIfDue()
{
    if (InReflow || !(StateFlags & (ReflowLines | ReflowAll))) return false;
    Reflow();
    StateFlags &= uint8_t(~(ReflowLines | ReflowAll));
    return true;
}

void DocView::Reflow()
{
    if (InReflow) return;
    InReflow = true;
    for (int pass = 0; pass <= MaxExtraPasses; ++pass)
        if (!ReflowOnce(pass < MaxExtraPasses)) break;
    InReflow = false;
}

bool DocView::ReflowOnce(bool mayRepeat)
{
    Lines.ViewRect = Inset(Frame);
    if (!pDocument) return false;
    const uint32_t oldHLimit = HScrollLimit();
    const uint32_t oldVLimit = CachedLastLineLimit;
    if (GetTextAutoFit() != 0) StateFlags |= ReflowAll;
    const bool all = (StateFlags & ReflowAll) != 0;
    const bool editable = IsEditable();
    const float inner = Lines.ViewRect.x2 - Lines.ViewRect.x1;

    uint32_t contentWidth = 0, contentHeight = 0;
    bool limitsChanged = false;
    {
        FlowPass pass(this);
        size_t b = 0;
        for (size_t pi = 0; pi < pDocument->GetParagraphCount(); ++pi) {
            Paragraph& P = *pDocument->GetParagraph(pi);
            const bool hasText = P.GetLength() > 0;
            bool reused = false;
            while (LineRecord* L = Lines.LineByIndex(b)) {
                const uint32_t id = L->GetParagraphId();
                if (!all && id == uint32_t(P.Id) && L->GetParagraphModCount() == P.ModCount) {
                    uint64_t kept = 0;
                    const uint64_t start = pEditorKit ? pEditorKit->MapParagraphStart(P.StartIndex, &P, 0) : P.StartIndex;
                    for (; (L = Lines.LineByIndex(b)) && L->GetParagraphId() == uint32_t(P.Id); ++b) {
                        L->SetTextPos(int64_t(start + kept));
                        kept += L->GetTextLength();
                        const int32_t oldX = L->GetOffsetX(), oldY = L->GetOffsetY();
                        L->SetOffsetY(pass.RunningY);
                        if (L->GetWidth() > contentWidth) contentWidth = L->GetWidth();
                        if (hasText || editable) contentHeight = uint32_t(L->GetOffsetY()) + L->GetHeight();
                        pass.RunningY = SaturateInt32(int64_t(pass.RunningY) + L->GetHeight() + L->GetLeading());
                        if ((TextFlags & AutoWidth) && (L->GetAlignment() == 1 || L->GetAlignment() == 2)) {
                            const int64_t x = L->GetAlignment() == 1
                                                  ? int64_t(RoundHalfAway(inner)) - L->GetWidth()
                                                  : int64_t(RoundHalfAway(inner * 0.5f)) - L->GetWidth() / 2;
                            L->SetOffsetX(x < 0 ? 0 : SaturateInt32(x));
                            pass.Realign = true;
                        }
                        if (L->GetOffsetX() != oldX || L->GetOffsetY() != oldY) Lines.Flags |= LineStore::Changed;
                    }
                    reused = true;
                    break;
                }
                const bool dropped = L->GetTextPos() < 0;
                const bool changed = id == uint32_t(P.Id) && L->GetParagraphModCount() != P.ModCount;
                if (!dropped && !changed) break;
                size_t n = 1;
                while (Lines.LineByIndex(b + n) && Lines.LineByIndex(b + n)->GetParagraphId() == id) ++n;
                Lines.RemoveLines(b, n);
                Lines.Flags |= LineStore::Changed;
                if (changed) break;
            }
            if (reused) continue;
            pass.InsertAt = b;
            pass.FormatParagraph(P);
            b = pass.InsertAt;
            Lines.Flags |= LineStore::Changed;
            if (uint32_t(pass.WidestLine > 0 ? pass.WidestLine : 0) > contentWidth) contentWidth = uint32_t(pass.WidestLine);
            if (hasText || editable) {
                const int32_t bottom = pass.ParagraphY + pass.LastLineBottom;
                contentHeight = uint32_t(bottom > 0 ? bottom : 0);
            }
        }
        if (b < Lines.GetLineCount()) {
            Lines.RemoveLines(b, Lines.GetLineCount() - b);
            Lines.Flags |= LineStore::Changed;
        }
        ++FormatCounter;
        StateFlags &= uint8_t(~(ReflowLines | ReflowAll));
        ContentWidth = contentWidth;
        ContentHeight = contentHeight;

        // Auto-size.
        if (TextFlags & (AutoWidth | AutoHeight)) {
            RectF f = Frame;
            if (TextFlags & AutoWidth) {
                const float w = float(ContentWidth) + 80;
                if (GetAutoSizeAlign() == AutoSizeRight) f.x1 = f.x2 - w;
                else if (GetAutoSizeAlign() == AutoSizeCenter) f.x1 = f.x1 + ((f.x2 - f.x1) * 0.5f - w * 0.5f);
                f.x2 = f.x1 + w;
            }
            if (TextFlags & AutoHeight) {
                const float h = float(ContentHeight) + 80;
                if (GetVerticalAlign() == VAlignCenter) f.y1 = f.y1 + ((f.y2 - f.y1) * 0.5f - h * 0.5f);
                else if (GetVerticalAlign() == VAlignBottom) f.y1 = f.y2 - h;
                f.y2 = f.y1 + h;
            }
            if (!(f == Frame)) {
                Frame = f;
                Lines.ViewRect = Inset(Frame);
            }
        }

        // Auto-fit scales the lines made, without formatting them again.
        unsigned valign = GetVerticalAlign();
        if (GetTextAutoFit() != 0) {
            const RectF in = Inset(Frame);
            const float iw = in.x2 - in.x1, ih = in.y2 - in.y1;
            if (!(TextFlags & Multiline) && valign == VAlignNone) valign = VAlignCenter;
            float s;
            if (GetTextAutoFit() == AutoFitShrink) {
                const float sx = iw < float(ContentWidth) ? iw / float(ContentWidth) : 1;
                const float sy = ih < float(ContentHeight) ? ih / float(ContentHeight) : 1;
                s = sx < sy ? sx : sy;
            } else {
                const float sx = ContentWidth >= 20 ? iw / float(ContentWidth) : FLT_MAX;
                const float sy = ContentHeight >= 20 ? ih / float(ContentHeight) : FLT_MAX;
                s = sx < sy ? sx : sy;
                if (s == FLT_MAX) s = 1;
            }
            if (s != 1 && s > 0) {
                const int32_t m = Lines.MinLineHeight();
                if (m > 0 && float(m) * s < 120) s = 120.0f / float(m);
                ContentWidth = TruncToUInt32(double(ContentWidth) * s);
                ContentHeight = TruncToUInt32(double(ContentHeight) * s);
                Lines.ScaleLines(s);
            }
        }

        // Vertical scroll limit.
        const uint32_t lim = FirstLineLimit();
        if (lim < Lines.FirstVisibleLine) {
            const uint32_t fresh = FirstLineLimit();
            const uint32_t line = lim < fresh ? lim : fresh;
            if (line != Lines.FirstVisibleLine) {
                Lines.SetFirstVisibleLine(line);
                if (pListener) pListener->FirstLineMoved(this, line);
            }
        } else if (lim != oldVLimit) {
            limitsChanged = true;
        }

        // Vertical alignment.
        if (!(TextFlags & AutoHeight) && valign != VAlignNone) {
            const float top = Frame.y1 + 40, bottom = Frame.y2 - 40, avail = bottom - top;
            if (avail > float(ContentHeight)) {
                if (valign == VAlignTop) Lines.ViewRect = Inset(Frame);
                else if (valign == VAlignBottom) Lines.ViewRect.y1 = bottom - float(ContentHeight);
                else Lines.ViewRect.y1 = top + (avail * 0.5f - float(ContentHeight) * 0.5f);
            } else if (valign == VAlignBottom || valign == VAlignCenter) {
                float u = 0;
                bool first = true;
                for (int64_t i = int64_t(LastVisibleLine()); i >= 0; --i) {
                    const LineRecord* l = Lines.LineByIndex(size_t(i));
                    if (!l) break;
                    const float add = float(l->GetHeight()) + (first ? 0.0f : float(l->GetLeading()));
                    if (u + add > avail) break;
                    u += add;
                    first = false;
                }
                const float newTop = valign == VAlignBottom ? bottom - u : top + (avail * 0.5f - u * 0.5f);
                Lines.ViewRect = RectF{Frame.x1 + 40, newTop, Frame.x2 - 40, Frame.y2 - 40};
            }
        }

        if (pass.Realign) {
            const float w = Lines.ViewRect.x2 - Lines.ViewRect.x1;
            for (size_t i = 0; i < Lines.GetLineCount(); ++i) {
                LineRecord* l = Lines.LineByIndex(i);
                int64_t x;
                if (l->GetAlignment() == 1) x = int64_t(RoundHalfAway(w)) - l->GetWidth();
                else if (l->GetAlignment() == 2) x = int64_t(RoundHalfAway(w * 0.5f)) - l->GetWidth() / 2;
                else continue;
                l->SetOffsetX(x < 0 ? 0 : SaturateInt32(x));
            }
        }
    }

    if (mayRepeat && (StateFlags & (ReflowLines | ReflowAll))) return true;

    const uint32_t hl = HScrollLimit();
    if (hl < Lines.HScroll) {
        const uint32_t fresh = HScrollLimit();
        const uint32_t x = hl < fresh ? hl : fresh;
        if (x != Lines.HScroll) {
            Lines.SetHScroll(x);
            if (pListener) pListener->HScrollMoved(this, x);
        }
    } else if (hl != oldHLimit) {
        limitsChanged = true;
    }
    if (pListener) {
        if (limitsChanged && (pListener->ListenerFlags & DocumentListener::WantsLimitNotices))
            pListener->ScrollLimitsChanged(this);
        if (pListener && (pListener->ListenerFlags & DocumentListener::WantsReflowNotices)) pListener->ViewReflowed(this);
    }
    if (!editable && Frame.x2 - Frame.x1 >= float(ContentWidth) && Frame.y2 - Frame.y1 >= float(ContentHeight) &&
        Lines.HScroll == 0)
        Lines.Flags |= LineStore::FitsView;
    else
        Lines.Flags &= uint8_t(~LineStore::FitsView);
    if (pHighlighter) pHighlighter->ResetAdjustments();
    StateFlags &= uint8_t(~FirstFontMarked);
    if (Lines.GetLineCount() && Lines.LineByIndex(0)->GetGlyphCount()) {
        const FontHandle* h = Lines.FirstFontHandle();
        if (h && h->GetFont() && (h->GetFont()->Flags & Font::RasterText)) StateFlags |= FirstFontMarked;
    }
    return false;
}

// --- text content ---

void DocView::SetPlainText(const char* utf8, intptr_t length)
{
    if (!pDocument) return;
    pDocument->SetText(utf8, length);
    NotifyTextChanged(0x106);
}

void DocView::SetPlainText(const char16_t* text, intptr_t length)
{
    if (!pDocument) return;
    pDocument->SetText(text, length);
    NotifyTextChanged(0x106);
}

void DocView::AppendPlainText(const char* utf8, intptr_t length)
{
    if (!pDocument) return;
    const TextFormat* tf = nullptr;
    const ParagraphFormat* pf = nullptr;
    if (pDocument->GetLength() > 0 && pDocument->GetTextAndParagraphFormatAt(&tf, &pf, pDocument->GetLength())) {
        // An inline image covers its own character only.
        TextFormat plain;
        if (tf && tf->pImageDesc) {
            plain = *tf;
            plain.SetImageDesc(nullptr);
            tf = &plain;
        }
        pDocument->AppendText(utf8, length, StyledText::ModeEveryBreak, tf, pf);
    } else {
        pDocument->AppendText(utf8, length, StyledText::ModeEveryBreak, pDocument->GetDefaultTextFormat(),
                              pDocument->GetDefaultParagraphFormat());
    }
    NotifyTextChanged(6);
}

void DocView::AppendHtml(const char* utf8, intptr_t length, int condenseWhite, HTMLImageTagInfoArray* images)
{
    if (!pDocument || !utf8) return;
    const size_t n = length < 0 ? std::strlen(utf8) : size_t(length);
    HtmlParser::ParseHtmlUtf8(pDocument, utf8, n, images, (TextFlags & Multiline) != 0, condenseWhite != 0, false,
                              nullptr, nullptr);
    NotifyTextChanged(6);
}

void DocView::SetHtml(const char* utf8, intptr_t length, int condenseWhite, HTMLImageTagInfoArray* images,
                      bool applyDisplay, const TextFormat* textFormat, const ParagraphFormat* paragraphFormat)
{
    if (!pDocument) return;
    pDocument->Clear();
    const size_t n = !utf8 ? 0 : length < 0 ? std::strlen(utf8) : size_t(length);
    HtmlParser::ParseHtmlUtf8(pDocument, utf8, n, images, (TextFlags & Multiline) != 0, condenseWhite != 0,
                              applyDisplay, textFormat, paragraphFormat);
    NotifyTextChanged(0x106);
}

void DocView::SetHtml(const char16_t* text, intptr_t length, int condenseWhite, HTMLImageTagInfoArray* images,
                      bool applyDisplay, const TextFormat* textFormat, const ParagraphFormat* paragraphFormat)
{
    if (!pDocument) return;
    pDocument->Clear();
    const size_t n = !text ? 0 : length < 0 ? size_t(WideText::Length(text)) : size_t(length);
    HtmlParser::ParseHtml(pDocument, text, n, images, (TextFlags & Multiline) != 0, condenseWhite != 0, applyDisplay,
                          textFormat, paragraphFormat);
    NotifyTextChanged(0x106);
}

uint64_t DocView::ReplaceRange(const char16_t* text, uint64_t start, uint64_t end, uint64_t count)
{
    if (!pDocument) return 0;
    if (end > start) pDocument->Remove(start, int64_t(end - start));
    return pDocument->InsertString(text, start, intptr_t(count), StyledText::ModeEveryBreak, nullptr, nullptr);
}

String DocView::PlainText() const
{
    String s;
    PlainTextInto(&s);
    return s;
}

void DocView::PlainTextInto(String* out) const
{
    if (pDocument) pDocument->GetText(out);
    else out->AssignString("", 0);
}

String DocView::HtmlText() const { return pDocument ? pDocument->GetHtml() : String(); }

// --- formats ---

void DocView::ApplyTextFormat(const TextFormat& format, uint64_t start, uint64_t end)
{
    if (!pDocument) return;
    StateFlags &= uint8_t(~FontProblemLogged);
    pDocument->SetTextFormat(format, start, int64_t(end));
    NotifyTextChanged(1);
}

void DocView::ApplyParagraphFormat(const ParagraphFormat& format, uint64_t start, uint64_t end)
{
    if (!pDocument) return;
    pDocument->SetParagraphFormat(format, start, int64_t(end));
    NotifyTextChanged(1);
}

void DocView::AdoptFormatsAt(uint64_t position)
{
    if (!pDocument) return;
    uint64_t offset = 0;
    if (pDocument->GetParagraphAt(position, &offset) < 0) return;
    const uint64_t q = offset == 0 ? position : position - 1;
    const TextFormat* tf = nullptr;
    const ParagraphFormat* pf = nullptr;
    if (!pDocument->GetTextAndParagraphFormatAt(&tf, &pf, q)) return;
    pDocument->SetDefaultParagraphFormat(const_cast<ParagraphFormat*>(pf));
    pDocument->SetDefaultTextFormat(const_cast<TextFormat*>(tf));
}

uint64_t DocView::ApplyEdit(EditKind kind, const EditArgs& a)
{
    if (!pDocument) return 0;
    StyledText& d = *pDocument;
    const uint64_t L = LengthLimit;
    const uint64_t len = d.GetLength();
    const int mode = (TextFlags & Multiline) ? StyledText::ModeCrLf : StyledText::ModeSingleLine;
    const uint64_t lo = a.A < a.B ? a.A : a.B, hi = a.A < a.B ? a.B : a.A;
    const uint64_t loC = lo < len ? lo : len, hiC = hi < len ? hi : len;
    const uint64_t rest = len - (hiC - loC);
    const auto room = [&](uint64_t used, uint64_t want) -> uint64_t {
        if (L == 0 || used + want <= L) return want;
        return used >= L ? 0 : L - used;
    };
    uint64_t result = 0;
    switch (kind) {
    case PutChar:
        if (L != 0 && L < len + 1) return 0;
        result = d.InsertString(&a.Char, a.A, 1, StyledText::ModeEveryBreak, nullptr, nullptr);
        break;
    case PutPlainText:
        result = d.InsertString(a.Text, a.A, intptr_t(room(len, a.Count)), mode, nullptr, nullptr);
        break;
    case PutStyledText:
        if (!a.Source) return 0;
        result = d.InsertStyledText(*a.Source, a.A, int64_t(room(len, a.Source->GetLength())));
        break;
    case EraseChar:
        d.Remove(a.A, 1);
        result = 1;
        break;
    case EraseRange:
        d.Remove(lo, int64_t(hi - lo));
        result = hi - lo;
        break;
    case SwapForChar:
        if (L != 0 && L < rest + 1) return 0;
        result = d.InsertString(&a.Char, lo, 1, mode, nullptr, nullptr);
        d.Remove(lo + result, int64_t(hi - lo));
        break;
    case SwapForPlainText:
        result = d.InsertString(a.Text, lo, intptr_t(room(rest, a.Count)), mode, nullptr, nullptr);
        d.Remove(lo + result, int64_t(hi - lo));
        break;
    case SwapForStyledText:
        if (!a.Source) return 0;
        result = d.InsertStyledText(*a.Source, lo, int64_t(room(rest, a.Source->GetLength())));
        d.Remove(lo + result, int64_t(hi - lo));
        break;
    case EraseBackward: {
        uint64_t offset = 0;
        const intptr_t pi = d.GetParagraphAt(a.A, &offset);
        Paragraph* p = pi >= 0 ? d.GetParagraph(size_t(pi)) : nullptr;
        if (p && offset == 0 && p->Format) {
            const ParagraphFormat& F = *p->Format;
            ParagraphFormat change;
            bool any = false;
            if (F.IsBullet()) {
                change.SetBullet(false);
                any = true;
            } else if (F.Indent != 0 || F.BlockIndent != 0) {
                change.SetIndent(0);
                change.SetBlockIndent(0);
                any = true;
            }
            if (any) {
                p->SetParagraphFormat(d.GetAllocator(), change);
                NotifyTextChanged(2);
                return 0;
            }
        }
        if (a.A == 0) return 0;
        d.Remove(a.A - 1, 1);
        return 1;
    }
    default:
        return 0;
    }
    NotifyTextChanged(2);
    return result;
}

// --- flags and frame ---

void DocView::EnableWordWrap()
{
    if (TextFlags & WordWrap) return;
    TextFlags |= WordWrap;
    StateFlags |= ReflowAll;
}

void DocView::DisableWordWrap()
{
    if (!(TextFlags & WordWrap)) return;
    TextFlags &= uint8_t(~WordWrap);
    StateFlags |= ReflowAll;
}

void DocView::EnableAutoWidth()
{
    if (TextFlags & AutoWidth) return;
    TextFlags |= AutoWidth;
    StateFlags |= ReflowAll;
}

void DocView::EnableAutoHeight()
{
    if (TextFlags & AutoHeight) return;
    TextFlags |= AutoHeight;
    StateFlags |= ReflowAll;
}

bool DocView::HasAlignedParagraphs() const
{
    if (!pDocument) return false;
    for (size_t i = 0; i < pDocument->GetParagraphCount(); ++i) {
        const ParagraphFormat* f = pDocument->GetParagraph(i)->Format;
        if (f && f->GetAlignment() != AlignLeft) return true;
    }
    return false;
}

void DocView::SetFrame(const RectF& r, uint32_t mode)
{
    if (r == Frame) return;
    const float oldW = float(TruncToInt32(Frame.x2 - Frame.x1)), oldH = float(TruncToInt32(Frame.y2 - Frame.y1));
    Frame = r;
    Lines.ViewRect = Inset(r);
    if (mode != 1) return;
    const float newW = float(TruncToInt32(r.x2 - r.x1)), newH = float(TruncToInt32(r.y2 - r.y1));
    const bool fits = (Lines.Flags & LineStore::FitsView) != 0;
    const bool widthOk = newW == oldW || (!(TextFlags & WordWrap) && (newW >= oldW || !fits) &&
                                          GetAutoSizeAlign() == 0 && !HasAlignedParagraphs());
    const bool heightOk = newH >= oldH || !fits;
    const unsigned valign = GetVerticalAlign();
    if (GetTextAutoFit() == 0 && widthOk && heightOk && (valign == VAlignNone || valign == VAlignTop)) {
        ++FormatCounter;
        const uint32_t hl = HScrollLimitNow();
        if (hl < Lines.HScroll) ScrollToX(hl);
        const uint32_t lim = FirstLineLimit();
        if (lim < Lines.FirstVisibleLine) {
            const uint32_t fresh = FirstLineLimit();
            const uint32_t line = lim < fresh ? lim : fresh;
            if (line != Lines.FirstVisibleLine) {
                Lines.SetFirstVisibleLine(line);
                if (pListener) pListener->FirstLineMoved(this, line);
            }
        }
        Lines.Flags |= LineStore::Changed;
        return;
    }
    StateFlags |= ReflowAll;
}

RectF DocView::FrameNow()
{
    ReflowIfDue();
    return Frame;
}

float DocView::ContentWidthNow()
{
    ReflowIfDue();
    return float(ContentWidth);
}

float DocView::ContentHeightNow()
{
    ReflowIfDue();
    return float(ContentHeight);
}

// --- lines ---

uint32_t DocView::LineTotal()
{
    ReflowIfDue();
    return uint32_t(Lines.GetLineCount());
}

uint32_t DocView::LineAtY(float, float y)
{
    ReflowIfDue();
    const LinePosition p = Lines.LineAt(y + float(Lines.VScrollOffset()));
    return p.IsValid() ? p.Index : 0xFFFFFFFFu;
}

uint32_t DocView::LineOfPosition(uint64_t position)
{
    ReflowIfDue();
    const LinePosition p = Lines.LineOfTextPos(position);
    return p.IsValid() ? p.Index : 0xFFFFFFFFu;
}

int64_t DocView::LineCharCount(uint32_t line, bool* endsWithNewline)
{
    ReflowIfDue();
    const LineRecord* l = Lines.LineByIndex(line);
    if (endsWithNewline) *endsWithNewline = l && l->EndsWithNewline();
    return l ? int64_t(l->GetTextLength()) : -1;
}

int64_t DocView::LineStartPosition(uint32_t line)
{
    ReflowIfDue();
    const LineRecord* l = Lines.LineByIndex(line);
    return l ? l->GetTextPos() : -1;
}

const char16_t* DocView::LineTextOf(uint32_t line, uint64_t* count)
{
    if (!count) return nullptr;
    ReflowIfDue();
    const LineRecord* l = Lines.LineByIndex(line);
    if (!l || !pDocument || l->GetTextPos() < 0) return nullptr;
    uint64_t offset = 0;
    const intptr_t pi = pDocument->GetParagraphAt(uint64_t(l->GetTextPos()), &offset);
    if (pi < 0) return nullptr;
    const Paragraph* p = pDocument->GetParagraph(size_t(pi));
    *count = l->GetTextLength();
    return p->Text + offset;
}

bool DocView::LineMeasuresOf(uint32_t line, LineMeasures* out)
{
    if (!out) return false;
    ReflowIfDue();
    const LineRecord* l = Lines.LineByIndex(line);
    if (!l) return false;
    out->Width = SaturateInt32(l->GetWidth());
    out->Height = SaturateInt32(l->GetHeight());
    out->Ascent = l->GetBaseline();
    out->Descent = SaturateInt32(int64_t(out->Height) - out->Ascent);
    out->OffsetX = l->GetOffsetX();
    out->Leading = l->GetLeading();
    return true;
}

// --- scrolling ---

uint32_t DocView::HScrollLimit() const
{
    if (TextFlags & WordWrap) return 0;
    const float v = float(ContentWidth) - (Lines.ViewRect.x2 - Lines.ViewRect.x1) + (IsEditable() ? 1200.0f : 0.0f);
    return TruncToUInt32(v);
}

uint32_t DocView::CurrentHScroll()
{
    ReflowIfDue();
    return Lines.HScroll;
}

uint32_t DocView::CurrentFirstLine()
{
    ReflowIfDue();
    return Lines.FirstVisibleLine;
}

uint32_t DocView::HScrollLimitNow()
{
    ReflowIfDue();
    return HScrollLimit();
}

bool DocView::ScrollToX(uint32_t x)
{
    ReflowIfDue();
    const uint32_t limit = HScrollLimit();
    if (x > limit) x = limit;
    if (x == Lines.HScroll) return false;
    Lines.SetHScroll(x);
    if (pListener) pListener->HScrollMoved(this, x);
    return true;
}

uint32_t DocView::FirstLineLimit()
{
    ReflowIfDue();
    if (CachedAtFormat == FormatCounter) return CachedLastLineLimit;
    const size_t count = Lines.GetLineCount();
    uint32_t result = 0;
    if (count) {
        int64_t i = int64_t(count) - 1;
        uint32_t j = 0;
        bool none = false;
        if (!IsEditable() && Lines.LineByIndex(size_t(i))->GetTextLength() == 0) {
            if (i == 0) none = true;
            else {
                --i;
                j = 1;
            }
        }
        if (!none) {
            const LineRecord* li = Lines.LineByIndex(size_t(i));
            const float bottom = float(li->GetOffsetY()) + float(li->GetHeight());
            const float viewH = Lines.ViewRect.y2 - Lines.ViewRect.y1;
            for (int64_t k = i; k >= 0; --k) {
                if (j == 0 || bottom - viewH <= float(Lines.LineByIndex(size_t(k))->GetOffsetY())) ++j;
                else break;
            }
            result = uint32_t(count - j);
        }
    }
    CachedLastLineLimit = result;
    CachedAtFormat = FormatCounter;
    return result;
}

bool DocView::ScrollToLine(uint32_t line)
{
    const uint32_t limit = FirstLineLimit();
    if (line > limit) line = limit;
    if (line == Lines.FirstVisibleLine) return false;
    Lines.SetFirstVisibleLine(line);
    if (pListener) pListener->FirstLineMoved(this, line);
    return true;
}

uint32_t DocView::LastVisibleLine()
{
    ReflowIfDue();
    const float d = float(Lines.VScrollOffset());
    uint32_t last = 0;
    for (size_t i = Lines.FirstVisibleLine; i < Lines.GetLineCount(); ++i) {
        if (!(Lines.Flags & LineStore::NoCulling) && !Lines.IsLineVisible(i, -d)) break;
        last = uint32_t(i);
    }
    return last;
}

bool DocView::BringLineToBottom(uint32_t n)
{
    ReflowIfDue();
    const size_t count = Lines.GetLineCount();
    if (!count) return false;
    if (n >= count) n = uint32_t(count - 1);
    const LineRecord* ln = Lines.LineByIndex(n);
    const float bottom = float(ln->GetOffsetY()) + float(ln->GetHeight()) + float(ln->GetPositiveLeading());
    const float viewH = Lines.ViewRect.y2 - Lines.ViewRect.y1;
    uint32_t k = n;
    while (k > 0 && float(Lines.LineByIndex(k - 1)->GetOffsetY()) >= bottom - viewH) --k;
    const uint32_t limit = FirstLineLimit();
    if (k > limit) k = limit;
    if (k == Lines.FirstVisibleLine) return false;
    Lines.SetFirstVisibleLine(k);
    if (pListener) pListener->FirstLineMoved(this, k);
    return true;
}

// --- points and characters ---

namespace {

// Characters before the first glyph whose running advance passes u; the glyph itself when asked.
uint64_t CountTo(const LineRecord* l, float u, const LineGlyph** hit)
{
    float sum = 0;
    uint64_t chars = 0;
    const LineGlyph* g = l->Glyphs();
    for (uint32_t k = 0; k < l->GetGlyphCount(); ++k) {
        sum += float(g[k].SignedAdvance());
        if (sum > u) {
            if (hit) *hit = &g[k];
            return chars;
        }
        chars += g[k].CharCount();
    }
    if (hit) *hit = nullptr;
    return chars;
}

} // namespace

int64_t DocView::PositionAtPoint(float x, float y)
{
    ReflowIfDue();
    const float yy = y - (Lines.ViewRect.y1 - Frame.y1) + float(Lines.VScrollOffset());
    const float xx = x - (Lines.ViewRect.x1 - Frame.x1);
    const LinePosition p = Lines.LineAt(yy);
    if (!p.IsValid()) return -1;
    const LineRecord* l = Lines.LineByIndex(p.Index);
    if (xx < float(l->GetOffsetX()) || xx > float(l->GetOffsetX()) + float(l->GetWidth())) return -1;
    return l->GetTextPos() + int64_t(CountTo(l, xx - float(l->GetOffsetX()), nullptr));
}

int64_t DocView::CaretAtPoint(float x, float y)
{
    ReflowIfDue();
    if (!Lines.GetLineCount()) return 0;
    const float yy = y - (Lines.ViewRect.y1 - Frame.y1) + float(Lines.VScrollOffset());
    const float xx = x - (Lines.ViewRect.x1 - Frame.x1);
    LinePosition p = Lines.LineAt(yy);
    uint32_t line;
    if (p.IsValid()) line = p.Index;
    else line = y - (Lines.ViewRect.y1 - Frame.y1) <= 0 ? 0 : uint32_t(Lines.GetLineCount() - 1);
    return CaretInLineNow(line, xx);
}

int64_t DocView::CaretInLine(uint32_t line, float x)
{
    ReflowIfDue();
    return CaretInLineNow(line, x);
}

int64_t DocView::CaretInLineNow(uint32_t line, float x)
{
    const LineRecord* l = Lines.LineByIndex(line);
    if (!l) return -1;
    const float u = x - float(l->GetOffsetX()) + float(Lines.HScroll);
    float f = 0;
    uint64_t count = 0;
    const LineGlyph* g = l->Glyphs();
    for (uint32_t k = 0; k < l->GetGlyphCount(); ++k) {
        const int32_t adv = g[k].SignedAdvance();
        if (u < f + float(adv)) {
            if (u - f > float(uint32_t(adv) / 2)) count += g[k].CharCount();
            break;
        }
        if (!g[k].Has(NewlineGlyph)) count += g[k].CharCount();
        f += float(adv);
    }
    return l->GetTextPos() + int64_t(count);
}

namespace {

// The glyph whose index in the line is p - TextPos, with the sum of the advances before it.
const LineGlyph* GlyphOfPosition(const LineRecord* l, uint64_t p, float* before)
{
    const int64_t pos = l->GetTextPos();
    if (pos < 0 || p < uint64_t(pos)) return nullptr;
    const uint64_t index = p - uint64_t(pos);
    if (index >= l->GetGlyphCount()) return nullptr;
    float s = 0;
    for (uint64_t k = 0; k < index; ++k) s += float(l->Glyphs()[k].SignedAdvance());
    *before = s;
    return &l->Glyphs()[index];
}

} // namespace

bool DocView::CharBox(RectF* out, uint64_t p)
{
    if (!out || !pDocument || p >= pDocument->GetLength()) return false;
    ReflowIfDue();
    const LinePosition lp = Lines.LineOfTextPos(p);
    if (!lp.IsValid()) return false;
    const LineRecord* l = Lines.LineByIndex(lp.Index);
    float s = 0;
    const LineGlyph* g = GlyphOfPosition(l, p, &s);
    if (!g || g->Has(NewlineGlyph)) return false;
    out->x1 = 40 + s;
    out->x2 = 40 + s + float(g->SignedAdvance());
    out->y1 = float(l->GetOffsetY()) + 40;
    out->y2 = float(l->GetOffsetY()) + float(l->GetHeight());
    return true;
}

bool DocView::CharInkBox(RectF* out, uint64_t p)
{
    if (!out || !pDocument || p > pDocument->GetLength()) return false;
    ReflowIfDue();
    const LinePosition lp = Lines.LineOfTextPos(p);
    if (!lp.IsValid()) return false;
    const LineRecord* l = Lines.LineByIndex(lp.Index);
    float s = 0;
    const LineGlyph* target = GlyphOfPosition(l, p, &s);
    if (!target) return false;
    // The slots before the glyph decide its font and image.
    LineGlyphCursor c(l, nullptr);
    while (!c.IsAtEnd() && &c.GetGlyph() != target) c.NextGlyph();
    if (c.IsAtEnd()) return false;
    if (target->HasSlot(ImageSlot) && c.GetImage()) {
        const ImageDesc* img = c.GetImage();
        const float ox = -img->Matrix.Tx(), oy = -img->Matrix.Ty();
        out->x1 = s + 40 - ox;
        out->x2 = out->x1 + img->ScreenWidth;
        out->y1 = float(l->GetOffsetY()) + 40 - oy;
        out->y2 = out->y1 + img->ScreenHeight;
        return true;
    }
    const FontHandle* h = c.GetFontHandle();
    Font* font = h ? h->GetFont() : nullptr;
    if (!font) return false;
    GlyphBox b;
    font->GetGlyphBounds(target->Index == 0xFFFF ? Font::MissingGlyph : target->Index, &b);
    if (target->Has(NewlineGlyph)) b.X2 = b.X1 + (b.X2 - b.X1) / 3;
    const float q = target->PixelSize() * 20.0f / 1024.0f;
    const float top = float(l->GetBaseline()) - q * font->Ascent + 40;
    out->x1 = s + 40 + q * b.X1;
    out->x2 = s + 40 + q * b.X2;
    out->y1 = float(l->GetOffsetY()) + top;
    out->y2 = out->y1 + q * (font->Ascent + font->Descent);
    return true;
}

bool DocView::LinkAtPoint(float x, float y, uint64_t* rangeStart, uint64_t* rangeLength)
{
    ReflowIfDue();
    const float yy = y - (Lines.ViewRect.y1 - Frame.y1) + float(Lines.VScrollOffset());
    const float xx = x - (Lines.ViewRect.x1 - Frame.x1);
    const LinePosition lp = Lines.LineAt(yy);
    if (!lp.IsValid() || !pDocument) return false;
    const LineRecord* l = Lines.LineByIndex(lp.Index);
    if (xx < float(l->GetOffsetX()) || xx > float(l->GetOffsetX()) + float(l->GetWidth())) return false;
    const LineGlyph* hit = nullptr;
    const uint64_t count = CountTo(l, xx - float(l->GetOffsetX()) + float(Lines.HScroll), &hit);
    if (!hit || !hit->Has(LinkGlyph)) return false;
    if (!rangeStart && !rangeLength) return true;
    uint64_t start = 0, length = 0;
    const uint64_t p = uint64_t(l->GetTextPos()) + count;
    uint64_t offset = 0;
    const intptr_t pi = pDocument->GetParagraphAt(p, &offset);
    if (pi >= 0) {
        const Paragraph* para = pDocument->GetParagraph(size_t(pi));
        const TextFormat* at = para->GetTextFormatAt(offset);
        const String url = at ? at->Url : String();
        for (size_t r = 0; r < para->Runs.GetSize(); ++r) {
            const FormatRun& run = para->Runs[r];
            const uint64_t h = run.Start + para->StartIndex;
            const TextFormat* f = run.Format;
            if (f->IsSet(UrlSet) && !f->Url.IsEmpty() && TextFormat::EqualNoCase(f->Url, url)) {
                if (start + length >= h) {
                    length = h + run.Length - start;
                } else {
                    if (p < h) break;
                    start = h;
                    length = run.Length;
                }
            } else {
                if (p < h) break;
                start = length = 0;
            }
        }
    }
    if (rangeStart) *rangeStart = start;
    if (rangeLength) *rangeLength = length;
    return true;
}

int64_t DocView::ParagraphStartOf(uint64_t position) const
{
    if (!pDocument) return -1;
    uint64_t offset = 0;
    const intptr_t pi = pDocument->GetParagraphAt(position, &offset);
    return pi < 0 ? -1 : int64_t(pDocument->GetParagraph(size_t(pi))->StartIndex);
}

int64_t DocView::ParagraphLengthAt(uint64_t position) const
{
    if (!pDocument) return -1;
    uint64_t offset = 0;
    const intptr_t pi = pDocument->GetParagraphAt(position, &offset);
    return pi < 0 ? -1 : int64_t(pDocument->GetParagraph(size_t(pi))->GetLength());
}

// --- selection and highlights ---

MarkSet* DocView::Highlights()
{
    if (!pHighlighter) {
        const AllocLabel label(74);
        void* block = GlobalHeap->AllocInOwnerHeap(this, sizeof(MarkSet), &label);
        if (!block) return nullptr;
        pHighlighter = new (block) MarkSet();
        pHighlighter->ViewFloats[0] = pHighlighter->ViewFloats[1] = -1.0f;
        pHighlighter->ViewWord = 0;
    }
    return pHighlighter;
}

MarkRange* DocView::SelectionMark()
{
    MarkSet* set = Highlights();
    if (!set) return nullptr;
    if (MarkRange* r = set->FindRange(0x7FFFFFFF)) return r;
    MarkRange r;
    r.Start = 0;
    r.Length = 0;
    r.EditOffset = -1;
    r.AdjStart = 0;
    r.AdjLength = 0;
    r.Id = 0x7FFFFFFF;
    r.Style.BackgroundColor = 0xFF000000;
    r.Style.TextColor = 0xFFFFFFFF;
    r.Style.UnderlineColor = 0;
    r.Style.Flags = MarkBackgroundSet | MarkTextColorSet;
    return set->AddRangeWithId(r);
}

MarkSet* DocView::HighlightsForChange()
{
    if (pHighlighter) pHighlighter->AdjustedValid = 0;
    return pHighlighter;
}

void DocView::SetSelection(int64_t start, int64_t end, bool highlight)
{
    SelectionStart = start;
    SelectionEnd = end;
    if (!highlight) return;
    MarkRange* mark = SelectionMark();
    if (!mark) return;
    const int64_t s = start < end ? start : end, e = start < end ? end : start;
    const uint64_t length = uint64_t(e) - uint64_t(s);
    if (mark->Start != uint64_t(s) || mark->Length != length) {
        mark->Start = uint64_t(s);
        mark->Length = length;
        pHighlighter->AdjustedValid = 0;
    }
}

void DocView::SetSelectionBackground(uint32_t color)
{
    MarkRange* mark = SelectionMark();
    if (!mark) return;
    const uint32_t current = (mark->Style.Flags & MarkBackgroundSet) ? mark->Style.BackgroundColor : 0;
    if (color == current) return;
    mark->Style.Flags |= MarkBackgroundSet;
    mark->Style.BackgroundColor = color;
    pHighlighter->AdjustedValid = 0;
}

void DocView::SetSelectionTextColor(uint32_t color)
{
    MarkRange* mark = SelectionMark();
    if (!mark) return;
    const uint32_t current = (mark->Style.Flags & MarkTextColorSet) ? mark->Style.TextColor : 0;
    if (color == current) return;
    mark->Style.Flags |= MarkTextColorSet;
    mark->Style.TextColor = color;
    pHighlighter->AdjustedValid = 0;
}

void DocView::BuildTextLayout(TextLayoutWriter* w)
{
    if (pHighlighter && !pHighlighter->AdjustedValid) {
        pHighlighter->ResetAdjustments();
        pHighlighter->AdjustedValid = 1;
    }
    // The shadow words keep the writer's last values when the filter has no shadow.
    RasterParams params = w->Params;
    LoadRasterParams(&params, Filter);
    uint16_t both = 0;
    if (TextFlags & AdvancedRaster) both |= 0x1;
    if (TextFlags & LayoutBit2) both |= 0x2;
    params.Glyph.Flags |= both;
    params.Shadow.Flags |= both;
    uint16_t& first = params.Glyph.Flags;
    if (StateFlags & FirstFontMarked) first = uint16_t((first & ~0x6) | 0x101);
    else first &= uint16_t(~0x100);
    first = uint16_t((first & ~0x18) | ((LayoutFlags & 0x01) ? 0x08 : 0) | ((LayoutFlags & 0x02) ? 0x10 : 0));
    const float nibble = RasterNibble >= 0 && RasterNibble < 16 ? RasterNibble : 0;
    first = uint16_t((first & 0x0FFF) | (uint32_t(nibble) << 12));

    Lines.EmitLayout(w, pHighlighter, params);
    if ((BorderColor >> 24) || (BackgroundColor >> 24)) w->AddFieldFrame(BackgroundColor, BorderColor);
    if (pEditorKit) pEditorKit->AddRecords(w);
    ReflowIfDue();
    w->Bounds = Frame;
}

} // namespace Vantorium::Render::Text
