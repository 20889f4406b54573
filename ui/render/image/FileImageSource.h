// FileImageSource: an image source over a file: the format asked for (or the file's own), the
// size, the file and where the image data starts in it.
#pragma once

#include "ui/render/image/ImageSource.h"

namespace Vantorium {
class File;
}

namespace Vantorium::Render {

class FileImageSource : public ImageSource {
public:
    FileImageSource(File* file, uint32_t format, uint64_t length = 0);
    ~FileImageSource() override;

    uint32_t GetPixelFormat() const override { return Format; }
    ImageSize GetDimensions() const override { return {Width, Height}; }
    unsigned GetLevelCount() const override { return 1; }
    bool DecodeInto(ImageData&, RowCopyFunc, void*) override { return false; }
    Image* CreateImage(const ImageCreateArgs& args) override { return CreateImageFromSource(args); }
    uint32_t GetUseFlags() const override { return Use; }

    bool SeekToStart();
    File* GetFile() const { return pFile; }
    int64_t GetDataStart() const { return DataStart; }

protected:
    // Reads exactly n bytes; false on a short read.
    bool ReadExact(void* buffer, uint64_t n);
    // Bytes left in the file after the current position (0 when unknown).
    uint64_t BytesLeft();

    uint32_t Format;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Use = 0;
    File* pFile;
    int64_t DataStart;
    uint64_t Length;
};

} // namespace Vantorium::Render
