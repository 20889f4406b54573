// DisplayObjectPeer: the script side a display object of a script movie carries. The object owns
// its peer and destroys it with itself; the player knows no more of it than that, the script
// root (ui/script) reaches its own peer classes through it.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class DisplayObject;

class DisplayObjectPeer {
public:
    virtual ~DisplayObjectPeer() = default;
    // The object left the display list for good (its parent is still set).
    virtual void OnUnload() {}
    // The object joined a display list again after an unload.
    virtual void OnReload() {}
    // The timeline is about to take the object off its parent. A peer that holds the removal back
    // until its queued removed event has run marks the object with a depth below -1.
    virtual bool QueueRemovedEvent(bool passThrough) { return passThrough; }
    // The timeline removed and unloaded the object; its parent is still set.
    virtual void OnTimelineRemove() {}
    // A sprite the script side made act as a button: it shows the hand unless it turned it off.
    virtual bool IsButtonMode() const { return false; }
    // Whether the script object takes the mouse for a plain label inside it (sprites: button mode
    // or mouse listeners); the object's own mouse-disabled flag is looked at besides.
    virtual bool IsMouseTarget() const { return false; }
    // The object's timeline placed a child (null when the character could not be made): the
    // child's script side is made now, before the child's own first frame.
    virtual void AddDisplayObject(DisplayObject* /*child*/, uint32_t /*characterId*/) {}
    // A button's states are first needed; true when the script side built them.
    virtual bool BuildButtonStates() { return false; }
};

} // namespace Vantorium::Wqo
