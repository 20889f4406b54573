#include "sdk/scene/QelCameraSwitcher.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelCameraSwitcher::ClassId;

QelCameraSwitcher::~QelCameraSwitcher()
{
    // The names themselves went in Destruct.
    mCameraNames.Clear();
    CameraIndex = QelProperty();
}

QelCameraSwitcher* QelCameraSwitcher::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelCameraSwitcher*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelCameraSwitcher* QelCameraSwitcher::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelCameraSwitcher*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelCameraSwitcher::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelCameraSwitcher));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelCameraSwitcher(manager, name), source);
}

void QelCameraSwitcher::ConstructProperties(bool first)
{
    QelNodeAttribute::ConstructProperties(first);
    bool found = false;
    CameraIndex =
        QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeInteger), "Camera Index", "", true, &found);
    if (first || !found) {
        CameraIndex.ModifyFlag(kQelPropertyFlagAnimatable, true);
        const int one = 1;
        CameraIndex.Set(&one, kQelValueInteger, false);
    }
    CameraIndex.ModifyFlag(kQelPropertyFlagDeclared, true);
}

void QelCameraSwitcher::Destruct(bool recursive)
{
    ClearCameraNames();
    QelNodeAttribute::Destruct(recursive);
}

QelObject& QelCameraSwitcher::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelCameraSwitcher& switcher = static_cast<const QelCameraSwitcher&>(other);
    ClearCameraNames();
    QelObject::Copy(other);
    for (int i = 0; i < switcher.GetCameraNameCount(); ++i) AddCameraName(switcher.GetCameraName(i));
    return *this;
}

int QelCameraSwitcher::GetDefaultCameraIndex() const { return CameraIndex.Get<int>(); }

bool QelCameraSwitcher::SetDefaultCameraIndex(int index) { return CameraIndex.Set(&index, kQelValueInteger, true); }

int QelCameraSwitcher::AddCameraName(const char* name)
{
    QelString* copy = QelNew<QelString>(name ? name : "");
    if (!copy) return -1;
    const int index = mCameraNames.InsertAt(mCameraNames.GetCount(), copy);
    if (index < 0) QelDelete(copy);
    return index;
}

const char* QelCameraSwitcher::GetCameraName(int index) const
{
    // A bad index reads nothing rather than past the list.
    const QelString* name = mCameraNames.GetAt(index);
    return name ? name->Buffer() : nullptr;
}
