// The UI movies compiled into the program (resources/movies/*.swf), by file name.
#pragma once

#include "viewer/render/EmbeddedShaders.h"

namespace Tessarin {

extern const EmbeddedFile kEmbeddedMovies[];
extern const int kEmbeddedMoviesCount;

} // namespace Tessarin
