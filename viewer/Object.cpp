#include "viewer/Object.h"

#include "sdk/core/QelArray.h"
#include "sdk/object/QelObject.h"

namespace Tessarin {

namespace {

// Stored in a released object's entry: not a draw object, only "visited".
void* const kReleasedMark = reinterpret_cast<void*>(uintptr_t(1));

void* Entry(const QelObject* object)
{
    return object ? object->GetUserDataPtr(object->GetUniqueID()) : nullptr;
}

} // namespace

Object::Object(QelObject* object) : sdkObject(object)
{
    if (sdkObject) sdkObject->SetUserDataPtr(sdkObject->GetUniqueID(), this);
}

Object::~Object()
{
    if (sdkObject && Entry(sdkObject) == this) sdkObject->SetUserDataPtr(sdkObject->GetUniqueID(), nullptr);
}

Object* Object::GetAttached(const QelObject* object)
{
    void* entry = Entry(object);
    return entry == kReleasedMark ? nullptr : static_cast<Object*>(entry);
}

void ReleaseDrawObjects(QelObject* root)
{
    if (!root || Entry(root) == kReleasedMark) return;
    // Depth first over an explicit stack: a scene's connection graph can be deep.
    QelArray<QelObject*> pending;
    pending.Add(root);
    while (pending.GetCount() > 0) {
        QelObject* object = pending.RemoveLast();
        if (Entry(object) == kReleasedMark) continue;
        delete Object::GetAttached(object);
        object->SetUserDataPtr(object->GetUniqueID(), kReleasedMark);
        const QelProperty& root = object->GetRootProperty();
        const int count = root.GetSourceObjectCount();
        // Pushed last first, so sources are visited in connection order.
        for (int i = count - 1; i >= 0; --i) {
            QelObject* source = root.GetSourceObject(i);
            if (source && Entry(source) != kReleasedMark) pending.Add(source);
        }
    }
}

} // namespace Tessarin
