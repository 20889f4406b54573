#include "sdk/scene/QelNull.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"

#include <new>

// -------------------------------------------------------------------------------------------------

namespace {

constexpr const char* kNullLooks[] = {"None", "Cross"};

constexpr QelAttributePropertyRow kNullSizeRow = {"Size", kQelDataTypeNumber, kQelValueNumber, {100.0, 0.0, 0.0},
                                                  false, nullptr, 0, false, 0.0, 0.0};
constexpr QelAttributePropertyRow kNullLookRow = {"Look", kQelDataTypeEnum, kQelValueEnum,
                                                  {double(kQelNullLookCross), 0.0, 0.0},
                                                  false, kNullLooks, 2, false, 0.0, 0.0};

struct NullPropertyRow {
    QelAttributePropertyRow row;
    QelProperty QelNull::*member;
};
constexpr NullPropertyRow kNullProperties[] = {{kNullSizeRow, &QelNull::Size}, {kNullLookRow, &QelNull::Look}};
thread_local QelPropertyRowIds<2> gNullRowIds;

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
    QelDeclareAttributeRows(this, kNullProperties, gNullRowIds, first);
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
