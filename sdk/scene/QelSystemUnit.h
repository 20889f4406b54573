// QelSystemUnit: a unit of length as the number of centimetres in one unit (the scale factor) and
// a multiplier applied to the scaling of converted nodes (1.0 unless set). A plain value that owns
// nothing; the default is the centimetre (1.0, 1.0). Units compare equal when both fields are
// within 1e-6. This file holds the value, the predefined units and their names, as the global
// settings store and report them; converting a scene to another unit is not here yet.
#pragma once

#include "sdk/core/QelString.h"

class QelSystemUnit {
public:
    QelSystemUnit() = default;
    explicit QelSystemUnit(double scaleFactor, double multiplier = 1.0)
        : mScaleFactor(scaleFactor), mMultiplier(multiplier)
    {
    }
    QelSystemUnit(const QelSystemUnit& other) = default;
    QelSystemUnit& operator=(const QelSystemUnit& other) = default;
    ~QelSystemUnit() = default;

    static const QelSystemUnit Millimeter;
    static const QelSystemUnit Decimeter;
    static const QelSystemUnit Centimeter;
    static const QelSystemUnit Meter;
    static const QelSystemUnit Kilometer;
    static const QelSystemUnit Inch;
    static const QelSystemUnit Foot;
    static const QelSystemUnit Mile;
    static const QelSystemUnit Yard;
    // Millimeter, centimeter, decimeter, meter, kilometer, inch, foot, yard, mile: the order of the
    // unit choice lists.
    static const QelSystemUnit PredefinedUnits[9];

    double GetScaleFactor() const { return mScaleFactor; }
    double GetMultiplier() const { return mMultiplier; }
    // A scale factor a scene can be converted by: finite and above zero.
    static bool IsUsableScaleFactor(double scaleFactor);

    bool operator==(const QelSystemUnit& other) const;
    bool operator!=(const QelSystemUnit& other) const { return !(*this == other); }

    // This scale factor over the target's; a zero numerator counts as a signed epsilon so the
    // factor is never 0.
    double GetConversionFactorTo(const QelSystemUnit& target) const;
    double GetConversionFactorFrom(const QelSystemUnit& source) const;

    // The first predefined unit this one equals: its name ("meter") or abbreviation ("m"), else
    // "custom unit"; its label ("Meters"), else "Custom unit".
    QelString GetUnitName(bool abbreviated = false) const;
    QelString GetUnitLabel() const;

private:
    double mScaleFactor = 1.0;
    double mMultiplier = 1.0;
};
