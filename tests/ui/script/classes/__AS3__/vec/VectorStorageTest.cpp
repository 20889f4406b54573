// Vector element stores: default elements, coercion into each element form, the index and fixed
// rules of reads, writes and length changes, and lengths too large to hold.
#include "../../../ScriptTestSupport.h"

#include "ui/script/ScriptError.h"
#include "ui/script/classes/Error.h"
#include "ui/script/classes/__AS3__/vec/VectorStorage.h"

#include <cmath>
#include <limits>
#include <string>

using namespace Vantorium::Wqo;

namespace {

class VectorStores : public ScriptTest {
protected:
    void TearDown() override
    {
        ClearError();
        Collector->Collect(2, false, nullptr);
        ScriptTest::TearDown();
    }
    void ClearError()
    {
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
    }
    // The pending error's number and class, then clears it; 0 when nothing is pending.
    int32_t TakeError(ScriptVM::ErrorClass* errorClass = nullptr)
    {
        if (!VM->IsExceptionPending()) return 0;
        if (errorClass) *errorClass = VM->GetExceptionClass();
        const ScriptValue& e = VM->GetException();
        int32_t id = -1;
        if (e.GetKind() == ScriptValue::Kind_Object && e.GetObject())
            id = static_cast<instance::Error*>(static_cast<ScriptObject*>(e.GetObject()))->ErrorId;
        ClearError();
        return id;
    }
    ScriptClassTraits* Type(ScriptVM::Builtin which) { return VM->GetBuiltinClassTraits(which); }
    static ScriptValue Num(double v)
    {
        ScriptValue value;
        value.SetNumber(v);
        return value;
    }
    static ScriptValue Int(int32_t v)
    {
        ScriptValue value;
        value.SetInt32(v);
        return value;
    }
    static double AsNumber(const ScriptValue& v)
    {
        switch (v.GetKind()) {
        case ScriptValue::Kind_Int: return v.GetInt32();
        case ScriptValue::Kind_UInt: return v.GetUInt32();
        case ScriptValue::Kind_Number: return v.GetNumber();
        default: return std::numeric_limits<double>::quiet_NaN();
        }
    }
};

TEST_F(VectorStores, GrowingWritesTheDefaultElementOfEachForm)
{
    VectorStorage<int32_t> ints(VM.get(), Type(ScriptVM::Builtin::Int));
    VectorStorage<uint32_t> uints(VM.get(), Type(ScriptVM::Builtin::UInt));
    VectorStorage<double> numbers(VM.get(), Type(ScriptVM::Builtin::Number));
    VectorStorage<ScriptValue> objects(VM.get(), Type(ScriptVM::Builtin::Object));
    const struct {
        VectorStorageBase* Store;
        ScriptValue::Kind Kind;
    } cases[] = {{&ints, ScriptValue::Kind_Int},
                 {&uints, ScriptValue::Kind_UInt},
                 {&numbers, ScriptValue::Kind_Number},
                 {&objects, ScriptValue::Kind_Object}};
    for (const auto& c : cases) {
        ASSERT_TRUE(c.Store->SetLength(3));
        ASSERT_EQ(c.Store->GetLength(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            ScriptValue out;
            ASSERT_TRUE(c.Store->ReadElement(i, out));
            EXPECT_EQ(out.GetKind(), c.Kind) << i;
            if (c.Kind == ScriptValue::Kind_Object) EXPECT_EQ(out.GetObject(), nullptr);
            else EXPECT_EQ(AsNumber(out), 0.0);
        }
        // Shrinking keeps the front.
        ASSERT_TRUE(c.Store->SetLength(1));
        EXPECT_EQ(c.Store->GetLength(), 1u);
    }
}

TEST_F(VectorStores, StoresCoerceToTheElementType)
{
    VectorStorage<int32_t> ints(VM.get(), Type(ScriptVM::Builtin::Int));
    VectorStorage<uint32_t> uints(VM.get(), Type(ScriptVM::Builtin::UInt));
    VectorStorage<double> numbers(VM.get(), Type(ScriptVM::Builtin::Number));
    const struct {
        VectorStorageBase* Store;
        ScriptValue Value;
        double Stored;
    } cases[] = {
        {&ints, Num(3.7), 3},           {&ints, Num(-2.5), -2},       {&ints, Num(4294967297.0), 1},
        {&ints, Num(NAN), 0},           {&ints, ScriptValue(Str("12")), 12},
        {&uints, Int(-1), 4294967295.0}, {&uints, Num(1.9), 1},        {&numbers, Int(7), 7},
        {&numbers, ScriptValue(Str("2.5")), 2.5},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.Store->SetLength(0));
        ASSERT_TRUE(c.Store->WriteElement(0, c.Value));
        ASSERT_EQ(TakeError(), 0);
        ScriptValue out;
        ASSERT_TRUE(c.Store->ReadElement(0, out));
        EXPECT_EQ(AsNumber(out), c.Stored) << c.Stored;
    }
}

TEST_F(VectorStores, IndexAndFixedRulesRaiseTheirErrors)
{
    enum Op { Read, Write, Length, Delete };
    const struct {
        bool Fixed;
        Op Operation;
        uint32_t Index;
        bool Succeeds;
        int32_t Error;
        uint32_t LengthAfter;
    } cases[] = {
        {false, Read, 1, true, 0, 2},
        {false, Read, 2, false, ScriptError::IndexOutOfRange, 2},
        {false, Read, 0xFFFFFFFFu, false, ScriptError::IndexOutOfRange, 2},
        {false, Write, 2, true, 0, 3},
        {false, Write, 3, false, ScriptError::IndexOutOfRange, 2},
        {true, Write, 1, true, 0, 2},
        {true, Write, 2, false, ScriptError::IndexOutOfRange, 2},
        {false, Length, 5, true, 0, 5},
        {true, Length, 5, false, ScriptError::FixedVectorLength, 2},
        {true, Length, 2, false, ScriptError::FixedVectorLength, 2},
        {false, Delete, 0, true, 0, 1},
        {true, Delete, 1, true, 0, 1},
        {false, Delete, 2, false, 0, 2},
    };
    for (const auto& c : cases) {
        VectorStorage<double> v(VM.get(), Type(ScriptVM::Builtin::Number));
        ASSERT_TRUE(v.SetLength(2));
        v.SetFixed(c.Fixed);
        ScriptValue out;
        bool ok = false;
        switch (c.Operation) {
        case Read: ok = v.ReadElement(c.Index, out); break;
        case Write: ok = v.WriteElement(c.Index, Num(9)); break;
        case Length: ok = v.SetLength(c.Index); break;
        case Delete: ok = v.DeleteElement(c.Index); break;
        }
        ScriptVM::ErrorClass errorClass{};
        const std::string label = std::to_string(int(c.Operation)) + "@" + std::to_string(c.Index);
        EXPECT_EQ(ok, c.Succeeds) << label;
        EXPECT_EQ(TakeError(&errorClass), c.Error) << label;
        if (c.Error) EXPECT_EQ(errorClass, ScriptVM::ErrorClass::RangeError) << label;
        EXPECT_EQ(v.GetLength(), c.LengthAfter) << label;
        // The fixed flag can always be turned off again.
        v.SetFixed(false);
        EXPECT_TRUE(v.SetLength(0));
    }
}

TEST_F(VectorStores, DeleteMovesLaterElementsDown)
{
    VectorStorage<int32_t> v(VM.get(), Type(ScriptVM::Builtin::Int));
    for (int32_t i = 1; i <= 3; ++i) ASSERT_TRUE(v.WriteElement(uint32_t(i - 1), Int(i)));
    ASSERT_TRUE(v.DeleteElement(0));
    ASSERT_EQ(v.GetLength(), 2u);
    EXPECT_EQ(v.GetData()[0], 2);
    EXPECT_EQ(v.GetData()[1], 3);
}

TEST_F(VectorStores, FailedCoercionAtTheEndStillGrows)
{
    // An object vector typed Array refuses a number; the slot written at the end stays, null.
    VectorStorage<ScriptValue> v(VM.get(), Type(ScriptVM::Builtin::Array));
    ScriptVM::ErrorClass errorClass{};
    EXPECT_FALSE(v.WriteElement(0, Num(1)));
    EXPECT_EQ(TakeError(&errorClass), ScriptError::CheckTypeFailed);
    EXPECT_EQ(errorClass, ScriptVM::ErrorClass::TypeError);
    ASSERT_EQ(v.GetLength(), 1u);
    ScriptValue out;
    ASSERT_TRUE(v.ReadElement(0, out));
    EXPECT_EQ(out.GetKind(), ScriptValue::Kind_Object);
    EXPECT_EQ(out.GetObject(), nullptr);
}

TEST_F(VectorStores, PushStopsAtTheFirstValueThatDoesNotCoerce)
{
    VectorStorage<ScriptValue> v(VM.get(), Type(ScriptVM::Builtin::Array));
    ScriptValue null;
    null.SetNull();
    const ScriptValue values[] = {null, Num(1), null};
    ScriptVM::ErrorClass errorClass{};
    EXPECT_FALSE(v.Push(3, values));
    EXPECT_EQ(TakeError(&errorClass), ScriptError::CheckTypeFailed);
    EXPECT_EQ(errorClass, ScriptVM::ErrorClass::TypeError);
    // The null before the refused number stays; nothing after it is added.
    EXPECT_EQ(v.GetLength(), 1u);
}

TEST_F(VectorStores, ObjectElementsHoldTheirStrings)
{
    VectorStorage<ScriptValue> v(VM.get(), Type(ScriptVM::Builtin::Object));
    ASSERT_TRUE(v.WriteElement(0, ScriptValue(Str("kept"))));
    ASSERT_TRUE(v.AppendValue(ScriptValue(Str("more"))));
    ScriptValue out;
    ASSERT_TRUE(v.ReadElement(1, out));
    ASSERT_EQ(out.GetKind(), ScriptValue::Kind_String);
    ASSERT_TRUE(v.DeleteElement(0));
    ASSERT_TRUE(v.ReadElement(0, out));
    EXPECT_EQ(out.GetStringNode(), Str("more").GetNode());
}

TEST_F(VectorStores, LengthsBeyondTheLimitFailWithoutAllocating)
{
    VectorStorage<double> numbers(VM.get(), Type(ScriptVM::Builtin::Number));
    VectorStorage<ScriptValue> objects(VM.get(), Type(ScriptVM::Builtin::Object));
    for (VectorStorageBase* store : {static_cast<VectorStorageBase*>(&numbers), static_cast<VectorStorageBase*>(&objects)}) {
        ASSERT_TRUE(store->SetLength(4));
        ScriptVM::ErrorClass errorClass{};
        for (uint32_t huge : {0xFFFFFFFFu, 0x80000000u}) {
            EXPECT_FALSE(store->SetLength(huge));
            EXPECT_EQ(TakeError(&errorClass), ScriptError::OutOfMemory);
            EXPECT_EQ(errorClass, ScriptVM::ErrorClass::MemoryError);
            EXPECT_EQ(store->GetLength(), 4u);
        }
    }
}

} // namespace
