// Version-5 geometry records, written straight into the model record: the mesh, NURBS and patch
// fields, preceded by the records of what the geometry links to (materials, textures, skin
// clusters, blend-shape targets) and followed by the extra texture layers. Every array read is
// bounded by the array it comes from: short material or texture index arrays and shapes without
// normals write neutral values instead of reading past an end.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector2.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeGeometryParts.h"
#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/object/QelColor.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <vector>

namespace {

constexpr int kDiffuse = 14;

QelAffineMatrix GeometryMatrix5(QelGeometryBase* geometry)
{
    QelAffineMatrix matrix;
    if (auto* full = QelCast<QelGeometry>(geometry)) full->GetPivot(matrix);
    return matrix;
}

int Count(QelLayerElementArray* array) { return array ? array->GetCount() : 0; }

// The i-th item of an int array, or the fallback past its end.
int IntAt(QelLayerElementArray* array, int i, int fallback)
{
    return array && i >= 0 && i < array->GetCount() ? array->GetAt<int>(i) : fallback;
}

// The diffuse texture element of the n-th layer that has one, and that layer.
QelLayerElementTexture* TexturedLayer(QelGeometryBase* geometry, int n, QelLayer** layerOut = nullptr)
{
    int seen = 0;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        QelLayer* layer = geometry->GetLayer(l);
        QelLayerElementTexture* element = layer ? layer->GetTextures(kDiffuse) : nullptr;
        if (!element) continue;
        if (seen++ == n) {
            if (layerOut) *layerOut = layer;
            return element;
        }
    }
    return nullptr;
}

int TexturedLayerCount(QelGeometryBase* geometry)
{
    int count = 0;
    for (int l = 0; l < geometry->GetLayerCount(); ++l)
        if (QelLayer* layer = geometry->GetLayer(l); layer && layer->GetTextures(kDiffuse)) ++count;
    return count;
}

void WritePoints(QelNativeFile& file, const char* name, QelGeometryBase* geometry, bool withWeight)
{
    const QelAffineMatrix matrix = GeometryMatrix5(geometry);
    const QelVector4* points = geometry->GetControlPoints();
    file.BeginWriteField(name);
    for (int i = 0; points && i < geometry->GetControlPointsCount(); ++i) {
        const QelVector4 p = matrix.TransformPoint(points[i]);
        file.WriteDouble(p.x);
        file.WriteDouble(p.y);
        file.WriteDouble(p.z);
        if (withWeight) file.WriteDouble(points[i].w);
    }
    file.EndWriteField();
}

void WriteInts(QelNativeFile& file, const char* name, std::initializer_list<int> values)
{
    file.BeginWriteField(name);
    for (int v : values) file.WriteInt(v);
    file.EndWriteField();
}

int NodeMaterialCount(QelGeometryBase* geometry)
{
    QelNode* node = geometry->GetNode(0);
    return node ? node->GetMaterialCount() : 0;
}

// A normal element of the geometry's first normal layer mapped by control point, direct, with one
// normal per control point; null otherwise.
QelLayerElementArray* PointNormals(QelGeometryBase* geometry)
{
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        QelLayer* layer = geometry->GetLayer(l);
        QelLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        if (!normals) continue;
        QelLayerElementArray* direct = normals->GetDirectArray();
        const bool usable = normals->GetMappingMode() == QelMappingMode::ByControlPoint &&
                            normals->GetReferenceMode() == QelReferenceMode::Direct &&
                            Count(direct) == geometry->GetControlPointsCount();
        return usable ? direct : nullptr;
    }
    return nullptr;
}

} // namespace

// ---- Links and layers -------------------------------------------------------------------------

void QelNativeWriter5::WriteGeometryLinks(QelGeometry* geometry)
{
    QelNode* node = geometry->GetNode(0);
    for (int i = 0; node && i < node->GetMaterialCount(); ++i)
        if (auto* material = QelCast<QelSurfaceMaterial>(node->GetMaterial(i))) WriteMaterial(material);
    for (int l = 0; l < geometry->GetLayerCount(); ++l)
        for (int t = 0; t < geometry->GetTextureCount(l, kDiffuse); ++t)
            if (auto* texture = QelCast<QelTexture>(geometry->GetTexture(t, l, kDiffuse))) WriteTexture(texture);
    if (geometry->GetDeformerCount(kQelDeformerSkin) > 0) {
        auto* skin = static_cast<QelSkin*>(geometry->GetDeformer(0, kQelDeformerSkin));
        for (int c = 0; skin && c < skin->GetClusterCount(); ++c) WriteCluster(skin->GetCluster(c));
    }
    if (geometry->GetDeformerCount(kQelDeformerBlendShape) > 0) {
        auto* blend = static_cast<QelBlendShape*>(geometry->GetDeformer(0, kQelDeformerBlendShape));
        for (int c = 0; blend && c < blend->GetBlendShapeChannelCount(); ++c) {
            QelBlendShapeChannel* channel = blend->GetBlendShapeChannel(c);
            QelShape* shape = channel && channel->GetTargetShapeCount() > 0 ? channel->GetTargetShape(0) : nullptr;
            if (shape) WriteShape(shape, shape->GetName(), geometry);
        }
    }
    WriteGeometryLayers(geometry);
}

void QelNativeWriter5::WriteGeometryLayers(QelGeometry* geometry)
{
    const int textured = TexturedLayerCount(geometry);
    // A mesh's first textured layer goes into its own texture fields.
    const int first = QelCast<QelMesh>(geometry) ? 1 : 0;
    for (int c = first; c < textured; ++c) {
        mFile->BeginWriteField("GeometryLayer");
        mFile->BeginWriteBlock();
        mFile->WriteIntField("LayerIndex", c - first);
        WriteGeometryLayer(geometry, c);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
}

bool QelNativeWriter5::WriteGeometryLayer(QelGeometry* geometry, int texturedLayer)
{
    QelLayer* layer = nullptr;
    QelLayerElementTexture* texture = TexturedLayer(geometry, texturedLayer, &layer);
    if (!texture) return false;
    auto* mesh = QelCast<QelMesh>(geometry);
    const QelMappingMode mapping = texture->GetMappingMode();
    QelLayerElementArray* indices = texture->GetIndexArray();
    const bool mappingOk = mapping == QelMappingMode::None || mapping == QelMappingMode::AllSame ||
                           (mesh && mapping == QelMappingMode::ByPolygon);
    const bool countOk = (mapping != QelMappingMode::AllSame || Count(indices) <= 1) &&
                         (mapping != QelMappingMode::ByPolygon || (mesh && Count(indices) == mesh->GetPolygonCount()));
    if (!mappingOk || texture->GetReferenceMode() != QelReferenceMode::IndexToDirect || !countOk) return false;
    mFile->BeginWriteField("LayerTextureInfo");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("TextureBlendMode", texture->GetBlendMode());
    const int textureMode = mapping == QelMappingMode::ByPolygon ? 6 : mapping == QelMappingMode::AllSame ? 2 : 0;
    mFile->WriteIntField("TextureMode", textureMode);
    const int k = Count(indices);
    const int items = Count(texture->GetDirectArray());
    mFile->WriteIntField("TextureIdCount", k);
    mFile->BeginWriteField("TextureId");
    for (int i = 0; i < k; ++i) {
        const int index = IntAt(indices, i, 0);
        mFile->WriteInt(index >= 0 && index < items ? index : 0);
    }
    mFile->EndWriteField();
    if (QelLayerElementUV* uvs = layer ? layer->GetUVs(kDiffuse) : nullptr) {
        const QelReferenceMode reference = uvs->GetReferenceMode();
        QelLayerElementArray* direct = uvs->GetDirectArray();
        QelLayerElementArray* uvIndices = uvs->GetIndexArray();
        QelLayerElementArray* used = reference == QelReferenceMode::Direct ? direct : uvIndices;
        QelMappingMode usable = uvs->GetMappingMode();
        if (int(usable) > 2) usable = QelMappingMode::None;
        if (reference != QelReferenceMode::Direct && reference != QelReferenceMode::IndexToDirect)
            usable = QelMappingMode::None;
        if (usable == QelMappingMode::ByControlPoint && Count(used) != geometry->GetControlPointsCount())
            usable = QelMappingMode::None;
        if (usable == QelMappingMode::ByPolygonVertex && (!mesh || Count(used) != mesh->GetPolygonVertexCount()))
            usable = QelMappingMode::None;
        const bool indexed = reference == QelReferenceMode::IndexToDirect;
        int code = 0;
        if (usable == QelMappingMode::ByControlPoint) code = indexed ? 4 : 3;
        else if (usable == QelMappingMode::ByPolygonVertex) code = indexed ? 8 : 7;
        mFile->WriteIntField("UVMode", code);
        if (usable != QelMappingMode::None) {
            const int u = Count(direct);
            mFile->WriteIntField("UVCount", u);
            mFile->BeginWriteField("UV");
            for (int i = 0; i < u; ++i) {
                const QelVector2 uv = direct->GetAt<QelVector2>(i);
                mFile->WriteDouble(uv.x);
                mFile->WriteDouble(uv.y);
            }
            mFile->EndWriteField();
            if (indexed) {
                const int n = Count(uvIndices);
                mFile->WriteIntField("UVIdCount", n);
                mFile->BeginWriteField("UVId");
                for (int i = 0; i < n; ++i) {
                    const int index = IntAt(uvIndices, i, 0);
                    mFile->WriteInt(index >= 0 && index < u ? index : 0);
                }
                mFile->EndWriteField();
            }
        }
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

void QelNativeWriter5::WriteShape(QelGeometryBase* shape, const char* name, QelGeometry* base)
{
    const int count = shape->GetControlPointsCount();
    QelArray<int> indices;
    const bool sameCount = count == base->GetControlPointsCount();
    if (sameCount) CollectChangedPoints(shape->GetControlPoints(), count, base->GetControlPoints(), count, indices);
    const bool unchanged = !sameCount || indices.GetCount() == 0;
    if (unchanged) {
        indices.Clear();
        indices.Add(0);
    }
    const QelAffineMatrix matrix = GeometryMatrix5(base);
    mFile->BeginWriteField("Shape");
    mFile->WriteString(name);
    mFile->BeginWriteBlock();
    WriteRecordInts("Indexes", indices.GetCount(), &indices[0]);
    const QelVector4* shapePoints = shape->GetControlPoints();
    const QelVector4* basePoints = base->GetControlPoints();
    auto difference = [&](const QelVector4& a, const QelVector4& b) {
        const QelVector4 pa = matrix.TransformPoint(a), pb = matrix.TransformPoint(b);
        mFile->WriteDouble(pa.x - pb.x);
        mFile->WriteDouble(pa.y - pb.y);
        mFile->WriteDouble(pa.z - pb.z);
    };
    auto zeros = [&] {
        for (int z = 0; z < 3; ++z) mFile->WriteDouble(0.0);
    };
    mFile->BeginWriteField("Vertices");
    for (int i = 0; i < indices.GetCount(); ++i) {
        if (unchanged || !shapePoints || !basePoints) zeros();
        else difference(shapePoints[indices[i]], basePoints[indices[i]]);
    }
    mFile->EndWriteField();
    if (QelCast<QelMesh>(base)) {
        QelLayerElementArray* shapeNormals = PointNormals(shape);
        QelLayerElementArray* baseNormals = PointNormals(base);
        mFile->BeginWriteField("Normals");
        for (int i = 0; i < indices.GetCount(); ++i) {
            if (unchanged || !shapeNormals || !baseNormals) zeros();
            else difference(shapeNormals->GetAt<QelVector4>(indices[i]), baseNormals->GetAt<QelVector4>(indices[i]));
        }
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

// ---- Mesh -------------------------------------------------------------------------------------

void QelNativeWriter5::WriteMesh(QelMesh* mesh)
{
    if (mesh->GetControlPointsCount() <= 0) return;
    WriteGeometryLinks(mesh);
    mFile->WriteIntField("GeometryVersion", 123);
    const QelAffineMatrix matrix = GeometryMatrix5(mesh);
    WritePoints(*mFile, "Vertices", mesh, false);

    // Normals of the first layer that has them, turned by the geometry matrix's rotation part so
    // they stay with the vertices.
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        QelLayer* layer = mesh->GetLayer(l);
        QelLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        if (!normals) continue;
        QelLayerElementArray* direct = normals->GetDirectArray();
        QelAffineMatrix rotation = matrix;
        rotation.SetTranslation(QelVector4());
        mFile->BeginWriteField("Normals");
        for (int i = 0; i < Count(direct); ++i) {
            const QelVector4 n = rotation.TransformPoint(direct->GetAt<QelVector4>(i));
            mFile->WriteDouble(n.x);
            mFile->WriteDouble(n.y);
            mFile->WriteDouble(n.z);
        }
        mFile->EndWriteField();
        break;
    }

    // Material assignation: one value per control point, per polygon or one for all.
    QelLayer* layer0 = mesh->GetLayer(0);
    QelLayerElementMaterial* materials = layer0 ? layer0->GetMaterials() : nullptr;
    const QelMappingMode materialMapping = materials ? materials->GetMappingMode() : QelMappingMode::None;
    int count = 1;
    if (materialMapping == QelMappingMode::ByControlPoint) {
        mFile->WriteStringField("MaterialAssignation", "ByVertice");
        count = mesh->GetControlPointsCount();
    } else if (materialMapping == QelMappingMode::ByPolygon) {
        mFile->WriteStringField("MaterialAssignation", "ByPolygon");
        count = mesh->GetPolygonCount();
    } else {
        mFile->WriteStringField("MaterialAssignation", "AllSame");
    }
    const int nodeMaterials = NodeMaterialCount(mesh);
    QelLayerElementArray* materialIndices = nullptr;
    const bool indexed = materials && (materials->GetReferenceMode() == QelReferenceMode::Index ||
                                       materials->GetReferenceMode() == QelReferenceMode::IndexToDirect);
    if (indexed) mesh->GetMaterialIndices(&materialIndices);
    mFile->BeginWriteField("Materials");
    for (int i = 0; i < count; ++i) {
        // Past the end of a short index array the last material is named, as without indices.
        const int fallback = nodeMaterials - 1;
        const int value = nodeMaterials == 0 ? 0 : materialIndices ? IntAt(materialIndices, i, fallback) : fallback;
        mFile->WriteInt(value);
    }
    mFile->EndWriteField();

    // Texture mode of the first textured layer.
    if (QelLayerElementTexture* texture = TexturedLayer(mesh, 0)) {
        if (texture->GetMappingMode() == QelMappingMode::ByPolygon) {
            mFile->WriteStringField("TextureMode", "ByPolygon");
            mFile->BeginWriteField("TextureId");
            for (int p = 0; p < mesh->GetPolygonCount(); ++p) mFile->WriteInt(IntAt(texture->GetIndexArray(), p, 0));
            mFile->EndWriteField();
        } else if (texture->GetMappingMode() == QelMappingMode::AllSame) {
            mFile->WriteStringField("TextureMode", "ByModel");
        }
    }

    // Polygon-vertex indices with each polygon's last index complemented.
    const int polygons = mesh->GetPolygonCount();
    const int n = mesh->GetPolygonVertexCount();
    const int* vertices = mesh->GetPolygonVertices();
    if (polygons > 0 && vertices) {
        mFile->BeginWriteField("PolygonVertexIndex");
        for (int p = 0; p < polygons; ++p) {
            const int start = mesh->GetPolygonStart(p);
            const int end = p + 1 < polygons ? mesh->GetPolygonStart(p + 1) : n;
            for (int j = start; j < end && j < n; ++j) {
                const int v = vertices[j];
                mFile->WriteInt(j == end - 1 ? -v - 1 : v);
            }
        }
        mFile->EndWriteField();
        bool groups = false;
        for (int p = 1; p < polygons && !groups; ++p) groups = mesh->GetPolygonGroup(p) != mesh->GetPolygonGroup(0);
        if (groups) {
            mFile->BeginWriteField("PolygonGroup");
            for (int p = 0; p < polygons; ++p) mFile->WriteInt(mesh->GetPolygonGroup(p));
            mFile->EndWriteField();
        }
    }

    // UV information of layer 0's diffuse UVs, mapped as the first UV layer says.
    mFile->BeginWriteField("GeometryUVInfo");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 240);
    QelLayerElementUV* firstUVs = nullptr;
    for (int l = 0; l < mesh->GetLayerCount() && !firstUVs; ++l)
        if (QelLayer* layer = mesh->GetLayer(l)) firstUVs = layer->GetUVs(kDiffuse);
    const QelMappingMode uvMapping = firstUVs ? firstUVs->GetMappingMode() : QelMappingMode::None;
    QelLayerElementUV* uvs0 = layer0 ? layer0->GetUVs(kDiffuse) : nullptr;
    QelLayerElementArray* uvDirect = uvs0 ? uvs0->GetDirectArray() : nullptr;
    const int k = Count(uvDirect);
    if (k == 0 || (uvMapping != QelMappingMode::ByControlPoint && uvMapping != QelMappingMode::ByPolygonVertex)) {
        mFile->WriteStringField("MappingInformationType", "NoMappingInformation");
    } else {
        mFile->WriteStringField("MappingInformationType",
                                uvMapping == QelMappingMode::ByControlPoint ? "ByVertice" : "ByPolygon");
        mFile->BeginWriteField("TextureUV");
        for (int i = 0; i < k; ++i) {
            const QelVector2 uv = uvDirect->GetAt<QelVector2>(i);
            mFile->WriteDouble(uv.x);
            mFile->WriteDouble(uv.y);
        }
        mFile->EndWriteField();
        QelLayerElementArray* uvIndices = firstUVs->GetIndexArray();
        if (uvMapping == QelMappingMode::ByPolygonVertex && Count(uvIndices) > 0) {
            mFile->BeginWriteField("TextureUVVerticeIndex");
            for (int i = 0; i < Count(uvIndices); ++i) mFile->WriteInt(IntAt(uvIndices, i, 0));
            mFile->EndWriteField();
        }
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();

    // Vertex colours of the first layer that has them, when their arrays fit the mapping.
    QelLayerElementVertexColor* colors = nullptr;
    for (int l = 0; l < mesh->GetLayerCount() && !colors; ++l)
        if (QelLayer* layer = mesh->GetLayer(l)) colors = layer->GetVertexColors();
    if (colors) {
        const QelMappingMode mapping = colors->GetMappingMode();
        const bool byPoint = mapping == QelMappingMode::ByControlPoint;
        const int expected = byPoint ? mesh->GetControlPointsCount() : mesh->GetPolygonVertexCount();
        const QelReferenceMode reference = colors->GetReferenceMode();
        QelLayerElementArray* direct = colors->GetDirectArray();
        QelLayerElementArray* index = colors->GetIndexArray();
        const bool usable = (byPoint || mapping == QelMappingMode::ByPolygonVertex) &&
                            ((reference == QelReferenceMode::Direct && Count(direct) == expected) ||
                             (reference == QelReferenceMode::IndexToDirect && Count(index) == expected));
        if (usable) {
            mFile->BeginWriteField("VertexColorInfo");
            mFile->BeginWriteBlock();
            mFile->WriteIntField("Version", 100);
            mFile->WriteStringField("MappingInformationType", byPoint ? "ByVertice" : "ByPolygonVertex");
            mFile->BeginWriteField("Colors");
            for (int i = 0; i < Count(direct); ++i) {
                const QelColor c = direct->GetAt<QelColor>(i);
                mFile->WriteDouble(c.GetRed());
                mFile->WriteDouble(c.GetGreen());
                mFile->WriteDouble(c.GetBlue());
                mFile->WriteDouble(c.GetAlpha());
            }
            mFile->EndWriteField();
            if (reference == QelReferenceMode::IndexToDirect) {
                mFile->BeginWriteField("ColorIndex");
                for (int i = 0; i < Count(index); ++i) mFile->WriteInt(IntAt(index, i, 0));
                mFile->EndWriteField();
            }
            mFile->EndWriteBlock();
            mFile->EndWriteField();
        }
    }
}

// ---- NURBS and patches ------------------------------------------------------------------------

void QelNativeWriter5::WriteNurbs(QelNurbs* original)
{
    QelSwappedCopy<QelNurbs> copy(original, original->GetApplySwapUV(), original->GetApplySwapClusters(), mManager,
                                  [](QelGeometryConverter& c, QelNurbs* n, bool uv, bool clusters) {
                                      return c.SwapNurbsUV(n, uv, clusters);
                                  });
    QelNurbs* nurbs = copy.Get();
    if (!nurbs || nurbs->GetControlPointsCount() <= 0) return;
    mFile->WriteStringField("Type", "Nurb");
    WriteGeometryLinks(nurbs);
    mFile->WriteIntField("NurbVersion", 100);
    QelWriteNativeNurbsGrid(*mFile, nurbs, "NurbOrder");
    WritePoints(*mFile, "Points", nurbs, true);
    WriteRecordInts("MultiplicityU", nurbs->GetUCount(), nurbs->GetUMultiplicityVector());
    WriteRecordInts("MultiplicityV", nurbs->GetVCount(), nurbs->GetVMultiplicityVector());
    WriteRecordDoubles("KnotVectorU", nurbs->GetUKnotCount(), nurbs->GetUKnotVector());
    WriteRecordDoubles("KnotVectorV", nurbs->GetVKnotCount(), nurbs->GetVKnotVector());
    mFile->WriteIntField("Materials", NodeMaterialCount(original));
}

void QelNativeWriter5::WritePatch(QelPatch* patch)
{
    if (patch->GetControlPointsCount() <= 0) return;
    static constexpr const char* kTypes[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};
    mFile->WriteStringField("Type", "Patch");
    WriteGeometryLinks(patch);
    mFile->WriteIntField("PatchVersion", 100);
    WriteInts(*mFile, "SurfaceDisplay", {patch->GetSurfaceMode(), patch->GetUStep(), patch->GetVStep()});
    mFile->BeginWriteField("PatchType");
    for (int type : {int(patch->GetPatchUType()), int(patch->GetPatchVType())})
        if (type >= 0 && type <= 4) mFile->WriteString(kTypes[type]);
    mFile->EndWriteField();
    WriteInts(*mFile, "Dimensions", {patch->GetUCount(), patch->GetVCount()});
    WriteInts(*mFile, "Step", {patch->GetUStep(), patch->GetVStep()});
    WriteInts(*mFile, "Closed", {patch->GetUClosed() ? 1 : 0, patch->GetVClosed() ? 1 : 0});
    WriteInts(*mFile, "UCapped", {patch->GetUCappedFirst() ? 1 : 0, patch->GetUCappedSecond() ? 1 : 0});
    WriteInts(*mFile, "VCapped", {patch->GetVCappedFirst() ? 1 : 0, patch->GetVCappedSecond() ? 1 : 0});
    WritePoints(*mFile, "Points", patch, false);
    mFile->WriteIntField("Materials", NodeMaterialCount(patch));
}
