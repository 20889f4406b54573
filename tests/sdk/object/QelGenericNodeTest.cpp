#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"

#include <gtest/gtest.h>

namespace {

class QelGenericNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    QelManager* manager = nullptr;
};

TEST_F(QelGenericNodeTest, IsAPlainNamedObjectWithoutTypePrefix)
{
    QelGenericNode* node = QelGenericNode::Create(manager, "Extra");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetClassId(), QelGenericNode::ClassId);
    EXPECT_TRUE(node->GetObjectFlags(kQelObjectFlagNotify));
    EXPECT_EQ(node->CountProperties(), 0);
    EXPECT_STREQ(node->GetNameWithTypePrefix().Buffer(), "Extra");
    EXPECT_STREQ(node->GetTypeName().Buffer(), "GenericNode");
    EXPECT_EQ(manager->FindClassByFileType("GenericNode", "GenericNode"), QelGenericNode::ClassId);

    const QelStringList flags = node->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "GenericNode");

    // Users hang their own properties on it.
    QelProperty custom = QelProperty::Create(node, QelGetStandardDataType(kQelDataTypeNumber), "Weight", "");
    ASSERT_TRUE(custom.IsValid());
    EXPECT_TRUE(custom.Set(2.5));
    EXPECT_DOUBLE_EQ(node->FindProperty("Weight").Get<double>(), 2.5);
}

TEST_F(QelGenericNodeTest, CreateInContainerNeedsAContainerWithManager)
{
    EXPECT_EQ(QelGenericNode::CreateInContainer(nullptr, "None"), nullptr);
    EXPECT_EQ(QelGenericNode::Create(nullptr, "None"), nullptr);
    QelObject* container = QelObject::Create(manager, "Container");
    QelGenericNode* node = QelGenericNode::CreateInContainer(container, "Inside");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(container->GetRootProperty().IsConnectedSourceObject(node));
}

} // namespace
