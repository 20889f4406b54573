// Merging the meshes of several nodes into one world-space mesh under a new node: control points,
// polygons and edges follow one another with a running control-point offset, skins join cluster by
// cluster per bone, materials gather into one list, and each element type is merged when the
// meshes agree on its mapping.
#include "sdk/geometry/QelGeometryConverter.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cstdint>
#include <cstring>

namespace {

enum MergeGroup { kEveryMesh, kSomeMeshes };

// How the values of a merged element type are made (see the table of rules below).
enum MergeKind {
    kPlain,     // values as they are
    kDirection, // transformed like normals
    kUV,        // the UV set: values appended, index entries shifted
    kCrease,    // by edge only; 0.0 for meshes without
    kHole,      // by polygon only; false for meshes without
    kVisible,   // by polygon vertex, polygon or edge; true for meshes without
    kUserData,  // by polygon vertex, polygon or edge, column by column; zeros for meshes without
};

constexpr unsigned Bit(QelMappingMode mode) { return 1u << int(mode); }
constexpr unsigned kAnyMapping = ~0u;

struct MergeRule {
    int type;
    MergeGroup group;
    unsigned mappings;
    bool direct; // the new element takes a direct reference (else the element's default)
    MergeKind kind;
};

// In the order the merge runs them.
constexpr MergeRule kMergeRules[] = {
    {1, kEveryMesh, Bit(QelMappingMode::ByControlPoint) | Bit(QelMappingMode::ByPolygonVertex) | Bit(QelMappingMode::ByPolygon), true, kDirection},
    {8, kEveryMesh, Bit(QelMappingMode::ByPolygon) | Bit(QelMappingMode::ByEdge), false, kPlain},
    {6, kEveryMesh, Bit(QelMappingMode::ByControlPoint) | Bit(QelMappingMode::ByPolygonVertex), false, kUV},
    {7, kEveryMesh, Bit(QelMappingMode::ByControlPoint) | Bit(QelMappingMode::ByPolygonVertex), true, kPlain},
    {3, kEveryMesh, Bit(QelMappingMode::ByPolygonVertex) | Bit(QelMappingMode::ByPolygon), true, kDirection},
    {2, kEveryMesh, Bit(QelMappingMode::ByPolygonVertex) | Bit(QelMappingMode::ByPolygon), true, kDirection},
    {5, kEveryMesh, Bit(QelMappingMode::ByPolygonVertex) | Bit(QelMappingMode::ByPolygon), true, kPlain},
    {10, kSomeMeshes, kAnyMapping, false, kCrease},
    {11, kSomeMeshes, kAnyMapping, false, kHole},
    {13, kSomeMeshes, kAnyMapping, true, kVisible},
    {12, kSomeMeshes, kAnyMapping, true, kUserData},
};

struct MergeSource {
    QelNode* node;
    QelMesh* mesh;
    QelAffineMatrix world;
    int pointOffset;
};

QelAffineMatrix WorldMatrix(QelNode* node)
{
    const QelAffineMatrix geometric(node->GetGeometricTranslation(0), node->GetGeometricRotation(0),
                                    node->GetGeometricScaling(0));
    return node->EvaluateGlobalTransform(QelTime(QelTime::kInfinite), 0, false, false) * geometric;
}

QelMesh* NodeMesh(QelNode* node)
{
    QelNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
    if (attribute && attribute->GetAttributeType() == QelAttributeType::Mesh) return static_cast<QelMesh*>(attribute);
    for (int i = 0; node && i < node->GetNodeAttributeCount(); ++i) {
        attribute = node->GetNodeAttributeByIndex(i);
        if (attribute && attribute->GetAttributeType() == QelAttributeType::Mesh) return static_cast<QelMesh*>(attribute);
    }
    return nullptr;
}

// The first element of the type over the mesh's layers; for UVs the first of any channel.
QelLayerElement* FirstElement(QelMesh* mesh, int type)
{
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        const QelLayer* layer = mesh->GetLayer(l);
        if (type != 6) {
            if (QelLayerElement* element = layer->GetLayerElementOfType(type, false)) return element;
            continue;
        }
        for (int channel = QelLayer::kFirstChannel; channel <= QelLayer::kLastChannel; ++channel)
            if (QelLayerElement* element = layer->GetUVs(channel)) return element;
    }
    return nullptr;
}

int ItemCount(QelMesh* mesh, QelMappingMode mapping)
{
    switch (mapping) {
    case QelMappingMode::ByControlPoint: return mesh->GetControlPointsCount();
    case QelMappingMode::ByPolygonVertex: return mesh->GetPolygonVertexCount();
    case QelMappingMode::ByPolygon: return mesh->GetPolygonCount();
    case QelMappingMode::ByEdge: return mesh->GetEdgeCount();
    default: return 0;
    }
}

// A new element of the type in the first layer that lacks one (a new layer when all have one).
QelLayerElement* CreateInFreeLayer(QelMesh* mesh, int type, const QelLayerElementUserData* userDataModel)
{
    const int slotType = type == 6 ? QelLayer::kFirstChannel : type;
    const bool uv = type == 6;
    int l = 0;
    while (l < mesh->GetLayerCount() && mesh->GetLayer(l)->GetLayerElementOfType(slotType, uv)) ++l;
    if (l == mesh->GetLayerCount() && mesh->CreateLayer() < 0) return nullptr;
    QelLayer* layer = mesh->GetLayer(l);
    if (!layer) return nullptr;
    if (type == 12) {
        QelArray<QelDataType> types;
        QelArray<const char*> names;
        for (int c = 0; c < userDataModel->GetColumnCount(); ++c) {
            types.Add(userDataModel->GetDataType(c));
            names.Add(userDataModel->GetColumnName(c));
        }
        auto* element = QelLayerElementUserData::Create(mesh, userDataModel->GetName(), userDataModel->GetId(), types,
                                                        names);
        if (element) layer->SetUserData(element);
        return element;
    }
    return layer->CreateLayerElementOfType(slotType, uv);
}

bool SameColumns(QelLayerElementUserData* a, QelLayerElementUserData* b)
{
    if (a->GetColumnCount() != b->GetColumnCount()) return false;
    for (int c = 0; c < a->GetColumnCount(); ++c)
        if (a->GetDataType(c).GetType() != b->GetDataType(c).GetType()) return false;
    return true;
}

// Value i of an element, read through its index array unless its reference is direct; zeros when
// there is no such value.
void ReadValue(QelLayerElement* element, int i, uint8_t* item)
{
    std::memset(item, 0, 32);
    QelLayerElementArray* direct = element->GetDirectArray();
    if (!direct) return;
    int at = i;
    if (element->GetReferenceMode() != QelReferenceMode::Direct) {
        QelLayerElementArray* indices = element->GetIndexArray();
        at = indices && i >= 0 && i < indices->GetCount() ? indices->GetAt<int>(i) : -1;
    }
    if (at >= 0 && at < direct->GetCount()) direct->GetAt(at, item, kQelValueUndefined);
}

void MergeElementType(const MergeRule& rule, QelMesh* merged, const QelArray<MergeSource>& sources)
{
    const int count = sources.GetCount();
    QelArray<QelLayerElement*> elements;
    if (!elements.Resize(count)) return;
    QelMappingMode mapping = QelMappingMode::None;
    QelLayerElement* model = nullptr;
    for (int i = 0; i < count; ++i) {
        QelLayerElement* element = FirstElement(sources[i].mesh, rule.type);
        elements[i] = element;
        if (!element) {
            if (rule.group == kEveryMesh) return;
            continue;
        }
        if (!(rule.mappings & Bit(element->GetMappingMode()))) return;
        if (rule.kind == kUV && element->GetReferenceMode() != QelReferenceMode::IndexToDirect) return;
        if (!model) {
            model = element;
            mapping = element->GetMappingMode();
        } else if (element->GetMappingMode() != mapping) {
            return;
        }
        if (rule.kind == kUserData &&
            !SameColumns(static_cast<QelLayerElementUserData*>(model), static_cast<QelLayerElementUserData*>(element)))
            return;
    }
    if (!model) return;
    if (rule.kind == kCrease && mapping != QelMappingMode::ByEdge) return;
    if (rule.kind == kHole && mapping != QelMappingMode::ByPolygon) return;
    if ((rule.kind == kVisible || rule.kind == kUserData) && mapping != QelMappingMode::ByPolygonVertex &&
        mapping != QelMappingMode::ByPolygon && mapping != QelMappingMode::ByEdge)
        return;

    QelLayerElement* target =
        CreateInFreeLayer(merged, rule.type, rule.kind == kUserData ? static_cast<QelLayerElementUserData*>(model) : nullptr);
    if (!target) return;
    target->SetMappingMode(mapping);
    if (rule.kind == kUV) {
        target->SetName("MergedUVSet0");
        target->SetReferenceMode(QelReferenceMode::IndexToDirect);
    } else if (rule.direct) {
        target->SetReferenceMode(QelReferenceMode::Direct);
    }
    QelLayerElementArray* values = target->GetDirectArray();
    if (!values) return;

    if (rule.kind == kUserData) {
        auto* to = static_cast<QelLayerElementUserData*>(target);
        for (int i = 0; i < count; ++i) {
            auto* from = static_cast<QelLayerElementUserData*>(elements[i]);
            const int items = ItemCount(sources[i].mesh, mapping);
            for (int c = 0; c < to->GetColumnCount(); ++c) {
                QelLayerElementArray* column = to->GetColumnArray(c);
                QelLayerElementArray* source = from ? from->GetColumnArray(c) : nullptr;
                if (!column) continue;
                for (int k = 0; k < items; ++k) {
                    uint8_t item[8] = {};
                    if (source && k < source->GetCount()) source->GetAt(k, item, kQelValueUndefined);
                    column->Add(item, kQelValueUndefined);
                }
            }
        }
        return;
    }

    if (rule.kind == kUV) {
        QelLayerElementArray* indices = target->GetIndexArray();
        int shift = 0;
        for (int i = 0; i < count; ++i) {
            QelLayerElementArray* direct = elements[i]->GetDirectArray();
            QelLayerElementArray* index = elements[i]->GetIndexArray();
            const int uvCount = direct ? direct->GetCount() : 0;
            for (int k = 0; k < uvCount; ++k) values->Add<QelVector2>(direct->GetAt<QelVector2>(k));
            for (int k = 0; index && k < index->GetCount(); ++k) indices->Add<int>(index->GetAt<int>(k) + shift);
            shift += uvCount;
        }
        return;
    }

    for (int i = 0; i < count; ++i) {
        const int items = ItemCount(sources[i].mesh, mapping);
        QelAffineMatrix normalMatrix;
        if (rule.kind == kDirection) {
            QelNode* first = sources[i].mesh->GetNode(0);
            normalMatrix = (first ? WorldMatrix(first) : sources[i].world).Inverse().Transpose();
        }
        for (int k = 0; k < items; ++k) {
            uint8_t item[32];
            if (elements[i]) {
                ReadValue(elements[i], k, item);
            } else {
                std::memset(item, 0, sizeof item);
                if (rule.kind == kVisible) item[0] = 1;
            }
            if (rule.kind == kDirection) {
                QelVector4 v;
                std::memcpy(&v, item, sizeof v);
                v = normalMatrix.TransformPoint(v);
                std::memcpy(item, &v, sizeof v);
            }
            values->Add(item, kQelValueUndefined);
        }
    }
}

void MergeSkin(QelScene* scene, QelMesh* merged, QelMesh* source, int offset)
{
    auto* from = static_cast<QelSkin*>(source->GetDeformer(0, kQelDeformerSkin));
    if (!from) return;
    auto* skin = static_cast<QelSkin*>(merged->GetDeformer(0, kQelDeformerSkin));
    if (!skin) {
        skin = QelSkin::CreateInContainer(scene, "");
        if (!skin || merged->AddDeformer(skin) < 0) return;
    }
    for (int c = 0; c < from->GetClusterCount(); ++c) {
        QelCluster* cluster = from->GetCluster(c);
        QelCluster* found = nullptr;
        for (int k = 0; k < skin->GetClusterCount() && !found; ++k)
            if (skin->GetCluster(k)->GetLink() == cluster->GetLink()) found = skin->GetCluster(k);
        if (found) {
            for (int k = 0; k < cluster->GetIndexCount(); ++k)
                found->AddIndexAndWeight(cluster->GetIndexes()[k] + offset, cluster->GetWeights()[k]);
            continue;
        }
        QelCluster* made = QelCluster::CreateInContainer(scene, "");
        if (!made) continue;
        made->Copy(*cluster);
        // The points are in world space now.
        made->SetTransformMatrix(QelAffineMatrix());
        for (int k = 0; k < made->GetIndexCount(); ++k) made->GetIndexes()[k] += offset;
        skin->AddCluster(made);
    }
}

void MergeMaterials(QelNode* target, QelMesh* merged, const QelArray<MergeSource>& sources)
{
    QelArray<QelObject*> materials;
    for (int i = 0; i < sources.GetCount(); ++i) {
        QelNode* node = sources[i].node;
        if (node->GetMaterialCount() == 0) return;
        for (int k = 0; k < node->GetMaterialCount(); ++k) {
            QelObject* material = node->GetMaterial(k);
            if (materials.Find(material) < 0) materials.Add(material);
        }
    }
    QelLayer* layer = merged->GetLayer(0);
    if (!layer) layer = merged->GetLayer(merged->CreateLayer());
    if (!layer) return;
    QelLayerElementMaterial* element = QelLayerElementMaterial::Create(merged, "");
    if (!element) return;
    element->SetMappingMode(QelMappingMode::ByPolygon);
    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
    layer->SetMaterials(element);
    QelLayerElementArray* indices = element->GetIndexArray();
    for (int i = 0; i < sources.GetCount(); ++i) {
        QelNode* node = sources[i].node;
        QelArray<int> remap;
        for (int k = 0; k < node->GetMaterialCount(); ++k) remap.Add(materials.Find(node->GetMaterial(k)));
        QelMesh* mesh = sources[i].mesh;
        QelLayer* holder = mesh->GetLayerOfType(0, int(QelLayerElementType::Material));
        QelLayerElementMaterial* f = holder ? holder->GetMaterials() : nullptr;
        QelLayerElementArray* from = f ? f->GetIndexArray() : nullptr;
        const int fromCount = from ? from->GetCount() : 0;
        // Every polygon gets one entry: an index that names no material of the node gives -1, and a
        // mesh with no usable material element uses its node's first material.
        for (int q = 0; q < mesh->GetPolygonCount(); ++q) {
            int v = -2;
            if (f && f->GetMappingMode() == QelMappingMode::ByPolygon)
                v = q < fromCount ? from->GetAt<int>(q) : -1;
            else if (f && f->GetMappingMode() == QelMappingMode::AllSame)
                v = fromCount > 0 ? from->GetAt<int>(0) : -1;
            else
                v = 0;
            indices->Add<int>(v >= 0 && v < remap.GetCount() ? remap[v] : -1);
        }
    }
    for (int k = 0; k < materials.GetCount(); ++k) target->AddMaterial(materials[k]);
}

} // namespace

QelNode* QelGeometryConverter::MergeNodeMeshes(const QelArray<QelNode*>& nodes, const char* nodeName, QelScene* scene)
{
    if (nodes.GetCount() == 0 || !scene) return nullptr;
    QelNode* node = QelNode::CreateInContainer(scene, nodeName ? nodeName : "");
    QelMesh* merged = QelMesh::CreateInContainer(scene, "");
    if (!node || !merged) return nullptr;
    node->AddNodeAttribute(merged);

    QelArray<MergeSource> sources;
    int offset = 0;
    for (int i = 0; i < nodes.GetCount(); ++i) {
        QelMesh* mesh = NodeMesh(nodes[i]);
        if (!mesh) return nullptr;
        sources.Add(MergeSource{nodes[i], mesh, WorldMatrix(nodes[i]), 0});
    }
    for (int i = 0; i < sources.GetCount(); ++i) {
        MergeSource& source = sources[i];
        QelMesh* mesh = source.mesh;
        source.pointOffset = offset;
        const int points = mesh->GetControlPointsCount();
        if (!merged->SetControlPointCount(offset + points)) return nullptr;
        QelVector4* to = merged->GetControlPoints();
        const QelVector4* from = mesh->GetControlPoints();
        for (int k = 0; k < points; ++k) to[offset + k] = source.world.TransformPoint(from[k]);

        const int vertexOffset = merged->GetPolygonVertexCount();
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            merged->BeginPolygon(-1, -1, -1, true);
            for (int v = 0; v < mesh->GetPolygonSize(p); ++v) merged->AddPolygon(offset + mesh->GetPolygonVertex(p, v), -1);
            merged->EndPolygon();
        }
        // An edge starts at a polygon vertex; the copied polygons keep their corners in order.
        // Edges that start at no polygon vertex name no pair and are left out.
        int edgeCount = merged->GetEdgeCount();
        merged->SetEdgeCount(edgeCount + mesh->GetEdgeCount());
        for (int e = 0; e < mesh->GetEdgeCount(); ++e) {
            const int start = mesh->GetEdgeStart(e);
            if (start >= 0 && start < mesh->GetPolygonVertexCount())
                merged->SetEdgeStart(edgeCount++, vertexOffset + start);
        }
        merged->SetEdgeCount(edgeCount);

        MergeSkin(scene, merged, mesh, offset);
        offset += points;
    }
    MergeMaterials(node, merged, sources);
    for (const MergeRule& rule : kMergeRules) MergeElementType(rule, merged, sources);
    return node;
}
