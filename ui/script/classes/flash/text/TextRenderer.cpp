// flash.text.TextRenderer: the renderer's anti-aliasing settings, which this player does not take
// from scripts; every member is the shared "not implemented" row.
#include "ui/script/classes/flash/text/TextClasses.h"

namespace Vantorium::Wqo {

namespace TextRendererMembers {

constexpr MethodThunkEntry ClassMethods[] = {
    {InterfaceMethodNotImplemented, nullptr, "setAdvancedAntiAliasingTable", nullptr, RowMethod(4, 4)},
};
constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "displayMode", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "maxLevel", nullptr, RowSetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, TextRendererClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain);
}

} // namespace TextRendererMembers

const ClassTypeDesc TextRendererClass::TypeDesc{FinalClass, "TextRenderer", "flash.text", &ObjectClass::TypeDesc,
                                                ClassTypeDesc::NoInterfaces};
const ClassRegistration TextRendererClass::Registration{&TypeDesc,
                                                        TextRendererMembers::Factory,
                                                        uint8_t(std::size(TextRendererMembers::ClassMethods)),
                                                        0,
                                                        uint8_t(std::size(TextRendererMembers::Methods)),
                                                        0,
                                                        TextRendererMembers::ClassMethods,
                                                        nullptr,
                                                        TextRendererMembers::Methods,
                                                        nullptr};

} // namespace Vantorium::Wqo
