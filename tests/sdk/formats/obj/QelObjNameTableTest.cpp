#include "sdk/formats/obj/QelObjNameTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The table against an ordered map of the same names: every name finds the value it was entered
// with first, however the table grew meanwhile, values keep their address, and names that differ
// in one byte, in case, in length or after a NUL are told apart as the text up to the NUL.
TEST(ObjNameTable, NamesFindTheirFirstValueAsAnOrderedMapDoes)
{
    QelObjNameTable<int> table;
    std::map<std::string, int> expected;
    std::vector<std::pair<std::string, int*>> addresses;
    EXPECT_EQ(table.Find("anything"), nullptr);
    for (int i = 0; i < 3000; ++i) {
        const std::string name = (i % 2 ? "Mat" : "mat") + std::to_string(i % 1700) + (i % 5 ? "" : "\xc3\xa9");
        bool inserted = false;
        int* value = table.Insert(name.c_str(), i, inserted);
        ASSERT_NE(value, nullptr);
        const bool fresh = expected.emplace(name, i).second;
        EXPECT_EQ(inserted, fresh) << name;
        EXPECT_EQ(*value, expected[name]) << name;
        if (fresh) addresses.emplace_back(name, value);
    }
    EXPECT_EQ(table.GetCount(), int(expected.size()));
    for (const auto& [name, value] : expected) {
        const int* found = table.Find(name.c_str());
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(*found, value) << name;
    }
    for (const auto& [name, address] : addresses) EXPECT_EQ(table.Find(name.c_str()), address) << name;
    for (const char* missing : {"", "mat", "Mat0", "mat1700", "mat0 ", "MAT2", "mat5\xc3"})
        EXPECT_EQ(table.Find(missing), nullptr) << missing;

    // The text up to a NUL is the name; the empty name is a name of its own.
    const char withNul[] = "mat2\0tail";
    EXPECT_EQ(table.Find(withNul), table.Find("mat2"));
    bool inserted = false;
    int* empty = table.Insert("", -1, inserted);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(table.Find(""), empty);

    table.Clear();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.Find("mat2"), nullptr);
    int* again = table.Insert("mat2", 7, inserted);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(*table.Find("mat2"), 7);

    // A name given by its bytes, as a library line holds it: only those bytes, up to a NUL.
    const std::string line = "mat2 mat9999 rest";
    EXPECT_EQ(table.Insert(std::string_view(line).substr(0, 4), 8, inserted), again);
    EXPECT_FALSE(inserted);
    int* word = table.Insert(std::string_view(line).substr(5, 7), 9, inserted);
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(table.Find("mat9999"), word);
    EXPECT_EQ(table.Find("mat9999 rest"), nullptr);
    EXPECT_EQ(table.Insert(std::string_view(withNul, sizeof withNul - 1), 10, inserted), again);
    EXPECT_FALSE(inserted);
    int* none = table.Insert(std::string_view(line).substr(4, 0), 11, inserted);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(table.Find(""), none);
    EXPECT_EQ(table.GetCount(), 3);
}

} // namespace
