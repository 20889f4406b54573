// ScriptInteractiveObject: the peer of objects that take input (sprites, buttons, text fields,
// the stage, loader containers). It keeps the script-side interactive flags; double-click is
// bit 0x200, set by the script classes.
#pragma once

#include "ui/script/ScriptDisplayObject.h"

namespace Vantorium::Wqo {

class InteractiveObject;

class ScriptInteractiveObject : public ScriptDisplayObject {
public:
    enum : uint16_t { Interactive_DoubleClick = 0x200 };
    // Why focus is asked for: 1 by key, 2 for the focusable objects of a tab list, 3 by script.
    enum : unsigned { Focus_Key = 1, Focus_TabList = 2, Focus_Script = 3 };

    // The object's tab index starts unset (-1).
    ScriptInteractiveObject(DisplayObjectBase* display, ScriptMovieRoot* root);

    ScriptInteractiveObject* AsInteractive() override { return this; }
    const char* GetDefaultClassName() const override { return "flash.display.InteractiveObject"; }
    virtual bool IsStage() const { return false; }
    // False for an invisible object; a decided value holds, else the kind's own rule (buttons,
    // loaders and plain objects: a tab index above 0).
    bool IsTabEnabled() const;
    virtual bool IsFocusable(unsigned reason) const { return false; }
    InteractiveObject* GetInteractive() const;
    // "focusIn" (gained) or "focusOut" to the script object, the other object's script object as
    // the related object.
    void DispatchFocusChange(bool gained, DisplayObjectBase* related, unsigned controller);
    // A cancelable "keyFocusChange" (with the key that moves the focus) or "mouseFocusChange";
    // false when a listener prevented it. True without a script object.
    bool DispatchFocusChanging(DisplayObjectBase* related, unsigned controller, bool byKey, uint32_t keyCode, bool shift);
    uint16_t GetInteractiveFlags() const { return InteractiveFlags; }
    void SetInteractiveFlag(uint16_t f, bool on) { InteractiveFlags = on ? uint16_t(InteractiveFlags | f) : uint16_t(InteractiveFlags & ~f); }

protected:
    virtual bool IsTabEnabledByDefault() const;
    // A value decided true may still be refused (sprites under a container whose tab children
    // are off).
    virtual bool RefusesDecidedTab() const { return false; }

    uint16_t InteractiveFlags = 0;
};

} // namespace Vantorium::Wqo
