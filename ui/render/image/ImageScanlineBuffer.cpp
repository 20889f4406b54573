#include "ui/render/image/ImageScanlineBuffer.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/image/RowConverters.h"

namespace Vantorium::Render {

uint64_t ImageScanlineBuffer::GetNeededSize(uint32_t sourceFormat, uint32_t width, uint32_t destFormat)
{
    if (!destFormat) destFormat = sourceFormat;
    const uint64_t sourceLength = uint64_t(width) * GetFormatBitsPerPixelColumn(sourceFormat) / 8;
    const uint64_t converted = destFormat != sourceFormat ? uint64_t(width) * GetFormatBitsPerPixelColumn(destFormat) / 8 : 0;
    return ((sourceLength + 16) & ~uint64_t(15)) + converted;
}

void ImageScanlineBuffer::Init(uint32_t sourceFormat, uint32_t width, uint32_t destFormat, uint8_t* buffer,
                               uint64_t bufferSize)
{
    FreeBuffer();
    if (!destFormat) destFormat = sourceFormat;
    SourceFormat = sourceFormat;
    DestFormat = destFormat;
    Width = width;
    RowData = ConvertedData = nullptr;
    Converter = nullptr;
    SourceRowLength = uint64_t(width) * GetFormatBitsPerPixelColumn(sourceFormat) / 8;
    ConvertedRowLength = 0;
    if (destFormat != sourceFormat) {
        ConvertedRowLength = uint64_t(width) * GetFormatBitsPerPixelColumn(destFormat) / 8;
        Converter = GetRowConverter(destFormat, sourceFormat);
        if (!Converter) return;
    }
    const uint64_t offset = (SourceRowLength + 16) & ~uint64_t(15);
    const uint64_t needed = offset + ConvertedRowLength;
    uint8_t* memory = buffer;
    if (!buffer || bufferSize < needed) {
        const AllocLabel label(3);
        memory = GlobalHeap ? static_cast<uint8_t*>(GlobalHeap->Alloc(needed, &label)) : nullptr;
        if (!memory) return;
        Allocated = true;
    }
    RowData = memory;
    if (Converter) ConvertedData = memory + offset;
}

void ImageScanlineBuffer::EmitRow(uint8_t* dest, const Palette* palette, RowCopyFunc copy, void* argument)
{
    if (!Converter) {
        copy(dest, RowData, SourceRowLength, palette, argument);
        return;
    }
    Converter(ConvertedData, RowData, SourceRowLength, palette, nullptr);
    copy(dest, ConvertedData, ConvertedRowLength, nullptr, argument);
}

void ImageScanlineBuffer::FreeBuffer()
{
    if (Allocated && RowData) GlobalHeap->Free(RowData);
    Allocated = false;
    RowData = ConvertedData = nullptr;
}

} // namespace Vantorium::Render
