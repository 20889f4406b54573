// Walks over what hangs below a geometry's blend shapes, for the code that rebuilds or rewrites
// targets (mesh utilities, the geometry converter). Header only; no state.
#pragma once

#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelShape.h"

// visit(blend shape, i, channel, j, target, k) for every target k of every channel j of every
// blend shape i, in that order.
template <typename Visit> void QelForEachTarget(const QelGeometry& geometry, Visit visit)
{
    const int blendShapes = geometry.GetDeformerCount(kQelDeformerBlendShape);
    for (int i = 0; i < blendShapes; ++i) {
        auto* blendShape = static_cast<QelBlendShape*>(geometry.GetDeformer(i, kQelDeformerBlendShape));
        for (int j = 0; blendShape && j < blendShape->GetBlendShapeChannelCount(); ++j) {
            QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(j);
            for (int k = 0; channel && k < channel->GetTargetShapeCount(); ++k)
                if (QelShape* target = channel->GetTargetShape(k)) visit(blendShape, i, channel, j, target, k);
        }
    }
}

// visit(target) for every target, in the same order.
template <typename Visit> void QelForEachTargetShape(const QelGeometry& geometry, Visit visit)
{
    QelForEachTarget(geometry, [&](QelBlendShape*, int, QelBlendShapeChannel*, int, QelShape* target, int) {
        visit(target);
    });
}

// The normal element of the first layer that has one; null when none.
inline QelLayerElementNormal* QelFirstLayerNormals(const QelGeometryBase* geometry)
{
    for (int l = 0; geometry && l < geometry->GetLayerCount(); ++l)
        if (QelLayerElementNormal* normals = geometry->GetLayer(l)->GetNormals()) return normals;
    return nullptr;
}
