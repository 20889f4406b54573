// The closest-Euler step on plain angle triples (degrees, by axis), inline: importers run it once
// per joint and frame, where the call and the vector copies cost about what the step itself does.
// QelRotationOrder::ClosestEuler, WrapAngle and ClosestEquivalentAngle are these functions.
#pragma once

#include <algorithm>
#include <cmath>

namespace QelClosestEuler {

// Below this magnitude an angle and its turns and half turns keep far more than a degree's precision.
inline constexpr double kExactTurns = 1e9;
inline constexpr double kQuarterTurnSquared = 90.0 * 90.0;
inline constexpr double kGimbalTolerance = 1e-6;

inline double WrapAngle(double angle)
{
    // Inside one turn the inner remainder is the angle itself and the outer one a subtraction
    // (exact there): the same result without the two library calls, which cost more than the rest
    // of the closest-Euler step.
    if (angle > -360.0 && angle < 360.0) {
        const double shifted = angle + 360.0;
        if (shifted < 360.0) return shifted;
        if (shifted < 720.0) return shifted - 360.0;
    }
    return std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
}

inline double EquivalentAngle(double a, double b)
{
    // Less than half a turn apart (the common case of neighbouring keys) no whole turn is added:
    // the division's quotient is below one half, so the turn count is a zero with the sign of the
    // distance, and that zero plus a is the full computation's result to the bit.
    const double distance = b - a;
    if (distance > -180.0 && distance < 180.0) [[likely]]
        return std::copysign(0.0, distance) + a;
    // Between half a turn and a turn and a half away (the flipped triple of a neighbouring key)
    // the quotient lies in (0.5, 1.5) or its negative, which makes the turn count one exactly.
    if (distance > 180.0 && distance < 540.0) return 360.0 + a;
    if (distance < -180.0 && distance > -540.0) return -360.0 + a;
    const double turns = distance / 360.0;
    double k = std::trunc(turns);
    const double fraction = turns - k;
    if (fraction > 0.5) k += 1.0;
    else if (fraction < -0.5) k -= 1.0;
    return k * 360.0 + a;
}

// out becomes the triple nearest ref among those equivalent to a, for the Euler order whose axes
// in application order are i, j, k; true when the flipped triple was taken. out may be a or ref.
[[gnu::always_inline]] inline bool Closest(int i, int j, int k, const double* a, const double* ref, double* out)
{
    double plain[3];
    double plainCost = 0.0;
    bool near = true;
    for (int c = 0; c < 3; ++c) {
        plain[c] = EquivalentAngle(a[c], ref[c]);
        plainCost += (plain[c] - ref[c]) * (plain[c] - ref[c]);
        // Tests without side effects, joined without branches.
        near &= (std::fabs(a[c]) < kExactTurns) & (std::fabs(ref[c]) < kExactTurns);
    }
    // The flipped triple's outer angles sit half a turn from the plain one's: when the plain triple
    // is less than a quarter turn from the reference on every axis, the flipped one is more than a
    // quarter turn off on two axes and cannot win. Far from zero, where whole turns lose their
    // exactness, and for NaNs, the full comparison decides.
    bool useFlipped = false;
    double r[3];
    if (near && plainCost < kQuarterTurnSquared) [[likely]] {
        std::copy_n(plain, 3, r);
    } else {
        double flip[3];
        flip[i] = a[i] + 180.0;
        flip[j] = 180.0 - a[j];
        flip[k] = a[k] + 180.0;
        double flipped[3];
        double flippedCost = 0.0;
        for (int c = 0; c < 3; ++c) {
            flipped[c] = EquivalentAngle(flip[c], ref[c]);
            flippedCost += (flipped[c] - ref[c]) * (flipped[c] - ref[c]);
        }
        useFlipped = flippedCost <= plainCost;
        std::copy_n(useFlipped ? flipped : plain, 3, r);
    }
    // At a middle angle of 90 or 270 only the sum or the difference of the outer angles is fixed:
    // moving both outer angles splits their distance to the reference between them.
    const double d0 = ref[i] - r[i];
    const double d2 = ref[k] - r[k];
    const double middle = WrapAngle(r[j]);
    if (std::fabs(middle - 90.0) <= kGimbalTolerance) {
        const double d = (d2 + d0) / 2.0;
        r[i] += d;
        r[k] += d;
    } else if (std::fabs(middle - 270.0) <= kGimbalTolerance) {
        const double d = (d0 - d2) / 2.0;
        r[i] += d;
        r[k] -= d;
    }
    std::copy_n(r, 3, out);
    return useFlipped;
}

} // namespace QelClosestEuler
