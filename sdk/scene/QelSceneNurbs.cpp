// The scene's count of nodes held by its NURBS surfaces.
#include "sdk/geometry/QelNurbsSurface.h"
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
