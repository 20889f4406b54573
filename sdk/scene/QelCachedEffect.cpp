#include "sdk/scene/QelCachedEffect.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelAttributeProperty.h"

#include <new>

namespace {

constexpr QelAttributePropertyRow kCachedEffectCategoryRow = {
    "Category", kQelDataTypeEnum, kQelValueEnum, {3.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0};
struct CachedEffectPropertyRow {
    QelAttributePropertyRow row;
    QelProperty QelCachedEffect::*member;
};
constexpr CachedEffectPropertyRow kCachedEffectProperties[] = {{kCachedEffectCategoryRow, &QelCachedEffect::Category}};
thread_local QelPropertyRowIds<1> gCachedEffectRowIds;

// The cache class is registered by name by whoever provides it; empty until then.
QelClassId CachedEffectCacheClass() { return QelClassRegistry::Find("QelCache"); }

} // namespace

QelClassId QelCachedEffect::ClassId;

QelCachedEffect* QelCachedEffect::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelCachedEffect*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelCachedEffect* QelCachedEffect::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelCachedEffect*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelCachedEffect::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelCachedEffect));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelCachedEffect(manager, name), source);
}

QelCachedEffect::~QelCachedEffect() { Category = QelProperty(); }

void QelCachedEffect::ConstructProperties(bool first)
{
    QelNodeAttribute::ConstructProperties(first);
    QelDeclareAttributeRows(this, kCachedEffectProperties, gCachedEffectRowIds, first);
}

QelObject& QelCachedEffect::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelNodeAttribute::Copy(other);
    const QelCachedEffect& source = static_cast<const QelCachedEffect&>(other);
    SetCache(source.GetCacheObject(), source.GetCategory());
    return *this;
}

QelString QelCachedEffect::GetTypeName() const
{
    return QelString(GetObjectFlags(kQelObjectFlagSavable) ? "CachedEffect" : "Null");
}

QelStringList QelCachedEffect::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add(GetObjectFlags(kQelObjectFlagSavable) ? "Cached_Effect" : "Null");
    return flags;
}

int QelCachedEffect::GetCategory() const
{
    int value = 0;
    Category.Get(&value, kQelValueEnum);
    return value;
}

bool QelCachedEffect::SetCache(QelObject* cache, int category)
{
    const bool written = Category.Set(&category, kQelValueEnum, true);
    if (!cache) return written;
    DisconnectAllCaches();
    return GetRootProperty().ConnectSourceObject(cache, 0);
}

QelObject* QelCachedEffect::GetCacheObject() const
{
    const QelClassId cacheClass = CachedEffectCacheClass();
    if (!cacheClass.IsValid()) return nullptr;
    return GetRootProperty().GetSourceObject(cacheClass, 0);
}

void QelCachedEffect::DisconnectAllCaches()
{
    const QelClassId cacheClass = CachedEffectCacheClass();
    if (cacheClass.IsValid()) GetRootProperty().DisconnectAllSourceObjects(cacheClass);
}
