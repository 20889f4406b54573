// TGA::FileReader: uncompressed true-colour (8, 24 or 32 bits) and colour-mapped TGA files, read
// bottom-up or top-down by the descriptor. TGA::TGAFileImageSource decodes them row by row.
#pragma once

#include "ui/render/image/FileImageSource.h"
#include "ui/render/image/ImageFileReader.h"

namespace Vantorium::Render {

class Palette;

namespace TGA {

class FileReader : public ImageFileReader {
public:
    uint32_t GetFileFormat() const override { return FileFormat_TGA; }
    bool MatchFormat(File* file, const uint8_t* header, int32_t headerSize) const override;
    ImageSource* ReadSource(File* file, const ImageCreateArgs& args) const override;

    static FileReader Instance;
};

class TGAFileImageSource : public FileImageSource {
public:
    TGAFileImageSource(File* file, uint32_t format) : FileImageSource(file, format) {}
    ~TGAFileImageSource() override;

    bool ReadHeader(MemoryHeap* heap);
    bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) override;

private:
    uint32_t NativeFormat = 0;
    uint8_t Descriptor = 0;
    Palette* pPalette = nullptr;
};

} // namespace TGA
} // namespace Vantorium::Render
