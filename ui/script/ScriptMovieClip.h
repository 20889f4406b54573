// ScriptMovieClip: the peer of a sprite with a timeline of its own; its script class is flash.display.MovieClip unless a placement or a
// symbol binding names another.
#pragma once

#include "ui/script/ScriptSprite.h"

namespace Vantorium::Wqo {

class ScriptMovieClip : public ScriptSprite {
public:
    using ScriptSprite::ScriptSprite;
    const char* GetDefaultClassName() const override { return "flash.display.MovieClip"; }
};

} // namespace Vantorium::Wqo
