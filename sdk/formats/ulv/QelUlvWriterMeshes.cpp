// The ULV writer's meshes and materials: triangle mesh records with texture vertices, smoothing
// groups and one material group per material and texture combination, the material records of
// those groups, and the copies of their texture files beside the output file.
#include "sdk/formats/ulv/QelUlvWriter.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelVector2.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"
#include "sdk/formats/ulv/toolkit/QelUlvMaterial.h"
#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelProperty.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr int kUlvDiffuse = 14;
constexpr uint32_t kUlvMaxCount = 65535;

// The items of an element's index array (empty without one).
std::vector<int> IndexItems(QelLayerElement* element)
{
    std::vector<int> items;
    QelLayerElementArray* array = element ? element->GetIndexArray() : nullptr;
    const int count = array ? array->GetCount() : 0;
    items.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) items.push_back(array->GetAt<int>(i));
    return items;
}

int ItemAt(const std::vector<int>& items, int index)
{
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : -1;
}

QelVector4 ToZUp(const QelVector4& v) { return QelVector4(v.x, -v.z, v.y, 0.0); }

// The direct-array index an element gives corner k of polygon p (control point c, polygon vertex
// q), through its index array where its reference mode has one; -1 when there is none.
int DirectIndex(QelLayerElement* element, const std::vector<int>& indices, int p, int c, int q)
{
    if (!element) return -1;
    int index = -1;
    switch (element->GetMappingMode()) {
    case QelMappingMode::ByControlPoint: index = c; break;
    case QelMappingMode::ByPolygonVertex: index = q; break;
    case QelMappingMode::ByPolygon: index = p; break;
    case QelMappingMode::AllSame: index = 0; break;
    default: return -1;
    }
    return element->GetReferenceMode() == QelReferenceMode::Direct ? index : ItemAt(indices, index);
}

} // namespace

void QelUlvWriter::ConvertRotation(QelVector4& out, const QelVector4& in)
{
    QelAffineMatrix matrix;
    matrix.SetEulerXYZ(in);
    QelQuaternion q = matrix.GetQuaternionFromRotation();
    const double y = q.y;
    q.y = -q.z;
    q.z = y;
    QelAffineMatrix turned;
    turned.SetQuaternion(q);
    out = turned.GetEulerXYZ();
}

Meshulv* QelUlvWriter::ConvertMesh(QelMesh* mesh, const QelVector4& t, const QelVector4& r, const QelVector4& s,
                                   const char* nodeName)
{
    if (!mesh) return nullptr;
    QelLayer* layer0 = mesh->GetLayer(0);
    const int textureCount = mesh->GetTextureCount(0, kUlvDiffuse);
    const bool textured = mTexture && textureCount > 0;
    QelLayerElementUV* uvElement = layer0 ? layer0->GetUVs(kUlvDiffuse) : nullptr;
    const QelMappingMode uvMapping = uvElement ? uvElement->GetMappingMode() : QelMappingMode::None;
    const bool split = uvElement && textured && uvMapping == QelMappingMode::ByPolygonVertex && mTexuvbyPoly;

    const int polygons = mesh->GetPolygonCount();
    const int points = mesh->GetControlPointsCount();
    const QelVector4* controlPoints = mesh->GetControlPoints();
    if (polygons <= 0 || points <= 0 || !controlPoints) return nullptr;
    ++mMeshCounter;

    // A polygon is written when it has three corners or more, all of them control points.
    auto usable = [&](int p) {
        const int n = mesh->GetPolygonSize(p);
        if (n < 3) return false;
        for (int k = 0; k < n; ++k) {
            const int c = mesh->GetPolygonVertex(p, k);
            if (c < 0 || c >= points) return false;
        }
        return true;
    };
    // Vertex of a corner: the control point, or with the split one vertex per corner.
    std::vector<int> firstCorner(size_t(polygons), 0);
    uint64_t faceCount = 0;
    uint64_t corners = 0;
    for (int p = 0; p < polygons; ++p) {
        firstCorner[size_t(p)] = int(std::min<uint64_t>(corners, INT32_MAX));
        const int n = mesh->GetPolygonSize(p);
        corners += uint64_t(std::max(n, 0));
        if (usable(p)) faceCount += uint64_t(n - 2);
    }
    const uint64_t vertexCount = split ? corners : uint64_t(points);
    if (vertexCount > kUlvMaxCount || faceCount > kUlvMaxCount) {
        // The format counts vertices and faces in 16 bits: such a mesh is left out, not cut.
        ReportDetail(QelString("Mesh \"") + nodeName + "\" has more vertices or faces than a ULV mesh holds.\n");
        return nullptr;
    }
    auto vertexOf = [&](int p, int k) { return split ? firstCorner[size_t(p)] + k : mesh->GetPolygonVertex(p, k); };

    Meshulv* record = nullptr;
    InitMeshulv(&record, uint16_t(vertexCount), uint16_t(faceCount), 0xFF);
    if (!record) return nullptr;
    CopyFixedNameulv(record->name, sizeof(record->name), nodeName ? nodeName : "");

    QelAffineMatrix local;
    QelVector4 rotation;
    ConvertRotation(rotation, r);
    local.SetTRS(ToZUp(t), rotation, QelVector4(s.x, s.z, s.y, 0.0));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) record->localMatrix[row * 3 + column] = float(local.Get(row, column));

    // Texture vertices by control point, or the planar fallback.
    std::vector<QelVector2> directUVs;
    if (textured && uvElement)
        if (QelLayerElementArray* direct = uvElement->GetDirectArray()) {
            const int count = direct->GetCount();
            directUVs.reserve(size_t(std::max(count, 0)));
            for (int i = 0; i < count; ++i) directUVs.push_back(direct->GetAt<QelVector2>(i));
        }
    const std::vector<int> uvIndices = textured ? IndexItems(uvElement) : std::vector<int>();
    auto directUV = [&](int index) {
        return index >= 0 && size_t(index) < directUVs.size() ? directUVs[size_t(index)] : QelVector2(0.0, 0.0);
    };
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (textured && uvMapping == QelMappingMode::AllSame) {
        x0 = x1 = controlPoints[0].x;
        y0 = y1 = controlPoints[0].y;
        for (int j = 1; j < points; ++j) {
            x0 = std::min(x0, controlPoints[j].x);
            x1 = std::max(x1, controlPoints[j].x);
            y0 = std::min(y0, controlPoints[j].y);
            y1 = std::max(y1, controlPoints[j].y);
        }
    }

    // Vertices: the control points through the node's transform, then into Z-up.
    QelAffineMatrix transform;
    transform.SetTRS(t, r, s);
    std::vector<int> sourcePoint(size_t(vertexCount), 0);
    if (split) {
        for (int p = 0; p < polygons; ++p)
            for (int k = 0, n = mesh->GetPolygonSize(p); k < n; ++k) {
                const int c = mesh->GetPolygonVertex(p, k);
                sourcePoint[size_t(firstCorner[size_t(p)] + k)] = c >= 0 && c < points ? c : 0;
            }
    } else {
        for (int j = 0; j < points; ++j) sourcePoint[size_t(j)] = j;
    }
    for (uint64_t v = 0; v < vertexCount; ++v) {
        const QelVector4 local4 = controlPoints[sourcePoint[v]];
        const QelVector4 p = transform.TransformPoint(QelVector4(local4.x, local4.y, local4.z, 1.0));
        record->vertices[v] = {float(p.x), float(-p.z), float(p.y)};
        record->textureVertices[v] = {0.0f, 0.0f};
        if (!textured || split) continue;
        if (uvMapping == QelMappingMode::ByControlPoint) {
            const QelVector2 uv = directUV(DirectIndex(uvElement, uvIndices, 0, int(v), 0));
            record->textureVertices[v] = {float(uv.x), float(uv.y)};
        } else if (uvMapping == QelMappingMode::AllSame) {
            // A mesh flat along an axis has no extent to divide by there: 0.
            const double u = x1 > x0 ? (local4.x - x0) / (x1 - x0) : 0.0;
            const double w = y1 > y0 ? (local4.y - y0) / (y1 - y0) : 0.0;
            record->textureVertices[v] = {float(u), float(w)};
        }
    }

    // A textured mesh without material gets a grey one.
    if (mesh->GetMaterialCount(0) == 0 && textureCount > 0) {
        if (QelSurfaceLambert* fallback = QelSurfaceLambert::Create(mManager, "Default")) {
            fallback->AmbientColor.Set(QelDouble3(0.588, 0.588, 0.588));
            fallback->DiffuseColor.Set(QelDouble3(0.588, 0.588, 0.588));
            mesh->AddMaterial(fallback, 0);
            mesh->InitMaterialIndices(5);
            layer0 = mesh->GetLayer(0);
        }
    }
    const int materialCount = mesh->GetMaterialCount(0);
    const bool materials = mMaterial && materialCount > 0;
    const bool twoLayers =
        mesh->GetLayerCountOfType(kUlvDiffuse) >= 2 && textureCount > 1;

    QelLayerElementMaterial* materialElement = layer0 ? layer0->GetMaterials() : nullptr;
    const std::vector<int> materialIndices = IndexItems(materialElement);
    QelLayerElementTexture* textureElement = layer0 ? layer0->GetTextures(kUlvDiffuse) : nullptr;
    const std::vector<int> firstIndices = IndexItems(textureElement);
    std::vector<int> secondIndices;
    if (twoLayers)
        if (QelLayer* layer1 = mesh->GetLayerOfType(1, kUlvDiffuse)) secondIndices = IndexItems(layer1->GetTextures(kUlvDiffuse));

    // Normals as the element maps them: a face is flat when the normal of each of its corners is
    // the face's own.
    std::vector<QelVector4> normals;
    QelLayerElementNormal* normalElement = layer0 ? layer0->GetNormals() : nullptr;
    const std::vector<int> normalIndices = IndexItems(normalElement);
    if (normalElement)
        if (QelLayerElementArray* direct = normalElement->GetDirectArray()) {
            const int count = direct->GetCount();
            normals.reserve(size_t(std::max(count, 0)));
            for (int i = 0; i < count; ++i) normals.push_back(direct->GetAt<QelVector4>(i));
        }

    // Per face its combination (material, first texture, second texture), none = textureCount.
    using Combination = std::array<int, 3>;
    std::map<Combination, std::vector<uint16_t>> groups;
    int material = -1;
    int texture1 = -1, texture2 = -1;
    uint32_t face = 0;
    uint32_t flatFaces = 0;
    int triangle[3 * 256];
    std::vector<int> bigTriangle;
    for (int p = 0; p < polygons; ++p) {
        if (!usable(p)) continue;
        const int n = mesh->GetPolygonSize(p);
        int* list = triangle;
        if (n > 256) {
            bigTriangle.resize(size_t(3 * (n - 2)));
            list = bigTriangle.data();
        }
        const int indices = QelStripTriangleIndices(list, n);
        const int c0 = mesh->GetPolygonVertex(p, 0);

        if (textured && (uvMapping == QelMappingMode::ByPolygonVertex || split)) {
            QelTexture* swapSource = nullptr;
            if (split) {
                const int index = textureElement && textureElement->GetMappingMode() == QelMappingMode::ByPolygon
                                      ? ItemAt(firstIndices, p)
                                      : ItemAt(firstIndices, 0);
                swapSource = QelCast<QelTexture>(mesh->GetTexture(index, 0, kUlvDiffuse));
            }
            for (int k = 0; k < n; ++k) {
                QelVector2 uv = directUV(mesh->GetTextureUVIndex(p, k, kUlvDiffuse));
                if (swapSource && swapSource->GetSwapUV()) uv = QelVector2(uv.y, uv.x);
                record->textureVertices[vertexOf(p, k)] = {float(uv.x), float(uv.y)};
            }
        }
        if (materials) {
            switch (materialElement ? materialElement->GetMappingMode() : QelMappingMode::None) {
            case QelMappingMode::AllSame: material = materialIndices.empty() ? 0 : materialIndices[0]; break;
            case QelMappingMode::ByPolygon: material = ItemAt(materialIndices, p); break;
            case QelMappingMode::ByPolygonVertex: material = ItemAt(materialIndices, c0); break;
            default: break;
            }
            if (material < 0) material = 0;
        }
        if (textured) {
            switch (textureElement ? textureElement->GetMappingMode() : QelMappingMode::None) {
            case QelMappingMode::None:
                texture1 = ItemAt(firstIndices, c0);
                texture2 = ItemAt(secondIndices, c0);
                break;
            case QelMappingMode::AllSame:
                if (!firstIndices.empty()) texture1 = firstIndices[0];
                texture2 = ItemAt(secondIndices, 0);
                break;
            case QelMappingMode::ByPolygon:
                texture1 = ItemAt(firstIndices, p);
                texture2 = ItemAt(secondIndices, p);
                break;
            default: break;
            }
        }
        for (int i = 0; i + 2 < indices; i += 3) {
            const int a = list[i], b = list[i + 1], c = list[i + 2];
            Faceulv& out = record->faces[face];
            out = {uint16_t(vertexOf(p, a)), uint16_t(vertexOf(p, b)), uint16_t(vertexOf(p, c)), 7};
            const QelVector4& pa = controlPoints[mesh->GetPolygonVertex(p, a)];
            const QelVector4& pb = controlPoints[mesh->GetPolygonVertex(p, b)];
            const QelVector4& pc = controlPoints[mesh->GetPolygonVertex(p, c)];
            QelVector4 normal = (pc - pb).CrossProduct(pa - pb);
            normal.Normalize();
            bool flat = !normals.empty();
            for (int corner : {a, b, c}) {
                const int entry = DirectIndex(normalElement, normalIndices, p, mesh->GetPolygonVertex(p, corner),
                                              mesh->GetPolygonStart(p) + corner);
                flat = flat && entry >= 0 && size_t(entry) < normals.size() && normal == normals[size_t(entry)];
            }
            // Each flat face its own group, never bit 0 (the smooth faces' 1): 4, 16, ... 2^30, then
            // round again.
            record->smoothingGroups[face] = flat ? 1u << (2 * (1 + flatFaces++ % 15)) : 1u;
            if (materials) {
                const int m = material < materialCount ? material : 0;
                int first = textured && mesh->GetTexture(texture1, 0, kUlvDiffuse) ? texture1 : -1;
                int second = textured && twoLayers && mesh->GetTexture(texture2, 0, kUlvDiffuse) ? texture2 : -1;
                if (first < 0 && second >= 0) {
                    first = second;
                    second = -1;
                }
                groups[{m, first < 0 ? textureCount : first, second < 0 ? textureCount : second}].push_back(
                    uint16_t(face));
            }
            ++face;
        }
    }

    if (materials && !groups.empty()) {
        record->materialGroupCount = uint16_t(groups.size());
        AllocMeshArraysulv(record, 0xFF);
        uint16_t g = 0;
        for (const auto& [combination, faces] : groups) {
            if (IsErrorPendingulv() || !record->materialGroups) break;
            AllocMaterialGroupFacesulv(record, g, uint16_t(faces.size()));
            MeshMaterialGroupulv& group = record->materialGroups[g];
            if (!group.faces) break;
            group.faceCount = uint16_t(faces.size());
            std::copy(faces.begin(), faces.end(), group.faces);
            if (Materialulv* converted = ConvertMaterial(mesh, combination[0], combination[1], combination[2])) {
                // Group names hold 15 characters here, as the material names do.
                CopyFixedNameulv(group.name, 16, converted->name);
                PutMaterialulv(mDatabase, converted);
                ReleaseMaterialulv(&converted);
            }
            ++g;
        }
    }
    record->fastDisplay = 1;
    return record;
}

bool QelUlvWriter::ShortenFileName(QelString& name)
{
    if (name.Length() < 13) return true;
    const int dot = name.Find('.');
    const size_t kept = dot < 0 || dot > 7 ? 8 : size_t(dot);
    QelString shorter = name.Left(kept);
    if (dot >= 0) shorter += name.Mid(size_t(dot));
    // A dot early in a long name keeps a long rest: the map field holds 12 characters, and the
    // copied file must carry the name the material gives.
    if (shorter.Length() > 12) shorter = shorter.Left(12);
    name = shorter;
    return false;
}

bool QelUlvWriter::CopyTextureFile(const char* source)
{
    if (!source || !*source) return false;
    QelString folder = QelPathUtils::GetFolderName(mFileName);
    if (folder.IsEmpty()) folder = QelPathUtils::GetCurrentFolder();
    QelString name = QelPathUtils::GetFileName(source);
    ShortenFileName(name);
    // The copy lands inside the output folder, whatever the name holds.
    QelString target;
    if (!QelPathUtils::ResolveInFolder(folder, name, target)) {
        ReportDetail(QelString("Error writing texture file \"") + name + "\".\n");
        return false;
    }
    if (QelFileUtils::Exists(target)) return true;
    QelFile in;
    if (!in.OpenRegular(source, true, QelNamedFileLimit::kImage)) {
        ReportDetail(QelString("Unable to locate texture file \"") + source + "\".\n");
        return false;
    }
    QelFile out;
    if (!out.CreateNew(target, true)) {
        ReportDetail(QelString("Error writing texture file \"") + target + "\".\n");
        in.Close();
        return false;
    }
    // Whole when every byte the file held at its opening came over.
    const int64_t size = in.GetSize();
    int64_t copied = 0;
    char block[1024];
    bool ok = true;
    for (;;) {
        const size_t read = in.Read(block, sizeof block);
        if (read == 0) break;
        copied += int64_t(read);
        if (out.Write(block, read) != read) {
            ok = false;
            break;
        }
    }
    ok = ok && copied == size && in.GetError() == 0;
    in.Close();
    ok = out.Close() && ok;
    if (!ok) {
        // What we made half is ours to remove.
        QelFileUtils::Delete(target);
        ReportDetail(QelString("Error writing texture file \"") + target + "\".\n");
    }
    return ok;
}

void QelUlvWriter::FillTexture(TextureMapulv& map, QelTexture* texture, const char* materialName, bool second)
{
    QelFileTexture* file = QelCast<QelFileTexture>(texture);
    const QelString fileName(file ? file->GetFileName() : "");
    QelString mapName = fileName;
    if (fileName.Length() >= 12) {
        const QelString last = QelPathUtils::GetFileName(fileName);
        mapName = last;
        if (!ShortenFileName(mapName))
            ReportDetail(QelString("Texture filename: \"") + last + "\" is too long.\nTexture filename changed to: \"" +
                         mapName + "\" in material \"" + materialName + "\" by \"" + fileName +
                         "\" in order to function properly.\n\n");
    }
    CopyFixedNameulv(map.fileName, sizeof(map.fileName), mapName);
    double percentage = 1.0;
    if (second) {
        percentage = texture->GetDefaultAlpha();
        if (texture->GetBlendMode() == 1) percentage *= 0.5;
    }
    map.percentage = float(percentage);
    map.tiling = texture->GetWrapModeU() != 0 ? 2 : 1;
    const double tu = texture->GetTranslationU(), tv = texture->GetTranslationV();
    // A zero scale has no inverse: it is taken as 1.
    const double su = texture->GetScaleU() != 0.0 ? texture->GetScaleU() : 1.0;
    const double sv = texture->GetScaleV() != 0.0 ? texture->GetScaleV() : 1.0;
    const double angle = texture->GetRotationW();
    if (angle == 0.0) {
        map.uOffset = float(-(tu / su) - (1.0 - 1.0 / su) * 0.5);
        map.vOffset = float(tv / sv + (1.0 - 1.0 / sv) * 0.5);
    } else {
        QelAffineMatrix turn;
        turn.SetRotation(QelVector4(0.0, 0.0, -angle, 0.0));
        const QelVector4 point = turn.TransformPoint(QelVector4(-(tu - 0.5) / su, -(tv - 0.5) / sv, 0.0, 1.0));
        map.uOffset = float(point.x - 0.5);
        map.vOffset = float(-(point.y - 0.5));
        map.angle = float(-angle);
    }
    map.uScale = float(texture->GetScaleU());
    map.vScale = float(texture->GetScaleV());
}

Materialulv* QelUlvWriter::ConvertMaterial(QelMesh* mesh, int materialIndex, int firstTexture, int secondTexture)
{
    if (!mesh) return nullptr;
    const int textureCount = mesh->GetTextureCount(0, kUlvDiffuse);
    QelObject* material = mesh->GetMaterial(materialIndex, 0);
    auto textureAt = [&](int index) {
        return index >= 0 && index < textureCount ? QelCast<QelTexture>(mesh->GetTexture(index, 0, kUlvDiffuse))
                                                  : nullptr;
    };
    QelTexture* a = textureAt(firstTexture);
    QelTexture* b = textureAt(secondTexture);
    auto usableTexture = [](QelTexture* texture) {
        return texture && texture->GetMappingType() == kQelTextureMappingUV && texture->GetTextureUse() == 0;
    };
    if (b && !usableTexture(b)) b = nullptr;
    if (a && !usableTexture(a)) a = b;
    for (QelTexture** texture : {&a, &b}) {
        if (!*texture) continue;
        QelFileTexture* file = QelCast<QelFileTexture>(*texture);
        if (!file || !file->GetFileName()[0])
            *texture = nullptr;
        else
            CopyTextureFile(file->GetFileName());
    }

    Materialulv* record = nullptr;
    InitMaterialulv(&record);
    if (!record) return nullptr;
    if (!material) return record;

    // Values by property name: Lambert materials have no specular ones, other classes what they hold.
    auto color = [material](const char* name, double* out) {
        const QelProperty property = material->FindProperty(name);
        if (!property.IsValid()) return false;
        const QelDouble3 value = property.Get<QelDouble3>();
        for (int i = 0; i < 3; ++i) out[i] = value.data[i];
        return true;
    };
    auto factor = [material](const char* name, double& out) {
        const QelProperty property = material->FindProperty(name);
        if (!property.IsValid()) return false;
        out = property.Get<double>();
        return true;
    };
    auto scaledColor = [&](const char* colorName, const char* factorName, float* out) {
        double value[3];
        double scale = 1.0;
        if (!color(colorName, value)) return;
        factor(factorName, scale);
        for (int i = 0; i < 3; ++i) out[i] = float(value[i] * scale);
    };
    auto averaged = [&](const char* colorName, const char* factorName, float& out) {
        double value[3];
        double scale = 1.0;
        const bool hasColor = color(colorName, value);
        const bool hasFactor = factor(factorName, scale);
        if (!hasColor && !hasFactor) return;
        const double average = hasColor ? (value[0] + value[1] + value[2]) / 3.0 : 1.0;
        out = float(average * scale);
    };
    scaledColor("AmbientColor", "AmbientFactor", record->ambient);
    scaledColor("DiffuseColor", "DiffuseFactor", record->diffuse);
    double specular[3];
    if (color("SpecularColor", specular))
        for (int i = 0; i < 3; ++i) record->specular[i] = float(specular[i]);
    double value = 0.0;
    if (factor("SpecularFactor", value)) record->shininessStrength = float(value * 0.75);
    if (factor("ShininessExponent", value)) {
        const double level = value > 0.0 ? std::log(value) / std::log(2.0) / 10.0 : 0.0;
        record->shininess = float(std::clamp(level, 0.0, 1.0));
    }
    averaged("EmissiveColor", "EmissiveFactor", record->selfIllumination);
    averaged("TransparentColor", "TransparencyFactor", record->transparency);
    record->shading = 3;
    record->twoSided = 1;

    // The first combination of a material to be written takes the material's name; the same
    // combination on a later mesh is the same material again. Another texture on a material
    // already written makes a material of its own, named after the mesh.
    char name[64];
    const auto key = std::make_tuple(static_cast<const QelObject*>(material), static_cast<const QelTexture*>(a),
                                     static_cast<const QelTexture*>(b));
    auto known = mMaterialNames.find(key);
    if (known != mMaterialNames.end())
        std::snprintf(name, sizeof name, "%s", known->second.c_str());
    else if (mNamedMaterials.insert(material).second)
        std::snprintf(name, sizeof name, "%s", material->GetName());
    else if (!a)
        std::snprintf(name, sizeof name, "%d.Mat%d", mMeshCounter, materialIndex);
    else if (!b)
        std::snprintf(name, sizeof name, "%d.Mat%dTex%d", mMeshCounter, materialIndex, firstTexture);
    else
        std::snprintf(name, sizeof name, "%d.Mat%dT%dT%d", mMeshCounter, materialIndex, firstTexture, secondTexture);
    name[15] = '\0';
    mMaterialNames.emplace(key, name);
    CopyFixedNameulv(record->name, sizeof(record->name), name);
    if (a) FillTexture(record->texture, a, record->name, false);
    if (b) FillTexture(record->texture2, b, record->name, true);
    return record;
}
