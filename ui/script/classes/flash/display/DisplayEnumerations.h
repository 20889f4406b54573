// The constant-only classes of flash.display: script and file versions, the stage's alignment,
// display state, quality and scale mode, and the blend modes.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

struct ActionScriptVersionClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

struct SWFVersionClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

struct StageAlignClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

struct StageDisplayStateClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

struct StageQualityClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

struct StageScaleModeClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

struct BlendModeClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
