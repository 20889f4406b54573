#include "sdk/object/QelColor.h"

#include <cmath>

namespace {

// NaN fails both tests and is kept as it is.
double Clamp(double v)
{
    if (v < 0.0) return 0.0;
    if (v > 1.0) return 1.0;
    return v;
}

constexpr double kColorTolerance = 1e-6;

} // namespace

void QelColor::Set(double red, double green, double blue, double alpha)
{
    mData[0] = Clamp(red);
    mData[1] = Clamp(green);
    mData[2] = Clamp(blue);
    mData[3] = Clamp(alpha);
}

bool QelColor::IsValid() const
{
    for (double v : mData)
        if (!(v >= 0.0 && v <= 1.0)) return false;
    return true;
}

QelColor& QelColor::operator=(const QelDouble4& rgba)
{
    Set(rgba[0], rgba[1], rgba[2], rgba[3]);
    return *this;
}

QelColor& QelColor::operator=(const QelDouble3& rgb)
{
    Set(rgb[0], rgb[1], rgb[2], mData[3]);
    return *this;
}

bool QelColor::operator==(const QelColor& other) const
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(mData[i] - other.mData[i]) <= kColorTolerance)) return false;
    return true;
}
