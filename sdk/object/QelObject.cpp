#include "sdk/object/QelObject.h"

#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelConnectionPoint.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelPeripheral.h"
#include "sdk/object/QelPropertyPage.h"
#include "sdk/object/QelPropertyConnection.h"
#include "sdk/object/QelStringList.h"
#include "sdk/object/QelValueType.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelScene.h"

#include <algorithm>
#include <cstring>

QelClassId QelObject::ClassId;

namespace {

// Both process-wide, used from one thread at a time.
int64_t gNextUniqueId = 0;
int gBulkTeardown = 0;

} // namespace

QelObject::QelObject(QelManager* manager, const char* name)
    : mName(name), mManager(manager), mUniqueId(gNextUniqueId++)
{
}

QelObject::~QelObject() = default;

QelObject* QelObject::Create(QelManager* manager, const char* name)
{
    return manager ? manager->CreateObject(ClassId, name) : nullptr;
}

QelObject* QelObject::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return container->GetManager()->CreateObject(ClassId, name, container);
}

QelObject* QelObject::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelObject));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelObject(manager, name), source);
}

QelObject* QelObject::CompleteAllocation(QelObject* object, const QelObject* source)
{
    object->Construct(source);
    if (!object->mRootProperty.IsValid()) {
        object->DestructAndFree(false);
        return nullptr;
    }
    object->SetObjectFlags(kQelObjectFlagNotify, true);
    return object;
}

// Whatever the object takes with it, however its class destroys it, leaves the manager's list in
// one pass at the end rather than each by a search and a shift of the list.
void QelObject::Destroy(bool recursive)
{
    QelManager* manager = mManager;
    if (!manager) {
        DestructAndFree(recursive);
        return;
    }
    manager->BeginDeferredRemovals();
    manager->UnregisterObject(this);
    DestructAndFree(recursive);
    manager->EndDeferredRemovals();
}

void QelObject::DestroySources(bool recursive)
{
    QelManager* manager = mManager;
    if (manager) manager->BeginDeferredRemovals();
    const QelProperty& root = GetRootProperty();
    while (root.GetSourceObjectCount() > 0) root.GetSourceObject(0)->Destroy(recursive);
    if (manager) manager->EndDeferredRemovals();
}

void QelObject::DestructAndFree(bool recursive)
{
    Destruct(recursive);
    this->~QelObject();
    QelFree(this);
}

void QelObject::Construct(const QelObject* source)
{
    QelClassId classId = GetClassId();
    // A class that is not registered has nowhere to keep a template: no root, no object.
    if (!classId.IsValid()) return;
    QelPropertyHandle classRoot = GetClassRootProperty();
    classId.IncrementInstanceCount();

    bool first = false;
    if (source && classId.Is(source->GetClassId()) && source->mRootProperty.IsValid()) {
        // The source becomes the reference source: unchanged values follow it.
        mRootProperty = QelPropertyHandle::CreatePage(source->mRootProperty);
        mFlags = source->mFlags;
    } else {
        if (!classRoot.IsValid()) {
            classRoot = QelPropertyHandle::CreatePage(classId.GetName(), kQelValueUndefined);
            if (!classRoot.IsValid()) return;
            SetClassRootProperty(classRoot);
            first = true;
        }
        mRootProperty = QelPropertyHandle::CreatePage(classRoot);
    }
    if (!mRootProperty.IsValid()) return;

    mRootProperty.GetHandle().SetOwner(this);
    mRootProperty.BeginBatchLookup();
    ConstructProperties(first);
    mRootProperty.EndBatchLookup();
    // The first object's properties become the class defaults; it keeps only what it overrides.
    if (first) mRootProperty.GetHandle().PushToTemplate();
}

void QelObject::ConstructProperties(bool first) {}

void QelObject::Destruct(bool recursive)
{
    // While the object still reaches its scene: a later object may be given its addresses. A bulk
    // teardown follows no connection (their ends may be gone already); the evaluators go with it.
    if (!IsBulkTeardown()) QelAnimEvaluator::NotifyObjectDestroyed(*this);
    // A teardown walk is destroying this object as an owned source: the derived parts have run,
    // the walk does the rest once this object's own sources are gone.
    if (mFinishedByWalk) return;
    if (!IsBulkTeardown()) DestructConnections(recursive);
    DestructOwnData();
}

void QelObject::DestructOwnData()
{
    QelFree(mUserData);
    mUserData = nullptr;
    mUserDataCount = 0;
    QelPropertyHandle root = mRootProperty.GetHandle();
    root.Destroy();
    mRootProperty = QelProperty();
    QelClassId classId = GetClassId();
    if (classId.GetInstanceCount() > 0 && classId.DecrementInstanceCount() == 0) {
        QelPropertyHandle* classRoot = classId.GetClassRootProperty();
        if (classRoot) {
            classRoot->Destroy();
            *classRoot = QelPropertyHandle();
        }
    }
}

bool QelObject::GetObjectFlag8() const { return GetObjectFlags(kQelObjectFlag8); }

void QelObject::SetObjectFlag8(bool value) { SetObjectFlags(kQelObjectFlag8, value); }

bool QelObject::ContentWriteTo(QelStream& stream) const { return false; }

bool QelObject::ContentReadFrom(const QelStream& stream) { return false; }

const char* QelObject::Localize(const char* text, const char* defaultText) const
{
    if (mManager) return mManager->Localize(text, defaultText);
    return defaultText ? defaultText : text;
}

void QelObject::Compact() {}

void QelObject::ContentClear() {}

bool QelObject::ReservedQuery() const { return false; }

QelString QelObject::GetTypeName() const { return QelString(GetRuntimeClassId().GetFileSubTypeName()); }

QelStringList QelObject::GetTypeFlags() const { return QelStringList(); }

void QelObject::SetObjectFlags(uint32_t bits, bool value)
{
    if (value)
        mFlags |= bits;
    else
        mFlags &= ~bits;
}

QelString QelObject::GetNameWithTypePrefix() const
{
    QelString result = GetTypePrefix();
    result += mName.GetCurrentName();
    return result;
}

QelString QelObject::GetNameWithoutNameSpace() const
{
    const char* nameSpace = mName.GetNameSpace();
    QelString name(mName.GetCurrentName());
    if (QelString::IsEmpty(nameSpace)) return name;
    const int at = name.Find(nameSpace);
    if (at < 0) return name;
    // Drop the name space, then the separator that followed it.
    const size_t length = std::strlen(nameSpace);
    QelString rest = name.Left(size_t(at)) + name.Mid(size_t(at) + length);
    return rest.IsEmpty() ? rest : rest.Mid(1);
}

QelArray<QelString*> QelObject::GetNameSpaceArray(char separator) const
{
    QelArray<QelString*> levels;
    mName.GetNameSpaceArray(levels, separator);
    return levels;
}

QelString QelObject::GetTypePrefix() const { return QelString(GetRuntimeClassId().GetObjectNamePrefix()); }

QelString QelObject::StripPrefix(const char* name)
{
    QelString text(name);
    const int at = text.Find("::");
    return at < 0 ? text : text.Mid(size_t(at) + 2);
}

QelString QelObject::StripToLastColon(const char* name)
{
    QelString text(name);
    const int at = text.ReverseFind(':');
    return at < 0 ? text : text.Mid(size_t(at) + 1);
}

QelClassId QelObject::GetRuntimeClassId() const { return mRuntimeClass.IsValid() ? mRuntimeClass : GetClassId(); }

void QelObject::SetRuntimeClassId(const QelClassId& classId)
{
    const bool changed = GetRuntimeClassId() != (classId.IsValid() ? classId : GetClassId());
    mRuntimeClass = classId;
    // Class filters now judge this object anew: what the objects connected to it read through
    // them (their document, their scene) must be read again.
    if (!changed) return;
    if (QelConnectionPoint* point = QelGetConnectionPoint(mRootProperty.GetHandle(), false)) {
        static_cast<QelPropertyConnection*>(point->GetOwner())->ownerClass = nullptr;
        point->TouchSourcesDestinations();
    }
}

QelPropertyHandle QelObject::GetClassRootProperty() const
{
    const QelPropertyHandle* root = GetClassId().GetClassRootProperty();
    return root ? *root : QelPropertyHandle();
}

void QelObject::SetClassRootProperty(const QelPropertyHandle& root) const
{
    if (QelPropertyHandle* slot = GetClassId().GetClassRootProperty()) *slot = root;
}

int QelObject::CountProperties() const
{
    int count = 0;
    for (QelPropertyHandle p = mRootProperty.GetFirstDescendant(); p.IsValid(); p = mRootProperty.GetNextDescendant(p))
        ++count;
    return count;
}

void QelObject::SetBulkTeardown(bool on) { gBulkTeardown = on ? 1 : 0; }

bool QelObject::IsBulkTeardown() { return gBulkTeardown != 0; }

// ---------------------------------------------------------------------------------------------------------------
// Properties of the object

QelProperty QelObject::FindProperty(const char* name, bool exact) const { return mRootProperty.Find(name, exact); }

QelProperty QelObject::FindProperty(const char* name, const QelDataType& dataType, bool exact) const
{
    return mRootProperty.Find(name, dataType, exact);
}

QelProperty QelObject::FindPropertyHierarchical(const char* path, bool exact) const
{
    return mRootProperty.FindHierarchical(path, exact);
}

QelProperty QelObject::GetFirstProperty() const { return mRootProperty.GetFirstDescendant(); }

QelProperty QelObject::GetNextProperty(const QelProperty& previous) const
{
    return mRootProperty.GetNextDescendant(previous);
}

void QelObject::CopyPropertyValues(const QelProperty& destination, const QelProperty& source)
{
    if (!source.IsValid()) return;
    // Both sides usually list their children in the same order (an object against its class
    // defaults): try the destination's next child before searching by name.
    QelProperty next = destination.GetChild();
    for (QelProperty child = source.GetChild(); child.IsValid(); child = child.GetSibling()) {
        if (child.GetHandle().GetValueType() == kQelValueReference) continue;
        // The pooled name stays put while the destination is searched and added to.
        const char* name = child.GetNameAsCStr();
        QelProperty target = next;
        if (!target.IsValid() || QelStringCompare(target.GetNameAsCStr(), name) != 0)
            target = destination.Find(name, true);
        if (!target.IsValid()) target = QelProperty::Create(destination, child, false);
        if (!target.IsValid()) continue;
        next = target.GetSibling();
        target.CopyValue(child);
        if (child.GetChild().IsValid()) CopyPropertyValues(target, child);
    }
}

bool QelObject::CanCopyFrom(const QelObject* other) const
{
    return other && other != this && other->GetClassId() == GetClassId();
}

namespace {

// Property trees are shallow; a deeper one takes the whole walk.
constexpr int kDeepestReset = 64;

// The ids from the root (left out) down to id, written deepest first; the depth, or -1 when the
// path passes the limit.
int PathToRoot(const QelPropertyPage& page, int id, int root, int* path)
{
    int depth = 0;
    for (; id >= 0 && id != root; id = page.GetParentId(id)) {
        if (depth == kDeepestReset) return -1;
        path[depth++] = id;
    }
    return id == root ? depth : -1;
}

// Whether a comes before b in a walk of the tree from its root, parents before their children
// and siblings in id order, as CopyPropertyValues visits them.
bool BeforeInWalk(const QelPropertyPage& page, int root, int a, int b)
{
    int pathA[kDeepestReset];
    int pathB[kDeepestReset];
    int depthA = PathToRoot(page, a, root, pathA);
    int depthB = PathToRoot(page, b, root, pathB);
    while (depthA > 0 && depthB > 0) {
        const int x = pathA[--depthA];
        const int y = pathB[--depthB];
        if (x != y) return x < y;
    }
    return depthA < depthB;
}

} // namespace

void QelObject::ResetPropertiesToDefault()
{
    const QelPropertyHandle defaults = GetClassRootProperty();
    const QelPropertyHandle root = mRootProperty.GetHandle();
    QelPropertyPage* page = root.GetPage();
    // An object whose page derives straight from its class's reads every value it does not hold
    // through the defaults, and a checked write of a default equal to what it reads changes
    // nothing: only the values it holds (and defaults unequal to themselves) need the copy. The
    // copies go in the order of the whole walk, so what the owner is told comes in the same order.
    QelArray<int> ids;
    const bool derived = page && defaults.IsValid() && page->GetParent() == defaults.GetPage() &&
                         root.GetId() == defaults.GetId() && page->GetIdsDifferingFromParent(ids);
    int kept = 0;
    for (int i = 0; derived && i < ids.GetCount(); ++i) {
        const int id = ids[i];
        if (id == root.GetId() || !defaults.GetPage()->FindEntry(id)) continue; // the object's own properties stay
        int path[kDeepestReset];
        const int depth = PathToRoot(*page, id, root.GetId(), path);
        if (depth < 0) {
            kept = -1;
            break;
        }
        // The walk skips reference-valued properties with everything below them.
        bool reference = false;
        for (int k = 0; k < depth && !reference; ++k) {
            const QelPropertyInfo* definition = defaults.GetPage()->FindDefinition(path[k]);
            reference = !definition || definition->GetValueType() == kQelValueReference;
        }
        if (!reference) ids[kept++] = id;
    }
    if (!derived || kept < 0) {
        CopyPropertyValues(mRootProperty, defaults);
        return;
    }
    std::sort(ids.GetArray(), ids.GetArray() + kept,
              [&](int a, int b) { return BeforeInWalk(*page, root.GetId(), a, b); });
    for (int i = 0; i < kept; ++i) {
        QelProperty target(QelPropertyHandle(page, ids[i]));
        target.CopyValue(QelProperty(QelPropertyHandle(defaults.GetPage(), ids[i])));
    }
}

bool QelObject::ComparePropertyValues(const QelObject* other) const
{
    if (!other || other->GetClassId() != GetClassId()) return false;
    if (CountProperties() != other->CountProperties()) return false;
    QelProperty theirs = other->GetFirstProperty();
    for (QelProperty mine = GetFirstProperty(); mine.IsValid();
         mine = GetNextProperty(mine), theirs = other->GetNextProperty(theirs)) {
        // Value-less properties (compounds) would never compare equal; they carry no value to differ in.
        const QelValueType type = mine.GetHandle().GetValueType();
        if (type == kQelValueReference || type == kQelValueUndefined) continue;
        const char* name = mine.GetNameAsCStr();
        QelProperty match = theirs;
        if (!theirs.IsValid() || QelStringCompare(theirs.GetNameAsCStr(), name) != 0)
            match = other->FindProperty(name, mine.GetDataType(), true);
        if (!match.IsValid() || !mine.CompareValue(match)) return false;
    }
    return true;
}

QelObject& QelObject::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    // The handlers stay with their objects: a shared list would be released twice.
    SetInitialName(other.GetInitialName());
    SetName(other.GetName());
    CopyPropertyValues(mRootProperty, other.mRootProperty);
    return *this;
}

QelObject* QelObject::Clone(int cloneType, QelObject* container, QelCloneMap* cloneMap) const
{
    if ((cloneType != 0 && cloneType != 1) || !mManager) return nullptr;
    const QelObject* source = cloneType == 1 ? this : nullptr;
    QelObject* clone = mManager->CreateObject(GetClassId(), GetName(), container, source);
    if (clone) clone->Copy(*this);
    return clone;
}

QelString QelObject::GetUrl() const
{
    const QelProperty url = FindProperty("Url", true);
    return url.IsValid() ? url.GetString() : QelString();
}

bool QelObject::SetUrl(const char* url)
{
    QelProperty property = FindProperty("Url", true);
    if (!property.IsValid()) return false;
    const QelString text(url);
    property.Set(text);
    return true;
}

bool QelObject::PropertyNotify(QelPropertyNotifyType type, QelProperty& property)
{
    if (type == kQelPropertyNotifySet) {
        // What the evaluators computed from the old value must not be served again.
        QelAnimEvaluator::NotifyPropertyWritten(property);
        mEmitter.Emit(QelObjectPropertyChanged(property));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Documents

namespace {

// The objects queued by one propagation, each once, in the order they came. Most propagations
// queue an object or two (every connection to a member starts one): those stay in place and are
// compared one by one; only a larger walk takes storage, and a tree to find them by.
class ObjectDocumentQueue {
public:
    ObjectDocumentQueue() = default;
    ObjectDocumentQueue(const ObjectDocumentQueue&) = delete;
    ObjectDocumentQueue& operator=(const ObjectDocumentQueue&) = delete;

    // False when the object is queued already, or when there is no room to queue it.
    bool Add(QelObject* object)
    {
        if (mMore.GetCount() == 0 && mQueued.GetCount() == 0) {
            for (int i = 0; i < mInlineCount; ++i)
                if (mInline[i] == object) return false;
            if (mInlineCount < kInline) {
                mInline[mInlineCount++] = object;
                return true;
            }
            for (int i = 0; i < mInlineCount; ++i)
                if (!mQueued.Insert(mInline[i]).node) return false;
        }
        return mQueued.Insert(object).inserted && mMore.Add(object) >= 0;
    }
    int GetCount() const { return mInlineCount + mMore.GetCount(); }
    QelObject* operator[](int index) const { return index < mInlineCount ? mInline[index] : mMore[index - mInlineCount]; }

private:
    static constexpr int kInline = 8;
    QelObject* mInline[kInline];
    int mInlineCount = 0;
    QelArray<QelObject*> mMore;
    QelRedBlackTree<QelObject*> mQueued; // every queued object, once the inline room is full
};

// The propagation of one document through SetDocument. Joining a document connects the object,
// whose connection hook calls SetDocument again: while a propagation runs, such calls only join
// and queue the object, and the outermost call walks the queue. A hierarchy of any depth thus
// costs no native stack.
struct ObjectDocumentPropagation {
    QelDocument* document;
    ObjectDocumentQueue queue;
};
ObjectDocumentPropagation* gObjectDocumentPropagation = nullptr;

// The source objects of every property of the object (the root property first) that lie in no
// document are asked to join it.
void ObjectDocumentJoinSources(const QelObject* object, const QelProperty& property, QelDocument* document)
{
    // Most objects joining have no sources at all: that needs no filtered count.
    const QelConnectionPoint* point = QelGetConnectionPoint(property.GetHandle(), false);
    if (!point || point->GetSourceCount() == 0) return;
    const int count = property.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* source = property.GetSourceObject(i);
        if (source && source != object && !source->GetDocument()) source->SetDocument(document);
    }
}

void ObjectDocumentWalkSources(const QelObject* object, QelDocument* document)
{
    const QelPropertyHandle& root = object->GetRootProperty().GetHandle();
    ObjectDocumentJoinSources(object, object->GetRootProperty(), document);
    // Properties without connections have no sources to ask.
    for (QelPropertyHandle property = QelHandleNextConnectedDescendant(root, root); property.IsValid();
         property = QelHandleNextConnectedDescendant(root, property))
        ObjectDocumentJoinSources(object, QelProperty(property), document);
}

// Whether any property of the object (the root first) has a source: what a walk would ask to join.
bool ObjectDocumentHasSources(const QelObject* object)
{
    const QelPropertyHandle& root = object->GetRootProperty().GetHandle();
    for (QelPropertyHandle property = root; property.IsValid();
         property = QelHandleNextConnectedDescendant(root, property)) {
        const QelConnectionPoint* point = QelGetConnectionPoint(property, false);
        if (point && point->GetSourceCount() > 0) return true;
    }
    return false;
}

} // namespace

QelObject* QelObject::GetFirstDestination(const QelClassId& classId, FirstDestination& known) const
{
    // Asked on every property write and connection notice: the answer changes only with the root
    // property's destination list, whose stamp tells when.
    const QelConnectionPoint* point = QelGetConnectionPoint(mRootProperty.GetHandle(), false);
    if (!point) return nullptr;
    const uint64_t stamp = point->GetDestinationStamp();
    if (known.stamp != stamp) {
        // Entries added at the end do not change a first match already found.
        if (!known.object || known.prefixStamp != point->GetDestinationPrefixStamp())
            known.object = ConnectedObject(classId, false, 0);
        known.stamp = stamp;
        known.prefixStamp = point->GetDestinationPrefixStamp();
    }
    return known.object;
}

QelDocument* QelObject::GetDocument() const
{
    if (!QelDocument::ClassId.IsValid()) return nullptr;
    return static_cast<QelDocument*>(GetFirstDestination(QelDocument::ClassId, mDocument));
}

QelScene* QelObject::GetScene() const
{
    if (!QelScene::ClassId.IsValid()) return nullptr;
    return static_cast<QelScene*>(GetFirstDestination(QelScene::ClassId, mScene));
}

QelDocument* QelObject::GetRootDocument() const
{
    QelDocument* document = GetDocument();
    if (!document) {
        return QelDocument::ClassId.IsValid() && GetClassId().Is(QelDocument::ClassId)
                   ? static_cast<QelDocument*>(const_cast<QelObject*>(this))
                   : nullptr;
    }
    // Documents cannot enclose themselves (QelDocument::ConnectNotify), but a chain built by hand
    // through another property could: the walk is bounded by the number of steps taken.
    for (int steps = 0; steps < 1 << 20; ++steps) {
        QelDocument* outer = document->GetDocument();
        if (!outer || outer == document) break;
        document = outer;
    }
    return document;
}

QelPeripheral* QelObject::GetPeripheral() const
{
    QelDocument* document = GetDocument();
    return document ? document->GetPeripheral() : nullptr;
}

bool QelObject::SetDocument(QelDocument* document)
{
    QelDocument* current = GetDocument();
    if (!document) return current && current->GetRootProperty().DisconnectSourceObject(this);
    if (current && current != document) return false;

    ObjectDocumentPropagation* running = gObjectDocumentPropagation;
    if (running && running->document == document) {
        bool joined = document->GetRootProperty().IsConnectedSourceObject(this);
        if (!joined) joined = document->GetRootProperty().ConnectSourceObject(this, 0);
        if (joined) running->queue.Add(this);
        return joined;
    }
    // A member told again of its document (every connection to another member does) with nothing
    // to bring along would start a walk that finds nothing.
    if (current == document && !ObjectDocumentHasSources(this) &&
        document->GetRootProperty().IsConnectedSourceObject(this))
        return true;

    ObjectDocumentPropagation propagation{document, {}};
    gObjectDocumentPropagation = &propagation;
    const bool joined = QelObject::SetDocument(document);
    for (int i = 0; i < propagation.queue.GetCount(); ++i) ObjectDocumentWalkSources(propagation.queue[i], document);
    gObjectDocumentPropagation = running;
    return joined;
}

bool QelObject::ConnectNotify(const QelConnectEvent& event)
{
    if (event.kind != kQelConnectEnd || event.side != kQelConnectSideDestination || !event.source ||
        !event.destination || event.source->GetHandle() != mRootProperty.GetHandle())
        return true;
    QelObject* owner = event.destination->GetOwner();
    if (!owner || owner == this || event.destination->GetHandle() != owner->mRootProperty.GetHandle()) return true;
    if (QelDocument::ClassId.IsValid() && owner->GetClassId().Is(QelDocument::ClassId)) {
        SetDocument(static_cast<QelDocument*>(owner));
    } else if (QelDocument* document = owner->GetDocument()) {
        SetDocument(document);
    }
    return true;
}

int QelObject::ContentLoad()
{
    QelPeripheral* peripheral = GetPeripheral();
    if (!peripheral) return 0;
    if (IsContentLoaded()) {
        ContentIncrementLockCount();
        return 2;
    }
    if (!peripheral->LoadContent(this)) return 0;
    SetObjectFlags(kQelObjectFlagContentLoaded, true);
    ContentIncrementLockCount();
    return 1;
}

int QelObject::ContentUnload()
{
    QelPeripheral* peripheral = GetPeripheral();
    if (!peripheral) return 0;
    if (!IsContentLoaded()) return 2;
    if (ContentDecrementLockCount() >= 1) return 0;
    if (!peripheral->UnloadContent(this)) return 0;
    ContentClear();
    SetObjectFlags(kQelObjectFlagContentLoaded, false);
    return 1;
}
