#include "sdk/core/QelMemory.h"
#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelNode.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class CameraSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        switcher = QelCameraSwitcher::Create(manager, "Switcher");
        ASSERT_NE(switcher, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    QelManager* manager = nullptr;
    QelCameraSwitcher* switcher = nullptr;
};

TEST_F(CameraSwitcherTest, IsRegisteredWithItsIndexProperty)
{
    EXPECT_EQ(QelClassRegistry::Find("QelCameraSwitcher"), QelCameraSwitcher::ClassId);
    EXPECT_EQ(QelCameraSwitcher::ClassId.GetParent(), QelNodeAttribute::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("NodeAttribute", "CameraSwitcher"), QelCameraSwitcher::ClassId);
    EXPECT_EQ(switcher->GetAttributeType(), QelAttributeType::CameraSwitcher);
    EXPECT_STREQ(switcher->GetTypeName().Buffer(), "CameraSwitcher");
    EXPECT_EQ(switcher->GetTypeFlags().GetCount(), 0);

    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 1);
    EXPECT_EQ(switcher->GetCameraNameCount(), 0);
    const QelProperty index = switcher->FindProperty("Camera Index");
    ASSERT_TRUE(index.IsValid());
    EXPECT_EQ(index, switcher->CameraIndex);
    EXPECT_STREQ(index.GetDataType().GetName(), "Integer");
    EXPECT_TRUE(index.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_TRUE(index.GetFlag(kQelPropertyFlagDeclared));
    // "Color" from the base comes first.
    EXPECT_STREQ(switcher->GetFirstProperty().GetNameAsCStr(), "Color");

    EXPECT_TRUE(switcher->SetDefaultCameraIndex(3));
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 3);
    QelCameraSwitcher* second = QelCameraSwitcher::Create(manager, "Second");
    EXPECT_EQ(second->GetDefaultCameraIndex(), 1);

    EXPECT_EQ(QelCameraSwitcher::CreateInContainer(nullptr, "x"), nullptr);
    QelObject* container = QelObject::Create(manager, "Container");
    QelCameraSwitcher* inside = QelCameraSwitcher::CreateInContainer(container, "Inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(inside->GetRootProperty().IsConnectedDestinationObject(container));
}

TEST_F(CameraSwitcherTest, NamesAreKeptInOrderAsCopies)
{
    char text[] = "A";
    EXPECT_EQ(switcher->AddCameraName(text), 0);
    text[0] = 'B';
    EXPECT_EQ(switcher->AddCameraName(text), 1);
    EXPECT_EQ(switcher->AddCameraName("C"), 2);
    EXPECT_EQ(switcher->AddCameraName(nullptr), 3);
    ASSERT_EQ(switcher->GetCameraNameCount(), 4);
    const char* const expected[] = {"A", "B", "C", ""};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(switcher->GetCameraName(i), expected[i]);
    EXPECT_EQ(switcher->GetCameraName(4), nullptr);
    EXPECT_EQ(switcher->GetCameraName(-1), nullptr);
    switcher->ClearCameraNames();
    EXPECT_EQ(switcher->GetCameraNameCount(), 0);
    EXPECT_EQ(switcher->AddCameraName("D"), 0);
}

TEST_F(CameraSwitcherTest, CopyReplacesTheNamesWithIndependentCopies)
{
    QelCameraSwitcher* source = QelCameraSwitcher::Create(manager, "Source");
    for (const char* name : {"One", "Two", "Three"}) source->AddCameraName(name);
    source->SetDefaultCameraIndex(2);
    for (const char* name : {"a", "b", "c", "d", "e"}) switcher->AddCameraName(name);

    EXPECT_EQ(&switcher->Copy(*source), switcher);
    ASSERT_EQ(switcher->GetCameraNameCount(), 3);
    EXPECT_STREQ(switcher->GetCameraName(0), "One");
    EXPECT_STREQ(switcher->GetCameraName(1), "Two");
    EXPECT_STREQ(switcher->GetCameraName(2), "Three");
    EXPECT_NE(switcher->GetCameraName(0), source->GetCameraName(0));
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 2);
    EXPECT_STREQ(switcher->GetName(), "Source");
    source->ClearCameraNames();
    EXPECT_STREQ(switcher->GetCameraName(2), "Three");

    // Another class, or the switcher itself: nothing changes.
    QelNodeAttribute* other = QelNodeAttribute::Create(manager, "Other");
    switcher->Copy(*other);
    switcher->Copy(*switcher);
    EXPECT_EQ(switcher->GetCameraNameCount(), 3);
    EXPECT_STREQ(switcher->GetName(), "Source");
}

// Refuse the armed kind of allocation: the new string's block, or the list's growth.
bool gSwitcherRefuseMalloc = false;
bool gSwitcherRefuseRealloc = false;
void* SwitcherMalloc(size_t size) { return gSwitcherRefuseMalloc ? nullptr : std::malloc(size); }
void* SwitcherRealloc(void* block, size_t size)
{
    return gSwitcherRefuseRealloc ? nullptr : std::realloc(block, size);
}

TEST_F(CameraSwitcherTest, AddReportsAFailedAllocationAndKeepsTheOthers)
{
    switcher->AddCameraName("First"); // capacity 1: the next name must grow the list
    const QelMallocProc oldMalloc = QelGetMallocHandler();
    const QelReallocProc oldRealloc = QelGetReallocHandler();
    QelSetMallocHandler(&SwitcherMalloc);
    QelSetReallocHandler(&SwitcherRealloc);
    for (const bool refuseMalloc : {true, false}) {
        gSwitcherRefuseMalloc = refuseMalloc;
        gSwitcherRefuseRealloc = !refuseMalloc;
        const int index = switcher->AddCameraName("Second");
        gSwitcherRefuseMalloc = gSwitcherRefuseRealloc = false;
        EXPECT_EQ(index, -1) << refuseMalloc;
        ASSERT_EQ(switcher->GetCameraNameCount(), 1);
        EXPECT_STREQ(switcher->GetCameraName(0), "First");
    }
    QelSetMallocHandler(oldMalloc);
    QelSetReallocHandler(oldRealloc);
    EXPECT_EQ(switcher->AddCameraName("Second"), 1);
}

TEST_F(CameraSwitcherTest, DestroyingTheSwitcherOrItsNodeReleasesTheNames)
{
    // Leak and double-free checks come from the sanitizers.
    for (const char* name : {"A", "B", "C"}) switcher->AddCameraName(name);
    switcher->Destroy();
    QelNode* node = QelNode::Create(manager, "Node");
    QelCameraSwitcher* held = QelCameraSwitcher::Create(manager, "Held");
    held->AddCameraName("Cam");
    node->SetNodeAttribute(held);
    EXPECT_EQ(node->GetNodeAttribute(), held);
    node->Destroy(true);
}

} // namespace
