#include "QelObjectTestSupport.h"

#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelConnectionPoint.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Told {
    const QelObject* owner;
    int kind;
    int side;
    QelPropertyHandle source;
    QelPropertyHandle destination;
    bool operator==(const Told&) const = default;
};

std::vector<Told> gTold;

// Records every connect event it is asked or told about and can refuse one kind of request.
class Observer : public QelTestObject {
public:
    inline static QelClassId ClassId;

    QelClassId GetClassId() const override { return ClassId; }

    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(Observer));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) Observer(manager, name), source);
    }

    bool ConnectNotify(const QelConnectEvent& event) override
    {
        gTold.push_back({this, event.kind, event.side, event.source->GetHandle(), event.destination->GetHandle()});
        return event.kind != refuse && QelObject::ConnectNotify(event);
    }

    int refuse = -1;

protected:
    Observer(QelManager* manager, const char* name) : QelTestObject(manager, name) {}
};

// Logs the start of its Destruct and its destructor, and the lowest and highest native frame
// address its Destruct ran at (the frame address, not a local: sanitizers move locals).
class TeardownProbe : public QelTestObject {
public:
    inline static QelClassId ClassId;
    inline static std::vector<std::string> sLog;
    inline static uintptr_t sLowestFrame = UINTPTR_MAX;
    inline static uintptr_t sHighestFrame = 0;

    QelClassId GetClassId() const override { return ClassId; }

    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(TeardownProbe));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) TeardownProbe(manager, name), source);
    }

    void Destruct(bool recursive) override
    {
        const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        sLowestFrame = std::min(sLowestFrame, frame);
        sHighestFrame = std::max(sHighestFrame, frame);
        if (logging) sLog.push_back(GetName());
        QelTestObject::Destruct(recursive);
    }

    bool logging = true;

protected:
    TeardownProbe(QelManager* manager, const char* name) : QelTestObject(manager, name) {}
    ~TeardownProbe() override
    {
        if (logging) sLog.push_back(std::string("~") + GetName());
    }
};

class ConnectionTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Observer::ClassId =
            manager->RegisterRuntimeClass("Observer", QelTestObject::ClassId, &Observer::Allocate, nullptr, nullptr);
        TeardownProbe::ClassId = manager->RegisterRuntimeClass("TeardownProbe", QelTestObject::ClassId,
                                                               &TeardownProbe::Allocate, nullptr, nullptr);
        TeardownProbe::sLog.clear();
        derivedClass = manager->RegisterRuntimeClass("ConnectionDerived", QelTestObject::ClassId,
                                                     &QelTestObject::Allocate, nullptr, nullptr);
        gTold.clear();
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        gTold.clear();
    }

    Observer* NewObserver(const char* name)
    {
        return static_cast<Observer*>(manager->CreateObject(Observer::ClassId, name));
    }
    QelObject* NewIn(const char* name, QelObject* container)
    {
        return manager->CreateObject(QelTestObject::ClassId, name, container);
    }
    QelObject* NewDerived(const char* name, QelObject* container = nullptr)
    {
        return manager->CreateObject(derivedClass, name, container);
    }
    static std::vector<QelObject*> SourceObjects(const QelObject* object)
    {
        std::vector<QelObject*> list;
        const QelProperty& root = object->GetRootProperty();
        for (int i = 0; i < root.GetSourceObjectCount(); ++i) list.push_back(root.GetSourceObject(i));
        return list;
    }

    QelClassId derivedClass;
};

TEST_F(ConnectionTest, BothOwnersAreAskedThenToldSourceFirst)
{
    Observer* container = NewObserver("Container");
    Observer* member = NewObserver("Member");
    const QelPropertyHandle c = container->GetRootProperty().GetHandle();
    const QelPropertyHandle m = member->GetRootProperty().GetHandle();
    gTold.clear();
    ASSERT_TRUE(container->GetRootProperty().ConnectSourceObject(member));
    const std::vector<Told> connected = {
        {member, kQelConnectRequest, kQelConnectSideDestination, m, c},
        {container, kQelConnectRequest, kQelConnectSideDestination, m, c},
        {member, kQelConnectBegin, kQelConnectSideDestination, m, c},
        {container, kQelConnectBegin, kQelConnectSideDestination, m, c},
        {member, kQelConnectEnd, kQelConnectSideDestination, m, c},
        {container, kQelConnectEnd, kQelConnectSideDestination, m, c},
    };
    EXPECT_EQ(gTold, connected);

    gTold.clear();
    ASSERT_TRUE(member->GetRootProperty().DisconnectDestinationObject(container));
    const std::vector<Told> disconnected = {
        {member, kQelDisconnectRequest, kQelConnectSideSource, m, c},
        {container, kQelDisconnectRequest, kQelConnectSideSource, m, c},
        {member, kQelDisconnectBegin, kQelConnectSideSource, m, c},
        {container, kQelDisconnectBegin, kQelConnectSideSource, m, c},
        {member, kQelDisconnectEnd, kQelConnectSideSource, m, c},
        {container, kQelDisconnectEnd, kQelConnectSideSource, m, c},
    };
    EXPECT_EQ(gTold, disconnected);
    EXPECT_EQ(container->GetRootProperty().GetSourceObjectCount(), 0);
}

TEST_F(ConnectionTest, AnOwnerCanRefuse)
{
    const struct {
        bool containerRefuses;
        int kind;
        size_t told; // events up to the refusal; nobody hears more
    } cases[] = {
        {false, kQelConnectRequest, 1},
        {true, kQelConnectRequest, 2},
        {false, kQelDisconnectRequest, 1},
        {true, kQelDisconnectRequest, 2},
    };
    for (const auto& c : cases) {
        Observer* container = NewObserver("Container");
        Observer* member = NewObserver("Member");
        QelProperty& root = container->GetRootProperty();
        const bool connecting = c.kind == kQelConnectRequest;
        if (!connecting) {
            ASSERT_TRUE(root.ConnectSourceObject(member));
        }
        (c.containerRefuses ? container : member)->refuse = c.kind;
        gTold.clear();
        EXPECT_FALSE(connecting ? root.ConnectSourceObject(member) : root.DisconnectSourceObject(member));
        EXPECT_EQ(gTold.size(), c.told);
        EXPECT_EQ(root.GetSourceObjectCount(), connecting ? 0 : 1);
        EXPECT_EQ(root.IsConnectedSourceObject(member), !connecting);
        container->refuse = member->refuse = -1;
        container->Destroy();
        member->Destroy();
    }
}

TEST_F(ConnectionTest, RefusalBelowTheOwnersStillTellsThemTheEnd)
{
    Observer* object = NewObserver("Self");
    QelProperty& root = object->GetRootProperty();
    gTold.clear();
    EXPECT_FALSE(root.ConnectSrc(root));
    ASSERT_EQ(gTold.size(), 6u);
    EXPECT_EQ(gTold.back().kind, kQelConnectEnd);
    EXPECT_EQ(root.GetSrcCount(), 0);
    EXPECT_FALSE(root.ConnectSourceObject(nullptr));
    EXPECT_FALSE(root.DisconnectSourceObject(nullptr));
    EXPECT_FALSE(QelProperty().ConnectSrc(root));
}

TEST_F(ConnectionTest, ConnectionOrderAndRepeatedConnections)
{
    QelObject* container = NewTestObject("Container");
    QelObject* a = NewTestObject("A");
    QelObject* b = NewTestObject("B");
    QelObject* c = NewTestObject("C");
    QelProperty& root = container->GetRootProperty();
    for (QelObject* member : {a, b, c, a}) ASSERT_TRUE(root.ConnectSourceObject(member));
    EXPECT_EQ(SourceObjects(container), (std::vector<QelObject*>{a, b, c, a}));
    EXPECT_EQ(root.GetSourceObject(4), nullptr);
    EXPECT_EQ(root.GetSourceObject(-1), nullptr);
    EXPECT_EQ(a->GetRootProperty().GetDestinationObjectCount(), 2);
    ASSERT_TRUE(root.DisconnectSourceObject(a));
    EXPECT_EQ(SourceObjects(container), (std::vector<QelObject*>{b, c, a}));
    EXPECT_TRUE(root.IsConnectedSourceObject(a));
    EXPECT_TRUE(b->GetRootProperty().IsConnectedDestinationObject(container));
    EXPECT_FALSE(container->GetRootProperty().IsConnectedDestinationObject(b));
    // The stored type is completed: 0 becomes 0x6.
    EXPECT_EQ(QelGetConnectionPoint(root.GetHandle(), false)->GetSourceType(0), 0x6);
}

TEST_F(ConnectionTest, ObjectAndPropertyQueriesCountApart)
{
    QelObject* container = NewTestObject("Container");
    QelObject* member = NewTestObject("Member");
    QelObject* other = NewTestObject("Other");
    QelProperty& root = container->GetRootProperty();
    QelProperty size = other->FindProperty("Size");
    ASSERT_TRUE(root.ConnectSourceObject(member));
    ASSERT_TRUE(root.ConnectSourceProperty(size));
    EXPECT_EQ(root.GetSrcCount(), 2);
    EXPECT_EQ(root.GetSourceObjectCount(), 1);
    EXPECT_EQ(root.GetSourcePropertyCount(), 1);
    EXPECT_EQ(root.GetSourceProperty(0), size);
    EXPECT_EQ(root.FindSourceProperty("Size"), size);
    EXPECT_EQ(root.FindSrc("Member"), member->GetRootProperty());
    EXPECT_TRUE(root.IsConnectedSourceProperty(size));
    EXPECT_TRUE(size.IsConnectedDestinationProperty(root));
    EXPECT_EQ(size.GetDestinationObject(0), container);
    EXPECT_EQ(size.GetDstCount(), 1);
    EXPECT_EQ(size.GetDestinationPropertyCount(), 0);
    ASSERT_TRUE(size.DisconnectDestinationProperty(root));
    EXPECT_EQ(root.GetSrcCount(), 1);
}

TEST_F(ConnectionTest, ClassFilteredQueriesFollowChanges)
{
    QelObject* container = NewTestObject("Container");
    QelObject* plain = NewTestObject("Plain", nullptr);
    QelObject* first = NewDerived("First", container);
    container->GetRootProperty().ConnectSourceObject(plain);
    QelProperty& root = container->GetRootProperty();
    EXPECT_EQ(root.GetSourceObjectCount(derivedClass), 1);
    EXPECT_EQ(root.GetSourceObjectCount(QelTestObject::ClassId), 2);
    EXPECT_EQ(container->GetSourceObjectCount<QelTestObject>(), 2);
    EXPECT_EQ(container->GetSourceObject<QelTestObject>(1), plain);
    EXPECT_EQ(first->GetDestinationObject<QelTestObject>(0), container);
    EXPECT_EQ(first->GetDestinationObjectCount<QelTestObject>(), 1);
    const QelCriteria strict = QelCriteria::ObjectTypeStrict(QelTestObject::ClassId);
    EXPECT_EQ(root.GetSourceObjectCount(strict), 1);
    EXPECT_EQ(root.GetSourceObject(strict, 0), plain);

    // The cached views follow later connections and moves.
    QelObject* second = NewDerived("Second", container);
    EXPECT_EQ(root.GetSourceObjectCount(derivedClass), 2);
    EXPECT_EQ(root.GetSourceObject(derivedClass, 1), second);
    root.ClearConnectCache();
    EXPECT_EQ(root.GetSourceObjectCount(derivedClass), 2);
    ASSERT_TRUE(root.DisconnectAllSourceObjects(derivedClass));
    EXPECT_EQ(SourceObjects(container), (std::vector<QelObject*>{plain}));
}

// Short lists are filtered as they are read and longer ones through a view kept in step: across
// the change, class-filtered answers (count and order) stay those of the raw list filtered.
TEST_F(ConnectionTest, FilteredQueriesMatchTheRawListAsItGrowsAndShrinks)
{
    QelObject* container = NewTestObject("Container");
    QelProperty& root = container->GetRootProperty();
    auto expectFilteredAgree = [&](const char* step) {
        SCOPED_TRACE(step);
        std::vector<QelObject*> derived;
        std::vector<QelObject*> all;
        for (int i = 0; i < QelHandleGetSrcCount(root.GetHandle(), nullptr); ++i) {
            QelObject* owner = QelHandleGetSrc(root.GetHandle(), nullptr, i).GetOwner();
            all.push_back(owner);
            if (owner->GetRuntimeClassId().Is(derivedClass)) derived.push_back(owner);
        }
        ASSERT_EQ(root.GetSourceObjectCount(derivedClass), int(derived.size()));
        for (size_t i = 0; i < derived.size(); ++i) EXPECT_EQ(root.GetSourceObject(derivedClass, int(i)), derived[i]);
        EXPECT_EQ(SourceObjects(container), all);
        for (QelObject* member : all) EXPECT_EQ(member->GetDestinationObject<QelTestObject>(0), container);
    };
    std::vector<QelObject*> members;
    for (int i = 0; i < 9; ++i) {
        const std::string name = "M" + std::to_string(i);
        members.push_back(i % 3 == 1 ? NewIn(name.c_str(), container) : NewDerived(name.c_str(), container));
        expectFilteredAgree(name.c_str());
    }
    for (int i : {4, 0, 8, 2, 6, 5}) {
        ASSERT_TRUE(root.DisconnectSourceObject(members[size_t(i)]));
        expectFilteredAgree(("without M" + std::to_string(i)).c_str());
    }
    members.push_back(NewDerived("Late", container));
    expectFilteredAgree("Late");
}

// Class queries read short lists without views in place and go through the criteria otherwise:
// on both sides, as the lists grow, shrink below the limit with views left behind and lose the
// views, the class and plain object forms answer as the criteria forms do.
TEST_F(ConnectionTest, ObjectClassQueriesAgreeWithCriteriaQueries)
{
    QelObject* container = NewTestObject("Container");
    QelObject* member = NewTestObject("Member");
    QelObject* other = NewTestObject("Other");
    QelProperty& root = container->GetRootProperty();
    QelProperty& memberRoot = member->GetRootProperty();
    const QelCriteria ofObservers = QelCriteria::ObjectType(Observer::ClassId);
    const QelCriteria ofObjects = QelCriteria::ObjectType(QelObject::ClassId);
    auto expectAgree = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const int sources = root.GetSourceObjectCount(ofObservers);
        ASSERT_EQ(container->GetSourceObjectCount<Observer>(), sources);
        ASSERT_EQ(root.GetSourceObjectCount(Observer::ClassId), sources);
        for (int i = -1; i <= sources; ++i) {
            QelObject* expected = root.GetSourceObject(ofObservers, i);
            EXPECT_EQ(container->GetSourceObject<Observer>(i), expected) << i;
            EXPECT_EQ(root.GetSourceObject(Observer::ClassId, i), expected) << i;
        }
        const int destinations = memberRoot.GetDestinationObjectCount(ofObservers);
        ASSERT_EQ(member->GetDestinationObjectCount<Observer>(), destinations);
        ASSERT_EQ(memberRoot.GetDestinationObjectCount(Observer::ClassId), destinations);
        for (int i = -1; i <= destinations; ++i) {
            QelObject* expected = memberRoot.GetDestinationObject(ofObservers, i);
            EXPECT_EQ(member->GetDestinationObject<Observer>(i), expected) << i;
            EXPECT_EQ(memberRoot.GetDestinationObject(Observer::ClassId, i), expected) << i;
        }
        const int allSources = root.GetSourceObjectCount(ofObjects);
        ASSERT_EQ(root.GetSourceObjectCount(), allSources);
        for (int i = -1; i <= allSources; ++i) EXPECT_EQ(root.GetSourceObject(i), root.GetSourceObject(ofObjects, i)) << i;
        const int allDestinations = memberRoot.GetDestinationObjectCount(ofObjects);
        ASSERT_EQ(memberRoot.GetDestinationObjectCount(), allDestinations);
        for (int i = -1; i <= allDestinations; ++i)
            EXPECT_EQ(memberRoot.GetDestinationObject(i), memberRoot.GetDestinationObject(ofObjects, i)) << i;
    };
    // Sources and destinations of three kinds: observers, plain objects and a plain property.
    std::vector<QelObject*> observers, plains;
    for (int i = 0; i < 9; ++i) {
        const std::string name = "E" + std::to_string(i);
        if (i % 3 == 2) {
            const std::string propertyName = "P" + std::to_string(i);
            QelProperty property = QelProperty::Create(other, QelGetStandardDataType(kQelDataTypeNumber),
                                                       propertyName.c_str(), "", true);
            ASSERT_TRUE(root.ConnectSourceProperty(property));
            ASSERT_TRUE(memberRoot.ConnectDestinationProperty(property));
        } else {
            QelObject* object = i % 3 == 0 ? NewObserver(name.c_str()) : NewTestObject(name.c_str());
            (i % 3 == 0 ? observers : plains).push_back(object);
            ASSERT_TRUE(root.ConnectSourceObject(object));
            ASSERT_TRUE(object->GetRootProperty().ConnectSourceObject(member));
        }
        expectAgree("with " + name);
    }
    // The lists shrink below the limit; the views made while they were long stay, then go.
    for (QelObject* object : {observers[0], plains[1], observers[2], plains[0], plains[2]}) {
        ASSERT_TRUE(root.DisconnectSourceObject(object));
        ASSERT_TRUE(memberRoot.DisconnectDestinationObject(object));
        expectAgree(std::string("without ") + object->GetName());
    }
    ASSERT_LE(root.GetSrcCount(), 4);
    root.ClearConnectCache();
    memberRoot.ClearConnectCache();
    expectAgree("without views");
}

TEST_F(ConnectionTest, AnInheritedPageStartsWithoutConnections)
{
    QelObject* container = NewTestObject("Container");
    QelObject* original = NewTestObject("Original", nullptr);
    QelObject* member = NewTestObject("Member");
    original->GetRootProperty().ConnectSourceObject(member);
    original->FindProperty("Size").ConnectSrc(member->FindProperty("Size"));
    container->GetRootProperty().ConnectSourceObject(original);
    QelObject* clone = NewTestObject("Clone", original);
    ASSERT_EQ(clone->GetReferenceSource(), original);
    EXPECT_EQ(clone->GetRootProperty().GetSrcCount(), 0);
    EXPECT_EQ(clone->GetRootProperty().GetDstCount(), 0);
    EXPECT_EQ(clone->FindProperty("Size").GetSrcCount(), 0);
    EXPECT_EQ(original->FindProperty("Size").GetSrcCount(), 1);
    // Connecting the clone's inherited property gives it its own record.
    ASSERT_TRUE(clone->FindProperty("Size").ConnectSrc(container->FindProperty("Size")));
    EXPECT_EQ(clone->FindProperty("Size").GetSrcCount(), 1);
    EXPECT_EQ(original->FindProperty("Size").GetSrc(0), member->FindProperty("Size"));
}

TEST_F(ConnectionTest, FindByName)
{
    QelObject* container = NewTestObject("Container");
    NewIn("one", container);
    NewIn("two", container);
    QelObject* third = NewIn("one", container);
    QelProperty& root = container->GetRootProperty();
    ASSERT_EQ(root.GetSourceObjectCount(), 3);
    EXPECT_EQ(root.FindSourceObject("one"), root.GetSourceObject(0));
    EXPECT_EQ(root.FindSourceObject("one", 1), third);
    EXPECT_EQ(root.FindSourceObject("one", 3), nullptr);
    EXPECT_EQ(root.FindSourceObject("One"), nullptr);
    third->SetName("three");
    EXPECT_EQ(root.FindSourceObject("three"), third);
    EXPECT_EQ(root.FindSourceObject("one", 1), nullptr);
    EXPECT_EQ(root.FindSourceObject(QelTestObject::ClassId, "three", 0), third);
}

QelObject* NewContained(QelManager* manager, const QelClassId& classId, const char* name, QelObject* container)
{
    return manager->CreateObject(classId, name, container);
}

TEST_F(ConnectionTest, CreateObjectConnectsToItsContainer)
{
    QelObject* container = NewTestObject("Container");
    QelObject* child = QelObject::Create(container, "Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(container->GetRootProperty().GetSourceObject(0), child);
    EXPECT_EQ(child->GetDestinationObject<QelObject>(0), container);
    EXPECT_EQ(QelObject::Create(static_cast<QelObject*>(nullptr), "None"), nullptr);
    QelObject* second = NewContained(manager, QelTestObject::ClassId, "Second", container);
    EXPECT_EQ(SourceObjects(container), (std::vector<QelObject*>{child, second}));
}

TEST_F(ConnectionTest, DisconnectAllKeepsRefusedEntries)
{
    QelObject* container = NewTestObject("Container");
    QelObject* a = NewIn("A", container);
    Observer* refuser = static_cast<Observer*>(manager->CreateObject(Observer::ClassId, "Refuser", container));
    QelObject* c = NewIn("C", container);
    ASSERT_EQ(SourceObjects(container), (std::vector<QelObject*>{a, refuser, c}));
    refuser->refuse = kQelDisconnectRequest;
    EXPECT_FALSE(container->GetRootProperty().DisconnectAllSourceObjects());
    EXPECT_EQ(SourceObjects(container), (std::vector<QelObject*>{refuser}));
    refuser->refuse = -1;
    EXPECT_TRUE(container->GetRootProperty().DisconnectAllSrc());
    EXPECT_EQ(container->GetRootProperty().GetSrcCount(), 0);
}

TEST_F(ConnectionTest, DestroyFollowsTheOwnershipRule)
{
    // Not recursive: the sources live on, disconnected; the document loses its member.
    QelObject* document = NewTestObject("Document");
    QelObject* owner = NewIn("Owner", document);
    QelObject* a = NewIn("A", owner);
    QelObject* b = NewIn("B", owner);
    const int live = QelTestObject::sLive;
    owner->Destroy(false);
    EXPECT_EQ(QelTestObject::sLive, live - 1);
    EXPECT_EQ(a->GetRootProperty().GetDstCount(), 0);
    EXPECT_EQ(b->GetRootProperty().GetDstCount(), 0);
    EXPECT_EQ(document->GetRootProperty().GetSrcCount(), 0);

    // Recursive: every source down the tree goes; a destination shared with others stays.
    QelObject* top = NewIn("Top", document);
    QelObject* child = NewIn("Child", top);
    NewIn("Grandchild", child);
    QelObject* elsewhere = NewTestObject("Elsewhere");
    elsewhere->GetRootProperty().ConnectSourceObject(child);
    const int before = QelTestObject::sLive;
    top->Destroy(true);
    EXPECT_EQ(QelTestObject::sLive, before - 3);
    EXPECT_EQ(elsewhere->GetRootProperty().GetSrcCount(), 0);
    EXPECT_EQ(SourceObjects(document), std::vector<QelObject*>{});

    // A cycle is taken down once.
    QelObject* x = NewTestObject("X");
    QelObject* y = NewIn("Y", x);
    y->GetRootProperty().ConnectSourceObject(x);
    const int cycle = QelTestObject::sLive;
    x->Destroy(true);
    EXPECT_EQ(QelTestObject::sLive, cycle - 2);
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).Find(y), -1);
}

TEST_F(ConnectionTest, RecursiveDestroyKeepsTheNestedOrder)
{
    // Each owned source starts its Destruct before its own sources and is freed after them; the
    // owner then goes on with its next source.
    auto probe = [&](const char* name, QelObject* container) {
        return manager->CreateObject(TeardownProbe::ClassId, name, container);
    };
    QelObject* top = probe("Top", nullptr);
    QelObject* a = probe("A", top);
    probe("A1", a);
    probe("A2", a);
    probe("B", top);
    QelObject* keeper = NewTestObject("Keeper");
    ASSERT_TRUE(keeper->GetRootProperty().ConnectSourceObject(a));
    top->Destroy(true);
    const std::vector<std::string> expected = {"Top", "A", "A1", "~A1", "A2", "~A2", "~A", "B", "~B", "~Top"};
    EXPECT_EQ(TeardownProbe::sLog, expected);
    EXPECT_EQ(keeper->GetRootProperty().GetSrcCount(), 0);
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).Find(keeper), 0);
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).GetCount(), 1);
}

TEST_F(ConnectionTest, DeepOwnershipChainDestroysWithoutNativeRecursion)
{
    // A file can describe a chain of any depth; one native frame per level would overflow the
    // stack long before this depth under the sanitizers. The frames Destruct runs in must stay
    // within a small band however deep the chain goes.
    constexpr int kDepth = 20000;
    QelObject* top = manager->CreateObject(TeardownProbe::ClassId, "Top");
    ASSERT_NE(top, nullptr);
    static_cast<TeardownProbe*>(top)->logging = false;
    QelObject* previous = top;
    for (int i = 0; i < kDepth; ++i) {
        auto* link = static_cast<TeardownProbe*>(manager->CreateObject(TeardownProbe::ClassId, "Link", previous));
        ASSERT_NE(link, nullptr);
        link->logging = false;
        previous = link;
    }
    const int live = QelTestObject::sLive;
    TeardownProbe::sLowestFrame = UINTPTR_MAX;
    TeardownProbe::sHighestFrame = 0;
    top->Destroy(true);
    EXPECT_EQ(QelTestObject::sLive, live - kDepth - 1);
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).GetCount(), 0);
    EXPECT_LT(TeardownProbe::sHighestFrame - TeardownProbe::sLowestFrame, uintptr_t(64 * 1024));
}

TEST_F(ConnectionTest, BulkTeardownLeavesConnectedObjectsAlone)
{
    QelObject* owner = NewTestObject("Owner");
    QelObject* member = NewIn("Member", owner);
    const int live = QelTestObject::sLive;
    QelObject::SetBulkTeardown(true);
    owner->Destroy(true);
    EXPECT_EQ(QelTestObject::sLive, live - 1);
    // Both ends go in a bulk teardown; the member's lists are not followed.
    member->Destroy(true);
    QelObject::SetBulkTeardown(false);

    QelObject* a = NewTestObject("A");
    QelObject* b = NewIn("B", a);
    gTold.clear();
    a->ClearConnectionsSilently();
    b->ClearConnectionsSilently();
    EXPECT_EQ(a->GetRootProperty().GetSrcCount(), 0);
    EXPECT_EQ(b->GetRootProperty().GetDstCount(), 0);
    EXPECT_TRUE(gTold.empty());
}

} // namespace
