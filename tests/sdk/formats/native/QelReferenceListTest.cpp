// The references of one read: look-ups by name find the first entry of a name, also after later
// additions and a clear.
#include "sdk/formats/native/QelReferenceList.h"

#include <gtest/gtest.h>

#include <string>

TEST(QelReferenceList, FindGivesTheFirstEntryOfANameWhateverTheOrderOfAdding)
{
    QelReferenceList list;
    EXPECT_EQ(list.Find("R"), nullptr);
    const char* names[] = {"m", "b", "z", "b", "", "a"};
    for (int i = 0; i < 6; ++i) list.Add(false, names[i], "", "", "", i);
    ASSERT_NE(list.Find("b"), nullptr);
    EXPECT_EQ(list.Find("b")->id, 1);
    EXPECT_EQ(list.Find("")->id, 4);
    EXPECT_EQ(list.Find(nullptr)->id, 4);
    EXPECT_EQ(list.Find("z")->id, 2);
    EXPECT_EQ(list.Find("c"), nullptr);
    EXPECT_EQ(list.Find("zz"), nullptr);
    // Entries added after a look-up are found, and an earlier one of the name still comes first.
    list.Add(false, "c", "", "", "", 6);
    list.Add(false, "a", "", "", "", 7);
    EXPECT_EQ(list.Find("c")->id, 6);
    EXPECT_EQ(list.Find("a")->id, 5);
    list.Clear();
    EXPECT_EQ(list.Find("a"), nullptr);
    list.Add(true, "a", "", "", "", 8);
    EXPECT_EQ(list.Find("a")->id, 8);
}

TEST(QelReferenceList, ManyNamesAreEachFound)
{
    QelReferenceList list;
    for (int i = 0; i < 5000; ++i) list.Add(false, ("R" + std::to_string((i * 7919) % 5000)).c_str(), "", "", "", i);
    for (int i = 0; i < 5000; ++i) {
        const QelReferenceEntry* entry = list.Find(("R" + std::to_string((i * 7919) % 5000)).c_str());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->id, i);
    }
}
