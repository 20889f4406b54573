// PNG::FileWriter: writes plane 0 of a 32-bit (R,G,B,A) or 24-bit (R,G,B) ImageData as an 8-bit
// PNG through libpng; B,G,R layouts are swapped on the way. Other formats fail untouched.
#pragma once

#include "ui/render/image/ImageFileWriter.h"

namespace Vantorium::Render::PNG {

class FileWriter : public ImageFileWriter {
public:
    uint32_t GetFileFormat() const override { return FileFormat_PNG; }
    bool Write(File* file, const ImageData& data) const override;

    static FileWriter Instance;
};

} // namespace Vantorium::Render::PNG
