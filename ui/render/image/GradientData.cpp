#include "ui/render/image/GradientData.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/image/ColorBlend.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Vantorium::Render {

namespace {

constexpr float LinearGamma = 2.17f;

// Image sides by the steepness index.
constexpr unsigned ImageSizes[18] = {16, 32, 32, 64, 64, 64, 64, 128, 128, 128, 128, 128, 128, 256, 256, 256, 256, 256};

// A colour channel as 16 bits in the gradient's light (v x 257 for gamma 1).
int32_t ToWide(uint8_t v, float gamma)
{
    if (gamma == 1.0f) return int32_t(v) * 257;
    return int32_t(std::floor(std::pow(float(v) / 255.0f, gamma) * 65535.0f + 0.5f));
}

uint8_t FromWide(uint32_t v, float gamma)
{
    return uint8_t(int32_t(std::floor(std::pow(float(v) / 65535.0f, 1.0f / gamma) * 255.0f + 0.5f)));
}

// A blended value rounded into a byte; values outside 0 to 255 (a hostile ratio) are clamped.
uint8_t ClampByte(double v)
{
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return uint8_t(v);
}

} // namespace

GradientData::GradientData(GradientType type, uint16_t recordCount, bool linearRGB)
    : LinearRGB(linearRGB ? 1 : 0), Type(type)
{
    SetRecordCount(recordCount, false);
}

GradientData::~GradientData()
{
    SetMorphTarget(nullptr);
    if (Records) GlobalHeap->Free(Records);
}

bool GradientData::SetRecordCount(uint16_t count, bool fromGlobalHeap)
{
    if (count == RecordCount && (count == 0 || Records)) return true;
    GradientRecord* records = nullptr;
    if (count) {
        const size_t bytes = size_t(count) * sizeof(GradientRecord);
        void* block = fromGlobalHeap ? RefCountDetail::AllocGlobal(bytes, 3) : RefCountDetail::AllocBeside(bytes, this, 3);
        if (!block) return false;
        records = static_cast<GradientRecord*>(block);
        for (uint16_t i = 0; i < count; ++i) new (&records[i]) GradientRecord();
        const uint16_t kept = Records ? (count < RecordCount ? count : RecordCount) : 0;
        if (kept) std::memcpy(static_cast<void*>(records), Records, kept * sizeof(GradientRecord));
    }
    if (Records) GlobalHeap->Free(Records);
    Records = records;
    RecordCount = count;
    return true;
}

void GradientData::SetMorphTarget(GradientData* target)
{
    if (target) target->AddRef();
    if (MorphTarget) MorphTarget->Release();
    MorphTarget = target;
}

bool GradientData::Equals(const GradientData& other) const
{
    if (RecordCount != other.RecordCount || Type != other.Type || !(FocalRatio == other.FocalRatio) ||
        LinearRGB != other.LinearRGB)
        return false;
    if (!Records || !other.Records) return Records == other.Records;
    for (uint16_t i = 0; i < RecordCount; ++i) {
        const GradientRecord &a = Records[i], &b = other.Records[i];
        if (a.Ratio != b.Ratio || std::memcmp(a.Color, b.Color, 4) != 0) return false;
    }
    return true;
}

uint32_t GradientData::GetHash(float morphRatio) const
{
    uint32_t h = Type;
    for (uint16_t i = 0; Records && i < RecordCount; ++i) {
        const uint8_t* c = Records[i].Color;
        const uint32_t color = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
        h ^= (color >> 16) ^ Records[i].Ratio ^ color;
    }
    if (MorphTarget) {
        uint32_t bits;
        std::memcpy(&bits, &morphRatio, 4);
        h ^= (bits >> 16) ^ (bits & 0xFFFF);
    }
    return h;
}

unsigned GradientData::ComputeImageSize() const
{
    if (!Records || RecordCount <= 1) return 64;
    float s = 0;
    for (uint16_t k = 1; k < RecordCount; ++k) {
        const GradientRecord &a = Records[k - 1], &b = Records[k];
        // Two stops at one ratio inside the ramp make a hard ring: it wants the finest image.
        if (b.Ratio == a.Ratio && a.Ratio > 0 && a.Ratio < 255 &&
            std::memcmp(a.Color, b.Color, sizeof a.Color) != 0)
            return ImageSizes[17];
        if (b.Ratio <= a.Ratio) continue;
        const float span = float(b.Ratio - a.Ratio);
        for (int c = 0; c < 4; ++c) {
            const float slope = std::fabs(float(b.Color[c]) - float(a.Color[c])) / span;
            if (slope > s) s = slope;
        }
    }
    if (s == 0) return 64;
    if (LinearRGB) s *= 1.5f;
    if (Type == GradientType_Focal && std::fabs(FocalRatio) > 0.5f) s /= 1.01f - std::fabs(FocalRatio);
    // A focal ratio at or past 1.01 makes s infinite, negative or NaN: all end at a valid index.
    const float v = std::sqrt((s > 0 ? s : 0) + 0.18f) * 5;
    const unsigned i = v < 18 ? unsigned(v) : 17;
    return ImageSizes[i];
}

void GradientData::BuildColorTable(uint32_t table[TableSize]) const
{
    BuildColorTable(Records, Records ? RecordCount : 0, LinearRGB != 0, table);
}

void GradientData::BuildColorTable(const GradientRecord* stops, unsigned stopCount, bool linearRGB,
                                   uint32_t table[TableSize])
{
    GradientRecord black;
    black.Color[3] = 255;
    const GradientRecord* records = stops && stopCount ? stops : &black;
    const unsigned count = stops && stopCount ? stopCount : 1;
    const float gamma = linearRGB ? LinearGamma : 1.0f;

    const uint32_t c0 = records[0].GetARGB();
    if (count == 1) {
        for (unsigned i = 0; i < TableSize; ++i) table[i] = c0;
        return;
    }
    unsigned p = records[0].Ratio;
    for (unsigned i = 0; i < p; ++i) table[i] = c0;
    // The stop the table has reached: a stop whose ratio lies behind it is passed over, so that
    // every entry lies between the stops around it.
    unsigned from = 0;
    for (unsigned k = 0; k + 1 < count; ++k) {
        const GradientRecord &a = records[from], &b = records[k + 1];
        if (b.Ratio < p) continue;
        from = k + 1;
        const unsigned end = b.Ratio;
        const int32_t n = int32_t(end - p);
        if (n == 0) continue;
        int32_t s[4], d[4];
        for (int c = 0; c < 4; ++c) {
            // Alpha is never gamma-corrected.
            const float g = c == 3 ? 1.0f : gamma;
            s[c] = ToWide(a.Color[c], g);
            d[c] = ToWide(b.Color[c], g) - s[c];
        }
        for (int32_t j = 1; j <= n; ++j) {
            uint8_t out[4];
            for (int c = 0; c < 4; ++c) {
                if (c == 3 || gamma == 1.0f)
                    out[c] = uint8_t(a.Color[c] + d[c] * j / (n * 257));
                else
                    out[c] = FromWide(uint16_t(s[c] + d[c] * j / n), gamma);
            }
            table[p + unsigned(j) - 1] =
                uint32_t(out[3]) << 24 | uint32_t(out[0]) << 16 | uint32_t(out[1]) << 8 | out[2];
        }
        p = end;
    }
    const uint32_t last = records[from].GetARGB();
    for (unsigned i = p; i < TableSize; ++i) table[i] = last;
}

GradientData* GradientData::CreateMorphBlend(float t) const
{
    auto* out = new GradientData(Type, 0, LinearRGB != 0);
    if (!out) return nullptr;
    const uint16_t count = Records ? RecordCount : 0;
    if (!out->SetRecordCount(count, true)) {
        out->Release();
        return nullptr;
    }
    const GradientData* target = MorphTarget;
    const bool targetRecords = target && target->Records && target->RecordCount;
    for (uint16_t k = 0; k < count; ++k) {
        const GradientRecord& base = Records[k];
        // A target with fewer stops than the base lends its last one to the rest.
        const GradientRecord& end = targetRecords
                                        ? target->Records[k < target->RecordCount ? k : target->RecordCount - 1]
                                        : base;
        GradientRecord& r = out->Records[k];
        uint32_t from = 0, to = 0;
        for (int c = 0; c < 4; ++c) from |= uint32_t(base.Color[c]) << (8 * c), to |= uint32_t(end.Color[c]) << (8 * c);
        const uint32_t blended = ColorBlend(from, to, t);
        for (int c = 0; c < 4; ++c) r.Color[c] = uint8_t(blended >> (8 * c));
        r.Ratio = ClampByte((float(end.Ratio) - float(base.Ratio)) * t + float(base.Ratio));
    }
    out->FocalRatio = target ? (target->FocalRatio - FocalRatio) * t + FocalRatio : FocalRatio;
    return out;
}

} // namespace Vantorium::Render
