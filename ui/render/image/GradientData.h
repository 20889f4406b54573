// GradientData: a gradient fill as the loader and the drawing API give it: type, interpolation in
// linear light, focal point and colour stops, and for a morph shape the gradient at its end. It
// is filled once by its creator and then shared read-only, so the render thread may read it while
// the UI thread holds it. Everything here may come from a movie: counts, ratios and focal ratios
// are taken as they are and every reader stays inside the records.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Render {

enum GradientType : uint8_t {
    GradientType_Linear = 0,
    GradientType_Radial = 1,
    GradientType_Focal = 2,
};

struct GradientRecord {
    uint8_t Ratio = 0;            // 0 to 255
    uint8_t Color[4] = {0, 0, 0, 0}; // red, green, blue, alpha

    uint32_t GetARGB() const
    {
        return uint32_t(Color[3]) << 24 | uint32_t(Color[0]) << 16 | uint32_t(Color[1]) << 8 | Color[2];
    }
    void SetARGB(uint32_t argb)
    {
        Color[0] = uint8_t(argb >> 16), Color[1] = uint8_t(argb >> 8), Color[2] = uint8_t(argb);
        Color[3] = uint8_t(argb >> 24);
    }
};

class GradientData : public RefCountBase<GradientData, 3> {
public:
    static constexpr unsigned TableSize = 256;

    // Records are allocated (not initialised) with SetRecordCount(count, false); a failed
    // allocation leaves no records.
    GradientData(GradientType type, uint16_t recordCount, bool linearRGB);
    ~GradientData() override;

    // Resizes the record array keeping the first records; from the global heap when the flag is
    // set, else from the heap holding this object. False (nothing changed) when it cannot.
    bool SetRecordCount(uint16_t count, bool fromGlobalHeap);

    // Same type, flag, focal ratio (NaN never equal) and records; the morph target is not compared.
    bool Equals(const GradientData& other) const;
    // The cache's hash; the morph ratio counts only when there is a morph target.
    uint32_t GetHash(float morphRatio) const;
    // Side of the square image of a radial or focal gradient: 16 to 256, larger for steep stops.
    unsigned ComputeImageSize() const;

    // The 256 ARGB entries images are made from (gamma 2.17 in linear light, else 1).
    void BuildColorTable(uint32_t table[TableSize]) const;
    // The same table from stops held elsewhere (a gradient filter's); none gives opaque black.
    static void BuildColorTable(const GradientRecord* stops, unsigned stopCount, bool linearRGB,
                                uint32_t table[TableSize]);
    // A new data object between this one and its morph target at t (this one unchanged when
    // there is no target); null when memory runs out. Stops past a shorter target blend toward
    // the target's last stop.
    GradientData* CreateMorphBlend(float t) const;

    // Keeps a reference to the end gradient of a morph; null makes it a plain gradient again.
    void SetMorphTarget(GradientData* target);
    GradientData* GetMorphTarget() const { return MorphTarget; }
    bool IsMorph() const { return MorphTarget != nullptr; }

    uint8_t LinearRGB;
    GradientType Type;
    uint16_t RecordCount = 0;
    GradientRecord* Records = nullptr;
    float FocalRatio = 0;

private:
    GradientData* MorphTarget = nullptr;
};

} // namespace Vantorium::Render
