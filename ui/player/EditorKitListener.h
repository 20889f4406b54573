// EditorKitListener: what a text editor kit tells its field, and asks it, while it edits: key
// translation before lookup, text and cursor changes, the caret's blink, and whether an insertion
// or a removal may happen. The defaults admit everything and change nothing.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo::Text {

class EditorKit;

class EditorKitListener {
public:
    virtual ~EditorKitListener() = default;

    virtual int32_t TranslateKeyCode(EditorKit*, int32_t keyCode) { return keyCode; }
    virtual void EditorTextChanged(EditorKit*) {}
    virtual void EditorCursorMoved(EditorKit*) {}
    virtual void EditorBlinkChanged(EditorKit*, bool visible) { (void)visible; }
    virtual bool MayInsert(EditorKit*, uint64_t position, uint64_t length, const char16_t* text)
    {
        (void)position;
        (void)length;
        (void)text;
        return true;
    }
    virtual bool MayRemove(EditorKit*, uint64_t position, uint64_t length)
    {
        (void)position;
        (void)length;
        return true;
    }
};

} // namespace Vantorium::Wqo::Text
