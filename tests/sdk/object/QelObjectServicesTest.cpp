#include "QelPropertyTestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMessage.h"
#include "sdk/core/QelMessageEmitter.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/object/QelProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

TEST_F(PropertyTest, UserDataKeepsOnePairPerKey)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    int a = 0, b = 0;
    const int64_t key = lamp->GetUniqueID();
    const int64_t otherKey = key + (int64_t(1) << 40); // differs only above 32 bits
    EXPECT_EQ(lamp->GetUserDataPtr(key), nullptr);
    EXPECT_TRUE(lamp->SetUserDataPtr(key, &a));
    EXPECT_TRUE(lamp->SetUserDataPtr(otherKey, &b));
    EXPECT_EQ(lamp->GetUserDataPtr(key), &a);
    EXPECT_EQ(lamp->GetUserDataPtr(otherKey), &b);
    EXPECT_TRUE(lamp->SetUserDataPtr(key, &b));
    EXPECT_EQ(lamp->GetUserDataPtr(key), &b);
    EXPECT_TRUE(lamp->SetUserDataPtr(key, nullptr));
    EXPECT_EQ(lamp->GetUserDataPtr(key), nullptr);
    EXPECT_EQ(lamp->GetUserDataPtr(otherKey), &b);
    // Many keys grow the table; destruction frees it (the leak checker watches).
    for (int64_t k = 100; k < 200; ++k) ASSERT_TRUE(lamp->SetUserDataPtr(k, &a));
    EXPECT_EQ(lamp->GetUserDataPtr(150), &a);
    lamp->Destroy();
}

TEST_F(PropertyTest, ContentLockCount)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->IsContentLoaded());
    EXPECT_TRUE(lamp->ContentIsLocked()) << "a new object starts at 1";
    EXPECT_EQ(lamp->ContentIncrementLockCount(), 2);
    EXPECT_EQ(lamp->ContentDecrementLockCount(), 1);
    EXPECT_EQ(lamp->ContentDecrementLockCount(), 0);
    EXPECT_FALSE(lamp->ContentIsLocked());
    EXPECT_EQ(lamp->ContentDecrementLockCount(), 0) << "never below 0";
}

TEST_F(PropertyTest, ReferencesFollowDerivedPages)
{
    QelLampObject* source = NewLamp("source");
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->IsReferenced());
    QelObject* a = source->Clone(1);
    QelObject* b = source->Clone(1);
    QelObject* plain = source->Clone(0);
    ASSERT_TRUE(a && b && plain);
    EXPECT_EQ(source->GetReferencedByCount(), 2);
    EXPECT_TRUE(source->IsReferenced());
    EXPECT_FALSE(source->IsAReference());
    EXPECT_TRUE(a->IsAReference());
    EXPECT_FALSE(plain->IsAReference());
    EXPECT_EQ(source->GetReferencedBy(0), a);
    EXPECT_EQ(source->GetReferencedBy(1), b);
    EXPECT_EQ(source->GetReferencedBy(2), nullptr);
    EXPECT_EQ(source->GetReferencedBy(-1), nullptr);
    b->Destroy();
    EXPECT_EQ(source->GetReferencedByCount(), 1);
}

TEST_F(PropertyTest, CopyTakesNamesAndValues)
{
    QelLampObject* from = NewLamp("from");
    QelLampObject* to = NewLamp("to");
    QelTestObject* stranger = NewTestObject("stranger");
    ASSERT_TRUE(from && to && stranger);
    from->SetInitialName("initial");
    from->SetName("current");
    from->SetNameSpace("ns");
    ASSERT_TRUE(from->FindProperty("Intensity").Set(12.0));
    ASSERT_TRUE(from->FindPropertyHierarchical("Shape|Radius").Set(2.0f));
    // A dynamic property with a nested one, and a reference-valued one.
    QelProperty extra = QelProperty::Create(from, QelGetStandardDataType(kQelDataTypeVector), "Extra", "Extra label");
    ASSERT_TRUE(extra.ModifyFlag(kQelPropertyFlagUserDefined, true));
    ASSERT_TRUE(extra.Set(QelDouble3(4, 5, 6)));
    QelProperty inner = QelProperty::Create(extra, QelGetStandardDataType(kQelDataTypeInteger), "Inner");
    ASSERT_TRUE(inner.Set(9));
    QelProperty link = QelProperty::Create(from, QelGetStandardDataType(kQelDataTypeReference), "Link");
    QelProperty::Create(link, QelGetStandardDataType(kQelDataTypeInteger), "BelowLink");

    EXPECT_FALSE(to->CanCopyFrom(stranger));
    EXPECT_FALSE(to->CanCopyFrom(to));
    EXPECT_FALSE(to->CanCopyFrom(nullptr));
    EXPECT_TRUE(to->CanCopyFrom(from));
    EXPECT_EQ(&to->Copy(*stranger), to);
    EXPECT_STREQ(to->GetName(), "to") << "another class: nothing happens";
    EXPECT_TRUE(to->PropertyValuesDiffer(from));

    EXPECT_EQ(&to->Copy(*from), to);
    EXPECT_STREQ(to->GetInitialName(), "initial");
    EXPECT_STREQ(to->GetName(), "current");
    EXPECT_STREQ(to->GetNameSpaceOnly().Buffer(), "") << "the name space is not copied";
    EXPECT_DOUBLE_EQ(to->FindProperty("Intensity").Get<double>(), 12.0);
    EXPECT_FLOAT_EQ(to->FindPropertyHierarchical("Shape|Radius").Get<float>(), 2.0f);
    QelProperty copied = to->FindProperty("Extra");
    ASSERT_TRUE(copied.IsValid());
    EXPECT_EQ(copied.Get<QelDouble3>(), QelDouble3(4, 5, 6));
    EXPECT_STREQ(copied.GetLabel().Buffer(), "Extra label");
    EXPECT_TRUE(copied.GetFlag(kQelPropertyFlagUserDefined));
    EXPECT_EQ(to->FindPropertyHierarchical("Extra|Inner").Get<int>(), 9);
    EXPECT_FALSE(to->FindProperty("Link").IsValid()) << "reference-valued properties are skipped";
    EXPECT_FALSE(to->FindPropertyHierarchical("Link|BelowLink").IsValid());
    EXPECT_FALSE(to->ComparePropertyValues(from)) << "the counts differ by the skipped properties";
}

TEST_F(PropertyTest, CompareAndResetToDefaults)
{
    QelLampObject* a = NewLamp("a");
    QelLampObject* b = NewLamp("b");
    QelTestObject* stranger = NewTestObject("stranger");
    ASSERT_TRUE(a && b && stranger);
    EXPECT_TRUE(a->ComparePropertyValues(b));
    EXPECT_FALSE(a->ComparePropertyValues(stranger));
    EXPECT_FALSE(a->ComparePropertyValues(nullptr));

    ASSERT_TRUE(b->FindProperty("Mode").Set(2));
    EXPECT_TRUE(a->PropertyValuesDiffer(b));
    ASSERT_TRUE(a->FindProperty("Mode").Set(2));
    EXPECT_FALSE(a->PropertyValuesDiffer(b));

    // Same count, created in another order: matched by name below the root.
    const QelDataType& number = QelGetStandardDataType(kQelDataTypeNumber);
    QelProperty::Create(a, number, "X").Set(1.0);
    QelProperty::Create(a, number, "Y").Set(2.0);
    QelProperty::Create(b, number, "Y").Set(2.0);
    QelProperty::Create(b, number, "X").Set(1.0);
    EXPECT_TRUE(a->ComparePropertyValues(b));
    b->FindProperty("X").Set(1.5);
    EXPECT_FALSE(a->ComparePropertyValues(b));

    // Reference-valued properties are not compared.
    QelProperty::Create(a, QelGetStandardDataType(kQelDataTypeReference), "R");
    QelProperty::Create(b, QelGetStandardDataType(kQelDataTypeReference), "R");
    b->FindProperty("X").Set(1.0);
    EXPECT_TRUE(a->ComparePropertyValues(b));

    ASSERT_TRUE(a->FindProperty("Intensity").Set(3.0));
    a->ResetPropertiesToDefault();
    EXPECT_DOUBLE_EQ(a->FindProperty("Intensity").Get<double>(), kLampIntensityDefault);
    EXPECT_EQ(a->FindProperty("Mode").Get<int>(), kLampModeDefault);
    EXPECT_TRUE(a->FindProperty("Intensity").HasDefaultValue());
    EXPECT_DOUBLE_EQ(a->FindProperty("X").Get<double>(), 1.0) << "dynamic properties stay as they are";
}

// A reset leaves the object as the walk over every class default does: the same values, the
// same values held or inherited, the same writes told to the owner in the same order.
TEST_F(PropertyTest, ResetMatchesTheWalkOverEveryDefault)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(QelLampObject*)> edit;
        bool nanDefault = false; // the class's own Intensity reads NaN
    };
    const Case cases[] = {
        {"untouched", [](QelLampObject*) {}},
        {"one value", [](QelLampObject* lamp) { lamp->FindProperty("Intensity").Set(3.0); }},
        {"nested and enum",
         [](QelLampObject* lamp) {
             lamp->FindPropertyHierarchical("Shape|Radius").Set(2.0f);
             lamp->FindProperty("Mode").Set(2);
             lamp->FindProperty("Color").Set(QelDouble3(0.5, 0.5, 0.5));
         }},
        {"held default", [](QelLampObject* lamp) { lamp->FindProperty("Url").GetHandle().SetValueInheritType(0); }},
        {"not a number",
         [nan](QelLampObject* lamp) { lamp->FindProperty("Intensity").GetHandle().Set(&nan, kQelValueNumber, false); }},
        {"dynamic",
         [](QelLampObject* lamp) {
             QelProperty::Create(lamp, QelGetStandardDataType(kQelDataTypeNumber), "X").Set(1.0);
             lamp->FindProperty("Visibility").Set(false);
         }},
        {"vetoed",
         [](QelLampObject* lamp) {
             lamp->FindProperty("Intensity").Set(3.0);
             lamp->vetoWrites = true;
         }},
        {"default not a number", [](QelLampObject*) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelLampObject* reset = NewLamp("reset");
        QelLampObject* walked = NewLamp("walked");
        ASSERT_TRUE(reset && walked);
        QelPropertyHandle classIntensity = reset->GetClassRootProperty().Find("Intensity", true);
        ASSERT_TRUE(classIntensity.IsValid());
        const double intensity = c.nanDefault ? nan : kLampIntensityDefault;
        ASSERT_TRUE(classIntensity.Set(&intensity, kQelValueNumber, false));
        c.edit(reset);
        c.edit(walked);
        reset->log.clear();
        walked->log.clear();
        reset->ResetPropertiesToDefault();
        QelObject::CopyPropertyValues(walked->GetRootProperty(), QelProperty(walked->GetClassRootProperty()));
        auto writes = [](const QelLampObject* lamp) {
            std::vector<std::string> names;
            for (const auto& [type, name] : lamp->log)
                if (type == kQelPropertyNotifySet) names.push_back(name);
            return names;
        };
        EXPECT_EQ(writes(reset), writes(walked));
        int count = 0;
        for (QelProperty mine = reset->GetFirstProperty(); mine.IsValid();
             mine = reset->GetNextProperty(mine), ++count) {
            const QelString path = mine.GetHierarchicalName();
            SCOPED_TRACE(path.Buffer());
            QelProperty theirs = walked->FindPropertyHierarchical(path.Buffer());
            ASSERT_TRUE(theirs.IsValid());
            EXPECT_EQ(mine.GetValueInheritType(), theirs.GetValueInheritType());
            if (mine.GetHandle().GetValueType() == kQelValueNumber)
                EXPECT_EQ(std::isnan(mine.Get<double>()), std::isnan(theirs.Get<double>()));
            if (mine.GetHandle().GetValueType() != kQelValueUndefined && !std::isnan(mine.Get<double>()))
                EXPECT_TRUE(mine.CompareValue(theirs));
        }
        EXPECT_EQ(count, walked->CountProperties());
        classIntensity.Set(&kLampIntensityDefault, kQelValueNumber, false);
        reset->Destroy();
        walked->Destroy();
    }
}

TEST_F(PropertyTest, CloneKinds)
{
    QelLampObject* source = NewLamp("source");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->FindProperty("Intensity").Set(30.0));

    EXPECT_EQ(source->Clone(2), nullptr);
    EXPECT_EQ(source->Clone(-1), nullptr);

    auto* copy = static_cast<QelLampObject*>(source->Clone(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassId(), QelLampObject::ClassId);
    EXPECT_STREQ(copy->GetName(), "source");
    EXPECT_EQ(copy->GetReferenceSource(), nullptr);
    EXPECT_DOUBLE_EQ(copy->FindProperty("Intensity").Get<double>(), 30.0);
    EXPECT_TRUE(copy->ComparePropertyValues(source));

    auto* reference = static_cast<QelLampObject*>(source->Clone(1));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->GetReferenceSource(), source);
    EXPECT_EQ(reference->FindProperty("Intensity").GetValueInheritType(), 1) << "nothing stored of its own";
    ASSERT_TRUE(source->FindProperty("Intensity").Set(31.0));
    EXPECT_DOUBLE_EQ(reference->FindProperty("Intensity").Get<double>(), 31.0);
    EXPECT_DOUBLE_EQ(copy->FindProperty("Intensity").Get<double>(), 30.0);
}

TEST_F(PropertyTest, UrlProperty)
{
    QelLampObject* lamp = NewLamp("lamp");
    QelTestObject* plain = NewTestObject("plain");
    ASSERT_TRUE(lamp && plain);
    EXPECT_STREQ(lamp->GetUrl().Buffer(), "");
    EXPECT_TRUE(lamp->SetUrl("textures/wood.png"));
    EXPECT_STREQ(lamp->GetUrl().Buffer(), "textures/wood.png");
    EXPECT_STREQ(lamp->FindProperty("Url").GetString().Buffer(), "textures/wood.png");
    EXPECT_FALSE(plain->SetUrl("x"));
    EXPECT_STREQ(plain->GetUrl().Buffer(), "");
}

namespace {

struct CountingListener : QelMessageListener {
    void Receive(QelMessage* message) override
    {
        QelString text;
        if (message->GetArgument("text", text)) texts.push_back(text.Buffer());
    }
    std::vector<std::string> texts;
};

} // namespace

TEST_F(PropertyTest, MessagesGoThroughTheManager)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    CountingListener listener;
    manager->GetMessageEmitter().AddListener(&listener);
    QelMessage* message = QelMessage::Create("QelLogMsg:Debug");
    ASSERT_NE(message, nullptr);
    message->AddArgument("text", "hello");
    lamp->EmitMessage(message);
    EXPECT_EQ(listener.texts, (std::vector<std::string>{"hello"}));
    lamp->EmitMessage(nullptr);
    manager->GetMessageEmitter().RemoveListener(&listener);
}

TEST_F(PropertyTest, ImplementationsAreDestinationsWithOneDefault)
{
    QelLampObject* material = NewLamp("material");
    QelLampObject* first = NewLamp("first");
    QelLampObject* second = NewLamp("second");
    ASSERT_TRUE(material && first && second);
    EXPECT_FALSE(material->AddImplementation(nullptr));
    EXPECT_TRUE(material->AddImplementation(first));
    EXPECT_TRUE(material->GetRootProperty().IsConnectedDestinationObject(first));

    EXPECT_FALSE(material->SetDefaultImplementation(second)) << "never added";
    EXPECT_FALSE(material->HasDefaultImplementation());
    ASSERT_TRUE(material->SetDefaultImplementation(first));
    EXPECT_FALSE(material->SetDefaultImplementation(second));
    EXPECT_EQ(material->GetDefaultImplementation(), first) << "a refused default leaves the old one";

    EXPECT_TRUE(material->AddImplementation(second));
    EXPECT_TRUE(material->RemoveImplementation(second));
    EXPECT_EQ(material->GetDefaultImplementation(), first);
    EXPECT_TRUE(material->RemoveImplementation(first));
    EXPECT_FALSE(material->HasDefaultImplementation());
    EXPECT_FALSE(material->GetRootProperty().IsConnectedDestinationObject(first));
}

TEST_F(PropertyTest, CollectSourceObjectsIsBoundedByDepth)
{
    // a <- b <- c <- a (a cycle), d's property feeds a property of a, and a test object feeds a.
    QelLampObject* a = NewLamp("a");
    QelLampObject* b = NewLamp("b");
    QelLampObject* c = NewLamp("c");
    QelLampObject* d = NewLamp("d");
    QelTestObject* other = NewTestObject("other");
    ASSERT_TRUE(a && b && c && d && other);
    ASSERT_TRUE(a->GetRootProperty().ConnectSourceObject(b));
    ASSERT_TRUE(b->GetRootProperty().ConnectSourceObject(c));
    ASSERT_TRUE(c->GetRootProperty().ConnectSourceObject(a));
    ASSERT_TRUE(a->GetRootProperty().ConnectSourceObject(other));
    ASSERT_TRUE(a->FindProperty("Intensity").ConnectSourceProperty(d->FindProperty("Intensity")));
    const QelCriteria lamps = QelCriteria::ObjectType(QelLampObject::ClassId);

    struct Case {
        int depth;
        std::vector<QelObject*> expected;
    };
    const Case cases[] = {
        {0, {}}, {256, {}}, {1, {b, d}}, {2, {b, c, d}}, {255, {a, b, c, d}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.depth);
        QelObjectSet set;
        const int added = QelCollectSourceObjects(set, a, lamps, test.depth);
        EXPECT_EQ(added, int(test.expected.size()));
        EXPECT_EQ(set.GetCount(), int(test.expected.size()));
        for (QelObject* object : test.expected) EXPECT_NE(set.Find(object), nullptr) << object->GetName();
    }

    // Objects already in the set are neither counted nor expanded again.
    QelObjectSet set;
    set.Insert(b);
    EXPECT_EQ(QelCollectSourceObjects(set, a, lamps, 255), 1) << "only d: b is known and not expanded";
    EXPECT_EQ(QelCollectSourceObjects(set, nullptr, lamps, 3), 0);
}
