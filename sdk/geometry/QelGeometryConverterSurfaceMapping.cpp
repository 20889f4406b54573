// Control-point mapping from a geometry to a mesh: mesh sources through the normal-line search,
// NURBS surfaces (and NURBS and patches turned into them) through the basis at each mesh point's
// UV. The skin and blend shapes then follow through the mapping.
#include "sdk/geometry/QelGeometryConverter.h"

#include "sdk/core/QelVector2.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsBasis.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelWeightedMapping.h"

namespace {

// Products of an order pair past this many are refused: no surface of the evaluator's orders
// comes near it, and a file's orders must not size the scratch arrays.
constexpr int64_t kMostProducts = 1 << 16;

// The mesh's diffuse UVs of layer 0, read-locked.
class DiffuseUVs {
public:
    explicit DiffuseUVs(QelMesh* mesh)
    {
        const QelLayer* layer = mesh->GetLayer(0);
        QelLayerElementUV* element = layer ? layer->GetUVs(QelLayer::kFirstChannel) : nullptr;
        mArray = element ? element->GetDirectArray() : nullptr;
        if (!mArray) return;
        const int count = mArray->GetCount();
        mItems = mArray->GetLocked<QelVector2>(kQelArrayLockRead);
        if (mItems) mCount = count;
    }
    ~DiffuseUVs()
    {
        if (mItems) mArray->Release(&mItems);
    }
    bool Valid() const { return mItems != nullptr; }
    int Count() const { return mCount; }
    const QelVector2& At(int i) const { return mItems[i]; }

private:
    QelLayerElementArray* mArray = nullptr;
    QelVector2* mItems = nullptr;
    int mCount = 0;
};

// The parameter domain of a direction: t(order - 1) .. t(knots - order); 0 .. 1 without one.
void Domain(const double* knots, int knotCount, int order, double& start, double& end)
{
    start = 0;
    end = 1;
    if (!knots || order < 1 || order > knotCount) return;
    start = knots[order - 1];
    end = knots[knotCount - order];
}

} // namespace

bool QelGeometryConverter::MapNurbsSurfaceToMesh(QelNurbsSurface* surface, QelMesh* mesh, QelWeightedMapping* mapping,
                                                 bool rescale, bool swap)
{
    if (!surface || !mesh || !mapping) return false;
    const int pointCount = mesh->GetControlPointsCount();
    if (surface->GetControlPointsCount() == 0 || pointCount == 0) return false;
    const DiffuseUVs uvs(mesh);
    if (!uvs.Valid()) return false;

    const int nU = surface->GetUCount(), nV = surface->GetVCount();
    const int kU = surface->GetUOrder(), kV = surface->GetVOrder();
    const int64_t products = int64_t(kU) * kV;
    QelArray<double> uValues, vValues, weights;
    const bool usable = nU > 0 && nV > 0 && kU > 0 && kV > 0 && products <= kMostProducts &&
                        int64_t(nU) * nV <= surface->GetControlPointsCount() && uValues.Resize(kU) &&
                        vValues.Resize(kV) && weights.Resize(int(products));
    double uStart, uEnd, vStart, vEnd;
    Domain(surface->GetUKnotVector(), surface->GetUKnotCount(), kU, uStart, uEnd);
    Domain(surface->GetVKnotVector(), surface->GetVKnotCount(), kV, vStart, vEnd);
    const bool uOpen = surface->GetUForm() != kQelNurbsPeriodic && surface->GetUForm() != kQelNurbsClosed;
    const bool vOpen = surface->GetVForm() != kQelNurbsPeriodic && surface->GetVForm() != kQelNurbsClosed;

    QelArray<uint8_t> uvSeen, pointSeen;
    if ((uvs.Count() > 0 && !uvSeen.Resize(uvs.Count())) || !pointSeen.Resize(pointCount)) return false;
    for (int p = 0; usable && p < mesh->GetPolygonCount(); ++p)
        for (int v = 0; v < mesh->GetPolygonSize(p); ++v) {
            const int uvIndex = mesh->GetTextureUVIndex(p, v);
            if (uvIndex < 0 || uvIndex >= uvs.Count() || uvSeen[uvIndex]) continue;
            uvSeen[uvIndex] = 1;
            const int point = mesh->GetPolygonVertex(p, v);
            if (point < 0 || point >= pointCount || pointSeen[point]) continue;
            pointSeen[point] = 1;
            const QelVector2& uv = uvs.At(uvIndex);
            double u = swap ? uv.y : uv.x, w = swap ? uv.x : uv.y;
            if (rescale) {
                u = u * (uEnd - uStart) + uStart;
                w = w * (vEnd - vStart) + vStart;
            }
            int firstU = 0, firstV = 0;
            QelNurbsSurfaceBasis(u, w, nU, nV, kU, kV, surface->GetUKnotVector(), surface->GetUKnotCount(),
                                 surface->GetVKnotVector(), surface->GetVKnotCount(), uValues.GetArray(),
                                 vValues.GetArray(), weights.GetArray(), &firstU, &firstV);
            for (int r = 0; r < kV; ++r)
                for (int c = 0; c < kU; ++c) {
                    int64_t iu = int64_t(firstU) + c, iv = int64_t(firstV) + r;
                    if (iu >= nU) {
                        if (uOpen) continue;
                        iu %= nU;
                    }
                    if (iv >= nV) {
                        if (vOpen) continue;
                        iv %= nV;
                    }
                    const double product = weights[r * kU + c];
                    if (product != 0) mapping->Add(int(iu + int64_t(nU) * iv), point, product);
                }
        }
    return mapping->GetElementCount(QelWeightedMapping::kDestination) == pointCount;
}

bool QelGeometryConverter::MapPatchToMesh(QelPatch* patch, QelMesh* mesh, QelWeightedMapping* mapping, bool rescale)
{
    if (!patch || !mesh || patch->GetControlPointsCount() == 0 || mesh->GetControlPointsCount() == 0) return false;
    QelNurbsSurface* surface = CreateNurbsSurfaceFromPatch(patch);
    if (!surface) return false;
    const bool result = MapNurbsSurfaceToMesh(surface, mesh, mapping, rescale, false);
    surface->Destroy();
    return result;
}

bool QelGeometryConverter::MapGeometryToMesh(QelGeometry* source, QelMesh* mesh, QelWeightedMapping* mapping,
                                             bool rescale)
{
    if (!source || !mesh || !mapping || mesh->GetAttributeType() != QelAttributeType::Mesh) return false;
    bool result = false;
    QelGeometry* from = source;
    QelNurbsSurface* temporary = nullptr;
    switch (source->GetAttributeType()) {
    case QelAttributeType::Mesh: result = MapMeshControlPoints(static_cast<QelMesh*>(source), mesh, mapping); break;
    case QelAttributeType::Nurbs:
        // Mapped as the surface it makes, which also carries its deformers transposed with it.
        temporary = NurbsToNurbsSurface(static_cast<QelNurbs*>(source));
        from = temporary;
        result = temporary && MapNurbsSurfaceToMesh(temporary, mesh, mapping, rescale, false);
        break;
    case QelAttributeType::NurbsSurface:
        result = MapNurbsSurfaceToMesh(static_cast<QelNurbsSurface*>(source), mesh, mapping, rescale, false);
        break;
    case QelAttributeType::Patch: result = MapPatchToMesh(static_cast<QelPatch*>(source), mesh, mapping, rescale); break;
    default: return false;
    }
    if (result) {
        MapSkin(from, mesh, mapping);
        MapBlendShapes(from, mesh, mapping);
    }
    if (temporary) temporary->Destroy();
    return result;
}

void QelGeometryConverter::AddClustersToMapping(QelSkin* skin, QelWeightedMapping* mapping)
{
    for (int c = 0; skin && mapping && c < skin->GetClusterCount(); ++c) {
        const QelCluster* cluster = skin->GetCluster(c);
        for (int k = 0; cluster && k < cluster->GetIndexCount(); ++k)
            mapping->Add(c, cluster->GetIndexes()[k], cluster->GetWeights()[k]);
    }
}
