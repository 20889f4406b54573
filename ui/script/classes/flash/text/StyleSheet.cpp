// flash.text.StyleSheet: a dynamic event dispatcher whose members only say that style sheets are not
// supported here and answer null; no text field ever takes one.
#include "ui/kernel/StringBuffer.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/classes/ArrayClass.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/text/TextClasses.h"
#include "ui/script/classes/flash/text/TextFormat.h"

namespace Vantorium::Wqo {

namespace StyleSheetMembers {

// Converts the first Texts arguments to String as the text-format setters do (a conversion that
// throws skips the warning), then writes "The method StyleSheet::<Member>() is not supported ..."; the
// members with a result answer null.
template <const char* Member, unsigned Texts, bool NullResult = false> void Unsupported(ORV_EVENT_THUNK_ARGS)
{
    for (unsigned i = 0; i < Texts && i < argc; ++i) {
        ASString text(vm.GetStringManager());
        if (!argv[i].IsNull() && !argv[i].ToString(text)) return;
    }
    StringBuffer line;
    line.AppendString("The method StyleSheet::");
    line.AppendString(Member);
    line.AppendString("() is not supported because core dependencies have been removed\n");
    vm.Output(ScriptOutputInterface::Kind_Warning, line.ToCStr());
    if (NullResult) result.SetNull();
}

inline constexpr char StyleNamesGet[] = "styleNamesGet";
inline constexpr char Clear[] = "clear";
inline constexpr char GetStyle[] = "getStyle";
inline constexpr char ParseCSS[] = "parseCSS";
inline constexpr char SetStyle[] = "setStyle";
inline constexpr char Transform[] = "transform";

constexpr MethodThunkEntry Methods[] = {
    {Unsupported<StyleNamesGet, 0, true>, &ArrayClass::TypeDesc, "styleNames", nullptr, RowGetter},
    {Unsupported<Clear, 0>, nullptr, "clear", nullptr, RowMethod(0, 0)},
    {Unsupported<GetStyle, 1, true>, &ObjectClass::TypeDesc, "getStyle", nullptr, RowMethod(1, 1)},
    {Unsupported<ParseCSS, 1>, nullptr, "parseCSS", nullptr, RowMethod(1, 1)},
    {Unsupported<SetStyle, 1>, nullptr, "setStyle", nullptr, RowMethod(2, 2)},
    {Unsupported<Transform, 0, true>, &TextFormatClass::TypeDesc, "transform", nullptr, RowMethod(1, 1)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    NativeEventFactory<StyleSheetClass::Registration, instance::EventDispatcher, ScriptClass::MakePlain>(vm, out);
}

} // namespace StyleSheetMembers

const ClassTypeDesc StyleSheetClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "StyleSheet",
                                              "flash.text", &EventDispatcherClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration StyleSheetClass::Registration{&TypeDesc,
                                                      StyleSheetMembers::Factory,
                                                      0,
                                                      0,
                                                      uint8_t(std::size(StyleSheetMembers::Methods)),
                                                      0,
                                                      nullptr,
                                                      nullptr,
                                                      StyleSheetMembers::Methods,
                                                      nullptr};

} // namespace Vantorium::Wqo
