#include "sdk/core/QelMemory.h"
#include "sdk/io/QelNameUniquifier.h"
#include "sdk/object/QelObjectName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::string Unique(QelNameUniquifier& uniquifier, const char* name, bool* changed = nullptr)
{
    QelObjectName record(name);
    const bool renamed = uniquifier.MakeUnique(record);
    if (changed) *changed = renamed;
    return record.GetCurrentName();
}

TEST(NameUniquifier, RepeatedNamesGetACounter)
{
    QelNameUniquifier uniquifier;
    bool changed = true;
    EXPECT_EQ(Unique(uniquifier, "Box", &changed), "Box");
    EXPECT_FALSE(changed);
    EXPECT_EQ(Unique(uniquifier, "Box", &changed), "Box1");
    EXPECT_TRUE(changed);
    EXPECT_EQ(Unique(uniquifier, "Box"), "Box2");
    // A name handed out counts as taken: an object already named Box1 coming later is renamed.
    EXPECT_EQ(Unique(uniquifier, "Box1", &changed), "Box11");
    EXPECT_TRUE(changed);
    // Names compare exactly.
    EXPECT_EQ(Unique(uniquifier, "box"), "box");
    EXPECT_EQ(Unique(uniquifier, ""), "");
    EXPECT_EQ(Unique(uniquifier, ""), "1");
    EXPECT_EQ(uniquifier.GetNameCount(), 7);
    EXPECT_STREQ(uniquifier.MakeUnique("box").Buffer(), "box1");

    uniquifier.Clear();
    EXPECT_EQ(Unique(uniquifier, "Box"), "Box");
}

TEST(NameUniquifier, NamesGivenAreAllDistinct)
{
    struct Case {
        std::vector<const char*> names;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {{"Box1", "Box", "Box"}, {"Box1", "Box", "Box2"}},
        {{"Box", "Box", "Box1"}, {"Box", "Box1", "Box11"}},
        {{"a", "a1", "a", "a", "a2"}, {"a", "a1", "a2", "a3", "a21"}},
        {{"default", "default1", "default"}, {"default", "default1", "default2"}},
    };
    for (const Case& c : cases) {
        QelNameUniquifier uniquifier;
        std::set<std::string> given;
        for (size_t i = 0; i < c.names.size(); ++i) {
            const std::string name = Unique(uniquifier, c.names[i]);
            EXPECT_EQ(name, c.expected[i]) << "name " << i;
            EXPECT_TRUE(given.insert(name).second) << name << " given twice";
        }
    }
}

TEST(NameUniquifier, CreateNewGivesAnEmptyUniquifier)
{
    QelNameUniquifier uniquifier;
    Unique(uniquifier, "Box");
    QelRenamingStrategy* fresh = uniquifier.CreateNew();
    ASSERT_NE(fresh, nullptr);
    QelObjectName record("Box");
    EXPECT_FALSE(fresh->MakeUnique(record));
    EXPECT_STREQ(record.GetCurrentName(), "Box");
    QelDelete(fresh);
}

} // namespace
