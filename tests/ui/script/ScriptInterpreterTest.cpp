// The interpreter on programs the tests assemble: branches on NaN in their typed and generic
// forms, the exception ranges, a handler at a method's entry (refused, the stacks untouched), the
// receivers a super-construct may be given, hostile programs on a thread with a 256 KiB stack
// (recursion through frames and through native re-entry, a 100,000-class parent chain and a
// looping one), a call loop that, once warm, leaves the heap and the collector as it found them,
// calls through a site that knows its target, a class asked for by name before its defining
// script ran, the fused loop tests and stores, a handler that throws into itself until the time
// limit, and a sweep of the instruction set with the layouts other compilers give loops, switches,
// handlers, parameters and super access.
#include "AbcProgramWriter.h"
#include "ScriptTestSupport.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/Thread.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"
#include "ui/script/Multiname.h"
#include "ui/script/OperandStack.h"
#include "ui/script/ScriptPropertyRef.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"
#include "ui/script/classes/__AS3__/vec/VectorStorageBase.h"
#include "ui/script/classes/flash/utils/ByteArray.h"
#include "ui/script/classes/Namespace.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Vantorium::Wqo;
using Vantorium::Ptr;
using abctest::AbcProgram;
using abctest::Bytes;
using abctest::W;
namespace op = abctest::op;

namespace {

class CollectOutput : public ScriptOutputInterface {
public:
    void Output(Kind kind, std::string_view text) override
    {
        if (kind == Kind_Trace) Text += text;
    }
    std::string Text;
};

// A branch with its 24-bit offset.
Bytes Branch(uint8_t code, int32_t offset) { return W().U8(code).S24(offset); }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

class ScriptInterpreterTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        VM->SetOutput(&Output);
    }
    void TearDown() override
    {
        VM->ClearExceptionPending();
        VM->SetException(ScriptValue());
        ScriptTest::TearDown();
    }
    // A text value of these bytes, which may hold any byte.
    ScriptValue TextValue(const std::string& bytes)
    {
        ASString s(*Strings);
        s.AssignNode(Strings->CreateStringNode(bytes.data(), bytes.size()));
        return ScriptValue(s);
    }

    // Loads the program and runs its script; true when nothing was left pending.
    bool Run(const AbcProgram& program)
    {
        // A loaded file reads its bytes for as long as the VM has it (its other scripts run late).
        if (!Block.empty()) Earlier.push_back(std::move(Block));
        Block = program.Write();
        auto data = Ptr<AbcFile>::Adopt(new AbcFile);
        if (!AbcReader(Block.data(), Block.size()).ReadFile(*data)) {
            ADD_FAILURE() << "the program does not read";
            return false;
        }
        ScriptPtr<ScriptAbcFile> file;
        file.Pick(VM->LoadFile(data.Get(), VM->GetDefaultDomain(), true));
        return file && !VM->IsExceptionPending();
    }

    // What the program prints, or "#" and the number of the error it left pending (with the
    // error's message after it when asked).
    std::string RunForText(const AbcProgram& program, bool withMessage = false)
    {
        Output.Text.clear();
        if (Run(program)) return Output.Text;
        const std::string message = withMessage && VM->IsExceptionPending() ? ExceptionMessage() : "";
        return "#" + std::to_string(PendingNumber()) + message;
    }

    // The value of a name of the loaded scripts (a failure when none has it).
    ScriptValue Global(const char* name)
    {
        ScriptValue value;
        const ScriptPropertyRef ref = VM->FindPropertyInScopes(Multiname(*VM, name), nullptr, VM->GetDefaultDomain());
        EXPECT_TRUE(ref.IsFound() && VM->GetPropertyValue(ref, value)) << name;
        return value;
    }
    // Calls the loaded scripts' function of that name with no this.
    ScriptValue CallGlobal(const char* name, unsigned argc = 0, const ScriptValue* argv = nullptr)
    {
        ScriptValue result;
        VM->Execute(Global(name), ScriptValue(), result, argc, argv);
        return result;
    }
    // A script defining classes C (of Object) and D (of C) with the given traits, the functions
    // makeC() and makeD() that construct them, and one more function, `name`.
    static void DefineCAndD(AbcProgram& p, uint32_t c, uint32_t d, const Bytes& traitsOfC, const Bytes& traitsOfD,
                            const char* name, uint32_t method)
    {
        const uint32_t object = p.Name("Object");
        const uint32_t superInit = p.Method({}, W().U8(op::GetLocal0).U8(op::ConstructSuper).U30(0).U8(op::ReturnVoid));
        const uint32_t noInit = p.Method({}, W().U8(op::ReturnVoid));
        p.Class(c, object, superInit, noInit, 0x01, traitsOfC);
        p.Class(d, c, superInit, noInit, 0x01, traitsOfD);
        const auto maker = [&](uint32_t className) {
            return p.Method({}, W().U8(op::FindPropStrict).U30(className).U8(op::ConstructProp).U30(className).U30(0)
                                    .U8(op::ReturnValue));
        };
        const Bytes define = W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0).U8(op::GetLex).U30(object)
                                 .U8(op::NewClass).U30(0).U8(op::InitProperty).U30(c).U8(op::GetLocal0).U8(op::GetLex)
                                 .U30(c).U8(op::NewClass).U30(1).U8(op::InitProperty).U30(d).U8(op::ReturnVoid);
        p.Script(p.Method({}, define),
                 abctest::Traits({abctest::ClassTrait(c, 1, 0), abctest::ClassTrait(d, 2, 1),
                                  abctest::MethodTrait(p.Name("makeC"), 1, 3, maker(c)),
                                  abctest::MethodTrait(p.Name("makeD"), 1, 4, maker(d)),
                                  abctest::MethodTrait(p.Name(name), 1, 5, method)}));
    }

    // Runs work on a thread whose stack is 256 KiB.
    static void OnSmallStack(const std::function<void()>& work)
    {
        struct Job {
            const std::function<void()>* Work;
        } job{&work};
        Ptr<Vantorium::Thread> thread = Ptr<Vantorium::Thread>::Adopt(new Vantorium::Thread(
            [](Vantorium::Thread*, void* handle) -> int32_t {
                (*static_cast<Job*>(handle)->Work)();
                return 0;
            },
            &job, 256 * 1024));
        ASSERT_TRUE(thread->Start());
        thread->Wait();
    }

    // A new VM, for cases that define the same names again.
    void Fresh()
    {
        TearDown();
        SetUp();
        Block.clear();
        Earlier.clear();
    }

    // A script that traces what code leaves on the stack.
    static void TraceScript(AbcProgram& p, const Bytes& value)
    {
        const uint32_t trace = p.Name("trace");
        p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(trace), value,
                                   W().U8(op::CallPropVoid).U30(trace).U30(1).U8(op::ReturnVoid)})));
    }

    CollectOutput Output;
    Bytes Block;
    std::vector<Bytes> Earlier;
};

TEST_F(ScriptInterpreterTest, NegatedBranchesJumpOnNaNInTypedAndGenericForms)
{
    // a OP b: pushbyte 1 when the branch is taken, else 0. NaN against NaN is typed Number on
    // both sides; undefined against NaN takes the generic comparison.
    const struct {
        uint8_t Code;
        const char* Taken;
    } cases[] = {{0x0C, "1"}, {0x0D, "1"}, {0x0E, "1"}, {0x0F, "1"}, {0x15, "0"},
                 {0x16, "0"}, {0x17, "0"}, {0x18, "0"}, {0x13, "0"}, {0x14, "1"}};
    for (const bool typed : {true, false}) {
        for (const auto& c : cases) {
            AbcProgram p;
            const Bytes left = typed ? W().U8(op::PushNaN) : W().U8(op::PushUndefined);
            TraceScript(p, Cat({left, W().U8(op::PushNaN), Branch(c.Code, 6), W().U8(op::PushByte).U8(0),
                                Branch(op::Jump, 2), W().U8(op::PushByte).U8(1)}));
            Output.Text.clear();
            ASSERT_TRUE(Run(p)) << PendingNumber();
            EXPECT_EQ(Output.Text, std::string(c.Taken) + "\n") << int(c.Code) << (typed ? " typed" : " generic");
        }
    }
}

TEST_F(ScriptInterpreterTest, FusedLoopTestsBranchAsTheirThreeInstructions)
{
    // r1 = a; r2 = b; r1 OP r2 (getlocal1, getlocal2 and the branch, which the tracer fuses for
    // two int or two Number registers): 1 when the branch is taken, else 0.
    const struct {
        uint8_t Code;
        bool (*Taken)(double, double);
    } branches[] = {
        {0x0C, [](double x, double y) { return !(x < y); }}, {0x0D, [](double x, double y) { return !(x <= y); }},
        {0x0E, [](double x, double y) { return !(x > y); }}, {0x0F, [](double x, double y) { return !(x >= y); }},
        {0x13, [](double x, double y) { return x == y; }},   {0x14, [](double x, double y) { return x != y; }},
        {0x15, [](double x, double y) { return x < y; }},    {0x16, [](double x, double y) { return x <= y; }},
        {0x17, [](double x, double y) { return x > y; }},    {0x18, [](double x, double y) { return x >= y; }},
        {0x19, [](double x, double y) { return x == y; }},   {0x1A, [](double x, double y) { return x != y; }},
    };
    const double nan = std::nan("");
    const std::pair<double, double> pairs[] = {{1, 2}, {2, 1}, {-3, -3}, {nan, 1}, {1, nan}};
    for (const bool numbers : {false, true}) {
        for (const auto& b : branches) {
            for (const auto& pair : pairs) {
                const double x = pair.first;
                const double y = pair.second;
                if (!numbers && (x != x || y != y)) continue;
                AbcProgram p;
                const auto set = [&](double v, uint8_t setlocal) {
                    if (!numbers) return W().U8(op::PushByte).U8(uint8_t(int8_t(v))).U8(setlocal);
                    if (v != v) return W().U8(op::PushNaN).U8(setlocal);
                    return W().U8(op::PushDouble).U30(p.Double(v)).U8(setlocal);
                };
                TraceScript(p, Cat({set(x, op::SetLocal1), set(y, op::SetLocal2),
                                    W().U8(op::GetLocal1).U8(op::GetLocal2), Branch(b.Code, 6),
                                    W().U8(op::PushByte).U8(0), Branch(op::Jump, 2), W().U8(op::PushByte).U8(1)}));
                Output.Text.clear();
                ASSERT_TRUE(Run(p)) << PendingNumber();
                EXPECT_EQ(Output.Text, b.Taken(x, y) ? "1\n" : "0\n")
                    << int(b.Code) << " " << x << " " << y << (numbers ? " Numbers" : " ints");
            }
        }
    }
}

TEST_F(ScriptInterpreterTest, FusedStoresPutTypedResultsInTheirRegisters)
{
    // r1 = "old"; r1 = a OP b; trace(r1): the typed operation and the setlocal are fused; the
    // string the register held is released.
    const struct {
        uint8_t Code;
        bool Numbers;
        double A, B;
        const char* Expected;
    } cases[] = {
        {0xC5, false, 2147483647, 1, "-2147483648"}, {0xC6, false, 7, 50, "-43"}, {0xC7, false, 65536, 65537, "65536"},
        {0xA0, true, 7.5, 0.25, "7.75"},              {0xA1, true, 7.5, 0.25, "7.25"}, {0xA2, true, 7.5, 0.25, "1.875"},
        {0xA3, true, 7.5, 0.25, "30"},                {0xA5, false, 7, 33, "14"},      {0xA6, false, -100, 2, "-25"},
        {0xA7, false, -1, 28, "15"},                  {0xA8, false, 12, 10, "8"},      {0xA9, false, 12, 10, "14"},
        {0xAA, false, 12, 10, "6"},
    };
    for (const auto& c : cases) {
        AbcProgram p;
        const auto push = [&](double v) {
            return c.Numbers ? W().U8(op::PushDouble).U30(p.Double(v)) : W().U8(op::PushInt).U30(p.Int(int32_t(v)));
        };
        TraceScript(p, Cat({W().U8(op::PushString).U30(p.String("old")).U8(op::SetLocal1), push(c.A), push(c.B),
                            W().U8(c.Code).U8(op::SetLocal1).U8(op::GetLocal1)}));
        Output.Text.clear();
        ASSERT_TRUE(Run(p)) << PendingNumber();
        EXPECT_EQ(Output.Text, std::string(c.Expected) + "\n") << int(c.Code);
    }
}

TEST_F(ScriptInterpreterTest, FusedNumberReadsConvertTheRegisterAndScaleByTheDouble)
{
    // r1 = value; trace(Number(r1) * 0.5 - 0.25): getlocal1 and convert_d are fused, as are the
    // pushdoubles and the operations after them; a register of another kind converts as before.
    const struct {
        const char* Name;
        const char* Text; // a String value, else the int 7, else (null) undefined
        bool Int;
        const char* Expected;
    } cases[] = {
        {"an int", nullptr, true, "3.25"},
        {"a String", "12", false, "5.75"},
        {"undefined", nullptr, false, "NaN"},
    };
    for (const auto& c : cases) {
        AbcProgram p;
        const Bytes value = c.Text ? W().U8(op::PushString).U30(p.String(c.Text))
                            : c.Int ? W().U8(op::PushByte).U8(7)
                                    : W().U8(op::PushUndefined);
        TraceScript(p, Cat({value, W().U8(op::SetLocal1).U8(op::GetLocal1).U8(op::ConvertD).U8(op::PushDouble)
                                         .U30(p.Double(0.5)).U8(op::Multiply).U8(op::PushDouble).U30(p.Double(0.25))
                                         .U8(op::Subtract)}));
        Output.Text.clear();
        ASSERT_TRUE(Run(p)) << c.Name << " " << PendingNumber();
        EXPECT_EQ(Output.Text, std::string(c.Expected) + "\n") << c.Name;
    }
}

TEST_F(ScriptInterpreterTest, ABranchIntoAFusedLoopTestRunsItsLastTwoInstructions)
{
    // r1 = 1; r2 = 2; push 9; if (r3) goto M; pop; push r1; M: push r2; iflt L: the fused test
    // starts at "push r1", so from M the 9 already on the stack is compared with r2.
    for (const bool intoTheMiddle : {false, true}) {
        AbcProgram p;
        TraceScript(p, Cat({W().U8(op::PushByte).U8(1).U8(op::SetLocal1).U8(op::PushByte).U8(2).U8(op::SetLocal2)
                                .U8(intoTheMiddle ? op::PushTrue : op::PushFalse).U8(op::SetLocal3)
                                .U8(op::PushByte).U8(9).U8(op::GetLocal3),
                            Branch(op::IfTrue, 2), W().U8(op::Pop).U8(op::GetLocal1), W().U8(op::GetLocal2),
                            Branch(op::IfLt, 6), W().U8(op::PushByte).U8(0), Branch(op::Jump, 2),
                            W().U8(op::PushByte).U8(1)}));
        Output.Text.clear();
        ASSERT_TRUE(Run(p)) << PendingNumber();
        EXPECT_EQ(Output.Text, intoTheMiddle ? "0\n" : "1\n");
    }
}

TEST_F(ScriptInterpreterTest, ExceptionRangesCoverTheirOwnInstructionsOnly)
{
    // 0 getlocal0; 1 pushscope; 2 pushbyte 7; 4 throw; then, from 5, code the range may hold,
    // and a handler that traces "caught".
    const auto program = [](AbcProgram& p, const Bytes& tail, uint32_t from, uint32_t to, uint32_t target) {
        const uint32_t trace = p.Name("trace");
        const uint32_t caught = p.String("caught");
        const Bytes handler = W()
                                  .U8(op::Pop)
                                  .U8(op::FindPropStrict)
                                  .U30(trace)
                                  .U8(op::PushString)
                                  .U30(caught)
                                  .U8(op::CallPropVoid)
                                  .U30(trace)
                                  .U30(1)
                                  .U8(op::ReturnVoid);
        const Bytes code = Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::PushByte).U8(7).U8(op::Throw), tail, handler});
        p.Script(p.Method({}, code, 8, 0, {}, {{from, to, target, 0, 0}}));
    };
    // The throw is the last instruction of the range [2, 5): caught.
    AbcProgram inside;
    program(inside, {}, 2, 5, 5);
    ASSERT_TRUE(Run(inside)) << PendingNumber();
    EXPECT_EQ(Output.Text, "caught\n");

    // The range [5, 9) starts right after the throw: it does not cover it.
    Output.Text.clear();
    AbcProgram before;
    program(before, W().U8(op::PushByte).U8(1).U8(op::Pop).U8(op::ReturnVoid), 5, 9, 9);
    EXPECT_FALSE(Run(before));
    ASSERT_TRUE(VM->IsExceptionPending());
    EXPECT_EQ(VM->GetException().GetKind(), ScriptValue::Kind_Int);
    EXPECT_EQ(VM->GetException().GetInt32(), 7);
    EXPECT_EQ(Output.Text, "");
}

TEST_F(ScriptInterpreterTest, AHandlerAtTheEntryIsRefusedAndLeavesTheStacksAsTheyWere)
{
    // increment_i; pop; getlocal0; pushscope; returnvoid, with a handler at 0 over the first
    // instruction: run as it stands, the entry would take an operand nobody pushed. Loaded again
    // and again into one VM, then a sound script, whose output shows the stacks still hold.
    AbcProgram hostile;
    hostile.Script(hostile.Method({}, W().U8(0xC0).U8(op::Pop).U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid),
                                  8, 0, {}, {{0, 1, 0, 0, 0}}));
    AbcProgram sound;
    TraceScript(sound, W().U8(op::PushByte).U8(5));
    Vantorium::Wqo::OperandStack& operands = VM->GetOperandStack();
    ScriptValue* const top = operands.GetTop();
    const auto* const page = operands.GetCurrentPage();
    const uint16_t frames = page->FrameCount;
    for (int run = 0; run < 3; ++run) {
        EXPECT_FALSE(Run(hostile)) << run;
        EXPECT_EQ(PendingNumber(), 1030) << run;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
        EXPECT_EQ(operands.GetTop(), top) << run;
        EXPECT_EQ(operands.GetCurrentPage(), page) << run;
        EXPECT_EQ(page->FrameCount, frames) << run;
    }
    ASSERT_TRUE(Run(sound)) << PendingNumber();
    EXPECT_EQ(Output.Text, "5\n");
    EXPECT_EQ(operands.GetTop(), top);
}

TEST_F(ScriptInterpreterTest, ConstructSuperOnAnyReceiver)
{
    // class K extends Object { function K() { super-construct with receiver R } }; new K() then
    // trace "made". A primitive receiver has no instance to set up; null and undefined are the
    // receiver errors.
    const struct {
        const char* Name;
        Bytes Receiver;
        int32_t Error;
    } cases[] = {
        {"this", W().U8(op::GetLocal0), 0},
        {"int", W().U8(op::PushByte).U8(0xD0), 0},
        {"Number", W().U8(op::PushNaN), 0},
        {"Boolean", W().U8(op::PushTrue), 0},
        {"null", W().U8(op::PushNull), 1009},
        {"undefined", W().U8(op::PushUndefined), 1010},
    };
    for (const auto& c : cases) {
        AbcProgram p;
        const uint32_t k = p.Name(std::string("K") + c.Name);
        const uint32_t object = p.Name("Object");
        const uint32_t instanceInit =
            p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), c.Receiver,
                              W().U8(op::ConstructSuper).U30(0).U8(op::ReturnVoid)}));
        p.Class(k, object, instanceInit, p.Method({}, W().U8(op::ReturnVoid)));
        const uint32_t trace = p.Name("trace");
        p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0).U8(op::GetLex).U30(object)
                                  .U8(op::NewClass).U30(0).U8(op::InitProperty).U30(k).U8(op::FindPropStrict).U30(k)
                                  .U8(op::ConstructProp).U30(k).U30(0).U8(op::Pop).U8(op::FindPropStrict).U30(trace)
                                  .U8(op::PushString).U30(p.String("made")).U8(op::CallPropVoid).U30(trace).U30(1)
                                  .U8(op::ReturnVoid)),
                 abctest::Traits({abctest::ClassTrait(k, 1, 0)}));
        Output.Text.clear();
        if (c.Error) {
            EXPECT_FALSE(Run(p)) << c.Name;
            EXPECT_EQ(PendingNumber(), c.Error) << c.Name;
            VM->SetException(ScriptValue());
            VM->ClearExceptionPending();
            continue;
        }
        EXPECT_TRUE(Run(p)) << c.Name << " " << PendingNumber();
        EXPECT_EQ(Output.Text, "made\n") << c.Name;
    }
}

TEST_F(ScriptInterpreterTest, ConstructingAMissingPropertyOfAPrimitiveIsATypeError)
{
    // new receiver.missing(): a primitive's property lives on its dynamic prototype, where the name
    // reads as undefined, so the construction is refused as one of a non-constructor.
    const struct {
        const char* Name;
        Bytes Receiver; // empty: the string "abc"
    } cases[] = {
        {"String", {}},
        {"int", W().U8(op::PushByte).U8(5)},
        {"Number", W().U8(op::PushNaN)},
        {"Boolean", W().U8(op::PushTrue)},
    };
    for (const auto& c : cases) {
        AbcProgram p;
        const Bytes receiver = c.Receiver.empty() ? Bytes(W().U8(op::PushString).U30(p.String("abc"))) : c.Receiver;
        const uint32_t missing = p.Name("missing");
        p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), receiver,
                                   W().U8(op::ConstructProp).U30(missing).U30(0).U8(op::Pop).U8(op::ReturnVoid)})));
        EXPECT_FALSE(Run(p)) << c.Name;
        EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::TypeError) << c.Name;
        EXPECT_EQ(PendingNumber(), 1007) << c.Name;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
    }
}

TEST_F(ScriptInterpreterTest, HostileProgramsEndInScriptErrorsOnASmallStack)
{
    // Recursion through frames: f() { f(); }
    AbcProgram frames;
    {
        const uint32_t f = frames.Name("f");
        const uint32_t body = frames.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(f)
                                                    .U8(op::CallPropVoid).U30(f).U30(0).U8(op::ReturnVoid));
        const uint32_t init = frames.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(f)
                                                    .U8(op::CallPropVoid).U30(f).U30(0).U8(op::ReturnVoid));
        frames.Script(init, abctest::Traits({abctest::MethodTrait(f, 1, 1, body)}));
    }
    // Recursion through native re-entry: f() { f.call(null); }
    AbcProgram native;
    {
        const uint32_t f = native.Name("f");
        const uint32_t call = native.Name("call");
        const uint32_t body = native.Method({}, W().U8(op::GetLex).U30(f).U8(op::PushNull).U8(op::CallPropVoid)
                                                    .U30(call).U30(1).U8(op::ReturnVoid));
        const uint32_t init = native.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(f)
                                                    .U8(op::CallPropVoid).U30(f).U30(0).U8(op::ReturnVoid));
        native.Script(init, abctest::Traits({abctest::MethodTrait(f, 1, 1, body)}));
    }
    // A chain of 100,000 classes, each listed before its parent; and A extends B extends A.
    constexpr uint32_t ChainLength = 100000;
    AbcProgram chain;
    {
        const uint32_t init = chain.Method({}, W().U8(op::ReturnVoid));
        // Straight into the pools: the writer's lookups by value would take quadratic time here.
        std::vector<uint32_t> names(ChainLength);
        for (uint32_t i = 0; i < ChainLength; ++i) {
            chain.Block.Strings.push_back("C" + std::to_string(i));
            chain.Block.Multinames.push_back(abctest::QName(chain.Public, uint32_t(chain.Block.Strings.size())));
            names[i] = uint32_t(chain.Block.Multinames.size());
        }
        for (uint32_t i = ChainLength; i-- > 0;) chain.Class(names[i], i ? names[i - 1] : 0, init, init);
    }
    AbcProgram loop;
    {
        const uint32_t init = loop.Method({}, W().U8(op::ReturnVoid));
        loop.Class(loop.Name("A"), loop.Name("B"), init, init);
        loop.Class(loop.Name("B"), loop.Name("A"), init, init);
    }

    OnSmallStack([&] {
        EXPECT_FALSE(Run(frames));
        EXPECT_EQ(PendingNumber(), 1023) << "bytecode recursion";
        EXPECT_EQ(VM->GetCallFrames().GetFrameCount(), 0u);
        EXPECT_FALSE(Run(native));
        EXPECT_EQ(PendingNumber(), 1023) << "native re-entry";
        EXPECT_EQ(VM->GetNativeDepth(), 0u);
        EXPECT_TRUE(Run(chain)) << PendingNumber();
        EXPECT_NE(VM->GetClassByName("C99999", 6, VM->GetDefaultDomain()), nullptr);
        EXPECT_FALSE(Run(loop));
        EXPECT_EQ(PendingNumber(), 1014) << "a looping chain";
    });
    EXPECT_EQ(VM->GetCallFrames().GetFrameCount(), 0u);
}

TEST_F(ScriptInterpreterTest, ASecondRunOfACallLoopAllocatesNothing)
{
    // run(n): s = 0; for (i = 0; i < n; i++) s = f(s); return s — with f(x:int):int = x + 1.
    AbcProgram p;
    const uint32_t f = p.Name("f");
    const uint32_t run = p.Name("run");
    const uint32_t intType = p.Name("int");
    const uint32_t callee = p.Method({intType}, W().U8(op::GetLocal1).U8(0xC0).U8(op::ReturnValue), 4, 0, {}, {}, intType);
    const Bytes body = W().U8(op::Label).U8(op::FindPropStrict).U30(f).U8(op::GetLocal2).U8(op::CallProperty).U30(f)
                           .U30(1).U8(op::ConvertI).U8(op::SetLocal2).U8(op::IncLocalI).U30(3);
    const Bytes code = Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::PushByte).U8(0).U8(op::SetLocal2)
                                .U8(op::PushByte).U8(0).U8(op::SetLocal3).U8(op::Jump).S24(int32_t(body.size())),
                            body, W().U8(op::GetLocal3).U8(op::GetLocal1).U8(op::IfLt).S24(-int32_t(body.size()) - 6),
                            W().U8(op::GetLocal2).U8(op::ReturnValue)});
    const uint32_t loop = p.Method({intType}, code, 6);
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)),
             abctest::Traits({abctest::MethodTrait(f, 1, 1, callee), abctest::MethodTrait(run, 1, 2, loop)}));
    Block = p.Write();
    auto data = Ptr<AbcFile>::Adopt(new AbcFile);
    ASSERT_TRUE(AbcReader(Block.data(), Block.size()).ReadFile(*data));
    ScriptPtr<ScriptAbcFile> file;
    file.Pick(VM->LoadFile(data.Get(), VM->GetDefaultDomain(), true));
    ASSERT_TRUE(file) << PendingNumber();
    ScriptValue function;
    const ScriptPropertyRef ref = VM->FindPropertyInScopes(Multiname(*VM, "run"), nullptr, VM->GetDefaultDomain());
    ASSERT_TRUE(ref.IsFound());
    ASSERT_TRUE(VM->GetPropertyValue(ref, function));
    const auto call = [&] {
        ScriptValue n;
        n.SetInt32(1000);
        ScriptValue result;
        VM->Execute(function, ScriptValue(), result, 1, &n);
        EXPECT_FALSE(VM->IsExceptionPending());
        EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Int);
        EXPECT_EQ(result.GetInt32(), 1000);
    };
    call(); // traces both bodies and makes the stacks' pages
    const size_t objects = Collector->GetObjectCount();
    const uint64_t used = Vantorium::GlobalHeap->GetUsedSize();
    call();
    EXPECT_EQ(Collector->GetObjectCount(), objects);
    EXPECT_EQ(Vantorium::GlobalHeap->GetUsedSize(), used);
    function.SetUndefined();
}

TEST_F(ScriptInterpreterTest, ALearnedCallSiteConvertsDropsAndReturnsAsTheFirstCallDid)
{
    // g(x) returns f(x) (or f(x, x)); its call site learns f over the first two calls and knows
    // it on the third (an argument of the parameter's own kind) and the fourth (one to convert),
    // which must give what the full set-up gives: argument and result conversions, extra
    // arguments dropped, a result left above other operands.
    using K = ScriptValue::Kind;
    struct Value {
        ScriptValue::Kind Kind;
        double Number;
    };
    const struct Case {
        const char* Name;
        const char* ParamType; // null: the any type
        const char* ReturnType;
        Bytes Body;
        bool TwoArguments;
        Value In[4];
        Value Out[4];
    } cases[] = {
        {"int in, int out", "int", "int", W().U8(op::GetLocal1).U8(op::GetLocal1).U8(op::Add).U8(op::ReturnValue),
         false, {{K::Kind_Int, 1}, {K::Kind_Int, 2}, {K::Kind_Int, 3}, {K::Kind_Number, 2.5}},
         {{K::Kind_Int, 2}, {K::Kind_Int, 4}, {K::Kind_Int, 6}, {K::Kind_Int, 4}}},
        // x + 1 / 2, truncated toward zero on the way out.
        {"a result to convert", "int", "int", W().U8(op::GetLocal1).U8(op::PushByte).U8(1).U8(op::ConvertD)
                                                  .U8(op::PushByte).U8(2).U8(op::ConvertD).U8(0xA3)
                                                  .U8(op::Add).U8(op::ReturnValue),
         false, {{K::Kind_Int, 1}, {K::Kind_Int, 2}, {K::Kind_Int, 3}, {K::Kind_Number, -3}},
         {{K::Kind_Int, 1}, {K::Kind_Int, 2}, {K::Kind_Int, 3}, {K::Kind_Int, -2}}},
        {"operands left below the result", nullptr, nullptr,
         W().U8(op::PushByte).U8(7).U8(op::PushByte).U8(8).U8(op::GetLocal1).U8(op::ReturnValue), false,
         {{K::Kind_Int, 1}, {K::Kind_Number, 2.5}, {K::Kind_Int, 3}, {K::Kind_Number, 4.25}},
         {{K::Kind_Int, 1}, {K::Kind_Number, 2.5}, {K::Kind_Int, 3}, {K::Kind_Number, 4.25}}},
        {"more arguments than parameters", "int", "int", W().U8(op::GetLocal1).U8(op::ReturnValue), true,
         {{K::Kind_Int, 4}, {K::Kind_Int, 5}, {K::Kind_Int, 6}, {K::Kind_Number, 6.75}},
         {{K::Kind_Int, 4}, {K::Kind_Int, 5}, {K::Kind_Int, 6}, {K::Kind_Int, 6}}},
        {"a Number parameter given an int", "Number", nullptr, W().U8(op::GetLocal1).U8(op::ReturnValue), false,
         {{K::Kind_Int, 4}, {K::Kind_Number, 0.5}, {K::Kind_Number, 1.5}, {K::Kind_Int, 6}},
         {{K::Kind_Number, 4}, {K::Kind_Number, 0.5}, {K::Kind_Number, 1.5}, {K::Kind_Number, 6}}},
    };
    // Each case names its functions apart: the default domain keeps the first of a name.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string suffix = std::to_string(index++);
        AbcProgram p;
        const uint32_t f = p.Name("f" + suffix);
        const uint32_t callee = p.Method({c.ParamType ? p.Name(c.ParamType) : 0u}, c.Body, 8, 0, {}, {},
                                         c.ReturnType ? p.Name(c.ReturnType) : 0u);
        const Bytes call = c.TwoArguments ? W().U8(op::GetLocal1).U8(op::GetLocal1).U8(op::CallProperty).U30(f).U30(2)
                                          : W().U8(op::GetLocal1).U8(op::CallProperty).U30(f).U30(1);
        const uint32_t g = p.Method({0}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(f), call,
                                                W().U8(op::ReturnValue)}));
        p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)),
                 abctest::Traits({abctest::MethodTrait(f, 1, 1, callee), abctest::MethodTrait(p.Name("g" + suffix), 1, 2, g)}));
        ASSERT_TRUE(Run(p)) << PendingNumber();
        for (size_t i = 0; i < 4; ++i) {
            ScriptValue in;
            if (c.In[i].Kind == ScriptValue::Kind_Int) in.SetInt32(int32_t(c.In[i].Number));
            else in.SetNumber(c.In[i].Number);
            const ScriptValue out = CallGlobal(("g" + suffix).c_str(), 1, &in);
            ASSERT_FALSE(VM->IsExceptionPending()) << "call " << i << ": " << PendingNumber();
            double number = 0;
            EXPECT_EQ(out.GetKind(), c.Out[i].Kind) << "call " << i;
            EXPECT_TRUE(out.ToNumber(number));
            EXPECT_EQ(number, c.Out[i].Number) << "call " << i;
        }
        EXPECT_EQ(VM->GetCallFrames().GetFrameCount(), 0u);
    }
}

TEST_F(ScriptInterpreterTest, AClassFoundByNameRunsItsDefiningScriptFirst)
{
    // Script 0 defines a class whose static initialiser traces "K static" (or throws 9); script 1,
    // the one that runs at load, traces "main". Asking the VM for the class by name must run
    // script 0 first. Each case names its class apart: the default domain keeps the first.
    const struct {
        const char* Name;
        bool Throws;
        const char* Output;
    } cases[] = {{"K", false, "main\nK static\n"}, {"T", true, "main\n"}};
    for (const auto& c : cases) {
        AbcProgram p;
        const uint32_t trace = p.Name("trace");
        const uint32_t k = p.Name(c.Name);
        const uint32_t object = p.Name("Object");
        const uint32_t text = p.String("K static");
        const uint32_t instanceInit = p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0)
                                                       .U8(op::ConstructSuper).U30(0).U8(op::ReturnVoid));
        const Bytes staticBody = c.Throws ? W().U8(op::PushByte).U8(9).U8(op::Throw)
                                          : W().U8(op::FindPropStrict).U30(trace).U8(op::PushString).U30(text)
                                                .U8(op::CallPropVoid).U30(trace).U30(1).U8(op::ReturnVoid);
        const uint32_t classInit = p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), staticBody}));
        p.Class(k, 0, instanceInit, classInit);
        p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0).U8(op::GetLex).U30(object)
                                  .U8(op::NewClass).U30(0).U8(op::InitProperty).U30(k).U8(op::ReturnVoid)),
                 abctest::Traits({abctest::ClassTrait(k, 1, 0)}));
        TraceScript(p, W().U8(op::PushString).U30(p.String("main")));
        Output.Text.clear();
        ASSERT_TRUE(Run(p)) << PendingNumber();
        ScriptClass* found = VM->GetClassByName(c.Name, 1, VM->GetDefaultDomain());
        EXPECT_EQ(Output.Text, c.Output);
        if (c.Throws) {
            EXPECT_EQ(found, nullptr);
            ASSERT_TRUE(VM->IsExceptionPending());
            EXPECT_EQ(VM->GetException().GetInt32(), 9);
            VM->ClearExceptionPending();
            VM->SetException(ScriptValue());
        } else {
            EXPECT_NE(found, nullptr);
            EXPECT_EQ(VM->GetClassByName(c.Name, 1, VM->GetDefaultDomain()), found);
            EXPECT_EQ(Output.Text, c.Output) << "the script runs once";
        }
    }
}

TEST_F(ScriptInterpreterTest, ConstructionByNameOfAClassItsScriptNeverMade)
{
    // The script declares class K but returns before newclass: K is known, its class object null.
    AbcProgram p;
    const uint32_t k = p.Name("K");
    const uint32_t init = p.Method({}, W().U8(op::ReturnVoid));
    p.Class(k, 0, init, init);
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)),
             abctest::Traits({abctest::ClassTrait(k, 1, 0)}));
    ASSERT_TRUE(Run(p)) << PendingNumber();
    const struct {
        const char* Name;
        int32_t Error;
    } cases[] = {{"K", 1009}, {"Nowhere", 1065}};
    for (const auto& c : cases) {
        ScriptValue result;
        EXPECT_FALSE(VM->ConstructByName(c.Name, VM->GetDefaultDomain(), result, 0, nullptr, false)) << c.Name;
        EXPECT_EQ(PendingNumber(), c.Error) << c.Name;
        EXPECT_TRUE(result.IsUndefined()) << c.Name;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
    }
}

TEST_F(ScriptInterpreterTest, ClassesBoundByScriptGlobals)
{
    // Script 0 binds class K; script 1 (the one that runs) binds nothing. A single namespace finds
    // only what a global binds; a namespace set also reaches the domains and the registry.
    AbcProgram p;
    const uint32_t k = p.Name("K");
    const uint32_t object = p.Name("Object");
    const uint32_t init = p.Method({}, W().U8(op::ReturnVoid));
    p.Class(k, 0, init, init);
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0).U8(op::GetLex).U30(object)
                              .U8(op::NewClass).U30(0).U8(op::InitProperty).U30(k).U8(op::ReturnVoid)),
             abctest::Traits({abctest::ClassTrait(k, 1, 0)}));
    p.Script(p.Method({}, W().U8(op::ReturnVoid)));
    ASSERT_TRUE(Run(p)) << PendingNumber();
    ScriptAppDomain* domain = VM->GetDefaultDomain();
    ScriptClassTraits* defined = VM->FindClassTraits(Multiname(*VM, "K"), domain);
    ASSERT_NE(defined, nullptr);
    ScriptClassTraits* objectClass = VM->GetBuiltinClassTraits(ScriptVM::Builtin::Object);

    ScriptPtr<ScriptNamespaceSet> set;
    set.Pick(new (ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptNamespaceSet)))
                 ScriptNamespaceSet(Collector.get()));
    ScriptPtr<instance::Namespace> other;
    other.Pick(VM->MakeNamespace(NamespaceKind::Public, "elsewhere", 9));
    ASSERT_TRUE(set->Add(other.Get()));
    ASSERT_TRUE(set->Add(VM->GetPublicNamespace()));
    const auto text = [&](const char* name) { return ScriptValue(Str(name)); };
    const struct {
        const char* Name;
        bool InSet;
        ScriptClassTraits* Expected;
    } cases[] = {
        {"K", false, defined},       {"K", true, defined},
        {"Object", false, nullptr},  {"Object", true, objectClass},
        {"Nowhere", false, nullptr}, {"Nowhere", true, nullptr},
    };
    for (const auto& c : cases) {
        const Multiname name = c.InSet ? Multiname(set.Get(), text(c.Name)) : Multiname(VM->GetPublicNamespace(), text(c.Name));
        EXPECT_EQ(VM->FindScriptClassTraits(VM->GetGlobals(), name, domain), c.Expected) << c.Name << c.InSet;
        EXPECT_FALSE(VM->IsExceptionPending()) << c.Name;
    }
    // K in another namespace is another name.
    EXPECT_EQ(VM->FindScriptClassTraits(VM->GetGlobals(), Multiname(other.Get(), text("K")), domain), nullptr);
    // Without globals nothing binds K.
    const Vantorium::ArrayData<ScriptObject*> none;
    EXPECT_EQ(VM->FindScriptClassTraits(none, Multiname(VM->GetPublicNamespace(), text("K")), domain), nullptr);
}

TEST_F(ScriptInterpreterTest, NewClassOfTheMiddlewaresOwnPackageGivesTheNativeClass)
{
    // Records of the middleware's own package name native classes: newclass gives the class
    // found by that name (here Boolean's, stood in under vantorium.wqo::Stand) and runs none of
    // the record's initialisers; a name no native class has is VerifyError 1014. A second, plain
    // class lets the file register something.
    const ASString stand = Str("Stand");
    ScriptPtr<instance::Namespace> own;
    own.Pick(VM->MakeNamespace(NamespaceKind::Public, "vantorium.wqo", 13));
    ASSERT_TRUE(VM->GetSystemDomain()->AddClassTraits(stand, own.Get(),
                                                      VM->GetBuiltinClassTraits(ScriptVM::Builtin::Boolean)));
    const struct {
        const char* Name;
        const char* Output;
        int32_t Error;
    } cases[] = {{"Stand", "true\n", 0}, {"Absent", "", 1014}};
    for (const auto& c : cases) {
        AbcProgram p;
        const uint32_t trace = p.Name("trace");
        const uint32_t native = p.Name(c.Name, p.Namespace(0x16, "vantorium.wqo"));
        const uint32_t plain = p.Name(std::string("Plain") + c.Name); // the default domain keeps the first
        const uint32_t object = p.Name("Object");
        const uint32_t boolean = p.Name("Boolean");
        // The record's own static initialiser would trace "ran".
        const uint32_t staticInit = p.Method({}, W().U8(op::FindPropStrict).U30(trace).U8(op::PushString)
                                                     .U30(p.String("ran")).U8(op::CallPropVoid).U30(trace).U30(1)
                                                     .U8(op::ReturnVoid));
        const uint32_t init = p.Method({}, W().U8(op::ReturnVoid));
        p.Class(native, object, init, staticInit);
        p.Class(plain, object, init, init);
        p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(trace)
                                  .U8(op::GetLex).U30(object).U8(op::NewClass).U30(0).U8(op::GetLex).U30(boolean)
                                  .U8(0xAC).U8(op::CallPropVoid).U30(trace).U30(1).U8(op::ReturnVoid)));
        Output.Text.clear();
        EXPECT_EQ(Run(p), c.Error == 0) << c.Name;
        EXPECT_EQ(PendingNumber(), c.Error) << c.Name;
        EXPECT_EQ(Output.Text, c.Output) << c.Name;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
    }
}

TEST_F(ScriptInterpreterTest, OneCallSiteOverReceiversOfEveryKind)
{
    // g(o) { return o.f(); } is one call site, called (once and twice in a row) with instances of
    // A (f gives 1), B (2), D extends A (overrides f: 4), E extends A (inherits f) and a plain
    // object whose dynamic f gives 3: each call reaches its own receiver's f, whatever the site
    // saw before.
    AbcProgram p;
    const uint32_t trace = p.Name("trace");
    const uint32_t object = p.Name("Object");
    const uint32_t f = p.Name("f");
    const uint32_t g = p.Name("g");
    const uint32_t names[] = {p.Name("A"), p.Name("B"), p.Name("D"), p.Name("E")};
    const auto gives = [&](uint8_t n) { return p.Method({}, W().U8(op::PushByte).U8(n).U8(op::ReturnValue)); };
    const uint32_t init = p.Method({}, W().U8(op::GetLocal0).U8(op::ConstructSuper).U30(0).U8(op::ReturnVoid));
    const uint32_t none = p.Method({}, W().U8(op::ReturnVoid));
    const uint32_t dynamic = gives(3);
    p.Class(names[0], object, init, none, 0x01, abctest::Traits({abctest::MethodTrait(f, 1, 0, gives(1))}));
    p.Class(names[1], object, init, none, 0x01, abctest::Traits({abctest::MethodTrait(f, 1, 0, gives(2))}));
    p.Class(names[2], names[0], init, none, 0x01, abctest::Traits({abctest::MethodTrait(f, 0x21, 0, gives(4))}));
    p.Class(names[3], names[0], init, none, 0x01);
    const uint32_t site = p.Method({0}, W().U8(op::GetLocal1).U8(op::CallProperty).U30(f).U30(0).U8(op::ReturnValue));
    W code;
    code.U8(op::GetLocal0).U8(op::PushScope);
    const uint32_t bases[] = {object, object, names[0], names[0]};
    for (uint32_t i = 0; i < 4; ++i)
        code.U8(op::GetLocal0).U8(op::GetLex).U30(bases[i]).U8(op::NewClass).U30(i).U8(op::InitProperty).U30(names[i]);
    // -1 stands for the plain object.
    for (const int which : {0, 0, 1, 1, 0, -1, -1, 2, 3, 3, 0, 1}) {
        code.U8(op::FindPropStrict).U30(trace).U8(op::FindPropStrict).U30(g);
        if (which < 0)
            code.U8(op::PushString).U30(p.String("f")).U8(op::NewFunction).U30(dynamic).U8(op::NewObject).U30(1);
        else
            code.U8(op::FindPropStrict).U30(names[which]).U8(op::ConstructProp).U30(names[which]).U30(0);
        code.U8(op::CallProperty).U30(g).U30(1).U8(op::CallPropVoid).U30(trace).U30(1);
    }
    code.U8(op::ReturnVoid);
    p.Script(p.Method({}, code),
             abctest::Traits({abctest::ClassTrait(names[0], 1, 0), abctest::ClassTrait(names[1], 2, 1),
                              abctest::ClassTrait(names[2], 3, 2), abctest::ClassTrait(names[3], 4, 3),
                              abctest::MethodTrait(g, 1, 5, site)}));
    ASSERT_TRUE(Run(p)) << PendingNumber();
    EXPECT_EQ(Output.Text, "1\n1\n2\n2\n1\n3\n3\n4\n1\n1\n1\n2\n");
}

TEST_F(ScriptInterpreterTest, GetSlotFindsTheSlotDeclaringTheId)
{
    // The script global holds first = 10 (id left to the VM), second = 20 (id 1) and third = 30
    // (id 0): id 1 is second's, so first takes 2 and third 3. Read through the global scope (the
    // fused form) and through register 0.
    const struct {
        uint8_t Receiver;
        uint32_t Id;
        const char* Traced;
    } cases[] = {{op::GetGlobalScope, 1, "20"}, {op::GetGlobalScope, 2, "10"}, {op::GetGlobalScope, 3, "30"},
                 {op::GetLocal0, 1, "20"},      {op::GetLocal0, 2, "10"},      {op::GetLocal0, 3, "30"}};
    for (const auto& c : cases) {
        AbcProgram p;
        const uint32_t trace = p.Name("trace");
        const uint32_t intType = p.Name("int");
        const Bytes traits = abctest::Traits({abctest::SlotTrait(p.Name("first"), 0, intType, p.Int(10), 0x03),
                                              abctest::SlotTrait(p.Name("second"), 1, intType, p.Int(20), 0x03),
                                              abctest::SlotTrait(p.Name("third"), 0, intType, p.Int(30), 0x03)});
        p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(trace)
                                  .U8(c.Receiver).U8(op::GetSlot).U30(c.Id)
                                  .U8(op::CallPropVoid).U30(trace).U30(1).U8(op::ReturnVoid)),
                 traits);
        Output.Text.clear();
        ASSERT_TRUE(Run(p)) << PendingNumber();
        EXPECT_EQ(Output.Text, std::string(c.Traced) + "\n") << int(c.Receiver) << " slot " << c.Id;
    }
}

TEST_F(ScriptInterpreterTest, GuardedMemberFormsFallBackForOtherReceivers)
{
    // A (sealed): v:int = 5, const c:int, f() gives 1; B extends A overriding f (gives 2); E
    // extends A, dynamic. Each site takes an A; a name in one namespace lets subclasses through
    // the guard, a name set only A itself, so B and E reach the generic path there; null raises
    // 1009 on both paths, a const write 1074.
    enum Receiver { OfA, OfB, OfE, Null };
    struct Names {
        uint32_t Trace, Object, Int, Classes[3], V, C, F, Site, VInSet, FInSet;
    };
    // Every program names its classes apart (one VM loads them all); the other indexes repeat.
    const auto base = [](AbcProgram& p, const std::string& suffix) {
        Names n{};
        n.Trace = p.Name("trace");
        n.Object = p.Name("Object");
        n.Int = p.Name("int");
        n.Classes[0] = p.Name("A" + suffix);
        n.Classes[1] = p.Name("B" + suffix);
        n.Classes[2] = p.Name("E" + suffix);
        n.V = p.Name("v");
        n.C = p.Name("c");
        n.F = p.Name("f");
        n.Site = p.Name("site" + suffix);
        p.Block.NamespaceSets.push_back({p.Public});
        const uint32_t set = uint32_t(p.Block.NamespaceSets.size());
        p.Block.Multinames.push_back(abctest::SetName(p.String("v"), set));
        n.VInSet = uint32_t(p.Block.Multinames.size());
        p.Block.Multinames.push_back(abctest::SetName(p.String("f"), set));
        n.FInSet = uint32_t(p.Block.Multinames.size());
        const auto gives = [&](uint8_t k) {
            return p.Method({}, W().U8(op::PushByte).U8(k).U8(op::ReturnValue), 4, 0, {}, {}, n.Int);
        };
        const uint32_t init = p.Method({}, W().U8(op::GetLocal0).U8(op::ConstructSuper).U30(0).U8(op::ReturnVoid));
        const uint32_t none = p.Method({}, W().U8(op::ReturnVoid));
        p.Class(n.Classes[0], n.Object, init, none, 0x01,
                abctest::Traits({abctest::SlotTrait(n.V, 0, n.Int, p.Int(5), 0x03),
                                 W().U30(n.C).U8(6).U30(0).U30(n.Int).U30(0), abctest::MethodTrait(n.F, 1, 0, gives(1))}));
        p.Class(n.Classes[1], n.Classes[0], init, none, 0x01, abctest::Traits({abctest::MethodTrait(n.F, 0x21, 0, gives(2))}));
        p.Class(n.Classes[2], n.Classes[0], init, none, 0x00);
        return n;
    };
    AbcProgram names;
    const Names n = base(names, "");
    const uint32_t v = n.V, c = n.C, f = n.F, vInSet = n.VInSet, fInSet = n.FInSet;
    const Bytes ret = W().U8(op::ReturnValue);
    const struct {
        const char* Name;
        Bytes Site;
        const char* Results[4];
        int32_t Errors[4];
    } cases[] = {
        {"read", Cat({W().U8(op::GetLocal1).U8(op::GetProperty).U30(v), ret}), {"5", "5", "5", ""}, {0, 0, 0, 1009}},
        {"read by a name set", Cat({W().U8(op::GetLocal1).U8(op::GetProperty).U30(vInSet), ret}), {"5", "5", "5", ""},
         {0, 0, 0, 1009}},
        {"write", Cat({W().U8(op::GetLocal1).U8(op::PushByte).U8(9).U8(op::SetProperty).U30(v).U8(op::GetLocal1)
                           .U8(op::GetProperty).U30(v), ret}),
         {"9", "9", "9", ""}, {0, 0, 0, 1009}},
        {"write by a name set", Cat({W().U8(op::GetLocal1).U8(op::PushByte).U8(9).U8(op::SetProperty).U30(vInSet)
                                         .U8(op::GetLocal1).U8(op::GetProperty).U30(v), ret}),
         {"9", "9", "9", ""}, {0, 0, 0, 1009}},
        {"initialise a constant", Cat({W().U8(op::GetLocal1).U8(op::PushByte).U8(7).U8(op::InitProperty).U30(c)
                                           .U8(op::GetLocal1).U8(op::GetProperty).U30(c), ret}),
         {"7", "7", "7", ""}, {0, 0, 0, 1009}},
        {"write a constant", Cat({W().U8(op::GetLocal1).U8(op::PushByte).U8(7).U8(op::SetProperty).U30(c)
                                      .U8(op::PushByte).U8(0), ret}),
         {"", "", "", ""}, {1074, 1074, 1074, 1009}},
        {"call", Cat({W().U8(op::GetLocal1).U8(op::CallProperty).U30(f).U30(0), ret}), {"1", "2", "1", ""},
         {0, 0, 0, 1009}},
        {"call by a name set", Cat({W().U8(op::GetLocal1).U8(op::CallProperty).U30(fInSet).U30(0), ret}),
         {"1", "2", "1", ""}, {0, 0, 0, 1009}},
        {"void call", Cat({W().U8(op::GetLocal1).U8(op::CallPropVoid).U30(f).U30(0).U8(op::PushByte).U8(3), ret}),
         {"3", "3", "3", ""}, {0, 0, 0, 1009}},
    };
    for (const auto& k : cases) {
        for (const Receiver r : {OfA, OfB, OfE, Null}) {
            AbcProgram q;
            const Names m = base(q, std::to_string(&k - cases) + "_" + std::to_string(int(r)));
            const uint32_t siteMethod = q.Method({m.Classes[0]}, k.Site);
            W code;
            code.U8(op::GetLocal0).U8(op::PushScope);
            const uint32_t bases[] = {m.Object, m.Classes[0], m.Classes[0]};
            for (uint32_t i = 0; i < 3; ++i)
                code.U8(op::GetLocal0).U8(op::GetLex).U30(bases[i]).U8(op::NewClass).U30(i).U8(op::InitProperty).U30(m.Classes[i]);
            // Twice: the second call runs the code the first one traced.
            for (int call = 0; call < 2; ++call) {
                code.U8(op::FindPropStrict).U30(m.Trace).U8(op::FindPropStrict).U30(m.Site);
                if (r == Null) code.U8(op::PushNull);
                else code.U8(op::FindPropStrict).U30(m.Classes[r]).U8(op::ConstructProp).U30(m.Classes[r]).U30(0);
                code.U8(op::CallProperty).U30(m.Site).U30(1).U8(op::CallPropVoid).U30(m.Trace).U30(1);
            }
            code.U8(op::ReturnVoid);
            q.Script(q.Method({}, code),
                     abctest::Traits({abctest::ClassTrait(m.Classes[0], 1, 0), abctest::ClassTrait(m.Classes[1], 2, 1),
                                      abctest::ClassTrait(m.Classes[2], 3, 2), abctest::MethodTrait(m.Site, 1, 4, siteMethod)}));
            Output.Text.clear();
            const bool ok = Run(q);
            EXPECT_EQ(PendingNumber(), k.Errors[r]) << k.Name << " receiver " << r;
            EXPECT_EQ(ok, k.Errors[r] == 0) << k.Name << " receiver " << r;
            const std::string expected = k.Errors[r] ? "" : std::string(k.Results[r]) + "\n" + k.Results[r] + "\n";
            EXPECT_EQ(Output.Text, expected) << k.Name << " receiver " << r;
            VM->SetException(ScriptValue());
            VM->ClearExceptionPending();
        }
    }
}

TEST_F(ScriptInterpreterTest, GuardedMemberFormsMeetValuesTheTracerDidNotSee)
{
    // site(a:A) copies a into r2 and loops twice: trace(r2.v) (or, writing first, r2.v = 9), then
    // r2 becomes another value. The backward branch brings no new state, so the loop's accesses
    // are traced for A; the second turn's receiver fails the guard and takes the generic path.
    const auto next = [](AbcProgram& p, int which) -> Bytes {
        if (which == 0) return W().U8(op::PushString).U30(p.String("v")).U8(op::PushByte).U8(7).U8(op::NewObject).U30(1);
        if (which == 1) return W().U8(op::NewObject).U30(0);
        return W().U8(which == 2 ? op::PushNull : op::PushUndefined);
    };
    const struct {
        const char* Name;
        bool Writes;
        int Next; // 0 {v: 7}, 1 {}, 2 null, 3 undefined
        const char* Output;
        int32_t Error;
    } cases[] = {
        {"a plain object", false, 0, "5\n7\n", 0},
        {"a plain object written", true, 1, "9\n9\n", 0},
        {"null", false, 2, "5\n", 1009},
        {"undefined", false, 3, "5\n", 1010},
        {"undefined written", true, 3, "9\n", 1010},
    };
    for (const auto& c : cases) {
        AbcProgram p;
        const std::string suffix = std::to_string(&c - cases);
        const uint32_t trace = p.Name("trace");
        const uint32_t object = p.Name("Object");
        const uint32_t a = p.Name("A" + suffix);
        const uint32_t v = p.Name("v");
        const uint32_t site = p.Name("site" + suffix);
        const uint32_t init = p.Method({}, W().U8(op::GetLocal0).U8(op::ConstructSuper).U30(0).U8(op::ReturnVoid));
        p.Class(a, object, init, p.Method({}, W().U8(op::ReturnVoid)), 0x01,
                abctest::Traits({abctest::SlotTrait(v, 0, p.Name("int"), p.Int(5), 0x03)}));
        const Bytes read = W().U8(op::FindPropStrict).U30(trace).U8(op::GetLocal2).U8(op::GetProperty).U30(v)
                               .U8(op::CallPropVoid).U30(trace).U30(1);
        const Bytes write = W().U8(op::GetLocal2).U8(op::PushByte).U8(9).U8(op::SetProperty).U30(v);
        const Bytes turn = Cat({c.Writes ? write : Bytes(), read, next(p, c.Next),
                                W().U8(op::SetLocal2).U8(op::IncLocalI).U30(3).U8(op::GetLocal3).U8(op::PushByte).U8(2)});
        // r2 = a; r3 = 0; L: label; turn; iflt L
        const Bytes body = Cat({W().U8(op::GetLocal1).U8(op::SetLocal2).U8(op::PushByte).U8(0).U8(op::SetLocal3)
                                    .U8(op::Label),
                                turn, W().U8(op::IfLt).S24(-int32_t(turn.size()) - 5).U8(op::ReturnVoid)});
        const uint32_t method = p.Method({a}, body);
        p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0).U8(op::GetLex).U30(object)
                                  .U8(op::NewClass).U30(0).U8(op::InitProperty).U30(a).U8(op::FindPropStrict).U30(site)
                                  .U8(op::FindPropStrict).U30(a).U8(op::ConstructProp).U30(a).U30(0)
                                  .U8(op::CallPropVoid).U30(site).U30(1).U8(op::ReturnVoid)),
                 abctest::Traits({abctest::ClassTrait(a, 1, 0), abctest::MethodTrait(site, 1, 2, method)}));
        Output.Text.clear();
        EXPECT_EQ(Run(p), c.Error == 0) << c.Name;
        EXPECT_EQ(PendingNumber(), c.Error) << c.Name;
        EXPECT_EQ(Output.Text, c.Output) << c.Name;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
    }
}

TEST_F(ScriptInterpreterTest, ScopeLookupSitesAnswerWhatTheChainHoldsNow)
{
    // Each program calls g, whose one lookup site (getlex, findpropstrict then getproperty) runs
    // again after what decided its first answer changed. The script global holds x = 2 and y
    // lives in the first script's global; A's instances hold x = 1, B's do not.
    struct Case {
        const char* Name;
        // g's body after its own scope push, and the script's calls of g.
        std::function<Bytes(AbcProgram&)> Body;
        std::function<Bytes(AbcProgram&)> Calls;
        const char* Output;
    };
    // trace(g(argument)); no argument passes undefined.
    const auto call = [](AbcProgram& p, const Bytes& argument) {
        return Cat({W().U8(op::FindPropStrict).U30(p.Name("trace")).U8(op::FindPropStrict).U30(p.Name("g")),
                    argument.empty() ? W().U8(op::PushUndefined) : argument,
                    W().U8(op::CallProperty).U30(p.Name("g")).U30(1).U8(op::CallPropVoid).U30(p.Name("trace")).U30(1)});
    };
    // Each program's classes get names of their own: the domain keeps those of the ones before.
    std::string suffix;
    const auto make = [&](AbcProgram& p, const char* name) {
        const uint32_t made = p.Name(name + suffix);
        return W().U8(op::FindPropStrict).U30(made).U8(op::ConstructProp).U30(made).U30(0);
    };
    const auto setGlobal = [](AbcProgram& p, const char* name, uint8_t value) {
        return W().U8(op::GetLocal0).U8(op::PushByte).U8(value).U8(op::SetProperty).U30(p.Name(name));
    };
    const Case cases[] = {
        {"a global slot read again after it changed",
         [](AbcProgram& p) { return W().U8(op::GetLex).U30(p.Name("x")).U8(op::ReturnValue); },
         [&](AbcProgram& p) {
             return Cat({call(p, {}), setGlobal(p, "x", 5), call(p, {}), call(p, {})});
         },
         "2\n5\n5\n"},
        {"a pushed scope of another class at the same site",
         [](AbcProgram& p) {
             return W().U8(op::GetLocal1).U8(op::PushScope).U8(op::GetLex).U30(p.Name("x")).U8(op::ReturnValue);
         },
         [&](AbcProgram& p) {
             return Cat({call(p, make(p, "A")), call(p, make(p, "B")), call(p, make(p, "A")), call(p, make(p, "B"))});
         },
         "1\n2\n1\n2\n"},
        {"the scope findpropstrict pushes, of another class at the same site",
         [](AbcProgram& p) {
             return W().U8(op::GetLocal1).U8(op::PushScope).U8(op::FindPropStrict).U30(p.Name("x")).U8(op::GetProperty)
                 .U30(p.Name("x")).U8(op::ReturnValue);
         },
         [&](AbcProgram& p) {
             return Cat({call(p, make(p, "A")), call(p, make(p, "A")), call(p, make(p, "B")), call(p, make(p, "A"))});
         },
         "1\n1\n2\n1\n"},
        {"a with-scope whose dynamic properties come and go",
         [](AbcProgram& p) {
             return W().U8(op::GetLocal1).U8(0x1C).U8(op::FindPropStrict).U30(p.Name("x")).U8(op::GetProperty)
                 .U30(p.Name("x")).U8(op::ReturnValue);
         },
         [&](AbcProgram& p) {
             const auto object = [&](bool withX) {
                 return withX ? W().U8(op::PushString).U30(p.String("x")).U8(op::PushByte).U8(7).U8(op::NewObject).U30(1)
                              : W().U8(op::NewObject).U30(0);
             };
             return Cat({call(p, object(true)), call(p, object(false)), call(p, object(true))});
         },
         "7\n2\n7\n"},
        {"a dynamic property of the name appearing on the global",
         [](AbcProgram& p) { return W().U8(op::GetLex).U30(p.Name("y")).U8(op::ReturnValue); },
         [&](AbcProgram& p) { return Cat({call(p, {}), call(p, {}), setGlobal(p, "y", 9), call(p, {})}); },
         "3\n3\n9\n"},
    };
    for (const Case& c : cases) {
        suffix += "_";
        AbcProgram p;
        const uint32_t object = p.Name("Object");
        const uint32_t intType = p.Name("int");
        const uint32_t x = p.Name("x");
        const uint32_t init = p.Method({}, W().U8(op::GetLocal0).U8(op::ConstructSuper).U30(0).U8(op::ReturnVoid));
        const uint32_t none = p.Method({}, W().U8(op::ReturnVoid));
        const uint32_t a = p.Name("A" + suffix);
        const uint32_t b = p.Name("B" + suffix);
        p.Class(a, object, init, none, 0x01, abctest::Traits({abctest::SlotTrait(x, 0, intType, p.Int(1), 0x03)}));
        // As many slots as A: only the traits themselves tell them apart.
        p.Class(b, object, init, none, 0x01, abctest::Traits({abctest::SlotTrait(p.Name("w"), 0, intType, p.Int(1), 0x03)}));
        const uint32_t g = p.Method({0}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), c.Body(p)}));
        // The first script only defines y; the last one runs the calls.
        p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)),
                 abctest::Traits({abctest::SlotTrait(p.Name("y"), 0, intType, p.Int(3), 0x03)}));
        W head;
        head.U8(op::GetLocal0).U8(op::PushScope);
        for (uint32_t i = 0; i < 2; ++i)
            head.U8(op::GetLocal0).U8(op::GetLex).U30(object).U8(op::NewClass).U30(i).U8(op::InitProperty).U30(i ? b : a);
        p.Script(p.Method({}, Cat({head, c.Calls(p), W().U8(op::ReturnVoid)})),
                 abctest::Traits({abctest::ClassTrait(a, 1, 0), abctest::ClassTrait(b, 2, 1),
                                  abctest::SlotTrait(x, 0, intType, p.Int(2), 0x03),
                                  abctest::MethodTrait(p.Name("g"), 1, 0, g)}));
        Output.Text.clear();
        EXPECT_TRUE(Run(p)) << c.Name << ": " << PendingNumber();
        EXPECT_EQ(Output.Text, c.Output) << c.Name;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
    }
}

TEST_F(ScriptInterpreterTest, ANameALaterFileDefinesIsFoundByASiteThatMissedIt)
{
    // probe() { return z; } misses (ReferenceError 1065) until a second file's script defines z.
    AbcProgram first;
    const uint32_t z = first.Name("z");
    const uint32_t probe = first.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(z)
                                                .U8(op::GetProperty).U30(z).U8(op::ReturnValue));
    first.Script(first.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)),
                 abctest::Traits({abctest::MethodTrait(first.Name("probe"), 1, 0, probe)}));
    ASSERT_TRUE(Run(first)) << PendingNumber();
    ScriptValue function;
    const ScriptPropertyRef ref = VM->FindPropertyInScopes(Multiname(*VM, "probe"), nullptr, VM->GetDefaultDomain());
    ASSERT_TRUE(ref.IsFound());
    ASSERT_TRUE(VM->GetPropertyValue(ref, function));
    const auto callProbe = [&](ScriptValue& result) {
        VM->Execute(function, ScriptValue(), result, 0, nullptr);
        const int32_t number = PendingNumber();
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
        return number;
    };
    ScriptValue result;
    EXPECT_EQ(callProbe(result), 1065);
    AbcProgram second;
    second.Script(second.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)),
                  abctest::Traits({abctest::SlotTrait(second.Name("z"), 0, second.Name("int"), second.Int(4), 0x03)}));
    ASSERT_TRUE(Run(second)) << PendingNumber();
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_EQ(callProbe(result), 0) << turn;
        EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Int) << turn;
        EXPECT_EQ(result.GetInt32(), 4) << turn;
    }
    function.SetUndefined();
}

TEST_F(ScriptInterpreterTest, FunctionsOfOneMethodMadeInOneChainShareTheirTraits)
{
    // g() { return function () { return 6; }; } called twice: a = g(); b = g(); then trace(a()).
    AbcProgram p;
    const uint32_t trace = p.Name("trace");
    const uint32_t g = p.Name("g");
    const uint32_t a = p.Name("a");
    const uint32_t b = p.Name("b");
    const uint32_t six = p.Method({}, W().U8(op::PushByte).U8(6).U8(op::ReturnValue));
    const uint32_t maker =
        p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::NewFunction).U30(six).U8(op::ReturnValue));
    W code;
    code.U8(op::GetLocal0).U8(op::PushScope);
    for (const uint32_t slot : {a, b})
        code.U8(op::FindPropStrict).U30(slot).U8(op::FindPropStrict).U30(g).U8(op::CallProperty).U30(g).U30(0)
            .U8(op::SetProperty).U30(slot);
    code.U8(op::FindPropStrict).U30(trace).U8(op::FindPropStrict).U30(a).U8(op::CallProperty).U30(a).U30(0)
        .U8(op::CallPropVoid).U30(trace).U30(1).U8(op::ReturnVoid);
    p.Script(p.Method({}, code), abctest::Traits({abctest::MethodTrait(g, 1, 0, maker), abctest::SlotTrait(a, 0, 0),
                                                  abctest::SlotTrait(b, 0, 0)}));
    ASSERT_TRUE(Run(p)) << PendingNumber();
    EXPECT_EQ(Output.Text, "6\n");
    const ScriptValue first = Global("a");
    const ScriptValue second = Global("b");
    ASSERT_EQ(first.GetKind(), ScriptValue::Kind_Function);
    ASSERT_EQ(second.GetKind(), ScriptValue::Kind_Function);
    EXPECT_NE(first.GetObject(), second.GetObject());
    const ScriptTraits* traits = static_cast<ScriptObject*>(first.GetObject())->GetTraits();
    EXPECT_EQ(traits, static_cast<ScriptObject*>(second.GetObject())->GetTraits());
    EXPECT_NE(traits, VM->GetFunctionTraits());
    EXPECT_TRUE(VM->IsOfType(first, VM->GetBuiltinClassTraits(ScriptVM::Builtin::Function)));
}

TEST_F(ScriptInterpreterTest, ARunTimeNamespaceMustBeANamespace)
{
    // target = {}; target.(value::a) and target.(value::["a"]) for values of every kind: only a
    // Namespace qualifies the name; null and undefined keep their own errors.
    const struct {
        const char* Name;
        std::function<Bytes(AbcProgram&)> Push;
        int32_t Error;
    } values[] = {
        {"String", [](AbcProgram& p) { return W().U8(op::PushString).U30(p.String("text")); }, 1080},
        {"int", [](AbcProgram&) { return W().U8(op::PushByte).U8(12); }, 1080},
        {"Boolean", [](AbcProgram&) { return W().U8(op::PushTrue); }, 1080},
        {"Object", [](AbcProgram&) { return W().U8(op::NewObject).U30(0); }, 1080},
        {"null", [](AbcProgram&) { return W().U8(op::PushNull); }, 1009},
        {"undefined", [](AbcProgram&) { return W().U8(op::PushUndefined); }, 1010},
        {"Namespace", [](AbcProgram& p) { return W().U8(0x31).U30(p.Namespace(0x08, "http://a.example/")); }, 0},
    };
    for (const bool late : {false, true}) {
        for (const auto& v : values) {
            AbcProgram p;
            p.Block.Multinames.push_back(late ? W().U8(0x11) : W().U8(0x0F).U30(p.String("a")));
            const uint32_t name = uint32_t(p.Block.Multinames.size());
            Bytes lateName = late ? Bytes(W().U8(op::PushString).U30(p.String("a"))) : Bytes();
            p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::NewObject).U30(0), v.Push(p),
                                       lateName, W().U8(op::GetProperty).U30(name).U8(op::Pop).U8(op::ReturnVoid)})));
            Run(p);
            EXPECT_EQ(PendingNumber(), v.Error) << v.Name << (late ? " RTQNameL" : " RTQName");
        }
    }
}

TEST_F(ScriptInterpreterTest, LaterCallsOfAMethodConvertArgumentsAndResultsAsTheFirst)
{
    // f(x:int):int, n(x:Number):*, u(x):*, r(x):int and a(x:Array):* each give back their
    // parameter. The first call of each sets its frame up in full, later ones by its call plan:
    // every row is run twice and must give the same both times.
    AbcProgram p;
    const uint32_t intType = p.Name("int");
    const uint32_t numberType = p.Name("Number");
    const uint32_t arrayType = p.Name("Array");
    const Bytes identity = W().U8(op::GetLocal1).U8(op::ReturnValue);
    struct Function {
        const char* Name;
        uint32_t Param;
        uint32_t Result;
    };
    const Function functions[] = {{"f", intType, intType}, {"n", numberType, 0}, {"u", 0, 0},
                                  {"r", 0, intType},      {"a", arrayType, 0}};
    W traits;
    traits.U30(uint32_t(std::size(functions)));
    uint32_t slot = 1;
    for (const Function& fn : functions) {
        const uint32_t method = p.Method({fn.Param}, identity, 2, 0, {}, {}, fn.Result);
        traits.Raw(abctest::MethodTrait(p.Name(fn.Name), 1, slot++, method));
    }
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)), traits);
    ASSERT_TRUE(Run(p)) << PendingNumber();
    ScriptValue text;
    text.AssignString(Str("7"));
    ScriptValue number;
    number.SetNumber(2.75);
    ScriptValue yes;
    yes.SetBool(true);
    ScriptValue five;
    five.SetInt32(5);
    struct Row {
        const char* Function;
        const ScriptValue* Argument; // null: called without arguments
        int32_t Error;               // the error the call raises, else 0
        ScriptValue::Kind Kind;      // the result's kind
        double Value;                // the result as a Number (not for undefined or null)
    };
    const Row rows[] = {
        {"f", &five, 0, ScriptValue::Kind_Int, 5},        {"f", &number, 0, ScriptValue::Kind_Int, 2},
        {"f", &text, 0, ScriptValue::Kind_Int, 7},        {"f", &yes, 0, ScriptValue::Kind_Int, 1},
        {"f", nullptr, 1063, ScriptValue::Kind_Undefined, 0},
        {"n", &five, 0, ScriptValue::Kind_Number, 5},     {"n", &text, 0, ScriptValue::Kind_Number, 7},
        {"u", &number, 0, ScriptValue::Kind_Number, 2.75}, {"u", nullptr, 0, ScriptValue::Kind_Undefined, 0},
        {"r", &number, 0, ScriptValue::Kind_Int, 2},      {"r", &text, 0, ScriptValue::Kind_Int, 7},
        {"a", &text, 1034, ScriptValue::Kind_Undefined, 0},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.Function) + " pass " + std::to_string(pass));
            const ScriptValue function = Global(row.Function);
            ScriptValue result;
            VM->Execute(function, ScriptValue(), result, row.Argument ? 1 : 0, row.Argument);
            EXPECT_EQ(PendingNumber(), row.Error);
            if (row.Error) continue;
            EXPECT_EQ(result.GetKind(), row.Kind);
            double value = 0;
            if (row.Kind != ScriptValue::Kind_Undefined) {
                EXPECT_TRUE(result.ToNumber(value));
                EXPECT_EQ(value, row.Value);
            }
        }
    }
    EXPECT_EQ(VM->GetCallFrames().GetFrameCount(), 0u);
}

TEST_F(ScriptInterpreterTest, CallsFromATaughtSiteConvertDropAndUnwindAsTheFirst)
{
    // Loops that call g(x:int):int = x + 1 and a(x:Array):* = 1 by name from one site. The first
    // turn teaches the site, later turns move the receiver and arguments straight into the new
    // frame: a Number argument converted, extra arguments dropped, the void form's result
    // discarded, and a failed conversion (a("x") after a(null)) leaving no frame or operand behind.
    AbcProgram p;
    const uint32_t intType = p.Name("int");
    const uint32_t arrayType = p.Name("Array");
    const uint32_t g = p.Name("g");
    const uint32_t a = p.Name("a");
    const uint32_t x = p.String("x");
    // r1 n, r2 the sum, r3 the counter, r4 free: r2 = 0; r3 = 0; start; do { body; r3++ } while (r3 < r1); return r2.
    const auto loopOf = [&](const Bytes& start, const Bytes& body) {
        const Bytes head = Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::PushByte).U8(0).U8(op::SetLocal2)
                                    .U8(op::PushByte).U8(0).U8(op::SetLocal3),
                                start});
        const Bytes turn = Cat({W().U8(op::Label), body, W().U8(op::IncLocalI).U30(3)});
        const Bytes code = Cat({head, W().U8(op::Jump).S24(int32_t(turn.size())), turn,
                                W().U8(op::GetLocal3).U8(op::GetLocal1).U8(op::IfLt).S24(-int32_t(turn.size()) - 6),
                                W().U8(op::GetLocal2).U8(op::ReturnValue)});
        return p.Method({intType}, code, 6);
    };
    const Bytes addToSum = W().U8(op::GetLocal2).U8(op::AddI).U8(op::SetLocal2);
    struct Loop {
        const char* Name;
        Bytes Start;
        Bytes Body;
        int32_t Error;  // the error the run raises, else 0
        int32_t Result; // run(4)
    };
    const Loop loops[] = {
        {"converted", {}, Cat({W().U8(op::FindPropStrict).U30(g).U8(op::GetLocal3).U8(op::ConvertD)
                                   .U8(op::CallProperty).U30(g).U30(1), addToSum}), 0, 10},
        {"extra", {}, Cat({W().U8(op::FindPropStrict).U30(g).U8(op::GetLocal3).U8(op::PushString).U30(x)
                               .U8(op::NewObject).U30(0).U8(op::CallProperty).U30(g).U30(3), addToSum}), 0, 10},
        {"void", {}, W().U8(op::FindPropStrict).U30(g).U8(op::GetLocal3).U8(op::CallPropVoid).U30(g).U30(1)
                         .U8(op::IncLocalI).U30(2), 0, 4},
        {"failing", W().U8(op::PushNull).U8(op::SetLocal).U30(4),
         W().U8(op::FindPropStrict).U30(a).U8(op::GetLocal).U30(4).U8(op::CallProperty).U30(a).U30(1).U8(op::Pop)
             .U8(op::PushString).U30(x).U8(op::SetLocal).U30(4).U8(op::IncLocalI).U30(2), 1034, 0},
    };
    W traits;
    traits.U30(uint32_t(2 + std::size(loops)));
    traits.Raw(abctest::MethodTrait(
        g, 1, 1, p.Method({intType}, W().U8(op::GetLocal1).U8(0xC0).U8(op::ReturnValue), 2, 0, {}, {}, intType)));
    traits.Raw(abctest::MethodTrait(a, 1, 2, p.Method({arrayType}, W().U8(op::PushByte).U8(1).U8(op::ReturnValue), 2)));
    uint32_t slot = 3;
    for (const Loop& loop : loops)
        traits.Raw(abctest::MethodTrait(p.Name(loop.Name), 1, slot++, loopOf(loop.Start, loop.Body)));
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)), traits);
    ASSERT_TRUE(Run(p)) << PendingNumber();
    for (int pass = 0; pass < 2; ++pass) {
        for (const Loop& loop : loops) {
            SCOPED_TRACE(std::string(loop.Name) + " pass " + std::to_string(pass));
            ScriptValue function;
            const ScriptPropertyRef ref =
                VM->FindPropertyInScopes(Multiname(*VM, loop.Name), nullptr, VM->GetDefaultDomain());
            ASSERT_TRUE(ref.IsFound() && VM->GetPropertyValue(ref, function));
            const ScriptValue* top = VM->GetOperandStack().GetTop();
            const size_t objects = Collector->GetObjectCount();
            ScriptValue n;
            n.SetInt32(4);
            ScriptValue result;
            VM->Execute(function, ScriptValue(), result, 1, &n);
            EXPECT_EQ(PendingNumber(), loop.Error);
            EXPECT_EQ(VM->GetCallFrames().GetFrameCount(), 0u);
            EXPECT_EQ(VM->GetOperandStack().GetTop(), top);
            if (loop.Error) continue;
            EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Int);
            EXPECT_EQ(result.GetInt32(), loop.Result);
            // The objects given as extra arguments went with their calls.
            if (pass == 1) EXPECT_EQ(Collector->GetObjectCount(), objects);
        }
    }
}

TEST_F(ScriptInterpreterTest, FramesPushedByATaughtSiteKeepTheirRegistersThroughHandlersAndDepth)
{
    // Each function is called by name from one site, several times, so later calls take the frame
    // a taught site makes: registers past the arguments read undefined, a handler of the callee
    // keeps its parameter, a throw out of the callee reaches the caller's handler, and recursion
    // runs past an operand page up to the depth limit. Nothing stays behind on the stacks.
    AbcProgram p;
    const uint32_t intType = p.Name("int");
    const uint32_t u = p.Name("u");
    const uint32_t k = p.Name("k");
    const uint32_t e = p.Name("e");
    const uint32_t r = p.Name("r");
    constexpr uint8_t IfNe = 0x14, StrictEquals = 0xAB, IncrementI = 0xC0, DecrementI = 0xC1;
    // u(x:int):int: 1 when register 2 (never written) is undefined, else 0.
    const uint32_t uMethod = p.Method({intType}, W().U8(op::GetLocal2).U8(op::PushUndefined).U8(StrictEquals)
                                                     .U8(op::IfFalse).S24(3).U8(op::PushByte).U8(1).U8(op::ReturnValue)
                                                     .U8(op::PushByte).U8(0).U8(op::ReturnValue),
                                      3, 0, {}, {}, intType);
    // k(x:int):int: throws x, catches it itself and returns x + 1.
    const uint32_t kMethod = p.Method({intType}, W().U8(op::PushByte).U8(7).U8(op::Pop).U8(op::GetLocal1).U8(op::Throw)
                                                     .U8(op::Pop).U8(op::GetLocal1).U8(IncrementI).U8(op::ReturnValue),
                                      2, 0, {}, {{3, 5, 5, 0, 0}}, intType);
    // e(x:int):int: throws x.
    const uint32_t eMethod = p.Method({intType}, W().U8(op::GetLocal1).U8(op::Throw), 2, 0, {}, {}, intType);
    // r(n:int):int = n == 0 ? 0 : r(n - 1) + 1
    const uint32_t rMethod =
        p.Method({intType}, W().U8(op::GetLocal1).U8(op::PushByte).U8(0).U8(IfNe).S24(3).U8(op::PushByte).U8(0)
                                .U8(op::ReturnValue).U8(op::FindPropStrict).U30(r).U8(op::GetLocal1).U8(DecrementI)
                                .U8(op::CallProperty).U30(r).U30(1).U8(IncrementI).U8(op::ReturnValue),
                 2, 0, {}, {}, intType);
    // sumOf_f(n:int):int: the sum of f(i) for i from 0 to n - 1, from one site.
    const auto sumOf = [&](uint32_t f) {
        const Bytes turn = W().U8(op::Label).U8(op::FindPropStrict).U30(f).U8(op::GetLocal3).U8(op::CallProperty)
                               .U30(f).U30(1).U8(op::GetLocal2).U8(op::AddI).U8(op::SetLocal2).U8(op::IncLocalI).U30(3);
        return p.Method({intType}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::PushByte).U8(0).U8(op::SetLocal2)
                                            .U8(op::PushByte).U8(0).U8(op::SetLocal3).U8(op::Jump).S24(int32_t(turn.size())),
                                        turn,
                                        W().U8(op::GetLocal3).U8(op::GetLocal1).U8(op::IfLt).S24(-int32_t(turn.size()) - 6)
                                            .U8(op::GetLocal2).U8(op::ReturnValue)}),
                        6, 0, {}, {}, intType);
    };
    // caught(n:int):int { try { return e(n) } catch { return 99 } }
    const uint32_t caught = p.Method({intType}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(e)
                                                    .U8(op::GetLocal1).U8(op::CallProperty).U30(e).U30(1)
                                                    .U8(op::ReturnValue).U8(op::Pop).U8(op::PushByte).U8(99)
                                                    .U8(op::ReturnValue),
                                     2, 0, {}, {{2, 9, 9, 0, 0}}, intType);
    W traits;
    traits.U30(8);
    traits.Raw(abctest::MethodTrait(u, 1, 1, uMethod)).Raw(abctest::MethodTrait(k, 1, 2, kMethod));
    traits.Raw(abctest::MethodTrait(e, 1, 3, eMethod)).Raw(abctest::MethodTrait(r, 1, 4, rMethod));
    traits.Raw(abctest::MethodTrait(p.Name("sumOfU"), 1, 5, sumOf(u)));
    traits.Raw(abctest::MethodTrait(p.Name("sumOfK"), 1, 6, sumOf(k)));
    traits.Raw(abctest::MethodTrait(p.Name("sumOfR"), 1, 7, sumOf(r)));
    traits.Raw(abctest::MethodTrait(p.Name("caught"), 1, 8, caught));
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)), traits);
    ASSERT_TRUE(Run(p)) << PendingNumber();
    struct Case {
        const char* Function;
        int32_t Argument;
        int32_t Error;  // the error the call raises, else 0
        int32_t Result;
    };
    const Case cases[] = {
        {"sumOfU", 5, 0, 5},   {"sumOfK", 5, 0, 15},      {"sumOfR", 5, 0, 10}, {"caught", 3, 0, 99},
        {"caught", 4, 0, 99},  {"caught", 5, 0, 99},      {"r", 100, 0, 100},   {"r", 100, 0, 100},
        {"r", 127, 0, 127},    {"r", 128, 1023, 0},       {"r", 3, 0, 3},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Function) + "(" + std::to_string(c.Argument) + ") pass " + std::to_string(pass));
            const ScriptValue* top = VM->GetOperandStack().GetTop();
            const size_t objects = Collector->GetObjectCount();
            ScriptValue n;
            n.SetInt32(c.Argument);
            const ScriptValue result = CallGlobal(c.Function, 1, &n);
            EXPECT_EQ(PendingNumber(), c.Error);
            // The thrown value (an error object) is not counted against the call.
            VM->SetException(ScriptValue());
            VM->ClearExceptionPending();
            EXPECT_EQ(VM->GetCallFrames().GetFrameCount(), 0u);
            EXPECT_EQ(VM->GetOperandStack().GetTop(), top);
            if (pass == 1) EXPECT_EQ(Collector->GetObjectCount(), objects);
            if (c.Error) continue;
            EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Int);
            EXPECT_EQ(result.GetInt32(), c.Result);
        }
    }
}

TEST_F(ScriptInterpreterTest, ATreeOfCallsWithoutBranchesEndsAtTheTimeLimit)
{
    // f() { try { f(); f(); } catch (any) {} }, each call by name from a taught site: the frame
    // past the depth limit raises 1023, which the caller's own handler takes, so the tree has
    // some 2^127 calls and not one taken branch. Every frame start or resume counts towards the
    // time limit, so f() ends with the timeout error (which no handler takes) and leaves the
    // stacks as they were; t(n:int):int = n == 0 ? 1 : t(n - 1) + t(n - 1) runs whole before
    // and after it, each run with the whole limit.
    AbcProgram p;
    const uint32_t intType = p.Name("int");
    const uint32_t f = p.Name("f");
    const uint32_t t = p.Name("t");
    constexpr uint8_t IfNe = 0x14, DecrementI = 0xC1;
    const Bytes callF = W().U8(op::FindPropStrict).U30(f).U8(op::CallPropVoid).U30(f).U30(0);
    const Bytes tried = Cat({callF, callF, W().U8(op::ReturnVoid)});
    const uint32_t tryEnd = uint32_t(tried.size()) - 1;
    const uint32_t fMethod = p.Method({}, Cat({tried, W().U8(op::Pop).U8(op::ReturnVoid)}), 1, 0, {},
                                      {{0, tryEnd, tryEnd + 1, 0, 0}});
    const Bytes callT =
        W().U8(op::FindPropStrict).U30(t).U8(op::GetLocal1).U8(DecrementI).U8(op::CallProperty).U30(t).U30(1);
    const Bytes leaf =
        W().U8(op::GetLocal1).U8(op::PushByte).U8(0).U8(IfNe).S24(3).U8(op::PushByte).U8(1).U8(op::ReturnValue);
    const uint32_t tMethod =
        p.Method({intType}, Cat({leaf, callT, callT, W().U8(op::AddI).U8(op::ReturnValue)}), 2, 0, {}, {}, intType);
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)),
             abctest::Traits({abctest::MethodTrait(f, 1, 1, fMethod), abctest::MethodTrait(t, 1, 2, tMethod)}));
    ASSERT_TRUE(Run(p)) << PendingNumber();
    VM->SetScriptTimeLimit(0.2);
    struct Case {
        const char* Function;
        int32_t Error;  // the error the call raises, else 0
        int32_t Result;
    };
    const Case cases[] = {{"t", 0, 1024}, {"f", 1502, 0}, {"t", 0, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Function);
        const ScriptValue* top = VM->GetOperandStack().GetTop();
        ScriptValue n;
        n.SetInt32(10);
        const ScriptValue result = CallGlobal(c.Function, c.Error ? 0 : 1, &n);
        EXPECT_EQ(PendingNumber(), c.Error);
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
        EXPECT_EQ(VM->GetCallFrames().GetFrameCount(), 0u);
        EXPECT_EQ(VM->GetOperandStack().GetTop(), top);
        if (c.Error) continue;
        EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Int);
        EXPECT_EQ(result.GetInt32(), c.Result);
    }
    VM->SetScriptTimeLimit(ScriptVM::DefaultScriptTimeLimit);
}

TEST_F(ScriptInterpreterTest, EscapingAHugeTextEndsAtTheTimeLimit)
{
    // escape and the URI encoders of a text whose escaping runs far past the limit end with
    // ScriptTimeoutError 1502, and the next entry from the host escapes a short text whole.
    AbcProgram p;
    const char* const functions[] = {"escape", "encodeURI", "encodeURIComponent"};
    W traitList;
    traitList.U30(uint32_t(std::size(functions)));
    uint32_t slot = 1;
    for (const char* function : functions) {
        const uint32_t name = p.Name(function);
        W code;
        code.U8(op::FindPropStrict).U30(name).U8(op::GetLocal1).U8(op::CallProperty).U30(name).U30(1).U8(op::ReturnValue);
        traitList.Raw(abctest::MethodTrait(p.Name(std::string("call_") + function), 1, slot++, p.Method({0}, code, 2)));
    }
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)), traitList);
    ASSERT_TRUE(Run(p)) << PendingNumber();

    const auto text = [&](const std::string& bytes) { return TextValue(bytes); };
    std::string accented;
    accented.reserve(std::size_t(2) << 24);
    for (std::size_t i = 0; i < (std::size_t(1) << 24); ++i) accented += "\xC3\xA9";
    const ScriptValue huge = text(accented);
    VM->SetScriptTimeLimit(0.01);
    for (const char* function : functions) {
        SCOPED_TRACE(function);
        const std::string name = std::string("call_") + function;
        CallGlobal(name.c_str(), 1, &huge);
        EXPECT_EQ(PendingNumber(), 1502);
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
        EXPECT_EQ(VM->GetCallFrames().GetFrameCount(), 0u);
        const ScriptValue small = text("a b");
        const ScriptValue escaped = CallGlobal(name.c_str(), 1, &small);
        ASSERT_EQ(PendingNumber(), 0) << ExceptionMessage();
        ASString result(*Strings);
        ASSERT_TRUE(escaped.ToString(result));
        EXPECT_STREQ(result.ToCStr(), "a%20b");
    }
    VM->SetScriptTimeLimit(ScriptVM::DefaultScriptTimeLimit);
}

TEST_F(ScriptInterpreterTest, NativeWorkOnAHugeInputEndsAtTheTimeLimit)
{
    // Each call is one native method on an input whose work runs far past the limit: the call
    // ends with ScriptTimeoutError 1502 like a script loop, the stacks are as they were, and the
    // next entry from the host runs whole. call<N>(o, ...) is o.<method>(...) with N arguments.
    // The host calling the method itself, with no script running, is bounded the same way.
    AbcProgram p;
    const uint32_t as3 = p.Namespace(0x08, ScriptVM::BuiltinNamespaceUri);
    const uint32_t regExp = p.Name("RegExp");
    const char* const methods[] = {"split", "indexOf", "lastIndexOf", "replace", "match", "join",  "sort",
                                   "forEach", "map",   "filter",      "every",   "some",  "concat", "slice",
                                   "splice"};
    std::vector<Bytes> traits;
    uint32_t slot = 1;
    for (const char* method : methods) {
        for (uint32_t argc = 0; argc <= 2; ++argc) {
            W code;
            code.U8(op::GetLocal1);
            for (uint32_t i = 0; i < argc; ++i) code.U8(op::GetLocal).U30(2 + i);
            code.U8(op::CallProperty).U30(p.Name(method, as3)).U30(argc).U8(op::ReturnValue);
            const std::vector<uint32_t> params(argc + 1, 0);
            traits.push_back(abctest::MethodTrait(p.Name(std::string(method) + std::to_string(argc)), 1, slot,
                                                  p.Method(params, code, argc + 2)));
            ++slot;
        }
    }
    // ByteArray's methods have public names.
    const uint32_t compress = p.Method({0}, W().U8(op::GetLocal1).U8(op::CallProperty).U30(p.Name("compress")).U30(0)
                                               .U8(op::ReturnValue), 2);
    traits.push_back(abctest::MethodTrait(p.Name("compress0"), 1, slot, compress));
    ++slot;
    const uint32_t pattern = p.Method({}, W().U8(op::FindPropStrict).U30(regExp).U8(op::PushString).U30(p.String("a"))
                                              .U8(op::PushString).U30(p.String("g")).U8(op::ConstructProp).U30(regExp)
                                              .U30(2).U8(op::ReturnValue));
    traits.push_back(abctest::MethodTrait(p.Name("pattern"), 1, slot, pattern));
    ++slot;
    const uint32_t cmp = p.Method({0, 0}, W().U8(op::GetLocal1).U8(op::GetLocal2).U8(op::Subtract).U8(op::ReturnValue), 3);
    traits.push_back(abctest::MethodTrait(p.Name("cmp"), 1, slot, cmp));
    ++slot;
    // Callbacks answering true and false, declaring the three arguments they are given.
    for (const auto& [name, answer] : {std::pair("yes", op::PushTrue), std::pair("no", op::PushFalse)}) {
        traits.push_back(abctest::MethodTrait(p.Name(name), 1, slot,
                                              p.Method({0, 0, 0}, W().U8(answer).U8(op::ReturnValue), 4)));
        ++slot;
    }
    W traitList;
    traitList.U30(uint32_t(traits.size()));
    for (const Bytes& t : traits) traitList.Raw(t);
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)), traitList);
    ASSERT_TRUE(Run(p)) << PendingNumber();

    const auto text = [&](const std::string& bytes) { return TextValue(bytes); };
    const auto numbers = [&](size_t count) {
        ScriptObject* array = VM->MakeArray();
        ScriptValue value(array);
        array->Release();
        for (size_t i = 0; i < count; ++i) {
            ScriptValue n;
            n.SetNumber(double(count - i) + 0.5);
            EXPECT_TRUE(static_cast<instance::Array*>(array)->Append(n));
        }
        return value;
    };
    const std::string as(std::size_t(1) << 22, 'a');
    const std::string almost = std::string(1000, 'a') + "b";
    const ScriptValue longText = text(std::string(std::size_t(1) << 24, 'a'));
    const ScriptValue asciiText = text(as);
    const ScriptValue wideText = text("\xC3\xA9" + as);
    const ScriptValue needle = text(almost);
    const ScriptValue empty = text("");
    const ScriptValue dash = text("-");
    const ScriptValue b = text("b");
    const ScriptValue regex = CallGlobal("pattern");
    ASSERT_EQ(PendingNumber(), 0);
    const ScriptValue compare = Global("cmp");
    const ScriptValue manyNumbers = numbers(std::size_t(1) << 21);
    ScriptValue numericOption;
    numericOption.SetInt32(16);
    ScriptValue bytes;
    ScriptClass* byteArrayClass = VM->GetClassByName("flash.utils.ByteArray", 21, nullptr);
    ASSERT_NE(byteArrayClass, nullptr);
    byteArrayClass->Construct(bytes, 0, nullptr, true);
    auto* byteArray = bytes.IsObjectKind() ? dynamic_cast<instance::ByteArray*>(static_cast<ScriptObject*>(bytes.GetObject()))
                                           : nullptr;
    ASSERT_NE(byteArray, nullptr) << PendingNumber();
    std::vector<uint8_t> noise(std::size_t(1) << 24);
    uint32_t seed = 1;
    for (uint8_t& b : noise) b = uint8_t('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 23);
    ASSERT_TRUE(byteArray->WriteBytesAtPosition(noise.data(), noise.size()));
    // a[10] = 1; a[4000000000] = 2: the callback methods visit every index of the four billion.
    ScriptObject* sparseObject = VM->MakeArray();
    const ScriptValue sparse(sparseObject);
    sparseObject->Release();
    ScriptValue one;
    one.SetInt32(1);
    ASSERT_TRUE(static_cast<instance::Array*>(sparseObject)->Set(10, one) &&
                static_cast<instance::Array*>(sparseObject)->Set(4000000000u, one));
    // Copies of long stores: an Array of 2^21 numbers and a Vector.<Number> of 2^25.
    ScriptValue longVector;
    VM->GetBuiltinClass(ScriptVM::Builtin::VectorDouble)->GetInstanceTraits()->MakeObject(longVector);
    ASSERT_TRUE(longVector.IsObjectKind() && longVector.GetObject());
    VectorStorageBase& vectorStorage = static_cast<instance::VectorObject*>(longVector.GetObject())->GetStorage();
    ASSERT_TRUE(vectorStorage.SetLength(uint32_t(1) << 25));
    ScriptValue zero;
    zero.SetInt32(0);
    // The script functions are read as methods bound to the global object.
    const ScriptValue yes = Global("yes"), no = Global("no");
    // A native callback that never enters the interpreter: push bound to another Array.
    ScriptObject* pushedObject = VM->MakeArray();
    const ScriptValue pushed(pushedObject);
    pushedObject->Release();
    ScriptValue boundPush;
    ASSERT_TRUE(pushedObject->GetProperty(Multiname(VM->GetBuiltinNamespace(), text("push")), boundPush));

    struct Case {
        const char* Label;
        const char* Function;
        const ScriptValue* Args[3];
        unsigned Count;
    };
    const Case cases[] = {
        {"split into characters", "split1", {&longText, &empty}, 2},
        {"split at a separator that almost matches everywhere", "split1", {&asciiText, &needle}, 2},
        {"split by a pattern", "split1", {&longText, &regex}, 2},
        {"indexOf of an all-ASCII text", "indexOf1", {&asciiText, &needle}, 2},
        {"indexOf of a wide text", "indexOf1", {&wideText, &needle}, 2},
        {"lastIndexOf", "lastIndexOf1", {&wideText, &needle}, 2},
        {"replace by a global pattern", "replace2", {&longText, &regex, &b}, 3},
        {"replace of a text that almost matches everywhere", "replace2", {&asciiText, &needle, &b}, 3},
        {"match of a global pattern", "match1", {&longText, &regex}, 2},
        {"join", "join1", {&manyNumbers, &dash}, 2},
        {"sort as texts", "sort0", {&manyNumbers}, 1},
        {"numeric sort", "sort1", {&manyNumbers, &numericOption}, 2},
        {"sort by a compare function", "sort1", {&manyNumbers, &compare}, 2},
        {"ByteArray compress", "compress0", {&bytes}, 1},
        {"forEach with a script function", "forEach1", {&sparse, &yes}, 2},
        {"map with a script function", "map1", {&sparse, &yes}, 2},
        {"filter with a script function", "filter1", {&sparse, &yes}, 2},
        {"every with a script function", "every1", {&sparse, &yes}, 2},
        {"some with a script function", "some1", {&sparse, &no}, 2},
        {"forEach with a native method", "forEach1", {&sparse, &boundPush}, 2},
        {"map with a native method", "map1", {&sparse, &boundPush}, 2},
        {"filter with a native method", "filter1", {&sparse, &boundPush}, 2},
        {"concat of a long array with itself", "concat1", {&manyNumbers, &manyNumbers}, 2},
        {"slice of a long array", "slice0", {&manyNumbers}, 1},
        {"splice of all of a long array", "splice1", {&manyNumbers, &zero}, 2},
        {"concat of a long vector", "concat0", {&longVector}, 1},
        {"slice of a long vector", "slice0", {&longVector}, 1},
        {"splice of all of a long vector", "splice1", {&longVector, &zero}, 2},
    };
    const ScriptValue small = text("x-y");
    const ScriptValue smallArgs[] = {small, dash};
    // call<N>(o, ...) as the host makes it: the method read off o (a text's off String's
    // prototype; ByteArray's has a public name) and called with o as this.
    const auto callFromHost = [&](const char* function, unsigned argc, const ScriptValue* argv) {
        std::string name(function);
        name.pop_back();
        ScriptObject* owner = argv[0].IsObjectKind() ? static_cast<ScriptObject*>(argv[0].GetObject())
                                                     : VM->GetBuiltinClass(ScriptVM::Builtin::String)->GetPrototype();
        ScriptValue method, result;
        if (!owner->GetProperty(Multiname(VM->GetBuiltinNamespace(), text(name)), method))
            EXPECT_TRUE(owner->GetProperty(Multiname(VM->GetPublicNamespace(), text(name)), method)) << name;
        VM->Execute(method, argv[0], result, argc - 1, argv + 1);
        return result;
    };
    VM->SetScriptTimeLimit(0.01);
    for (const bool fromHost : {false, true}) {
        const auto call = [&](const char* function, unsigned argc, const ScriptValue* argv) {
            return fromHost ? callFromHost(function, argc, argv) : CallGlobal(function, argc, argv);
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Label) + (fromHost ? ", called by the host" : ", called by script"));
            const ScriptValue* top = VM->GetOperandStack().GetTop();
            ScriptValue args[3];
            for (unsigned i = 0; i < c.Count; ++i) args[i] = *c.Args[i];
            call(c.Function, c.Count, args);
            EXPECT_EQ(PendingNumber(), 1502);
            VM->SetException(ScriptValue());
            VM->ClearExceptionPending();
            EXPECT_EQ(VM->GetCallFrames().GetFrameCount(), 0u);
            EXPECT_EQ(VM->GetOperandStack().GetTop(), top);
            // The next entry has the whole limit again.
            const ScriptValue pieces = call("split1", 2, smallArgs);
            ASSERT_EQ(PendingNumber(), 0) << ExceptionMessage();
            ASSERT_TRUE(pieces.IsObjectKind());
            EXPECT_EQ(static_cast<instance::Array*>(pieces.GetObject())->GetLength(), 2u);
        }
        ASSERT_TRUE(static_cast<instance::Array*>(pushedObject)->Resize(0));
    }
    // A callback that is not a function stops the loop at once, without an error.
    const ScriptValue notCallable[] = {sparse, one};
    const ScriptValue stopped = CallGlobal("every1", 2, notCallable);
    EXPECT_EQ(PendingNumber(), 0);
    EXPECT_TRUE(stopped.GetKind() == ScriptValue::Kind_Boolean && !stopped.GetBool());
    CallGlobal("forEach1", 2, notCallable);
    EXPECT_EQ(PendingNumber(), 0);
    // The inputs the sorts and splices were cut short on are as they were.
    EXPECT_EQ(static_cast<instance::Array*>(manyNumbers.GetObject())->GetLength(), uint32_t(1) << 21);
    EXPECT_EQ(static_cast<instance::Array*>(manyNumbers.GetObject())->At(0).GetNumber(), double(std::size_t(1) << 21) + 0.5);
    EXPECT_EQ(vectorStorage.GetLength(), uint32_t(1) << 25);
    EXPECT_EQ(byteArray->GetLength(), noise.size());
    VM->SetScriptTimeLimit(ScriptVM::DefaultScriptTimeLimit);
}

TEST_F(ScriptInterpreterTest, ASlotSiteReachesTheSlotOfEachObjectsOwnTraits)
{
    // C has slots a:int = 1 (id 1) and b:int = 2 (id 2); D extends C with its own d:int = 3 (id 1).
    // slots(o): o.slot2 = o.slot1 + 5; return o.slot1 * 10 + o.slot2, from one getslot and one
    // setslot site per id, alternating C and D objects: slot 1 of D is its own d, slot 2 its
    // base's b. An object without slots raises ReferenceError 1069 from the same sites.
    AbcProgram p;
    const uint32_t intType = p.Name("int");
    const uint32_t c = p.Name("C");
    const uint32_t d = p.Name("D");
    const Bytes slots = W().U8(op::GetLocal1).U8(op::GetLocal1).U8(op::GetSlot).U30(1).U8(op::PushByte).U8(5)
                            .U8(op::AddI).U8(op::SetSlot).U30(2).U8(op::GetLocal1).U8(op::GetSlot).U30(1)
                            .U8(op::PushByte).U8(10).U8(0xC7).U8(op::GetLocal1).U8(op::GetSlot).U30(2).U8(op::AddI)
                            .U8(op::ReturnValue);
    DefineCAndD(p, c, d,
                abctest::Traits({abctest::SlotTrait(p.Name("a"), 1, intType, p.Int(1), 0x03),
                                 abctest::SlotTrait(p.Name("b"), 2, intType, p.Int(2), 0x03)}),
                abctest::Traits({abctest::SlotTrait(p.Name("d"), 1, intType, p.Int(3), 0x03)}), "slots",
                p.Method({0}, slots, 2));
    ASSERT_TRUE(Run(p)) << PendingNumber();
    const ScriptValue ofC = CallGlobal("makeC");
    const ScriptValue ofD = CallGlobal("makeD");
    ScriptObject* bare = Object();
    const ScriptValue plain(bare);
    bare->Release();
    ASSERT_EQ(PendingNumber(), 0);
    struct Row {
        const ScriptValue* Object;
        int32_t Error;
        int32_t Result;
    };
    const Row rows[] = {{&ofC, 0, 16}, {&ofD, 0, 38}, {&ofC, 0, 16}, {&ofD, 0, 38}, {&plain, 1069, 0}, {&ofD, 0, 38}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const ScriptValue result = CallGlobal("slots", 1, rows[i].Object);
        EXPECT_EQ(PendingNumber(), rows[i].Error);
        if (rows[i].Error) continue;
        EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Int);
        EXPECT_EQ(result.GetInt32(), rows[i].Result);
    }
}

TEST_F(ScriptInterpreterTest, APropertySiteAddsOnlyPublicNamesToNewPlainObjects)
{
    // w(): o = {}; o.v = 1; return o.v — the first call's generic write teaches the site, the later
    // ones add the name through it. A plain Object takes no name of another namespace: each call
    // of the private form raises ReferenceError 1056, the site never adding it.
    AbcProgram p;
    const uint32_t open = p.Name("v");
    const uint32_t hidden = p.Name("v", p.Namespace(0x05, "hidden"));
    W traits;
    traits.U30(2);
    uint32_t slot = 1;
    for (const uint32_t name : {open, hidden}) {
        const Bytes code = W().U8(op::GetLocal0).U8(op::PushScope).U8(op::NewObject).U30(0).U8(op::SetLocal1)
                               .U8(op::GetLocal1).U8(op::PushByte).U8(1).U8(op::SetProperty).U30(name)
                               .U8(op::GetLocal1).U8(op::GetProperty).U30(name).U8(op::ReturnValue);
        traits.Raw(abctest::MethodTrait(p.Name(name == open ? "open" : "hidden"), 1, slot++, p.Method({}, code, 2)));
    }
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)), traits);
    ASSERT_TRUE(Run(p)) << PendingNumber();
    for (const char* name : {"open", "hidden"}) {
        ScriptValue function;
        const ScriptPropertyRef ref = VM->FindPropertyInScopes(Multiname(*VM, name), nullptr, VM->GetDefaultDomain());
        ASSERT_TRUE(ref.IsFound() && VM->GetPropertyValue(ref, function)) << name;
        for (int call = 0; call < 3; ++call) {
            SCOPED_TRACE(std::string(name) + " call " + std::to_string(call));
            ScriptValue result;
            VM->Execute(function, ScriptValue(), result, 0, nullptr);
            if (std::string(name) == "hidden") {
                EXPECT_EQ(PendingNumber(), 1056);
                continue;
            }
            EXPECT_EQ(PendingNumber(), 0);
            EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Int);
            EXPECT_EQ(result.GetInt32(), 1);
        }
    }
}

TEST_F(ScriptInterpreterTest, AMethodSiteThatKnowsItsTargetFollowsEachReceiversClass)
{
    // at(o:C, x:Number):int { return o.f(x) } is one site of the guarded method form: C's
    // f(x:int):int gives x + 1, D extends C and overrides it with x + 10. The site learns its
    // target on a call and keeps it for receivers of that class alone; every call converts its
    // Number argument to int, and a null receiver raises 1009 from the same site.
    AbcProgram p;
    const uint32_t intType = p.Name("int");
    const uint32_t numberType = p.Name("Number");
    const uint32_t c = p.Name("C");
    const uint32_t d = p.Name("D");
    const uint32_t f = p.Name("f");
    const auto adds = [&](uint8_t n) {
        return p.Method({intType}, W().U8(op::GetLocal1).U8(op::PushByte).U8(n).U8(op::AddI).U8(op::ReturnValue), 2, 0,
                        {}, {}, intType);
    };
    const uint32_t at = p.Method(
        {c, numberType}, W().U8(op::GetLocal1).U8(op::GetLocal2).U8(op::CallProperty).U30(f).U30(1).U8(op::ReturnValue),
        3, 0, {}, {}, intType);
    DefineCAndD(p, c, d, abctest::Traits({abctest::MethodTrait(f, 1, 0, adds(1))}),
                abctest::Traits({abctest::MethodTrait(f, 0x21, 0, adds(10))}), "at", at);
    ASSERT_TRUE(Run(p)) << PendingNumber();
    const ScriptValue ofC = CallGlobal("makeC");
    const ScriptValue ofD = CallGlobal("makeD");
    ASSERT_EQ(PendingNumber(), 0);
    struct Row {
        const ScriptValue* Receiver; // null: the null value
        double Argument;
        int32_t Error;
        int32_t Result;
    };
    const Row rows[] = {{&ofC, 1.5, 0, 2}, {&ofC, 2, 0, 3}, {&ofD, 2.5, 0, 12}, {&ofD, 3, 0, 13},
                        {&ofC, 4, 0, 5},   {nullptr, 1, 1009, 0}, {&ofD, 5, 0, 15}, {&ofC, -1.5, 0, 0}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        ScriptValue args[2];
        if (rows[i].Receiver) args[0] = *rows[i].Receiver;
        else args[0].SetNull();
        args[1].SetNumber(rows[i].Argument);
        const ScriptValue* top = VM->GetOperandStack().GetTop();
        const ScriptValue result = CallGlobal("at", 2, args);
        EXPECT_EQ(PendingNumber(), rows[i].Error);
        EXPECT_EQ(VM->GetCallFrames().GetFrameCount(), 0u);
        EXPECT_EQ(VM->GetOperandStack().GetTop(), top);
        if (rows[i].Error) continue;
        EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Int);
        EXPECT_EQ(result.GetInt32(), rows[i].Result);
    }
}

TEST_F(ScriptInterpreterTest, ADynamicPropertySiteFollowsEachObjectsTableAsItChanges)
{
    // read(o) returns o.v and write(o, x) stores it: one site each, which remembers where in a
    // plain Object's table it last found v. Between the calls the objects change: v's entry moves
    // as its table grows, v is deleted (Object.prototype's v then shows through), comes back and
    // shadows it again; objects of another shape, with no table at all, and an Array come to the
    // same sites; and a removal moves another name (one that shares v's bucket) into the very
    // position where v was found, where neither site may take it for v. readKept(o) reads o.v
    // as getlocal, dup, getproperty (one fused instruction), which must answer as read does.
    AbcProgram p;
    const uint32_t v = p.Name("v");
    const Bytes read = W().U8(op::GetLocal1).U8(op::GetProperty).U30(v).U8(op::ReturnValue);
    const Bytes write = W().U8(op::GetLocal1).U8(op::GetLocal2).U8(op::SetProperty).U30(v).U8(op::ReturnVoid);
    const Bytes array = W().U8(op::NewArray).U30(0).U8(op::ReturnValue);
    const Bytes readKept = W().U8(op::GetLocal1).U8(op::Dup).U8(op::GetProperty).U30(v).U8(op::Swap).U8(op::Pop)
                               .U8(op::ReturnValue);
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)),
             abctest::Traits({abctest::MethodTrait(p.Name("read"), 1, 1, p.Method({0}, read, 2)),
                              abctest::MethodTrait(p.Name("write"), 1, 2, p.Method({0, 0}, write, 3)),
                              abctest::MethodTrait(p.Name("makeArray"), 1, 3, p.Method({}, array, 1)),
                              abctest::MethodTrait(p.Name("readKept"), 1, 4, p.Method({0}, readKept, 2))}));
    ASSERT_TRUE(Run(p)) << PendingNumber();

    const auto plain = [&] {
        ScriptValue held;
        held.PickObject(VM->MakeObject());
        return held;
    };
    const auto object = [](const ScriptValue& held) { return static_cast<ScriptObject*>(held.GetObject()); };
    const auto number = [](int32_t n) {
        ScriptValue value;
        value.SetInt32(n);
        return value;
    };
    const auto position = [&](const ScriptValue& held, const char* name) {
        const ScriptObject::PropertyTable* table = object(held)->GetDynamicProperties();
        return table ? table->FindPosition(Str(name)) : -1;
    };
    // A name whose entry v takes the place of when v is added after it: the two share a bucket.
    std::string sharer;
    for (int i = 0; i < 1000 && sharer.empty(); ++i) {
        const std::string name = "k" + std::to_string(i);
        const ScriptValue probe = plain();
        object(probe)->SetDynamicProperty(Str(name.c_str()), number(0), 0);
        const int64_t home = position(probe, name.c_str());
        object(probe)->SetDynamicProperty(Str("v"), number(0), 0);
        if (position(probe, "v") == home) sharer = name;
    }
    ASSERT_FALSE(sharer.empty());

    const ScriptValue a = plain();
    object(a)->SetDynamicProperty(Str("v"), number(1), 0);
    const ScriptValue b = plain();
    for (const char* name : {"x", "y", "z"}) object(b)->SetDynamicProperty(Str(name), number(0), 0);
    object(b)->SetDynamicProperty(Str("v"), number(5), 0);
    const ScriptValue empty = plain();
    const ScriptValue list = CallGlobal("makeArray");
    const ScriptValue shared = plain();
    object(shared)->SetDynamicProperty(Str(sharer.c_str()), number(11), 0);
    object(shared)->SetDynamicProperty(Str("v"), number(12), 0);
    ScriptObject* prototype = VM->GetObjectTraits()->GetClass()->GetPrototype();
    ASSERT_NE(prototype, nullptr);

    const auto grow = [&] {
        for (int i = 0; i < 20; ++i)
            object(a)->SetDynamicProperty(Str(("g" + std::to_string(i)).c_str()), number(i), 0);
    };
    struct Row {
        std::function<void()> Change; // before the call
        const ScriptValue* Receiver;
        int32_t Write;                // -1: read
        int32_t Expected;             // -1: undefined
    };
    const Row rows[] = {
        {nullptr, &a, -1, 1},
        {nullptr, &a, -1, 1},
        {nullptr, &a, -1, 1},
        {grow, &a, -1, 1},
        {nullptr, &a, 2, 2},
        {nullptr, &a, -1, 2},
        {nullptr, &b, -1, 5},
        {nullptr, &a, -1, 2},
        {[&] { object(a)->RemoveDynamicProperty(Str("v")); }, &a, -1, -1},
        {[&] { prototype->SetDynamicProperty(Str("v"), number(7), 0); }, &a, -1, 7},
        {nullptr, &empty, -1, 7},
        {nullptr, &b, -1, 5},
        {nullptr, &a, 3, 3},
        {nullptr, &empty, -1, 7},
        {nullptr, &list, 9, 9},
        {nullptr, &a, -1, 3},
        {nullptr, &shared, -1, 12},
        {nullptr, &shared, -1, 12},
        {nullptr, &shared, 13, 13},
        {nullptr, &shared, 13, 13},
        {[&] { object(shared)->RemoveDynamicProperty(Str("v")); }, &shared, -1, 7},
        {nullptr, &shared, 14, 14},
        {[&] { prototype->RemoveDynamicProperty(Str("v")); }, &empty, -1, -1},
        {nullptr, &a, -1, 3},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const Row& row = rows[i];
        if (row.Change) row.Change();
        if (row.Write >= 0) {
            const ScriptValue args[2] = {*row.Receiver, number(row.Write)};
            CallGlobal("write", 2, args);
            ASSERT_EQ(PendingNumber(), 0);
        }
        for (const char* reader : {"read", "readKept"}) {
            const ScriptValue result = CallGlobal(reader, 1, row.Receiver);
            ASSERT_EQ(PendingNumber(), 0) << reader;
            if (row.Expected < 0) {
                EXPECT_TRUE(result.IsUndefined()) << reader;
                continue;
            }
            EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Int) << reader;
            EXPECT_EQ(result.GetInt32(), row.Expected) << reader;
        }
    }
    // The name that took v's old position kept its own value through every write.
    const ScriptObject::DynamicProperty* kept = object(shared)->GetDynamicProperties()->Find(Str(sharer.c_str()));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Value.GetInt32(), 11);
}

TEST_F(ScriptInterpreterTest, EachInstructionLeavesItsResult)
{
    // trace(code's value), or the error the code raises ("#n"). Operand kinds other compilers
    // give these instructions (doubles to the int forms, null and undefined to the conversions)
    // are among the rows.
    using Code = std::function<Bytes(AbcProgram&)>;
    const auto push = [](double v) {
        return [v](AbcProgram& p) { return Bytes(W().U8(op::PushDouble).U30(p.Double(v))); };
    };
    const auto text = [](const char* s) {
        return [s](AbcProgram& p) { return Bytes(W().U8(op::PushString).U30(p.String(s))); };
    };
    const auto bytes = [](std::initializer_list<uint8_t> b) { return [v = Bytes(b)](AbcProgram&) { return v; }; };
    const auto then = [](Code first, Code second) {
        return [first, second](AbcProgram& p) { return Cat({first(p), second(p)}); };
    };
    const auto named = [](uint8_t code, const char* name) {
        return [code, name](AbcProgram& p) { return Bytes(W().U8(code).U30(p.Name(name))); };
    };
    const auto uintMax = [](AbcProgram& p) {
        p.Block.UInts.push_back(4294967295u);
        return Bytes(W().U8(0x2E).U30(uint32_t(p.Block.UInts.size())));
    };
    const struct {
        const char* Name;
        Code Value;
        const char* Expected;
    } cases[] = {
        // pushes
        {"pushbyte 0xFF", bytes({0x24, 0xFF}), "-1"},
        {"pushbyte 0x80", bytes({0x24, 0x80}), "-128"},
        {"pushshort 0xFFFF", [](AbcProgram&) { return Bytes(W().U8(0x25).U30(0xFFFF)); }, "-1"},
        {"pushshort five bytes", [](AbcProgram&) { return Bytes(W().U8(0x25).U30(0xFFFF8000u)); }, "-32768"},
        {"pushshort 1000", [](AbcProgram&) { return Bytes(W().U8(0x25).U30(1000)); }, "1000"},
        {"pushuint", uintMax, "4294967295"},
        {"pushnan", bytes({0x28}), "NaN"},
        // stack
        {"swap null and text, pop", then(text("a"), bytes({0x20, 0x2B, 0x29})), "null"},
        {"swap int and text", then(then(bytes({0x24, 1}), text("x")), bytes({0x2B, 0xA0})), "x1"},
        {"dup text", then(text("ab"), bytes({0x2A, 0xA0})), "abab"},
        {"dup int", bytes({0x24, 3, 0x2A, 0xA2}), "9"},
        {"pop text", then(bytes({0x24, 4}), then(text("z"), bytes({0x29}))), "4"},
        {"nop, label", bytes({0x24, 4, 0x02, 0x09}), "4"},
        // registers
        {"kill, then a write of another kind", then(bytes({0x24, 5, 0xD5, 0x08, 1}), then(text("s"), bytes({0xD5, 0xD1}))), "s"},
        {"kill of an int, then a read", bytes({0x24, 5, 0xD5, 0x08, 1, 0xD1}), "undefined"},
        {"kill of an object, then a read", then(text("a"), bytes({0x24, 1, 0x55, 1, 0xD5, 0x08, 1, 0xD1})), "undefined"},
        {"kill on the path taken, then a read after the join", bytes({0x24, 5, 0xD5, 0x26, 0x12, 2, 0, 0, 0x08, 1, 0xD1}),
         "undefined"},
        {"kill on the path not taken, then a read after the join", bytes({0x24, 5, 0xD5, 0x27, 0x12, 2, 0, 0, 0x08, 1, 0xD1}),
         "5"},
        {"inclocal of text", then(text("1.5"), bytes({0xD5, 0x92, 1, 0xD1})), "2.5"},
        {"declocal of int", bytes({0x24, 1, 0xD5, 0x94, 1, 0xD1}), "0"},
        {"inclocal_i of a double", then(push(2.5), bytes({0xD5, 0xC2, 1, 0xD1})), "3"},
        {"declocal_i of text", then(text("2.5"), bytes({0xD5, 0xC3, 1, 0xD1})), "1"},
        {"inclocal_i wraps", then(push(2147483647), bytes({0x73, 0xD5, 0xC2, 1, 0xD1})), "-2147483648"},
        {"inclocal past int", then(push(2147483647), bytes({0x73, 0xD5, 0x92, 1, 0xD1})), "2147483648"},
        // integer forms given doubles
        {"increment_i of 2.9", then(push(2.9), bytes({0xC0})), "3"},
        {"decrement_i of -2.9", then(push(-2.9), bytes({0xC1})), "-3"},
        {"negate_i of 2.5", then(push(2.5), bytes({0xC4})), "-2"},
        {"negate_i of int min", then(push(-2147483648.0), bytes({0x73, 0xC4})), "-2147483648"},
        {"add_i of doubles", then(push(1.5), then(push(2.7), bytes({0xC5}))), "3"},
        {"subtract_i of doubles", then(push(5.9), then(push(1.9), bytes({0xC6}))), "4"},
        {"multiply_i wraps", then(push(65536.5), then(push(65536.5), bytes({0xC7}))), "0"},
        {"multiply_i of text", then(push(3.9), then(text("2"), bytes({0xC7}))), "6"},
        {"increment of undefined", bytes({0x21, 0x91}), "NaN"},
        {"increment of text", then(text("2"), bytes({0x91})), "3"},
        {"decrement of null", bytes({0x20, 0x93}), "-1"},
        {"negate of text", then(text("3"), bytes({0x90})), "-3"},
        {"bitnot", bytes({0x24, 0, 0x97}), "-1"},
        {"modulo", then(push(5.5), bytes({0x24, 2, 0xA4})), "1.5"},
        // conversions
        {"convert_s of null", bytes({0x20, 0x70}), "null"},
        {"typeof convert_s of null", bytes({0x20, 0x70, 0x95}), "string"},
        {"typeof convert_s of undefined", bytes({0x21, 0x70, 0x95}), "string"},
        {"typeof coerce_s of null", bytes({0x20, 0x85, 0x95}), "object"},
        {"coerce_s of undefined", bytes({0x21, 0x85}), "null"},
        {"typeof coerce_s of undefined", bytes({0x21, 0x85, 0x95}), "object"},
        {"typeof coerce_s of int", bytes({0x24, 5, 0x85, 0x95}), "string"},
        {"convert_i of uint max", then(uintMax, bytes({0x73})), "-1"},
        {"convert_u of -1", bytes({0x24, 0xFF, 0x74}), "4294967295"},
        {"convert_d of hex text", then(text("0x10"), bytes({0x75})), "16"},
        {"convert_b of empty text", then(text(""), bytes({0x76})), "false"},
        {"convert_b of \"0\"", then(text("0"), bytes({0x76})), "true"},
        {"convert_b of NaN", bytes({0x28, 0x76}), "false"},
        {"convert_b of null", bytes({0x20, 0x76}), "false"},
        {"convert_o of int", bytes({0x24, 5, 0x77}), "5"},
        {"convert_o of null", bytes({0x20, 0x77}), "#1009"},
        {"convert_o of undefined", bytes({0x21, 0x77}), "#1010"},
        {"coerce_a of int", bytes({0x24, 5, 0x82}), "5"},
        {"coerce_a of undefined", bytes({0x21, 0x82}), "undefined"},
        {"coerce Array of null", then(bytes({0x20}), named(0x80, "Array")), "null"},
        {"coerce Array of undefined", then(bytes({0x21}), named(0x80, "Array")), "null"},
        {"coerce Array of text", then(text("a"), named(0x80, "Array")), "#1034"},
        {"coerce int of text", then(text("7.9"), named(0x80, "int")), "7"},
        {"coerce int of null", then(bytes({0x20}), named(0x80, "int")), "0"},
        {"coerce Number of undefined", then(bytes({0x21}), named(0x80, "Number")), "NaN"},
        {"coerce Boolean of undefined", then(bytes({0x21}), named(0x80, "Boolean")), "false"},
        {"typeof coerce String of null", then(bytes({0x20}), then(named(0x80, "String"), bytes({0x95}))), "object"},
        {"coerce String of undefined", then(bytes({0x21}), named(0x80, "String")), "null"},
        {"coerce String of int", then(bytes({0x24, 5}), then(named(0x80, "String"), bytes({0x95}))), "string"},
        // types
        {"astype String of text", then(text("x"), named(0x86, "String")), "x"},
        {"astype String of int", then(bytes({0x24, 5}), named(0x86, "String")), "null"},
        {"astype int of int", then(bytes({0x24, 5}), named(0x86, "int")), "5"},
        {"astype Number of int", then(bytes({0x24, 5}), named(0x86, "Number")), "5"},
        {"astype int of 1.5", then(push(1.5), named(0x86, "int")), "null"},
        {"astypelate String of text", then(text("x"), then(named(0x60, "String"), bytes({0x87}))), "x"},
        {"astypelate Array of int", then(bytes({0x24, 5}), then(named(0x60, "Array"), bytes({0x87}))), "null"},
        {"astypelate of an int", bytes({0x24, 5, 0x24, 1, 0x87}), "#1041"},
        {"istype int of int", then(bytes({0x24, 5}), named(0xB2, "int")), "true"},
        {"istype uint of -1", then(bytes({0x24, 0xFF}), named(0xB2, "uint")), "false"},
        {"istype Number of int", then(bytes({0x24, 5}), named(0xB2, "Number")), "true"},
        {"istype int of 1.5", then(push(1.5), named(0xB2, "int")), "false"},
        {"istype int of 3.0", then(push(3.0), named(0xB2, "int")), "true"},
        {"istypelate String of text", then(text("x"), then(named(0x60, "String"), bytes({0xB3}))), "true"},
        {"istypelate Object of null", then(bytes({0x20}), then(named(0x60, "Object"), bytes({0xB3}))), "false"},
        {"instanceof Array", then(bytes({0x56, 0}), then(named(0x60, "Array"), bytes({0xB1}))), "true"},
        {"instanceof Object", then(bytes({0x56, 0}), then(named(0x60, "Object"), bytes({0xB1}))), "true"},
        {"instanceof of null", then(bytes({0x20}), then(named(0x60, "Object"), bytes({0xB1}))), "false"},
        {"instanceof an int", bytes({0x56, 0, 0x24, 1, 0xB1}), "#1040"},
        {"in an index", bytes({0x24, 0, 0x24, 9, 0x56, 1, 0xB4}), "true"},
        {"in length", then(text("length"), bytes({0x56, 0, 0xB4})), "true"},
        {"in a missing name", then(text("q"), bytes({0x55, 0, 0xB4})), "false"},
        {"in null", then(text("q"), bytes({0x20, 0xB4})), "#1009"},
        {"typeof undefined", bytes({0x21, 0x95}), "undefined"},
        {"typeof null", bytes({0x20, 0x95}), "object"},
        {"typeof int", bytes({0x24, 1, 0x95}), "number"},
        {"typeof Boolean", bytes({0x26, 0x95}), "boolean"},
        {"typeof object", bytes({0x55, 0, 0x95}), "object"},
        {"checkfilter of an object", bytes({0x55, 0, 0x78}), "#1123"},
        {"esc_xattr", then(text("<a&\"b\">"), bytes({0x72})), "&lt;a&amp;&quot;b&quot;>"},
        // scopes
        {"getglobalscope", bytes({0x64, 0xD0, 0xAC}), "true"},
        {"getscopeobject", bytes({0x65, 0, 0xD0, 0xAC}), "true"},
        {"findpropstrict of a global function", then(named(0x5D, "trace"), then(named(0x66, "trace"), bytes({0x95}))), "function"},
        {"findproperty of a missing name", then(named(0x5E, "zz"), bytes({0xD0, 0xAC})), "true"},
        {"findpropstrict of a missing name", named(0x5D, "zz"), "#1065"},
        {"getlex", named(0x60, "NaN"), "NaN"},
        // objects
        {"newobject, getproperty", then(text("a"), then(bytes({0x24, 1, 0x55, 1}), named(0x66, "a"))), "1"},
        {"deleteproperty", then(text("a"), then(bytes({0x24, 1, 0x55, 1}), named(0x6A, "a"))), "true"},
        {"deleteproperty of an int", then(bytes({0x24, 1}), named(0x6A, "a")), "#1120"},
        {"newarray", bytes({0x24, 1, 0x24, 2, 0x56, 2}), "1,2"},
        {"applytype", [](AbcProgram& p) {
             return Bytes(W().U8(0x60).U30(p.Name("Vector", p.Namespace(0x16, "__AS3__.vec"))).U8(0x60).U30(p.Name("int"))
                              .U8(0x53).U30(1).U8(0x24).U8(2).U8(0x42).U30(1));
         }, "0,0"},
        {"applytype of an int", then(bytes({0x24, 1}), then(named(0x60, "int"), bytes({0x53, 1}))), "#1127"},
        {"newfunction", [](AbcProgram& p) { return Bytes(W().U8(0x40).U30(p.Method({}, W().U8(0x47))).U8(0x95)); },
         "function"},
        {"a global prototype", then(named(0x60, "Object"), then(named(0x66, "prototype"), bytes({0x95}))), "object"},
        {"Array.prototype.push", then(named(0x60, "Array"), then(named(0x66, "prototype"), then(named(0x66, "push"), bytes({0x95})))), "function"},
        {"String.prototype.charAt", then(named(0x60, "String"), then(named(0x66, "prototype"), then(named(0x66, "charAt"), bytes({0x95})))), "function"},
        {"Object.prototype.toString", then(named(0x60, "Object"), then(named(0x66, "prototype"), then(named(0x66, "toString"), bytes({0x95})))), "function"},
        {"Number.prototype.toFixed", then(named(0x60, "Number"), then(named(0x66, "prototype"), then(named(0x66, "toFixed"), bytes({0x95})))), "function"},
        {"Function.prototype.apply", then(named(0x60, "Function"), then(named(0x66, "prototype"), then(named(0x66, "apply"), bytes({0x95})))), "function"},
        {"typeof a class", then(named(0x60, "Object"), bytes({0x95})), "object"},
        {"a lookup through a namespace set", [](AbcProgram& p) {
             p.Block.NamespaceSets.push_back({p.Namespace(0x05, "private"), p.Public});
             p.Block.Multinames.push_back(abctest::SetName(p.String("Math"), uint32_t(p.Block.NamespaceSets.size())));
             const uint32_t math = uint32_t(p.Block.Multinames.size());
             return Bytes(W().U8(0x5D).U30(math).U8(0x66).U30(math).U8(0x66).U30(p.Name("PI")).U8(0x73));
         }, "3"},
        // type names as other compilers write them: Vector.<int> as a type name, names in a set
        {"coerce, istype and astype to Vector.<int>", [](AbcProgram& p) {
             const uint32_t vec = p.Name("Vector", p.Namespace(0x16, "__AS3__.vec"));
             p.Block.Multinames.push_back(abctest::TypeName(vec, p.Name("int")));
             const uint32_t t = uint32_t(p.Block.Multinames.size());
             return Bytes(W().U8(0x60).U30(vec).U8(0x60).U30(p.Name("int")).U8(0x53).U30(1).U8(0x24).U8(2).U8(0x42).U30(1)
                              .U8(0x80).U30(t).U8(0x2A).U8(0xB2).U30(t).U8(0x2B).U8(0x86).U30(t)
                              .U8(0x66).U30(p.Name("length")).U8(0xA0));
         }, "3"},
        {"istype Vector.<int> of an Array", [](AbcProgram& p) {
             const uint32_t vec = p.Name("Vector", p.Namespace(0x16, "__AS3__.vec"));
             p.Block.Multinames.push_back(abctest::TypeName(vec, p.Name("int")));
             return Bytes(W().U8(0x56).U30(0).U8(0xB2).U30(uint32_t(p.Block.Multinames.size())));
         }, "false"},
        {"coerce, istype and astype through a name set", [](AbcProgram& p) {
             p.Block.NamespaceSets.push_back({p.Namespace(0x05, "private"), p.Public});
             p.Block.Multinames.push_back(abctest::SetName(p.String("String"), uint32_t(p.Block.NamespaceSets.size())));
             const uint32_t t = uint32_t(p.Block.Multinames.size());
             return Bytes(W().U8(0x24).U8(5).U8(0x80).U30(t).U8(0x2A).U8(0xB2).U30(t).U8(0x2B).U8(0x86).U30(t).U8(0xA0));
         }, "true5"},
        {"applytype of a type held in a register", [](AbcProgram& p) {
             const uint32_t vec = p.Name("Vector", p.Namespace(0x16, "__AS3__.vec"));
             return Bytes(W().U8(0x60).U30(p.Name("String")).U8(0xD5).U8(0x60).U30(vec).U8(0xD1).U8(0x53).U30(1)
                              .U8(0x24).U8(1).U8(0x42).U30(1).U8(0x2C).U30(p.String("x")).U8(0xA0));
         }, "nullx"},
        {"checkfilter of a text", then(text("a"), bytes({0x78})), "#1123"},
        {"checkfilter of null", bytes({0x20, 0x78}), "#1123"},
        {"checkfilter of undefined", bytes({0x21, 0x78}), "#1123"},
        {"esc_xattr of an int", bytes({0x24, 5, 0x72}), "5"},
        {"the long forms of registers 2 and 3", bytes({0x24, 3, 0x63, 2, 0x62, 2, 0x63, 3, 0x62, 3}), "3"},
        {"declocal_i of a register never written", bytes({0xC3, 2, 0xD2}), "-1"},
        {"inclocal of a register never written", bytes({0x92, 2, 0xD2}), "NaN"},
        {"Array.prototype by findpropstrict and getproperty", then(named(0x5D, "Array"), then(named(0x66, "Array"),
             then(named(0x66, "prototype"), then(named(0x60, "Array"), then(named(0x66, "prototype"), bytes({0xAC})))))), "true"},
        {"Object.prototype.constructor", then(named(0x60, "Object"), then(named(0x66, "prototype"),
             then(named(0x66, "constructor"), then(named(0x60, "Object"), bytes({0xAB}))))), "true"},
        {"a function whose unrun body holds dxns", [](AbcProgram& p) {
             const uint32_t f = p.Method({}, W().U8(0x06).U30(p.String("u")).U8(0x47), 8, 0x40);
             return Bytes(W().U8(0x40).U30(f).U8(0x95));
         }, "function"},
        // what other compilers write: a coercion and records that do nothing
        {"coerce_b", bytes({0x24, 1, 0x81}), "true"},
        // debugging records
        {"bkpt", bytes({0x24, 1, 0x01}), "1"},
        {"timestamp", bytes({0x24, 1, 0xF3}), "1"},
        // what the VM does not take: VerifyError 1001 when the method is first called
        {"dxnslate", then(text("http://x/"), bytes({0x07})), "#1001"},
        {"sxi8", bytes({0x24, 1, 0x51}), "#1001"},
        {"li8", bytes({0x24, 1, 0x35}), "#1001"},
        {"esc_xelem", then(text("a"), bytes({0x71})), "#1001"},
        {"debug records", [](AbcProgram& p) {
             const uint32_t s = p.String("f.as");
             return Bytes(W().U8(0x24).U8(4).U8(0xF1).U30(s).U8(0xF0).U30(9).U8(0xEF).U8(1).U30(s).U8(0).U30(0));
         }, "4"},
        {"nop, label and a debug record naming a register past the locals", [](AbcProgram& p) {
             return Bytes(W().U8(0x02).U8(0x09).U8(0xEF).U8(1).U30(p.String("x")).U8(30).U30(0).U8(0x24).U8(1));
         }, "1"},
    };
    for (const auto& c : cases) {
        AbcProgram p;
        TraceScript(p, c.Value(p));
        const std::string got = RunForText(p);
        const std::string expected = c.Expected[0] == '#' ? c.Expected : std::string(c.Expected) + "\n";
        EXPECT_EQ(got, expected) << c.Name;
    }
}

namespace {

// Code with named places: branches and switch cases name the place they go to.
class Asm {
public:
    Asm& B(std::initializer_list<uint8_t> bytes)
    {
        Code.insert(Code.end(), bytes);
        return *this;
    }
    Asm& Raw(const Bytes& bytes)
    {
        Code.insert(Code.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Asm& At(const std::string& place)
    {
        Places[place] = Code.size();
        return *this;
    }
    Asm& Br(uint8_t code, const std::string& place)
    {
        Code.push_back(code);
        Fixes.push_back({Code.size(), Code.size() + 3, place});
        return B({0, 0, 0});
    }
    // lookupswitch: offsets count from the instruction's own start.
    Asm& Switch(const std::string& otherwise, const std::vector<std::string>& cases)
    {
        const size_t start = Code.size();
        Code.push_back(0x1B);
        Fixes.push_back({Code.size(), start, otherwise});
        B({0, 0, 0});
        Raw(W().U30(uint32_t(cases.size() - 1)));
        for (const std::string& c : cases) {
            Fixes.push_back({Code.size(), start, c});
            B({0, 0, 0});
        }
        return *this;
    }
    uint32_t Place(const std::string& place) const { return uint32_t(Places.at(place)); }
    Bytes Done() const
    {
        Bytes out = Code;
        for (const Fix& f : Fixes) {
            const int32_t offset = int32_t(Places.at(f.Place)) - int32_t(f.Base);
            out[f.At] = uint8_t(offset);
            out[f.At + 1] = uint8_t(offset >> 8);
            out[f.At + 2] = uint8_t(offset >> 16);
        }
        return out;
    }

private:
    struct Fix {
        size_t At, Base;
        std::string Place;
    };
    Bytes Code;
    std::map<std::string, size_t> Places;
    std::vector<Fix> Fixes;
};

} // namespace

TEST_F(ScriptInterpreterTest, CodeOtherCompilersWriteIsAcceptedAndRuns)
{
    // Each program leaves one value, traced; the loops and joins are as compilers lay them out.
    const struct {
        const char* Name;
        std::function<Bytes(AbcProgram&)> Value;
        const char* Expected;
    } cases[] = {
        {"a loop head reached as an int and then as a Number",
         [](AbcProgram& p) {
             return Asm().B({0x24, 0, 0xD5}).Br(0x10, "test").At("loop").B({0x09, 0xD1})
                 .Raw(W().U8(0x2F).U30(p.Double(0.5))).B({0xA0, 0xD5})
                 .At("test").B({0xD1, 0x24, 2}).Br(0x15, "loop").B({0xD1}).Done();
         }, "2"},
        {"a fused loop test reached as an int and then as a Number",
         [](AbcProgram& p) {
             return Asm().B({0x24, 0, 0xD5, 0x24, 2, 0xD6}).Br(0x10, "test").At("loop").B({0x09, 0xD1})
                 .Raw(W().U8(0x2F).U30(p.Double(0.5))).B({0xA0, 0xD5})
                 .At("test").B({0xD1, 0xD2}).Br(0x15, "loop").B({0xD1}).Done();
         }, "2"},
        {"a loop whose int counter becomes a text",
         [](AbcProgram& p) {
             return Asm().B({0x24, 0, 0xD5}).Br(0x10, "test").At("loop").B({0x09})
                 .Raw(W().U8(0x2C).U30(p.String("9"))).B({0xD5})
                 .At("test").B({0xD1, 0x24, 5}).Br(0x15, "loop").B({0xD1}).Done();
         }, "9"},
        {"a loop whose Boolean becomes an int",
         [](AbcProgram&) {
             return Asm().B({0x26, 0xD5, 0x24, 0, 0xD6}).Br(0x10, "test").At("loop").B({0x09, 0x24, 0, 0xD5, 0xC2, 2})
                 .At("test").B({0xD1}).Br(0x11, "loop").B({0xD2}).Done();
         }, "1"},
        {"a jump over code that would not verify",
         [](AbcProgram&) {
             return Asm().Br(0x10, "on").B({0x29, 0x29, 0x29, 0x62, 0xC8, 0x01, 0x1D, 0x30}).At("on")
                 .B({0x24, 7, 0x63, 7}).B({0x24, 7}).Done();
         }, "7"},
        {"a switch of 300 cases going back to its loop",
         [](AbcProgram&) {
             std::vector<std::string> cases(300, "loop");
             cases[1] = "out";
             return Asm().B({0x24, 0, 0xD5}).At("loop").B({0x09, 0xD1, 0xC0, 0xD5, 0xD1}).Switch("loop", cases)
                 .At("out").B({0xD1}).Done();
         }, "1"},
        {"a switch going forward and back",
         [](AbcProgram&) {
             return Asm().B({0x24, 0, 0xD5}).Br(0x10, "pick").At("two").B({0x09, 0x24, 2, 0xD5}).Br(0x10, "pick")
                 .At("one").B({0x09, 0x24, 1, 0xD5}).Br(0x10, "pick").At("pick").B({0xD1})
                 .Switch("end", {"one", "two"}).At("end").B({0xD1}).Done();
         }, "2"},
        {"for-in with hasnext2 and nextvalue",
         [](AbcProgram& p) {
             return Asm().Raw(W().U8(0x2C).U30(p.String("a"))).B({0x24, 1}).Raw(W().U8(0x2C).U30(p.String("b")))
                 .B({0x24, 2, 0x55, 2, 0x82, 0xD5, 0x24, 0, 0xD6, 0x24, 0, 0xD7}).Br(0x10, "test")
                 .At("loop").B({0x09, 0xD3, 0xD1, 0xD2, 0x23, 0xA0, 0xD7})
                 .At("test").B({0x32, 1, 2}).Br(0x11, "loop").B({0xD3}).Done();
         }, "3"},
        {"for-in with hasnext and nextname",
         [](AbcProgram& p) {
             return Asm().Raw(W().U8(0x2C).U30(p.String("a"))).B({0x24, 1}).Raw(W().U8(0x2C).U30(p.String("b")))
                 .B({0x24, 2, 0x55, 2, 0xD5, 0x24, 0, 0xD6}).Raw(W().U8(0x2C).U30(p.String(""))).B({0xD7})
                 .Br(0x10, "test").At("loop").B({0x09, 0xD3, 0xD1, 0xD2, 0x1E, 0xA0, 0xD7})
                 .At("test").B({0xD1, 0xD2, 0x1F, 0x2A, 0xD6}).Br(0x11, "loop").B({0xD3, 0x66})
                 .Raw(W().U30(p.Name("length"))).Done();
         }, "2"},
        {"a loop body without a label, reached only by the test after it",
         [](AbcProgram&) {
             return Asm().B({0x24, 0, 0xD5}).Br(0x10, "test").At("body").B({0x24, 5, 0xD5}).Br(0x10, "end")
                 .At("test").B({0xD1}).Br(0x12, "body").At("end").B({0xD1}).Done();
         }, "5"},
        {"switch cases without labels before their switch",
         [](AbcProgram& p) {
             return Asm().Br(0x10, "pick").At("one").Raw(W().U8(0x2C).U30(p.String("one"))).B({0xD5}).Br(0x10, "end")
                 .At("two").Raw(W().U8(0x2C).U30(p.String("two"))).B({0xD5}).Br(0x10, "end")
                 .At("pick").B({0x24, 1}).Switch("one", {"one", "two"}).At("end").B({0xD1}).Done();
         }, "two"},
        {"a case reading a register its switch set after the jump",
         [](AbcProgram&) {
             return Asm().B({0x24, 3, 0xD5}).Br(0x10, "pick").At("one").B({0xD1, 0x73, 0xD6}).Br(0x10, "end")
                 .At("pick").B({0x24, 7, 0xD5, 0x24, 0}).Switch("end", {"one"}).At("end").B({0xD2}).Done();
         }, "7"},
        {"getglobalscope with a slot read and write",
         [](AbcProgram&) { return Bytes{0x24, 7, 0x64, 0x2B, 0x6D, 1, 0x64, 0x6C, 1}; }, "7"},
        {"setglobalslot and getglobalslot",
         [](AbcProgram&) { return Bytes{0x24, 8, 0x6F, 1, 0x6E, 1}; }, "8"},
    };
    for (const auto& c : cases) {
        AbcProgram p;
        const uint32_t trace = p.Name("trace");
        p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(trace), c.Value(p),
                                   W().U8(op::CallPropVoid).U30(trace).U30(1).U8(op::ReturnVoid)})),
                 abctest::Traits({abctest::SlotTrait(p.Name("g"), 1, 0)}));
        Output.Text.clear();
        const bool ran = Run(p);
        EXPECT_TRUE(ran) << c.Name << " " << PendingNumber();
        EXPECT_EQ(Output.Text, std::string(c.Expected) + "\n") << c.Name;
    }
}

TEST_F(ScriptInterpreterTest, AuditOfTheFormsOtherCompilersEmit)
{
    // trace(code's value), or "#n" for the error it leaves. Stack, register, branch, switch,
    // scope, coercion and constant forms as compilers other than the usual one write them; the
    // refusals of bodies that break the rules are MethodTracerTest's.
    using Code = std::function<Bytes(AbcProgram&)>;
    const auto bytes = [](std::initializer_list<uint8_t> b) { return [v = Bytes(b)](AbcProgram&) { return v; }; };
    const auto text = [](AbcProgram& p, const char* s) { return Bytes(W().U8(op::PushString).U30(p.String(s))); };
    const auto number = [](AbcProgram& p, double v) { return Bytes(W().U8(op::PushDouble).U30(p.Double(v))); };
    const auto uintMax = [](AbcProgram& p) {
        p.Block.UInts.push_back(4294967295u);
        return Bytes(W().U8(0x2E).U30(uint32_t(p.Block.UInts.size())));
    };
    // {x: 5} pushed as a with scope over the script's global.
    const auto withX = [](AbcProgram& p) {
        return Bytes(W().U8(op::PushString).U30(p.String("x")).U8(op::PushByte).U8(5).U8(op::NewObject).U30(1).U8(0x1C));
    };
    // A switch of two cases on the index the bytes push: 0, 1, or 9 for the default.
    const auto switchOn = [](const Bytes& index) {
        return Asm().Raw(index).Switch("other", {"zero", "one"}).At("zero").B({0x24, 0}).Br(0x10, "end")
            .At("one").B({0x24, 1}).Br(0x10, "end").At("other").B({0x24, 9}).At("end").Done();
    };
    // {x: value}.x, a value the tracer knows only as Object.
    const auto property = [](AbcProgram& p, const Bytes& value) {
        return Cat({W().U8(op::PushString).U30(p.String("x")), value,
                    W().U8(op::NewObject).U30(1).U8(0x66).U30(p.Name("x"))});
    };
    const struct {
        const char* Name;
        Code Value;
        const char* Expected;
    } cases[] = {
        // stack forms on typed values
        {"bkptline", bytes({0x24, 4, 0xF2, 7}), "4"},
        {"bkpt and timestamp", bytes({0x01, 0x24, 4, 0xF3}), "4"},
        {"swap of an int and a Number, subtract",
         [&](AbcProgram& p) { return Cat({W().U8(0x24).U8(1), number(p, 2.5), W().U8(0x2B).U8(0xA1)}); }, "1.5"},
        {"swap of a Number and an int, subtract_i",
         [&](AbcProgram& p) { return Cat({number(p, 7.9), W().U8(0x24).U8(2).U8(0x2B).U8(0xC6)}); }, "-5"},
        {"dup of a Number, add_i", [&](AbcProgram& p) { return Cat({number(p, 2.5), W().U8(0x2A).U8(0xC5)}); }, "4"},
        {"pop of a Number under an int", [&](AbcProgram& p) { return Cat({W().U8(0x24).U8(3), number(p, 2.5), W().U8(0x29)}); },
         "3"},
        // integer forms on mixed operands
        {"add_i of an int and a text", [&](AbcProgram& p) { return Cat({W().U8(0x24).U8(2), text(p, "3.7"), W().U8(0xC5)}); },
         "5"},
        {"subtract_i of true and null", bytes({0x26, 0x20, 0xC6}), "1"},
        {"negate_i of a text", [&](AbcProgram& p) { return Cat({text(p, "7.5"), W().U8(0xC4)}); }, "-7"},
        {"increment_i of undefined", bytes({0x21, 0xC0}), "1"},
        {"add_i past int max", [](AbcProgram& p) { return Bytes(W().U8(0x2D).U30(p.Int(2147483647)).U8(0x24).U8(1).U8(0xC5)); },
         "-2147483648"},
        {"increment of int max", [](AbcProgram& p) { return Bytes(W().U8(0x2D).U30(p.Int(2147483647)).U8(0x91)); },
         "2147483648"},
        {"decrement_i of a uint max", [&](AbcProgram& p) { return Cat({uintMax(p), W().U8(0xC1)}); }, "-2"},
        {"inclocal of a uint max register",
         [&](AbcProgram& p) { return Cat({uintMax(p), W().U8(0xD5).U8(0x92).U8(1).U8(0xD1)}); }, "4294967296"},
        {"inclocal_i of a uint max register",
         [&](AbcProgram& p) { return Cat({uintMax(p), W().U8(0xD5).U8(0xC2).U8(1).U8(0xD1)}); }, "0"},
        {"getlocal, increment_i, setlocal of a Number register",
         [&](AbcProgram& p) { return Cat({number(p, 2.5), W().U8(0xD5).U8(0xD1).U8(0xC0).U8(0xD5).U8(0xD1)}); }, "3"},
        {"getlocal, increment, setlocal of an int register at int max",
         [](AbcProgram& p) {
             return Bytes(W().U8(0x2D).U30(p.Int(2147483647)).U8(0xD5).U8(0xD1).U8(0x91).U8(0xD5).U8(0xD1));
         }, "2147483648"},
        {"getlocal, decrement, convert_u, setlocal of an int register at 0",
         bytes({0x24, 0, 0xD5, 0xD1, 0x93, 0x74, 0xD5, 0xD1}), "4294967295"},
        // the same sequences where no one in-place step gives their result
        {"getlocal, increment_i, convert_d, setlocal of a Number register",
         [&](AbcProgram& p) { return Cat({number(p, 2.5), W().U8(0xD5).U8(0xD1).U8(0xC0).U8(0x75).U8(0xD5).U8(0xD1)}); }, "3"},
        {"getlocal, increment_i, convert_d, setlocal of an int register at int max",
         [](AbcProgram& p) {
             return Bytes(W().U8(0x2D).U30(p.Int(2147483647)).U8(0xD5).U8(0xD1).U8(0xC0).U8(0x75).U8(0xD5).U8(0xD1));
         }, "-2147483648"},
        {"getlocal, increment, convert_i, setlocal of a Number register at -0.5",
         [&](AbcProgram& p) { return Cat({number(p, -0.5), W().U8(0xD5).U8(0xD1).U8(0x91).U8(0x73).U8(0xD5).U8(0xD1)}); }, "0"},
        {"getlocal, increment, convert_i, setlocal of a text register",
         [&](AbcProgram& p) { return Cat({text(p, "x"), W().U8(0xD5).U8(0xD1).U8(0x91).U8(0x73).U8(0xD5).U8(0xD1)}); }, "0"},
        {"getlocal, increment, convert_u, setlocal of a Number register",
         [&](AbcProgram& p) { return Cat({number(p, 2.5), W().U8(0xD5).U8(0xD1).U8(0x91).U8(0x74).U8(0xD5).U8(0xD1)}); }, "3"},
        {"declocal of a text register", [&](AbcProgram& p) { return Cat({text(p, "x"), W().U8(0xD5).U8(0x94).U8(1).U8(0xD1)}); },
         "NaN"},
        // arithmetic and shifts on ints and uints: results as Number unless the form is an int one
        {"add of int max and 1", [](AbcProgram& p) { return Bytes(W().U8(0x2D).U30(p.Int(2147483647)).U8(0x24).U8(1).U8(0xA0)); },
         "2147483648"},
        {"multiply of two ints past int", [](AbcProgram& p) { return Bytes(W().U8(0x2D).U30(p.Int(65536)).U8(0x2A).U8(0xA2)); },
         "4294967296"},
        {"subtract of uint max and -1", [&](AbcProgram& p) { return Cat({uintMax(p), W().U8(0x24).U8(0xFF).U8(0xA1)}); },
         "4294967296"},
        {"negate of int min", [](AbcProgram& p) { return Bytes(W().U8(0x2D).U30(p.Int(-2147483647 - 1)).U8(0x90)); },
         "2147483648"},
        {"divide of two ints", bytes({0x24, 7, 0x24, 2, 0xA3}), "3.5"},
        {"modulo of a negative int", bytes({0x24, 0xF9, 0x24, 2, 0xA4}), "-1"},
        {"lshift of uint max", [&](AbcProgram& p) { return Cat({uintMax(p), W().U8(0x24).U8(1).U8(0xA5)}); }, "-2"},
        {"urshift of -1 by 0", bytes({0x24, 0xFF, 0x24, 0, 0xA7}), "4294967295"},
        {"increment_i of uint max", [&](AbcProgram& p) { return Cat({uintMax(p), W().U8(0xC0)}); }, "0"},
        {"getlocal, increment_i, setlocal of a uint max register",
         [&](AbcProgram& p) { return Cat({uintMax(p), W().U8(0xD5).U8(0xD1).U8(0xC0).U8(0xD5).U8(0xD1)}); }, "0"},
        {"getlocal, decrement_i, convert_u, setlocal of a uint register at 0",
         bytes({0x24, 0, 0x74, 0xD5, 0xD1, 0xC1, 0x74, 0xD5, 0xD1}), "4294967295"},
        {"inclocal_i of a Number register at -0.5",
         [&](AbcProgram& p) { return Cat({number(p, -0.5), W().U8(0xD5).U8(0xC2).U8(1).U8(0xD1)}); }, "1"},
        // a register a loop kills, read at the loop head as the int it held on entry
        {"kill inside a loop, read at the head",
         [](AbcProgram&) {
             return Asm().B({0x24, 3, 0xD5, 0x24, 0, 0xD6}).At("head").B({0x09, 0xD1, 0x24, 1, 0xA0, 0xD7, 0x08, 1})
                 .B({0xD2, 0xC0, 0xD6, 0xD2, 0x24, 2}).Br(0x15, "head").B({0xD3}).Done();
         }, "NaN"},
        {"kill inside a loop, then a text written before the head",
         [&](AbcProgram& p) {
             return Asm().B({0x24, 3, 0xD5, 0x24, 0, 0xD6}).At("head").B({0x09, 0xD1, 0x24, 1, 0xA0, 0xD7, 0x08, 1})
                 .Raw(text(p, "t")).B({0xD5, 0xD2, 0xC0, 0xD6, 0xD2, 0x24, 2}).Br(0x15, "head").B({0xD3}).Done();
         }, "t1"},
        // typed forms traced with a register's type at the loop head, run again after it changed
        {"an int increment in place, run again on a Number",
         [&](AbcProgram& p) {
             return Asm().B({0x24, 0, 0xD5, 0x24, 0, 0xD6}).At("head").B({0x09, 0xD1, 0xC0, 0xD5, 0xD1, 0xD7})
                 .Raw(number(p, 2.5)).B({0xD5, 0xD2, 0xC0, 0xD6, 0xD2, 0x24, 2}).Br(0x15, "head").B({0xD3}).Done();
         }, "3"},
        {"a Number add, run again on texts",
         [&](AbcProgram& p) {
             return Asm().Raw(number(p, 0.5)).B({0xD5, 0x24, 0, 0xD6}).At("head").B({0x09, 0xD1, 0xD1, 0xA0, 0xD7})
                 .Raw(text(p, "a")).B({0xD5, 0xD2, 0xC0, 0xD6, 0xD2, 0x24, 2}).Br(0x15, "head").B({0xD3}).Done();
         }, "aa"},
        {"a Boolean test, run again on a text",
         [&](AbcProgram& p) {
             return Asm().B({0x26, 0xD5, 0x24, 0, 0xD6}).At("head").B({0x09, 0xD2, 0xC0, 0xD6, 0xD1}).Br(0x12, "out")
                 .Raw(text(p, "")).B({0xD5, 0xD2, 0x24, 5}).Br(0x15, "head").At("out").B({0xD2}).Done();
         }, "2"},
        // iteration
        {"hasnext2 with one register for both", bytes({0x55, 0, 0xD5, 0x32, 1, 1}), "#1124"},
        {"hasnext2 over null", bytes({0x20, 0xD5, 0x24, 0, 0xD6, 0x32, 1, 2}), "false"},
        {"nextname of an array", bytes({0x24, 7, 0x56, 1, 0x24, 1, 0x1E}), "0"},
        {"nextvalue of an array", bytes({0x24, 7, 0x56, 1, 0x24, 1, 0x23}), "7"},
        {"hasnext of an empty array", bytes({0x56, 0, 0x24, 0, 0x1F}), "0"},
        // switches on indexes of other kinds
        {"lookupswitch of -1 takes the default",
         [](AbcProgram&) {
             return Asm().B({0x24, 0xFF}).Switch("other", {"zero"}).At("zero").B({0x24, 0}).Br(0x10, "end")
                 .At("other").B({0x24, 9}).At("end").Done();
         }, "9"},
        {"lookupswitch past its cases takes the default",
         [](AbcProgram&) {
             return Asm().B({0x24, 2}).Switch("other", {"zero", "one"}).At("zero").B({0x24, 0}).Br(0x10, "end")
                 .At("one").B({0x24, 1}).Br(0x10, "end").At("other").B({0x24, 9}).At("end").Done();
         }, "9"},
        {"lookupswitch of a Number index",
         [&](AbcProgram& p) { return switchOn(Bytes(number(p, 1.0))); }, "1"},
        // the index is taken as an int first
        {"lookupswitch of 1.7", [&](AbcProgram& p) { return switchOn(number(p, 1.7)); }, "1"},
        {"lookupswitch of true", [&](AbcProgram&) { return switchOn({0x26}); }, "1"},
        {"lookupswitch of \"1\"", [&](AbcProgram& p) { return switchOn(text(p, "1")); }, "1"},
        {"lookupswitch of a text that is no number", [&](AbcProgram& p) { return switchOn(text(p, "x")); }, "0"},
        {"lookupswitch of undefined", [&](AbcProgram&) { return switchOn({0x21}); }, "0"},
        // branches on NaN and on values of no number type
        {"iftrue of NaN", [](AbcProgram&) { return Asm().B({0x28}).Br(0x11, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "0"},
        {"iffalse of NaN", [](AbcProgram&) { return Asm().B({0x28}).Br(0x12, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "1"},
        {"ifstricteq of NaN and NaN", [](AbcProgram&) { return Asm().B({0x28, 0x28}).Br(0x19, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "0"},
        {"ifstrictne of NaN and NaN", [](AbcProgram&) { return Asm().B({0x28, 0x28}).Br(0x1A, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "1"},
        {"ifngt of an int and NaN", [](AbcProgram&) { return Asm().B({0x24, 1, 0x28}).Br(0x0E, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "1"},
        {"ifnge of a text and an int", [&](AbcProgram& p) { return Asm().Raw(text(p, "x")).B({0x24, 1}).Br(0x0F, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "1"},
        {"iflt of a text and an int", [&](AbcProgram& p) { return Asm().Raw(text(p, "0")).B({0x24, 1}).Br(0x15, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "1"},
        {"iftrue of \"0\"", [&](AbcProgram& p) { return Asm().Raw(text(p, "0")).Br(0x11, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "1"},
        {"iffalse of undefined", [](AbcProgram&) { return Asm().B({0x21}).Br(0x12, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "1"},
        {"ifeq of null and undefined", [](AbcProgram&) { return Asm().B({0x20, 0x21}).Br(0x13, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "1"},
        {"ifstricteq of null and undefined", [](AbcProgram&) { return Asm().B({0x20, 0x21}).Br(0x19, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "0"},
        {"ifeq of an int and a text", [&](AbcProgram& p) { return Asm().B({0x24, 1}).Raw(text(p, "1")).Br(0x13, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "1"},
        {"ifgt of uint max and -1", [&](AbcProgram& p) { return Asm().Raw(uintMax(p)).B({0x24, 0xFF}).Br(0x17, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "1"},
        {"ifle of uint max and an int", [&](AbcProgram& p) { return Asm().Raw(uintMax(p)).B({0x24, 5}).Br(0x16, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "0"},
        {"ifstricteq of an int and the same Number", [&](AbcProgram& p) { return Asm().B({0x24, 2}).Raw(number(p, 2.0)).Br(0x19, "t").B({0x24, 0}).Br(0x10, "e").At("t").B({0x24, 1}).At("e").Done(); },
         "1"},
        // with scopes
        {"getlex of a name in a with scope", [&](AbcProgram& p) { return Cat({withX(p), W().U8(0x60).U30(p.Name("x")), W().U8(0x1D)}); },
         "5"},
        {"findpropstrict, getproperty of a name in a with scope",
         [&](AbcProgram& p) { return Cat({withX(p), W().U8(0x5D).U30(p.Name("x")).U8(0x66).U30(p.Name("x")).U8(0x1D)}); }, "5"},
        {"findproperty, setproperty in a with scope, read back",
         [&](AbcProgram& p) {
             return Cat({withX(p), W().U8(0x5E).U30(p.Name("x")).U8(0x24).U8(8).U8(0x61).U30(p.Name("x"))
                                       .U8(0x65).U8(1).U8(0x66).U30(p.Name("x")).U8(0x1D)});
         }, "8"},
        {"getscopeobject of a with scope", [&](AbcProgram& p) { return Cat({withX(p), W().U8(0x65).U8(1).U8(0x95).U8(0x1D)}); },
         "object"},
        {"getglobalscope under a with scope", [&](AbcProgram& p) { return Cat({withX(p), W().U8(0x64).U8(0xD0).U8(0xAC).U8(0x1D)}); },
         "true"},
        {"getlex of a with scope's name in a function made inside it",
         [&](AbcProgram& p) {
             const uint32_t f = p.Method({}, W().U8(0x60).U30(p.Name("x")).U8(0x48));
             return Cat({withX(p), W().U8(0x40).U30(f).U8(0x20).U8(0x41).U30(0).U8(0x1D)});
         }, "5"},
        {"getouterscope of a with scope in a function made inside it",
         [&](AbcProgram& p) {
             const uint32_t f = p.Method({}, W().U8(0x67).U30(1).U8(0x66).U30(p.Name("x")).U8(0x48));
             return Cat({withX(p), W().U8(0x40).U30(f).U8(0x20).U8(0x41).U30(0).U8(0x1D)});
         }, "5"},
        {"a with scope pushed and popped by each turn of a loop",
         [&](AbcProgram& p) {
             return Asm().B({0x24, 0, 0xD5}).At("head").B({0x09}).Raw(withX(p)).Raw(W().U8(0x60).U30(p.Name("x")))
                 .B({0xD1, 0xA0, 0xD6, 0x1D, 0xC2, 1, 0xD1, 0x24, 3}).Br(0x15, "head").B({0xD2}).Done();
         }, "7"},
        {"pushwith of null", bytes({0x20, 0x1C, 0x1D, 0x24, 1}), "#1009"},
        {"pushwith of undefined", bytes({0x21, 0x1C, 0x1D, 0x24, 1}), "#1010"},
        // coercions and type tests with names that resolve to nothing
        {"astype of a missing type", [](AbcProgram& p) { return Bytes(W().U8(0x24).U8(1).U8(0x86).U30(p.Name("Missing"))); },
         "#1014"},
        {"istype of a missing type", [](AbcProgram& p) { return Bytes(W().U8(0x24).U8(1).U8(0xB2).U30(p.Name("Missing"))); },
         "#1014"},
        {"astype of a missing type that never runs",
         [](AbcProgram& p) { return Asm().Br(0x10, "e").B({0x24, 1, 0x86}).Raw(W().U30(p.Name("Missing"))).B({0x29}).At("e").B({0x24, 2}).Done(); },
         "2"},
        {"coerce to a missing type that never runs",
         [](AbcProgram& p) { return Asm().B({0x24, 2, 0x27}).Br(0x11, "e").B({0x24, 1, 0x80}).Raw(W().U30(p.Name("Missing"))).B({0x29}).At("e").Done(); },
         "#1014"},
        {"convert_s of undefined", bytes({0x21, 0x70}), "undefined"},
        {"convert_i of a text", [&](AbcProgram& p) { return Cat({text(p, "-3.9"), W().U8(0x73)}); }, "-3"},
        {"convert_u of a Number", [&](AbcProgram& p) { return Cat({number(p, -1.5), W().U8(0x74)}); }, "4294967295"},
        {"convert_d of null", bytes({0x20, 0x75}), "0"},
        {"convert_d of undefined", bytes({0x21, 0x75}), "NaN"},
        {"convert_b of an object", bytes({0x55, 0, 0x76}), "true"},
        // coerce_i, _u, _d and _b convert as the convert forms; coerce_o turns undefined into null
        {"coerce_i of 2.7", [&](AbcProgram& p) { return Cat({number(p, 2.7), W().U8(0x83)}); }, "2"},
        {"coerce_i of -2.7", [&](AbcProgram& p) { return Cat({number(p, -2.7), W().U8(0x83)}); }, "-2"},
        {"coerce_i of \"12\"", [&](AbcProgram& p) { return Cat({text(p, "12"), W().U8(0x83)}); }, "12"},
        {"coerce_i of NaN", bytes({0x28, 0x83}), "0"},
        {"coerce_i of undefined", bytes({0x21, 0x83}), "0"},
        {"coerce_i of a property holding \"12\"", [&](AbcProgram& p) { return Cat({property(p, text(p, "12")), W().U8(0x83)}); },
         "12"},
        {"coerce_u of -1", bytes({0x24, 0xFF, 0x88}), "4294967295"},
        {"coerce_u of a property holding -1", [&](AbcProgram& p) { return Cat({property(p, {0x24, 0xFF}), W().U8(0x88)}); },
         "4294967295"},
        {"coerce_d of \"1e3\"", [&](AbcProgram& p) { return Cat({text(p, "1e3"), W().U8(0x84)}); }, "1000"},
        {"coerce_d of null", bytes({0x20, 0x84}), "0"},
        {"coerce_d of undefined", bytes({0x21, 0x84}), "NaN"},
        {"coerce_b of \"\"", [&](AbcProgram& p) { return Cat({text(p, ""), W().U8(0x81)}); }, "false"},
        {"coerce_b of \"0\"", [&](AbcProgram& p) { return Cat({text(p, "0"), W().U8(0x81)}); }, "true"},
        {"coerce_b of 0", bytes({0x24, 0, 0x81}), "false"},
        {"coerce_b of NaN", bytes({0x28, 0x81}), "false"},
        {"coerce_b of null", bytes({0x20, 0x81}), "false"},
        {"coerce_b of an object", bytes({0x55, 0, 0x81}), "true"},
        {"coerce_b of a property holding 0", [&](AbcProgram& p) { return Cat({property(p, {0x24, 0}), W().U8(0x81)}); },
         "false"},
        {"coerce_o of undefined", bytes({0x21, 0x89}), "null"},
        {"coerce_o of null", bytes({0x20, 0x89}), "null"},
        {"coerce_o of 5", bytes({0x24, 5, 0x89}), "5"},
        {"coerce_o of a missing property", [](AbcProgram& p) { return Bytes(W().U8(0x55).U30(0).U8(0x66).U30(p.Name("x")).U8(0x89)); },
         "null"},
        {"coerce_o of a property holding a text", [&](AbcProgram& p) { return Cat({property(p, text(p, "t")), W().U8(0x89)}); },
         "t"},
        {"coerce_a of a Number", [&](AbcProgram& p) { return Cat({number(p, 2.5), W().U8(0x82)}); }, "2.5"},
        {"coerce_s of a Number", [&](AbcProgram& p) { return Cat({number(p, 2.5), W().U8(0x85), W().U8(0x95)}); }, "string"},
        {"typeof a Namespace", [](AbcProgram& p) { return Bytes(W().U8(0x31).U30(p.Namespace(0x08, "http://a.example/")).U8(0x95)); },
         "object"},
        {"typeof a function", [](AbcProgram& p) { return Bytes(W().U8(0x60).U30(p.Name("trace")).U8(0x95)); }, "function"},
        {"instanceof of a text and String", [&](AbcProgram& p) { return Cat({text(p, "a"), W().U8(0x60).U30(p.Name("String")).U8(0xB1)}); },
         "true"},
        {"istypelate of an int and Number", [](AbcProgram& p) { return Bytes(W().U8(0x24).U8(1).U8(0x60).U30(p.Name("Number")).U8(0xB3)); },
         "true"},
        {"astypelate of null", [](AbcProgram& p) { return Bytes(W().U8(0x24).U8(1).U8(0x20).U8(0x87)); }, "#1009"},
        {"in of an int name", bytes({0x24, 0, 0x24, 9, 0x56, 1, 0xB4}), "true"},
        // constants
        {"pushshort 0x7FFF", [](AbcProgram&) { return Bytes(W().U8(0x25).U30(0x7FFF)); }, "32767"},
        {"pushshort 0x8000", [](AbcProgram&) { return Bytes(W().U8(0x25).U30(0x8000)); }, "-32768"},
        {"pushint of int min", [](AbcProgram& p) { return Bytes(W().U8(0x2D).U30(p.Int(-2147483647 - 1))); }, "-2147483648"},
        {"pushdouble of -0 as text", [&](AbcProgram& p) { return Cat({number(p, -0.0), W().U8(0x70)}); }, "0"},
        {"pushnamespace", [](AbcProgram& p) { return Bytes(W().U8(0x31).U30(p.Namespace(0x08, "http://a.example/"))); },
         "http://a.example/"},
        {"pushundefined, pushnull, strictequals", bytes({0x21, 0x20, 0xAC}), "false"},
        {"pushundefined, pushnull, equals", bytes({0x21, 0x20, 0xAB}), "true"},
    };
    for (const auto& c : cases) {
        AbcProgram p;
        TraceScript(p, c.Value(p));
        const std::string got = RunForText(p);
        const std::string expected = c.Expected[0] == '#' ? c.Expected : std::string(c.Expected) + "\n";
        EXPECT_EQ(got, expected) << c.Name;
    }
}

TEST_F(ScriptInterpreterTest, HandlersScopesAndParametersAsCompilersLayThemOut)
{
    const auto traceName = [](AbcProgram& p) { return p.Name("trace"); };
    // try { with ({}) throw 7 } catch (e) { trace(e) }: the handler starts with one scope less
    // than the throw had, puts the global and the catch scope back, and is the body's last code.
    // The range is the try body's, or the whole body up to its end or its last byte.
    for (const int range : {0, 1, 2}) {
        AbcProgram p;
        const uint32_t trace = traceName(p);
        const uint32_t e = p.Name("e");
        Asm code;
        code.B({0xD0, 0x30}).At("from").B({0x55, 0, 0x1C, 0x24, 7, 0x03, 0x1D}).At("to").Br(0x10, "end");
        code.At("handler").B({0xD0, 0x30, 0x5A, 0, 0x2A, 0xD5, 0x2A, 0x30, 0x2B, 0x6D, 1}).Raw(W().U8(0x5D).U30(trace));
        code.B({0x65, 1, 0x6C, 1}).Raw(W().U8(0x4F).U30(trace).U30(1)).B({0x1D, 0x08, 1}).At("end").B({0x47});
        const Bytes body = code.Done();
        // Places: from 2, to 9, handler 13 (the jump takes 9-12).
        const uint32_t from = range == 0 ? 2 : 0;
        const uint32_t to = range == 0 ? 9 : range == 1 ? uint32_t(body.size()) : uint32_t(body.size() - 1);
        p.Script(p.Method({}, body, 8, 0, {}, {{from, to, 13, 0, e}}));
        Output.Text.clear();
        EXPECT_TRUE(Run(p)) << range << " " << PendingNumber();
        EXPECT_EQ(Output.Text, "7\n") << "range " << range;
    }

    // function f(a, ...rest) / f(a) using arguments, called with three values.
    for (const uint8_t flags : {uint8_t(0x04), uint8_t(0x01)}) {
        AbcProgram p;
        const uint32_t trace = traceName(p);
        const uint32_t f = p.Method({0}, W().U8(0xD2).U8(0x66).U30(p.Name("length")).U8(0x48), 3, flags);
        p.Script(p.Method({}, W().U8(0xD0).U8(0x30).U8(0x5D).U30(trace).U8(0x40).U30(f).U8(0x20).U8(0x24).U8(1)
                                  .U8(0x24).U8(2).U8(0x24).U8(3).U8(0x41).U30(3).U8(0x4F).U30(trace).U30(1).U8(0x47)));
        Output.Text.clear();
        EXPECT_TRUE(Run(p)) << int(flags) << " " << PendingNumber();
        EXPECT_EQ(Output.Text, flags == 0x04 ? "2\n" : "3\n") << int(flags);
    }

    // Optional parameters of every constant kind, the function called with none.
    {
        AbcProgram p;
        const uint32_t trace = traceName(p);
        p.Block.UInts.push_back(4294967295u);
        const std::vector<std::pair<uint32_t, uint8_t>> optionals = {
            {p.Int(-7), 0x03},    {uint32_t(p.Block.UInts.size()), 0x04},
            {p.Double(2.5), 0x06}, {p.String("s"), 0x01},
            {0x0B, 0x0B},         {0x0A, 0x0A},
            {0x0C, 0x0C},         {0, 0x00},
            {p.Namespace(0x08, "http://n/"), 0x08}, {p.Namespace(0x16, "pk"), 0x16},
        };
        W call;
        call.U8(0x5D).U30(trace);
        for (uint8_t r = 1; r <= 10; ++r) call.U8(0x62).U30(r);
        call.U8(0x4F).U30(trace).U30(10).U8(0x47);
        const uint32_t f = p.Method(std::vector<uint32_t>(10, 0), call, 11, 0, optionals);
        p.Script(p.Method({}, W().U8(0xD0).U8(0x30).U8(0x40).U30(f).U8(0x20).U8(0x41).U30(0).U8(0x29).U8(0x47)));
        Output.Text.clear();
        EXPECT_TRUE(Run(p)) << PendingNumber();
        EXPECT_EQ(Output.Text, "-7 4294967295 2.5 s true false null undefined http://n/ pk\n");
    }

    // An activation holding x, with and without the flag that asks for one.
    for (const uint8_t flags : {uint8_t(0x02), uint8_t(0)}) {
        AbcProgram p;
        const uint32_t trace = traceName(p);
        p.Script(p.Method({}, W().U8(0xD0).U8(0x30).U8(0x57).U8(0x2A).U8(0xD5).U8(0x30).U8(0x65).U8(1).U8(0x24).U8(5)
                                  .U8(0x6D).U8(1).U8(0x5D).U30(trace).U8(0x65).U8(1).U8(0x6C).U8(1).U8(0x4F).U30(trace)
                                  .U30(1).U8(0x47), 8, flags));
        Bytes& body = p.Block.Bodies.back();
        body.pop_back();
        const Bytes traits = abctest::Traits({abctest::SlotTrait(p.Name("x"), 1, 0)});
        body.insert(body.end(), traits.begin(), traits.end());
        Output.Text.clear();
        EXPECT_TRUE(Run(p)) << int(flags) << " " << PendingNumber();
        EXPECT_EQ(Output.Text, "5\n") << int(flags);
    }

}

TEST_F(ScriptInterpreterTest, SuperAccessAndCallFormsOnAClassPair)
{
    // C { var x; function m(a) { return a + 1 } function get g() { return 3 } }
    // D extends C { override function m(a) { return a - 1 } function run() { ... } }: run writes
    // x through setsuper and traces super.m(super.x), super.g, m(10) by callproperty and by
    // callproplex, then x after a callsupervoid.
    AbcProgram p;
    const uint32_t c = p.Name("C");
    const uint32_t d = p.Name("D");
    const uint32_t x = p.Name("x");
    const uint32_t m = p.Name("m");
    const uint32_t g = p.Name("g");
    const uint32_t trace = p.Name("trace");
    const uint32_t cm = p.Method({0}, W().U8(op::GetLocal1).U8(op::PushByte).U8(1).U8(op::Add).U8(op::ReturnValue));
    const uint32_t dm = p.Method({0}, W().U8(op::GetLocal1).U8(op::PushByte).U8(1).U8(op::Subtract).U8(op::ReturnValue));
    const uint32_t getter = p.Method({}, W().U8(op::PushByte).U8(3).U8(op::ReturnValue));
    const uint32_t run = p.Method(
        {}, W().U8(op::FindPropStrict).U30(trace).U8(op::GetLocal0).U8(op::PushByte).U8(5).U8(0x05).U30(x)
                .U8(op::GetLocal0).U8(op::GetLocal0).U8(0x04).U30(x).U8(0x45).U30(m).U30(1)
                .U8(op::GetLocal0).U8(0x04).U30(g)
                .U8(op::GetLocal0).U8(op::PushByte).U8(10).U8(op::CallProperty).U30(m).U30(1)
                .U8(op::GetLocal0).U8(op::PushByte).U8(10).U8(0x4C).U30(m).U30(1)
                .U8(op::GetLocal0).U8(op::PushByte).U8(1).U8(0x4E).U30(m).U30(1)
                .U8(op::GetLocal0).U8(op::GetProperty).U30(x)
                .U8(op::CallPropVoid).U30(trace).U30(5).U8(op::ReturnVoid));
    const uint32_t probe = p.Method({}, W().U8(op::FindPropStrict).U30(p.Name("makeD")).U8(op::CallProperty)
                                            .U30(p.Name("makeD")).U30(0).U8(op::CallPropVoid).U30(p.Name("run")).U30(0)
                                            .U8(op::ReturnVoid));
    DefineCAndD(p, c, d,
                abctest::Traits({abctest::SlotTrait(x, 0, 0), abctest::MethodTrait(m, 1, 0, cm),
                                 abctest::MethodTrait(g, 2, 0, getter)}),
                abctest::Traits({abctest::MethodTrait(m, 0x21, 0, dm), abctest::MethodTrait(p.Name("run"), 1, 0, run)}),
                "probe", probe);
    ASSERT_TRUE(Run(p)) << PendingNumber();
    CallGlobal("probe");
    EXPECT_FALSE(VM->IsExceptionPending()) << PendingNumber();
    EXPECT_EQ(Output.Text, "6 3 9 9 5\n");
}

TEST_F(ScriptInterpreterTest, GetOuterScopeReadsTheChainAFunctionClosedOver)
{
    // f() { return getouterscope(i) } === this: entry 0 is the global object; 1 is past the chain.
    for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
        AbcProgram p;
        const uint32_t trace = p.Name("trace");
        const uint32_t f = p.Method({}, W().U8(0x67).U30(index).U8(0x48));
        p.Script(p.Method({}, W().U8(0xD0).U8(0x30).U8(0x5D).U30(trace).U8(0x40).U30(f).U8(0x20).U8(0x41).U30(0)
                                  .U8(0xD0).U8(0xAC).U8(0x4F).U30(trace).U30(1).U8(0x47)));
        Output.Text.clear();
        const bool ran = Run(p);
        if (index == 0) {
            EXPECT_TRUE(ran) << PendingNumber();
            EXPECT_EQ(Output.Text, "true\n");
        } else {
            EXPECT_FALSE(ran);
            EXPECT_EQ(PendingNumber(), 2006);
        }
    }
}

TEST_F(ScriptInterpreterTest, CodeAfterTheLastReturnIsNeverReached)
{
    // trace("end"); return; then what compilers leave behind: records a debugger reads, a loop
    // label, junk that would not verify.
    const struct {
        const char* Name;
        std::function<Bytes(AbcProgram&)> Tail;
    } tails[] = {
        {"debugline", [](AbcProgram&) { return Bytes{0xF0, 5}; }},
        {"debugfile", [](AbcProgram& p) { return Bytes(W().U8(0xF1).U30(p.String("a.as"))); }},
        {"debug", [](AbcProgram& p) { return Bytes(W().U8(0xEF).U8(1).U30(p.String("a")).U8(0).U30(0)); }},
        {"label", [](AbcProgram&) { return Bytes{0x09}; }},
        {"debugline, then a value", [](AbcProgram&) { return Bytes{0xF0, 5, 0x24, 1}; }},
        {"junk", [](AbcProgram&) { return Bytes{0x29, 0x29, 0x1D}; }},
    };
    for (const auto& t : tails) {
        AbcProgram p;
        const uint32_t trace = p.Name("trace");
        p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(trace)
                                       .U8(op::PushString).U30(p.String("end")).U8(op::CallPropVoid).U30(trace).U30(1)
                                       .U8(op::ReturnVoid),
                                   t.Tail(p)})));
        Output.Text.clear();
        EXPECT_TRUE(Run(p)) << t.Name << " " << PendingNumber();
        EXPECT_EQ(Output.Text, "end\n") << t.Name;
    }
    // A branch to such records makes them the end of a path, which would run past the code.
    AbcProgram p;
    p.Script(p.Method({}, Asm().B({0xD0, 0x30, 0x26}).Br(0x11, "tail").B({0x47}).At("tail").B({0xF0, 5}).Done()));
    EXPECT_FALSE(Run(p));
    EXPECT_EQ(PendingNumber(), 1020);
}

TEST_F(ScriptInterpreterTest, DeadCodeAfterAThrowOrReturnIsDeadWhateverRecordsLeadIt)
{
    // try { throw 7 } catch (e) { trace(e); return } as a debug build lays it out: after the throw
    // and after the handler's return come a record and a jump to the end, which nothing reaches.
    // The handler's dead jump leaves with the catch scope still pushed (two scopes, one on the
    // live path), so tracing it as live made the body fail with VerifyError 1030.
    const struct {
        const char* Name;
        std::function<Bytes(AbcProgram&)> Lead;
    } leads[] = {
        {"nothing", [](AbcProgram&) { return Bytes{}; }},
        {"debugline", [](AbcProgram&) { return Bytes{0xF0, 6}; }},
        {"debugfile", [](AbcProgram& p) { return Bytes(W().U8(0xF1).U30(p.String("a.as"))); }},
        {"debug", [](AbcProgram& p) { return Bytes(W().U8(0xEF).U8(1).U30(p.String("e")).U8(0).U30(0)); }},
        {"label", [](AbcProgram&) { return Bytes{0x09}; }},
    };
    for (const auto& l : leads) {
        AbcProgram p;
        const uint32_t trace = p.Name("trace");
        const Bytes lead = l.Lead(p);
        Asm code;
        code.B({0xD0, 0x30}).At("from").B({0x24, 7, 0x03}).Raw(lead).Br(0x10, "end").At("to");
        code.At("handler").B({0xD0, 0x30, 0x5A, 0, 0x30}).Raw(W().U8(0x5D).U30(trace)).B({0x2B});
        code.Raw(W().U8(0x4F).U30(trace).U30(1)).B({0x47}).Raw(lead).Br(0x10, "end").At("end").B({0x47});
        const Bytes body = code.Done();
        p.Script(p.Method({}, body, 8, 0, {},
                          {{code.Place("from"), code.Place("to"), code.Place("handler"), 0, p.Name("e")}}));
        Output.Text.clear();
        EXPECT_TRUE(Run(p)) << l.Name << " " << PendingNumber();
        EXPECT_EQ(Output.Text, "7\n") << l.Name;
    }
}

TEST_F(ScriptInterpreterTest, MethodAndTraitRecordsAsOtherCompilersWriteThem)
{
    // Parameter names (with and without optional values), the flag that sets a default XML
    // namespace, a rest array in the last of the declared registers, optional namespaces of every
    // kind, constants of every value kind, and limits as tight as the code needs.
    const auto script = [](AbcProgram& p, const Bytes& body, const Bytes& traits = W().U30(0)) {
        const uint32_t trace = p.Name("trace");
        p.Script(p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(trace), body,
                                   W().U8(op::CallPropVoid).U30(trace).U30(1).U8(op::ReturnVoid)})), traits);
    };
    const struct {
        const char* Name;
        std::function<void(AbcProgram&)> Make;
        const char* Expected;
    } cases[] = {
        {"param names flag", [&](AbcProgram& p) {
             W sig;
             sig.U30(2).U30(0).U30(0).U30(0).U30(0).U8(0x80).U30(p.String("a")).U30(p.String("b"));
             const uint32_t f = uint32_t(p.Block.Methods.size());
             p.Block.Methods.push_back(sig);
             p.Block.Bodies.push_back(W().U30s({f, 2, 3, 0, 1}).U30(4).U8(0xD1).U8(0xD2).U8(0xA0).U8(0x48).U30(0).U30(0));
             script(p, W().U8(0x40).U30(f).U8(0x20).U8(0x24).U8(2).U8(0x24).U8(3).U8(0x41).U30(2));
         }, "5"},
        {"param names with optionals", [&](AbcProgram& p) {
             W sig;
             sig.U30(1).U30(0).U30(0).U30(0).U8(0x88).U30(1).U30(p.Int(7)).U8(0x03).U30(p.String("a"));
             const uint32_t f = uint32_t(p.Block.Methods.size());
             p.Block.Methods.push_back(sig);
             p.Block.Bodies.push_back(W().U30s({f, 1, 2, 0, 1}).U30(2).U8(0xD1).U8(0x48).U30(0).U30(0));
             script(p, W().U8(0x40).U30(f).U8(0x20).U8(0x41).U30(0));
         }, "7"},
        {"set dxns flag", [&](AbcProgram& p) {
             const uint32_t f = p.Method({}, W().U8(0x24).U8(4).U8(0x48), 1, 0x40);
             script(p, W().U8(0x40).U30(f).U8(0x20).U8(0x41).U30(0));
         }, "4"},
        {"rest with exact locals", [&](AbcProgram& p) {
             const uint32_t f = p.Method({0}, W().U8(0xD2).U8(0x66).U30(p.Name("length")).U8(0xD1).U8(0xA0).U8(0x48), 3, 0x04);
             script(p, W().U8(0x40).U30(f).U8(0x20).U8(0x24).U8(10).U8(0x24).U8(2).U8(0x24).U8(3).U8(0x41).U30(3));
         }, "12"},
        {"optional namespaces of other kinds", [&](AbcProgram& p) {
             const std::vector<std::pair<uint32_t, uint8_t>> optionals = {
                 {p.Namespace(0x05, "p1"), 0x05}, {p.Namespace(0x17, "p2"), 0x17}, {p.Namespace(0x18, "p3"), 0x18},
                 {p.Namespace(0x19, "p4"), 0x19}, {p.Namespace(0x1A, "p5"), 0x1A}};
             W call;
             call.U8(0x5D).U30(p.Name("trace"));
             for (uint8_t r = 1; r <= 5; ++r) call.U8(0x62).U30(r);
             call.U8(0x4F).U30(p.Name("trace")).U30(5).U8(0x24).U8(0).U8(0x48);
             const uint32_t f = p.Method(std::vector<uint32_t>(5, 0), call, 6, 0, optionals);
             script(p, W().U8(0x40).U30(f).U8(0x20).U8(0x41).U30(0));
         }, "p1 p2 p3 p4 p5\n0"},
        {"const traits of every value kind", [&](AbcProgram& p) {
             p.Block.UInts.push_back(4000000000u);
             const uint32_t u = uint32_t(p.Block.UInts.size());
             const Bytes traits = abctest::Traits({
                 W().U30(p.Name("c1")).U8(6).U30(1).U30(0).U30(p.Int(-3)).U8(0x03),
                 W().U30(p.Name("c2")).U8(6).U30(2).U30(0).U30(u).U8(0x04),
                 W().U30(p.Name("c3")).U8(6).U30(3).U30(0).U30(p.Double(1.5)).U8(0x06),
                 W().U30(p.Name("c4")).U8(6).U30(4).U30(0).U30(p.String("t")).U8(0x01),
                 W().U30(p.Name("c5")).U8(6).U30(5).U30(0).U30(0x0B).U8(0x0B),
                 W().U30(p.Name("c6")).U8(6).U30(6).U30(0).U30(0x0A).U8(0x0A),
                 W().U30(p.Name("c7")).U8(6).U30(7).U30(0).U30(0x0C).U8(0x0C),
                 W().U30(p.Name("c8")).U8(0).U30(8).U30(0).U30(0),
                 W().U30(p.Name("c9")).U8(6).U30(9).U30(0).U30(p.Namespace(0x08, "http://q/")).U8(0x08),
             });
             W body;
             body.U8(0x5D).U30(p.Name("trace"));
             for (int i = 1; i <= 9; ++i) body.U8(0x60).U30(p.Name("c" + std::to_string(i)));
             body.U8(0x4F).U30(p.Name("trace")).U30(9).U8(0x24).U8(0);
             script(p, body, traits);
         }, "-3 4000000000 1.5 t true false null undefined http://q/\n0"},
        // Each body header is one byte a field: method, max stack, locals, scope depths.
        {"tight limits", [&](AbcProgram& p) {
             script(p, W().U8(0x24).U8(1).U8(0x24).U8(2).U8(0xA0));
             Bytes& b = p.Block.Bodies.back();
             b[1] = 3; b[2] = 1; b[3] = 1; b[4] = 2;
         }, "3"},
        {"tight limits through a call", [&](AbcProgram& p) {
             const uint32_t f = p.Method({0, 0, 0}, W().U8(0xD1).U8(0xD2).U8(0xA0).U8(0xD3).U8(0xA0).U8(0x48), 4);
             p.Block.Bodies.back()[1] = 2; p.Block.Bodies.back()[3] = 2; p.Block.Bodies.back()[4] = 2;
             script(p, W().U8(0x40).U30(f).U8(0x20).U8(0x24).U8(1).U8(0x24).U8(2).U8(0x24).U8(3).U8(0x41).U30(3));
             Bytes& b = p.Block.Bodies.back();
             b[1] = 6; b[2] = 1; b[3] = 1; b[4] = 2;
         }, "6"},
    };
    for (const auto& c : cases) {
        AbcProgram p;
        c.Make(p);
        const std::string got = RunForText(p, true);
        EXPECT_EQ(got, std::string(c.Expected) + "\n") << c.Name;
    }
}

TEST_F(ScriptInterpreterTest, FindDefFindsTheScriptThatDefinesANameAndRunsItFirst)
{
    // Script 0 holds v and sets it to 5 in its initialiser, which traces "init"; script 1, the
    // one that runs at load, reads a name through finddef and getproperty. Only script globals
    // count: a name the running frame's scopes hold and no script defines is not found.
    const struct {
        const char* Name;
        std::function<Bytes(AbcProgram&)> Read;
        const char* Expected;
    } cases[] = {
        {"a global whose script has not run", [](AbcProgram& p) {
             return Bytes(W().U8(op::FindDef).U30(p.Name("v")).U8(op::GetProperty).U30(p.Name("v")));
         }, "init\n5\n"},
        {"a native definition", [](AbcProgram& p) {
             const uint32_t math = p.Name("Math");
             return Bytes(W().U8(op::FindDef).U30(math).U8(op::GetProperty).U30(math).U8(op::GetProperty)
                              .U30(p.Name("PI")).U8(op::ConvertI));
         }, "3\n"},
        {"a name no script defines", [](AbcProgram& p) {
             return Bytes(W().U8(op::FindDef).U30(p.Name("nowhere")).U8(op::GetProperty).U30(p.Name("nowhere")));
         }, "#1065"},
        {"a name only a with scope holds", [](AbcProgram& p) {
             const uint32_t w = p.Name("w");
             return Bytes(W().U8(op::PushString).U30(p.String("w")).U8(op::PushByte).U8(1).U8(op::NewObject).U30(1)
                              .U8(0x1C).U8(op::FindDef).U30(w).U8(op::GetProperty).U30(w).U8(0x1D));
         }, "#1065"},
        {"a run-time name", [](AbcProgram& p) {
             p.Block.Multinames.push_back(W().U8(0x11));
             const uint32_t late = uint32_t(p.Block.Multinames.size());
             return Bytes(W().U8(op::PushString).U30(p.String("v")).U8(op::FindDef).U30(late));
         }, "#1078"},
    };
    for (const auto& c : cases) {
        AbcProgram p;
        const uint32_t trace = p.Name("trace");
        const uint32_t v = p.Name("v");
        p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::FindPropStrict).U30(trace)
                                  .U8(op::PushString).U30(p.String("init")).U8(op::CallPropVoid).U30(trace).U30(1)
                                  .U8(op::GetLocal0).U8(op::PushByte).U8(5).U8(op::SetProperty).U30(v)
                                  .U8(op::ReturnVoid)),
                 abctest::Traits({abctest::SlotTrait(v, 1, 0)}));
        TraceScript(p, c.Read(p));
        const std::string got = RunForText(p);
        EXPECT_EQ(got, c.Expected) << c.Name;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
    }
}

TEST_F(ScriptInterpreterTest, AFrameHoldsThisTheParametersAndTheRestWhateverTheBodyDeclares)
{
    // f(x, ...rest) or f(x) using arguments, with a body declaring fewer registers than that, as
    // compilers write it when the rest array is never read: called f(7, 8, 9). The array still has
    // its register; one past it does not.
    const struct {
        const char* Name;
        uint8_t Flags;
        uint32_t Locals;
        uint32_t Register;
        bool Length;
        const char* Expected;
    } cases[] = {
        {"rest unused, this and x declared", 0x04, 2, 1, false, "7\n"},
        {"rest unused, only this declared", 0x04, 1, 1, false, "7\n"},
        {"rest read", 0x04, 2, 2, true, "2\n"},
        {"arguments read", 0x01, 2, 2, true, "3\n"},
        {"a register past the rest", 0x04, 2, 3, false, "#1025"},
        {"a parameter past the frame, no rest", 0x00, 1, 2, false, "#1025"},
    };
    for (const auto& c : cases) {
        AbcProgram p;
        W code;
        code.U8(op::GetLocal).U30(c.Register);
        if (c.Length) code.U8(op::GetProperty).U30(p.Name("length"));
        const uint32_t f = p.Method({0}, code.U8(op::ReturnValue), c.Locals, c.Flags);
        TraceScript(p, W().U8(op::NewFunction).U30(f).U8(op::PushNull).U8(op::PushByte).U8(7).U8(op::PushByte).U8(8)
                           .U8(op::PushByte).U8(9).U8(op::Call).U30(3));
        const std::string got = RunForText(p);
        EXPECT_EQ(got, c.Expected) << c.Name;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
    }
}

TEST_F(ScriptInterpreterTest, AccessorsOverriddenInEitherTraitOrder)
{
    // Trait kinds 2 getter, 3 setter, 0x20 override. The probe traces d.v, sets d.v = 5 and traces
    // d.v again: C's getter gives 1, D's 2; C's setter stores apart, D's ignores the value.
    struct T { uint8_t Kind; int Method; };
    const struct {
        const char* Name;
        std::vector<T> C, D;
        const char* Expected;
    } cases[] = {
        {"pair in C, getter overridden", {{2, 0}, {3, 2}}, {{0x22, 1}}, "2 2"},
        {"pair in C setter first, getter overridden", {{3, 2}, {2, 0}}, {{0x22, 1}}, "2 2"},
        {"getter in C, getter overridden and setter added", {{2, 0}}, {{0x22, 1}, {3, 2}}, "2 2"},
        {"pair in C, setter overridden", {{2, 0}, {3, 2}}, {{0x23, 3}}, "1 1"},
        {"pair in C, pair overridden setter first", {{2, 0}, {3, 2}}, {{0x23, 3}, {0x22, 1}}, "2 2"},
    };
    for (const auto& c : cases) {
        Fresh();
        AbcProgram p;
        const uint32_t v = p.Name("v");
        const uint32_t store = p.Name("store");
        // 0: C's getter (1), 1: D's getter (2), 2: C's setter (stores), 3: D's setter (ignores)
        const uint32_t methods[] = {
            p.Method({}, W().U8(0x24).U8(1).U8(0x48)),
            p.Method({}, W().U8(0x24).U8(2).U8(0x48)),
            p.Method({0}, W().U8(0xD0).U8(0xD1).U8(0x61).U30(store).U8(0x47)),
            p.Method({0}, W().U8(0x47)),
        };
        const auto traits = [&](const std::vector<T>& list) {
            W w;
            w.U30(uint32_t(list.size()));
            for (const T& t : list) w.Raw(abctest::MethodTrait(v, t.Kind, 0, methods[t.Method]));
            return Bytes(w);
        };
        const uint32_t trace = p.Name("trace");
        const uint32_t probe = p.Method({}, W().U8(0x5D).U30(p.Name("makeD")).U8(0x46).U30(p.Name("makeD")).U30(0).U8(0xD5)
                                               .U8(0x5D).U30(trace).U8(0xD1).U8(0x66).U30(v)
                                               .U8(0xD1).U8(0x24).U8(5).U8(0x61).U30(v)
                                               .U8(0xD1).U8(0x66).U30(v).U8(0x4F).U30(trace).U30(2).U8(0x47));
        DefineCAndD(p, p.Name("C"), p.Name("D"), traits(c.C), traits(c.D), "probe", probe);
        // Dynamic classes, so the setter's store has a place.
        p.Block.Classes[0].first[2] = 0x00;
        p.Block.Classes[1].first[2] = 0x00;
        Output.Text.clear();
        const bool ran = Run(p);
        EXPECT_TRUE(ran) << c.Name << " " << PendingNumber();
        if (!ran) continue;
        CallGlobal("probe");
        EXPECT_FALSE(VM->IsExceptionPending()) << c.Name << " " << PendingNumber();
        EXPECT_EQ(Output.Text, std::string(c.Expected) + "\n") << c.Name;
    }
}

TEST_F(ScriptInterpreterTest, CatchScopesOverAnActivation)
{
    // function f() { var a; try { [with (o)] throw 7 } catch (e) { trace(...) } } with an
    // activation in r1, o = {x: 3} in r3: the handler puts the global, the activation [and the with
    // scope] back before the catch scope. The caught value is read by name, by name next to a
    // with scope's x, and from the catch scope's slot.
    const struct {
        const char* Name;
        bool With;
        bool BySlot;
        const char* Expected;
    } cases[] = {
        {"by name", false, false, "7"},
        {"by name inside a with", true, false, "10"},
        {"from the catch scope's slot", false, true, "7"},
    };
    for (const auto& c : cases) {
        Fresh();
        AbcProgram p;
        const uint32_t trace = p.Name("trace");
        const uint32_t e = p.Name("e");
        const uint32_t x = p.Name("x");
        Asm code;
        code.B({0xD0, 0x30, 0x57, 0x2A, 0xD5, 0x30}).Raw(W().U8(0x2C).U30(p.String("x"))).B({0x24, 3, 0x55, 1, 0x63, 3});
        code.At("from");
        if (c.With) code.B({0x62, 3, 0x1C});
        code.B({0x24, 7, 0x03});
        code.At("to").Br(0x10, "end");
        code.At("handler").B({0xD0, 0x30, 0xD1, 0x30});
        if (c.With) code.B({0x62, 3, 0x1C});
        code.B({0x5A, 0, 0x2A, 0xD6, 0x2A, 0x30, 0x2B, 0x6D, 1}).Raw(W().U8(0x5D).U30(trace));
        if (c.BySlot) code.Raw(W().U8(0x65).U30(c.With ? 3 : 2).U8(0x6C).U30(1));
        else code.Raw(W().U8(0x5D).U30(e).U8(0x66).U30(e));
        if (c.With) code.Raw(W().U8(0x5D).U30(x).U8(0x66).U30(x).U8(0xA0));
        code.Raw(W().U8(0x4F).U30(trace).U30(1)).B({0x1D, 0x08, 2});
        if (c.With) code.B({0x1D});
        code.At("end").B({0x47});
        const uint32_t f =
            p.Method({}, code.Done(), 8, 0x02, {}, {{code.Place("from"), code.Place("to"), code.Place("handler"), 0, e}});
        Bytes& body = p.Block.Bodies.back();
        body.pop_back();
        const Bytes traits = abctest::Traits({abctest::SlotTrait(p.Name("a"), 1, 0)});
        body.insert(body.end(), traits.begin(), traits.end());
        p.Script(p.Method({}, W().U8(0xD0).U8(0x30).U8(0x40).U30(f).U8(0x20).U8(0x41).U30(0).U8(0x29).U8(0x47)));
        Output.Text.clear();
        EXPECT_TRUE(Run(p)) << c.Name << " " << PendingNumber();
        EXPECT_EQ(Output.Text, std::string(c.Expected) + "\n") << c.Name;
    }
}

TEST_F(ScriptInterpreterTest, ConstructPropOfASlotHoldingAClass)
{
    // var A:<type> = Array; trace(new A(...).length, it is Array): the slot's declared type is not
    // the class it holds.
    const struct {
        const char* Name;
        const char* Type;
        const char* Value;
        int Args;
        const char* Expected;
    } cases[] = {
        {"Class slot holding Array", "Class", "Array", 0, "0 true"},
        {"untyped slot holding Array", "", "Array", 0, "0 true"},
        {"Class slot holding Array, 2 args", "Class", "Array", 2, "2 true"},
        {"Object slot holding Array", "Object", "Array", 0, "0 true"},
    };
    for (const auto& c : cases) {
        Fresh();
        AbcProgram p;
        const uint32_t trace = p.Name("trace");
        const uint32_t a = p.Name("A");
        const uint32_t type = c.Type[0] ? p.Name(c.Type) : 0;
        W body;
        body.U8(0xD0).U8(0x30).U8(0xD0).U8(0x60).U30(p.Name(c.Value)).U8(0x68).U30(a);
        body.U8(0x5D).U30(trace).U8(0x5D).U30(a);
        for (int i = 0; i < c.Args; ++i) body.U8(0x24).U8(uint8_t(i + 1));
        body.U8(0x4A).U30(a).U30(uint32_t(c.Args)).U8(0x2A).U8(0xD5).U8(0x66).U30(p.Name("length"));
        body.U8(0xD1).U8(0x60).U30(p.Name("Array")).U8(0xB1);
        body.U8(0x4F).U30(trace).U30(2).U8(0x47);
        p.Script(p.Method({}, body), abctest::Traits({abctest::SlotTrait(a, 1, type)}));
        Output.Text.clear();
        EXPECT_TRUE(Run(p)) << c.Name << " " << PendingNumber();
        EXPECT_EQ(Output.Text, std::string(c.Expected) + "\n") << c.Name;
    }
}

TEST_F(ScriptInterpreterTest, FinallyAsASwitchOverItsExits)
{
    // function f(t) { try { if (t) throw 9; return 1 } finally { trace("fin") } }, its finally
    // block shared by both exits: r2 says which exit (0 return, 1 rethrow), r3 the result, r4 the
    // caught value; a switch after the block picks the exit, placed after it or, with no label,
    // before the try. Called with false, then with true inside a try that traces what it caught.
    for (const bool exitsFirst : {false, true}) {
        Fresh();
        AbcProgram p;
        const uint32_t trace = p.Name("trace");
        Asm code;
        code.B({0xD0, 0x30});
        const auto exits = [&] {
            code.At("ret").B({0xD3, 0x08, 3, 0x48});
            code.At("rethrow").B({0x62, 4, 0x08, 4, 0x03});
        };
        if (exitsFirst) {
            code.Br(0x10, "from");
            exits();
        }
        code.At("from").B({0xD1}).Br(0x12, "ok").B({0x24, 9, 0x03}).At("ok").B({0x24, 1, 0xD7, 0x24, 0, 0xD6})
            .Br(0x10, "fin").At("to");
        code.At("handler").B({0xD0, 0x30, 0x63, 4, 0x24, 1, 0xD6}).Br(0x10, "fin");
        code.At("fin").B({0x09}).Raw(W().U8(0x5D).U30(trace).U8(0x2C).U30(p.String("fin")).U8(0x4F).U30(trace).U30(1));
        code.B({0xD2, 0x08, 2}).Switch("ret", {"ret", "rethrow"});
        if (!exitsFirst) exits();
        const uint32_t f =
            p.Method({0}, code.Done(), 5, 0, {}, {{code.Place("from"), code.Place("to"), code.Place("handler"), 0, 0}});
        Asm outer;
        outer.B({0xD0, 0x30}).Raw(W().U8(0x5D).U30(trace).U8(0x40).U30(f).U8(0xD5).U8(0xD1).U8(0x20).U8(0x27).U8(0x41).U30(1)
                                      .U8(0x4F).U30(trace).U30(1));
        outer.At("from").B({0xD1, 0x20, 0x26, 0x41, 1, 0x29}).At("to").Br(0x10, "end");
        outer.At("handler").B({0xD0, 0x30, 0xD6}).Raw(W().U8(0x5D).U30(trace).U8(0xD2).U8(0x4F).U30(trace).U30(1));
        outer.At("end").B({0x47});
        p.Script(p.Method({}, outer.Done(), 4, 0, {}, {{outer.Place("from"), outer.Place("to"), outer.Place("handler"), 0, 0}}));
        Output.Text.clear();
        EXPECT_TRUE(Run(p)) << exitsFirst << " " << PendingNumber();
        EXPECT_EQ(Output.Text.substr(0, 40), "fin\n1\nfin\n9\n") << exitsFirst;
    }
}

TEST_F(ScriptInterpreterTest, Hasnext2LeavesNullInATypedObjectRegister)
{
    // function f(a:Array) { for each (... in a) {} return a.length } with hasnext2 on the parameter
    // itself: the enumeration ends with null in the register, so the read is TypeError 1009.
    for (const char* type : {"Array", ""}) {
        Fresh();
        AbcProgram p;
        const uint32_t t = type[0] ? p.Name(type) : 0;
        const uint32_t f = p.Method({t}, Cat({Asm().B({0x24, 0, 0xD6}).At("loop").B({0x09, 0x32, 1, 2}).Br(0x11, "loop").B({0xD1}).Done(),
                                              W().U8(0x66).U30(p.Name("length")).U8(0x48)}), 3);
        TraceScript(p, W().U8(0x40).U30(f).U8(0x20).U8(0x24).U8(1).U8(0x24).U8(2).U8(0x56).U30(2).U8(0x41).U30(1));
        Output.Text.clear();
        const bool ran = Run(p);
        EXPECT_FALSE(ran) << type << " " << Output.Text;
        EXPECT_EQ(PendingNumber(), 1009) << type;
    }
}

namespace {

// A VM over a heap of its own that refuses on demand: with Refuse(), no text can be interned and
// no buffer of the VM can grow (the limit handler says no and every free block is taken);
// Allow() gives it all back. Script objects live on the global heap unless objectsToo, so that a
// native can still make its array while its text has no room.
class RefusingStringVM {
public:
    explicit RefusingStringVM(bool objectsToo = false)
        : Heap{MakeHeap()}, Strings(Heap), Collector(objectsToo ? Heap.pHeap : nullptr), VM(Heap, Strings, Collector)
    {
        Heap->SetLimitHandler(&Limit);
    }
    ~RefusingStringVM()
    {
        Allow();
        VM.ClearExceptionPending();
        VM.SetException(ScriptValue());
        Function.SetUndefined();
        File.Reset();
    }

    // Loads a script that defines f as the given method and reads f; false when that failed.
    bool LoadF(AbcProgram& p, uint32_t method)
    {
        p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::ReturnVoid)),
                 abctest::Traits({abctest::MethodTrait(p.Name("f"), 1, 1, method)}));
        Block = p.Write();
        auto data = Ptr<AbcFile>::Adopt(new AbcFile);
        if (!VM.IsReady() || !AbcReader(Block.data(), Block.size()).ReadFile(*data)) return false;
        File.Pick(VM.LoadFile(data.Get(), VM.GetDefaultDomain(), true));
        if (!File || VM.IsExceptionPending()) return false;
        const ScriptPropertyRef ref = VM.FindPropertyInScopes(Multiname(VM, "f"), nullptr, VM.GetDefaultDomain());
        return ref.IsFound() && VM.GetPropertyValue(ref, Function);
    }
    void Call(int32_t n, ScriptValue& result)
    {
        ScriptValue argument;
        argument.SetInt32(n);
        VM.Execute(Function, ScriptValue(), result, 1, &argument);
    }
    // A first call, with room, readies the method's code: the text it returned, "" for none.
    std::string Warm(int32_t n)
    {
        ScriptValue warm;
        Call(n, warm);
        if (VM.IsExceptionPending() || warm.GetKind() != ScriptValue::Kind_String) return "";
        return warm.GetStringNode()->pData;
    }
    // A call with the heap refusing every request.
    void CallRefused(int32_t n, ScriptValue& result)
    {
        Refuse();
        Call(n, result);
        Allow();
    }
    void Refuse()
    {
        Limit.Refusing = true;
        Heap->SetLimit(Heap->GetFootprint());
        for (uint64_t size = 4096; size >= 8; size /= 2)
            while (void* b = Heap->Alloc(size, nullptr)) Blocks.push_back(b);
    }
    void Allow()
    {
        for (void* b : Blocks) Heap->Free(b);
        Blocks.clear();
        Limit.Refusing = false;
    }

    ScriptVM& GetVM() { return VM; }

private:
    class Switch : public Vantorium::MemoryHeap::LimitHandler {
    public:
        bool OnLimitExceeded(Vantorium::MemoryHeap*, uint64_t) override { return !Refusing; }
        bool Refusing = false;
    };
    // The system and the heap outlive everything built over them.
    struct HeapHolder {
        Vantorium::MemoryHeap* pHeap;
        ~HeapHolder()
        {
            pHeap->SetLimitHandler(nullptr);
            pHeap->Release();
            Vantorium::System::Destroy();
        }
        Vantorium::MemoryHeap* operator->() const { return pHeap; }
        operator Vantorium::MemoryHeap*() const { return pHeap; }
    };
    static Vantorium::MemoryHeap* MakeHeap()
    {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        Vantorium::MemoryHeap::HeapDesc desc;
        desc.FootprintLimit = 64ull << 20;
        return Vantorium::GlobalHeap->CreateHeap("strings", desc);
    }

    Switch Limit;
    HeapHolder Heap;
    std::vector<void*> Blocks;
    ASStringManager Strings;
    ScriptCycleCollector Collector;
    ScriptVM VM;
    // A loaded file reads its bytes for as long as the VM has it.
    Bytes Block;
    ScriptPtr<ScriptAbcFile> File;
    ScriptValue Function;
};

} // namespace

TEST(ScriptInterpreterMemory, AnAddWhoseNumberTextCannotBeInternedRaisesMemoryError)
{
    // "x" + n with the string heap full: the number's text is never made, and the caller must see
    // an error pending (MemoryError 1000, as a text when even its object cannot be made) rather
    // than a call that returned.
    RefusingStringVM fixture;
    ScriptVM& vm = fixture.GetVM();
    AbcProgram p;
    const uint32_t x = p.String("x");
    ASSERT_TRUE(fixture.LoadF(p, p.Method({0}, W().U8(op::PushString).U30(x).U8(0xD1).U8(0xA0).U8(op::ReturnValue))));

    ASSERT_EQ(fixture.Warm(5), "x5");
    ScriptValue result;
    fixture.CallRefused(12345, result);

    ASSERT_TRUE(vm.IsExceptionPending()) << "the call returned a value of kind " << int(result.GetKind());
    EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Undefined);
}

TEST(ScriptInterpreterMemory, ATypeofWhoseNameCannotBeMadeRaisesMemoryError)
{
    // typeof n with the string heap full: "number" is let go after the first call, so its text
    // must be made again; a typeof that cannot make it raises rather than answering no text.
    RefusingStringVM fixture;
    ScriptVM& vm = fixture.GetVM();
    AbcProgram p;
    ASSERT_TRUE(fixture.LoadF(p, p.Method({0}, W().U8(0xD1).U8(0x95).U8(op::ReturnValue))));
    ASSERT_EQ(fixture.Warm(5), "number");
    ScriptValue result;
    fixture.CallRefused(7, result);

    ASSERT_TRUE(vm.IsExceptionPending()) << "the call returned a value of kind " << int(result.GetKind());
    EXPECT_EQ(vm.GetExceptionClass(), ScriptVM::ErrorClass::MemoryError);
}

TEST(ScriptInterpreterMemory, ANativeWhoseNumberTextCannotBeInternedRaisesMemoryError)
{
    // f(n) hands n to a native that needs its text, with the string heap full: natives answer
    // through a pending error alone, so one that gives up quietly (trace writing nothing, String
    // and toString leaving their result empty) must still end in MemoryError 1000.
    struct Case {
        const char* Label;
        std::function<Bytes(AbcProgram&)> Code;
    };
    const Case cases[] = {
        {"trace(n)",
         [](AbcProgram& p) {
             const uint32_t trace = p.Name("trace");
             return W().U8(0x5D).U30(trace).U8(0xD1).U8(0x4F).U30(trace).U30(1).U8(op::ReturnVoid);
         }},
        {"String(n)",
         [](AbcProgram& p) {
             const uint32_t string = p.Name("String");
             return W().U8(0x5D).U30(string).U8(0xD1).U8(0x46).U30(string).U30(1).U8(op::ReturnValue);
         }},
        {"new String(n)",
         [](AbcProgram& p) {
             const uint32_t string = p.Name("String");
             return W().U8(0x5D).U30(string).U8(0xD1).U8(0x4A).U30(string).U30(1).U8(op::ReturnValue);
         }},
        {"n.toString()",
         [](AbcProgram& p) { return W().U8(0xD1).U8(0x46).U30(p.Name("toString")).U30(0).U8(op::ReturnValue); }},
        {"[n].join()",
         [](AbcProgram& p) {
             return W().U8(0xD1).U8(0x56).U30(1).U8(0x46).U30(p.Name("join")).U30(0).U8(op::ReturnValue);
         }},
        // No text to intern: only the buffer the native writes the character into has no room.
        {"String.fromCharCode(n)",
         [](AbcProgram& p) {
             const uint32_t string = p.Name("String");
             return W().U8(op::GetLex).U30(string).U8(0xD1).U8(0x46).U30(p.Name("fromCharCode")).U30(1).U8(op::ReturnValue);
         }},
    };
    for (const Case& c : cases) {
        RefusingStringVM fixture;
        ScriptVM& vm = fixture.GetVM();
        AbcProgram p;
        ASSERT_TRUE(fixture.LoadF(p, p.Method({0}, c.Code(p)))) << c.Label;
        ScriptValue warm;
        fixture.Call(5, warm);
        ASSERT_FALSE(vm.IsExceptionPending()) << c.Label;

        ScriptValue result;
        fixture.CallRefused(12345, result);

        ASSERT_TRUE(vm.IsExceptionPending()) << c.Label << " returned a value of kind " << int(result.GetKind());
        EXPECT_EQ(vm.GetExceptionClass(), ScriptVM::ErrorClass::MemoryError) << c.Label;
        EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Undefined) << c.Label;
    }
}

TEST(ScriptInterpreterMemory, AMemoryErrorWithNoRoomForItsObjectIsTheOneKeptInReserve)
{
    // With no room for any object, the MemoryError of "x" + n is the instance the VM made at
    // start-up, which a catch of MemoryError matches; a text would match none. Spent once thrown,
    // the next failure raises a text (a script catching it over and over still ends), and once
    // there is room a MemoryError raised again fills the reserve.
    RefusingStringVM fixture(true);
    ScriptVM& vm = fixture.GetVM();
    AbcProgram p;
    const uint32_t x = p.String("x");
    ASSERT_TRUE(fixture.LoadF(p, p.Method({0}, W().U8(op::PushString).U30(x).U8(0xD1).U8(0xA0).U8(op::ReturnValue))));
    ASSERT_EQ(fixture.Warm(5), "x5");
    ScriptClassTraits* memoryError =
        vm.FindClassTraits(ScriptVM::GetErrorTypeDesc(ScriptVM::ErrorClass::MemoryError), vm.GetDefaultDomain());
    ASSERT_NE(memoryError, nullptr);

    // What was caught stays held, as a script's catch holds it: letting it go would give its room back.
    std::vector<ScriptValue> caught;
    const auto failedCall = [&](int32_t n) {
        ScriptValue result;
        fixture.Call(n, result);
        EXPECT_TRUE(vm.IsExceptionPending()) << n;
        vm.ClearExceptionPending();
        caught.push_back(vm.GetException());
        vm.SetException(ScriptValue());
        vm.ClearExceptionPending();
        return vm.IsOfType(caught.back(), memoryError);
    };
    fixture.Refuse();
    EXPECT_TRUE(failedCall(12345)) << "the reserve";
    EXPECT_FALSE(failedCall(12346)) << "the reserve is spent";
    fixture.Allow();
    caught.clear();

    // Room again: a MemoryError made as usual, and the reserve with it.
    vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
    ASSERT_TRUE(vm.IsExceptionPending());
    EXPECT_TRUE(vm.IsOfType(vm.GetException(), memoryError));
    vm.ClearExceptionPending();
    vm.SetException(ScriptValue());
    vm.ClearExceptionPending();
    fixture.Refuse();
    EXPECT_TRUE(failedCall(12347)) << "the reserve made again";
    fixture.Allow();
    caught.clear();
}

TEST_F(ScriptInterpreterTest, AHandlerThatThrowsIntoItselfEndsAtTheTimeLimit)
{
    // jump L; H: [pop; pushbyte 2;] throw; L: pushbyte 1; throw, all in the range whose handler
    // is H: each throw is caught by H again, a loop without one branch, which must still end with
    // ScriptTimeoutError 1502.
    for (const bool replaced : {false, true}) {
        Fresh();
        VM->SetScriptTimeLimit(0.1);
        AbcProgram p;
        Asm code;
        code.Br(op::Jump, "L").At("H");
        if (replaced) code.B({op::Pop, op::PushByte, 2});
        code.B({op::Throw}).At("L").B({op::PushByte, 1, op::Throw});
        const Bytes body = code.Done();
        p.Script(p.Method({}, body, 8, 0, {}, {{0, uint32_t(body.size()), code.Place("H"), 0, 0}}));
        EXPECT_EQ(RunForText(p), "#1502") << replaced;
    }
    VM->SetScriptTimeLimit(ScriptVM::DefaultScriptTimeLimit);
}
