#include "ui/render/core/Cxform.h"

namespace Vantorium::Render {

bool Cxform::operator==(const Cxform& o) const
{
    for (int i = 0; i < 4; ++i)
        if (Mul[i] != o.Mul[i] || Add[i] != o.Add[i]) return false;
    return true;
}

void Cxform::Append(Cxform* result, const Cxform& a, const Cxform& b)
{
    Cxform r;
    for (int i = 0; i < 4; ++i) {
        r.Add[i] = a.Add[i] + b.Add[i] * a.Mul[i];
        r.Mul[i] = a.Mul[i] * b.Mul[i];
    }
    *result = r;
}

void Cxform::Append(const Cxform& other) { Append(this, *this, other); }

void Cxform::NormalizeOffsets()
{
    for (float& add : Add) add *= 0.003921569f;
}

} // namespace Vantorium::Render
