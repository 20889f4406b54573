#include "ui/render/image/GradientData.h"

#include <cstring>

namespace Vantorium::Render {

GradientData::~GradientData() { SetMorphTarget(nullptr); }

bool GradientData::AddRecord(uint32_t color, float ratio)
{
    if (RecordCount >= MaxRecords) return false;
    Records[RecordCount++] = Record{color, ratio};
    return true;
}

void GradientData::SetMorphTarget(GradientData* target)
{
    if (target) target->AddRef();
    if (pMorphTarget) pMorphTarget->Release();
    pMorphTarget = target;
}

uint64_t GradientData::Hash(float morphRatio) const
{
    uint64_t h = Flags;
    for (uint16_t i = 0; i < RecordCount; ++i) {
        uint32_t ratioBits;
        std::memcpy(&ratioBits, &Records[i].Ratio, 4);
        h ^= (uint64_t(Records[i].Color) << (i & 7)) ^ (uint64_t(ratioBits) << 13);
    }
    if (IsMorph()) {
        uint32_t bits;
        std::memcpy(&bits, &morphRatio, 4);
        h ^= uint64_t(bits) * 0x9E3779B97F4A7C15ull;
    }
    return h;
}

bool GradientData::Equal(const GradientData& a, const GradientData& b)
{
    if (&a == &b) return true;
    if (a.RecordCount != b.RecordCount || a.Type != b.Type || a.Flags != b.Flags || a.Focal != b.Focal) return false;
    if (a.pMorphTarget != b.pMorphTarget) return false;
    for (uint16_t i = 0; i < a.RecordCount; ++i)
        if (a.Records[i].Color != b.Records[i].Color || a.Records[i].Ratio != b.Records[i].Ratio) return false;
    return true;
}

} // namespace Vantorium::Render
