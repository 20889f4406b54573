// The geometry toolkit's process-wide tolerances. They are independent of the 1e-6 tolerance of
// the foundation's maths types: the toolkit works at 1e-12 for lengths and 1e-5 degrees for
// angles. Set once during static initialisation and read-only afterwards.
#pragma once

struct QelGeomTolerance {
    // Lengths, determinants and denominators below this count as zero.
    static constexpr double Linear = 1e-12;
    // A unit vector's squared length must exceed this to be valid.
    static constexpr double LinearSquared = 1e-24;
    static constexpr double AngleDegrees = 1e-5;
    // sin^2(AngleDegrees): two unit directions are parallel when |d1 x d2|^2 is below it.
    static const double AngleSineSquared;
    // cos(AngleDegrees): two unit directions are parallel when |d1 . d2| reaches it.
    static const double AngleCosine;
};
