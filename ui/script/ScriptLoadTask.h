// ScriptLoadTask: a Loader's load read by the loader's task manager on a thread of its own. The
// movie asks it once a frame (Process, on the movie's thread) until it answers finished: it then
// raises open, progress as the byte count moves, builds the content once the first frame is
// there and queues init and complete, or ends with ioError. A later load of the same Loader marks
// its entry done: the task then ends without another event once its file was read.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/MovieLoadTask.h"

#include <cstdint>
#include <memory>

namespace Vantorium::Wqo {

class MoviePreloadTask;
class ScriptLoadEntry;

class ScriptLoadTask : public MovieLoadTask {
public:
    // Owns the entry; task reads the entry's resolved path (null: nothing could be started).
    ScriptLoadTask(std::unique_ptr<ScriptLoadEntry> entry, MoviePreloadTask* task);
    ~ScriptLoadTask() override;

    bool IsTaskDone() const override;
    bool Process() override;

    ScriptLoadEntry* GetEntry() const { return pEntry.get(); }

private:
    std::unique_ptr<ScriptLoadEntry> pEntry;
    Ptr<MoviePreloadTask> pTask;
    uint32_t LastBytes = 0;
    bool Started = false;
    bool ContentCreated = false;
};

} // namespace Vantorium::Wqo
