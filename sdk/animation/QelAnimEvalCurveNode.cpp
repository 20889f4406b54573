#include "sdk/animation/QelAnimEvalCurveNode.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/object/QelProperty.h"

namespace {

int AnimEvalCurveNodeChannels(const QelObject* curveNode)
{
    const QelAnimCurveNode* node = QelCast<QelAnimCurveNode>(curveNode);
    return node ? node->GetChannelsCount() : 0;
}

void AnimEvalCurveNodeEvaluate(QelObject* curveNode, double* values, const QelTime& time)
{
    if (QelAnimCurveNode* node = QelCast<QelAnimCurveNode>(curveNode)) node->Evaluate(values, time);
}

QelObject* AnimEvalCurveNodeCreate(const QelProperty& property, QelScene* scene)
{
    return QelAnimCurveNode::CreateTypedCurveNode(property, scene);
}

} // namespace

const QelAnimCurveNodeAccess* QelAnimGetCurveNodeAccess()
{
    // Rebuilt on each call: the class id changes when the last manager goes and a new one comes.
    static QelAnimCurveNodeAccess access;
    if (!QelAnimCurveNode::ClassId.IsValid()) return nullptr;
    access = {QelAnimCurveNode::ClassId, &AnimEvalCurveNodeChannels, &AnimEvalCurveNodeEvaluate,
              &AnimEvalCurveNodeCreate};
    return &access;
}

QelObject* QelAnimFindCurveNodeInLayer(const QelProperty& property, const QelAnimLayer* layer)
{
    if (!layer || !property.IsValid() || !QelAnimCurveNode::ClassId.IsValid()) return nullptr;
    const int count = property.GetSourceObjectCount(QelAnimCurveNode::ClassId);
    for (int i = 0; i < count; ++i) {
        QelObject* curveNode = property.GetSourceObject(QelAnimCurveNode::ClassId, i);
        if (curveNode && layer->IsMember(curveNode)) return curveNode;
    }
    return nullptr;
}
