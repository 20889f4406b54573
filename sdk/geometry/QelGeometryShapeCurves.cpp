// The animation curves of target shapes: a channel's weight curve, and the folding of the curves a
// file kept under a shape's suffixed property back into the property named as the shape.
#include "sdk/geometry/QelGeometry.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelShape.h"

QelAnimCurve* QelGeometry::GetShapeChannelCurve(int blendShapeIndex, int channelIndex, QelAnimLayer* layer,
                                                bool create, QelStatus* status) const
{
    if (!layer) {
        if (status) status->SetCode(kQelStatusFailure);
        return nullptr;
    }
    const QelBlendShapeChannel* channel = FindShapeChannel(blendShapeIndex, channelIndex);
    if (!channel) {
        if (status) status->SetCode(kQelStatusIndexOutOfRange);
        return nullptr;
    }
    if (status) status->Clear();
    return channel->DeformPercent.GetCurve(layer, create);
}

void QelGeometry::MergeShapeCurves(QelAnimLayer* layer)
{
    if (!layer || !GetNode(0)) return;
    const int count = GetShapeCount();
    for (int k = 0; k < count; ++k) MergeShapeCurve(layer, k);
}

void QelGeometry::MergeShapeCurve(QelAnimLayer* layer, int index)
{
    if (!layer || GetAttributeType() == QelAttributeType::Mesh) return;
    const QelShape* shape = FindShape(index);
    if (!shape) return;
    const QelString name(shape->GetName());
    const QelProperty property = FindProperty(name, true);
    QelAnimCurveNode* kept = property.IsValid() ? property.GetCurveNode(layer, false) : nullptr;
    if (!kept) return;

    QelProperty suffixed = FindProperty(AddShapeSuffix(name), true);
    if (!suffixed.IsValid()) suffixed = FindProperty(MakeShapeCurveName(index), true);
    if (!suffixed.IsValid() || suffixed == property) return;
    QelAnimCurveNode* merged = suffixed.GetCurveNode(layer, false);
    // A property animated through the very node it would merge into has nothing to give.
    if (!merged || merged == kept) return;

    const int channels = merged->GetChannelsCount();
    if (channels == kept->GetChannelsCount()) {
        for (int c = 0; c < channels; ++c) {
            // Counted once: the curves stay on this channel while they join the other one.
            const int curves = merged->GetCurveCount(c);
            for (int i = 0; i < curves; ++i)
                if (QelAnimCurve* curve = merged->GetCurve(c, i)) kept->ConnectToChannel(curve, c, false);
        }
    }
    merged->Destroy();
}
