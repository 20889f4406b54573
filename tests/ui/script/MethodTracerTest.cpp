// The method tracer on bodies written by hand: what each instruction becomes in the traced words,
// branch offsets and the position map, blocks and their joins, handlers, the local-increment and
// add fusions, the guarded member forms on receivers of known class, and the VerifyError each
// hostile body gets instead of traced code.
#include "AbcProgramWriter.h"
#include "ScriptTestSupport.h"

#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"
#include "ui/script/MethodTracer.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptTraits.h"
#include "ui/script/TraceOpcodeTable.h"
#include "ui/script/TracedMethod.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Vantorium::Wqo;
using Vantorium::Ptr;
using abctest::Bytes;
using abctest::W;

namespace {

using Words = std::vector<int64_t>;

struct Limits {
    uint32_t MaxStack = 4;
    uint32_t Locals = 4;
    uint32_t InitScope = 0;
    uint32_t MaxScope = 2;
    uint32_t Method = 1; // 0: no parameters; 1: (int, uint, Number); 2: (Missing)
    Bytes Activation = abctest::Traits({}); // the body's own trait list
};

struct Handler {
    uint32_t From, To, Target, Type;
};

Bytes Code(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Op(std::initializer_list<uint32_t> bytes)
{
    W w;
    for (uint32_t b : bytes) w.U8(b);
    return w;
}
Bytes Branch(uint32_t opcode, int32_t offset) { return W().U8(opcode).S24(offset); }

} // namespace

class MethodTracerTest : public ScriptTest {
protected:
    void TearDown() override
    {
        if (File) File->Release();
        File = nullptr;
        VM->ClearExceptionPending();
        VM->SetException(ScriptValue());
        ScriptTest::TearDown();
    }

    // Strings 1 int, 2 uint, 3 Number, 4 Error, 5 Missing, 6 String, 7 Fresh; multinames the
    // same, but 7 is a run-time qualified name and 8 Fresh.
    void Open(const Bytes& code, const Limits& limits, const std::vector<Handler>& handlers)
    {
        abctest::AbcTestBlock b;
        b.Ints = {7};
        b.Doubles = {2.5};
        b.Strings = {"int", "uint", "Number", "Error", "Missing", "String", "Fresh"};
        b.Namespaces = {{0x16, 0}};
        for (uint32_t i = 1; i <= 6; ++i) b.Multinames.push_back(abctest::QName(1, i));
        b.Multinames.push_back(W().U8(0x11));
        b.Multinames.push_back(abctest::QName(1, 7));
        // One sealed class, Fresh (multiname 8), with no members.
        b.Classes = {{W().U30(8).U30(0).U8(0x01).U30(0).U30(0).U30(0), W().U30(0).U30(0)}};
        b.Methods = {abctest::Signature({}), abctest::Signature({1, 2, 3}), abctest::Signature({5})};
        W body;
        body.U30s({limits.Method, limits.MaxStack, limits.Locals, limits.InitScope, limits.MaxScope});
        body.U30(uint32_t(code.size())).Raw(code).U30(uint32_t(handlers.size()));
        for (const Handler& h : handlers) body.U30s({h.From, h.To, h.Target, h.Type, 0});
        body.Raw(limits.Activation);
        b.Bodies = {body};
        Block = b.Write();
        auto data = Ptr<AbcFile>::Adopt(new AbcFile);
        ASSERT_TRUE(AbcReader(Block.data(), Block.size()).ReadFile(*data));
        if (File) File->Release();
        void* memory = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptAbcFile));
        File = new (memory) ScriptAbcFile(*VM, data.Get(), VM->GetDefaultDomain());
    }

    // The traced words, or empty with Error set to the VerifyError number.
    Words Trace(const Bytes& code, const Limits& limits = {}, const std::vector<Handler>& handlers = {})
    {
        Open(code, limits, handlers);
        Error = 0;
        Words words;
        if (!MethodTracer::Trace(*File, 0, nullptr, Out)) {
            EXPECT_EQ(Out.Code.GetSize(), 0u) << "a refused body keeps no code";
            Error = PendingNumber();
            return words;
        }
        for (size_t i = 0; i < Out.Code.GetSize(); ++i) words.push_back(int64_t(Out.Code[i]));
        return words;
    }

    Bytes Block;
    ScriptAbcFile* File = nullptr;
    TracedMethod Out;
    int32_t Error = 0;
};

TEST_F(MethodTracerTest, FusionChangesOnlyTheFirstWordOfALoopTestOrAStoreAndPutsDoublesInPlace)
{
    // r1 = 0; r2 = 10; jump L2; L1: label; inclocal_i r1; L2: if (r1 < r2) goto L1; return. The
    // fused trace is the plain one but for the word of getlocal1 (position 10).
    const Bytes fused = Code({Op({0x24, 0, 0xD5, 0x24, 10, 0xD6}), Branch(0x10, 3), Op({0x09, 0xC2, 1}),
                              Op({0xD1, 0xD2}), Branch(0x15, -9), Op({0x47})});
    const Words plain = Trace(fused);
    ASSERT_EQ(plain, (Words{36, 0, 213, 36, 10, 214, 16, 2, 10, 1, 209, 210, 158, -6, 71}));
    const uint64_t r1 = uint64_t(1) << 32;
    const struct {
        const char* Name;
        Bytes Code;
        size_t At;     // the fused word, or past the end for none
        uint64_t Word; // what it holds: the register above, the fused code below
    } cases[] = {
        {"a loop test over two int registers", fused, 10, r1 | (FusedLocalsBranch + 8)},
        {"a register against a constant", Code({Op({0x24, 0, 0xD5, 0xD1, 0x24, 10}), Branch(0x15, 0), Op({0x47})}), 99,
         0},
        {"two untyped registers", Code({Op({0xD0, 0xD0}), Branch(0x15, 0), Op({0x47})}), 99, 0},
        {"two Number registers, negated", Code({Op({0x28, 0xD5, 0x28, 0xD6, 0xD1, 0xD2}), Branch(0x0C, 0), Op({0x47})}),
         4, r1 | (FusedLocalsBranch + 14)},
        {"an int sum into r1", Op({0x24, 1, 0x24, 2, 0xC5, 0xD5, 0x47}), 4, r1 | FusedSetLocal},
        {"a bit operation into r3", Op({0x24, 1, 0x24, 2, 0xAA, 0xD7, 0x47}), 4, (r1 * 3) | (FusedSetLocal + 12)},
        {"an untyped sum", Op({0xD0, 0xD0, 0xA0, 0xD5, 0x47}), 99, 0},
        {"an int register read as a Number", Op({0xD1, 0x75, 0x29, 0x47}), 0, r1 | FusedLocalNumber},
        {"a property of register 0, kept", Op({0xD0, 0x2A, 0x66, 5, 0x29, 0x29, 0x47}), 0, FusedLocalDupGet},
        {"a property of register 3, kept", Op({0xD0, 0xD7, 0x62, 3, 0x2A, 0x66, 5, 0x29, 0x29, 0x47}), 2,
         (r1 * 3) | (uint64_t(1) << 63) | FusedLocalDupGet},
    };
    for (const auto& c : cases) {
        const Words unfused = Trace(c.Code);
        Open(c.Code, {}, {});
        ASSERT_TRUE(MethodTracer::Trace(*File, 0, nullptr, Out, true)) << c.Name;
        ASSERT_EQ(Out.Code.GetSize(), unfused.size()) << c.Name;
        for (size_t i = 0; i < unfused.size(); ++i)
            EXPECT_EQ(Out.Code[i], i == c.At ? c.Word : uint64_t(unfused[i])) << c.Name << " word " << i;
    }
    // pushdouble 2.5; pushdouble 2.5; multiply; pop; return: the double itself in each operand
    // word, the second push fused with the multiplication.
    const Bytes push = Op({0x2F, 1, 0x2F, 1, 0xA2, 0x29, 0x47});
    const Words unfused = Trace(push);
    ASSERT_EQ(unfused, (Words{47, 1, 47, 1, 126, 107, 71}));
    Open(push, {}, {});
    ASSERT_TRUE(MethodTracer::Trace(*File, 0, nullptr, Out, true));
    ASSERT_EQ(Out.Code.GetSize(), unfused.size());
    EXPECT_EQ(Out.Code[0], uint64_t(FusedPushDouble));
    EXPECT_EQ(Out.Code[2], uint64_t(FusedDoubleArith + 2));
    for (const size_t at : {1, 3}) {
        double value = 0;
        std::memcpy(&value, &Out.Code[at], sizeof value);
        EXPECT_EQ(value, 2.5) << at;
    }
    for (const size_t at : {4, 5, 6}) EXPECT_EQ(int64_t(Out.Code[at]), unfused[at]) << at;
}

TEST_F(MethodTracerTest, DeadCodeAfterAJumpEmitsNothingAndMapsToTheNextInstruction)
{
    // jump over a pushbyte nothing reaches
    EXPECT_EQ(Trace(Code({Branch(0x10, 2), Op({0x24, 5}), Op({0x47})})), (Words{16, 0, 71}));
}

TEST_F(MethodTracerTest, LabelLoopTracesTheBodyAndBranchesBackward)
{
    // r1 = 0; jump L2; L1: label; inclocal_i r1; L2: if (r1 < 10) goto L1; return
    const Bytes code = Code({Op({0x24, 0, 0xD5}), Branch(0x10, 3), Op({0x09, 0xC2, 1}), Op({0xD1, 0x24, 10}),
                             Branch(0x15, -10), Op({0x47})});
    EXPECT_EQ(Trace(code), (Words{36, 0, 213, 16, 2, 10, 1, 209, 36, 10, 158, -7, 71}));
}

TEST_F(MethodTracerTest, PathsJoiningAtABlock)
{
    // if (!true) goto L; push r1 (int); goto M; L: <second>; M: push r3 (Number); subtract; return
    const struct {
        uint8_t Second;
        int32_t Error;
        int64_t Subtract;
    } cases[] = {
        {0xD3, 0, 125},    // int and Number join as Number: the subtract is typed
        {0xD1, 0, 161},    // int and int stay int: a generic subtract
        {0x20, 0, 161},    // null and an int join as any value: a generic subtract
        {0x02, 1030, 0},   // the fall-through arrives with another depth
    };
    for (const auto& c : cases) {
        const Bytes code =
            Code({Op({0x26}), Branch(0x12, 5), Op({0xD1}), Branch(0x10, 1), Op({c.Second, 0xD3, 0xA1, 0x48})});
        const Words words = Trace(code);
        EXPECT_EQ(Error, c.Error) << int(c.Second);
        if (c.Error) continue;
        EXPECT_EQ(words, (Words{38, 52, 3, 209, 16, 1, int64_t(c.Second), 211, c.Subtract, 72}))
            << int(c.Second);
    }
}

TEST_F(MethodTracerTest, LoopsMustComeBackWithTheirDepth)
{
    const struct {
        const char* Name;
        Bytes Code;
        int32_t Error;
    } cases[] = {
        // L: label; pushbyte 1; jump L — every turn would push once more
        {"a loop that pushes", Code({Op({0x09, 0x24, 1}), Branch(0x10, -7)}), 1030},
        // L: label; inclocal_i r1 (typed for an int); r1 = "text"; jump L — the typed form checks
        // the kind it meets when it runs
        {"an int register made a String", Code({Op({0x09, 0xC2, 1, 0x2C, 6, 0xD5}), Branch(0x10, -10)}), 0},
        // L: label; r0 = r1 (r0 was an object, and stays one)
        {"an object register given an int", Code({Op({0x09, 0xD1, 0xD4}), Branch(0x10, -7)}), 0},
    };
    for (const auto& c : cases) {
        Trace(c.Code);
        EXPECT_EQ(Error, c.Error) << c.Name;
    }
}

TEST_F(MethodTracerTest, LookupSwitchWithNoCaseStillCarriesOneCaseOffset)
{
    const Bytes code = Code({Op({0x24, 0}), W().U8(0x1B).S24(8).U30(0).S24(8), Op({0x47})});
    EXPECT_EQ(Trace(code), (Words{36, 0, 27, 4, 0, 4, 71}));
}

TEST_F(MethodTracerTest, HandlerAfterTheTryBodysJumpIsTracedWithTheCaughtValue)
{
    // try { nop } jump R; H: coerce Error; pop; R: return
    const struct {
        uint32_t Type;
        int32_t Error;
        Words Expected;
    } cases[] = {
        {4, 0, {2, 16, 1, 41, 71}},          // caught as an Error: the coerce is proven
        {0, 0, {2, 16, 3, 128, 4, 41, 71}}, // caught as anything: the coerce stays
        {5, 1014, {}},                       // a catch type nobody defines
    };
    for (const auto& c : cases) {
        const Bytes code = Code({Op({0x02}), Branch(0x10, 3), Op({0x80, 4, 0x29, 0x47})});
        const Words words = Trace(code, {}, {{0, 5, 5, c.Type}});
        EXPECT_EQ(Error, c.Error) << c.Type;
        EXPECT_EQ(words, c.Expected) << c.Type;
        if (c.Error) continue;
        ASSERT_EQ(Out.Exceptions.GetSize(), 1u);
        EXPECT_EQ(Out.Exceptions[0].From, 0);
        EXPECT_EQ(Out.Exceptions[0].Target, 3);
        EXPECT_EQ(Out.Exceptions[0].To, 3);
        EXPECT_EQ(Out.Exceptions[0].ExceptionType, int32_t(c.Type));
    }
}

TEST_F(MethodTracerTest, InstructionForms)
{
    // Registers: r1 int, r2 uint, r3 Number.
    const struct {
        const char* Name;
        Bytes Code;
        Words Expected;
    } cases[] = {
        {"pushundefined coerced to a class", Op({0x21, 0x80, 4, 0x48}), {32, 72}},
        {"null coerced to a class", Op({0x20, 0x80, 4, 0x48}), {32, 72}},
        {"null coerced to int", Op({0x20, 0x80, 1, 0x48}), {32, 128, 1, 72}},
        {"an int coerced to int", Op({0xD1, 0x80, 1, 0x48}), {209, 72}},
        {"increment_i of an int register", Op({0xD1, 0xC0, 0xD5, 0x47}), {10, 1, 71}},
        {"increment to uint of a uint register", Op({0xD2, 0x91, 0x74, 0xD6, 0x47}), {55, 2, 71}},
        // No one step gives ToUint32(r + 1) of an int register: the sequence stays as written.
        {"increment to uint of an int register", Op({0xD1, 0x91, 0x74, 0xD5, 0x47}), {209, 145, 116, 213, 71}},
        {"decrement of a Number register", Op({0xD3, 0x93, 0xD7, 0x47}), {148, 3, 71}},
        {"increment into another register", Op({0xD1, 0xC0, 0xD6, 0x47}), {209, 152, 214, 71}},
        {"add of two ints is a Number", Op({0xD1, 0xD1, 0xA0, 0x90, 0x48}), {209, 209, 160, 84, 72}},
        {"add of two ints asked as int", Op({0xD1, 0xD1, 0xA0, 0x73, 0x48}), {209, 209, 121, 72}},
        {"add followed by convert_d", Op({0xD1, 0xD2, 0xA0, 0x75, 0x48}), {209, 210, 155, 72}},
        {"add of two Numbers", Op({0xD3, 0xD3, 0xA0, 0x48}), {211, 211, 124, 72}},
        {"add of a String and an int", Op({0x2C, 6, 0xD1, 0xA0, 0x48}), {44, 6, 209, 160, 72}},
        {"add_i of two ints", Op({0xD1, 0xD1, 0xC5, 0x48}), {209, 209, 121, 72}},
        {"add_i of an int and a Number", Op({0xD1, 0xD3, 0xC5, 0x48}), {209, 211, 197, 72}},
        {"ifne of two ints", Code({Op({0xD1, 0xD1}), Branch(0x14, 0), Op({0x47})}), {209, 209, 159, 0, 71}},
        {"ifstrictne of two Numbers", Code({Op({0xD3, 0xD3}), Branch(0x1A, 0), Op({0x47})}), {211, 211, 191, 0, 71}},
        {"iflt of an int and a Number", Code({Op({0xD1, 0xD3}), Branch(0x15, 0), Op({0x47})}), {209, 211, 21, 0, 71}},
        {"kill clears the register and leaves undefined", Op({0x08, 1, 0xD1, 0x29, 0x47}), {8, 1, 209, 107, 71}},
        {"convert_i of a pushed byte", Op({0x24, 3, 0x73, 0x48}), {36, 3, 72}},
        {"convert_d of a pushed byte", Op({0x24, 5, 0x75, 0x90, 0x48}), {36, 5, 117, 84, 72}},
        {"not of a Boolean", Op({0x27, 0x96, 0x48}), {39, 34, 72}},
        {"pop of an object stays counted", Op({0xD0, 0x29, 0x47}), {208, 41, 71}},
        {"code after a throw is dead unless a branch reaches it", Op({0xD0, 0x03, 0xD0, 0x03}), {208, 3}},
        {"convert_o keeps the type", Op({0xD1, 0x77, 0x29, 0x47}), {209, 119, 107, 71}},
        // The coercions other compilers write: Boolean, int, Number and uint run as the convert
        // forms, Object only where the value may be undefined; bkpt and timestamp leave nothing.
        {"coerce_i of an int register", Op({0xD1, 0x83, 0x48}), {209, 115, 72}},
        {"coerce_i of a pushed byte", Op({0x24, 3, 0x83, 0x48}), {36, 3, 72}},
        {"coerce_u of a uint register", Op({0xD2, 0x88, 0x48}), {210, 116, 72}},
        {"coerce_d of a pushed byte", Op({0x24, 5, 0x84, 0x90, 0x48}), {36, 5, 117, 84, 72}},
        {"coerce_b of a Number register", Op({0xD3, 0x81, 0x96, 0x48}), {211, 118, 34, 72}},
        {"coerce_o of undefined", Op({0x21, 0x89, 0x48}), {33, 137, 72}},
        {"coerce_o of the receiver", Op({0xD0, 0x89, 0x48}), {208, 137, 72}},
        {"coerce_o of a pushed byte", Op({0x24, 5, 0x89, 0x48}), {36, 5, 72}},
        {"coerce_o of null", Op({0x20, 0x89, 0x48}), {32, 72}},
        {"bkpt and timestamp", Op({0x01, 0xF3, 0x47}), {71}},
        {"a global slot read", Op({0x64, 0x6C, 2, 0x48}), {110, 2, 72}},
        {"a global slot write", Op({0x24, 1, 0x64, 0x2B, 0x6D, 3, 0x47}), {36, 1, 111, 3, 71}},
        {"the global scope alone", Op({0x64, 0x29, 0x47}), {100, 41, 71}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trace(c.Code), c.Expected) << c.Name;
        EXPECT_EQ(Error, 0) << c.Name;
    }
}

TEST_F(MethodTracerTest, SlotReadsAreTypedByTheSlot)
{
    // The activation holds Error:int (id 1) and Missing:Number (id 0, numbered 2); r1 is an int
    // and r3 a Number. A slot read of a known object carries the slot's kind into add_i and add.
    Limits activation;
    activation.Activation = abctest::Traits({abctest::SlotTrait(5, 0, 3), abctest::SlotTrait(4, 1, 1)});
    const struct {
        const char* Name;
        Bytes Code;
        Words Expected;
    } cases[] = {
        {"an int slot into add_i", Op({0x57, 0x6C, 1, 0xD1, 0xC5, 0x48}), {87, 108, 1, 209, 121, 72}},
        {"a Number slot into add", Op({0x57, 0x6C, 2, 0xD3, 0xA0, 0x48}), {87, 108, 2, 211, 124, 72}},
        {"a slot the activation lacks", Op({0x57, 0x6C, 3, 0xD1, 0xC5, 0x48}), {87, 108, 3, 209, 197, 72}},
        {"a slot of an object of no known class", Op({0x55, 0, 0x6C, 1, 0xD1, 0xC5, 0x48}), {85, 0, 108, 1, 209, 197, 72}},
        // The global scope is the closed-over chain's when there is one, never taken for the activation.
        {"a slot of the global scope over an activation", Op({0x57, 0x30, 0x64, 0x2A, 0x6C, 1, 0xD1, 0xC5, 0x48}),
         {87, 48, 100, 42, 108, 1, 209, 197, 72}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trace(c.Code, activation), c.Expected) << c.Name;
        EXPECT_EQ(Error, 0) << c.Name;
    }
    // Refused activation traits leave newactivation untyped; running it raises their error.
    Limits twice;
    twice.Activation = abctest::Traits({abctest::SlotTrait(4, 0, 1), abctest::SlotTrait(4, 0, 1)});
    EXPECT_EQ(Trace(Op({0x57, 0x6C, 1, 0xD1, 0xC5, 0x48}), twice), (Words{87, 108, 1, 209, 197, 72}));
    EXPECT_EQ(Error, 0);
    EXPECT_EQ(PendingNumber(), 0);
}

TEST_F(MethodTracerTest, ClassesTheFileDefinesAreTyped)
{
    // newclass Fresh; construct; coerce Fresh — the coerce is proven and dropped
    const Bytes code = Op({0x20, 0x58, 0, 0x42, 0, 0x80, 8, 0x48});
    Open(code, {}, {});
    ASSERT_TRUE(File->RegisterClasses());
    ASSERT_TRUE(MethodTracer::Trace(*File, 0, nullptr, Out));
    const Words expected{32, 88, 0, 66, 0, 72};
    ASSERT_EQ(Out.Code.GetSize(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(int64_t(Out.Code[i]), expected[i]) << i;
    // Another file's class of the same name is another class: its coerce to the registered one stays.
    EXPECT_EQ(Trace(code), (Words{32, 88, 0, 66, 0, 128, 8, 72}));
    EXPECT_EQ(Error, 0);
    EXPECT_EQ(Trace(Op({0x20, 0x58, 1, 0x48})), Words{});
    EXPECT_EQ(Error, 1027) << "a class index past the file's classes";
}

TEST_F(MethodTracerTest, HostileBodiesAreRefused)
{
    Limits small;
    small.MaxStack = 1;
    small.MaxScope = 1;
    const struct {
        const char* Name;
        Bytes Code;
        int32_t Error;
        Limits Limit;
    } cases[] = {
        {"pop of an empty stack", Op({0x29, 0x47}), 1024, {}},
        {"push past the declared stack", Op({0x26, 0x26, 0x47}), 1023, small},
        {"branch past the end", Branch(0x10, 100), 1021, {}},
        {"branch before the start", Branch(0x10, -100), 1021, {}},
        {"branch into an instruction", Code({Op({0x24, 1, 0x29}), Branch(0x10, -6)}), 1021, {}},
        {"register past the locals", Op({0x62, 9, 0x48}), 1025, {}},
        {"kill past the locals", Op({0x08, 9, 0x47}), 1025, {}},
        {"int pool index", Op({0x2D, 9, 0x48}), 1032, {}},
        {"multiname index", Op({0xD0, 0x66, 99, 0x48}), 1032, {}},
        {"scope object of an empty scope", Op({0x65, 0, 0x48}), 1019, {}},
        {"popscope of an empty scope", Op({0x1D, 0x47}), 1018, {}},
        {"scope past its depth", Op({0xD0, 0x30, 0xD0, 0x30, 0x47}), 1017, small},
        {"falls off the end", Op({0x02}), 1020, {}},
        {"operand cut short", Op({0x24}), 1020, {}},
        {"switch of more cases than bytes", Code({Op({0x24, 0, 0x1B}), W().S24(0).U30(0x3FFFFFFF)}), 1020, {}},
        {"method index", Op({0x40, 99, 0x48}), 1027, {}},
        {"illegal opcode", Op({0xFF, 0x47}), 1011, {}},
        {"illegal opcode nothing reaches", Op({0x47, 0xFF}), 1011, {}},
        // jump over an illegal byte, then back onto it: the byte is refused, not looped over.
        {"illegal opcode a branch reaches back", Code({Branch(0x10, 1), Op({0xFF}), Branch(0x10, -6)}), 1011, {}},
        {"dead code that runs past the end", Op({0x47, 0x24}), 1020, {}},
        // A branch nothing reaches into the middle of itself, reached back by a later branch.
        {"dead branch into an instruction", Code({Branch(0x10, 4), Branch(0x10, -3), Branch(0x10, -8)}), 1021, {}},
        {"dead branch forward into an instruction", Code({Op({0x47}), Branch(0x10, 1), Op({0x24, 1, 0x47})}), 1021, {}},
        {"dead branch past the end", Code({Op({0x47}), Branch(0x10, 9)}), 1021, {}},
        {"a traced-only opcode in input", Op({0xD1, 0xD1, 0x7A, 0x48}), 1011, {}},
        {"dxns, an instruction the VM does not take", Op({0x06, 1, 0x47}), 1001, {}},
        {"getdescendants", Op({0xD0, 0x59, 1, 0x48}), 1001, {}},
        {"run-time name parts missing", Op({0x66, 7, 0x48}), 1024, {}},
        {"swap of one value", Op({0x24, 1, 0x2B, 0x47}), 1024, {}},
        {"dup of an empty stack", Op({0x2A, 0x47}), 1024, {}},
        {"pushwith past its depth", Op({0xD0, 0x30, 0xD0, 0x1C, 0x47}), 1017, small},
        {"switch case into its own operands", Code({Op({0x24, 0}), W().U8(0x1B).S24(8).U30(0).S24(1), Op({0x47})}),
         1021, {}},
        // Registers past the locals, in each instruction that reads or writes one.
        {"setlocal past the locals", Op({0x24, 1, 0x63, 9, 0x47}), 1025, {}},
        {"inclocal past the locals", Op({0x92, 9, 0x47}), 1025, {}},
        {"declocal_i past the locals", Op({0xC3, 9, 0x47}), 1025, {}},
        {"hasnext2 index register past the locals", Op({0x32, 1, 9, 0x29, 0x47}), 1025, {}},
        {"hasnext2 object register past the locals", Op({0x32, 9, 1, 0x29, 0x47}), 1025, {}},
        {"getlocal3 past the locals", Op({0xD3, 0x48}), 1025, {4, 2, 0, 2, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Trace(c.Code, c.Limit).empty()) << c.Name;
        EXPECT_EQ(Error, c.Error) << c.Name;
    }
    Limits wide;
    wide.Locals = 70000;
    EXPECT_TRUE(Trace(Op({0x47}), wide).empty());
    EXPECT_EQ(Error, 1025) << "more registers than a frame holds";
    wide.Locals = 4;
    wide.MaxStack = 70000;
    EXPECT_TRUE(Trace(Op({0x47}), wide).empty());
    EXPECT_EQ(Error, 1023) << "a deeper stack than a frame holds";

    // Seventy branch targets, each keeping a copy of 16000 registers.
    Limits many;
    many.Locals = 16000;
    Bytes targets;
    for (int i = 0; i < 70; ++i) {
        const Bytes pair = Code({Op({0x26}), Branch(0x11, 0)});
        targets.insert(targets.end(), pair.begin(), pair.end());
    }
    targets.push_back(0x47);
    EXPECT_TRUE(Trace(targets, many).empty());
    EXPECT_EQ(Error, 1000) << "block states past their budget";

    Limits missing;
    missing.Method = 2;
    EXPECT_TRUE(Trace(Op({0x47}), missing).empty());
    EXPECT_EQ(Error, 1014) << "a parameter type nobody defines";
    EXPECT_TRUE(Trace(Op({0x47}), {}, {{0, 1, 9, 0}}).empty());
    EXPECT_EQ(Error, 1054) << "a handler past the code";
    // The entry is reached with an empty stack: a handler there would pop what is not there.
    EXPECT_TRUE(Trace(Op({0xC0, 0x29, 0x47}), {}, {{0, 1, 0, 0}}).empty());
    EXPECT_EQ(Error, 1030) << "a handler at the entry";
}

TEST_F(MethodTracerTest, RefusedBodiesAreTracedAgainOnTheNextCall)
{
    Open(Op({0xD0, 0x59, 1, 0x48}), {}, {});
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(File->GetTracedCode(0, nullptr), nullptr);
        EXPECT_EQ(PendingNumber(), 1001) << call;
    }
    Open(Op({0x47}), {}, {});
    const TracedMethod* first = File->GetTracedCode(0, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Code.GetSize(), 1u);
    EXPECT_EQ(File->GetTracedCode(0, nullptr), first) << "traced once";
    EXPECT_EQ(File->GetTracedCode(1, nullptr), nullptr);
    EXPECT_EQ(PendingNumber(), 1027);
}

TEST_F(MethodTracerTest, ExceptionRangesHoldBothEnds)
{
    Vantorium::ArrayData<AbcExceptionInfo> table;
    table.PushBack({2, 4, 9, 0, 0});
    table.PushBack({0, 8, 9, 0, 0});
    const struct {
        uint64_t Position;
        size_t Start;
        bool Found;
        size_t Cursor;
    } cases[] = {{2, 0, true, 0}, {4, 0, true, 0}, {5, 0, true, 1}, {4, 1, true, 1}, {9, 0, false, 2}};
    for (const auto& c : cases) {
        size_t cursor = c.Start;
        EXPECT_EQ(MethodTracer::FindExceptionHandler(table, c.Position, cursor), c.Found) << c.Position;
        EXPECT_EQ(cursor, c.Cursor) << c.Position;
    }
}

TEST_F(MethodTracerTest, MembersOfAKnownClassTakeGuardedForms)
{
    // Sealed class A: v:int, self:A, f():int final, g():int, getter h; interface I. Each case is a
    // method (a:A, i:I, x:*, n:Vector.<int>). S stands for A's traits serial, Q for the slot word (checked apart).
    abctest::AbcProgram p;
    const uint32_t object = p.Name("Object");
    const uint32_t a = p.Name("A");
    const uint32_t intType = p.Name("int");
    const uint32_t v = p.Name("v");
    const uint32_t self = p.Name("self");
    const uint32_t f = p.Name("f");
    const uint32_t g = p.Name("g");
    const uint32_t h = p.Name("h");
    p.Block.NamespaceSets.push_back({p.Public});
    p.Block.Multinames.push_back(abctest::SetName(p.String("v"), uint32_t(p.Block.NamespaceSets.size())));
    const uint32_t vInSet = uint32_t(p.Block.Multinames.size());
    p.Block.Multinames.push_back(W().U8(0x1B).U30(uint32_t(p.Block.NamespaceSets.size())));
    const uint32_t late = uint32_t(p.Block.Multinames.size());
    const uint32_t none = p.Method({}, W().U8(0x47));
    const uint32_t one = p.Method({}, W().U8(0x24).U8(1).U8(0x48), 4, 0, {}, {}, intType);
    p.Class(a, object, none, none, 0x01,
            abctest::Traits({abctest::SlotTrait(v, 0, intType), abctest::SlotTrait(self, 0, a),
                             abctest::MethodTrait(f, 0x11, 0, one), abctest::MethodTrait(g, 1, 0, one),
                             abctest::MethodTrait(h, 2, 0, one)}));
    p.Class(p.Name("I"), 0, none, none, 0x05);
    p.Block.Multinames.push_back(abctest::QName(p.Namespace(0x16, "__AS3__.vec"), p.String("Vector")));
    p.Block.Multinames.push_back(abctest::TypeName(uint32_t(p.Block.Multinames.size()), intType));
    const uint32_t ints = uint32_t(p.Block.Multinames.size());
    constexpr int64_t S = -1;
    constexpr int64_t Q = -2;
    const int64_t get = GuardedGetSlot;
    const int64_t call = GuardedCallMethod;
    const struct {
        const char* Name;
        Bytes Code;
        Words Expected;
    } cases[] = {
        {"a slot read", Op({0xD1, 0x66, v, 0x48}), {209, get, v, S, Q, 72}},
        {"a slot read by a name set", Op({0xD1, 0x66, vInSet, 0x48}), {209, get, vInSet, S, Q, 72}},
        {"int slots into add_i", Op({0xD1, 0x66, v, 0xD1, 0x66, v, 0xC5, 0x48}), {209, get, v, S, Q, 209, get, v, S, Q, 121, 72}},
        // Its type did not resolve when A laid out its slots (A was being defined): any value.
        {"a slot of the class being defined stays open", Op({0xD1, 0x66, self, 0x66, v, 0x48}), {209, get, self, S, Q, 102, v, 72}},
        {"a getter stays generic", Op({0xD1, 0x66, h, 0x48}), {209, 102, h, 72}},
        {"an interface receiver", Op({0xD2, 0x66, v, 0x48}), {210, 102, v, 72}},
        {"a receiver of no known class", Op({0xD3, 0x66, v, 0x48}), {211, 102, v, 72}},
        {"a run-time name", Op({0xD1, 0xD3, 0x66, late, 0x48}), {209, 211, 102, late, 72}},
        {"a slot write", Op({0xD1, 0x24, 1, 0x61, v, 0x47}), {209, 36, 1, GuardedSetSlot, v, S, Q, 71}},
        {"a slot initialisation", Op({0xD1, 0x24, 1, 0x68, v, 0x47}), {209, 36, 1, GuardedInitSlot, v, S, Q, 71}},
        {"a final method's int result into add_i", Op({0xD1, 0x46, f, 0, 0xD1, 0x46, f, 0, 0xC5, 0x48}),
         {209, call, f, 0, S, Q, 209, call, f, 0, S, Q, 121, 72}},
        {"an overridable method's result stays open", Op({0xD1, 0x46, g, 0, 0xD1, 0x46, g, 0, 0xC5, 0x48}),
         {209, call, g, 0, S, Q, 209, call, g, 0, S, Q, 197, 72}},
        {"a void call", Op({0xD1, 0x4F, f, 0, 0x47}), {209, GuardedCallMethodVoid, f, 0, S, Q, 71}},
        {"a call of a slot stays generic", Op({0xD1, 0x46, v, 0, 0x48}), {209, 70, v, 0, 72}},
        {"astype gives the class", Op({0xD3, 0x86, a, 0x66, v, 0x48}), {211, 134, a, get, v, S, Q, 72}},
        {"int vector elements into add_i", Op({0x62, 4, 0x24, 0, 0x66, late, 0x62, 4, 0x24, 1, 0x66, late, 0xC5, 0x48}),
         {98, 4, 36, 0, 102, late, 98, 4, 36, 1, 102, late, 121, 72}},
        {"an int vector read by name", Op({0x62, 4, 0x2C, 1, 0x66, late, 0x62, 4, 0x2C, 1, 0x66, late, 0xC5, 0x48}),
         {98, 4, 44, 1, 102, late, 98, 4, 44, 1, 102, late, 197, 72}},
        // A negative int is an ordinary name, and an int that is not a literal may be negative: such a
        // read may give any dynamic value, so add_i stays generic.
        {"a negative int names no element", Op({0x62, 4, 0x24, 0xFF, 0x66, late, 0x62, 4, 0x24, 1, 0x66, late, 0xC5, 0x48}),
         {98, 4, 36, 255, 102, late, 98, 4, 36, 1, 102, late, 197, 72}},
        {"an int variable may be negative", Op({0x62, 4, 0x62, 3, 0x73, 0x66, late, 0x62, 4, 0x24, 1, 0x66, late, 0xC5, 0x48}),
         {98, 4, 98, 3, 115, 102, late, 98, 4, 36, 1, 102, late, 197, 72}},
        {"a uint variable is an index", Op({0x62, 4, 0x62, 3, 0x74, 0x66, late, 0x62, 4, 0x24, 1, 0x66, late, 0xC5, 0x48}),
         {98, 4, 98, 3, 116, 102, late, 98, 4, 36, 1, 102, late, 121, 72}},
        {"a class called as a function", Op({0x20, 0x58, 0, 0x20, 0xD3, 0x41, 1, 0x66, v, 0x48}),
         {32, 88, 0, 32, 211, 65, 1, get, v, S, Q, 72}},
    };
    for (const auto& c : cases) p.Method({a, p.Name("I"), 0, ints}, c.Code);
    Block = p.Write();
    auto data = Ptr<AbcFile>::Adopt(new AbcFile);
    ASSERT_TRUE(AbcReader(Block.data(), Block.size()).ReadFile(*data));
    File = new (ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptAbcFile)))
        ScriptAbcFile(*VM, data.Get(), VM->GetDefaultDomain());
    ASSERT_TRUE(File->RegisterClasses());
    ScriptTraits* traits = File->GetClassTraits(0)->GetInstanceTraits();
    const uint32_t first = 2;
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        ASSERT_TRUE(MethodTracer::Trace(*File, first + i, nullptr, Out)) << c.Name << " " << PendingNumber();
        ASSERT_EQ(Out.Code.GetSize(), c.Expected.size()) << c.Name;
        for (size_t w = 0; w < c.Expected.size(); ++w) {
            const uint64_t word = Out.Code[w];
            if (c.Expected[w] == S) {
                EXPECT_EQ(word, traits->GetSerial()) << c.Name << " word " << w;
            } else if (c.Expected[w] == Q) {
                // Slot index below the count; subclasses pass only for a single-namespace name.
                EXPECT_LT(word & 0xFFFFFFFF, (word >> 32) & 0x7FFFFFFF) << c.Name;
                EXPECT_EQ((word >> 32) & 0x7FFFFFFF, traits->GetSlots().GetTotalCount()) << c.Name;
                const uint64_t name = Out.Code[w - 3] >= GuardedGetSlot ? Out.Code[w - 2] : Out.Code[w - 3];
                EXPECT_EQ(word >> 63, name == vInSet ? 0u : 1u) << c.Name;
            } else {
                EXPECT_EQ(int64_t(word), c.Expected[w]) << c.Name << " word " << w;
            }
        }
    }
}

TEST_F(MethodTracerTest, DebugRecordsMayNameRegistersPastTheLocals)
{
    // debug 1 (a local), name string 1, register 200 of a body with 4 locals: the record is never
    // read, and other compilers write such records, so the body traces; a getlocal there does not.
    EXPECT_FALSE(Trace(Op({0xEF, 1, 1, 200, 0, 0x47})).empty()) << Error;
    EXPECT_EQ(Error, 0);
    EXPECT_TRUE(Trace(Op({0x62, 200, 1, 0x47})).empty());
    EXPECT_EQ(Error, 1025);
}

TEST_F(MethodTracerTest, CodeAfterATransferThatALaterBranchComesBackToIsTraced)
{
    // r1 = 0; jump T; B: r1 = 5; return; T: if (!r1) goto B; return — B has no label.
    const Bytes loop = Code({Op({0x24, 0, 0xD5}), Branch(0x10, 4), Op({0x24, 5, 0xD5, 0x47}), Op({0xD1}),
                             Branch(0x12, -9), Op({0x47})});
    EXPECT_EQ(Trace(loop), (Words{36, 0, 213, 16, 4, 36, 5, 213, 71, 209, 18, -7, 71}));
    // The same with B inside the dead code after the jump, past an instruction nothing reaches.
    const Bytes inside = Code({Op({0x24, 0, 0xD5}), Branch(0x10, 5), Op({0x02, 0x24, 5, 0xD5, 0x47}), Op({0xD1}),
                               Branch(0x12, -9), Op({0x47})});
    EXPECT_EQ(Trace(inside), (Words{36, 0, 213, 16, 4, 36, 5, 213, 71, 209, 18, -7, 71}));
    // A lookupswitch case going back counts as such a branch.
    const Bytes cases = Code({Op({0x24, 0, 0xD5}), Branch(0x10, 2), Op({0xD1, 0x48}), Op({0x24, 0}),
                              W().U8(0x1B).S24(-4).U30(0).S24(-4), Op({0x47})});
    EXPECT_EQ(Trace(cases), (Words{36, 0, 213, 16, 2, 209, 72, 36, 0, 27, -4, 0, -4}));
    // Reached, such code may not run off the end.
    EXPECT_TRUE(Trace(Code({Op({0x47, 0xD1}), Branch(0x11, -5)})).empty());
    EXPECT_EQ(Error, 1020);
}
