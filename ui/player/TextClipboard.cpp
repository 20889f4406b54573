#include "ui/player/TextClipboard.h"

#include "ui/render/text/Allocator.h"
#include "ui/render/text/StyledText.h"

#include <cstring>

namespace Vantorium::Wqo {

TextClipboard::TextClipboard() : State(StateBag::State_TextClipboard), PlainText(nullptr, 74) {}

TextClipboard::~TextClipboard() = default;

const char16_t* TextClipboard::GetText() const
{
    static const char16_t kEmpty[1] = {0};
    return PlainText.GetSize() ? PlainText.GetData() : kEmpty;
}

void TextClipboard::SetText(const char16_t* text, size_t length)
{
    pStyledText = nullptr;
    if (!text) length = 0;
    // A failed allocation leaves the clipboard empty rather than holding half a text.
    if (!PlainText.Resize(length + 1)) {
        PlainText.Clear();
    } else {
        if (length) std::memcpy(PlainText.GetData(), text, length * sizeof(char16_t));
        PlainText[length] = 0;
    }
    OnTextStore(GetText(), GetTextLength());
}

void TextClipboard::SetTextAndStyledText(const char16_t* text, size_t length, const Render::Text::StyledText* styled)
{
    SetText(text, length);
    if (!styled) return;
    Ptr<Render::Text::Allocator> allocator = Ptr<Render::Text::Allocator>::Adopt(new Render::Text::Allocator(nullptr, 1));
    Ptr<Render::Text::StyledText> copy = Ptr<Render::Text::StyledText>::Adopt(new Render::Text::StyledText(allocator.Get()));
    copy->Flags = styled->Flags;
    styled->CopyStyledText(copy.Get(), 0, -1);
    pStyledText = copy;
}

} // namespace Vantorium::Wqo
