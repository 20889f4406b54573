// The about movie's one callback: "Close" goes back to the 3D view with the default views.
#pragma once

#include "ui/player/ExternalInterface.h"

namespace Tessarin {

class Viewport;

class AboutViewHandler : public Vantorium::Wqo::ExternalInterface {
public:
    explicit AboutViewHandler(Viewport* viewport_) : viewport(viewport_) {}
    void Callback(Vantorium::Wqo::MovieImpl* movie, const char* methodName, const Vantorium::Wqo::ExternalValue* args,
                  unsigned argCount) override;

private:
    Viewport* viewport;
};

} // namespace Tessarin
