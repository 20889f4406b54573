#include "sdk/geometry/QelLayerElement.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelStream.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDataType.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

const QelDataType kInvalidDataType;

// Moves exactly count bytes through the content stream; false on a short transfer.
bool WriteAll(QelStream& stream, const void* bytes, int64_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const int chunk = count > INT_MAX ? INT_MAX : int(count);
        if (stream.Write(p, chunk) != chunk) return false;
        p += chunk;
        count -= chunk;
    }
    return true;
}

bool ReadAll(QelStream& stream, void* bytes, int64_t count)
{
    auto* p = static_cast<uint8_t*>(bytes);
    while (count > 0) {
        const int chunk = count > INT_MAX ? INT_MAX : int(count);
        if (stream.Read(p, chunk) != chunk) return false;
        p += chunk;
        count -= chunk;
    }
    return true;
}

bool WriteInt(QelStream& stream, int32_t value) { return WriteAll(stream, &value, 4); }

bool ReadInt(QelStream& stream, int32_t& value) { return ReadAll(stream, &value, 4); }

// One array's part of the stream: count, then the items in the array's own type.
bool WriteArray(QelStream& stream, QelLayerElementArray* array)
{
    int32_t count = array ? array->GetCount() : 0;
    if (count < 0) count = 0;
    if (!WriteInt(stream, count)) return false;
    if (count == 0) return true;
    void* items = array->GetLocked(kQelArrayLockReadWrite, array->GetValueType());
    if (!items) return false;
    const bool written = WriteAll(stream, items, int64_t(count) * array->GetItemSize());
    array->Release(&items, array->GetValueType());
    return written;
}

// Items are read in growing steps, so a count the stream cannot back fails at its first short read
// instead of allocating the whole array up front.
constexpr int64_t kReadStepBytes = int64_t(1) << 20;

bool ReadArray(QelStream& stream, QelLayerElementArray* array)
{
    int32_t count = 0;
    if (!ReadInt(stream, count) || !array) return false;
    const int64_t itemSize = array->GetItemSize();
    // A count the array would refuse (negative or oversized) fails the read before any allocation.
    if (count < 0 || itemSize <= 0 || int64_t(count) * itemSize > QelLayerElementArray::kMaxBytes) return false;
    const int64_t firstStep = kReadStepBytes / itemSize;
    int64_t done = 0;
    do {
        const int64_t next = std::min<int64_t>(count, std::max(2 * done, firstStep));
        array->Resize(int(next));
        if (array->GetStatus() != kQelArraySuccess) return false;
        if (next == done) break;
        void* items = array->GetLocked(kQelArrayLockReadWrite, array->GetValueType());
        if (!items) return false;
        const bool read = ReadAll(stream, static_cast<uint8_t*>(items) + done * itemSize, (next - done) * itemSize);
        array->Release(&items, array->GetValueType());
        if (!read) return false;
        done = next;
    } while (done < count);
    return true;
}

} // namespace

const QelDataType& QelLayerElement::GetTextureChannelDataType(int channel)
{
    if (channel < kQelTextureChannelFirst || channel > kQelTextureChannelLast) return kInvalidDataType;
    return QelGetTextureChannelDataType(channel - kQelTextureChannelFirst);
}

bool QelLayerElement::Clear() { return true; }

QelLayerElement::~QelLayerElement() { DestroyArrays(); }

void QelLayerElement::DestroyArrays()
{
    QelDeleteAndClear(mDirectArray);
    QelDeleteAndClear(mIndexArray);
}

void QelLayerElement::SetOwner(QelLayerContainer* owner, int instance)
{
    (void)instance;
    if (mOwner) mOwner->DetachElement(this);
    mOwner = owner;
    if (mOwner) mOwner->AttachElement(this);
}

int QelLayerElement::GetMemorySize() { return 0; }

const QelDataType& QelLayerElement::GetDataType() const { return mDataType ? *mDataType : kInvalidDataType; }

void QelLayerElement::SetDataType(const QelDataType& type) { mDataType = &type; }

bool QelLayerElement::AllocateArrays()
{
    DestroyArrays();
    mDirectArray = QelNew<QelLayerElementArray>(GetDataType().GetType());
    mIndexArray = QelNew<QelLayerElementArray>(kQelValueInteger);
    if (mDirectArray && mIndexArray && mDirectArray->GetStorage() && mIndexArray->GetStorage()) return true;
    DestroyArrays();
    return false;
}

void QelLayerElement::Destroy()
{
    if (mOwner) mOwner->DetachElement(this);
    mOwner = nullptr;
    QelLayerElement* self = this;
    QelDeleteAndClear(self);
}

bool QelLayerElement::Initialize(QelLayerContainer* owner, const char* name, const QelDataType& type)
{
    SetName(name);
    SetDataType(type);
    if (!AllocateArrays()) return false;
    SetOwner(owner, 0);
    return true;
}

int QelLayerElement::ArraysMemorySize(int itemBytes)
{
    const int64_t direct = mDirectArray ? mDirectArray->GetCount() : 0;
    const int64_t index = mIndexArray ? mIndexArray->GetCount() : 0;
    const int64_t total = itemBytes * (direct > 0 ? direct : 0) + 4 * (index > 0 ? index : 0);
    return total > INT_MAX ? INT_MAX : int(total);
}

bool QelLayerElement::ContentWriteTo(QelStream& stream)
{
    if (!WriteArray(stream, mDirectArray) || !WriteArray(stream, mIndexArray)) return false;
    if (!WriteInt(stream, int32_t(mMappingMode)) || !WriteInt(stream, int32_t(mReferenceMode))) return false;
    const int32_t length = int32_t(mName.Length());
    return WriteInt(stream, length) && WriteAll(stream, mName.Buffer(), length);
}

bool QelLayerElement::ContentReadFrom(QelStream& stream)
{
    if (!ReadArray(stream, mDirectArray) || !ReadArray(stream, mIndexArray)) return false;
    int32_t mapping = 0;
    int32_t reference = 0;
    int32_t length = 0;
    if (!ReadInt(stream, mapping) || !ReadInt(stream, reference) || !ReadInt(stream, length)) return false;
    mMappingMode = QelMappingMode(mapping);
    mReferenceMode = QelReferenceMode(reference);
    if (length < 0) return false;
    // Read in pieces so a forged length cannot claim memory the stream does not back.
    QelString name;
    char piece[256];
    for (int32_t done = 0; done < length;) {
        const int chunk = length - done < int32_t(sizeof piece - 1) ? length - done : int(sizeof piece - 1);
        if (!ReadAll(stream, piece, chunk)) return false;
        piece[chunk] = 0;
        name += piece;
        done += chunk;
    }
    mName = name;
    return true;
}

int QelLayerElement::RemapIndexTo(QelMappingMode mode, QelLayerElementArray* indexArray)
{
    if (mReferenceMode == QelReferenceMode::Direct) return -1;
    if (mMappingMode == mode) return 1;
    if (!indexArray) return 0;
    const int current = int(mMappingMode);
    if (current <= 2 || current == 4 || current == 5) return -1;
    if (current > 5) return 1;
    // By polygon: each polygon's index is repeated once per corner of the owning mesh.
    const QelMesh* mesh = QelCast<QelMesh>(mOwner);
    if (!mesh) return 0;
    if (mode != QelMappingMode::ByPolygonVertex) {
        const int target = int(mode);
        return target <= 1 || target == 4 || target == 5 ? -1 : 1;
    }
    const int polygons = mesh->GetPolygonCount();
    const int count = indexArray->GetCount();
    QelArray<int> perPolygon;
    if (count > 0 && !perPolygon.Resize(count)) return 0;
    for (int p = 0; p < count; ++p) perPolygon[p] = indexArray->GetAt<int>(p);
    // A polygon past the end of the old array keeps no index: -1, as for an unassigned one.
    indexArray->Clear();
    if (indexArray->GetStatus() != kQelArraySuccess) return 0;
    int64_t corners = 0;
    for (int p = 0; p < polygons; ++p) corners += mesh->GetPolygonSize(p) > 0 ? mesh->GetPolygonSize(p) : 0;
    if (corners > INT32_MAX - 3) return 0;
    if (corners > 0) {
        indexArray->SetCount(int(corners));
        if (indexArray->GetStatus() != kQelArraySuccess) return 0;
        int* items = indexArray->GetLocked<int>(kQelArrayLockReadWrite);
        if (!items) return 0;
        int64_t at = 0;
        for (int p = 0; p < polygons; ++p) {
            const int value = p < count ? perPolygon[p] : -1;
            for (int v = mesh->GetPolygonSize(p); v > 0 && at < corners; --v) items[at++] = value;
        }
        indexArray->Release<int>(&items);
    }
    mMappingMode = QelMappingMode::ByPolygonVertex;
    return 1;
}

template <typename T> void QelLayerElement::CopyArraysFrom(const QelLayerElement& source)
{
    const QelReferenceMode mode = source.mReferenceMode;
    if ((mode == QelReferenceMode::Direct || mode == QelReferenceMode::IndexToDirect) && mDirectArray &&
        source.mDirectArray)
        mDirectArray->CopyFrom<T>(*source.mDirectArray);
    if ((mode == QelReferenceMode::Index || mode == QelReferenceMode::IndexToDirect) && mIndexArray &&
        source.mIndexArray)
        mIndexArray->CopyFrom<int>(*source.mIndexArray);
    mMappingMode = source.mMappingMode;
    mReferenceMode = source.mReferenceMode;
}

// ---- template ----

namespace {
template <typename T> constexpr int kStreamBytes = sizeof(T);
template <> constexpr int kStreamBytes<void*> = 8;
} // namespace

template <typename T> bool QelLayerElementTemplate<T>::Clear()
{
    bool cleared = false;
    if (mDirectArray) {
        mDirectArray->Clear();
        cleared = mDirectArray->GetStatus() == kQelArraySuccess;
    }
    if (mIndexArray) {
        mIndexArray->Clear();
        cleared = mIndexArray->GetStatus() == kQelArraySuccess || cleared;
    }
    return cleared;
}

template <typename T> int QelLayerElementTemplate<T>::GetMemorySize() { return ArraysMemorySize(kStreamBytes<T>); }

template class QelLayerElementTemplate<QelVector4>;
template class QelLayerElementTemplate<QelVector2>;
template class QelLayerElementTemplate<QelColor>;
template class QelLayerElementTemplate<int>;
template class QelLayerElementTemplate<double>;
template class QelLayerElementTemplate<void*>;
template class QelLayerElementTemplate<bool>;

template void QelLayerElement::CopyArraysFrom<QelVector4>(const QelLayerElement&);
template void QelLayerElement::CopyArraysFrom<QelVector2>(const QelLayerElement&);
template void QelLayerElement::CopyArraysFrom<QelColor>(const QelLayerElement&);
template void QelLayerElement::CopyArraysFrom<int>(const QelLayerElement&);
template void QelLayerElement::CopyArraysFrom<double>(const QelLayerElement&);
template void QelLayerElement::CopyArraysFrom<void*>(const QelLayerElement&);
template void QelLayerElement::CopyArraysFrom<bool>(const QelLayerElement&);

// ---- the plain element classes ----

namespace {
template <typename E> E* CreateElement(QelLayerContainer* owner, const char* name, QelStandardDataType row)
{
    E* element = QelNew<E>();
    if (!element) return nullptr;
    if (!element->Initialize(owner, name, QelGetStandardDataType(row))) {
        QelDelete(element);
        return nullptr;
    }
    return element;
}
} // namespace

#define QEL_LAYER_ELEMENT_CREATE(Name, Row)                                      \
    Name* Name::Create(QelLayerContainer* owner, const char* name)               \
    {                                                                            \
        return CreateElement<Name>(owner, name, Row);                            \
    }

QEL_LAYER_ELEMENT_CREATE(QelLayerElementNormal, kQelDataTypeLayerElementNormal)
QEL_LAYER_ELEMENT_CREATE(QelLayerElementBinormal, kQelDataTypeLayerElementBinormal)
QEL_LAYER_ELEMENT_CREATE(QelLayerElementTangent, kQelDataTypeLayerElementTangent)
QEL_LAYER_ELEMENT_CREATE(QelLayerElementPolygonGroup, kQelDataTypeLayerElementPolygonGroup)
QEL_LAYER_ELEMENT_CREATE(QelLayerElementUV, kQelDataTypeLayerElementUV)
QEL_LAYER_ELEMENT_CREATE(QelLayerElementVertexColor, kQelDataTypeLayerElementVertexColor)
QEL_LAYER_ELEMENT_CREATE(QelLayerElementSmoothing, kQelDataTypeLayerElementSmoothing)
QEL_LAYER_ELEMENT_CREATE(QelLayerElementCrease, kQelDataTypeLayerElementCrease)
QEL_LAYER_ELEMENT_CREATE(QelLayerElementHole, kQelDataTypeLayerElementHole)
QEL_LAYER_ELEMENT_CREATE(QelLayerElementVisibility, kQelDataTypeLayerElementVisibility)
QEL_LAYER_ELEMENT_CREATE(QelLayerElementTexture, kQelDataTypeLayerElementTexture)
QEL_LAYER_ELEMENT_CREATE(QelLayerElementMaterial, kQelDataTypeLayerElementMaterial)

#undef QEL_LAYER_ELEMENT_CREATE

int QelLayerElementTexture::GetMemorySize() { return ArraysMemorySize(8) + 12; }
