#include "sdk/object/QelTakeInfo.h"

#include <gtest/gtest.h>

namespace {

// A take with every field away from its default and two layers, current layer 1.
QelTakeInfo MakeTake()
{
    QelTakeInfo take;
    take.mName = "Walk";
    take.mImportName = "Walk";
    take.mDescription = "a walk cycle";
    take.mSelected = false;
    take.mLocalTimeSpan.Set(QelTime(10), QelTime(20));
    take.mReferenceTimeSpan.Set(QelTime(0), QelTime(30));
    take.mOffsetTime = QelTime(5);
    take.mOffsetKind = 0;
    EXPECT_NE(take.AddLayer("Base", 7), nullptr);
    EXPECT_NE(take.AddLayer("Upper", 9), nullptr);
    take.mCurrentLayer = 1;
    return take;
}

void ExpectSameTake(const QelTakeInfo& a, const QelTakeInfo& b)
{
    EXPECT_STREQ(a.mName.Buffer(), b.mName.Buffer());
    EXPECT_STREQ(a.mImportName.Buffer(), b.mImportName.Buffer());
    EXPECT_STREQ(a.mDescription.Buffer(), b.mDescription.Buffer());
    EXPECT_EQ(a.mSelected, b.mSelected);
    EXPECT_EQ(a.mLocalTimeSpan.GetStart().Get(), b.mLocalTimeSpan.GetStart().Get());
    EXPECT_EQ(a.mLocalTimeSpan.GetStop().Get(), b.mLocalTimeSpan.GetStop().Get());
    EXPECT_EQ(a.mReferenceTimeSpan.GetStart().Get(), b.mReferenceTimeSpan.GetStart().Get());
    EXPECT_EQ(a.mReferenceTimeSpan.GetStop().Get(), b.mReferenceTimeSpan.GetStop().Get());
    EXPECT_EQ(a.mOffsetTime.Get(), b.mOffsetTime.Get());
    EXPECT_EQ(a.mOffsetKind, b.mOffsetKind);
    EXPECT_EQ(a.mCurrentLayer, b.mCurrentLayer);
    ASSERT_EQ(a.mLayers.GetCount(), b.mLayers.GetCount());
    for (int i = 0; i < a.mLayers.GetCount(); ++i) {
        EXPECT_NE(a.mLayers[i], b.mLayers[i]) << "each take owns its records";
        EXPECT_STREQ(a.mLayers[i]->mName.Buffer(), b.mLayers[i]->mName.Buffer());
        EXPECT_EQ(a.mLayers[i]->mId, b.mLayers[i]->mId);
    }
}

} // namespace

TEST(QelTakeInfo, DefaultsAreEmptySelectedAndWithoutLayers)
{
    const QelTakeInfo take;
    EXPECT_TRUE(take.mName.IsEmpty());
    EXPECT_TRUE(take.mImportName.IsEmpty());
    EXPECT_TRUE(take.mDescription.IsEmpty());
    EXPECT_TRUE(take.mSelected);
    EXPECT_EQ(take.mLocalTimeSpan.GetStart().Get(), 0);
    EXPECT_EQ(take.mLocalTimeSpan.GetStop().Get(), 0);
    EXPECT_EQ(take.mReferenceTimeSpan.GetStart().Get(), 0);
    EXPECT_EQ(take.mReferenceTimeSpan.GetStop().Get(), 0);
    EXPECT_EQ(take.mOffsetTime.Get(), 0);
    EXPECT_EQ(take.mOffsetKind, 1);
    EXPECT_EQ(take.mLayers.GetCount(), 0);
    EXPECT_EQ(take.mCurrentLayer, -1);
}

TEST(QelTakeInfo, CopyGivesIndependentLayerRecords)
{
    const QelTakeInfo source = MakeTake();
    QelTakeInfo copy(source);
    ExpectSameTake(copy, source);
    copy.mLayers[0]->mName = "Renamed";
    copy.mName = "Run";
    EXPECT_STREQ(source.mLayers[0]->mName.Buffer(), "Base");
    EXPECT_STREQ(source.mName.Buffer(), "Walk");
}

TEST(QelTakeInfo, AssignmentReplacesEveryFieldAndTheLayers)
{
    const QelTakeInfo source = MakeTake();
    QelTakeInfo target;
    target.mName = "Old";
    ASSERT_NE(target.AddLayer("Stale", 1), nullptr);
    ASSERT_NE(target.AddLayer("Stale2", 2), nullptr);
    ASSERT_NE(target.AddLayer("Stale3", 3), nullptr);
    target = source;
    ExpectSameTake(target, source);

    // Assigning a take without layers empties the list (the leak checker watches the records).
    target = QelTakeInfo();
    EXPECT_EQ(target.mLayers.GetCount(), 0);
    EXPECT_EQ(target.mCurrentLayer, -1);
}

TEST(QelTakeInfo, SelfAssignmentChangesNothing)
{
    QelTakeInfo take = MakeTake();
    const QelTakeLayerInfo* firstLayer = take.mLayers[0];
    QelTakeInfo& alias = take;
    take = alias;
    take.CopyLayers(alias);
    ASSERT_EQ(take.mLayers.GetCount(), 2);
    EXPECT_EQ(take.mLayers[0], firstLayer);
    EXPECT_STREQ(take.mLayers[1]->mName.Buffer(), "Upper");
    EXPECT_STREQ(take.mName.Buffer(), "Walk");
    EXPECT_EQ(take.mCurrentLayer, 1);
}
