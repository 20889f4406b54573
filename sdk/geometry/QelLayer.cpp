#include "sdk/geometry/QelLayer.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelStream.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/core/QelVector2.h"
#include "sdk/geometry/QelLayerElement.h"

#include <cstdint>
#include <new>

namespace {

bool IsChannel(int channel) { return channel >= QelLayer::kFirstChannel && channel <= QelLayer::kLastChannel; }


// A new element of the slot's class, empty name, owned by the container (null: none).
QelLayerElement* NewElementOfType(QelLayerContainer* owner, int type, bool uv)
{
    switch (type) {
    case 1: return QelLayerElementNormal::Create(owner, "");
    case 2: return QelLayerElementBinormal::Create(owner, "");
    case 3: return QelLayerElementTangent::Create(owner, "");
    case 4: return QelLayerElementMaterial::Create(owner, "");
    case 5: return QelLayerElementPolygonGroup::Create(owner, "");
    case 6: return QelLayerElementUV::Create(owner, "");
    case 7: return QelLayerElementVertexColor::Create(owner, "");
    case 8: return QelLayerElementSmoothing::Create(owner, "");
    case 9:
    case 10: return QelLayerElementCrease::Create(owner, "");
    case 11: return QelLayerElementHole::Create(owner, "");
    case 13: return QelLayerElementVisibility::Create(owner, "");
    default: break;
    }
    if (!IsChannel(type)) return nullptr;
    if (uv) return QelLayerElementUV::Create(owner, "");
    return QelLayerElementTexture::Create(owner, "");
}

// A fresh element of the source's class with the source's name, then the data copied over.
QelLayerElement* CopyElementOfType(QelLayerContainer* owner, int type, const QelLayerElement& source)
{
    QelLayerElement* copy = nullptr;
    switch (type) {
#define QEL_COPY_CASE(code, Class)                                                                                    \
    case code: {                                                                                                      \
        Class* element = Class::Create(owner, source.GetName());                                                      \
        if (element) *element = static_cast<const Class&>(source);                                                    \
        copy = element;                                                                                               \
        break;                                                                                                        \
    }
        QEL_COPY_CASE(1, QelLayerElementNormal)
        QEL_COPY_CASE(2, QelLayerElementBinormal)
        QEL_COPY_CASE(3, QelLayerElementTangent)
        QEL_COPY_CASE(4, QelLayerElementMaterial)
        QEL_COPY_CASE(5, QelLayerElementPolygonGroup)
        QEL_COPY_CASE(7, QelLayerElementVertexColor)
        QEL_COPY_CASE(8, QelLayerElementSmoothing)
        QEL_COPY_CASE(9, QelLayerElementCrease)
        QEL_COPY_CASE(10, QelLayerElementCrease)
        QEL_COPY_CASE(11, QelLayerElementHole)
        QEL_COPY_CASE(13, QelLayerElementVisibility)
#undef QEL_COPY_CASE
    case 12: {
        // The copy only reads its source.
        auto* from = static_cast<QelLayerElementUserData*>(const_cast<QelLayerElement*>(&source));
        QelLayerElementUserData* element = QelLayerElementUserData::CreateCopy(owner, from);
        if (element) element->SetName(source.GetName());
        copy = element;
        break;
    }
    default: break;
    }
    return copy;
}

// The arrays a texture or UV copy takes over: direct for reference modes 0 and 2, index for 1 and 2.
template <typename T> void CopyArraysByMode(QelLayerElement& to, const QelLayerElement& from)
{
    const int mode = int(from.GetReferenceMode());
    if ((mode == 0 || mode == 2) && to.GetDirectArray() && from.GetDirectArray())
        to.GetDirectArray()->template CopyFrom<T>(*from.GetDirectArray());
    if ((mode == 1 || mode == 2) && to.GetIndexArray() && from.GetIndexArray())
        to.GetIndexArray()->template CopyFrom<int>(*from.GetIndexArray());
    to.SetMappingMode(from.GetMappingMode());
    to.SetReferenceMode(from.GetReferenceMode());
}

} // namespace

QelLayer* QelLayer::Create(QelLayerContainer* owner)
{
    void* block = QelMalloc(sizeof(QelLayer));
    return block ? new (block) QelLayer(owner) : nullptr;
}

QelLayer::~QelLayer() { QelFree(mChannels); }

QelLayer::Channels* QelLayer::MakeChannels()
{
    if (!mChannels) mChannels = static_cast<Channels*>(QelCalloc(1, sizeof(Channels)));
    return mChannels;
}

QelLayerElement** QelLayer::SlotFor(int type, bool uv)
{
    if (type >= 1 && type <= kElementTypeCount) return &mElements[type - 1];
    if (!IsChannel(type) || !MakeChannels()) return nullptr;
    return uv ? &mChannels->uvs[type - kFirstChannel] : &mChannels->textures[type - kFirstChannel];
}

QelLayerElement* QelLayer::GetLayerElementOfType(int type, bool uv) const
{
    if (type >= 1 && type <= kElementTypeCount) return mElements[type - 1];
    if (!IsChannel(type)) return nullptr;
    return uv ? UVAt(type - kFirstChannel) : TextureAt(type - kFirstChannel);
}

void QelLayer::SetLayerElementOfType(QelLayerElement* element, int type, bool uv)
{
    // Emptying a slot the layer does not have yet needs no block.
    if (!element && !GetLayerElementOfType(type, uv)) return;
    if (QelLayerElement** slot = SlotFor(type, uv)) *slot = element;
}

#define QEL_LAYER_ACCESSORS(Get, Set, Class, type)                                                                    \
    Class* QelLayer::Get() const { return static_cast<Class*>(mElements[(type)-1]); }                                 \
    void QelLayer::Set(Class* element) { mElements[(type)-1] = element; }
QEL_LAYER_ACCESSORS(GetNormals, SetNormals, QelLayerElementNormal, 1)
QEL_LAYER_ACCESSORS(GetBinormals, SetBinormals, QelLayerElementBinormal, 2)
QEL_LAYER_ACCESSORS(GetTangents, SetTangents, QelLayerElementTangent, 3)
QEL_LAYER_ACCESSORS(GetMaterials, SetMaterials, QelLayerElementMaterial, 4)
QEL_LAYER_ACCESSORS(GetPolygonGroups, SetPolygonGroups, QelLayerElementPolygonGroup, 5)
QEL_LAYER_ACCESSORS(GetVertexColors, SetVertexColors, QelLayerElementVertexColor, 7)
QEL_LAYER_ACCESSORS(GetSmoothing, SetSmoothing, QelLayerElementSmoothing, 8)
QEL_LAYER_ACCESSORS(GetVertexCrease, SetVertexCrease, QelLayerElementCrease, 9)
QEL_LAYER_ACCESSORS(GetEdgeCrease, SetEdgeCrease, QelLayerElementCrease, 10)
QEL_LAYER_ACCESSORS(GetHole, SetHole, QelLayerElementHole, 11)
QEL_LAYER_ACCESSORS(GetUserData, SetUserData, QelLayerElementUserData, 12)
QEL_LAYER_ACCESSORS(GetVisibility, SetVisibility, QelLayerElementVisibility, 13)
#undef QEL_LAYER_ACCESSORS

QelLayerElementUV* QelLayer::GetUVs(int channel) const
{
    return IsChannel(channel) ? static_cast<QelLayerElementUV*>(UVAt(channel - kFirstChannel)) : nullptr;
}

QelLayerElementTexture* QelLayer::GetTextures(int channel) const
{
    return IsChannel(channel) ? static_cast<QelLayerElementTexture*>(TextureAt(channel - kFirstChannel)) : nullptr;
}

void QelLayer::SetUVs(QelLayerElementUV* element, int channel)
{
    if (!IsChannel(channel)) return;
    if (element || UVAt(channel - kFirstChannel)) {
        if (!MakeChannels()) return;
        mChannels->uvs[channel - kFirstChannel] = element;
    }
    if (channel == kFirstChannel) mElements[kUVType - 1] = element;
}

void QelLayer::SetTextures(int channel, QelLayerElementTexture* element)
{
    if (!IsChannel(channel)) return;
    if (element || TextureAt(channel - kFirstChannel)) {
        if (!MakeChannels()) return;
        mChannels->textures[channel - kFirstChannel] = element;
    }
    if (element) element->SetDataType(QelLayerElement::GetTextureChannelDataType(channel));
}

QelLayerElement* QelLayer::CreateLayerElementOfType(int type, bool uv)
{
    if (type == 12) return mElements[11];
    // Type 6 and the channel-14 UV slot are one element: both slots must be there.
    QelLayerElement** slot = SlotFor(type, uv);
    QelLayerElement** twin = type == kUVType ? SlotFor(kFirstChannel, true) : nullptr;
    if (!slot || (type == kUVType && !twin)) return nullptr;
    QelLayerElement* element = NewElementOfType(mOwner, type, uv);
    if (!element) return nullptr;
    *slot = element;
    if (twin) *twin = element;
    if (type == kFirstChannel && uv) mElements[kUVType - 1] = element;
    return element;
}

int QelLayer::GetUVSetCount() const
{
    int count = 0;
    for (int i = 0; i < kChannelCount; ++i)
        if (UVAt(i)) ++count;
    return count;
}

QelArray<int> QelLayer::GetUVSetChannels() const
{
    QelArray<int> channels;
    for (int i = 0; i < kChannelCount; ++i)
        if (UVAt(i)) channels.Add(kFirstChannel + i);
    return channels;
}

QelArray<QelLayerElementUV*> QelLayer::GetUVSets() const
{
    QelArray<QelLayerElementUV*> sets;
    for (int i = 0; i < kChannelCount; ++i)
        if (QelLayerElement* uv = UVAt(i)) sets.Add(static_cast<QelLayerElementUV*>(uv));
    return sets;
}

bool QelLayer::HoldsElement(const QelLayerElement* element) const
{
    if (!element) return false;
    for (QelLayerElement* e : mElements)
        if (e == element) return true;
    for (int i = 0; i < kChannelCount; ++i)
        if (UVAt(i) == element || TextureAt(i) == element) return true;
    return false;
}

bool QelLayer::ForgetElement(const QelLayerElement* element)
{
    if (!element) return false;
    bool found = false;
    auto forget = [&](QelLayerElement*& slot) {
        if (slot == element) {
            slot = nullptr;
            found = true;
        }
    };
    for (QelLayerElement*& e : mElements) forget(e);
    if (mChannels) {
        for (int i = 0; i < kChannelCount; ++i) {
            forget(mChannels->uvs[i]);
            forget(mChannels->textures[i]);
        }
    }
    return found;
}

void QelLayer::Clear()
{
    // An element may sit in several slots (type 6 and channel 14 always do; a caller may put one
    // element anywhere twice) and even in other layers: every slot naming it is emptied before it
    // goes, so it is destroyed once and nothing is left pointing at it.
    auto release = [this](QelLayerElement* element) {
        if (!element) return;
        if (mOwner)
            mOwner->ForgetElement(element);
        else
            ForgetElement(element);
        if (element->GetOwner() && element->GetOwner() != mOwner) element->GetOwner()->ForgetElement(element);
        element->Clear();
        element->Destroy();
    };
    for (int t = 1; t <= kElementTypeCount; ++t)
        if (t != kUVType) release(mElements[t - 1]);
    for (int i = 0; i < kChannelCount; ++i) {
        release(UVAt(i));
        release(TextureAt(i));
    }
    release(mElements[kUVType - 1]);
}

bool QelLayer::Copy(const QelLayer& source)
{
    if (&source == this) return true;
    Clear();
    bool complete = true;
    for (int t = 1; t <= kElementTypeCount; ++t) {
        const QelLayerElement* from = source.mElements[t - 1];
        if (t == kUVType || !from) continue;
        QelLayerElement* copy = CopyElementOfType(mOwner, t, *from);
        mElements[t - 1] = copy;
        if (!copy) complete = false;
    }
    // The source's channel elements go into channel slots of this layer: its block must be there.
    if (source.mChannels && !MakeChannels()) return false;
    for (int i = 0; i < kChannelCount; ++i) {
        if (const QelLayerElementTexture* from = static_cast<const QelLayerElementTexture*>(source.TextureAt(i))) {
            QelLayerElementTexture* copy = QelLayerElementTexture::Create(mOwner, from->GetName());
            if (copy) {
                CopyArraysByMode<void*>(*copy, *from);
                copy->SetBlendMode(from->GetBlendMode());
                copy->SetAlpha(from->GetAlpha());
            } else {
                complete = false;
            }
            mChannels->textures[i] = copy;
        }
        if (const QelLayerElement* from = source.UVAt(i)) {
            QelLayerElementUV* copy = QelLayerElementUV::Create(mOwner, from->GetName());
            if (copy)
                CopyArraysByMode<QelVector2>(*copy, *from);
            else
                complete = false;
            mChannels->uvs[i] = copy;
        }
    }
    mElements[kUVType - 1] = UVAt(0);
    return complete;
}

bool QelLayer::ContentWriteTo(QelStream& stream) const
{
    auto entry = [&stream](int32_t type, const QelLayerElement* element) {
        const uint8_t present = element ? 1 : 0;
        if (!QelStreamWriteExact(stream, &type, 4) || !QelStreamWriteExact(stream, &present, 1)) return false;
        return !element || const_cast<QelLayerElement*>(element)->ContentWriteTo(stream);
    };
    for (int t = 1; t <= kElementTypeCount; ++t)
        if (!entry(t, mElements[t - 1])) return false;
    for (int i = 0; i < kChannelCount; ++i) {
        if (!entry(kFirstChannel + i, TextureAt(i))) return false;
        if (!entry(kFirstChannel + i, UVAt(i))) return false;
    }
    return true;
}

bool QelLayer::ContentReadFrom(QelStream& stream)
{
    auto entry = [&](int expected, bool uv) {
        int32_t type = 0;
        uint8_t present = 0;
        if (!QelStreamReadExact(stream, &type, 4) || !QelStreamReadExact(stream, &present, 1)) return false;
        if (type != expected || present != 1) return true;
        QelLayerElement* element = GetLayerElementOfType(expected, uv);
        if (!element) element = CreateLayerElementOfType(expected, uv);
        // A user-data entry cannot be made here; the stream is meant for the layer it came from.
        if (!element) return false;
        return element->ContentReadFrom(stream);
    };
    for (int t = 1; t <= kElementTypeCount; ++t)
        if (!entry(t, false)) return false;
    for (int i = 0; i < kChannelCount; ++i) {
        if (!entry(kFirstChannel + i, false)) return false;
        if (!entry(kFirstChannel + i, true)) return false;
    }
    return true;
}

int QelLayer::GetMemorySize() const
{
    int64_t size = sizeof(QelLayer) + (mChannels ? sizeof(Channels) : 0);
    for (QelLayerElement* element : mElements)
        if (element) size += element->GetMemorySize();
    for (int i = 0; i < kChannelCount; ++i) {
        if (QelLayerElement* texture = TextureAt(i)) size += texture->GetMemorySize();
        if (QelLayerElement* uv = UVAt(i)) size += uv->GetMemorySize();
    }
    return size > 0x7fffffff ? 0x7fffffff : int(size);
}
