#include "sdk/object/QelDistance.h"

namespace {

struct UnitName {
    const char* name;
    double scaleFactor;
};

// Every spelling a distance may be written with; every multiplier is 1.
constexpr UnitName kUnitNames[] = {
    {"mm", 0.1},        {"millimeter", 0.1},       {"millimetre", 0.1},       {"millimeters", 0.1},
    {"millimetres", 0.1}, {"cm", 1.0},             {"centimeter", 1.0},       {"centimetre", 1.0},
    {"centimeters", 1.0}, {"centimetres", 1.0},    {"dm", 10.0},              {"decimeter", 10.0},
    {"decimetre", 10.0}, {"decimeters", 10.0},     {"decimetres", 10.0},      {"m", 100.0},
    {"meter", 100.0},   {"metre", 100.0},          {"meters", 100.0},         {"metres", 100.0},
    {"km", 100000.0},   {"kilometer", 100000.0},   {"kilometre", 100000.0},   {"kilometers", 100000.0},
    {"kilometres", 100000.0}, {"in", 2.54},        {"inch", 2.54},            {"inches", 2.54},
    {"\"", 2.54},       {"ft", 30.48},             {"foot", 30.48},           {"feet", 30.48},
    {"'", 30.48},       {"yd", 91.44},             {"yard", 91.44},           {"yards", 91.44},
    {"mi", 160934.4},   {"mile", 160934.4},        {"miles", 160934.4},
};

} // namespace

QelDistance::QelDistance(float value, const char* unitName) : mValue(value), mUnit(ScaleFactorFromName(unitName))
{
}

double QelDistance::ScaleFactorFromName(const char* unitName)
{
    if (!unitName) return 1.0;
    for (const UnitName& u : kUnitNames)
        if (QelStringCompareNoCase(u.name, unitName) == 0) return u.scaleFactor;
    return 1.0;
}

QelString QelDistance::GetUnitName() const { return mUnit.GetUnitName(true); }

float QelDistance::ConvertTo(const QelSystemUnit& unit) const
{
    return float(double(mValue) * mUnit.GetConversionFactorTo(unit));
}

float QelDistance::ToInches() const { return ConvertTo(QelSystemUnit::Inch); }

bool QelDistance::operator==(const QelDistance& other) const { return mValue == other.mValue && mUnit == other.mUnit; }
