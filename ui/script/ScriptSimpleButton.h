// ScriptSimpleButton: the peer of a button; its script class is flash.display.SimpleButton unless
// a placement or a symbol binding names another. It shows the state the player's mouse code asks
// for: records are 0 up, 1 over, 2 down and 3 hit test, which is never shown. It builds the
// states of the button and replaces them for the script SimpleButton class.
#pragma once

#include "ui/script/ScriptInteractiveObject.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptSimpleButton : public ScriptInteractiveObject {
public:
    // A button takes part in tab order from the start: its tabEnabled reads true until changed.
    ScriptSimpleButton(DisplayObjectBase* display, ScriptMovieRoot* root);
    const char* GetDefaultClassName() const override { return "flash.display.SimpleButton"; }
    bool IsFocusable(unsigned) const override { return true; }
    // The timeline takes it off at once: no removed event is queued for it.
    bool QueueRemovedEvent(bool passThrough) override { return passThrough; }

    // The player's code: 1 down, 2 over, anything else up.
    void OnStateChange(int code);
    // Record 0 to 2; nothing for an unloaded or removed button, or another record.
    void ShowState(unsigned record);
    // The states of a script movie's button: each state record holds one sprite (the movie's
    // empty sprite) into which the button records of that state are placed as a timeline places
    // them, so scripts see one object per state. Every state sprite is the button's child and
    // follows it in the interactive list; the hit-test record's sprite is never drawn.
    bool BuildButtonStates() override;
    // Replaces a state's content with the object (null empties it): an object of another
    // container leaves it first, with its removed events, and becomes the button's. A shown state
    // shows the new content at once.
    void SetButtonState(unsigned state, DisplayObjectBase* object);
};

} // namespace Vantorium::Wqo
