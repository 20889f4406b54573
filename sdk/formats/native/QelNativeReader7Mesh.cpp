// QelNativeReader7: mesh and shape geometry records, and the checks that keep what a record
// declares within what it holds (polygon corners name control points, edges name corners).
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelShape.h"

#include <algorithm>
#include <climits>

namespace {

// A negative polygon-vertex value ends its polygon; its control point is |v| - 1, with |INT_MIN|
// taken as INT_MAX.
int DecodePolygonIndex(int value) { return value >= 0 ? value : (value == INT_MIN ? INT_MAX : -value) - 1; }

} // namespace

bool QelNativeReader7::ReadMesh(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("GeometryVersion", 0);
    ReadObjectProperties(mesh);
    ReadMeshSmoothness(mesh);
    ReadMeshVertices(mesh);
    ReadMeshPolygonIndex(mesh);
    ReadMeshEdges(mesh);
    ReadLayerElements(mesh);
    ReadGeometryLinks(mesh);
    ReadGeometryShapes(mesh);
    CheckMeshTopology(mesh);
    CheckLayerElements(mesh);
    return true;
}

void QelNativeReader7::ReadMeshSmoothness(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Smoothness")) return;
    mesh->SetSmoothness(file.ReadInt());
    file.EndReadField();
    struct IntSetter {
        const char* field;
        void (QelMesh::*set)(int);
    };
    struct BoolSetter {
        const char* field;
        void (QelMesh::*set)(bool);
    };
    static constexpr IntSetter kLevels[] = {{"PreviewDivisionLevels", &QelMesh::SetPreviewDivisionLevels},
                                            {"RenderDivisionLevels", &QelMesh::SetRenderDivisionLevels}};
    for (const IntSetter& setter : kLevels) {
        if (!file.BeginReadField(setter.field)) continue;
        (mesh->*setter.set)(file.ReadInt());
        file.EndReadField();
    }
    if (file.BeginReadField("DisplaySubdivisions")) {
        mesh->SetDisplaySubdivisions(file.ReadBool());
        file.EndReadField();
    }
    if (file.BeginReadField("BoundaryRule")) {
        mesh->SetBoundaryRule(file.ReadInt());
        file.EndReadField();
    }
    static constexpr BoolSetter kFlags[] = {{"PreserveBorders", &QelMesh::SetPreserveBorders},
                                            {"PreserveHardEdges", &QelMesh::SetPreserveHardEdges},
                                            {"PropagateEdgeHardness", &QelMesh::SetPropagateEdgeHardness}};
    for (const BoolSetter& setter : kFlags) {
        if (!file.BeginReadField(setter.field)) continue;
        (mesh->*setter.set)(file.ReadBool());
        file.EndReadField();
    }
}

void QelNativeReader7::ReadMeshVertices(QelGeometryBase* geometry)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Vertices")) return;
    int count = 0;
    const double* values = file.ReadArrayDouble(count);
    const int points = count / 3;
    if (geometry->SetControlPointCount(points)) {
        QelVector4* target = geometry->GetControlPoints();
        for (int i = 0; target && i < points; ++i) {
            target[i].x = values[3 * i];
            target[i].y = values[3 * i + 1];
            target[i].z = values[3 * i + 2];
        }
    }
    file.EndReadField();
}

void QelNativeReader7::ReadMeshPolygonIndex(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("PolygonVertexIndex")) return;
    int count = 0;
    const int* values = file.ReadArrayInt(count);
    if (count > 0) mesh->BeginPolygon(-1, -1, -1, true);
    for (int i = 0; i < count; ++i) {
        const int value = values[i];
        mesh->AddPolygon(DecodePolygonIndex(value), -1);
        if (value >= 0) continue;
        mesh->EndPolygon();
        if (i + 1 < count) mesh->BeginPolygon(-1, -1, -1, true);
    }
    file.EndReadField();
}

void QelNativeReader7::ReadMeshEdges(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Edges")) return;
    int count = 0;
    const int* values = file.ReadArrayInt(count);
    if (count > 0) {
        mesh->SetEdgeCount(count);
        for (int i = 0; i < count; ++i) mesh->SetEdgeStart(i, values[i]);
    }
    file.EndReadField();
}

void QelNativeReader7::CheckMeshTopology(QelMesh* mesh)
{
    // A corner that names no control point, or an edge that names no corner, would send every
    // user of the mesh outside its arrays: such a mesh keeps its points but loses that topology.
    int bad = -1;
    if (!mesh->ValidatePolygonVertices(&bad)) {
        ReportRecord("Polygon vertex %d of %s names no control point", bad, mesh->GetName());
        mesh->ClearPolygons();
        mesh->SetEdgeCount(0);
    }
    const int corners = mesh->GetPolygonVertexCount();
    for (int i = 0; i < mesh->GetEdgeCount(); ++i) {
        const int start = mesh->GetEdgeStart(i);
        if (start >= 0 && start < corners) continue;
        ReportRecord("Edge %d of %s names no polygon vertex", i, mesh->GetName());
        mesh->SetEdgeCount(0);
        break;
    }
}

// ---- Shapes -----------------------------------------------------------------------------------

QelLayerElementNormal* QelNativeReader7::ControlPointNormals(QelGeometryBase* shape)
{
    if (shape->GetLayerCount() == 0) shape->CreateLayer();
    QelLayer* layer = shape->GetLayer(0);
    if (!layer) return nullptr;
    QelLayerElementNormal* normals = layer->GetNormals();
    if (!normals) {
        normals = QelLayerElementNormal::Create(shape, "");
        layer->SetNormals(normals);
    }
    normals->SetMappingMode(QelMappingMode::ByControlPoint);
    normals->SetReferenceMode(QelReferenceMode::Direct);
    return normals;
}

bool QelNativeReader7::ReadShape(QelShape* shape)
{
    GetFile()->ReadIntField("Version", 100);
    ReadShapeContent(shape);
    ReadObjectProperties(shape);
    return true;
}

bool QelNativeReader7::ReadShapeBlock(QelShape* shape)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadBlock()) return true;
    ReadShapeContent(shape);
    file.EndReadBlock();
    return true;
}

void QelNativeReader7::ReadShapeContent(QelShape* shape)
{
    QelNativeFile& file = *GetFile();
    if (file.BeginReadField("Indexes")) {
        int count = 0;
        const int* values = file.ReadArrayInt(count);
        shape->SetControlPointIndicesCount(count);
        if (int* indices = shape->GetControlPointIndices())
            for (int i = 0; i < count; ++i) indices[i] = values[i];
        shape->InitControlPoints(count);
        shape->InitNormals(count);
        file.EndReadField();
    }
    if (file.BeginReadField("Vertices")) {
        int count = 0;
        const double* values = file.ReadArrayDouble(count);
        QelVector4* points = shape->GetControlPoints();
        const int n = std::min(count / 3, shape->GetControlPointsCount());
        for (int i = 0; points && i < n; ++i) {
            points[i].x = values[3 * i];
            points[i].y = values[3 * i + 1];
            points[i].z = values[3 * i + 2];
        }
        file.EndReadField();
    }
    if (file.BeginReadField("Normals")) {
        int count = 0;
        const double* values = file.ReadArrayDouble(count);
        QelLayerElementNormal* normals = ControlPointNormals(shape);
        if (normals && normals->GetDirectArray()) {
            QelLayerElementArray& direct = *normals->GetDirectArray();
            const int n = std::min(count / 3, direct.GetCount());
            for (int i = 0; i < n; ++i) {
                QelVector4 normal = direct.GetAt<QelVector4>(i);
                normal.x = values[3 * i];
                normal.y = values[3 * i + 1];
                normal.z = values[3 * i + 2];
                direct.SetAt(i, normal);
            }
        }
        file.EndReadField();
    }
}
