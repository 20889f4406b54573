// GradientData: the colour stops of a gradient fill and how to spread them. A morph gradient
// (one with a morph target) changes with the morph ratio, so its images are keyed by the ratio
// too.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Render {

class GradientData : public RefCountBase<GradientData, 3> {
public:
    struct Record {
        uint32_t Color; // 0xAARRGGBB
        float Ratio;    // 0 to 1
    };
    static constexpr uint16_t MaxRecords = 16;

    GradientData(uint8_t type, uint8_t flags, float focal = 0.0f) : Type(type), Flags(flags), Focal(focal) {}
    ~GradientData() override;

    // False when the gradient already holds the most stops.
    bool AddRecord(uint32_t color, float ratio);
    uint16_t GetRecordCount() const { return RecordCount; }
    const Record& GetRecord(uint16_t i) const { return Records[i]; }
    uint8_t GetType() const { return Type; }
    // Keeps a reference to the end gradient of a morph; null makes it a plain gradient again.
    void SetMorphTarget(GradientData* target);
    bool IsMorph() const { return pMorphTarget != nullptr; }

    uint64_t Hash(float morphRatio) const;
    static bool Equal(const GradientData& a, const GradientData& b);

private:
    uint8_t Type;  // 0 linear, else radial (square images)
    uint8_t Flags; // spread and interpolation
    float Focal;
    uint16_t RecordCount = 0;
    Record Records[MaxRecords] = {};
    GradientData* pMorphTarget = nullptr;
};

} // namespace Vantorium::Render
