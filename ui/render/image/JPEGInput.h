// JPEG::Input: a JPEG decoding session, and JPEG::JPEGInputImpl_jpeglib, the one over
// libjpeg-turbo. An input is made in one of three ways: on a file with the image header read
// (image way), on a file with tables or a header read and no image required (tables-first way),
// or over bytes in memory with no image required (memory way). A library error marks the input
// dead; every later call then fails. Images past the pixel budget, or progressive files with
// more scans than any real encoder writes, are refused before their pixels are decoded.
#pragma once

#include "ui/render/image/ImageFormat.h"

#include <cstdint>

namespace Vantorium {
class File;
}

namespace Vantorium::Render::JPEG {

// Width x height above this is refused after the header.
constexpr uint64_t PixelBudget = uint64_t(4096) * 4096;
// Progressive scans past this are refused (real encoders write about ten).
constexpr int MaxScans = 256;

class Input {
public:
    virtual ~Input() = default;
    virtual void* GetSourceManager() = 0;
    virtual bool StartImage() = 0;
    virtual bool StartRawImage() = 0;
    virtual bool FinishImage() = 0;
    virtual bool AbortImage() = 0;
    virtual ImageSize GetSize() const = 0;
    virtual bool ReadScanline(uint8_t* row) = 0;
    virtual bool ReadCoefficients(void** out) = 0;
    virtual void* GetDecompressObject() = 0;
    virtual bool HasError() const = 0;
};

class JPEGInputImpl_jpeglib : public Input {
public:
    enum Way { Way_Image, Way_TablesFirst, Way_Memory };
    enum Flag : uint8_t { Flag_Started = 0x01, Flag_Error = 0x02, Flag_HeaderRead = 0x04 };

    JPEGInputImpl_jpeglib(Way way, File* file, const uint8_t* data = nullptr, uint64_t size = 0);
    ~JPEGInputImpl_jpeglib() override;

    void* GetSourceManager() override;
    bool StartImage() override;
    bool StartRawImage() override;
    bool FinishImage() override;
    bool AbortImage() override;
    ImageSize GetSize() const override;
    bool ReadScanline(uint8_t* row) override;
    bool ReadCoefficients(void** out) override;
    void* GetDecompressObject() override;
    bool HasError() const override { return (Flags & Flag_Error) != 0; }

    bool IsReady() const { return (Flags & Flag_HeaderRead) && !(Flags & Flag_Error); }
    // Replaces the source (a memory one after the tables were read) by one on the file.
    bool UseFileSource(File* file);
    // R,G,B,A rows straight from the library; set before StartImage.
    void SetOutputRGBA(bool rgba) { OutputRGBA = rgba; }
    bool IsOutputRGBA() const { return OutputRGBA; }
    const char* GetError() const;

    struct State;

private:
    bool Start(bool decompress);
    State* pState = nullptr;
    uint8_t Flags = 0;
    bool OutputRGBA = false;
};

} // namespace Vantorium::Render::JPEG
