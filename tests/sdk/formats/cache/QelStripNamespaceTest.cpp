#include "sdk/core/QelMemory.h"
#include "sdk/core/QelNamePool.h"
#include "sdk/core/QelPropertyHandle.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/cache/QelPropertyEntryValueType.h"
#include "sdk/formats/cache/QelStripNamespace.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyPage.h"
#include "sdk/object/QelValueType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
