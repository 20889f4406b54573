// QelLayerContainer: the node attribute that owns a geometry's layers and the elements in them.
// Invariants: every layer in the list was created by this container and is owned by it; the
// element list holds each element whose owner is this container exactly once, in order of
// attachment. Clearing the layers destroys every element of the list and every unowned element
// still held in a slot, each once, so nothing leaks and nothing is freed twice.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/scene/QelNodeAttribute.h"

class QelLayer;
class QelLayerElement;
class QelNode;

class QelLayerContainer : public QelNodeAttribute {
public:
    static QelClassId ClassId;

    static QelLayerContainer* Create(QelManager* manager, const char* name);
    // In the object's manager and connected to it; null without object or manager.
    static QelLayerContainer* Create(QelObject* object, const char* name);
    static QelLayerContainer* CreateInContainer(QelObject* container, const char* name)
    {
        return Create(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    QelObject& Copy(const QelObject& other) override;
    void Destruct(bool recursive) override;
    bool ConnectNotify(const QelConnectEvent& event) override;

    // Layers.
    // Appends an empty layer; its index, -1 when the list cannot grow.
    int CreateLayer();
    int GetLayerCount() const { return mLayers.GetCount(); }
    // Null outside 0..count-1.
    QelLayer* GetLayer(int index) const;
    int GetLayerCountOfType(int type, bool uv = false) const;
    QelLayer* GetLayerOfType(int n, int type, bool uv = false) const;
    int GetLayerIndexOfType(int n, int type, bool uv = false) const;
    int GetLayerTypedIndex(int index, int type, bool uv = false) const;
    void ClearLayers();
    // Drops the layers from index on. Their elements stay the container's (and in any other layer
    // holding them); an unowned element only they hold is the caller's to release first.
    void RemoveLayersFrom(int index);
    void CopyLayers(const QelLayerContainer& other);

    // The element list. Attach refuses null and an element already listed (-1); otherwise the
    // element's index in the list.
    int AttachElement(QelLayerElement* element);
    void DetachElement(QelLayerElement* element);
    int GetElementListCount() const { return mElements.GetCount(); }
    // Empties every slot of every layer that holds the element (before it is destroyed).
    void ForgetElement(const QelLayerElement* element);

    // Materials and textures per layer.
    bool ConvertMaterialsToIndexed(int layerIndex);
    int GetTextureCount(int layerIndex, int channel) const;
    QelObject* GetTexture(int index, int layerIndex, int channel) const;
    int AddTexture(QelObject* texture, int layerIndex, int channel);
    int GetTextureIndex(const char* name, int layerIndex, int channel) const;
    int GetMaterialCount(int layerIndex, QelNode* node = nullptr) const;
    QelObject* GetMaterial(int index, int layerIndex, QelNode* node = nullptr) const;
    int GetMaterialIndex(const char* name, int layerIndex, QelNode* node = nullptr) const;
    int AddMaterial(QelObject* material, int layerIndex, QelNode* node = nullptr, bool direct = false);

protected:
    QelLayerContainer(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
    ~QelLayerContainer() override;

    // Appends layers until the index exists; false for a negative index or when one cannot be made.
    bool EnsureLayer(int layerIndex);

private:
    // The scene holding the container (first destination of class "QelScene"), or null.
    QelObject* FindScene() const;

    QelArray<QelLayer*> mLayers;
    QelArray<QelLayerElement*> mElements;
};
