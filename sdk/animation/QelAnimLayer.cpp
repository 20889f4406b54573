#include "sdk/animation/QelAnimLayer.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimEditCount.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelManager.h"

#include <cstdint>
#include <new>

QelClassId QelAnimLayer::ClassId;

namespace {

struct AnimLayerPropertyRow {
    const char* name;
    QelStandardDataType dataType;
    QelValueType valueType; // how the default is written
    double value[3];        // scalars use value[0]
    bool animatable;
    QelProperty QelAnimLayer::*member;
};

constexpr AnimLayerPropertyRow kAnimLayerProperties[] = {
    {"Weight", kQelDataTypeNumber, kQelValueNumber, {100.0, 0.0, 0.0}, true, &QelAnimLayer::Weight},
    {"Mute", kQelDataTypeBool, kQelValueBool, {0.0, 0.0, 0.0}, false, &QelAnimLayer::Mute},
    {"Solo", kQelDataTypeBool, kQelValueBool, {0.0, 0.0, 0.0}, false, &QelAnimLayer::Solo},
    {"Lock", kQelDataTypeBool, kQelValueBool, {0.0, 0.0, 0.0}, false, &QelAnimLayer::Lock},
    {"Color", kQelDataTypeColor, kQelValueVector, {0.8, 0.8, 0.8}, false, &QelAnimLayer::Color},
    {"BlendMode", kQelDataTypeEnum, kQelValueEnum, {0.0, 0.0, 0.0}, false, &QelAnimLayer::BlendMode},
    {"RotationAccumulationMode", kQelDataTypeEnum, kQelValueEnum, {0.0, 0.0, 0.0}, false,
     &QelAnimLayer::RotationAccumulationMode},
    {"ScaleAccumulationMode", kQelDataTypeEnum, kQelValueEnum, {0.0, 0.0, 0.0}, false,
     &QelAnimLayer::ScaleAccumulationMode},
    {"BlendModeBypass", kQelDataTypeULongLong, kQelValueULongLong, {0.0, 0.0, 0.0}, false,
     &QelAnimLayer::BlendModeBypass},
};

void WriteAnimLayerDefault(QelProperty& property, const AnimLayerPropertyRow& row, bool checkEqual)
{
    switch (row.valueType) {
    case kQelValueBool: {
        const bool v = row.value[0] != 0.0;
        property.Set(&v, kQelValueBool, checkEqual);
        break;
    }
    case kQelValueEnum: {
        const int v = int(row.value[0]);
        property.Set(&v, kQelValueEnum, checkEqual);
        break;
    }
    case kQelValueULongLong: {
        const uint64_t v = uint64_t(row.value[0]);
        property.Set(&v, kQelValueULongLong, checkEqual);
        break;
    }
    case kQelValueVector: {
        const QelDouble3 v(row.value[0], row.value[1], row.value[2]);
        property.Set(&v, kQelValueVector, checkEqual);
        break;
    }
    default:
        property.Set(&row.value[0], kQelValueNumber, checkEqual);
        break;
    }
}

// Bits 0 to 23: every base value type.
constexpr uint64_t kAnimLayerAllValueTypes = (uint64_t(1) << 24) - 1;
constexpr int kAnimLayerAllValueTypesCode = 24;

} // namespace

QelAnimLayer* QelAnimLayer::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelAnimLayer*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelAnimLayer* QelAnimLayer::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelAnimLayer*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelAnimLayer::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelAnimLayer));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelAnimLayer(manager, name), source);
}

bool QelAnimLayer::PropertyNotify(QelPropertyNotifyType type, QelProperty& property)
{
    if (type == kQelPropertyNotifySet) QelAnimCountEdit();
    return QelCollection::PropertyNotify(type, property);
}

bool QelAnimLayer::ConnectNotify(const QelConnectEvent& event)
{
    if (event.kind == kQelConnectEnd || event.kind == kQelDisconnectEnd) QelAnimCountEdit();
    return QelCollection::ConnectNotify(event);
}

void QelAnimLayer::ConstructProperties(bool first)
{
    QelCollection::ConstructProperties(first);
    for (const AnimLayerPropertyRow& row : kAnimLayerProperties) {
        bool found = false;
        QelProperty property =
            QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) {
            if (row.animatable) property.ModifyFlag(kQelPropertyFlagAnimatable, true);
            WriteAnimLayerDefault(property, row, false);
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        this->*row.member = property;
    }
}

void QelAnimLayer::Reset()
{
    for (const AnimLayerPropertyRow& row : kAnimLayerProperties) WriteAnimLayerDefault(this->*row.member, row, true);
}

void QelAnimLayer::SetBlendModeBypass(int valueType, bool state)
{
    if (valueType < 1 || valueType > kAnimLayerAllValueTypesCode) return;
    uint64_t bits = BlendModeBypass.Get<unsigned long long>();
    if (valueType == kAnimLayerAllValueTypesCode) {
        bits = state ? kAnimLayerAllValueTypes : 0;
    } else {
        const uint64_t bit = uint64_t(1) << valueType;
        bits = state ? (bits | bit) : (bits & ~bit);
    }
    BlendModeBypass.Set(&bits, kQelValueULongLong, true);
}

bool QelAnimLayer::GetBlendModeBypass(int valueType) const
{
    if (valueType < 1 || valueType >= kAnimLayerAllValueTypesCode) return false;
    return (BlendModeBypass.Get<unsigned long long>() >> valueType) & 1u;
}

QelAnimCurveNode* QelAnimLayer::CreateCurveNode(QelProperty& property)
{
    if (!property.IsValid() || !property.GetFlag(kQelPropertyFlagAnimatable)) return nullptr;
    QelScene* scene = GetScene();
    if (!scene) return nullptr;
    QelAnimCurveNode* curveNode = QelAnimCurveNode::CreateTypedCurveNode(property, scene);
    if (!curveNode) return nullptr;
    GetRootProperty().ConnectSourceObject(curveNode);
    property.ModifyFlag(kQelPropertyFlagAnimated, true);
    property.ConnectSourceObject(curveNode);
    return curveNode;
}

double QelAnimLayer::GetWeight() const { return Weight.Get<double>(); }

bool QelAnimLayer::IsMuted() const { return Mute.Get<bool>(); }

int QelAnimLayer::GetBlendMode() const { return BlendMode.Get<int>(); }

int QelAnimLayer::GetRotationAccumulationMode() const { return RotationAccumulationMode.Get<int>(); }

int QelAnimLayer::GetScaleAccumulationMode() const { return ScaleAccumulationMode.Get<int>(); }
