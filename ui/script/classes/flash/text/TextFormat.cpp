#include "ui/script/classes/flash/text/TextFormat.h"

#include "ui/script/classes/ArrayClass.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/StringClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <algorithm>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

TextFormat::TextFormat(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits)
{
    for (ScriptValue& v : Values) v.SetNull();
}

bool TextFormat::StoreText(Field f, const ScriptValue& value)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ASString text(vm.GetStringManager());
    if (value.IsNull()) text = NullString(vm);
    else if (!value.ToString(text)) return false;
    Values[f].AssignString(text);
    return true;
}

void TextFormat::InitInstance(unsigned argc, const ScriptValue* argv)
{
    // The constructor's argument order, which is not the field order.
    static constexpr Field Order[] = {Font,  Size,      Color,       Bold,   Italic,  Underline, Url,
                                      Target, Align, LeftMargin, RightMargin, Indent, Leading};
    const unsigned n = std::min<unsigned>(argc, unsigned(std::size(Order)));
    for (unsigned i = 0; i < n; ++i) {
        const Field f = Order[i];
        if (f == Font || f == Url || f == Target || f == Align) {
            if (!StoreText(f, argv[i])) return;
        } else {
            Values[f].Assign(argv[i]);
        }
    }
}

void TextFormat::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Object::ForEachChild(collector, visitor);
    for (ScriptValue& v : Values) VisitValue(collector, visitor, v);
    if (TabStops.Get()) visitor(collector, reinterpret_cast<ScriptCollectable**>(TabStops.GetWordAddress()));
}

} // namespace instance

namespace TextFormatMembers {

using instance::TextFormat;

template <TextFormat::Field F> void AnyGet(ORV_EVENT_THUNK_ARGS)
{
    if (TextFormat* t = NativeThis<TextFormat>(vm, thisValue)) result.Assign(t->Values[F]);
}
template <TextFormat::Field F> void AnySet(ORV_EVENT_THUNK_ARGS)
{
    if (TextFormat* t = NativeThis<TextFormat>(vm, thisValue)) t->Values[F].Assign(argc > 0 ? argv[0] : ScriptValue());
}
template <TextFormat::Field F> void TextGet(ORV_EVENT_THUNK_ARGS)
{
    if (TextFormat* t = NativeThis<TextFormat>(vm, thisValue)) result.Assign(t->Values[F]);
}
// A missing argument stores the empty text; null stays null.
template <TextFormat::Field F> void TextSet(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    if (argc > 0) {
        if (argv[0].IsNull()) text = NullString(vm);
        else if (!argv[0].ToString(text)) return;
    }
    if (TextFormat* t = NativeThis<TextFormat>(vm, thisValue)) t->Values[F].AssignString(text);
}
void TabStopsGet(ORV_EVENT_THUNK_ARGS)
{
    TextFormat* t = NativeThis<TextFormat>(vm, thisValue);
    if (!t) return;
    if (t->TabStops.Get()) result.AssignObject(t->TabStops.Get());
    else result.SetNull();
}
// undefined and null clear; an object is held as it is; a value that is no object cannot be
// held as the list and is refused with TypeError 1034.
void TabStopsSet(ORV_EVENT_THUNK_ARGS)
{
    TextFormat* t = NativeThis<TextFormat>(vm, thisValue);
    if (!t) return;
    const ScriptValue value = argc > 0 ? argv[0] : ScriptValue();
    if (value.IsUndefined() || value.IsNull()) return t->TabStops.SetPtr(nullptr);
    if (!value.IsObjectKind() || value.GetKind() == ScriptValue::Kind_Class) {
        vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
        return;
    }
    t->TabStops.SetPtr(static_cast<ScriptObject*>(value.GetObject()));
}

#define ORV_TF_ANY(Name, F) {AnyGet<TextFormat::F>, nullptr, Name, nullptr, RowGetter}, {AnySet<TextFormat::F>, nullptr, Name, nullptr, RowSetter}
#define ORV_TF_TEXT(Name, F)                                                                                           \
    {TextGet<TextFormat::F>, &StringClass::TypeDesc, Name, nullptr, RowGetter},                                       \
        {TextSet<TextFormat::F>, nullptr, Name, nullptr, RowSetter}

constexpr MethodThunkEntry Methods[] = {
    ORV_TF_TEXT("align", Align),
    ORV_TF_ANY("blockIndent", BlockIndent),
    ORV_TF_ANY("bold", Bold),
    ORV_TF_ANY("bullet", Bullet),
    ORV_TF_ANY("color", Color),
    ORV_TF_TEXT("font", Font),
    ORV_TF_ANY("indent", Indent),
    ORV_TF_ANY("italic", Italic),
    ORV_TF_ANY("kerning", Kerning),
    ORV_TF_ANY("leading", Leading),
    ORV_TF_ANY("leftMargin", LeftMargin),
    ORV_TF_ANY("letterSpacing", LetterSpacing),
    ORV_TF_ANY("rightMargin", RightMargin),
    ORV_TF_ANY("size", Size),
    {TabStopsGet, &ArrayClass::TypeDesc, "tabStops", nullptr, RowGetter},
    {TabStopsSet, nullptr, "tabStops", nullptr, RowSetter},
    ORV_TF_TEXT("target", Target),
    ORV_TF_ANY("underline", Underline),
    ORV_TF_TEXT("url", Url),
};
#undef ORV_TF_ANY
#undef ORV_TF_TEXT

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, TextFormatClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain, nullptr, 0, NativeInstanceTraits<TextFormat>::Make,
                                         sizeof(NativeInstanceTraits<TextFormat>));
}

} // namespace TextFormatMembers

const ClassTypeDesc TextFormatClass::TypeDesc{SealedClass, "TextFormat", "flash.text", &ObjectClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration TextFormatClass::Registration{&TypeDesc,
                                                      TextFormatMembers::Factory,
                                                      0,
                                                      0,
                                                      uint8_t(std::size(TextFormatMembers::Methods)),
                                                      0,
                                                      nullptr,
                                                      nullptr,
                                                      TextFormatMembers::Methods,
                                                      nullptr};

} // namespace Vantorium::Wqo
