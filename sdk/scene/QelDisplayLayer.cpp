#include "sdk/scene/QelDisplayLayer.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelDisplayLayer::ClassId;

namespace {

struct DisplayLayerPropertyRow {
    const char* name;
    QelStandardDataType dataType;
    double defaultValue; // the colour's three components, or the flag as 0 / 1
    QelProperty QelDisplayLayer::*member;
};

constexpr DisplayLayerPropertyRow kDisplayLayerProperties[] = {
    {"Color", kQelDataTypeColor, 0.8, &QelDisplayLayer::Color},
    {"Show", kQelDataTypeBool, 1.0, &QelDisplayLayer::Show},
    {"Freeze", kQelDataTypeBool, 0.0, &QelDisplayLayer::Freeze},
    {"LODBox", kQelDataTypeBool, 0.0, &QelDisplayLayer::LODBox},
};

void WriteDisplayLayerDefault(QelProperty& property, const DisplayLayerPropertyRow& row)
{
    if (row.dataType == kQelDataTypeColor) {
        const QelDouble3 color(row.defaultValue, row.defaultValue, row.defaultValue);
        property.Set(&color, kQelValueVector, false);
    } else {
        const bool value = row.defaultValue != 0.0;
        property.Set(&value, kQelValueBool, false);
    }
}

} // namespace

QelDisplayLayer* QelDisplayLayer::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelDisplayLayer*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelDisplayLayer* QelDisplayLayer::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelDisplayLayer*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelDisplayLayer::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelDisplayLayer));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelDisplayLayer(manager, name), source);
}

void QelDisplayLayer::ConstructProperties(bool first)
{
    QelCollectionExclusive::ConstructProperties(first);
    for (const DisplayLayerPropertyRow& row : kDisplayLayerProperties) {
        bool found = false;
        QelProperty property =
            QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) WriteDisplayLayerDefault(property, row);
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        this->*row.member = property;
    }
}
