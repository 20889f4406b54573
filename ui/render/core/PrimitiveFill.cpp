#include "ui/render/core/PrimitiveFill.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/PrimitiveFillManager.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/image/GradientData.h"
#include "ui/render/image/GradientImage.h"
#include "ui/render/image/Image.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

namespace Vantorium::Render {

namespace {

constexpr VertexElement kPositionOnlyElements[] = {{0, 0x0132}, {0, 0}};

bool Skipped(uint32_t attribute)
{
    const uint32_t type = (attribute >> 4) & 0xF;
    return type == 7 || type == 8;
}

} // namespace

VertexFormat PositionOnlyVertexFormat = {4, kPositionOnlyElements, nullptr};

unsigned PrimitiveFillData::TextureCount(uint32_t type)
{
    if (type == 9 || type == 10) return 2;
    if ((type >= 5 && type <= 8) || type == 12 || type == 13) return 1;
    return 0;
}

bool VertexFormatsEqual(const VertexFormat* a, const VertexFormat* b)
{
    if (a == b) return true;
    if (!a || !b) return false;
    const VertexElement* x = a->Elements;
    const VertexElement* y = b->Elements;
    for (;;) {
        while (x->Attribute && Skipped(x->Attribute)) ++x;
        while (y->Attribute && Skipped(y->Attribute)) ++y;
        if (!x->Attribute || !y->Attribute) return !x->Attribute && !y->Attribute;
        if (x->Offset != y->Offset || x->Attribute != y->Attribute) return false;
        ++x, ++y;
    }
}

bool PrimitiveFillData::operator==(const PrimitiveFillData& o) const
{
    return Type == o.Type && Color == o.Color && FillMode0 == o.FillMode0 && FillMode1 == o.FillMode1 &&
           Focal0 == o.Focal0 && Focal1 == o.Focal1 && pTexture0 == o.pTexture0 && pTexture1 == o.pTexture1 &&
           VertexFormatsEqual(pFormat, o.pFormat);
}

uint32_t PrimitiveFillData::Hash() const
{
    // Only the format's size enters the hash: formats differing in stepped-over elements must
    // meet in one chain to compare equal.
    const uint32_t formatWord = pFormat ? pFormat->Size : 0;
    return ((((uint32_t(FillMode1) << 2) ^ FillMode0) << 2) ^ formatWord ^
            uint32_t(reinterpret_cast<uintptr_t>(pTexture0) >> 2) ^ Color ^
            uint32_t(reinterpret_cast<uintptr_t>(pTexture1)) ^ Type);
}

FillData FillData::Gradient(GradientData* g)
{
    const uint8_t ramp = g && g->Type != GradientType_Linear ? FillMode_RadialRamp : 0;
    return FillData{Kind_Gradient, reinterpret_cast<uintptr_t>(g), 6, uint8_t(3 | ramp), &ShapeVertexFormat};
}

FillData FillData::ImageFill(Image* image, uint8_t mode)
{
    return FillData{Kind_Image, reinterpret_cast<uintptr_t>(image), 6, mode, &ShapeVertexFormat};
}

FillData FillData::OfKind(uint32_t kind, uint32_t color)
{
    if (kind == Kind_Mask) return FillData{Kind_Mask, 0, 1, 0, &PositionOnlyVertexFormat};
    return FillData{kind, color, 4, 0, &ShapeVertexFormat};
}

PrimitiveFill::PrimitiveFill(const PrimitiveFillData& data) : Data(data)
{
    if (Data.pTexture0) Data.pTexture0->AddRef();
    if (Data.pTexture1) Data.pTexture1->AddRef();
}

PrimitiveFill::~PrimitiveFill()
{
    if (pManager) pManager->RemoveFill(this);
    if (Data.pTexture0) Data.pTexture0->Release();
    if (Data.pTexture1) Data.pTexture1->Release();
}

// The manager.

bool PrimitiveFillManager::GradientRef::operator==(const GradientKey& k) const
{
    const GradientData* a = p->GetGradient();
    if (a == k.pGradient) return !a->IsMorph() || p->GetMorphRatio() == k.Ratio;
    if (!a->Equals(*k.pGradient) || a->IsMorph() != k.pGradient->IsMorph()) return false;
    if (!a->IsMorph()) return true;
    // Equals leaves the morph targets out; two morphs share an image only when both ends agree.
    return p->GetMorphRatio() == k.Ratio && a->GetMorphTarget()->Equals(*k.pGradient->GetMorphTarget());
}

uint64_t PrimitiveFillManager::GradientHash::operator()(const GradientRef& r) const
{
    return r.p->GetCacheHash();
}

uint64_t PrimitiveFillManager::GradientHash::operator()(const GradientKey& k) const
{
    return k.pGradient->GetHash(k.Ratio);
}

PrimitiveFillManager::PrimitiveFillManager(HAL* hal, MemoryHeap* heap) : pHAL(hal), Fills(heap, 2), Gradients(heap, 2)
{
}

PrimitiveFillManager::~PrimitiveFillManager()
{
    Fills.ForEach([](const FillRef& r) { r.p->SetManager(nullptr); });
    Gradients.ForEach([](const GradientRef& r) { r.p->DetachOwner(); });
}

PrimitiveFill* PrimitiveFillManager::CreateFill(const PrimitiveFillData& data)
{
    if (FillRef* found = Fills.Find(data)) {
        found->p->AddRef();
        return found->p;
    }
    PrimitiveFill* fill = pHAL ? pHAL->CreatePrimitiveFill(data) : nullptr;
    if (!fill) return nullptr;
    if (Fills.Add(FillRef{fill})) fill->SetManager(this);
    return fill;
}

void PrimitiveFillManager::RemoveFill(PrimitiveFill* fill) { Fills.Remove(FillRef{fill}); }

void PrimitiveFillManager::Hand(GradientImage** slot, GradientImage* image)
{
    if (!slot) {
        if (image) image->Release();
        return;
    }
    if (*slot) (*slot)->Release();
    *slot = image;
}

GradientImage* PrimitiveFillManager::GetGradientImage(GradientData* gradient, float morphRatio)
{
    if (!gradient) return nullptr;
    const GradientKey key{gradient, morphRatio};
    if (GradientRef* found = Gradients.Find(key)) {
        found->p->AddRef();
        return found->p;
    }
    auto* image = new GradientImage(this, gradient, morphRatio);
    if (!image) return nullptr;
    if (!Gradients.Add(GradientRef{image})) image->DetachOwner();
    return image;
}

void PrimitiveFillManager::RemoveGradientImage(GradientImage* image) { Gradients.Remove(GradientRef{image}); }

PrimitiveFill* PrimitiveFillManager::CreateFillFromData(const FillData& data, GradientImage** gradientImage,
                                                        TextureManager* textures, float morphRatio)
{
    PrimitiveFillData d;
    d.pFormat = data.pFormat;
    switch (data.FillKind) {
    case FillData::Kind_Mask: d.Type = 1; break;
    case FillData::Kind_Solid:
        d.Type = 2;
        d.Color = data.GetColor();
        break;
    case FillData::Kind_Image: {
        Texture* t = data.GetImage() ? data.GetImage()->GetTexture(textures) : nullptr;
        if (t) {
            d.pTexture0 = t;
            d.Type = data.FillType;
            d.FillMode0 = data.FillMode;
        } else {
            // No picture to sample: an opaque red fill shows the hole.
            d.Type = 2;
            d.Color = 0xFFFF0000u;
        }
        break;
    }
    case FillData::Kind_Gradient: {
        GradientImage* image = GetGradientImage(data.GetGradient(), morphRatio);
        if (!image) return nullptr;
        d.pTexture0 = image->GetTexture(textures);
        d.Type = data.FillType;
        d.FillMode0 = data.FillMode;
        d.Focal0 = image->GetFocalRatio();
        Hand(gradientImage, image);
        break;
    }
    case FillData::Kind_VertexColor:
    case FillData::Kind_VertexColorValue:
        d.Type = data.FillType;
        d.Color = data.FillKind == FillData::Kind_VertexColorValue ? data.GetColor() : 0;
        break;
    default: return nullptr;
    }
    return CreateFill(d);
}

uint32_t PrimitiveFillManager::MergedFillType(uint32_t kind0, uint32_t kind1, uint32_t mergeFlags)
{
    struct Row {
        uint32_t Kind0, Kind1, MergeFlags, Type;
    };
    static constexpr Row kMergeTable[] = {
        {3, 0, 0, 3}, {3, 0, 1, 4}, {4, 0, 0, 5}, {4, 0, 1, 6}, {4, 3, 2, 7},
        {4, 3, 3, 8}, {4, 4, 2, 9}, {4, 4, 3, 10}, {2, 0, 0, 2}, {1, 0, 0, 1},
    };
    for (const Row& r : kMergeTable)
        if (r.Kind0 == kind0 && r.MergeFlags == mergeFlags && (r.Kind1 == kind1 || !(mergeFlags & 2))) return r.Type;
    return 0;
}

PrimitiveFill* PrimitiveFillManager::CreateMergedFill(uint32_t mergeFlags, const VertexFormat* format,
                                                      const FillData& data0, const FillData& data1,
                                                      GradientImage** image0, GradientImage** image1,
                                                      TextureManager* textures, float morphRatio)
{
    // A gradient draws as its image; its image stands in for the fill data's.
    Image* images[2] = {nullptr, nullptr};
    float focal[2] = {0, 0};
    uint32_t kinds[2] = {data0.FillKind, data1.FillKind};
    const FillData* data[2] = {&data0, &data1};
    GradientImage** outs[2] = {image0, image1};
    for (int i = 0; i < 2; ++i) {
        if (kinds[i] == FillData::Kind_Gradient) {
            GradientImage* g = GetGradientImage(data[i]->GetGradient(), morphRatio);
            if (!g) return nullptr;
            images[i] = g;
            focal[i] = g->GetFocalRatio();
            kinds[i] = FillData::Kind_Image;
            Hand(outs[i], g);
        } else if (kinds[i] == FillData::Kind_Image) {
            images[i] = data[i]->GetImage();
        }
    }
    const uint32_t lookup0 = kinds[0] == FillData::Kind_VertexColorValue ? FillData::Kind_VertexColor : kinds[0];
    const uint32_t lookup1 = kinds[1] == FillData::Kind_VertexColorValue ? FillData::Kind_VertexColor : kinds[1];
    // A mask writes only the stencil: the fills of a complex mesh drawn into a mask (every one of
    // them the mask fill) have no second fill or factors to merge, and would find no row.
    const uint32_t type = MergedFillType(lookup0, lookup1, lookup0 == FillData::Kind_Mask ? 0 : mergeFlags);
    if (type == 0) return nullptr;
    PrimitiveFillData d;
    d.Type = type;
    d.pFormat = format;
    if (type == 2 || ((type == 3 || type == 4) && kinds[0] == FillData::Kind_VertexColorValue))
        d.Color = data0.GetColor();
    if (type >= 5 && type <= 10) {
        d.pTexture0 = images[0] ? images[0]->GetTexture(textures) : nullptr;
        d.FillMode0 = data0.FillMode;
        d.Focal0 = focal[0];
    }
    if (type == 9 || type == 10) {
        d.pTexture1 = images[1] ? images[1]->GetTexture(textures) : nullptr;
        d.FillMode1 = data1.FillMode;
        d.Focal1 = focal[1];
    }
    return CreateFill(d);
}

} // namespace Vantorium::Render
