#include "viewer/ui/MemoryFileOpener.h"

#include "sdk/core/QelPath.h"
#include "ui/kernel/MemoryFile.h"
#include "viewer/ui/EmbeddedMovies.h"

#include <cstring>

namespace Tessarin {

namespace {

// The names the program carries a movie for; a request must match one exactly.
const char* const kMovieNames[] = {"about.swf", "hud.swf", "loading.swf", "menu.swf", "message.swf", "settings.swf"};

} // namespace

Vantorium::File* MemoryFileOpener::OpenFile(const char* name, int32_t flags, int32_t mode)
{
    if (!name || !*name) return nullptr;
    const QelString path = QelPathUtils::Join(QelPathUtils::GetApplicationFolder().Buffer(), name, true);
    if (Vantorium::File* file = FileOpener::OpenFile(path.Buffer(), flags, mode)) {
        if (file->IsValid()) return file;
        file->Release();
    }
    for (const char* known : kMovieNames) {
        if (std::strcmp(name, known) != 0) continue;
        for (int i = 0; i < kEmbeddedMoviesCount; ++i)
            if (std::strcmp(kEmbeddedMovies[i].name, known) == 0)
                return new Vantorium::MemoryFile(Vantorium::String(name), kEmbeddedMovies[i].data,
                                                 int32_t(kEmbeddedMovies[i].size));
        return nullptr;
    }
    return nullptr;
}

} // namespace Tessarin
