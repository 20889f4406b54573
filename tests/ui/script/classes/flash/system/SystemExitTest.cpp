// System.exit and System.gc in a running movie: exit only raises the movie's exit request (the
// script goes on), and a collection request waits for the next advance, which carries it out once.
#include "tests/ui/script/MovieRootTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptMovieVM.h"

#include <cstring>

using namespace Vantorium::Wqo;

namespace {

class SystemInMovie : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        ASSERT_TRUE(Start(SwfTest::Concat({SwfTest::ShowFrame(), SwfTest::End()}), 2));
        ASSERT_TRUE(Root()->Init());
        VM = Root()->GetVM();
    }
    void CallSystem(const char* member, std::vector<ScriptValue> args = {})
    {
        ScriptClass* system = VM->GetClassByName("flash.system.System", std::strlen("flash.system.System"), nullptr);
        ASSERT_NE(system, nullptr);
        ASString name(VM->GetStringManager());
        name = member;
        ScriptValue function, result;
        ASSERT_TRUE(system->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(name)), function));
        VM->Execute(function, ScriptValue(system), result, unsigned(args.size()), args.data());
        ASSERT_FALSE(VM->IsExceptionPending());
    }
    ScriptVM* VM = nullptr;
};

} // namespace

TEST_F(SystemInMovie, ExitRaisesTheMoviesRequestOnly)
{
    EXPECT_FALSE(Movie->IsExitRequested());
    ScriptValue code;
    code.SetUInt32(3);
    CallSystem("exit", {code});
    EXPECT_TRUE(Movie->IsExitRequested());
    Movie->Advance(0.05f, 2, false);
    EXPECT_TRUE(Movie->IsExitRequested()) << "the movie runs on; the host decides";
}

TEST_F(SystemInMovie, CollectionWaitsForTheNextAdvance)
{
    ScriptCycleCollector& collector = VM->GetCollector();
    collector.ClearPendingRequest();
    CallSystem("gc");
    CallSystem("gc");
    EXPECT_EQ(collector.GetPendingRequest(), 0x28u);
    Movie->Advance(0.05f, 2, false);
    EXPECT_EQ(collector.GetPendingRequest(), 0u) << "the advance carried the request out";
}
