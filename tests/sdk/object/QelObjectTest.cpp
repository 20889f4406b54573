#include "QelObjectTestSupport.h"

#include "sdk/core/QelPropertyHandle.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelStringList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

double SizeOf(const QelObject* object)
{
    double value = -1.0;
    object->GetRootProperty().Find("Size", true).Get(&value, kQelValueNumber);
    return value;
}

} // namespace

TEST_F(ObjectModelTest, UniqueIdsCountUpAndAreNeverReused)
{
    QelObject* a = NewTestObject("a");
    QelObject* b = NewTestObject("b");
    ASSERT_TRUE(a && b);
    const int64_t idB = b->GetUniqueID();
    EXPECT_EQ(idB, a->GetUniqueID() + 1);
    b->Destroy();
    QelObject* c = NewTestObject("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetUniqueID(), idB + 1);
}

TEST_F(ObjectModelTest, FlagsFromConstructionToUse)
{
    QelTestObject* object = NewTestObject("flags");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->flagsInConstructor, 0x24u);
    EXPECT_EQ(object->GetAllObjectFlags(), 0x25u);
    EXPECT_TRUE(object->GetObjectFlags(kQelObjectFlagContentLoaded));

    EXPECT_TRUE(object->GetObjectFlags(kQelObjectFlagSystem | kQelObjectFlagSavable)) << "any of the bits";
    EXPECT_FALSE(object->GetObjectFlags(kQelObjectFlagSystem | kQelObjectFlag8));
    object->SetObjectFlags(kQelObjectFlagSavable | kQelObjectFlagContentLoaded, false);
    EXPECT_EQ(object->GetAllObjectFlags(), 0x01u);
    object->SetObjectFlag8(true);
    EXPECT_TRUE(object->GetObjectFlag8());
    EXPECT_EQ(object->GetAllObjectFlags(), 0x09u);
    object->SetAllObjectFlags(0x10025u);
    EXPECT_TRUE(object->GetObjectFlags(kQelObjectFlagClassPrivate));
    EXPECT_FALSE(object->GetObjectFlag8());
}

TEST_F(ObjectModelTest, CreateFormsAndAbstractClasses)
{
    EXPECT_EQ(QelObject::Create(static_cast<QelManager*>(nullptr), "x"), nullptr);
    EXPECT_EQ(QelObject::Create(static_cast<QelObject*>(nullptr), "x"), nullptr);

    QelObject* container = QelObject::Create(manager, "container");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetClassId(), QelObject::ClassId);
    QelObject* inside = QelObject::Create(container, "inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetManager(), manager);

    const QelClassId abstract =
        manager->RegisterRuntimeClass("Abstract", QelObject::ClassId, nullptr, "Abstract", nullptr);
    EXPECT_EQ(manager->CreateObject(abstract, "never"), nullptr);
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).GetCount(), 2);
}

TEST_F(ObjectModelTest, Names)
{
    QelObject* unnamed = NewTestObject(nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->GetName(), "");
    EXPECT_STREQ(unnamed->GetInitialName(), "");

    QelObject* object = NewTestObject("Cube");
    ASSERT_NE(object, nullptr);
    object->SetName("Box");
    EXPECT_STREQ(object->GetName(), "Box");
    EXPECT_STREQ(object->GetInitialName(), "Cube");
    EXPECT_STREQ(object->GetNameAsString().Buffer(), "Box");
    object->SetInitialName("Sphere");
    EXPECT_STREQ(object->GetName(), "Sphere");
    EXPECT_STREQ(object->GetInitialName(), "Sphere");

    // The prefix comes from the runtime class, inherited along its parents.
    EXPECT_STREQ(object->GetTypePrefix().Buffer(), "Test::");
    EXPECT_STREQ(object->GetNameWithTypePrefix().Buffer(), "Test::Sphere");
    const QelClassId plug =
        manager->RegisterRuntimeClass("TestPlug", QelTestObject::ClassId, &QelTestObject::Allocate, nullptr, nullptr);
    QelObject* plugged = manager->CreateObject(plug, "P");
    ASSERT_NE(plugged, nullptr);
    EXPECT_STREQ(plugged->GetNameWithTypePrefix().Buffer(), "Test::P");
    QelClassId(plug).SetObjectNamePrefix("Plug::");
    EXPECT_STREQ(plugged->GetNameWithTypePrefix().Buffer(), "Plug::P");
    QelObject* base = QelObject::Create(manager, "plain");
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->GetNameWithTypePrefix().Buffer(), "plain");

    struct SpaceCase {
        const char* name;
        const char* nameSpace;
        const char* withoutSpace;
    };
    const SpaceCase spaces[] = {
        {"ns:Cube", "ns", "Cube"},
        {"Cube", "", "Cube"},
        {"Cube", "other", "Cube"}, // a name space the name does not carry removes nothing
        {"a:b:Cube", "a:b", "Cube"},
        {"ns", "ns", ""},
    };
    for (const SpaceCase& c : spaces) {
        object->SetName(c.name);
        object->SetNameSpace(c.nameSpace);
        EXPECT_STREQ(object->GetNameWithoutNameSpace().Buffer(), c.withoutSpace) << c.name << " / " << c.nameSpace;
        EXPECT_STREQ(object->GetNameSpaceOnly().Buffer(), c.nameSpace);
    }

    object->SetNameSpace("a:b:c");
    QelArray<QelString*> levels = object->GetNameSpaceArray(':');
    ASSERT_EQ(levels.GetCount(), 3);
    EXPECT_STREQ(levels[0]->Buffer(), "c");
    EXPECT_STREQ(levels[1]->Buffer(), "b");
    EXPECT_STREQ(levels[2]->Buffer(), "a");
    levels.DestroyItemsAndClear();
    object->SetNameSpace("");
    EXPECT_EQ(object->GetNameSpaceArray(':').GetCount(), 0);
}

TEST(QelObjectStatic, StripPrefixAndLastColon)
{
    struct Case {
        const char* text;
        const char* stripPrefix;
        const char* stripToLastColon;
    };
    const Case cases[] = {
        {"Model::Cube", "Cube", "Cube"},
        {"Cube", "Cube", "Cube"},
        {"A::B::C", "B::C", "C"},
        {"ns:Cube", "ns:Cube", "Cube"},
        {"Cube:", "Cube:", ""},
        {"", "", ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(QelObject::StripPrefix(c.text).Buffer(), c.stripPrefix) << (c.text ? c.text : "(null)");
        EXPECT_STREQ(QelObject::StripToLastColon(c.text).Buffer(), c.stripToLastColon) << (c.text ? c.text : "(null)");
    }
}

TEST_F(ObjectModelTest, BaseOperations)
{
    QelObject* object = QelObject::Create(manager, "base");
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetTypeName().Buffer(), "");
    EXPECT_EQ(object->GetTypeFlags().GetCount(), 0);
    EXPECT_FALSE(object->ReservedQuery());
    EXPECT_STREQ(object->Localize("text"), "text");
    EXPECT_STREQ(object->Localize("text", "default"), "default");
    EXPECT_EQ(object->GetReferenceSource(), nullptr);
    EXPECT_EQ(object->GetEmitter().HasListeners(), false);

    EXPECT_FALSE(QelObject::IsBulkTeardown());
    QelObject::SetBulkTeardown(true);
    EXPECT_TRUE(QelObject::IsBulkTeardown());
    QelObject::SetBulkTeardown(false);
    EXPECT_FALSE(QelObject::IsBulkTeardown());
}

TEST_F(ObjectModelTest, ClassTemplateIsBuiltByTheFirstObjectAndResetByTheLast)
{
    EXPECT_FALSE(QelTestObject::ClassId.GetClassRootProperty()->IsValid());
    QelTestObject* first = NewTestObject("first");
    ASSERT_NE(first, nullptr);
    const QelPropertyHandle classRoot = first->GetClassRootProperty();
    ASSERT_TRUE(classRoot.IsValid());
    EXPECT_STREQ(classRoot.GetName(), "QelTestObject");
    EXPECT_EQ(QelTestObject::ClassId.GetInstanceCount(), 1);

    // The first object's declarations went into the template; its own page holds no value.
    const QelPropertyHandle size = first->GetRootProperty().Find("Size", true);
    ASSERT_TRUE(size.IsValid());
    EXPECT_EQ(size.GetValueInheritType(false), 1);
    EXPECT_TRUE(classRoot.Find("Size", true).IsValid());
    EXPECT_EQ(first->CountProperties(), 3);
    EXPECT_EQ(SizeOf(first), kTestSizeDefault);
    EXPECT_EQ(first->GetRootProperty().GetOwner(), first);

    QelTestObject* second = NewTestObject("second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetClassRootProperty(), classRoot);
    EXPECT_EQ(second->CountProperties(), 3);
    EXPECT_EQ(QelTestObject::sConstructCalls, (std::vector<bool>{true, false}));

    // A value set on one object stays with it; the other keeps the default.
    const double changed = 7.0;
    ASSERT_TRUE(second->GetRootProperty().Find("Size", true).Set(&changed, kQelValueNumber, false));
    EXPECT_EQ(SizeOf(second), changed);
    EXPECT_EQ(SizeOf(first), kTestSizeDefault);

    // The template stays while any object of the class lives.
    first->Destroy();
    EXPECT_EQ(QelTestObject::ClassId.GetInstanceCount(), 1);
    EXPECT_EQ(second->GetClassRootProperty(), classRoot);
    EXPECT_EQ(SizeOf(second), changed);
    second->Destroy();
    EXPECT_EQ(QelTestObject::ClassId.GetInstanceCount(), 0);
    EXPECT_FALSE(QelTestObject::ClassId.GetClassRootProperty()->IsValid());

    // The next object builds it again.
    QelTestObject::sConstructCalls.clear();
    QelTestObject* again = NewTestObject("again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(QelTestObject::sConstructCalls, std::vector<bool>{true});
    EXPECT_EQ(SizeOf(again), kTestSizeDefault);
}

TEST_F(ObjectModelTest, ObjectMadeFromAReferenceSourceFollowsIt)
{
    QelTestObject* source = NewTestObject("source");
    ASSERT_NE(source, nullptr);
    source->SetObjectFlags(kQelObjectFlag8, true);
    const double sourceSize = 4.0;
    source->GetRootProperty().Find("Size", true).Set(&sourceSize, kQelValueNumber, false);

    QelTestObject* clone = NewTestObject("clone", source);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetReferenceSource(), source);
    EXPECT_EQ(clone->GetAllObjectFlags(), source->GetAllObjectFlags());
    EXPECT_EQ(QelTestObject::sConstructCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(QelTestObject::ClassId.GetInstanceCount(), 2);

    // Unchanged values follow the source.
    EXPECT_EQ(SizeOf(clone), sourceSize);
    const double later = 9.0;
    source->GetRootProperty().Find("Size", true).Set(&later, kQelValueNumber, false);
    EXPECT_EQ(SizeOf(clone), later);

    // Destroying the source leaves the clone complete.
    source->Destroy();
    EXPECT_EQ(clone->GetReferenceSource(), nullptr);
    EXPECT_EQ(SizeOf(clone), later);
    EXPECT_EQ(clone->CountProperties(), 3);

    // A source of a derived class cannot lend its page to a base-class object, though the
    // object still takes its runtime class.
    QelObject* plain = manager->CreateObject(QelObject::ClassId, "plain", nullptr, clone);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetReferenceSource(), nullptr);
    EXPECT_EQ(plain->CountProperties(), 0);
    EXPECT_EQ(plain->GetRuntimeClassId(), QelTestObject::ClassId);
}
