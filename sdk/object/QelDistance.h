// QelDistance: a length as a float value in a unit. The unit is a scale factor (centimetres per
// unit) and a multiplier, the two fields of a system unit; the default is 0 centimetres. Unit
// names are read without regard to case; an unknown name means centimetres.
// Equality: equal values (a NaN equals nothing) and units within 1e-6 in both fields.
#pragma once

#include "sdk/core/QelString.h"

class QelDistance {
public:
    QelDistance() = default;
    QelDistance(float value, double unitScaleFactor, double unitMultiplier = 1.0)
        : mValue(value), mScaleFactor(unitScaleFactor), mMultiplier(unitMultiplier)
    {
    }
    QelDistance(float value, const char* unitName);

    float GetValue() const { return mValue; }
    double GetUnitScaleFactor() const { return mScaleFactor; }
    double GetUnitMultiplier() const { return mMultiplier; }
    // The unit's abbreviation ("mm", "cm", "dm", "m", "km", "in", "ft", "yd", "mi"), or
    // "custom unit" for any other unit.
    QelString GetUnitName() const;

    // The value expressed in the unit of the given scale factor (centimetres per unit).
    float ConvertTo(double targetScaleFactor) const;
    float ToInches() const;

    // Scale factor of a unit name; centimetres (1.0) for a null or unknown name.
    static double ScaleFactorFromName(const char* unitName);

    bool operator==(const QelDistance& other) const;
    bool operator!=(const QelDistance& other) const { return !(*this == other); }

private:
    float mValue = 0.0f;
    double mScaleFactor = 1.0;
    double mMultiplier = 1.0;
};

static_assert(sizeof(QelDistance) == 24);
