// ImageFileHandler: a reader or writer of one image file format. Handlers are process-wide static
// objects, never counted; registries only point at them.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

enum FileFormat : uint32_t {
    FileFormat_Unknown = 1,
    FileFormat_JPEG = 2,
    FileFormat_DDS = 3,
    FileFormat_PNG = 4,
    FileFormat_TGA = 5,
    FileFormat_QIM = 11,
};

class ImageFileHandler {
public:
    virtual ~ImageFileHandler() = default;
    virtual uint32_t GetFileFormat() const { return FileFormat_Unknown; }
    virtual bool IsReader() const { return false; }
    virtual bool IsWriter() const { return false; }
};

} // namespace Vantorium::Render
