// ScriptStage: the peer of the stage; every on-stage test ends at it.
#pragma once

#include "ui/script/ScriptContainer.h"

namespace Vantorium::Wqo {

class ScriptStage : public ScriptContainer {
public:
    using ScriptContainer::ScriptContainer;
    const char* GetDefaultClassName() const override { return "flash.display.Stage"; }
    bool IsStage() const override { return true; }
};

} // namespace Vantorium::Wqo
