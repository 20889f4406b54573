#include "ui/render/image/GradientImage.h"

#include "ui/render/image/GradientData.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageScanlineBuffer.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

#include <algorithm>

namespace Vantorium::Render {

namespace {

bool StopsOpaque(const GradientData* g)
{
    for (uint16_t i = 0; g && g->Records && i < g->RecordCount; ++i)
        if (g->Records[i].Color[3] != 255) return false;
    return g != nullptr;
}

} // namespace

GradientImage::GradientImage(GradientImageOwner* cache, GradientData* data, float morphRatio)
    : Cache(cache), Data(data), MorphRatio(morphRatio)
{
    if (!Data) return;
    Data->AddRef();
    CacheHash = Data->GetHash(MorphRatio);
    Opaque = StopsOpaque(Data) && (!Data->IsMorph() || StopsOpaque(Data->GetMorphTarget()));
    // Radial and focal gradients are their ramp too: the fill reads it at the ramp position of
    // each point, worked out from the focal point and the circle.
    Width = 256;
    Height = 1;
}

float GradientImage::GetFocalRatio() const
{
    if (!Data || Data->Type != GradientType_Focal) return 0;
    const GradientData* target = Data->IsMorph() ? Data->GetMorphTarget() : nullptr;
    const float f = target ? (target->FocalRatio - Data->FocalRatio) * MorphRatio + Data->FocalRatio : Data->FocalRatio;
    if (!(f == f)) return 0;
    // A focal point on or past the rim would leave points that no ray from it reaches.
    return std::clamp(f, -kMaxFocalRatio, kMaxFocalRatio);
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
    for (uint32_t j = 0; j < Width; ++j) row[j] = table[j < 256 ? j : 255];
    buffer.EmitRow(plane.Data, nullptr, copy, argument);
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
