// QelConnectionPoint: one end of the SDK's directed connections. A connection runs from a source
// point to a destination point and is recorded at both ends, in order: the destination lists it
// among its sources, the source among its destinations. A one-way connection (type bit 0x80) is
// recorded in the destination's sources only, and its source end is neither asked nor told.
// A view (flag 0x08) mirrors the entries of its parent that its filter accepts, in the parent's
// order; views are refreshed with their parent on every connect, disconnect and move, so a
// filtered count or index costs nothing at query time. Entries always name root points.
// The number of views of a point is bounded only by memory. Entry lists are flat and ordered;
// the ends of a long list (where connections are usually made and removed) are cheap to change.
#pragma once

#include "sdk/core/QelArray.h"

#include <cstdint>

class QelConnectionPoint;

struct QelConnectionEntry {
    QelConnectionPoint* point; // the other end, always a root point
    int type;

    bool operator==(const QelConnectionEntry& other) const { return point == other.point && type == other.type; }
};

// An ordered list of entries with free room at both ends: an insertion or removal shifts the
// shorter side, so entries come and go at either end without moving the others. A removal far
// from both ends leaves a gap in its place instead, which later removals and insertions beside it
// widen or fill: a run of removals walking through the middle of a long list (the members of a
// scene going one owner at a time) moves each entry once, not once per removal. The gap moves to
// where the list changes when that is nearer than an end; a change at the nearer end leaves it
// where it is, unless that end's entries would have to cross it, and then it is closed. Storage from
// QelMalloc; a failed growth leaves the list as it was and reports -1.
// The first few entries stay inside the list: most points hold a handful, and take no storage.
// Every list carries a stamp, drawn from one process-wide sequence when the list is made and on
// every change of its entries: two reads of the same list with the same stamp saw the same
// entries, so an answer derived from a list can be kept as long as its stamp holds. A second
// stamp, the prefix stamp, is renewed by every change but an entry added at the end: while it
// holds, the entries read before stand where they stood, and a first match found among them is
// still the first.
class QelConnectionList {
public:
    QelConnectionList() : mStamp(NextStamp()), mPrefixStamp(mStamp) {}
    ~QelConnectionList() { Clear(); }
    QelConnectionList(const QelConnectionList&) = delete;
    QelConnectionList& operator=(const QelConnectionList&) = delete;

    int GetCount() const { return mCount; }
    // Out of range: an empty entry.
    QelConnectionEntry GetAt(int index) const
    {
        return index < 0 || index >= mCount ? QelConnectionEntry{nullptr, 0} : mItems[Slot(index)];
    }
    // Unchecked; the index lies below the count.
    const QelConnectionEntry& operator[](int index) const { return mItems[Slot(index)]; }
    // The index of the entry just after the gap, where the last removal in the middle took place
    // (the next one of a walk through the list is most likely beside it); -1 without a gap.
    int GetGapPosition() const { return mGap > 0 ? mGapAt : -1; }
    // A position at or past the count appends; the position used, or -1.
    int InsertAt(int position, const QelConnectionEntry& entry);
    int Add(const QelConnectionEntry& entry) { return InsertAt(mCount, entry); }
    void RemoveAt(int index);
    void Clear();
    uint64_t GetStamp() const { return mStamp; }
    uint64_t GetPrefixStamp() const { return mPrefixStamp; }
    // A new stamp without a change of entries: what was derived from the list is dropped.
    void Touch() { mStamp = mPrefixStamp = NextStamp(); }

private:
    static uint64_t NextStamp();
    bool Grow();
    bool MakeRoom();
    int Slot(int index) const { return mFirst + index + (index >= mGapAt ? mGap : 0); }
    void MoveGap(int to);
    void CloseGap();

    static constexpr int kInline = 2;
    static constexpr int kNoGap = 0x7fffffff;
    QelConnectionEntry* mItems = mInline; // mInline, or QelMalloc storage
    int mFirst = 0; // slots before the first entry
    int mCount = 0;
    // Entries from mGapAt on stand mGap slots further on; a gap lies strictly inside the list.
    int mGapAt = kNoGap;
    int mGap = 0;
    int mCapacity = kInline;
    uint64_t mStamp;
    uint64_t mPrefixStamp;
    QelConnectionEntry mInline[kInline];
};

// Point flags.
inline constexpr uint32_t kQelPointAcceptsSources = 0x01;
inline constexpr uint32_t kQelPointAcceptsDestinations = 0x02;
inline constexpr uint32_t kQelPointOneWayDestination = 0x04;
inline constexpr uint32_t kQelPointView = 0x08;
inline constexpr uint32_t kQelPointOwnedView = 0x10;
inline constexpr uint32_t kQelPointConstructed = 0x20;
inline constexpr uint32_t kQelPointDestroying = 0x40;
inline constexpr uint32_t kQelPointInitialFlags = 0x23;

// Connection type bit owned by this layer; every other bit is stored and passed on unchanged.
inline constexpr int kQelConnectionOneWay = 0x80;

// The kind argument of QelConnectionPoint::Notify. Kinds 0 and 1 are asks; the others notices.
enum QelConnectionNotify : int {
    kQelAskSource = 0,
    kQelAskDestination = 1,
    kQelBeforeConnectSource = 2,
    kQelBeforeConnectDestination = 3,
    kQelSourceConnected = 4,
    kQelDestinationConnected = 5,
    kQelBeforeDisconnectSource = 6,
    kQelBeforeDisconnectDestination = 7,
    kQelSourceDisconnected = 8,
    kQelDestinationDisconnected = 9,
    kQelBeforeReplaceSourceEnd = 10,
    kQelReplacedSourceEnd = 11,
    kQelBeforeReplaceDestinationEnd = 12,
    kQelReplacedDestinationEnd = 13,
    kQelBeforeMoveSource = 14,
    kQelSourceMoved = 15,
};

// The filter of a view. A point holds what Share returned and gives it back with Release.
class QelConnectionFilter {
public:
    virtual ~QelConnectionFilter() = default;
    virtual QelConnectionFilter* Share() { return this; }
    virtual void Release() {}
    // Never called by connection points; criteria answer their kind code.
    virtual int GetKind() const { return 0; }
    virtual bool Accepts(const QelConnectionPoint* point) const { return false; }
    virtual bool Accepts(const QelConnectionPoint* point, int type) const { return Accepts(point); }
    virtual bool IsEqual(const QelConnectionFilter* other) const { return false; }
};

class QelConnectionPoint {
public:
    explicit QelConnectionPoint(void* owner);
    // A root point disconnects every entry (with notices), then every point drops its views and
    // releases its filter.
    virtual ~QelConnectionPoint();
    // Virtual operations in slot order after the destructor.
    virtual bool SkipsChangedHook(QelConnectionPoint* other, QelConnectionPoint* point);
    // Asks (kinds 0 and 1) are answered by the result; notices ignore it.
    virtual bool Notify(int kind, QelConnectionPoint* point, int index, QelConnectionPoint* other, int type,
                        QelConnectionPoint* extra);
    virtual void ConnectionsChanged(QelConnectionPoint* point);
    virtual bool SetParent(QelConnectionPoint* parent);

    // A point from QelMalloc without owner; null when the allocation fails.
    static QelConnectionPoint* Create();
    // Disconnects everything (root points), drops the views, destructs and frees a Create'd point.
    void Destroy();
    // Empties both lists without telling the other ends, then drops the views (bulk teardown).
    void ClearSilently();

    void* GetOwner() const { return mOwner; }
    uint32_t GetFlags() const { return mFlags; }
    QelConnectionPoint* GetParent() const { return mParent; }
    bool IsView() const { return (mFlags & kQelPointView) != 0 && mParent != nullptr; }
    const QelConnectionFilter* GetFilter() const { return mFilter; }

    // Connecting: true when the connection was made. Index forms insert before the entry at the
    // index and append when it is out of range.
    bool ConnectSource(QelConnectionPoint* source, int type);
    bool ConnectDestination(QelConnectionPoint* destination, int type);
    bool ConnectSourceAt(int index, QelConnectionPoint* source, int type);
    bool ConnectDestinationAt(int index, QelConnectionPoint* destination, int type);
    static bool Connect(QelConnectionPoint* source, QelConnectionPoint* destination, int type);
    // destinationIndex places the entry in the source's destinations, sourceIndex in the
    // destination's sources.
    static bool Connect(QelConnectionPoint* source, int destinationIndex, QelConnectionPoint* destination,
                        int sourceIndex, int type);

    // Disconnecting: true when a connection was removed (the first one between the two points).
    static bool Disconnect(QelConnectionPoint* source, QelConnectionPoint* destination);
    bool DisconnectDestination(QelConnectionPoint* destination) { return Disconnect(this, destination); }
    bool DisconnectSource(QelConnectionPoint* source) { return Disconnect(source, this); }
    bool DisconnectSourceAt(int index);
    bool DisconnectDestinationAt(int index);
    // Walk from the last entry down; refused entries stay, entries removed by handlers are skipped.
    void DisconnectAllSources();
    void DisconnectAllDestinations();

    // Reordering (sources only) and replacing.
    bool MoveSource(int from, int before);
    bool MoveSourceTo(int from, int to);
    bool MoveSourceTo(QelConnectionPoint* moved, QelConnectionPoint* target);
    bool SwapSources(int i, int j);
    bool ReplaceSource(QelConnectionPoint* old, QelConnectionPoint* replacement, int index);
    bool ReplaceDestination(QelConnectionPoint* old, QelConnectionPoint* replacement, int index);
    bool ReplaceSourceAt(int index, QelConnectionPoint* replacement);
    bool ReplaceDestinationAt(int index, QelConnectionPoint* replacement);

    // Queries.
    int GetSourceCount() const { return mSources.GetCount(); }
    int GetDestinationCount() const { return mDestinations.GetCount(); }
    QelConnectionPoint* GetSource(int index) const { return mSources.GetAt(index).point; }
    QelConnectionPoint* GetDestination(int index) const { return mDestinations.GetAt(index).point; }
    int GetSourceType(int index) const { return mSources.GetAt(index).type; }
    int GetDestinationType(int index) const { return mDestinations.GetAt(index).type; }
    // Changes whenever the destination list does (see QelConnectionList).
    uint64_t GetDestinationStamp() const { return mDestinations.GetStamp(); }
    uint64_t GetDestinationPrefixStamp() const { return mDestinations.GetPrefixStamp(); }
    // Drops what was derived from the destination lists of every source of this point: the
    // point's owner now answers filters differently.
    void TouchSourcesDestinations();
    int FindSource(const QelConnectionPoint* point) const;
    int FindDestination(const QelConnectionPoint* point) const;
    // Whether the point stands in the list at all; read from the other end's list when that one is
    // shorter and records the same connections.
    bool IsSource(const QelConnectionPoint* point) const;
    bool IsDestination(const QelConnectionPoint* point) const;
    bool CanHaveSource(const QelConnectionPoint* point) const;
    bool CanHaveSource(const QelConnectionPoint* point, int type) const;
    bool CanHaveDestination(const QelConnectionPoint* point) const;
    bool CanHaveDestination(const QelConnectionPoint* point, int type) const;
    bool AskSource(QelConnectionPoint* source, int type);
    bool AskDestination(QelConnectionPoint* destination, int type);

    // Views. A null filter stands for the point itself. GetView makes a missing view (null when
    // it cannot be allocated); the point owns and destroys it.
    QelConnectionPoint* GetView(QelConnectionFilter* filter);
    QelConnectionPoint* FindView(const QelConnectionFilter* filter) const;
    int GetViewCount() const { return mViews.GetCount(); }
    QelConnectionPoint* GetViewAt(int index) const { return mViews.GetAt(index).point; }
    bool AddView(QelConnectionPoint* view);
    void RemoveView(QelConnectionPoint* view);
    void SetFilter(QelConnectionFilter* filter, int viewFlag);
    bool Attach(QelConnectionPoint* parent, QelConnectionPoint* view);
    void FillView(QelConnectionPoint* view);
    void PurgeViews();
    // Where an entry at the parent's index falls in this view's lists.
    int MapSourcePosition(const QelConnectionPoint* parent, int index) const;
    int MapDestinationPosition(const QelConnectionPoint* parent, int index) const;

    QelConnectionPoint(const QelConnectionPoint&) = delete;
    QelConnectionPoint& operator=(const QelConnectionPoint&) = delete;

private:
    struct Positions;
    // A listed view with a copy of its filter, so that a look-up by filter reads this list alone.
    struct ViewSlot {
        QelConnectionPoint* point;
        const QelConnectionFilter* filter;
    };

    static bool GuardedConnect(QelConnectionPoint* source, QelConnectionPoint* beforeDestination,
                               QelConnectionPoint* destination, QelConnectionPoint* beforeSource, int type);
    static bool ConnectRoots(QelConnectionPoint* source, QelConnectionPoint* beforeDestination,
                             QelConnectionPoint* destination, QelConnectionPoint* beforeSource, int type);
    // sourceHint / destinationHint: an index where the entry is expected, or -1.
    static bool DisconnectRoots(QelConnectionPoint* source, QelConnectionPoint* destination, int sourceHint,
                                int destinationHint);
    static QelConnectionPoint* RootOf(QelConnectionPoint* point);
    static int MapPosition(const QelConnectionList& view, const QelConnectionList& parent, int index);
    bool FilterAccepts(const QelConnectionPoint* point, int type) const;
    static void ReplaceNotices(bool after, QelConnectionPoint* sourceEnd, QelConnectionPoint* destinationEnd,
                               QelConnectionPoint* replacement);
    bool Fill(QelConnectionPoint* view);
    void DropView(int index);

    void* mOwner;
    uint32_t mFlags = kQelPointInitialFlags;
    QelConnectionPoint* mParent = nullptr;
    QelConnectionList mSources;
    QelConnectionList mDestinations;
    QelArray<ViewSlot> mViews;
    QelConnectionFilter* mFilter = nullptr;
    // Entries of mSources carrying the one-way bit: with none, the number of times a source
    // stands in this list is the number of times this point stands in its destinations.
    int mOneWaySources = 0;
};
