// TextFieldEx: what TextField lacks, as class methods taking the field first:
// vertical alignment, shrinking or fitting the text to the field, the IME and no-translate
// switches, appending HTML and image substitutions. A null field is ArgumentError 1507; the
// alignment, auto-fit and HTML members do nothing while the movie's extensions switch is off.
#include "ui/script/classes/vantorium/wqo/TextFieldEx.h"

#include "ui/kernel/String.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/player/ImageCreator.h"
#include "ui/player/ImageResource.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/TextField.h"
#include "ui/render/image/Image.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/HTMLImageTagDesc.h"
#include "ui/render/text/HTMLImageTagInfo.h"
#include "ui/render/text/SubstitutionTable.h"
#include "ui/script/BudgetWatch.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/ScriptMovieVM.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/BitmapData.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/text/TextField.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace Vantorium::Wqo {

namespace TextFieldExMembers {

namespace RT = Render::Text;

// The field's flag for a field whose input-method editor is off.
constexpr uint32_t Flag_ImeDisabled = 0x800;
constexpr int32_t NullFieldError = 1507;

// The player field of the first argument; ArgumentError 1507 for null (and undefined), TypeError
// 1034 for anything but a TextField.
TextField* FieldArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv)
{
    if (argc == 0 || argv[0].IsNull() || argv[0].IsUndefined()) {
        vm.ThrowArgumentError(ScriptError(NullFieldError, vm));
        return nullptr;
    }
    instance::TextField* self = argv[0].IsObjectKind()
                                    ? dynamic_cast<instance::TextField*>(static_cast<ScriptObject*>(argv[0].GetObject()))
                                    : nullptr;
    if (!self) {
        vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
        return nullptr;
    }
    return self->GetField();
}

bool ExtensionsOn(ScriptVM& vm)
{
    ScriptMovieRoot* root = vm.GetMovieRoot();
    return root && root->GetMovieVM() && root->GetMovieVM()->AreExtensionsEnabled();
}

bool Equals(const ASString& s, const char* text)
{
    return s.GetSize() == std::strlen(text) && std::memcmp(s.ToCStr(), text, s.GetSize()) == 0;
}

// The second argument as text; false when its conversion raised.
bool SecondText(ScriptVM& vm, unsigned argc, const ScriptValue* argv, ASString& out)
{
    if (argc < 2) return true;
    if (argv[1].IsNull()) {
        out = NullString(vm);
        return true;
    }
    return argv[1].ToString(out);
}

void AssignName(ScriptVM& vm, ScriptValue& result, const char* name)
{
    ASStringNode* node = vm.GetStringManager().CreateConstStringNode(name);
    if (!node) return result.SetNull();
    result.AssignStringNode(node);
    node->Release();
}

// Stores a 2-bit value at shift in the view's sizing bits and marks it for formatting; an unknown
// name changes nothing. The field is redrawn either way.
void SetSizingBits(TextField* field, unsigned shift, int value)
{
    RT::DocView* view = field->GetDocView();
    if (view && value >= 0) {
        view->SizingFlags = uint8_t((view->SizingFlags & ~(3u << shift)) | (unsigned(value) << shift));
        view->StateFlags |= RT::DocView::ReflowLines;
    }
    field->Refresh();
}

int IndexOf(const ASString& s, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (Equals(s, names[i])) return i;
    return -1;
}

// Vertical alignments by their stored value.
constexpr const char* VAlignNames[] = {"none", "top", "bottom", "center"};
constexpr const char* AutoFitNames[] = {"none", "shrink", "fit"};

void SetVerticalAlign(ORV_EVENT_THUNK_ARGS)
{
    TextField* field = FieldArgument(vm, argc, argv);
    ASString s(vm.GetStringManager());
    if (vm.IsExceptionPending() || !SecondText(vm, argc, argv, s)) return;
    if (!field || !ExtensionsOn(vm)) return;
    SetSizingBits(field, 2, IndexOf(s, VAlignNames, 4));
}
void GetVerticalAlign(ORV_EVENT_THUNK_ARGS)
{
    TextField* field = FieldArgument(vm, argc, argv);
    if (!field) return;
    AssignName(vm, result, VAlignNames[field->GetDocView() ? field->GetDocView()->GetVerticalAlign() & 3 : 0]);
}
void SetTextAutoSize(ORV_EVENT_THUNK_ARGS)
{
    TextField* field = FieldArgument(vm, argc, argv);
    ASString s(vm.GetStringManager());
    if (vm.IsExceptionPending() || !SecondText(vm, argc, argv, s)) return;
    if (!field || !ExtensionsOn(vm)) return;
    SetSizingBits(field, 4, IndexOf(s, AutoFitNames, 3));
}
void GetTextAutoSize(ORV_EVENT_THUNK_ARGS)
{
    TextField* field = FieldArgument(vm, argc, argv);
    if (!field) return;
    const unsigned fit = field->GetDocView() ? field->GetDocView()->GetTextAutoFit() : 0;
    AssignName(vm, result, fit < 3 ? AutoFitNames[fit] : "none");
}
void SetIMEEnabled(ORV_EVENT_THUNK_ARGS)
{
    TextField* field = FieldArgument(vm, argc, argv);
    if (!field) return;
    field->SetFieldFlag(Flag_ImeDisabled, !(argc > 1 && argv[1].ToBoolean()));
}
void SetNoTranslate(ORV_EVENT_THUNK_ARGS)
{
    TextField* field = FieldArgument(vm, argc, argv);
    if (!field) return;
    field->SetFieldFlag(TextField::Flag_NoTranslate, argc > 1 && argv[1].ToBoolean());
}
void GetNoTranslate(ORV_EVENT_THUNK_ARGS)
{
    if (TextField* field = FieldArgument(vm, argc, argv))
        result.SetBool((field->GetFieldFlags() & TextField::Flag_NoTranslate) != 0);
}
// The HTML goes after the text; its image tags load as the field's own do.
void AppendHtml(ORV_EVENT_THUNK_ARGS)
{
    TextField* field = FieldArgument(vm, argc, argv);
    ASString s(vm.GetStringManager());
    if (vm.IsExceptionPending() || !SecondText(vm, argc, argv, s)) return;
    if (!field || !ExtensionsOn(vm) || field->CheckScriptVeto()) return;
    RT::DocView* view = field->GetDocView();
    if (!view) return;
    BudgetWatch watch(vm);
    RT::HTMLImageTagInfoArray images;
    view->AppendHtml(s.ToCStr(), intptr_t(s.GetSize()), (field->GetFieldFlags() & TextField::Flag_CondenseWhite) ? 1 : 0,
                     &images);
    field->SetFieldFlag(TextField::Flag_NeedsRefresh, true);
    if (images.GetSize() > 0) field->ProcessImageTags(images);
    field->Refresh();
    watch.ThrowIfRefused();
}

void Warn(ScriptVM& vm, const char* text)
{
    if (ScriptMovieRoot* root = vm.GetMovieRoot()) root->LogById(ScriptMovieRoot::Log_Warning, text);
}

void SetImageSubstitutions(ORV_EVENT_THUNK_ARGS)
{
    TextField* field = FieldArgument(vm, argc, argv);
    if (!field) return;
    RT::DocView* view = field->GetDocView();
    const ScriptValue value = argc > 1 ? argv[1] : ScriptValue();
    if (value.IsUndefined() || value.IsNull()) {
        if (view) {
            view->SetSubstitutions(nullptr);
            view->StateFlags |= RT::DocView::ReflowAll;
        }
        field->Refresh();
        return;
    }
    const String name(field->GetName().ToCStr(), field->GetName().GetSize());
    char line[256];
    if (!value.IsObjectKind()) {
        std::snprintf(line, sizeof(line),
                      "%s.setImageSubstitutions() failed: parameter should be either 'null', object or array",
                      name.ToCStr());
        return Warn(vm, line);
    }
    auto* object = static_cast<ScriptObject*>(value.GetObject());
    ScriptMovieRoot* root = vm.GetMovieRoot();
    if (auto* list = dynamic_cast<instance::Array*>(object)) {
        for (uint32_t i = 0, n = list->GetLength(); i < n && !vm.IsExceptionPending(); ++i) {
            const ScriptValue& e = list->At(i);
            if (e.IsObjectKind() && e.GetObject() && root) root->ProceedImageSubstitution(*field, i, e);
        }
        return;
    }
    if (root) root->ProceedImageSubstitution(*field, 0, value);
}

// Named substitutions come only from outside the scripts, and this program makes none, so a name
// never matches; the arguments are still checked.
void UpdateImageSubstitution(ORV_EVENT_THUNK_ARGS)
{
    TextField* field = FieldArgument(vm, argc, argv);
    ASString s(vm.GetStringManager());
    if (vm.IsExceptionPending() || !SecondText(vm, argc, argv, s)) return;
    (void)field;
}

constexpr EventConstant Constants[] = {
    {"TEXTAUTOSZ_FIT", "fit", 0},   {"TEXTAUTOSZ_NONE", "none", 0}, {"TEXTAUTOSZ_SHRINK", "shrink", 0},
    {"VALIGN_BOTTOM", "bottom", 0}, {"VALIGN_CENTER", "center", 0}, {"VALIGN_NONE", "none", 0},
    {"VALIGN_TOP", "top", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

constexpr MethodThunkEntry ClassMethods[] = {
    {SetVerticalAlign, nullptr, "setVerticalAlign", nullptr, RowMethod(2, 2)},
    {GetVerticalAlign, nullptr, "getVerticalAlign", nullptr, RowMethod(1, 1)},
    {SetTextAutoSize, nullptr, "setTextAutoSize", nullptr, RowMethod(2, 2)},
    {GetTextAutoSize, nullptr, "getTextAutoSize", nullptr, RowMethod(1, 1)},
    {SetIMEEnabled, nullptr, "setIMEEnabled", nullptr, RowMethod(2, 2)},
    {SetNoTranslate, nullptr, "setNoTranslate", nullptr, RowMethod(2, 2)},
    {GetNoTranslate, nullptr, "getNoTranslate", nullptr, RowMethod(1, 1)},
    {AppendHtml, nullptr, "appendHtml", nullptr, RowMethod(2, 2)},
    {SetImageSubstitutions, nullptr, "setImageSubstitutions", nullptr, RowMethod(2, 2)},
    {UpdateImageSubstitution, nullptr, "updateImageSubstitution", nullptr, RowMethod(3, 3)},
};

// The class sits under InteractiveObjectEx, whose class members it inherits.
void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    ScriptClassTraits* parent = vm.FindParentClassTraits(TextFieldExClass::Registration, vm.GetDefaultDomain());
    ScriptNamedTraits* parentInstance = parent ? parent->GetInstanceTraits() : vm.GetObjectTraits();
    out = parentInstance ? ScriptClassTraits::BuildNative(vm, TextFieldExClass::Registration, parentInstance,
                                                          EventClassObject::Make<Constants, std::size(Constants)>)
                         : nullptr;
}

} // namespace TextFieldExMembers

const ClassTypeDesc TextFieldExClass::TypeDesc{FinalClass, "TextFieldEx", "vantorium.wqo",
                                               &InteractiveObjectExClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration TextFieldExClass::Registration{&TypeDesc,
                                                       TextFieldExMembers::Factory,
                                                       uint8_t(std::size(TextFieldExMembers::ClassMethods)),
                                                       uint8_t(std::size(TextFieldExMembers::Constants)),
                                                       0,
                                                       0,
                                                       TextFieldExMembers::ClassMethods,
                                                       TextFieldExMembers::ConstantSlots.Rows,
                                                       nullptr,
                                                       nullptr};

} // namespace Vantorium::Wqo
