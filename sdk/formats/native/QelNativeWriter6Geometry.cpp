// Geometry content of version-6 files: NURBS, NURBS surfaces and curves, trimmed surfaces,
// boundaries and patches as in version 7 with their lists as runs of single values; meshes: control points transformed by the geometry matrix, the polygon
// corners (the last of each complemented) and edges, then the layer elements of every kind (the
// material and texture ones of the node the geometry is written with) and the "Layer" records; every list a run of single values, array fields
// written also when empty.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelLayerElementNames.h"
#include "sdk/formats/native/QelMaterialConverter.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/formats/native/QelNativeGeometryParts.h"
#include "sdk/formats/native/QelNativeShapeDeltas.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelTexture.h"

#include <initializer_list>
#include <type_traits>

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

// A field of the array's values one by one as the value type says (bools as ints 0 or 1; types
// other than bool, int, float and double give no values), written also when empty.
void WriteValueList6(QelNativeFile& file, const char* name, QelLayerElementArray* array, int valueType)
{
    file.BeginWriteField(name);
    const int count = array ? array->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        switch (valueType) {
        case kQelValueBool: file.WriteBool(array->GetAt<bool>(i)); break;
        case kQelValueInteger: file.WriteInt(array->GetAt<int>(i)); break;
        case kQelValueFloat: file.WriteFloat(array->GetAt<float>(i)); break;
        case kQelValueNumber: file.WriteDouble(array->GetAt<double>(i)); break;
        default: i = count; break;
        }
    }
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

// A copy of a geometry destroyed with the holder.
template <typename T> class GeometryCopy {
public:
    explicit GeometryCopy(T* geometry) : mCopy(geometry ? QelCast<T>(geometry->Clone(0)) : nullptr) {}
    ~GeometryCopy()
    {
        if (mCopy) mCopy->Destroy();
    }
    GeometryCopy(const GeometryCopy&) = delete;
    GeometryCopy& operator=(const GeometryCopy&) = delete;
    T* Get() const { return mCopy; }

private:
    T* mCopy;
};
using MeshCopy = GeometryCopy<QelMesh>;

bool HasTextureElements(QelGeometry* geometry)
{
    for (int channel = kQelTextureChannelFirst; channel <= kQelTextureChannelLast; ++channel)
        if (geometry->GetLayerCountOfType(channel) > 0) return true;
    return false;
}

QelAffineMatrix GeometryMatrix6(QelGeometry* geometry)
{
    QelAffineMatrix matrix;
    geometry->GetPivot(matrix);
    return matrix;
}

// Control points through the geometry's matrix, x, y, z each (and the point's own weight when
// asked), one value at a time; nothing without points.
void WritePoints6(QelNativeFile& file, const char* name, int count, const QelVector4* points,
                  const QelAffineMatrix& matrix, bool withWeight)
{
    if (count <= 0 || !points) return;
    file.BeginWriteField(name);
    for (int i = 0; i < count; ++i) {
        const QelVector4 p = matrix.TransformPoint(points[i]);
        file.WriteDouble(p.x);
        file.WriteDouble(p.y);
        file.WriteDouble(p.z);
        if (withWeight) file.WriteDouble(points[i].w);
    }
    file.EndWriteField();
}

// A field of count values, written also when empty.
template <typename T> void WriteValues6(QelNativeFile& file, const char* name, int count, const T* values)
{
    file.BeginWriteField(name);
    for (int i = 0; values && i < count; ++i) {
        if constexpr (std::is_same_v<T, int>) file.WriteInt(values[i]);
        else file.WriteDouble(values[i]);
    }
    file.EndWriteField();
}

} // namespace

void QelNativeWriter6::WriteNurbs(QelNurbs* original)
{
    QelSwappedCopy<QelNurbs> copy(original, original->GetApplySwapUV(), original->GetApplySwapClusters(), mManager,
                                  [](QelGeometryConverter& c, QelNurbs* n, bool uv, bool clusters) {
                                      return c.SwapNurbsUV(n, uv, clusters);
                                  });
    QelNurbs* nurbs = copy.Get();
    if (!nurbs || nurbs->GetControlPointsCount() <= 0) return;
    mFile->WriteIntField("NurbVersion", 200);
    QelWriteNativeNurbsGrid(*mFile, nurbs, "NurbOrder");
    WritePoints6(*mFile, "Points", nurbs->GetControlPointsCount(), nurbs->GetControlPoints(), GeometryMatrix6(original),
                 true);
    WriteValues6(*mFile, "MultiplicityU", nurbs->GetUCount(), nurbs->GetUMultiplicityVector());
    WriteValues6(*mFile, "MultiplicityV", nurbs->GetVCount(), nurbs->GetVMultiplicityVector());
    WriteValues6(*mFile, "KnotVectorU", nurbs->GetUKnotCount(), nurbs->GetUKnotVector());
    WriteValues6(*mFile, "KnotVectorV", nurbs->GetVKnotCount(), nurbs->GetVKnotVector());
    WriteGeometry(nurbs);
}

void QelNativeWriter6::WriteNurbsSurface(QelNurbsSurface* original)
{
    QelSwappedCopy<QelNurbsSurface> copy(original, original->GetApplySwapUV(), original->GetApplySwapClusters(),
                                         mManager,
                                         [](QelGeometryConverter& c, QelNurbsSurface* n, bool uv, bool clusters) {
                                             return c.SwapNurbsSurfaceUV(n, uv, clusters);
                                         });
    QelNurbsSurface* surface = copy.Get();
    if (!surface || surface->GetControlPointsCount() <= 0) return;
    mFile->WriteStringField("Type", "NurbsSurface");
    mFile->WriteIntField("NurbsSurfaceVersion", 100);
    QelWriteNativeNurbsGrid(*mFile, surface, "NurbsSurfaceOrder");
    WritePoints6(*mFile, "Points", surface->GetControlPointsCount(), surface->GetControlPoints(),
                 GeometryMatrix6(original), true);
    WriteValues6(*mFile, "KnotVectorU", surface->GetUKnotCount(), surface->GetUKnotVector());
    WriteValues6(*mFile, "KnotVectorV", surface->GetVKnotCount(), surface->GetVKnotVector());
    WriteGeometry(surface);
    mFile->WriteBoolField("FlipNormals", surface->GetFlipNormals());
}

void QelNativeWriter6::WriteNurbsCurve(QelNurbsCurve* curve)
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
    WritePoints6(*mFile, "Points", count, curve->GetControlPoints(), GeometryMatrix6(curve), true);
    WriteValues6(*mFile, "KnotVector", curve->GetKnotCount(), curve->GetKnotVector());
}

void QelNativeWriter6::WriteTrimNurbsSurface(QelTrimNurbsSurface* surface)
{
    const QelBoundary* first = surface->GetNurbsSurface() && surface->GetBoundaryCount(0) > 0
                                   ? surface->GetBoundary(0, 0)
                                   : nullptr;
    if (!first || first->GetCurveCount() <= 0) return;
    mFile->WriteIntField("TrimmedNurbVersion", 100);
    mFile->WriteStringField("Type", "TrimNurbsSurface");
    mFile->WriteBoolField("FlipNormals", surface->GetFlipNormals());
    WriteGeometry(surface);
}

void QelNativeWriter6::WriteBoundary(QelBoundary* boundary)
{
    if (boundary->GetCurveCount() <= 0) return;
    WriteGeometry(boundary);
    mFile->WriteStringField("Type", "Boundary");
    mFile->WriteIntField("BoundaryVersion", 100);
}

void QelNativeWriter6::WritePatch(QelPatch* patch)
{
    const int count = patch->GetControlPointsCount();
    if (count <= 0) return;
    mFile->WriteIntField("PatchVersion", 100);
    auto ints = [&](const char* name, std::initializer_list<int> values) {
        mFile->BeginWriteField(name);
        for (int v : values) mFile->WriteInt(v);
        mFile->EndWriteField();
    };
    static constexpr const char* kTypes[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};
    ints("SurfaceDisplay", {patch->GetSurfaceMode(), patch->GetUStep(), patch->GetVStep()});
    mFile->BeginWriteField("PatchType");
    for (int type : {patch->GetPatchUType(), patch->GetPatchVType()})
        if (type >= 0 && type <= 4) mFile->WriteString(kTypes[type]);
    mFile->EndWriteField();
    ints("Dimensions", {patch->GetUCount(), patch->GetVCount()});
    ints("Step", {patch->GetUStep(), patch->GetVStep()});
    ints("Closed", {patch->GetUClosed(), patch->GetVClosed()});
    ints("UCapped", {patch->GetUCappedFirst(), patch->GetUCappedSecond()});
    ints("VCapped", {patch->GetVCappedFirst(), patch->GetVCappedSecond()});
    WritePoints6(*mFile, "Points", count, patch->GetControlPoints(), GeometryMatrix6(patch), false);
    WriteGeometry(patch);
}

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

void QelNativeWriter6::WriteGeometry(QelGeometry* original)
{
    mFile->WriteIntField("GeometryVersion", 124);
    QelIdMap map(20);
    // For the older targets the elements come from a copy that holds the node's material textures
    // in texture elements, as those readers expect; the caller's geometry is not touched.
    QelNode* const node = mCurrentNode ? mCurrentNode : original->GetNode(0);
    GeometryCopy<QelGeometry> textured(node && UsesOldVersionName() && !HasTextureElements(original) ? original : nullptr);
    QelGeometry* geometry = original;
    if (QelGeometry* copy = textured.Get()) {
        QelMaterialConverter converter(original->GetManager(), nullptr);
        if (converter.AssignGeometryTextures(*node, *copy) && HasTextureElements(copy)) geometry = copy;
    }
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
        ForEachElement6(geometry, int(Type6::PolygonGroup), [&](QelLayerElement* element, int n) {
            if (element->GetReferenceMode() == QelReferenceMode::Direct) return;
            BeginElement6(*mFile, "LayerElementPolygonGroup", n, 101, element, map);
            WriteIntList6(*mFile, "PolygonGroup", element->GetIndexArray());
            EndElement6(*mFile);
        });
        ForEachElement6(geometry, int(Type6::VertexColor), [&](QelLayerElement* element, int n) {
            if (element->GetReferenceMode() == QelReferenceMode::Index) return;
            BeginElement6(*mFile, "LayerElementColor", n, 101, element, map);
            mFile->BeginWriteField("Colors");
            QelLayerElementArray* direct = element->GetDirectArray();
            for (int i = 0; direct && i < direct->GetCount(); ++i) {
                const QelVector4 c = direct->GetAt<QelVector4>(i);
                for (double d : {c.x, c.y, c.z, c.w}) mFile->WriteDouble(d);
            }
            mFile->EndWriteField();
            if (element->GetReferenceMode() == QelReferenceMode::IndexToDirect)
                WriteIntList6(*mFile, "ColorIndex", element->GetIndexArray());
            EndElement6(*mFile);
        });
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
        ForEachElement6(geometry, int(Type6::UserData), [&](QelLayerElement* base, int n) {
            auto* element = static_cast<QelLayerElementUserData*>(base);
            BeginElement6(*mFile, "LayerElementUserData", n, 101, element, map);
            mFile->WriteIntField("UserDataId", element->GetId());
            for (int column = 0; column < element->GetColumnCount(); ++column) {
                mFile->BeginWriteField("UserDataArray");
                mFile->BeginWriteBlock();
                const QelDataType& type = element->GetDataType(column);
                mFile->WriteStringField("UserDataType", type.GetName());
                const char* columnName = element->GetColumnName(column);
                mFile->WriteStringField("UserDataName", columnName ? columnName : "");
                WriteValueList6(*mFile, "UserData", element->GetColumnArray(column), type.GetType());
                mFile->EndWriteBlock();
                mFile->EndWriteField();
            }
            if (element->GetReferenceMode() == QelReferenceMode::IndexToDirect)
                WriteIntList6(*mFile, "UserDataIndex", element->GetIndexArray());
            EndElement6(*mFile);
        });
        static constexpr struct {
            Type6 kind;
            const char* record;
            const char* field;
            int version;
            int valueType;
        } kPlain[] = {
            {Type6::Visibility, "LayerElementVisibility", "Visibility", 101, kQelValueBool},
            {Type6::EdgeCrease, "LayerElementEdgeCrease", "EdgeCrease", 100, kQelValueNumber},
            {Type6::VertexCrease, "LayerElementVertexCrease", "VertexCrease", 100, kQelValueNumber},
            {Type6::Hole, "LayerElementHole", "Hole", 100, kQelValueBool},
        };
        for (const auto& plain : kPlain) {
            ForEachElement6(geometry, int(plain.kind), [&](QelLayerElement* element, int n) {
                BeginElement6(*mFile, plain.record, n, plain.version, element, map);
                WriteValueList6(*mFile, plain.field, element->GetDirectArray(), plain.valueType);
                EndElement6(*mFile);
            });
        }
    }
    // Materials belong to the node the geometry is written with.
    if (node) {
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
    if (node) WriteTextureElements(geometry, node, map);
    QelWriteNativeLayerRecords(*mFile, geometry, map);
    geometry = original;
    // The first target shape of each channel goes inside its base geometry.
    if (geometry->GetAttributeType() == QelAttributeType::TrimNurbsSurface) return;
    for (int b = 0; b < geometry->GetDeformerCount(kQelDeformerBlendShape); ++b) {
        auto* blendShape = static_cast<QelBlendShape*>(geometry->GetDeformer(b, kQelDeformerBlendShape));
        for (int c = 0; blendShape && c < blendShape->GetBlendShapeChannelCount(); ++c) {
            QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            QelShape* shape = channel ? channel->GetTargetShape(0) : nullptr;
            QelNativeShapeDeltas deltas;
            if (!shape || !QelComputeNativeShapeDeltas(shape, deltas)) continue;
            mFile->BeginWriteField("Shape");
            mFile->WriteString(shape->GetName());
            mFile->BeginWriteBlock();
            WriteValues6(*mFile, "Indexes", deltas.indices.GetCount(), deltas.indices.GetArray());
            WriteValues6(*mFile, "Vertices", int(deltas.vertices.size()), deltas.vertices.data());
            if (deltas.hasNormals) WriteValues6(*mFile, "Normals", int(deltas.normals.size()), deltas.normals.data());
            mFile->EndWriteBlock();
            mFile->EndWriteField();
        }
    }
}

int QelNativeWriter6::GetNodeTextureIndex(QelNode* node, QelLayerElement* element, int item)
{
    QelLayerElementArray* indices = element->GetIndexArray();
    QelLayerElementArray* direct = element->GetDirectArray();
    if (!node || !indices || !direct || item < 0 || item >= indices->GetCount()) return -1;
    const int entry = indices->GetAt<int>(item);
    if (entry < 0 || entry >= direct->GetCount()) return -1;
    QelObject* texture = static_cast<QelObject*>(direct->GetAt<void*>(entry));
    const int count = node->GetSourceObjectCount<QelTexture>();
    for (int i = 0; texture && i < count; ++i)
        if (node->GetSourceObject<QelTexture>(i) == texture) return i;
    if (!texture || !UsesOldVersionName()) return -1;
    const QelArray<QelObject*>& extra = ElementTexturesOf(node);
    for (int i = 0; i < extra.GetCount(); ++i)
        if (extra[i] == texture) return count + i;
    return -1;
}

const QelArray<QelObject*>& QelNativeWriter6::ElementTexturesOf(QelNode* node)
{
    for (int i = 0; i < mElementTextures.GetCount(); ++i)
        if (mElementTextures[i]->node == node) return mElementTextures[i]->textures;
    auto* entry = QelNew<ElementTextures>(ElementTextures{node, {}});
    static const QelArray<QelObject*> none;
    if (!entry) return none;
    mElementTextures.Add(entry);
    // The elements the node's own geometry gets on a copy name the textures, in layer order.
    QelGeometry* geometry = node ? node->GetGeometry() : nullptr;
    GeometryCopy<QelGeometry> copy(geometry && !HasTextureElements(geometry) ? geometry : nullptr);
    QelMaterialConverter converter(node ? node->GetManager() : nullptr, nullptr);
    if (!copy.Get() || !converter.AssignGeometryTextures(*node, *copy.Get())) return entry->textures;
    const int connected = node->GetSourceObjectCount<QelTexture>();
    for (int channel = kQelTextureChannelFirst; channel <= kQelTextureChannelLast; ++channel) {
        for (int j = 0; j < copy.Get()->GetLayerCountOfType(channel); ++j) {
            QelLayer* layer = copy.Get()->GetLayerOfType(j, channel);
            QelLayerElementTexture* element = layer ? layer->GetTextures(channel) : nullptr;
            QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
            for (int k = 0; direct && k < direct->GetCount(); ++k) {
                auto* texture = static_cast<QelObject*>(direct->GetAt<void*>(k));
                bool known = !texture || entry->textures.Find(texture) >= 0;
                for (int c = 0; c < connected && !known; ++c) known = node->GetSourceObject<QelTexture>(c) == texture;
                if (!known) entry->textures.Add(texture);
            }
        }
    }
    return entry->textures;
}

void QelNativeWriter6::ClearElementTextures()
{
    for (int i = 0; i < mElementTextures.GetCount(); ++i) QelDelete(mElementTextures[i]);
    mElementTextures.Clear();
}

void QelNativeWriter6::WriteTextureElements(QelGeometry* geometry, QelNode* node, QelIdMap& map)
{
    for (int channel = kQelTextureChannelFirst; channel <= kQelTextureChannelLast; ++channel) {
        const int count = geometry->GetLayerCountOfType(channel);
        for (int j = 0; j < count; ++j) {
            QelLayer* layer = geometry->GetLayerOfType(j, channel);
            QelLayerElementTexture* element = layer ? layer->GetTextures(channel) : nullptr;
            if (!element || element->GetReferenceMode() == QelReferenceMode::Direct) continue;
            BeginElement6(*mFile, QelLayerElement::TextureNames[channel - kQelTextureChannelFirst], j, 101, element, map);
            mFile->WriteStringField("BlendMode", QelBlendModeName(element->GetBlendMode()));
            mFile->WriteDoubleField("TextureAlpha", element->GetAlpha());
            mFile->BeginWriteField("TextureId");
            QelLayerElementArray* indices = element->GetIndexArray();
            const bool toDirect = element->GetReferenceMode() == QelReferenceMode::IndexToDirect;
            for (int k = 0; indices && k < indices->GetCount(); ++k) {
                const int item = indices->GetAt<int>(k);
                mFile->WriteInt(!toDirect ? item : item == -1 ? -1 : GetNodeTextureIndex(node, element, k));
            }
            mFile->EndWriteField();
            EndElement6(*mFile);
        }
    }
}
