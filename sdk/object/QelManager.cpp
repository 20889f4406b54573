#include "sdk/object/QelManager.h"

#include "sdk/animation/QelAnimEvalClassic.h"
#include "sdk/animation/ZFCurve.h"
#include "platform/PlatformLibrary.h"
#include "sdk/core/QelLocalization.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMessageEmitter.h"
#include "sdk/core/QelNamePool.h"
#include "sdk/core/QelPluginContainer.h"
#include "sdk/core/QelStringTable.h"
#include "sdk/core/QelTimeMode.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelClassTable.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelPeripheral.h"
#include "sdk/object/QelPropertyConnection.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelLibrary.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

// The manager's private part.
struct QelManagerData {
    QelClassFileTypeSet fileTypes;
    QelXRefManager xrefs;
    QelLibrary* rootLibrary = nullptr;
    QelLibrary* systemLibrary = nullptr;
    QelLibrary* userLibrary = nullptr;
    QelArray<QelPluginContainer*> pluginContainers; // owned
};

namespace {

// Process-wide, one thread at a time. The live list is kept in construction order so that the
// default manager can pass to the oldest survivor.
int gLiveManagers = 0;
QelManager* gDefaultManager = nullptr;
QelArray<QelManager*> gManagers;

bool AddressLess(const QelObject* a, const QelObject* b)
{
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

// Removes the pending pointers from the list: both sorted by address, then one merge pass; each
// pending entry removes at most one list entry. The list stays in address order.
void ApplyPending(QelArray<QelObject*>& list, QelArray<QelObject*>& pending)
{
    QelObject** items = list.GetArray();
    const int count = list.GetCount();
    if (count > 1) std::sort(items, items + count, AddressLess);
    const int pendingCount = pending.GetCount();
    if (pendingCount > 1) std::sort(pending.GetArray(), pending.GetArray() + pendingCount, AddressLess);

    int position = 0;
    int lastHit = 0;
    for (int p = 0; p < pendingCount; ++p) {
        QelObject* wanted = pending[p];
        int hit = -1;
        for (int i = position; i < count; ++i) {
            if (items[i] == wanted) {
                hit = i;
                break;
            }
        }
        if (hit >= 0) {
            items[hit] = nullptr;
            lastHit = hit;
            position = hit + 1;
        } else {
            position = lastHit;
        }
    }
    if (pendingCount > 0) {
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (items[i]) items[kept++] = items[i];
        while (list.GetCount() > kept) list.RemoveLast();
    }
    pending.Clear();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and identity

QelManager* QelManager::Create()
{
    QelManagerData* data = QelNew<QelManagerData>();
    if (!data) return nullptr;
    void* block = QelMalloc(sizeof(QelManager));
    if (!block) {
        QelDelete(data);
        return nullptr;
    }
    QelManager* manager = new (block) QelManager();
    manager->mData = data;
    manager->SetUp();
    return manager;
}

QelManager::QelManager() = default;

void QelManager::SetUp()
{
    const bool first = gLiveManagers == 0;
    if (first) {
        QelInitGlobalTimeMode();
        QelNamePool::Create();
        gDefaultManager = this;
    }
    mIOPluginRegistry = QelNew<QelIOPluginRegistry>();
    // The first manager runs the class table; a later one only learns the file types of the
    // classes it shares, so that it can map them when it reads a file.
    RegisterClasses();
    if (first) {
        QelDataTypeRegistry::Initialize();
        ZFCurve::InitializePools();
        QelPeripheral::CreateSharedInstances();
    }
    CreateLibraries();
    ++gLiveManagers;
    gManagers.Add(this);
}

void QelManager::Destroy()
{
    this->~QelManager();
    QelFree(this);
}

QelManager::~QelManager()
{
    // Removals queued under a lock would leave destroyed objects listed; apply them first.
    ApplyDeferredRemovals();
    while (mLockCount > 0) UnlockObjectLists();

    UnloadPlugins();
    DestroyLibraries();
    DestroyDocumentList();
    DestroyObjectList();

    QelUserNotification::Destroy(this);

    const bool last = gLiveManagers == 1;
    if (last) {
        ReleaseDataTypes();
        UnregisterClasses();
        ZFCurve::ReleasePools();
        QelPeripheral::DestroySharedInstances();
    }

    QelDelete(mIOPluginRegistry);
    mIOPluginRegistry = nullptr;
    QelDelete(mData);
    mData = nullptr;
    QelDelete(mMessageEmitter);
    mMessageEmitter = nullptr;

    const int index = gManagers.Find(this);
    if (index >= 0) gManagers.RemoveAt(index);
    if (gManagers.GetCount() == 0) gManagers.Clear();
    if (gDefaultManager == this) gDefaultManager = gManagers.GetCount() > 0 ? gManagers[0] : nullptr;

    if (last) {
        gDefaultManager = nullptr;
        QelNamePool::Destroy();
        QelCriteriaRegistry::Destroy();
        xmlCleanupParser();
    }

    --gLiveManagers;
    mPendingObjects.Clear();
    mPendingDocuments.Clear();
    mDocuments.Clear();
    mReferences.Clear();
    mLocalizations.Clear();
    mObjects.Clear();
}

const char* QelManager::GetVersion(bool full) { return full ? "2015.1.1 Release (0)" : "2015.1.1"; }

void QelManager::GetFileFormatVersion(int& major, int& minor, int& revision)
{
    major = 7;
    minor = 4;
    revision = 0;
}

QelManager* QelManager::GetDefaultManager() { return gDefaultManager; }

void QelManager::ReleaseExternalLibraries() { xmlCleanupParser(); }

// ---------------------------------------------------------------------------------------------
// Libraries

namespace {

// Made by every manager and kept through ClearObjects.
QelLibrary* MakeSystemLibrary(QelLibrary* library)
{
    if (library) library->SetObjectFlags(kQelObjectFlagSystem, true);
    return library;
}

// Destroys the library, when it is still there, and forgets it.
void DestroyLibrary(QelLibrary*& library)
{
    if (library) library->Destroy(false);
    library = nullptr;
}

} // namespace

void QelManager::CreateLibraries()
{
    mData->rootLibrary = MakeSystemLibrary(QelLibrary::Create(this, "Qel Libraries"));
    if (!mData->rootLibrary) return;
    mData->systemLibrary = MakeSystemLibrary(QelLibrary::CreateInContainer(mData->rootLibrary, "Qel System Libraries"));
    // Three blanks after "User": the name files and assets are matched by.
    mData->userLibrary = MakeSystemLibrary(QelLibrary::CreateInContainer(mData->rootLibrary, "Qel User   Libraries"));
}

void QelManager::DestroyLibraries()
{
    if (!mData) return;
    DestroyLibrary(mData->userLibrary);
    DestroyLibrary(mData->systemLibrary);
    DestroyLibrary(mData->rootLibrary);
}

QelLibrary* QelManager::GetRootLibrary() const { return mData ? mData->rootLibrary : nullptr; }

QelLibrary* QelManager::GetSystemLibrary() const { return mData ? mData->systemLibrary : nullptr; }

QelLibrary* QelManager::GetUserLibrary() const { return mData ? mData->userLibrary : nullptr; }

// ---------------------------------------------------------------------------------------------
// Objects

QelObject* QelManager::CreateObject(const QelClassId& classId, const char* name, QelObject* container,
                                    const QelObject* referenceSource)
{
    QelObject* object = classId.Create(this, name, referenceSource);
    if (!object) return nullptr;
    object->SetRuntimeClassId(referenceSource ? referenceSource->GetRuntimeClassId() : classId);
    if (container) container->GetRootProperty().ConnectSourceObject(object, 0);
    if (IsDocument(object)) {
        if (mDocuments.Add(object) >= 0) return object;
        object->DestructAndFree(false);
        return nullptr;
    }
    // While locked the list still holds destroyed objects, whose memory this one may reuse.
    if (mLockCount > 0) mObjectsMayRepeat = true;
    // Gathered removals go first, so that each of them meets the list it was made on.
    ApplyDeferredRemovals();
    if (mObjects.Add(object) < 0) {
        // An object the manager cannot list would outlive it.
        object->DestructAndFree(false);
        return nullptr;
    }
    return object;
}

void QelManager::RegisterObject(QelObject* object)
{
    if (!object) return;
    if (IsDocument(object)) {
        mDocuments.Add(object);
        return;
    }
    mObjectsMayRepeat = true;
    ApplyDeferredRemovals();
    mObjects.Add(object);
}

bool QelManager::IsDocument(const QelObject* object)
{
    return QelDocument::ClassId.IsValid() && object->GetClassId().Is(QelDocument::ClassId);
}

QelDocument* QelManager::GetDocument(int index) const
{
    if (index < 0 || index >= mDocuments.GetCount()) return nullptr;
    return static_cast<QelDocument*>(mDocuments[index]);
}

// Documents are few: plain removal of the first occurrence.
void QelManager::DestroyDocumentList()
{
    while (mDocuments.GetCount() > 0) {
        QelObject* document = mDocuments[0];
        // Off the list first, so that its destruction cannot find it again.
        mDocuments.RemoveAt(0);
        document->Destroy(false);
    }
}

void QelManager::UnregisterObject(QelObject* object)
{
    if (!object) return;
    if (object == mDefaultEvaluator) mDefaultEvaluator = nullptr;
    // A reference must not outlive its object.
    RemoveReference(object);
    // The pointer alone decides (it need not be a live object): documents are the few entries
    // of the document list.
    const int at = mDocuments.Find(object);
    if (at >= 0) {
        if (mLockCount > 0 && mPendingDocuments.Add(object) >= 0) return;
        mDocuments.RemoveAt(at);
        return;
    }
    if (mLockCount > 0 && mPendingObjects.Add(object) >= 0) return;
    if (mDeferDepth > 0 && mDeferredObjects.Add(object) >= 0) return;
    // Unlocked, or the queue cannot grow: remove now rather than leave a dead pointer listed.
    RemoveListedObject(object);
}

void QelManager::RemoveListedObject(const QelObject* object)
{
    const int index = FindListedObject(object);
    if (index < 0) return;
    if (index == mWalkHead)
        ++mWalkHead;
    else
        mObjects.RemoveAt(index);
}

void QelManager::EndDeferredRemovals()
{
    if (mDeferDepth > 0 && --mDeferDepth == 0) ApplyDeferredRemovals();
}

// A few removals are replayed one by one. More take one pass over the live part of the list: each
// gathered pointer drops its first occurrence at or after the walk head, which is the entry the
// removal would have taken when it was made (nothing was added meanwhile, and removals of other
// pointers do not change which occurrence comes first). Removing the entry at the head rather
// than moving the head past it leaves the same live list.
void QelManager::ApplyDeferredRemovals()
{
    const int gathered = mDeferredObjects.GetCount();
    if (gathered == 0) return;
    constexpr int kReplayed = 8;
    QelArray<uint8_t> taken;
    if (gathered <= kReplayed || !taken.Resize(gathered)) {
        for (int i = 0; i < gathered; ++i) RemoveListedObject(mDeferredObjects[i]);
        mDeferredObjects.RemoveAll();
        return;
    }
    QelObject** wanted = mDeferredObjects.GetArray();
    std::sort(wanted, wanted + gathered, AddressLess);
    QelObject** items = mObjects.GetArray();
    const int count = mObjects.GetCount();
    int kept = mWalkHead > 0 ? mWalkHead : 0;
    int left = gathered;
    int i = kept;
    for (; i < count && left > 0; ++i) {
        QelObject* object = items[i];
        int at = int(std::lower_bound(wanted, wanted + gathered, object, AddressLess) - wanted);
        while (at < gathered && wanted[at] == object && taken[at]) ++at;
        if (at < gathered && wanted[at] == object) {
            taken[at] = 1;
            --left;
            continue;
        }
        items[kept++] = object;
    }
    if (i < count && kept < i) std::memmove(items + kept, items + i, size_t(count - i) * sizeof(QelObject*));
    kept += count - i;
    while (mObjects.GetCount() > kept) mObjects.RemoveLast();
    mDeferredObjects.RemoveAll();
}

QelAnimEvaluator* QelManager::GetDefaultEvaluator(bool create)
{
    if (mDefaultEvaluator || !create) return mDefaultEvaluator;
    QelAnimEvaluator* evaluator = QelAnimEvalClassic::Create(this, "QelSdkDefaultEvaluator");
    if (!evaluator) return nullptr;
    // A system object: clearing the objects keeps it.
    evaluator->SetObjectFlags(kQelObjectFlagSystem, true);
    mDefaultEvaluator = evaluator;
    return evaluator;
}

int QelManager::FindListedObject(const QelObject* object) const
{
    const int first = mWalkHead > 0 ? mWalkHead : 0;
    const int count = mObjects.GetCount();
    if (first < count && mObjects[first] == object) return first;
    // With every pointer listed at most once the first occurrence is the only one, and objects
    // going in reverse order of creation are found at once from the back.
    if (!mObjectsMayRepeat) {
        for (int i = count - 1; i > first; --i)
            if (mObjects[i] == object) return i;
        return -1;
    }
    for (int i = first + 1; i < count; ++i)
        if (mObjects[i] == object) return i;
    return -1;
}

void QelManager::DropWalkedEntries()
{
    if (mWalkHead <= 0) return;
    const int live = mObjects.GetCount() - mWalkHead;
    QelObject** items = mObjects.GetArray();
    std::memmove(items, items + mWalkHead, size_t(live) * sizeof(QelObject*));
    while (mObjects.GetCount() > live) mObjects.RemoveLast();
    mWalkHead = 0;
}

void QelManager::RegisterObjects(const QelArray<QelObject*>& objects)
{
    for (int i = 0; i < objects.GetCount(); ++i) RegisterObject(objects[i]);
}

void QelManager::UnregisterObjects(const QelArray<QelObject*>& objects)
{
    BeginDeferredRemovals();
    for (int i = 0; i < objects.GetCount(); ++i) UnregisterObject(objects[i]);
    EndDeferredRemovals();
}

void QelManager::LockObjectLists()
{
    ApplyDeferredRemovals();
    ++mLockCount;
}

void QelManager::UnlockObjectLists()
{
    ApplyDeferredRemovals();
    if (mLockCount == 0) return;
    DropWalkedEntries();
    ApplyPending(mDocuments, mPendingDocuments);
    ApplyPending(mObjects, mPendingObjects);
    // The list is in address order now: a repeated pointer would sit next to itself.
    mObjectsMayRepeat = false;
    for (int i = 1; i < mObjects.GetCount() && !mObjectsMayRepeat; ++i)
        mObjectsMayRepeat = mObjects[i] == mObjects[i - 1];
    --mLockCount;
}

// The first listed object each time. Rather than shifting the whole list after every removal, a
// head position walks along it: removing the entry at the head only moves the head on, and the
// dead entries before it are dropped at the end (or first, by whatever needs the whole list).
// Destroying one object may destroy others it owns, wherever they are listed, and may list new
// ones at the end; both are seen by the walk.
void QelManager::DestroyObjectList()
{
    const bool outermost = mWalkHead < 0;
    if (outermost) mWalkHead = 0;
    for (;;) {
        // Inside a teardown walk the removals wait: the head must name a live object.
        ApplyDeferredRemovals();
        if (mWalkHead >= mObjects.GetCount()) break;
        QelObject* object = mObjects[mWalkHead];
        // The documents went first, a character pose's own scene among them: the pose must not
        // reach for it again.
        const bool pose = QelCharacterPose::ClassId.IsValid() && object->GetClassId().Is(QelCharacterPose::ClassId);
        const bool teardown = QelObject::IsBulkTeardown();
        if (pose) QelObject::SetBulkTeardown(true);
        object->Destroy(false);
        if (pose) QelObject::SetBulkTeardown(teardown);
    }
    DropWalkedEntries();
    if (outermost) mWalkHead = -1;
    if (mObjects.GetCount() == 0) mObjectsMayRepeat = false;
}

void QelManager::ClearObjects()
{
    // The default evaluator stays, but nothing it cached may outlive the objects.
    if (mDefaultEvaluator) mDefaultEvaluator->Reset();
    // Destroying objects while removals are queued would destroy some of them twice: apply the
    // queue and keep the lists unlocked for the time of the work.
    ApplyDeferredRemovals();
    DropWalkedEntries();
    const int lockCount = mLockCount;
    if (lockCount > 0) {
        ApplyPending(mDocuments, mPendingDocuments);
        ApplyPending(mObjects, mPendingObjects);
    }
    mLockCount = 0;

    QelArray<QelObject*> keptDocuments;
    for (int i = mDocuments.GetCount() - 1; i >= 0; --i) {
        QelObject* document = mDocuments[i];
        if (document->GetObjectFlags(kQelObjectFlagSystem) && keptDocuments.Add(document) >= 0) mDocuments.RemoveAt(i);
    }
    QelArray<QelObject*> kept;
    for (int i = mObjects.GetCount() - 1; i >= 0; --i) {
        QelObject* object = mObjects[i];
        if (object->GetObjectFlags(kQelObjectFlagSystem) && kept.Add(object) >= 0) mObjects.RemoveAt(i);
    }
    DestroyDocumentList();
    DestroyObjectList();
    for (int i = 0; i < kept.GetCount(); ++i) mObjects.Add(kept[i]);
    for (int i = 0; i < keptDocuments.GetCount(); ++i) mDocuments.Add(keptDocuments[i]);

    mLockCount = lockCount;
}

bool QelManager::DestroysWithOwner(const QelObject* owner, const QelObject* source, bool recursive)
{
    if (!owner || !source) return false;
    // A scene takes every member with it.
    if (QelScene::ClassId.IsValid() && owner->GetClassId().Is(QelScene::ClassId)) return true;
    if (owner->GetClassId().Is(QelNode::ClassId)) {
        // An instanced attribute stays with the other nodes holding it, whatever recursive says.
        // The count reads the attribute's list without leaving a view on an object that may go.
        if (source->GetClassId().Is(QelNodeAttribute::ClassId)) {
            const QelCriteria nodes = QelCriteria::ObjectType(QelNode::ClassId);
            return !nodes.IsEmpty() &&
                   QelHandleCountUnviewed(source->GetRootProperty().GetHandle(), nodes.GetFilter(), false) <= 1;
        }
        if (source->GetClassId().Is(QelConstraint::ClassId)) return true;
        if (source->GetClassId().Is(QelDeformer::ClassId)) return true;
        return recursive;
    }
    if (owner->GetClassId().Is(QelGeometry::ClassId))
        return source->GetClassId().Is(QelDeformer::ClassId) ||
               source->GetClassId().Is(QelGeometryWeightedMap::ClassId) || recursive;
    if (owner->GetClassId().Is(QelSkin::ClassId)) return source->GetClassId().Is(QelCluster::ClassId) || recursive;
    return recursive;
}

// ---------------------------------------------------------------------------------------------
// Classes

void QelManager::RegisterClasses()
{
    if (!mData) return;
    if (QelIsClassTableRegistered())
        QelFillFileTypeSet(mData->fileTypes);
    else
        QelRegisterClassTable(mData->fileTypes);
}

void QelManager::UnregisterClasses()
{
    QelUnregisterClassTable();
    QelClassRegistry::DestroyAll();
}

QelClassId QelManager::FindClass(const char* name) { return QelClassRegistry::Find(name); }

QelClassId QelManager::FindClassByFileType(const char* fileTypeName, const char* fileSubTypeName) const
{
    return mData ? mData->fileTypes.Find(fileTypeName, fileSubTypeName) : QelClassId();
}

QelClassId QelManager::RegisterRuntimeClass(const char* name, const QelClassId& parent, QelAllocateFunction allocate,
                                            const char* fileTypeName, const char* fileSubTypeName)
{
    QelClassId id(name, parent, allocate, fileTypeName, fileSubTypeName);
    if (!id.IsValid()) return id;
    // A taken name keeps its class; the new record is still handed out, and kept for teardown.
    if (!QelClassRegistry::Insert(id) && !QelClassRegistry::Adopt(id)) {
        id.Destroy();
        return id;
    }
    if (fileTypeName && mData) mData->fileTypes.Insert(id);
    return id;
}

void QelManager::UnregisterRuntimeClass(QelClassId classId)
{
    if (!classId.IsValid()) return;
    ApplyDeferredRemovals();
    DropWalkedEntries();
    const int lockCount = mLockCount;
    if (lockCount > 0) {
        ApplyPending(mDocuments, mPendingDocuments);
        ApplyPending(mObjects, mPendingObjects);
    }
    mLockCount = 0;

    // Objects made as the class carry it as their runtime class, so both are tested: a record
    // must not go while an object still names it.
    QelArray<QelObject*> doomed;
    for (int i = 0; i < mDocuments.GetCount(); ++i) {
        QelObject* document = mDocuments[i];
        if (document->GetClassId().Is(classId) || document->IsRuntime(classId)) doomed.Add(document);
    }
    const int doomedDocuments = doomed.GetCount();
    for (int i = 0; i < mObjects.GetCount(); ++i) {
        QelObject* object = mObjects[i];
        if (object->GetClassId().Is(classId) || object->IsRuntime(classId)) doomed.Add(object);
    }
    for (int i = 0; i < doomed.GetCount(); ++i) {
        // An earlier destruction may have taken this one with it.
        QelObject* object = doomed[i];
        if (i >= doomedDocuments) ApplyDeferredRemovals();
        const bool listed = i < doomedDocuments ? mDocuments.Find(object) >= 0 : FindListedObject(object) >= 0;
        if (listed) object->Destroy(false);
    }
    mLockCount = lockCount;

    QelClassRegistry::Remove(classId);
    QelClassRegistry::Release(classId);
    if (mData) mData->fileTypes.Remove(classId);
    classId.Destroy();
}

bool QelManager::RegisterClassName(const QelClassId& classId)
{
    if (!classId.IsValid()) return false;
    QelClassRegistry::Insert(classId);
    return true;
}

QelClassId QelManager::SetClassAllocator(QelClassId classId, QelAllocateFunction allocate)
{
    classId.SetAllocateFunction(allocate);
    return classId;
}

int QelManager::GetClassCount() { return QelClassRegistry::GetCount(); }

QelClassId QelManager::GetNextClass(const QelClassId& classId) { return QelClassRegistry::GetNext(classId); }

// ---------------------------------------------------------------------------------------------
// Data types

QelDataType QelManager::CreateDataType(const char* name, QelValueType type)
{
    return QelDataTypeRegistry::CreateDataType(name, type);
}

int QelManager::GetDataTypeCount() const { return QelDataTypeRegistry::GetCount(); }

const QelDataType& QelManager::GetDataType(int index) const { return QelDataTypeRegistry::GetAt(index); }

void QelManager::ReleaseDataTypes() { QelDataTypeRegistry::Terminate(); }

// ---------------------------------------------------------------------------------------------
// Services

QelXRefManager& QelManager::GetXRefManager() { return mData->xrefs; }

void QelManager::FillReaderOptions(QelIOSettings* settings)
{
    if (mIOPluginRegistry) mIOPluginRegistry->FillReaderOptions(settings);
}

void QelManager::FillWriterOptions(QelIOSettings* settings)
{
    if (mIOPluginRegistry) mIOPluginRegistry->FillWriterOptions(settings);
}

QelMessageEmitter& QelManager::GetMessageEmitter()
{
    if (!mMessageEmitter) mMessageEmitter = QelNew<QelMessageEmitter>();
    if (mMessageEmitter) return *mMessageEmitter;
    // Out of memory: an emitter without listeners, so messages are dropped rather than lost in a crash.
    static QelMessageEmitter fallback;
    return fallback;
}

bool QelManager::SetMessageEmitter(QelMessageEmitter* emitter)
{
    if (emitter && emitter == mMessageEmitter) return true;
    QelArray<QelMessageListener*> listeners;
    if (mMessageEmitter) {
        for (int i = 0; i < mMessageEmitter->GetListenerCount(); ++i)
            listeners.Add(mMessageEmitter->GetListener(i));
        QelDelete(mMessageEmitter);
    }
    mMessageEmitter = emitter ? emitter : QelNew<QelMessageEmitter>();
    if (mMessageEmitter)
        for (int i = 0; i < listeners.GetCount(); ++i) mMessageEmitter->AddListener(listeners[i]);
    if (mUserNotification) mUserNotification->SetLogger(mMessageEmitter);
    return true;
}

void QelManager::AddLocalization(QelLocalization* localization)
{
    if (localization) mLocalizations.Add(localization);
}

void QelManager::RemoveLocalization(QelLocalization* localization)
{
    const int index = mLocalizations.Find(localization);
    if (index >= 0) mLocalizations.RemoveAt(index);
}

bool QelManager::SetLocale(const char* locale)
{
    bool all = true;
    for (int i = 0; i < mLocalizations.GetCount(); ++i)
        if (!mLocalizations[i]->SetLanguage(locale)) all = false;
    return mLocalizations.GetCount() > 0 && all;
}

const char* QelManager::Localize(const char* text, const char* defaultText) const
{
    for (int i = 0; i < mLocalizations.GetCount(); ++i) {
        const QelStringTable* table = mLocalizations[i]->GetCurrentTable();
        if (table && QelStringTable::Has(table, text)) return QelStringTable::Translate(table, text, defaultText);
    }
    return defaultText ? defaultText : text;
}

int QelManager::AddReference(QelObject* object)
{
    if (!object) return -1;
    const int index = mReferences.Add(object);
    if (index >= 0) object->SetObjectFlags(kQelObjectFlagSystem, true);
    return index;
}

bool QelManager::RemoveReference(QelObject* object)
{
    const int index = mReferences.Find(object);
    if (index < 0) return false;
    mReferences.RemoveAt(index);
    return true;
}

bool QelManager::ReleaseReference(QelObject* object)
{
    RemoveReference(object);
    return true;
}

QelString QelManager::PrefixName(const char* prefix, const char* name)
{
    QelString result(name);
    const int at = result.Find("::");
    if (at >= 0) result = result.Mid(size_t(at) + 2);
    if (!result.IsEmpty() && !QelString::IsEmpty(prefix)) return prefix + result;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Plug-ins

bool QelManager::LoadPluginsDirectory(const char* folder, const char* extension)
{
    // The plug-in extension of this platform stands in for the default.
    auto* container = QelNew<QelPluginFolderContainer>(folder, extension ? extension : Platform::kLibraryExtension);
    return container && AdoptPluginContainer(container);
}

bool QelManager::LoadPlugin(const char* fileName)
{
    auto* container = QelNew<QelPluginLibraryContainer>(fileName);
    return container && AdoptPluginContainer(container);
}

bool QelManager::AdoptPluginContainer(QelPluginContainer* container)
{
    QelPluginData data;
    data.manager = this;
    const int state = container->Load(data);
    if (mData->pluginContainers.Add(container) < 0) {
        container->Unload();
        QelDelete(container);
        return false;
    }
    return state != QelPluginContainer::kStateAllFailed;
}

bool QelManager::UnloadPlugins()
{
    if (!mData) return true;
    QelArray<QelPluginContainer*>& containers = mData->pluginContainers;
    for (int i = 0; i < containers.GetCount(); ++i) containers[i]->Unload();
    containers.DestroyItemsAndClear();
    return true;
}

bool QelManager::EmitPluginsEvent(const QelEventBase& event)
{
    if (!mData) return true;
    QelArray<QelPluginContainer*>& containers = mData->pluginContainers;
    for (int i = 0; i < containers.GetCount(); ++i) containers[i]->GetEmitter().Emit(event);
    return true;
}

QelArray<QelPlugin*> QelManager::GetPlugins() const
{
    QelArray<QelPlugin*> plugins;
    if (!mData) return plugins;
    const QelArray<QelPluginContainer*>& containers = mData->pluginContainers;
    for (int i = 0; i < containers.GetCount(); ++i) {
        const QelPluginListNode& head = containers[i]->GetPlugins();
        for (const QelPluginListNode* node = head.next; node && node != &head; node = node->next)
            if (node->owner) plugins.Add(node->owner);
    }
    return plugins;
}

int QelManager::GetPluginCount() const { return GetPlugins().GetCount(); }

QelPlugin* QelManager::FindPlugin(const char* name, const char* version) const
{
    const QelArray<QelPlugin*> plugins = GetPlugins();
    for (int i = 0; i < plugins.GetCount(); ++i) {
        const QelPluginDefinition& definition = plugins[i]->GetDefinition();
        if (std::strcmp(definition.name.Buffer(), name ? name : "") == 0 &&
            std::strcmp(definition.version.Buffer(), version ? version : "") == 0)
            return plugins[i];
    }
    return nullptr;
}
