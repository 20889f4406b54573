#include "ui/render/image/ImagePlane.h"

#include <algorithm>

namespace Vantorium::Render {

void ImagePlane::GetMipLevel(uint32_t format, unsigned level, ImagePlane* out) const
{
    *out = *this;
    uint64_t sum = 0;
    for (unsigned i = 0; i < level; ++i) {
        const uint64_t bytes = GetFormatLevelSize(format, {out->Width, out->Height});
        out->Data += bytes;
        sum += bytes;
        out->Width = HalveSide(out->Width);
        out->Height = HalveSide(out->Height);
        out->Pitch = GetFormatPitch(format, out->Width);
    }
    out->DataSize = sum <= DataSize ? DataSize - sum : 0;
}

void ImagePlane::CopyRowsFrom(const ImagePlane& source, uint32_t format, unsigned, RowCopyFunc copy,
                              const Palette* palette, void* argument)
{
    const uint32_t rows = GetFormatRowCount(format, source.Height);
    const uint64_t bytes = uint64_t(source.Width) * GetFormatBitsPerPixelColumn(format) / 8;
    uint8_t* d = Data;
    const uint8_t* s = source.Data;
    for (uint32_t y = 0; y < rows; ++y, d += Pitch, s += source.Pitch) copy(d, s, bytes, palette, argument);
}

namespace {

// Source positions along one axis in 1/1024 pixel, with both read indices kept inside the source.
struct AxisStep {
    uint32_t Index0, Index1, Fraction;
};

AxisStep Locate(uint64_t position, uint32_t sourceExtent)
{
    const uint32_t last = sourceExtent - 1;
    const uint64_t index = position >> 10;
    const uint32_t i0 = uint32_t(std::min<uint64_t>(index, last));
    const uint32_t i1 = uint32_t(std::min<uint64_t>(index + 1, last));
    return {i0, i1, uint32_t(position & 1023)};
}

struct Axis {
    uint64_t Step, First;
    Axis(uint32_t s, uint32_t d)
    {
        Step = uint64_t(s) * 1024 / d;
        First = Step ? (Step - 1) / 4 : 0;
    }
};

} // namespace

void ImagePlane::ScaleFrom(const ImagePlane& source, uint32_t format)
{
    const uint32_t code = format & ~uint32_t(ImageFormat_Staging);
    unsigned channels;
    if (code == Image_R8G8B8A8 || code == Image_B8G8R8A8)
        channels = 4;
    else if (code == Image_A8 || code == Image_Y8_U2_V2 || code == Image_Y8_U2_V2_A8)
        channels = 1;
    else
        return;
    if (!Width || !Height || !source.Width || !source.Height || !Data || !source.Data) return;

    const uint32_t sw = source.Width, sh = source.Height;
    if (sw == 1 && sh == 1) return;
    if (sw == 1) {
        const Axis ay(sh, Height);
        uint64_t py = ay.First;
        for (uint32_t i = 0; i < Height; ++i, py += ay.Step) {
            const AxisStep r = Locate(py, sh);
            const uint8_t* r0 = source.Data + r.Index0 * source.Pitch;
            const uint8_t* r1 = source.Data + r.Index1 * source.Pitch;
            uint8_t* d = Data + i * Pitch;
            for (unsigned c = 0; c < channels; ++c)
                d[c] = uint8_t((r0[c] * r.Fraction + r1[c] * (1023 - r.Fraction)) >> 10);
        }
        return;
    }
    const Axis ax(sw, Width);
    if (sh == 1) {
        uint64_t px = ax.First;
        for (uint32_t j = 0; j < Width; ++j, px += ax.Step) {
            const AxisStep x = Locate(px, sw);
            const uint8_t* a = source.Data + x.Index0 * channels;
            const uint8_t* b = source.Data + x.Index1 * channels;
            for (unsigned c = 0; c < channels; ++c)
                Data[j * channels + c] = uint8_t((a[c] * x.Fraction + b[c] * (1023 - x.Fraction)) >> 10);
        }
        return;
    }
    const Axis ay(sh, Height);
    uint64_t py = ay.First;
    for (uint32_t i = 0; i < Height; ++i, py += ay.Step) {
        const AxisStep y = Locate(py, sh);
        const uint8_t* r0 = source.Data + y.Index0 * source.Pitch;
        const uint8_t* r1 = source.Data + y.Index1 * source.Pitch;
        uint8_t* d = Data + i * Pitch;
        uint64_t px = ax.First;
        for (uint32_t j = 0; j < Width; ++j, px += ax.Step) {
            const AxisStep x = Locate(px, sw);
            for (unsigned c = 0; c < channels; ++c) {
                const uint64_t top = uint64_t(r0[x.Index0 * channels + c]) * x.Fraction +
                                     uint64_t(r0[x.Index1 * channels + c]) * (1023 - x.Fraction);
                const uint64_t bottom = uint64_t(r1[x.Index0 * channels + c]) * x.Fraction +
                                        uint64_t(r1[x.Index1 * channels + c]) * (1023 - x.Fraction);
                d[j * channels + c] = uint8_t((bottom * (1023 - y.Fraction) + top * y.Fraction) >> 20);
            }
        }
    }
}

} // namespace Vantorium::Render
