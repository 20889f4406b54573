// The OBJ reader's scene building: a node with a mesh per group once the file is parsed, and a node
// with a NURBS surface per rational B-spline surface block as soon as its block ends.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelMaterialConverter.h"
#include "sdk/formats/obj/QelObjReader.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTexturedShading = 5;
constexpr int kDiffuseChannel = 14;

// Index arrays and direct arrays of the new elements are written in one locked pass each.
template <typename T, typename Fill> bool FillArray(QelLayerElementArray* array, int count, Fill fill)
{
    if (!array) return false;
    array->SetCount(count);
    if (array->GetCount() != count) return false;
    T* items = array->GetLocked<T>(kQelArrayLockWrite);
    if (!items) return false;
    for (int i = 0; i < count; ++i) items[i] = fill(i);
    array->Release(&items);
    return true;
}

// Small per-mesh lookup from a material or texture to its index on the node or in the layer.
class IndexCache {
public:
    template <typename Add> int IndexOf(QelObject* object, Add add)
    {
        if (object == mLast) return mLastIndex;
        auto* node = mIndices.Find(object);
        const int index = node ? node->value : add();
        if (!node) mIndices.Insert(object, index);
        mLast = object;
        mLastIndex = index;
        return index;
    }

private:
    QelRedBlackTree<QelObject*, int> mIndices;
    QelObject* mLast = nullptr;
    int mLastIndex = -1;
};

} // namespace

void QelObjReader::ConnectTextures(QelScene& scene)
{
    QelMaterialConverter converter(mManager, mStatus);
    converter.ConnectTexturesToMaterials(&scene);
}

bool QelObjReader::BuildGroupNodes(QelScene& scene)
{
    QelNode* parent = scene.GetRootNode();
    if (!parent) return false;
    if (mReferenceNode) {
        const QelString name = QelPathUtils::GetFileName(mPath, false) + "_root";
        QelNode* reference = QelNode::CreateInContainer(&scene, name);
        if (!reference) return false;
        parent->AddChild(reference);
        parent = reference;
    }
    for (auto* entry = mGroups.First(); entry; entry = mGroups.Next(entry)) {
        QelNode* node = QelNode::CreateInContainer(&scene, mUniquifier.MakeUnique(entry->key));
        if (!node) return false;
        QelMesh* mesh = BuildMesh(*entry->value, node, scene);
        if (!mesh) {
            node->Destroy();
            return false;
        }
        node->SetNodeAttribute(mesh);
        if (mTexturesPresent) node->SetShadingMode(kTexturedShading);
        parent->AddChild(node);
    }
    return true;
}

QelMesh* QelObjReader::BuildMesh(QelObjGroup& group, QelNode* node, QelScene& scene)
{
    const int faceCount = group.faces.GetCount();
    if (faceCount == 0) return nullptr;
    // Polygons follow the smoothing groups in ascending order, file order within each.
    QelArray<int> order;
    if (!order.Resize(faceCount)) return nullptr;
    for (int i = 0; i < faceCount; ++i) order[i] = i;
    if (group.anySmoothing)
        std::stable_sort(order.GetArray(), order.GetArray() + faceCount, [&](int a, int b) {
            return group.faces[a].smoothingGroup < group.faces[b].smoothingGroup;
        });

    const QelObjCorner* corners = group.corners.GetArray();
    const int cornerCount = group.corners.GetCount();
    int lowest = mPositions.GetCount();
    int highest = -1;
    for (int i = 0; i < cornerCount; ++i) {
        lowest = std::min(lowest, corners[i].position);
        highest = std::max(highest, corners[i].position);
    }
    if (highest < lowest) return nullptr;

    QelMesh* mesh = QelMesh::CreateInContainer(&scene, "");
    if (!mesh) return nullptr;
    auto fail = [&] {
        mesh->Destroy();
        return nullptr;
    };
    if (!mesh->InitControlPoints(highest - lowest + 1)) return fail();
    std::memcpy(static_cast<void*>(mesh->GetControlPoints()), mPositions.GetArray() + lowest,
                size_t(highest - lowest + 1) * sizeof(QelVector4));
    mesh->InitMaterialIndices(mMaterialsEnabled ? 3 : 5);
    QelLayer* layer = mesh->GetLayer(0);
    if (!layer) return fail();

    // The corners in polygon order.
    QelArray<int> visit;
    if (!visit.Resize(cornerCount)) return fail();
    int visited = 0;
    for (int f = 0; f < faceCount; ++f) {
        const QelObjFace& face = group.faces[order[f]];
        for (int c = 0; c < face.cornerCount; ++c) visit[visited++] = face.firstCorner + c;
    }

    if (mUVs.GetCount() > 0) {
        mesh->InitTextureUV(2, kDiffuseChannel);
        QelLayerElementUV* uvs = layer->GetUVs(kDiffuseChannel);
        if (!uvs) return fail();
        // A corner without UV repeats the one before it.
        QelVector2 previous;
        const bool filled = FillArray<QelVector2>(uvs->GetDirectArray(), cornerCount, [&](int i) {
                                const int uv = corners[visit[i]].uv;
                                if (uv >= 0) previous = mUVs[uv];
                                return previous;
                            }) &&
                            FillArray<int>(uvs->GetIndexArray(), cornerCount, [](int i) { return i; });
        if (!filled) return fail();
    }

    const bool textured = mMaterialsEnabled && group.anyTextured;
    if (textured) {
        mesh->InitTextureIndices(3, kDiffuseChannel);
        if (!group.allTextured) {
            // Faces without texture use this one, at index 0.
            QelTexture* empty = QelTexture::CreateInContainer(&scene, "_empty_");
            if (!empty) return fail();
            empty->SetDefaultAlpha(0.0);
            mesh->AddTexture(empty, 0, kDiffuseChannel);
        }
    }

    QelLayerElementSmoothing* smoothing = nullptr;
    if (group.anySmoothing) {
        smoothing = layer->GetSmoothing();
        if (!smoothing) smoothing = static_cast<QelLayerElementSmoothing*>(layer->CreateLayerElementOfType(8));
        if (!smoothing) return fail();
        smoothing->SetMappingMode(QelMappingMode::ByPolygon);
        smoothing->SetReferenceMode(QelReferenceMode::Direct);
        const bool filled = FillArray<int>(smoothing->GetDirectArray(), faceCount,
                                           [&](int i) { return group.faces[order[i]].smoothingGroup; });
        if (!filled) return fail();
    }

    if (group.allNormals) {
        mesh->InitNormals(cornerCount);
        QelLayerElementNormal* normals = layer->GetNormals();
        if (!normals) return fail();
        normals->SetMappingMode(QelMappingMode::ByPolygonVertex);
        const bool filled = FillArray<QelVector4>(normals->GetDirectArray(), cornerCount,
                                                  [&](int i) { return mNormals[corners[visit[i]].normal]; });
        if (!filled) return fail();
    }

    IndexCache materialIndices;
    IndexCache textureIndices;
    for (int f = 0; f < faceCount; ++f) {
        const QelObjFace& face = group.faces[order[f]];
        int material = 0;
        int texture = textured ? 0 : -1;
        if (mMaterialsEnabled && face.material)
            material = materialIndices.IndexOf(face.material, [&] {
                for (int i = 0; i < node->GetMaterialCount(); ++i)
                    if (node->GetMaterial(i) == face.material) return i;
                return node->AddMaterial(face.material);
            });
        if (textured && face.texture)
            texture = textureIndices.IndexOf(face.texture, [&] { return mesh->AddTexture(face.texture, 0, kDiffuseChannel); });
        mesh->BeginPolygon(material, texture, -1);
        for (int c = 0; c < face.cornerCount; ++c) mesh->AddPolygon(corners[face.firstCorner + c].position - lowest);
        mesh->EndPolygon();
    }
    if (mesh->GetPolygonCount() != faceCount || mesh->GetPolygonVertexCount() != cornerCount) return fail();
    return mesh;
}

void QelObjReader::BuildSurfaceNode(QelScene& scene, const QelObjSurface& surface, const char* name)
{
    QelNode* node = QelNode::CreateInContainer(&scene, mUniquifier.MakeUnique(name));
    if (!node) return;
    // The surface's U runs along the file's v direction, its V along the file's u. The degrees are
    // the file's own numbers (any 32-bit value): the sums are made in 64 bits.
    const int64_t uOrder = int64_t(surface.vDegree) + 1;
    const int64_t vOrder = int64_t(surface.uDegree) + 1;
    const int64_t uCount = surface.vKnots.GetCount() - uOrder;
    const int64_t vCount = surface.uKnots.GetCount() - vOrder;
    // Only rational B-splines are built, and only when the knots and control points make a whole
    // grid (so every number below fits an int); extra control points beyond the grid are ignored.
    const bool sound = surface.curveType == kQelObjCurveBSpline && surface.rational && uOrder >= 1 && vOrder >= 1 &&
                       uCount >= uOrder && vCount >= vOrder && uCount * vCount <= surface.controlPoints.GetCount();
    QelNurbs* nurbs = sound ? QelNurbs::CreateInContainer(&scene, "") : nullptr;
    if (!nurbs || !nurbs->SetOrder(int(uOrder), int(vOrder)) ||
        !nurbs->InitControlPoints(int(uCount), kQelNurbsOpen, int(vCount), kQelNurbsOpen)) {
        if (nurbs) nurbs->Destroy();
        node->Destroy();
        return;
    }
    nurbs->SetStep(3, 3);
    std::memcpy(nurbs->GetUKnotVector(), surface.vKnots.GetArray(), size_t(surface.vKnots.GetCount()) * sizeof(double));
    std::memcpy(nurbs->GetVKnotVector(), surface.uKnots.GetArray(), size_t(surface.uKnots.GetCount()) * sizeof(double));
    QelVector4* points = nurbs->GetControlPoints();
    for (int64_t k = 0; k < uCount * vCount; ++k) {
        const int64_t u = k / vCount;
        const int64_t v = k % vCount;
        points[v * uCount + u] = mPositions[surface.controlPoints[int(k)]];
    }
    if (surface.material) node->AddMaterial(surface.material);
    if (surface.texture) {
        static_cast<QelTexture*>(surface.texture)->SetSwapUV(true);
        const int index = nurbs->AddTexture(surface.texture, 0, kDiffuseChannel);
        QelLayer* layer = nurbs->GetLayer(0);
        if (QelLayerElementTexture* textures = layer ? layer->GetTextures(kDiffuseChannel) : nullptr) {
            // One texture for the whole surface.
            textures->SetMappingMode(QelMappingMode::AllSame);
            textures->SetReferenceMode(QelReferenceMode::IndexToDirect);
            FillArray<int>(textures->GetIndexArray(), 1, [&](int) { return index; });
        }
    }
    node->SetNodeAttribute(nurbs);
    scene.GetRootNode()->AddChild(node);
}
