// ImageScanlineBuffer: the one row every decoder decodes into before the row is converted to the
// caller's format and handed on. It uses the caller's (stack) buffer when it is big enough and a
// heap block otherwise; without a converter, or without memory, RowData stays null and the
// decoder must fail.
#pragma once

#include "ui/render/image/ImagePlane.h"

#include <cstdint>

namespace Vantorium::Render {

class ImageScanlineBuffer {
public:
    ImageScanlineBuffer() = default;
    ~ImageScanlineBuffer() { FreeBuffer(); }
    ImageScanlineBuffer(const ImageScanlineBuffer&) = delete;
    ImageScanlineBuffer& operator=(const ImageScanlineBuffer&) = delete;

    void Init(uint32_t sourceFormat, uint32_t width, uint32_t destFormat, uint8_t* buffer, uint64_t bufferSize);
    void EmitRow(uint8_t* dest, const Palette* palette, RowCopyFunc copy, void* argument);
    void FreeBuffer();

    // Bytes Init needs for these formats and width (the decoded row rounded, then the converted one).
    static uint64_t GetNeededSize(uint32_t sourceFormat, uint32_t width, uint32_t destFormat);

    uint32_t SourceFormat = 0;
    uint32_t DestFormat = 0;
    uint32_t Width = 0;
    uint8_t* RowData = nullptr;
    uint8_t* ConvertedData = nullptr;
    uint64_t SourceRowLength = 0;
    uint64_t ConvertedRowLength = 0;
    RowCopyFunc Converter = nullptr;
    bool Allocated = false;
};

} // namespace Vantorium::Render
