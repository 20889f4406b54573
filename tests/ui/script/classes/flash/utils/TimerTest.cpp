// Timer on the movie's clock: firings at the interval's multiples in small steps, one firing for
// a long step, completion at the repeat count (also when it changes while running), stop, start
// and reset counts, a delay changed while running, the tenth-of-a-frame step of a zero delay, and
// the errors of the constructor and the delay.
#include "../events/EventTestSupport.h"

#include "ui/script/classes/flash/utils/Timer.h"

#include <limits>

using namespace EventTest;

namespace {

class TimerHost : public TestHost {
public:
    MovieImpl* GetMovie() const override { return pMovie; }
    MovieImpl* pMovie = nullptr;
};

class TimerTest : public EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        Movie = Ptr<MovieImpl>::Adopt(new MovieImpl(nullptr));
        TimerEvents.pMovie = Movie.Get();
        VM->SetEventHost(&TimerEvents);
    }
    void TearDown() override
    {
        TimerEvents.pMovie = nullptr;
        EventsTest::TearDown();
    }
    // A Timer whose "timer" and "timerComplete" events are recorded as "t@<ms>" and "c@<ms>".
    instance::Timer* MakeTimer(double delay, int repeat)
    {
        auto* t = dynamic_cast<instance::Timer*>(New("flash.utils.Timer", {Num(delay), Int(repeat)}));
        EXPECT_NE(t, nullptr);
        Add(t, "timer", Listener(0));
        Add(t, "timerComplete", Listener(1));
        for (int n : {0, 1})
            Log.Actions[n] = [this, n](ScriptValue&) {
                Fired.push_back(std::string(n == 0 ? "t@" : "c@") + std::to_string(Movie->GetTimeMicros() / 1000));
            };
        return t;
    }
    void Advance(double seconds, int times = 1)
    {
        for (int i = 0; i < times; ++i) Movie->Advance(float(seconds), 2, false);
    }
    double Count(instance::Timer* t) { return NumberOf(Get(t, "currentCount")); }
    double NumberOf(const ScriptValue& v)
    {
        double d = 0;
        v.ToNumber(d);
        return d;
    }

    TimerHost TimerEvents;
    std::vector<std::string> Fired;
};

} // namespace

TEST_F(TimerTest, FiresAtEachIntervalAndCompletesAtTheRepeatCount)
{
    instance::Timer* t = MakeTimer(100, 3);
    Call(t, "start");
    EXPECT_TRUE(Get(t, "running").ToBoolean());
    Advance(0.05, 8);
    EXPECT_EQ(Fired, (std::vector<std::string>{"t@100", "t@200", "t@300", "c@300"}));
    EXPECT_FALSE(Get(t, "running").ToBoolean());
    EXPECT_EQ(Count(t), 3);
    EXPECT_EQ(Movie->GetIntervalTimerCount(), 0u);
}

TEST_F(TimerTest, ALongStepFiresOnceAndSkipsTheMissedIntervals)
{
    instance::Timer* t = MakeTimer(100, 0);
    Call(t, "start");
    Advance(1.0);
    EXPECT_EQ(Fired, std::vector<std::string>{"t@1000"});
    ASSERT_TRUE(t->ActiveTimer);
    EXPECT_EQ(t->ActiveTimer->GetNextFireTime(), 1100000u);
    // Without a repeat count it never completes.
    Advance(0.1, 20);
    EXPECT_EQ(Count(t), 21);
    EXPECT_EQ(std::count_if(Fired.begin(), Fired.end(), [](const std::string& s) { return s[0] == 'c'; }), 0);
}

TEST_F(TimerTest, StopStartAndResetCounts)
{
    instance::Timer* t = MakeTimer(100, 0);
    Call(t, "start");
    Advance(0.1, 2);
    IntervalTimer* first = t->ActiveTimer.Get();
    Call(t, "start");
    EXPECT_EQ(t->ActiveTimer.Get(), first) << "a running Timer is not restarted";
    Call(t, "stop");
    EXPECT_FALSE(Get(t, "running").ToBoolean());
    EXPECT_EQ(Count(t), 2);
    Advance(0.1, 3);
    EXPECT_EQ(Fired.size(), 2u);
    Call(t, "start");
    Advance(0.1);
    EXPECT_EQ(Count(t), 3);
    Call(t, "reset");
    EXPECT_EQ(Count(t), 0);
    Call(t, "start");
    Advance(0.1);
    EXPECT_EQ(Count(t), 1);

    // A new delay starts a running Timer over at the count it reached.
    Set(t, "delay", Num(300));
    EXPECT_TRUE(Get(t, "running").ToBoolean());
    Advance(0.1, 2);
    EXPECT_EQ(Count(t), 1);
    Advance(0.1);
    EXPECT_EQ(Count(t), 2);
    // A stopped one keeps it for its next start.
    Call(t, "stop");
    Set(t, "delay", Num(100));
    EXPECT_FALSE(Get(t, "running").ToBoolean());
    Call(t, "start");
    Advance(0.1);
    EXPECT_EQ(Count(t), 3);
}

TEST_F(TimerTest, ARepeatCountChangedWhileRunning)
{
    // Lowered below the count reached: the Timer stops at once and does not complete.
    instance::Timer* t = MakeTimer(100, 5);
    Call(t, "start");
    Advance(0.1, 3);
    Set(t, "repeatCount", Int(2));
    EXPECT_FALSE(Get(t, "running").ToBoolean());
    Advance(0.1, 4);
    EXPECT_EQ(Fired, (std::vector<std::string>{"t@100", "t@200", "t@300"}));
    EXPECT_EQ(Count(t), 3);
    // Raised while running: it runs on to the new count and completes once.
    Fired.clear();
    instance::Timer* raised = MakeTimer(100, 2);
    Call(raised, "start");
    Advance(0.1);
    Set(raised, "repeatCount", Int(3));
    Advance(0.1, 4);
    EXPECT_EQ(Fired, (std::vector<std::string>{"t@800", "t@900", "t@1000", "c@1000"}));
    EXPECT_FALSE(Get(raised, "running").ToBoolean());
    EXPECT_EQ(Count(raised), 3);
}

TEST_F(TimerTest, AZeroDelayStepsByATenthOfAFrame)
{
    instance::Timer* t = MakeTimer(0, 0);
    Call(t, "start");
    IntervalTimer* interval = t->ActiveTimer.Get();
    ASSERT_NE(interval, nullptr);
    const uint64_t frame = 33333; // 30 frames a second
    EXPECT_TRUE(interval->Tick(0, frame));
    EXPECT_EQ(interval->GetNextFireTime(), 3333u);
    EXPECT_FALSE(interval->Tick(1000, frame));
    EXPECT_TRUE(interval->Tick(frame, frame));
    EXPECT_FALSE(interval->Tick(frame, frame)) << "at most once per advance";
    EXPECT_EQ(interval->GetNextFireTime(), 36663u);
    EXPECT_EQ(Count(t), 2);
}

TEST_F(TimerTest, ConstructionAndMembers)
{
    New("flash.utils.Timer");
    EXPECT_EQ(PendingNumber(), 1063);
    auto* t = dynamic_cast<instance::Timer*>(New("flash.utils.Timer", {Num(250)}));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(NumberOf(Get(t, "repeatCount")), 0);
    EXPECT_EQ(NumberOf(Get(t, "delay")), 250);
    EXPECT_FALSE(Get(t, "running").ToBoolean());
    // A negative repeat count is reached at the first firing.
    instance::Timer* negative = MakeTimer(100, -1);
    Call(negative, "start");
    Advance(0.1, 2);
    EXPECT_EQ(Fired, (std::vector<std::string>{"t@100", "c@100"}));
    EXPECT_FALSE(Get(negative, "running").ToBoolean());

    // A delay must be finite and not negative, when made and when set.
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {-1.0, -0.5, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        New("flash.utils.Timer", {Num(bad)});
        EXPECT_EQ(PendingNumber(), 2066) << bad;
        Set(t, "delay", Num(bad));
        EXPECT_EQ(PendingNumber(), 2066) << bad;
        EXPECT_EQ(NumberOf(Get(t, "delay")), 250) << bad;
    }
    Set(t, "delay", Num(0));
    EXPECT_EQ(PendingNumber(), 0);
}
