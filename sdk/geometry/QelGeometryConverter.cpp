// The converter's scene-wide and per-attribute triangulation, the blend-shape animation that
// follows an attribute to its replacement, and the re-centring of a scene.
#include "sdk/geometry/QelGeometryConverter.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cmath>

namespace {

QelGeometry* AsGeometry(QelNodeAttribute* attribute)
{
    return attribute && attribute->GetClassId().Is(QelGeometry::ClassId) ? static_cast<QelGeometry*>(attribute)
                                                                         : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Triangulation

bool QelGeometryConverter::TriangulateScene(QelScene* scene, bool replace, bool strip, int* skippedPolygons)
{
    if (!scene) return false;
    const QelProperty& members = scene->GetRootProperty();
    const int count = members.GetSourceObjectCount(QelNodeAttribute::ClassId);
    if (count == 0) return true;
    QelArray<QelNodeAttribute*> attributes;
    QelArray<int> destinations;
    if (!attributes.Resize(count) || !destinations.Resize(count)) return false;
    for (int i = 0; i < count; ++i) {
        attributes[i] = static_cast<QelNodeAttribute*>(members.GetSourceObject(QelNodeAttribute::ClassId, i));
        destinations[i] = attributes[i] ? attributes[i]->GetRootProperty().GetDestinationObjectCount() : 0;
    }
    // A replaced attribute goes at its own turn and takes only deformers, curves and maps with it,
    // never another attribute of the list, so the remaining entries stay valid.
    bool result = true;
    for (int i = 0; i < count; ++i) {
        QelNodeAttribute* attribute = attributes[i];
        if (!attribute) continue;
        QelNodeAttribute* converted = Triangulate(attribute, replace, strip, skippedPolygons);
        if (!converted) {
            result = false;
            continue;
        }
        if (!replace || converted != attribute) continue;
        const QelProperty& root = attribute->GetRootProperty();
        const int now = root.GetDestinationObjectCount();
        if (root.GetSourceObjectCount() == 0 && now <= 1 && now < destinations[i]) attribute->Destroy();
    }
    return result;
}

QelNodeAttribute* QelGeometryConverter::Triangulate(QelNodeAttribute* attribute, bool replace, bool strip,
                                                    int* skippedPolygons)
{
    if (!attribute) return nullptr;
    QelNodeAttribute* converted = nullptr;
    switch (attribute->GetAttributeType()) {
    case QelAttributeType::Mesh: {
        auto* mesh = static_cast<QelMesh*>(attribute);
        if (mesh->IsTriangleMesh()) return attribute;
        QelMesh* made = strip ? TriangulateMeshByStrip(mesh, skippedPolygons) : TriangulateMesh(mesh, skippedPolygons);
        if (made)
            made->SetSourceTopology(&mesh->GetPolygonArray(), &mesh->GetPolygonVertexArray(),
                                    mesh->GetControlPointsCount());
        converted = made;
        break;
    }
    case QelAttributeType::Nurbs: converted = TessellateNurbs(static_cast<QelNurbs*>(attribute)); break;
    case QelAttributeType::Patch: converted = TessellatePatch(static_cast<QelPatch*>(attribute)); break;
    case QelAttributeType::NurbsSurface: {
        // The NURBS made on the way is a temporary: it goes once the mesh is made.
        QelNurbs* nurbs = NurbsSurfaceToNurbs(static_cast<QelNurbsSurface*>(attribute));
        converted = TessellateNurbs(nurbs);
        if (nurbs) nurbs->Destroy();
        break;
    }
    default: return attribute;
    }

    if (QelScene* scene = attribute->GetScene())
        TransferBlendShapeAnimation(scene, AsGeometry(attribute), AsGeometry(converted));
    if (!converted) return nullptr;

    const int nodeCount = attribute->GetNodeCount();
    QelArray<QelNode*> nodes;
    if (nodeCount > 0 && !nodes.Resize(nodeCount)) return converted;
    for (int i = 0; i < nodeCount; ++i) nodes[i] = attribute->GetNode(i);
    for (int i = 0; i < nodeCount; ++i) {
        QelNode* node = nodes[i];
        if (!node) continue;
        if (replace) node->RemoveNodeAttribute(attribute);
        node->AddNodeAttribute(converted);
        node->SetDefaultNodeAttributeIndex(node->GetNodeAttributeCount() - 1);
    }
    if (replace) {
        RemoveBlendShapes(AsGeometry(attribute), true);
        attribute->Destroy();
    }
    return converted;
}

// ---------------------------------------------------------------------------------------------
// Blend shapes

void QelGeometryConverter::TransferBlendShapeAnimation(QelScene* scene, QelGeometry* oldGeometry,
                                                       QelGeometry* newGeometry)
{
    if (!scene || !oldGeometry || !newGeometry) return;
    const QelProperty& members = scene->GetRootProperty();
    const int stacks = members.GetSourceObjectCount(QelAnimStack::ClassId);
    const int blendShapes = oldGeometry->GetDeformerCount(kQelDeformerBlendShape);
    for (int s = 0; s < stacks; ++s) {
        auto* stack = static_cast<QelAnimStack*>(members.GetSourceObject(QelAnimStack::ClassId, s));
        const int layers = stack ? stack->GetLayerCount() : 0;
        for (int l = 0; l < layers; ++l) {
            QelAnimLayer* layer = stack->GetLayer(l);
            if (!layer) continue;
            for (int j = 0; j < blendShapes; ++j) {
                auto* blendShape = static_cast<QelBlendShape*>(oldGeometry->GetDeformer(j, kQelDeformerBlendShape));
                const int channels = blendShape ? blendShape->GetBlendShapeChannelCount() : 0;
                for (int k = 0; k < channels; ++k) {
                    if (newGeometry->GetTargetShapeCount(j, k) < 0) continue; // no such channel
                    QelAnimCurve* curve = oldGeometry->GetShapeChannelCurve(j, k, layer, false);
                    if (curve) {
                        if (QelAnimCurve* copy = newGeometry->GetShapeChannelCurve(j, k, layer, true))
                            copy->CopyFrom(*curve, true);
                    } else {
                        newGeometry->SetShapeDeformPercent(j, k, oldGeometry->GetShapeDeformPercent(j, k));
                    }
                }
            }
        }
    }
}

void QelGeometryConverter::RemoveBlendShapes(QelGeometry* geometry, bool destroyCurves)
{
    if (!geometry) return;
    // Every pass destroys what it takes, so each loop ends; the bounds only back that up.
    for (int guard = geometry->GetDeformerCount(kQelDeformerBlendShape); guard >= 0; --guard) {
        auto* blendShape = static_cast<QelBlendShape*>(geometry->GetDeformer(0, kQelDeformerBlendShape));
        if (!blendShape) break;
        for (int channels = blendShape->GetBlendShapeChannelCount(); channels >= 0; --channels) {
            QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(0);
            if (!channel) break;
            QelProperty& percent = channel->DeformPercent;
            for (int nodes = percent.GetSourceObjectCount(QelAnimCurveNode::ClassId); nodes >= 0; --nodes) {
                auto* curveNode =
                    static_cast<QelAnimCurveNode*>(percent.GetSourceObject(QelAnimCurveNode::ClassId, 0));
                if (!curveNode) break;
                for (int c = 0; c < curveNode->GetChannelsCount(); ++c) {
                    QelArray<QelAnimCurve*> curves;
                    for (int i = 0; i < curveNode->GetCurveCount(c); ++i)
                        if (QelAnimCurve* curve = curveNode->GetCurve(c, i)) curves.Add(curve);
                    for (int i = 0; i < curves.GetCount(); ++i) curveNode->DisconnectFromChannel(curves[i], c);
                    if (!destroyCurves) continue;
                    for (int i = 0; i < curves.GetCount(); ++i) {
                        const QelProperty& root = curves[i]->GetRootProperty();
                        if (root.GetSrcCount() == 0 && root.GetDstCount() <= 1) curves[i]->Destroy();
                    }
                }
                curveNode->Destroy();
            }
            channel->Destroy();
        }
        blendShape->Destroy();
    }
}

// ---------------------------------------------------------------------------------------------
// Re-centring

bool QelGeometryConverter::RecenterScene(QelScene* scene, double threshold)
{
    if (!scene) return false;
    QelNode* root = scene->GetRootNode();
    const int children = root ? root->GetChildCount() : 0;
    if (children == 0) return false;
    QelVector4 lower, upper, center;
    if (!scene->ComputeBoundingBox(lower, upper, center, false, QelTime(QelTime::kInfinite))) return false;
    const double distance = std::sqrt(center.x * center.x + center.y * center.y + center.z * center.z);
    // A centre that is not a number is no place to move from.
    if (!(distance >= threshold)) return false;

    QelNode* recenter = QelNode::CreateInContainer(scene, "Re-center Root Node");
    if (!recenter) return false;
    QelDouble3 translation(-center.x, -center.y, -center.z);
    recenter->LclTranslation.Set(&translation, kQelValueVector, true);
    QelArray<QelNode*> moved;
    if (!moved.Resize(children)) return false;
    for (int i = 0; i < children; ++i) moved[i] = root->GetChild(i);
    for (int i = 0; i < children; ++i) {
        if (!moved[i]) continue;
        root->RemoveChild(moved[i]);
        recenter->AddChild(moved[i]);
    }
    root->AddChild(recenter);
    return true;
}
