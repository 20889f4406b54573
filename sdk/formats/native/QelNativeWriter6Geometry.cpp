// Mesh content of version-6 files: control points transformed by the geometry matrix, the polygon
// corners (the last of each complemented) and edges, then the normal, binormal, tangent, UV,
// smoothing and material elements and the "Layer" records; every list a run of single values, array fields
// written also when empty.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelLayerElementNames.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelNode.h"

namespace {

using Type6 = QelLayerElementType;

void BeginElement6(QelNativeFile& file, const char* name, int index, int version, QelLayerElement* element,
                   QelIdMap& map)
{
    map.Add(uint64_t(reinterpret_cast<uintptr_t>(element)), reinterpret_cast<void*>(intptr_t(index)));
    file.BeginWriteField(name);
    file.WriteInt(index);
    file.BeginWriteBlock();
    file.WriteIntField("Version", version);
    file.WriteStringField("Name", element->GetName());
    file.WriteStringField("MappingInformationType", QelMappingModeName(int(element->GetMappingMode())));
    file.WriteStringField("ReferenceInformationType", QelReferenceModeName(int(element->GetReferenceMode())));
}

void EndElement6(QelNativeFile& file)
{
    file.EndWriteBlock();
    file.EndWriteField();
}

// A field of the array's ints, one value each, written also when empty.
void WriteIntList6(QelNativeFile& file, const char* name, QelLayerElementArray* array)
{
    file.BeginWriteField(name);
    const int count = array ? array->GetCount() : 0;
    for (int i = 0; i < count; ++i) file.WriteInt(array->GetAt<int>(i));
    file.EndWriteField();
}

// Each element of the kind, in layer order, with its typed index.
template <typename Write> void ForEachElement6(QelGeometry* geometry, int kind, Write write)
{
    const int count = geometry->GetLayerCountOfType(kind);
    for (int n = 0; n < count; ++n) {
        QelLayer* layer = geometry->GetLayerOfType(n, kind);
        QelLayerElement* element = layer ? layer->GetLayerElementOfType(kind) : nullptr;
        if (element) write(element, n);
    }
}

// The version names whose readers know smoothing by edge as bools only.
constexpr const char* kBoolSmoothingNames[] = {"QEL60_KT60", "QEL200508_KT70", "QEL200602_KT75", "QEL200608",
                                               "QEL200611"};

bool WrittenSmoothing(const QelLayerElement* element)
{
    const QelMappingMode mapping = element->GetMappingMode();
    return (mapping == QelMappingMode::ByPolygon || mapping == QelMappingMode::ByEdge) &&
           element->GetReferenceMode() == QelReferenceMode::Direct;
}

// A mesh destroyed with the holder.
class MeshCopy {
public:
    explicit MeshCopy(QelMesh* mesh) : mCopy(QelCast<QelMesh>(mesh->Clone(0))) {}
    ~MeshCopy()
    {
        if (mCopy) mCopy->Destroy();
    }
    MeshCopy(const MeshCopy&) = delete;
    MeshCopy& operator=(const MeshCopy&) = delete;
    QelMesh* Get() const { return mCopy; }

private:
    QelMesh* mCopy;
};

QelAffineMatrix GeometryMatrix6(QelGeometry* geometry)
{
    QelAffineMatrix matrix;
    geometry->GetPivot(matrix);
    return matrix;
}

} // namespace

bool QelNativeWriter6::HasBoolSmoothing() const
{
    for (const char* name : kBoolSmoothingNames)
        if (mFileExportVersion == name) return true;
    return false;
}

void QelNativeWriter6::WriteMesh(QelMesh* mesh)
{
    // The oldest readers know smoothing by edge only: a mesh smoothed by polygon is written from a
    // copy converted to edges (with the edges the conversion made), the caller's mesh stays as it is.
    if (HasBoolSmoothing() && !mMeshCopy) {
        bool byPolygon = false;
        const int kind = int(Type6::Smoothing);
        for (int n = 0; n < mesh->GetLayerCountOfType(kind) && !byPolygon; ++n) {
            QelLayer* layer = mesh->GetLayerOfType(n, kind);
            const QelLayerElement* element = layer ? layer->GetLayerElementOfType(kind) : nullptr;
            byPolygon = element && WrittenSmoothing(element) && element->GetMappingMode() == QelMappingMode::ByPolygon;
        }
        if (byPolygon) {
            MeshCopy copy(mesh);
            if (QelMesh* converted = copy.Get()) {
                QelGeometryConverter converter(mesh->GetManager());
                for (int n = 0; n < converted->GetLayerCountOfType(kind); ++n) converter.SmoothingGroupsToEdgeSmoothing(converted, n);
                mMeshCopy = true;
                WriteMesh(converted);
                mMeshCopy = false;
                return;
            }
        }
    }
    if (mesh->GetSmoothness() > 1) {
        mFile->WriteIntField("Smoothness", mesh->GetSmoothness());
        mFile->WriteIntField("PreviewDivisionLevels", mesh->GetPreviewDivisionLevels());
        mFile->WriteIntField("RenderDivisionLevels", mesh->GetRenderDivisionLevels());
        mFile->WriteBoolField("DisplaySubdivisions", mesh->GetDisplaySubdivisions());
        mFile->WriteIntField("BoundaryRule", mesh->GetBoundaryRule());
        mFile->WriteBoolField("PreserveBorders", mesh->GetPreserveBorders());
        mFile->WriteBoolField("PreserveHardEdges", mesh->GetPreserveHardEdges());
        mFile->WriteBoolField("PropagateEdgeHardness", mesh->GetPropagateEdgeHardness());
    }
    const int points = mesh->GetControlPointsCount();
    const QelVector4* controlPoints = mesh->GetControlPoints();
    if (points > 0 && controlPoints) {
        const QelAffineMatrix matrix = GeometryMatrix6(mesh);
        mFile->BeginWriteField("Vertices");
        for (int i = 0; i < points; ++i) {
            const QelVector4 p = matrix.TransformPoint(controlPoints[i]);
            mFile->WriteDouble(p.x);
            mFile->WriteDouble(p.y);
            mFile->WriteDouble(p.z);
        }
        mFile->EndWriteField();
    }
    const int polygons = mesh->GetPolygonCount();
    if (polygons > 0) {
        const int count = mesh->GetPolygonVertexCount();
        const int* vertices = mesh->GetPolygonVertices();
        mFile->BeginWriteField("PolygonVertexIndex");
        // The entry that ends a polygon is stored complemented.
        int next = 1;
        for (int j = 0; vertices && j < count; ++j) {
            int value = vertices[j];
            if (next < polygons) {
                if (j + 1 == mesh->GetPolygonStart(next)) {
                    value = ~value;
                    ++next;
                }
            } else if (j == count - 1) {
                value = ~value;
            }
            mFile->WriteInt(value);
        }
        mFile->EndWriteField();
    }
    if (const int edges = mesh->GetEdgeCount(); edges > 0) {
        mFile->BeginWriteField("Edges");
        for (int i = 0; i < edges; ++i) mFile->WriteInt(mesh->GetEdgeStart(i));
        mFile->EndWriteField();
    }
    WriteGeometry(mesh);
}

void QelNativeWriter6::WriteGeometry(QelGeometry* geometry)
{
    mFile->WriteIntField("GeometryVersion", 124);
    QelIdMap map(20);
    if (geometry->GetAttributeType() == QelAttributeType::Mesh) {
        static constexpr struct {
            Type6 kind;
            const char* field;
        } kVectors[] = {{Type6::Normal, "Normals"}, {Type6::Binormal, "Binormals"}, {Type6::Tangent, "Tangents"}};
        for (const auto& vector : kVectors) {
            const QelString field(vector.field), indexField = field + "Index";
            ForEachElement6(geometry, int(vector.kind), [&](QelLayerElement* element, int n) {
                BeginElement6(*mFile, QelLayerElement::TypeNames[int(vector.kind)], n, 101, element, map);
                mFile->BeginWriteField(field);
                QelLayerElementArray* direct = element->GetDirectArray();
                for (int i = 0; direct && i < direct->GetCount(); ++i) {
                    const QelVector4 v = direct->GetAt<QelVector4>(i);
                    mFile->WriteDouble(v.x);
                    mFile->WriteDouble(v.y);
                    mFile->WriteDouble(v.z);
                }
                mFile->EndWriteField();
                QelLayerElementArray* index = element->GetIndexArray();
                if (element->GetReferenceMode() != QelReferenceMode::Direct && index && index->GetCount() > 0)
                    WriteIntList6(*mFile, indexField, index);
                EndElement6(*mFile);
            });
        }
        for (int channel = kQelTextureChannelFirst; channel <= kQelTextureChannelLast; ++channel) {
            const char* name = QelLayerElement::UVNames[channel - kQelTextureChannelFirst];
            int written = 0;
            for (int l = 0; l < geometry->GetLayerCount(); ++l) {
                QelLayer* layer = geometry->GetLayer(l);
                QelLayerElement* element = layer ? layer->GetUVs(channel) : nullptr;
                if (!element || element->GetReferenceMode() == QelReferenceMode::Index) continue;
                BeginElement6(*mFile, name, written++, 101, element, map);
                mFile->BeginWriteField("UV");
                QelLayerElementArray* direct = element->GetDirectArray();
                for (int i = 0; direct && i < direct->GetCount(); ++i) {
                    const QelVector2 uv = direct->GetAt<QelVector2>(i);
                    mFile->WriteDouble(uv.x);
                    mFile->WriteDouble(uv.y);
                }
                mFile->EndWriteField();
                if (element->GetReferenceMode() == QelReferenceMode::IndexToDirect)
                    WriteIntList6(*mFile, "UVIndex", element->GetIndexArray());
                EndElement6(*mFile);
            }
        }
        const bool bools = HasBoolSmoothing();
        ForEachElement6(geometry, int(Type6::Smoothing), [&](QelLayerElement* element, int n) {
            if (!WrittenSmoothing(element)) return;
            BeginElement6(*mFile, "LayerElementSmoothing", n, bools ? 101 : 102, element, map);
            mFile->BeginWriteField("Smoothing");
            QelLayerElementArray* direct = element->GetDirectArray();
            for (int i = 0; direct && i < direct->GetCount(); ++i) {
                const int value = direct->GetAt<int>(i);
                mFile->WriteInt(bools ? (value != 0 ? 1 : 0) : value);
            }
            mFile->EndWriteField();
            EndElement6(*mFile);
        });
    }
    // Materials belong to the node the geometry is written with.
    if (mCurrentNode || geometry->GetNode(0)) {
        ForEachElement6(geometry, int(Type6::Material), [&](QelLayerElement* element, int n) {
            if (element->GetReferenceMode() == QelReferenceMode::Direct) return;
            BeginElement6(*mFile, "LayerElementMaterial", n, 101, element, map);
            QelLayerElementArray* indices = element->GetIndexArray();
            if (element->GetMappingMode() == QelMappingMode::AllSame) {
                mFile->BeginWriteField("Materials");
                mFile->WriteInt(indices && indices->GetCount() > 0 ? indices->GetAt<int>(0) : 0);
                mFile->EndWriteField();
            } else {
                WriteIntList6(*mFile, "Materials", indices);
            }
            EndElement6(*mFile);
        });
    }
    QelWriteNativeLayerRecords(*mFile, geometry, map);
}
