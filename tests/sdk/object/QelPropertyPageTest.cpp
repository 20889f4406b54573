#include "sdk/core/QelMemory.h"
#include "sdk/core/QelNamePool.h"
#include "sdk/core/QelPropertyHandle.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelConnectionPoint.h"
#include "sdk/object/QelPropertyConnection.h"
#include "sdk/object/QelPropertyPage.h"
#include "sdk/object/QelValueType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pages of a class template and its objects, with a few data types of our own so the tests do not
// depend on the process-wide registry.
class PropertyPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        QelNamePool::Create();
        number = QelPropertyHandle::CreatePage("Number", kQelValueNumber);
        integer = QelPropertyHandle::CreatePage("Integer", kQelValueInteger);
        text = QelPropertyHandle::CreatePage("ZString", kQelValueString);
        enumeration = QelPropertyHandle::CreatePage("Enum", kQelValueEnum);
        matrix = QelPropertyHandle::CreatePage("Matrix", kQelValueMatrix);
        node = QelPropertyHandle::CreatePage("Node", kQelValueUndefined);
        ASSERT_TRUE(number.IsValid() && integer.IsValid() && text.IsValid() && enumeration.IsValid() &&
                    matrix.IsValid() && node.IsValid());
    }
    void TearDown() override
    {
        for (QelPropertyHandle* h : {&node, &number, &integer, &text, &enumeration, &matrix})
            if (h->IsValid()) h->Destroy();
        QelNamePool::Destroy();
    }

    static double GetNumber(const QelPropertyHandle& p)
    {
        double v = -1.0;
        EXPECT_TRUE(p.Get(&v, kQelValueNumber));
        return v;
    }
    static bool SetNumber(const QelPropertyHandle& p, double v, bool checkEqual = false)
    {
        return p.Set(&v, kQelValueNumber, checkEqual);
    }
    static int OwnEntries(const QelPropertyHandle& p) { return p.GetPage()->GetOwnEntryCount(); }
    // count number properties "P0".. on the node template, each worth -1.
    void AddNumbers(int count, std::vector<QelPropertyHandle>& made)
    {
        char name[32];
        for (int i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "P%d", i);
            made.push_back(node.Add(name, number));
            ASSERT_TRUE(made.back().IsValid() && SetNumber(made.back(), -1.0));
        }
    }

    QelPropertyHandle number, integer, text, enumeration, matrix, node;
};

} // namespace

TEST_F(PropertyPage, DerivedPageReadsTheTemplateUntilItWritesItsOwnValue)
{
    const QelPropertyHandle visibility = node.Add("Visibility", number);
    ASSERT_TRUE(SetNumber(visibility, 1.0));
    QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
    ASSERT_TRUE(object.IsValid());
    EXPECT_EQ(object.GetId(), 0);
    EXPECT_STREQ(object.GetName(), "Node"); // the root is the template's
    EXPECT_EQ(OwnEntries(object), 0);
    EXPECT_EQ(node.GetDerivedPageCount(), 1);

    const QelPropertyHandle mine = object.Find("Visibility", true);
    ASSERT_EQ(mine.GetId(), visibility.GetId());
    EXPECT_EQ(GetNumber(mine), 1.0);
    EXPECT_EQ(mine.GetValueInheritType(false), 1);

    // A template change shows through while the object has no value of its own.
    ASSERT_TRUE(SetNumber(visibility, 2.0));
    EXPECT_EQ(GetNumber(mine), 2.0);

    // Writing the inherited value with check-equal stores nothing.
    EXPECT_FALSE(SetNumber(mine, 2.0, true));
    EXPECT_EQ(OwnEntries(object), 0);

    // Copy on write: the object gets its own value, the template keeps its.
    ASSERT_TRUE(SetNumber(mine, 5.0, true));
    EXPECT_EQ(OwnEntries(object), 1);
    EXPECT_EQ(mine.GetValueInheritType(false), 0);
    EXPECT_EQ(GetNumber(mine), 5.0);
    EXPECT_EQ(GetNumber(visibility), 2.0);
    double templateValue = 0;
    EXPECT_TRUE(mine.GetTemplateValue(&templateValue, kQelValueNumber));
    EXPECT_EQ(templateValue, 2.0);
    ASSERT_TRUE(SetNumber(visibility, 3.0));
    EXPECT_EQ(GetNumber(mine), 5.0);

    // Writing the parent's value with check-equal drops the override again.
    EXPECT_TRUE(SetNumber(mine, 3.0, true));
    EXPECT_EQ(OwnEntries(object), 0);
    EXPECT_EQ(mine.GetValueInheritType(false), 1);
    ASSERT_TRUE(SetNumber(visibility, 4.0));
    EXPECT_EQ(GetNumber(mine), 4.0);

    // Without check-equal an equal value is still stored as the object's own.
    EXPECT_TRUE(SetNumber(mine, 4.0, false));
    EXPECT_EQ(mine.GetValueInheritType(false), 0);
    EXPECT_TRUE(mine.SetValueInheritType(1));
    EXPECT_EQ(OwnEntries(object), 0);
    EXPECT_TRUE(mine.SetValueInheritType(0));
    EXPECT_EQ(mine.GetValueInheritType(false), 0);
    EXPECT_FALSE(mine.SetValueInheritType(2));

    EXPECT_TRUE(object.Destroy());
    EXPECT_FALSE(object.IsValid());
    EXPECT_EQ(node.GetDerivedPageCount(), 0);
}

TEST_F(PropertyPage, ValueOriginThroughAnIntermediatePage)
{
    const QelPropertyHandle weight = node.Add("Weight", number);
    QelPropertyHandle middle = QelPropertyHandle::CreatePage(node);
    QelPropertyHandle leaf = QelPropertyHandle::CreatePage(middle);
    const QelPropertyHandle p(leaf.GetPage(), weight.GetId());
    EXPECT_EQ(p.GetValueInheritType(true), 1);
    ASSERT_TRUE(SetNumber(QelPropertyHandle(middle.GetPage(), weight.GetId()), 7.0));
    EXPECT_EQ(p.GetValueInheritType(false), 1);
    EXPECT_EQ(p.GetValueInheritType(true), 0); // an override made by the page in between
    EXPECT_EQ(GetNumber(p), 7.0);
    double top = 0;
    ASSERT_TRUE(p.GetTemplateValue(&top, kQelValueNumber));
    EXPECT_EQ(top, 0.0);
    leaf.Destroy();
    middle.Destroy();
}

TEST_F(PropertyPage, OwnedValuesOfEveryKindAreCopiedAndReleased)
{
    const QelPropertyHandle name = node.Add("Comment", text);
    const QelPropertyHandle transform = node.Add("Transform", matrix);
    const QelString initial("a string long enough to need its own heap block");
    ASSERT_TRUE(name.Set(&initial, kQelValueString, false));
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = i * 0.5;
    ASSERT_TRUE(transform.Set(m, kQelValueMatrix, false));

    std::vector<QelPropertyHandle> objects;
    for (int i = 0; i < 8; ++i) {
        QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "object %d with a long comment", i);
        const QelString value(buffer);
        ASSERT_TRUE(QelPropertyHandle(object.GetPage(), name.GetId()).Set(&value, kQelValueString, true));
        objects.push_back(object);
    }
    QelString read;
    ASSERT_TRUE(QelPropertyHandle(objects[3].GetPage(), name.GetId()).Get(&read, kQelValueString));
    EXPECT_STREQ(read.Buffer(), "object 3 with a long comment");
    ASSERT_TRUE(name.Get(&read, kQelValueString));
    EXPECT_STREQ(read.Buffer(), initial.Buffer());

    double back[16] = {};
    ASSERT_TRUE(QelPropertyHandle(objects[0].GetPage(), transform.GetId()).Get(back, kQelValueMatrix));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], m[i]);

    // Destroying the template first leaves every object complete (and then everything is freed,
    // which the leak checker verifies).
    node.Destroy();
    ASSERT_TRUE(QelPropertyHandle(objects[5].GetPage(), name.GetId()).Get(&read, kQelValueString));
    EXPECT_STREQ(read.Buffer(), "object 5 with a long comment");
    ASSERT_TRUE(QelPropertyHandle(objects[6].GetPage(), transform.GetId()).Get(back, kQelValueMatrix));
    EXPECT_EQ(back[15], 7.5);
    for (QelPropertyHandle& object : objects) EXPECT_TRUE(object.Destroy());
}

TEST_F(PropertyPage, DestroyedTemplateLeavesDerivedPagesIndependent)
{
    const QelPropertyHandle a = node.Add("A", number);
    const QelPropertyHandle b = a.Add("B", integer);
    ASSERT_TRUE(a.ModifyFlag(0x20, true));
    ASSERT_TRUE(SetNumber(a, 1.5));
    QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
    QelPropertyHandle grandchild = QelPropertyHandle::CreatePage(object);
    const QelPropertyHandle objectA(object.GetPage(), a.GetId());
    ASSERT_TRUE(objectA.ModifyFlag(0x2, true));

    node.Destroy();
    EXPECT_EQ(object.GetPage()->GetParent(), nullptr);
    EXPECT_STREQ(objectA.GetName(), "A");
    EXPECT_EQ(objectA.GetValueType(), kQelValueNumber);
    EXPECT_EQ(GetNumber(objectA), 1.5);
    EXPECT_EQ(objectA.GetFlags(), 0x22);
    const QelPropertyHandle objectB = objectA.Find("B", true);
    EXPECT_EQ(objectB.GetId(), b.GetId());
    EXPECT_TRUE(objectB.IsChildOf(objectA));
    // The page below still derives from the object and sees all of it.
    EXPECT_EQ(grandchild.GetPage()->GetParent(), object.GetPage());
    EXPECT_EQ(GetNumber(QelPropertyHandle(grandchild.GetPage(), a.GetId())), 1.5);
    // New ids still come from the family's counter.
    EXPECT_GT(object.Add("C", number).GetId(), b.GetId());
    grandchild.Destroy();
    object.Destroy();
}

// Object pages leave the template's derived list in any order (first, last, middle, and one of
// them repeatedly swapped into a freed slot); the list must keep exactly the live pages, which the
// template's destruction then visits.
TEST_F(PropertyPage, DerivedPagesLeaveInAnyOrder)
{
    const QelPropertyHandle size = node.Add("Size", number);
    ASSERT_TRUE(SetNumber(size, 2.0));
    constexpr int kPages = 9;
    QelPropertyHandle pages[kPages];
    for (int i = 0; i < kPages; ++i) {
        pages[i] = QelPropertyHandle::CreatePage(node);
        ASSERT_TRUE(pages[i].IsValid());
        ASSERT_TRUE(SetNumber(QelPropertyHandle(pages[i].GetPage(), size.GetId()), 10.0 + i));
    }
    ASSERT_EQ(node.GetDerivedPageCount(), kPages);

    int live = kPages;
    for (int doomed : {0, 8, 4, 1, 7}) {
        ASSERT_TRUE(pages[doomed].Destroy());
        EXPECT_EQ(node.GetDerivedPageCount(), --live);
    }
    std::vector<bool> listed(kPages, false);
    for (int i = 0; i < node.GetDerivedPageCount(); ++i) {
        const QelPropertyPage* page = node.GetPage()->GetDerivedPage(i);
        int match = -1;
        for (int p = 0; p < kPages; ++p)
            if (pages[p].IsValid() && pages[p].GetPage() == page) match = p;
        ASSERT_GE(match, 0);
        EXPECT_FALSE(listed[match]);
        listed[match] = true;
    }

    // A page created now takes a slot of its own and leaves it cleanly.
    QelPropertyHandle late = QelPropertyHandle::CreatePage(node);
    EXPECT_EQ(node.GetDerivedPageCount(), live + 1);
    ASSERT_TRUE(pages[3].Destroy());
    ASSERT_TRUE(late.Destroy());
    EXPECT_EQ(node.GetDerivedPageCount(), live - 1);

    node.Destroy();
    for (int p : {2, 5, 6}) {
        EXPECT_EQ(pages[p].GetPage()->GetParent(), nullptr);
        EXPECT_EQ(GetNumber(QelPropertyHandle(pages[p].GetPage(), size.GetId())), 10.0 + p);
        pages[p].Destroy();
    }
}

TEST_F(PropertyPage, EachAttributeIsInheritedOnItsOwn)
{
    const QelPropertyHandle mode = node.Add("Mode", enumeration);
    ASSERT_TRUE(mode.ModifyFlag(0x2, true)); // Animatable
    ASSERT_EQ(mode.AddEnumValue("Off"), 0);
    QelPropertyHandle first = QelPropertyHandle::CreatePage(node);
    QelPropertyHandle second = QelPropertyHandle::CreatePage(node);
    const QelPropertyHandle m1(first.GetPage(), mode.GetId()), m2(second.GetPage(), mode.GetId());

    // Definitions are shared, not copied on write: a label or enum text set through one object is
    // seen by every object of the class.
    ASSERT_TRUE(m1.SetLabel("Display mode"));
    EXPECT_STREQ(m2.GetLabel(), "Display mode");
    EXPECT_STREQ(mode.GetLabel(), "Display mode");
    EXPECT_EQ(m1.AddEnumValue("On"), 1);
    EXPECT_EQ(m2.AddEnumValue("On"), -1);
    EXPECT_EQ(m2.GetEnumCount(), 2);
    EXPECT_STREQ(m2.GetEnumValue(1), "On");
    EXPECT_EQ(OwnEntries(first), 0);

    // Flags: setting bits that are inherited set stores nothing; clearing them stores an override.
    EXPECT_TRUE(m1.ModifyFlag(0x2, true));
    EXPECT_EQ(OwnEntries(first), 0);
    EXPECT_EQ(m1.GetFlagInheritType(0x2, false), 1);
    EXPECT_TRUE(m1.ModifyFlag(0x2, false));
    EXPECT_EQ(OwnEntries(first), 1);
    EXPECT_EQ(m1.GetFlags(), 0);
    EXPECT_EQ(m1.GetFlagInheritType(0x2, false), 0);
    EXPECT_EQ(m2.GetFlags(), 0x2);

    // A flag override and an inherited value live side by side.
    const int one = 1;
    ASSERT_TRUE(mode.Set(&one, kQelValueEnum, false));
    int read = -1;
    ASSERT_TRUE(m1.Get(&read, kQelValueEnum));
    EXPECT_EQ(read, 1);
    EXPECT_EQ(m1.GetValueInheritType(false), 1);

    // Template flag changes show through bits the object does not set itself.
    ASSERT_TRUE(mode.ModifyFlag(0x20, true));
    EXPECT_EQ(m1.GetFlags(), 0x20);
    EXPECT_EQ(m2.GetFlags(), 0x22);

    // Setting the bit back to the inherited state drops the override and the empty entry.
    EXPECT_TRUE(m1.ModifyFlag(0x2, true));
    EXPECT_EQ(OwnEntries(first), 0);
    EXPECT_EQ(m1.GetFlags(), 0x22);

    // Inherit types: 0 copies the parent's bits and holds them, 1 lets go of them.
    EXPECT_TRUE(m1.SetFlagInheritType(0x20, 0));
    EXPECT_EQ(m1.GetFlagInheritType(0x20, false), 0);
    ASSERT_TRUE(mode.ModifyFlag(0x20, false));
    EXPECT_EQ(m1.GetFlags(), 0x22);
    EXPECT_TRUE(m1.SetFlagInheritType(0x20, 1));
    EXPECT_EQ(m1.GetFlags(), 0x2);
    EXPECT_EQ(OwnEntries(first), 0);
    EXPECT_FALSE(m1.SetFlagInheritType(0x20, 3));
    EXPECT_FALSE(mode.SetFlagInheritType(0x20, 0)); // no parent

    first.Destroy();
    second.Destroy();
}

TEST_F(PropertyPage, FlagInheritTypeWithCheckSeesIntermediatePages)
{
    const QelPropertyHandle p = node.Add("P", number);
    QelPropertyHandle middle = QelPropertyHandle::CreatePage(node);
    QelPropertyHandle leaf = QelPropertyHandle::CreatePage(middle);
    const QelPropertyHandle atMiddle(middle.GetPage(), p.GetId()), atLeaf(leaf.GetPage(), p.GetId());
    // Only the defining page marks the bit.
    EXPECT_EQ(atLeaf.GetFlagInheritType(0x4, true), 1);
    // A value override on the middle page holds a flag word that marks nothing.
    ASSERT_TRUE(SetNumber(atMiddle, 9.0));
    EXPECT_EQ(atLeaf.GetFlagInheritType(0x4, true), 1);
    // A flag change on the middle page counts as a second marking word.
    ASSERT_TRUE(atMiddle.ModifyFlag(0x4, true));
    EXPECT_EQ(atLeaf.GetFlagInheritType(0x4, true), 0);
    EXPECT_EQ(atLeaf.GetFlagInheritType(0x4, false), 1);
    EXPECT_EQ(atLeaf.GetFlags(), 0x4);
    leaf.Destroy();
    middle.Destroy();
}

// A whole flag word given at once leaves every page as the same word given bit by bit: the same
// effective flags, the same bits held on the page, the same entries kept or dropped.
TEST_F(PropertyPage, FlagWordAtOnceMatchesBitByBit)
{
    struct Case {
        const char* what;
        uint32_t templateFlags; // set on the defining page
        uint32_t ownSet, ownClear; // held on the object before the change
        bool ownValue;             // the object holds a value of its own as well
        uint32_t bits, wanted;
    };
    const Case cases[] = {
        {"every bit as inherited", 0x2 | 0x20, 0, 0, false, 0x2 | 0x4 | 0x10 | 0x20, 0x2 | 0x20},
        {"one bit differs", 0x2, 0, 0, false, 0x2 | 0x4 | 0x10 | 0x20, 0x2 | 0x4},
        {"held bits go back to inherited", 0x2, 0x4, 0x2, false, 0x2 | 0x4 | 0x10, 0x2},
        {"held bits go back, value kept", 0x2, 0x4, 0, true, 0x2 | 0x4, 0x2},
        {"value only, bits as inherited", 0x20, 0, 0, true, 0x2 | 0x20, 0x20},
        {"a field changes", 0x780, 0, 0, false, 0x780 | 0x2, 0x180 | 0x2},
        {"a field held goes back", 0x780, 0, 0x600, false, 0x780, 0x780},
        {"no bits", 0x2, 0x4, 0, false, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QelPropertyHandle p = node.Add(("Word" + std::to_string(n++)).c_str(), number);
        ASSERT_TRUE(p.ModifyFlag(int(c.templateFlags), true));
        QelPropertyHandle pages[2] = {QelPropertyHandle::CreatePage(node), QelPropertyHandle::CreatePage(node)};
        QelPropertyHandle at[2];
        for (int i = 0; i < 2; ++i) {
            at[i] = QelPropertyHandle(pages[i].GetPage(), p.GetId());
            if (c.ownSet) ASSERT_TRUE(at[i].ModifyFlag(int(c.ownSet), true));
            if (c.ownClear) ASSERT_TRUE(at[i].ModifyFlag(int(c.ownClear), false));
            if (c.ownValue) ASSERT_TRUE(SetNumber(at[i], 5.0));
        }
        EXPECT_TRUE(pages[0].GetPage()->ModifyFlags(p.GetId(), c.bits, c.wanted));
        for (uint32_t bit = 1; bit <= c.bits; bit <<= 1)
            if (c.bits & bit) EXPECT_TRUE(at[1].ModifyFlag(int(bit), (c.wanted & bit) != 0));
        EXPECT_EQ(uint32_t(at[0].GetFlags()) & c.bits, c.wanted);
        EXPECT_EQ(at[0].GetFlags(), at[1].GetFlags());
        EXPECT_EQ(OwnEntries(pages[0]), OwnEntries(pages[1]));
        for (int b = 0; b < 23; ++b)
            EXPECT_EQ(at[0].GetFlagInheritType(1 << b, false), at[1].GetFlagInheritType(1 << b, false)) << b;
        if (c.ownValue) EXPECT_EQ(GetNumber(at[0]), 5.0);
        pages[0].Destroy();
        pages[1].Destroy();
    }
    // On the defining page every bit is its own, and an id not on the chain changes nothing.
    const QelPropertyHandle q = node.Add("WordHere", number);
    EXPECT_TRUE(node.GetPage()->ModifyFlags(q.GetId(), 0x2 | 0x20, 0x20));
    EXPECT_EQ(q.GetFlags(), 0x20);
    EXPECT_EQ(q.GetFlagInheritType(0x2, false), 0);
    EXPECT_FALSE(node.GetPage()->ModifyFlags(999, 0x2, 0x2));
}

TEST_F(PropertyPage, NameLookupsWithManyProperties)
{
    constexpr int kCount = 1500;
    std::vector<QelPropertyHandle> made;
    char name[32];
    for (int i = 0; i < kCount; ++i) {
        std::snprintf(name, sizeof name, "Property%d", i);
        made.push_back(node.Add(name, i % 2 ? number : integer));
        ASSERT_TRUE(made.back().IsValid());
    }
    const QelPropertyHandle twin = node.Add("Property7", text); // same name, later id
    QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
    const QelPropertyHandle objectRoot = object;
    ASSERT_TRUE(SetNumber(QelPropertyHandle(object.GetPage(), made[99].GetId()), 3.0));

    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            ASSERT_TRUE(objectRoot.BeginBatchLookup());
        }
        for (int i = 0; i < kCount; i += 37) {
            std::snprintf(name, sizeof name, "Property%d", i);
            EXPECT_EQ(objectRoot.Find(name, true).GetId(), made[i].GetId()) << name;
        }
        EXPECT_EQ(objectRoot.Find("Property7", true).GetId(), made[7].GetId()); // smaller id wins
        EXPECT_EQ(objectRoot.Find("Property7", text, true).GetId(), twin.GetId());
        EXPECT_FALSE(objectRoot.Find("Property7", enumeration, true).IsValid());
        EXPECT_FALSE(objectRoot.Find("Missing", true).IsValid());
    }
    // While the batch is open even a case-insensitive lookup needs the exact case.
    EXPECT_FALSE(objectRoot.Find("PROPERTY12", false).IsValid());
    ASSERT_TRUE(objectRoot.BeginBatchLookup());
    ASSERT_TRUE(objectRoot.EndBatchLookup()); // pairs do not nest: the batch is closed now
    EXPECT_EQ(objectRoot.Find("PROPERTY12", false).GetId(), made[12].GetId());
    EXPECT_FALSE(objectRoot.Find("PROPERTY12", true).IsValid());

    // Properties added during a batch are found by it.
    ASSERT_TRUE(objectRoot.BeginBatchLookup());
    const QelPropertyHandle late = objectRoot.Add("Late", number);
    EXPECT_EQ(objectRoot.Find("Late", true), late);
    EXPECT_EQ(node.Find("Late", true).IsValid(), false); // it belongs to the object only
    ASSERT_TRUE(objectRoot.EndBatchLookup());

    // Names are looked up below their own parent only.
    const QelPropertyHandle nested = made[5].Add("Property6", number);
    EXPECT_EQ(QelPropertyHandle(object.GetPage(), made[5].GetId()).Find("Property6", true), QelPropertyHandle(object.GetPage(), nested.GetId()));
    EXPECT_EQ(objectRoot.Find("Property6", true).GetId(), made[6].GetId());
    object.Destroy();
}

// An object's page adds properties of its own one at a time, some under names it holds already
// (first made wins) or that its template holds (the template's id is older), some below another
// of its own properties. After each addition, in a batch and outside one, every name finds the
// smallest id made under it below that parent, however many entries the page holds by then.
TEST_F(PropertyPage, OwnNamesAreFoundAtEveryCountOfEntries)
{
    const QelPropertyHandle shared = node.Add("Shared", number);
    QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
    const QelPropertyHandle root = object;
    struct Made {
        std::string name;
        int parent; // index into made, -1 for the root
        int id;
    };
    std::vector<Made> made;
    for (int step = 0; step < 48; ++step) {
        std::string name = "Own" + std::to_string(step % 20); // names come back from step 20 on
        if (step % 11 == 5) name = "Shared";
        const int parent = (step % 7 == 3 && !made.empty()) ? int(made.size()) / 2 : -1;
        const QelPropertyHandle below = parent < 0 ? root : QelPropertyHandle(object.GetPage(), made[parent].id);
        const bool batch = step % 2 == 1;
        if (batch) ASSERT_TRUE(root.BeginBatchLookup());
        const QelPropertyHandle added = below.Add(name.c_str(), number);
        ASSERT_TRUE(added.IsValid());
        made.push_back({name, parent, added.GetId()});
        for (const Made& m : made) {
            const QelPropertyHandle at = m.parent < 0 ? root : QelPropertyHandle(object.GetPage(), made[m.parent].id);
            int expected = m.parent < 0 && m.name == "Shared" ? shared.GetId() : -1;
            for (const Made& other : made)
                if (other.parent == m.parent && other.name == m.name && expected < 0) expected = other.id;
            EXPECT_EQ(at.Find(m.name.c_str(), true).GetId(), expected) << step << " " << m.name;
        }
        EXPECT_FALSE(root.Find("Own99", true).IsValid());
        if (batch) ASSERT_TRUE(root.EndBatchLookup());
    }
    object.Destroy();
}

// An object page holds entries for a scattered few of its template's ids. For every count of own
// entries, made in a shuffled order, each template id finds its own entry exactly when it has one
// and reads its own value or the template's.
TEST_F(PropertyPage, ScatteredOwnEntriesAreFoundAtEveryCount)
{
    constexpr int kIds = 70;
    std::vector<QelPropertyHandle> made;
    ASSERT_NO_FATAL_FAILURE(AddNumbers(kIds, made));
    uint32_t seed = 12345;
    auto next = [&seed](int bound) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(bound));
    };
    for (int count = 0; count <= kIds; ++count) {
        std::vector<int> order(kIds);
        for (int i = 0; i < kIds; ++i) order[i] = i;
        for (int i = kIds - 1; i > 0; --i) std::swap(order[i], order[next(i + 1)]);
        std::vector<bool> own(kIds, false);
        QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
        QelPropertyPage* page = object.GetPage();
        for (int k = 0; k < count; ++k) {
            own[order[k]] = true;
            ASSERT_TRUE(SetNumber(QelPropertyHandle(page, made[order[k]].GetId()), double(order[k])));
        }
        ASSERT_EQ(OwnEntries(object), count);
        for (int i = 0; i < kIds; ++i) {
            const int id = made[i].GetId();
            EXPECT_EQ(page->GetOwnEntry(id) != nullptr, own[i]) << "count " << count << ", property " << i;
            EXPECT_EQ(GetNumber(QelPropertyHandle(page, id)), own[i] ? double(i) : -1.0) << "count " << count;
        }
        EXPECT_EQ(page->GetOwnEntry(made.back().GetId() + 1), nullptr);
        EXPECT_EQ(page->GetOwnEntry(-1), nullptr);
        object.Destroy();
    }
}

// Own entries leave from every position of pages of every size up to well past the few kept in
// the page itself: the rest stay found, in order, with their values.
TEST_F(PropertyPage, OwnEntriesLeaveFromEveryPosition)
{
    constexpr int kIds = 12;
    std::vector<QelPropertyHandle> made;
    ASSERT_NO_FATAL_FAILURE(AddNumbers(kIds, made));
    for (int count = 1; count <= kIds; ++count)
        for (int gone = 0; gone < count; ++gone) {
            QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
            QelPropertyPage* page = object.GetPage();
            // Written from the last id down, so every entry goes in at the front.
            for (int i = count - 1; i >= 0; --i)
                ASSERT_TRUE(SetNumber(QelPropertyHandle(page, made[i].GetId()), double(i)));
            ASSERT_TRUE(QelPropertyHandle(page, made[gone].GetId()).SetValueInheritType(1));
            ASSERT_EQ(OwnEntries(object), count - 1) << "count " << count << ", gone " << gone;
            int previous = -1;
            for (int i = 0; i < kIds; ++i) {
                const int id = made[i].GetId();
                const bool own = i < count && i != gone;
                EXPECT_EQ(page->GetOwnEntry(id) != nullptr, own) << "count " << count << ", gone " << gone;
                EXPECT_EQ(GetNumber(QelPropertyHandle(page, id)), own ? double(i) : -1.0);
                if (own) {
                    EXPECT_LT(previous, id);
                    previous = id;
                }
            }
            object.Destroy();
        }
}

namespace {

int gPageAllocations = 0;
void* CountPageMalloc(size_t size)
{
    ++gPageAllocations;
    return QelDefaultMalloc(size);
}
void* CountPageCalloc(size_t count, size_t size)
{
    ++gPageAllocations;
    return QelDefaultCalloc(count, size);
}
void* CountPageRealloc(void* block, size_t size)
{
    ++gPageAllocations;
    return QelDefaultRealloc(block, size);
}

} // namespace

// An object's page holds a few entries of its own (its root's connections, a flag or two): those
// entries take no allocation beyond the page's own, neither for themselves nor for the list of
// them. Pages are made for every object of a scene, so each allocation more is one per object.
TEST_F(PropertyPage, AFewOwnEntriesTakeNoAllocationBeyondThePage)
{
    std::vector<QelPropertyHandle> made;
    for (const char* name : {"A", "B", "C"}) {
        made.push_back(node.Add(name, number));
        ASSERT_TRUE(made.back().IsValid());
    }
    gPageAllocations = 0;
    QelSetMallocHandler(&CountPageMalloc);
    QelSetCallocHandler(&CountPageCalloc);
    QelSetReallocHandler(&CountPageRealloc);
    QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
    const int page = gPageAllocations;
    bool flagged = object.IsValid();
    for (const QelPropertyHandle& p : made)
        flagged = QelPropertyHandle(object.GetPage(), p.GetId()).ModifyFlag(0x20, true) && flagged;
    const int allocations = gPageAllocations - page;
    QelSetMallocHandler(QelGetDefaultMallocHandler());
    QelSetCallocHandler(QelGetDefaultCallocHandler());
    QelSetReallocHandler(QelGetDefaultReallocHandler());
    ASSERT_TRUE(flagged);
    EXPECT_EQ(OwnEntries(object), 3);
    EXPECT_EQ(allocations, 0);
    object.Destroy();
}

TEST_F(PropertyPage, HierarchicalLookup)
{
    const QelPropertyHandle a = node.Add("A", number);
    const QelPropertyHandle b = a.Add("B", number);
    const QelPropertyHandle c = b.Add("C", integer);
    EXPECT_EQ(node.FindHierarchical("A|B|C", "|", true), c);
    EXPECT_EQ(node.FindHierarchical("a|b|c", "|", false), c);
    EXPECT_EQ(node.FindHierarchical("A|B|C", integer, "|", true), c);
    EXPECT_FALSE(node.FindHierarchical("A|B|C", number, "|", true).IsValid());
    EXPECT_FALSE(node.FindHierarchical("A|X|C", "|", true).IsValid());
    EXPECT_FALSE(node.FindHierarchical("A|B|C", nullptr, true).IsValid()); // no separators: one name
    EXPECT_EQ(node.FindHierarchical("A/B", "|/", true), b);
    // A level longer than the walk's stack buffer.
    std::string longName(400, 'n');
    const QelPropertyHandle deep = b.Add(longName.c_str(), number);
    const QelPropertyHandle below = deep.Add("D", number);
    EXPECT_EQ(node.FindHierarchical(("A|B|" + longName + "|D").c_str(), "|", true), below);
}

TEST_F(PropertyPage, DescendantsComeInCreationOrder)
{
    const QelPropertyHandle first = node.Add("First", number);
    const QelPropertyHandle second = node.Add("Second", number);
    const QelPropertyHandle late = first.Add("Late", number); // below an earlier sibling
    QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
    const QelPropertyHandle own = object.Add("Own", number);   // held by the object only

    std::vector<int> seen;
    for (QelPropertyHandle p = object.GetFirstDescendant(); p.IsValid(); p = object.GetNextDescendant(p))
        seen.push_back(p.GetId());
    EXPECT_EQ(seen, (std::vector<int>{first.GetId(), second.GetId(), late.GetId(), own.GetId()}));

    const QelPropertyHandle oFirst(object.GetPage(), first.GetId());
    EXPECT_EQ(object.GetChild().GetId(), first.GetId());
    EXPECT_EQ(oFirst.GetSibling().GetId(), second.GetId());
    EXPECT_EQ(QelPropertyHandle(object.GetPage(), second.GetId()).GetSibling(), own);
    EXPECT_EQ(oFirst.GetChild().GetId(), late.GetId());
    EXPECT_EQ(oFirst.GetFirstDescendant().GetId(), late.GetId());
    EXPECT_FALSE(oFirst.GetNextDescendant(QelPropertyHandle(object.GetPage(), late.GetId())).IsValid());
    EXPECT_TRUE(QelPropertyHandle(object.GetPage(), late.GetId()).IsChildOf(oFirst));
    EXPECT_TRUE(QelPropertyHandle(object.GetPage(), late.GetId()).IsDescendantOf(object));
    EXPECT_FALSE(QelPropertyHandle(object.GetPage(), second.GetId()).IsDescendantOf(oFirst));
    EXPECT_EQ(QelPropertyHandle(object.GetPage(), late.GetId()).GetParent(), oFirst);
    EXPECT_FALSE(object.GetParent().IsValid());
    // The template does not see what the object added.
    EXPECT_FALSE(QelPropertyHandle(node.GetPage(), own.GetId()).Exists());
    object.Destroy();
}

// Every id's child and sibling on the root's page must be what a walk over every id of its chain
// finds.
void ExpectChildrenAsAWalkFinds(const QelPropertyHandle& root, const char* stage)
{
    SCOPED_TRACE(stage);
    auto walkChild = [](const QelPropertyPage* page, int parentId, int after) {
        for (int id = page->GetNextId(after); id >= 0; id = page->GetNextId(id))
            if (page->GetParentId(id) == parentId) return id;
        return -1;
    };
    const QelPropertyPage* page = root.GetPage();
    for (int id = 0; id >= 0; id = page->GetNextId(id)) {
        EXPECT_EQ(page->GetChildId(id), walkChild(page, id, id)) << "child of " << id;
        const int parentId = page->GetParentId(id);
        EXPECT_EQ(page->GetSiblingId(id), parentId < 0 ? -1 : walkChild(page, parentId, id)) << "sibling of " << id;
    }
}

// Children and siblings read through the pages' own indexes must be what a walk over every id of
// the chain finds, whatever changed the chain: properties added on any page below any parent in any
// order, overrides, removals through either page, a push to the template and a page made
// independent when its parent goes.
TEST_F(PropertyPage, ChildrenAndSiblingsMatchAWalkOverEveryId)
{
    QelPropertyHandle middle = QelPropertyHandle::CreatePage(node);
    QelPropertyHandle object = QelPropertyHandle::CreatePage(middle);
    QelPropertyHandle first = QelPropertyHandle::CreatePage(node); // pushed to the template below
    ASSERT_TRUE(middle.IsValid() && object.IsValid() && first.IsValid());

    auto check = [](const QelPropertyHandle& root, const char* stage) { ExpectChildrenAsAWalkFinds(root, stage); };

    // Properties land on the three pages in turn, each below a parent picked from what the page
    // sees (a fixed sequence, so every run builds the same chain).
    std::vector<QelPropertyHandle> seen[3];
    QelPropertyHandle pages[3] = {node, middle, object};
    unsigned state = 12345u;
    for (int i = 0; i < 60; ++i) {
        state = state * 1103515245u + 12345u;
        const int p = int((state >> 16) % 3);
        std::vector<QelPropertyHandle> parents = {pages[p]};
        for (int q = 0; q <= p; ++q)
            for (const QelPropertyHandle& h : seen[q]) parents.push_back(QelPropertyHandle(pages[p].GetPage(), h.GetId()));
        const QelPropertyHandle parent = parents[(state >> 8) % parents.size()];
        char name[16];
        std::snprintf(name, sizeof name, "P%d", i);
        const QelPropertyHandle added = parent.Add(name, number);
        ASSERT_TRUE(added.IsValid());
        seen[p].push_back(added);
        if (i % 7 == 0) {
            ASSERT_TRUE(SetNumber(QelPropertyHandle(object.GetPage(), added.GetId()), i));
        }
    }
    // Child look-ups on the template have built its index before the later changes.
    check(node, "template");
    check(middle, "middle");
    check(object, "object");

    // Removals: an override only, then properties with everything below them.
    ASSERT_TRUE(QelPropertyHandle(object.GetPage(), seen[0][0].GetId()).Destroy());
    ASSERT_TRUE(QelPropertyHandle(middle.GetPage(), seen[0][2].GetId()).Destroy());
    ASSERT_TRUE(QelPropertyHandle(object.GetPage(), seen[2][1].GetId()).Destroy());
    ASSERT_TRUE(seen[1][0].Destroy());
    check(object, "after removals");

    // Declarations pushed up from another object become the template's.
    const QelPropertyHandle pushed = first.Add("Pushed", number);
    ASSERT_TRUE(QelPropertyHandle(first.GetPage(), pushed.GetId()).Add("Below", number).IsValid());
    ASSERT_TRUE(first.PushToTemplate());
    check(object, "after the push");
    check(first, "the pushing page");

    // The middle page goes: the object copies what it saw through it and stands alone.
    ASSERT_TRUE(middle.Destroy());
    ASSERT_EQ(object.GetPage()->GetParent(), nullptr);
    check(object, "independent");
    ASSERT_TRUE(object.Add("Late", number).IsValid());
    check(object, "independent, one more");
    object.Destroy();
    first.Destroy();
}

// A page of a few entries of its own answers without an index, and builds one once it grows: the
// answers stay a walk's at every size. The parents alternate, so each one's children lie apart
// among the page's ids, and the object overrides some of the template's properties on the way.
TEST_F(PropertyPage, ChildrenOfSmallPagesAsTheyGrow)
{
    QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
    ASSERT_TRUE(object.IsValid());
    // The template's properties, which both pages see, and all of them.
    std::vector<QelPropertyHandle> shared;
    std::vector<QelPropertyHandle> added;
    for (int i = 0; i < 14; ++i) {
        const bool onObject = i % 3 != 0;
        const QelPropertyHandle page = onObject ? object : node;
        const std::vector<QelPropertyHandle>& visible = onObject ? added : shared;
        QelPropertyHandle parent = page;
        if (visible.size() >= 2) parent = QelPropertyHandle(page.GetPage(), visible[size_t(i % 2)].GetId());
        char name[16];
        std::snprintf(name, sizeof name, "S%d", i);
        const QelPropertyHandle property = parent.Add(name, number);
        ASSERT_TRUE(property.IsValid());
        added.push_back(property);
        if (!onObject) {
            shared.push_back(property);
            ASSERT_TRUE(SetNumber(QelPropertyHandle(object.GetPage(), property.GetId()), i));
        }
        ExpectChildrenAsAWalkFinds(object, name);
        ExpectChildrenAsAWalkFinds(node, name);
    }
    object.Destroy();
}

// Whatever an object writes of its own (a flag, a value, an inherit type) into an inherited
// property, the property stays where it was in the tree.
TEST_F(PropertyPage, OverridesKeepTheirPlaceInTheTree)
{
    const QelPropertyHandle outer = node.Add("Outer", number);
    const QelPropertyHandle inner = outer.Add("Inner", number);
    const QelPropertyHandle deepest = inner.Add("Deepest", number);
    const QelPropertyHandle after = node.Add("After", number);
    QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
    const QelPropertyHandle objectInner(object.GetPage(), inner.GetId());
    const QelPropertyHandle objectDeepest(object.GetPage(), deepest.GetId());
    const QelPropertyHandle objectOuter(object.GetPage(), outer.GetId());
    ASSERT_TRUE(objectInner.ModifyFlag(0x20, true));
    ASSERT_TRUE(SetNumber(objectDeepest, 3.0));
    ASSERT_TRUE(objectOuter.SetFlagInheritType(0x2, 0));
    ASSERT_EQ(OwnEntries(object), 3);

    EXPECT_EQ(objectInner.GetParent(), objectOuter);
    EXPECT_EQ(objectDeepest.GetParent(), objectInner);
    EXPECT_TRUE(objectDeepest.IsDescendantOf(objectOuter));
    EXPECT_EQ(objectOuter.GetChild(), objectInner);
    EXPECT_EQ(objectOuter.GetSibling().GetId(), after.GetId());
    std::vector<int> below;
    for (QelPropertyHandle p = objectOuter.GetFirstDescendant(); p.IsValid(); p = objectOuter.GetNextDescendant(p))
        below.push_back(p.GetId());
    EXPECT_EQ(below, (std::vector<int>{inner.GetId(), deepest.GetId()}));
    EXPECT_EQ(objectInner.GetFlags(), 0x20);
    object.Destroy();
}

// The walk over connected descendants gives, in order, the descendants of a full walk that hold a
// connection record of their own: inherited or the object's own, nested or not, as either end.
TEST_F(PropertyPage, ConnectedDescendantsAreTheFullWalkNarrowedToRecords)
{
    const QelPropertyHandle outer = node.Add("Outer", number);
    const QelPropertyHandle inner = outer.Add("Inner", number);
    const QelPropertyHandle plain = node.Add("Plain", number);
    const QelPropertyHandle last = node.Add("Last", number);
    QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
    QelPropertyHandle other = QelPropertyHandle::CreatePage(node);
    const QelPropertyHandle objectOuter(object.GetPage(), outer.GetId());
    const QelPropertyHandle objectInner(object.GetPage(), inner.GetId());
    const QelPropertyHandle objectLast(object.GetPage(), last.GetId());
    const QelPropertyHandle mine = object.Add("Mine", number);
    ASSERT_TRUE(mine.IsValid());
    ASSERT_TRUE(QelPropertyHandle(object.GetPage(), plain.GetId()).ModifyFlag(0x20, true)); // no record
    ASSERT_TRUE(QelHandleConnectSrc(objectInner, QelPropertyHandle(other.GetPage(), outer.GetId()), 0));
    ASSERT_TRUE(QelHandleConnectSrc(QelPropertyHandle(other.GetPage(), last.GetId()), objectLast, 0));
    ASSERT_TRUE(QelHandleConnectSrc(mine, other, 0));
    // A record whose connection is gone stays on the page and is still walked.
    ASSERT_TRUE(QelHandleConnectSrc(objectOuter, other, 0));
    ASSERT_TRUE(QelHandleDisconnectSrc(objectOuter, other));

    for (const QelPropertyHandle& ancestor : {object, objectOuter, objectInner}) {
        std::vector<int> expected;
        for (QelPropertyHandle p = ancestor.GetFirstDescendant(); p.IsValid(); p = ancestor.GetNextDescendant(p))
            if (QelGetConnectionPoint(p, false)) expected.push_back(p.GetId());
        std::vector<int> walked;
        for (QelPropertyHandle p = QelHandleNextConnectedDescendant(ancestor, ancestor); p.IsValid();
             p = QelHandleNextConnectedDescendant(ancestor, p))
            walked.push_back(p.GetId());
        EXPECT_EQ(walked, expected) << ancestor.GetName();
    }
    std::vector<int> all;
    for (QelPropertyHandle p = QelHandleNextConnectedDescendant(object, object); p.IsValid();
         p = QelHandleNextConnectedDescendant(object, p))
        all.push_back(p.GetId());
    EXPECT_EQ(all, (std::vector<int>{outer.GetId(), inner.GetId(), last.GetId(), mine.GetId()}));
    // Another page's handle is no place to go on from.
    EXPECT_FALSE(QelHandleNextConnectedDescendant(object, other).IsValid());
    object.Destroy();
    other.Destroy();
}

TEST_F(PropertyPage, DataTypeChildrenAreCopiedBelowNewProperties)
{
    // A compound type whose child has a compound type of its own.
    QelPropertyHandle inner = QelPropertyHandle::CreatePage("Inner", kQelValueUndefined);
    const QelPropertyHandle depth = inner.Add("Depth", number);
    ASSERT_TRUE(SetNumber(depth, 2.5));
    ASSERT_TRUE(depth.SetLabel("not copied"));
    QelPropertyHandle outer = QelPropertyHandle::CreatePage("Outer", kQelValueUndefined);
    ASSERT_TRUE(outer.Add("Width", integer).IsValid());
    ASSERT_TRUE(outer.Add("Nested", inner).IsValid());

    const QelPropertyHandle box = node.Add("Box", outer);
    ASSERT_TRUE(box.IsValid());
    EXPECT_EQ(box.GetDataType(), outer);
    EXPECT_EQ(box.GetValueType(), kQelValueUndefined);
    const QelPropertyHandle width = box.Find("Width", true);
    const QelPropertyHandle nestedDepth = box.FindHierarchical("Nested|Depth", "|", true);
    ASSERT_TRUE(width.IsValid() && nestedDepth.IsValid());
    EXPECT_EQ(width.GetValueType(), kQelValueInteger);
    EXPECT_EQ(GetNumber(nestedDepth), 2.5);
    EXPECT_STREQ(nestedDepth.GetLabel(), "");
    // The copies are the node's own: changing them leaves the data type alone.
    ASSERT_TRUE(SetNumber(nestedDepth, 4.0));
    EXPECT_EQ(GetNumber(depth), 2.5);

    // A root made over a data type gets its children too.
    QelPropertyHandle page = QelPropertyHandle::CreatePage("Typed", outer);
    ASSERT_TRUE(page.IsValid());
    EXPECT_TRUE(page.FindHierarchical("Nested|Depth", "|", true).IsValid());
    page.Destroy();

    // A data type that reaches itself stops copying instead of recursing forever.
    QelPropertyHandle loop = QelPropertyHandle::CreatePage("Loop", kQelValueUndefined);
    ASSERT_TRUE(loop.Add("Self", loop).IsValid());
    EXPECT_TRUE(node.Add("Looped", loop).IsValid());

    EXPECT_FALSE(node.Add("Untyped", QelPropertyHandle()).IsValid());
    node.Destroy();
    loop.Destroy();
    outer.Destroy();
    inner.Destroy();
}

TEST_F(PropertyPage, PushToTemplateMovesDeclarationsAndKeepsConnections)
{
    QelPropertyHandle first = QelPropertyHandle::CreatePage(node);
    ASSERT_TRUE(first.BeginBatchLookup());
    const QelPropertyHandle size = first.Add("Size", number);
    const QelPropertyHandle label = first.Add("Label", text);
    ASSERT_TRUE(SetNumber(size, 10.0));
    ASSERT_TRUE(size.ModifyFlag(0x1, true));
    ASSERT_TRUE(first.EndBatchLookup());

    // A connection record on the root stays with the object.
    // A capture-less teardown function can only count through a static; reset it for repeated runs.
    static int destroyed;
    destroyed = 0;
    QelPropertyConnection record{1, first.GetPage(), 0, [](QelPropertyConnection*) { ++destroyed; }};
    ASSERT_TRUE(first.GetPage()->SetOwnConnection(0, &record));

    EXPECT_FALSE(size.PushToTemplate()); // root handles only
    ASSERT_TRUE(first.PushToTemplate());
    EXPECT_EQ(OwnEntries(first), 1);
    EXPECT_EQ(first.GetPage()->GetOwnConnection(0), &record);
    EXPECT_EQ(node.Find("Size", true).GetId(), size.GetId());
    EXPECT_EQ(node.Find("Label", true).GetId(), label.GetId());
    EXPECT_EQ(GetNumber(node.Find("Size", true)), 10.0);
    EXPECT_EQ(node.Find("Size", true).GetFlags(), 0x1);
    EXPECT_EQ(GetNumber(size), 10.0);

    // A later object finds every declaration and stores nothing.
    QelPropertyHandle second = QelPropertyHandle::CreatePage(node);
    const QelPropertyHandle found = second.Find("Size", true);
    EXPECT_EQ(found.GetId(), size.GetId());
    EXPECT_EQ(GetNumber(found), 10.0);
    EXPECT_EQ(OwnEntries(second), 0);

    first.Destroy();
    EXPECT_EQ(destroyed, 1);
    second.Destroy();
}

// The root's connection record is read without visiting its entry: whatever happens to it (made,
// asked for again, dropped with its entry or from an entry a flag word keeps, merged with the page's
// declarations, made anew), the page and the connection layer answer with the record the entry
// holds, and no other property reads it.
TEST_F(PropertyPage, RootConnectionRecordFollowsItsEntry)
{
    enum Action { kMake, kDrop, kMerge, kFlag };
    const Action actions[] = {kMake, kMake,  kDrop, kDrop, kMake, kMerge, kDrop,
                              kMerge, kMake, kFlag, kDrop, kDrop, kMake, kDrop};
    QelPropertyHandle object = QelPropertyHandle::CreatePage(node);
    ASSERT_TRUE(object.IsValid());
    const QelPropertyHandle size = object.Add("Size", number);
    ASSERT_TRUE(size.IsValid());
    QelPropertyPage* page = object.GetPage();
    for (size_t i = 0; i < sizeof actions / sizeof actions[0]; ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        QelConnectionPoint* before = QelGetConnectionPoint(object, false);
        switch (actions[i]) {
        case kMake:
            ASSERT_NE(QelGetConnectionPoint(object, true), nullptr);
            break;
        case kDrop: {
            QelPropertyConnection* record = page->GetOwnConnection(0);
            ASSERT_TRUE(page->SetOwnConnection(0, nullptr));
            if (record) record->destroy(record);
            break;
        }
        case kMerge:
            ASSERT_TRUE(object.PushToTemplate());
            break;
        case kFlag:
            ASSERT_TRUE(object.ModifyFlag(0x1, true));
            break;
        }
        const QelPropertyEntry* own = page->GetOwnEntry(0);
        QelPropertyConnection* held = own ? own->connection : nullptr;
        EXPECT_EQ(held != nullptr, actions[i] == kMake || (actions[i] != kDrop && before));
        EXPECT_EQ(page->GetOwnConnection(0), held);
        QelConnectionPoint* point = QelGetConnectionPoint(object, false);
        EXPECT_EQ(point ? point->GetOwner() : nullptr, static_cast<void*>(held));
        if (before && actions[i] != kDrop) EXPECT_EQ(point, before);
        EXPECT_EQ(page->GetOwnConnection(size.GetId()), nullptr);
        EXPECT_EQ(QelGetConnectionPoint(size, false), nullptr);
    }
    object.Destroy();
}

// A property added to a page has its name, value and flags held there until a page below merges
// into it: the merge may replace the page's value, its definition, both or neither, and then the
// records first made for the property are released one at a time. Whatever goes first, what is
// left reads as it should, in the page and through a handle kept on the page below, and the
// property's removal afterwards (through either page, or with the pages) leaves handles that read
// nothing. Under the sanitizers a record freed too early or never freed fails the test.
TEST_F(PropertyPage, RecordsOfANewPropertyOutliveEachOtherInAnyOrder)
{
    enum Removal { kThroughMiddle, kThroughBelow, kWithThePages };
    struct Case {
        bool writeBelow;   // the page below writes its own value, which the merge brings up
        bool limitBelow;   // the page below limits the property: its own definition comes up
        Removal removal;
    };
    const Case cases[] = {
        {false, false, kThroughMiddle}, {true, false, kThroughMiddle}, {false, true, kThroughMiddle},
        {true, true, kThroughMiddle},   {true, false, kThroughBelow},  {false, true, kThroughBelow},
        {true, true, kWithThePages},    {false, true, kWithThePages},  {true, false, kWithThePages},
    };
    const QelString classText("the middle page's own text, too long to fit in place");
    const QelString belowText("the text the page below writes and then hands up");
    const double low = 2.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.writeBelow << c.limitBelow << c.removal);
        QelPropertyHandle middle = QelPropertyHandle::CreatePage(node);
        QelPropertyHandle below = QelPropertyHandle::CreatePage(middle);
        const QelPropertyHandle note = middle.Add("Note", text);
        ASSERT_TRUE(note.IsValid());
        ASSERT_TRUE(note.SetLabel("Remark"));
        ASSERT_TRUE(note.Set(&classText, kQelValueString, false));
        ASSERT_TRUE(note.ModifyFlag(0x20, true));
        const QelPropertyHandle belowNote(below.GetPage(), note.GetId());
        if (c.writeBelow) ASSERT_TRUE(belowNote.Set(&belowText, kQelValueString, false));
        if (c.limitBelow) ASSERT_TRUE(belowNote.SetLimit(0, &low, kQelValueNumber));
        ASSERT_TRUE(below.PushToTemplate());
        EXPECT_EQ(OwnEntries(below), 0);

        const QelString& expected = c.writeBelow ? belowText : classText;
        for (const QelPropertyHandle& h : {note, belowNote}) {
            QelString read;
            ASSERT_TRUE(h.Get(&read, kQelValueString));
            EXPECT_STREQ(read.Buffer(), expected.Buffer());
            EXPECT_STREQ(h.GetName(), "Note");
            EXPECT_STREQ(h.GetLabel(), "Remark");
            EXPECT_EQ(h.GetValueType(), kQelValueString);
            EXPECT_EQ(h.GetFlags(), 0x20);
            EXPECT_EQ(h.HasLimit(0), c.limitBelow);
            EXPECT_EQ(h.GetValueInheritType(false), h == note ? 0 : 1);
        }
        EXPECT_EQ(below.Find("Note", true), belowNote);

        // Written again in the middle, the value stays the middle page's own.
        const QelString later("written after the merge");
        ASSERT_TRUE(note.Set(&later, kQelValueString, false));
        QelString read;
        ASSERT_TRUE(belowNote.Get(&read, kQelValueString));
        EXPECT_STREQ(read.Buffer(), later.Buffer());

        if (c.removal == kWithThePages) {
            middle.Destroy(); // the page below keeps its own copy of the name, type and value
            ASSERT_TRUE(belowNote.Get(&read, kQelValueString));
            EXPECT_STREQ(read.Buffer(), later.Buffer());
            EXPECT_STREQ(belowNote.GetName(), "Note");
            EXPECT_EQ(belowNote.GetValueType(), kQelValueString);
            below.Destroy();
            continue;
        }
        QelPropertyHandle doomed = c.removal == kThroughMiddle ? note : belowNote;
        ASSERT_TRUE(doomed.Destroy());
        for (const QelPropertyHandle& h : {note, belowNote}) {
            EXPECT_FALSE(h.Exists());
            EXPECT_FALSE(h.Get(&read, kQelValueString));
            EXPECT_STREQ(h.GetName(), "");
            EXPECT_FALSE(h.HasLimit(0));
            EXPECT_FALSE(h.Set(&later, kQelValueString, false));
        }
        EXPECT_FALSE(below.Find("Note", true).IsValid());
        below.Destroy();
        middle.Destroy();
    }
}

// Every value type a new property can hold starts at its default, takes a written value and gives
// it back, on its own and as a copied data-type child, whose value starts as the data type's.
TEST_F(PropertyPage, NewPropertiesOfEveryValueTypeHoldTheirValues)
{
    for (int code = 1; code < kQelValueTypeCount; ++code) {
        const QelValueType type = QelValueType(code);
        SCOPED_TRACE(code);
        QelPropertyHandle plain = QelPropertyHandle::CreatePage("Plain", type);
        QelPropertyHandle compound = QelPropertyHandle::CreatePage("Compound", kQelValueUndefined);
        const QelPropertyHandle member = compound.Add("Member", plain);
        ASSERT_TRUE(plain.IsValid() && compound.IsValid() && member.IsValid());
        const double written = code == kQelValueBool ? 1.0 : 3.0;
        const bool numeric = QelValueTypeComponentCount(type) == 1;
        if (numeric) ASSERT_TRUE(member.Set(&written, kQelValueNumber, false));

        const QelPropertyHandle own = node.Add("Own", plain);
        const QelPropertyHandle holder = node.Add("Holder", compound);
        const QelPropertyHandle copied = holder.Find("Member", true);
        ASSERT_TRUE(own.IsValid() && copied.IsValid());
        EXPECT_EQ(own.GetValueType(), type);
        EXPECT_EQ(copied.GetValueType(), type);
        if (numeric) {
            double read = -1.0;
            ASSERT_TRUE(own.Get(&read, kQelValueNumber));
            EXPECT_EQ(read, 0.0);
            ASSERT_TRUE(copied.Get(&read, kQelValueNumber));
            EXPECT_EQ(read, written);
            ASSERT_TRUE(own.Set(&written, kQelValueNumber, false));
            ASSERT_TRUE(own.Get(&read, kQelValueNumber));
            EXPECT_EQ(read, written);
        }
        if (type == kQelValueString) {
            const QelString value("a text long enough to need a heap block of its own");
            ASSERT_TRUE(own.Set(&value, kQelValueString, false));
            QelString read;
            ASSERT_TRUE(own.Get(&read, kQelValueString));
            EXPECT_STREQ(read.Buffer(), value.Buffer());
        }
        QelPropertyHandle ownHandle = own, holderHandle = holder;
        ASSERT_TRUE(ownHandle.Destroy());
        ASSERT_TRUE(holderHandle.Destroy());
        compound.Destroy();
        plain.Destroy();
    }
}

// A first value given at creation reads as a silent write of it on a fresh property would leave
// it, for every stored type and for sources that convert, that are refused and that are no type.
TEST_F(PropertyPage, AFirstValueGivenAtCreationReadsAsAWriteOfIt)
{
    const double half = 2.5;
    const QelString numeral("7.25");
    const QelString words("not a number at all, and long enough for a heap block");
    const int negative = -3;
    struct Source {
        const void* value;
        int type;
    };
    const Source sources[] = {
        {&half, kQelValueNumber}, {&numeral, kQelValueString}, {&words, kQelValueString},
        {&negative, kQelValueInteger}, {&half, 0}, {&half, kQelValueTypeCount},
    };
    for (int code = 1; code < kQelValueTypeCount; ++code) {
        const QelValueType type = QelValueType(code);
        QelPropertyHandle plain = QelPropertyHandle::CreatePage("Plain", type);
        ASSERT_TRUE(plain.IsValid());
        for (const Source& source : sources) {
            SCOPED_TRACE(testing::Message() << "type " << code << ", source type " << source.type);
            bool found = true;
            const QelPropertyHandle given = QelPropertyFindOrAdd(node, "Given", plain, true, &found, source.value,
                                                                 QelValueType(source.type));
            EXPECT_FALSE(found);
            const QelPropertyHandle written = node.Add("Written", plain);
            ASSERT_TRUE(given.IsValid() && written.IsValid());
            written.Set(source.value, QelValueType(source.type), false);
            void* a = QelValueAllocate(type);
            void* b = QelValueAllocate(type);
            ASSERT_TRUE(a && b);
            // A reference is not read as a value: both refuse alike.
            const bool read = given.Get(a, type);
            EXPECT_EQ(read, written.Get(b, type));
            EXPECT_TRUE(!read || QelValueCompare(a, b, type));
            QelValueFree(type, a);
            QelValueFree(type, b);

            // Found, the property keeps what it holds.
            const QelPropertyHandle again = QelPropertyFindOrAdd(node, "Given", plain, true, &found, &half,
                                                                 kQelValueNumber);
            EXPECT_TRUE(found);
            EXPECT_EQ(again.GetId(), given.GetId());
            QelPropertyHandle givenHandle = given, writtenHandle = written;
            ASSERT_TRUE(givenHandle.Destroy());
            ASSERT_TRUE(writtenHandle.Destroy());
        }
        plain.Destroy();
    }
    QelPropertyHandle kept = QelPropertyFindOrAdd(node, "Kept", number, false, nullptr, &negative, kQelValueInteger);
    ASSERT_TRUE(kept.IsValid());
    const QelPropertyHandle same = QelPropertyFindOrAdd(node, "Kept", number, true, nullptr, &half, kQelValueNumber);
    EXPECT_EQ(GetNumber(same), -3.0);
    ASSERT_TRUE(kept.Destroy());
}

TEST_F(PropertyPage, DestroyingAPropertyThroughAnObject)
{
    const QelPropertyHandle shared = node.Add("Shared", number);
    const QelPropertyHandle kept = node.Add("Kept", number);
    QelPropertyHandle a = QelPropertyHandle::CreatePage(node);
    QelPropertyHandle b = QelPropertyHandle::CreatePage(node);
    ASSERT_TRUE(SetNumber(QelPropertyHandle(a.GetPage(), kept.GetId()), 1.0));
    ASSERT_TRUE(SetNumber(QelPropertyHandle(b.GetPage(), shared.GetId()), 2.0));

    // Through an object with an override, only the override goes.
    QelPropertyHandle viaA(a.GetPage(), kept.GetId());
    ASSERT_TRUE(viaA.Destroy());
    EXPECT_FALSE(viaA.IsValid());
    EXPECT_EQ(GetNumber(QelPropertyHandle(a.GetPage(), kept.GetId())), 0.0);
    EXPECT_TRUE(kept.Exists());

    // Through an object without one, the class's property goes for every object.
    QelPropertyHandle viaA2(a.GetPage(), shared.GetId());
    ASSERT_TRUE(viaA2.Destroy());
    EXPECT_FALSE(shared.Exists());
    EXPECT_FALSE(b.Find("Shared", true).IsValid());
    EXPECT_FALSE(QelPropertyHandle(b.GetPage(), shared.GetId()).Exists());
    EXPECT_EQ(OwnEntries(b), 0);

    QelPropertyHandle gone(a.GetPage(), shared.GetId());
    EXPECT_FALSE(gone.Destroy());
    a.Destroy();
    b.Destroy();
}

TEST_F(PropertyPage, LimitsAndEnums)
{
    const QelPropertyHandle scale = node.Add("Scale", number);
    const QelPropertyHandle caption = node.Add("Caption", text);
    const double low = -1.5;
    EXPECT_FALSE(scale.HasLimit(0));
    ASSERT_TRUE(scale.SetLimit(0, &low, kQelValueNumber));
    EXPECT_TRUE(scale.HasLimit(0));
    double read = 0;
    ASSERT_TRUE(scale.GetLimit(0, &read, kQelValueNumber));
    EXPECT_EQ(read, -1.5);
    EXPECT_FALSE(scale.GetLimit(2, &read, kQelValueNumber));
    for (int slot : {-1, 4, 1000}) {
        EXPECT_FALSE(scale.SetLimit(slot, &low, kQelValueNumber)) << slot;
        EXPECT_FALSE(scale.HasLimit(slot)) << slot;
    }
    const QelString word("limit");
    ASSERT_TRUE(caption.SetLimit(3, &word, kQelValueString)); // owned strings in a limit slot
    QelString back;
    ASSERT_TRUE(caption.GetLimit(3, &back, kQelValueString));
    EXPECT_STREQ(back.Buffer(), "limit");

    // Enum texts only on enum properties.
    EXPECT_EQ(scale.AddEnumValue("x"), -1);
    EXPECT_EQ(scale.GetEnumCount(), 0);
    const QelPropertyHandle mode = node.Add("Mode", enumeration);
    EXPECT_EQ(mode.AddEnumValue("A"), 0);
    EXPECT_EQ(mode.AddEnumValue("C"), 1);
    EXPECT_EQ(mode.InsertEnumValue(1, "B"), 1);
    EXPECT_EQ(mode.AddEnumValue("B"), -1);
    EXPECT_TRUE(mode.SetEnumValue(2, "D"));
    EXPECT_FALSE(mode.SetEnumValue(3, "E"));
    EXPECT_FALSE(mode.RemoveEnumValue(-1));
    EXPECT_FALSE(mode.RemoveEnumValue(3));
    EXPECT_TRUE(mode.RemoveEnumValue(0));
    EXPECT_EQ(mode.GetEnumCount(), 2);
    EXPECT_STREQ(mode.GetEnumValue(0), "B");
    EXPECT_STREQ(mode.GetEnumValue(1), "D");
    EXPECT_EQ(mode.GetEnumValue(2), nullptr);
    EXPECT_EQ(mode.GetEnumValue(-1), nullptr);
}

TEST_F(PropertyPage, LimitsSetThroughAnObjectStayWithIt)
{
    const QelPropertyHandle scale = node.Add("Scale", number);
    const QelPropertyHandle mode = node.Add("Mode", enumeration);
    ASSERT_EQ(mode.AddEnumValue("A"), 0);
    ASSERT_TRUE(scale.SetLabel("Scaling"));
    const double classLow = -1.0, objectLow = 5.0, objectHigh = 9.0;
    ASSERT_TRUE(scale.SetLimit(0, &classLow, kQelValueNumber));
    QelPropertyHandle a = QelPropertyHandle::CreatePage(node);
    QelPropertyHandle b = QelPropertyHandle::CreatePage(node);
    const QelPropertyHandle aScale(a.GetPage(), scale.GetId());
    const QelPropertyHandle bScale(b.GetPage(), scale.GetId());
    const QelPropertyHandle aMode(a.GetPage(), mode.GetId());

    // Restating the class's limit through an object (as constructors do) makes no copy.
    ASSERT_TRUE(bScale.SetLimit(0, &classLow, kQelValueNumber));
    EXPECT_EQ(OwnEntries(b), 0);
    ASSERT_TRUE(aScale.SetLimit(0, &objectLow, kQelValueNumber));
    ASSERT_TRUE(aScale.SetLimit(2, &objectHigh, kQelValueNumber));
    ASSERT_TRUE(aMode.SetLimit(1, &objectLow, kQelValueNumber));
    double read = 0;
    struct Case { const QelPropertyHandle* handle; int slot; bool has; double value; };
    const Case cases[] = {
        {&aScale, 0, true, 5.0}, {&aScale, 2, true, 9.0},
        {&scale, 0, true, -1.0}, {&scale, 2, false, 0.0},
        {&bScale, 0, true, -1.0}, {&bScale, 2, false, 0.0},
    };
    for (const Case& c : cases) {
        read = 0;
        EXPECT_EQ(c.handle->GetLimit(c.slot, &read, kQelValueNumber), c.has) << c.slot;
        EXPECT_EQ(read, c.value) << c.slot;
    }
    // The object's copy keeps everything else the definition said.
    EXPECT_STREQ(aScale.GetName(), "Scale");
    EXPECT_STREQ(aScale.GetLabel(), "Scaling");
    EXPECT_EQ(aScale.GetValueType(), kQelValueNumber);
    EXPECT_EQ(a.Find("Scale", true).GetId(), scale.GetId());
    EXPECT_EQ(a.Find("scale", false).GetId(), scale.GetId());
    EXPECT_EQ(aMode.GetEnumCount(), 1);
    EXPECT_STREQ(aMode.GetEnumValue(0), "A");
    EXPECT_FALSE(mode.HasLimit(1));
    // A limit set on the class afterwards is not seen through the object's own copy, but is through b.
    const double later = -3.0;
    ASSERT_TRUE(scale.SetLimit(0, &later, kQelValueNumber));
    ASSERT_TRUE(bScale.GetLimit(0, &read, kQelValueNumber));
    EXPECT_EQ(read, -3.0);
    ASSERT_TRUE(aScale.GetLimit(0, &read, kQelValueNumber));
    EXPECT_EQ(read, 5.0);
    a.Destroy();
    b.Destroy();
}

TEST_F(PropertyPage, BadHandlesChangeNothing)
{
    const QelPropertyHandle value = node.Add("Value", number);
    ASSERT_TRUE(SetNumber(value, 1.0));
    double d = 3.0;
    for (const QelPropertyHandle& h :
         {QelPropertyHandle(), QelPropertyHandle(node.GetPage(), 999), QelPropertyHandle(node.GetPage(), -7),
          QelPropertyHandle(node.GetPage(), -1)}) {
        EXPECT_FALSE(h.Exists());
        EXPECT_STREQ(h.GetName(), "");
        EXPECT_STREQ(h.GetLabel(), "");
        EXPECT_FALSE(h.SetLabel("x"));
        EXPECT_EQ(h.GetValueType(), kQelValueUndefined);
        EXPECT_FALSE(h.Get(&d, kQelValueNumber));
        EXPECT_FALSE(h.Set(&d, kQelValueNumber, false));
        EXPECT_FALSE(h.ModifyFlag(0x2, true));
        EXPECT_EQ(h.GetFlags(), 0);
        EXPECT_EQ(h.GetFlagInheritType(0x2, true), 1);
        EXPECT_EQ(h.GetValueInheritType(false), -1);
        EXPECT_FALSE(h.Add("Child", number).IsValid());
        EXPECT_FALSE(h.GetChild().IsValid());
        EXPECT_FALSE(h.GetSibling().IsValid());
        EXPECT_FALSE(h.GetFirstDescendant().IsValid());
        EXPECT_FALSE(h.Find("Value", true).IsValid());
        EXPECT_EQ(h.AddEnumValue("x"), -1);
        EXPECT_FALSE(h.HasLimit(0));
    }
    EXPECT_EQ(d, 3.0);
    // Null buffers and value types outside 1..23 are refused.
    EXPECT_FALSE(value.Get(nullptr, kQelValueNumber));
    EXPECT_FALSE(value.Set(nullptr, kQelValueNumber, false));
    EXPECT_FALSE(value.Get(&d, QelValueType(99)));
    EXPECT_FALSE(value.Set(&d, QelValueType(-3), false));
    EXPECT_FALSE(value.Find(nullptr, true).IsValid());
    EXPECT_EQ(GetNumber(value), 1.0);
    QelPropertyHandle invalid;
    EXPECT_FALSE(invalid.Destroy());
    EXPECT_FALSE(QelPropertyHandle::CreatePage(QelPropertyHandle()).IsValid());
    EXPECT_FALSE(QelPropertyHandle::CreatePage("T", QelPropertyHandle()).IsValid());
}

TEST(PropertyPageWithoutPool, PagesNeedTheNamePool)
{
    EXPECT_FALSE(QelPropertyHandle::CreatePage("Node", kQelValueNumber).IsValid());
}
