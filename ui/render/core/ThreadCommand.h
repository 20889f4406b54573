// ThreadCommand: a counted command that the render thread executes later, with one argument (the
// texture manager when run from the update queue).
#pragma once

#include "ui/kernel/RefCount.h"

namespace Vantorium::Render {

class ThreadCommand : public RefCountBase<ThreadCommand, 2> {
public:
    virtual void Execute(void* argument) = 0;
};

} // namespace Vantorium::Render
