#include "sdk/core/QelVector2.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

double QelVector2::Length() const { return std::sqrt(SquareLength()); }

double QelVector2::Distance(const QelVector2& v) const { return (v - *this).Length(); }

double QelVector2::Normalize()
{
    const double length = Length();
    x /= length;
    y /= length;
    return length;
}

bool QelVector2::IsZero(int n) const
{
    static constexpr double kZeros[2] = {};
    if (n < 0) n = 0;
    if (n > 2) n = 2;
    return std::memcmp(Buffer(), kZeros, sizeof(double) * size_t(n)) == 0;
}

void QelVector2::FixIncorrectValue()
{
    for (double* component : {&x, &y})
        if (std::isnan(*component) || *component > DBL_MAX || *component < -DBL_MAX) *component = 0.0;
}
