// The manager's teardown and its unlocked removals, with objects whose destruction reaches back
// into the manager: destroying an object it owns (with or without a list lock), or creating a new
// object that the teardown must still catch.
#include "QelObjectTestSupport.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class Probe : public QelObject {
public:
    inline static QelClassId ClassId;
    inline static std::vector<std::string> sLog; // names in order of destruction

    QelClassId GetClassId() const override { return ClassId; }

    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(Probe));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) Probe(manager, name), source);
    }

    void Destruct(bool recursive) override
    {
        sLog.push_back(GetName());
        if (QelObject* doomed = victim) {
            victim = nullptr;
            if (lockAroundVictim) GetManager()->LockObjectLists();
            doomed->Destroy();
            if (lockAroundVictim) GetManager()->UnlockObjectLists();
        }
        if (const char* name = spawn) {
            spawn = nullptr;
            GetManager()->CreateObject(ClassId, name);
        }
        QelObject::Destruct(recursive);
    }

    QelObject* victim = nullptr;
    bool lockAroundVictim = false;
    const char* spawn = nullptr;

private:
    Probe(QelManager* manager, const char* name) : QelObject(manager, name) {}
};

class ManagerTeardown : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        Probe::ClassId = manager->RegisterRuntimeClass("Probe", QelObject::ClassId, &Probe::Allocate, nullptr, nullptr);
        Probe::sLog.clear();
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
        EXPECT_EQ(QelManager::GetDefaultManager(), nullptr);
    }

    Probe* Make(const char* name) { return static_cast<Probe*>(manager->CreateObject(Probe::ClassId, name)); }
    std::vector<QelObject*> Listed() const
    {
        const QelArray<QelObject*>& list = QelManagerTestAccess::Objects(manager);
        return std::vector<QelObject*>(list.GetArray(), list.GetArray() + list.GetCount());
    }

    QelManager* manager = nullptr;
};

} // namespace

TEST_F(ManagerTeardown, DestroysTheFirstListedObjectEachTime)
{
    std::vector<Probe*> p;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        p.push_back(Make(name));
        ASSERT_NE(p.back(), nullptr);
    }
    p[0]->victim = p[5];          // a takes f, listed later, with it
    p[2]->spawn = "x";            // c lists a new object at the end
    p[3]->victim = p[6];          // d takes g with it under a lock; the unlock sorts the list
    p[3]->lockAroundVictim = true;
    p[4]->spawn = "y";            // e, met after the sort, lists one more

    // The survivors of d's unlock come in address order: e, h and x.
    manager->Destroy();
    manager = nullptr;

    const std::vector<std::string>& log = Probe::sLog;
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 6),
              (std::vector<std::string>{"a", "f", "b", "c", "d", "g"}));
    std::vector<std::string> rest(log.begin() + 6, log.end());
    EXPECT_EQ(rest.back(), "y"); // listed after the sort, so last
    rest.pop_back();
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"e", "h", "x"}));
}

TEST_F(ManagerTeardown, SortedSurvivorsOfALockInsideTheTeardownGoInAddressOrder)
{
    // Three survivors plus one object whose destruction locks and unlocks.
    Probe* first = Make("first");
    Probe* victim = Make("victim");
    std::vector<Probe*> rest = {Make("r0"), Make("r1"), Make("r2")};
    ASSERT_TRUE(first && victim && rest[0] && rest[1] && rest[2]);
    first->victim = victim;
    first->lockAroundVictim = true;
    std::sort(rest.begin(), rest.end(),
              [](Probe* a, Probe* b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
    std::vector<std::string> expected = {"first", "victim"};
    for (Probe* r : rest) expected.push_back(r->GetName());

    manager->Destroy();
    manager = nullptr;
    EXPECT_EQ(Probe::sLog, expected);
}

TEST_F(ManagerTeardown, UnlockedRemovalTakesTheFirstOccurrence)
{
    Probe* a = Make("a");
    Probe* b = Make("b");
    Probe* c = Make("c");
    Probe* d = Make("d");
    ASSERT_TRUE(a && b && c && d);

    // Reverse, middle, then the rest: the others keep their order.
    d->Destroy();
    EXPECT_EQ(Listed(), (std::vector<QelObject*>{a, b, c}));
    b->Destroy();
    EXPECT_EQ(Listed(), (std::vector<QelObject*>{a, c}));

    // Registered by hand a second time: each removal takes the earlier entry.
    manager->RegisterObject(a);
    manager->RegisterObject(c);
    EXPECT_EQ(Listed(), (std::vector<QelObject*>{a, c, a, c}));
    manager->UnregisterObject(c);
    EXPECT_EQ(Listed(), (std::vector<QelObject*>{a, a, c}));
    manager->UnregisterObject(a);
    EXPECT_EQ(Listed(), (std::vector<QelObject*>{a, c}));

    // Objects made while locked may share an address with a destroyed one still listed; after
    // the unlock every removal still finds its own entry.
    manager->LockObjectLists();
    a->Destroy();
    Probe* e = Make("e");
    Probe* f = Make("f");
    ASSERT_TRUE(e && f);
    manager->UnlockObjectLists();
    std::vector<QelObject*> listed = Listed();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](QelObject* x, QelObject* y) {
        return reinterpret_cast<uintptr_t>(x) < reinterpret_cast<uintptr_t>(y);
    }));
    f->Destroy();
    listed.erase(std::find(listed.begin(), listed.end(), f));
    EXPECT_EQ(Listed(), listed);
    e->Destroy();
    EXPECT_EQ(Listed(), (std::vector<QelObject*>{c}));
}

// An owner destroyed with its sources takes them off the list together once its walk is done: the
// objects that stay keep their order, whatever the sources did while they went (destroyed another
// listed object, listed a new one), and a nested owner's sources go too.
TEST_F(ManagerTeardown, AnOwnerTakesItsSourcesOffTheListAndTheRestKeepTheirOrder)
{
    Probe* owner = Make("owner");
    ASSERT_NE(owner, nullptr);
    std::vector<QelObject*> kept;
    std::vector<Probe*> sources;
    for (int i = 0; i < 24; ++i) {
        Probe* stays = Make("stays");
        Probe* source = Make("source");
        ASSERT_TRUE(stays && source);
        kept.push_back(stays);
        sources.push_back(source);
        ASSERT_TRUE(owner->GetRootProperty().ConnectSourceObject(source));
    }
    Probe* nested = Make("nested");
    ASSERT_NE(nested, nullptr);
    ASSERT_TRUE(sources[3]->GetRootProperty().ConnectSourceObject(nested));
    kept.push_back(Make("last"));

    sources[5]->victim = kept[20];
    kept.erase(kept.begin() + 20);
    sources[9]->spawn = "spawned";

    owner->Destroy(true);
    std::vector<QelObject*> listed = Listed();
    ASSERT_EQ(listed.size(), kept.size() + 1);
    QelObject* spawned = listed.back();
    EXPECT_STREQ(spawned->GetName(), "spawned");
    kept.push_back(spawned);
    EXPECT_EQ(listed, kept);
    EXPECT_EQ(std::count(Probe::sLog.begin(), Probe::sLog.end(), "source"), 24);
    EXPECT_EQ(std::count(Probe::sLog.begin(), Probe::sLog.end(), "nested"), 1);

    // Single removals afterwards still find their entries.
    kept[0]->Destroy();
    kept[10]->Destroy();
    kept.erase(kept.begin() + 10);
    kept.erase(kept.begin());
    EXPECT_EQ(Listed(), kept);
}
