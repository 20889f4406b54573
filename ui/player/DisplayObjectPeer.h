// DisplayObjectPeer: the script side a display object of a script movie carries. The object owns
// its peer and destroys it with itself; the player knows no more of it than that, the script
// root (ui/script) reaches its own peer classes through it.
#pragma once

namespace Vantorium::Wqo {

class DisplayObjectPeer {
public:
    virtual ~DisplayObjectPeer() = default;
    // The object left the display list for good (its parent is still set).
    virtual void OnUnload() {}
    // A sprite the script side made act as a button: it shows the hand unless it turned it off.
    virtual bool IsButtonMode() const { return false; }
    // Whether the script object takes the mouse for a plain label inside it (sprites: button mode
    // or mouse listeners); the object's own mouse-disabled flag is looked at besides.
    virtual bool IsMouseTarget() const { return false; }
};

} // namespace Vantorium::Wqo
