#include "MovieRootTestSupport.h"

#include "ui/script/ScriptError.h"
#include "ui/script/ScriptIntervalTimer.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/toplevel/GlobalFunctions.h"

#include <cstring>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using MovieRootTest::Native;
using SwfTest::Concat;
using SwfTest::ShowFrame;

namespace {

std::vector<int> gArgs;
void Record(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned argc, const ScriptValue* argv)
{
    gArgs.push_back(argc ? argv[0].GetInt32() : -1);
}
const MethodThunkEntry RecordRow{Record, nullptr, "record", nullptr,
                                 MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)};

// Records -2, then raises TypeError 1006.
void Throw(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    gArgs.push_back(-2);
    vm.ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, vm));
}
const MethodThunkEntry ThrowRow{Throw, nullptr, "throw", nullptr,
                                MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)};

const MethodThunkEntry& Row(const char* name)
{
    for (const MethodThunkEntry& row : GlobalFunctionRows)
        if (std::strcmp(row.Name, name) == 0) return row;
    ADD_FAILURE() << name;
    return GlobalFunctionRows[0];
}

} // namespace

class MovieTimers : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        gArgs.clear();
        ASSERT_TRUE(Start(Concat({ShowFrame(), SwfTest::End()})));
        ASSERT_TRUE(Root()->Init());
        VM = Root()->GetVM();
    }
    // Calls a global function; the result as a uint (or the pending error's flag).
    ScriptValue Call(const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue result;
        VM->Execute(Native(Row(name)), ScriptValue::GetUndefined(), result, unsigned(args.size()), args.data());
        return result;
    }
    static ScriptValue Int(int v)
    {
        ScriptValue s;
        s.SetInt32(v);
        return s;
    }
    ScriptVM* VM = nullptr;
};

TEST_F(MovieTimers, SetTimeoutFiresOnceWithItsArgumentsAndIdsAreNeverReused)
{
    EXPECT_EQ(Call("setTimeout", {Native(RecordRow), Int(10), Int(7)}).GetUInt32(), 1u);
    EXPECT_EQ(Call("setInterval", {Native(RecordRow), Int(10)}).GetUInt32(), 2u);
    Call("clearTimeout", {Int(99)});
    Call("clearInterval", {Int(2)});
    EXPECT_EQ(Call("setTimeout", {Native(RecordRow), Int(20), Int(8)}).GetUInt32(), 3u);
    for (int i = 0; i < 5; ++i) Movie->Advance(1.0f / 64, 0, false);
    EXPECT_EQ(gArgs, (std::vector<int>{7, 8})) << "each timeout once, the cleared interval never";
    EXPECT_EQ(Movie->GetIntervalTimerCount(), 0u);
    EXPECT_EQ(Call("getTimer", {}).GetInt32(), 78) << "5 x 15625 us of movie time";

    Call("setTimeout", {Native(RecordRow)});
    EXPECT_TRUE(VM->IsExceptionPending()) << "fewer than two arguments";
    VM->ClearExceptionPending();
}

TEST_F(MovieTimers, ACallbackThatThrowsIsWrittenOutAndStopsNoTimer)
{
    // Both due at 10 ms; advances of 15625 us: the interval throws at each one, the timeout after
    // it in the list still fires in the first, and no error is left for the next script.
    ASSERT_EQ(Call("setInterval", {Native(ThrowRow), Int(10)}).GetUInt32(), 1u);
    ASSERT_EQ(Call("setTimeout", {Native(RecordRow), Int(10), Int(5)}).GetUInt32(), 2u);
    for (int i = 0; i < 3; ++i) {
        Movie->Advance(1.0f / 64, 0, false);
        EXPECT_FALSE(VM->IsExceptionPending()) << i;
    }
    EXPECT_EQ(gArgs, (std::vector<int>{-2, 5, -2, -2}));
    EXPECT_EQ(Movie->GetIntervalTimerCount(), 1u) << "the interval stays";
    EXPECT_NE(Log->All().find("Error #1006"), std::string::npos) << Log->All();
}

TEST_F(MovieTimers, AShortIntervalFiresAtMostTenTimesAFrame)
{
    // 1 ms at 30 frames a second: due from 1000 us on, then every 3333 us, once per due time.
    ASSERT_EQ(Call("setInterval", {Native(RecordRow), Int(1)}).GetUInt32(), 1u);
    std::vector<uint64_t> fired;
    for (int step = 0; step < 100; ++step) {
        const size_t before = gArgs.size();
        Movie->Advance(1.0f / 2048, 0, false); // 488 us
        if (gArgs.size() != before) fired.push_back(Movie->GetTimeMicros());
    }
    const uint64_t end = Movie->GetTimeMicros();
    EXPECT_EQ(fired.size(), (end - 1000) / 3333 + 1);
    for (size_t k = 0; k < fired.size(); ++k) EXPECT_GE(fired[k], 1000 + 3333 * k) << k;
}

TEST_F(MovieTimers, ATimerObjectStopsAtItsRepeatCount)
{
    ScriptValue object;
    object.PickObject(VM->MakeObject());
    auto timer = Ptr<ScriptIntervalTimer>::Adopt(
        new ScriptIntervalTimer(Root(), static_cast<ScriptObject*>(object.GetObject()), 100, 0, 3));
    ASSERT_GT(Movie->AddIntervalTimer(timer.Get()), 0);
    for (int i = 0; i < 10; ++i) Movie->Advance(0.1f, 0, false);
    EXPECT_EQ(timer->GetCurrentCount(), 3u);
    EXPECT_EQ(timer->GetFireCount(), 3u);
    EXPECT_FALSE(timer->IsActive());
}

TEST_F(MovieTimers, NavigateToURLWarnsThatNoNavigatorIsInstalled)
{
    Call("navigateToURL", {Int(0)});
    Call("fscommand", {Int(1), Int(2)});
    ASSERT_EQ(Log->Messages.size(), 1u) << Log->All();
    EXPECT_EQ(Log->Messages[0].first, ScriptMovieRoot::Log_PlayerWarning);
    EXPECT_EQ(Log->Messages[0].second, "navigateToURL failed! UrlNavigator state is not installed.");
}
