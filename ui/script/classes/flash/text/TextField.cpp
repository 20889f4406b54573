#include "ui/script/classes/flash/text/TextField.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/EditorKit.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/TextField.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/ParagraphFormat.h"
#include "ui/render/text/TextFormat.h"
#include "ui/render/text/WideText.h"
#include "ui/script/BudgetWatch.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"
#include "ui/script/classes/flash/geom/Rectangle.h"
#include "ui/script/classes/flash/net/NotImplementedMember.h"
#include "ui/script/classes/flash/text/TextFormat.h"
#include "ui/script/classes/flash/text/TextFormatConversion.h"
#include "ui/script/classes/flash/text/TextLineMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

namespace Vantorium::Wqo {

namespace instance {

Wqo::TextField* TextField::GetField() const
{
    DisplayObjectBase* d = GetDisplayObject();
    return d && d->GetObjectType() == DisplayObjectBase::Type_TextField ? static_cast<Wqo::TextField*>(d) : nullptr;
}

DisplayObjectBase* TextField::CreateStageObject()
{
    if (!pDispObj) MakePlayerObject(MovieDataDef::kEmptyTextFieldId);
    return pDispObj.Get();
}

// A field the player placed is left as it is; a script-made one starts 100 pixels square with
// empty HTML text.
void TextField::OnBound(bool player)
{
    Wqo::TextField* field = GetField();
    if (player || !field) return;
    field->SetWidth(100);
    field->SetHeight(100);
    field->SetTextValue("", true);
}

} // namespace instance

namespace TextFieldMembers {

namespace RT = Render::Text;
using Wqo::TextField;

// The field's receiver; TypeError 1034 for another this, nothing for an unbound instance.
#define ORV_TF_FIELD                                                                                                   \
    auto* self = NativeThis<instance::TextField>(vm, thisValue);                                                       \
    TextField* field = self ? self->GetField() : nullptr;                                                              \
    if (!field) return;                                                                                                \
    RT::DocView* view = field->GetDocView();                                                                           \
    if (!view) return;

// The document view's marks: reformat the lines, lay the whole text out again.
constexpr uint8_t Reformat = RT::DocView::ReflowLines;
constexpr uint8_t Relayout = RT::DocView::ReflowAll;

void AssignText(ScriptVM& vm, ScriptValue& result, const char* text, size_t size)
{
    ASStringNode* node = vm.GetStringManager().CreateStringNode(text, size);
    if (!node) return result.SetNull();
    result.AssignStringNode(node);
    node->Release();
}
void AssignText(ScriptVM& vm, ScriptValue& result, const String& text)
{
    AssignText(vm, result, text.ToCStr(), text.GetSize());
}

bool Equals(const ASString& s, const char* text)
{
    return s.GetSize() == std::strlen(text) && std::memcmp(s.ToCStr(), text, s.GetSize()) == 0;
}

// The first argument as text (missing: empty; null: the null string, whose text is empty); false
// when the conversion raised.
bool TextArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv, unsigned i, ASString& out)
{
    if (i >= argc) return true;
    if (argv[i].IsNull()) {
        out = NullString(vm);
        return true;
    }
    return argv[i].ToString(out);
}
bool IntArgument(unsigned argc, const ScriptValue* argv, unsigned i, int32_t& out)
{
    return i >= argc || argv[i].ToInt32(out);
}

// A text as 16-bit units: short texts stay on the stack, longer ones take a buffer of their own.
class WideArgument {
public:
    explicit WideArgument(const ASString& text) : WideArgument(text.ToCStr(), text.GetSize()) {}
    WideArgument(const char* text, size_t size)
    {
        if (size >= std::size(Local)) {
            Heap.reset(new (std::nothrow) char16_t[size + 1]);
            Units = Heap.get();
        }
        if (Units) Count = RT::WideText::Decode(Units, text, size);
    }
    const char16_t* Get() const { return Units ? Units : u""; }
    uint64_t GetCount() const { return Count; }

private:
    char16_t Local[1024];
    std::unique_ptr<char16_t[]> Heap;
    char16_t* Units = Local;
    uint64_t Count = 0;
};

// The text engine writes a character above U+FFFF as one 4-byte sequence, where script strings
// keep its two 16-bit units, as they were set.
void AssignDocumentText(ScriptVM& vm, ScriptValue& result, const String& text)
{
    const char* bytes = text.ToCStr();
    const size_t size = text.GetSize();
    if (std::none_of(bytes, bytes + size, [](char c) { return uint8_t(c) >= 0xF0; }))
        return AssignText(vm, result, bytes, size);
    WideArgument units(bytes, size);
    ASStringNode* node = vm.GetStringManager().CreateStringNode(units.Get(), size_t(units.GetCount()));
    if (!node) return result.SetNull();
    result.AssignStringNode(node);
    node->Release();
}

void SetViewFlag(RT::DocView* view, uint8_t flag, bool on)
{
    if (on == ((view->TextFlags & flag) != 0)) return;
    view->TextFlags = on ? uint8_t(view->TextFlags | flag) : uint8_t(view->TextFlags & ~flag);
    view->StateFlags |= Relayout;
}

// The document view's auto-width follows auto-size without word wrap, its auto-height auto-size.
void ReapplyAutoSize(TextField* field, RT::DocView* view)
{
    const bool on = (field->GetFieldFlags() & TextField::Flag_AutoSize) != 0;
    SetViewFlag(view, RT::DocView::AutoWidth, on && !(view->TextFlags & RT::DocView::WordWrap));
    SetViewFlag(view, RT::DocView::AutoHeight, on);
    field->SetFieldFlag(TextField::Flag_PositionChanged, true);
    field->Refresh();
}

template <uint32_t Flag> void FieldFlagGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetBool((field->GetFieldFlags() & Flag) != 0);
}
template <uint32_t Flag> void FieldFlagSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    ORV_TF_FIELD
    field->SetFieldFlag(Flag, on);
}
// The HTML already set is read again with the new rule when it is next set, even unchanged.
void CondenseWhiteSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    ORV_TF_FIELD
    if (on != ((field->GetFieldFlags() & TextField::Flag_CondenseWhite) != 0))
        field->SetFieldFlag(TextField::Flag_NeedsRefresh, true);
    field->SetFieldFlag(TextField::Flag_CondenseWhite, on);
}

void AntiAliasTypeGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    AssignText(vm, result, (view->TextFlags & RT::DocView::AdvancedRaster) ? "advanced" : "normal",
               (view->TextFlags & RT::DocView::AdvancedRaster) ? 8 : 6);
}
void AntiAliasTypeSet(ORV_EVENT_THUNK_ARGS)
{
    ASString s(vm.GetStringManager());
    if (!TextArgument(vm, argc, argv, 0, s)) return;
    ORV_TF_FIELD
    if (Equals(s, "normal")) view->TextFlags &= uint8_t(~RT::DocView::AdvancedRaster);
    else if (Equals(s, "advanced")) view->TextFlags |= RT::DocView::AdvancedRaster;
    field->Refresh();
}

void AutoSizeGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    static constexpr const char* Names[] = {"left", "right", "center", "left"};
    const char* name = (field->GetFieldFlags() & TextField::Flag_AutoSize) ? Names[view->GetAutoSizeAlign() & 3] : "none";
    AssignText(vm, result, name, std::strlen(name));
}
// An unknown text turns auto-size on and keeps the alignment it had.
void AutoSizeSet(ORV_EVENT_THUNK_ARGS)
{
    ASString s(vm.GetStringManager());
    if (!TextArgument(vm, argc, argv, 0, s)) return;
    ORV_TF_FIELD
    const unsigned oldAlign = view->GetAutoSizeAlign();
    const bool oldOn = (field->GetFieldFlags() & TextField::Flag_AutoSize) != 0;
    const auto setAlign = [&](unsigned a) {
        view->SizingFlags = uint8_t((view->SizingFlags & ~RT::DocView::AutoSizeAlignMask) | a);
        view->StateFlags |= Reformat;
    };
    if (Equals(s, "none")) {
        field->SetFieldFlag(TextField::Flag_AutoSize, false);
        setAlign(0);
    } else {
        field->SetFieldFlag(TextField::Flag_AutoSize, true);
        if (Equals(s, "left")) setAlign(RT::DocView::AutoSizeLeft);
        else if (Equals(s, "right")) setAlign(RT::DocView::AutoSizeRight);
        else if (Equals(s, "center")) setAlign(RT::DocView::AutoSizeCenter);
    }
    const bool on = (field->GetFieldFlags() & TextField::Flag_AutoSize) != 0;
    if (view->GetAutoSizeAlign() != oldAlign || on != oldOn) ReapplyAutoSize(field, view);
    field->Refresh();
}

// Background and border: shown while the colour's alpha byte is not zero.
template <bool Border> void ShownGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetBool(((Border ? view->BorderColor : view->BackgroundColor) >> 24) != 0);
}
template <bool Border> void ShownSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    ORV_TF_FIELD
    if (Border) field->SetBorder(on);
    else field->SetBackground(on);
}
template <bool Border> void ColorGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetUInt32((Border ? view->BorderColor : view->BackgroundColor) & 0xFFFFFFu);
}
template <bool Border> void ColorSet(ORV_EVENT_THUNK_ARGS)
{
    uint32_t rgb = 0;
    if (argc > 0 && !argv[0].ToUInt32(rgb)) return;
    ORV_TF_FIELD
    if (Border) field->SetBorderColor(rgb);
    else field->SetBackgroundColor(rgb);
}

// Line numbers the view answers with 0xFFFFFFFF for "none" become -1.
int32_t LineResult(uint32_t line) { return line == 0xFFFFFFFFu ? -1 : int32_t(line); }

void BottomScrollVGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetInt32(int32_t(view->LastVisibleLine()) + 1);
}
void CaretIndexGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetInt32(int32_t(field->GetCaretIndex()));
}

void DisplayAsPasswordGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetBool((field->GetFieldFlags() & TextField::Flag_Password) != 0);
}
void DisplayAsPasswordSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    ORV_TF_FIELD
    if (on != ((field->GetFieldFlags() & TextField::Flag_Password) != 0)) {
        field->SetFieldFlag(TextField::Flag_Password, on);
        view->TextFlags = on ? uint8_t(view->TextFlags | RT::DocView::Password)
                             : uint8_t(view->TextFlags & ~RT::DocView::Password);
        view->StateFlags |= Relayout;
    }
    field->Refresh();
}

void EmbedFontsGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetBool((view->TextFlags & RT::DocView::DeviceFonts) == 0);
}
void EmbedFontsSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    ORV_TF_FIELD
    view->TextFlags = on ? uint8_t(view->TextFlags & ~RT::DocView::DeviceFonts)
                         : uint8_t(view->TextFlags | RT::DocView::DeviceFonts);
}

void HtmlTextGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    AssignDocumentText(vm, result, view->HtmlText());
}
void HtmlTextSet(ORV_EVENT_THUNK_ARGS)
{
    ASString s(vm.GetStringManager());
    if (!TextArgument(vm, argc, argv, 0, s)) return;
    ORV_TF_FIELD
    BudgetWatch watch(vm);
    field->SetFieldFlag(TextField::Flag_Html, true);
    field->SetTextValue(s.ToCStr(), true);
    watch.ThrowIfRefused();
}
void TextGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    AssignDocumentText(vm, result, field->GetText());
}
void TextSet(ORV_EVENT_THUNK_ARGS)
{
    ASString s(vm.GetStringManager());
    if (!TextArgument(vm, argc, argv, 0, s)) return;
    ORV_TF_FIELD
    BudgetWatch watch(vm);
    field->SetFieldFlag(TextField::Flag_Html, false);
    field->SetTextValue(s.ToCStr(), false);
    watch.ThrowIfRefused();
}

void LengthGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetInt32(view->GetDocument() ? int32_t(view->GetDocument()->GetLength()) : 0);
}
void MaxCharsGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetInt32(int32_t(view->LengthLimit));
}
// A negative limit is ignored; text already there is not cut.
void MaxCharsSet(ORV_EVENT_THUNK_ARGS)
{
    int32_t n = 0;
    if (!IntArgument(argc, argv, 0, n)) return;
    ORV_TF_FIELD
    if (n >= 0) view->LengthLimit = uint32_t(n);
}
void MaxScrollHGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetInt32(int32_t(double(view->HScrollLimitNow()) * 0.05));
}
void MaxScrollVGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetInt32(int32_t(view->FirstLineLimit()) + 1);
}

// Multiline and word wrap lay the text out again and re-apply auto-size when they change.
template <uint8_t Flag> void LayoutFlagGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetBool((view->TextFlags & Flag) != 0);
}
template <uint8_t Flag> void LayoutFlagSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    ORV_TF_FIELD
    if (on != ((view->TextFlags & Flag) != 0)) {
        SetViewFlag(view, Flag, on);
        // Line breaks in the text are kept or dropped by this flag: the same text set again is read anew.
        if constexpr (Flag == RT::DocView::Multiline) field->SetFieldFlag(TextField::Flag_NeedsRefresh, true);
        ReapplyAutoSize(field, view);
    }
    field->Refresh();
}

void NumLinesGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetInt32(int32_t(view->LineTotal()));
}

void RestrictGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    const char* r = field->GetRestrict();
    if (!r) return result.SetNull();
    AssignText(vm, result, r, std::strlen(r));
}
// null lifts the restriction (and makes no editor kit); any text is parsed as the new one.
void RestrictSet(ORV_EVENT_THUNK_ARGS)
{
    ASString s(vm.GetStringManager());
    if (!TextArgument(vm, argc, argv, 0, s)) return;
    ORV_TF_FIELD
    const bool lift = argc == 0 || argv[0].IsNull();
    field->SetRestrict(lift ? nullptr : s.ToCStr());
}

void ScrollHGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetInt32(int32_t(double(view->CurrentHScroll()) * 0.05));
}
void ScrollHSet(ORV_EVENT_THUNK_ARGS)
{
    int32_t n = 0;
    if (!IntArgument(argc, argv, 0, n)) return;
    ORV_TF_FIELD
    const int64_t twips = int64_t(n < 0 ? 0 : n) * 20;
    view->ScrollToX(uint32_t(std::min<int64_t>(twips, UINT32_MAX)));
    field->Refresh();
}
void ScrollVGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetInt32(int32_t(view->CurrentFirstLine()) + 1);
}
void ScrollVSet(ORV_EVENT_THUNK_ARGS)
{
    int32_t n = 0;
    if (!IntArgument(argc, argv, 0, n)) return;
    ORV_TF_FIELD
    view->ScrollToLine(n <= 0 ? 0u : uint32_t(n - 1));
    field->Refresh();
}

void SelectableGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetBool(field->IsSelectable());
}
void SelectableSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    ORV_TF_FIELD
    field->SetSelectable(on);
}
void SelectionBeginIndexGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetInt32(int32_t(field->GetSelectionBeginIndex()));
}
void SelectionEndIndexGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetInt32(int32_t(field->GetSelectionEndIndex()));
}

void TextColorGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetUInt32(field->GetTextColor());
}
void TextColorSet(ORV_EVENT_THUNK_ARGS)
{
    uint32_t rgb = 0;
    if (argc > 0 && !argv[0].ToUInt32(rgb)) return;
    ORV_TF_FIELD
    field->SetTextColor(rgb);
}
void TextHeightGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetNumber(double(view->ContentHeightNow() * 0.05f));
}
void TextWidthGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    result.SetNumber(double(view->ContentWidthNow() * 0.05f));
}

void TypeGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    const bool readOnly = field->IsReadOnly();
    AssignText(vm, result, readOnly ? "dynamic" : "input", readOnly ? 7 : 5);
}
// "dynamic" without an editor kit keeps the definition's read-only flag; "input" makes the kit.
void TypeSet(ORV_EVENT_THUNK_ARGS)
{
    ASString s(vm.GetStringManager());
    if (!TextArgument(vm, argc, argv, 0, s)) return;
    ORV_TF_FIELD
    if (Equals(s, "dynamic")) {
        if (Text::EditorKit* kit = field->GetEditorKit()) kit->SetFlag(Text::EditorKit::ReadOnly, true);
    } else if (Equals(s, "input")) {
        if (Ptr<Text::EditorKit> kit = field->GetOrCreateEditorKit()) kit->SetFlag(Text::EditorKit::ReadOnly, false);
    }
    view->StateFlags |= Reformat;
}

void RichClipboardSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    ORV_TF_FIELD
    field->SetFieldFlag(TextField::Flag_RichClipboard, on);
    if (Text::EditorKit* kit = field->GetEditorKit()) kit->SetFlag(Text::EditorKit::UseRichClipboard, on);
}

// ---- formats ----

bool MakeTextFormat(ScriptVM& vm, ScriptPtr<ScriptObject>& made)
{
    return vm.ConstructBuiltinObject(made, TextFormatClass::QualifiedName, 0, nullptr) && made.Get();
}

// The TextFormat argument: null and undefined give null; another class raises TypeError 1034.
instance::TextFormat* FormatArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv, bool& refused)
{
    refused = false;
    if (argc == 0 || argv[0].IsNull() || argv[0].IsUndefined()) return nullptr;
    if (argv[0].IsObjectKind())
        if (auto* f = dynamic_cast<instance::TextFormat*>(static_cast<ScriptObject*>(argv[0].GetObject()))) return f;
    refused = true;
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return nullptr;
}

void DefaultTextFormatGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_TF_FIELD
    ScriptPtr<ScriptObject> made;
    if (!MakeTextFormat(vm, made)) return;
    RT::TextFormat text;
    RT::ParagraphFormat para;
    if (const RT::TextFormat* t = view->GetDocument()->GetDefaultTextFormat()) text = *t;
    if (const RT::ParagraphFormat* p = view->GetDocument()->GetDefaultParagraphFormat()) para = *p;
    EngineToScriptFormats(vm, text, para, *static_cast<instance::TextFormat*>(made.Get()));
    result.AssignObject(made.Get());
}
// The set fields are laid over the current defaults, which later text takes; the text already
// in the field keeps its formats.
void DefaultTextFormatSet(ORV_EVENT_THUNK_ARGS)
{
    bool refused = false;
    instance::TextFormat* format = FormatArgument(vm, argc, argv, refused);
    ORV_TF_FIELD
    if (!format) return;
    RT::TextFormat text;
    RT::ParagraphFormat para;
    if (!ScriptToEngineFormats(vm, *format, text, para)) return;
    RT::DocView::DocumentText* doc = view->GetDocument();
    RT::TextFormat mergedText = doc->GetDefaultTextFormat() ? doc->GetDefaultTextFormat()->MergedWith(text) : text;
    doc->SetDefaultTextFormat(mergedText);
    RT::ParagraphFormat mergedPara =
        doc->GetDefaultParagraphFormat() ? doc->GetDefaultParagraphFormat()->MergedWith(para) : para;
    doc->SetDefaultParagraphFormat(mergedPara);
    field->SetFieldFlag(TextField::Flag_NeedsRefresh, true);
}

// Index -1 means: 0 for the beginning, the end of the text for the end.
void FormatRange(int32_t& begin, int32_t& end)
{
    if (end == -1) end = INT32_MAX;
    if (begin == -1) begin = 0;
}

void GetTextFormat(ORV_EVENT_THUNK_ARGS)
{
    int32_t begin = -1, end = -1;
    if (!IntArgument(argc, argv, 0, begin) || !IntArgument(argc, argv, 1, end)) return;
    ORV_TF_FIELD
    ScriptPtr<ScriptObject> made;
    if (!MakeTextFormat(vm, made)) return;
    FormatRange(begin, end);
    if (end >= begin && begin >= 0) {
        RT::TextFormat text;
        RT::ParagraphFormat para;
        view->GetDocument()->GetTextAndParagraphFormat(&text, &para, uint64_t(begin), uint64_t(end));
        EngineToScriptFormats(vm, text, para, *static_cast<instance::TextFormat*>(made.Get()));
    }
    result.AssignObject(made.Get());
}
void SetTextFormat(ORV_EVENT_THUNK_ARGS)
{
    bool refused = false;
    instance::TextFormat* format = FormatArgument(vm, argc, argv, refused);
    if (refused) return;
    int32_t begin = -1, end = -1;
    if (!IntArgument(argc, argv, 1, begin) || !IntArgument(argc, argv, 2, end)) return;
    ORV_TF_FIELD
    if (!format) return;
    FormatRange(begin, end);
    if (end < begin || begin < 0) return;
    RT::TextFormat text;
    RT::ParagraphFormat para;
    if (!ScriptToEngineFormats(vm, *format, text, para)) return;
    view->ApplyTextFormat(text, uint64_t(begin), uint64_t(end));
    view->ApplyParagraphFormat(para, uint64_t(begin), uint64_t(end));
    field->SetFieldFlag(TextField::Flag_NeedsRefresh, true);
    field->Refresh();
}

// ---- methods ----

void AppendText(ORV_EVENT_THUNK_ARGS)
{
    ASString s(vm.GetStringManager());
    if (!TextArgument(vm, argc, argv, 0, s)) return;
    ORV_TF_FIELD
    BudgetWatch watch(vm);
    view->AppendPlainText(s.ToCStr(), intptr_t(s.GetSize()));
    field->SetFieldFlag(TextField::Flag_NeedsRefresh, true);
    field->Refresh();
    watch.ThrowIfRefused();
}

// Half-way values round away from zero.
double RoundedPixels(float twips) { return double(std::round(twips * 0.05f)); }

void GetCharBoundaries(ORV_EVENT_THUNK_ARGS)
{
    int32_t index = 0;
    if (!IntArgument(argc, argv, 0, index)) return;
    ORV_TF_FIELD
    Render::RectF box;
    if (index < 0 || !view->CharBox(&box, uint64_t(index))) return result.SetNull();
    ConstructWithNumbers(vm, RectangleClass::QualifiedName,
                         {RoundedPixels(box.x1), RoundedPixels(box.y1), RoundedPixels(box.x2 - box.x1),
                          RoundedPixels(box.y2 - box.y1)},
                         result);
}
void GetCharIndexAtPoint(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0;
    if (!NumberArguments(argc, argv, {&x, &y})) return;
    ORV_TF_FIELD
    result.SetInt32(int32_t(view->PositionAtPoint(float(x) * 20.0f, float(y) * 20.0f)));
}
void GetFirstCharInParagraph(ORV_EVENT_THUNK_ARGS)
{
    int32_t index = 0;
    if (!IntArgument(argc, argv, 0, index)) return;
    ORV_TF_FIELD
    result.SetInt32(index < 0 ? -1 : int32_t(view->ParagraphStartOf(uint64_t(index))));
}
inline constexpr char GetImageReferenceName[] = "TextField::getImageReference";
void GetLineIndexAtPoint(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0;
    if (!NumberArguments(argc, argv, {&x, &y})) return;
    ORV_TF_FIELD
    result.SetInt32(LineResult(view->LineAtY(0, float(y) * 20.0f)));
}
void GetLineIndexOfChar(ORV_EVENT_THUNK_ARGS)
{
    int32_t index = 0;
    if (!IntArgument(argc, argv, 0, index)) return;
    ORV_TF_FIELD
    result.SetInt32(index < 0 ? -1 : LineResult(view->LineOfPosition(uint64_t(index))));
}
bool ValidLine(RT::DocView* view, int32_t line) { return line >= 0 && uint32_t(line) < view->LineTotal(); }
// The line readers refuse a line the field does not have, so a loop reading lines until the
// error ends.
bool LineInRange(ScriptVM& vm, RT::DocView* view, int32_t line)
{
    if (ValidLine(view, line)) return true;
    vm.ThrowRangeError(ScriptError(2006, vm));
    return false;
}
void GetLineLength(ORV_EVENT_THUNK_ARGS)
{
    int32_t line = 0;
    if (!IntArgument(argc, argv, 0, line)) return;
    ORV_TF_FIELD
    if (!LineInRange(vm, view, line)) return;
    result.SetInt32(int32_t(view->LineCharCount(uint32_t(line))));
}
void GetLineOffset(ORV_EVENT_THUNK_ARGS)
{
    int32_t line = 0;
    if (!IntArgument(argc, argv, 0, line)) return;
    ORV_TF_FIELD
    if (!LineInRange(vm, view, line)) return;
    result.SetInt32(int32_t(view->LineStartPosition(uint32_t(line))));
}
void GetLineText(ORV_EVENT_THUNK_ARGS)
{
    int32_t line = 0;
    if (!IntArgument(argc, argv, 0, line)) return;
    ORV_TF_FIELD
    if (!LineInRange(vm, view, line)) return;
    uint64_t count = 0;
    const char16_t* units = view->LineTextOf(uint32_t(line), &count);
    ASStringNode* node = units ? vm.GetStringManager().CreateStringNode(units, size_t(count))
                               : vm.GetStringManager().CreateStringNode("", 0);
    if (!node) return result.SetNull();
    result.AssignStringNode(node);
    node->Release();
}
// Whole pixels: unsigned measures drop the remainder, signed ones truncate toward zero.
void GetLineMetrics(ORV_EVENT_THUNK_ARGS)
{
    int32_t line = 0;
    if (!IntArgument(argc, argv, 0, line)) return;
    ORV_TF_FIELD
    RT::LineMeasures m{};
    if (!ValidLine(view, line) || !view->LineMeasuresOf(uint32_t(line), &m)) return result.SetNull();
    // A measure below zero (a line whose ascent passes its height) counts as none.
    const auto u = [](int32_t twips) { return twips < 0 ? 0.0 : double(uint32_t(twips) / 20u); };
    const auto s = [](int32_t twips) { return double(twips / 20); };
    ConstructWithNumbers(vm, TextLineMetricsClass::QualifiedName,
                         {u(m.Ascent), u(m.Height - m.Ascent), u(m.Height), s(m.Leading), u(m.Width), s(m.OffsetX)},
                         result);
}
void GetParagraphLength(ORV_EVENT_THUNK_ARGS)
{
    int32_t index = 0;
    if (!IntArgument(argc, argv, 0, index)) return;
    ORV_TF_FIELD
    result.SetInt32(index < 0 ? -1 : int32_t(view->ParagraphLengthAt(uint64_t(index))));
}

// The default formats (when the document has them) laid over the new text.
void ApplyDefaults(RT::DocView* view, uint64_t begin, uint64_t end)
{
    RT::DocView::DocumentText* doc = view->GetDocument();
    if (const RT::ParagraphFormat* p = doc->GetDefaultParagraphFormat()) view->ApplyParagraphFormat(*p, begin, end);
    if (const RT::TextFormat* t = doc->GetDefaultTextFormat()) view->ApplyTextFormat(*t, begin, end);
}

void ReplaceSelectedText(ORV_EVENT_THUNK_ARGS)
{
    ASString s(vm.GetStringManager());
    if (!TextArgument(vm, argc, argv, 0, s)) return;
    ORV_TF_FIELD
    const uint64_t begin = field->GetSelectionBeginIndex(), end = field->GetSelectionEndIndex();
    BudgetWatch watch(vm);
    const WideArgument wide(s);
    field->ReplaceText(wide.Get(), begin, end, wide.GetCount());
    if (watch.ThrowIfRefused()) return;
    if (Text::EditorKit* kit = field->GetEditorKit())
        kit->SetCursorPos(std::min<uint64_t>(begin + wide.GetCount(), view->GetDocument()->GetLength()), false);
    ApplyDefaults(view, begin, begin + wide.GetCount());
    field->Refresh();
}

// The new text takes the formats of the character at beginIndex (the defaults at the end).
void ReplaceText(ORV_EVENT_THUNK_ARGS)
{
    int32_t begin = 0, end = 0;
    if (!IntArgument(argc, argv, 0, begin) || !IntArgument(argc, argv, 1, end)) return;
    ASString s(vm.GetStringManager());
    if (!TextArgument(vm, argc, argv, 2, s)) return;
    ORV_TF_FIELD
    if (begin < 0 || end < 0 || end < begin) return;
    RT::DocView::DocumentText* doc = view->GetDocument();
    RT::TextFormat text;
    RT::ParagraphFormat para;
    bool haveText = false, havePara = false;
    const RT::TextFormat* t = nullptr;
    const RT::ParagraphFormat* p = nullptr;
    if (uint64_t(begin) < doc->GetLength() && doc->GetTextAndParagraphFormatAt(&t, &p, uint64_t(begin))) {
    } else {
        t = doc->GetDefaultTextFormat();
        p = doc->GetDefaultParagraphFormat();
    }
    if (t) {
        text = *t;
        haveText = true;
    }
    if (p) {
        para = *p;
        havePara = true;
    }
    BudgetWatch watch(vm);
    const WideArgument wide(s);
    const uint64_t oldLength = doc->GetLength();
    field->ReplaceText(wide.Get(), uint64_t(begin), uint64_t(end), wide.GetCount());
    if (watch.ThrowIfRefused()) return;
    if (Text::EditorKit* kit = field->GetEditorKit()) {
        const int64_t newLength = int64_t(oldLength) + int64_t(wide.GetCount()) - (int64_t(end) - begin);
        if (kit->GetCursorPos() != Text::EditorKit::NoPosition && newLength >= 0 &&
            uint64_t(newLength) < kit->GetCursorPos())
            kit->SetCursorPos(uint64_t(newLength), false);
    }
    const uint64_t to = uint64_t(begin) + wide.GetCount();
    if (havePara) view->ApplyParagraphFormat(para, uint64_t(begin), to);
    if (haveText) view->ApplyTextFormat(text, uint64_t(begin), to);
    field->Refresh();
}

void SetSelection(ORV_EVENT_THUNK_ARGS)
{
    int32_t begin = 0, end = 0;
    if (!IntArgument(argc, argv, 0, begin) || !IntArgument(argc, argv, 1, end)) return;
    ORV_TF_FIELD
    field->SetSelection(begin, end);
}

#define ORV_TF_STUB(Member) inline constexpr char Member[] = "TextField::" #Member;
ORV_TF_STUB(gridFitTypeGet) ORV_TF_STUB(gridFitTypeSet) ORV_TF_STUB(sharpnessGet) ORV_TF_STUB(sharpnessSet)
ORV_TF_STUB(thicknessGet) ORV_TF_STUB(thicknessSet)
#undef ORV_TF_STUB

inline constexpr char StyleSheetGetName[] = "styleSheetGet";
inline constexpr char StyleSheetSetName[] = "styleSheetSet";
// The style sheet members: no style sheet ever reaches a text field.
template <const char* Member> void StyleSheetStub(ORV_EVENT_THUNK_ARGS)
{
    StringBuffer line;
    line.AppendString("The method TextField::");
    line.AppendString(Member);
    line.AppendString("() is not supported because core dependencies have been removed\n");
    vm.Output(ScriptOutputInterface::Kind_Warning, line.ToCStr());
}

constexpr MethodThunkEntry Methods[] = {
    {FieldFlagGet<TextField::Flag_AlwaysShowSelection>, nullptr, "alwaysShowSelection", nullptr, RowGetter},
    {FieldFlagSet<TextField::Flag_AlwaysShowSelection>, nullptr, "alwaysShowSelection", nullptr, RowSetter},
    {AntiAliasTypeGet, nullptr, "antiAliasType", nullptr, RowGetter},
    {AntiAliasTypeSet, nullptr, "antiAliasType", nullptr, RowSetter},
    {AutoSizeGet, nullptr, "autoSize", nullptr, RowGetter},
    {AutoSizeSet, nullptr, "autoSize", nullptr, RowSetter},
    {ShownGet<false>, nullptr, "background", nullptr, RowGetter},
    {ShownSet<false>, nullptr, "background", nullptr, RowSetter},
    {ColorGet<false>, nullptr, "backgroundColor", nullptr, RowGetter},
    {ColorSet<false>, nullptr, "backgroundColor", nullptr, RowSetter},
    {ShownGet<true>, nullptr, "border", nullptr, RowGetter},
    {ShownSet<true>, nullptr, "border", nullptr, RowSetter},
    {ColorGet<true>, nullptr, "borderColor", nullptr, RowGetter},
    {ColorSet<true>, nullptr, "borderColor", nullptr, RowSetter},
    {BottomScrollVGet, nullptr, "bottomScrollV", nullptr, RowGetter},
    {CaretIndexGet, nullptr, "caretIndex", nullptr, RowGetter},
    {FieldFlagGet<TextField::Flag_CondenseWhite>, nullptr, "condenseWhite", nullptr, RowGetter},
    {CondenseWhiteSet, nullptr, "condenseWhite", nullptr, RowSetter},
    {DefaultTextFormatGet, &TextFormatClass::TypeDesc, "defaultTextFormat", nullptr, RowGetter},
    {DefaultTextFormatSet, nullptr, "defaultTextFormat", nullptr, RowSetter},
    {DisplayAsPasswordGet, nullptr, "displayAsPassword", nullptr, RowGetter},
    {DisplayAsPasswordSet, nullptr, "displayAsPassword", nullptr, RowSetter},
    {EmbedFontsGet, nullptr, "embedFonts", nullptr, RowGetter},
    {EmbedFontsSet, nullptr, "embedFonts", nullptr, RowSetter},
    {NotImplementedMember<gridFitTypeGet, EmptyResult::None>, nullptr, "gridFitType", nullptr, RowGetter},
    {NotImplementedMember<gridFitTypeSet, EmptyResult::None>, nullptr, "gridFitType", nullptr, RowSetter},
    {HtmlTextGet, nullptr, "htmlText", nullptr, RowGetter},
    {HtmlTextSet, nullptr, "htmlText", nullptr, RowSetter},
    {LengthGet, nullptr, "length", nullptr, RowGetter},
    {MaxCharsGet, nullptr, "maxChars", nullptr, RowGetter},
    {MaxCharsSet, nullptr, "maxChars", nullptr, RowSetter},
    {MaxScrollHGet, nullptr, "maxScrollH", nullptr, RowGetter},
    {MaxScrollVGet, nullptr, "maxScrollV", nullptr, RowGetter},
    {FieldFlagGet<TextField::Flag_WheelScrolls>, nullptr, "mouseWheelEnabled", nullptr, RowGetter},
    {FieldFlagSet<TextField::Flag_WheelScrolls>, nullptr, "mouseWheelEnabled", nullptr, RowSetter},
    {LayoutFlagGet<RT::DocView::Multiline>, nullptr, "multiline", nullptr, RowGetter},
    {LayoutFlagSet<RT::DocView::Multiline>, nullptr, "multiline", nullptr, RowSetter},
    {NumLinesGet, nullptr, "numLines", nullptr, RowGetter},
    {RestrictGet, nullptr, "restrict", nullptr, RowGetter},
    {RestrictSet, nullptr, "restrict", nullptr, RowSetter},
    {ScrollHGet, nullptr, "scrollH", nullptr, RowGetter},
    {ScrollHSet, nullptr, "scrollH", nullptr, RowSetter},
    {ScrollVGet, nullptr, "scrollV", nullptr, RowGetter},
    {ScrollVSet, nullptr, "scrollV", nullptr, RowSetter},
    {SelectableGet, nullptr, "selectable", nullptr, RowGetter},
    {SelectableSet, nullptr, "selectable", nullptr, RowSetter},
    {SelectionBeginIndexGet, nullptr, "selectionBeginIndex", nullptr, RowGetter},
    {SelectionEndIndexGet, nullptr, "selectionEndIndex", nullptr, RowGetter},
    {NotImplementedMember<sharpnessGet, EmptyResult::None>, nullptr, "sharpness", nullptr, RowGetter},
    {NotImplementedMember<sharpnessSet, EmptyResult::None>, nullptr, "sharpness", nullptr, RowSetter},
    {StyleSheetStub<StyleSheetGetName>, nullptr, "styleSheet", nullptr, RowGetter},
    {StyleSheetStub<StyleSheetSetName>, nullptr, "styleSheet", nullptr, RowSetter},
    {TextGet, nullptr, "text", nullptr, RowGetter},
    {TextSet, nullptr, "text", nullptr, RowSetter},
    {TextColorGet, nullptr, "textColor", nullptr, RowGetter},
    {TextColorSet, nullptr, "textColor", nullptr, RowSetter},
    {TextHeightGet, nullptr, "textHeight", nullptr, RowGetter},
    {TextWidthGet, nullptr, "textWidth", nullptr, RowGetter},
    {NotImplementedMember<thicknessGet, EmptyResult::None>, nullptr, "thickness", nullptr, RowGetter},
    {NotImplementedMember<thicknessSet, EmptyResult::None>, nullptr, "thickness", nullptr, RowSetter},
    {TypeGet, nullptr, "type", nullptr, RowGetter},
    {TypeSet, nullptr, "type", nullptr, RowSetter},
    {FieldFlagGet<TextField::Flag_RichClipboard>, nullptr, "useRichTextClipboard", nullptr, RowGetter},
    {RichClipboardSet, nullptr, "useRichTextClipboard", nullptr, RowSetter},
    {LayoutFlagGet<RT::DocView::WordWrap>, nullptr, "wordWrap", nullptr, RowGetter},
    {LayoutFlagSet<RT::DocView::WordWrap>, nullptr, "wordWrap", nullptr, RowSetter},
    {AppendText, nullptr, "appendText", nullptr, RowMethod(1, 1)},
    {GetCharBoundaries, nullptr, "getCharBoundaries", nullptr, RowMethod(1, 1)},
    {GetCharIndexAtPoint, nullptr, "getCharIndexAtPoint", nullptr, RowMethod(2, 2)},
    {GetFirstCharInParagraph, nullptr, "getFirstCharInParagraph", nullptr, RowMethod(1, 1)},
    {NotImplementedMember<GetImageReferenceName, EmptyResult::None, ArgConversion::Text>, nullptr, "getImageReference",
     nullptr, RowMethod(1, 1)},
    {GetLineIndexAtPoint, nullptr, "getLineIndexAtPoint", nullptr, RowMethod(2, 2)},
    {GetLineIndexOfChar, nullptr, "getLineIndexOfChar", nullptr, RowMethod(1, 1)},
    {GetLineLength, nullptr, "getLineLength", nullptr, RowMethod(1, 1)},
    {GetLineMetrics, &TextLineMetricsClass::TypeDesc, "getLineMetrics", nullptr, RowMethod(1, 1)},
    {GetLineOffset, nullptr, "getLineOffset", nullptr, RowMethod(1, 1)},
    {GetLineText, nullptr, "getLineText", nullptr, RowMethod(1, 1)},
    {GetParagraphLength, nullptr, "getParagraphLength", nullptr, RowMethod(1, 1)},
    {GetTextFormat, &TextFormatClass::TypeDesc, "getTextFormat", nullptr, RowMethod(0, 2)},
    {ReplaceSelectedText, nullptr, "replaceSelectedText", nullptr, RowMethod(1, 1)},
    {ReplaceText, nullptr, "replaceText", nullptr, RowMethod(3, 3)},
    {SetSelection, nullptr, "setSelection", nullptr, RowMethod(2, 2)},
    {SetTextFormat, nullptr, "setTextFormat", nullptr, RowMethod(1, 3)},
};
#undef ORV_TF_FIELD

} // namespace TextFieldMembers

const ClassTypeDesc TextFieldClass::TypeDesc{SealedClass, "TextField", "flash.text", &InteractiveObjectClass::TypeDesc,
                                             ClassTypeDesc::NoInterfaces};
ORV_DISPLAY_REGISTRATION(TextFieldClass, instance::TextField, instance::DisplayObject::Type_InteractiveObject,
                         TextFieldMembers::Methods);

} // namespace Vantorium::Wqo
