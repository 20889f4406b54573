// DocView: the text engine's document view. It owns a rich-text document, formats its paragraphs
// into lines of a LineStore inside a frame, scrolls them and answers the owner's queries; a text
// field makes one per field. Formatting is lazy: changes mark the view (ReflowLines, ReflowAll) and
// the next query runs the pass, which keeps the lines of paragraphs whose id and mod count are
// unchanged. All lengths are twips. Used by one thread at a time; the count is atomic.
#pragma once

#include "ui/kernel/Log.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/render/core/RectF.h"
#include "ui/render/text/EditorKitBase.h"
#include "ui/render/text/FontManagerBase.h"
#include "ui/render/text/LineStore.h"
#include "ui/render/text/TextFilter.h"
#include "ui/render/text/StyledText.h"

#include <cstdint>

namespace Vantorium::Render::Text {

class MarkSet;
struct MarkRange;
class SubstitutionTable;
class HTMLImageTagInfoArray;
struct LineBreakQuery;

enum EditKind : uint32_t {
    PutChar = 0,
    PutPlainText = 1,
    PutStyledText = 2,
    EraseChar = 3,
    EraseRange = 4,
    SwapForChar = 5,
    SwapForPlainText = 6,
    SwapForStyledText = 7,
    EraseBackward = 8,
};

// The arguments an edit kind reads; the others are ignored.
struct EditArgs {
    uint64_t A = 0;
    uint64_t B = 0;
    char16_t Char = 0;
    const char16_t* Text = nullptr;
    uint64_t Count = 0;
    const StyledText* Source = nullptr;
};

struct LineMeasures {
    int32_t Width, Height, Ascent, Descent, OffsetX, Leading;
};

class DocView : public RefCountBase<DocView, 74> {
public:
    enum SizingBits : uint8_t { AutoSizeAlignMask = 0x03, VerticalAlignMask = 0x0C, TextAutoFitMask = 0x30 };
    enum AutoSizeAlign : uint8_t { AutoSizeLeft = 0, AutoSizeRight = 1, AutoSizeCenter = 2 };
    enum VerticalAlign : uint8_t { VAlignNone = 0, VAlignTop = 1, VAlignBottom = 2, VAlignCenter = 3 };
    enum TextAutoFit : uint8_t { AutoFitNone = 0, AutoFitShrink = 1, AutoFitFit = 2 };
    enum TextFlagBits : uint8_t {
        AutoWidth = 0x01,
        AutoHeight = 0x02,
        Multiline = 0x04,
        WordWrap = 0x08,
        Password = 0x10,
        DeviceFonts = 0x20,
        AdvancedRaster = 0x40,
        LayoutBit2 = 0x80,
    };
    enum StateFlagBits : uint8_t {
        ReflowLines = 0x01,
        ReflowAll = 0x02,
        FontScaleOn = 0x04,
        FontProblemLogged = 0x10,
        FirstFontMarked = 0x20,
    };

    // The document: a styled text whose change hooks mark the view.
    class DocumentText : public StyledText {
    public:
        DocumentText(Allocator* allocator, DocView* view) : StyledText(allocator), pView(view) {}
        void NotifyInsertText(uint64_t, uint64_t, const char*) override { pView->NotifyTextChanged(2); }
        void NotifyInsertWideText(uint64_t, uint64_t, const char16_t*) override { pView->NotifyTextChanged(2); }
        void NotifyRemoveText(uint64_t, uint64_t) override { pView->NotifyTextChanged(2); }
        void NotifyParagraphRemoved(Paragraph* p) override { pView->NotifyParagraphDropped(p); }

        DocView* pView;
    };

    // The owner's callbacks. The view passes itself first.
    class DocumentListener : public RefCountBaseNTS<DocumentListener, 74> {
    public:
        enum : uint8_t { WantsLineBreaks = 0x01, WantsLimitNotices = 0x04, WantsReflowNotices = 0x08 };
        uint8_t ListenerFlags = 0;

        virtual bool ChooseLineBreak(DocView*, LineBreakQuery&) { return false; }
        virtual void HScrollMoved(DocView*, uint32_t) {}
        virtual void FirstLineMoved(DocView*, uint32_t) {}
        virtual void ScrollLimitsChanged(DocView*) {}
        virtual void ViewReflowed(DocView*) {}
        virtual void OwnerNameForLog(String* name) { (void)name; }
    };

    DocView(Allocator* allocator, FontManagerBase* fonts, Log* log);
    ~DocView() override;

    virtual void NotifyTextChanged(uint32_t mask);
    virtual void NotifyParagraphDropped(Paragraph* paragraph);

    void Reflow();
    bool ReflowIfDue();
    void Detach();
    // Writes the visible text, the field frame and the editor kit's records; Bounds become the frame.
    void BuildTextLayout(TextLayoutWriter* writer);

    // Text content.
    void SetPlainText(const char* utf8, intptr_t length = -1);
    void SetPlainText(const char16_t* text, intptr_t length);
    void AppendPlainText(const char* utf8, intptr_t length = -1);
    void AppendHtml(const char* utf8, intptr_t length, int condenseWhite, HTMLImageTagInfoArray* images);
    void SetHtml(const char* utf8, intptr_t length, int condenseWhite, HTMLImageTagInfoArray* images,
                 bool applyDisplay = false, const TextFormat* textFormat = nullptr,
                 const ParagraphFormat* paragraphFormat = nullptr);
    void SetHtml(const char16_t* text, intptr_t length, int condenseWhite, HTMLImageTagInfoArray* images,
                 bool applyDisplay = false, const TextFormat* textFormat = nullptr,
                 const ParagraphFormat* paragraphFormat = nullptr);
    uint64_t ReplaceRange(const char16_t* text, uint64_t start, uint64_t end, uint64_t count);
    String PlainText() const;
    void PlainTextInto(String* out) const;
    String HtmlText() const;

    // Formats.
    void ApplyTextFormat(const TextFormat& format, uint64_t start, uint64_t end);
    void ApplyParagraphFormat(const ParagraphFormat& format, uint64_t start, uint64_t end);
    void AdoptFormatsAt(uint64_t position);

    uint64_t ApplyEdit(EditKind kind, const EditArgs& args);

    void EnableWordWrap();
    void DisableWordWrap();
    void EnableAutoWidth();
    void EnableAutoHeight();

    void SetFrame(const RectF& frame, uint32_t mode);
    RectF FrameNow();
    float ContentWidthNow();
    float ContentHeightNow();
    bool HasAlignedParagraphs() const;

    // Lines.
    uint32_t LineTotal();
    uint32_t LineAtY(float x, float y);
    uint32_t LineOfPosition(uint64_t position);
    int64_t LineCharCount(uint32_t line, bool* endsWithNewline = nullptr);
    int64_t LineStartPosition(uint32_t line);
    const char16_t* LineTextOf(uint32_t line, uint64_t* count);
    bool LineMeasuresOf(uint32_t line, LineMeasures* out);

    // Scrolling.
    // Both bring formatting up to date: a shorter text pulls the scroll back.
    uint32_t CurrentHScroll();
    uint32_t HScrollLimit() const;
    uint32_t HScrollLimitNow();
    bool ScrollToX(uint32_t x);
    uint32_t CurrentFirstLine();
    uint32_t FirstLineLimit();
    bool ScrollToLine(uint32_t line);
    uint32_t LastVisibleLine();
    bool BringLineToBottom(uint32_t line);

    // Points and characters.
    int64_t PositionAtPoint(float x, float y);
    int64_t CaretAtPoint(float x, float y);
    int64_t CaretInLine(uint32_t line, float x);
    int64_t CaretInLineNow(uint32_t line, float x);
    bool CharBox(RectF* out, uint64_t position);
    bool CharInkBox(RectF* out, uint64_t position);
    bool LinkAtPoint(float x, float y, uint64_t* rangeStart = nullptr, uint64_t* rangeLength = nullptr);

    int64_t ParagraphStartOf(uint64_t position) const;
    int64_t ParagraphLengthAt(uint64_t position) const;

    // Selection and highlights.
    void SetSelection(int64_t start, int64_t end, bool highlight);
    void SetSelectionBackground(uint32_t color);
    void SetSelectionTextColor(uint32_t color);
    MarkSet* Highlights();
    MarkRange* SelectionMark();
    MarkSet* HighlightsForChange();

    DocumentText* GetDocument() const { return pDocument; }
    const RectF& GetFrame() const { return Frame; }
    void SetListener(DocumentListener* listener) { pListener = listener; }
    void SetEditorKit(EditorKitBase* kit) { pEditorKit = kit; }
    void SetSubstitutions(SubstitutionTable* table);
    SubstitutionTable* GetSubstitutions() const { return pSubstitutions; }
    bool IsEditable() const { return pEditorKit && !pEditorKit->IsReadOnly(); }

    unsigned GetVerticalAlign() const { return (SizingFlags & VerticalAlignMask) >> 2; }
    unsigned GetAutoSizeAlign() const { return SizingFlags & AutoSizeAlignMask; }
    unsigned GetTextAutoFit() const { return (SizingFlags & TextAutoFitMask) >> 4; }

    DocumentText* pDocument = nullptr;
    Ptr<FontManagerBase> pFontSource;
    Ptr<DocumentListener> pListener;
    MarkSet* pHighlighter = nullptr;
    SubstitutionTable* pSubstitutions = nullptr;
    int64_t SelectionStart = -1;
    int64_t SelectionEnd = -1;
    LineStore Lines;
    RectF Frame;
    uint32_t ContentWidth = 0;
    uint32_t ContentHeight = 0;
    uint32_t LengthLimit = 0;
    uint32_t CachedLastLineLimit = 0;
    uint16_t CachedAtFormat = 0;
    Ptr<EditorKitBase> pEditorKit;
    Ptr<Log> pLog;
    uint32_t BorderColor = 0;
    uint32_t BackgroundColor = 0;
    uint16_t FormatCounter = 1;
    uint16_t FontScale = 20;
    float RasterNibble = 0;
    TextFilter Filter;
    uint8_t SizingFlags = 0;
    uint8_t TextFlags = LayoutBit2;
    uint8_t LayoutFlags = 0;
    uint8_t StateFlags = 0;

private:
    // One pass; true when a listener asked for formatting again and mayRepeat allows another.
    bool ReflowOnce(bool mayRepeat);

    // Queries made by the pass itself never start another pass.
    bool InReflow = false;
};

} // namespace Vantorium::Render::Text
