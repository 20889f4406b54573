// ScriptSimpleButton: the peer of a button; its script class is flash.display.SimpleButton unless a placement or a
// symbol binding names another.
#pragma once

#include "ui/script/ScriptInteractiveObject.h"

namespace Vantorium::Wqo {

class ScriptSimpleButton : public ScriptInteractiveObject {
public:
    using ScriptInteractiveObject::ScriptInteractiveObject;
    const char* GetDefaultClassName() const override { return "flash.display.SimpleButton"; }
};

} // namespace Vantorium::Wqo
