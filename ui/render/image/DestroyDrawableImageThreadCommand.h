// DestroyDrawableImageThreadCommand: carries a drawable image whose last reference went on another
// thread to the render thread, which destroys it there.
#pragma once

#include "ui/render/core/ThreadCommand.h"

namespace Vantorium::Render {

class DrawableImage;

class DestroyDrawableImageThreadCommand : public ThreadCommand {
public:
    explicit DestroyDrawableImageThreadCommand(DrawableImage* image) : pImage(image) {}
    void Execute(void* argument) override;

    DrawableImage* pImage;
};

} // namespace Vantorium::Render
