// TextClipboard: the player's own clipboard, a loader state shared by every text field of the
// loader's movies. It holds plain UTF-16 text and, after a rich copy, a private styled copy of it.
// The player never touches the system clipboard; OnTextStore is where a host may mirror it.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/player/StateBag.h"

#include <cstdint>

namespace Vantorium::Render::Text {
class StyledText;
}

namespace Vantorium::Wqo {

class TextClipboard : public State {
public:
    TextClipboard();
    ~TextClipboard() override;

    // The plain text, zero-terminated; GetTextLength units before the zero.
    virtual const char16_t* GetText() const;
    virtual Render::Text::StyledText* GetStyledText() const { return pStyledText.Get(); }
    virtual bool ContainsRichText() const { return pStyledText.Get() != nullptr; }
    // Called after every store.
    virtual void OnTextStore(const char16_t* text, size_t length)
    {
        (void)text;
        (void)length;
    }

    size_t GetTextLength() const { return PlainText.GetSize() ? PlainText.GetSize() - 1 : 0; }

    void SetText(const char16_t* text, size_t length);
    // Stores the plain text and keeps a copy of the styled text on an allocator of its own, so the
    // copy outlives the field it came from.
    void SetTextAndStyledText(const char16_t* text, size_t length, const Render::Text::StyledText* styled);

private:
    ArrayData<char16_t> PlainText;
    Ptr<Render::Text::StyledText> pStyledText;
};

} // namespace Vantorium::Wqo
