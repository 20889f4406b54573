// Geometry content of version-7 "Geometry" records: meshes, NURBS, NURBS surfaces and curves,
// trimmed surfaces, boundaries, lines, patches and shapes, each with the part every geometry
// shares (version, layer elements, "Layer" records and, in 7100 files, the nested shapes of its
// blend shapes). Arrays go to the file as one typed array value each, points through the geometry's
// matrix when it is not the identity.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeGeometryParts.h"
#include "sdk/formats/native/QelNativeShapeDeltas.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelShape.h"

#include <cmath>
#include <vector>

namespace {

QelAffineMatrix GeometryMatrix(const QelGeometryBase* geometry)
{
    QelAffineMatrix matrix;
    if (auto* g = QelCast<QelGeometry>(geometry)) g->GetPivot(matrix);
    return matrix;
}

bool IsIdentity(const QelAffineMatrix& matrix) { return matrix.IsIdentity(1e-6); }

} // namespace

void QelNativeWriter7Impl::WriteDoubleArrayField(const char* name, int count, const double* values, int tupleSize,
                                                 int stride)
{
    if (count <= 0 || !values) return;
    mFile->BeginWriteField(name);
    mFile->WriteArrayDouble(count, values, tupleSize, stride);
    mFile->EndWriteField();
}

void QelNativeWriter7Impl::WriteIntValuesField(const char* name, int count, const int* values)
{
    if (count <= 0 || !values) return;
    mFile->BeginWriteField(name);
    mFile->WriteArrayInt(count, values);
    mFile->EndWriteField();
}

void QelNativeWriter7Impl::WritePointArray(const char* name, int count, const QelVector4* points,
                                           const QelAffineMatrix& matrix, bool withWeight)
{
    if (count <= 0 || !points) return;
    const int width = withWeight ? 4 : 3;
    if (!IsIdentity(matrix)) {
        std::vector<double> values;
        values.reserve(size_t(count) * size_t(width));
        for (int i = 0; i < count; ++i) {
            const QelVector4 p = matrix.TransformPoint(points[i]);
            values.insert(values.end(), {p.x, p.y, p.z});
            if (withWeight) values.push_back(points[i].w);
        }
        WriteDoubleArrayField(name, count, values.data(), width);
        return;
    }
    // Straight from the points: three of the four doubles of each point when there is no weight.
    WriteDoubleArrayField(name, count, &points->x, width, withWeight ? 0 : int(sizeof(QelVector4)));
}

bool QelNativeWriter7Impl::WriteGeometry(QelGeometry* geometry)
{
    mFile->WriteIntField("GeometryVersion", 124);
    QelIdMap map(20);
    const QelAttributeType type = geometry->GetAttributeType();
    if (type == QelAttributeType::Mesh) {
        WriteNormalElements(geometry, map);
        WriteBinormalElements(geometry, map);
        WriteTangentElements(geometry, map);
        WritePolygonGroupElements(geometry, map);
        WriteColorElements(geometry, map);
        WriteUVElements(geometry, map);
        WriteSmoothingElements(geometry, map);
        WriteUserDataElements(geometry, map);
        WriteVisibilityElements(geometry, map);
        WriteEdgeCreaseElements(geometry, map);
        WriteVertexCreaseElements(geometry, map);
        WriteHoleElements(geometry, map);
    }
    WriteMaterialElements(geometry, map);
    WriteLayers(geometry, map);
    // 7100 files keep the first target shape of each channel inside its base geometry.
    if (mWriter->GetTargetVersion() == 201100 && type != QelAttributeType::TrimNurbsSurface) {
        for (int b = 0; b < geometry->GetDeformerCount(kQelDeformerBlendShape); ++b) {
            auto* blendShape = static_cast<QelBlendShape*>(geometry->GetDeformer(b, kQelDeformerBlendShape));
            for (int c = 0; blendShape && c < blendShape->GetBlendShapeChannelCount(); ++c) {
                QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                if (QelShape* shape = channel ? channel->GetTargetShape(0) : nullptr) WriteShape(shape, true);
            }
        }
    }
    return true;
}

void QelNativeWriter7Impl::WriteMeshSubdivision(QelMesh* mesh)
{
    if (mesh->GetSmoothness() <= 1) return;
    mFile->WriteIntField("Smoothness", mesh->GetSmoothness());
    mFile->WriteIntField("PreviewDivisionLevels", mesh->GetPreviewDivisionLevels());
    mFile->WriteIntField("RenderDivisionLevels", mesh->GetRenderDivisionLevels());
    mFile->WriteBoolField("DisplaySubdivisions", mesh->GetDisplaySubdivisions());
    mFile->WriteIntField("BoundaryRule", mesh->GetBoundaryRule());
    mFile->WriteBoolField("PreserveBorders", mesh->GetPreserveBorders());
    mFile->WriteBoolField("PreserveHardEdges", mesh->GetPreserveHardEdges());
    mFile->WriteBoolField("PropagateEdgeHardness", mesh->GetPropagateEdgeHardness());
}

void QelNativeWriter7Impl::WriteMeshVertices(QelMesh* mesh)
{
    WritePointArray("Vertices", mesh->GetControlPointsCount(), mesh->GetControlPoints(), GeometryMatrix(mesh), false);
}

void QelNativeWriter7Impl::WriteMeshPolygonVertexIndex(QelMesh* mesh)
{
    const int polygons = mesh->GetPolygonCount();
    const int count = mesh->GetPolygonVertexCount();
    const int* vertices = mesh->GetPolygonVertices();
    if (polygons <= 0 || count <= 0 || !vertices) return;
    std::vector<int> values(vertices, vertices + count);
    // The entry that ends a polygon is stored complemented.
    int next = 1;
    for (int j = 0; j < count; ++j) {
        if (next < polygons) {
            if (j + 1 == mesh->GetPolygonStart(next)) {
                values[size_t(j)] = ~values[size_t(j)];
                ++next;
            }
        } else if (j == count - 1) {
            values[size_t(j)] = ~values[size_t(j)];
        }
    }
    WriteIntValuesField("PolygonVertexIndex", count, values.data());
}

void QelNativeWriter7Impl::WriteMeshEdges(QelMesh* mesh)
{
    const int count = mesh->GetEdgeCount();
    if (count <= 0) return;
    std::vector<int> edges(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) edges[size_t(i)] = mesh->GetEdgeStart(i);
    WriteIntValuesField("Edges", count, edges.data());
}

void QelNativeWriter7Impl::WriteMesh(QelMesh* mesh)
{
    if (mesh->GetControlPointsCount() <= 0) return;
    WriteMeshSubdivision(mesh);
    WriteMeshVertices(mesh);
    WriteMeshPolygonVertexIndex(mesh);
    WriteMeshEdges(mesh);
    WriteGeometry(mesh);
}


void QelNativeWriter7Impl::WriteNurbs(QelNurbs* original)
{
    QelSwappedCopy<QelNurbs> copy(original, original->GetApplySwapUV(), original->GetApplySwapClusters(), mManager,
                               [](QelGeometryConverter& c, QelNurbs* n, bool uv, bool clusters) {
                                   return c.SwapNurbsUV(n, uv, clusters);
                               });
    QelNurbs* nurbs = copy.Get();
    if (!nurbs || nurbs->GetControlPointsCount() <= 0) return;
    mFile->WriteIntField("NurbVersion", 200);
    QelWriteNativeNurbsGrid(*mFile, nurbs, "NurbOrder");
    WritePointArray("Points", nurbs->GetControlPointsCount(), nurbs->GetControlPoints(), GeometryMatrix(original),
                    true);
    WriteIntValuesField("MultiplicityU", nurbs->GetUCount(), nurbs->GetUMultiplicityVector());
    WriteIntValuesField("MultiplicityV", nurbs->GetVCount(), nurbs->GetVMultiplicityVector());
    WriteDoubleArrayField("KnotVectorU", nurbs->GetUKnotCount(), nurbs->GetUKnotVector());
    WriteDoubleArrayField("KnotVectorV", nurbs->GetVKnotCount(), nurbs->GetVKnotVector());
    WriteGeometry(nurbs);
}

void QelNativeWriter7Impl::WriteNurbsSurface(QelNurbsSurface* original)
{
    QelSwappedCopy<QelNurbsSurface> copy(original, original->GetApplySwapUV(), original->GetApplySwapClusters(),
                                      mManager,
                                      [](QelGeometryConverter& c, QelNurbsSurface* s, bool uv, bool clusters) {
                                          return c.SwapNurbsSurfaceUV(s, uv, clusters);
                                      });
    QelNurbsSurface* surface = copy.Get();
    if (!surface || surface->GetControlPointsCount() <= 0) return;
    mFile->WriteStringField("Type", "NurbsSurface");
    mFile->WriteIntField("NurbsSurfaceVersion", 100);
    QelWriteNativeNurbsGrid(*mFile, surface, "NurbsSurfaceOrder");
    WritePointArray("Points", surface->GetControlPointsCount(), surface->GetControlPoints(),
                    GeometryMatrix(original), true);
    WriteDoubleArrayField("KnotVectorU", surface->GetUKnotCount(), surface->GetUKnotVector());
    WriteDoubleArrayField("KnotVectorV", surface->GetVKnotCount(), surface->GetVKnotVector());
    WriteGeometry(surface);
    mFile->WriteBoolField("FlipNormals", surface->GetFlipNormals());
}

void QelNativeWriter7Impl::WriteNurbsCurve(QelNurbsCurve* curve)
{
    const int count = curve->GetControlPointsCount();
    if (count <= 0) return;
    WriteGeometry(curve);
    mFile->WriteStringField("Type", "NurbsCurve");
    mFile->WriteIntField("NurbsCurveVersion", 100);
    mFile->WriteIntField("Order", curve->GetOrder());
    mFile->WriteIntField("Dimension", curve->GetDimension());
    mFile->WriteStringField("Form", QelNativeNurbsCurveFormText(curve->GetForm()));
    mFile->WriteBoolField("Rational", curve->IsRational());
    WritePointArray("Points", count, curve->GetControlPoints(), GeometryMatrix(curve), true);
    WriteDoubleArrayField("KnotVector", curve->GetKnotCount(), curve->GetKnotVector());
}

bool QelNativeWriter7Impl::WriteTrimNurbsSurface(QelTrimNurbsSurface* surface)
{
    const QelBoundary* first = surface->GetNurbsSurface() && surface->GetBoundaryCount(0) > 0
                                   ? surface->GetBoundary(0, 0)
                                   : nullptr;
    if (!first || first->GetCurveCount() <= 0) return false;
    mFile->WriteIntField("TrimmedNurbVersion", 100);
    mFile->WriteStringField("Type", "TrimNurbsSurface");
    mFile->WriteBoolField("FlipNormals", surface->GetFlipNormals());
    WriteGeometry(surface);
    return true;
}

bool QelNativeWriter7Impl::WriteBoundary(QelBoundary* boundary)
{
    if (boundary->GetCurveCount() <= 0) return false;
    WriteGeometry(boundary);
    mFile->WriteStringField("Type", "Boundary");
    mFile->WriteIntField("BoundaryVersion", 100);
    return true;
}

void QelNativeWriter7Impl::WriteLine(QelLine* line)
{
    const int count = line->GetControlPointsCount();
    if (count <= 0) return;
    WriteGeometry(line);
    mFile->WriteStringField("Type", "Line");
    mFile->WriteIntField("LineVersion", 100);
    WritePointArray("Points", count, line->GetControlPoints(), GeometryMatrix(line), false);
    const int size = line->GetIndexArraySize();
    if (size <= 0) return;
    std::vector<int> indices(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) indices[size_t(i)] = line->GetPointIndexAt(i);
    // The index that ends a segment is stored complemented, unless it already is negative.
    for (int e = 0; e < line->GetEndPointCount(); ++e) {
        const int at = line->GetEndPointAt(e);
        if (at >= 0 && at < size && indices[size_t(at)] >= 0) indices[size_t(at)] = -indices[size_t(at)] - 1;
    }
    WriteIntValuesField("PointsIndex", size, indices.data());
}

void QelNativeWriter7Impl::WritePatchType(int type)
{
    static constexpr const char* kTypes[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};
    if (type >= 0 && type <= 4) mFile->WriteString(kTypes[type]);
}

void QelNativeWriter7Impl::WritePatch(QelPatch* patch)
{
    const int count = patch->GetControlPointsCount();
    if (count <= 0) return;
    mFile->WriteIntField("PatchVersion", 100);
    auto ints = [&](const char* name, std::initializer_list<int> values) {
        mFile->BeginWriteField(name);
        for (int v : values) mFile->WriteInt(v);
        mFile->EndWriteField();
    };
    ints("SurfaceDisplay", {patch->GetSurfaceMode(), patch->GetUStep(), patch->GetVStep()});
    mFile->BeginWriteField("PatchType");
    WritePatchType(patch->GetPatchUType());
    WritePatchType(patch->GetPatchVType());
    mFile->EndWriteField();
    ints("Dimensions", {patch->GetUCount(), patch->GetVCount()});
    ints("Step", {patch->GetUStep(), patch->GetVStep()});
    ints("Closed", {patch->GetUClosed(), patch->GetVClosed()});
    ints("UCapped", {patch->GetUCappedFirst(), patch->GetUCappedSecond()});
    ints("VCapped", {patch->GetVCappedFirst(), patch->GetVCappedSecond()});
    WritePointArray("Points", count, patch->GetControlPoints(), GeometryMatrix(patch), false);
    WriteGeometry(patch);
}

bool QelNativeWriter7Impl::WriteShape(QelShape* shape, bool nested)
{
    QelNativeShapeDeltas deltas;
    if (!QelComputeNativeShapeDeltas(shape, deltas)) return false;
    if (nested) {
        mFile->BeginWriteField("Shape");
        mFile->WriteString(shape->GetName());
        mFile->BeginWriteBlock();
    } else {
        mFile->WriteIntField("Version", 100);
    }
    WriteIntValuesField("Indexes", deltas.indices.GetCount(), deltas.indices.GetArray());
    WriteDoubleArrayField("Vertices", int(deltas.vertices.size()), deltas.vertices.data());
    if (deltas.hasNormals) WriteDoubleArrayField("Normals", int(deltas.normals.size()), deltas.normals.data());
    if (nested) {
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}


