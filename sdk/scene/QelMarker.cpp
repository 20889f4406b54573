#include "sdk/scene/QelMarker.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelAttributeProperty.h"

#include <new>

namespace {

constexpr const char* kMarkerLooks[] = {"Cube", "Hard Cross", "Light Cross", "Sphere", "Capsule",
                                        "Box",  "Bone",       "Circle",      "Square", "Stick"};

using MarkerMember = QelProperty QelMarker::*;
struct MarkerPropertyRow {
    QelAttributePropertyRow row;
    MarkerMember member;
};
constexpr MarkerPropertyRow kMarkerProperties[] = {
    {{"Look", kQelDataTypeEnum, kQelValueEnum, {0.0, 0.0, 0.0}, false, kMarkerLooks, 10, false, 0.0, 0.0},
     &QelMarker::Look},
    {{"DrawLink", kQelDataTypeBool, kQelValueBool, {1.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0},
     &QelMarker::DrawLink},
    {{"Size", kQelDataTypeNumber, kQelValueNumber, {100.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0},
     &QelMarker::Size},
    {{"ShowLabel", kQelDataTypeBool, kQelValueBool, {0.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0},
     &QelMarker::ShowLabel},
    {{"IKPivot", kQelDataTypeVector, kQelValueVector, {0.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0},
     &QelMarker::IKPivot},
};
thread_local QelPropertyRowIds<int(sizeof kMarkerProperties / sizeof kMarkerProperties[0])> gMarkerRowIds;

// The properties a type brings with it, in creation order.
struct MarkerTypeProperty {
    int type;
    const char* name;
    QelStandardDataType dataType;
};
constexpr MarkerTypeProperty kMarkerTypeProperties[] = {
    {kQelMarkerOptical, "Occlusion", kQelDataTypeOcclusion},
    {kQelMarkerIKEffector, "IK Reach Translation", kQelDataTypeIKReachTranslation},
    {kQelMarkerIKEffector, "IK Reach Rotation", kQelDataTypeIKReachRotation},
    {kQelMarkerIKEffector, "IK Pull", kQelDataTypeNumber},
    {kQelMarkerIKEffector, "IK Pull Hips", kQelDataTypeNumber},
};
enum MarkerTypePropertyIndex { kMarkerOcclusion, kMarkerIKReachT, kMarkerIKReachR, kMarkerIKPull, kMarkerIKPullHips };

constexpr const char* kMarkerTypeNames[] = {"Marker", "OpticalMarker", "FKEffector", "IKEffector"};

} // namespace

QelClassId QelMarker::ClassId;

QelMarker* QelMarker::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelMarker*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelMarker* QelMarker::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelMarker*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelMarker::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelMarker));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelMarker(manager, name), source);
}

QelMarker::~QelMarker()
{
    for (const MarkerPropertyRow& row : kMarkerProperties) this->*row.member = QelProperty();
}

void QelMarker::ConstructProperties(bool first)
{
    QelNodeAttribute::ConstructProperties(first);
    QelDeclareAttributeRows(this, kMarkerProperties, gMarkerRowIds, first);
}

QelObject& QelMarker::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelNodeAttribute::Copy(other);
    // The type only: the values copied above already include whatever type properties exist.
    mType = static_cast<const QelMarker&>(other).mType;
    return *this;
}

QelString QelMarker::GetTypeName() const
{
    const bool known = mType >= 0 && mType < int(sizeof kMarkerTypeNames / sizeof kMarkerTypeNames[0]);
    return QelString(known ? kMarkerTypeNames[mType] : kMarkerTypeNames[0]);
}

QelStringList QelMarker::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("Marker");
    return flags;
}

void QelMarker::SetType(int type)
{
    if (type == mType) return;
    for (const MarkerTypeProperty& entry : kMarkerTypeProperties) {
        if (entry.type != mType) continue;
        QelProperty property = FindProperty(entry.name);
        if (property.IsValid()) property.Destroy();
    }
    for (const MarkerTypeProperty& entry : kMarkerTypeProperties) {
        if (entry.type != type || FindProperty(entry.name).IsValid()) continue;
        QelProperty property = QelProperty::Create(this, QelGetStandardDataType(entry.dataType), entry.name, "");
        if (!property.IsValid()) continue;
        property.ModifyFlag(kQelPropertyFlagAnimatable, true);
        property.Set(0.0);
    }
    mType = type;
}

void QelMarker::Reset()
{
    ResetPropertiesToDefault();
    SetColor(QelColor(1.0, 0.0, 0.0));
    mType = kQelMarkerPlain;
}

QelColor QelMarker::GetColor() const { return QelColor(Color.Get<QelDouble3>(), 1.0); }

bool QelMarker::SetColor(const QelColor& color)
{
    const QelDouble3 rgb(color.GetRed(), color.GetGreen(), color.GetBlue());
    return Color.Set(&rgb, kQelValueVector, true);
}

namespace {

QelProperty MarkerFindTypeProperty(const QelMarker& marker, int index)
{
    return marker.FindProperty(kMarkerTypeProperties[index].name);
}

double MarkerTypeValue(const QelMarker& marker, int index)
{
    if (marker.GetType() != kMarkerTypeProperties[index].type) return 0.0;
    const QelProperty property = MarkerFindTypeProperty(marker, index);
    return property.IsValid() ? property.Get<double>() : 0.0;
}

void MarkerSetTypeValue(QelMarker& marker, int index, double value)
{
    if (marker.GetType() != kMarkerTypeProperties[index].type) return;
    QelProperty property = MarkerFindTypeProperty(marker, index);
    if (property.IsValid()) property.Set(value);
}

} // namespace

double QelMarker::GetOcclusionValue() const { return MarkerTypeValue(*this, kMarkerOcclusion); }
void QelMarker::SetOcclusionValue(double value) { MarkerSetTypeValue(*this, kMarkerOcclusion, value); }
double QelMarker::GetIKReachTranslationValue() const { return MarkerTypeValue(*this, kMarkerIKReachT); }
void QelMarker::SetIKReachTranslationValue(double value) { MarkerSetTypeValue(*this, kMarkerIKReachT, value); }
double QelMarker::GetIKReachRotationValue() const { return MarkerTypeValue(*this, kMarkerIKReachR); }
void QelMarker::SetIKReachRotationValue(double value) { MarkerSetTypeValue(*this, kMarkerIKReachR, value); }
double QelMarker::GetIKPullValue() const { return MarkerTypeValue(*this, kMarkerIKPull); }
void QelMarker::SetIKPullValue(double value) { MarkerSetTypeValue(*this, kMarkerIKPull, value); }
double QelMarker::GetIKPullHipsValue() const { return MarkerTypeValue(*this, kMarkerIKPullHips); }
void QelMarker::SetIKPullHipsValue(double value) { MarkerSetTypeValue(*this, kMarkerIKPullHips, value); }

QelProperty QelMarker::GetOcclusionProperty() const { return MarkerFindTypeProperty(*this, kMarkerOcclusion); }
QelProperty QelMarker::GetIKReachTranslationProperty() const { return MarkerFindTypeProperty(*this, kMarkerIKReachT); }
QelProperty QelMarker::GetIKReachRotationProperty() const { return MarkerFindTypeProperty(*this, kMarkerIKReachR); }
QelProperty QelMarker::GetIKPullProperty() const { return MarkerFindTypeProperty(*this, kMarkerIKPull); }
QelProperty QelMarker::GetIKPullHipsProperty() const { return MarkerFindTypeProperty(*this, kMarkerIKPullHips); }
