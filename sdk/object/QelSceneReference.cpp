#include "sdk/object/QelSceneReference.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelSceneReference::ClassId;

namespace {

struct SceneReferencePropertyRow {
    const char* name;
    QelStandardDataType dataType; // every default is the type's zero: "", 0 or false
    QelProperty QelSceneReference::*member;
};

constexpr SceneReferencePropertyRow kSceneReferenceProperties[] = {
    {"ReferenceFilePath", kQelDataTypeZString, &QelSceneReference::ReferenceFilePath},
    {"ReferenceNameSpace", kQelDataTypeZString, &QelSceneReference::ReferenceNameSpace},
    {"ReferenceNodeName", kQelDataTypeZString, &QelSceneReference::ReferenceNodeName},
    {"ReferenceDepth", kQelDataTypeInteger, &QelSceneReference::ReferenceDepth},
    {"IsLoaded", kQelDataTypeBool, &QelSceneReference::IsLoaded},
    {"IsLocked", kQelDataTypeBool, &QelSceneReference::IsLocked},
    {"IsOriginalProxy", kQelDataTypeBool, &QelSceneReference::IsOriginalProxy},
    {"IsActiveProxy", kQelDataTypeBool, &QelSceneReference::IsActiveProxy},
    {"ProxyManagerName", kQelDataTypeZString, &QelSceneReference::ProxyManagerName},
    {"ProxyTag", kQelDataTypeZString, &QelSceneReference::ProxyTag},
};

void SceneReferenceWriteDefault(QelProperty& property, QelStandardDataType dataType)
{
    switch (dataType) {
    case kQelDataTypeInteger: {
        const int value = 0;
        property.Set(&value, kQelValueInteger, false);
        break;
    }
    case kQelDataTypeBool: {
        const bool value = false;
        property.Set(&value, kQelValueBool, false);
        break;
    }
    default: {
        const QelString value;
        property.Set(&value, kQelValueString, false);
        break;
    }
    }
}

} // namespace

QelSceneReference* QelSceneReference::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelSceneReference*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelSceneReference* QelSceneReference::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelSceneReference*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelSceneReference::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelSceneReference));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelSceneReference(manager, name), source);
}

QelSceneReference::~QelSceneReference()
{
    for (const SceneReferencePropertyRow& row : kSceneReferenceProperties) this->*row.member = QelProperty();
}

void QelSceneReference::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    for (const SceneReferencePropertyRow& row : kSceneReferenceProperties) {
        bool found = false;
        QelProperty property =
            QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) {
            property.ModifyFlag(kQelPropertyFlagNone, true);
            SceneReferenceWriteDefault(property, row.dataType);
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        this->*row.member = property;
    }
}
