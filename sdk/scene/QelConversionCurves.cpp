#include "sdk/scene/QelConversionCurves.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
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

bool QelConversionCollectSkins(QelNode* node, QelArray<QelSkin*>& skins)
{
    QelGeometry* geometry = node->GetGeometry<QelGeometry>();
    if (!geometry || !QelSkin::ClassId.IsValid()) return true;
    const int count = geometry->GetDeformerCount(kQelDeformerSkin);
    for (int i = 0; i < count; ++i) {
        QelDeformer* deformer = geometry->GetDeformer(i, kQelDeformerSkin);
        if (!deformer || !deformer->GetClassId().Is(QelSkin::ClassId)) continue;
        QelSkin* skin = static_cast<QelSkin*>(deformer);
        if (skins.Find(skin) < 0 && skins.Add(skin) < 0) return false;
    }
    return true;
}

void QelConversionTransformClusters(QelSkin* skin, const QelAffineMatrix& m)
{
    for (int c = 0; c < skin->GetClusterCount(); ++c) {
        QelCluster* cluster = skin->GetCluster(c);
        if (!cluster) continue;
        cluster->SetTransformMatrix(m * cluster->GetTransformMatrix());
        cluster->SetTransformLinkMatrix(m * cluster->GetTransformLinkMatrix());
        cluster->SetTransformAssociateModelMatrix(m * cluster->GetTransformAssociateModelMatrix());
    }
}

bool QelConversionTransformPoses(QelScene* scene, const QelMatrix& m, bool topLevelLocals)
{
    const QelNode* sceneRoot = scene->GetRootNode();
    bool complete = true;
    for (int p = 0; p < scene->GetPoseCount(); ++p) {
        QelPose* pose = scene->GetPose(p);
        if (!pose) continue;
        for (int i = pose->GetCount() - 1; i >= 0; --i) {
            QelNode* node = pose->GetNode(i);
            if (!node) continue;
            if (pose->IsLocalMatrix(i) && (!topLevelLocals || node->GetParent() != sceneRoot)) continue;
            const QelMatrix converted = m * pose->GetMatrix(i);
            pose->Remove(i);
            if (pose->Add(node, converted, false, true) < 0) complete = false;
        }
    }
    return complete;
}
