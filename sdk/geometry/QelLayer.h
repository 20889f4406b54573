// QelLayer: one numbered layer of a geometry's per-component data. It has a slot per element type
// 1..13 and, per texture channel 14..30, a texture slot and a UV slot. The type-6 slot and the
// channel-14 UV slot name the same element whenever it went in through SetUVs or was created by
// the layer. A layer never destroys elements in its destructor: Clear does, or the owning
// container when it clears all layers. Clear destroys each distinct element once, however many
// slots (of any layer of the container) hold it, and empties all of those slots.
// The channel slots are held in a block of their own, made when the first element goes into one:
// most layers hold no texture or UV set. Created only by QelLayerContainer, through the SDK allocator.
#pragma once

#include "sdk/core/QelArray.h"

class QelLayerContainer;
class QelLayerElement;
class QelLayerElementNormal;
class QelLayerElementBinormal;
class QelLayerElementTangent;
class QelLayerElementMaterial;
class QelLayerElementPolygonGroup;
class QelLayerElementUV;
class QelLayerElementVertexColor;
class QelLayerElementSmoothing;
class QelLayerElementCrease;
class QelLayerElementHole;
class QelLayerElementUserData;
class QelLayerElementVisibility;
class QelLayerElementTexture;
class QelStream;

class QelLayer {
public:
    static constexpr int kElementTypeCount = 13;
    static constexpr int kUVType = 6;
    static constexpr int kFirstChannel = 14;
    static constexpr int kLastChannel = 30;
    static constexpr int kChannelCount = kLastChannel - kFirstChannel + 1;

    // A new empty layer from the SDK allocator; null when out of memory. Released with QelDelete.
    static QelLayer* Create(QelLayerContainer* owner);

    explicit QelLayer(QelLayerContainer* owner) : mOwner(owner) {}
    virtual ~QelLayer();
    // Bytes of the layer (its channel block included) and of every filled slot's element (the
    // channel-14 UV element counts in the type-6 slot and in its UV slot).
    virtual int GetMemorySize() const;

    QelLayerContainer* GetOwner() const { return mOwner; }

    QelLayerElementNormal* GetNormals() const;
    QelLayerElementBinormal* GetBinormals() const;
    QelLayerElementTangent* GetTangents() const;
    QelLayerElementMaterial* GetMaterials() const;
    QelLayerElementPolygonGroup* GetPolygonGroups() const;
    QelLayerElementVertexColor* GetVertexColors() const;
    QelLayerElementSmoothing* GetSmoothing() const;
    QelLayerElementCrease* GetVertexCrease() const;
    QelLayerElementCrease* GetEdgeCrease() const;
    QelLayerElementHole* GetHole() const;
    QelLayerElementUserData* GetUserData() const;
    QelLayerElementVisibility* GetVisibility() const;
    // Null for a channel outside 14..30.
    QelLayerElementUV* GetUVs(int channel = kFirstChannel) const;
    QelLayerElementTexture* GetTextures(int channel) const;

    // Plain stores: a replaced element is not destroyed (it stays in its owner's element list).
    void SetNormals(QelLayerElementNormal* element);
    void SetBinormals(QelLayerElementBinormal* element);
    void SetTangents(QelLayerElementTangent* element);
    void SetMaterials(QelLayerElementMaterial* element);
    void SetPolygonGroups(QelLayerElementPolygonGroup* element);
    void SetVertexColors(QelLayerElementVertexColor* element);
    void SetSmoothing(QelLayerElementSmoothing* element);
    void SetVertexCrease(QelLayerElementCrease* element);
    void SetEdgeCrease(QelLayerElementCrease* element);
    void SetHole(QelLayerElementHole* element);
    void SetUserData(QelLayerElementUserData* element);
    void SetVisibility(QelLayerElementVisibility* element);
    // Ignored outside 14..30; channel 14 also fills the type-6 slot.
    void SetUVs(QelLayerElementUV* element, int channel = kFirstChannel);
    // Ignored outside 14..30; a stored element takes the channel's data type.
    void SetTextures(int channel, QelLayerElementTexture* element);

    // 1..13: the element slot; 14..30: the UV slot with the flag, else the texture slot.
    QelLayerElement* GetLayerElementOfType(int type, bool uv = false) const;
    // The same slot choice, a plain store: no channel-14 mirroring, no data-type change.
    void SetLayerElementOfType(QelLayerElement* element, int type, bool uv = false);
    // Creates an element (empty name, this layer's owner) in the slot and returns it. Type 12
    // creates nothing and returns the current user-data element; unknown types give null.
    QelLayerElement* CreateLayerElementOfType(int type, bool uv = false);

    int GetUVSetCount() const;
    QelArray<int> GetUVSetChannels() const;
    QelArray<QelLayerElementUV*> GetUVSets() const;

    // Clears and destroys every element of the layer once and empties its slots.
    void Clear();
    // Clears this layer, then rebuilds it as a copy of the source with new elements.
    bool Copy(const QelLayer& source);
    // The layer's part of its geometry's content stream.
    bool ContentWriteTo(QelStream& stream) const;
    bool ContentReadFrom(QelStream& stream);

    // Empties every slot of this layer that holds the element; true when one did.
    bool ForgetElement(const QelLayerElement* element);
    // True when a slot of this layer holds the element.
    bool HoldsElement(const QelLayerElement* element) const;

    QelLayer(const QelLayer&) = delete;
    QelLayer& operator=(const QelLayer&) = delete;

private:
    // Held untyped; the typed accessors cast on the way out.
    struct Channels {
        QelLayerElement* uvs[kChannelCount];
        QelLayerElement* textures[kChannelCount];
    };

    // The slot to store into, the channel block made when missing; null for a type outside
    // 1..30 or when the block cannot be made.
    QelLayerElement** SlotFor(int type, bool uv);
    // The element in a channel slot (channel index 0..16); null while there is no block.
    QelLayerElement* UVAt(int index) const { return mChannels ? mChannels->uvs[index] : nullptr; }
    QelLayerElement* TextureAt(int index) const { return mChannels ? mChannels->textures[index] : nullptr; }
    // The channel block, made (all slots empty) when missing; null when out of memory.
    Channels* MakeChannels();

    QelLayerContainer* mOwner;
    QelLayerElement* mElements[kElementTypeCount] = {};
    Channels* mChannels = nullptr;
};
