#include "ui/player/EditorKit.h"

#include "ui/kernel/CharClassTable.h"
#include "ui/kernel/Timer.h"
#include "ui/kernel/UnicodeCase.h"
#include "ui/player/EditorKitListener.h"
#include "ui/player/RestrictSet.h"
#include "ui/player/TextClipboard.h"
#include "ui/player/TextKeyMap.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/MarkSet.h"
#include "ui/render/text/StyledText.h"
#include "ui/render/text/TextFormat.h"
#include "ui/render/text/TextLayoutWriter.h"

#include <cmath>

namespace Vantorium::Wqo::Text {

using Render::RectF;
using Render::Text::DocView;
using Render::Text::EditArgs;
namespace Edit = Render::Text;

namespace {

constexpr float kCursorWidth = 20.0f;     // one pixel
constexpr float kScrollMargin = 1200.0f;  // keeps some text visible beside the caret
constexpr uint32_t kNoLine = 0xFFFFFFFFu;

uint32_t OtherCase(uint32_t ch)
{
    if (ch > 0xFFFF) return ch;
    const uint16_t up = ToUpperChar(uint16_t(ch));
    return up != ch ? up : ToLowerChar(uint16_t(ch));
}

} // namespace

EditorKit::EditorKit(DocView* view) : pView(view), pTicks(&Timer::GetTicks)
{
    if (pView) {
        pView->AddRef();
        pView->SetEditorKit(this);
    }
}

EditorKit::~EditorKit()
{
    if (pView) pView->Release();
}

void EditorKit::Detach()
{
    DocView* view = pView;
    if (!view) return;
    pView = nullptr;
    Ptr<EditorKit> keep(this);
    if (view->pEditorKit.Get() == this) view->SetEditorKit(nullptr);
    view->Release();
}

void EditorKit::SetClipboard(TextClipboard* clipboard) { pClipboard = clipboard; }
void EditorKit::SetKeyMap(TextKeyMap* keyMap) { pKeyMap = keyMap; }

uint64_t EditorKit::TextLength() const
{
    return pView && pView->GetDocument() ? pView->GetDocument()->GetLength() : 0;
}

void EditorKit::GetSelection(uint64_t* lo, uint64_t* hi) const
{
    int64_t a = pView ? pView->SelectionStart : -1, b = pView ? pView->SelectionEnd : -1;
    if (a < 0 || b < 0) a = b = int64_t(CursorPos == NoPosition ? TextLength() : CursorPos);
    *lo = uint64_t(a < b ? a : b);
    *hi = uint64_t(a < b ? b : a);
}

int64_t EditorKit::Admit(uint32_t ch) const
{
    if (!pRestrict || pRestrict->Contains(ch)) return ch;
    const uint32_t other = OtherCase(ch);
    return other != ch && pRestrict->Contains(other) ? int64_t(other) : -1;
}

// --- lines and positions ---

uint32_t EditorKit::LineOf(uint64_t position) const
{
    const uint32_t total = pView->LineTotal();
    if (!total) return kNoLine;
    const uint32_t line = pView->LineOfPosition(position);
    return line == kNoLine || line >= total ? total - 1 : line;
}

uint64_t EditorKit::LineEndPosition(uint32_t line) const
{
    bool newline = false;
    const int64_t start = pView->LineStartPosition(line);
    const int64_t count = pView->LineCharCount(line, &newline);
    if (start < 0 || count < 0) return TextLength();
    const uint64_t end = uint64_t(start) + uint64_t(count);
    return newline && end > uint64_t(start) ? end - 1 : end;
}

uint64_t EditorKit::PositionInLine(uint32_t line, float x) const
{
    const int64_t p = pView->CaretInLine(line, x - float(pView->CurrentHScroll()));
    return p < 0 ? TextLength() : uint64_t(p);
}

bool EditorKit::GetCursorRect(uint64_t position, CursorRect* out) const
{
    if (!out || !pView) return false;
    const uint32_t line = LineOf(position);
    const Render::Text::LineRecord* l = line == kNoLine ? nullptr : pView->Lines.LineByIndex(line);
    if (!l || l->GetTextPos() < 0) return false;
    const uint64_t chars = position > uint64_t(l->GetTextPos()) ? position - uint64_t(l->GetTextPos()) : 0;
    float x = float(l->GetOffsetX());
    uint64_t seen = 0;
    uint32_t k = 0;
    const Render::Text::LineGlyph* g = l->Glyphs();
    for (; k < l->GetGlyphCount() && seen < chars; ++k) {
        x += float(g[k].SignedAdvance());
        seen += g[k].CharCount();
    }
    float width = kCursorWidth;
    if (k < l->GetGlyphCount() && !g[k].Has(Render::Text::NewlineGlyph) && g[k].SignedAdvance() > 0)
        width = float(g[k].SignedAdvance());
    out->Rect = {x, float(l->GetOffsetY()), x + width, float(l->GetOffsetY()) + float(l->GetHeight())};
    out->Line = line;
    out->GlyphCount = k;
    out->Alignment = l->GetAlignment();
    return true;
}

float EditorKit::CursorX(uint64_t position) const
{
    CursorRect r;
    return GetCursorRect(position, &r) ? r.Rect.x1 : 0.0f;
}

uint64_t EditorKit::SnapToSubstitution(uint64_t position) const
{
    const uint32_t line = LineOf(position);
    const Render::Text::LineRecord* l = line == kNoLine ? nullptr : pView->Lines.LineByIndex(line);
    if (!l || l->GetTextPos() < 0 || position < uint64_t(l->GetTextPos())) return position;
    uint64_t first = uint64_t(l->GetTextPos());
    const Render::Text::LineGlyph* g = l->Glyphs();
    for (uint32_t k = 0; k < l->GetGlyphCount(); ++k) {
        const uint64_t n = g[k].CharCount() ? g[k].CharCount() : 1;
        if (position > first && position < first + n)
            return CursorPos != NoPosition && position < CursorPos ? first : first + n;
        if (position < first + n) break;
        first += n;
    }
    return position;
}

// --- cursor and selection ---

void EditorKit::SetCursorPos(uint64_t position, bool extend)
{
    if (!pView) return;
    const uint64_t previous = CursorPos;
    if (position != NoPosition) {
        const uint64_t length = TextLength();
        if (position > length) position = length;
        if (!IsFlag(ReadOnly)) Flags |= CursorVisible;
        BlinkAccumulator = 0;
        if (pView->GetSubstitutions()) position = SnapToSubstitution(position);
    }
    CursorPos = position;
    CachedCounter = uint16_t(pView->FormatCounter - 1);
    PreferredX = -1.0f;
    if (position != NoPosition) ScrollToPosition(position, IsFlag(WideCursor));
    if (IsFlag(Selectable) && position != NoPosition) {
        const int64_t p = int64_t(position);
        int64_t anchor = pView->SelectionStart, far = pView->SelectionEnd;
        if (anchor < 0) anchor = far = int64_t(previous == NoPosition ? position : previous);
        if (!extend) pView->SetSelection(p, p, true);
        else if (IsFlag(ShiftPressed) || IsFlag(MouseCaptured)) {
            if (far != p) pView->SetSelection(anchor, p, true);
        } else if (anchor != p || far != p) {
            pView->SetSelection(p, p, true);
        }
    }
    if (pListener) pListener->EditorCursorMoved(this);
}

void EditorKit::SetSelection(uint64_t start, uint64_t end)
{
    if (!pView) return;
    if (!(IsFlag(ReadOnly) && !IsFlag(Selectable))) SetCursorPos(end, IsFlag(Selectable));
    pView->SetSelection(int64_t(start), int64_t(end), true);
}

void EditorKit::SetCursorAt(uint64_t position)
{
    SetCursorPos(position, false);
}

void EditorKit::ScrollToPosition(uint64_t position, bool wideCursor)
{
    if (!pView || (pView->TextFlags & DocView::AutoWidth)) return;
    CursorRect c;
    if (!GetCursorRect(position, &c)) return;
    const float scroll = float(pView->CurrentHScroll());
    const float viewWidth = pView->Lines.ViewRect.x2 - pView->Lines.ViewRect.x1;
    const float left = c.Rect.x1 - scroll;
    const float right = (wideCursor ? c.Rect.x2 : c.Rect.x1 + kCursorWidth) - scroll;
    const float margin = c.Alignment == 0 ? kScrollMargin : 0.0f;
    float target = scroll;
    if (right > viewWidth) {
        target = scroll + (left - viewWidth) + margin;
        if (position > 0) {
            const float previousLeft = CursorX(position - 1) - 40.0f;
            if (target > previousLeft) target = previousLeft;
        }
    } else if (left < 0) {
        target = scroll - margin + left;
    }
    if (target < 0) target = 0;
    const uint32_t x = uint32_t(target);
    if (x != pView->CurrentHScroll() && (!(pView->TextFlags & DocView::WordWrap) || x < pView->CurrentHScroll()))
        pView->ScrollToX(x);
    if (c.Line < pView->CurrentFirstLine()) pView->ScrollToLine(c.Line);
    else if (c.Line > pView->LastVisibleLine()) pView->BringLineToBottom(c.Line);
}

void EditorKit::ResetBlink(bool visible, bool hold)
{
    if (!IsFlag(ReadOnly)) SetFlag(CursorVisible, visible);
    BlinkAccumulator = 0;
    if (hold) Flags |= CursorBlinkHold;
}

void EditorKit::Advance(double seconds)
{
    const double d = seconds - LastTime;
    LastTime = seconds;
    if (!pView) return;
    if (!IsFlag(ReadOnly)) {
        BlinkAccumulator += d;
        if (BlinkAccumulator > BlinkPeriodSeconds) {
            if (!IsFlag(CursorBlinkHold)) {
                Flags ^= CursorVisible;
                if (pListener) pListener->EditorBlinkChanged(this, IsFlag(CursorVisible));
            }
            BlinkAccumulator = 0;
            Flags &= uint16_t(~CursorBlinkHold);
        }
    }
    if (!IsFlag(MouseCaptured)) return;
    // A drag held above or below the view keeps selecting into the hidden lines.
    const RectF& frame = pView->GetFrame();
    const RectF& view = pView->Lines.ViewRect;
    const float x = LastClickX - (view.x1 - frame.x1) + float(pView->CurrentHScroll());
    uint32_t line = kNoLine;
    if (LastClickY <= view.y1 - frame.y1) {
        if (pView->CurrentFirstLine() > 0) line = pView->CurrentFirstLine() - 1;
    } else if (LastClickY >= view.y2 - frame.y1) {
        const uint32_t below = pView->LastVisibleLine() + 1;
        if (below < pView->LineTotal()) line = below;
    }
    if (line == kNoLine) return;
    const uint64_t p = PositionInLine(line, x);
    if (p != CursorPos) SetCursorPos(p, IsFlag(Selectable));
}

// --- keys ---

bool EditorKit::OnKeyDown(int32_t keyCode, uint8_t specKeys)
{
    if (!pView) return false;
    if (pListener) keyCode = pListener->TranslateKeyCode(this, keyCode);
    const bool shiftOnEntry = IsFlag(ShiftPressed);
    const TextKeyMap::KeyMapEntry* entry =
        pKeyMap ? pKeyMap->FindAction(keyCode, specKeys, TextKeyMap::KeyDown) : nullptr;
    if (!entry) return false;

    const uint64_t length = TextLength();
    const uint64_t cur = CursorPos == NoPosition ? length : CursorPos;
    uint64_t lo = 0, hi = 0;
    GetSelection(&lo, &hi);
    const bool selection = lo != hi;
    const bool shift = IsFlag(ShiftPressed);
    uint64_t h = cur;
    bool changed = false, vertical = false;
    // Copy and the actions that do nothing leave the cursor and the selection alone.
    bool moves = true;
    float x = -1.0f;
    const auto columnX = [&] { return PreferredX >= 0 ? PreferredX : CursorX(cur); };
    // The position on the line delta lines away, at the kept column.
    const auto lineAway = [&](int64_t delta) -> uint64_t {
        vertical = true;
        x = columnX();
        const uint32_t line = LineOf(cur);
        if (line == kNoLine) return delta < 0 ? 0 : length;
        const int64_t target = int64_t(line) + delta;
        if (target < 0) return 0;
        if (target >= int64_t(pView->LineTotal())) return length;
        return PositionInLine(uint32_t(target), x);
    };

    switch (entry->Action) {
    case TextKeyMap::KeyAct_EnterSelectionMode:
        if (IsFlag(Selectable)) Flags |= ShiftPressed;
        return false;
    case TextKeyMap::KeyAct_Left:
        h = !shift && selection ? lo : (cur > 0 ? cur - 1 : 0);
        break;
    case TextKeyMap::KeyAct_Right:
        h = !shift && selection ? hi : (cur < length ? cur + 1 : length);
        break;
    case TextKeyMap::KeyAct_Up:
        h = !shift && selection ? lo : lineAway(-1);
        break;
    case TextKeyMap::KeyAct_Down:
        h = !shift && selection ? hi : lineAway(1);
        break;
    case TextKeyMap::KeyAct_PageUp:
    case TextKeyMap::KeyAct_PageDown: {
        const int64_t page = int64_t(pView->LastVisibleLine()) - int64_t(pView->CurrentFirstLine()) + 1;
        h = lineAway(entry->Action == TextKeyMap::KeyAct_PageUp ? -page : page);
        break;
    }
    case TextKeyMap::KeyAct_LineHome: {
        const uint32_t line = LineOf(cur);
        const int64_t start = line == kNoLine ? 0 : pView->LineStartPosition(line);
        h = start < 0 ? 0 : uint64_t(start);
        break;
    }
    case TextKeyMap::KeyAct_LineEnd: {
        const uint32_t line = LineOf(cur);
        h = line == kNoLine ? length : LineEndPosition(line);
        break;
    }
    case TextKeyMap::KeyAct_PageHome: {
        const int64_t start = pView->LineTotal() ? pView->LineStartPosition(pView->CurrentFirstLine()) : 0;
        h = start < 0 ? 0 : uint64_t(start);
        break;
    }
    case TextKeyMap::KeyAct_PageEnd:
        h = pView->LineTotal() ? LineEndPosition(pView->LastVisibleLine()) : length;
        break;
    case TextKeyMap::KeyAct_DocHome:
        h = 0;
        break;
    case TextKeyMap::KeyAct_DocEnd:
        h = length;
        break;
    case TextKeyMap::KeyAct_Backspace:
        if (IsFlag(ReadOnly)) return false;
        Flags &= uint16_t(~ShiftPressed);
        if (selection && (!pListener || pListener->MayRemove(this, lo, hi - lo))) {
            pView->ApplyEdit(Edit::EraseRange, EditArgs{lo, hi});
            h = lo;
        } else if (!selection && (cur == 0 || !pListener || pListener->MayRemove(this, cur - 1, 1))) {
            const uint64_t removed = pView->ApplyEdit(Edit::EraseBackward, EditArgs{cur, 0});
            h = cur - removed;
        }
        changed = true;
        break;
    case TextKeyMap::KeyAct_Delete:
        if (IsFlag(ReadOnly)) return false;
        Flags &= uint16_t(~ShiftPressed);
        if (selection) {
            if (!pListener || pListener->MayRemove(this, lo, hi - lo)) {
                pView->ApplyEdit(Edit::EraseRange, EditArgs{lo, hi});
                h = lo;
            }
            changed = true;
        } else if (cur < length) {
            if (!pListener || pListener->MayRemove(this, cur, 1)) pView->ApplyEdit(Edit::EraseChar, EditArgs{cur, 0});
            changed = true;
        }
        break;
    case TextKeyMap::KeyAct_Copy:
        if (pClipboard) {
            CopyToClipboard(lo, hi, IsFlag(UseRichClipboard));
            Flags &= uint16_t(~ShiftPressed);
        }
        moves = false;
        break;
    case TextKeyMap::KeyAct_Cut:
        moves = false;
        if (!pClipboard) break;
        if (IsFlag(ReadOnly)) {
            CopyToClipboard(lo, hi, IsFlag(UseRichClipboard));
            Flags &= uint16_t(~ShiftPressed);
            break;
        }
        moves = true;
        CutToClipboard(lo, hi, IsFlag(UseRichClipboard));
        h = lo;
        changed = true;
        break;
    case TextKeyMap::KeyAct_Paste: {
        const int64_t p = Paste(lo, hi, IsFlag(UseRichClipboard));
        if (p >= 0) {
            h = uint64_t(p);
            changed = true;
        } else {
            moves = false;
        }
        break;
    }
    case TextKeyMap::KeyAct_SelectAll:
        SetCursorPos(length, IsFlag(Selectable));
        pView->SetSelection(0, int64_t(length), true);
        return true;
    default:
        moves = false;
        break;
    }

    bool moved = false;
    if (changed && (h != cur || selection)) {
        // An edit takes the selection with it: the cursor stands alone where the edit ended.
        SetCursorPos(h, false);
        moved = true;
    } else if (h != cur) {
        SetCursorPos(h, IsFlag(Selectable));
        if (vertical) PreferredX = x;
        moved = true;
    } else if (moves && !IsFlag(ShiftPressed) && selection) {
        SetCursorPos(h, false);
        moved = true;
    }
    if (changed) {
        if (!moved) CachedCounter = uint16_t(pView->FormatCounter - 1);
        if (pListener) pListener->EditorTextChanged(this);
    }
    if (shiftOnEntry && IsFlag(Selectable)) Flags |= ShiftPressed;
    return moved || changed;
}

bool EditorKit::OnKeyUp(int32_t keyCode, uint8_t specKeys)
{
    if (pListener) keyCode = pListener->TranslateKeyCode(this, keyCode);
    const TextKeyMap::KeyMapEntry* entry = pKeyMap ? pKeyMap->FindAction(keyCode, specKeys, TextKeyMap::KeyUp) : nullptr;
    if (entry && entry->Action == TextKeyMap::KeyAct_LeaveSelectionMode && IsFlag(Selectable))
        Flags &= uint16_t(~ShiftPressed);
    return true;
}

// --- characters ---

bool EditorKit::OnChar(uint32_t ch)
{
    if (!pView || ch == 0 || IsFlag(MouseCaptured)) return false;
    const int64_t admitted = Admit(ch);
    if (admitted < 0 || IsFlag(ReadOnly)) return false;
    ch = uint32_t(admitted);
    const bool multiline = (pView->TextFlags & DocView::Multiline) != 0;
    if (ch == 13) {
        if (!multiline) return false;
        Flags &= uint16_t(~ShiftPressed);
        ch = pView->GetDocument()->Separator();
    } else if (ch < 32) {
        return false;
    }
    const uint64_t length = TextLength();
    const uint64_t cur = CursorPos == NoPosition || CursorPos > length ? length : CursorPos;
    uint64_t lo = 0, hi = 0;
    GetSelection(&lo, &hi);
    if (lo == hi) lo = hi = cur;
    if (lo == hi && IsFlag(Overwrite) && ch != pView->GetDocument()->Separator() && cur < length) hi = cur + 1;

    char16_t units[2];
    uint64_t count = 1;
    if (ch > 0xFFFF) {
        // Outside the 16-bit plane the character goes in as its surrogate pair.
        const uint32_t v = ch - 0x10000;
        units[0] = char16_t(0xD800 + (v >> 10));
        units[1] = char16_t(0xDC00 + (v & 0x3FF));
        count = 2;
    } else {
        units[0] = char16_t(ch);
    }
    if (pListener) {
        if (lo != hi && !pListener->MayRemove(this, lo, hi - lo)) return false;
        if (!pListener->MayInsert(this, lo, count, units)) return false;
    }
    uint64_t inserted = 0;
    if (count == 2) {
        inserted = pView->ApplyEdit(lo == hi ? Edit::PutPlainText : Edit::SwapForPlainText,
                                    EditArgs{lo, hi, 0, units, 2});
    } else {
        inserted = pView->ApplyEdit(lo == hi ? Edit::PutChar : Edit::SwapForChar, EditArgs{lo, hi, units[0]});
    }
    // A full field takes nothing: the text did not change and nobody hears of it.
    if (inserted == 0) return false;
    const uint64_t target = lo + inserted;
    const bool moved = target != cur || lo != hi;
    if (moved) SetCursorPos(target, false);
    if (pListener) pListener->EditorTextChanged(this);
    return moved;
}

// --- mouse ---

void EditorKit::OnMouseDown(float x, float y, uint32_t buttons)
{
    if (!pView || !(buttons & 1)) return;
    const RectF& frame = pView->GetFrame();
    const float px = std::floor(x - frame.x1), py = std::floor(y - frame.y1);
    const uint32_t now = uint32_t(pTicks() / 1000);
    const bool quick = HasClick && px == LastClickX && py == LastClickY && now - LastClickTime <= DoubleClickMs;
    const bool triple = quick && IsFlag(DoubleClicked);
    SetFlag(DoubleClicked, quick);
    HasClick = true;
    LastClickX = px;
    LastClickY = py;
    LastClickTime = now;
    if (!pView->LineTotal()) return;
    const int64_t hit = pView->CaretAtPoint(px, py);
    if (hit < 0) return;
    const uint64_t pos = uint64_t(hit);
    SetCursorPos(pos, IsFlag(Selectable));
    if (!IsFlag(Selectable) || IsFlag(MouseCaptured)) return;
    Flags |= MouseCaptured;
    if (quick && !triple) {
        ArrayData<char16_t> text(nullptr, 74);
        pView->GetDocument()->GetText(&text, 0, -1);
        const uint64_t length = TextLength();
        uint64_t a = pos, b = pos;
        while (a > 0 && CharClassTable::WordChars.Contains(uint16_t(text[a - 1]))) --a;
        while (b < length && CharClassTable::WordChars.Contains(uint16_t(text[b]))) ++b;
        SetCursorPos(b, false);
        pView->SetSelection(int64_t(a), int64_t(b), true);
    } else if (triple) {
        const int64_t start = pView->ParagraphStartOf(pos);
        const int64_t size = pView->ParagraphLengthAt(pos);
        if (start < 0 || size < 0) return;
        uint64_t end = uint64_t(start) + (size > 0 ? uint64_t(size) - 1 : 0);
        if (end > TextLength()) end = TextLength();
        SetCursorPos(end, false);
        pView->SetSelection(start, int64_t(end), true);
    } else if (!IsFlag(ShiftPressed)) {
        pView->SetSelection(int64_t(pos), int64_t(pos), true);
    }
}

void EditorKit::OnMouseMove(float x, float y)
{
    if (!pView || !IsFlag(MouseCaptured)) return;
    const RectF& frame = pView->GetFrame();
    LastClickX = std::floor(x - frame.x1);
    LastClickY = std::floor(y - frame.y1);
    const int64_t hit = pView->CaretAtPoint(LastClickX, LastClickY);
    if (hit < 0) return;
    const int64_t anchor = pView->SelectionStart;
    SetCursorPos(uint64_t(hit), IsFlag(Selectable));
    if (IsFlag(Selectable) && anchor >= 0) pView->SetSelection(anchor, hit, true);
}

void EditorKit::OnMouseUp(uint32_t buttons)
{
    if ((buttons & 1) && IsFlag(Selectable) && IsFlag(MouseCaptured)) Flags &= uint16_t(~MouseCaptured);
}

// --- focus ---

void EditorKit::ApplySelectionColors(bool focused)
{
    if (!pView) return;
    pView->SetSelectionTextColor(focused ? FocusedSelText : UnfocusedSelText);
    pView->SetSelectionBackground(focused ? FocusedSelBackground : UnfocusedSelBackground);
}

void EditorKit::OnSetFocus()
{
    ApplySelectionColors(true);
    Flags |= Focused;
}

void EditorKit::OnKillFocus()
{
    ApplySelectionColors(false);
    Flags &= uint16_t(~(Focused | ShiftPressed | MouseCaptured));
}

void EditorKit::OnDocumentChanged(uint32_t mask)
{
    if (!pView) return;
    if (mask & (0x002 | 0x100)) {
        if (!(IsFlag(ReadOnly) && !IsFlag(Selectable))) SetCursorPos(0, false);
    } else if (CursorPos != NoPosition && CursorPos > TextLength()) {
        SetCursorPos(TextLength(), false);
    }
}

// --- clipboard ---

void EditorKit::CopyToClipboard(uint64_t start, uint64_t end, bool rich)
{
    if (!pView || !pClipboard || (pView->TextFlags & DocView::Password)) return;
    if (end < start) std::swap(start, end);
    const uint64_t length = TextLength();
    if (end > length) end = length;
    if (start > end) start = end;
    ArrayData<char16_t> text(nullptr, 74);
    pView->GetDocument()->GetText(&text, start, int64_t(end));
    const size_t count = text.GetSize() ? text.GetSize() - 1 : 0;
    if (!rich) {
        pClipboard->SetText(text.GetData(), count);
        return;
    }
    Ptr<Render::Text::StyledText> styled =
        Ptr<Render::Text::StyledText>::Adopt(pView->GetDocument()->CopyStyledText(start, int64_t(end)));
    pClipboard->SetTextAndStyledText(text.GetData(), count, styled.Get());
}

void EditorKit::CutToClipboard(uint64_t start, uint64_t end, bool rich)
{
    if (!pView) return;
    CopyToClipboard(start, end, rich);
    if (IsFlag(ReadOnly) || (pView->TextFlags & DocView::Password)) return;
    if (end < start) std::swap(start, end);
    if (end == start) return;
    if (pListener && !pListener->MayRemove(this, start, end - start)) return;
    pView->ApplyEdit(Edit::EraseRange, EditArgs{start, end});
}

int64_t EditorKit::Paste(uint64_t start, uint64_t end, bool rich)
{
    if (!pView || IsFlag(ReadOnly) || !pClipboard) return -1;
    if (end < start) std::swap(start, end);
    const uint64_t length = TextLength();
    if (end > length) end = length;
    if (start > end) start = end;
    const bool replace = start != end;
    const char16_t* plain = pClipboard->GetText();
    const uint64_t plainLength = pClipboard->GetTextLength();
    Render::Text::StyledText* styled = rich && pClipboard->ContainsRichText() ? pClipboard->GetStyledText() : nullptr;
    if (styled && styled->GetLength() == 0) styled = nullptr;
    const uint64_t count = styled ? styled->GetLength() : plainLength;
    if (count == 0) return -1;
    if (pListener) {
        if (replace && !pListener->MayRemove(this, start, end - start)) return -1;
        if (!pListener->MayInsert(this, start, count, plain)) return -1;
    }
    uint64_t inserted;
    if (styled) {
        EditArgs a{start, end};
        a.Source = styled;
        inserted = pView->ApplyEdit(replace ? Edit::SwapForStyledText : Edit::PutStyledText, a);
    } else {
        inserted = pView->ApplyEdit(replace ? Edit::SwapForPlainText : Edit::PutPlainText,
                                    EditArgs{start, end, 0, plain, plainLength});
    }
    Flags &= uint16_t(~ShiftPressed);
    uint64_t kept = inserted, removedBefore = 0;
    if (pRestrict) {
        // Characters the field does not admit become their other case, or go.
        ArrayData<char16_t> text(nullptr, 74);
        pView->GetDocument()->GetText(&text, 0, -1);
        uint64_t at = 0;
        for (size_t i = 0; i + 1 < text.GetSize(); ++i) {
            const int64_t ok = Admit(text[i]);
            if (ok == int64_t(text[i])) {
                ++at;
            } else if (ok >= 0) {
                pView->ApplyEdit(Edit::SwapForChar, EditArgs{at, at + 1, char16_t(ok)});
                ++at;
            } else {
                pView->ApplyEdit(Edit::EraseChar, EditArgs{at, 0});
                // The cursor stays after what is left of the pasted text.
                if (i < start) ++removedBefore;
                else if (i < start + inserted) --kept;
            }
        }
    }
    return int64_t(start - removedBefore + kept);
}

void EditorKit::SetRestrict(const String& text)
{
    if (!pRestrict) pRestrict = std::make_unique<RestrictSet>();
    pRestrict->SetRestrict(text);
}

void EditorKit::ClearRestrict() { pRestrict.reset(); }

// --- drawing ---

void EditorKit::AddRecords(Render::Text::TextLayoutWriter* writer)
{
    if (!pView || !writer || IsFlag(ReadOnly) || !IsFlag(Focused) || CursorPos == NoPosition) return;
    if (IsFlag(WideCursor)) {
        Render::Text::MarkSet* marks = pView->Highlights();
        if (!marks) return;
        Render::Text::MarkRange* mark = marks->FindRange(CursorHighlightId);
        if (!mark) {
            Render::Text::MarkRange r;
            r.Id = CursorHighlightId;
            r.Style.BackgroundColor = 0xFF000000u;
            r.Style.TextColor = 0xFFFFFFFFu;
            r.Style.Flags = Render::Text::MarkBackgroundSet | Render::Text::MarkTextColorSet;
            mark = marks->AddRangeWithId(r);
        }
        if (!mark) return;
        const uint64_t len = IsFlag(CursorVisible) ? 1 : 0;
        if (mark->Start != CursorPos || mark->Length != len) {
            mark->Start = CursorPos;
            mark->Length = len;
            pView->HighlightsForChange();
        }
        return;
    }
    if (!IsFlag(CursorVisible)) return;
    if (CachedCounter != pView->FormatCounter) {
        CursorRect c;
        if (!GetCursorRect(CursorPos, &c)) return;
        CachedCursor = c.Rect;
        CachedCounter = pView->FormatCounter;
        const Render::Text::TextFormat* f = pView->GetDocument()->GetDefaultTextFormat();
        if (f && f->IsSet(Render::Text::ColorSet)) CursorColor = f->Color;
        if (Render::Text::MarkSet* marks = pView->pHighlighter) {
            for (size_t i = 0; i < marks->GetRangeCount(); ++i) {
                const Render::Text::MarkRange& r = marks->GetRange(i);
                if (r.Id != CursorHighlightId && r.Length && CursorPos >= r.Start && CursorPos < r.End() &&
                    (r.Style.Flags & Render::Text::MarkTextColorSet))
                    CursorColor = r.Style.TextColor;
            }
        }
    }
    const RectF& view = pView->Lines.ViewRect;
    RectF box = CachedCursor;
    const float dx = view.x1 - float(pView->CurrentHScroll());
    const float dy = view.y1 - float(pView->Lines.VScrollOffset());
    box = {box.x1 + dx, box.y1 + dy, box.x1 + dx + kCursorWidth, box.y2 + dy};
    if (box.y2 > view.y2 && box.y1 < view.y2) box.y2 = view.y2;
    if (box.x1 < view.x1 || box.x1 > view.x2 || box.y1 < view.y1 || box.y2 > view.y2) return;
    writer->AddCaretBox(box, CursorColor);
}

} // namespace Vantorium::Wqo::Text
