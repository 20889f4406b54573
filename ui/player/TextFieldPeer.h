// TextFieldPeer: what a text field asks of and tells its script object. The script steps attach
// the real one; a field without a peer skips every call and takes the answer given beside it.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class TextFieldPeer {
public:
    virtual ~TextFieldPeer() = default;

    // A key event reaches the script before the editor (no peer: nothing).
    virtual void OnKeyEvent(bool keyDown, int32_t keyCode, uint8_t specKeys) = 0;
    // Whether a focus change of the given cause may reach a read-only field (no peer: false).
    virtual bool AcceptsFocusFrom(uint32_t cause) = 0;
    virtual bool IsTabEnabled() = 0;
    virtual bool HasStyleSheet() = 0;
    // "change", link hover and "scroll" events. A hover names the link's first character;
    // kind Link_Over as the pointer enters a link run, Link_Out as it leaves it.
    enum LinkKind : uint32_t { Link_Over = 2, Link_Out = 3 };
    virtual void DispatchChange() = 0;
    virtual void DispatchLinkEvent(uint32_t kind, uint64_t position, unsigned controller) = 0;
    virtual void DispatchScroll() = 0;
    // A "textInput" event; false when a listener cancelled it (no peer: true).
    virtual bool DispatchTextInput(uint64_t position, uint64_t length, const char16_t* text, unsigned controller) = 0;
    // The script side's answer to a mouse event of a controller on the field (no peer: false).
    virtual bool OnTextFieldClick(uint32_t mouseEvent, unsigned controller) = 0;
    // The text was set from outside the editor.
    virtual void NotifyTextSet() = 0;
    // Called once a frame while the peer asked for frames (SetPeerWantsFrames); the answer is not used.
    virtual bool OnFrame() { return false; }
};

} // namespace Vantorium::Wqo
