#include "sdk/geometry/QelLayerContainer.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Texture and scene classes are registered by their own subsystems; looked up by name so the
// container works (and finds none) before they exist.
QelClassId TextureClass() { return QelClassRegistry::Find("QelTexture"); }
QelClassId SceneClass() { return QelClassRegistry::Find("QelScene"); }

void DestroyLayer(QelLayer* layer)
{
    if (!layer) return;
    layer->~QelLayer();
    QelFree(layer);
}

// The i-th texture connected to the node; null without node or texture class.
QelObject* NodeTexture(const QelNode* node, int index)
{
    const QelClassId textureClass = TextureClass();
    if (!node || !textureClass.IsValid()) return nullptr;
    return node->GetRootProperty().GetSourceObject(textureClass, index);
}

int NodeTextureCount(const QelNode* node)
{
    const QelClassId textureClass = TextureClass();
    if (!node || !textureClass.IsValid()) return 0;
    return node->GetRootProperty().GetSourceObjectCount(textureClass);
}

} // namespace

QelClassId QelLayerContainer::ClassId;

QelLayerContainer* QelLayerContainer::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelLayerContainer*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelLayerContainer* QelLayerContainer::Create(QelObject* object, const char* name)
{
    if (!object || !object->GetManager()) return nullptr;
    return static_cast<QelLayerContainer*>(object->GetManager()->CreateObject(ClassId, name, object));
}

QelObject* QelLayerContainer::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelLayerContainer));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelLayerContainer(manager, name), source);
}

QelLayerContainer::~QelLayerContainer()
{
    // Destruct has cleared both lists; a container that never ran it still frees its layers.
    for (int i = 0; i < mLayers.GetCount(); ++i) DestroyLayer(mLayers[i]);
}

QelObject& QelLayerContainer::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelNodeAttribute::Copy(other);
    CopyLayers(static_cast<const QelLayerContainer&>(other));
    return *this;
}

void QelLayerContainer::Destruct(bool recursive)
{
    ClearLayers();
    QelNodeAttribute::Destruct(recursive);
}

// Layers

int QelLayerContainer::CreateLayer()
{
    QelLayer* layer = QelLayer::Create(this);
    if (!layer) return -1;
    const int index = mLayers.Add(layer);
    if (index < 0) DestroyLayer(layer);
    return index;
}

bool QelLayerContainer::EnsureLayer(int layerIndex)
{
    if (layerIndex < 0) return false;
    while (layerIndex >= GetLayerCount())
        if (CreateLayer() < 0) return false;
    return true;
}

QelLayer* QelLayerContainer::GetLayer(int index) const
{
    return index >= 0 && index < mLayers.GetCount() ? mLayers[index] : nullptr;
}

int QelLayerContainer::GetLayerCountOfType(int type, bool uv) const
{
    if (uv && (type < QelLayer::kFirstChannel || type > QelLayer::kLastChannel)) return 0;
    int count = 0;
    for (int i = 0; i < mLayers.GetCount(); ++i)
        if (mLayers[i]->GetLayerElementOfType(type, uv)) ++count;
    return count;
}

QelLayer* QelLayerContainer::GetLayerOfType(int n, int type, bool uv) const
{
    return GetLayer(GetLayerIndexOfType(n, type, uv));
}

int QelLayerContainer::GetLayerIndexOfType(int n, int type, bool uv) const
{
    if (n < 0) return -1;
    for (int i = 0; i < mLayers.GetCount(); ++i)
        if (mLayers[i]->GetLayerElementOfType(type, uv) && n-- == 0) return i;
    return -1;
}

int QelLayerContainer::GetLayerTypedIndex(int index, int type, bool uv) const
{
    const QelLayer* layer = GetLayer(index);
    if (!layer || !layer->GetLayerElementOfType(type, uv)) return -1;
    int filled = 0;
    for (int i = 0; i <= index; ++i)
        if (mLayers[i]->GetLayerElementOfType(type, uv)) ++filled;
    return filled - 1;
}

void QelLayerContainer::ForgetElement(const QelLayerElement* element)
{
    for (int i = 0; i < mLayers.GetCount(); ++i) mLayers[i]->ForgetElement(element);
}

void QelLayerContainer::ClearLayers()
{
    // Owned elements first: each is taken out of every slot, so a slot can never reach one twice.
    while (mElements.GetCount() > 0) {
        QelLayerElement* element = mElements.RemoveLast();
        ForgetElement(element);
        element->Clear();
        element->Destroy(); // its detach finds nothing left in the list
    }
    // Elements without owner still in a slot (a material element added with the direct flag, an
    // element a caller stored itself) belong to nobody else: released here, once each. Elements
    // of another container are left to it.
    for (int i = 0; i < mLayers.GetCount(); ++i) {
        QelLayer* layer = mLayers[i];
        for (int type = 1; type <= QelLayer::kLastChannel; ++type) {
            for (int uv = 0; uv < 2; ++uv) {
                QelLayerElement* element = layer->GetLayerElementOfType(type, uv != 0);
                if (!element) continue;
                ForgetElement(element);
                if (element->GetOwner()) continue;
                element->Clear();
                element->Destroy();
            }
        }
    }
    for (int i = 0; i < mLayers.GetCount(); ++i) DestroyLayer(mLayers[i]);
    mLayers.Clear();
    mElements.Clear();
}

void QelLayerContainer::RemoveLayersFrom(int index)
{
    if (index < 0) index = 0;
    while (mLayers.GetCount() > index) DestroyLayer(mLayers.RemoveLast());
}

void QelLayerContainer::CopyLayers(const QelLayerContainer& other)
{
    if (&other == this) return;
    ClearLayers();
    for (int i = 0; i < other.GetLayerCount(); ++i) {
        const int index = CreateLayer();
        if (index < 0) return;
        mLayers[index]->Copy(*other.mLayers[i]);
    }
}

int QelLayerContainer::AttachElement(QelLayerElement* element)
{
    if (!element || mElements.Find(element) >= 0) return -1;
    return mElements.Add(element);
}

void QelLayerContainer::DetachElement(QelLayerElement* element)
{
    const int index = mElements.Find(element);
    if (index >= 0) mElements.RemoveAt(index);
}

// Materials and textures

bool QelLayerContainer::ConvertMaterialsToIndexed(int layerIndex)
{
    const QelLayer* layer = GetLayer(layerIndex);
    QelLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    if (!materials || materials->GetReferenceMode() != QelReferenceMode::Direct) return false;
    QelLayerElementArray* direct = materials->GetDirectArray();
    QelLayerElementArray* indices = materials->GetIndexArray();
    if (!direct || !indices) return false;
    const int count = direct->GetCount();
    if (count < 0) return false;
    materials->SetReferenceMode(QelReferenceMode::IndexToDirect);
    indices->Resize(count);
    for (int i = 0; i < count; ++i) indices->SetAt<int>(i, i);
    return true;
}

int QelLayerContainer::GetTextureCount(int layerIndex, int channel) const
{
    const QelLayer* layer = GetLayer(layerIndex);
    QelLayerElementTexture* textures = layer ? layer->GetTextures(channel) : nullptr;
    if (!textures) return 0;
    if (textures->GetReferenceMode() != QelReferenceMode::Index) return textures->GetDirectCount();
    const int connected = NodeTextureCount(GetNode(0));
    QelLayerElementArray* indices = textures->GetIndexArray();
    const int count = indices ? indices->GetCount() : 0;
    if (connected <= 0 || count <= 0) return 0;
    // Sorted, so an index array of any length is counted in n log n.
    int* values = static_cast<int*>(QelMalloc(size_t(count) * sizeof(int)));
    if (!values) return 0;
    int* items = indices->GetLocked<int>(kQelArrayLockRead);
    if (!items) {
        QelFree(values);
        return 0;
    }
    std::memcpy(values, items, size_t(count) * sizeof(int));
    indices->Release<int>(&items);
    std::sort(values, values + count);
    const int distinct = int(std::unique(values, values + count) - values);
    QelFree(values);
    return distinct < connected ? distinct : connected;
}

QelObject* QelLayerContainer::GetTexture(int index, int layerIndex, int channel) const
{
    const QelLayer* layer = GetLayer(layerIndex);
    QelLayerElementTexture* textures = layer ? layer->GetTextures(channel) : nullptr;
    if (!textures) return nullptr;
    if (textures->GetReferenceMode() == QelReferenceMode::Index) return NodeTexture(GetNode(0), index);
    if (index < 0 || index >= textures->GetDirectCount()) return nullptr;
    return static_cast<QelObject*>(textures->GetDirectItem(index));
}

QelObject* QelLayerContainer::FindScene() const
{
    const QelClassId sceneClass = SceneClass();
    return sceneClass.IsValid() ? GetRootProperty().GetDestinationObject(sceneClass, 0) : nullptr;
}

int QelLayerContainer::AddTexture(QelObject* texture, int layerIndex, int channel)
{
    if (channel < QelLayer::kFirstChannel || channel > QelLayer::kLastChannel) return -1;
    if (!EnsureLayer(layerIndex)) return -1;
    QelLayer* layer = mLayers[layerIndex];
    QelLayerElementTexture* textures = layer->GetTextures(channel);
    if (!textures) {
        textures = QelLayerElementTexture::Create(this, "");
        if (!textures) return -1;
        layer->SetTextures(channel, textures);
    }
    QelLayerElementArray* direct = textures->GetDirectArray();
    if (!direct) return -1;
    void* item = texture;
    const int existing = direct->Find<void*>(item);
    if (existing >= 0) return existing;
    // A texture made in the scene is a member already; a second connection would list it twice.
    QelObject* scene = FindScene();
    if (scene && !scene->GetRootProperty().IsConnectedSourceObject(texture))
        scene->GetRootProperty().ConnectSourceObject(texture);
    return direct->Add<void*>(item);
}

int QelLayerContainer::GetTextureIndex(const char* name, int layerIndex, int channel) const
{
    const QelLayer* layer = GetLayer(layerIndex);
    QelLayerElementTexture* textures = layer ? layer->GetTextures(channel) : nullptr;
    if (!textures || !name) return -1;
    const int count = textures->GetDirectCount();
    for (int i = 0; i < count; ++i) {
        const QelObject* texture = static_cast<const QelObject*>(textures->GetDirectItem(i));
        if (texture && std::strcmp(texture->GetName(), name) == 0) return i;
    }
    return -1;
}

int QelLayerContainer::GetMaterialCount(int, QelNode* node) const
{
    if (!node) node = GetNode(0);
    return node ? node->GetMaterialCount() : 0;
}

QelObject* QelLayerContainer::GetMaterial(int index, int, QelNode* node) const
{
    if (!node) node = GetNode(0);
    return node ? node->GetMaterial(index) : nullptr;
}

int QelLayerContainer::GetMaterialIndex(const char* name, int, QelNode* node) const
{
    if (!node) node = GetNode(0);
    return node && name ? node->GetMaterialIndex(name) : -1;
}

int QelLayerContainer::AddMaterial(QelObject* material, int layerIndex, QelNode* node, bool direct)
{
    if (!direct) {
        if (!node) node = GetNode(0);
        return node && material ? node->AddMaterial(material) : -1;
    }
    if (!EnsureLayer(layerIndex)) return -1;
    QelLayer* layer = mLayers[layerIndex];
    QelLayerElementMaterial* materials = layer->GetMaterials();
    if (!materials) {
        // No owner: this array is the layer's own list, not a view of a node's materials.
        materials = QelLayerElementMaterial::Create(nullptr, "");
        if (!materials) return -1;
        layer->SetMaterials(materials);
    }
    QelLayerElementArray* items = materials->GetDirectArray();
    if (!items) return -1;
    void* item = material;
    if (items->Find<void*>(item) >= 0) return -1;
    if (materials->GetMappingMode() == QelMappingMode::AllSame && items->GetCount() > 0)
        materials->SetMappingMode(QelMappingMode::ByPolygon);
    if (QelObject* scene = FindScene()) scene->GetRootProperty().ConnectSourceObject(material);
    return items->Add<void*>(item);
}

bool QelLayerContainer::ConnectNotify(const QelConnectEvent& event)
{
    const bool granted = QelNodeAttribute::ConnectNotify(event);
    if (!granted || event.kind != kQelConnectEnd || !event.source || !event.destination) return granted;
    if (!(*event.source == GetRootProperty())) return granted;
    const QelObject* holder = event.destination->GetOwner();
    if (!holder || !holder->GetClassId().Is(QelNode::ClassId)) return granted;

    // Each material element stays bound to the first node. An empty one is cleared unbound: what
    // it would show of the new node's materials is not kept, so it is not read either.
    for (int i = 0; i < mLayers.GetCount(); ++i) {
        QelLayerElementMaterial* materials = mLayers[i]->GetMaterials();
        // An element without owner (added with the direct flag) is no view of any node.
        if (!materials || materials->GetOwner() != this) continue;
        QelLayerElementArray* direct = materials->GetDirectArray();
        if (!direct) continue;
        materials->SetOwner(nullptr, 0);
        if (direct->GetCount() == 0) direct->Clear();
        materials->SetOwner(this, 0);
    }
    return granted;
}
