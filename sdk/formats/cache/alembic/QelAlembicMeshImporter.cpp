#include "sdk/formats/cache/alembic/QelAlembicMeshImporter.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelScene.h"

#include <cmath>
#include <cstring>

using namespace Alembic::Abc;
using namespace Alembic::AbcGeom;

namespace {

bool FitsUnsigned(uint64_t count) { return count <= UINT32_MAX; }

bool ReadInts(const IArrayProperty& property, const ISampleSelector& selector, std::vector<int32_t>& out)
{
    out.clear();
    std::vector<uint8_t> bytes;
    uint64_t count = 0;
    if (!property.valid() || property.getDataType() != DataType(kInt32POD, 1) ||
        !property.getBytes(selector, bytes, count))
        return false;
    out.resize(size_t(count));
    if (count) std::memcpy(out.data(), bytes.data(), size_t(count) * 4);
    return true;
}

bool PositionsOk(const IArrayProperty& positions) { return positions.valid() && positions.getDataType() == DataType(kFloat32POD, 3); }

} // namespace

QelAlembicMeshImporter::~QelAlembicMeshImporter() { QelFree(mBuffer); }

bool QelAlembicMeshImporter::ReserveBuffer(uint64_t floatCount)
{
    if (floatCount > UINT32_MAX / sizeof(float)) return false;
    const uint64_t bytes = floatCount * sizeof(float);
    if (bytes > mBufferBytes || !mBuffer) {
        void* grown = QelRealloc(mBuffer, size_t(bytes ? bytes : sizeof(float)));
        if (!grown) return false;
        mBuffer = static_cast<float*>(grown);
        mBufferBytes = bytes ? bytes : sizeof(float);
    }
    return mBuffer != nullptr;
}

bool QelAlembicMeshImporter::CountOf(const IArrayProperty& property, double time, uint64_t& count)
{
    Dimensions dims;
    count = 0;
    return property.valid() && property.getDimensions(ISampleSelector(time), dims, count);
}

bool QelAlembicMeshImporter::ReadPoints(const IArrayProperty& positions, float* buffer, unsigned count, double time)
{
    return buffer && PositionsOk(positions) && positions.readInto(ISampleSelector(time), buffer, count);
}

bool QelAlembicMeshImporter::NormalsAccepted(const IGeomParam& normals)
{
    const GeometryScope scope = normals.getScope();
    return normals.valid() && (scope == kVaryingScope || scope == kVertexScope || scope == kFacevaryingScope);
}

bool QelAlembicMeshImporter::CountPoints(const IObject& object, unsigned& count)
{
    const IPolyMesh mesh(object);
    uint64_t n = 0;
    if (!mesh.valid() || !PositionsOk(mesh.getSchema().getPositionsProperty()) ||
        !CountOf(mesh.getSchema().getPositionsProperty(), 0.0, n) || !FitsUnsigned(n))
        return false;
    count = unsigned(n);
    return true;
}

bool QelAlembicMeshImporter::CountNormals(const IObject& object, unsigned& count)
{
    const IPolyMesh mesh(object);
    uint64_t n = 0;
    if (!mesh.valid() || !NormalsAccepted(mesh.getSchema().getNormalsParam()) ||
        !mesh.getSchema().getNormalsParam().countIndices(ISampleSelector(0.0), n) || !FitsUnsigned(n))
        return false;
    count = unsigned(n);
    return true;
}

bool QelAlembicMeshImporter::CountUVs(const IObject& object, unsigned& count)
{
    const IPolyMesh mesh(object);
    uint64_t n = 0;
    if (!mesh.valid() || !mesh.getSchema().getUVsParam().countValues(ISampleSelector(0.0), n) || !FitsUnsigned(n))
        return false;
    count = unsigned(n);
    return true;
}

bool QelAlembicMeshImporter::ReadPointsSample(const IObject& object, float* buffer, unsigned& count, double time)
{
    const IPolyMesh mesh(object);
    return mesh.valid() && ReadPoints(mesh.getSchema().getPositionsProperty(), buffer, count, time);
}

bool QelAlembicMeshImporter::ReadNormalsSample(const IObject& object, float* buffer, unsigned& count, double time)
{
    const IPolyMesh mesh(object);
    const IGeomParam& normals = mesh.getSchema().getNormalsParam();
    return buffer && mesh.valid() && NormalsAccepted(normals) && normals.readExpanded(ISampleSelector(time), buffer, count);
}

bool QelAlembicMeshImporter::ReadUVsSample(const IObject& object, float* buffer, unsigned& count, double time)
{
    const IPolyMesh mesh(object);
    return buffer && mesh.valid() && mesh.getSchema().getUVsParam().readValues(ISampleSelector(time), buffer, count);
}

QelMesh* QelAlembicMeshImporter::ImportPolyMesh(const IObject& object, QelScene* scene, double time)
{
    const IPolyMesh polyMesh(object);
    if (!polyMesh.valid() || !scene) return nullptr;
    const IPolyMeshSchema& schema = polyMesh.getSchema();
    QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
    if (!mesh) return nullptr;
    auto fail = [mesh]() -> QelMesh* {
        mesh->Destroy();
        return nullptr;
    };
    unsigned n = 0;
    if (!CountPoints(object, n) || !ReserveBuffer(uint64_t(n) * 3) || n > unsigned(INT32_MAX) ||
        !ReadPoints(schema.getPositionsProperty(), mBuffer, n, time))
        return fail();
    std::vector<int32_t> indices, counts;
    const ISampleSelector at(time);
    const bool topology = ReadInts(schema.getFaceIndicesProperty(), at, indices) &&
                          ReadInts(schema.getFaceCountsProperty(), at, counts);
    if (!mesh->InitControlPoints(int(n))) return fail();
    for (unsigned i = 0; i < n; ++i)
        mesh->SetControlPointAt(QelVector4(mBuffer[i * 3], mBuffer[i * 3 + 1], mBuffer[i * 3 + 2], 1.0), int(i));
    if (!topology) return fail();

    const QelVector4* cp = mesh->GetControlPoints();
    std::vector<uint32_t> origin; // per polygon vertex: its face-vertex in the file
    bool reversed = false;
    uint64_t offset = 0;
    for (int32_t m : counts) {
        // A count that runs past the indices ends the faces: nothing after it can be placed.
        if (m < 0 || uint64_t(m) > indices.size() - offset) break;
        const int32_t* v = indices.data() + offset;
        bool usable = m >= 3;
        for (int32_t k = 0; usable && k < m; ++k) usable = v[k] >= 0 && uint32_t(v[k]) < n;
        if (usable) {
            const QelVector4& p0 = cp[v[0]];
            const QelVector4& p1 = cp[v[1]];
            const QelVector4& pl = cp[v[m - 1]];
            const double e1[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
            const double e2[3] = {p0.x - pl.x, p0.y - pl.y, p0.z - pl.z};
            auto cross = [](const double* a, const double* b, double* r) {
                r[0] = a[1] * b[2] - a[2] * b[1];
                r[1] = a[2] * b[0] - a[0] * b[2];
                r[2] = a[0] * b[1] - a[1] * b[0];
            };
            double c1[3], c2[3];
            cross(e1, e2, c1);
            cross(e1, c1, c2);
            const double s = e2[0] * c2[0] + e2[1] * c2[1] + e2[2] * c2[2];
            mesh->BeginPolygon(-1, -1, -1, true);
            if (s >= 0.0) {
                for (int32_t k = 0; k < m; ++k) {
                    mesh->AddPolygon(v[k], -1);
                    origin.push_back(uint32_t(offset) + uint32_t(k));
                }
            } else {
                reversed = true;
                for (int32_t k = m - 1; k >= 0; --k) {
                    mesh->AddPolygon(v[k], -1);
                    origin.push_back(uint32_t(offset) + uint32_t(k));
                }
            }
            mesh->EndPolygon();
        }
        offset += uint64_t(m);
    }

    unsigned count = 0;
    if (CountNormals(object, count))
        AddNormals(time, mesh, schema.getNormalsParam(), count, reversed, origin, indices.size());
    else
        mesh->GenerateNormals(false, false, reversed);
    if (CountUVs(object, count)) AddUVs(time, mesh, schema.getUVsParam(), count, origin, indices.size());
    return mesh;
}

void QelAlembicMeshImporter::AddNormals(double time, QelMesh* mesh, const IGeomParam& normals, unsigned count,
                                        bool reversed, const std::vector<uint32_t>& origin, uint64_t faceVertices)
{
    if (!ReserveBuffer(uint64_t(count) * 3)) return;
    if (!normals.readExpanded(ISampleSelector(time), mBuffer, count)) {
        mesh->GenerateNormals(false, false, reversed);
        return;
    }
    QelLayerElement* element = mesh->CreateElementNormal();
    if (!element) return;
    QelLayerElementArray* direct = element->GetDirectArray();
    auto normal = [this](uint32_t i) { return QelVector4(mBuffer[i * 3], mBuffer[i * 3 + 1], mBuffer[i * 3 + 2], 1.0); };
    element->SetMappingMode(QelMappingMode::ByPolygonVertex);
    element->SetReferenceMode(QelReferenceMode::Direct);
    const GeometryScope scope = normals.getScope();
    const bool perPoint = scope == kVaryingScope || scope == kVertexScope;
    // Per-point values stay per point even when a mesh has as many face-vertices as points.
    if (perPoint && count == unsigned(mesh->GetControlPointsCount())) {
        element->SetMappingMode(QelMappingMode::ByControlPoint);
        for (uint32_t i = 0; i < count; ++i) direct->Add(normal(i));
        return;
    }
    if (count == faceVertices) {
        for (uint32_t face : origin) direct->Add(normal(face));
        return;
    }
    for (uint32_t i = 0; i < count; ++i) direct->Add(normal(i));
    if (count == unsigned(mesh->GetControlPointsCount())) return;
    if (count == unsigned(mesh->GetPolygonCount())) {
        if (scope == kVaryingScope) {
            element->SetReferenceMode(QelReferenceMode::IndexToDirect);
            QelLayerElementArray* index = element->GetIndexArray();
            for (int p = 0; p < mesh->GetPolygonCount(); ++p)
                for (int k = 0; k < mesh->GetPolygonSize(p); ++k) index->Add(p);
        }
        return;
    }
    if (count > 0) mesh->GenerateNormals(true, false, reversed);
}

void QelAlembicMeshImporter::AddUVs(double time, QelMesh* mesh, const IGeomParam& uvs, unsigned count,
                                    const std::vector<uint32_t>& origin, uint64_t faceVertices)
{
    const ISampleSelector at(time);
    std::vector<uint32_t> indices;
    if (!uvs.getIndices(at, indices, count)) return;
    const bool pointCount = indices.size() == uint64_t(mesh->GetControlPointsCount());
    const bool perPoint = uvs.getScope() == kVaryingScope || uvs.getScope() == kVertexScope;
    const bool byPolygonVertex = indices.size() == faceVertices && !(perPoint && pointCount);
    const bool byControlPoint = pointCount;
    if (!byPolygonVertex && !byControlPoint) return;
    if (!ReserveBuffer(uint64_t(count) * 2) || !uvs.readValues(at, mBuffer, count)) return;
    QelLayerElementUV* element = mesh->CreateElementUV(uvs.getName().c_str(), 14);
    if (!element) return;
    QelLayerElement* base = element;
    base->SetMappingMode(byPolygonVertex ? QelMappingMode::ByPolygonVertex : QelMappingMode::ByControlPoint);
    base->SetReferenceMode(byPolygonVertex ? QelReferenceMode::IndexToDirect : QelReferenceMode::Direct);
    QelLayerElementArray* direct = base->GetDirectArray();
    for (unsigned i = 0; i < count; ++i) direct->Add(QelVector2(mBuffer[i * 2], mBuffer[i * 2 + 1]));
    if (byPolygonVertex) {
        QelLayerElementArray* index = base->GetIndexArray();
        for (uint32_t face : origin) index->Add(int(indices[face]));
    }
}
