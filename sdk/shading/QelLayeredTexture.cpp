#include "sdk/shading/QelLayeredTexture.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelManager.h"

#include <cstring>
#include <new>

QelClassId QelLayeredTexture::ClassId;

namespace {

// The native files' texts by mode; two of them end with a tab, as the files carry them.
constexpr const char* kLayeredBlendTexts[] = {
    "Translucent", "Add",         "Modulate",    "Modulate2",    "Over",       "Normal",     "Dissolve",
    "Darken",      "Colorburn",   "Linearburn",  "Darkercolor",  "Lighten",    "Screen\t",   "Colordodge",
    "Lineardodge", "Lightercolor", "Softlight",  "Hardlight\t",  "Vividlight", "Linearlight", "Pinlight",
    "Hardmix",     "Difference",  "Exclusion",   "Subtract",     "Divide",     "Hue",        "Saturation",
    "Color",       "Luminosity",  "Overlay",
};
static_assert(sizeof kLayeredBlendTexts / sizeof kLayeredBlendTexts[0] == kQelLayerBlendModeCount);

// A texture (of the texture class or one derived from it) other than the layered texture itself,
// taking part through its root property.
QelTexture* LayeredTextureParty(const QelLayeredTexture& layered, const QelProperty* property)
{
    if (!property) return nullptr;
    QelObject* owner = property->GetOwner();
    if (!owner || owner == &layered || !owner->GetRuntimeClassId().Is(QelTexture::ClassId)) return nullptr;
    return *property == owner->GetRootProperty() ? static_cast<QelTexture*>(owner) : nullptr;
}

} // namespace

QelLayeredTexture::QelLayeredTexture(QelManager* manager, const char* name) : QelTexture(manager, name) {}

QelLayeredTexture::~QelLayeredTexture() { mLayers.Clear(); }

QelLayeredTexture* QelLayeredTexture::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelLayeredTexture*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelLayeredTexture* QelLayeredTexture::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelLayeredTexture*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelLayeredTexture::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelLayeredTexture));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelLayeredTexture(manager, name), source);
}

QelObject& QelLayeredTexture::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelTexture::Copy(other);
    // A failed copy keeps this texture's own records rather than a partial set.
    QelArray<Layer> layers(static_cast<const QelLayeredTexture&>(other).mLayers);
    if (layers.GetCount() == static_cast<const QelLayeredTexture&>(other).mLayers.GetCount()) mLayers = layers;
    return *this;
}

int QelLayeredTexture::TextureSourceCount() const
{
    return GetRootProperty().GetSourceObjectCount(QelTexture::ClassId);
}

QelObject* QelLayeredTexture::TextureSource(int index) const
{
    return GetRootProperty().GetSourceObject(QelTexture::ClassId, index);
}

bool QelLayeredTexture::ConnectNotify(const QelConnectEvent& event)
{
    const bool answer = QelTexture::ConnectNotify(event);
    if (event.kind != kQelConnectEnd && event.kind != kQelDisconnectBegin) return answer;
    // Only textures arriving at or leaving this texture's root property are layers.
    if (!event.destination || *event.destination != GetRootProperty()) return answer;
    QelTexture* texture = LayeredTextureParty(*this, event.source);
    if (!texture) return answer;

    if (event.kind == kQelConnectEnd) {
        // The new texture is the last source; its record starts as "Normal", fully opaque.
        if (mLayers.GetCount() < TextureSourceCount()) mLayers.Add(Layer{kQelLayerBlendNormal, 1.0});
        return answer;
    }

    // About to leave: the last occurrence among the sources takes its record with it.
    for (int i = TextureSourceCount() - 1; i >= 0; --i) {
        if (TextureSource(i) != texture) continue;
        if (i < mLayers.GetCount()) mLayers.RemoveAt(i);
        break;
    }
    return answer;
}

bool QelLayeredTexture::SetLayerCount(int count)
{
    if (count < 0) return false;
    while (mLayers.GetCount() > count) mLayers.RemoveLast();
    while (mLayers.GetCount() < count)
        if (mLayers.Add(Layer{kQelLayerBlendNormal, 1.0}) < 0) return false;
    return true;
}

bool QelLayeredTexture::SetTextureBlendMode(int layer, int mode)
{
    if (layer < 0 || layer >= mLayers.GetCount() || mode < 0) return false;
    mLayers[layer].blendMode = mode;
    return true;
}

bool QelLayeredTexture::GetTextureBlendMode(int layer, int& mode) const
{
    if (layer < 0 || layer >= mLayers.GetCount()) return false;
    mode = mLayers[layer].blendMode;
    return true;
}

bool QelLayeredTexture::SetTextureAlpha(int layer, double alpha)
{
    if (layer < 0 || layer >= mLayers.GetCount() || !(alpha >= 0.0 && alpha <= 1.0)) return false;
    mLayers[layer].alpha = alpha;
    return true;
}

bool QelLayeredTexture::GetTextureAlpha(int layer, double& alpha) const
{
    if (layer < 0 || layer >= mLayers.GetCount()) return false;
    alpha = mLayers[layer].alpha;
    return true;
}

bool QelLayeredTexture::IsEqual(const QelLayeredTexture& other) const
{
    const int count = TextureSourceCount();
    if (count != other.TextureSourceCount()) return false;
    for (int i = 0; i < count; ++i) {
        if (TextureSource(i) != other.TextureSource(i)) return false;
        if (i >= mLayers.GetCount() || i >= other.mLayers.GetCount()) return false;
        if (mLayers[i].blendMode != other.mLayers[i].blendMode) return false;
    }
    return QelTexture::IsEqual(other);
}

const char* QelLayeredTexture::GetBlendModeText(int mode)
{
    return mode >= 0 && mode < kQelLayerBlendModeCount ? kLayeredBlendTexts[mode] : nullptr;
}

int QelLayeredTexture::GetBlendModeFromText(const char* text)
{
    if (!text) return kQelLayerBlendNormal;
    for (int mode = 0; mode < kQelLayerBlendModeCount; ++mode)
        if (std::strcmp(kLayeredBlendTexts[mode], text) == 0) return mode;
    return kQelLayerBlendNormal;
}

int QelLayeredTexture::GetBlendModeFromValue(int value)
{
    return value >= 0 && value < kQelLayerBlendModeCount ? value : kQelLayerBlendNormal;
}
