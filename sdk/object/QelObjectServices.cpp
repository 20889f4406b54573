// The services every object offers beyond its life cycle: references, the user-data table, the
// content lock count, implementations and message emission.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMessage.h"
#include "sdk/core/QelMessageEmitter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/object/QelPropertyConnection.h"
#include "sdk/object/QelPropertyPage.h"

#include <climits>

// ---------------------------------------------------------------------------------------------------------------
// References

int QelObject::GetReferencedByCount() const { return mRootProperty.GetHandle().GetDerivedPageCount(); }

QelObject* QelObject::GetReferencedBy(int index) const
{
    const QelPropertyPage* page = mRootProperty.GetHandle().GetPage();
    if (!page || index < 0 || index >= page->GetDerivedPageCount()) return nullptr;
    const QelPropertyPage* derived = page->GetDerivedPage(index);
    return derived ? derived->GetOwner() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// User data

bool QelObject::SetUserDataPtr(const int64_t& key, void* data)
{
    for (int i = 0; i < mUserDataCount; ++i) {
        if (mUserData[i].key == key) {
            mUserData[i].data = data;
            return true;
        }
    }
    if (mUserDataCount == INT_MAX) return false;
    const size_t bytes = (size_t(mUserDataCount) + 1) * sizeof(UserDataPair);
    auto* grown = static_cast<UserDataPair*>(QelRealloc(mUserData, bytes));
    // A failed growth keeps the table as it was.
    if (!grown) return false;
    mUserData = grown;
    mUserData[mUserDataCount++] = UserDataPair{key, data};
    return true;
}

void* QelObject::GetUserDataPtr(const int64_t& key) const
{
    for (int i = 0; i < mUserDataCount; ++i) {
        if (mUserData[i].key == key) return mUserData[i].data;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Content lock count

int QelObject::ContentDecrementLockCount()
{
    if (mContentLockCount > 0) --mContentLockCount;
    return mContentLockCount;
}

// ---------------------------------------------------------------------------------------------------------------
// Implementations

bool QelObject::AddImplementation(QelObject* implementation)
{
    return implementation && mRootProperty.ConnectDestinationObject(implementation);
}

bool QelObject::RemoveImplementation(QelObject* implementation)
{
    if (!implementation) return false;
    if (mDefaultImplementation == implementation) mDefaultImplementation = nullptr;
    return mRootProperty.DisconnectDestinationObject(implementation);
}

bool QelObject::SetDefaultImplementation(QelObject* implementation)
{
    if (!implementation || !mRootProperty.IsConnectedDestinationObject(implementation)) return false;
    mDefaultImplementation = implementation;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Messages

void QelObject::EmitMessage(QelMessage* message) const
{
    if (!message) return;
    if (mManager)
        mManager->GetMessageEmitter().Emit(message);
    else
        message->Destroy();
}

// ---------------------------------------------------------------------------------------------------------------
// Source-object walk

namespace {

constexpr int kMaxCollectDepth = 255;

void CollectFrom(QelObjectSet& set, const QelProperty& property, const QelCriteria& criteria, int depth)
{
    const int objectCount = property.GetSourceObjectCount(criteria);
    for (int i = 0; i < objectCount; ++i) {
        QelObject* source = property.GetSourceObject(criteria, i);
        if (source && set.Insert(source).inserted) QelCollectSourceObjects(set, source, criteria, depth - 1);
    }
    const QelCriteriaImpl* filter = criteria.GetImpl();
    const int propertyCount = property.GetSourcePropertyCount();
    for (int i = 0; i < propertyCount; ++i) {
        QelObject* owner = property.GetSourceProperty(i).GetOwner();
        if (!owner || !filter || set.Find(owner) || !filter->Accepts(owner->GetRootProperty())) continue;
        if (set.Insert(owner).inserted) QelCollectSourceObjects(set, owner, criteria, depth - 1);
    }
}

} // namespace

int QelCollectSourceObjects(QelObjectSet& set, QelObject* object, const QelCriteria& criteria, int depth)
{
    if (!object || depth < 1 || depth > kMaxCollectDepth) return 0;
    const int before = set.GetCount();
    const QelPropertyHandle& root = object->GetRootProperty().GetHandle();
    CollectFrom(set, object->GetRootProperty(), criteria, depth);
    // Properties without connections have no sources to collect.
    for (QelPropertyHandle p = QelHandleNextConnectedDescendant(root, root); p.IsValid();
         p = QelHandleNextConnectedDescendant(root, p))
        CollectFrom(set, QelProperty(p), criteria, depth);
    return set.GetCount() - before;
}
