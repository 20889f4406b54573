// TextInputHandler: a movie state a host sets to hear where text is being typed, e.g. to place an
// on-screen keyboard or an input-method window beside the focused field.
#pragma once

#include "ui/player/StateBag.h"
#include "ui/render/core/RectF.h"

namespace Vantorium::Wqo {

class TextInputHandler : public State {
public:
    TextInputHandler() : State(StateBag::State_TextInputHandler) {}

    // A text field took the focus; its bounds on the stage, in pixels.
    virtual void OnFocusGained(bool multiline, const Render::RectF& stageBounds) = 0;
    virtual void OnFocusLost() = 0;
};

} // namespace Vantorium::Wqo
