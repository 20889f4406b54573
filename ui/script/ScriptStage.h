// ScriptStage: the peer of the stage; every on-stage test ends at it.
#pragma once

#include "ui/script/ScriptInteractiveObject.h"

namespace Vantorium::Wqo {

class ScriptStage : public ScriptInteractiveObject {
public:
    using ScriptInteractiveObject::ScriptInteractiveObject;
    const char* GetDefaultClassName() const override { return "flash.display.Stage"; }
    bool IsStage() const override { return true; }
    bool AsContainer() const override { return true; }
};

} // namespace Vantorium::Wqo
