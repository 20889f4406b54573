#include "QelPropertyTestSupport.h"

#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QelProperty Root(QelObject* object) { return object->GetRootProperty(); }

} // namespace

TEST_F(PropertyTest, DeclarationWritesDefaultsIntoTheClassTemplateOnce)
{
    QelLampObject* first = NewLamp("first");
    QelLampObject* second = NewLamp("second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(QelLampObject::sConstructCalls, (std::vector<bool>{true, false}));

    // The first object's declarations went into the template; both objects keep nothing of their own.
    const QelProperty classRoot = first->GetClassRootProperty();
    ASSERT_TRUE(classRoot.IsValid());
    EXPECT_EQ(classRoot.GetOwner(), nullptr);
    EXPECT_DOUBLE_EQ(classRoot.Find("Intensity").Get<double>(), kLampIntensityDefault);
    EXPECT_EQ(first->GetRootProperty().GetHandle().GetPage()->GetOwnEntryCount(), 0);
    EXPECT_EQ(second->GetRootProperty().GetHandle().GetPage()->GetOwnEntryCount(), 0);

    for (QelLampObject* lamp : {first, second}) {
        const QelProperty intensity = lamp->FindProperty("Intensity");
        EXPECT_EQ(intensity.GetOwner(), lamp);
        EXPECT_DOUBLE_EQ(intensity.Get<double>(), kLampIntensityDefault);
        EXPECT_EQ(intensity.GetValueInheritType(), 1);
        EXPECT_TRUE(intensity.HasDefaultValue());
        EXPECT_TRUE(intensity.GetFlag(kQelPropertyFlagDeclared | kQelPropertyFlagAnimatable));
        EXPECT_EQ(intensity.GetFlags(), kQelPropertyFlagDeclared | kQelPropertyFlagAnimatable);
        EXPECT_DOUBLE_EQ(intensity.GetMaxLimit(), 200.0);
        EXPECT_EQ(lamp->FindProperty("Mode").GetEnumCount(), 3);
        EXPECT_FLOAT_EQ(lamp->FindPropertyHierarchical("Shape|Radius").Get<float>(), 0.5f);
    }
    // Repeated construction finds the texts already there.
    EXPECT_EQ(first->enumAdds, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(second->enumAdds, (std::vector<int>{-1, -1, -1}));

    // A change on one object stays on its page; the other still reads the template.
    EXPECT_TRUE(first->FindProperty("Intensity").Set(150.0));
    EXPECT_EQ(first->FindProperty("Intensity").GetValueInheritType(), 0);
    EXPECT_FALSE(first->FindProperty("Intensity").HasDefaultValue());
    EXPECT_DOUBLE_EQ(second->FindProperty("Intensity").Get<double>(), kLampIntensityDefault);

    // With every object gone the template goes too; the next object builds it again.
    first->Destroy();
    second->Destroy();
    QelLampObject* third = NewLamp("third");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(QelLampObject::sConstructCalls.back(), true);
    EXPECT_EQ(third->enumAdds, (std::vector<int>{0, 1, 2}));
}

TEST_F(PropertyTest, CreateFindsOrAdds)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    const QelDataType& number = QelGetStandardDataType(kQelDataTypeNumber);
    const QelDataType& text = QelGetStandardDataType(kQelDataTypeZString);

    bool found = true;
    QelProperty extra = QelProperty::Create(lamp, number, "Extra", "An extra", true, &found);
    ASSERT_TRUE(extra.IsValid());
    EXPECT_FALSE(found);
    EXPECT_EQ(extra.GetDataType(), number);
    EXPECT_STREQ(extra.GetLabel().Buffer(), "An extra");
    EXPECT_EQ(extra.GetFlags(), kQelPropertyFlagNone) << "a new property has every flag clear";

    // Another data type under an existing name still finds the existing property.
    QelProperty again = QelProperty::Create(lamp, text, "Extra", nullptr, true, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(again, extra);
    // Without check-existing a second property of that name is added.
    QelProperty twin = QelProperty::Create(lamp, text, "Extra", nullptr, false, &found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(twin.IsValid());
    EXPECT_NE(twin, extra);

    found = true;
    EXPECT_FALSE(QelProperty::Create(static_cast<QelObject*>(nullptr), number, "x", nullptr, true, &found).IsValid());
    EXPECT_FALSE(found);
    EXPECT_FALSE(QelProperty::Create(Root(lamp), QelDataType(), "x").IsValid());
    EXPECT_FALSE(QelProperty::Create(QelProperty(), number, "x").IsValid());

    EXPECT_EQ(lamp->FindProperty("extra", false), extra);
    EXPECT_FALSE(lamp->FindProperty("extra", true).IsValid());
    EXPECT_EQ(lamp->FindProperty("Extra", text), twin);
    EXPECT_FALSE(lamp->FindPropertyHierarchical("Shape|Missing").IsValid());
    EXPECT_FALSE(lamp->FindPropertyHierarchical("Missing|Radius").IsValid());
}

// Create with check-existing gives what an exact lookup of the name below the parent gives, and
// otherwise adds a child of that name (a null name adds one named "" and finds nothing), whether
// the name lies on the class template or on the object, in an open batch or not, and whether the
// text was ever seen before.
TEST_F(PropertyTest, CreateWithCheckFindsWhatAnExactLookupFinds)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    const QelDataType& number = QelGetStandardDataType(kQelDataTypeNumber);
    ASSERT_TRUE(QelProperty::Create(lamp, number, "OnTheObject", nullptr, false).IsValid());
    ASSERT_TRUE(QelProperty::Create(lamp, number, "", nullptr, false).IsValid());
    const QelProperty shape = lamp->FindProperty("Shape");
    ASSERT_TRUE(shape.IsValid());

    struct Case {
        const char* name;
        bool belowShape; // below the "Shape" compound instead of the root
        bool inBatch;
    };
    const Case cases[] = {
        {"Intensity", false, false},     {"Intensity", false, true},  {"intensity", false, false},
        {"OnTheObject", false, false},   {"OnTheObject", false, true}, {"", false, false},
        {nullptr, false, false},         {nullptr, false, true},       {"Radius", true, false},
        {"Radius", false, false},        {"Intensity", true, true},    {"a name no one used before", false, false},
        {"another name no one used", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.name ? c.name : "(null)") << c.belowShape << c.inBatch);
        const QelProperty parent = c.belowShape ? shape : Root(lamp);
        if (c.inBatch) ASSERT_TRUE(parent.BeginBatchLookup());
        const QelProperty before = c.name ? parent.Find(c.name, true) : QelProperty();
        const int countBefore = lamp->CountProperties();
        bool found = !before.IsValid();
        const QelProperty made = QelProperty::Create(parent, number, c.name, nullptr, true, &found);
        if (c.inBatch) ASSERT_TRUE(parent.EndBatchLookup());
        ASSERT_TRUE(made.IsValid());
        EXPECT_EQ(found, before.IsValid());
        if (before.IsValid()) {
            EXPECT_EQ(made, before);
            EXPECT_EQ(lamp->CountProperties(), countBefore);
            continue;
        }
        EXPECT_EQ(lamp->CountProperties(), countBefore + 1);
        EXPECT_EQ(made.GetParent(), parent);
        EXPECT_STREQ(made.GetNameAsCStr(), c.name ? c.name : "");
        EXPECT_EQ(made.GetDataType(), number);
        if (c.name) EXPECT_EQ(parent.Find(c.name, true), made);
    }
}

TEST_F(PropertyTest, CreateFromReferenceCopiesShapeNotValue)
{
    QelLampObject* lamp = NewLamp("lamp");
    QelLampObject* other = NewLamp("other");
    ASSERT_TRUE(lamp && other);
    QelProperty mode = lamp->FindProperty("Mode");
    ASSERT_TRUE(mode.SetLabel(QelString("Lamp mode")));
    ASSERT_TRUE(mode.SetMinLimit(0.0));
    ASSERT_TRUE(mode.ModifyFlag(kQelPropertyFlagHidden | kQelPropertyFlagUserDefined | kQelPropertyFlagUIH, true));
    ASSERT_TRUE(mode.Set(2));

    QelProperty made = QelProperty::Create(Root(other), mode, true);
    EXPECT_EQ(made, other->FindProperty("Mode")) << "check-existing finds the declared one";

    QelProperty copy = QelProperty::Create(other->FindProperty("Shape"), mode, true);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_STREQ(copy.GetNameAsCStr(), "Mode");
    EXPECT_EQ(copy.GetDataType(), mode.GetDataType());
    EXPECT_STREQ(copy.GetLabel().Buffer(), "Lamp mode");
    EXPECT_TRUE(copy.HasMinLimit());
    EXPECT_FALSE(copy.HasMaxLimit());
    EXPECT_EQ(copy.GetFlags(), kQelPropertyFlagDeclared | kQelPropertyFlagHidden | kQelPropertyFlagUserDefined)
        << "UIH is not among the copied bits";
    ASSERT_EQ(copy.GetEnumCount(), 3);
    EXPECT_STREQ(copy.GetEnumValue(2), "Auto");
    EXPECT_EQ(copy.Get<int>(), 0) << "the value is not copied";
    EXPECT_TRUE(copy.CopyValue(mode));
    EXPECT_EQ(copy.Get<int>(), 2);
}

// The copy from a reference against the reference's flags copied one at a time onto a property
// of the same shape, for every mix of the copied bits, on an object and on its class template.
TEST_F(PropertyTest, CreateFromReferenceSetsEachCopiedFlagAsOneByOne)
{
    constexpr QelPropertyFlags kCopied[] = {
        kQelPropertyFlagDeclared,       kQelPropertyFlagAnimatable, kQelPropertyFlagAnimated,
        kQelPropertyFlagCreatedByReader, kQelPropertyFlagUserDefined, kQelPropertyFlagNotSavable,
        kQelPropertyFlagHidden,
    };
    constexpr int kMixes = 1 << 7;
    QelLampObject* source = NewLamp("source");
    QelLampObject* target = NewLamp("target");
    ASSERT_TRUE(source && target);
    QelProperty reference = source->FindProperty("Mode");
    const QelProperty parents[] = {Root(target), target->GetClassRootProperty()};
    for (const QelProperty& parent : parents) {
        for (int mix = 0; mix < kMixes; ++mix) {
            // The reference inherits Declared and Animatable from its template: clearing them
            // overrides, setting them again matches what it inherits.
            int expected = 0;
            for (int bit = 0; bit < 7; ++bit) {
                ASSERT_TRUE(reference.ModifyFlag(kCopied[bit], (mix >> bit) & 1));
                if ((mix >> bit) & 1) expected |= kCopied[bit];
            }
            ASSERT_TRUE(reference.ModifyFlag(kQelPropertyFlagUIH, mix & 1));

            QelProperty made = QelProperty::Create(parent, reference, false);
            QelProperty oneByOne =
                QelProperty::Create(parent, reference.GetDataType(), reference.GetNameAsCStr(), "", false);
            ASSERT_TRUE(made.IsValid() && oneByOne.IsValid());
            for (const QelPropertyFlags flag : kCopied) oneByOne.ModifyFlag(flag, reference.GetFlag(flag));

            SCOPED_TRACE(testing::Message() << "mix " << mix << (parent == parents[0] ? " on the object" : " on the template"));
            EXPECT_EQ(made.GetFlags(), oneByOne.GetFlags());
            EXPECT_EQ(int(made.GetFlags()), expected) << "the copied bits, and no others";
            const QelPropertyEntry* madeEntry = made.GetHandle().GetPage()->GetOwnEntry(made.GetHandle().GetId());
            const QelPropertyEntry* oneEntry = oneByOne.GetHandle().GetPage()->GetOwnEntry(oneByOne.GetHandle().GetId());
            ASSERT_TRUE(madeEntry && oneEntry);
            EXPECT_EQ(madeEntry->flags.values, oneEntry->flags.values);
            EXPECT_EQ(madeEntry->flags.mask, oneEntry->flags.mask);
            for (const QelPropertyFlags flag : kCopied) {
                EXPECT_EQ(made.GetFlagInheritType(flag), oneByOne.GetFlagInheritType(flag)) << flag;
                EXPECT_EQ(made.ModifiedFlag(flag), oneByOne.ModifiedFlag(flag)) << flag;
            }
            ASSERT_TRUE(made.Destroy() && oneByOne.Destroy());
        }
    }
}

TEST_F(PropertyTest, NamesLabelsAndUserData)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    QelProperty root = Root(lamp);
    EXPECT_STREQ(root.GetName().Buffer(), "lamp");
    lamp->SetName("renamed");
    EXPECT_STREQ(root.GetNameAsCStr(), "renamed");
    EXPECT_STREQ(QelProperty(lamp->GetClassRootProperty()).GetName().Buffer(), "QelLampObject")
        << "a root without owner keeps its stored name";

    QelProperty radius = lamp->FindPropertyHierarchical("Shape|Radius");
    EXPECT_STREQ(radius.GetHierarchicalName().Buffer(), "Shape|Radius");
    EXPECT_STREQ(lamp->FindProperty("Shape").GetHierarchicalName().Buffer(), "Shape");
    EXPECT_EQ(lamp->FindPropertyHierarchical(radius.GetHierarchicalName().Buffer()), radius);
    EXPECT_STREQ(root.GetHierarchicalName().Buffer(), "renamed");

    QelProperty url = lamp->FindProperty("Url");
    EXPECT_STREQ(url.GetLabel().Buffer(), "");
    EXPECT_STREQ(url.GetLabel(true).Buffer(), "Url");
    EXPECT_STREQ(radius.GetLabel(true).Buffer(), "Lamp radius");

    int marker = 0;
    EXPECT_EQ(url.GetUserTag(), 0);
    EXPECT_EQ(url.GetUserDataPtr(), nullptr);
    EXPECT_TRUE(url.SetUserTag(7));
    EXPECT_TRUE(url.SetUserDataPtr(&marker));
    // The definition is shared with the template, so every lamp sees it.
    QelLampObject* other = NewLamp("other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->FindProperty("Url").GetUserTag(), 7);
    EXPECT_EQ(other->FindProperty("Url").GetUserDataPtr(), &marker);

    const QelProperty invalid;
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_STREQ(invalid.GetName().Buffer(), "");
    EXPECT_STREQ(invalid.GetHierarchicalName().Buffer(), "");
    EXPECT_EQ(invalid.GetOwner(), nullptr);
    EXPECT_FALSE(invalid.GetDataType().IsValid());
    EXPECT_TRUE(invalid.HasDefaultValue());
}

TEST_F(PropertyTest, EqualityAndOrder)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    const QelProperty a = lamp->FindProperty("Visibility");
    const QelProperty b = lamp->FindProperty("Intensity");
    EXPECT_EQ(a, QelProperty(a.GetHandle()));
    EXPECT_TRUE(a == a.GetHandle());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a < b) << "same page: by id";
    EXPECT_TRUE(b > a);
    EXPECT_FALSE(a < a);
    EXPECT_EQ(QelProperty(), QelProperty());
}

TEST_F(PropertyTest, FlagsAndInheritance)
{
    QelLampObject* first = NewLamp("first");
    QelLampObject* second = NewLamp("second");
    ASSERT_TRUE(first && second);
    QelProperty visibility = second->FindProperty("Visibility");
    EXPECT_EQ(visibility.GetFlagInheritType(kQelPropertyFlagAnimatable), 1);
    EXPECT_FALSE(visibility.ModifiedFlag(kQelPropertyFlagAnimatable));

    ASSERT_TRUE(visibility.ModifyFlag(kQelPropertyFlagHidden | kQelPropertyFlagNotSavable, true));
    EXPECT_TRUE(visibility.GetFlag(kQelPropertyFlagHidden));
    EXPECT_TRUE(visibility.GetFlag(kQelPropertyFlagNotSavable | kQelPropertyFlagUIG)) << "any of the bits";
    EXPECT_EQ(visibility.GetFlagInheritType(kQelPropertyFlagHidden), 0);
    EXPECT_TRUE(visibility.ModifiedFlag(kQelPropertyFlagHidden));
    EXPECT_FALSE(first->FindProperty("Visibility").GetFlag(kQelPropertyFlagHidden)) << "set on the second page only";

    ASSERT_TRUE(visibility.SetFlagInheritType(kQelPropertyFlagHidden, 1));
    EXPECT_FALSE(visibility.GetFlag(kQelPropertyFlagHidden));
    EXPECT_TRUE(visibility.GetFlag(kQelPropertyFlagNotSavable));

    // Value inheritance.
    QelProperty intensity = second->FindProperty("Intensity");
    EXPECT_FALSE(intensity.Modified());
    EXPECT_FALSE(intensity.SetInheritType(2));
    ASSERT_TRUE(intensity.SetInheritType(0));
    EXPECT_EQ(intensity.GetValueInheritType(), 0);
    EXPECT_TRUE(intensity.Modified());
    EXPECT_FALSE(intensity.HasDefaultValue());
    ASSERT_TRUE(intensity.SetInheritType(1));
    EXPECT_EQ(intensity.GetValueInheritType(), 1);
    EXPECT_TRUE(intensity.HasDefaultValue());

    QelProperty invalid;
    EXPECT_FALSE(invalid.ModifyFlag(kQelPropertyFlagHidden, true));
    EXPECT_FALSE(invalid.GetFlag(kQelPropertyFlagAll));
    EXPECT_EQ(invalid.GetFlagInheritType(kQelPropertyFlagHidden), 1);
}

TEST_F(PropertyTest, HasDefaultValueAsksTheReferenceSource)
{
    QelLampObject* source = NewLamp("source");
    ASSERT_NE(source, nullptr);
    QelLampObject* clone = static_cast<QelLampObject*>(source->Clone(1));
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetReferenceSource(), source);
    EXPECT_TRUE(clone->FindProperty("Intensity").HasDefaultValue());

    ASSERT_TRUE(source->FindProperty("Intensity").Set(42.0));
    // The clone's value now comes from the page in between, which holds its own value.
    EXPECT_DOUBLE_EQ(clone->FindProperty("Intensity").Get<double>(), 42.0);
    EXPECT_FALSE(clone->FindProperty("Intensity").HasDefaultValue());
    // Template properties have no owner: an override between pages then is no default.
    EXPECT_TRUE(clone->FindPropertyHierarchical("Shape|Radius").HasDefaultValue());
}

TEST_F(PropertyTest, LimitsAreStoredButNeverEnforced)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    struct Case {
        QelStandardDataType type;
        bool supported;
    };
    const Case cases[] = {
        {kQelDataTypeNumber, true},  {kQelDataTypeInteger, true}, {kQelDataTypeVector, true},
        {kQelDataTypeBool, true},    {kQelDataTypeEnum, true},    {kQelDataTypeVector4, false},
        {kQelDataTypeMatrix, false}, {kQelDataTypeZString, false}, {kQelDataTypeTime, false},
        {kQelDataTypeBlob, false},   {kQelDataTypeDateTime, false}, {kQelDataTypeReference, false},
    };
    for (const Case& c : cases) {
        const QelDataType& type = QelGetStandardDataType(c.type);
        SCOPED_TRACE(type.GetName());
        QelProperty property = QelProperty::Create(lamp, type, type.GetName());
        ASSERT_TRUE(property.IsValid());
        EXPECT_EQ(property.SupportsLimits(), c.supported);
        EXPECT_FALSE(property.HasMinLimit());
        EXPECT_DOUBLE_EQ(property.GetMinLimit(), 0.0);
        EXPECT_EQ(property.SetMinLimit(1.0), c.supported);
        EXPECT_EQ(property.HasMinLimit(), c.supported);
        EXPECT_EQ(property.SetLimits(1.0, 3.0), c.supported);
        EXPECT_EQ(property.HasMaxLimit(), c.supported);
    }

    QelProperty intensity = lamp->FindProperty("Intensity");
    EXPECT_DOUBLE_EQ(intensity.GetMinLimit(), 0.0);
    EXPECT_DOUBLE_EQ(intensity.GetMaxLimit(), 200.0);
    EXPECT_TRUE(intensity.Set(500.0)) << "a value beyond the limit is still written";
    EXPECT_DOUBLE_EQ(intensity.Get<double>(), 500.0);

    // Stored in the property's own type: an integer limit drops the fraction.
    QelProperty count = QelProperty::Create(lamp, QelGetStandardDataType(kQelDataTypeInteger), "Count");
    ASSERT_TRUE(count.SetMaxLimit(7.9));
    EXPECT_DOUBLE_EQ(count.GetMaxLimit(), 7.0);
    EXPECT_FALSE(QelProperty().SetMinLimit(0.0));
}

TEST_F(PropertyTest, EnumTexts)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    QelProperty mode = QelProperty::Create(lamp, QelGetStandardDataType(kQelDataTypeEnum), "Style");
    EXPECT_EQ(mode.GetEnumCount(), 0);
    EXPECT_EQ(mode.AddEnumValue("A"), 0);
    EXPECT_EQ(mode.AddEnumValue("C"), 1);
    EXPECT_EQ(mode.AddEnumValue("A"), -1) << "already present";
    EXPECT_EQ(mode.InsertEnumValue(1, "B"), 1);
    EXPECT_TRUE(mode.SetEnumValue(2, "D"));
    ASSERT_EQ(mode.GetEnumCount(), 3);
    EXPECT_STREQ(mode.GetEnumValue(0), "A");
    EXPECT_STREQ(mode.GetEnumValue(1), "B");
    EXPECT_STREQ(mode.GetEnumValue(2), "D");
    EXPECT_EQ(mode.GetEnumValue(3), nullptr);
    EXPECT_EQ(mode.GetEnumValue(-1), nullptr);
    EXPECT_TRUE(mode.RemoveEnumValue(0));
    EXPECT_FALSE(mode.RemoveEnumValue(5));
    EXPECT_STREQ(mode.GetEnumValue(0), "B");

    QelProperty number = lamp->FindProperty("Intensity");
    EXPECT_EQ(number.AddEnumValue("X"), -1);
    EXPECT_EQ(number.InsertEnumValue(0, "X"), -1);
    EXPECT_EQ(number.GetEnumCount(), 0);
    EXPECT_EQ(QelProperty().AddEnumValue("X"), -1);
}

TEST_F(PropertyTest, WalksVisitPropertiesInCreationOrder)
{
    QelLampObject* lamp = NewLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    const QelDataType& number = QelGetStandardDataType(kQelDataTypeNumber);
    QelProperty early = QelProperty::Create(lamp, number, "Early");
    QelProperty late = QelProperty::Create(lamp, number, "Late");
    QelProperty nested = QelProperty::Create(early, number, "Nested");
    ASSERT_TRUE(early.IsValid() && late.IsValid() && nested.IsValid());

    std::vector<std::string> names;
    for (QelProperty p = lamp->GetFirstProperty(); p.IsValid(); p = lamp->GetNextProperty(p))
        names.push_back(p.GetNameAsCStr());
    const std::vector<std::string> expected = {"Visibility", "Intensity", "Mode",   "Url",   "Color",
                                               "Shape",      "Radius",    "Early",  "Late",  "Nested"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(lamp->CountProperties(), int(expected.size()));

    EXPECT_EQ(early.GetChild(), nested);
    EXPECT_EQ(nested.GetParent(), early);
    EXPECT_EQ(early.GetSibling(), late);
    EXPECT_EQ(early.GetFirstDescendant(), nested);
    EXPECT_FALSE(early.GetNextDescendant(nested).IsValid());
    EXPECT_FALSE(Root(lamp).GetParent().IsValid());
}

TEST_F(PropertyTest, DestroyForms)
{
    QelLampObject* lamp = NewLamp("lamp");
    QelLampObject* other = NewLamp("other");
    ASSERT_TRUE(lamp && other);
    const QelDataType& number = QelGetStandardDataType(kQelDataTypeNumber);
    QelProperty top = QelProperty::Create(lamp, number, "Top");
    QelProperty child = QelProperty::Create(top, number, "Child");
    QelProperty grandChild = QelProperty::Create(child, number, "GrandChild");
    QelProperty sibling = QelProperty::Create(top, number, "Sibling");

    QelProperty keep = top;
    EXPECT_TRUE(keep.DestroyChildren());
    EXPECT_TRUE(top.IsValid() && lamp->FindProperty("Top").IsValid());
    EXPECT_FALSE(lamp->FindPropertyHierarchical("Top|Child").IsValid());
    EXPECT_FALSE(lamp->FindPropertyHierarchical("Top|Sibling").IsValid());
    EXPECT_FALSE(grandChild.GetHandle().Exists());
    EXPECT_FALSE(sibling.GetHandle().Exists());

    QelProperty again = QelProperty::Create(top, number, "Again");
    QelProperty deeper = QelProperty::Create(again, number, "Deeper");
    EXPECT_TRUE(top.DestroyRecursively());
    EXPECT_FALSE(top.IsValid()) << "the handle is cleared";
    EXPECT_FALSE(lamp->FindProperty("Top").IsValid());
    EXPECT_FALSE(deeper.GetHandle().Exists());

    // Plain Destroy leaves the children in place (they no longer hang below a named parent).
    QelProperty parent = QelProperty::Create(lamp, number, "Parent");
    QelProperty orphan = QelProperty::Create(parent, number, "Orphan");
    EXPECT_TRUE(parent.Destroy());
    EXPECT_TRUE(orphan.GetHandle().Exists());

    // The root belongs to its object.
    QelProperty root = Root(lamp);
    EXPECT_FALSE(root.Destroy());
    EXPECT_TRUE(lamp->GetRootProperty().IsValid());
    EXPECT_FALSE(QelProperty().Destroy());

    // A declared property seen through an object without an override lives in the template.
    QelProperty url = lamp->FindProperty("Url");
    EXPECT_TRUE(url.Destroy());
    EXPECT_FALSE(other->FindProperty("Url").IsValid());
    EXPECT_FALSE(QelProperty(lamp->GetClassRootProperty()).Find("Url").IsValid());
}
