#include "sdk/rigging/QelVertexCacheDeformer.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"

#include <new>

QelClassId QelVertexCacheDeformer::ClassId;

namespace {

constexpr const char* kVertexCacheChannelTypes[] = {"Positions", "Normals", "UVs", "UserDefined"};

enum class VertexCacheValue : int { Text, Bool, Enum };

struct VertexCachePropertyRow {
    const char* name;
    QelStandardDataType dataType;
    VertexCacheValue kind;
    const char* text;
    int value;
    QelProperty QelVertexCacheDeformer::*member;
};

// In creation order; none is animatable.
constexpr VertexCachePropertyRow kVertexCacheProperties[] = {
    {"ChannelName", kQelDataTypeZString, VertexCacheValue::Text, "", 0, &QelVertexCacheDeformer::ChannelName},
    {"Active", kQelDataTypeBool, VertexCacheValue::Bool, nullptr, 1, &QelVertexCacheDeformer::Active},
    {"CacheSet", kQelDataTypeZString, VertexCacheValue::Text, "QelCacheExport", 0, &QelVertexCacheDeformer::CacheSet},
    {"ChannelType", kQelDataTypeEnum, VertexCacheValue::Enum, nullptr, kQelVertexCachePositions,
     &QelVertexCacheDeformer::ChannelType},
};

QelClassId VertexCacheClass() { return QelManager::FindClass("QelCache"); }

} // namespace

QelVertexCacheDeformer* QelVertexCacheDeformer::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelVertexCacheDeformer*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelVertexCacheDeformer* QelVertexCacheDeformer::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelVertexCacheDeformer*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelVertexCacheDeformer::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelVertexCacheDeformer));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelVertexCacheDeformer(manager, name), source);
}

QelVertexCacheDeformer::~QelVertexCacheDeformer()
{
    for (const VertexCachePropertyRow& row : kVertexCacheProperties) this->*row.member = QelProperty();
}

void QelVertexCacheDeformer::ConstructProperties(bool first)
{
    QelDeformer::ConstructProperties(first);
    for (const VertexCachePropertyRow& row : kVertexCacheProperties) {
        bool found = false;
        QelProperty& property = this->*row.member;
        property = QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) {
            switch (row.kind) {
            case VertexCacheValue::Text: {
                const QelString text(row.text);
                property.Set(&text, kQelValueString, false);
                break;
            }
            case VertexCacheValue::Bool: {
                const bool value = row.value != 0;
                property.Set(&value, kQelValueBool, false);
                break;
            }
            case VertexCacheValue::Enum:
                property.Set(&row.value, kQelValueEnum, false);
                break;
            }
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        // A text already listed is refused, so the indices stay put however often this runs.
        if (row.kind == VertexCacheValue::Enum)
            for (const char* text : kVertexCacheChannelTypes) property.AddEnumValue(text);
    }
}

QelStringList QelVertexCacheDeformer::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("Deformer");
    return flags;
}

bool QelVertexCacheDeformer::SetCache(QelObject* cache)
{
    const QelClassId cacheClass = VertexCacheClass();
    if (!cache || !cacheClass.IsValid() || !cache->GetClassId().Is(cacheClass)) return false;
    GetRootProperty().DisconnectAllSourceObjects(cacheClass);
    return GetRootProperty().ConnectSourceObject(cache);
}

QelObject* QelVertexCacheDeformer::GetCache() const
{
    const QelClassId cacheClass = VertexCacheClass();
    return cacheClass.IsValid() ? GetRootProperty().GetSourceObject(cacheClass, 0) : nullptr;
}

QelObject& QelVertexCacheDeformer::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    SetCache(static_cast<const QelVertexCacheDeformer&>(other).GetCache());
    return *this;
}
