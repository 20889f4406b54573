// The scene's count of nodes held by its NURBS surfaces, and its NURBS surfaces made NURBS.
#include "sdk/core/QelArray.h"
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

int QelScene::GetNurbsSurfaceNodeTotal() const
{
    const QelProperty& root = GetRootProperty();
    const int surfaces = root.GetSourceObjectCount(QelNurbsSurface::ClassId);
    int total = 0;
    for (int i = 0; i < surfaces; ++i) {
        const auto* surface = static_cast<const QelNurbsSurface*>(root.GetSourceObject(QelNurbsSurface::ClassId, i));
        if (surface) total += surface->GetNodeCount();
    }
    return total;
}

void QelScene::ConvertNurbsSurfacesToNurbs()
{
    QelGeometryConverter converter(GetManager());
    // The nodes first: converting changes the membership.
    QelArray<QelNode*> nodes;
    for (int i = 0; i < GetNodeCount(); ++i) {
        QelNode* node = GetNode(i);
        const QelNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
        if (attribute && attribute->GetAttributeType() == QelAttributeType::NurbsSurface) nodes.Add(node);
    }
    for (int i = 0; i < nodes.GetCount(); ++i) converter.ConvertNodeNurbsSurfaceToNurbs(nodes[i]);
}
