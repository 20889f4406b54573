// PNG::FileReader: PNG files of every colour type, depth and interlacing, through libpng.
// PNG::PNGFileImageSource keeps one input for its life; PNG::MemoryBufferImage keeps the file's
// bytes and makes a new input for each decode.
#pragma once

#include "ui/render/image/FileImageSource.h"
#include "ui/render/image/ImageFileReader.h"
#include "ui/render/image/MemoryBufferImage.h"

namespace Vantorium::Render::PNG {

class Input;

class FileReader : public ImageFileReader {
public:
    uint32_t GetFileFormat() const override { return FileFormat_PNG; }
    bool MatchFormat(File* file, const uint8_t* header, int32_t headerSize) const override;
    ImageSource* ReadSource(File* file, const ImageCreateArgs& args) const override;
    // A ready input on the file, or null.
    virtual Input* CreateInput(File* file) const;

    static FileReader Instance;
};

class PNGFileImageSource : public FileImageSource {
public:
    PNGFileImageSource(File* file, uint32_t format) : FileImageSource(file, format) {}
    ~PNGFileImageSource() override;

    bool Prepare();
    bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) override;
    Image* CreateImage(const ImageCreateArgs& args) override;

private:
    Input* pInput = nullptr;
};

class MemoryBufferImage : public Render::MemoryBufferImage {
public:
    using Render::MemoryBufferImage::MemoryBufferImage;
    bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) override;
};

} // namespace Vantorium::Render::PNG
