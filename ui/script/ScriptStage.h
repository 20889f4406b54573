// ScriptStage: the peer of the stage; every on-stage test ends at it. It keeps the stage's
// orientation text and how many mouse-cursor listeners the stage has.
#pragma once

#include "ui/kernel/String.h"
#include "ui/script/ScriptContainer.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptStage : public ScriptContainer {
public:
    using ScriptContainer::ScriptContainer;
    const char* GetDefaultClassName() const override { return "flash.display.Stage"; }
    bool IsStage() const override { return true; }

    int32_t MouseCursorListeners = 0;
    String Orientation;
};

} // namespace Vantorium::Wqo
