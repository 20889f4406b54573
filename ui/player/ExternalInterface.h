// ExternalInterface: the host's handler of a movie's external calls (state type 6). A script's
// ExternalInterface.call reaches Callback synchronously on the thread that advances the movie; the
// handler answers, when it wants to, by setting the movie root's external-interface return value
// before it returns. The records live only for the call.
#pragma once

#include "ui/player/StateBag.h"

namespace Vantorium::Wqo {

class MovieImpl;
struct ExternalValue;

class ExternalInterface : public State {
public:
    ExternalInterface() : State(StateBag::State_ExternalInterface) {}
    // methodName is null when the script gave an empty name (or none).
    virtual void Callback(MovieImpl* movie, const char* methodName, const ExternalValue* args, unsigned argCount) = 0;
};

} // namespace Vantorium::Wqo
