#include "ui/player/ShapeDef.h"

namespace Vantorium::Wqo {

bool ShapeDef::DefPointTestLocal(float x, float y, bool testShape, const void*) const
{
    if (x < Bounds.x1 || x > Bounds.x2 || y < Bounds.y1 || y > Bounds.y2) return false;
    return !testShape || !pShape || Render::ShapeHitTestPlain(*pShape, Render::Matrix2x4(), x, y);
}

} // namespace Vantorium::Wqo
