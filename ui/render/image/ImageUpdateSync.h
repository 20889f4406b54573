// ImageUpdateSync: where images ask for texture refreshes and queue render-thread commands
// (normally their texture manager).
#pragma once

namespace Vantorium::Render {

class Image;
class ThreadCommand;

class ImageUpdateSync {
public:
    virtual ~ImageUpdateSync() = default;
    virtual void QueueCommand(ThreadCommand* command) = 0;
    virtual void QueueImageUpdate(Image* image) = 0;
};

} // namespace Vantorium::Render
