#include "sdk/core/QelMemory.h"
#include "sdk/io/QelNameUniquifier.h"
#include "sdk/object/QelObjectName.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The rule written out plainly over a list of every name handed out: a name not yet given is kept;
// otherwise its next counter whose result is not yet given is taken.
std::vector<std::string> RenamedByScan(const std::vector<std::string>& names)
{
    std::vector<std::string> given;
    std::vector<std::pair<std::string, int>> counters;
    const auto taken = [&](const std::string& name) {
        return std::find(given.begin(), given.end(), name) != given.end();
    };
    std::vector<std::string> result;
    for (const std::string& name : names) {
        std::string chosen = name;
        if (taken(name)) {
            auto counter =
                std::find_if(counters.begin(), counters.end(), [&](const auto& c) { return c.first == name; });
            int& next = counter->second;
            do chosen = name + std::to_string(++next);
            while (taken(chosen));
        }
        given.push_back(chosen);
        counters.emplace_back(chosen, 0);
        result.push_back(chosen);
    }
    return result;
}

// Every order of names that collide with each other's counters gives what the rule gives.
TEST(NameUniquifier, EveryOrderOfCollidingNamesFollowsTheRule)
{
    const std::vector<std::vector<std::string>> sets = {
        {"Box", "Box", "Box1", "Box1", "box", "Box11"},
        {"a", "a", "a1", "a2", "a", ""},
        {"", "", "1", "11", "1"},
    };
    for (std::vector<std::string> names : sets) {
        std::sort(names.begin(), names.end());
        int orders = 0;
        do {
            QelNameUniquifier uniquifier;
            std::vector<std::string> given;
            for (const std::string& name : names) given.push_back(uniquifier.MakeUnique(name.c_str()).Buffer());
            EXPECT_EQ(given, RenamedByScan(names)) << "order " << orders << " of a set of " << names.size();
            EXPECT_EQ(uniquifier.GetNameCount(), int(names.size()));
            ++orders;
        } while (std::next_permutation(names.begin(), names.end()));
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
