// The settings movie's callbacks: each carries the new value of one setting, read by the type the setting has, and reaches the viewport's setter. Calls without a name or without an argument are ignored.
#pragma once

#include "ui/player/ExternalInterface.h"

namespace Tessarin {

class Viewport;

class SettingsViewHandler : public Vantorium::Wqo::ExternalInterface {
public:
    explicit SettingsViewHandler(Viewport* viewport_) : viewport(viewport_) {}
    void Callback(Vantorium::Wqo::MovieImpl* movie, const char* methodName, const Vantorium::Wqo::ExternalValue* args,
                  unsigned argCount) override;

private:
    Viewport* viewport;
};

} // namespace Tessarin
