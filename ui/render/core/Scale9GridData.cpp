#include "ui/render/core/Scale9GridData.h"

#include "ui/render/shapes/MeshKeyManager.h"

namespace Vantorium::Render {

bool Scale9GridData::GetKey(float out[KeySize]) const
{
    const float rect[8] = {Scale9Rect.x1,  Scale9Rect.y1,  Scale9Rect.x2,  Scale9Rect.y2,
                           OwnerBounds.x1, OwnerBounds.y1, OwnerBounds.x2, OwnerBounds.y2};
    for (int i = 0; i < 8; ++i) out[i] = rect[i];
    const bool keyed = MeshKeyManager::ComputeKeyValues(ViewMatrix, out + 8, nullptr);
    out[11] = ShapeToOwner.Tx();
    out[12] = ShapeToOwner.Ty();
    return keyed;
}

} // namespace Vantorium::Render
