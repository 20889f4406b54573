// The flash.accessibility classes: they have no effect on the player. Their members write that
// they are not implemented, and their fields are read by nothing. Each class is defined in the
// file of its name.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

#define ORV_ACCESSIBILITY_CLASS(Name)                                                                                  \
    struct Name##Class {                                                                                               \
        static const ClassTypeDesc TypeDesc;                                                                           \
        static const ClassRegistration Registration;                                                                   \
    }

ORV_ACCESSIBILITY_CLASS(Accessibility);
ORV_ACCESSIBILITY_CLASS(AccessibilityImplementation);
ORV_ACCESSIBILITY_CLASS(AccessibilityProperties);
ORV_ACCESSIBILITY_CLASS(ISearchableText);
ORV_ACCESSIBILITY_CLASS(ISimpleTextSelection);

#undef ORV_ACCESSIBILITY_CLASS

} // namespace Vantorium::Wqo
