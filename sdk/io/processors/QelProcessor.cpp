#include "sdk/io/processors/QelProcessor.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelProcessor::ClassId;

QelProcessor* QelProcessor::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelProcessor*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelProcessor* QelProcessor::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelProcessor*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelProcessor::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelProcessor));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelProcessor(manager, name), source);
}

bool QelProcessor::ProcessCollection(QelObject* collection)
{
    if (!BeginCollection(collection)) return false;
    const bool result = DoProcessCollection(collection);
    EndCollection(collection);
    return result;
}

bool QelProcessor::BeginCollection(QelObject*) { return true; }

bool QelProcessor::EndCollection(QelObject*) { return true; }

bool QelProcessor::DoProcessObject(QelObject*) { return false; }

bool QelProcessor::DoProcessCollection(QelObject* collection)
{
    if (!collection) return true;
    const QelProperty& root = collection->GetRootProperty();
    for (int i = 0;; ++i) {
        QelObject* member = root.GetSourceObject(i);
        if (!member) break;
        DoProcessObject(member);
    }
    return true;
}

namespace {

QelProperty ProcessorSetting(QelObject* processor, const char* name, QelStandardDataType dataType, const void* value,
                             QelValueType valueType, bool force)
{
    bool found = false;
    QelProperty property = QelProperty::Create(processor, QelGetStandardDataType(dataType), name, "", true, &found);
    if (force || !found) property.Set(value, valueType, false);
    property.ModifyFlag(kQelPropertyFlagDeclared, true);
    return property;
}

} // namespace

QelProperty QelProcessor::DeclareSetting(const char* name, bool value, bool force)
{
    return ProcessorSetting(this, name, kQelDataTypeBool, &value, kQelValueBool, force);
}

QelProperty QelProcessor::DeclareSetting(const char* name, const char* value, bool force)
{
    const QelString text(value);
    return ProcessorSetting(this, name, kQelDataTypeZString, &text, kQelValueString, force);
}
