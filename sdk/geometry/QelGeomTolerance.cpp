#include "sdk/geometry/QelGeomTolerance.h"

#include "sdk/core/QelMath.h"

#include <cmath>

namespace {
const double kAngleRadians = QelGeomTolerance::AngleDegrees * kQelDegreesToRadians;
}

const double QelGeomTolerance::AngleSineSquared = std::sin(kAngleRadians) * std::sin(kAngleRadians);
const double QelGeomTolerance::AngleCosine = std::cos(kAngleRadians);
