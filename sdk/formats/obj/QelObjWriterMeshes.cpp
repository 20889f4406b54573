// The OBJ writer's meshes: per mesh node a group with its points in world coordinates, texture
// coordinates, normals, material switches and faces. Vertex, texture-coordinate and normal numbers
// count over the whole file from 1.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/obj/QelDeformationBaking.h"
#include "sdk/formats/obj/QelObjTextWriter.h"
#include "sdk/formats/obj/QelObjWriter.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <algorithm>

namespace {

constexpr int kDiffuse = QelLayer::kFirstChannel;

bool Mapped(const QelLayerElement* element)
{
    if (!element) return false;
    const QelMappingMode mode = element->GetMappingMode();
    return mode == QelMappingMode::ByControlPoint || mode == QelMappingMode::ByPolygonVertex ||
           mode == QelMappingMode::ByPolygon || mode == QelMappingMode::AllSame;
}

// The entry of the element's direct array (or of the node's materials, for the material element)
// that each corner uses, in polygon-vertex order, whatever the element's mapping and reference
// mode; -1 where it names none below count. Read in one pass over locked arrays.
bool CornerEntries(const QelMesh& mesh, QelLayerElement* element, int count, QelArray<int>& entries)
{
    const int corners = mesh.GetPolygonVertexCount();
    if (corners == 0) {
        entries.Clear();
        return true;
    }
    if (!entries.Resize(corners)) return false;
    for (int i = 0; i < corners; ++i) entries[i] = -1;
    if (!Mapped(element)) return true;
    const bool direct = element->GetReferenceMode() == QelReferenceMode::Direct;
    QelLayerElementArray* indexArray = direct ? nullptr : element->GetIndexArray();
    const int indexCount = indexArray ? indexArray->GetCount() : 0;
    int* indices = indexCount > 0 ? indexArray->GetLocked<int>(kQelArrayLockRead) : nullptr;
    auto resolve = [&](int k) {
        int entry = k;
        if (!direct) entry = indices && k >= 0 && k < indexCount ? indices[k] : -1;
        return entry >= 0 && entry < count ? entry : -1;
    };
    const QelArray<QelMeshPolygon>& polygons = mesh.GetPolygonArray();
    const QelArray<int>& vertices = mesh.GetPolygonVertexArray();
    const QelMappingMode mapping = element->GetMappingMode();
    for (int p = 0; p < polygons.GetCount(); ++p) {
        for (int v = 0; v < polygons[p].size; ++v) {
            const int pv = polygons[p].start + v;
            if (pv < 0 || pv >= corners) continue;
            switch (mapping) {
            case QelMappingMode::ByControlPoint: entries[pv] = resolve(vertices[pv]); break;
            case QelMappingMode::ByPolygonVertex: entries[pv] = resolve(pv); break;
            case QelMappingMode::ByPolygon: entries[pv] = resolve(p); break;
            default: entries[pv] = resolve(0); break;
            }
        }
    }
    if (indices) indexArray->Release(&indices);
    return true;
}

bool PolygonIsValid(const QelMesh& mesh, int p, int controlPoints)
{
    const int size = mesh.GetPolygonSize(p);
    const int start = mesh.GetPolygonStart(p);
    if (size <= 0 || start < 0 || int64_t(start) + size > mesh.GetPolygonVertexCount()) return false;
    const int* vertices = mesh.GetPolygonVertexArray().GetArray();
    for (int v = 0; v < size; ++v)
        if (vertices[start + v] < 0 || vertices[start + v] >= controlPoints) return false;
    return true;
}

bool SwapsUV(QelObject* texture)
{
    const auto* plain = QelCast<QelTexture>(texture);
    return plain && plain->GetSwapUV();
}

// The normals baked with the points: each normal goes through the deformation as its control point
// plus the normal, and is then taken back relative to the baked control point. The points are baked
// here too.
void BakeWithNormals(QelMesh& mesh, const QelAffineMatrix& global, QelVector4* points, int count,
                     const QelLayerElement* normals, const QelArray<int>& normalEntries, QelVector4* normalValues,
                     int normalCount)
{
    QelArray<int> controlPointOf;
    QelArray<QelVector4> moved;
    const bool withNormals = normalValues && normalCount > 0 && controlPointOf.Resize(normalCount) &&
                             moved.Resize(normalCount);
    if (withNormals) {
        for (int e = 0; e < normalCount; ++e) controlPointOf[e] = -1;
        // A normal belongs to the control point of the first corner that uses it.
        const QelArray<int>& vertices = mesh.GetPolygonVertexArray();
        for (int pv = 0; pv < normalEntries.GetCount() && pv < vertices.GetCount(); ++pv) {
            const int e = normalEntries[pv];
            const int k = vertices[pv];
            if (e >= 0 && controlPointOf[e] < 0 && k >= 0 && k < count) controlPointOf[e] = k;
        }
        if (normals->GetMappingMode() == QelMappingMode::ByControlPoint &&
            normals->GetReferenceMode() == QelReferenceMode::Direct)
            for (int e = 0; e < normalCount && e < count; ++e) controlPointOf[e] = e;
        for (int e = 0; e < normalCount; ++e) {
            const int k = controlPointOf[e];
            moved[e] = k >= 0 ? points[k] + normalValues[e] : normalValues[e];
        }
        QelDeformationBaking::BakeShapes(mesh, moved.GetArray(), normalCount, controlPointOf.GetArray());
        QelDeformationBaking::BakeSkin(mesh, global, moved.GetArray(), normalCount, controlPointOf.GetArray());
    }
    QelDeformationBaking::BakeShapes(mesh, points, count);
    QelDeformationBaking::BakeSkin(mesh, global, points, count);
    if (!withNormals) return;
    for (int e = 0; e < normalCount; ++e) {
        const int k = controlPointOf[e];
        if (k < 0) continue;
        normalValues[e] = moved[e] - points[k];
        normalValues[e].w = 0.0;
    }
}

} // namespace

void QelObjWriter::WriteMesh(QelNode& node, QelMesh& mesh, QelObjTextWriter& obj, QelObjTextWriter* mtl)
{
    const int count = mesh.GetControlPointsCount();
    const int polygons = mesh.GetPolygonCount();
    QelLayer* layer = mesh.GetLayer(0);
    QelLayerElementMaterial* materialElement = layer ? layer->GetMaterials() : nullptr;
    QelLayerElementTexture* textureElement = layer ? layer->GetTextures(kDiffuse) : nullptr;
    QelLayerElementUV* uvElement = layer ? layer->GetUVs(kDiffuse) : nullptr;
    QelLayerElementNormal* normalElement = layer ? layer->GetNormals() : nullptr;
    const int materialCount = node.GetMaterialCount();
    const int textureCount = textureElement ? textureElement->GetDirectCount() : 0;
    int uvCount = Mapped(uvElement) ? uvElement->GetDirectCount() : 0;
    int normalCount = Mapped(normalElement) ? normalElement->GetDirectCount() : 0;
    const QelMappingMode materialMapping = materialElement ? materialElement->GetMappingMode() : QelMappingMode::None;
    const QelMappingMode textureMapping = textureCount > 0 ? textureElement->GetMappingMode() : QelMappingMode::None;

    // What every corner uses, read once.
    QelArray<int> uvEntries;
    QelArray<int> normalEntries;
    QelArray<int> materialEntries;
    QelArray<int> textureEntries;
    if ((uvCount > 0 && !CornerEntries(mesh, uvElement, uvCount, uvEntries)) ||
        (normalCount > 0 && !CornerEntries(mesh, normalElement, normalCount, normalEntries)) ||
        (materialCount > 0 && !CornerEntries(mesh, materialElement, materialCount, materialEntries)) ||
        (textureCount > 0 && !CornerEntries(mesh, textureElement, textureCount, textureEntries)))
        return;
    // The entry of the polygon's first corner, for what is chosen per polygon.
    auto polygonEntry = [&](const QelArray<int>& entries, int p) {
        const int start = mesh.GetPolygonStart(p);
        return start >= 0 && start < entries.GetCount() ? entries[start] : -1;
    };

    const QelAffineMatrix global = node.EvaluateGlobalTransform(QelTime(QelTime::kInfinite));
    const QelAffineMatrix normalMatrix = global.Inverse().Transpose();

    obj.Text("g ").Name(node.GetName()).Text("\n");

    QelVector4* points = mesh.GetControlPoints();
    QelLayerElementArray* normalArray = normalCount > 0 ? normalElement->GetDirectArray() : nullptr;
    QelVector4* lockedNormals = normalArray ? normalArray->GetLocked<QelVector4>(kQelArrayLockRead) : nullptr;
    QelVector4* normals = lockedNormals;
    if (!normals) normalCount = 0;
    // The deformation is baked into copies: the caller's mesh keeps its own points and normals, so
    // a second write does not deform them again.
    QelArray<QelVector4> bakedPoints, bakedNormals;
    if (mDeformation && points && QelDeformationBaking::IsDeformed(mesh)) {
        if (!bakedPoints.Resize(count) || (normalCount > 0 && !bakedNormals.Resize(normalCount))) {
            if (lockedNormals) normalArray->Release(&lockedNormals);
            return;
        }
        std::copy(points, points + count, bakedPoints.GetArray());
        points = bakedPoints.GetArray();
        if (normalCount > 0) {
            std::copy(normals, normals + normalCount, bakedNormals.GetArray());
            normals = bakedNormals.GetArray();
        }
        BakeWithNormals(mesh, global, points, count, normalElement, normalEntries, normals, normalCount);
    }

    const int firstVertex = mNextVertex;
    for (int k = 0; points && k < count; ++k) {
        const QelVector4 p = global.TransformPoint(points[k]);
        const double values[3] = {p.x, p.y, p.z};
        obj.Line("v", values, 3);
    }
    mNextVertex += count;

    // The texture of a polygon, and the one of a mesh textured all alike (the one its element names,
    // else its last).
    auto textureAt = [&](int p) -> QelObject* {
        const int entry = polygonEntry(textureEntries, p);
        return entry >= 0 ? textureElement->GetDirectArray()->GetAt<QelObject*>(entry) : nullptr;
    };
    auto allAlikeTexture = [&]() -> QelObject* {
        QelObject* indexed = polygons > 0 ? textureAt(0) : nullptr;
        return indexed ? indexed : textureElement->GetDirectArray()->GetAt<QelObject*>(textureCount - 1);
    };

    // Texture coordinates: per corner when the textures change per polygon (each polygon's UVs
    // swapped as its texture says), else the UV array as it stands.
    const int firstUV = mNextUV;
    QelLayerElementArray* uvArray = uvCount > 0 ? uvElement->GetDirectArray() : nullptr;
    QelVector2* uvs = uvArray ? uvArray->GetLocked<QelVector2>(kQelArrayLockRead) : nullptr;
    if (!uvs) uvCount = 0;
    const bool uvPerCorner = uvCount > 0 && textureMapping == QelMappingMode::ByPolygon;
    if (uvPerCorner) {
        for (int p = 0; p < polygons; ++p) {
            const bool swap = SwapsUV(textureAt(p));
            const int start = mesh.GetPolygonStart(p);
            for (int v = 0; v < mesh.GetPolygonSize(p); ++v) {
                const int entry = start + v < uvEntries.GetCount() ? uvEntries[start + v] : -1;
                const QelVector2 uv = entry >= 0 ? uvs[entry] : QelVector2();
                const double values[2] = {swap ? uv.y : uv.x, swap ? uv.x : uv.y};
                obj.Line("vt", values, 2);
                ++mNextUV;
            }
        }
    } else if (uvCount > 0) {
        const bool swap = textureMapping == QelMappingMode::AllSame && SwapsUV(allAlikeTexture());
        for (int i = 0; i < uvCount; ++i) {
            const double values[2] = {swap ? uvs[i].y : uvs[i].x, swap ? uvs[i].x : uvs[i].y};
            obj.Line("vt", values, 2);
        }
        mNextUV += uvCount;
    }
    if (uvs) uvArray->Release(&uvs);

    const int firstNormal = mNextNormal;
    for (int e = 0; e < normalCount; ++e) {
        QelVector4 n = normalMatrix.TransformPoint(QelVector4(normals[e].x, normals[e].y, normals[e].z, 0.0));
        n.Normalize();
        const double values[3] = {n.x, n.y, n.z};
        obj.Line("vn", values, 3);
    }
    mNextNormal += normalCount;
    if (lockedNormals) normalArray->Release(&lockedNormals);

    // Materials: one pair for the whole mesh when nothing changes per polygon, else a "usemtl" at
    // every polygon whose pair differs from the one before.
    auto materialAt = [&](int p) -> QelObject* {
        if (materialCount == 0) return mDefaultMaterial;
        const int entry = polygons > 0 ? polygonEntry(materialEntries, p) : -1;
        if (entry >= 0) return node.GetMaterial(entry);
        // Materials without a usable element: the node's last one.
        return materialMapping == QelMappingMode::ByPolygon || materialMapping == QelMappingMode::ByControlPoint
                   ? nullptr
                   : node.GetMaterial(materialCount - 1);
    };
    const bool oneMaterial = materialCount == 0 || materialMapping == QelMappingMode::AllSame;
    const bool oneTexture = textureCount == 0 || textureMapping == QelMappingMode::AllSame;
    const bool perPolygon = !(oneMaterial && oneTexture);
    if (!perPolygon && mDefaultMaterial) {
        QelObject* texture = textureCount > 0 ? allAlikeTexture() : nullptr;
        obj.Text("usemtl ").Name(MaterialName(materialAt(0), texture, mtl)).Text("\n");
    }

    QelObject* previousMaterial = nullptr;
    QelObject* previousTexture = nullptr;
    bool first = true;
    for (int p = 0; p < polygons; ++p) {
        if (!PolygonIsValid(mesh, p, count)) continue;
        if (perPolygon && mDefaultMaterial) {
            QelObject* material = materialAt(p);
            QelObject* texture = textureMapping == QelMappingMode::ByPolygon ? textureAt(p)
                                 : textureMapping == QelMappingMode::AllSame ? allAlikeTexture()
                                                                             : nullptr;
            if (first || material != previousMaterial || texture != previousTexture) {
                previousMaterial = material;
                previousTexture = texture;
                if (material) obj.Text("usemtl ").Name(MaterialName(material, texture, mtl)).Text("\n");
            }
            first = false;
        }
        obj.Text("f");
        const int start = mesh.GetPolygonStart(p);
        for (int v = 0; v < mesh.GetPolygonSize(p); ++v) {
            const int pv = start + v;
            obj.Text(" ").Integer(firstVertex + mesh.GetPolygonVertexArray()[pv]);
            if (uvCount == 0 && normalCount == 0) continue;
            obj.Text("/");
            // A corner without its own entry takes the mesh's first one.
            if (uvCount > 0) {
                const int entry = uvPerCorner ? pv : uvEntries[pv];
                obj.Integer(firstUV + (entry >= 0 ? entry : 0));
            }
            if (normalCount > 0) obj.Text("/").Integer(firstNormal + (normalEntries[pv] >= 0 ? normalEntries[pv] : 0));
        }
        obj.Text("\n");
    }
}
