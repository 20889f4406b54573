// ImageFileWriter: writes an ImageData as a file of one format.
#pragma once

#include "ui/render/image/ImageFileHandler.h"

namespace Vantorium {
class File;
}

namespace Vantorium::Render {

class ImageData;

class ImageFileWriter : public ImageFileHandler {
public:
    bool IsReader() const override { return false; }
    bool IsWriter() const override { return true; }
    virtual bool Write(File* file, const ImageData& data) const = 0;
};

} // namespace Vantorium::Render
