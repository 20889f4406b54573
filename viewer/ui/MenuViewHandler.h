// The menu movie's callbacks: the web pages (opened through the viewport's event 4), the about screen and the way back to the 3D view.
#pragma once

#include "ui/player/ExternalInterface.h"

namespace Tessarin {

class Viewport;

class MenuViewHandler : public Vantorium::Wqo::ExternalInterface {
public:
    explicit MenuViewHandler(Viewport* viewport_) : viewport(viewport_) {}
    void Callback(Vantorium::Wqo::MovieImpl* movie, const char* methodName, const Vantorium::Wqo::ExternalValue* args,
                  unsigned argCount) override;

private:
    Viewport* viewport;
};

} // namespace Tessarin
