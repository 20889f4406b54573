// QelNativeReader7: mesh and shape geometry records, and the checks that keep what a record
// declares within what it holds (polygon corners name control points, edges name corners).
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeLayerReading.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelShape.h"

#include <algorithm>
#include <climits>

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

void QelNativeReader7::ReadMeshSmoothness(QelMesh* mesh) { QelReadNativeMeshSmoothness(*GetFile(), mesh); }

void QelNativeReader7::ReadMeshVertices(QelGeometryBase* geometry) { QelReadNativeControlPoints(*GetFile(), geometry); }

void QelNativeReader7::ReadMeshPolygonIndex(QelMesh* mesh) { QelReadNativePolygonIndex(*GetFile(), mesh); }

void QelNativeReader7::ReadMeshEdges(QelMesh* mesh) { QelReadNativeMeshEdges(*GetFile(), mesh); }

void QelNativeReader7::CheckMeshTopology(QelMesh* mesh) { QelCheckNativeMeshTopology(mesh, mStatus); }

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
