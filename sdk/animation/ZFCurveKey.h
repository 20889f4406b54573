// The records of the curve core: a stored key, its shared key attribute, a whole key by value and
// the pending change event. A key's attribute describes its own right side and the left side of
// the next key. Attributes are reference counted and shared between keys (and curves); every
// change to one goes through copy-on-write in ZFCurve. Weights and velocities live as signed
// 16-bit halves of data words 2 and 3, holding the real value times 9999.
#pragma once

#include "sdk/core/QelTime.h"

#include <bit>
#include <cstdint>

// Attribute flag bits, stored as they are in native files.
// The default tangent weight and the cubic thirds.
inline constexpr float kZFCurveOneThird = 1.0f / 3.0f;

struct ZFCurveKeyFlag {
    static constexpr uint32_t kConstant = 0x2;
    static constexpr uint32_t kLinear = 0x4;
    static constexpr uint32_t kCubic = 0x8;
    static constexpr uint32_t kInterpolationMask = 0xE;
    static constexpr uint32_t kConstantNext = 0x100; // on a Constant key
    static constexpr uint32_t kTangentAuto = 0x100;  // on a Cubic key
    static constexpr uint32_t kTangentTCB = 0x200;
    static constexpr uint32_t kTangentUser = 0x400;
    static constexpr uint32_t kBreak = 0x800;
    static constexpr uint32_t kTangentAutoBreak = 0x900;
    static constexpr uint32_t kTangentUserBreak = 0xC00;
    static constexpr uint32_t kClamp = 0x1000;
    static constexpr uint32_t kTimeIndependent = 0x2000;
    static constexpr uint32_t kClampProgressive = 0x4000;
    static constexpr uint32_t kBasicModeMask = 0xF00;
    static constexpr uint32_t kTangentModeMask = 0x7F00;
    static constexpr uint32_t kSelectKey = 0x10000;
    static constexpr uint32_t kSelectLeft = 0x20000;
    static constexpr uint32_t kSelectRight = 0x40000;
    static constexpr uint32_t kSelectionMask = 0x70000;
    static constexpr uint32_t kMarked4Manipulation = 0x80000;
    static constexpr uint32_t kShowLeft = 0x100000;
    static constexpr uint32_t kShowRight = 0x200000;
    static constexpr uint32_t kVisibilityMask = 0x300000;
    static constexpr uint32_t kWeightedRight = 0x1000000;
    static constexpr uint32_t kWeightedNextLeft = 0x2000000;
    static constexpr uint32_t kWeightedMask = 0x3000000;
    static constexpr uint32_t kVelocityRight = 0x10000000;
    static constexpr uint32_t kVelocityNextLeft = 0x20000000;
    static constexpr uint32_t kVelocityMask = 0x30000000;

    static constexpr bool IsConstant(uint32_t f) { return (f & kInterpolationMask) == kConstant; }
    static constexpr bool IsLinear(uint32_t f) { return (f & kInterpolationMask) == kLinear; }
    static constexpr bool IsCubic(uint32_t f) { return (f & kInterpolationMask) == kCubic; }
};

// Text forms of the flag bits, as the native ASCII writer names them in its comment lines.
// The interpretation of 0x100 depends on the interpolation, hence two entries for it.
struct ZFCurveKeyFlagName {
    uint32_t value;
    const char* name;
};
inline constexpr ZFCurveKeyFlagName kZFCurveKeyFlagNames[] = {
    {0x2, "Constant"},
    {0x4, "Linear"},
    {0x8, "Cubic"},
    {0x100, "ConstantNext"},
    {0x100, "TangeantAuto"},
    {0x200, "TangeantTCB"},
    {0x400, "TangeantUser"},
    {0x800, "GenericBreak"},
    {0x1000, "GenericClamp"},
    {0x2000, "GenericTimeIndependent"},
    {0x4000, "GenericClampProgressive"},
    {0x10000, nullptr},
    {0x20000, "SelectLeft"},
    {0x40000, "SelectRight"},
    {0x80000, "Marked4Manipulation"},
    {0x100000, "TangeantShowLeft"},
    {0x200000, "TangeantShowRight"},
    {0x1000000, "WeightedRight"},
    {0x2000000, "WeightedNextLeft"},
    {0x10000000, "VelocityRight"},
    {0x20000000, "VelocityNextLeft"},
};

// Change event types.
struct ZFCurveEventType {
    static constexpr uint32_t kDefaultValue = 0x1;
    static constexpr uint32_t kSelection = 0x100;
    static constexpr uint32_t kDestroy = 0x200;
    static constexpr uint32_t kKeyAdded = 0x810;
    static constexpr uint32_t kKeyRemoved = 0x1010;
    static constexpr uint32_t kKeyValue = 0x2010;
    static constexpr uint32_t kKeyTime = 0x4010;
    static constexpr uint32_t kKeyAttr = 0x8010;
    static constexpr uint32_t kKeyReplaced = 0xE010;
};

inline constexpr uint32_t kZFCurveDefaultKeyFlags = 0x2108; // Cubic | TangeantAuto | GenericTimeIndependent
inline constexpr uint32_t kZFCurveDefaultWeights = 0x0D050D05; // 3333 on both sides
inline constexpr int kZFCurveDefaultWeight = 3333;
inline constexpr float kZFCurveWeightScale = 9999.0f;

struct ZFCurveKeyAttr {
    uint32_t mFlags;
    uint32_t mData[4];
    int32_t mRefCount;

    float GetFloat(int word) const { return std::bit_cast<float>(mData[word]); }
    void SetFloat(int word, float value) { mData[word] = std::bit_cast<uint32_t>(value); }
    // Low half belongs to the key's right side, high half to the next key's left side.
    int16_t GetLow(int word) const { return int16_t(uint16_t(mData[word] & 0xFFFFu)); }
    int16_t GetHigh(int word) const { return int16_t(uint16_t(mData[word] >> 16)); }
    void SetLow(int word, int16_t v) { mData[word] = (mData[word] & 0xFFFF0000u) | uint16_t(v); }
    void SetHigh(int word, int16_t v) { mData[word] = (mData[word] & 0xFFFFu) | (uint32_t(uint16_t(v)) << 16); }

    // Flags equal and the four words equal compared as floats.
    bool Equals(const ZFCurveKeyAttr& other) const;

    // The one storage rule of weights and velocities: value x 9999 in single precision, truncated
    // toward zero. Weights are clamped to 1.0001e-4 ... 0.99 first. Out-of-range velocities
    // saturate and NaN stores the neutral value (default weight, zero velocity).
    static int16_t WeightToStorage(double weight);
    static int16_t VelocityToStorage(double velocity);
    static float StorageToReal(int16_t stored) { return float(stored) / kZFCurveWeightScale; }

    // Rebuilds a key's interpolation, tangent mode, data words, weights and velocities on the
    // current flags; selection-visibility bits are cleared.
    void Set(uint32_t interpolation, uint32_t tangentMode, float data0, float data1, uint32_t weightedBits,
             float rightWeight, float nextLeftWeight, float rightVelocity, float nextLeftVelocity);

    // Flags 0x2108, word 2 both weights 3333, the rest zero; reference count 0.
    static ZFCurveKeyAttr MakeDefault();
};

// A key slot inside a key block: 24 bytes, 42 of them in a 1024-byte block.
struct ZFCurveKey {
    QelTime mTime;
    ZFCurveKeyAttr* mAttr;
    float mValue;
};
static_assert(sizeof(ZFCurveKey) * 42 <= 1024);

// One whole key passed by value.
struct ZFCurveKeyData {
    QelTime mTime;
    float mValue = 0.0f;
    uint32_t mFlags = 0;
    uint32_t mData[4] = {0, 0, 0, 0};

    // Time and value, then flags and words rebuilt on the current flags as ZFCurveKeyAttr::Set does.
    static void Set(ZFCurveKeyData& record, QelTime time, float value, uint32_t interpolation, uint32_t tangentMode,
                    float rightSlope, float nextLeftSlope, uint32_t weightedBits, float rightWeight,
                    float nextLeftWeight, float rightVelocity, float nextLeftVelocity);
};

struct ZFCurveEvent {
    uint32_t mType = 0;
    bool mFlag = false; // never set by the curve
    int32_t mFirstIndex = -1;
    int32_t mLastIndex = -1;
    int32_t mCount = 0;

    void Reset()
    {
        mType = 0;
        mFirstIndex = -1;
        mLastIndex = -1;
        mCount = 0;
    }
};
