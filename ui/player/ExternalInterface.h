// Wqo::ExternalInterface: the host's handler of a movie's external-interface calls, a player state
// of type 6 that the host sets on a movie's state bag. A script's call hands it the movie, the
// method name (null when the name is empty) and the argument records; the handler answers, when it
// wants to, through the movie root's return value while it runs.
#pragma once

#include "ui/player/StateBag.h"

namespace Vantorium::Wqo {

class MovieImpl;
struct ExternalValue;

class ExternalInterface : public State {
public:
    ExternalInterface() : State(StateBag::State_ExternalInterface) {}
    virtual void Callback(MovieImpl* movie, const char* methodName, const ExternalValue* args, unsigned argCount) = 0;
};

} // namespace Vantorium::Wqo
