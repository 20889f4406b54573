// ScriptSimpleButton: the peer of a button; its script class is flash.display.SimpleButton unless
// a placement or a symbol binding names another. It shows the state the player's mouse code asks
// for: records are 0 up, 1 over, 2 down and 3 hit test, which is never shown.
#pragma once

#include "ui/script/ScriptInteractiveObject.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptSimpleButton : public ScriptInteractiveObject {
public:
    using ScriptInteractiveObject::ScriptInteractiveObject;
    const char* GetDefaultClassName() const override { return "flash.display.SimpleButton"; }
    bool IsFocusable(unsigned) const override { return true; }

    // The player's code: 1 down, 2 over, anything else up.
    void OnStateChange(int code);
    // Record 0 to 2; nothing for an unloaded or removed button, or another record.
    void ShowState(unsigned record);
};

} // namespace Vantorium::Wqo
