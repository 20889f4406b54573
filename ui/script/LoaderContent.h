// LoaderContent: how a Loader lets go of what it shows (close, unload, unloadAndStop, and a new
// load or loadBytes first). The content LoaderInfo hears "unload" when there was content, its
// content link is cleared, the Loader's pending loads end silently, the content stops and its
// movie definition is released; with stop, what the unloaded movie's code left on the stage and
// the movie (listeners, interval timers, focus) goes too. The Loader's children are removed, and
// with gc a collection is asked for.
#pragma once

namespace Vantorium::Wqo {

class ScriptMovieRoot;
struct ScriptLoadTarget;

class LoaderContent {
public:
    static void Unload(ScriptMovieRoot& root, const ScriptLoadTarget& loader, bool stop, bool gc);
};

} // namespace Vantorium::Wqo
