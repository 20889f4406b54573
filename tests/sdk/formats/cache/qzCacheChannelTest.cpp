// Cache channels: the sampling description kept compact as times are added, neighbours of a time
// on the grid and off it, and the sample store (replacement, copies, eviction).
#include "sdk/formats/cache/components/qz/qzCache/qzCacheChannel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

qzCacheChannel* NewChannel(int type = 6) { return QelNew<qzCacheChannel>(qzWString(u"pts"), qzWString(u"positions"), type); }

struct Sampling {
    int type, start, end, rate, count;
    std::vector<int> times;
};

void ExpectSampling(const qzCacheChannel& c, const Sampling& s)
{
    EXPECT_EQ(c.SamplingType(), s.type);
    EXPECT_EQ(c.StartTime(), s.start);
    EXPECT_EQ(c.EndTime(), s.end);
    EXPECT_EQ(c.Count(), s.count);
    if (s.type == qzCacheChannel::kRegular) {
        EXPECT_EQ(c.SamplingRate(), s.rate);
    } else {
        EXPECT_EQ(c.Times(), s.times);
    }
}

TEST(qzCacheChannel, AddedTimesKeepTheMostCompactDescription)
{
    struct Case {
        const char* what;
        std::vector<int> added;
        Sampling expected;
    };
    const Case cases[] = {
        {"a grid", {0, 250, 500}, {0, 0, 500, 250, 3, {}}},
        {"off the grid", {0, 250, 500, 100}, {1, 0, 500, 0, 4, {0, 100, 250, 500}}},
        {"backwards", {500, 0}, {0, 0, 500, 500, 2, {}}},
        {"extended down", {250, 500, 0}, {0, 0, 500, 250, 3, {}}},
        {"inside the grid", {0, 500, 250}, {1, 0, 500, 0, 3, {0, 250, 500}}},
        {"repeated", {0, 250, 500, 100, 100, 250}, {1, 0, 500, 0, 4, {0, 100, 250, 500}}},
        {"one time", {40}, {0, 40, 40, 0, 1, {}}},
        {"none", {}, {0, 0, -1, 0, 0, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qzCacheChannel* channel = NewChannel();
        for (int t : c.added) channel->AddTime(t);
        ExpectSampling(*channel, c.expected);
        EXPECT_EQ(channel->IsEmpty(), c.added.empty());
        QelDelete(channel);
    }
}

TEST(qzCacheChannel, NeighboursOfATime)
{
    qzCacheChannel* regular = NewChannel();
    for (int t : {0, 250, 500}) regular->AddTime(t);
    qzCacheChannel* irregular = NewChannel();
    for (int t : {0, 100, 250, 500}) irregular->AddTime(t);
    struct Case {
        const qzCacheChannel* channel;
        int time;
        bool hasPrevious;
        int previous;
        bool hasNext;
        int next;
    };
    const Case cases[] = {
        {regular, 250, true, 0, true, 500},   {regular, 300, true, 250, true, 500},
        {regular, 600, true, 500, false, 0},  {regular, 500, true, 250, false, 0},
        {regular, -10, false, 0, true, 0},    {regular, 0, false, 0, true, 250},
        {irregular, 250, true, 100, true, 500}, {irregular, 101, true, 100, true, 250},
        {irregular, 0, false, 0, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        int value = -99;
        EXPECT_EQ(c.channel->PreviousTime(c.time, value), c.hasPrevious);
        if (c.hasPrevious) {
            EXPECT_EQ(value, c.previous);
        }
        EXPECT_EQ(c.channel->NextTime(c.time, value), c.hasNext);
        if (c.hasNext) {
            EXPECT_EQ(value, c.next);
        }
    }
    EXPECT_TRUE(regular->HasTime(250));
    EXPECT_FALSE(regular->HasTime(251));
    EXPECT_TRUE(irregular->HasTime(100));
    int t = 0;
    EXPECT_TRUE(regular->TimeAt(2, t));
    EXPECT_EQ(t, 500);
    EXPECT_FALSE(regular->TimeAt(3, t));
    EXPECT_TRUE(irregular->TimeAt(1, t));
    EXPECT_EQ(t, 100);
    // One sample: its start whatever the sampling type.
    qzCacheChannel* single = NewChannel();
    single->SetSamplingType(qzCacheChannel::kIrregular);
    single->AddTime(70);
    EXPECT_TRUE(single->TimeAt(0, t));
    EXPECT_EQ(t, 70);
    // A broken description (a range without a rate) has no samples and no neighbours.
    qzCacheChannel* broken = NewChannel();
    broken->SetStartTime(0);
    broken->SetEndTime(500);
    EXPECT_EQ(broken->Count(), 0);
    EXPECT_FALSE(broken->PreviousTime(250, t));
    EXPECT_FALSE(broken->NextTime(250, t));
    EXPECT_FALSE(broken->HasTime(250));
    std::vector<int> times;
    EXPECT_FALSE(regular->GetTimes(times));
    EXPECT_TRUE(irregular->GetTimes(times));
    EXPECT_EQ(times, (std::vector<int>{0, 100, 250, 500}));
    regular->SetSamplingType(qzCacheChannel::kRegular);
    for (qzCacheChannel* c : {regular, irregular, single, broken}) QelDelete(c);
}

TEST(qzCacheChannel, TheStoreKeepsOneSampleATimeInOrder)
{
    qzCacheChannel* channel = NewChannel(6);
    EXPECT_EQ(channel->Interpolation(), 3);
    float first[3] = {1, 2, 3}, second[6] = {4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(channel->Store(first, 1, true, 500, true));
    first[0] = 99; // the copy is the channel's own
    ASSERT_TRUE(channel->Store(second, 2, false, 0, true));
    ASSERT_TRUE(channel->Store(second, 2, true, 500, true)); // replaces and frees the copy
    EXPECT_EQ(channel->StoreSize(), 2);
    int time = 0;
    EXPECT_TRUE(channel->StoredTimeAt(0, time));
    EXPECT_EQ(time, 0);
    void* data = nullptr;
    int count = 0;
    ASSERT_TRUE(channel->StoredData(0, data, count));
    EXPECT_EQ(data, second); // stored without a copy
    float out[6] = {};
    EXPECT_FALSE(channel->CopyStored(out, 1, 500));
    ASSERT_TRUE(channel->CopyStored(out, 2, 500));
    EXPECT_EQ(out[5], 9.0f);
    int index = -1;
    EXPECT_TRUE(channel->StoreIndex(500, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(channel->StoreIndex(250, index));
    // Eviction removes the first sample outside the window, one a call.
    EXPECT_TRUE(channel->EvictOutside({500}));
    EXPECT_EQ(channel->StoreSize(), 1);
    EXPECT_FALSE(channel->EvictOutside({500}));
    EXPECT_TRUE(channel->EvictOutside({}));
    EXPECT_EQ(channel->StoreSize(), 0);

    qzCacheChannel* doubles = NewChannel(1);
    doubles->StoreDouble(2.5, 250);
    double value = 0;
    EXPECT_TRUE(doubles->StoredDouble(250, value));
    EXPECT_EQ(value, 2.5);
    EXPECT_TRUE(doubles->HasTime(250));
    qzCacheChannel* integers = NewChannel(4);
    EXPECT_EQ(integers->Interpolation(), 1);
    for (qzCacheChannel* c : {channel, doubles, integers}) QelDelete(c);
}

} // namespace
