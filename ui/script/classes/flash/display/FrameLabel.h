// flash.display.FrameLabel: a label of a timeline and its 1-based frame, a snapshot made by
// MovieClip's label getters.
#pragma once

#include "ui/player/ASString.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

#include <cstdint>

namespace Vantorium::Wqo {

namespace instance {

class FrameLabel : public Object {
public:
    FrameLabel(ScriptCycleCollector* collector, ScriptTraits* traits);
    int32_t Frame = -1;
    ASString Name;
};

} // namespace instance

struct FrameLabelClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.FrameLabel";
};

} // namespace Vantorium::Wqo
