#include "ui/render/image/GradientImage.h"

#include "ui/render/image/GradientData.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageScanlineBuffer.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

#include <cmath>

namespace Vantorium::Render {

namespace {

// A fractional table index rounded and kept inside the table; NaN (hostile focal ratios) reads
// the outer colour.
uint32_t TableIndex(float v)
{
    const float i = std::floor(v + 0.5f);
    if (!(i < 255)) return 255;
    return i > 0 ? uint32_t(i) : 0;
}

// One row of a radial or focal image (n x n) into out, as ARGB words.
void MakeRadialRow(uint32_t* out, const uint32_t* table, const GradientData& data, uint32_t n, uint32_t row)
{
    if (row == 0 || row == n - 1) {
        for (uint32_t j = 0; j < n; ++j) out[j] = table[255];
        return;
    }
    const float k = float(n) * 0.5f, r = k - 1;
    const float y = float(row) - k + 0.5f;
    out[0] = out[n - 1] = table[255];
    if (data.Type != GradientType_Focal) {
        const float scale = 256.0f / r;
        for (uint32_t j = 1; j + 1 < n; ++j) {
            const float x = float(j) - k + 0.5f;
            out[j] = table[TableIndex(std::sqrt(x * x + y * y) * scale)];
        }
        return;
    }
    float fx = r * data.FocalRatio, fy = 0;
    float e = r * r - fx * fx - fy * fy;
    if (e == 0) {
        // A focal point on the rim moves one unit inward.
        if (fx != 0) fx += fx > 0 ? -1.0f : 1.0f;
        if (fy != 0) fy += fy > 0 ? -1.0f : 1.0f;
        e = r * r - fx * fx - fy * fy;
    }
    const float q = r / e;
    const float dy = y - fy;
    for (uint32_t j = 1; j + 1 < n; ++j) {
        const float m = float(j) - k + 0.5f - fx;
        const float o = fy * m - fx * dy;
        const float t = std::sqrt(std::fabs((m * m + dy * dy) * r * r - o * o));
        out[j] = table[TableIndex((t + fx * m + fy * dy) * q * 256.0f / r)];
    }
}

} // namespace

GradientImage::GradientImage(GradientImageOwner* cache, GradientData* data, float morphRatio)
    : Cache(cache), Data(data), MorphRatio(morphRatio)
{
    if (!Data) return;
    Data->AddRef();
    CacheHash = Data->GetHash(MorphRatio);
    // A radial gradient is its ramp too: the fill reads it at the distance from the centre.
    if (Data->Type != GradientType_Focal) {
        Width = 256;
        Height = 1;
    } else {
        Width = Height = Data->ComputeImageSize();
    }
}

GradientImage::~GradientImage()
{
    if (Cache) Cache->RemoveGradientImage(this);
    DropTexture();
    if (Data) Data->Release();
}

bool GradientImage::DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument)
{
    const ImagePlane& plane = dest.Planes[0];
    if (!plane.Data || plane.Width < Width || plane.Height < Height) return false;
    const uint32_t target = dest.GetDecodeFormat(Image_R8G8B8A8);
    uint8_t stack[2 * 256 * 4 + 32];
    ImageScanlineBuffer buffer;
    // ARGB words are B, G, R, A in memory.
    buffer.Init(Image_B8G8R8A8, Width, target, stack, sizeof(stack));
    if (!buffer.RowData) return false;
    const uint64_t rowLength = buffer.Converter ? buffer.ConvertedRowLength : buffer.SourceRowLength;
    if (rowLength > plane.Pitch || plane.Pitch * (Height - 1) + rowLength > plane.DataSize) return false;
    uint32_t* row = reinterpret_cast<uint32_t*>(buffer.RowData);

    if (!Data) {
        row[0] = 0;
        buffer.EmitRow(plane.Data, nullptr, copy, argument);
        return true;
    }
    GradientData* used = Data;
    if (Data->IsMorph()) {
        used = Data->CreateMorphBlend(MorphRatio);
        if (!used) return false;
    }
    uint32_t table[GradientData::TableSize];
    used->BuildColorTable(table);
    for (uint32_t i = 0; i < Height; ++i) {
        if (Height == 1 || used->Type == GradientType_Linear) {
            for (uint32_t j = 0; j < Width; ++j) row[j] = table[j < 256 ? j : 255];
        } else {
            MakeRadialRow(row, table, *used, Width, i);
        }
        buffer.EmitRow(plane.Data + uint64_t(i) * plane.Pitch, nullptr, copy, argument);
    }
    if (used != Data) used->Release();
    return true;
}

Texture* GradientImage::GetTexture(TextureManager* manager)
{
    Texture* current = pTexture.load();
    if (current && current->GetManager() == manager) return current;
    if (!manager) return nullptr;
    DropTexture();
    Texture* made = manager->CreateTexture(Image_R8G8B8A8, 1, Width, Height, 1, this);
    ReplaceTexture(made);
    return made;
}

} // namespace Vantorium::Render
