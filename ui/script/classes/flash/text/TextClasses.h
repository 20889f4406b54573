// The registrations of the flash.text classes that need no header of their own, and the helper
// that builds a class holding only String constants.
#pragma once

#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

#define ORV_TEXT_CLASS(Name)                                                                                           \
    struct Name##Class {                                                                                               \
        static const ClassTypeDesc TypeDesc;                                                                           \
        static const ClassRegistration Registration;                                                                   \
    };
ORV_TEXT_CLASS(AntiAliasType)
ORV_TEXT_CLASS(FontStyle)
ORV_TEXT_CLASS(FontType)
ORV_TEXT_CLASS(GridFitType)
ORV_TEXT_CLASS(TextColorType)
ORV_TEXT_CLASS(TextDisplayMode)
ORV_TEXT_CLASS(TextFieldAutoSize)
ORV_TEXT_CLASS(TextFieldType)
ORV_TEXT_CLASS(TextFormatAlign)
ORV_TEXT_CLASS(StyleSheet)
ORV_TEXT_CLASS(TextRenderer)
ORV_TEXT_CLASS(CSMSettings)
ORV_TEXT_CLASS(StaticText)
#undef ORV_TEXT_CLASS

// The registration of a class under Object whose members are the String constants of
// Members::Constants (in alphabetical order, which is also their slot order).
#define ORV_TEXT_ENUMERATION(Name, Members)                                                                            \
    namespace Members {                                                                                                \
    constexpr ConstantRows ConstantSlots(Constants);                                                                   \
    inline void Factory(ScriptVM& vm, ScriptTraits*& out)                                                              \
    {                                                                                                                  \
        out = ScriptClassTraits::BuildNative(vm, Name##Class::Registration, vm.GetObjectTraits(),                      \
                                             EventClassObject::Make<Constants, std::size(Constants)>);                 \
    }                                                                                                                  \
    }                                                                                                                  \
    const ClassRegistration Name##Class::Registration                                                                  \
    {                                                                                                                  \
        &TypeDesc, Members::Factory, 0, uint8_t(std::size(Members::Constants)), 0, 0, nullptr,                         \
            Members::ConstantSlots.Rows, nullptr, nullptr                                                              \
    }

} // namespace Vantorium::Wqo
