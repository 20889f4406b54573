#include "sdk/core/QelMemory.h"
#include "sdk/core/QelNamePool.h"
#include "sdk/core/QelPropertyHandle.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/cache/QelNameUniquifier.h"
#include "sdk/formats/cache/QelPropertyEntryValueType.h"
#include "sdk/formats/cache/QelStripNamespace.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObjectName.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyPage.h"
#include "sdk/object/QelValueType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Uniquify(QelRenamingStrategy& strategy, std::vector<const char*> names,
                                  std::vector<bool>* results = nullptr)
{
    std::vector<std::string> out;
    for (const char* name : names) {
        QelObjectName record(name);
        const bool renamed = strategy.Rename(record);
        if (results) results->push_back(renamed);
        out.emplace_back(record.GetCurrentName());
    }
    return out;
}

TEST(NameUniquifier, RepeatsGetACounterAndHandedOutNamesStayTaken)
{
    QelNameUniquifier uniquifier;
    std::vector<bool> results;
    EXPECT_EQ(Uniquify(uniquifier, {"Box", "Box", "Box", "Box1", "Box", "box"}, &results),
              (std::vector<std::string>{"Box", "Box1", "Box2", "Box11", "Box3", "box"}));
    EXPECT_EQ(results, (std::vector<bool>{false, true, true, true, true, false}));

    // A name whose next count is taken skips to a free one.
    QelNameUniquifier skipping;
    EXPECT_EQ(Uniquify(skipping, {"Box1", "Box", "Box"}), (std::vector<std::string>{"Box1", "Box", "Box2"}));

    uniquifier.Reset();
    EXPECT_EQ(Uniquify(uniquifier, {"Box"}), (std::vector<std::string>{"Box"}));

    QelRenamingStrategy* fresh = uniquifier.Clone();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Uniquify(*fresh, {"Box", "Box"}), (std::vector<std::string>{"Box", "Box1"}));
    QelDelete(fresh);
}

TEST(StripNamespace, TheTextAfterTheFirstDoubleColonRemains)
{
    EXPECT_STREQ(QelStripNamespace("ns::obj"), "obj");
    EXPECT_STREQ(QelStripNamespace("a::b::c"), "b::c");
    EXPECT_STREQ(QelStripNamespace("plain"), "plain");
    EXPECT_STREQ(QelStripNamespace("a:b"), "a:b");
    EXPECT_STREQ(QelStripNamespace(static_cast<const char*>(nullptr)), "");
    const std::string longName = "Model::" + std::string(600, 'x');
    EXPECT_EQ(std::string(QelStripNamespace(longName.c_str())), std::string(600, 'x')); // no length limit
    EXPECT_STREQ(QelStripNamespace(QelString("Model::Cube")).Buffer(), "Cube");
}

TEST(PropertyEntryValueType, ADataTypeGivesItsRootValueTypeElseTheEntryItsOwn)
{
    QelManager* manager = QelManager::Create(); // the name pool lives with the managers
    ASSERT_NE(manager, nullptr);
    QelPropertyHandle vector = QelPropertyHandle::CreatePage("Vector", kQelValueVector);
    ASSERT_TRUE(vector.IsValid());
    const QelString* name = QelNamePool::Intern("Position");
    QelPropertyInfo* typed = QelPropertyInfo::Create(name, kQelValueInteger, vector.GetPage());
    QelPropertyInfo* plain = QelPropertyInfo::Create(name, kQelValueInteger, nullptr);
    EXPECT_EQ(QelPropertyEntryValueType(typed), kQelValueVector);
    EXPECT_EQ(QelPropertyEntryValueType(plain), kQelValueInteger);
    EXPECT_EQ(QelPropertyEntryValueType(nullptr), 0);
    QelPropertyInfo::Release(typed);
    QelPropertyInfo::Release(plain);
    vector.Destroy();
    manager->Destroy();
}

} // namespace
