// ScriptTextField: the peer of a text field; its script class is flash.text.TextField unless a placement or a
// symbol binding names another. It is also the field's own peer (TextFieldPeer): the field's edits, scrolls,
// typed text and link hovers and clicks become script events here.
#pragma once

#include "ui/player/InteractiveObject.h"
#include "ui/player/TextFieldPeer.h"
#include "ui/script/ScriptInteractiveObject.h"

namespace Vantorium::Wqo {

class TextField;

class ScriptTextField : public ScriptInteractiveObject, public TextFieldPeer {
public:
    ScriptTextField(DisplayObjectBase* display, ScriptMovieRoot* root);
    const char* GetDefaultClassName() const override { return "flash.text.TextField"; }
    // Every field takes focus; the read-only test belongs to the field's editing state.
    bool IsFocusable(unsigned) const override { return true; }
    // The timeline takes it off at once: no removed event is queued for it.
    bool QueueRemovedEvent(bool passThrough) override { return passThrough; }
    // Holding the script object also lists the field in the movie's interactive list where its
    // parent's children go; a field without a listed parent stays off the list.
    void HoldScriptObject() override;

    // TextFieldPeer. Keys reach scripts through the movie root's key routing, so the field's own
    // key report adds nothing; no style sheet holds a field's text.
    void OnKeyEvent(bool, int32_t, uint8_t) override {}
    bool AcceptsFocusFrom(uint32_t cause) override { return IsFocusable(cause); }
    bool IsTabEnabled() override { return ScriptInteractiveObject::IsTabEnabled(); }
    bool HasStyleSheet() override { return false; }
    // A bubbling "change" when the script object listens for it.
    void DispatchChange() override;
    // With the extensions switch on: "linkMouseOver" (Link_Over) or "linkMouseOut" (Link_Out), a
    // TextEventEx with the link's URL, to a script object that listens for it.
    void DispatchLinkEvent(uint32_t kind, uint64_t position, unsigned controller) override;
    // A bubbling "scroll" when the script object listens for it.
    void DispatchScroll() override;
    // A cancelable "textInput" with the text; false when a listener prevented it.
    bool DispatchTextInput(uint64_t position, uint64_t length, const char16_t* text, unsigned controller) override;
    // A click (the release over the pressed field) with nothing selected on a link whose URL
    // begins with "event:" gives a "link" event with the rest of the URL; true when one went out.
    bool OnTextFieldClick(uint32_t mouseEvent, unsigned controller) override;
    void NotifyTextSet() override {}

protected:
    // Tab-enabled by a tab index of 1 or more, or by being editable.
    bool IsTabEnabledByDefault() const override;

private:
    TextField* GetField() const;
};

} // namespace Vantorium::Wqo
