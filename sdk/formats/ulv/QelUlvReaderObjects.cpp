// The reader's objects: meshes (smoothing split, local axes, materials and textures per face,
// normals), their nodes, the Phong materials and file textures, lights and cameras.
#include "sdk/formats/ulv/QelUlvReader.h"

#include "sdk/formats/ulv/QelUlvReaderIndex.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelNameMap.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/ulv/toolkit/QelUlvFile.h"
#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"
#include "sdk/formats/ulv/toolkit/QelUlvLight.h"
#include "sdk/formats/ulv/toolkit/QelUlvMaterial.h"
#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"
#include "sdk/formats/ulv/toolkit/QelUlvSettings.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kUlvDiffuseChannel = 14;

// Smoothing groups match when they share a bit, or when both are empty.
bool GroupsMatch(uint32_t a, uint32_t b) { return (a & b) != 0 || (a == 0 && b == 0); }

// The control points of a mesh split by smoothing groups: entry v stands for vertex v until a face
// of other groups needs its own copy. The copies of a vertex are chained in table order from its
// own entry, so a corner costs the copies of its vertex, not the whole table, and no vertex holds
// a list of its own.
struct SplitTable {
    std::vector<uint32_t> groups;
    std::vector<int> source;
    std::vector<int> next; // per entry: the next copy of its vertex, or -1
    std::vector<int> last; // per vertex: its last copy

    explicit SplitTable(int vertices)
        : groups(size_t(vertices), 0), source(size_t(vertices), -1), next(size_t(vertices), -1), last(size_t(vertices), -1)
    {
    }

    int Size() const { return int(source.size()); }

    void Add(int v, uint32_t m)
    {
        if (source[size_t(v)] < 0) {
            source[size_t(v)] = v;
            groups[size_t(v)] = m;
            last[size_t(v)] = v;
            return;
        }
        for (int entry = v; entry >= 0; entry = next[size_t(entry)])
            if (GroupsMatch(groups[size_t(entry)], m)) {
                groups[size_t(entry)] |= m;
                return;
            }
        const int entry = Size();
        next[size_t(last[size_t(v)])] = entry;
        last[size_t(v)] = entry;
        source.push_back(v);
        groups.push_back(m);
        next.push_back(-1);
    }

    int Find(int v, uint32_t m) const
    {
        if (source[size_t(v)] < 0) return v;
        for (int entry = v; entry >= 0; entry = next[size_t(entry)])
            if (GroupsMatch(groups[size_t(entry)], m)) return entry;
        return v;
    }
};

template <typename T> bool StoreArray(QelLayerElementArray* array, const std::vector<T>& values)
{
    if (!array) return false;
    array->SetCount(int(values.size()));
    if (array->GetCount() != int(values.size())) return false;
    if (values.empty()) return true;
    T* out = array->GetLocked<T>(kQelArrayLockWrite);
    if (!out) return false;
    std::memcpy(static_cast<void*>(out), values.data(), values.size() * sizeof(T));
    array->Release(&out);
    return true;
}

// The index array that building the polygons one by one leaves: one index per polygon (or per
// corner) in an element that maps that way by index, and nothing in any other element.
void StoreBuiltIndices(QelLayerElement* element, QelMappingMode mapping, bool indexToDirectOnly, const std::vector<int>& values)
{
    if (!element || element->GetMappingMode() != mapping) return;
    const QelReferenceMode reference = element->GetReferenceMode();
    if (reference == QelReferenceMode::Direct || (indexToDirectOnly && reference != QelReferenceMode::IndexToDirect)) return;
    StoreArray(element->GetIndexArray(), values);
}

template <typename T> std::vector<T> LoadArray(QelLayerElementArray* array)
{
    std::vector<T> values;
    if (!array || array->GetCount() == 0) return values;
    T* in = array->GetLocked<T>(kQelArrayLockRead);
    if (!in) return values;
    values.assign(in, in + array->GetCount());
    array->Release(&in);
    return values;
}

} // namespace

bool QelUlvReader::CreateObjects()
{
    for (int i = 0; i < mMeshRecords.GetCount(); ++i) {
        QelMesh* mesh = QelMesh::Create(mManager, "");
        mMeshes.Add(mesh);
        if (mesh && mMeshRecords[i]->faceCount > 0) BuildMesh(*mMeshRecords[i], mesh);
    }
    for (int i = 0; i < mOmniRecords.GetCount(); ++i) {
        QelLight* light = QelLight::Create(mManager, "");
        if (light) light->LightType.Set(0);
        mOmniLights.Add(light);
    }
    for (int i = 0; i < mSpotRecords.GetCount(); ++i) {
        QelLight* light = QelLight::Create(mManager, "");
        mSpotLights.Add(light);
        mSpotTargets.Add(QelMarker::Create(mManager, ""));
        if (!light) continue;
        light->LightType.Set(2);
        const Spotulv* spot = mSpotRecords[i]->spot;
        if (spot && spot->projector && spot->projectorBitmap) light->FileName.Set(QelString(spot->projectorBitmap));
    }
    for (int i = 0; i < mCameraRecords.GetCount(); ++i) {
        QelCamera* camera = QelCamera::Create(mManager, "");
        mCameras.Add(camera);
        mCameraTargets.Add(QelMarker::Create(mManager, ""));
        if (camera) SetupCamera(*mCameraRecords[i], camera);
    }
    return true;
}

bool QelUlvReader::BuildMesh(const Meshulv& record, QelMesh* mesh)
{
    const int vertexCount = record.vertices ? record.vertexCount : 0;
    const int faceCount = record.faces ? record.faceCount : 0;
    // Faces naming a vertex the mesh does not have are left out.
    auto valid = [&](const Faceulv& face) { return face.a < vertexCount && face.b < vertexCount && face.c < vertexCount; };
    const bool split = record.smoothingGroups && mSmoothgroup;
    SplitTable table(vertexCount);
    if (split)
        for (int f = 0; f < faceCount; ++f) {
            const Faceulv& face = record.faces[f];
            if (!valid(face)) continue;
            for (int v : {int(face.a), int(face.b), int(face.c)}) table.Add(v, record.smoothingGroups[f]);
        }

    mesh->InitControlPoints(table.Size());
    mesh->InitNormals(0);
    mesh->InitMaterialIndices(3);
    mesh->InitTextureIndices(3, kUlvDiffuseChannel);
    mesh->InitTextureUV(2, kUlvDiffuseChannel);

    // Rows 0 to 2 hold the mesh's axes, row 3 its origin.
    QelAffineMatrix local;
    for (int row = 0; row < 4; ++row)
        local.SetRow(row, QelVector4(record.localMatrix[row * 3], record.localMatrix[row * 3 + 1],
                                     record.localMatrix[row * 3 + 2], row < 3 ? 0.0 : 1.0));
    if (std::fabs(local.Determinant()) < double(1e-6f) || std::isnan(local.Determinant())) local.SetIdentity();
    const QelAffineMatrix inverse = local.Inverse();

    // Material groups: per face its material slot and its textures.
    std::vector<int> faceMaterial(size_t(faceCount), 0), faceTexture(size_t(faceCount), 0), faceTexture2(size_t(faceCount), 0);
    QelArray<QelSurfaceMaterial*>* materials = static_cast<QelArray<QelSurfaceMaterial*>*>(mesh->GetUserDataPtr(mesh->GetUniqueID()));
    bool secondLayer = false;
    for (int g = 0; record.materialGroups && g < record.materialGroupCount; ++g) {
        const MeshMaterialGroupulv& group = record.materialGroups[g];
        // A group whose material has no texture names none (-1), not the texture another group
        // of the mesh put first.
        int slot = 0, first = -1, second = 0;
        if (!mIndex->materialsBuilt) {
            const int count = mScene->GetSourceObjectCount<QelSurfaceMaterial>();
            for (int i = 0; i < count; ++i)
                if (QelSurfaceMaterial* member = mScene->GetSourceObject<QelSurfaceMaterial>(i))
                    mIndex->materials.emplace(member->GetName(), member);
            for (int m = 0; m < mMaterials.GetCount(); ++m) mIndex->materialRecords.emplace(mMaterials[m]->name, m);
            mIndex->materialsBuilt = true;
        }
        const auto member = mIndex->materials.find(group.name);
        QelSurfaceMaterial* material = member == mIndex->materials.end() ? nullptr : member->second;
        if (material && mMaterial) {
            if (!materials) {
                materials = QelNew<QelArray<QelSurfaceMaterial*>>();
                if (materials) mesh->SetUserDataPtr(mesh->GetUniqueID(), materials);
            }
            if (materials) {
                slot = materials->Find(material);
                if (slot < 0) slot = materials->Add(material);
                if (slot < 0) slot = 0;
            }
            const auto named = mIndex->materialRecords.find(group.name);
            const Materialulv* source = named != mIndex->materialRecords.end() ? mMaterials[named->second]
                                        : mMaterials.GetCount()                 ? mMaterials[0]
                                                                                : nullptr;
            if (record.textureVertices && source && source->texture.fileName[0] && mTexture && mTextureTable) {
                if (auto* pair = static_cast<TexturePair*>(mTextureTable->Find(group.name))) {
                    if (pair->first) first = mesh->AddTexture(pair->first, 0, kUlvDiffuseChannel);
                    if (pair->second) {
                        second = mesh->AddTexture(pair->second, 0, kUlvDiffuseChannel);
                        secondLayer = true;
                    }
                }
            }
        }
        for (int i = 0; group.faces && i < group.faceCount; ++i) {
            const int f = group.faces[i];
            if (f >= faceCount) continue;
            faceMaterial[size_t(f)] = slot;
            faceTexture[size_t(f)] = first;
            faceTexture2[size_t(f)] = second < 0 ? 0 : second;
        }
    }

    const bool textured = mesh->GetTextureCount(0, kUlvDiffuseChannel) > 0;
    QelLayer* layer1 = nullptr;
    if (secondLayer) {
        layer1 = mesh->GetLayer(1);
        if (!layer1) layer1 = mesh->GetLayer(mesh->CreateLayer());
        if (layer1) {
            if (!layer1->GetMaterials())
                if (QelLayerElementMaterial* element = QelLayerElementMaterial::Create(mesh, "")) {
                    element->SetMappingMode(QelMappingMode::ByPolygon);
                    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
                    layer1->SetMaterials(element);
                }
            if (!layer1->GetUVs(kUlvDiffuseChannel))
                if (QelLayerElementUV* element = QelLayerElementUV::Create(mesh, "")) {
                    element->SetMappingMode(QelMappingMode::ByPolygonVertex);
                    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
                    layer1->SetUVs(element, kUlvDiffuseChannel);
                }
            if (!layer1->GetTextures(kUlvDiffuseChannel))
                if (QelLayerElementTexture* element = QelLayerElementTexture::Create(mesh, "")) {
                    element->SetMappingMode(QelMappingMode::ByPolygon);
                    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
                    element->SetBlendMode(1);
                    layer1->SetTextures(kUlvDiffuseChannel, element);
                }
        }
    }

    std::vector<QelVector4> points(size_t(table.Size()), QelVector4(0.0, 0.0, 0.0, 1.0));
    std::vector<QelVector2> uvs;
    std::vector<int> layer1Materials, layer1Textures;
    const double scale = mReferenceNode ? 1.0 : mUnitScale;
    // The triangles in one go, their material, texture and UV indices stored after them: a
    // polygon at a time grew every index array by one item per call.
    int polygonCount = 0;
    for (int f = 0; f < faceCount; ++f) polygonCount += valid(record.faces[f]) ? 1 : 0;
    int* corners = polygonCount > 0 ? mesh->InitPolygons(polygonCount, 3 * polygonCount, [](int) { return 3; }) : nullptr;
    std::vector<int> polygonMaterials, polygonTextures, cornerUVs;
    polygonMaterials.reserve(size_t(polygonCount));
    polygonTextures.reserve(size_t(polygonCount));
    cornerUVs.reserve(size_t(polygonCount) * 3);
    for (int f = 0; f < faceCount; ++f) {
        const Faceulv& face = record.faces[f];
        if (!valid(face)) continue;
        const int material = mMaterial && faceMaterial[size_t(f)] >= 0 ? faceMaterial[size_t(f)] : 0;
        int texture = !mTexture ? 0 : faceTexture[size_t(f)] >= 0 ? faceTexture[size_t(f)] : textured ? -1 : 0;
        int texture1 = 0;
        if (mTexture && faceTexture2[size_t(f)] > 0) {
            texture1 = texture;
            texture = faceTexture2[size_t(f)];
        }
        polygonMaterials.push_back(material);
        polygonTextures.push_back(texture);
        if (layer1) {
            layer1Materials.push_back(material);
            layer1Textures.push_back(texture1);
        }
        const uint32_t groups = split ? record.smoothingGroups[f] : 0;
        for (int v : {int(face.a), int(face.b), int(face.c)}) {
            const Point3ulv& p = record.vertices[v];
            QelVector4 local4 = inverse.TransformPoint(QelVector4(p.x, p.y, p.z, 1.0));
            const double x = local4.x * scale, y = local4.y * scale, z = local4.z * scale;
            const int point = split ? table.Find(v, groups) : v;
            points[size_t(point)] = QelVector4(x, z, -y, 1.0);
            QelVector2 uv(0.0, 0.0);
            if (record.textureVertices && v < record.textureVertexCount)
                uv = QelVector2(record.textureVertices[v].u, record.textureVertices[v].v);
            if (uvs.size() < size_t(v) + 1) uvs.resize(size_t(v) + 1, QelVector2(0.0, 0.0));
            uvs[size_t(v)] = uv;
            if (corners) *corners++ = point;
            cornerUVs.push_back(v);
        }
    }
    for (int i = 0; i < table.Size(); ++i) mesh->SetControlPointAt(points[size_t(i)], i);
    if (QelLayer* layer0 = mesh->GetLayer(0); layer0 && mesh->GetPolygonCount() > 0) {
        StoreBuiltIndices(layer0->GetMaterials(), QelMappingMode::ByPolygon, false, polygonMaterials);
        StoreBuiltIndices(layer0->GetTextures(kUlvDiffuseChannel), QelMappingMode::ByPolygon, false, polygonTextures);
        StoreBuiltIndices(layer0->GetUVs(kUlvDiffuseChannel), QelMappingMode::ByPolygonVertex, true, cornerUVs);
    }
    if (QelLayer* layer0 = mesh->GetLayer(0))
        if (QelLayerElementUV* element = layer0->GetUVs(kUlvDiffuseChannel)) StoreArray(element->GetDirectArray(), uvs);
    if (layer1) {
        if (QelLayerElementMaterial* element = layer1->GetMaterials()) StoreArray(element->GetIndexArray(), layer1Materials);
        if (QelLayerElementTexture* element = layer1->GetTextures(kUlvDiffuseChannel)) StoreArray(element->GetIndexArray(), layer1Textures);
        QelLayer* layer0 = mesh->GetLayer(0);
        QelLayerElementUV* from = layer0 ? layer0->GetUVs(kUlvDiffuseChannel) : nullptr;
        QelLayerElementUV* to = layer1->GetUVs(kUlvDiffuseChannel);
        if (from && to) {
            StoreArray(to->GetDirectArray(), LoadArray<QelVector2>(from->GetDirectArray()));
            StoreArray(to->GetIndexArray(), LoadArray<int>(from->GetIndexArray()));
            to->SetMappingMode(from->GetMappingMode());
            to->SetReferenceMode(from->GetReferenceMode());
        }
    }

    // Normals by control point: the sum of the faces' cross products, normalised.
    std::vector<QelVector4> normals(size_t(table.Size()), QelVector4(0.0, 0.0, 0.0, 0.0));
    const int polygons = mesh->GetPolygonCount();
    for (int p = 0; p < polygons; ++p) {
        const int a = mesh->GetPolygonVertex(p, 0), b = mesh->GetPolygonVertex(p, 1), c = mesh->GetPolygonVertex(p, 2);
        if (a < 0 || b < 0 || c < 0) continue;
        const QelVector4& p0 = points[size_t(a)];
        const QelVector4& p1 = points[size_t(b)];
        const QelVector4& p2 = points[size_t(c)];
        const double ux = p2.x - p1.x, uy = p2.y - p1.y, uz = p2.z - p1.z;
        const double vx = p0.x - p1.x, vy = p0.y - p1.y, vz = p0.z - p1.z;
        const QelVector4 n(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx, 0.0);
        for (int corner : {a, b, c})
            normals[size_t(corner)] = QelVector4(normals[size_t(corner)].x + n.x, normals[size_t(corner)].y + n.y,
                                                  normals[size_t(corner)].z + n.z, 0.0);
    }
    for (QelVector4& normal : normals) {
        const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        if (length > 0.0) normal = QelVector4(normal.x / length, normal.y / length, normal.z / length, 0.0);
    }
    QelLayerElementArray* normalArray = nullptr;
    if (mesh->GetNormals(&normalArray)) StoreArray(normalArray, normals);
    return true;
}

namespace {

// The first record of each name.
template <typename Record> std::unordered_map<std::string, int> FirstByName(const QelArray<Record*>& records)
{
    std::unordered_map<std::string, int> names;
    for (int i = 0; i < records.GetCount(); ++i)
        if (records[i]) names.emplace(records[i]->name, i);
    return names;
}

int Lookup(const std::unordered_map<std::string, int>& names, const char* name)
{
    const auto found = names.find(name);
    return found == names.end() ? -1 : found->second;
}

} // namespace

bool QelUlvReader::CreateNodes()
{
    const auto meshNames = FirstByName(mMeshRecords);
    const auto omniNames = FirstByName(mOmniRecords);
    const auto spotNames = FirstByName(mSpotRecords);
    const auto cameraNames = FirstByName(mCameraRecords);
    // Mesh nodes.
    for (int i = 0; i < mMeshMotions.GetCount(); ++i) {
        const ObjectMotionulv* motion = mMeshMotions[i];
        char name[32];
        if (motion->instanceName[0])
            std::snprintf(name, sizeof(name), "%s.%s", motion->name, motion->instanceName);
        else
            std::snprintf(name, sizeof(name), "%s", motion->name);
        name[29] = '\0';
        QelNode* node = nullptr;
        const int first = mMesh ? Lookup(meshNames, motion->name) : -1;
        if (first >= 0)
            for (int m = first; m <= first; ++m) {
                QelMesh* mesh = m < mMeshes.GetCount() ? mMeshes[m] : nullptr;
                if (!mesh) break;
                node = QelNode::Create(mManager, name);
                if (!node) break;
                const double scale = mReferenceNode ? 1.0 : mUnitScale;
                const double px = motion->pivot[0] * scale, py = motion->pivot[1] * scale, pz = motion->pivot[2] * scale;
                QelVector4* points = mesh->GetControlPoints();
                for (int c = 0; points && c < mesh->GetControlPointsCount(); ++c)
                    points[c] = QelVector4(points[c].x - px, points[c].y - pz, points[c].z + py, points[c].w);
                node->SetNodeAttribute(mesh);
                auto* materials =
                    static_cast<QelArray<QelSurfaceMaterial*>*>(mesh->GetUserDataPtr(mesh->GetUniqueID()));
                if (materials) {
                    for (int k = 0; k < materials->GetCount(); ++k) mesh->AddMaterial((*materials)[k], 0, nullptr, false);
                    QelDelete(materials);
                    mesh->SetUserDataPtr(mesh->GetUniqueID(), nullptr);
                }
                if (mesh->GetTextureCount(0, kUlvDiffuseChannel) > 0) node->SetShadingMode(4);
                break;
            }
        if (!node) node = QelNode::Create(mManager, name);
        mMeshNodes.Add(node);
    }
    auto makeNode = [this](const char* name, QelNodeAttribute* attribute) {
        char cut[30];
        std::snprintf(cut, sizeof(cut), "%s", name);
        QelNode* node = QelNode::Create(mManager, cut);
        if (node && attribute) node->SetNodeAttribute(attribute);
        return node;
    };
    auto targetName = [](const char* name) { return QelString(name) + ".Target"; };
    for (int i = 0; i < mOmniMotions.GetCount(); ++i) {
        const int l = Lookup(omniNames, mOmniMotions[i]->name);
        QelLight* light = l >= 0 ? mOmniLights[l] : nullptr;
        mOmniNodes.Add(makeNode(mOmniMotions[i]->name, light));
    }
    for (int i = 0; i < mSpotMotions.GetCount(); ++i) {
        int found = Lookup(spotNames, mSpotMotions[i]->name);
        if (found >= 0 && !mSpotLights[found]) found = -1;
        mSpotNodes.Add(makeNode(mSpotMotions[i]->name, found >= 0 ? mSpotLights[found] : nullptr));
        QelNode* target = QelNode::Create(mManager, targetName(mSpotMotions[i]->name).Buffer());
        if (target && found >= 0 && mSpotTargets[found]) target->SetNodeAttribute(mSpotTargets[found]);
        mSpotTargetNodes.Add(target);
    }
    for (int i = 0; i < mCameraMotions.GetCount(); ++i) {
        int found = Lookup(cameraNames, mCameraMotions[i]->name);
        if (found >= 0 && !mCameras[found]) found = -1;
        mCameraNodes.Add(makeNode(mCameraMotions[i]->name, found >= 0 ? mCameras[found] : nullptr));
        QelNode* target = QelNode::Create(mManager, targetName(mCameraMotions[i]->name).Buffer());
        if (target && found >= 0 && mCameraTargets[found]) target->SetNodeAttribute(mCameraTargets[found]);
        mCameraTargetNodes.Add(target);
    }
    return true;
}

bool QelUlvReader::SetupCamera(const Cameraulv& record, QelCamera* camera)
{
    camera->SetNearPlane(double(record.nearRange) * mUnitScale);
    camera->SetFarPlane(double(record.farRange) * mUnitScale * 10.0);
    if (record.fieldOfView != 0.0f) camera->FocalLength.Set(2400.0 / double(record.fieldOfView));
    camera->SetApertureMode(1);
    camera->BackgroundColor.Set(QelDouble3(mSolidColor[0], mSolidColor[1], mSolidColor[2]));
    return true;
}

namespace {

// Placement of a texture from its map: translation, and rotation about w for a turned map.
void PlaceTexture(QelFileTexture* texture, const TextureMapulv& map)
{
    const double us = map.uScale, vs = map.vScale, uo = map.uOffset, vo = map.vOffset, angle = map.angle;
    if (angle == 0.0) {
        texture->SetTranslation(((1.0 - 1.0 / us) * 0.5 + uo) * -us, ((1.0 - 1.0 / vs) * 0.5 - vo) * -vs);
    } else {
        QelAffineMatrix turn;
        turn.SetRotation(QelVector4(0.0, 0.0, -angle, 0.0));
        const QelVector4 p = turn.TransformPoint(QelVector4((uo + 0.5) * -us, (0.5 - vo) * -vs, 0.0, 1.0));
        texture->SetTranslation(p.x + 0.5, p.y + 0.5);
        texture->SetRotation(0.0, 0.0, -angle);
    }
    texture->SetScale(us, vs);
    const int wrap = map.tiling == 1 ? 0 : 1;
    texture->SetWrapMode(wrap, wrap);
}

} // namespace

bool QelUlvReader::ReadMaterials()
{
    mTextureTable = QelNew<QelNameMap>(20);
    if (!mTextureTable) return false;
    const QelString folder = QelPathUtils::GetFolderName(mFileName.Buffer());
    auto pathOf = [&folder](const char* file) {
        return QelPathUtils::Normalize((folder + "/" + file).Buffer());
    };
    auto report = [this](const char* file) {
        if (QelUserNotification* notification = mManager ? mManager->GetUserNotification() : nullptr)
            notification->AddDetail(7, QelString("Unable to load texture file: ") + file + " .\n");
    };
    for (int i = 0; i < mScene->GetSourceObjectCount<QelFileTexture>(); ++i)
        if (QelFileTexture* texture = mScene->GetSourceObject<QelFileTexture>(i)) mIndex->textures.insert(texture->GetName());
    for (int j = 0; j < mMaterials.GetCount(); ++j) {
        const Materialulv& record = *mMaterials[j];
        QelSurfacePhong* material = QelSurfacePhong::CreateInContainer(mScene, record.name);
        if (!material) return false;
        auto* pair = QelNew<TexturePair>();
        if (!pair) return false;
        mTexturePairs.Add(pair);
        if (mTexture && record.texture.fileName[0]) {
            auto makeTexture = [&](const TextureMapulv& map, const char* suffix) -> QelFileTexture* {
                QelString name = map.fileName;
                if (mIndex->textures.count(map.fileName)) {
                    char number[32];
                    std::snprintf(number, sizeof(number), "-%d%s", j, suffix);
                    name += number;
                }
                QelFileTexture* texture = QelFileTexture::CreateInContainer(mScene, name.Buffer());
                if (!texture) {
                    report(map.fileName);
                    return nullptr;
                }
                mIndex->textures.insert(texture->GetName());
                texture->SetFileName(pathOf(map.fileName).Buffer());
                return texture;
            };
            pair->first = makeTexture(record.texture, "");
            if (record.texture2.fileName[0]) pair->second = makeTexture(record.texture2, ".2");
        }
        // A name given twice keeps the first entry's textures, as the faces take the first
        // material and the first record of the name.
        if (!mTextureTable->Find(record.name)) mTextureTable->Add(record.name, pair);
        auto color = [](const float* c) { return QelDouble3(c[0], c[1], c[2]); };
        material->AmbientColor.Set(color(record.ambient));
        material->AmbientFactor.Set(1.0);
        material->DiffuseColor.Set(color(record.diffuse));
        material->DiffuseFactor.Set(1.0);
        material->SpecularColor.Set(color(record.specular));
        material->SpecularFactor.Set(double(record.shininessStrength) / 0.75);
        const double shininess = std::fmin(2.0 * double(record.shininess), 1.0);
        material->ShininessExponent.Set(std::pow(2.0, 10.0 * shininess));
        if (record.selfIllumination != 0.0f) {
            material->EmissiveColor.Set(color(record.diffuse));
            material->EmissiveFactor.Set(double(record.selfIllumination));
        }
        material->TransparencyFactor.Set(double(record.transparency));
        material->TransparentColor.Set(QelDouble3(1.0, 1.0, 1.0));
        if (QelFileTexture* texture = pair->first) {
            texture->SetDefaultAlpha(record.texture.percentage);
            texture->SetMaterialUse(record.texture.percentage < 1.0f ? 0 : 1);
            texture->SetBlendMode(0);
            PlaceTexture(texture, record.texture);
        }
        if (QelFileTexture* texture = pair->second) {
            texture->SetDefaultAlpha(record.texture2.percentage);
            texture->SetBlendMode(0);
            PlaceTexture(texture, record.texture2);
        }
    }
    return true;
}
