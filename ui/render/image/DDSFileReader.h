// DDS::FileReader: DDS files with DXT1/DXT3/DXT5, BC7 (DX10) or uncompressed 8/24/32-bit data,
// mip chains included. DDS::DDSFileImageSource decodes each level row by row (block row by block
// row), reordering uncompressed pixels by the channel masks.
#pragma once

#include "ui/render/image/FileImageSource.h"
#include "ui/render/image/ImageFileReader.h"

namespace Vantorium::Render::DDS {

class FileReader : public ImageFileReader {
public:
    uint32_t GetFileFormat() const override { return FileFormat_DDS; }
    bool MatchFormat(File* file, const uint8_t* header, int32_t headerSize) const override;
    ImageSource* ReadSource(File* file, const ImageCreateArgs& args) const override;

    static FileReader Instance;
};

class DDSFileImageSource : public FileImageSource {
public:
    struct Description {
        uint32_t Width = 0, Height = 0, Pitch = 0, Format = 0, LevelCount = 1, BitCount = 0;
        uint32_t Masks[4] = {};
        uint8_t Alpha = 0;
        uint8_t Shifts[4] = {};
    };

    DDSFileImageSource(File* file, uint32_t format) : FileImageSource(file, format) {}

    bool ReadHeader();
    unsigned GetLevelCount() const override { return Desc.LevelCount; }
    bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) override;
    const Description& GetDescription() const { return Desc; }

private:
    uint64_t FileRowLength(uint32_t w) const;
    Description Desc;
};

} // namespace Vantorium::Render::DDS
