#include "sdk/core/QelMemory.h"
#include "sdk/io/QelNameUniquifier.h"
#include "sdk/object/QelObjectName.h"

#include <gtest/gtest.h>

#include <string>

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
    // A suffixed result is not recorded: an object already named Box1 keeps its name.
    EXPECT_EQ(Unique(uniquifier, "Box1", &changed), "Box1");
    EXPECT_FALSE(changed);
    // Names compare exactly.
    EXPECT_EQ(Unique(uniquifier, "box"), "box");
    EXPECT_EQ(Unique(uniquifier, ""), "");
    EXPECT_EQ(Unique(uniquifier, ""), "1");
    EXPECT_EQ(uniquifier.GetNameCount(), 4);
    EXPECT_STREQ(uniquifier.MakeUnique("box").Buffer(), "box1");

    uniquifier.Clear();
    EXPECT_EQ(Unique(uniquifier, "Box"), "Box");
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
