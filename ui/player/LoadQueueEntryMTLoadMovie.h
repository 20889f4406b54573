// LoadQueueEntryMTLoadMovie: a queued movie load that preloads on the loader's task manager and
// answers finished once the task has; the definition is then taken from it (null on failure).
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/LoadQueueEntryMT.h"

namespace Vantorium::Wqo {

class MovieDefImpl;
class MoviePreloadTask;

class LoadQueueEntryMTLoadMovie : public LoadQueueEntryMT {
public:
    LoadQueueEntryMTLoadMovie(Loader* owner, const String& url, int level, bool quiet);
    ~LoadQueueEntryMTLoadMovie() override;

    // The first call starts the preload; without a task manager the load ends there, failed.
    bool LoadFinished() override;
    // The loaded definition with a reference, or null.
    MovieDefImpl* GetMovieDef() const;

private:
    Ptr<MoviePreloadTask> pTask;
    MovieDefImpl* pDef = nullptr;
};

} // namespace Vantorium::Wqo
