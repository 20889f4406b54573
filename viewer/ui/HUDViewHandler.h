// The HUD movie's callbacks: value changes (one argument) reach the viewport's setters, button presses (no argument) its playback, framing, file dialog and the settings panel. A call without a name, with another name or with the wrong argument count is ignored.
#pragma once

#include "ui/player/ExternalInterface.h"

namespace Tessarin {

class Viewport;

class HUDViewHandler : public Vantorium::Wqo::ExternalInterface {
public:
    explicit HUDViewHandler(Viewport* viewport_) : viewport(viewport_) {}
    void Callback(Vantorium::Wqo::MovieImpl* movie, const char* methodName, const Vantorium::Wqo::ExternalValue* args,
                  unsigned argCount) override;

private:
    Viewport* viewport;
};

} // namespace Tessarin
