#include "sdk/io/QelProgress.h"
#include "sdk/io/QelStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Records every callback call and answers as told.
struct CallbackLog {
    std::vector<float> percentages;
    std::vector<std::string> texts;
    bool answer = true;

    static bool Record(void* data, float percentage, const char* status)
    {
        auto* log = static_cast<CallbackLog*>(data);
        log->percentages.push_back(percentage);
        log->texts.emplace_back(status);
        return log->answer;
    }
};

TEST(ProgressTest, NewRecordReportsNothingDone)
{
    QelProgress progress;
    QelString text("stale");
    EXPECT_EQ(progress.GetProgress(&text), 0.0f);
    EXPECT_STREQ(text.Buffer(), "");
    EXPECT_EQ(progress.GetTotal(), 100.0f);
    EXPECT_FLOAT_EQ(progress.GetReportStep(), 0.01f);
    EXPECT_FALSE(progress.IsStopped());
}

TEST(ProgressTest, ZeroTotalStaysAtZeroAndReportsOnlyOnCompletion)
{
    QelProgress progress;
    CallbackLog log;
    progress.SetCallback(&CallbackLog::Record, &log);
    progress.SetTotal(0.0f);
    progress.Update(5.0f, "x");
    EXPECT_EQ(progress.GetProgress(nullptr), 100.0f);
    EXPECT_TRUE(log.percentages.empty());
    EXPECT_TRUE(progress.Complete(""));
    ASSERT_EQ(log.percentages.size(), 1u);
    EXPECT_EQ(log.percentages[0], 100.0f);
    EXPECT_EQ(log.texts[0], "");
}

TEST(ProgressTest, CallbackFiresOnceTheAmountGrewByMoreThanTheStep)
{
    QelProgress progress;
    CallbackLog log;
    progress.SetCallback(&CallbackLog::Record, &log);
    for (int i = 0; i < 9; ++i) progress.Update(0.5f, "step");
    // 1.0 alone is not strictly greater than the step of 1: every third update reports.
    EXPECT_EQ(log.percentages, (std::vector<float>{1.5f, 3.0f, 4.5f}));
}

TEST(ProgressTest, FalseAnswerStopsTheRecordUntilReset)
{
    QelProgress progress;
    CallbackLog log;
    log.answer = false;
    progress.SetCallback(&CallbackLog::Record, &log);
    progress.Update(2.0f, "first");
    ASSERT_TRUE(progress.IsStopped());
    progress.Update(10.0f, "ignored");
    QelString text;
    EXPECT_FLOAT_EQ(progress.GetProgress(&text), 2.0f);
    EXPECT_STREQ(text.Buffer(), "first");
    EXPECT_EQ(log.percentages.size(), 1u);
    // Completion still reports, whatever the stopped flag says, and does not clear it.
    EXPECT_FALSE(progress.Complete(""));
    EXPECT_EQ(log.percentages.back(), 100.0f);
    EXPECT_TRUE(progress.IsStopped());
    progress.Reset();
    EXPECT_FALSE(progress.IsStopped());
    EXPECT_EQ(progress.GetProgress(nullptr), 0.0f);
}

TEST(ProgressTest, StopWithoutCallbackIgnoresUpdates)
{
    QelProgress progress;
    progress.Update(10.0f, "a");
    progress.Stop();
    progress.Update(10.0f, "b");
    QelString text;
    EXPECT_FLOAT_EQ(progress.GetProgress(&text), 10.0f);
    EXPECT_STREQ(text.Buffer(), "a");
}

TEST(ProgressTest, AmountStaysWithinZeroAndTotal)
{
    QelProgress progress;
    progress.Update(250.0f, nullptr);
    QelString text("stale");
    EXPECT_EQ(progress.GetProgress(&text), 100.0f);
    EXPECT_STREQ(text.Buffer(), "");
    progress.Update(-30.0f, "back");
    EXPECT_FLOAT_EQ(progress.GetPercentage(), 70.0f);
    progress.Update(-500.0f, "below");
    EXPECT_EQ(progress.GetPercentage(), 0.0f);
    progress.Update(std::numeric_limits<float>::quiet_NaN(), "nan");
    EXPECT_EQ(progress.GetPercentage(), 100.0f);
}

struct ThresholdCase {
    float percentage;
    float step;
};

TEST(ProgressTest, ThresholdIsHeldWithinTheWholeTotal)
{
    const ThresholdCase cases[] = {
        {250.0f, 1.0f}, {100.0f, 1.0f}, {-3.0f, 0.0f}, {0.0f, 0.0f}, {50.0f, 0.5f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f},
    };
    for (const ThresholdCase& c : cases) {
        QelProgress progress;
        progress.SetThreshold(c.percentage);
        EXPECT_FLOAT_EQ(progress.GetReportStep(), c.step) << c.percentage;
    }
}

TEST(ProgressTest, StepZeroReportsEveryGrowingUpdate)
{
    QelProgress progress;
    CallbackLog log;
    progress.SetCallback(&CallbackLog::Record, &log);
    progress.SetThreshold(-3.0f);
    progress.Update(0.1f, "a");
    progress.Update(0.0f, "same");
    progress.Update(0.1f, "b");
    EXPECT_EQ(log.texts, (std::vector<std::string>{"a", "b"}));
}

TEST(ProgressTest, TotalBelowZeroOrNaNBecomesZero)
{
    for (float total : {-5.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        QelProgress progress;
        progress.SetTotal(total);
        EXPECT_EQ(progress.GetTotal(), 0.0f);
    }
}

TEST(ProgressTest, ResetKeepsTotalStepAndCallback)
{
    QelProgress progress;
    CallbackLog log;
    progress.SetCallback(&CallbackLog::Record, &log);
    progress.SetTotal(40.0f);
    progress.SetThreshold(10.0f);
    progress.Update(20.0f, "half");
    progress.Reset();
    EXPECT_EQ(progress.GetTotal(), 40.0f);
    EXPECT_FLOAT_EQ(progress.GetReportStep(), 0.1f);
    EXPECT_EQ(progress.GetCallback(), &CallbackLog::Record);
    QelString text("stale");
    EXPECT_EQ(progress.GetProgress(&text), 0.0f);
    EXPECT_STREQ(text.Buffer(), "");
}

// ---- Statistics ------------------------------------------------------------------------------

TEST(StatisticsTest, BaseRefusesItemsAndFileStatisticsKeepThem)
{
    QelStatistics base;
    EXPECT_FALSE(base.AddItem("Model", 3));
    EXPECT_EQ(base.GetItemCount(), 0);

    QelFileStatistics file;
    EXPECT_TRUE(file.AddItem("Model", 3));
    EXPECT_TRUE(file.AddItem("Material", 4));
    EXPECT_EQ(file.GetTotalCount(), 7);
    base = file;
    ASSERT_EQ(base.GetItemCount(), 2);
    QelString name;
    int count = 0;
    ASSERT_TRUE(base.GetItemPair(1, name, count));
    EXPECT_STREQ(name.Buffer(), "Material");
    EXPECT_EQ(count, 4);
}

TEST(StatisticsTest, OutOfRangeItemLeavesOutputsAlone)
{
    QelFileStatistics statistics;
    statistics.AddItem("Model", 1);
    QelString name("kept");
    int count = 99;
    EXPECT_FALSE(statistics.GetItemPair(-1, name, count));
    EXPECT_FALSE(statistics.GetItemPair(1, name, count));
    EXPECT_STREQ(name.Buffer(), "kept");
    EXPECT_EQ(count, 99);
}

TEST(StatisticsTest, SelfAssignmentAndTotalsWithoutOverflow)
{
    QelFileStatistics statistics;
    statistics.AddItem("A", 2000000000);
    statistics.AddItem("B", 2000000000);
    QelStatistics& self = statistics;
    statistics = self;
    EXPECT_EQ(statistics.GetItemCount(), 2);
    EXPECT_EQ(statistics.GetTotalCount(), 4000000000LL);
    statistics.Reset();
    EXPECT_EQ(statistics.GetItemCount(), 0);
}

} // namespace
