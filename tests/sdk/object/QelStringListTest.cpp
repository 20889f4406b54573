#include "sdk/object/QelStringList.h"

#include "tests/sdk/core/QelContainerTestHeap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class QelStringListTest : public QelContainerHeapTest
{
};

std::vector<std::string> Texts(const QelStringList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i) texts.emplace_back(list.GetStringAt(i));
    return texts;
}

std::string Joined(const QelStringList& list)
{
    QelString text;
    list.GetText(text);
    return text.Buffer();
}

} // namespace

TEST_F(QelStringListTest, SetTextSplitsAtTildes)
{
    struct Case {
        const char* text;
        std::vector<std::string> items;
        int result;
        const char* joined;
    } const cases[] = {
        {nullptr, {}, 0, ""},
        {"", {}, 0, ""},
        {"a", {"a"}, 0, "a"},
        {"a~b~", {"a", "b"}, 1, "a~b"},
        {"a~~b", {"a", "", "b"}, 2, "a~~b"},
        {"~a", {"", "a"}, 1, "~a"},
        {"~", {""}, 0, ""},
        {"~~", {"", ""}, 1, "~"},
        {"one two~three", {"one two", "three"}, 1, "one two~three"},
    };
    for (const Case& c : cases) {
        QelStringList list;
        list.SetText("old~items~here");
        EXPECT_EQ(list.SetText(c.text), c.result) << (c.text ? c.text : "(null)");
        EXPECT_EQ(Texts(list), c.items) << (c.text ? c.text : "(null)");
        EXPECT_EQ(Joined(list), c.joined);
        for (int i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.GetUserDataAt(i), nullptr);
    }
}

TEST_F(QelStringListTest, GetTextAppends)
{
    QelStringList list;
    list.SetText("a~b");
    QelString text("x:");
    list.GetText(text);
    EXPECT_STREQ(text.Buffer(), "x:a~b");
}

TEST_F(QelStringListTest, InsertRemoveAndIndexChecks)
{
    int tags[3];
    QelStringList list;
    EXPECT_EQ(list.InsertAt(0, "b", &tags[1]), 0);
    EXPECT_EQ(list.InsertAt(0, "a", &tags[0]), 0);
    EXPECT_EQ(list.InsertAt(99, "c", &tags[2]), 2); // beyond the count appends
    EXPECT_EQ(list.InsertAt(-1, "bad"), -1);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.GetUserDataAt(2), &tags[2]);

    EXPECT_FALSE(list.SetStringAt(3, "x")); // index equal to the count
    EXPECT_FALSE(list.SetStringAt(-1, "x"));
    EXPECT_TRUE(list.SetStringAt(1, "B"));
    EXPECT_EQ(list.GetStringAt(3), nullptr);
    EXPECT_EQ(list.Find("B"), 1);
    EXPECT_EQ(list.Find("b"), -1);

    list.RemoveAt(0);
    list.RemoveAt(5);  // ignored
    list.RemoveAt(-1); // ignored
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"B", "c"}));
    EXPECT_EQ(list.GetUserDataAt(0), &tags[1]);

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(QelContainerTestHeap::live, 0);
}

// Find compares whole texts byte for byte: texts sharing a first byte or a prefix, the empty text
// and a null text (taken as empty) each find their own item, the first of equal ones.
TEST_F(QelStringListTest, FindMatchesWholeTextsOnly)
{
    QelStringList list;
    for (const char* text : {"Euler XYZ", "Euler XZY", "", "E", "Euler XZY", "e"}) list.Add(text);
    struct Case {
        const char* text;
        int index;
    };
    const Case cases[] = {
        {"Euler XYZ", 0}, {"Euler XZY", 1}, {"", 2},        {nullptr, 2},     {"E", 3},
        {"e", 5},         {"Euler", -1},    {"Euler XZ", -1}, {"Euler XZYZ", -1}, {"X", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(list.Find(c.text), c.index) << (c.text ? c.text : "(null)");
}

TEST_F(QelStringListTest, CopiesShareUserPointersNotTexts)
{
    int tag = 0;
    QelStringList source;
    source.Add("first", &tag);
    source.Add("second");

    QelStringList copy(source);
    QelStringList assigned;
    assigned.SetText("x~y~z");
    assigned = source;
    source.SetStringAt(0, "changed");
    for (const QelStringList* list : {&copy, &assigned}) {
        EXPECT_EQ(Texts(*list), (std::vector<std::string>{"first", "second"}));
        EXPECT_EQ(list->GetUserDataAt(0), &tag);
    }
    assigned = assigned; // self-assignment keeps the items
    EXPECT_EQ(assigned.GetCount(), 2);
}

TEST_F(QelStringListTest, FailedAllocationKeepsTheList)
{
    QelStringList list;
    list.SetText("a~b");
    QelContainerTestHeap::failing = true;
    EXPECT_EQ(list.InsertAt(1, "c"), -1);
    QelContainerTestHeap::failing = false;
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b"}));
}

namespace {

// The slots are virtual: a derived list sees every change made through the base.
class CountingList : public QelStringList
{
public:
    int inserts = 0;
    int InsertAt(int index, const char* text, void* userData = nullptr) override
    {
        ++inserts;
        return QelStringList::InsertAt(index, text, userData);
    }
};

} // namespace

TEST_F(QelStringListTest, SetTextGoesThroughTheInsertSlot)
{
    CountingList list;
    QelStringList& base = list;
    base.SetText("a~b~c");
    EXPECT_EQ(list.inserts, 3);
}
