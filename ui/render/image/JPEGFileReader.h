// JPEG::FileReader: JPEG files and movie JPEG data (tables stored apart, or a stray end-of-image
// marker in front) through libjpeg-turbo. JPEG::ImageSource prepares one input so its size is
// known; the first decode consumes it and later decodes start again from the data start, with the
// same tables. JPEG::MemoryBufferImage keeps the compressed bytes and decodes on each fill.
#pragma once

#include "ui/render/image/FileImageSource.h"
#include "ui/render/image/ImageFileReader.h"
#include "ui/render/image/MemoryBufferImage.h"
#include "ui/render/image/WrapperImageSource.h"

namespace Vantorium::Render::JPEG {

class ExtraData;
class Input;
class JPEGInputImpl_jpeglib;

class FileReader : public ImageFileReader {
public:
    uint32_t GetFileFormat() const override { return FileFormat_JPEG; }
    bool MatchFormat(File* file, const uint8_t* header, int32_t headerSize) const override;
    ImageSource* ReadSource(File* file, const ImageCreateArgs& args) const override;
    virtual ImageSource* ReadSourceWithTables(File* file, const ImageCreateArgs& args, ExtraData* tables,
                                              bool tablesFirst) const;
    // A memory-buffer image over the next length bytes of the file, its format open (0) until a
    // wrapper source reads its header.
    virtual Image* CreateMemoryBufferImage(File* file, const ImageCreateArgs& args, ImageSize size,
                                           uint64_t length) const;
    // A source around a JPEG memory-buffer image, its header read; null for any other image.
    virtual Render::ImageSource* CreateWrapperSource(Image* image) const;
    // Inputs kept only when their header was read without error; null otherwise.
    virtual Input* CreateInput(File* file) const;
    virtual Input* CreateInputFromMemory(const uint8_t* data, uint64_t size) const;
    virtual Input* CreateInputTablesFirst(File* file) const;

    static FileReader Instance;
};

class ImageSource : public FileImageSource {
public:
    ImageSource(File* file, uint32_t format, ExtraData* tables, bool tablesFirst);
    ~ImageSource() override;

    bool Prepare();
    bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) override;
    Image* CreateImage(const ImageCreateArgs& args) override;

private:
    JPEGInputImpl_jpeglib* pInput = nullptr;
    ExtraData* pTables;
    bool TablesFirst;
};

class MemoryBufferImage : public Render::MemoryBufferImage {
public:
    // tables (counted) or null; without tables the tables-first flag is kept instead.
    MemoryBufferImage(ExtraData* tables, bool tablesFirst, uint32_t format, ImageSize size, uint32_t use,
                      ImageUpdateSync* sync, File* file, int64_t dataStart, uint64_t length);
    ~MemoryBufferImage() override;

    bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) override;

private:
    uintptr_t Tables;
};

class WrapperImageSource : public Render::WrapperImageSource {
public:
    explicit WrapperImageSource(Image* image) : Render::WrapperImageSource(image) {}
    ~WrapperImageSource() override;
    bool Prepare();

private:
    JPEGInputImpl_jpeglib* pInput = nullptr;
};

// Decodes every row of a started-or-ready input into plane 0 of the destination, converting to
// the target format; the input is destroyed. False unless every row came.
bool DecodeRows(uint32_t targetFormat, JPEGInputImpl_jpeglib* input, ImageData& dest, RowCopyFunc copy, void* argument);

} // namespace Vantorium::Render::JPEG
