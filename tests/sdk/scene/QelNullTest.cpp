#include "QelNodeTestSupport.h"

#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelNull.h"

namespace {

using NullTest = NodeTest;

TEST_F(NullTest, NewNullIsACross)
{
    EXPECT_EQ(manager->FindClassByFileType("NodeAttribute", "Null"), QelNull::ClassId);
    EXPECT_EQ(QelNull::CreateInContainer(nullptr, "x"), nullptr);
    for (const char* name : {"First", "Second"}) {
        QelNull* null = QelNull::Create(manager, name);
        ASSERT_NE(null, nullptr);
        EXPECT_EQ(null->GetAttributeType(), QelAttributeType::Null);
        EXPECT_STREQ(null->GetTypeName().Buffer(), "Null");
        const QelStringList flags = null->GetTypeFlags();
        ASSERT_EQ(flags.GetCount(), 1);
        EXPECT_STREQ(flags[0], "Null");
        EXPECT_EQ(null->Size.Get<double>(), QelNull::GetSizeDefaultValue());
        EXPECT_EQ(null->Look.Get<int>(), kQelNullLookCross);
        ASSERT_EQ(null->Look.GetEnumCount(), 2);
        EXPECT_STREQ(null->Look.GetEnumValue(0), "None");
        EXPECT_STREQ(null->Look.GetEnumValue(1), "Cross");
        EXPECT_EQ(null->Color.Get<QelDouble3>(), QelDouble3(0.8, 0.8, 0.8));
        EXPECT_TRUE(null->Size.GetFlag(kQelPropertyFlagDeclared));
        EXPECT_FALSE(null->Size.GetFlag(kQelPropertyFlagAnimatable));
    }
}

TEST_F(NullTest, ResetAndCopy)
{
    QelNull* source = QelNull::Create(manager, "Source");
    QelNull* copy = QelNull::CreateInContainer(source, "Copy");
    ASSERT_NE(copy, nullptr);
    source->Size.Set(5.0);
    source->Look.Set(int(kQelNullLookNone));
    copy->Copy(*source);
    EXPECT_EQ(copy->Size.Get<double>(), 5.0);
    EXPECT_EQ(copy->Look.Get<int>(), kQelNullLookNone);
    EXPECT_STREQ(copy->GetName(), "Source");

    copy->Reset();
    EXPECT_EQ(copy->Size.Get<double>(), 100.0);
    EXPECT_EQ(copy->Look.Get<int>(), kQelNullLookCross);
    EXPECT_EQ(source->Size.Get<double>(), 5.0);
}

} // namespace
