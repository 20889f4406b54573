// EditorKit: turns key, character, mouse, focus and time events into cursor moves, selections and
// edits of one text field's document view, and draws the field's caret. The view holds a
// reference to the kit and the kit one to the view. No undo history: every edit goes straight to
// the document. Positions count 16-bit units of the document; -1 is "no cursor". Times for the
// double click come from a tick source (the kernel timer unless a test sets its own clock).
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/render/core/RectF.h"
#include "ui/render/text/EditorKitBase.h"

#include <cstdint>
#include <memory>

namespace Vantorium::Render::Text {
class DocView;
}

namespace Vantorium::Wqo {
class TextClipboard;
class TextKeyMap;
class RestrictSet;
} // namespace Vantorium::Wqo

namespace Vantorium::Wqo::Text {

class EditorKitListener;

class EditorKit : public Render::Text::EditorKitBase {
public:
    enum KitFlags : uint16_t {
        ReadOnly = 0x001,
        Selectable = 0x002,
        UseRichClipboard = 0x004,
        CursorVisible = 0x008,
        CursorBlinkHold = 0x010,
        MouseCaptured = 0x020,
        ShiftPressed = 0x040,
        Overwrite = 0x080,
        WideCursor = 0x100,
        DoubleClicked = 0x200,
        Focused = 0x400,
    };
    static constexpr uint64_t NoPosition = ~uint64_t(0);
    static constexpr uint32_t CursorHighlightId = 0x7FFFFFFE;
    static constexpr double BlinkPeriodSeconds = 0.5;
    static constexpr uint32_t DoubleClickMs = 300;

    using TickSource = uint64_t (*)();

    struct CursorRect {
        Render::RectF Rect;
        uint32_t Line = 0;
        uint32_t GlyphCount = 0;
        unsigned Alignment = 0;
    };

    // Registers itself as the view's kit; each holds a reference to the other until Detach.
    explicit EditorKit(Render::Text::DocView* view);
    ~EditorKit() override;
    // Breaks the pair: the view forgets the kit and the kit its view.
    void Detach();

    // EditorKitBase: the caret as layout records; read-only state for the view.
    void AddRecords(Render::Text::TextLayoutWriter* writer) override;
    bool IsReadOnly() const override { return (Flags & ReadOnly) != 0; }
    // The document was replaced (mask 0x002 or 0x100) or changed under the kit.
    virtual void OnDocumentChanged(uint32_t mask);

    bool OnKeyDown(int32_t keyCode, uint8_t specKeys);
    bool OnKeyUp(int32_t keyCode, uint8_t specKeys);
    bool OnChar(uint32_t ch);
    void OnMouseDown(float x, float y, uint32_t buttons);
    void OnMouseMove(float x, float y);
    void OnMouseUp(uint32_t buttons);
    void OnSetFocus();
    void OnKillFocus();
    void Advance(double seconds);

    void SetCursorPos(uint64_t position, bool extend);
    void SetSelection(uint64_t start, uint64_t end);
    void CopyToClipboard(uint64_t start, uint64_t end, bool rich);
    void CutToClipboard(uint64_t start, uint64_t end, bool rich);
    // The cursor position after the pasted text, or -1 when nothing was pasted.
    int64_t Paste(uint64_t start, uint64_t end, bool rich);
    void SetRestrict(const String& text);
    void ClearRestrict();
    void ResetBlink(bool visible, bool hold);
    void ScrollToPosition(uint64_t position, bool wideCursor);
    // The caret's box before the character at position, in the lines' own (unscrolled) twips.
    bool GetCursorRect(uint64_t position, CursorRect* out) const;

    void SetClipboard(TextClipboard* clipboard);
    void SetKeyMap(TextKeyMap* keyMap);
    void SetListener(EditorKitListener* listener) { pListener = listener; }
    void SetTickSource(TickSource ticks) { pTicks = ticks; }

    bool IsFlag(uint16_t f) const { return (Flags & f) != 0; }
    void SetFlag(uint16_t f, bool on) { Flags = on ? uint16_t(Flags | f) : uint16_t(Flags & ~f); }
    uint64_t GetCursorPos() const { return CursorPos; }
    uint32_t GetCursorColor() const { return CursorColor; }
    const RestrictSet* GetRestrict() const { return pRestrict.get(); }
    Render::Text::DocView* GetDocView() const { return pView; }
    TextClipboard* GetClipboard() const { return pClipboard.Get(); }
    TextKeyMap* GetKeyMap() const { return pKeyMap.Get(); }
    // The ordered selection; both equal the cursor when there is none.
    void GetSelection(uint64_t* lo, uint64_t* hi) const;

private:
    uint64_t TextLength() const;
    // The other case of ch when it is admitted, ch itself when it is, else -1.
    int64_t Admit(uint32_t ch) const;
    uint32_t LineOf(uint64_t position) const;
    uint64_t LineEndPosition(uint32_t line) const;
    // The position on line nearest to x (the lines' own twips).
    uint64_t PositionInLine(uint32_t line, float x) const;
    float CursorX(uint64_t position) const;
    uint64_t SnapToSubstitution(uint64_t position) const;
    void ApplySelectionColors(bool focused);
    void SetCursorAt(uint64_t position);

    Render::Text::DocView* pView;
    Ptr<TextClipboard> pClipboard;
    Ptr<TextKeyMap> pKeyMap;
    std::unique_ptr<RestrictSet> pRestrict;
    EditorKitListener* pListener = nullptr;
    TickSource pTicks;
    uint64_t CursorPos = 0;
    uint32_t CursorColor = 0xFF000000u;
    Render::RectF CachedCursor;
    uint16_t CachedCounter = 0;
    double BlinkAccumulator = 0;
    double LastTime = 0;
    float PreferredX = -1.0f;
    float LastClickX = 0, LastClickY = 0;
    uint32_t LastClickTime = 0;
    uint32_t FocusedSelBackground = 0xFF000000u;
    uint32_t FocusedSelText = 0xFFFFFFFFu;
    uint32_t UnfocusedSelBackground = 0xFF808080u;
    uint32_t UnfocusedSelText = 0xFFFFFFFFu;
    uint16_t Flags = 0;
    bool HasClick = false;
};

} // namespace Vantorium::Wqo::Text
