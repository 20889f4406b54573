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

// Index arrays and direct arrays of the new elements are written in one locked pass each. Every
// item is written, so the lock reads and writes the block SetCount made: a write lock would throw
// it away for a second zeroed one.
constexpr int kFillLock = kQelArrayLockReadWrite;

template <typename T, typename Fill> bool FillArray(QelLayerElementArray* array, int count, Fill fill)
{
    if (!array) return false;
    array->SetCount(count);
    if (array->GetCount() != count) return false;
    T* items = array->GetLocked<T>(kFillLock);
    if (!items) return false;
    for (int i = 0; i < count; ++i) items[i] = fill(i);
    array->Release(&items);
    return true;
}

constexpr int kUnknownIndex = -2;

// How far a group's position range may pass four times its corners before only the positions it
// uses are kept: ordinary groups, whose positions lie together, keep the whole range.
constexpr int64_t kCompactSlack = 1024;

// The faces of a group in polygon order: file order, or the order array when smoothing groups
// had to be sorted.
struct VisitOrder {
    const QelObjFace* faces;
    const int* order; // null: file order
    int count;
    const QelObjFace& Face(int i) const { return faces[order ? order[i] : i]; }
};

// A by-polygon-vertex element over the file's own table: the direct array is the run of the table
// the group uses and the index array names an entry per corner, in polygon order, so a value the
// file gives once is stored once. A corner without a value repeats the one before it ((0, 0)
// for a first corner without one, an entry added only then). A group whose run of the table is
// longer than its corners (two far-apart indices) gets one direct value per corner instead, so a
// small group never copies a large table. The last group to read the table (adopt) takes its block
// as the direct array when its run starts at the table's first value, rather than a copy of it.
template <typename T>
bool FillIndexed(QelLayerElement* element, QelObjValueTable<T>& table, const int* indices, const VisitOrder& visit,
                 int cornerCount, bool adopt)
{
    int low = table.GetCount();
    int high = -1;
    for (int i = 0; i < cornerCount; ++i)
        if (indices[i] >= 0) {
            low = std::min(low, indices[i]);
            high = std::max(high, indices[i]);
        }
    const bool leadingGap = indices[visit.Face(0).firstCorner] < 0;
    const int64_t run = high >= low ? int64_t(high) - low + 1 : 0;
    QelLayerElementArray* direct = element->GetDirectArray();
    QelLayerElementArray* index = element->GetIndexArray();
    if (!direct || !index) return false;
    int* out = nullptr;
    if (run > 0 && run + (leadingGap ? 1 : 0) <= cornerCount) {
        const int count = int(run) + (leadingGap ? 1 : 0);
        if (adopt && low == 0 && direct->GetItemSize() == int(sizeof(T)) && direct->GetCount() == 0) {
            QelLayerElementArrayStorage* storage = table.Release();
            // The values past the run and the added (0, 0) entry: the storage zeroes what it adds.
            if (!storage || !storage->Resize(int(run)) || (leadingGap && !storage->AppendZeros(1))) {
                QelDelete(storage);
                return false;
            }
            direct->SetStorage(storage);
            if (direct->GetCount() != count) return false;
        } else {
            const T* values = table.GetArray() + low;
            if (!FillArray<T>(direct, count, [&](int i) { return i < run ? values[i] : T{}; })) return false;
        }
        index->SetCount(cornerCount);
        if (index->GetCount() != cornerCount || !(out = index->GetLocked<int>(kFillLock))) return false;
        int previous = int(run); // the added (0, 0) entry
        int k = 0;
        for (int f = 0; f < visit.count; ++f) {
            const QelObjFace& face = visit.Face(f);
            for (int c = 0; c < face.cornerCount; ++c) {
                const int value = indices[face.firstCorner + c];
                if (value >= 0) previous = value - low;
                out[k++] = previous;
            }
        }
        index->Release(&out);
        return true;
    }
    direct->SetCount(cornerCount);
    T* values = direct->GetCount() == cornerCount ? direct->GetLocked<T>(kFillLock) : nullptr;
    if (!values) return false;
    T previous{};
    int k = 0;
    for (int f = 0; f < visit.count; ++f) {
        const QelObjFace& face = visit.Face(f);
        for (int c = 0; c < face.cornerCount; ++c) {
            const int value = indices[face.firstCorner + c];
            if (value >= 0) previous = table[value];
            values[k++] = previous;
        }
    }
    direct->Release(&values);
    return FillArray<int>(index, cornerCount, [](int i) { return i; });
}

// A group's UV or normal index per corner: the positions, or the group's own array, which is made
// here (every index absent) when the flag stood for it; null when memory runs out.
const int* CornerIndices(QelArray<int>& indices, bool arePositions, bool areAbsent, const int* positions,
                         int cornerCount)
{
    if (arePositions) return positions;
    if (areAbsent) {
        if (!indices.Resize(cornerCount)) return nullptr;
        std::fill(indices.GetArray(), indices.GetArray() + cornerCount, -1);
    }
    return indices.GetArray();
}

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
    // Groups in the order of their names ignoring case: the lower-case keys compare byte by byte.
    QelObjGroup** groups = mGroups.GetArray();
    const int groupCount = mGroups.GetCount();
    std::sort(groups, groups + groupCount, [](const QelObjGroup* a, const QelObjGroup* b) {
        return std::strcmp(a->folded.Buffer(), b->folded.Buffer()) < 0;
    });
    for (int i = 0; i < groupCount; ++i) {
        QelObjGroup*& group = groups[i];
        QelNode* node = QelNode::CreateInContainer(&scene, mUniquifier.MakeUnique(group->name));
        if (!node) return false;
        // The file's tables go as soon as the last mesh has its copy of them.
        QelMesh* mesh = BuildMesh(*group, node, scene, i == groupCount - 1);
        if (!mesh) {
            node->Destroy();
            return false;
        }
        // The group's record (its faces above all) goes as soon as its mesh stands, so the records
        // of a file of many groups never all coexist with the meshes made from them.
        QelDeleteAndClear(group);
        node->SetNodeAttribute(mesh);
        if (mTexturesPresent) node->SetShadingMode(kTexturedShading);
        parent->AddChild(node);
        ++mGeometryNodes;
    }
    // The meshes hold their copies; the file's tables are not needed again.
    mPositions.Clear();
    mUVs.Clear();
    mNormals.Clear();
    mPairIndices.Clear();
    return true;
}

QelMesh* QelObjReader::BuildMesh(QelObjGroup& group, QelNode* node, QelScene& scene, bool last)
{
    const int faceCount = group.faces.GetCount();
    const int cornerCount = group.positions.GetCount();
    if (faceCount == 0 || cornerCount == 0) return nullptr;
    // Polygons follow the smoothing groups in ascending order, file order within each. Faces
    // already in that order (every file without "s", most with it) need no order array.
    const QelObjFace* faces = group.faces.GetArray();
    QelArray<int> order;
    bool sorted = true;
    for (int i = 1; i < faceCount && sorted; ++i) sorted = faces[i - 1].smoothingGroup <= faces[i].smoothingGroup;
    if (!sorted) {
        if (!order.Resize(faceCount)) return nullptr;
        for (int i = 0; i < faceCount; ++i) order[i] = i;
        std::stable_sort(order.GetArray(), order.GetArray() + faceCount,
                         [&](int a, int b) { return faces[a].smoothingGroup < faces[b].smoothingGroup; });
    }
    const VisitOrder visit{faces, sorted ? nullptr : order.GetArray(), faceCount};

    const int* positions = group.positions.GetArray();
    int lowest = mPositions.GetCount();
    int highest = -1;
    for (int i = 0; i < cornerCount; ++i) {
        lowest = std::min(lowest, positions[i]);
        highest = std::max(highest, positions[i]);
    }
    if (highest < lowest) return nullptr;

    QelMesh* mesh = QelMesh::CreateInContainer(&scene, "");
    if (!mesh) return nullptr;
    auto fail = [&] {
        mesh->Destroy();
        return nullptr;
    };
    // The control points are the positions from the lowest to the highest index the group uses,
    // unless that range is far wider than the group (a few corners naming positions far apart):
    // then only the positions used, in index order, so many small groups cannot each take the
    // whole position table.
    const int64_t span = int64_t(highest) - lowest + 1;
    QelArray<int> used;
    const bool compact = span > 4 * int64_t(cornerCount) + kCompactSlack;
    if (compact) {
        if (!used.Resize(cornerCount)) return fail();
        std::memcpy(used.GetArray(), positions, size_t(cornerCount) * sizeof(int));
        std::sort(used.GetArray(), used.GetArray() + cornerCount);
        const int distinct = int(std::unique(used.GetArray(), used.GetArray() + cornerCount) - used.GetArray());
        used.Resize(distinct);
        if (!mesh->InitControlPoints(distinct)) return fail();
        QelVector4* points = mesh->GetControlPoints();
        for (int i = 0; i < distinct; ++i) points[i] = mPositions[used[i]];
    } else {
        if (!mesh->InitControlPoints(int(span))) return fail();
        std::memcpy(static_cast<void*>(mesh->GetControlPoints()), mPositions.GetArray() + lowest,
                    size_t(span) * sizeof(QelVector4));
    }
    if (last) mPositions.Clear();
    mesh->InitMaterialIndices(mMaterialsEnabled ? 3 : 5);
    QelLayer* layer = mesh->GetLayer(0);
    if (!layer) return fail();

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

    // Polygons, material and texture indices are each written in one pass over the faces.
    int* corners = mesh->InitPolygons(faceCount, cornerCount, [&](int f) { return visit.Face(f).cornerCount; });
    if (!corners) return fail();
    if (compact) {
        const int* begin = used.GetArray();
        const int* end = begin + used.GetCount();
        for (int f = 0, k = 0; f < faceCount; ++f) {
            const QelObjFace& face = visit.Face(f);
            for (int c = 0; c < face.cornerCount; ++c)
                corners[k++] = int(std::lower_bound(begin, end, positions[face.firstCorner + c]) - begin);
        }
    } else {
        for (int f = 0, k = 0; f < faceCount; ++f) {
            const QelObjFace& face = visit.Face(f);
            const int* from = positions + face.firstCorner;
            for (int c = 0; c < face.cornerCount; ++c) corners[k++] = from[c] - lowest;
        }
    }
    // The material and texture index of each (material, texture) pair, found on first use. The
    // table spans every pair of the file and serves every group: a group sets only the pairs its
    // faces use and puts them back when it is done, so a file of many groups and materials is not
    // walked whole once per group.
    const int pairCount = mPairs.GetCount();
    if (mPairIndices.GetCount() != 2 * pairCount) {
        if (!mPairIndices.Resize(2 * pairCount)) return fail();
        for (int i = 0; i < mPairIndices.GetCount(); ++i) mPairIndices[i] = kUnknownIndex;
    }
    struct UsedPairs {
        QelArray<int>& indices;
        QelArray<int> used;
        ~UsedPairs()
        {
            for (int i = 0; i < used.GetCount(); ++i) indices[2 * used[i]] = indices[2 * used[i] + 1] = kUnknownIndex;
        }
    } usedPairs{mPairIndices, {}};
    int* pairIndices = mPairIndices.GetArray();
    QelRedBlackTree<QelObject*, int> nodeMaterials;
    bool resolved = true;
    auto resolve = [&](int p) {
        int& material = pairIndices[2 * p];
        int& texture = pairIndices[2 * p + 1];
        if (material != kUnknownIndex) return;
        if (usedPairs.used.Add(p) < 0) {
            resolved = false;
            return;
        }
        const QelObjMaterialPair& pair = mPairs[p];
        material = 0;
        if (mMaterialsEnabled && pair.material) {
            // The node is new: the materials on it are the ones connected here.
            auto* known = nodeMaterials.Find(pair.material);
            material = known ? known->value : node->AddMaterial(static_cast<QelSurfaceMaterial*>(pair.material));
            if (!known) nodeMaterials.Insert(pair.material, material);
        }
        texture = textured ? (pair.texture ? mesh->AddTexture(pair.texture, 0, kDiffuseChannel) : 0) : -1;
    };
    // Materials and textures are added in the order faces first use them, as polygon by polygon.
    for (int f = 0; f < faceCount && resolved; ++f) resolve(visit.Face(f).pair);
    if (!resolved) return fail();
    QelLayerElementMaterial* materials = layer->GetMaterials();
    if (mMaterialsEnabled) {
        if (!materials || !FillArray<int>(materials->GetIndexArray(), faceCount,
                                          [&](int f) { return pairIndices[2 * visit.Face(f).pair]; }))
            return fail();
    }
    if (textured) {
        QelLayerElementTexture* textures = layer->GetTextures(kDiffuseChannel);
        if (!textures || !FillArray<int>(textures->GetIndexArray(), faceCount,
                                         [&](int f) { return pairIndices[2 * visit.Face(f).pair + 1]; }))
            return fail();
    }
    // Each corner array goes once the mesh holds what it said, so they never all coexist with it;
    // the positions stay while they stand for the UVs or normals.
    if (!group.uvsArePositions && !group.normalsArePositions) group.positions.Clear();

    if (mUVs.GetCount() > 0) {
        mesh->InitTextureUV(2, kDiffuseChannel);
        QelLayerElementUV* uvs = layer->GetUVs(kDiffuseChannel);
        const int* indices = CornerIndices(group.uvs, group.uvsArePositions, group.uvsAreAbsent, positions, cornerCount);
        if (!uvs || !indices || !FillIndexed(uvs, mUVs, indices, visit, cornerCount, last)) return fail();
    }
    if (last) mUVs.Clear();
    group.uvs.Clear();

    QelLayerElementSmoothing* smoothing = nullptr;
    if (group.anySmoothing) {
        smoothing = layer->GetSmoothing();
        if (!smoothing) smoothing = static_cast<QelLayerElementSmoothing*>(layer->CreateLayerElementOfType(8));
        if (!smoothing) return fail();
        smoothing->SetMappingMode(QelMappingMode::ByPolygon);
        smoothing->SetReferenceMode(QelReferenceMode::Direct);
        const bool filled = FillArray<int>(smoothing->GetDirectArray(), faceCount,
                                           [&](int i) { return visit.Face(i).smoothingGroup; });
        if (!filled) return fail();
    }

    if (group.allNormals) {
        QelLayerElementNormal* normals = layer->GetNormals();
        if (!normals) normals = static_cast<QelLayerElementNormal*>(layer->CreateLayerElementOfType(1));
        if (!normals) return fail();
        normals->SetMappingMode(QelMappingMode::ByPolygonVertex);
        normals->SetReferenceMode(QelReferenceMode::IndexToDirect);
        const int* indices =
            CornerIndices(group.normals, group.normalsArePositions, group.normalsAreAbsent, positions, cornerCount);
        if (!indices || !FillIndexed(normals, mNormals, indices, visit, cornerCount, last)) return fail();
    }
    if (last) mNormals.Clear();
    group.normals.Clear();
    group.positions.Clear();
    return mesh;
}

void QelObjReader::FitTables()
{
    // Arrays grown by doubling hold up to twice what they were given; what the build keeps
    // alongside the meshes it makes should be no more than the file declared.
    auto fit = [](auto& array) { array.Resize(array.GetCount()); };
    // The lookups of the parse (names of groups and materials) are done with: their tables go
    // before the meshes are made beside them.
    mGroupIndex.Clear();
    mMaterialCache.Clear();
    fit(mPositions);
    mUVs.Fit();
    mNormals.Fit();
    for (int i = 0; i < mGroups.GetCount(); ++i) {
        QelObjGroup& group = *mGroups[i];
        fit(group.faces);
        fit(group.positions);
        fit(group.uvs);
        fit(group.normals);
    }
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
    ++mGeometryNodes;
}
