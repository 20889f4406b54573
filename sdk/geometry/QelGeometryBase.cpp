#include "sdk/geometry/QelGeometryBase.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelStream.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelPropertyRowIds.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelStringList.h"

#include <cstring>
#include <new>

namespace {

struct GeometryPropertyRow {
    QelProperty QelGeometryBase::*member;
    const char* name;
    QelStandardDataType dataType;
    bool isBool;
};

// Declaration order; bools default to true, vectors to zero.
constexpr GeometryPropertyRow kGeometryProperties[] = {
    {&QelGeometryBase::BBoxMin, "BBoxMin", kQelDataTypeVector, false},
    {&QelGeometryBase::BBoxMax, "BBoxMax", kQelDataTypeVector, false},
    {&QelGeometryBase::PrimaryVisibility, "Primary Visibility", kQelDataTypeBool, true},
    {&QelGeometryBase::CastShadow, "Casts Shadows", kQelDataTypeBool, true},
    {&QelGeometryBase::ReceiveShadow, "Receive Shadows", kQelDataTypeBool, true},
};
constexpr int kGeometryRowCount = int(sizeof(kGeometryProperties) / sizeof(kGeometryProperties[0]));

// Points read from a stream are sized in steps, so a count the stream cannot back is found out
// before its whole size is allocated.
constexpr int kReadChunkPoints = 4096;

void Fail(QelStatus* status, int code)
{
    if (status) status->SetCode(code);
}


QelLayerElement* UVSlot(const QelLayer* layer, int channel) { return layer->GetLayerElementOfType(channel, true); }

} // namespace

QelClassId QelGeometryBase::ClassId;

QelGeometryBase* QelGeometryBase::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelGeometryBase*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelGeometryBase* QelGeometryBase::Create(QelObject* object, const char* name)
{
    if (!object || !object->GetManager()) return nullptr;
    return static_cast<QelGeometryBase*>(object->GetManager()->CreateObject(ClassId, name, object));
}

QelObject* QelGeometryBase::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelGeometryBase));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelGeometryBase(manager, name), source);
}

QelGeometryBase::~QelGeometryBase()
{
    for (const GeometryPropertyRow& row : kGeometryProperties) this->*row.member = QelProperty();
}

void QelGeometryBase::ConstructProperties(bool first)
{
    QelNodeAttribute::ConstructProperties(first);
    // Every mesh, curve and patch declares these: one made from a known template takes them by id.
    thread_local QelPropertyRowIds<kGeometryRowCount> ids;
    ids.Begin(this, first);
    for (int r = 0; r < kGeometryRowCount; ++r) {
        const GeometryPropertyRow& row = kGeometryProperties[r];
        bool found = false;
        QelProperty property = ids.Declare(r, this, row.dataType, row.name, found);
        if (first || !found) {
            if (row.isBool) {
                const bool on = true;
                property.Set(&on, kQelValueBool, false);
            } else {
                const QelDouble3 zero(0.0, 0.0, 0.0);
                property.Set(&zero, kQelValueVector, false);
            }
        }
        ids.MarkDeclared(property);
        this->*row.member = property;
    }
    ids.End();
}

// Object interface

QelObject& QelGeometryBase::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelLayerContainer::Copy(other);
    const QelGeometryBase& source = static_cast<const QelGeometryBase&>(other);
    const int count = source.mControlPoints.GetCount();
    if (SizeControlPoints(count, false, nullptr) && count > 0)
        std::memcpy(static_cast<void*>(mControlPoints.GetArray()), source.mControlPoints.GetArray(),
                    size_t(count) * sizeof(QelVector4));
    return *this;
}

void QelGeometryBase::Compact()
{
    mControlPoints.Resize(mControlPoints.GetCount());
    QelLayerContainer::Compact();
}

void QelGeometryBase::ContentClear()
{
    mControlPoints.Clear();
    ClearLayers();
    QelLayerContainer::ContentClear();
}

bool QelGeometryBase::ContentWriteTo(QelStream& stream) const
{
    const int32_t count = mControlPoints.GetCount();
    if (!QelStreamWriteExact(stream, &count, 4)) return false;
    if (count > 0 && !QelStreamWriteExact(stream, mControlPoints.GetArray(), count * int(sizeof(QelVector4)))) return false;
    const int32_t layers = GetLayerCount();
    if (!QelStreamWriteExact(stream, &layers, 4)) return false;
    for (int i = 0; i < layers; ++i)
        if (!GetLayer(i)->ContentWriteTo(stream)) return false;
    return true;
}

bool QelGeometryBase::ContentReadFrom(const QelStream& constStream)
{
    QelStream& stream = const_cast<QelStream&>(constStream);
    int32_t count = 0;
    if (!QelStreamReadExact(stream, &count, 4)) return false;
    if (count < 0 || count > kMaxControlPoints) return false;
    mControlPoints.Clear();
    for (int done = 0; done < count;) {
        const int step = count - done < kReadChunkPoints ? count - done : kReadChunkPoints;
        if (!SizeControlPoints(done + step, true, nullptr)) return false;
        if (!QelStreamReadExact(stream, mControlPoints.GetArray() + done, step * int(sizeof(QelVector4)))) return false;
        done += step;
    }
    int32_t layers = 0;
    if (!QelStreamReadExact(stream, &layers, 4) || layers < 0) return false;
    // Each layer is read before the next is made, so a count the stream cannot back stops at
    // its first short read.
    for (int i = 0; i < layers; ++i) {
        if (i >= GetLayerCount() && CreateLayer() < 0) return false;
        if (!GetLayer(i)->ContentReadFrom(stream)) return false;
    }
    return true;
}

int QelGeometryBase::GetMemorySize() const
{
    int64_t size = int64_t(sizeof(QelGeometryBase)) + int64_t(32) * mControlPoints.GetCount();
    for (int i = 0; i < GetLayerCount(); ++i) size += GetLayer(i)->GetMemorySize();
    return size > 0x7fffffff ? 0x7fffffff : int(size);
}

// Control points

bool QelGeometryBase::SizeControlPoints(int count, bool keep, QelStatus* status)
{
    if (count < 0 || count > kMaxControlPoints) {
        Fail(status, kQelStatusInvalidParameter);
        return false;
    }
    const int oldCount = keep ? mControlPoints.GetCount() : 0;
    if (!keep) mControlPoints.Clear();
    if (!mControlPoints.Resize(count)) {
        Fail(status, kQelStatusInsufficientMemory);
        return false;
    }
    if (count > oldCount)
        std::memset(static_cast<void*>(mControlPoints.GetArray() + oldCount), 0,
                    size_t(count - oldCount) * sizeof(QelVector4));
    if (status) status->Clear();
    return true;
}

bool QelGeometryBase::InitControlPoints(int count, QelStatus* status)
{
    return SizeControlPoints(count, false, status);
}

bool QelGeometryBase::SetControlPointCount(int count, QelStatus* status)
{
    return SizeControlPoints(count, true, status);
}

QelVector4* QelGeometryBase::GetControlPoints() const
{
    return mControlPoints.GetCount() > 0 ? const_cast<QelVector4*>(mControlPoints.GetArray()) : nullptr;
}

bool QelGeometryBase::SetControlPointAt(const QelVector4& position, int index, QelStatus* status)
{
    if (index < 0 || index >= kMaxControlPoints) {
        Fail(status, kQelStatusIndexOutOfRange);
        return false;
    }
    if (index >= mControlPoints.GetCount() && !SizeControlPoints(index + 1, true, status)) return false;
    mControlPoints[index] = position;
    if (status) status->Clear();
    return true;
}

QelVector4 QelGeometryBase::GetControlPointAt(int index) const
{
    if (index < 0 || index >= mControlPoints.GetCount()) return QelVector4();
    return mControlPoints[index];
}

void QelGeometryBase::SetControlPointAt(const QelVector4& position, const QelVector4& normal, int index,
                                        bool indexToDirect)
{
    const QelLayer* layer = GetLayer(0);
    if (!layer) return;
    if (!SetControlPointAt(position, index, nullptr)) return;
    if (layer->GetNormals()) SetControlPointNormalAt(normal, index, indexToDirect);
}

int QelGeometryBase::SetControlPointNormalAt(const QelVector4& normal, int index, bool indexToDirect)
{
    const QelLayer* layer = GetLayer(0);
    QelLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    if (!normals || index < 0 || index >= kMaxControlPoints) return 0;
    QelLayerElementArray* direct = normals->GetDirectArray();
    QelLayerElementArray* indices = normals->GetIndexArray();
    if (!direct || !indices) return 0;
    if (normals->GetReferenceMode() == QelReferenceMode::Direct) {
        if (direct->GetCount() < index + 1) direct->SetCount(index + 1);
        direct->SetAt<QelVector4>(index, normal);
        return direct->GetStatus() == kQelArraySuccess ? 1 : 0;
    }
    int position = indexToDirect ? direct->Find<QelVector4>(normal) : -1;
    if (position < 0) position = direct->Add<QelVector4>(normal);
    if (position < 0) return 0;
    if (indices->GetCount() < index + 1) indices->SetCount(index + 1);
    indices->SetAt<int>(index, position);
    return indices->GetStatus() == kQelArraySuccess ? 1 : 0;
}

// Normals, tangents, binormals

void QelGeometryBase::InitVectorElement(int type, int count, int layerIndex, const char* name)
{
    QelLayer* layer = GetLayer(layerIndex);
    if (!layer) {
        layer = GetLayer(CreateLayer());
        if (!layer) return;
    }
    QelLayerElement* element = layer->GetLayerElementOfType(type);
    if (!element) {
        element = layer->CreateLayerElementOfType(type);
        if (!element) return;
        element->SetName(name ? name : "");
    }
    QelLayerElementArray* direct = element->GetDirectArray();
    QelLayerElementArray* indices = element->GetIndexArray();
    if (!direct || !indices) return;
    element->SetMappingMode(QelMappingMode::ByControlPoint);
    int size = GetControlPointsCount();
    if (count > 0) {
        if (count != size) element->SetMappingMode(QelMappingMode::ByPolygonVertex);
        size = count;
    }
    if (element->GetReferenceMode() != QelReferenceMode::Direct) indices->Clear();
    element->SetReferenceMode(QelReferenceMode::Direct);
    direct->Clear();
    direct->SetCount(size);
}

void QelGeometryBase::InitVectorElement(int type, const QelGeometryBase* other, int layerIndex)
{
    const QelLayer* from = other ? other->GetLayer(layerIndex) : nullptr;
    const QelLayerElement* source = from ? from->GetLayerElementOfType(type) : nullptr;
    if (!source || other == this) return;
    QelLayer* layer = GetLayer(layerIndex);
    if (!layer) {
        layer = GetLayer(CreateLayer());
        if (!layer) return;
    }
    QelLayerElement* element = layer->GetLayerElementOfType(type);
    if (!element) {
        element = layer->CreateLayerElementOfType(type);
        if (!element) return;
        element->SetName(type == 1 ? "" : source->GetName());
    }
    // Normals, binormals and tangents share one item type, so one assignment serves all three.
    using VectorElement = QelLayerElementTemplate<QelVector4>;
    *static_cast<VectorElement*>(element) = *static_cast<const VectorElement*>(source);
}

void QelGeometryBase::InitNormals(int count) { InitVectorElement(1, count, 0, ""); }
void QelGeometryBase::InitNormals(const QelGeometryBase* other) { InitVectorElement(1, other, 0); }
void QelGeometryBase::InitTangents(int count, int layerIndex, const char* name)
{
    InitVectorElement(3, count, layerIndex, name);
}
void QelGeometryBase::InitTangents(const QelGeometryBase* other, int layerIndex)
{
    InitVectorElement(3, other, layerIndex);
}
void QelGeometryBase::InitBinormals(int count, int layerIndex, const char* name)
{
    InitVectorElement(2, count, layerIndex, name);
}
void QelGeometryBase::InitBinormals(const QelGeometryBase* other, int layerIndex)
{
    InitVectorElement(2, other, layerIndex);
}

bool QelGeometryBase::GetVectorArray(int type, int layerIndex, bool indices, QelLayerElementArray** array) const
{
    if (!array) return false;
    *array = nullptr;
    const QelLayer* layer = GetLayer(layerIndex);
    const QelLayerElement* element = layer ? layer->GetLayerElementOfType(type) : nullptr;
    if (!element) return false;
    if (indices && element->GetReferenceMode() == QelReferenceMode::Direct) return false;
    *array = indices ? element->GetIndexArray() : element->GetDirectArray();
    return *array != nullptr;
}

bool QelGeometryBase::GetNormals(QelLayerElementArray** array) const { return GetVectorArray(1, 0, false, array); }
bool QelGeometryBase::GetNormalsIndices(QelLayerElementArray** array) const
{
    return GetVectorArray(1, 0, true, array);
}
bool QelGeometryBase::GetTangents(QelLayerElementArray** array, int layerIndex) const
{
    return GetVectorArray(3, layerIndex, false, array);
}
bool QelGeometryBase::GetTangentsIndices(QelLayerElementArray** array, int layerIndex) const
{
    return GetVectorArray(3, layerIndex, true, array);
}
bool QelGeometryBase::GetBinormals(QelLayerElementArray** array, int layerIndex) const
{
    return GetVectorArray(2, layerIndex, false, array);
}
bool QelGeometryBase::GetBinormalsIndices(QelLayerElementArray** array, int layerIndex) const
{
    return GetVectorArray(2, layerIndex, true, array);
}

// Elements across layers

QelLayerElement* QelGeometryBase::CreateElement(int type)
{
    QelLayerElement* created = nullptr;
    for (int i = 0; i < GetLayerCount(); ++i) {
        QelLayer* layer = GetLayer(i);
        if (layer->GetLayerElementOfType(type, true)) continue;
        if (QelLayerElement* element = layer->CreateLayerElementOfType(type, true)) created = element;
    }
    if (created) return created;
    QelLayer* layer = GetLayer(CreateLayer());
    return layer ? layer->CreateLayerElementOfType(type, true) : nullptr;
}

QelLayerElement* QelGeometryBase::CreateElementUserData()
{
    CreateLayer();
    return nullptr;
}

bool QelGeometryBase::RemoveElement(int type, QelLayerElement* element)
{
    if (!element) return false;
    for (int i = 0; i < GetLayerCount(); ++i) {
        QelLayer* layer = GetLayer(i);
        if (layer->GetLayerElementOfType(type, true) == element) {
            layer->SetLayerElementOfType(nullptr, type, true);
            return true;
        }
    }
    return false;
}

QelLayerElement* QelGeometryBase::GetElement(int type, int n) const
{
    const QelLayer* layer = GetLayerOfType(n, type, true);
    return layer ? layer->GetLayerElementOfType(type, true) : nullptr;
}

int QelGeometryBase::GetElementCount(int type) const
{
    int count = 0;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (GetLayer(i)->GetLayerElementOfType(type, true)) ++count;
    return count;
}

// UV sets

QelLayerElementUV* QelGeometryBase::CreateElementUV(const char* name, int channel)
{
    if (channel < QelLayer::kFirstChannel || channel > QelLayer::kLastChannel) return nullptr;
    if (name && GetElementUV(name)) return nullptr;
    QelLayerElement* element = CreateElement(channel);
    if (element) element->SetName(name ? name : "");
    return static_cast<QelLayerElementUV*>(element);
}

bool QelGeometryBase::RemoveElementUV(QelLayerElementUV* element)
{
    if (!element) return false;
    for (int i = 0; i < GetLayerCount(); ++i) {
        QelLayer* layer = GetLayer(i);
        for (int channel = QelLayer::kFirstChannel; channel <= QelLayer::kLastChannel; ++channel) {
            if (layer->GetUVs(channel) == element) {
                layer->SetUVs(nullptr, channel);
                return true;
            }
        }
    }
    return false;
}

QelLayerElementUV* QelGeometryBase::GetElementUV(int n, int channel) const
{
    if (n < 0) return nullptr;
    if (channel != 0) return static_cast<QelLayerElementUV*>(GetElement(channel, n));
    for (int i = 0; i < GetLayerCount(); ++i)
        for (int t = QelLayer::kFirstChannel; t <= QelLayer::kLastChannel; ++t)
            if (QelLayerElement* uv = UVSlot(GetLayer(i), t); uv && n-- == 0)
                return static_cast<QelLayerElementUV*>(uv);
    return nullptr;
}

int QelGeometryBase::GetElementUVCount(int channel) const
{
    if (channel != 0) return GetLayerCountOfType(channel, true);
    int count = 0;
    for (int i = 0; i < GetLayerCount(); ++i) count += GetLayer(i)->GetUVSetCount();
    return count;
}

QelLayerElementUV* QelGeometryBase::GetElementUV(const char* name) const
{
    if (!name) return nullptr;
    for (int i = 0; i < GetLayerCount(); ++i)
        for (int t = QelLayer::kFirstChannel; t <= QelLayer::kLastChannel; ++t)
            if (QelLayerElement* uv = UVSlot(GetLayer(i), t); uv && std::strcmp(uv->GetName(), name) == 0)
                return static_cast<QelLayerElementUV*>(uv);
    return nullptr;
}

void QelGeometryBase::GetUVSetNames(QelStringList& names) const
{
    names.Clear();
    for (int i = 0; i < GetLayerCount(); ++i)
        for (int t = QelLayer::kFirstChannel; t <= QelLayer::kLastChannel; ++t)
            if (QelLayerElement* uv = UVSlot(GetLayer(i), t)) names.Add(uv->GetName());
}

// Bounding box

void QelGeometryBase::ComputeBBox()
{
    if (!IsContentLoaded()) return;
    QelDouble3 lower(0.0, 0.0, 0.0), upper(0.0, 0.0, 0.0);
    const int count = mControlPoints.GetCount();
    if (count > 0) {
        constexpr double kLargest = 1.7976931348623157e308;
        lower = QelDouble3(kLargest, kLargest, kLargest);
        upper = QelDouble3(-kLargest, -kLargest, -kLargest);
        for (int i = 0; i < count; ++i) {
            const QelVector4& p = mControlPoints[i];
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                if (!(lower.data[k] < c[k])) lower.data[k] = c[k];
                if (!(upper.data[k] > c[k])) upper.data[k] = c[k];
            }
        }
    }
    BBoxMin.Set(&lower, kQelValueVector, true);
    BBoxMax.Set(&upper, kQelValueVector, true);
}
