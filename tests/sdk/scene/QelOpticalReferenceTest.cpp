#include "QelNodeTestSupport.h"

#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelOpticalReference.h"

namespace {

using OpticalReferenceTest = NodeTest;

TEST_F(OpticalReferenceTest, NewReferenceCarriesOnlyTheColour)
{
    EXPECT_EQ(manager->FindClassByFileType("NodeAttribute", "Optical"), QelOpticalReference::ClassId);
    EXPECT_EQ(QelOpticalReference::CreateInContainer(nullptr, "x"), nullptr);
    QelOpticalReference* reference = QelOpticalReference::Create(manager, "Reference");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->GetAttributeType(), QelAttributeType::OpticalReference);
    EXPECT_STREQ(reference->GetTypeName().Buffer(), "Optical");
    const QelStringList flags = reference->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0], "Marker");
    EXPECT_EQ(reference->CountProperties(), 1);
    EXPECT_TRUE(reference->FindProperty("Color").IsValid());

    QelNode* node = NewNode("Node");
    node->SetNodeAttribute(reference);
    EXPECT_EQ(node->GetOpticalReference(), reference);
}

} // namespace
