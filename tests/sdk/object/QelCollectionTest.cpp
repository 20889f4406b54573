#include "QelObjectTestSupport.h"

#include "sdk/object/QelCollection.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelProperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A member that can refuse to leave and writes down, by name, when it has left.
class CollectionTestMember : public QelTestObject {
public:
    inline static QelClassId ClassId;
    inline static std::vector<std::string> sLeft;

    QelClassId GetClassId() const override { return ClassId; }

    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(CollectionTestMember));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) CollectionTestMember(manager, name), source);
    }

    bool ConnectNotify(const QelConnectEvent& event) override
    {
        if (event.kind == kQelDisconnectRequest && refuseToLeave) return false;
        if (event.kind == kQelDisconnectEnd) sLeft.push_back(GetName());
        return true;
    }

    bool refuseToLeave = false;

protected:
    CollectionTestMember(QelManager* manager, const char* name) : QelTestObject(manager, name) {}
};

class QelCollectionTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CollectionTestMember::ClassId = manager->RegisterRuntimeClass(
            "QelCollectionTestMember", QelTestObject::ClassId, &CollectionTestMember::Allocate, nullptr, nullptr);
        CollectionTestMember::sLeft.clear();
    }

    CollectionTestMember* NewMember(const char* name)
    {
        return static_cast<CollectionTestMember*>(manager->CreateObject(CollectionTestMember::ClassId, name));
    }

    static std::vector<std::string> MemberNames(const QelCollection* collection)
    {
        std::vector<std::string> names;
        const QelProperty& root = collection->GetRootProperty();
        for (int i = 0; i < root.GetSourceObjectCount(); ++i) names.push_back(root.GetSourceObject(i)->GetName());
        return names;
    }
};

TEST_F(QelCollectionTest, CreationFollowsTheObjectProtocol)
{
    EXPECT_EQ(QelCollection::Create(static_cast<QelManager*>(nullptr), "A"), nullptr);
    EXPECT_EQ(QelCollection::CreateInContainer(nullptr, "A"), nullptr);

    QelCollection* outer = QelCollection::Create(manager, "Outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetClassId(), QelCollection::ClassId);
    EXPECT_STREQ(outer->GetNameWithTypePrefix().Buffer(), "Collection::Outer");

    // Made in a container: the same manager, and connected to it as a source.
    QelCollectionExclusive* inner = QelCollectionExclusive::CreateInContainer(outer, "Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetManager(), manager);
    EXPECT_TRUE(inner->GetClassId().Is(QelCollection::ClassId));
    EXPECT_TRUE(outer->IsMember(inner));
    EXPECT_STREQ(inner->GetNameWithTypePrefix().Buffer(), "CollectionExclusive::Inner");
}

TEST_F(QelCollectionTest, MembersKeepConnectionOrderAndRepeats)
{
    QelCollection* collection = QelCollection::Create(manager, "Group");
    QelTestObject* a = NewTestObject("a");
    QelTestObject* b = NewTestObject("b");
    QelTestObject* c = NewTestObject("c");

    EXPECT_FALSE(collection->AddMember(nullptr));
    EXPECT_TRUE(collection->AddMember(b));
    EXPECT_TRUE(collection->AddMember(a));
    EXPECT_TRUE(collection->AddMember(c));
    EXPECT_TRUE(collection->AddMember(a)); // a second entry, not a no-op
    EXPECT_EQ(MemberNames(collection), (std::vector<std::string>{"b", "a", "c", "a"}));

    // Class-restricted queries are the root property's source queries.
    EXPECT_EQ(collection->GetRootProperty().GetSourceObjectCount(QelTestObject::ClassId), 4);
    EXPECT_EQ(collection->GetRootProperty().GetSourceObjectCount(QelCollection::ClassId), 0);

    // Each removal takes one entry; the object stays a member until the last one goes.
    EXPECT_TRUE(collection->RemoveMember(a));
    EXPECT_TRUE(collection->IsMember(a));
    EXPECT_TRUE(collection->RemoveMember(a));
    EXPECT_FALSE(collection->IsMember(a));
    EXPECT_FALSE(collection->RemoveMember(a));
    EXPECT_FALSE(collection->RemoveMember(nullptr));
    EXPECT_FALSE(collection->IsMember(nullptr));
    EXPECT_EQ(MemberNames(collection), (std::vector<std::string>{"b", "c"}));
    // Membership runs one way: the collection is not a member of its member.
    EXPECT_EQ(a->GetRootProperty().GetSourceObjectCount(), 0);
}

TEST_F(QelCollectionTest, ClearRemovesEveryMemberLastFirst)
{
    QelCollection* collection = QelCollection::Create(manager, "Group");
    EXPECT_TRUE(collection->Clear()); // empty

    CollectionTestMember* first = NewMember("first");
    CollectionTestMember* second = NewMember("second");
    CollectionTestMember* third = NewMember("third");
    for (QelObject* member : {static_cast<QelObject*>(first), static_cast<QelObject*>(second),
                              static_cast<QelObject*>(third)})
        collection->AddMember(member);

    EXPECT_TRUE(collection->Clear());
    EXPECT_EQ(CollectionTestMember::sLeft, (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(collection->GetRootProperty().GetSourceObjectCount(), 0);
    // The members are released, not destroyed.
    EXPECT_STREQ(first->GetName(), "first");
}

TEST_F(QelCollectionTest, ClearReportsARefusalAndStillRemovesTheOthers)
{
    QelCollection* collection = QelCollection::Create(manager, "Group");
    CollectionTestMember* stays = NewMember("stays");
    CollectionTestMember* goes = NewMember("goes");
    stays->refuseToLeave = true;
    collection->AddMember(goes);
    collection->AddMember(stays);
    collection->AddMember(goes);

    EXPECT_FALSE(collection->Clear());
    EXPECT_EQ(MemberNames(collection), (std::vector<std::string>{"stays"}));
    EXPECT_FALSE(collection->RemoveMember(stays));
    EXPECT_TRUE(collection->IsMember(stays));
}

TEST_F(QelCollectionTest, SetMembersObjectFlag8ReachesEveryMember)
{
    QelCollection* collection = QelCollection::Create(manager, "Group");
    QelTestObject* a = NewTestObject("a");
    QelTestObject* b = NewTestObject("b");
    QelTestObject* outsider = NewTestObject("outsider");
    collection->AddMember(a);
    collection->AddMember(b);

    collection->SetMembersObjectFlag8(true);
    EXPECT_TRUE(a->GetObjectFlag8());
    EXPECT_TRUE(b->GetObjectFlag8());
    EXPECT_FALSE(outsider->GetObjectFlag8());
    EXPECT_FALSE(collection->GetObjectFlag8());
    collection->SetMembersObjectFlag8(false);
    EXPECT_FALSE(a->GetObjectFlag8());
    EXPECT_FALSE(b->GetObjectFlag8());
}

TEST_F(QelCollectionTest, ExclusiveMembershipHoldsPerClass)
{
    QelCollectionExclusive* first = QelCollectionExclusive::Create(manager, "First");
    QelCollectionExclusive* second = QelCollectionExclusive::Create(manager, "Second");
    QelCollection* plain = QelCollection::Create(manager, "Plain");
    QelTestObject* object = NewTestObject("object");
    QelTestObject* other = NewTestObject("other");

    EXPECT_FALSE(first->AddMember(nullptr));
    EXPECT_TRUE(first->AddMember(object));
    // Neither the same collection again nor another one of its class takes it.
    EXPECT_FALSE(first->AddMember(object));
    EXPECT_FALSE(second->AddMember(object));
    EXPECT_FALSE(second->IsMember(object));
    EXPECT_TRUE(first->IsMember(object));
    EXPECT_EQ(first->GetRootProperty().GetSourceObjectCount(), 1);
    // A plain collection is not of the exclusive class and does not care either.
    EXPECT_TRUE(plain->AddMember(object));
    EXPECT_TRUE(second->AddMember(other));

    // Leaving the first collection frees the object for the second.
    EXPECT_TRUE(first->RemoveMember(object));
    EXPECT_TRUE(second->AddMember(object));
    EXPECT_EQ(MemberNames(second), (std::vector<std::string>{"other", "object"}));
    EXPECT_TRUE(plain->IsMember(object));

    // A plain collection holding an object does not keep an exclusive one from taking it.
    QelTestObject* shared = NewTestObject("shared");
    EXPECT_TRUE(plain->AddMember(shared));
    EXPECT_TRUE(first->AddMember(shared));
}

TEST_F(QelCollectionTest, ExclusiveMembershipCountsDerivedCollections)
{
    // A class derived from the exclusive collection, as a display layer is.
    const QelClassId layerClass = manager->RegisterRuntimeClass(
        "QelCollectionTestLayer", QelCollectionExclusive::ClassId, &QelCollectionExclusive::Allocate, nullptr, nullptr);
    ASSERT_TRUE(layerClass.IsValid());
    auto* layer = static_cast<QelCollectionExclusive*>(manager->CreateObject(layerClass, "Layer"));
    ASSERT_NE(layer, nullptr);
    QelCollectionExclusive* exclusive = QelCollectionExclusive::Create(manager, "Exclusive");
    QelTestObject* object = NewTestObject("object");

    EXPECT_TRUE(layer->AddMember(object));
    EXPECT_FALSE(exclusive->AddMember(object));
    EXPECT_TRUE(layer->RemoveMember(object));
    EXPECT_TRUE(exclusive->AddMember(object));
    EXPECT_FALSE(layer->AddMember(object));
}

TEST_F(QelCollectionTest, DestroyingACollectionReleasesItsMembers)
{
    QelCollection* collection = QelCollection::Create(manager, "Group");
    QelTestObject* member = NewTestObject("member");
    QelCollectionExclusive* exclusive = QelCollectionExclusive::Create(manager, "Layer");
    collection->AddMember(member);
    exclusive->AddMember(member);

    collection->Destroy();
    exclusive->Destroy();
    EXPECT_EQ(member->GetRootProperty().GetDestinationObjectCount(), 0);
    // Free again for a new exclusive collection.
    EXPECT_TRUE(QelCollectionExclusive::Create(manager, "Next")->AddMember(member));
}

} // namespace
