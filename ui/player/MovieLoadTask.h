// MovieLoadTask: a threaded load a movie waits on. The movie processes its task list once a
// frame, and only when every task reports its thread's work done: each task then runs its
// play-thread part, and those that answer true are finished and destroyed.
#pragma once

namespace Vantorium::Wqo {

class MovieLoadTask {
public:
    virtual ~MovieLoadTask() = default;
    virtual bool IsTaskDone() const = 0;
    // The part that runs on the play thread; true when the task is finished.
    virtual bool Process() = 0;
};

} // namespace Vantorium::Wqo
