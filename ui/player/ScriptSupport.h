// ScriptSupport: the player state (type 36 for script-version-3 movies) that makes a movie
// instance together with its script side. A definition whose state bag holds none plays its
// movies without scripts.
#pragma once

#include "ui/player/MovieMemoryParams.h"
#include "ui/player/StateBag.h"

namespace Vantorium::Wqo {

class MovieDefImpl;
class MovieImpl;

class ScriptSupport : public State {
public:
    explicit ScriptSupport(uint32_t type) : State(type) {}
    // A new movie of the definition with its script root attached (count 1), or null: its heap
    // takes the name and the parameters' description, its collector their tuning.
    virtual MovieImpl* CreateMovieInstance(MovieDefImpl* def, const MovieMemoryParams& params, const char* heapName) = 0;
};

} // namespace Vantorium::Wqo
