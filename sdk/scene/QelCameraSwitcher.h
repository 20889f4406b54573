// QelCameraSwitcher: the node attribute of the node that switches between cameras during
// playback. "Camera Index" (animatable integer) selects the camera; the switcher also keeps the
// list of camera names that files carry. The names are heap strings owned by the switcher: Destruct
// destroys them, the destructor releases the list's storage.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/scene/QelNodeAttribute.h"

class QelCameraSwitcher : public QelNodeAttribute {
public:
    static QelClassId ClassId;

    static QelCameraSwitcher* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelCameraSwitcher* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another switcher only: its names and property values, then copies of its camera names.
    QelObject& Copy(const QelObject& other) override;
    void ConstructProperties(bool first) override;
    void Destruct(bool recursive) override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::CameraSwitcher; }

    int GetDefaultCameraIndex() const;
    // Stores only a changed value; the write's result.
    bool SetDefaultCameraIndex(int index);

    // Appends a copy (null: the empty name); the new index, or -1 when the list cannot grow.
    int AddCameraName(const char* name);
    int GetCameraNameCount() const { return mCameraNames.GetCount(); }
    // Null outside 0..GetCameraNameCount()-1.
    const char* GetCameraName(int index) const;
    void ClearCameraNames() { mCameraNames.DestroyItemsAndClear(); }

    QelProperty CameraIndex;

protected:
    QelCameraSwitcher(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
    ~QelCameraSwitcher() override;

private:
    QelArray<QelString*> mCameraNames;
};
