#include "sdk/io/QelIOBase.h"

#include "sdk/core/QelMemory.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelIOBase::ClassId;

QelIOBase* QelIOBase::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelIOBase*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelIOBase* QelIOBase::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelIOBase*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelIOBase::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelIOBase));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelIOBase(manager, name), source);
}

void QelIOBase::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    SetObjectFlags(kQelObjectFlagSavable, false);
}

bool QelIOBase::Initialize(const char* fileName, int, QelIOSettings*)
{
    mFileName = fileName;
    mStatus.Clear();
    return true;
}

int QelIOBase::DetectReaderFileFormat(const char* fileName) const
{
    QelIOPluginRegistry* registry = GetManager() ? GetManager()->GetIOPluginRegistry() : nullptr;
    if (!registry) return -1;
    int id = -1;
    if (registry->DetectReaderFileFormat(fileName, id)) return id;
    return registry->GetNativeReaderId();
}

int QelIOBase::DetectWriterFileFormat(const char* fileName) const
{
    QelIOPluginRegistry* registry = GetManager() ? GetManager()->GetIOPluginRegistry() : nullptr;
    if (!registry) return -1;
    int id = -1;
    if (registry->DetectWriterFileFormat(fileName, id)) return id;
    return registry->GetNativeWriterId();
}

void QelIOBase::ChooseIOSettings(QelIOSettings* settings, bool noDefault)
{
    if (settings) {
        if (settings == mIOSettings) return;
        if (!mSettingsAreExternal && mIOSettings) mIOSettings->Destroy();
        mIOSettings = settings;
        mSettingsAreExternal = true;
    } else if (mIOSettings) {
        if (mSettingsAreExternal) {
            mIOSettings = nullptr;
        } else {
            if (noDefault) {
                mIOSettings->Destroy();
                mIOSettings = nullptr;
            }
            return;
        }
    }
    if (!noDefault && !mIOSettings) {
        mIOSettings = QelIOSettings::Create(GetManager(), "IOSRoot");
        mSettingsAreExternal = false;
    }
}

void QelIOBase::ReleaseIOSettings()
{
    if (!mSettingsAreExternal && mIOSettings) mIOSettings->Destroy();
    mIOSettings = nullptr;
}
