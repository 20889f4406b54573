// ScriptInteractiveObject: the peer of objects that take input (sprites, buttons, text fields,
// the stage, loader containers). It keeps the script-side interactive flags; double-click is
// bit 0x200, set by the script classes.
#pragma once

#include "ui/script/ScriptDisplayObject.h"

namespace Vantorium::Wqo {

class ScriptInteractiveObject : public ScriptDisplayObject {
public:
    enum : uint16_t { Interactive_DoubleClick = 0x200 };

    ScriptInteractiveObject(DisplayObjectBase* display, ScriptMovieRoot* root) : ScriptDisplayObject(display, root) {}

    ScriptInteractiveObject* AsInteractive() override { return this; }
    const char* GetDefaultClassName() const override { return "flash.display.InteractiveObject"; }
    virtual bool IsStage() const { return false; }
    uint16_t GetInteractiveFlags() const { return InteractiveFlags; }
    void SetInteractiveFlag(uint16_t f, bool on) { InteractiveFlags = on ? uint16_t(InteractiveFlags | f) : uint16_t(InteractiveFlags & ~f); }

protected:
    uint16_t InteractiveFlags = 0;
};

} // namespace Vantorium::Wqo
