#include "sdk/object/QelConnectionPoint.h"

#include "sdk/core/QelMemory.h"

#include <atomic>
#include <cstring>
#include <new>

using EntryList = QelConnectionList;

// ---------------------------------------------------------------------------------------------
// Entry lists

uint64_t QelConnectionList::NextStamp()
{
    // 0 is never handed out, so that a cleared record of a stamp matches no list. Atomic so that
    // managers used on different threads never draw the same stamp.
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool QelConnectionList::Grow()
{
    CloseGap();
    const int64_t wanted = int64_t(mCapacity) * 2;
    if (wanted > INT32_MAX || uint64_t(wanted) * sizeof(QelConnectionEntry) > uint64_t(PTRDIFF_MAX)) return false;
    auto* items = static_cast<QelConnectionEntry*>(QelMalloc(size_t(wanted) * sizeof(QelConnectionEntry)));
    if (!items) return false;
    // A quarter of the new room goes in front, the rest behind: lists mostly grow at the end.
    // At least one slot each side, as the insertion that asked for room may go either way.
    const int first = wanted - mCount >= 8 ? int((wanted - mCount) / 4) : 1;
    if (mCount > 0) std::memcpy(static_cast<void*>(items + first), mItems + mFirst, size_t(mCount) * sizeof(QelConnectionEntry));
    if (mItems != mInline) QelFree(mItems);
    mItems = items;
    mFirst = first;
    mCapacity = int(wanted);
    return true;
}

int QelConnectionList::InsertAt(int position, const QelConnectionEntry& entry)
{
    if (position < 0) return -1;
    if (position > mCount) position = mCount;
    const bool append = position == mCount;
    const QelConnectionEntry copy = entry;
    // The side before the position moves when it is the shorter one.
    const bool head = position < mCount - position;
    if (mGap > 0) {
        // Into the gap when it is nearer than the end the insertion would shift.
        const int distance = position < mGapAt ? mGapAt - position : position - mGapAt;
        if (distance < (head ? position : mCount - position)) {
            MoveGap(position);
            mItems[mFirst + position] = copy;
            ++mGapAt;
            ++mCount;
            if (--mGap == 0) mGapAt = kNoGap;
            Touch();
            return position;
        }
        // The shorter side moves past the gap only once the gap is closed.
        if (head ? position > mGapAt : position < mGapAt) CloseGap();
    }
    if ((head ? mFirst == 0 : mFirst + mCount + mGap == mCapacity) && !MakeRoom()) return -1;
    if (head) {
        QelConnectionEntry* base = mItems + mFirst;
        std::memmove(static_cast<void*>(base - 1), base, size_t(position) * sizeof(QelConnectionEntry));
        --mFirst;
        if (mGap > 0) ++mGapAt;
    } else {
        QelConnectionEntry* at = mItems + Slot(position);
        std::memmove(static_cast<void*>(at + 1), at, size_t(mCount - position) * sizeof(QelConnectionEntry));
    }
    mItems[Slot(position)] = copy;
    ++mCount;
    if (append)
        mStamp = NextStamp();
    else
        Touch();
    return position;
}

// Room at both ends: the entries are centred when enough room is free (so that recentring is
// paid back by the operations it makes cheap), otherwise the storage doubles.
bool QelConnectionList::MakeRoom()
{
    CloseGap();
    const int free = mCapacity - mCount;
    if (free < 2 || free < mCount / 2) return Grow();
    const int first = free / 2;
    std::memmove(static_cast<void*>(mItems + first), mItems + mFirst, size_t(mCount) * sizeof(QelConnectionEntry));
    mFirst = first;
    return true;
}

// The entries between the gap and the index cross it; the gap then starts at the index.
void QelConnectionList::MoveGap(int to)
{
    QelConnectionEntry* base = mItems + mFirst;
    if (to < mGapAt)
        std::memmove(static_cast<void*>(base + to + mGap), base + to, size_t(mGapAt - to) * sizeof(QelConnectionEntry));
    else if (to > mGapAt)
        std::memmove(static_cast<void*>(base + mGapAt), base + mGapAt + mGap, size_t(to - mGapAt) * sizeof(QelConnectionEntry));
    mGapAt = to;
}

// The shorter side moves across the gap.
void QelConnectionList::CloseGap()
{
    if (mGap == 0) return;
    QelConnectionEntry* base = mItems + mFirst;
    if (mGapAt < mCount - mGapAt) {
        std::memmove(static_cast<void*>(base + mGap), base, size_t(mGapAt) * sizeof(QelConnectionEntry));
        mFirst += mGap;
    } else {
        std::memmove(static_cast<void*>(base + mGapAt), base + mGapAt + mGap,
                     size_t(mCount - mGapAt) * sizeof(QelConnectionEntry));
    }
    mGap = 0;
    mGapAt = kNoGap;
}

void QelConnectionList::RemoveAt(int index)
{
    if (index < 0 || index >= mCount) return;
    // Fewer entries than this on the shorter side are shifted rather than left a gap.
    constexpr int kGapFrom = 16;
    const bool head = index < mCount - 1 - index;
    const int shorter = head ? index : mCount - 1 - index;
    if (mGap > 0) {
        const int distance = index < mGapAt ? mGapAt - 1 - index : index - mGapAt;
        if (distance < shorter)
            MoveGap(index < mGapAt ? index + 1 : index);
        else if (head ? index >= mGapAt : index < mGapAt)
            CloseGap(); // the shorter side would move past the gap
    }
    if (mGap == 0 && shorter >= kGapFrom) mGapAt = index;
    if (index == mGapAt || index == mGapAt - 1) {
        // Beside the gap (or opening one): the gap takes the entry's slot.
        if (index < mGapAt) mGapAt = index;
        ++mGap;
    } else if (head) {
        QelConnectionEntry* base = mItems + mFirst;
        std::memmove(static_cast<void*>(base + 1), base, size_t(index) * sizeof(QelConnectionEntry));
        ++mFirst;
        if (mGap > 0) --mGapAt;
    } else {
        QelConnectionEntry* at = mItems + Slot(index);
        std::memmove(static_cast<void*>(at), at + 1, size_t(mCount - 1 - index) * sizeof(QelConnectionEntry));
    }
    --mCount;
    // A gap that reaches an end becomes that end's room.
    if (mGap > 0 && mGapAt == 0) mFirst += mGap;
    if (mGap > 0 && (mGapAt == 0 || mGapAt == mCount)) {
        mGap = 0;
        mGapAt = kNoGap;
    }
    if (mCount == 0) mFirst = mCapacity / 4;
    Touch();
}

void QelConnectionList::Clear()
{
    if (mItems != mInline) QelFree(mItems);
    mItems = mInline;
    mFirst = mCount = 0;
    mCapacity = kInline;
    mGap = 0;
    mGapAt = kNoGap;
    Touch();
}

// Per-view scratch positions of one end: inline for the usual handful of views, heap past that.
struct QelConnectionPoint::Positions {
    static constexpr int kInline = 8;
    int inlineItems[kInline];
    QelArray<int> more;
    int count = 0;

    bool Resize(int n)
    {
        count = n;
        return n <= kInline || more.Resize(n);
    }
    int& operator[](int i) { return count <= kInline ? inlineItems[i] : more[i]; }
};

namespace {

// Entry position states of a view during one operation.
constexpr int kLeftOut = -1;
constexpr int kFailed = -2;

// The only entry of the point between first and last, or -1. The range is searched from both
// ends, and outward from the list's gap at the same time: a walk removing the members of a long
// list in their order (or against it) finds each next one beside the last removal.
int FindOnce(const EntryList& list, const QelConnectionPoint* point, int first, int last)
{
    const int gap = list.GetGapPosition();
    int left = gap > 0 ? gap - 1 : -1;
    int right = gap > 0 ? gap : last + 1;
    for (int i = first, j = last; i <= j; ++i, --j) {
        if (list[i].point == point) return i;
        if (list[j].point == point) return j;
        if (left > i && left < j) {
            if (list[left].point == point) return left;
            --left;
        }
        if (right > i && right < j) {
            if (list[right].point == point) return right;
            ++right;
        }
    }
    return -1;
}

// The first index of the point, -1 when absent. A matching hint is taken when nothing before it can
// match; when the point is known to stand in the list at most once, the search runs from both
// ends and from the gap, so entries near either end (the usual case in long lists) or beside the
// last removal are found at once.
int FindEntry(const EntryList& list, const QelConnectionPoint* point, int hint, bool single)
{
    const int count = list.GetCount();
    if (hint >= 0 && hint < count && list[hint].point == point) {
        if (single) return hint;
        for (int i = 0; i < hint; ++i)
            if (list[i].point == point) return i;
        return hint;
    }
    if (!single) {
        for (int i = 0; i < count; ++i)
            if (list[i].point == point) return i;
        return -1;
    }
    return FindOnce(list, point, 0, count - 1);
}

constexpr int kOutsideWindow = -2;

// The first entry of the point in a view. A view's entries are an ordered subsequence of its
// parent's, so the mirror of the parent's only entry of the point at index lies between index
// less the entries the view leaves out and index: near either end of a long list that is one
// look. Not there: kOutsideWindow, and the caller searches on only where the view would have
// taken the point, so that removing a point a large view never held costs no scan of it.
// Index -1: the point is not known to stand once in the parent; the whole view is searched.
int FindMirror(const EntryList& view, const EntryList& parent, const QelConnectionPoint* point, int index)
{
    if (index < 0) return FindEntry(view, point, -1, false);
    const int count = view.GetCount();
    const int last = index < count - 1 ? index : count - 1;
    const int first = index - (parent.GetCount() - count) > 0 ? index - (parent.GetCount() - count) : 0;
    if (const int at = FindOnce(view, point, first, last); at >= 0) return at;
    return first == 0 && last == count - 1 ? -1 : kOutsideWindow;
}

} // namespace

QelConnectionPoint::QelConnectionPoint(void* owner) : mOwner(owner) {}

QelConnectionPoint::~QelConnectionPoint()
{
    mFlags |= kQelPointDestroying;
    // A view's entries are mirrors; only a root point takes its connections down.
    if (!(mFlags & kQelPointView)) {
        DisconnectAllSources();
        DisconnectAllDestinations();
    }
    PurgeViews();
    if (QelConnectionFilter* filter = mFilter) {
        mFilter = nullptr;
        filter->Release();
    }
}

bool QelConnectionPoint::SkipsChangedHook(QelConnectionPoint* other, QelConnectionPoint* point)
{
    return mParent ? mParent->SkipsChangedHook(other, point) : false;
}

bool QelConnectionPoint::Notify(int kind, QelConnectionPoint* point, int index, QelConnectionPoint* other, int type,
                                QelConnectionPoint* extra)
{
    if (!mParent || (mFlags & kQelPointOwnedView)) return true;
    return mParent->Notify(kind, point, index, other, type, extra);
}

void QelConnectionPoint::ConnectionsChanged(QelConnectionPoint* point)
{
    if (mParent) mParent->ConnectionsChanged(point);
}

bool QelConnectionPoint::SetParent(QelConnectionPoint* parent)
{
    if (parent == mParent) return false;
    if (parent) {
        SetParent(nullptr);
        mParent = parent;
        if (mFlags & kQelPointView) parent->AddView(this);
        return true;
    }
    if ((mFlags & kQelPointView) && mParent) mParent->RemoveView(this);
    mParent = nullptr;
    return true;
}

QelConnectionPoint* QelConnectionPoint::Create()
{
    void* block = QelMalloc(sizeof(QelConnectionPoint));
    return block ? new (block) QelConnectionPoint(nullptr) : nullptr;
}

void QelConnectionPoint::Destroy()
{
    mFlags |= kQelPointDestroying;
    if (!(mFlags & kQelPointView)) {
        DisconnectAllSources();
        DisconnectAllDestinations();
    }
    PurgeViews();
    this->~QelConnectionPoint();
    QelFree(this);
}

void QelConnectionPoint::TouchSourcesDestinations()
{
    for (int i = 0; i < mSources.GetCount(); ++i) mSources[i].point->mDestinations.Touch();
}

void QelConnectionPoint::ClearSilently()
{
    mSources.Clear();
    mDestinations.Clear();
    mOneWaySources = 0;
    PurgeViews();
}

// ---------------------------------------------------------------------------------------------
// Connecting

bool QelConnectionPoint::ConnectSource(QelConnectionPoint* source, int type)
{
    return GuardedConnect(source, nullptr, this, nullptr, type);
}

bool QelConnectionPoint::ConnectDestination(QelConnectionPoint* destination, int type)
{
    return GuardedConnect(this, nullptr, destination, nullptr, type);
}

bool QelConnectionPoint::ConnectSourceAt(int index, QelConnectionPoint* source, int type)
{
    return GuardedConnect(source, nullptr, this, mSources.GetAt(index).point, type);
}

bool QelConnectionPoint::ConnectDestinationAt(int index, QelConnectionPoint* destination, int type)
{
    return GuardedConnect(this, mDestinations.GetAt(index).point, destination, nullptr, type);
}

bool QelConnectionPoint::Connect(QelConnectionPoint* source, QelConnectionPoint* destination, int type)
{
    return GuardedConnect(source, nullptr, destination, nullptr, type);
}

bool QelConnectionPoint::Connect(QelConnectionPoint* source, int destinationIndex, QelConnectionPoint* destination,
                                 int sourceIndex, int type)
{
    QelConnectionPoint* beforeDestination = source ? source->mDestinations.GetAt(destinationIndex).point : nullptr;
    QelConnectionPoint* beforeSource = destination ? destination->mSources.GetAt(sourceIndex).point : nullptr;
    return GuardedConnect(source, beforeDestination, destination, beforeSource, type);
}

bool QelConnectionPoint::GuardedConnect(QelConnectionPoint* source, QelConnectionPoint* beforeDestination,
                                        QelConnectionPoint* destination, QelConnectionPoint* beforeSource, int type)
{
    // Each level of views is asked on the way up; the entries are made between the roots.
    for (;;) {
        if (!source || !destination || source == destination) return false;
        if (destination->mFlags & kQelPointOneWayDestination) type |= kQelConnectionOneWay;
        if (!destination->AskSource(source, type)) return false;
        if (!(type & kQelConnectionOneWay) && !source->AskDestination(destination, type)) return false;
        const bool sourceIsView = source->IsView();
        const bool destinationIsView = destination->IsView();
        if (!sourceIsView && !destinationIsView)
            return ConnectRoots(source, beforeDestination, destination, beforeSource, type);
        if (sourceIsView) source = source->mParent;
        if (destinationIsView) destination = destination->mParent;
    }
}

bool QelConnectionPoint::ConnectRoots(QelConnectionPoint* S, QelConnectionPoint* beforeDestination,
                                      QelConnectionPoint* D, QelConnectionPoint* beforeSource, int t)
{
    const bool oneWay = (t & kQelConnectionOneWay) != 0;
    // Scratch first, so that running out of memory changes nothing and tells nobody.
    Positions dPos, sPos;
    if (!dPos.Resize(D->mViews.GetCount()) || !sPos.Resize(oneWay ? 0 : S->mViews.GetCount())) return false;

    D->Notify(kQelBeforeConnectSource, D, -1, S, t, nullptr);
    if (!oneWay) S->Notify(kQelBeforeConnectDestination, S, -1, D, t, nullptr);

    int b = beforeSource ? D->FindSource(beforeSource) : -1;
    if (b < 0) b = D->mSources.GetCount();
    int c = -1;
    if (!oneWay) {
        c = beforeDestination ? S->FindDestination(beforeDestination) : -1;
        if (c < 0) c = S->mDestinations.GetCount();
    }

    // A handler may have added views while it was told.
    if ((dPos.count != D->mViews.GetCount() && !dPos.Resize(D->mViews.GetCount())) ||
        (!oneWay && sPos.count != S->mViews.GetCount() && !sPos.Resize(S->mViews.GetCount())))
        return false;
    for (int i = 0; i < dPos.count; ++i) {
        QelConnectionPoint* view = D->mViews[i].point;
        const bool chosen = (view->mFlags & kQelPointAcceptsSources) && view->FilterAccepts(S, t) &&
                            view->Notify(kQelAskSource, view, -1, S, t, nullptr);
        dPos[i] = chosen ? view->MapSourcePosition(D, b) : kLeftOut;
    }
    for (int i = 0; i < sPos.count; ++i) {
        QelConnectionPoint* view = S->mViews[i].point;
        const bool chosen = (view->mFlags & kQelPointAcceptsDestinations) && view->FilterAccepts(D, t) &&
                            view->Notify(kQelAskDestination, view, -1, D, t, nullptr);
        sPos[i] = chosen ? view->MapDestinationPosition(S, c) : kLeftOut;
    }
    for (int i = 0; i < dPos.count; ++i)
        if (dPos[i] >= 0) D->mViews[i].point->Notify(kQelBeforeConnectSource, D->mViews[i].point, -1, S, t, nullptr);
    for (int i = 0; i < sPos.count; ++i)
        if (sPos[i] >= 0) S->mViews[i].point->Notify(kQelBeforeConnectDestination, S->mViews[i].point, -1, D, t, nullptr);

    if (D->mSources.InsertAt(b, {S, t}) < 0) return false;
    if (!oneWay && S->mDestinations.InsertAt(c, {D, t}) < 0) {
        D->mSources.RemoveAt(b);
        return false;
    }
    if (oneWay) ++D->mOneWaySources;
    // A view that cannot take its entry is dropped below; the next query builds it again.
    for (int i = 0; i < dPos.count; ++i)
        if (dPos[i] >= 0 && D->mViews[i].point->mSources.InsertAt(dPos[i], {S, t}) < 0) dPos[i] = kFailed;
    for (int i = 0; i < sPos.count; ++i)
        if (sPos[i] >= 0 && S->mViews[i].point->mDestinations.InsertAt(sPos[i], {D, t}) < 0) sPos[i] = kFailed;

    D->Notify(kQelSourceConnected, D, b, S, t, nullptr);
    if (!oneWay) S->Notify(kQelDestinationConnected, S, c, D, t, nullptr);
    for (int i = 0; i < dPos.count; ++i)
        if (dPos[i] >= 0) D->mViews[i].point->Notify(kQelSourceConnected, D->mViews[i].point, dPos[i], S, t, nullptr);
    for (int i = 0; i < sPos.count; ++i)
        if (sPos[i] >= 0) S->mViews[i].point->Notify(kQelDestinationConnected, S->mViews[i].point, sPos[i], D, t, nullptr);

    for (int i = dPos.count - 1; i >= 0; --i)
        if (dPos[i] == kFailed) D->DropView(i);
    for (int i = sPos.count - 1; i >= 0; --i)
        if (sPos[i] == kFailed) S->DropView(i);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Disconnecting

QelConnectionPoint* QelConnectionPoint::RootOf(QelConnectionPoint* point)
{
    while (point && point->IsView()) point = point->mParent;
    return point;
}

bool QelConnectionPoint::Disconnect(QelConnectionPoint* source, QelConnectionPoint* destination)
{
    return DisconnectRoots(RootOf(source), RootOf(destination), -1, -1);
}

bool QelConnectionPoint::DisconnectSourceAt(int index)
{
    if (index < 0 || index >= mSources.GetCount()) return false;
    QelConnectionPoint* source = mSources[index].point;
    if (IsView()) return Disconnect(source, this);
    return DisconnectRoots(source, this, index, -1);
}

bool QelConnectionPoint::DisconnectDestinationAt(int index)
{
    if (index < 0 || index >= mDestinations.GetCount()) return false;
    QelConnectionPoint* destination = mDestinations[index].point;
    if (IsView()) return Disconnect(this, destination);
    return DisconnectRoots(this, destination, -1, index);
}

void QelConnectionPoint::DisconnectAllSources()
{
    int i = mSources.GetCount() - 1;
    while (i >= 0) {
        if (i < mSources.GetCount()) DisconnectSourceAt(i);
        const int count = mSources.GetCount();
        i = i > count ? count - 1 : i - 1;
    }
}

void QelConnectionPoint::DisconnectAllDestinations()
{
    int i = mDestinations.GetCount() - 1;
    while (i >= 0) {
        if (i < mDestinations.GetCount()) DisconnectDestinationAt(i);
        const int count = mDestinations.GetCount();
        i = i > count ? count - 1 : i - 1;
    }
}

bool QelConnectionPoint::DisconnectRoots(QelConnectionPoint* S, QelConnectionPoint* D, int sourceHint,
                                         int destinationHint)
{
    if (!S || !D) return false;
    if (!D->CanHaveSource(S) || !S->CanHaveDestination(D)) return false;

    // e: the first entry of S among D's sources; d: the first of D among S's destinations. The
    // shorter list is read whole; how often the pair stands in it tells whether the longer one can
    // be searched from both ends.
    const EntryList& dSources = D->mSources;
    const EntryList& sDestinations = S->mDestinations;
    int e = -1, d = -1;
    bool singleInD = false; // S stands at most once among D's sources
    bool singleInS = false; // D stands at most once among S's destinations
    if (sDestinations.GetCount() <= dSources.GetCount()) {
        int k = 0;
        for (int i = 0; i < sDestinations.GetCount(); ++i) {
            if (sDestinations[i].point != D) continue;
            if (d < 0) d = i;
            ++k;
        }
        singleInS = k <= 1;
        singleInD = D->mOneWaySources == 0 && k == 1;
        e = FindEntry(dSources, S, sourceHint, singleInD);
    } else {
        int m = 0, k = 0;
        for (int i = 0; i < dSources.GetCount(); ++i) {
            if (dSources[i].point != S) continue;
            if (e < 0) e = i;
            ++m;
            if (!(dSources[i].type & kQelConnectionOneWay)) ++k;
        }
        singleInD = m <= 1;
        singleInS = k == 1;
        d = FindEntry(sDestinations, D, destinationHint, singleInS);
    }
    // A one-way connection has no entry at its source: removing it leaves S's list alone, so that
    // a two-way connection of the same pair keeps both of its entries.
    if (e >= 0 && (dSources[e].type & kQelConnectionOneWay)) d = -1;
    if (e < 0 && d < 0) return false;
    const int eType = e >= 0 ? dSources[e].type : 0;

    Positions dPos, sPos;
    if (!dPos.Resize(e >= 0 ? D->mViews.GetCount() : 0) || !sPos.Resize(d >= 0 ? S->mViews.GetCount() : 0))
        return false;

    if (e >= 0) D->Notify(kQelBeforeDisconnectSource, D, e, S, 0, nullptr);
    if (d >= 0) S->Notify(kQelBeforeDisconnectDestination, S, d, D, 0, nullptr);
    for (int i = 0; i < dPos.count; ++i) {
        QelConnectionPoint* view = D->mViews[i].point;
        if ((view->mFlags & kQelPointAcceptsSources) && view->CanHaveSource(S))
            view->Notify(kQelBeforeDisconnectSource, view, -1, S, 0, nullptr);
    }
    for (int i = 0; i < sPos.count; ++i) {
        QelConnectionPoint* view = S->mViews[i].point;
        if ((view->mFlags & kQelPointAcceptsDestinations) && view->CanHaveDestination(D))
            view->Notify(kQelBeforeDisconnectDestination, view, -1, D, 0, nullptr);
    }

    // Every view is searched, whatever its filter says now: a mirror left behind would outlive
    // the point it names.
    for (int i = 0; i < dPos.count; ++i) {
        const QelConnectionPoint* view = D->mViews[i].point;
        dPos[i] = FindMirror(view->mSources, D->mSources, S, singleInD ? e : -1);
        if (dPos[i] == kOutsideWindow)
            dPos[i] = (view->mFlags & kQelPointAcceptsSources) && view->FilterAccepts(S, eType)
                          ? FindEntry(view->mSources, S, -1, true)
                          : -1;
    }
    for (int i = 0; i < sPos.count; ++i) {
        const QelConnectionPoint* view = S->mViews[i].point;
        sPos[i] = FindMirror(view->mDestinations, S->mDestinations, D, singleInS ? d : -1);
        if (sPos[i] == kOutsideWindow)
            sPos[i] = (view->mFlags & kQelPointAcceptsDestinations) && view->FilterAccepts(D, S->mDestinations[d].type)
                          ? FindEntry(view->mDestinations, D, -1, true)
                          : -1;
    }

    if (e >= 0) {
        if (eType & kQelConnectionOneWay) --D->mOneWaySources;
        D->mSources.RemoveAt(e);
    }
    if (d >= 0) S->mDestinations.RemoveAt(d);
    for (int i = 0; i < dPos.count; ++i)
        if (dPos[i] >= 0) D->mViews[i].point->mSources.RemoveAt(dPos[i]);
    for (int i = 0; i < sPos.count; ++i)
        if (sPos[i] >= 0) S->mViews[i].point->mDestinations.RemoveAt(sPos[i]);

    if (e >= 0) D->Notify(kQelSourceDisconnected, D, e, S, 0, nullptr);
    if (d >= 0) S->Notify(kQelDestinationDisconnected, S, d, D, 0, nullptr);
    for (int i = 0; i < dPos.count; ++i)
        if (dPos[i] >= 0) D->mViews[i].point->Notify(kQelSourceDisconnected, D->mViews[i].point, dPos[i], S, 0, nullptr);
    for (int i = 0; i < sPos.count; ++i)
        if (sPos[i] >= 0) S->mViews[i].point->Notify(kQelDestinationDisconnected, S->mViews[i].point, sPos[i], D, 0, nullptr);

    if (!S->SkipsChangedHook(D, S)) {
        D->ConnectionsChanged(D);
        S->ConnectionsChanged(S);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reordering and replacing

bool QelConnectionPoint::MoveSource(int from, int before)
{
    const int count = mSources.GetCount();
    if (from < 0 || from >= count || before < 0 || before > count) return false;
    if (before == from || before == from + 1) return false;
    const QelConnectionEntry entry = mSources[from];
    for (int i = 0; i < mViews.GetCount(); ++i) {
        QelConnectionPoint* view = mViews[i].point;
        const int j = view->FindSource(entry.point);
        if (j >= 0) view->MoveSource(j, view->MapSourcePosition(this, before));
    }
    Notify(kQelBeforeMoveSource, this, from, entry.point, entry.type, nullptr);
    mSources.RemoveAt(from);
    const int to = from < before ? before - 1 : before;
    mSources.InsertAt(to, entry); // the slot just freed makes room
    Notify(kQelSourceMoved, this, to, entry.point, entry.type, nullptr);
    return true;
}

bool QelConnectionPoint::MoveSourceTo(int from, int to)
{
    const int count = mSources.GetCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return false;
    if (IsView()) return mParent->MoveSourceTo(mSources[from].point, mSources[to].point);
    return to > from ? MoveSource(from, to + 1) : MoveSource(from, to);
}

bool QelConnectionPoint::MoveSourceTo(QelConnectionPoint* moved, QelConnectionPoint* target)
{
    return MoveSourceTo(FindSource(moved), FindSource(target));
}

bool QelConnectionPoint::SwapSources(int i, int j)
{
    if (i == j) return true;
    const int e = i < j ? i : j;
    const int l = i < j ? j : i;
    auto valid = [this](int index) { return index >= 0 && index < mSources.GetCount(); };
    if (valid(e) && valid(l)) MoveSourceTo(l, e);
    // The entry that was at e now stands at e + 1.
    if (valid(e + 1) && valid(l) && e + 1 != l) MoveSourceTo(e + 1, l);
    return true;
}

void QelConnectionPoint::ReplaceNotices(bool after, QelConnectionPoint* sourceEnd, QelConnectionPoint* destinationEnd,
                                        QelConnectionPoint* replacement)
{
    const int destinationKind = after ? kQelReplacedDestinationEnd : kQelBeforeReplaceDestinationEnd;
    const int sourceKind = after ? kQelReplacedSourceEnd : kQelBeforeReplaceSourceEnd;
    destinationEnd->Notify(destinationKind, destinationEnd, -1, sourceEnd, 0, replacement);
    sourceEnd->Notify(sourceKind, sourceEnd, -1, destinationEnd, 0, replacement);
    for (int i = 0; i < destinationEnd->mViews.GetCount(); ++i)
        destinationEnd->mViews[i].point->Notify(destinationKind, destinationEnd, -1, sourceEnd, 0, replacement);
    for (int i = 0; i < sourceEnd->mViews.GetCount(); ++i)
        sourceEnd->mViews[i].point->Notify(sourceKind, sourceEnd, -1, destinationEnd, 0, replacement);
}

bool QelConnectionPoint::ReplaceDestination(QelConnectionPoint* old, QelConnectionPoint* replacement, int index)
{
    const int i = FindDestination(old);
    if (i < 0) return false;
    ReplaceNotices(false, this, old, replacement);
    bool result = false;
    if (Disconnect(this, old)) {
        QelConnectionPoint* beforeDestination = mDestinations.GetAt(i).point;
        QelConnectionPoint* beforeSource = replacement ? replacement->mSources.GetAt(index).point : nullptr;
        result = GuardedConnect(this, beforeDestination, replacement, beforeSource, 0);
    }
    ReplaceNotices(true, this, old, replacement);
    ConnectionsChanged(this);
    old->ConnectionsChanged(old);
    return result;
}

bool QelConnectionPoint::ReplaceSource(QelConnectionPoint* old, QelConnectionPoint* replacement, int index)
{
    const int i = FindSource(old);
    if (i < 0) return false;
    ReplaceNotices(false, old, this, replacement);
    bool result = false;
    if (Disconnect(old, this)) {
        QelConnectionPoint* beforeSource = mSources.GetAt(i).point;
        QelConnectionPoint* beforeDestination = replacement ? replacement->mDestinations.GetAt(index).point : nullptr;
        result = GuardedConnect(replacement, beforeDestination, this, beforeSource, 0);
    }
    ReplaceNotices(true, old, this, replacement);
    old->ConnectionsChanged(old);
    ConnectionsChanged(this);
    return result;
}

bool QelConnectionPoint::ReplaceSourceAt(int index, QelConnectionPoint* replacement)
{
    if (index < 0) return false;
    if (index >= mSources.GetCount()) return ConnectSource(replacement, 0);
    return ReplaceSource(mSources[index].point, replacement, -1);
}

bool QelConnectionPoint::ReplaceDestinationAt(int index, QelConnectionPoint* replacement)
{
    if (index < 0) return false;
    if (index >= mDestinations.GetCount()) return ConnectDestination(replacement, 0);
    return ReplaceDestination(mDestinations[index].point, replacement, -1);
}

// ---------------------------------------------------------------------------------------------
// Queries

int QelConnectionPoint::FindSource(const QelConnectionPoint* point) const { return FindEntry(mSources, point, -1, false); }

int QelConnectionPoint::FindDestination(const QelConnectionPoint* point) const
{
    return FindEntry(mDestinations, point, -1, false);
}

// Between two root points every connection but a one-way one is entered at both ends. A document
// asked about one member holds a long source list where the member holds a short destination list:
// without one-way sources here, the member's list gives the answer alone.
bool QelConnectionPoint::IsSource(const QelConnectionPoint* point) const
{
    if (point && !(mFlags & kQelPointView) && !(point->mFlags & kQelPointView) && mOneWaySources == 0 &&
        point->mDestinations.GetCount() < mSources.GetCount())
        return FindEntry(point->mDestinations, this, -1, false) >= 0;
    return FindSource(point) >= 0;
}

// The other way round, one-way entries in the point's sources say nothing about this point's list.
bool QelConnectionPoint::IsDestination(const QelConnectionPoint* point) const
{
    if (point && !(mFlags & kQelPointView) && !(point->mFlags & kQelPointView) &&
        point->mSources.GetCount() < mDestinations.GetCount()) {
        const EntryList& theirs = point->mSources;
        for (int i = 0; i < theirs.GetCount(); ++i)
            if (theirs[i].point == this && !(theirs[i].type & kQelConnectionOneWay)) return true;
        return false;
    }
    return FindDestination(point) >= 0;
}

bool QelConnectionPoint::FilterAccepts(const QelConnectionPoint* point, int type) const
{
    return !mFilter || mFilter->Accepts(point, type);
}

bool QelConnectionPoint::CanHaveSource(const QelConnectionPoint* point) const
{
    return (mFlags & kQelPointAcceptsSources) && (!mFilter || mFilter->Accepts(point));
}

bool QelConnectionPoint::CanHaveSource(const QelConnectionPoint* point, int type) const
{
    return (mFlags & kQelPointAcceptsSources) && FilterAccepts(point, type);
}

bool QelConnectionPoint::CanHaveDestination(const QelConnectionPoint* point) const
{
    return (mFlags & kQelPointAcceptsDestinations) && (!mFilter || mFilter->Accepts(point));
}

bool QelConnectionPoint::CanHaveDestination(const QelConnectionPoint* point, int type) const
{
    return (mFlags & kQelPointAcceptsDestinations) && FilterAccepts(point, type);
}

bool QelConnectionPoint::AskSource(QelConnectionPoint* source, int type)
{
    return CanHaveSource(source, type) && Notify(kQelAskSource, this, -1, source, type, nullptr);
}

bool QelConnectionPoint::AskDestination(QelConnectionPoint* destination, int type)
{
    return CanHaveDestination(destination, type) && Notify(kQelAskDestination, this, -1, destination, type, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Views

QelConnectionPoint* QelConnectionPoint::GetView(QelConnectionFilter* filter)
{
    if (!filter) return this;
    if (QelConnectionPoint* found = FindView(filter)) return found;
    QelConnectionPoint* view = Create();
    if (!view) return nullptr;
    view->SetParent(this);
    view->SetFilter(filter, kQelPointView);
    view->mFlags |= kQelPointOwnedView;
    // SetFilter listed and filled it; AddView leaves out a view it could not fill.
    if (mViews.GetCount() == 0 || mViews[mViews.GetCount() - 1].point != view) {
        view->Destroy();
        return nullptr;
    }
    return view;
}

QelConnectionPoint* QelConnectionPoint::FindView(const QelConnectionFilter* filter) const
{
    if (!filter) return const_cast<QelConnectionPoint*>(this);
    // The filters are read from this point's own list: the views themselves stay out of the cache.
    // Interned criteria are equal only to themselves: the same filter is looked for first, as
    // comparing unlike filters costs a cast each.
    for (int i = mViews.GetCount() - 1; i >= 0; --i) {
        const QelConnectionFilter* own = mViews[i].filter;
        if (own == filter && own->IsEqual(filter)) return mViews[i].point;
    }
    for (int i = mViews.GetCount() - 1; i >= 0; --i) {
        const QelConnectionFilter* own = mViews[i].filter;
        if (own && own->IsEqual(filter)) return mViews[i].point;
    }
    return nullptr;
}

bool QelConnectionPoint::AddView(QelConnectionPoint* view)
{
    if (!view || mViews.Add(ViewSlot{view, view->mFilter}) < 0) return false;
    if (Fill(view)) return true;
    // An incomplete view would answer wrong counts; it is not kept.
    mViews.RemoveAt(mViews.GetCount() - 1);
    return false;
}

void QelConnectionPoint::RemoveView(QelConnectionPoint* view)
{
    for (int i = 0; i < mViews.GetCount(); ++i) {
        if (mViews[i].point == view) {
            mViews.RemoveAt(i);
            return;
        }
    }
}

void QelConnectionPoint::SetFilter(QelConnectionFilter* filter, int viewFlag)
{
    QelConnectionFilter* old = mFilter;
    mFilter = filter ? filter->Share() : nullptr;
    // The parent keeps a copy of the filter of each view it lists.
    if (mParent)
        for (int i = 0; i < mParent->mViews.GetCount(); ++i)
            if (mParent->mViews[i].point == this) mParent->mViews[i].filter = mFilter;
    const bool view = (uint32_t(viewFlag) & kQelPointView) != 0;
    if (view != ((mFlags & kQelPointView) != 0)) {
        if (view)
            mFlags |= kQelPointView;
        else
            mFlags &= ~kQelPointView;
        if (view && mParent) mParent->AddView(this);
    }
    if (old) old->Release();
}

bool QelConnectionPoint::Attach(QelConnectionPoint* parent, QelConnectionPoint* view)
{
    if (!view || view->mParent == parent) return false;
    return view->SetParent(parent);
}

void QelConnectionPoint::FillView(QelConnectionPoint* view) { Fill(view); }

// The view's lists are rebuilt from this point's: filling a view twice must not list entries twice.
// False when an entry could not be stored; the view is then incomplete.
bool QelConnectionPoint::Fill(QelConnectionPoint* view)
{
    if (!view) return false;
    view->mSources.Clear();
    view->mDestinations.Clear();
    bool ok = true;
    if (view->mFlags & kQelPointAcceptsSources)
        for (int i = 0; i < mSources.GetCount(); ++i)
            if (view->FilterAccepts(mSources[i].point, mSources[i].type) && view->mSources.Add(mSources[i]) < 0)
                ok = false;
    if (view->mFlags & kQelPointAcceptsDestinations)
        for (int i = 0; i < mDestinations.GetCount(); ++i)
            if (view->FilterAccepts(mDestinations[i].point, mDestinations[i].type) &&
                view->mDestinations.Add(mDestinations[i]) < 0)
                ok = false;
    return ok;
}

void QelConnectionPoint::DropView(int index)
{
    QelConnectionPoint* view = mViews.GetAt(index).point;
    if (!view) return;
    mViews.RemoveAt(index);
    if (view->mFlags & kQelPointOwnedView) view->Destroy();
}

void QelConnectionPoint::PurgeViews()
{
    for (int i = mViews.GetCount() - 1; i >= 0; --i) {
        if (i >= mViews.GetCount()) continue;
        DropView(i);
    }
    mViews.Clear();
}

int QelConnectionPoint::MapPosition(const EntryList& view, const EntryList& parent, int index)
{
    if (index < 0) return -1;
    if (index >= parent.GetCount()) return view.GetCount();
    // The view is an ordered subsequence of the parent: walk both to the index.
    int v = 0;
    for (int p = 0; p < index && v < view.GetCount(); ++p)
        if (parent[p] == view[v]) ++v;
    return v;
}

int QelConnectionPoint::MapSourcePosition(const QelConnectionPoint* parent, int index) const
{
    return parent ? MapPosition(mSources, parent->mSources, index) : -1;
}

int QelConnectionPoint::MapDestinationPosition(const QelConnectionPoint* parent, int index) const
{
    return parent ? MapPosition(mDestinations, parent->mDestinations, index) : -1;
}
