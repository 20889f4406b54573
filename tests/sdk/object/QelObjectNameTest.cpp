#include "sdk/object/QelObjectName.h"

#include "tests/sdk/core/QelContainerTestHeap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class QelObjectNameTest : public QelContainerHeapTest
{
};

std::vector<std::string> Levels(const QelObjectName& name, char separator)
{
    QelArray<QelString*> array;
    name.GetNameSpaceArray(array, separator);
    std::vector<std::string> levels;
    for (int i = 0; i < array.GetCount(); ++i) {
        levels.emplace_back(array[i]->Buffer());
        QelDelete(array[i]);
    }
    return levels;
}

} // namespace

TEST_F(QelObjectNameTest, ConstructionAndNames)
{
    const QelObjectName none(nullptr);
    EXPECT_STREQ(none.GetInitialName(), "");
    EXPECT_STREQ(none.GetCurrentName(), "");
    EXPECT_TRUE(none.IsNameUnchanged());

    QelObjectName name("Cube");
    EXPECT_STREQ(name.GetInitialName(), "Cube");
    EXPECT_STREQ(name.GetCurrentName(), "Cube");
    EXPECT_STREQ(name.GetNameSpace(), "");
    EXPECT_STREQ(name.GetExtraName(), "");
    EXPECT_TRUE(name.IsNameUnchanged());

    name.SetCurrentName("Sphere");
    EXPECT_STREQ(name.GetInitialName(), "Cube");
    EXPECT_FALSE(name.IsNameUnchanged());
    // Byte for byte: case matters.
    name.SetCurrentName("cube");
    EXPECT_FALSE(name.IsNameUnchanged());

    name.SetInitialName("Torus");
    EXPECT_STREQ(name.GetCurrentName(), "Torus");
    EXPECT_TRUE(name.IsNameUnchanged());
}

TEST_F(QelObjectNameTest, CopiesTakeOnlyTheTwoNames)
{
    QelObjectName source("A");
    source.SetCurrentName("B");
    source.SetNameSpace("ns");
    source.SetExtraName("extra");

    const QelObjectName copy(source);
    EXPECT_STREQ(copy.GetInitialName(), "A");
    EXPECT_STREQ(copy.GetCurrentName(), "B");
    EXPECT_STREQ(copy.GetNameSpace(), "");
    EXPECT_STREQ(copy.GetExtraName(), "");

    QelObjectName target("X");
    target.SetNameSpace("keep");
    target.SetExtraName("mine");
    target.CopyNames(source);
    EXPECT_STREQ(target.GetInitialName(), "A");
    EXPECT_STREQ(target.GetCurrentName(), "B");
    EXPECT_STREQ(target.GetNameSpace(), "keep");
    EXPECT_STREQ(target.GetExtraName(), "mine");
}

TEST_F(QelObjectNameTest, NameSpaceLevelsInnermostFirst)
{
    struct Case {
        const char* nameSpace;
        char separator;
        std::vector<std::string> levels;
    } const cases[] = {
        {"", ':', {}},
        {"a", ':', {"a"}},
        {"a:b:c", ':', {"c", "b", "a"}},
        {"a:b:c", '|', {"a:b:c"}},
        {"a::b", ':', {"b", "", "a"}},
        {":a", ':', {"a", ""}},
        {"a:", ':', {"", "a"}},
        {"outer|inner", '|', {"inner", "outer"}},
    };
    for (const Case& c : cases) {
        QelObjectName name("n");
        name.SetNameSpace(c.nameSpace);
        EXPECT_EQ(Levels(name, c.separator), c.levels) << c.nameSpace;
    }
}
