// ImageFileHandlerRegistry: the image readers and writers a loader knows, found by file content
// (first bytes) or by file format code, never by file name. Handlers are not owned.
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstdint>
#include <initializer_list>

namespace Vantorium {
class File;
}

namespace Vantorium::Render {

class Image;
class ImageFileHandler;
class ImageFileReader;
struct ImageCreateArgs;

class ImageFileHandlerRegistry {
public:
    ImageFileHandlerRegistry() = default;
    ImageFileHandlerRegistry(std::initializer_list<ImageFileHandler*> handlers);
    virtual ~ImageFileHandlerRegistry() = default;

    // The first reader that accepts the file reads it; null without one.
    virtual Image* ReadImage(File* file, const ImageCreateArgs& args) const;

    // Ignored for null and for a format already present (the first one stays).
    void AddHandler(ImageFileHandler* handler);
    uint32_t DetectFormat(ImageFileReader** reader, File* file, const uint8_t* header, int32_t headerSize) const;
    ImageFileReader* GetReader(uint32_t fileFormat) const;
    size_t GetHandlerCount() const { return Handlers.GetSize(); }

private:
    ArrayData<ImageFileHandler*> Handlers{nullptr, 2};
};

} // namespace Vantorium::Render
