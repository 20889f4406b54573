// Property connections: the connection records of pages, the handle forms, QelProperty's
// connection operations with the owners' agreement, and the connection side of QelObject.
#include "sdk/object/QelPropertyConnection.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelConnectionPoint.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyPage.h"

#include <cstring>
#include <new>

// ---------------------------------------------------------------------------------------------
// Connection records: the record heads one block, the point follows it.

namespace {

constexpr size_t kPointOffset =
    (sizeof(QelPropertyConnection) + alignof(QelConnectionPoint) - 1) / alignof(QelConnectionPoint) *
    alignof(QelConnectionPoint);

QelConnectionPoint* PointOf(QelPropertyConnection* record)
{
    return std::launder(reinterpret_cast<QelConnectionPoint*>(reinterpret_cast<char*>(record) + kPointOffset));
}

void DestroyRecord(QelPropertyConnection* record)
{
    QelConnectionPoint* point = PointOf(record);
    // In a bulk teardown the other ends go too: nobody is told, no entry is followed.
    if (QelObject::IsBulkTeardown()) point->ClearSilently();
    point->~QelConnectionPoint();
    QelFree(record);
}

QelPropertyConnection* MakeRecord(QelPropertyPage* page, int id)
{
    void* block = QelMalloc(kPointOffset + sizeof(QelConnectionPoint));
    if (!block) return nullptr;
    auto* record = new (block) QelPropertyConnection{1, page, id, &DestroyRecord};
    new (static_cast<char*>(block) + kPointOffset) QelConnectionPoint(record);
    return record;
}

// The nearest page up the chain that holds a record for the id.
QelConnectionPoint* NearestPoint(const QelPropertyHandle& property)
{
    if (!property.IsValid()) return nullptr;
    for (QelPropertyPage* page = property.GetPage(); page; page = page->GetParent())
        if (QelPropertyConnection* record = page->GetOwnConnection(property.GetId())) return PointOf(record);
    return nullptr;
}

} // namespace

QelConnectionPoint* QelGetConnectionPoint(const QelPropertyHandle& property, bool create)
{
    QelPropertyPage* page = property.GetPage();
    const int id = property.GetId();
    if (!page || id < 0) return nullptr;
    if (QelPropertyConnection* record = page->GetOwnConnection(id)) return PointOf(record);
    if (!create || !page->FindEntry(id)) return nullptr;
    QelPropertyConnection* record = MakeRecord(page, id);
    if (!record) return nullptr;
    if (!page->SetOwnConnection(id, record)) {
        DestroyRecord(record);
        return nullptr;
    }
    return PointOf(record);
}

QelPropertyHandle QelGetConnectionPointProperty(const QelConnectionPoint* point)
{
    const auto* record = point ? static_cast<const QelPropertyConnection*>(point->GetOwner()) : nullptr;
    return record ? QelPropertyHandle(record->page, record->id) : QelPropertyHandle();
}

int QelCompleteConnectionType(int type)
{
    if (!(type & 0x3)) type |= 0x2;
    if (!(type & 0x1C)) type |= 0x4;
    return type;
}

// ---------------------------------------------------------------------------------------------
// Handle forms

bool QelHandleConnectSrc(const QelPropertyHandle& destination, const QelPropertyHandle& source, int type)
{
    QelConnectionPoint* sourcePoint = QelGetConnectionPoint(source, true);
    QelConnectionPoint* destinationPoint = sourcePoint ? QelGetConnectionPoint(destination, true) : nullptr;
    return destinationPoint && destinationPoint->ConnectSource(sourcePoint, QelCompleteConnectionType(type));
}

bool QelHandleDisconnectSrc(const QelPropertyHandle& destination, const QelPropertyHandle& source)
{
    QelConnectionPoint* sourcePoint = QelGetConnectionPoint(source, false);
    QelConnectionPoint* destinationPoint = QelGetConnectionPoint(destination, false);
    return sourcePoint && destinationPoint && destinationPoint->DisconnectSource(sourcePoint);
}

namespace {

constexpr int kFilteredScanLimit = 4;

// The list a filtered query reads: the point's view for the filter. When no view can be made the
// query still answers, by filtering the point's own list as it goes.
struct FilteredList {
    QelConnectionPoint* point = nullptr; // the view, or the point itself
    QelConnectionFilter* scan = nullptr; // set when the point's list must be filtered here
    bool sources = true;

    FilteredList(const QelPropertyHandle& property, QelConnectionFilter* filter, bool sourceList,
                 bool makeView = true)
        : sources(sourceList)
    {
        QelConnectionPoint* own = QelGetConnectionPoint(property, false);
        if (!own) return;
        point = own->FindView(filter);
        // A view of a short list costs more to make, and to keep in step with every later connection,
        // than filtering the list as it is read; most points hold a few connections.
        const int listed = sources ? own->GetSourceCount() : own->GetDestinationCount();
        if (!point && makeView && listed > kFilteredScanLimit) point = own->GetView(filter);
        if (!point) {
            point = own;
            scan = filter;
        }
    }

    int RawCount() const { return sources ? point->GetSourceCount() : point->GetDestinationCount(); }
    QelConnectionPoint* RawAt(int i) const { return sources ? point->GetSource(i) : point->GetDestination(i); }
    int RawType(int i) const { return sources ? point->GetSourceType(i) : point->GetDestinationType(i); }

    int Count() const
    {
        if (!point) return 0;
        if (!scan) return RawCount();
        int count = 0;
        for (int i = 0; i < RawCount(); ++i)
            if (scan->Accepts(RawAt(i), RawType(i))) ++count;
        return count;
    }

    QelConnectionPoint* At(int index) const
    {
        if (!point || index < 0) return nullptr;
        if (!scan) return RawAt(index);
        for (int i = 0; i < RawCount(); ++i)
            if (scan->Accepts(RawAt(i), RawType(i)) && index-- == 0) return RawAt(i);
        return nullptr;
    }
};

} // namespace

int QelHandleGetSrcCount(const QelPropertyHandle& property, QelConnectionFilter* filter)
{
    return FilteredList(property, filter, true).Count();
}

QelPropertyHandle QelHandleGetSrc(const QelPropertyHandle& property, QelConnectionFilter* filter, int index)
{
    return QelGetConnectionPointProperty(FilteredList(property, filter, true).At(index));
}

int QelHandleGetDstCount(const QelPropertyHandle& property, QelConnectionFilter* filter)
{
    return FilteredList(property, filter, false).Count();
}

QelPropertyHandle QelHandleGetDst(const QelPropertyHandle& property, QelConnectionFilter* filter, int index)
{
    return QelGetConnectionPointProperty(FilteredList(property, filter, false).At(index));
}

int QelHandleCountUnviewed(const QelPropertyHandle& property, QelConnectionFilter* filter, bool sources)
{
    return FilteredList(property, filter, sources, false).Count();
}

QelPropertyHandle QelHandleNextConnectedDescendant(const QelPropertyHandle& ancestor, const QelPropertyHandle& previous)
{
    QelPropertyPage* page = ancestor.GetPage();
    if (!page || previous.GetPage() != page || previous.GetId() < 0) return {};
    const int id = page->GetNextConnectedDescendantId(ancestor.GetId(), previous.GetId());
    return id >= 0 ? QelPropertyHandle(page, id) : QelPropertyHandle();
}

void QelHandleClearConnectCache(const QelPropertyHandle& property)
{
    if (QelConnectionPoint* point = NearestPoint(property)) point->PurgeViews();
}

void QelHandleWipeAllConnections(const QelPropertyHandle& property)
{
    if (QelConnectionPoint* point = NearestPoint(property)) point->ClearSilently();
}

// ---------------------------------------------------------------------------------------------
// QelProperty: the owners' agreement

namespace {

// Asks both owners (source first), then tells them before and after the page-level change.
// A refusal ends the operation before anyone is told anything.
template <typename Change>
bool WithAgreement(const QelPropertyHandle& source, const QelPropertyHandle& destination, bool connect, int side,
                   Change change)
{
    if (!source.IsValid() || !destination.IsValid()) return false;
    QelObject* sourceOwner = source.GetOwner();
    QelObject* destinationOwner = destination.GetOwner();
    if (!sourceOwner || !destinationOwner) return false;
    QelProperty sourceProperty(source), destinationProperty(destination);
    QelConnectEvent event{connect ? kQelConnectRequest : kQelDisconnectRequest, side, &sourceProperty,
                          &destinationProperty};
    if (!sourceOwner->ConnectNotify(event) || !destinationOwner->ConnectNotify(event)) return false;
    event.kind = connect ? kQelConnectBegin : kQelDisconnectBegin;
    sourceOwner->ConnectNotify(event);
    destinationOwner->ConnectNotify(event);
    const bool done = change();
    event.kind = connect ? kQelConnectEnd : kQelDisconnectEnd;
    sourceOwner->ConnectNotify(event);
    destinationOwner->ConnectNotify(event);
    return done;
}

bool ConnectWithAgreement(const QelPropertyHandle& source, const QelPropertyHandle& destination, int type, int side)
{
    return WithAgreement(source, destination, true, side,
                         [&] { return QelHandleConnectSrc(destination, source, type); });
}

bool DisconnectWithAgreement(const QelPropertyHandle& source, const QelPropertyHandle& destination, int side)
{
    return WithAgreement(source, destination, false, side,
                         [&] { return QelHandleDisconnectSrc(destination, source); });
}

// The criteria of the object forms: every object's root property, narrowed by the given one.
// Empty only when a lookup could not allocate.
QelCriteria ObjectCriteria() { return QelCriteria::ObjectType(QelObject::ClassId); }

QelCriteria ObjectCriteria(const QelCriteria& narrowing)
{
    QelCriteria base = ObjectCriteria();
    return base.IsEmpty() ? base : base && narrowing;
}

int Count(const QelPropertyHandle& property, const QelCriteria& criteria, bool sources)
{
    if (criteria.IsEmpty()) return 0;
    return sources ? QelHandleGetSrcCount(property, criteria.GetFilter())
                   : QelHandleGetDstCount(property, criteria.GetFilter());
}

QelPropertyHandle At(const QelPropertyHandle& property, const QelCriteria& criteria, bool sources, int index)
{
    if (criteria.IsEmpty()) return {};
    return sources ? QelHandleGetSrc(property, criteria.GetFilter(), index)
                   : QelHandleGetDst(property, criteria.GetFilter(), index);
}

QelObject* OwnerAt(const QelPropertyHandle& property, const QelCriteria& criteria, bool sources, int index)
{
    const QelPropertyHandle found = At(property, criteria, sources, index);
    return found.IsValid() ? found.GetOwner() : nullptr;
}

// A point without views whose list is short enough for FilteredList to read it unfiltered gives
// the same answers to an object-class query read here with the filter's own test, without the
// criteria's interning lookup and reference count: objects ask for their document, scene, node
// or attribute, and for their members, on most changes. Null when the query must go through the
// criteria.
const QelConnectionPoint* ShortListWithoutViews(const QelPropertyHandle& property, bool sources)
{
    const QelConnectionPoint* point = QelGetConnectionPoint(property, false);
    if (!point || point->GetViewCount() != 0) return nullptr;
    const int listed = sources ? point->GetSourceCount() : point->GetDestinationCount();
    return listed <= kFilteredScanLimit ? point : nullptr;
}

bool IsObjectOfClass(const QelConnectionPoint* entry, const QelClassId& classId)
{
    const auto* record = entry ? static_cast<const QelPropertyConnection*>(entry->GetOwner()) : nullptr;
    return record && QelCriteriaObjectType::AcceptsRecord(*record, classId, false);
}

// Count and OwnerAt for the criteria of a class's objects.
int ObjectCount(const QelPropertyHandle& property, const QelClassId& classId, bool sources)
{
    if (const QelConnectionPoint* point = ShortListWithoutViews(property, sources)) {
        const int listed = sources ? point->GetSourceCount() : point->GetDestinationCount();
        int count = 0;
        for (int i = 0; i < listed; ++i)
            if (IsObjectOfClass(sources ? point->GetSource(i) : point->GetDestination(i), classId)) ++count;
        return count;
    }
    return Count(property, QelCriteria::ObjectType(classId), sources);
}

QelObject* ObjectAt(const QelPropertyHandle& property, const QelClassId& classId, bool sources, int index)
{
    if (const QelConnectionPoint* point = ShortListWithoutViews(property, sources)) {
        const int listed = sources ? point->GetSourceCount() : point->GetDestinationCount();
        for (int i = 0; i < listed && index >= 0; ++i) {
            const QelConnectionPoint* entry = sources ? point->GetSource(i) : point->GetDestination(i);
            if (IsObjectOfClass(entry, classId) && index-- == 0) return QelGetConnectionPointProperty(entry).GetOwner();
        }
        return nullptr;
    }
    return OwnerAt(property, QelCriteria::ObjectType(classId), sources, index);
}

// The first entry from the start index on whose property name is the text, byte for byte.
QelPropertyHandle FindNamed(const QelPropertyHandle& property, QelConnectionFilter* filter, bool sources,
                            const char* name, int start)
{
    if (!name) return {};
    const FilteredList list(property, filter, sources);
    const int count = list.Count();
    for (int i = start < 0 ? 0 : start; i < count; ++i) {
        const QelProperty candidate(QelGetConnectionPointProperty(list.At(i)));
        const char* candidateName = candidate.GetNameAsCStr();
        if (candidateName && std::strcmp(candidateName, name) == 0) return candidate.GetHandle();
    }
    return {};
}

QelPropertyHandle FindNamed(const QelPropertyHandle& property, const QelCriteria& criteria, bool sources,
                            const char* name, int start)
{
    if (criteria.IsEmpty()) return {};
    return FindNamed(property, criteria.GetFilter(), sources, name, start);
}

QelObject* FindNamedOwner(const QelPropertyHandle& property, const QelCriteria& criteria, bool sources,
                          const char* name, int start)
{
    const QelPropertyHandle found = FindNamed(property, criteria, sources, name, start);
    return found.IsValid() ? found.GetOwner() : nullptr;
}

// Takes the filtered count once and removes from the last index down; refused removals stay,
// vanished indexes are skipped. True only when every removal succeeded.
bool DisconnectAll(QelProperty& self, QelConnectionFilter* filter, bool sources)
{
    const QelPropertyHandle& handle = self.GetHandle();
    bool all = true;
    for (int i = FilteredList(handle, filter, sources).Count() - 1; i >= 0; --i) {
        // Handlers may drop the views: the list is looked up again for every entry.
        const FilteredList list(handle, filter, sources);
        if (i >= list.Count()) continue;
        const QelProperty other(QelGetConnectionPointProperty(list.At(i)));
        if (!(sources ? self.DisconnectSrc(other) : self.DisconnectDst(other))) all = false;
    }
    return all;
}

bool DisconnectAll(QelProperty& self, const QelCriteria& criteria, bool sources)
{
    if (criteria.IsEmpty()) return false;
    return DisconnectAll(self, criteria.GetFilter(), sources);
}

const QelPropertyHandle& RootOf(const QelObject* object) { return object->GetRootProperty().GetHandle(); }

} // namespace

bool QelProperty::ConnectSrc(const QelProperty& source, QelConnectionType type)
{
    return ConnectWithAgreement(source.mHandle, mHandle, type, kQelConnectSideDestination);
}

bool QelProperty::ConnectDst(const QelProperty& destination, QelConnectionType type)
{
    return ConnectWithAgreement(mHandle, destination.mHandle, type, kQelConnectSideSource);
}

bool QelProperty::DisconnectSrc(const QelProperty& source)
{
    return DisconnectWithAgreement(source.mHandle, mHandle, kQelConnectSideDestination);
}

bool QelProperty::DisconnectDst(const QelProperty& destination)
{
    return DisconnectWithAgreement(mHandle, destination.mHandle, kQelConnectSideSource);
}

bool QelProperty::DisconnectAllSrc() { return DisconnectAll(*this, static_cast<QelConnectionFilter*>(nullptr), true); }

bool QelProperty::DisconnectAllSrc(const QelCriteria& criteria)
{
    return DisconnectAll(*this, criteria.GetFilter(), true);
}

bool QelProperty::DisconnectAllDst() { return DisconnectAll(*this, static_cast<QelConnectionFilter*>(nullptr), false); }

bool QelProperty::DisconnectAllDst(const QelCriteria& criteria)
{
    return DisconnectAll(*this, criteria.GetFilter(), false);
}

int QelProperty::GetSrcCount() const { return QelHandleGetSrcCount(mHandle, nullptr); }

int QelProperty::GetSrcCount(const QelCriteria& criteria) const
{
    return QelHandleGetSrcCount(mHandle, criteria.GetFilter());
}

QelProperty QelProperty::GetSrc(int index) const { return QelHandleGetSrc(mHandle, nullptr, index); }

QelProperty QelProperty::GetSrc(const QelCriteria& criteria, int index) const
{
    return QelHandleGetSrc(mHandle, criteria.GetFilter(), index);
}

QelProperty QelProperty::FindSrc(const char* name, int startIndex) const
{
    return FindNamed(mHandle, static_cast<QelConnectionFilter*>(nullptr), true, name, startIndex);
}

QelProperty QelProperty::FindSrc(const QelCriteria& criteria, const char* name, int startIndex) const
{
    return FindNamed(mHandle, criteria.GetFilter(), true, name, startIndex);
}

int QelProperty::GetDstCount() const { return QelHandleGetDstCount(mHandle, nullptr); }

int QelProperty::GetDstCount(const QelCriteria& criteria) const
{
    return QelHandleGetDstCount(mHandle, criteria.GetFilter());
}

QelProperty QelProperty::GetDst(int index) const { return QelHandleGetDst(mHandle, nullptr, index); }

QelProperty QelProperty::GetDst(const QelCriteria& criteria, int index) const
{
    return QelHandleGetDst(mHandle, criteria.GetFilter(), index);
}

QelProperty QelProperty::FindDst(const char* name, int startIndex) const
{
    return FindNamed(mHandle, static_cast<QelConnectionFilter*>(nullptr), false, name, startIndex);
}

QelProperty QelProperty::FindDst(const QelCriteria& criteria, const char* name, int startIndex) const
{
    return FindNamed(mHandle, criteria.GetFilter(), false, name, startIndex);
}

// Objects.

bool QelProperty::ConnectSourceObject(QelObject* object, QelConnectionType type)
{
    return object && ConnectSrc(QelProperty(RootOf(object)), type);
}

bool QelProperty::ConnectDestinationObject(QelObject* object, QelConnectionType type)
{
    return object && ConnectDst(QelProperty(RootOf(object)), type);
}

bool QelProperty::DisconnectSourceObject(QelObject* object)
{
    return object && DisconnectSrc(QelProperty(RootOf(object)));
}

bool QelProperty::DisconnectDestinationObject(QelObject* object)
{
    return object && DisconnectDst(QelProperty(RootOf(object)));
}

bool QelProperty::IsConnectedSourceObject(const QelObject* object) const
{
    if (!object) return false;
    const QelConnectionPoint* own = QelGetConnectionPoint(mHandle, false);
    const QelConnectionPoint* other = QelGetConnectionPoint(RootOf(object), false);
    if (!own || !other) return false;
    // A document holds every member on one list: an object asked about its own document finds
    // the answer faster on its short destination list, where every connection but a one-way one
    // is entered too.
    if (other->GetDestinationCount() < own->GetSourceCount() && other->IsDestination(own)) return true;
    return own->IsSource(other);
}

bool QelProperty::IsConnectedDestinationObject(const QelObject* object) const
{
    if (!object) return false;
    const QelConnectionPoint* own = QelGetConnectionPoint(mHandle, false);
    const QelConnectionPoint* other = QelGetConnectionPoint(RootOf(object), false);
    return own && other && other->IsSource(own);
}

bool QelProperty::DisconnectAllSourceObjects() { return DisconnectAll(*this, ObjectCriteria(), true); }

bool QelProperty::DisconnectAllSourceObjects(const QelCriteria& criteria)
{
    return DisconnectAll(*this, ObjectCriteria(criteria), true);
}

bool QelProperty::DisconnectAllSourceObjects(const QelClassId& classId)
{
    return DisconnectAll(*this, QelCriteria::ObjectType(classId), true);
}

bool QelProperty::DisconnectAllDestinationObjects() { return DisconnectAll(*this, ObjectCriteria(), false); }

bool QelProperty::DisconnectAllDestinationObjects(const QelCriteria& criteria)
{
    return DisconnectAll(*this, ObjectCriteria(criteria), false);
}

bool QelProperty::DisconnectAllDestinationObjects(const QelClassId& classId)
{
    return DisconnectAll(*this, QelCriteria::ObjectType(classId), false);
}

int QelProperty::GetSourceObjectCount() const { return ObjectCount(mHandle, QelObject::ClassId, true); }

int QelProperty::GetSourceObjectCount(const QelCriteria& criteria) const
{
    return Count(mHandle, ObjectCriteria(criteria), true);
}

int QelProperty::GetSourceObjectCount(const QelClassId& classId) const
{
    return ObjectCount(mHandle, classId, true);
}

QelObject* QelProperty::GetSourceObject(int index) const { return ObjectAt(mHandle, QelObject::ClassId, true, index); }

QelObject* QelProperty::GetSourceObject(const QelCriteria& criteria, int index) const
{
    return OwnerAt(mHandle, ObjectCriteria(criteria), true, index);
}

QelObject* QelProperty::GetSourceObject(const QelClassId& classId, int index) const
{
    return ObjectAt(mHandle, classId, true, index);
}

QelObject* QelProperty::FindSourceObject(const char* name, int startIndex) const
{
    return FindNamedOwner(mHandle, ObjectCriteria(), true, name, startIndex);
}

QelObject* QelProperty::FindSourceObject(const QelCriteria& criteria, const char* name, int startIndex) const
{
    return FindNamedOwner(mHandle, ObjectCriteria(criteria), true, name, startIndex);
}

QelObject* QelProperty::FindSourceObject(const QelClassId& classId, const char* name, int startIndex) const
{
    return FindNamedOwner(mHandle, QelCriteria::ObjectType(classId), true, name, startIndex);
}

int QelProperty::GetDestinationObjectCount() const { return ObjectCount(mHandle, QelObject::ClassId, false); }

int QelProperty::GetDestinationObjectCount(const QelCriteria& criteria) const
{
    return Count(mHandle, ObjectCriteria(criteria), false);
}

int QelProperty::GetDestinationObjectCount(const QelClassId& classId) const
{
    return ObjectCount(mHandle, classId, false);
}

QelObject* QelProperty::GetDestinationObject(int index) const
{
    return ObjectAt(mHandle, QelObject::ClassId, false, index);
}

QelObject* QelProperty::GetDestinationObject(const QelCriteria& criteria, int index) const
{
    return OwnerAt(mHandle, ObjectCriteria(criteria), false, index);
}

QelObject* QelProperty::GetDestinationObject(const QelClassId& classId, int index) const
{
    return ObjectAt(mHandle, classId, false, index);
}

QelObject* QelProperty::FindDestinationObject(const char* name, int startIndex) const
{
    return FindNamedOwner(mHandle, ObjectCriteria(), false, name, startIndex);
}

QelObject* QelProperty::FindDestinationObject(const QelCriteria& criteria, const char* name, int startIndex) const
{
    return FindNamedOwner(mHandle, ObjectCriteria(criteria), false, name, startIndex);
}

QelObject* QelProperty::FindDestinationObject(const QelClassId& classId, const char* name, int startIndex) const
{
    return FindNamedOwner(mHandle, QelCriteria::ObjectType(classId), false, name, startIndex);
}

// Properties.

bool QelProperty::ConnectSourceProperty(const QelProperty& property) { return ConnectSrc(property, 0); }

bool QelProperty::ConnectDestinationProperty(const QelProperty& property) { return ConnectDst(property, 0); }

bool QelProperty::DisconnectSourceProperty(const QelProperty& property) { return DisconnectSrc(property); }

bool QelProperty::DisconnectDestinationProperty(const QelProperty& property) { return DisconnectDst(property); }

bool QelProperty::IsConnectedSourceProperty(const QelProperty& property) const
{
    const QelConnectionPoint* own = QelGetConnectionPoint(mHandle, false);
    const QelConnectionPoint* other = QelGetConnectionPoint(property.mHandle, false);
    return own && other && own->IsSource(other);
}

bool QelProperty::IsConnectedDestinationProperty(const QelProperty& property) const
{
    const QelConnectionPoint* own = QelGetConnectionPoint(mHandle, false);
    const QelConnectionPoint* other = QelGetConnectionPoint(property.mHandle, false);
    return own && other && other->IsSource(own);
}

int QelProperty::GetSourcePropertyCount() const { return Count(mHandle, QelCriteria::IsProperty(), true); }

QelProperty QelProperty::GetSourceProperty(int index) const { return At(mHandle, QelCriteria::IsProperty(), true, index); }

QelProperty QelProperty::FindSourceProperty(const char* name, int startIndex) const
{
    return FindNamed(mHandle, QelCriteria::IsProperty(), true, name, startIndex);
}

int QelProperty::GetDestinationPropertyCount() const { return Count(mHandle, QelCriteria::IsProperty(), false); }

QelProperty QelProperty::GetDestinationProperty(int index) const
{
    return At(mHandle, QelCriteria::IsProperty(), false, index);
}

QelProperty QelProperty::FindDestinationProperty(const char* name, int startIndex) const
{
    return FindNamed(mHandle, QelCriteria::IsProperty(), false, name, startIndex);
}

void QelProperty::ClearConnectCache() { QelHandleClearConnectCache(mHandle); }

// ---------------------------------------------------------------------------------------------
// QelObject's connection side

void QelObject::ClearConnectionsSilently()
{
    if (mRootProperty.IsValid()) QelHandleWipeAllConnections(mRootProperty.GetHandle());
}

namespace {

// One object of a teardown walk and the position in its source list where the walk goes on.
struct TeardownFrame {
    QelObject* object;
    int position;
    bool recursive;
};

// The walk's stack. Most teardowns go a level or two deep (a node and its attribute); those
// frames stay here, and only deeper walks take storage.
class TeardownStack {
public:
    bool Push(const TeardownFrame& frame)
    {
        if (mDeep.GetCount() == 0 && mShallowCount < kShallow) {
            mShallow[mShallowCount++] = frame;
            return true;
        }
        return mDeep.Add(frame) >= 0;
    }
    TeardownFrame Pop() { return mDeep.GetCount() > 0 ? mDeep.RemoveLast() : mShallow[--mShallowCount]; }

private:
    static constexpr int kShallow = 8;
    TeardownFrame mShallow[kShallow];
    int mShallowCount = 0;
    QelArray<TeardownFrame> mDeep;
};

// The owner of the first source at or after the position that the filter takes for an object;
// the position is left on it. The raw list is read: a filtered view, made for a list about to go,
// would cost allocations on every destroyed object and be dropped with it.
QelObject* NextSourceObject(const QelPropertyHandle& root, QelConnectionFilter* objects, int& position)
{
    const QelConnectionPoint* point = QelGetConnectionPoint(root, false);
    if (!point || !objects) return nullptr;
    for (; position < point->GetSourceCount(); ++position) {
        QelConnectionPoint* source = point->GetSource(position);
        if (objects->Accepts(source, point->GetSourceType(position)))
            return QelGetConnectionPointProperty(source).GetOwner();
    }
    return nullptr;
}

} // namespace

// Walks the ownership tree below this object depth first with an explicit stack. A source that
// goes is unregistered and runs its derived Destruct at once, as it would in a nested Destroy;
// its base part is finished here once its own sources are gone, and the owner then looks at the
// same position again, since the source has left its list. The order of every step is that of
// the nested form; only the native stack no longer grows with the depth.
void QelObject::DestructConnections(bool recursive)
{
    mInDestruct = true;
    const QelCriteria objects = ObjectCriteria();
    TeardownStack stack;
    TeardownFrame top{this, 0, recursive};
    // A scene going takes every member along: their removals from the manager's list are applied
    // together once the walk is done, rather than each searching and shifting the list.
    QelManager* manager = mManager;
    if (manager) manager->BeginDeferredRemovals();
    for (;;) {
        QelObject* source = nullptr;
        if (!IsBulkTeardown())
            source = NextSourceObject(RootOf(top.object), objects.GetFilter(), top.position);
        if (source) {
            // Without room to remember the owner the source is only disconnected, and stays
            // registered with its manager, which destroys it in the end.
            if (source->mInDestruct || !QelManager::DestroysWithOwner(top.object, source, top.recursive) ||
                !stack.Push(top)) {
                ++top.position;
                continue;
            }
            source->mInDestruct = true;
            if (source->mManager) source->mManager->UnregisterObject(source);
            source->mFinishedByWalk = true;
            source->Destruct(top.recursive);
            top = TeardownFrame{source, 0, top.recursive};
            continue;
        }
        if (!IsBulkTeardown()) {
            top.object->mRootProperty.DisconnectAllSrc();
            top.object->mRootProperty.DisconnectAllDst();
        }
        if (top.object == this) break;
        QelObject* done = top.object;
        top = stack.Pop();
        done->DestructOwnData();
        done->~QelObject();
        QelFree(done);
    }
    if (manager) manager->EndDeferredRemovals();
}

int QelObject::ConnectedObjectCount(const QelClassId& classId, bool sources) const
{
    return ObjectCount(mRootProperty.GetHandle(), classId, sources);
}

QelObject* QelObject::ConnectedObject(const QelClassId& classId, bool sources, int index) const
{
    return ObjectAt(mRootProperty.GetHandle(), classId, sources, index);
}

bool QelProperty::SetReference(QelObject* object)
{
    if (!NotifySetRequest()) return false;
    DisconnectAllSourceObjects();
    if (!ConnectSourceObject(object)) return false;
    SetInheritType(0);
    return NotifyValueSet();
}
