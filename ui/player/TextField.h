// TextField: an instance of a dynamic or input text field. Its document view holds the styled text,
// formats it in the field's view rectangle and draws it through a text node. The definition's font,
// size, colour and paragraph layout become the document's default formats. An editable or
// selectable field owns an editor kit that takes its keys, characters, mouse and focus; the field's
// document listener turns the view's and the kit's reports into refreshes and script events.
#pragma once

#include "ui/kernel/String.h"
#include "ui/player/EditorKitListener.h"
#include "ui/player/InteractiveObject.h"
#include "ui/player/TextFieldDef.h"
#include "ui/render/text/DocView.h"

namespace Vantorium::Render::Text {
class Allocator;
class HTMLImageTagInfoArray;
class TextFormat;
class ParagraphFormat;
} // namespace Vantorium::Render::Text

namespace Vantorium::Wqo {

class FontManager;
class TextFieldPeer;
class Translator;
namespace Text {
class EditorKit;
}

class TextField : public InteractiveObject {
public:
    enum FieldFlags : uint32_t {
        Flag_AutoSize = 0x00001,
        Flag_Html = 0x00002,
        Flag_Password = 0x00004,
        Flag_NoTranslate = 0x00008,
        Flag_CondenseWhite = 0x00010,
        Flag_MouseOverLink = 0x00020,
        Flag_AdvancedThisFrame = 0x00040,
        Flag_WheelScrolls = 0x00080,
        Flag_RichClipboard = 0x00100,
        Flag_AlwaysShowSelection = 0x00200,
        Flag_NoSelectOnFocus = 0x00400,
        Flag_StoredHtml = 0x01000,
        Flag_PositionChanged = 0x02000,
        Flag_RecheckAdvance = 0x04000,
        Flag_PeerWantsFrames = 0x08000,
        Flag_NeedsRefresh = 0x10000,
    };
    // Mouse events as the movie numbers them.
    enum MouseEventKind : uint32_t { Mouse_Move = 8, Mouse_Down = 16, Mouse_Up = 32, Mouse_UpOutside = 4096 };
    // Why the focus moved.
    enum FocusCause : uint32_t { FocusCause_Script = 0, FocusCause_Mouse = 1, FocusCause_Keyboard = 2 };

    // The view's and the editor kit's reports to the field.
    class TextDocumentListener : public Render::Text::DocView::DocumentListener, public Text::EditorKitListener {
    public:
        explicit TextDocumentListener(TextField* field) : pField(field) { ListenerFlags = 0x0E; }

        bool ChooseLineBreak(Render::Text::DocView*, Render::Text::LineBreakQuery& query) override;
        void HScrollMoved(Render::Text::DocView*, uint32_t) override;
        void FirstLineMoved(Render::Text::DocView*, uint32_t) override;
        void ScrollLimitsChanged(Render::Text::DocView*) override;
        void ViewReflowed(Render::Text::DocView*) override;
        void OwnerNameForLog(String* name) override;

        void EditorTextChanged(Text::EditorKit*) override;
        void EditorCursorMoved(Text::EditorKit*) override;
        void EditorBlinkChanged(Text::EditorKit*, bool visible) override;
        bool MayInsert(Text::EditorKit*, uint64_t position, uint64_t length, const char16_t* text) override;
        bool MayRemove(Text::EditorKit*, uint64_t position, uint64_t length) override;

        TextField* pField;
    };

    TextField(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, TextFieldDef* def);
    ~TextField() override;

    ObjectType GetObjectType() const override { return Type_TextField; }
    CharacterDef* GetCharacterDef() const override { return pDef.Get(); }
    Render::RectF GetBounds(const Render::Matrix2x4& m) const override;
    bool PointTestLocal(float x, float y, bool testShape) const override;
    void OnPlaced() override;

    // Stores the text and puts it in the document, as HTML when html is set; false when nothing
    // changed. With notify the script peer hears that the text was set.
    bool SetTextValue(const char* utf8, bool html, bool notify = false);
    // Loads the image of each IMG tag (an export name, or an "img://" or "imgps://" URL) and
    // places it in the text at the tag's size.
    void ProcessImageTags(Render::Text::HTMLImageTagInfoArray& images);
    // The definition's font, size, colour, alignment and margins.
    void SetDefaultFormats(Render::Text::TextFormat* text, Render::Text::ParagraphFormat* para);
    // The kit, made on first need for this field's view (one reference for the caller).
    Ptr<Text::EditorKit> GetOrCreateEditorKit();
    Text::EditorKit* GetEditorKit() const;

    // Input, as the movie routes it. Answers say whether the field took the event.
    void OnFocus(bool gained, unsigned controller, uint32_t cause);
    bool OnKeyEvent(bool keyDown, int32_t keyCode, uint8_t specKeys);
    bool OnCharEvent(uint32_t ch, unsigned controller);
    // x and y in the field's own coordinates (twips).
    void OnMouseEvent(uint32_t event, float x, float y, uint32_t buttons);
    // The mouse as the script side sees it: the field's own handling, then the peer's click answer.
    bool OnScriptMouseEvent(uint32_t event, float x, float y, uint32_t buttons, unsigned controller = 0);
    // The pointer of a controller at a point of the field's coordinates (twips), or gone from the
    // field (inside false): the over-link flag follows, and the peer hears of each link run the
    // pointer leaves or enters.
    void TrackLinkHover(bool inside, float x, float y, unsigned controller);
    bool OnMouseWheel(int delta);
    // The frame step: the caret's blink and drag scrolling while the field has the focus.
    void Advance(bool nextFrame);
    // 1 for a link under the mouse, 2 for a selectable field, else 0.
    int GetCursorType() const;
    // Tab reaches visible editable fields; an explicit tab choice or the peer decides.
    bool IsTabable() const override;
    // One controller at a time holds a field's focus.
    bool IsFocusEnabled(unsigned controller) const override;

    // What lies under the mouse at a point of the field's coordinates (twips).
    struct MouseQuery {
        const DisplayObjectBase* pExclude = nullptr;
        bool AnyObject = false;           // any object, not only what takes the mouse
        InteractiveObject* pResult = nullptr;
        float LocalX = 0, LocalY = 0;     // the point, for a miss
    };
    enum MouseHit : int { Mouse_Hit = 1, Mouse_Nothing = 2, Mouse_Passive = 3 };
    // Hit: the field answers (pResult). Passive: the point is on the field but the field
    // leaves the mouse to what holds it (a plain label). Nothing: the field is not there.
    int GetTopMostMouseEntity(float x, float y, MouseQuery* query) const;

    // Advance-list membership: 1 join, -1 leave, 0 stay as it is.
    int CheckAdvanceStatus(bool listed) const;
    bool IsAdvanceListed() const { return AdvanceListed; }
    // Fonts, formats or the translator changed (low 4 bits): the next advance lays out again;
    // bit 0x8 sets the text anew.
    void SetStateChangeFlags(uint8_t mask);
    uint8_t GetStateChangeFlags() const { return StateChanges; }
    void OnEventUnload() override;
    void OnEventReload() override;

    // Geometry in pixels. Position is the view rectangle's top-left corner under the matrix.
    double GetX() const override;
    double GetY() const override;
    void SetX(double pixels) override;
    void SetY(double pixels) override;
    void SetWidth(double pixels) override;
    void SetHeight(double pixels) override;

    // Filters become the view's text filter; a list that changes nothing leaves the node alone.
    // Answers whether the text filter changed.
    bool SetFilters(Render::FilterSet* filters);
    // The filters set, else the ones the render node draws (made once and kept).
    Render::FilterSet* GetFilters();
    // Auto-size on or off with its alignment (0 left, 1 right, 2 center; another value keeps
    // the current one). Answers whether anything changed.
    bool SetAutoSize(bool on, unsigned align);
    // The view sizes itself in width only without word wrap, in height whenever auto-size is on.
    void ReapplyAutoSize();
    // The link under a point of the field's coordinates (twips), with its character range.
    bool IsUrlAtPoint(float x, float y, uint64_t* start = nullptr, uint64_t* length = nullptr) const;
    // The link under a controller's pointer, from the movie's mouse state.
    bool IsUrlUnderMouse(unsigned controller, uint64_t* start = nullptr, uint64_t* length = nullptr) const;

    // Script services.
    uint64_t GetSelectionBeginIndex() const;
    uint64_t GetSelectionEndIndex() const;
    int64_t GetCaretIndex() const;
    void SetSelection(int64_t begin, int64_t end);
    void SetSelectable(bool on);
    void SetOverwriteMode(bool on);
    // A null text lifts the restriction.
    bool SetRestrict(const char* utf8);
    const char* GetRestrict() const;
    String GetText() const;
    String GetHtmlText(bool html) const;
    void ReplaceText(const char16_t* text, uint64_t start, uint64_t end, uint64_t length);
    uint32_t GetTextColor() const;
    void SetTextColor(uint32_t rgb);
    double GetTextWidth() const;
    double GetTextHeight() const;
    void SetBackground(bool on);
    void SetBackgroundColor(uint32_t rgb);
    void SetBorder(bool on);
    void SetBorderColor(uint32_t rgb);
    bool IsReadOnly() const;
    bool IsSelectable() const;
    // True when a style sheet holds the text: script edits then stop.
    bool CheckScriptVeto() const;
    void Refresh();

    void SetPeer(TextFieldPeer* peer) { pPeer = peer; }
    // The peer's frame operation runs each frame while this is on (the field stays advanced).
    void SetPeerWantsFrames(bool on);
    TextFieldPeer* GetPeer() const { return pPeer; }
    Render::Text::DocView* GetDocView() const { return pView; }
    uint32_t GetFieldFlags() const { return Flags; }
    void SetFieldFlag(uint32_t f, bool on) { Flags = on ? (Flags | f) : (Flags & ~f); }
    const String& GetStoredText() const { return Text; }
    int GetFocusController() const { return FocusController; }

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;
    uint64_t RenderNodeBytes() const override;

private:
    void RecomputePosition() const;
    // The movie's translator, when this field takes translations.
    Ptr<Translator> GetTranslator() const;
    void UpdateWordWrappingHook();
    // Sends the text to the translator; true when its answer is now the document.
    bool Translate(const char* utf8, size_t length, bool html);
    // Asks CheckAdvanceStatus and joins or leaves the movie's advance list.
    void ApplyAdvanceStatus();
    // A field without a parent stays reachable by the movie.
    void JoinTopLevelList();
    bool HasActiveEditor() const;
    void CopyDocumentText();

    Ptr<TextFieldDef> pDef;
    Ptr<FontManager> pFonts;
    Render::Text::Allocator* pAllocator = nullptr;
    Render::Text::DocView* pView = nullptr;
    Ptr<TextDocumentListener> pListener;
    Ptr<Render::FilterSet> pFilterCache;
    TextFieldPeer* pPeer = nullptr;
    uint32_t Flags = 0;
    int FocusController = -1;
    // The first character of the link run under the pointer (-1 none), and whose pointer it is.
    int64_t HoverLink = -1;
    unsigned HoverController = 0;
    uint8_t StateChanges = 0;
    bool AdvanceListed = false;
    mutable int32_t PosX = 0, PosY = 0;
    String Text;
};

} // namespace Vantorium::Wqo
