// MoviePreloadTask: loads a movie on the loader's task manager, so a host (or a script's load
// request) can go on while it reads. Done is set once the load ended; the definition is then
// there, or null when it failed.
#pragma once

#include "ui/kernel/String.h"
#include "ui/player/TaskManager.h"

#include <atomic>

namespace Vantorium::Wqo {

class Loader;
class MovieDefImpl;

class MoviePreloadTask : public Task {
public:
    // The loader must outlive the task.
    // insideFolder: for a path a movie named, the folder the file opened must lie in.
    MoviePreloadTask(Loader* owner, const String& url, bool useNetwork, bool quiet,
                     const String* insideFolder = nullptr);
    ~MoviePreloadTask() override;

    void Execute() override;
    bool IsDone() const { return Done.load(std::memory_order_acquire); }
    // The definition with a reference, or null (not done yet, or failed).
    MovieDefImpl* GetMoviePreloaded() const;
    // Adds the task to the loader's task manager; false without one.
    bool Start();

private:
    Loader* pOwner;
    String Url;
    bool UseNetwork;
    bool Quiet;
    bool Inside;
    String Folder;
    MovieDefImpl* pDef = nullptr;
    std::atomic<bool> Done{false};
};

} // namespace Vantorium::Wqo
