// Scene-wide operations: what the native readers run once a file is read (index-form texture and
// material elements turned into references, inherit types of old skeletons) and what the writers
// run before writing (index-to-direct elements with their objects connected, asset-reference
// materials replaced by placeholders), plus a few whole-scene passes a caller may want.
#include "sdk/core/QelString.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

namespace {

constexpr int kQelSceneOpsMaterialType = 4;
constexpr const char* kQelSceneOpsAssetProperty = "HLVRAssetReferenceID";

// The class of each attribute type code, in code order.
struct QelSceneOpsAttributeClass {
    int code;
    const char* className;
};
constexpr QelSceneOpsAttributeClass kQelSceneOpsAttributeClasses[] = {
    {0, "QelNodeAttribute"},     {1, "QelNull"},         {2, "QelMarker"},           {3, "QelSkeleton"},
    {4, "QelMesh"},              {5, "QelNurbs"},        {6, "QelPatch"},            {7, "QelCamera"},
    {8, "QelCameraStereo"},      {9, "QelCameraSwitcher"}, {10, "QelLight"},         {11, "QelOpticalReference"},
    {12, "QelMarker"},           {13, "QelNurbsCurve"},  {14, "QelTrimNurbsSurface"}, {15, "QelBoundary"},
    {16, "QelNurbsSurface"},     {17, "QelShape"},       {18, "QelLODGroup"},        {19, "QelSubDiv"},
    {20, "QelCachedEffect"},     {21, "QelLine"},
};

// The node's source objects of a class looked up by name, in connection order (none while the
// class is not registered).
void QelSceneOpsSourcesOfClass(const QelNode* node, const char* className, QelArray<QelObject*>& objects)
{
    objects.Clear();
    const QelClassId classId = QelManager::FindClass(className);
    if (!node || !classId.IsValid()) return;
    const QelProperty& root = node->GetRootProperty();
    const int count = root.GetSourceObjectCount(classId);
    for (int i = 0; i < count; ++i) objects.Add(root.GetSourceObject(classId, i));
}

void QelSceneOpsNodeMaterials(const QelNode* node, QelArray<QelObject*>& materials)
{
    materials.Clear();
    const int count = node ? node->GetMaterialCount() : 0;
    for (int i = 0; i < count; ++i) materials.Add(node->GetMaterial(i));
}

int QelSceneOpsAttributeType(const QelNode* node)
{
    const QelNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
    return attribute ? int(attribute->GetAttributeType()) : 0;
}

// Mode 1 or 2 into 2: index entry k becomes the direct position of the k-th object (appended
// when absent), or -1 when there is no k-th object.
void QelSceneOpsResolveIndices(QelLayerElement* element, const QelArray<QelObject*>& objects)
{
    QelLayerElementArray* direct = element->GetDirectArray();
    QelLayerElementArray* indices = element->GetIndexArray();
    if (!direct || !indices) return;
    const int count = indices->GetCount();
    for (int k = 0; k < count; ++k) {
        const int entry = indices->GetAt<int>(k);
        int position = -1;
        if (entry >= 0 && entry < objects.GetCount() && objects[entry]) {
            QelObject* object = objects[entry];
            position = direct->Find<QelObject*>(object);
            if (position < 0) position = direct->Add<QelObject*>(object);
        }
        indices->SetAt<int>(k, position);
    }
    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
}

// Direct mode: the direct array is completed from the objects past its current count.
void QelSceneOpsFillDirect(QelLayerElement* element, const QelArray<QelObject*>& objects)
{
    QelLayerElementArray* direct = element->GetDirectArray();
    if (!direct) return;
    for (int count = direct->GetCount(); count >= 0 && count < objects.GetCount(); count = direct->GetCount())
        if (direct->Add<QelObject*>(objects[count]) < 0) break;
}

// Direct mode into index-to-direct with one index per direct entry, its own position.
void QelSceneOpsIndexEveryEntry(QelLayerElement* element)
{
    QelLayerElementArray* direct = element->GetDirectArray();
    QelLayerElementArray* indices = element->GetIndexArray();
    if (!direct || !indices) return;
    const int count = direct->GetCount();
    indices->Clear();
    indices->SetCount(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) indices->SetAt<int>(i, i);
    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
}

void QelSceneOpsConnectDirectObjects(QelLayerElement* element, QelNode* node)
{
    QelLayerElementArray* direct = element->GetDirectArray();
    if (!direct) return;
    QelProperty& root = node->GetRootProperty();
    const int count = direct->GetCount();
    for (int i = 0; i < count; ++i) {
        QelObject* object = direct->GetAt<QelObject*>(i);
        if (object && !root.IsConnectedSourceObject(object)) root.ConnectSourceObject(object);
    }
}

struct QelSceneOpsReplacement {
    QelObject* material;
    QelObject* placeholder;
};

int QelSceneOpsFindReplacement(const QelArray<QelSceneOpsReplacement>& replaced, const QelObject* material)
{
    for (int i = 0; i < replaced.GetCount(); ++i)
        if (replaced[i].material == material) return i;
    return -1;
}

// A plain object named like the material that carries only its asset reference id.
QelObject* QelSceneOpsMakePlaceholder(QelScene* scene, QelObject* material, const QelProperty& asset)
{
    QelObject* placeholder = QelObject::Create(static_cast<QelObject*>(scene), material->GetName());
    if (!placeholder) return nullptr;
    const QelDataType& zstring = QelGetStandardDataType(kQelDataTypeZString);
    QelProperty copy = QelProperty::Create(placeholder, zstring, kQelSceneOpsAssetProperty, "");
    if (copy.IsValid()) {
        copy.ModifyFlag(kQelPropertyFlagDeclared, true);
        copy.Set<QelString>(asset.Get<QelString>());
    }
    return placeholder;
}

} // namespace

// ---- after reading ----

void QelScene::ResolveTextureLayerAfterReading(QelGeometry* geometry, int channel)
{
    if (!geometry || channel < QelLayer::kFirstChannel || channel > QelLayer::kLastChannel) return;
    QelNode* node = geometry->GetNode(0);
    if (!node) return;
    QelArray<QelObject*> textures;
    QelSceneOpsSourcesOfClass(node, "QelTexture", textures);
    const int layers = geometry->GetLayerCountOfType(channel);
    for (int n = 0; n < layers; ++n) {
        QelLayer* layer = geometry->GetLayerOfType(n, channel);
        QelLayerElementTexture* element = layer ? layer->GetTextures(channel) : nullptr;
        if (!element) continue;
        if (element->GetReferenceMode() == QelReferenceMode::Direct) {
            // Only the diffuse channel takes the node's textures in direct mode.
            if (channel == QelLayer::kFirstChannel) QelSceneOpsFillDirect(element, textures);
        } else {
            QelSceneOpsResolveIndices(element, textures);
        }
    }
}

void QelScene::ResolveTextureLayersAfterReading()
{
    for (int i = 0; i < GetGeometryCount(); ++i) {
        QelGeometry* geometry = GetGeometry(i);
        if (!geometry || !geometry->GetNode(0)) continue;
        for (int t = QelLayer::kFirstChannel; t <= QelLayer::kLastChannel; ++t) ResolveTextureLayerAfterReading(geometry, t);
    }
}

namespace {

// Every material element of every member geometry held by a node, with that node's materials.
template <typename Visit> void QelSceneOpsForEachMaterialElement(const QelScene& scene, Visit visit)
{
    for (int i = 0; i < scene.GetGeometryCount(); ++i) {
        QelGeometry* geometry = scene.GetGeometry(i);
        QelNode* node = geometry ? geometry->GetNode(0) : nullptr;
        if (!node) continue;
        QelArray<QelObject*> materials;
        QelSceneOpsNodeMaterials(node, materials);
        const int layers = geometry->GetLayerCountOfType(kQelSceneOpsMaterialType);
        for (int n = 0; n < layers; ++n) {
            QelLayer* layer = geometry->GetLayerOfType(n, kQelSceneOpsMaterialType);
            if (QelLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr) visit(element, materials);
        }
    }
}

} // namespace

void QelScene::ResolveMaterialLayersAfterReading()
{
    QelSceneOpsForEachMaterialElement(*this, [](QelLayerElement* element, const QelArray<QelObject*>& materials) {
        if (element->GetReferenceMode() == QelReferenceMode::Direct) QelSceneOpsFillDirect(element, materials);
        else QelSceneOpsResolveIndices(element, materials);
    });
}

void QelScene::ResolveIndexedMaterialLayers()
{
    QelSceneOpsForEachMaterialElement(*this, [](QelLayerElement* element, const QelArray<QelObject*>& materials) {
        if (element->GetReferenceMode() == QelReferenceMode::Index) QelSceneOpsResolveIndices(element, materials);
    });
}

void QelScene::FixLegacySkeletonInheritTypes(QelNode* start)
{
    if (!start) return;
    // Depth first in child order, on an explicit stack: a file may describe a very deep chain.
    QelArray<QelNode*> pending;
    for (int i = start->GetChildCount() - 1; i >= 0; --i) pending.Add(start->GetChild(i));
    while (pending.GetCount() > 0) {
        QelNode* child = pending.RemoveLast();
        if (!child) continue;
        int inherit = 0;
        child->GetTransformationInheritType(inherit);
        QelNode* parent = child->GetParent();
        if (child->GetOlderFileFlag() && child->GetTypedAttribute(kQelNodeGetSkeleton) && inherit == 2 && parent &&
            !parent->GetTypedAttribute(kQelNodeGetSkeleton))
            child->SetTransformationInheritType(1);
        for (int i = child->GetChildCount() - 1; i >= 0; --i) pending.Add(child->GetChild(i));
    }
}

// ---- before writing ----

void QelScene::PrepareTextureLayerForWriting(QelGeometry* geometry, int channel, QelNode* node)
{
    if (!geometry || !node || channel < QelLayer::kFirstChannel || channel > QelLayer::kLastChannel) return;
    const int layers = geometry->GetLayerCountOfType(channel);
    for (int n = 0; n < layers; ++n) {
        QelLayer* layer = geometry->GetLayerOfType(n, channel);
        QelLayerElementTexture* element = layer ? layer->GetTextures(channel) : nullptr;
        if (!element) continue;
        if (element->GetReferenceMode() == QelReferenceMode::Direct) QelSceneOpsIndexEveryEntry(element);
        if (element->GetReferenceMode() != QelReferenceMode::IndexToDirect) continue;
        QelSceneOpsConnectDirectObjects(element, node);
        QelLayerElementArray* direct = element->GetDirectArray();
        QelLayerElementArray* indices = element->GetIndexArray();
        if (!direct || !indices) continue;
        const int directCount = direct->GetCount();
        const int count = indices->GetCount();
        for (int k = 0; k < count; ++k)
            if (indices->GetAt<int>(k) >= directCount) indices->SetAt<int>(k, -1);
    }
}

void QelScene::PrepareTextureLayersForWriting()
{
    for (int i = 0; i < GetGeometryCount(); ++i) {
        QelGeometry* geometry = GetGeometry(i);
        if (!geometry) continue;
        const int nodes = geometry->GetNodeCount();
        if (nodes == 0) {
            for (int l = 0; l < geometry->GetLayerCount(); ++l) {
                QelLayer* layer = geometry->GetLayer(l);
                for (int t = QelLayer::kFirstChannel; t <= QelLayer::kLastChannel; ++t) {
                    QelLayerElementTexture* element = layer->GetTextures(t);
                    if (!element) continue;
                    // Every slot of this geometry lets go first, so none is left pointing at it.
                    geometry->ForgetElement(element);
                    // One that another geometry owns stays alive for that geometry's slots.
                    if (!element->GetOwner() || element->GetOwner() == geometry) element->Destroy();
                }
            }
            continue;
        }
        for (int j = 0; j < nodes; ++j) {
            QelNode* node = geometry->GetNode(j);
            for (int t = QelLayer::kFirstChannel; t <= QelLayer::kLastChannel; ++t)
                PrepareTextureLayerForWriting(geometry, t, node);
        }
    }
}

void QelScene::PrepareMaterialLayersForWriting()
{
    QelArray<QelSceneOpsReplacement> replaced;
    const QelDataType& zstring = QelGetStandardDataType(kQelDataTypeZString);
    for (int i = 0; i < GetGeometryCount(); ++i) {
        QelGeometry* geometry = GetGeometry(i);
        if (!geometry) continue;
        const int layers = geometry->GetLayerCountOfType(kQelSceneOpsMaterialType);
        const int nodes = geometry->GetNodeCount();
        if (nodes == 0) {
            // Every layer, not the n-th with a material: each removal renumbers those.
            for (int l = 0; l < geometry->GetLayerCount(); ++l) {
                QelLayerElementMaterial* element = geometry->GetLayer(l)->GetMaterials();
                if (!element) continue;
                geometry->ForgetElement(element);
                if (!element->GetOwner() || element->GetOwner() == geometry) element->Destroy();
            }
            continue;
        }
        for (int j = 0; j < nodes; ++j) {
            QelNode* node = geometry->GetNode(j);
            if (!node) continue;
            for (int n = 0; n < layers; ++n) {
                QelLayer* layer = geometry->GetLayerOfType(n, kQelSceneOpsMaterialType);
                QelLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
                QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
                if (!direct) continue;
                // Unbound, an empty array stays empty: such an element mirrors its node.
                element->SetOwner(nullptr, 0);
                const bool mirrors = direct->GetCount() == 0;
                element->SetOwner(geometry, j);
                if (element->GetReferenceMode() == QelReferenceMode::Direct) QelSceneOpsIndexEveryEntry(element);
                if (element->GetReferenceMode() == QelReferenceMode::IndexToDirect) {
                    QelSceneOpsConnectDirectObjects(element, node);
                    // The node's first materials as they stand now: replacing one disconnects it,
                    // which must not shift the ones still to be looked at.
                    QelArray<QelObject*> materials;
                    QelSceneOpsNodeMaterials(node, materials);
                    const int directCount = direct->GetCount();
                    QelProperty& root = node->GetRootProperty();
                    for (int l = 0; l < directCount && l < materials.GetCount(); ++l) {
                        QelObject* material = materials[l];
                        if (!material) continue;
                        const int earlier = QelSceneOpsFindReplacement(replaced, material);
                        if (earlier >= 0) {
                            root.ConnectSourceObject(replaced[earlier].placeholder);
                            continue;
                        }
                        const QelProperty asset = material->FindProperty(kQelSceneOpsAssetProperty, zstring, true);
                        if (!asset.IsValid()) continue;
                        QelObject* placeholder = QelSceneOpsMakePlaceholder(this, material, asset);
                        if (!placeholder) continue;
                        if (replaced.Add(QelSceneOpsReplacement{material, placeholder}) < 0) {
                            placeholder->Destroy();
                            continue;
                        }
                        root.DisconnectSourceObject(material);
                        root.ConnectSourceObject(placeholder);
                    }
                }
                element->SetOwner(nullptr, 0);
                if (mirrors) direct->Clear();
                element->SetOwner(geometry, 0);
            }
        }
    }
    if (replaced.GetCount() == 0) return;

    // Explicit direct arrays may still name a replaced material: they name its placeholder
    // instead, so no element is left holding a destroyed object. Unbound while written, so the
    // node's connections stay as they are.
    for (int i = 0; i < GetGeometryCount(); ++i) {
        QelGeometry* geometry = GetGeometry(i);
        const int layers = geometry ? geometry->GetLayerCountOfType(kQelSceneOpsMaterialType) : 0;
        for (int n = 0; n < layers; ++n) {
            QelLayer* layer = geometry->GetLayerOfType(n, kQelSceneOpsMaterialType);
            QelLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
            QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
            if (!direct) continue;
            QelLayerContainer* owner = element->GetOwner();
            const int instance = element->GetInstance();
            element->SetOwner(nullptr, 0);
            const int count = direct->GetCount();
            for (int k = 0; k < count; ++k) {
                const int at = QelSceneOpsFindReplacement(replaced, direct->GetAt<QelObject*>(k));
                if (at >= 0) direct->SetAt<QelObject*>(k, replaced[at].placeholder);
            }
            element->SetOwner(owner, instance);
        }
    }
    for (int i = 0; i < replaced.GetCount(); ++i) {
        QelObject* material = replaced[i].material;
        material->GetRootProperty().DisconnectAllDestinationObjects();
        material->GetRootProperty().DisconnectAllSourceObjects();
        material->Destroy(false);
    }
}

// ---- further passes ----

void QelScene::SyncInstanceVisibility()
{
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount(QelNodeAttribute::ClassId);
    for (int i = 0; i < count; ++i) {
        auto* attribute = static_cast<QelNodeAttribute*>(root.GetSourceObject(QelNodeAttribute::ClassId, i));
        const int nodes = attribute ? attribute->GetNodeCount() : 0;
        if (nodes < 2) continue;
        bool shown = true;
        for (int j = 0; j < nodes; ++j)
            if (QelNode* node = attribute->GetNode(j)) shown = shown && node->Show.Get<bool>();
        for (int j = 0; j < nodes; ++j)
            if (QelNode* node = attribute->GetNode(j)) node->Show.Set<bool>(shown);
    }
}

void QelScene::RegenerateNormalsByControlPoint()
{
    for (int i = 0; i < GetNodeCount(); ++i) {
        QelNode* node = GetNode(i);
        if (QelSceneOpsAttributeType(node) != int(QelAttributeType::Mesh)) continue;
        QelMesh* mesh = node->GetMesh<QelMesh>();
        const QelLayer* layer = mesh ? mesh->GetLayer(0) : nullptr;
        const QelLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        if (normals && normals->GetMappingMode() == QelMappingMode::ByPolygonVertex) mesh->GenerateNormals(true, true, false);
    }
}

void QelScene::RemoveNurbsCurveAttributes()
{
    for (int i = 0; i < GetNodeCount(); ++i) {
        QelNode* node = GetNode(i);
        if (QelSceneOpsAttributeType(node) == int(QelAttributeType::NurbsCurve)) node->SetNodeAttribute(nullptr);
    }
}

QelClassId QelScene::GetAttributeClassId(int attributeType)
{
    for (const QelSceneOpsAttributeClass& row : kQelSceneOpsAttributeClasses)
        if (row.code == attributeType) return QelManager::FindClass(row.className);
    return QelNodeAttribute::ClassId;
}
