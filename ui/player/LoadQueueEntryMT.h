// LoadQueueEntryMT: an entry of a movie's load queue whose loading runs on another thread. The
// queue calls LoadFinished once a frame until it answers true, then destroys the entry.
#pragma once

#include "ui/kernel/String.h"

namespace Vantorium::Wqo {

class Loader;

class LoadQueueEntryMT {
public:
    // The owner (the loader the entry loads through) must outlive the entry.
    LoadQueueEntryMT(Loader* owner, const String& url, int level, bool quiet)
        : pOwner(owner), Url(url), Level(level), Quiet(quiet)
    {
    }
    virtual ~LoadQueueEntryMT() = default;
    LoadQueueEntryMT(const LoadQueueEntryMT&) = delete;
    LoadQueueEntryMT& operator=(const LoadQueueEntryMT&) = delete;

    // Moves the load on; true once it ended (well or not).
    virtual bool LoadFinished() = 0;

    const String& GetUrl() const { return Url; }
    int GetLevel() const { return Level; }
    bool IsQuiet() const { return Quiet; }
    bool IsDone() const { return Done; }
    Loader* GetOwner() const { return pOwner; }

protected:
    Loader* pOwner;
    String Url;
    int Level;
    bool Quiet;
    bool Done = false;
};

} // namespace Vantorium::Wqo
