#include "tests/ui/script/AbcProgramWriter.h"
#include "tools/scriptrun/ScriptRunner.h"
#include "ui/script/ScriptVM.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace abctest;

namespace {

// trace(text) as code.
Bytes Trace(AbcProgram& p, const std::string& text)
{
    const uint32_t trace = p.Name("trace");
    return W().U8(op::FindPropStrict).U30(trace).U8(op::PushString).U30(p.String(text)).U8(op::CallPropVoid).U30(trace).U30(1);
}

// A script that traces "start", makes a text of 2^doublings characters, splits it into them (an
// array of that many strings) and traces "split".
Bytes SplitProgram(int doublings)
{
    AbcProgram p;
    W code;
    code.U8(op::GetLocal0).U8(op::PushScope).Raw(Trace(p, "start"));
    code.U8(op::PushString).U30(p.String("x")).U8(op::SetLocal1);
    for (int i = 0; i < doublings; ++i) code.U8(op::GetLocal1).U8(op::GetLocal1).U8(op::Add).U8(op::SetLocal1);
    const uint32_t split = p.Name("split", p.Namespace(0x08, Vantorium::Wqo::ScriptVM::BuiltinNamespaceUri));
    code.U8(op::GetLocal1).U8(op::PushString).U30(p.String("")).U8(op::CallProperty).U30(split).U30(1).U8(op::Pop);
    code.Raw(Trace(p, "split")).U8(op::ReturnVoid);
    p.Script(p.Method({}, Bytes(code), 2));
    return p.Write();
}

} // namespace

TEST(ScriptRunner, PlainScriptsRunUnderTheMemoryBudget)
{
    // A million strings take far more than 4 MB: the scripts' heap refuses them and the script
    // ends with MemoryError 1000 before its next statement. A thousand fit.
    const struct {
        const char* Name;
        int Doublings;
        int Code;
        const char* Out;
        const char* Err;
    } cases[] = {
        {"a million pieces", 20, 1, "start\n", "Error #1000\n"},
        {"a thousand pieces", 10, 0, "start\nsplit\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ostringstream out, err;
        Vantorium::Wqo::ScriptRunner runner(out, err);
        runner.SetMemoryBudget(4 << 20);
        EXPECT_EQ(runner.RunBytes("split.abc", SplitProgram(c.Doublings)), c.Code);
        EXPECT_EQ(out.str(), c.Out);
        EXPECT_EQ(err.str(), c.Err);
    }
}

TEST(ScriptRunner, PlainScriptsCompiledPatternsCountAgainstTheMemoryBudget)
{
    // A compiled program (data/PlainPatternsPastTheBudget.as) keeps patterns whose short text
    // compiles to a large pattern outside the heap: 5,000 take far more than 8 MB, so the budget
    // stops the loop with MemoryError 1000, and once they are let go new ones have room.
    std::ostringstream out, err;
    Vantorium::Wqo::ScriptRunner runner(out, err);
    runner.SetMemoryBudget(8 << 20);
    EXPECT_EQ(runner.RunFile(std::string(ORV_TEST_DATA_DIR) + "/PlainPatternsPastTheBudget.swf"), 0) << err.str();
    EXPECT_EQ(out.str(), "stopped by 1000\nagain all 10 made\n");
    EXPECT_EQ(err.str(), "");
}
