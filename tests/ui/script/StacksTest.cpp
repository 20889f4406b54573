#include "ScriptTestSupport.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/script/CallFrameStack.h"
#include "ui/script/ScriptHashTable.h"
#include "ui/script/OperandStack.h"
#include "ui/script/RegisterStack.h"
#include "ui/script/ScopeStack.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/ScriptValueArray.h"

#include <vector>

using Vantorium::Wqo::CallFrameStack;
using Vantorium::Wqo::OperandStack;
using Vantorium::Wqo::RegisterStack;
using Vantorium::Wqo::ScriptObject;
using Vantorium::Wqo::ScriptValue;
using Vantorium::Wqo::ScriptValueArray;

using ScriptStacks = ScriptTest;

TEST_F(ScriptStacks, AFrameThatDoesNotFitGetsAPageAndReturnsItsResult)
{
    OperandStack& stack = VM->GetOperandStack();
    OperandStack::Page* first = stack.GetCurrentPage();
    ScriptValue v;
    v.SetInt32(1);
    ASSERT_TRUE(VM->Push(v));

    // A small frame shares the page; releasing it only restores the base.
    ScriptValue* callerBase = stack.GetBase();
    ASSERT_TRUE(stack.Reserve(4));
    EXPECT_EQ(stack.GetCurrentPage(), first);
    EXPECT_EQ(stack.GetBase(), callerBase + 1);
    stack.Release(callerBase);
    EXPECT_EQ(stack.GetCurrentPage(), first);
    EXPECT_EQ(stack.GetBase(), callerBase);

    // A frame of 100 slots gets a page of its own; its result lands on the caller's operands.
    ASSERT_TRUE(stack.Reserve(100));
    OperandStack::Page* second = stack.GetCurrentPage();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Capacity, 100u);
    ScriptObject* o = Object();
    ASSERT_TRUE(VM->Push(ScriptValue(o)));
    stack.Release(callerBase);
    EXPECT_EQ(stack.GetCurrentPage(), first);
    EXPECT_EQ(stack.GetFreePages(), second);
    ScriptValue result;
    VM->PopInto(result);
    EXPECT_EQ(result.GetObject(), o);
    EXPECT_EQ(o->GetRefCount(), 2u);

    // The page is reused by the next large frame.
    ASSERT_TRUE(stack.Reserve(80));
    EXPECT_EQ(stack.GetCurrentPage(), second);
    EXPECT_EQ(stack.GetFreePages(), nullptr);
    ASSERT_TRUE(VM->Push(result));
    ASSERT_TRUE(VM->Push(v));
    VM->SwapTop();
    EXPECT_EQ(stack.Top().GetKind(), ScriptValue::Kind_Object);
    stack.UnwindTo(stack.GetBase() - 1);
    EXPECT_EQ(o->GetRefCount(), 2u);
    stack.Release(callerBase);
    ScriptValue one;
    VM->PopInto(one);
    EXPECT_EQ(one.GetInt32(), 1);
    result.SetUndefined();
    o->Release();
}

TEST_F(ScriptStacks, RegisterPagesComeInMultiplesOfSixtyFour)
{
    struct Case {
        uint32_t Request, Capacity;
    };
    for (const Case c : {Case{100, 128}, Case{128, 192}, Case{64, 64}, Case{65, 128}}) {
        RegisterStack registers(nullptr);
        ASSERT_TRUE(registers.Reserve(c.Request));
        EXPECT_EQ(registers.GetCurrentPage()->Capacity, c.Capacity) << c.Request;
        registers.Release(c.Request);
    }
    RegisterStack registers(nullptr);
    EXPECT_FALSE(registers.Reserve(RegisterStack::MaxRequest + 1));
}

TEST_F(ScriptStacks, RegisterFramesStackAndUnstack)
{
    RegisterStack& registers = VM->GetRegisterStack();
    RegisterStack::Page* first = registers.GetCurrentPage();
    ScriptValue* base0 = registers.GetBase();
    ASSERT_TRUE(registers.Reserve(10));
    ScriptObject* o = Object();
    registers.GetBase()[3].AssignObject(o);
    ASSERT_TRUE(registers.Reserve(20));
    EXPECT_EQ(registers.GetBase(), base0 + 10);
    EXPECT_EQ(registers.GetUsed(), 30u);
    ASSERT_TRUE(registers.Reserve(40)); // 70 > 64: a new page
    RegisterStack::Page* second = registers.GetCurrentPage();
    EXPECT_NE(second, first);
    EXPECT_EQ(registers.GetUsed(), 40u);
    registers.Release(40);
    EXPECT_EQ(registers.GetCurrentPage(), first);
    EXPECT_EQ(registers.GetFreePages(), second);
    EXPECT_EQ(registers.GetUsed(), 30u);
    EXPECT_EQ(registers.GetBase(), base0 + 10);
    registers.Release(20);
    EXPECT_EQ(registers.GetBase(), base0);
    EXPECT_EQ(registers.GetBase()[3].GetObject(), o);
    registers.Release(10);
    EXPECT_EQ(o->GetRefCount(), 1u);
    o->Release();
    // A large page, once released, raises the capacity of later pages.
    ASSERT_TRUE(registers.Reserve(100));
    registers.Release(100);
    EXPECT_EQ(registers.GetLargestCapacity(), 128u);
}

TEST_F(ScriptStacks, TheSixtyFifthFrameMakesASecondChunk)
{
    CallFrameStack& frames = VM->GetCallFrames();
    ScriptObject* o = Object();
    for (int i = 0; i < 64; ++i) {
        ASSERT_NE(frames.Push(), nullptr);
        frames.GetTop()->Callee.AssignObject(o);
    }
    EXPECT_EQ(frames.GetChunkCount(), 1u);
    ASSERT_NE(frames.Push(), nullptr);
    EXPECT_EQ(frames.GetChunkCount(), 2u);
    EXPECT_EQ(frames.GetTableCapacity(), 64u);
    EXPECT_EQ(frames.GetTop(), &frames.At(64));
    EXPECT_EQ(o->GetRefCount(), 65u);
    frames.Pop();
    EXPECT_EQ(frames.GetTop(), &frames.At(63)) << "back in the first chunk";
    frames.Pop();
    EXPECT_EQ(frames.GetTop(), &frames.At(62));
    EXPECT_EQ(o->GetRefCount(), 64u);
    EXPECT_EQ(frames.GetChunkCount(), 2u) << "chunks stay";
    ASSERT_NE(frames.Push(), nullptr);
    ASSERT_NE(frames.Push(), nullptr);
    EXPECT_EQ(frames.GetTop(), &frames.At(64)) << "the kept chunk is used again";
    frames.Clear();
    EXPECT_EQ(frames.GetTop(), nullptr);
    EXPECT_EQ(o->GetRefCount(), 1u);
    o->Release();
}

TEST_F(ScriptStacks, ScopesAndValueCopies)
{
    ScriptObject* o = Object();
    auto& scopes = VM->GetScopeStack();
    ASSERT_TRUE(scopes.Push(ScriptValue(o)));
    ASSERT_TRUE(scopes.PushUndefined());
    EXPECT_EQ(o->GetRefCount(), 2u);
    ScriptValueArray target;
    ASSERT_TRUE(Vantorium::Wqo::ScriptVM::AppendValues(target, 0, scopes.GetEntries()));
    ASSERT_TRUE(Vantorium::Wqo::ScriptVM::AppendValues(target, 1, scopes.GetEntries()));
    EXPECT_EQ(target.GetSize(), 3u);
    EXPECT_EQ(o->GetRefCount(), 3u);
    scopes.Pop(5);
    EXPECT_EQ(scopes.GetSize(), 0u);
    target.Clear();
    EXPECT_EQ(o->GetRefCount(), 1u);
    o->Release();
    Vantorium::Wqo::ASString empty(*Strings);
    VM->GetEmptyString(empty);
    EXPECT_EQ(empty.GetNode(), Strings->GetEmptyStringNode());
}

TEST_F(ScriptStacks, StacksLeftWithValuesReleaseThemWhenTheVMGoes)
{
    // The fixture's teardown finds the object gone only if the stacks released it.
    ScriptObject* o = Object();
    ASSERT_TRUE(VM->GetOperandStack().Reserve(200));
    ASSERT_TRUE(VM->Push(ScriptValue(o)));
    ASSERT_TRUE(VM->GetRegisterStack().Reserve(5));
    VM->GetRegisterStack().GetBase()[0].AssignObject(o);
    ASSERT_TRUE(VM->GetRegisterStack().Reserve(300));
    VM->GetRegisterStack().GetBase()[299].AssignObject(o);
    VM->GetCallFrames().Push()->Callee.AssignObject(o);
    o->Release();
    EXPECT_EQ(o->GetRefCount(), 4u);
}

namespace {

// A movie heap at its limit: nothing more is granted.
class NoMoreMemory : public Vantorium::MemoryHeap::LimitHandler {
public:
    bool OnLimitExceeded(Vantorium::MemoryHeap*, uint64_t) override { return false; }
};

struct CountKey {
    static uint64_t Hash(uint64_t k) { return k; }
    static bool Equal(uint64_t a, uint64_t b) { return a == b; }
};

} // namespace

TEST_F(ScriptStacks, ExhaustedHeapsAreReportedNotDereferenced)
{
    Vantorium::MemoryHeap::HeapDesc desc;
    desc.FootprintLimit = 96 * 1024;
    Vantorium::MemoryHeap* heap = Vantorium::GlobalHeap->CreateHeap("movie", desc);
    ASSERT_NE(heap, nullptr);
    NoMoreMemory refuse;
    heap->SetLimitHandler(&refuse);
    {
        OperandStack operands(heap);
        RegisterStack registers(heap);
        CallFrameStack frames(heap);
        ScriptValueArray values(heap);
        Vantorium::Wqo::ScriptHashTable<uint64_t, int, CountKey> table(heap);
        std::vector<void*> blocks;
        while (void* b = heap->Alloc(64, nullptr)) blocks.push_back(b);
        ScriptValue* base = operands.GetBase();
        EXPECT_FALSE(operands.Reserve(1000));
        EXPECT_EQ(operands.GetBase(), base) << "the running area is unchanged";
        EXPECT_FALSE(registers.Reserve(500));
        EXPECT_EQ(frames.Push(), nullptr);
        EXPECT_EQ(frames.GetFrameCount(), 0u);
        EXPECT_FALSE(values.Resize(1000));
        EXPECT_EQ(values.GetSize(), 0u);
        EXPECT_FALSE(table.Insert(1, 1));
        EXPECT_EQ(table.GetSize(), 0u);
        for (void* b : blocks) heap->Free(b);
        // With memory back, the same requests succeed.
        EXPECT_TRUE(operands.Reserve(1000));
        operands.Release(base);
        EXPECT_NE(frames.Push(), nullptr);
        EXPECT_TRUE(table.Insert(1, 1));
    }
    heap->SetLimitHandler(nullptr);
    heap->Release();
}
