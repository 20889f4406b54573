// QelDistance: a length as a float value in a unit (a QelSystemUnit: centimetres per unit and a
// multiplier); the default is 0 centimetres. Unit names are read without regard to case; an unknown
// name means centimetres.
// Equality: equal values (a NaN equals nothing) and equal units (both fields within 1e-6).
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/scene/QelSystemUnit.h"

class QelDistance {
public:
    QelDistance() = default;
    QelDistance(float value, const QelSystemUnit& unit) : mValue(value), mUnit(unit) {}
    QelDistance(float value, const char* unitName);

    float GetValue() const { return mValue; }
    const QelSystemUnit& GetUnit() const { return mUnit; }
    // The unit's abbreviation ("mm", "cm", "dm", "m", "km", "in", "ft", "yd", "mi"), or
    // "custom unit" for any other unit.
    QelString GetUnitName() const;

    // The value expressed in the given unit.
    float ConvertTo(const QelSystemUnit& unit) const;
    float ToInches() const;

    // Scale factor of a unit name; centimetres (1.0) for a null or unknown name.
    static double ScaleFactorFromName(const char* unitName);

    bool operator==(const QelDistance& other) const;
    bool operator!=(const QelDistance& other) const { return !(*this == other); }

private:
    float mValue = 0.0f;
    QelSystemUnit mUnit;
};

static_assert(sizeof(QelDistance) == 24);
