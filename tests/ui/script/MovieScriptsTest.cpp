// Script movies run their bytecode: a DoABC block's script when its frame is reached, bytecode
// closures that setTimeout fires at movie time, and initialisations announced to the movie root.
#include "MovieRootTestSupport.h"
#include "tests/ui/script/AbcProgramWriter.h"

#include "ui/render/core/ThreadCommand.h"
#include "ui/render/core/ThreadCommandQueue.h"
#include "ui/render/image/CpuTextureManager.h"
#include "ui/script/AbcScriptGlobal.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptCycleCollector.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using MovieRootTest::DoAbc;
using SwfTest::Concat;
using SwfTest::ShowFrame;
using namespace abctest;

namespace {

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// trace(text) as code.
Bytes TraceString(AbcProgram& p, const std::string& text)
{
    const uint32_t trace = p.Name("trace");
    return W().U8(op::FindPropStrict).U30(trace).U8(op::PushString).U30(p.String(text)).U8(op::CallPropVoid).U30(trace).U30(1);
}

// A script that traces "script runs", then hands setTimeout a closure over its scope that traces
// "timeout " and its argument, due after delay ms. A global function "pending" traces "pending"
// and, with a true argument, throws a string; "frame" traces "frame script".
Bytes TimeoutProgram(int delay)
{
    AbcProgram p;
    const uint32_t trace = p.Name("trace");
    const uint32_t closure =
        p.Method({0}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(trace)
                               .U8(op::PushString).U30(p.String("timeout "))
                               .U8(op::GetLocal1).U8(op::Add).U8(op::CallPropVoid).U30(trace).U30(1)
                               .U8(op::ReturnVoid)}));
    const uint32_t pending = p.Method({0}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), TraceString(p, "pending"),
                                                W().U8(op::GetLocal1).U8(op::IfFalse).S24(3)
                                                    .U8(op::PushString).U30(p.String("init failed")).U8(op::Throw)
                                                    .U8(op::ReturnVoid)}));
    const uint32_t frame =
        p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), TraceString(p, "frame script"), W().U8(op::ReturnVoid)}));
    const uint32_t setTimeout = p.Name("setTimeout", p.Namespace(0x16, "flash.utils"));
    const uint32_t pendingName = p.Name("pending");
    const uint32_t frameName = p.Name("frame");
    p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), TraceString(p, "script runs"),
                              W().U8(op::FindPropStrict).U30(setTimeout).U8(op::NewFunction).U30(closure)
                                  .U8(op::PushShort).U30(uint32_t(delay))
                                  .U8(op::PushString).U30(p.String("fired"))
                                  .U8(op::CallPropVoid).U30(setTimeout).U30(3)
                                  .U8(op::GetGlobalScope).U8(op::NewFunction).U30(pending)
                                  .U8(op::SetProperty).U30(pendingName)
                                  .U8(op::GetGlobalScope).U8(op::NewFunction).U30(frame)
                                  .U8(op::SetProperty).U30(frameName)
                                  .U8(op::ReturnVoid)})));
    return p.Write();
}

} // namespace

class MovieScripts : public ScriptMovieTest {
protected:
    std::vector<std::string> Traces() const
    {
        std::vector<std::string> out;
        for (const auto& m : Log->Messages)
            if (m.first == ScriptMovieRoot::Log_Trace) out.push_back(m.second);
        return out;
    }

    // Loads the program as a one-frame movie and makes its instance under a movie memory budget (0:
    // the default one), with the given render thread (the caller keeps it past the movie).
    void PlayUnderBudget(AbcProgram& p, uint64_t budget, Render::ThreadCommandQueue* queue = nullptr)
    {
        SwfTest::MovieOptions o;
        o.FrameRate = 30 << 8;
        PlayUnderBudget(SwfTest::Movie(Concat({MovieRootTest::FileAttributes(0x08), DoAbc("", p.Write()), ShowFrame(),
                                               SwfTest::End()}),
                                       o),
                        budget, queue);
    }
    void PlayUnderBudget(const Bytes& swf, uint64_t budget, Render::ThreadCommandQueue* queue = nullptr)
    {
        // A table's earlier case leaves nothing behind: its movie goes, and so do its messages.
        Movie = nullptr;
        Def = nullptr;
        Log->Messages.clear();
        // These measure memory, not time: a loaded machine running the sanitizer build must not
        // time their scripts out.
        Support->ScriptTimeLimit = 0;
        Def = Load("budget.swf", swf);
        ASSERT_TRUE(Def) << Log->All();
        MovieMemoryParams params = MovieMemoryParams::Defaults();
        if (budget != 0) params.MemoryBudget = budget;
        Movie = Ptr<MovieImpl>::Adopt(Def->CreateInstance(params, true, 0, queue));
        ASSERT_TRUE(Movie);
    }
    // A compiled program of the test data folder, played as above.
    void PlayDataMovieUnderBudget(const char* file, uint64_t budget, Render::ThreadCommandQueue* queue)
    {
        std::ifstream in(std::string(ORV_TEST_DATA_DIR) + "/" + file, std::ios::binary);
        const Bytes swf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(swf.empty()) << file;
        PlayUnderBudget(swf, budget, queue);
    }
};

TEST_F(MovieScripts, ABlockRunsItsScriptAndATimeoutFiresItsClosureAtMovieTime)
{
    ASSERT_TRUE(Start(Concat({DoAbc("main", TimeoutProgram(50)), ShowFrame(), ShowFrame(), SwfTest::End()}), 2));
    ASSERT_NE(Root(), nullptr);
    Movie->Advance(0, 0, false);
    EXPECT_EQ(Traces(), (std::vector<std::string>{"script runs\n"})) << Log->All();
    EXPECT_EQ(Movie->GetIntervalTimerCount(), 1u);

    // 1/32 s a step: 31250 us after the first advance the closure is not due, after 62500 us it
    // has fired, once.
    Movie->Advance(1.0f / 32, 0, false);
    EXPECT_EQ(Traces().size(), 1u) << Log->All();
    for (int i = 0; i < 4; ++i) Movie->Advance(1.0f / 32, 0, false);
    EXPECT_EQ(Traces(), (std::vector<std::string>{"script runs\n", "timeout fired\n"})) << Log->All();
    EXPECT_EQ(Movie->GetIntervalTimerCount(), 0u);
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << Log->All();
    EXPECT_EQ(Root()->GetLoadedFileCount(Def.Get()), 1u) << "the second frame has no blocks of its own";
}

TEST_F(MovieScripts, ATraceHoldingNulReachesThePlayersLogWhole)
{
    AbcProgram p;
    const std::string text("a\0b", 3);
    p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), TraceString(p, text), W().U8(op::ReturnVoid)})));
    ASSERT_TRUE(Start(Concat({DoAbc("main", p.Write()), ShowFrame(), SwfTest::End()}), 1));
    Movie->Advance(0, 0, false);
    EXPECT_EQ(Traces(), (std::vector<std::string>{text + "\n"})) << Log->All();
}

TEST_F(MovieScripts, AnnouncedInitialisationsRunThroughTheInterpreterAndTheirErrorsAreWritten)
{
    ASSERT_TRUE(Start(Concat({DoAbc("", TimeoutProgram(1000)), ShowFrame(), SwfTest::End()})));
    Movie->Advance(0, 0, false);
    ScriptVM* vm = Root()->GetVM();
    ASSERT_NE(vm, nullptr);
    ASSERT_EQ(vm->GetFileCount(), 1u) << Log->All();
    ScriptAbcFile* file = vm->GetFile(0);
    const int64_t pending = 1; // the second method of the block
    const ScriptValue callee;
    ASSERT_EQ(file->GetScriptCount(), 1u);
    const ScriptValue global(static_cast<ScriptObject*>(file->GetScriptGlobal(0)));

    // Two frames wait for the interpreter: without a throw both run; when the top one throws, the
    // run ends with both frames gone and the error is written instead of being dropped.
    struct Case {
        bool Throws;
        const char* Error;
    };
    const Case cases[] = {{false, nullptr}, {true, "init failed"}};
    for (const Case& c : cases) {
        const size_t traced = Traces().size();
        const size_t errors = Count(ScriptMovieRoot::Log_Error);
        ScriptValue argument;
        argument.SetBool(c.Throws);
        ASSERT_TRUE(vm->PushMethodFrame(*file, pending, nullptr, nullptr, global, callee, 1,
                                        &argument, true));
        ASSERT_TRUE(vm->PushMethodFrame(*file, pending, nullptr, nullptr, global, callee, 1,
                                        &argument, true));
        Root()->AnnounceInits(2);
        Root()->ExecuteActions();
        EXPECT_EQ(Root()->GetPendingInits(), 0u);
        EXPECT_FALSE(vm->IsExceptionPending());
        EXPECT_EQ(vm->GetCallFrames().GetFrameCount(), 0u) << "every announced frame ended";
        const std::vector<std::string> traces = Traces();
        EXPECT_EQ(traces.size() - traced, c.Throws ? 1u : 2u);
        EXPECT_EQ(Count(ScriptMovieRoot::Log_Error) - errors, c.Error ? 1u : 0u) << Log->All();
        if (c.Error) EXPECT_TRUE(Log->Has(c.Error)) << Log->All();
    }
}

TEST_F(MovieScripts, ABlockWhoseScriptThrowsIsWrittenAndReported)
{
    AbcProgram p;
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::PushString).U30(p.String("broken"))
                              .U8(op::Throw)));
    ASSERT_TRUE(Start(Concat({DoAbc("x", p.Write()), ShowFrame(), SwfTest::End()})));
    Movie->Advance(0, 0, false);
    EXPECT_TRUE(Log->Has("broken")) << Log->All();
    EXPECT_TRUE(Log->Has("Can't execute ABC from movie1.swf")) << Log->All();
}

namespace {

// A block defining the class Main (extending Object) whose constructor traces "constructed"; the
// script traces "script" after making the class.
Bytes DocumentClassProgram()
{
    AbcProgram p;
    const uint32_t main = p.Name("Main");
    const uint32_t object = p.Name("Object");
    const uint32_t init = p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0)
                                                .U8(op::ConstructSuper).U30(0),
                                            TraceString(p, "constructed"), W().U8(op::ReturnVoid)}));
    const uint32_t classInit = p.Method({}, W().U8(op::ReturnVoid));
    const uint32_t index = p.Class(main, object, init, classInit, 0);
    constexpr uint8_t PopScope = 0x1D;
    p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetScopeObject).U8(0)
                                   .U8(op::GetLex).U30(object).U8(op::PushScope).U8(op::GetLex).U30(object)
                                   .U8(op::NewClass).U30(index).U8(PopScope).U8(op::InitProperty).U30(main),
                               TraceString(p, "script"), W().U8(op::ReturnVoid)})),
             W().U30(1).Raw(ClassTrait(main, 1, index)));
    return p.Write();
}

} // namespace

TEST_F(MovieScripts, TheDocumentClassIsConstructedAfterTheFirstFramesBlocksRan)
{
    struct Case {
        const char* ClassName;
        std::vector<std::string> Traces;
        bool Made;
    };
    const Case cases[] = {
        {"Main", {"script\n", "constructed\n"}, true},
        {"Missing", {"script\n"}, false},
    };
    for (const Case& c : cases) {
        Log->Messages.clear();
        ASSERT_TRUE(Start(Concat({DoAbc("", DocumentClassProgram()), SwfTest::SymbolClass({{0, c.ClassName}}), ShowFrame(),
                                  SwfTest::End()})));
        Movie->Advance(0, 0, false);
        EXPECT_EQ(Traces(), c.Traces) << c.ClassName << "\n" << Log->All();
        EXPECT_EQ(Root()->GetDocumentObject().IsObjectKind(), c.Made) << c.ClassName;
        EXPECT_EQ(Root()->GetPendingInits(), 0u);
        EXPECT_EQ(Root()->GetVM()->GetCallFrames().GetFrameCount(), 0u);
        // A class the blocks do not define is written as the script error it is.
        EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), c.Made ? 0u : 1u) << Log->All();
        if (!c.Made) EXPECT_TRUE(Log->Has("1065")) << Log->All();
    }
}

TEST_F(MovieScripts, ObjectsTheHostMakesOfScriptClassesLeaveNothingOnTheOperandStack)
{
    // A host refreshing a view makes such objects every frame: each one left behind on the stack
    // would soon run past its page.
    ASSERT_TRUE(Start(Concat({DoAbc("", DocumentClassProgram()), ShowFrame(), SwfTest::End()})));
    Movie->Advance(0, 0, false);
    ScriptVM* vm = Root()->GetVM();
    ASSERT_NE(vm, nullptr);
    const ScriptValue* top = vm->GetOperandStack().GetTop();
    for (int i = 0; i < 300; ++i) {
        ExternalValue made;
        ASSERT_TRUE(Root()->CreateObject(made, "Main", nullptr, 0)) << i << "\n" << Log->All();
        ASSERT_EQ(made.Type & 0x0F, uint32_t(ExternalValue::Type_Object));
        ASSERT_EQ(vm->GetOperandStack().GetTop(), top) << "after " << i + 1;
    }
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << Log->All();
}

TEST_F(MovieScripts, AnInstructionBudgetEndsAScriptThatNeverReturns)
{
    // A closure that loops back to its own label forever, handed to setTimeout by the script.
    AbcProgram p;
    const uint32_t spin = p.Method({}, W().U8(op::Label).U8(op::Jump).S24(-5));
    const uint32_t setTimeout = p.Name("setTimeout", p.Namespace(0x16, "flash.utils"));
    p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(setTimeout)
                                   .U8(op::NewFunction).U30(spin).U8(op::PushByte).U8(10)
                                   .U8(op::CallPropVoid).U30(setTimeout).U30(2),
                               TraceString(p, "ready"), W().U8(op::ReturnVoid)})));
    ASSERT_TRUE(Start(Concat({DoAbc("", p.Write()), ShowFrame(), SwfTest::End()})));
    EXPECT_EQ(Traces(), (std::vector<std::string>{"ready\n"})) << Log->All();
    Root()->SetInstructionBudget(5000);
    for (int i = 0; i < 3; ++i) Movie->Advance(1.0f / 30, 0, false);
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 1u) << "the timeout is written once\n" << Log->All();
    EXPECT_FALSE(Root()->GetVM()->IsExceptionPending());
    EXPECT_EQ(Root()->GetVM()->GetCallFrames().GetFrameCount(), 0u);
    EXPECT_EQ(Root()->GetVM()->GetInstructionBudget(), 0) << "spent, and it stays spent";
    EXPECT_EQ(Movie->GetIntervalTimerCount(), 0u);
}

TEST_F(MovieScripts, TheScriptTimeLimitEndsOneRunAndTheMovieGoesOn)
{
    // The host's limit, short for the test. A script hands setTimeout a closure that never ends;
    // the next script itself never ends (a constructor's loop is the same run from the host), and
    // no catch of its own takes the timeout; the one after it must still run, and so must the movie.
    Support->ScriptTimeLimit = 0.02;
    AbcProgram first;
    const uint32_t spin = first.Method({}, W().U8(op::Label).U8(op::Jump).S24(-5));
    const uint32_t setTimeout = first.Name("setTimeout", first.Namespace(0x16, "flash.utils"));
    first.Script(first.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(setTimeout)
                                           .U8(op::NewFunction).U30(spin).U8(op::PushByte).U8(10)
                                           .U8(op::CallPropVoid).U30(setTimeout).U30(2),
                                       TraceString(first, "ready"), W().U8(op::ReturnVoid)})));
    // It calls a function whose loop never ends from a try whose catch takes anything: the
    // timeout must pass the catch by.
    AbcProgram endless;
    const uint32_t forever = endless.Method({}, W().U8(op::Label).U8(op::Jump).S24(-5));
    const Bytes head = Cat({W().U8(op::GetLocal0).U8(op::PushScope), TraceString(endless, "spinning")});
    const Bytes body = W().U8(op::GetLocal0).U8(op::Pop).U8(op::NewFunction).U30(forever).U8(op::GetGlobalScope)
                           .U8(op::Call).U30(0).U8(op::Pop).U8(op::ReturnVoid);
    const uint32_t from = uint32_t(head.size());
    const uint32_t handler = from + uint32_t(body.size());
    endless.Script(endless.Method({}, Cat({head, body, W().U8(op::Pop), TraceString(endless, "caught"),
                                           W().U8(op::ReturnVoid)}),
                                  8, 0, {}, {{from, handler, handler, 0, 0}}));
    AbcProgram last;
    last.Script(last.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), TraceString(last, "goes on"),
                                     W().U8(op::ReturnVoid)})));
    ASSERT_TRUE(Start(Concat({DoAbc("first", first.Write()), DoAbc("endless", endless.Write()),
                              DoAbc("last", last.Write()), ShowFrame(), SwfTest::End()})));
    EXPECT_EQ(Traces(), (std::vector<std::string>{"ready\n", "spinning\n", "goes on\n"})) << Log->All();
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 1u) << Log->All();
    EXPECT_TRUE(Log->Has("ScriptTimeoutError")) << Log->All();
    EXPECT_TRUE(Log->Has("1502")) << Log->All();
    for (int i = 0; i < 3; ++i) Movie->Advance(1.0f / 30, 0, false);
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 2u) << "the closure's run ends too\n" << Log->All();
    EXPECT_FALSE(Root()->GetVM()->IsExceptionPending());
    EXPECT_EQ(Root()->GetVM()->GetCallFrames().GetFrameCount(), 0u);
    EXPECT_EQ(Root()->GetVM()->GetInstructionBudget(), -1) << "no instruction budget was spent";
}

TEST_F(MovieScripts, AByteArrayGrowsNoFurtherThanTheMovieMemoryBudget)
{
    // A byte array of 1 MB is made, then one of 16 MB under a budget of 4 MB: MemoryError 1000,
    // and the script's next statement never runs.
    AbcProgram p;
    const uint32_t byteArray = p.Name("ByteArray", p.Namespace(0x16, "flash.utils"));
    const uint32_t length = p.Name("length");
    auto grow = [&](int32_t bytes) {
        return W().U8(op::FindPropStrict).U30(byteArray).U8(op::ConstructProp).U30(byteArray).U30(0)
            .U8(op::PushInt).U30(p.Int(bytes)).U8(op::SetProperty).U30(length);
    };
    p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), grow(1 << 20), TraceString(p, "1 MB"),
                              grow(16 << 20), TraceString(p, "16 MB"), W().U8(op::ReturnVoid)})));
    ASSERT_NO_FATAL_FAILURE(PlayUnderBudget(p, 4 << 20));
    EXPECT_EQ(Traces(), (std::vector<std::string>{"1 MB\n"})) << Log->All();
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 1u) << Log->All();
    EXPECT_TRUE(Log->Has("1000")) << Log->All();
}

TEST_F(MovieScripts, GrowingStepByStepPastTheMovieMemoryBudgetRaisesMemoryError)
{
    // Under a budget of 4 MB, what grows by steps past it raises MemoryError 1000 and the script's
    // next statement never runs: a byte array lengthened 1 MB at a time (each step reallocates
    // it), and a text of a million characters split into them (the array of pieces grows past
    // the budget; it is not handed back cut short).
    struct Case {
        const char* Name;
        std::function<Bytes(AbcProgram&)> Grow;
    };
    const Case cases[] = {
        {"a byte array lengthened by steps",
         [](AbcProgram& p) {
             const uint32_t byteArray = p.Name("ByteArray", p.Namespace(0x16, "flash.utils"));
             W code;
             code.U8(op::FindPropStrict).U30(byteArray).U8(op::ConstructProp).U30(byteArray).U30(0).U8(op::SetLocal1);
             for (int32_t mb = 1; mb <= 16; ++mb)
                 code.U8(op::GetLocal1).U8(op::PushInt).U30(p.Int(mb << 20)).U8(op::SetProperty).U30(p.Name("length"));
             return Bytes(code);
         }},
        {"a long text split into characters",
         [](AbcProgram& p) {
             W code;
             code.U8(op::PushString).U30(p.String("x")).U8(op::SetLocal1);
             for (int i = 0; i < 20; ++i) code.U8(op::GetLocal1).U8(op::GetLocal1).U8(op::Add).U8(op::SetLocal1);
             const uint32_t split = p.Name("split", p.Namespace(0x08, ScriptVM::BuiltinNamespaceUri));
             code.U8(op::GetLocal1).U8(op::PushString).U30(p.String("")).U8(op::CallProperty).U30(split).U30(1).U8(op::Pop);
             return Bytes(code);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AbcProgram p;
        p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), TraceString(p, "start"), c.Grow(p),
                                  TraceString(p, "grown"), W().U8(op::ReturnVoid)}), 2));
        ASSERT_NO_FATAL_FAILURE(PlayUnderBudget(p, 4 << 20));
        EXPECT_EQ(Traces(), (std::vector<std::string>{"start\n"})) << Log->All();
        EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 1u) << Log->All();
        EXPECT_TRUE(Log->Has("1000")) << Log->All();
    }
}

namespace {

// Code that makes a BitmapData of side x side pixels into local 1 and clones it count times,
// keeping the clones in an array (local 3) or dropping each; local 2 counts. The global
// properties "source" and "kept" hold the bitmap and the array past the script's end.
Bytes CloneLoop(AbcProgram& p, int32_t side, int32_t count, bool keep)
{
    const uint32_t bitmapData = p.Name("BitmapData", p.Namespace(0x16, "flash.display"));
    const uint32_t clone = p.Name("clone");
    const uint32_t push = p.Name("push", p.Namespace(0x08, ScriptVM::BuiltinNamespaceUri));
    W head;
    head.U8(op::NewArray).U30(0).U8(op::SetLocal3)
        .U8(op::FindPropStrict).U30(bitmapData).U8(op::PushInt).U30(p.Int(side)).U8(op::PushInt).U30(p.Int(side))
        .U8(op::ConstructProp).U30(bitmapData).U30(2).U8(op::SetLocal1)
        .U8(op::PushByte).U8(0).U8(op::SetLocal2)
        .U8(op::GetGlobalScope).U8(op::GetLocal1).U8(op::SetProperty).U30(p.Name("source"))
        .U8(op::GetGlobalScope).U8(op::GetLocal3).U8(op::SetProperty).U30(p.Name("kept"));
    W loop;
    loop.U8(op::Label);
    if (keep) loop.U8(op::GetLocal3);
    loop.U8(op::GetLocal1).U8(op::CallProperty).U30(clone).U30(0);
    if (keep) loop.U8(op::CallPropVoid).U30(push).U30(1);
    else loop.U8(op::Pop);
    loop.U8(op::IncLocalI).U30(2).U8(op::GetLocal2).U8(op::PushInt).U30(p.Int(count)).U8(op::IfLt);
    loop.S24(-int32_t(Bytes(loop).size() + 3));
    return Cat({Bytes(head), Bytes(loop)});
}

} // namespace

TEST_F(MovieScripts, BitmapPixelsCountAgainstTheMovieMemoryBudget)
{
    // Under a budget of 16 MB a script clones a bitmap of 1000 x 1000 pixels (4 MB) 40 times.
    // Kept clones pass the budget: the first clone that does not fit beside the script heap and
    // the images held raises ArgumentError 2015 and the script's next statement never runs.
    // Dropped clones give their pixels back, so all 40 are made.
    constexpr uint64_t Budget = 16 << 20;
    const struct {
        const char* Name;
        bool Keep;
        std::vector<std::string> Traces;
    } cases[] = {
        {"kept clones", true, {"start\n"}},
        {"dropped clones", false, {"start\n", "cloned\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AbcProgram p;
        p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), TraceString(p, "start"),
                                  CloneLoop(p, 1000, 40, c.Keep), TraceString(p, "cloned"), W().U8(op::ReturnVoid)}),
                          4));
        Render::CpuRenderQueue queue;
        ASSERT_NO_FATAL_FAILURE(PlayUnderBudget(p, Budget, &queue));
        EXPECT_EQ(Traces(), c.Traces) << Log->All();
        EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), c.Keep ? 1u : 0u) << Log->All();
        if (c.Keep) EXPECT_TRUE(Log->Has("2015")) << Log->All();
        MovieHeapContext* heap = Root()->GetMovieHeapContext();
        const uint64_t held = heap->GetLimitHandler().GetOutside()->Get();
        const uint64_t footprint = heap->GetHeap()->GetFootprint();
        EXPECT_GE(held, c.Keep ? uint64_t(3) * 4000000 : uint64_t(4000000)) << "the source and what is kept";
        EXPECT_LE(held + footprint, Budget);
        if (c.Keep) EXPECT_GT(held + footprint + 4000000, Budget) << "the refused clone did not fit";
        Movie = nullptr;
    }
}

namespace {

// Code that makes a TextField into local 1, then hands it text through feed (locals 2 and 3 free
// for it).
Bytes FieldWith(AbcProgram& p, const Bytes& feed)
{
    const uint32_t textField = p.Name("TextField", p.Namespace(0x16, "flash.text"));
    return Cat({W().U8(op::FindPropStrict).U30(textField).U8(op::ConstructProp).U30(textField).U30(0).U8(op::SetLocal1),
                feed});
}

// A text of 2^doublings characters "x" into local 2.
Bytes LongText(AbcProgram& p, int doublings)
{
    W code;
    code.U8(op::PushString).U30(p.String("x")).U8(op::SetLocal2);
    for (int i = 0; i < doublings; ++i) code.U8(op::GetLocal2).U8(op::GetLocal2).U8(op::Add).U8(op::SetLocal2);
    return Bytes(code);
}

} // namespace

TEST_F(MovieScripts, TextFieldTextCountsAgainstTheMovieMemoryBudget)
{
    // A script gives a text field more text than fits its budget: 10000 appends of a kilobyte
    // (10 M characters), or a text of 2 M characters set as text or HTML (the 2 MB string fits
    // beside the movie's own memory, its 4 MB of characters in the field do not). The text the
    // field has no room for raises MemoryError 1000 and the script's next statement never runs.
    struct Case {
        const char* Name;
        uint64_t Budget;
        std::function<Bytes(AbcProgram&)> Feed;
    };
    const Case cases[] = {
        {"appendText a kilobyte at a time", 8 << 20,
         [](AbcProgram& p) {
             W loop;
             loop.U8(op::Label).U8(op::GetLocal1).U8(op::GetLocal2).U8(op::CallPropVoid).U30(p.Name("appendText")).U30(1)
                 .U8(op::IncLocalI).U30(3).U8(op::GetLocal3).U8(op::PushInt).U30(p.Int(10000)).U8(op::IfLt);
             loop.S24(-int32_t(Bytes(loop).size() + 3));
             return Cat({LongText(p, 10), W().U8(op::PushByte).U8(0).U8(op::SetLocal3), Bytes(loop)});
         }},
        {"text", 6 << 20, [](AbcProgram& p) {
             return Cat({LongText(p, 21), W().U8(op::GetLocal1).U8(op::GetLocal2).U8(op::SetProperty).U30(p.Name("text"))});
         }},
        {"htmlText", 6 << 20, [](AbcProgram& p) {
             return Cat({LongText(p, 21),
                         W().U8(op::GetLocal1).U8(op::GetLocal2).U8(op::SetProperty).U30(p.Name("htmlText"))});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AbcProgram p;
        p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), TraceString(p, "start"),
                                  FieldWith(p, c.Feed(p)), TraceString(p, "fed"), W().U8(op::ReturnVoid)}),
                          4));
        Render::CpuRenderQueue queue;
        ASSERT_NO_FATAL_FAILURE(PlayUnderBudget(p, c.Budget, &queue));
        EXPECT_EQ(Traces(), (std::vector<std::string>{"start\n"})) << Log->All();
        EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 1u) << Log->All();
        EXPECT_TRUE(Log->Has("1000")) << Log->All();
        MovieHeapContext* heap = Root()->GetMovieHeapContext();
        EXPECT_LE(heap->GetHeap()->GetFootprint() + heap->GetLimitHandler().GetOutside()->Get(), c.Budget);
        Movie = nullptr;
    }
}

TEST_F(MovieScripts, WhatAScriptMakesTheMovieKeepCountsAgainstTheMovieMemoryBudget)
{
    // Under a budget of 8 MB a script asks the movie to keep more than fits, a call at a time:
    // 500000 segments drawn into one shape, or a million pending timeouts. The call the movie has
    // no room for raises MemoryError 1000 and the script's next statement never runs.
    constexpr uint64_t Budget = 8 << 20;
    struct Case {
        const char* Name;
        int32_t Count;
        // Code that sets locals 1 and 2 up, and the loop's body (local 3 counts).
        std::function<Bytes(AbcProgram&)> Setup, Body;
    };
    const auto graphics = [](AbcProgram& p) {
        const uint32_t shape = p.Name("Shape", p.Namespace(0x16, "flash.display"));
        // The shape stays in local 2: its drawing goes with it.
        return Bytes(W().U8(op::FindPropStrict).U30(shape).U8(op::ConstructProp).U30(shape).U30(0).U8(op::Dup)
                         .U8(op::SetLocal2).U8(op::GetProperty).U30(p.Name("graphics")).U8(op::SetLocal1));
    };
    const auto draw = [](const char* method, uint32_t arguments) {
        return [=](AbcProgram& p) {
            W code;
            code.U8(op::GetLocal1);
            for (uint32_t i = 0; i < arguments; ++i) code.U8(op::GetLocal3);
            return Bytes(code.U8(op::CallPropVoid).U30(p.Name(method)).U30(arguments));
        };
    };
    const Case cases[] = {
        {"lineTo", 500000, graphics, draw("lineTo", 2)},
        {"curveTo", 500000, graphics, draw("curveTo", 4)},
        {"setTimeout", 1000000,
         [](AbcProgram& p) {
             const uint32_t trace = p.Name("trace");
             return Bytes(W().U8(op::FindPropStrict).U30(trace).U8(op::GetProperty).U30(trace).U8(op::SetLocal1));
         },
         [](AbcProgram& p) {
             const uint32_t setTimeout = p.Name("setTimeout", p.Namespace(0x16, "flash.utils"));
             return Bytes(W().U8(op::FindPropStrict).U30(setTimeout).U8(op::GetLocal1).U8(op::PushInt).U30(p.Int(100000))
                              .U8(op::CallPropVoid).U30(setTimeout).U30(2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AbcProgram p;
        W loop;
        loop.U8(op::Label).Raw(c.Body(p)).U8(op::IncLocalI).U30(3).U8(op::GetLocal3).U8(op::PushInt).U30(p.Int(c.Count))
            .U8(op::IfLt);
        loop.S24(-int32_t(Bytes(loop).size() + 3));
        p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), TraceString(p, "start"), c.Setup(p),
                                  W().U8(op::PushByte).U8(0).U8(op::SetLocal3), Bytes(loop), TraceString(p, "kept"),
                                  W().U8(op::ReturnVoid)}),
                          4));
        ASSERT_NO_FATAL_FAILURE(PlayUnderBudget(p, Budget));
        EXPECT_EQ(Traces(), (std::vector<std::string>{"start\n"})) << Log->All();
        EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 1u) << Log->All();
        EXPECT_TRUE(Log->Has("1000")) << Log->All();
        MovieHeapContext* heap = Root()->GetMovieHeapContext();
        EXPECT_LE(heap->GetHeap()->GetFootprint() + heap->GetLimitHandler().GetOutside()->Get(), Budget);
        Movie = nullptr;
    }
}

TEST_F(MovieScripts, CloningLargeBitmapsSpendsTheInstructionBudget)
{
    // A closure clones a bitmap of 100 x 100 pixels 600 times, dropping each clone: 599 taken
    // branches fit a budget of 1000, but each clone's pixels count as a step of native work too,
    // so the run ends with ScriptTimeoutError 1502 before the trace after the loop.
    AbcProgram p;
    const uint32_t closure = p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), CloneLoop(p, 100, 600, false),
                                               TraceString(p, "cloned"), W().U8(op::ReturnVoid)}),
                                      4);
    const uint32_t setTimeout = p.Name("setTimeout", p.Namespace(0x16, "flash.utils"));
    p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(setTimeout)
                                   .U8(op::NewFunction).U30(closure).U8(op::PushByte).U8(10)
                                   .U8(op::CallPropVoid).U30(setTimeout).U30(2),
                               TraceString(p, "ready"), W().U8(op::ReturnVoid)})));
    Render::CpuRenderQueue queue;
    ASSERT_NO_FATAL_FAILURE(PlayUnderBudget(p, 0, &queue));
    EXPECT_EQ(Traces(), (std::vector<std::string>{"ready\n"})) << Log->All();
    Root()->SetInstructionBudget(1000);
    for (int i = 0; i < 3; ++i) Movie->Advance(1.0f / 30, 0, false);
    EXPECT_EQ(Traces(), (std::vector<std::string>{"ready\n"})) << Log->All();
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 1u) << Log->All();
    EXPECT_TRUE(Log->Has("1502")) << Log->All();
    EXPECT_EQ(Root()->GetVM()->GetInstructionBudget(), 0);
    Movie = nullptr;
}

TEST_F(MovieScripts, AFrameScriptThatIsABytecodeFunctionRunsFromLevelThree)
{
    ASSERT_TRUE(Start(Concat({DoAbc("", TimeoutProgram(1000)), ShowFrame(), SwfTest::End()})));
    Movie->Advance(0, 0, false);
    ScriptVM* vm = Root()->GetVM();
    ASSERT_EQ(vm->GetFileCount(), 1u);
    ScriptValue function;
    ASSERT_TRUE(vm->GetFile(0)->GetScriptGlobal(0)->GetProperty(Multiname(*vm, "frame"), function));
    ASSERT_TRUE(Root()->SetFrameScript(Stage(), Stage()->GetCurrentFrame(), function));
    const size_t before = Traces().size();
    Root()->ExecuteFrameScripts();
    EXPECT_EQ(Root()->GetActionCount(3), 1u);
    Root()->RunLevel(3);
    ASSERT_EQ(Traces().size(), before + 1) << Log->All();
    EXPECT_EQ(Traces().back(), "frame script\n");
    EXPECT_EQ(vm->GetCallFrames().GetFrameCount(), 0u);
}

namespace {

// A block defining Name as a subclass of Base (a qualified name "package:Class") whose
// constructor traces "made Name"; the script makes the class, then runs body.
Bytes SubclassProgram(const std::string& name, const std::string& package, const std::string& base,
                      const std::function<Bytes(AbcProgram&, uint32_t)>& body)
{
    AbcProgram p;
    const uint32_t own = p.Name(name);
    const uint32_t parent = p.Name(base, p.Namespace(0x16, package));
    const uint32_t init = p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0)
                                                .U8(op::ConstructSuper).U30(0),
                                            TraceString(p, "made " + name), W().U8(op::ReturnVoid)}));
    const uint32_t index = p.Class(own, parent, init, p.Method({}, W().U8(op::ReturnVoid)), 0);
    constexpr uint8_t PopScope = 0x1D;
    p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetScopeObject).U8(0)
                                   .U8(op::GetLex).U30(parent).U8(op::PushScope).U8(op::GetLex).U30(parent)
                                   .U8(op::NewClass).U30(index).U8(PopScope).U8(op::InitProperty).U30(own),
                               body(p, own), W().U8(op::ReturnVoid)})),
             W().U30(1).Raw(ClassTrait(own, 1, index)));
    return p.Write();
}

Bytes DefineBinaryData(uint16_t id, const std::string& bytes)
{
    SwfTest::BitWriter w;
    w.U16(id);
    w.U32(0);
    w.Append(Bytes(bytes.begin(), bytes.end()));
    return SwfTest::Tag(87, w.Data, true);
}

// DefineSound: id, format byte, sample count, then the (here empty) sound data.
Bytes DefineSound(uint16_t id)
{
    SwfTest::BitWriter w;
    w.U16(id);
    w.U8(0x3E);
    w.U32(0);
    return SwfTest::Tag(14, w.Data);
}

} // namespace

TEST_F(MovieScripts, BlocksRunInMoviesWithoutAFrameEndOrInTheFirstTagForm)
{
    // No SymbolClass: the blocks' scripts are all that runs.
    const Bytes block = DocumentClassProgram();
    const struct {
        const char* Name;
        Bytes Tags;
    } cases[] = {
        {"a block and no ShowFrame", Concat({DoAbc("", block), SwfTest::End()})},
        {"the tag without flags and name", Concat({SwfTest::Tag(72, block, true), ShowFrame(), SwfTest::End()})},
    };
    for (const auto& c : cases) {
        Log->Messages.clear();
        ASSERT_TRUE(Start(c.Tags)) << c.Name;
        Movie->Advance(0, 0, false);
        EXPECT_EQ(Traces(), (std::vector<std::string>{"script\n"})) << c.Name << "\n" << Log->All();
        EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << c.Name << "\n" << Log->All();
    }
}

TEST_F(MovieScripts, SymbolClassesBindDataAndSoundsAndSkipWhatIsMissing)
{
    // Blob extends ByteArray, linked to binary data; Beep extends Sound, linked to a sound; the
    // table also names a character nobody defines, which does not keep the document class back.
    const Bytes blob = SubclassProgram("Blob", "flash.utils", "ByteArray", [](AbcProgram& p, uint32_t own) {
        const uint32_t trace = p.Name("trace");
        const uint32_t length = p.Name("length");
        return Bytes(W().U8(op::FindPropStrict).U30(trace).U8(op::FindPropStrict).U30(own).U8(op::ConstructProp).U30(own)
                         .U30(0).U8(op::GetProperty).U30(length).U8(op::CallPropVoid).U30(trace).U30(1));
    });
    const Bytes beep = SubclassProgram("Beep", "flash.media", "Sound", [](AbcProgram& p, uint32_t own) {
        return Bytes(W().U8(op::FindPropStrict).U30(own).U8(op::ConstructProp).U30(own).U30(0).U8(op::Pop));
    });
    ASSERT_TRUE(Start(Concat({DefineBinaryData(1, "hello"), DefineSound(2), DoAbc("main", DocumentClassProgram()),
                              SwfTest::SymbolClass({{7, "Test"}, {1, "Blob"}, {2, "Beep"}, {0, "Main"}}),
                              DoAbc("blob", blob), DoAbc("beep", beep), ShowFrame(), SwfTest::End()})));
    Movie->Advance(0, 0, false);
    EXPECT_EQ(Traces(), (std::vector<std::string>{"script\n", "made Blob\n", "5\n", "made Beep\n", "constructed\n"}))
        << Log->All();
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << Log->All();
    EXPECT_TRUE(Log->Has("can't find Resource with id = 7")) << Log->All();
}

TEST_F(MovieScripts, ASpriteOfTheFirstFrameIsMadeAsTheClassItIsLinkedTo)
{
    // The root has no domain of its own before its document object: the child's class is found
    // where the frame's block put it, whether the tags place the sprite before or after the block.
    const Bytes box = SubclassProgram("Box", "flash.display", "Sprite", [](AbcProgram&, uint32_t) { return Bytes(); });
    const Bytes sprite = SwfTest::DefineSprite(1, 1, Concat({ShowFrame(), SwfTest::End()}));
    const Bytes place = SwfTest::PlaceObject2(1, 1);
    const Bytes scripts = Concat({DoAbc("box", box), SwfTest::SymbolClass({{1, "Box"}})});
    const struct {
        const char* Name;
        Bytes Tags;
    } cases[] = {
        {"placed before the block", Concat({sprite, place, scripts, ShowFrame(), SwfTest::End()})},
        {"placed after the block", Concat({sprite, scripts, place, ShowFrame(), SwfTest::End()})},
    };
    for (const auto& c : cases) {
        Log->Messages.clear();
        ASSERT_TRUE(Start(c.Tags)) << c.Name;
        Movie->Advance(0, 0, false);
        EXPECT_EQ(Traces(), (std::vector<std::string>{"made Box\n"})) << c.Name << "\n" << Log->All();
        EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << c.Name << "\n" << Log->All();
        ASSERT_EQ(Stage()->GetDisplayList().GetCount(), 1u) << c.Name;
        ScriptObject* child = Root()->GetScriptObject(Stage()->GetDisplayList().GetAt(0));
        ASSERT_NE(child, nullptr) << c.Name;
        ASString name(Root()->GetVM()->GetStringManager());
        child->GetTraits()->GetName(name);
        EXPECT_STREQ(name.ToCStr(), "Box") << c.Name;
    }
}

TEST_F(MovieScripts, DisplayObjectsCountAgainstTheMovieMemoryBudget)
{
    // Under a budget of 8 MB a compiled program (data/DisplayObjectsPastTheBudget.as) keeps
    // making sprites, drawn shapes, text fields and bitmaps and putting them on the stage. What
    // each keeps beside its script object (itself, its peer, its render node, its drawing) counts
    // against the budget, so MemoryError 1000 stops the loop; the program catches it, lets every
    // object go, makes as many again (their bytes came back) and goes on to its next frame.
    constexpr uint64_t Budget = 8 << 20;
    Render::CpuRenderQueue queue;
    ASSERT_NO_FATAL_FAILURE(PlayDataMovieUnderBudget("DisplayObjectsPastTheBudget.swf", Budget, &queue));
    for (int i = 0; i < 2; ++i) Movie->Advance(1.0f / 30, 0, false);
    const std::vector<std::string> round = {"stopped by 1000 MemoryError\n", "every object made is shown\n"};
    std::vector<std::string> expected = round;
    expected.push_back("over a thousand made\n");
    expected.insert(expected.end(), round.begin(), round.end());
    expected.push_back("as many made again\n");
    expected.push_back("next frame\n");
    EXPECT_EQ(Traces(), expected) << Log->All();
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << Log->All();
    MovieHeapContext* heap = Root()->GetMovieHeapContext();
    const uint64_t held = heap->GetLimitHandler().GetOutside()->Get();
    EXPECT_LE(heap->GetHeap()->GetFootprint() + held, Budget);
    EXPECT_GT(held, Budget / 2) << "the objects' own memory is what filled the budget";
    Movie = nullptr; // before its render thread
}

TEST_F(MovieScripts, ADictionarysTableCountsAgainstTheMovieMemoryBudget)
{
    // Under a budget of 8 MB a compiled program (data/DictionariesPastTheBudget.as) stores a
    // million number keys in a dictionary, strong and then weak: the keys take nothing of their
    // own, so only the dictionary's table can fill the budget, and MemoryError 1000 stops it. Once
    // let go, a new dictionary has room again.
    constexpr uint64_t Budget = 8 << 20;
    Render::CpuRenderQueue queue;
    ASSERT_NO_FATAL_FAILURE(PlayDataMovieUnderBudget("DictionariesPastTheBudget.swf", Budget, &queue));
    EXPECT_EQ(Traces(), (std::vector<std::string>{"strong stopped by 1000 MemoryError\n", "again all 1000 keys stored\n",
                                                  "weak stopped by 1000 MemoryError\n", "again all 1000 keys stored\n"}))
        << Log->All();
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << Log->All();
    MovieHeapContext* heap = Root()->GetMovieHeapContext();
    EXPECT_LE(heap->GetHeap()->GetFootprint() + heap->GetLimitHandler().GetOutside()->Get(), Budget);
    Movie = nullptr; // before its render thread
}

TEST_F(MovieScripts, ACompiledPatternCountsAgainstTheMovieMemoryBudget)
{
    // Under a budget of 8 MB a compiled program (data/PatternsPastTheBudget.as) keeps regular
    // expressions whose short text compiles to a large pattern: the compiled patterns fill the
    // budget, MemoryError 1000 stops the loop, and once they are let go new ones have room.
    constexpr uint64_t Budget = 8 << 20;
    Render::CpuRenderQueue queue;
    ASSERT_NO_FATAL_FAILURE(PlayDataMovieUnderBudget("PatternsPastTheBudget.swf", Budget, &queue));
    EXPECT_EQ(Traces(), (std::vector<std::string>{"stopped by 1000 MemoryError\n", "again all 10 made\n",
                                                  "again matches true\n"}))
        << Log->All();
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << Log->All();
    MovieHeapContext* heap = Root()->GetMovieHeapContext();
    EXPECT_LE(heap->GetHeap()->GetFootprint() + heap->GetLimitHandler().GetOutside()->Get(), Budget);
    Movie = nullptr; // before its render thread
}

TEST_F(MovieScripts, ADrawingAndAShapeBuiltForAHitTestAreAdmittedByTheBudgetBeforeTheyAreMade)
{
    // Under a budget of 8 MB a compiled program (data/DrawingsPastTheBudget.as) fills the budget
    // with shapes, then with sprites, and asks each for its graphics: a drawing the budget has no
    // room for is MemoryError 1000, not one counted past the budget. A drawn shape changed since
    // is then hit tested (hitTestPoint, getObjectsUnderPoint): the shape built to test it has no
    // room either, until the other objects are let go.
    constexpr uint64_t Budget = 8 << 20;
    Render::CpuRenderQueue queue;
    ASSERT_NO_FATAL_FAILURE(PlayDataMovieUnderBudget("DrawingsPastTheBudget.swf", Budget, &queue));
    const std::vector<std::string> round = {
        "objects stopped by 1000 MemoryError\n",  "graphics stopped by 1000 MemoryError\n",
        "hit test stopped by 1000 MemoryError\n", "under the point stopped by 1000 MemoryError\n",
        "hit test once let go hit\n",
    };
    std::vector<std::string> expected = round;
    expected.insert(expected.end(), round.begin(), round.end());
    EXPECT_EQ(Traces(), expected) << Log->All();
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << Log->All();
    MovieHeapContext* heap = Root()->GetMovieHeapContext();
    EXPECT_LE(heap->GetHeap()->GetFootprint() + heap->GetLimitHandler().GetOutside()->Get(), Budget);
    Movie = nullptr; // before its render thread
}

TEST_F(MovieScripts, NearTheMovieMemoryBudgetCollectionsAreSpacedByWhatIsAllocated)
{
    // Compiled programs of cyclic objects (data/Cycles*TheBudget.as): one keeps them until the
    // budget refuses one, the other keeps most of 8 MB while it lets many more go. Each
    // collection runs over the whole heap, so one for every request near the budget made the
    // first crawl (hundreds of collections at 8 MB, near a thousand at 32 MB).
    const struct {
        const char* File;
        uint64_t Budget;
        std::vector<std::string> Traces;
        uint32_t MaxCollections;
    } cases[] = {
        {"CyclesPastTheBudget.swf", 8 << 20, {}, 30},
        {"CyclesPastTheBudget.swf", 32 << 20, {}, 30},
        {"CyclesNearTheBudget.swf", 8 << 20, {"kept 8000 let go true\n"}, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " " + std::to_string(c.Budget));
        ASSERT_NO_FATAL_FAILURE(PlayDataMovieUnderBudget(c.File, c.Budget, nullptr));
        EXPECT_EQ(Traces(), c.Traces) << Log->All();
        const bool refused = c.Traces.empty();
        EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), refused ? 1u : 0u) << Log->All();
        if (refused) EXPECT_TRUE(Log->Has("1000")) << Log->All();
        MovieHeapContext* heap = Root()->GetMovieHeapContext();
        EXPECT_LE(heap->GetHeap()->GetFootprint(), c.Budget);
        EXPECT_LE(heap->GetCollector()->GetCollectCount(), c.MaxCollections);
    }
}

TEST_F(MovieScripts, ALiveSetCloseToTheMovieMemoryBudgetDoesNotCollectForEveryFewObjects)
{
    // A compiled program (data/ChurnNearTheBudget.as) fills the budget with objects that hold
    // themselves, keeps 90% of them and then 99%, and makes 200,000 more it lets go each time.
    // With 10% left each collection gives back room for many; with 1% it gave back room for a
    // few hundred, and thousands of collections ran over the whole heap for them: the heap
    // counts as full then.
    for (const uint64_t budget : {8u << 20, 32u << 20}) {
        SCOPED_TRACE(budget);
        ASSERT_NO_FATAL_FAILURE(PlayDataMovieUnderBudget("ChurnNearTheBudget.swf", budget, nullptr));
        EXPECT_EQ(Traces(), (std::vector<std::string>{"90 kept let go true\n", "99 kept 1000\n"})) << Log->All();
        MovieHeapContext* heap = Root()->GetMovieHeapContext();
        EXPECT_LE(heap->GetHeap()->GetFootprint() + heap->GetLimitHandler().GetOutside()->Get(), budget);
        EXPECT_LE(heap->GetCollector()->GetCollectCount(), 200u);
    }
}

TEST_F(MovieScripts, AScriptCatchesTheMemoryErrorOfAHeapFullToTheBudget)
{
    // A compiled program (data/CatchPastTheBudget.as) fills the heap with small objects until the
    // budget refuses one, catches the MemoryError and goes on. Raising and catching the error
    // take memory of their own: with none left the error escaped as uncaught, at most budgets.
    for (const uint64_t budget : {1000000u, 2000000u, 4u << 20, 5000000u, 12000000u, 16u << 20}) {
        SCOPED_TRACE(budget);
        ASSERT_NO_FATAL_FAILURE(PlayDataMovieUnderBudget("CatchPastTheBudget.swf", budget, nullptr));
        EXPECT_EQ(Traces(), (std::vector<std::string>{"1000\n", "after\n"})) << Log->All();
        EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << Log->All();
        MovieHeapContext* heap = Root()->GetMovieHeapContext();
        EXPECT_LE(heap->GetHeap()->GetFootprint() + heap->GetLimitHandler().GetOutside()->Get(), budget);
    }
}
