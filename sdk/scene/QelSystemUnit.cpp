#include "sdk/scene/QelSystemUnit.h"

#include <cmath>
#include <limits>

namespace {

struct UnitName {
    double scaleFactor;
    const char* name;
    const char* abbreviation;
    const char* label;
};

// The order in which a unit is matched against its names.
constexpr UnitName kUnitNames[] = {
    {0.1, "millimeter", "mm", "Millimeters"},   {1.0, "centimeter", "cm", "Centimeters"},
    {100.0, "meter", "m", "Meters"},            {100000.0, "kilometer", "km", "Kilometers"},
    {2.54, "inch", "in", "Inches"},             {30.48, "foot", "ft", "Feet"},
    {91.44, "yard", "yd", "Yards"},             {160934.4, "mile", "mi", "Miles"},
    {10.0, "decimeter", "dm", "Decimeters"},
};

constexpr double kEqualTolerance = 1e-6;

bool Near(double a, double b) { return std::fabs(a - b) <= kEqualTolerance; }

// Keeps a conversion factor away from zero.
double NonZero(double x)
{
    const double epsilon = std::numeric_limits<double>::epsilon();
    if (std::fabs(x) > epsilon) return x;
    return x > 0.0 ? epsilon : -epsilon;
}

const UnitName* Match(const QelSystemUnit& unit)
{
    for (const UnitName& row : kUnitNames)
        if (Near(unit.GetScaleFactor(), row.scaleFactor) && Near(unit.GetMultiplier(), 1.0)) return &row;
    return nullptr;
}

} // namespace

const QelSystemUnit QelSystemUnit::Millimeter(0.1);
const QelSystemUnit QelSystemUnit::Decimeter(10.0);
const QelSystemUnit QelSystemUnit::Centimeter(1.0);
const QelSystemUnit QelSystemUnit::Meter(100.0);
const QelSystemUnit QelSystemUnit::Kilometer(100000.0);
const QelSystemUnit QelSystemUnit::Inch(2.54);
const QelSystemUnit QelSystemUnit::Foot(30.48);
const QelSystemUnit QelSystemUnit::Mile(160934.4);
const QelSystemUnit QelSystemUnit::Yard(91.44);
// Built from the values, not the statics above: another file's static initialisers may read it.
const QelSystemUnit QelSystemUnit::PredefinedUnits[9] = {
    QelSystemUnit(0.1),  QelSystemUnit(1.0),   QelSystemUnit(10.0),  QelSystemUnit(100.0),   QelSystemUnit(100000.0),
    QelSystemUnit(2.54), QelSystemUnit(30.48), QelSystemUnit(91.44), QelSystemUnit(160934.4),
};

bool QelSystemUnit::IsUsableScaleFactor(double scaleFactor) { return std::isfinite(scaleFactor) && scaleFactor > 0.0; }

bool QelSystemUnit::operator==(const QelSystemUnit& other) const
{
    return Near(mScaleFactor, other.mScaleFactor) && Near(mMultiplier, other.mMultiplier);
}

double QelSystemUnit::GetConversionFactorTo(const QelSystemUnit& target) const
{
    return NonZero(mScaleFactor) / target.mScaleFactor;
}

double QelSystemUnit::GetConversionFactorFrom(const QelSystemUnit& source) const
{
    return NonZero(source.mScaleFactor) / mScaleFactor;
}

QelString QelSystemUnit::GetUnitName(bool abbreviated) const
{
    const UnitName* row = Match(*this);
    if (!row) return QelString("custom unit");
    return QelString(abbreviated ? row->abbreviation : row->name);
}

QelString QelSystemUnit::GetUnitLabel() const
{
    const UnitName* row = Match(*this);
    return QelString(row ? row->label : "Custom unit");
}
