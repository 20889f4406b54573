#include "sdk/formats/native/QelMaterialConverter.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <climits>
#include <cstring>
#include <functional>

namespace {

constexpr int kFirstChannel = QelLayer::kFirstChannel;
constexpr int kChannels = QelMaterialConverter::kChannelCount;
constexpr int kNoBlendMode = 5;
constexpr int kSubDivisionType = 19;
// Layered textures inside layered textures are flattened; a file can nest them in a cycle.
constexpr int kMaxNesting = 32;

using Record = QelMaterialConverter::Record;

Record EmptyRecord()
{
    Record record;
    std::memset(&record, 0, sizeof record);
    record.slot = -1;
    for (int& mode : record.modes) mode = kNoBlendMode;
    return record;
}

QelLayerElementTexture* TextureElement(QelLayer* layer, int c) { return layer ? layer->GetTextures(kFirstChannel + c) : nullptr; }

// The index an element gives polygon p: per polygon its own, for all the first; -1 when missing.
int IndexAt(QelLayerElement* element, int p)
{
    QelLayerElementArray* indices = element ? element->GetIndexArray() : nullptr;
    if (!indices) return -1;
    const int i = element->GetMappingMode() == QelMappingMode::ByPolygon ? p : 0;
    return i >= 0 && i < indices->GetCount() ? indices->GetAt<int>(i) : -1;
}

QelObject* DirectAt(QelLayerElement* element, int index)
{
    QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
    return direct && index >= 0 && index < direct->GetCount() ? direct->GetAt<QelObject*>(index) : nullptr;
}

// An element's indices and the objects they name (the node's materials, or the element's direct
// items), read once: the per-polygon passes then cost no array locking or connection lookups.
struct ElementView {
    QelArray<int> indices;
    QelArray<QelObject*> objects;
    bool byPolygon = false;
    int mode = kNoBlendMode;

    bool Read(QelLayerElement* element, const QelArray<QelObject*>* materials)
    {
        indices.RemoveAll();
        objects.RemoveAll();
        if (!element) return true;
        byPolygon = element->GetMappingMode() == QelMappingMode::ByPolygon;
        QelLayerElementArray* array = element->GetIndexArray();
        const int count = array ? array->GetCount() : 0;
        if (count > 0) {
            int* items = array->GetLocked<int>(kQelArrayLockRead);
            if (!items || !indices.Resize(count)) return false;
            for (int i = 0; i < count; ++i) indices[i] = items[i];
            array->Release(&items);
        }
        if (materials) {
            objects = *materials;
        } else {
            QelLayerElementArray* direct = element->GetDirectArray();
            for (int i = 0; direct && i < direct->GetCount(); ++i)
                if (objects.Add(direct->GetAt<QelObject*>(i)) < 0) return false;
        }
        return true;
    }
    int IndexAt(int p) const
    {
        const int i = byPolygon ? p : 0;
        return i >= 0 && i < indices.GetCount() ? indices[i] : -1;
    }
    QelObject* ObjectAt(int p) const
    {
        const int index = IndexAt(p);
        return index >= 0 && index < objects.GetCount() ? objects[index] : nullptr;
    }
};

void NodeMaterials(QelNode& node, QelArray<QelObject*>& materials)
{
    materials.RemoveAll();
    for (int m = 0; m < node.GetMaterialCount(); ++m) materials.Add(node.GetMaterial(m));
}

template <typename Visit> void ForEachTextureElement(QelGeometry& geometry, Visit visit)
{
    for (int l = 0; l < geometry.GetLayerCount(); ++l)
        for (int c = 0; c < kChannels; ++c)
            if (QelLayerElementTexture* element = TextureElement(geometry.GetLayer(l), c)) visit(l, c, element);
}

bool HasTextureElement(QelGeometry& geometry)
{
    bool found = false;
    ForEachTextureElement(geometry, [&](int, int, QelLayerElementTexture*) { found = true; });
    return found;
}

bool HasMaterialElement(QelGeometry& geometry)
{
    for (int l = 0; l < geometry.GetLayerCount(); ++l)
        if (geometry.GetLayer(l)->GetMaterials()) return true;
    return false;
}

int PolygonCount(QelGeometry& geometry)
{
    const QelMesh* mesh = QelCast<QelMesh>(&geometry);
    return mesh ? mesh->GetPolygonCount() : 0;
}

// Pads a texture element's indices with -1 up to count.
void PadIndices(QelLayerElement* element, int count)
{
    QelLayerElementArray* indices = element->GetIndexArray();
    if (!indices) return;
    const int had = indices->GetCount();
    if (had >= count) return;
    indices->SetCount(count);
    for (int i = had; i < indices->GetCount(); ++i) indices->SetAt<int>(i, -1);
}

bool CheckElement(QelLayerElement* element, bool isMesh, int polygons, const QelArray<QelObject*>* materials)
{
    if (element->GetReferenceMode() != QelReferenceMode::IndexToDirect) return false;
    const QelMappingMode mapping = element->GetMappingMode();
    if (mapping != QelMappingMode::ByPolygon && mapping != QelMappingMode::AllSame) return false;
    const bool byPolygon = mapping == QelMappingMode::ByPolygon;
    if (byPolygon && !isMesh) return false;
    const int needed = byPolygon ? polygons : 1;
    if (!materials) PadIndices(element, needed);
    ElementView view;
    if (!view.Read(element, materials) || view.indices.GetCount() < needed) return false;
    // Each object named is checked once.
    QelArray<char> checked;
    if (!checked.Resize(view.objects.GetCount())) return false;
    for (int i = 0; i < view.indices.GetCount(); ++i) {
        const int index = view.indices[i];
        if (index < -1 || index >= view.objects.GetCount()) return false;
        if (index < 0 || checked[index]) continue;
        QelObject* object = view.objects[index];
        if (materials ? !QelCast<QelSurfaceMaterial>(object) : !QelCast<QelTexture>(object)) return false;
        checked[index] = 1;
    }
    return true;
}

bool CheckLayout(QelGeometry& geometry, QelNode& node)
{
    const bool isMesh = QelCast<QelMesh>(&geometry) != nullptr;
    const int polygons = PolygonCount(geometry);
    // Every texture element is padded before anything is refused.
    ForEachTextureElement(geometry, [&](int, int, QelLayerElementTexture* element) {
        if (element->GetMappingMode() == QelMappingMode::ByPolygon && isMesh) PadIndices(element, polygons);
    });
    QelArray<QelObject*> nodeMaterials;
    NodeMaterials(node, nodeMaterials);
    bool ok = true;
    for (int l = 0; l < geometry.GetLayerCount() && ok; ++l) {
        QelLayer* layer = geometry.GetLayer(l);
        QelLayerElementMaterial* materials = layer->GetMaterials();
        if ((l == 0) != (materials != nullptr)) return false;
        if (materials) ok = CheckElement(materials, isMesh, polygons, &nodeMaterials);
        for (int c = 0; c < kChannels && ok; ++c)
            if (QelLayerElementTexture* textures = TextureElement(layer, c))
                ok = CheckElement(textures, isMesh, polygons, nullptr);
    }
    return ok;
}

// Per polygon, an element for all becomes one with its first index repeated.
void SpreadOverPolygons(QelLayerElement* element, int polygons)
{
    if (element->GetMappingMode() != QelMappingMode::AllSame) return;
    QelLayerElementArray* indices = element->GetIndexArray();
    const int first = indices && indices->GetCount() > 0 ? indices->GetAt<int>(0) : -1;
    indices->Clear();
    indices->SetCount(polygons);
    for (int p = 0; p < indices->GetCount(); ++p) indices->SetAt<int>(p, first);
    element->SetMappingMode(QelMappingMode::ByPolygon);
}

void RemoveElement(QelGeometry& geometry, QelLayerElement* element)
{
    geometry.ForgetElement(element);
    if (!element->GetOwner() || element->GetOwner() == &geometry) element->Destroy();
}

// The diffuse slot of the first layer without one, from the start layer on; a new layer when all
// are taken.
QelLayer* LayerWithFreeDiffuseUV(QelGeometry& geometry, int start)
{
    for (int l = start; l < geometry.GetLayerCount(); ++l)
        if (!geometry.GetLayer(l)->GetUVs(kFirstChannel)) return geometry.GetLayer(l);
    return geometry.GetLayer(geometry.CreateLayer());
}

struct TextureUse {
    QelObject* texture;
    int mode;
};

// The textures of a layered texture, nested ones flattened, each with the mode its own layered
// texture gives it (layer record i belongs to the i-th texture source).
void Flatten(QelLayeredTexture& layered, QelArray<TextureUse>& uses, int depth)
{
    const QelProperty& root = layered.GetRootProperty();
    const int count = root.GetSourceObjectCount(QelTexture::ClassId);
    int layer = 0;
    for (int i = 0; i < count; ++i) {
        QelObject* texture = root.GetSourceObject(QelTexture::ClassId, i);
        if (!texture || texture == &layered) continue;
        const int record = layer++;
        if (auto* inner = QelCast<QelLayeredTexture>(texture)) {
            if (depth < kMaxNesting) Flatten(*inner, uses, depth + 1);
            continue;
        }
        int mode = kNoBlendMode;
        if (!layered.GetTextureBlendMode(record, mode)) mode = kNoBlendMode;
        uses.Add(TextureUse{texture, mode});
    }
}

void TexturesOfChannel(const QelProperty& property, QelArray<TextureUse>& uses)
{
    uses.RemoveAll();
    if (auto* layered = static_cast<QelLayeredTexture*>(property.GetSourceObject(QelLayeredTexture::ClassId, 0))) {
        Flatten(*layered, uses, 0);
        return;
    }
    if (QelObject* texture = property.GetSourceObject(QelTexture::ClassId, 0)) uses.Add(TextureUse{texture, kNoBlendMode});
}

QelString UVSetOf(QelObject* texture)
{
    auto* plain = QelCast<QelTexture>(texture);
    return plain ? plain->UVSet.Get<QelString>() : QelString();
}

} // namespace

bool QelMaterialConverter::RecordLess::operator()(const Record& a, const Record& b) const
{
    const std::less<QelObject*> before;
    if (a.material != b.material) return before(a.material, b.material);
    if (a.slot != b.slot) return a.slot < b.slot;
    for (int c = 0; c < kChannels; ++c) {
        if (a.textures[c] != b.textures[c]) return before(a.textures[c], b.textures[c]);
        if (a.modes[c] != b.modes[c]) return a.modes[c] < b.modes[c];
    }
    return false;
}

int QelMaterialConverter::BlendModeOf(int mode) { return mode >= 0 && mode <= 30 ? mode : kNoBlendMode; }

QelMaterialConverter::QelMaterialConverter(QelManager* manager, QelStatus* status) : mManager(manager), mStatus(status) {}

QelMaterialConverter::~QelMaterialConverter() = default;

QelSurfaceMaterial* QelMaterialConverter::DefaultMaterial()
{
    if (!mDefaultMaterial) mDefaultMaterial = QelSurfaceMaterial::Create(mManager, "DefaultMaterial");
    return mDefaultMaterial;
}

// ---- Layer elements to material connections --------------------------------------------------

bool QelMaterialConverter::ConnectTexturesToMaterials(QelScene* scene)
{
    mLayeredTextures.Clear();
    mMaterialClones.Clear();
    if (!scene) return false;

    // Every material a material element names is connected to its node first.
    // Nothing here adds or removes a node: the scene is asked for its count once.
    QelArray<QelNode*> nodes;
    for (int i = 0, nodeCount = scene->GetNodeCount(); i < nodeCount; ++i) {
        QelNode* node = scene->GetNode(i);
        QelGeometry* geometry = node ? node->GetGeometry() : nullptr;
        if (!geometry) continue;
        nodes.Add(node);
        for (int l = 0; l < geometry->GetLayerCount(); ++l) {
            QelLayerElementMaterial* element = geometry->GetLayer(l)->GetMaterials();
            QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
            // A count asked of a material array brings it up to date with the node's materials
            // first: it is asked again only after a material was added.
            int count = direct ? direct->GetCount() : 0;
            for (int k = 0; k < count; ++k) {
                QelObject* material = direct->GetAt<QelObject*>(k);
                if (material && !node->GetRootProperty().IsConnectedSourceObject(material)) {
                    node->AddMaterial(material);
                    count = direct->GetCount();
                }
            }
        }
    }

    // Only a geometry with textures moves materials (clones replace them on their nodes); without
    // one every material stays on its node and none can be left over.
    bool anyTextured = false;
    for (int i = 0; i < nodes.GetCount() && !anyTextured; ++i)
        for (int a = 0; a < nodes[i]->GetNodeAttributeCount() && !anyTextured; ++a)
            if (auto* geometry = QelCast<QelGeometry>(nodes[i]->GetNodeAttributeByIndex(a)))
                anyTextured = HasTextureElement(*geometry);

    // Each material once, in the order the nodes name them; the set keeps the check off a scan.
    QelArray<QelObject*> before;
    QelRedBlackTree<QelObject*> seen;
    for (int i = 0; i < nodes.GetCount() && anyTextured; ++i)
        for (int m = 0, count = nodes[i]->GetMaterialCount(); m < count; ++m)
            if (QelObject* material = nodes[i]->GetMaterial(m); material && seen.Insert(material).inserted)
                before.Add(material);

    bool all = true;
    for (int i = 0; i < nodes.GetCount(); ++i) all = ConnectNodeTextures(nodes[i]) && all;

    for (int i = 0; i < before.GetCount(); ++i)
        if (before[i]->GetDestinationObjectCount<QelNode>() == 0) before[i]->Destroy();
    return all;
}

bool QelMaterialConverter::ConnectNodeTextures(QelNode* node)
{
    if (!node) return false;
    QelScene* scene = node->GetScene();
    bool ok = true;
    for (int a = 0; a < node->GetNodeAttributeCount() && ok; ++a) {
        auto* geometry = QelCast<QelGeometry>(node->GetNodeAttributeByIndex(a));
        if (!geometry || int(geometry->GetAttributeType()) == kSubDivisionType) continue;
        ok = ConnectGeometryTextures(*node, *geometry, scene);
    }
    return ok;
}

bool QelMaterialConverter::ConnectGeometryTextures(QelNode& node, QelGeometry& geometry, QelScene* scene)
{
    const bool textured = HasTextureElement(geometry);
    // Textures without material element take the node's first material; without any material the
    // node gets one of its own (a node's own material is not put aside for a new one).
    if (textured && (!HasMaterialElement(geometry) || node.GetMaterialCount() == 0)) {
        int index = 0;
        if (node.GetMaterialCount() == 0) {
            QelString name = QelString(node.GetName()) + "Mat";
            QelSurfacePhong* made =
                scene ? QelSurfacePhong::CreateInContainer(scene, name) : QelSurfacePhong::Create(mManager, name);
            if (!made) return false;
            index = node.AddMaterial(made);
        }
        QelLayer* layer = geometry.GetLayer(0) ? geometry.GetLayer(0) : geometry.GetLayer(geometry.CreateLayer());
        if (!layer) return false;
        QelLayerElementMaterial* element = layer->GetMaterials();
        if (!element) {
            element = QelLayerElementMaterial::Create(&geometry, "");
            if (!element) return false;
            layer->SetMaterials(element);
        }
        element->SetMappingMode(QelMappingMode::AllSame);
        element->SetReferenceMode(QelReferenceMode::IndexToDirect);
        element->GetIndexArray()->Clear();
        element->GetIndexArray()->Add<int>(index);
    }
    if (!CheckLayout(geometry, node)) return false;
    if (!textured) return true;

    // UV sets get names, and textures the name of the set they are drawn with.
    int uvSet = 0;
    for (int l = 0; l < geometry.GetLayerCount(); ++l)
        for (int c = 0; c < kChannels; ++c)
            if (QelLayerElementUV* uvs = geometry.GetLayer(l)->GetUVs(kFirstChannel + c); uvs && !*uvs->GetName())
                uvs->SetName(QelString("UVSet") + uvSet++);
    ForEachTextureElement(geometry, [&](int l, int c, QelLayerElementTexture* element) {
        QelLayer* layer = geometry.GetLayer(l);
        QelLayerElementUV* uvs = layer->GetUVs(kFirstChannel + c);
        if (!uvs) uvs = layer->GetUVs(kFirstChannel);
        if (!uvs) return;
        for (int i = 0; i < element->GetDirectCount(); ++i)
            if (auto* texture = QelCast<QelTexture>(DirectAt(element, i))) texture->UVSet.Set(QelString(uvs->GetName()));
    });

    bool byPolygon = false;
    for (int l = 0; l < geometry.GetLayerCount(); ++l) {
        QelLayer* layer = geometry.GetLayer(l);
        if (layer->GetMaterials() && layer->GetMaterials()->GetMappingMode() == QelMappingMode::ByPolygon) byPolygon = true;
        for (int c = 0; c < kChannels; ++c)
            if (TextureElement(layer, c) && TextureElement(layer, c)->GetMappingMode() == QelMappingMode::ByPolygon) byPolygon = true;
    }
    const int polygons = byPolygon ? PolygonCount(geometry) : 1;
    if (byPolygon) {
        for (int l = 0; l < geometry.GetLayerCount(); ++l) {
            QelLayer* layer = geometry.GetLayer(l);
            if (layer->GetMaterials()) SpreadOverPolygons(layer->GetMaterials(), polygons);
            for (int c = 0; c < kChannels; ++c)
                if (QelLayerElementTexture* element = TextureElement(layer, c)) SpreadOverPolygons(element, polygons);
        }
    }

    QelLayerElementMaterial* materials = geometry.GetLayer(0)->GetMaterials();
    QelArray<QelObject*> nodeMaterials;
    NodeMaterials(node, nodeMaterials);
    // Every layer's elements, read once.
    const int layerCount = geometry.GetLayerCount();
    struct LayerView {
        bool hasMaterials;
        ElementView materials;
        bool hasTextures[kChannels];
        ElementView textures[kChannels];
    };
    QelArray<LayerView*> views;
    struct ViewsGuard {
        QelArray<LayerView*>& views;
        ~ViewsGuard()
        {
            for (int i = 0; i < views.GetCount(); ++i) QelDelete(views[i]);
        }
    } viewsGuard{views};
    for (int l = 0; l < layerCount; ++l) {
        LayerView* view = QelNew<LayerView>();
        if (!view || views.Add(view) < 0) {
            QelDelete(view);
            return false;
        }
        QelLayer* layer = geometry.GetLayer(l);
        view->hasMaterials = layer->GetMaterials() != nullptr;
        if (!view->materials.Read(layer->GetMaterials(), &nodeMaterials)) return false;
        for (int c = 0; c < kChannels; ++c) {
            QelLayerElementTexture* element = TextureElement(layer, c);
            view->hasTextures[c] = element != nullptr;
            if (!view->textures[c].Read(element, nullptr)) return false;
            view->textures[c].mode = element ? BlendModeOf(element->GetBlendMode()) : kNoBlendMode;
        }
    }
    // The slot each polygon's material element names at the end.
    QelArray<int> newSlots;
    if (!newSlots.Resize(polygons)) return false;
    QelRedBlackTree<Record, int, RecordLess> slots;
    QelRedBlackTree<int> takenSlots;
    int nextSlot = node.GetMaterialCount();
    QelArray<Record> listed;
    QelArray<QelLayeredTexture*> madeNow;
    QelArray<TextureUse> uses;
    int layeredCount = 0;
    // The elements whose index changes from polygon to polygon. A polygon naming what the one
    // before it named, when that one made no layered texture, ends in the same slot: a mesh of
    // one material and texture costs a compare per polygon, not a record and a lookup.
    QelArray<const ElementView*> varying;
    for (int l = 0; l < layerCount; ++l) {
        const LayerView& view = *views[l];
        if (view.hasMaterials && view.materials.byPolygon && varying.Add(&view.materials) < 0) return false;
        for (int c = 0; c < kChannels; ++c)
            if (view.hasTextures[c] && view.textures[c].byPolygon && varying.Add(&view.textures[c]) < 0) return false;
    }
    bool repeatable = false;
    for (int p = 0; p < polygons; ++p) {
        if (repeatable) {
            bool same = true;
            for (int v = 0; v < varying.GetCount() && same; ++v)
                same = varying[v]->IndexAt(p) == varying[v]->IndexAt(p - 1);
            if (same) {
                newSlots[p] = newSlots[p - 1];
                continue;
            }
        }
        const int layeredBefore = layeredCount;
        listed.RemoveAll();
        madeNow.RemoveAll();
        newSlots[p] = -1;
        for (int l = 0; l < layerCount; ++l) {
            const LayerView& view = *views[l];
            Record record = EmptyRecord();
            if (view.hasMaterials) {
                record.slot = view.materials.IndexAt(p);
                record.material = record.slot >= 0 ? view.materials.ObjectAt(p) : DefaultMaterial();
            }
            for (int c = 0; c < kChannels; ++c) {
                if (!view.hasTextures[c]) continue;
                record.textures[c] = view.textures[c].ObjectAt(p);
                if (record.textures[c]) record.modes[c] = view.textures[c].mode;
            }
            if (record.material) {
                listed.Add(record);
                continue;
            }
            if (listed.GetCount() == 0) continue;
            // A layer without materials adds its textures on top of the layer below.
            Record& last = listed[listed.GetCount() - 1];
            for (int c = 0; c < kChannels; ++c) {
                QelObject* texture = record.textures[c];
                if (!texture) continue;
                if (!last.textures[c]) {
                    last.textures[c] = texture;
                    last.modes[c] = record.modes[c];
                    continue;
                }
                auto* layered = QelCast<QelLayeredTexture>(last.textures[c]);
                if (!layered || madeNow.Find(layered) < 0) {
                    // A layered texture of the file's elements serves other polygons too: this
                    // polygon's stack is a new one starting with what it holds.
                    const QelString name = QelString("NewLayeredTexture") + layeredCount++;
                    QelLayeredTexture* made = scene ? QelLayeredTexture::CreateInContainer(scene, name)
                                                    : QelLayeredTexture::Create(mManager, name);
                    if (!made || madeNow.Add(made) < 0) return false;
                    uses.RemoveAll();
                    if (layered)
                        Flatten(*layered, uses, 0);
                    else
                        uses.Add(TextureUse{last.textures[c], last.modes[c]});
                    for (int u = 0; u < uses.GetCount(); ++u) {
                        made->GetRootProperty().ConnectSourceObject(uses[u].texture);
                        made->SetTextureBlendMode(made->GetLayerCount() - 1, uses[u].mode);
                    }
                    layered = made;
                    last.textures[c] = made;
                    last.modes[c] = kNoBlendMode;
                }
                layered->GetRootProperty().ConnectSourceObject(texture);
                layered->SetTextureBlendMode(layered->GetLayerCount() - 1, record.modes[c]);
            }
        }
        for (int i = 0; i < listed.GetCount(); ++i) {
            Record& record = listed[i];
            for (int c = 0; c < kChannels; ++c)
                if (auto* layered = QelCast<QelLayeredTexture>(record.textures[c])) {
                    QelObject* shared = SharedLayeredTexture(layered, madeNow.Find(layered) >= 0);
                    if (shared != layered) {
                        record.textures[c] = shared;
                        record.modes[c] = kNoBlendMode;
                    }
                }
            // Records that differ keep apart even when they share a material slot: the second
            // one gets a slot of its own, so no polygon loses its textures.
            auto* known = slots.Find(record);
            int slot = known ? known->value : record.slot;
            if (!known) {
                if (!takenSlots.Insert(slot).inserted) {
                    slot = nextSlot++;
                    takenSlots.Insert(slot);
                }
                slots.Insert(record, slot);
            }
            // Only layer 0 has materials: its element takes the slot.
            newSlots[p] = slot;
        }
        repeatable = layeredCount == layeredBefore;
    }

    // The node's materials become the clones, in slot order.
    QelRedBlackTree<int, QelObject*> cloneOfSlot;
    for (auto* entry = slots.First(); entry; entry = slots.Next(entry)) {
        QelObject* clone = CloneFor(entry->key, scene);
        if (!clone) return false;
        cloneOfSlot.Insert(entry->value, clone); // a slot already holding a clone keeps it
    }
    node.RemoveAllMaterials();
    QelRedBlackTree<int, int> newIndex;
    for (auto* entry = cloneOfSlot.First(); entry; entry = cloneOfSlot.Next(entry)) {
        int index = -1;
        for (int m = 0; m < node.GetMaterialCount() && index < 0; ++m)
            if (node.GetMaterial(m) == entry->value) index = m;
        if (index < 0) index = node.AddMaterial(entry->value);
        newIndex.Insert(entry->key, index);
    }
    // Every polygon's material index: the node's index of its slot's clone.
    QelLayerElementArray* indices = materials->GetIndexArray();
    const int indexCount = indices->GetCount() < polygons ? indices->GetCount() : polygons;
    if (int* items = indexCount > 0 ? indices->GetLocked<int>(kQelArrayLockReadWrite) : nullptr) {
        int lastSlot = INT_MIN;
        int lastIndex = -1;
        for (int p = 0; p < indexCount; ++p) {
            if (newSlots[p] != lastSlot) {
                lastSlot = newSlots[p];
                auto* mapped = newIndex.Find(lastSlot);
                lastIndex = mapped ? mapped->value : items[p];
            }
            items[p] = lastIndex;
        }
        indices->Release(&items);
    }

    // The textures now hang on the materials: the texture elements go, every UV set moves to a
    // diffuse slot, the material elements mirror the node's new materials.
    ForEachTextureElement(geometry, [&](int, int, QelLayerElementTexture* element) { RemoveElement(geometry, element); });
    node.GetRootProperty().DisconnectAllSourceObjects(QelTexture::ClassId);
    const int layers = geometry.GetLayerCount();
    for (int l = 0; l < layers; ++l) {
        for (int c = 1; c < kChannels; ++c) {
            QelLayer* layer = geometry.GetLayer(l);
            QelLayerElementUV* uvs = layer->GetUVs(kFirstChannel + c);
            if (!uvs) continue;
            layer->SetUVs(nullptr, kFirstChannel + c);
            QelLayer* target = layer->GetUVs(kFirstChannel) ? geometry.GetLayer(geometry.CreateLayer()) : layer;
            if (target) target->SetUVs(uvs, kFirstChannel);
        }
        if (QelLayerElementMaterial* element = geometry.GetLayer(l)->GetMaterials()) element->GetDirectArray()->Clear();
    }
    return true;
}

QelObject* QelMaterialConverter::SharedLayeredTexture(QelLayeredTexture* texture, bool madeHere)
{
    for (int i = 0; i < mLayeredTextures.GetCount(); ++i) {
        QelLayeredTexture* known = mLayeredTextures[i];
        if (known == texture) return texture;
        if (known->IsEqual(*texture)) {
            if (madeHere) texture->Destroy();
            return known;
        }
    }
    mLayeredTextures.Add(texture);
    return texture;
}

QelObject* QelMaterialConverter::CloneFor(const Record& record, QelScene* scene)
{
    if (auto* known = mMaterialClones.Find(record)) return known->value;
    QelObject* clone = record.material->Clone(0, scene);
    if (!clone) return nullptr;
    if (QelCast<QelSurfaceMaterial>(clone)) {
        for (int c = 0; c < kChannels; ++c) {
            QelObject* texture = record.textures[c];
            if (!texture) continue;
            QelProperty channel = clone->FindProperty(QelSurfaceMaterial::ChannelNames[c]);
            if (channel.IsValid()) channel.ConnectSourceObject(texture);
            if (scene && !texture->GetScene()) scene->GetRootProperty().ConnectSourceObject(texture);
        }
    }
    mMaterialClones.Insert(record, clone);
    return clone;
}

// ---- Material connections to layer elements --------------------------------------------------

void QelMaterialConverter::AssignTexturesToLayerElements(QelScene* scene)
{
    if (!scene) return;
    QelArray<QelNode*> nodes;
    for (int i = 0; i < scene->GetNodeCount(); ++i)
        if (QelNode* node = scene->GetNode(i); node && node->GetGeometry()) nodes.Add(node);
    bool all = true;
    for (int i = 0; i < nodes.GetCount(); ++i) all = AssignNodeTextures(nodes[i]) && all;
    (void)all;

    for (int m = 0; m < scene->GetMaterialCount(); ++m) {
        QelSurfaceMaterial* material = scene->GetMaterial(m);
        if (!material) continue;
        for (const char* name : QelSurfaceMaterial::ChannelNames) {
            QelProperty channel = material->FindProperty(name);
            if (channel.IsValid()) channel.DisconnectAllSourceObjects(QelTexture::ClassId);
        }
    }
    // The material elements mirror their node's materials.
    for (int i = 0; i < nodes.GetCount(); ++i) {
        QelGeometry* geometry = nodes[i]->GetGeometry();
        for (int l = 0; l < geometry->GetLayerCount(); ++l)
            if (QelLayerElementMaterial* element = geometry->GetLayer(l)->GetMaterials()) element->GetDirectArray()->Clear();
    }
}

bool QelMaterialConverter::AssignNodeTextures(QelNode* node)
{
    QelGeometry* geometry = node ? node->GetGeometry() : nullptr;
    if (!geometry) return false;
    // Off-loaded geometry comes back first: its elements are what the textures go into.
    if (!geometry->IsContentLoaded()) geometry->ContentLoad();
    return AssignGeometryTextures(*node, *geometry);
}

bool QelMaterialConverter::AssignGeometryTextures(QelNode& node, QelGeometry& geometry)
{
    if (!CheckLayout(geometry, node)) return false;
    if (geometry.GetLayerCount() == 0 || HasTextureElement(geometry)) return true;

    struct Remembered {
        QelLayerElementUV* uvs;
        bool taken;
    };
    QelArray<Remembered> remembered;
    for (int l = 0; l < geometry.GetLayerCount(); ++l) {
        QelLayer* layer = geometry.GetLayer(l);
        if (QelLayerElementUV* uvs = layer->GetUVs(kFirstChannel)) {
            layer->SetUVs(nullptr, kFirstChannel);
            remembered.Add(Remembered{uvs, false});
        }
    }

    QelLayerElementMaterial* materials = geometry.GetLayer(0)->GetMaterials();
    const bool byPolygon = QelCast<QelMesh>(&geometry) && materials->GetMappingMode() == QelMappingMode::ByPolygon;
    const int polygons = byPolygon ? PolygonCount(geometry) : 1;
    QelArray<QelObject*> nodeMaterials;
    NodeMaterials(node, nodeMaterials);
    ElementView materialView;
    if (!materialView.Read(materials, &nodeMaterials)) return false;
    // What a material's channels hold, looked up once per material.
    struct ChannelUse {
        int channel;
        TextureUse use;
        QelString* uvSet;
    };
    QelRedBlackTree<QelObject*, QelArray<ChannelUse>> usesOf;
    QelArray<QelString*> uvSetNames;
    struct NamesGuard {
        QelArray<QelString*>& names;
        ~NamesGuard()
        {
            for (int i = 0; i < names.GetCount(); ++i) QelDelete(names[i]);
        }
    } namesGuard{uvSetNames};
    QelArray<TextureUse> uses;
    for (int p = 0; p < polygons; ++p) {
        QelObject* material = materialView.ObjectAt(p);
        if (!material) continue;
        auto* known = usesOf.Find(material);
        if (!known) {
            QelArray<ChannelUse> channelUses;
            for (int c = 0; c < kChannels; ++c) {
                const QelProperty channel = material->FindProperty(QelSurfaceMaterial::ChannelNames[c]);
                if (!channel.IsValid()) continue;
                TexturesOfChannel(channel, uses);
                for (int u = 0; u < uses.GetCount(); ++u) {
                    QelString* name = QelNew<QelString>(UVSetOf(uses[u].texture));
                    if (!name || uvSetNames.Add(name) < 0) {
                        QelDelete(name);
                        return false;
                    }
                    channelUses.Add(ChannelUse{c, uses[u], name});
                }
            }
            known = usesOf.Insert(material, std::move(channelUses)).node;
            if (!known) return false;
        }
        for (int k = 0; k < known->value.GetCount(); ++k) {
            const int c = known->value[k].channel;
            const TextureUse use = known->value[k].use;
            const QelString& uvSet = *known->value[k].uvSet;
            Remembered* match = nullptr;
            for (int r = 0; r < remembered.GetCount() && !match; ++r)
                if (uvSet == remembered[r].uvs->GetName()) match = &remembered[r];

            QelLayer* chosen = nullptr;
            for (int l = 0; l < geometry.GetLayerCount() && !chosen; ++l) {
                QelLayer* layer = geometry.GetLayer(l);
                QelLayerElementUV* uvs = layer->GetUVs(kFirstChannel + c);
                QelLayerElementTexture* textures = TextureElement(layer, c);
                const bool uvFits = !uvs || uvSet == uvs->GetName();
                const bool textureFits =
                    !textures || (IndexAt(textures, p) == -1 && textures->GetBlendMode() == use.mode);
                if (uvFits && textureFits) chosen = layer;
            }
            if (!chosen) chosen = geometry.GetLayer(geometry.CreateLayer());
            if (!chosen) return false;
            if (!chosen->GetUVs(kFirstChannel + c) && match) {
                QelLayerElementUV* uvs = match->uvs;
                if (match->taken) {
                    uvs = QelLayerElementUV::Create(&geometry, match->uvs->GetName());
                    if (!uvs) return false;
                    *uvs = *match->uvs;
                    uvs->SetName(match->uvs->GetName());
                }
                match->taken = true;
                chosen->SetUVs(uvs, kFirstChannel + c);
            }
            QelLayerElementTexture* textures = TextureElement(chosen, c);
            if (!textures) {
                textures = QelLayerElementTexture::Create(&geometry, "");
                if (!textures) return false;
                chosen->SetTextures(kFirstChannel + c, textures);
                textures->SetMappingMode(polygons >= 2 ? QelMappingMode::ByPolygon : QelMappingMode::AllSame);
                textures->SetReferenceMode(QelReferenceMode::IndexToDirect);
                textures->SetBlendMode(use.mode);
                textures->GetIndexArray()->SetCount(polygons);
                for (int i = 0; i < polygons; ++i) textures->GetIndexArray()->SetAt<int>(i, -1);
            }
            QelLayerElementArray* direct = textures->GetDirectArray();
            int position = direct->Find<QelObject*>(use.texture);
            if (position < 0) position = direct->Add<QelObject*>(use.texture);
            textures->GetIndexArray()->SetAt<int>(p, position);
        }
    }
    for (int r = 0; r < remembered.GetCount(); ++r)
        if (!remembered[r].taken)
            if (QelLayer* layer = LayerWithFreeDiffuseUV(geometry, 0)) layer->SetUVs(remembered[r].uvs, kFirstChannel);
    materials->GetDirectArray()->Clear();
    return true;
}
