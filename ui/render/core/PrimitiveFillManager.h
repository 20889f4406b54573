// PrimitiveFillManager: keeps every live fill in a set keyed by its description, so equal
// descriptions give the same fill object, and one gradient image per gradient and morph ratio.
// Fills leave the set when their last reference goes; so do gradient images.
#pragma once

#include "ui/kernel/HashSet.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/image/GradientImage.h"

#include <cstdint>

namespace Vantorium::Render {

class PrimitiveFillManager : public GradientImageOwner {
public:
    explicit PrimitiveFillManager(HAL* hal, MemoryHeap* heap = nullptr);
    ~PrimitiveFillManager() override;
    PrimitiveFillManager(const PrimitiveFillManager&) = delete;
    PrimitiveFillManager& operator=(const PrimitiveFillManager&) = delete;

    // A counted fill for the description (shared when an equal one lives), or null.
    PrimitiveFill* CreateFill(const PrimitiveFillData& data);
    // The fill of one provider fill; a gradient's image goes to *gradientImage (counted; the
    // previous one there is released).
    PrimitiveFill* CreateFillFromData(const FillData& data, GradientImage** gradientImage, TextureManager* textures,
                                      float morphRatio);
    // The fill of a complex-mesh fill that may blend two provider fills; null when no merge rule
    // fits.
    PrimitiveFill* CreateMergedFill(uint32_t mergeFlags, const VertexFormat* format, const FillData& data0,
                                    const FillData& data1, GradientImage** image0, GradientImage** image1,
                                    TextureManager* textures, float morphRatio);
    // A counted image for the pair, or null.
    GradientImage* GetGradientImage(GradientData* gradient, float morphRatio);
    void RemoveGradientImage(GradientImage* image) override;
    void RemoveFill(PrimitiveFill* fill);

    HAL* GetHAL() const { return pHAL; }
    size_t GetFillCount() const { return Fills.GetSize(); }
    size_t GetFillSetCapacity() const { return Fills.GetCapacity(); }
    size_t GetGradientImageCount() const { return Gradients.GetSize(); }

    // The merged fill type for (kind 0, kind 1, merge flags), or 0.
    static uint32_t MergedFillType(uint32_t kind0, uint32_t kind1, uint32_t mergeFlags);

private:
    struct FillRef {
        PrimitiveFill* p;
        bool operator==(const FillRef& o) const { return p == o.p; }
        bool operator==(const PrimitiveFillData& d) const { return p->GetData() == d; }
    };
    struct FillHash {
        uint64_t operator()(const FillRef& r) const { return r.p->GetData().Hash(); }
        uint64_t operator()(const PrimitiveFillData& d) const { return d.Hash(); }
    };
    struct GradientKey {
        GradientData* pGradient;
        float Ratio;
    };
    struct GradientRef {
        GradientImage* p;
        bool operator==(const GradientRef& o) const { return p == o.p; }
        bool operator==(const GradientKey& k) const;
    };
    struct GradientHash {
        uint64_t operator()(const GradientRef& r) const;
        uint64_t operator()(const GradientKey& k) const;
    };

    // Sets *slot to image (counted), releasing what was there.
    static void Hand(GradientImage** slot, GradientImage* image);

    HAL* pHAL;
    HashSet<FillRef, FillHash> Fills;
    HashSet<GradientRef, GradientHash> Gradients;
};

} // namespace Vantorium::Render
