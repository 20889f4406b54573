// QelLimits: the per-axis range record of one transform kind (translation, rotation or scaling)
// that a node keeps in its transform state. Flag bits: 0 active, 1-3 minimum active for x, y, z,
// 4-6 maximum active for x, y, z; bit 7 stays clear. Plain value: copied by assignment.
#pragma once

#include "sdk/core/QelDouble4.h"

#include <cstdint>

class QelLimits {
public:
    bool GetActive() const { return (mFlags & 0x1) != 0; }
    void SetActive(bool active) { SetBit(0, active); }

    bool GetMinXActive() const { return GetBit(1); }
    bool GetMinYActive() const { return GetBit(2); }
    bool GetMinZActive() const { return GetBit(3); }
    void SetMinXActive(bool on) { SetBit(1, on); }
    void SetMinYActive(bool on) { SetBit(2, on); }
    void SetMinZActive(bool on) { SetBit(3, on); }
    void GetMinActive(bool& x, bool& y, bool& z) const { x = GetBit(1), y = GetBit(2), z = GetBit(3); }
    void SetMinActive(bool x, bool y, bool z) { SetBit(1, x), SetBit(2, y), SetBit(3, z); }

    bool GetMaxXActive() const { return GetBit(4); }
    bool GetMaxYActive() const { return GetBit(5); }
    bool GetMaxZActive() const { return GetBit(6); }
    void SetMaxXActive(bool on) { SetBit(4, on); }
    void SetMaxYActive(bool on) { SetBit(5, on); }
    void SetMaxZActive(bool on) { SetBit(6, on); }
    void GetMaxActive(bool& x, bool& y, bool& z) const { x = GetBit(4), y = GetBit(5), z = GetBit(6); }
    void SetMaxActive(bool x, bool y, bool z) { SetBit(4, x), SetBit(5, y), SetBit(6, z); }

    // True when any of bits 1 to 6 is set.
    bool GetAnyMinMaxActive() const { return (mFlags & 0x7E) != 0; }

    const QelDouble3& GetMin() const { return mMin; }
    const QelDouble3& GetMax() const { return mMax; }
    void SetMin(const QelDouble3& minimum) { mMin = minimum; }
    void SetMax(const QelDouble3& maximum) { mMax = maximum; }

    uint8_t GetFlags() const { return mFlags; }

private:
    bool GetBit(int bit) const { return (mFlags >> bit & 1) != 0; }
    void SetBit(int bit, bool on)
    {
        mFlags = on ? uint8_t(mFlags | 1u << bit) : uint8_t(mFlags & ~(1u << bit));
    }

    uint8_t mFlags = 0;
    QelDouble3 mMin;
    QelDouble3 mMax;
};
