#include "sdk/object/QelConnectionPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

struct Notice {
    int kind;
    const QelConnectionPoint* receiver;
    const QelConnectionPoint* point;
    int index;
    const QelConnectionPoint* other;
    int type;
    const QelConnectionPoint* extra;
    bool operator==(const Notice&) const = default;
};

std::vector<Notice> gNotices;

// A root point that records what it is asked and told, and can refuse one kind of ask.
class RecordingPoint : public QelConnectionPoint {
public:
    RecordingPoint() : QelConnectionPoint(nullptr) {}
    ~RecordingPoint() override { onNotice = nullptr; }

    bool Notify(int kind, QelConnectionPoint* point, int index, QelConnectionPoint* other, int type,
                QelConnectionPoint* extra) override
    {
        gNotices.push_back({kind, this, point, index, other, type, extra});
        if (onNotice) onNotice(kind);
        return kind != refuse;
    }

    int refuse = -1;
    void (*onNotice)(int kind) = nullptr;
};

// Accepts the points it lists; equal only to itself.
class PickFilter : public QelConnectionFilter {
public:
    explicit PickFilter(std::set<const QelConnectionPoint*> points) : mPoints(std::move(points)) {}
    bool Accepts(const QelConnectionPoint* point) const override { return mPoints.count(point) != 0; }
    bool IsEqual(const QelConnectionFilter* other) const override { return other == this || other == twin; }
    const QelConnectionFilter* twin = nullptr;

private:
    std::set<const QelConnectionPoint*> mPoints;
};

std::vector<const QelConnectionPoint*> Sources(const QelConnectionPoint& point)
{
    std::vector<const QelConnectionPoint*> list;
    for (int i = 0; i < point.GetSourceCount(); ++i) list.push_back(point.GetSource(i));
    return list;
}

std::vector<const QelConnectionPoint*> Destinations(const QelConnectionPoint& point)
{
    std::vector<const QelConnectionPoint*> list;
    for (int i = 0; i < point.GetDestinationCount(); ++i) list.push_back(point.GetDestination(i));
    return list;
}

class ConnectionPointTest : public ::testing::Test {
protected:
    void SetUp() override { gNotices.clear(); }
    void TearDown() override { gNotices.clear(); }
};

TEST_F(ConnectionPointTest, SelfAndOwnViewConnectionsAreRefused)
{
    RecordingPoint p;
    PickFilter filter({&p});
    EXPECT_FALSE(p.ConnectSource(&p, 0));
    QelConnectionPoint* view = p.GetView(&filter);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(p.ConnectSource(view, 0));
    EXPECT_FALSE(view->ConnectDestination(&p, 0));
    EXPECT_FALSE(QelConnectionPoint::Connect(nullptr, &p, 0));
    EXPECT_EQ(p.GetSourceCount(), 0);
    EXPECT_EQ(p.GetDestinationCount(), 0);
    p.PurgeViews(); // before the filter goes
}

TEST_F(ConnectionPointTest, RepeatedConnectionsAreSeparatePairs)
{
    RecordingPoint s, d;
    ASSERT_TRUE(d.ConnectSource(&s, 6));
    ASSERT_TRUE(s.ConnectDestination(&d, 7));
    EXPECT_EQ(Sources(d), (std::vector<const QelConnectionPoint*>{&s, &s}));
    EXPECT_EQ(Destinations(s), (std::vector<const QelConnectionPoint*>{&d, &d}));
    ASSERT_TRUE(QelConnectionPoint::Disconnect(&s, &d));
    // The first entry went at each end; the second connection stays.
    EXPECT_EQ(d.GetSourceCount(), 1);
    EXPECT_EQ(d.GetSourceType(0), 7);
    EXPECT_EQ(s.GetDestinationType(0), 7);
    gNotices.clear();
    RecordingPoint stranger;
    EXPECT_FALSE(QelConnectionPoint::Disconnect(&stranger, &d));
    EXPECT_TRUE(gNotices.empty());

    // Disconnecting at an index removes the pair's first connection, wherever the index points.
    RecordingPoint t;
    d.ConnectSource(&t, 8);
    d.ConnectSource(&s, 9); // s(7), t(8), s(9)
    ASSERT_TRUE(d.DisconnectSourceAt(2));
    ASSERT_EQ(d.GetSourceCount(), 2);
    EXPECT_EQ(d.GetSource(0), &t);
    EXPECT_EQ(d.GetSourceType(1), 9);
    EXPECT_EQ(s.GetDestinationType(0), 9);
}

TEST_F(ConnectionPointTest, InsertionPositions)
{
    RecordingPoint d, a, b, c, e, outsider;
    d.ConnectSource(&a, 0);
    d.ConnectSource(&b, 0);
    d.ConnectSourceAt(1, &c, 0);   // before b
    d.ConnectSourceAt(99, &e, 0);  // out of range: appended
    EXPECT_EQ(Sources(d), (std::vector<const QelConnectionPoint*>{&a, &c, &b, &e}));
    // A before point that is not listed puts the entry at the end.
    RecordingPoint f;
    ASSERT_TRUE(QelConnectionPoint::Connect(&f, 0, &d, 2, 0));
    EXPECT_EQ(d.FindSource(&f), 2);
    EXPECT_EQ(d.GetSource(99), nullptr);
    EXPECT_EQ(d.GetSourceType(-1), 0);
    EXPECT_EQ(d.FindSource(&outsider), -1);
    EXPECT_FALSE(d.DisconnectSourceAt(5));
}

TEST_F(ConnectionPointTest, ConnectNoticeOrder)
{
    RecordingPoint s, d;
    PickFilter filter({&s});
    QelConnectionPoint* view = d.GetView(&filter);
    ASSERT_NE(view, nullptr);
    gNotices.clear();
    ASSERT_TRUE(d.ConnectSource(&s, 6));
    // Owned views answer their asks themselves and are told nothing through the root.
    const std::vector<Notice> expected = {
        {kQelAskSource, &d, &d, -1, &s, 6, nullptr},
        {kQelAskDestination, &s, &s, -1, &d, 6, nullptr},
        {kQelBeforeConnectSource, &d, &d, -1, &s, 6, nullptr},
        {kQelBeforeConnectDestination, &s, &s, -1, &d, 6, nullptr},
        {kQelSourceConnected, &d, &d, 0, &s, 6, nullptr},
        {kQelDestinationConnected, &s, &s, 0, &d, 6, nullptr},
    };
    EXPECT_EQ(gNotices, expected);
    EXPECT_EQ(Sources(*view), (std::vector<const QelConnectionPoint*>{&s}));

    gNotices.clear();
    ASSERT_TRUE(d.DisconnectSource(&s));
    const std::vector<Notice> gone = {
        {kQelBeforeDisconnectSource, &d, &d, 0, &s, 0, nullptr},
        {kQelBeforeDisconnectDestination, &s, &s, 0, &d, 0, nullptr},
        {kQelSourceDisconnected, &d, &d, 0, &s, 0, nullptr},
        {kQelDestinationDisconnected, &s, &s, 0, &d, 0, nullptr},
    };
    EXPECT_EQ(gNotices, gone);
    EXPECT_EQ(view->GetSourceCount(), 0);
    d.PurgeViews();
}

TEST_F(ConnectionPointTest, RefusedAskChangesNothing)
{
    const struct {
        int refuser; // 0: destination, 1: source
        int kind;
        size_t asked; // notices seen before the refusal ended the operation
    } cases[] = {{0, kQelAskSource, 1}, {1, kQelAskDestination, 2}};
    for (const auto& c : cases) {
        gNotices.clear();
        RecordingPoint s, d;
        (c.refuser == 0 ? d : s).refuse = c.kind;
        EXPECT_FALSE(d.ConnectSource(&s, 0));
        EXPECT_EQ(d.GetSourceCount(), 0);
        EXPECT_EQ(s.GetDestinationCount(), 0);
        EXPECT_EQ(gNotices.size(), c.asked);
    }
}

TEST_F(ConnectionPointTest, OneWayConnectionsStayAtTheDestination)
{
    RecordingPoint s, d;
    ASSERT_TRUE(d.ConnectSource(&s, 6 | kQelConnectionOneWay));
    EXPECT_EQ(d.GetSourceCount(), 1);
    EXPECT_EQ(s.GetDestinationCount(), 0);
    for (const Notice& n : gNotices) EXPECT_EQ(n.receiver, &d);

    // A two-way connection of the same pair keeps both of its entries when the one-way one goes.
    ASSERT_TRUE(d.ConnectSource(&s, 6));
    gNotices.clear();
    ASSERT_TRUE(QelConnectionPoint::Disconnect(&s, &d));
    for (const Notice& n : gNotices) EXPECT_EQ(n.receiver, &d);
    ASSERT_EQ(d.GetSourceCount(), 1);
    EXPECT_EQ(d.GetSourceType(0), 6);
    EXPECT_EQ(s.GetDestinationCount(), 1);
    ASSERT_TRUE(QelConnectionPoint::Disconnect(&s, &d));
    EXPECT_EQ(d.GetSourceCount(), 0);
    EXPECT_EQ(s.GetDestinationCount(), 0);
}

// Membership read from the shorter list must agree with the longer one, with one-way connections
// (entered at the destination only) and views (whose entries name the roots) in the mix.
TEST_F(ConnectionPointTest, MembershipAgreesWithBothLists)
{
    RecordingPoint hub, oneWay, spare;
    std::vector<RecordingPoint> leaves(12);
    for (RecordingPoint& leaf : leaves) ASSERT_TRUE(hub.ConnectSource(&leaf, 6));
    for (int i : {2, 6, 8}) ASSERT_TRUE(leaves[i].ConnectSource(&hub, 6)); // the hub feeds a few leaves as well
    PickFilter all({&leaves[0], &leaves[1], &leaves[2], &hub});
    // The views go before their filter does; the points' own teardown comes after.
    struct DropViews {
        QelConnectionPoint* points[2];
        ~DropViews()
        {
            for (QelConnectionPoint* point : points) point->PurgeViews();
        }
    } dropViews{{&hub, &leaves[2]}};
    QelConnectionPoint* view = hub.GetView(&all);
    QelConnectionPoint* leafView = leaves[2].GetView(&all);
    ASSERT_TRUE(view && leafView);

    auto agree = [&](const char* stage) {
        SCOPED_TRACE(stage);
        std::vector<const QelConnectionPoint*> points = {&hub, &oneWay, &spare, view, leafView};
        for (const RecordingPoint& leaf : leaves) points.push_back(&leaf);
        for (const QelConnectionPoint* a : points)
            for (const QelConnectionPoint* b : points) {
                EXPECT_EQ(a->IsSource(b), a->FindSource(b) >= 0);
                EXPECT_EQ(a->IsDestination(b), a->FindDestination(b) >= 0);
            }
    };
    agree("two-way only");
    EXPECT_TRUE(hub.IsSource(&leaves[7]));
    EXPECT_FALSE(hub.IsSource(&spare));

    // A one-way source stands in the hub's list but in no destination list.
    ASSERT_TRUE(hub.ConnectSource(&oneWay, 6 | kQelConnectionOneWay));
    ASSERT_TRUE(leaves[5].ConnectSource(&hub, 6 | kQelConnectionOneWay));
    agree("with one-way connections");
    EXPECT_TRUE(hub.IsSource(&oneWay));
    EXPECT_FALSE(hub.IsDestination(&leaves[5]));

    ASSERT_TRUE(QelConnectionPoint::Disconnect(&oneWay, &hub));
    ASSERT_TRUE(QelConnectionPoint::Disconnect(&leaves[3], &hub));
    agree("after removals");
}

// A view found by its filter is found by the filter it has now: changed, or listed again.
TEST_F(ConnectionPointTest, ViewsAreFoundByTheirCurrentFilter)
{
    RecordingPoint d, a, b;
    PickFilter first({&a});
    PickFilter second({&b});
    ASSERT_TRUE(d.ConnectSource(&a, 0));
    ASSERT_TRUE(d.ConnectSource(&b, 0));
    QelConnectionPoint* view = d.GetView(&first);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(d.FindView(&first), view);

    view->SetFilter(&second, kQelPointView);
    EXPECT_EQ(d.FindView(&first), nullptr);
    EXPECT_EQ(d.FindView(&second), view);
    EXPECT_EQ(d.GetView(&second), view);

    // Detached and attached again, it is listed with its filter once more.
    ASSERT_TRUE(view->SetParent(nullptr));
    EXPECT_EQ(d.FindView(&second), nullptr);
    ASSERT_TRUE(d.Attach(&d, view));
    EXPECT_EQ(d.FindView(&second), view);
    EXPECT_EQ(d.GetViewAt(d.GetViewCount() - 1), view);
    d.PurgeViews();
    EXPECT_EQ(d.FindView(&second), nullptr);
}

TEST_F(ConnectionPointTest, ViewsMirrorTheirParentInOrder)
{
    RecordingPoint d, a, b, c, x;
    PickFilter filter({&a, &c, &x});
    PickFilter twin({});
    filter.twin = &twin;
    d.ConnectSource(&a, 0);
    d.ConnectSource(&b, 0);
    d.ConnectSource(&c, 0);

    EXPECT_EQ(d.GetView(nullptr), &d);
    EXPECT_EQ(d.FindView(nullptr), &d);
    EXPECT_EQ(d.FindView(&filter), nullptr);
    QelConnectionPoint* view = d.GetView(&filter);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsView());
    EXPECT_EQ(view->GetFlags() & (kQelPointView | kQelPointOwnedView), kQelPointView | kQelPointOwnedView);
    EXPECT_EQ(Sources(*view), (std::vector<const QelConnectionPoint*>{&a, &c}));
    // Equal filters share the view.
    EXPECT_EQ(d.GetView(&twin), view);
    EXPECT_EQ(d.GetViewCount(), 1);

    // A later connection enters the view where it keeps the parent's order.
    d.ConnectSourceAt(1, &x, 0); // a, x, b, c
    EXPECT_EQ(Sources(*view), (std::vector<const QelConnectionPoint*>{&a, &x, &c}));
    EXPECT_EQ(view->MapSourcePosition(&d, 2), 2);
    EXPECT_EQ(view->MapSourcePosition(&d, 99), 3);
    EXPECT_EQ(view->MapSourcePosition(&d, -1), -1);

    // Moves follow the parent.
    ASSERT_TRUE(d.MoveSource(3, 0)); // c, a, x, b
    EXPECT_EQ(Sources(*view), (std::vector<const QelConnectionPoint*>{&c, &a, &x}));

    d.DisconnectSource(&a);
    EXPECT_EQ(Sources(*view), (std::vector<const QelConnectionPoint*>{&c, &x}));

    PickFilter none({});
    QelConnectionPoint* empty = d.GetView(&none);
    ASSERT_NE(empty, nullptr);
    for (int i = 0; i < d.GetSourceCount(); ++i) EXPECT_EQ(empty->MapSourcePosition(&d, i), 0);

    d.PurgeViews();
    EXPECT_EQ(d.GetViewCount(), 0);
    EXPECT_EQ(d.GetSourceCount(), 3);
}

TEST_F(ConnectionPointTest, RemovalTakesTheMirrorWhereverItStandsInALongList)
{
    // Sources leave from the front, the back, the middle and twice-connected; every view loses
    // exactly the first mirror of the point, whether its filter took the point or not, and one
    // whose filter changed after the connections keeps the mirrors it holds.
    constexpr int kCount = 40;
    std::vector<RecordingPoint> sources(kCount);
    RecordingPoint d;
    std::set<const QelConnectionPoint*> evens, odds, all;
    for (int i = 0; i < kCount; ++i) {
        (i % 2 ? odds : evens).insert(&sources[i]);
        all.insert(&sources[i]);
    }
    PickFilter evenFilter(evens), oddFilter(odds), allFilter(all), noneFilter({}), changedFilter(evens), laterFilter({});
    std::vector<QelConnectionPoint*> views = {d.GetView(&evenFilter), d.GetView(&oddFilter), d.GetView(&allFilter),
                                              d.GetView(&noneFilter), d.GetView(&changedFilter)};
    for (QelConnectionPoint* view : views) ASSERT_NE(view, nullptr);
    for (RecordingPoint& source : sources) ASSERT_TRUE(d.ConnectSource(&source, 0));
    ASSERT_TRUE(d.ConnectSource(&sources[7], 0));
    ASSERT_TRUE(d.ConnectSource(&sources[20], 0));
    views[4]->SetFilter(&laterFilter, kQelPointView);

    const std::vector<int> removed = {0, kCount - 1, 20, 7, 21, 10, 7, 1, 20, kCount - 2, 26, 13};
    for (int index : removed) {
        const QelConnectionPoint* point = &sources[index];
        std::vector<std::vector<const QelConnectionPoint*>> expected;
        for (QelConnectionPoint* view : views) {
            std::vector<const QelConnectionPoint*> list = Sources(*view);
            auto at = std::find(list.begin(), list.end(), point);
            if (at != list.end()) list.erase(at);
            expected.push_back(list);
        }
        ASSERT_TRUE(d.DisconnectSource(&sources[index])) << index;
        for (size_t v = 0; v < views.size(); ++v) EXPECT_EQ(Sources(*views[v]), expected[v]) << index << " " << v;
    }
    d.PurgeViews(); // before the filters go
}

TEST_F(ConnectionPointTest, WalksThroughTheMiddleOfALongListKeepOrderAndNoticeIndices)
{
    // Members leaving a long list one after another from its middle, forwards and backwards, with
    // connections made and removed in between (in the middle, at either end and beside the last
    // removal): each
    // removal is told at the index the entry had, and the list and its view keep their order.
    constexpr int kCount = 300;
    std::vector<RecordingPoint> sources(kCount + 4);
    RecordingPoint d;
    std::set<const QelConnectionPoint*> thirds;
    for (int i = 0; i < kCount + 4; i += 3) thirds.insert(&sources[i]);
    PickFilter thirdFilter(thirds);
    QelConnectionPoint* view = d.GetView(&thirdFilter);
    ASSERT_NE(view, nullptr);
    std::vector<const QelConnectionPoint*> model;
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(d.ConnectSource(&sources[i], 0));
        model.push_back(&sources[i]);
    }
    auto viewModel = [&] {
        std::vector<const QelConnectionPoint*> list;
        for (const QelConnectionPoint* point : model)
            if (thirds.count(point)) list.push_back(point);
        return list;
    };
    auto remove = [&](int source) {
        const QelConnectionPoint* point = &sources[source];
        const int index = int(std::find(model.begin(), model.end(), point) - model.begin());
        gNotices.clear();
        ASSERT_TRUE(d.DisconnectSource(&sources[source])) << source;
        model.erase(model.begin() + index);
        std::vector<Notice> told;
        for (const Notice& notice : gNotices)
            if (notice.kind == kQelSourceDisconnected) told.push_back(notice);
        ASSERT_EQ(told.size(), 1u) << source;
        EXPECT_EQ(told[0].receiver, &d) << source;
        EXPECT_EQ(told[0].index, index) << source;
        EXPECT_EQ(Sources(d), model) << source;
        EXPECT_EQ(Sources(*view), viewModel()) << source;
    };
    auto connectAt = [&](int index, int source) {
        ASSERT_TRUE(d.ConnectSourceAt(index, &sources[source], 0));
        model.insert(model.begin() + std::min<size_t>(size_t(index), model.size()), &sources[source]);
    };
    for (int i = 100; i < 160; ++i) remove(i);
    connectAt(100, kCount);         // where the walk left off
    connectAt(1 << 20, kCount + 1); // at the end
    for (int i = 220; i >= 180; --i) remove(i);
    connectAt(150, kCount + 2); // between the two walks
    connectAt(0, kCount + 3);
    for (int i = 40; i < 60; ++i) remove(i);
    remove(250);
    remove(41 + 200);
    // The middle and an end in turn: the walk through the middle goes on beside the end's changes.
    for (int i = 0; i < 20; ++i) {
        remove(60 + i);
        remove(299 - i);
    }
    for (int i = 0; i < 10; ++i) {
        remove(80 + i);
        remove(i);
        connectAt(0, 10 + i);
        remove(10 + i);
    }
    EXPECT_EQ(Sources(d), model);
    EXPECT_EQ(Sources(*view), viewModel());
    d.PurgeViews(); // before the filter goes
}

TEST_F(ConnectionPointTest, ViewsAreNotBoundedBy256)
{
    RecordingPoint d, s;
    std::vector<PickFilter> filters;
    filters.reserve(300);
    for (int i = 0; i < 300; ++i) filters.emplace_back(std::set<const QelConnectionPoint*>{&s});
    for (PickFilter& f : filters) ASSERT_NE(d.GetView(&f), nullptr);
    ASSERT_EQ(d.GetViewCount(), 300);
    ASSERT_TRUE(d.ConnectSource(&s, 0));
    for (int i = 0; i < d.GetViewCount(); ++i) EXPECT_EQ(d.GetViewAt(i)->GetSourceCount(), 1);
    ASSERT_TRUE(d.DisconnectSource(&s));
    for (int i = 0; i < d.GetViewCount(); ++i) EXPECT_EQ(d.GetViewAt(i)->GetSourceCount(), 0);
    d.PurgeViews(); // before the filters go
}

TEST_F(ConnectionPointTest, MoveSource)
{
    const struct {
        int from, before;
        bool moved;
        std::vector<int> order;
    } cases[] = {
        {1, 1, false, {0, 1, 2, 3}},
        {1, 2, false, {0, 1, 2, 3}},
        {1, 4, true, {0, 2, 3, 1}}, // to the end
        {0, 3, true, {1, 2, 0, 3}}, // towards the end: lands at before - 1
        {3, 0, true, {3, 0, 1, 2}},
        {4, 0, false, {0, 1, 2, 3}},
        {0, 5, false, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        RecordingPoint d, p[4];
        for (auto& s : p) d.ConnectSource(&s, 0);
        gNotices.clear();
        EXPECT_EQ(d.MoveSource(c.from, c.before), c.moved) << c.from << " " << c.before;
        std::vector<const QelConnectionPoint*> expected;
        for (int i : c.order) expected.push_back(&p[i]);
        EXPECT_EQ(Sources(d), expected);
        if (c.moved) {
            ASSERT_EQ(gNotices.size(), 2u);
            EXPECT_EQ(gNotices[0].kind, kQelBeforeMoveSource);
            EXPECT_EQ(gNotices[0].index, c.from);
            EXPECT_EQ(gNotices[1].kind, kQelSourceMoved);
            EXPECT_EQ(d.GetSource(gNotices[1].index), &p[c.from]);
        } else {
            EXPECT_TRUE(gNotices.empty());
        }
    }
}

TEST_F(ConnectionPointTest, MoveToAndSwap)
{
    RecordingPoint d, p[4];
    for (auto& s : p) d.ConnectSource(&s, 0);
    auto order = [&] {
        std::vector<int> out;
        for (int i = 0; i < d.GetSourceCount(); ++i) out.push_back(int(static_cast<RecordingPoint*>(d.GetSource(i)) - p));
        return out;
    };
    EXPECT_TRUE(d.MoveSourceTo(0, 2));
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_TRUE(d.MoveSourceTo(&p[3], &p[1]));
    EXPECT_EQ(order(), (std::vector<int>{3, 1, 2, 0}));
    EXPECT_FALSE(d.MoveSourceTo(1, 1));
    EXPECT_TRUE(d.SwapSources(2, 2));
    EXPECT_EQ(order(), (std::vector<int>{3, 1, 2, 0}));
    EXPECT_TRUE(d.SwapSources(1, 2)); // adjacent: one move
    EXPECT_EQ(order(), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(d.SwapSources(3, 0));
    EXPECT_EQ(order(), (std::vector<int>{0, 2, 1, 3}));

    // A view moves through its parent.
    PickFilter filter({&p[0], &p[3]});
    QelConnectionPoint* view = d.GetView(&filter);
    ASSERT_TRUE(view->MoveSourceTo(1, 0));
    EXPECT_EQ(order(), (std::vector<int>{3, 0, 2, 1}));
    EXPECT_EQ(Sources(*view), (std::vector<const QelConnectionPoint*>{&p[3], &p[0]}));
    d.PurgeViews();
}

TEST_F(ConnectionPointTest, ReplaceDestinationTakesTheOldPlace)
{
    RecordingPoint s, a, b, c, r;
    s.ConnectDestination(&a, 6);
    s.ConnectDestination(&b, 6);
    s.ConnectDestination(&c, 6);
    gNotices.clear();
    ASSERT_TRUE(s.ReplaceDestination(&b, &r, -1));
    EXPECT_EQ(Destinations(s), (std::vector<const QelConnectionPoint*>{&a, &r, &c}));
    EXPECT_EQ(s.GetDestinationType(1), 0);
    EXPECT_EQ(b.GetSourceCount(), 0);
    EXPECT_EQ(gNotices.front(), (Notice{kQelBeforeReplaceDestinationEnd, &b, &b, -1, &s, 0, &r}));
    EXPECT_EQ(gNotices[1], (Notice{kQelBeforeReplaceSourceEnd, &s, &s, -1, &b, 0, &r}));
    EXPECT_EQ(gNotices.back(), (Notice{kQelReplacedSourceEnd, &s, &s, -1, &b, 0, &r}));

    EXPECT_FALSE(s.ReplaceDestination(&b, &r, -1)); // b is no longer a destination
    ASSERT_TRUE(s.ReplaceDestinationAt(0, &b));
    EXPECT_EQ(Destinations(s), (std::vector<const QelConnectionPoint*>{&b, &r, &c}));
    EXPECT_FALSE(s.ReplaceDestinationAt(-1, &a));

    // The replacement is refused: the old connection is gone, the after notices still come.
    a.refuse = kQelAskSource;
    RecordingPoint d;
    d.ConnectSource(&c, 0);
    gNotices.clear();
    EXPECT_FALSE(c.ReplaceDestination(&d, &a, -1));
    EXPECT_EQ(gNotices.back().kind, kQelReplacedSourceEnd);
    EXPECT_EQ(d.GetSourceCount(), 0);
}

RecordingPoint* gVictimsOf = nullptr;

void DisconnectTwoMore(int kind)
{
    // Once an entry is gone, a handler takes two more from the front of the list.
    if (kind != kQelSourceDisconnected || !gVictimsOf) return;
    RecordingPoint* d = gVictimsOf;
    gVictimsOf = nullptr;
    d->DisconnectSourceAt(0);
    if (d->GetSourceCount() > 1) d->DisconnectSourceAt(0);
    gVictimsOf = d;
}

TEST_F(ConnectionPointTest, DisconnectAllToleratesHandlersThatRemoveEntries)
{
    RecordingPoint d, p[7];
    for (auto& s : p) d.ConnectSource(&s, 0);
    gVictimsOf = &d;
    d.onNotice = &DisconnectTwoMore;
    d.DisconnectAllSources();
    d.onNotice = nullptr;
    gVictimsOf = nullptr;
    EXPECT_EQ(d.GetSourceCount(), 0);
    for (auto& s : p) EXPECT_EQ(s.GetDestinationCount(), 0);
}

TEST_F(ConnectionPointTest, DestroyTellsTheOtherEndsClearSilentlyDoesNot)
{
    RecordingPoint d, s;
    QelConnectionPoint* a = QelConnectionPoint::Create();
    QelConnectionPoint* b = QelConnectionPoint::Create();
    ASSERT_TRUE(a && b);
    d.ConnectSource(a, 0);
    a->ConnectSource(&s, 0);
    gNotices.clear();
    a->Destroy();
    EXPECT_EQ(d.GetSourceCount(), 0);
    EXPECT_EQ(s.GetDestinationCount(), 0);
    bool dTold = false, sTold = false;
    for (const Notice& n : gNotices) {
        dTold |= n.receiver == &d && n.kind == kQelSourceDisconnected;
        sTold |= n.receiver == &s && n.kind == kQelDestinationDisconnected;
    }
    EXPECT_TRUE(dTold && sTold);

    d.ConnectSource(b, 0);
    gNotices.clear();
    b->ClearSilently();
    d.ClearSilently(); // both ends go in a bulk teardown
    b->Destroy();
    EXPECT_TRUE(gNotices.empty());
}

} // namespace

namespace {

// The double-ended entry list against a plain vector, over a fixed pseudo-random mix of
// insertions and removals at the front, the back and in between (queues, stacks, middles).
TEST(ConnectionListTest, MatchesAPlainList)
{
    QelConnectionList list;
    std::vector<int> model;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int step = 0; step < 20000; ++step) {
        const uint32_t r = next();
        const int count = int(model.size());
        const int where = (r % 3 == 0) ? 0 : (r % 3 == 1) ? count : int(next() % uint32_t(count + 1));
        if (count > 0 && (next() % 100) < (step < 10000 ? 40u : 60u)) {
            const int at = where < count ? where : count - 1;
            list.RemoveAt(at);
            model.erase(model.begin() + at);
        } else {
            ASSERT_EQ(list.InsertAt(where, {nullptr, step}), where);
            model.insert(model.begin() + where, step);
        }
        ASSERT_EQ(list.GetCount(), int(model.size()));
        if (step % 97 == 0) {
            for (int i = 0; i < list.GetCount(); ++i) ASSERT_EQ(list[i].type, model[size_t(i)]);
        }
    }
    EXPECT_EQ(list.InsertAt(-1, {nullptr, 0}), -1);
    EXPECT_EQ(list.InsertAt(1 << 30, {nullptr, 7}), int(model.size()));
    EXPECT_EQ(list.GetAt(list.GetCount()).point, nullptr);
    list.RemoveAt(-1);
    list.RemoveAt(list.GetCount());
    EXPECT_EQ(list.GetCount(), int(model.size()) + 1);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Add({nullptr, 3}), 0);
}

// Short lists, which live inside the list until they outgrow it: every sequence of up to five
// operations at the front, the back and the middle, each followed by a clear and a reuse. Every
// change of the entries gives the list a stamp no list had before; reading keeps it.
TEST(ConnectionListTest, ShortListsMatchAPlainListAndEveryChangeRenewsTheStamp)
{
    constexpr int kOperations = 5; // insert front, back, middle; remove front, back
    constexpr int kSteps = 5;
    int sequences = 1;
    for (int i = 0; i < kSteps; ++i) sequences *= kOperations;
    std::set<uint64_t> stamps;
    for (int sequence = 0; sequence < sequences; ++sequence) {
        QelConnectionList list;
        std::vector<int> model;
        ASSERT_TRUE(stamps.insert(list.GetStamp()).second);
        int code = sequence;
        for (int step = 0; step < kSteps; ++step, code /= kOperations) {
            const int count = int(model.size());
            const int operation = code % kOperations;
            if (operation >= 3 && count == 0) continue;
            const uint64_t prefix = list.GetPrefixStamp();
            bool appended = false;
            if (operation < 3) {
                const int where = operation == 0 ? 0 : operation == 1 ? count : count / 2;
                appended = where == count;
                ASSERT_EQ(list.InsertAt(where, {nullptr, step}), where);
                model.insert(model.begin() + where, step);
            } else {
                const int at = operation == 3 ? 0 : count - 1;
                list.RemoveAt(at);
                model.erase(model.begin() + at);
            }
            ASSERT_TRUE(stamps.insert(list.GetStamp()).second);
            // Only an entry added at the end leaves the entries before it, and the prefix stamp.
            ASSERT_EQ(list.GetPrefixStamp() == prefix, appended) << sequence;
            ASSERT_EQ(list.GetCount(), int(model.size()));
            for (int i = 0; i < list.GetCount(); ++i) ASSERT_EQ(list[i].type, model[size_t(i)]) << sequence;
            const uint64_t read = list.GetStamp();
            (void)list.GetAt(0);
            ASSERT_EQ(list.GetStamp(), read);
        }
        list.Clear();
        ASSERT_TRUE(stamps.insert(list.GetStamp()).second);
        ASSERT_EQ(list.GetCount(), 0);
        for (int i = 0; i < 9; ++i) ASSERT_EQ(list.Add({nullptr, i}), i);
        for (int i = 0; i < 9; ++i) ASSERT_EQ(list[i].type, i);
    }
}

} // namespace
