#include "sdk/scene/QelConversionCurves.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

bool QelConversionAnimLayers(QelScene* scene, bool firstOnly, QelArray<QelAnimLayer*>& out)
{
    out.Clear();
    if (!scene) return true;
    for (int s = 0; s < scene->GetSourceObjectCount<QelAnimStack>(); ++s) {
        const QelAnimStack* stack = scene->GetSourceObject<QelAnimStack>(s);
        const int count = !stack ? 0 : firstOnly && stack->GetLayerCount() > 0 ? 1 : stack->GetLayerCount();
        for (int l = 0; l < count; ++l) {
            // Converting a shared layer twice would apply the conversion twice.
            QelAnimLayer* layer = stack->GetLayer(l);
            if (layer && out.Find(layer) < 0 && out.Add(layer) < 0) return false;
        }
    }
    return true;
}

bool QelConversionCurveNodes(QelScene* scene, const QelArray<QelNode*>& nodes, QelProperty QelNode::*property,
                             QelArray<QelAnimCurveNode*>& out)
{
    out.Clear();
    if (nodes.GetCount() == 0) return true;
    QelArray<QelAnimLayer*> layers;
    if (!QelConversionAnimLayers(scene, true, layers)) return false;
    for (int i = 0; i < nodes.GetCount(); ++i)
        for (int l = 0; l < layers.GetCount(); ++l)
            if (QelAnimCurveNode* curveNode = (nodes[i]->*property).GetCurveNode(layers[l], false))
                if (out.Find(curveNode) < 0 && out.Add(curveNode) < 0) return false;
    return true;
}

void QelConversionScaleCurve(QelAnimCurve* curve, float factor, bool bracket)
{
    if (!curve || curve->KeyGetCount() == 0) return;
    if (bracket) curve->KeyModifyBegin();
    for (int i = 0; i < curve->KeyGetCount(); ++i) {
        curve->KeyScaleValue(i, factor);
        curve->KeyScaleTangent(i, factor);
    }
    if (bracket) curve->KeyModifyEnd();
}
