// PNG::Input: a PNG decoding session over a file, and PNG::LibPNGInput, the one over libpng. Rows
// always come out as 8-bit R,G,B or R,G,B,A (palettes, grey, 16-bit and transparency expanded)
// and are converted to the target format in the same pass. Headers past the pixel budget are
// refused before any image memory exists. A decode ends by destroying libpng's state; the next
// one reads the header again from where the image data starts.
#pragma once

#include "ui/render/image/ImageFormat.h"
#include "ui/render/image/ImagePlane.h"

#include <cstdint>

namespace Vantorium {
class File;
}

namespace Vantorium::Render {

class ImageData;

namespace PNG {

// Width x height above this is refused after the header (64 MiB of R,G,B,A).
constexpr uint64_t PixelBudget = uint64_t(4096) * 4096;

class Input {
public:
    virtual ~Input() = default;
    virtual bool ReadImage(uint8_t** rows) = 0;
    virtual bool ReadRow(uint8_t* row) = 0;
    virtual bool Decode(uint32_t targetFormat, ImageData& dest, RowCopyFunc copy, void* argument) = 0;
    virtual ImageSize GetSize() const = 0;
};

class LibPNGInput : public Input {
public:
    explicit LibPNGInput(File* file);
    ~LibPNGInput() override;

    bool ReadImage(uint8_t** rows) override;
    bool ReadRow(uint8_t* row) override;
    bool Decode(uint32_t targetFormat, ImageData& dest, RowCopyFunc copy, void* argument) override;
    ImageSize GetSize() const override { return {Width, Height}; }

    bool IsReady() const { return Ready; }
    const char* GetError() const { return ErrorText; }

    // Used by libpng's callbacks.
    void SetErrorText(const char* message);
    File* GetFile() const { return pFile; }

private:
    bool ReadHeader();
    void DestroyLibPNG();

    void* pPng = nullptr;
    void* pInfo = nullptr;
    uint32_t Width = 0, Height = 0, BitDepth = 0, ColorType = 0, Interlace = 0;
    uint64_t RowBytes = 0;
    char ErrorText[100] = {};
    char Path[256] = {};
    File* pFile;
    int64_t DataStart = 0;
    bool Ready = false;
};

} // namespace PNG
} // namespace Vantorium::Render
