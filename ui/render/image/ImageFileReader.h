// ImageFileReader: recognises a file by its first bytes and turns it into an image source.
#pragma once

#include "ui/render/image/ImageFileHandler.h"

namespace Vantorium {
class File;
}

namespace Vantorium::Render {

class Image;
class ImageSource;
struct ImageCreateArgs;

class ImageFileReader : public ImageFileHandler {
public:
    bool IsReader() const override { return true; }
    bool IsWriter() const override { return false; }
    virtual bool MatchFormat(File* file, const uint8_t* header, int32_t headerSize) const = 0;
    virtual ImageSource* ReadSource(File* file, const ImageCreateArgs& args) const = 0;
    // The file's source with its native format, made into an image with the caller's arguments.
    virtual Image* Read(File* file, const ImageCreateArgs& args) const;
};

} // namespace Vantorium::Render
