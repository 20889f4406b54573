#include "sdk/scene/QelNull.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"

#include <new>

bool QelWriteAttributePropertyDefault(QelProperty& property, const QelAttributePropertyRow& row, bool checkEqual)
{
    switch (row.valueType) {
    case kQelValueBool: {
        const bool v = row.value[0] != 0.0;
        return property.Set(&v, kQelValueBool, checkEqual);
    }
    case kQelValueInteger:
    case kQelValueEnum: {
        const int v = int(row.value[0]);
        return property.Set(&v, row.valueType, checkEqual);
    }
    case kQelValueFloat: {
        const float v = float(row.value[0]);
        return property.Set(&v, kQelValueFloat, checkEqual);
    }
    case kQelValueNumber: return property.Set(&row.value[0], kQelValueNumber, checkEqual);
    case kQelValueVector: {
        const QelDouble3 v(row.value[0], row.value[1], row.value[2]);
        return property.Set(&v, kQelValueVector, checkEqual);
    }
    case kQelValueString: {
        const QelString empty;
        return property.Set(&empty, kQelValueString, checkEqual);
    }
    default: return false;
    }
}

QelProperty QelDeclareAttributeProperty(QelObject* object, const QelAttributePropertyRow& row, bool forceSet)
{
    bool found = false;
    QelProperty property = QelProperty::Create(object, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
    if (!property.IsValid()) return property;
    if (forceSet || !found) {
        property.ModifyFlag(kQelPropertyFlagAnimatable, row.animatable);
        QelWriteAttributePropertyDefault(property, row, false);
    }
    property.ModifyFlag(kQelPropertyFlagDeclared, true);
    // The list ignores a text it already holds, so later constructions leave it as declared.
    for (int i = 0; i < row.enumCount; ++i) property.AddEnumValue(row.enumTexts[i]);
    if (row.hasLimits) property.SetLimits(row.minimum, row.maximum);
    return property;
}

// -------------------------------------------------------------------------------------------------

namespace {

constexpr const char* kNullLooks[] = {"None", "Cross"};

constexpr QelAttributePropertyRow kNullSizeRow = {"Size", kQelDataTypeNumber, kQelValueNumber, {100.0, 0.0, 0.0},
                                                  false, nullptr, 0, false, 0.0, 0.0};
constexpr QelAttributePropertyRow kNullLookRow = {"Look", kQelDataTypeEnum, kQelValueEnum,
                                                  {double(kQelNullLookCross), 0.0, 0.0},
                                                  false, kNullLooks, 2, false, 0.0, 0.0};

} // namespace

QelClassId QelNull::ClassId;

QelNull* QelNull::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelNull*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelNull* QelNull::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelNull*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelNull::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelNull));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelNull(manager, name), source);
}

QelNull::~QelNull()
{
    Size = QelProperty();
    Look = QelProperty();
}

void QelNull::ConstructProperties(bool first)
{
    QelNodeAttribute::ConstructProperties(first);
    Size = QelDeclareAttributeProperty(this, kNullSizeRow, first);
    Look = QelDeclareAttributeProperty(this, kNullLookRow, first);
}

void QelNull::Construct(const QelObject* source)
{
    QelNodeAttribute::Construct(source);
    if (!source && GetRootProperty().IsValid()) Reset();
}

QelObject& QelNull::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    Reset();
    return QelNodeAttribute::Copy(other);
}

QelStringList QelNull::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("Null");
    return flags;
}

void QelNull::Reset()
{
    QelWriteAttributePropertyDefault(Size, kNullSizeRow, true);
    QelWriteAttributePropertyDefault(Look, kNullLookRow, true);
}
