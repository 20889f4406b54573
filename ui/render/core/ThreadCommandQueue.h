// ThreadCommandQueue: supplied by the application with a movie: pushed commands are executed on the
// render thread later.
#pragma once

namespace Vantorium::Render {

class ThreadCommand;

class ThreadCommandQueue {
public:
    virtual ~ThreadCommandQueue() = default;
    // Takes a reference to the command; the render thread executes it later.
    virtual void PushThreadCommand(ThreadCommand* command) = 0;
};

} // namespace Vantorium::Render
