// Wqo::ImageFileHandlerRegistry: the loader's image-file registry state. It holds the renderer's
// registry and, asked for the default set, registers the QIM, TGA, JPEG, PNG and DDS readers in
// that order (detection tries them in that order too).
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/image/ImageFileHandlerRegistry.h"

namespace Vantorium::Wqo {

class ImageFileHandlerRegistry : public RefCountBase<ImageFileHandlerRegistry, 2> {
public:
    explicit ImageFileHandlerRegistry(bool addDefaultHandlers = true);

    Render::ImageFileHandlerRegistry& GetRegistry() { return Registry; }
    const Render::ImageFileHandlerRegistry& GetRegistry() const { return Registry; }
    Render::Image* ReadImage(File* file, const Render::ImageCreateArgs& args) const
    {
        return Registry.ReadImage(file, args);
    }

private:
    Render::ImageFileHandlerRegistry Registry;
};

} // namespace Vantorium::Wqo
