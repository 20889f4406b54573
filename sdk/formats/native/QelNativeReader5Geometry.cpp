// QelNativeReader5: NURBS and patch attributes of model records, through the NURBS reading every
// native reader shares. Files of the newer layout give them layer elements; legacy files give them
// the per-geometry material, texture, link and shape lists instead, with "GeometryLayer" records
// placing the textures and UVs of further layers, and legacy meshes their texture indices and UVs.
#include "sdk/formats/native/QelNativeReader5.h"

#include "sdk/core/QelVector2.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeLayerReading.h"
#include "sdk/formats/native/QelNativeReader5State.h"
#include "sdk/formats/native/QelNativeNurbsReading.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/shading/QelFileTexture.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

bool QelNativeReader5::ReadNurbs(QelNurbs* nurbs)
{
    QelNativeFile& file = *GetFile();
    QelNativeSurfaceRules rules;
    rules.closedIsPeriodic = file.ReadIntField("NurbVersion", 0) <= 100;
    rules.multiplicities = true;
    rules.formErrorCode = kQelStatusInvalidParameter;
    rules.formError = "Type of nurb unknown";
    const bool valid = QelNativeNurbsReading(file, mStatus).ReadSurface(nurbs, "NurbOrder", rules);
    ReadSurfaceLists5(nurbs);
    return valid;
}

bool QelNativeReader5::ReadPatch(QelPatch* patch)
{
    GetFile()->ReadIntField("PatchVersion", 100);
    QelNativeNurbsReading(*GetFile(), mStatus).ReadPatch(patch);
    ReadSurfaceLists5(patch);
    return true;
}

void QelNativeReader5::ReadSurfaceLists5(QelGeometry* geometry)
{
    if (!GetFile()->IsNestedSceneMode()) {
        ReadGeometryLists(geometry);
        return;
    }
    ReadMaterialList5(geometry);
    ReadTextureList5(geometry);
    ReadLinkList(geometry);
    ReadShapeList(geometry);
    ReadGeometryLayers5(geometry);
    // Legacy surfaces end with an empty layer after what the lists made; layer 0's materials and
    // textures cover the whole surface.
    geometry->CreateLayer();
    if (QelLayer* layer = geometry->GetLayer(0)) {
        if (QelLayerElementMaterial* materials = layer->GetMaterials())
            materials->SetMappingMode(QelMappingMode::AllSame);
        if (QelLayerElementTexture* textures = layer->GetTextures(QelLayer::kFirstChannel))
            textures->SetMappingMode(QelMappingMode::AllSame);
    }
    CheckLegacyTextureIndices5(geometry);
    QelCheckNativeLayerElements(geometry, mStatus);
}

// ---- Legacy texture layers, texture indices and UVs --------------------------------------------

namespace {

// The ints of the current field, at most limit of them (fewer when the field holds fewer).
std::vector<int> ReadInts(QelNativeFile& file, int64_t limit)
{
    std::vector<int> values;
    const int available = file.GetValueCount();
    const int64_t count = available < limit ? available : limit;
    values.reserve(size_t(count > 0 ? count : 0));
    for (int64_t i = 0; i < count; ++i) values.push_back(file.ReadInt());
    return values;
}

} // namespace

bool QelNativeReader5::ReadGeometryLayers5(QelGeometry* geometry)
{
    QelNativeFile& file = *GetFile();
    if (file.GetFieldInstanceCount("GeometryLayer") == 0) {
        // Without texture layer records the list's textures go to layer 0's diffuse channel.
        if (QelCast<QelMesh>(geometry))
            for (QelFileTexture* texture : mState->legacyTextures) geometry->AddTexture(texture, 0, QelLayer::kFirstChannel);
        return true;
    }
    bool result = true;
    while (file.BeginReadField("GeometryLayer")) {
        if (file.BeginReadBlock()) {
            if (file.BeginReadField("LayerTextureInfo")) {
                if (file.BeginReadBlock()) {
                    const int layer = geometry->CreateLayer();
                    result = (layer >= 0 && ReadLayerTextureInfo5(geometry, layer)) && result;
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    return result;
}

bool QelNativeReader5::ReadLayerTextureInfo5(QelGeometry* geometry, int layerIndex)
{
    QelNativeFile& file = *GetFile();
    QelLayer* layer = geometry->GetLayer(layerIndex);
    if (!layer) return false;
    QelMesh* mesh = QelCast<QelMesh>(geometry);
    QelLayerElementTexture* textures = layer->GetTextures(QelLayer::kFirstChannel);
    if (!textures) {
        textures = QelLayerElementTexture::Create(geometry, "");
        if (!textures) return false;
        layer->SetTextures(QelLayer::kFirstChannel, textures);
    }
    bool result = true;
    textures->SetReferenceMode(QelReferenceMode::IndexToDirect);
    const int textureMode = file.ReadIntField("TextureMode", 0);
    QelMappingMode mapping = QelMappingMode::None;
    if (textureMode == 2) mapping = QelMappingMode::AllSame;
    else if (textureMode == 6 && mesh) mapping = QelMappingMode::ByPolygon;
    else if (textureMode != 0) result = false;
    textures->SetMappingMode(mapping);
    textures->SetBlendMode(file.ReadIntField("TextureBlendMode", 2));
    QelLayerElementArray* direct = textures->GetDirectArray();
    QelLayerElementArray* index = textures->GetIndexArray();
    const std::vector<QelFileTexture*>& list = mState->legacyTextures;
    const auto named = [&](int id) { return id >= 0 && size_t(id) < list.size(); };
    if (direct && index) {
        if (mapping == QelMappingMode::ByPolygon) {
            const int polygons = mesh->GetPolygonCount();
            if (polygons > 0 && file.BeginReadField("TextureId")) {
                // One id per polygon; the first use of an id appends its texture.
                std::unordered_map<int, int> used;
                const std::vector<int> ids = ReadInts(file, polygons);
                file.EndReadField();
                if (int(ids.size()) < polygons) result = false;
                for (int p = 0; p < polygons; ++p) {
                    const int id = p < int(ids.size()) ? ids[size_t(p)] : -1;
                    int entry = 0;
                    if (!named(id)) {
                        result = false;
                    } else {
                        const auto found = used.find(id);
                        entry = found != used.end() ? found->second : direct->Add<void*>(list[size_t(id)]);
                        used.emplace(id, entry);
                    }
                    index->Add<int>(entry);
                }
            }
        } else {
            const int id = file.ReadIntField("TextureId", 0);
            if (named(id)) index->Add<int>(direct->Add<void*>(list[size_t(id)]));
        }
    }
    const int uvMode = file.ReadIntField("UVMode", 0);
    if (uvMode == 0) return result;
    struct UVMode {
        int mode;
        QelMappingMode mapping;
        QelReferenceMode reference;
        bool meshOnly;
    };
    static constexpr UVMode kUVModes[] = {
        {3, QelMappingMode::ByControlPoint, QelReferenceMode::Direct, false},
        {4, QelMappingMode::ByControlPoint, QelReferenceMode::IndexToDirect, false},
        {7, QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct, true},
        {8, QelMappingMode::ByPolygonVertex, QelReferenceMode::IndexToDirect, true},
    };
    QelLayerElementUV* uvs = QelLayerElementUV::Create(geometry, "");
    if (!uvs) return false;
    layer->SetUVs(uvs, QelLayer::kFirstChannel);
    const UVMode* row = nullptr;
    for (const UVMode& candidate : kUVModes)
        if (candidate.mode == uvMode && (mesh || !candidate.meshOnly)) row = &candidate;
    if (!row) return false;
    uvs->SetMappingMode(row->mapping);
    uvs->SetReferenceMode(row->reference);
    QelLayerElementArray* uvDirect = uvs->GetDirectArray();
    QelLayerElementArray* uvIndex = uvs->GetIndexArray();
    if (!uvDirect || !uvIndex) return false;
    const int declared = file.ReadIntField("UVCount", 0);
    if (declared > 0 && file.BeginReadField("UV")) {
        // As many pairs as declared and held.
        const int pairs = file.GetValueCount() / 2 < declared ? file.GetValueCount() / 2 : declared;
        for (int i = 0; i < pairs; ++i) {
            const double u = file.ReadDouble();
            uvDirect->Add(QelVector2(u, file.ReadDouble()));
        }
        file.EndReadField();
    }
    if (row->reference != QelReferenceMode::IndexToDirect) return result;
    const int needed =
        row->mapping == QelMappingMode::ByControlPoint ? geometry->GetControlPointsCount() : mesh->GetPolygonVertexCount();
    if (needed > 0 && file.BeginReadField("UVId")) {
        const int uvCount = uvDirect->GetCount();
        for (int value : ReadInts(file, needed)) {
            if (value < 0 || value >= uvCount) {
                value = 0;
                result = false;
            }
            uvIndex->Add<int>(value);
        }
        file.EndReadField();
    }
    return result;
}

void QelNativeReader5::ReadLegacyTextureIds5(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    QelLayer* layer = mesh->GetLayer(0);
    if (file.BeginReadField("TextureId")) {
        if (!layer) layer = mesh->GetLayer(mesh->CreateLayer());
        QelLayerElementTexture* element = layer ? layer->GetTextures(QelLayer::kFirstChannel) : nullptr;
        if (layer && !element) {
            element = QelLayerElementTexture::Create(mesh, "");
            if (element) layer->SetTextures(QelLayer::kFirstChannel, element);
        }
        if (QelLayerElementArray* index = element ? element->GetIndexArray() : nullptr) {
            index->Clear();
            QelNativeLayerReading(file, GetManager(), 5).ReadIntArrayInto(index);
        }
        file.EndReadField();
        return;
    }
    QelLayerElementTexture* element = layer ? layer->GetTextures(QelLayer::kFirstChannel) : nullptr;
    QelLayerElementArray* index = element ? element->GetIndexArray() : nullptr;
    const int last = mesh->GetTextureCount(0, QelLayer::kFirstChannel) - 1;
    if (index && last >= 0) index->Add<int>(last);
}

void QelNativeReader5::ReadLegacyUVs5(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    const bool field = file.BeginReadField("GeometryUVInfo");
    const bool block = field && file.BeginReadBlock();
    if (!mState->legacyTextures.empty()) {
        const QelString mapping = file.ReadStringField("MappingInformationType", "");
        mesh->InitTextureUV(mapping == "ByVertice" ? 1 : mapping == "ByPolygon" ? 2 : 5);
        QelLayer* layer = mesh->GetLayer(0);
        QelLayerElementUV* uvs = layer ? layer->GetUVs(QelLayer::kFirstChannel) : nullptr;
        QelLayerElementArray* direct = uvs ? uvs->GetDirectArray() : nullptr;
        QelLayerElementArray* index = uvs ? uvs->GetIndexArray() : nullptr;
        const bool byPolygonVertex = uvs && uvs->GetMappingMode() == QelMappingMode::ByPolygonVertex;
        const char* uvField = file.GetFieldInstanceCount("TextureUV") > 0 ? "TextureUV" : "TexturePUV";
        if (direct && file.BeginReadField(uvField)) {
            const int pairs = file.GetValueCount() / 2;
            const int count = byPolygonVertex ? pairs : mesh->GetControlPointsCount();
            direct->Clear();
            direct->SetCount(count);
            // Pairs the field does not hold stay at zero; the check after the read drops a short element.
            for (int i = 0; i < count && i < pairs; ++i) {
                const double u = file.ReadDouble();
                direct->SetAt(i, QelVector2(u, file.ReadDouble()));
            }
            file.EndReadField();
        }
        if (byPolygonVertex && index && direct) {
            const char* indexField =
                file.GetFieldInstanceCount("TextureVertexIndex") > 0 ? "TextureVertexIndex" : "TextureUVVerticeIndex";
            if (file.BeginReadField(indexField)) {
                if (file.GetValueCount() > 0) {
                    index->Clear();
                    QelNativeLayerReading(file, GetManager(), 5).ReadIntArrayInto(index);
                }
                file.EndReadField();
            } else {
                index->Clear();
                for (int i = 0; i < direct->GetCount(); ++i) index->Add<int>(i);
            }
        }
    }
    if (block) file.EndReadBlock();
    if (field) file.EndReadField();
}

void QelNativeReader5::FixLegacyTextures5(QelMesh* mesh)
{
    const std::vector<QelFileTexture*>& list = mState->legacyTextures;
    std::vector<QelLayerElementTexture*> elements;
    for (int l = 0; l < mesh->GetLayerCount(); ++l)
        if (QelLayerElementTexture* element = mesh->GetLayer(l)->GetTextures(QelLayer::kFirstChannel))
            elements.push_back(element);
    if (elements.size() < 2 || list.empty()) return;
    for (QelLayerElementTexture* element : elements) {
        if (element->GetReferenceMode() != QelReferenceMode::IndexToDirect) continue;
        QelLayerElementArray* direct = element->GetDirectArray();
        QelLayerElementArray* index = element->GetIndexArray();
        if (!direct || !index) continue;
        // Old files indexed the node's texture list: each index gets its texture, the first one
        // past the list's end. Indices past both the list and the index array are left to the
        // check after the read, so that a crafted index cannot grow the array without bound.
        const int bound = index->GetCount() > int(list.size()) ? index->GetCount() : int(list.size());
        for (int i = 0; i < index->GetCount(); ++i) {
            const int k = index->GetAt<int>(i);
            if (k < 0 || k >= bound) continue;
            while (direct->GetCount() <= k) {
                const size_t c = size_t(direct->GetCount());
                direct->Add<void*>(c < list.size() ? list[c] : list[0]);
            }
        }
    }
}

void QelNativeReader5::CheckLegacyTextureIndices5(QelLayerContainer* geometry)
{
    // Legacy texture elements hold their textures in the direct array: an index past it would be
    // read past the array by whoever resolves the textures.
    int refused = 0;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        QelLayerElementTexture* element = geometry->GetLayer(l)->GetTextures(QelLayer::kFirstChannel);
        if (!element || element->GetReferenceMode() == QelReferenceMode::Direct) continue;
        QelLayerElementArray* direct = element->GetDirectArray();
        QelLayerElementArray* index = element->GetIndexArray();
        const int textures = direct ? direct->GetCount() : 0;
        for (int i = 0; index && i < index->GetCount(); ++i) {
            const int k = index->GetAt<int>(i);
            if (k >= -1 && k < textures) continue;
            index->SetAt<int>(i, -1);
            ++refused;
        }
    }
    if (refused > 0 && mStatus)
        mStatus->SetCode(kQelStatusFailure, "%s: %d texture indices name no texture", geometry->GetName(), refused);
}
