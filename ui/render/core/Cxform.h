// Cxform: a colour transform, four float multipliers (red, green, blue, alpha) and four float
// additive terms; a colour c maps to c x Mul + Add per channel.
#pragma once

namespace Vantorium::Render {

struct Cxform {
    float Mul[4] = {1, 1, 1, 1};
    float Add[4] = {0, 0, 0, 0};

    bool IsIdentity() const { return *this == Cxform(); }
    bool operator==(const Cxform& o) const;

    // this := this x other: multipliers multiplied, offsets this + other's offsets x this's
    // multipliers.
    void Append(const Cxform& other);
    // result := a appended with b, as a.Append(b) would leave a; result may be a or b.
    static void Append(Cxform* result, const Cxform& a, const Cxform& b);
    // Additive terms given on the 0-255 scale brought to the 0-1 scale of Mul (x 1/255 in single
    // precision).
    void NormalizeOffsets();
};

} // namespace Vantorium::Render
