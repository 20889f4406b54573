// The vector methods that work on the elements directly: the text forms, unshift, concat, slice
// and splice, over every element form, with their fixed, range and type rules.
#include "VectorTestSupport.h"

#include "ui/script/classes/__AS3__/vec/VectorStorage.h"

#include <string>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

class VectorMethods : public VectorTest {};

TEST_F(VectorMethods, TextFormsJoinTheElements)
{
    const ScriptValue none;
    const struct {
        ScriptVM::Builtin Class;
        std::vector<ScriptValue> Elements;
        const char* Method;
        std::vector<ScriptValue> Args;
        const char* Text;
    } cases[] = {
        {ScriptVM::Builtin::VectorString, {S("a"), S("b")}, "join", {}, "a,b"},
        {ScriptVM::Builtin::VectorString, {S("a"), S("b")}, "join", {Null()}, "ab"},
        {ScriptVM::Builtin::VectorString, {S("a"), S("b")}, "join", {none}, "aundefinedb"},
        {ScriptVM::Builtin::VectorString, {S("a"), S("b")}, "toString", {}, "a,b"},
        {ScriptVM::Builtin::VectorString, {Null(), Null()}, "join", {}, ","},
        {ScriptVM::Builtin::VectorInt, {Num(1), Num(-2), Num(3)}, "join", {S(" - ")}, "1 - -2 - 3"},
        {ScriptVM::Builtin::VectorUInt, {Num(4294967295.0)}, "toLocaleString", {}, "4294967295"},
        {ScriptVM::Builtin::VectorDouble, {Num(1.5), Num(0)}, "join", {Num(0)}, "1.500"},
        {ScriptVM::Builtin::VectorDouble, {}, "join", {}, ""},
    };
    for (const auto& c : cases) {
        ScriptValue holder;
        Filled(holder, c.Class, c.Elements);
        const ScriptValue text = Call(holder, c.Method, c.Args);
        EXPECT_EQ(TakeError(), 0) << c.Text;
        EXPECT_EQ(text.GetKind(), ScriptValue::Kind_String) << c.Text;
        EXPECT_EQ(Text(text), c.Text);
    }
    // New String vectors hold the text "null", which joins as those four letters.
    ScriptValue defaults;
    Make(defaults, ScriptVM::Builtin::VectorString, {Num(2)});
    EXPECT_EQ(Text(Call(defaults, "join")), "null,null");
}

TEST_F(VectorMethods, ChangesFollowTheFixedRangeAndTypeRules)
{
    ScriptValue ints, uints, plain;
    Filled(ints, ScriptVM::Builtin::VectorInt, {Num(8), Num(9)});
    Filled(uints, ScriptVM::Builtin::VectorUInt, {Num(8)});
    const ScriptValue array = ArrayOf({Num(1)});
    using B = ScriptVM::Builtin;
    const struct {
        B Class;
        bool Fixed;
        const char* Method;
        std::vector<ScriptValue> Args;
        int32_t Error;
        const char* Result; // a vector's elements, or another value as text in <>
        const char* After;
    } cases[] = {
        {B::VectorString, false, "unshift", {S("a"), S("b"), S("c")}, 0, "<6>", "a,b,c,0,1,2"},
        {B::VectorInt, false, "unshift", {Num(1.5)}, ScriptError::CheckTypeFailed, "<undefined>", "0,1,2"},
        {B::VectorDouble, false, "unshift", {Int(1)}, ScriptError::CheckTypeFailed, "<undefined>", "0,1,2"},
        {B::VectorInt, false, "unshift", {Int(7), S("x")}, ScriptError::CheckTypeFailed, "<undefined>", "0,1,2"},
        {B::VectorInt, true, "unshift", {}, ScriptError::FixedVectorLength, "<undefined>", "0,1,2"},
        {B::VectorInt, false, "concat", {}, 0, "0,1,2", "0,1,2"},
        {B::VectorInt, false, "concat", {ints, Int(5), ints}, 0, "0,1,2,8,9,5,8,9", "0,1,2"},
        {B::VectorInt, false, "concat", {array}, 1001, "<undefined>", "0,1,2"},
        {B::VectorInt, false, "concat", {uints}, ScriptError::CheckTypeFailed, "<undefined>", "0,1,2"},
        {B::VectorInt, false, "concat", {S("3")}, ScriptError::CheckTypeFailed, "<undefined>", "0,1,2"},
        {B::VectorInt, true, "concat", {Int(3)}, 0, "0,1,2,3", "0,1,2"},
        {B::VectorDouble, false, "slice", {}, 0, "0,1,2", "0,1,2"},
        {B::VectorDouble, false, "slice", {Num(-2)}, 0, "1,2", "0,1,2"},
        {B::VectorDouble, false, "slice", {Num(2), Num(1)}, 0, "", "0,1,2"},
        {B::VectorDouble, false, "slice", {Num(-100), Num(-1)}, 0, "0,1", "0,1,2"},
        {B::VectorString, false, "splice", {Num(1)}, 0, "1,2", "0"},
        {B::VectorString, false, "splice", {}, 0, "0,1,2", ""},
        {B::VectorInt, false, "splice", {Num(-1), Num(1)}, 0, "2", "0,1"},
        {B::VectorInt, false, "splice", {Num(2), Num(5)}, ScriptError::IndexOutOfRange, "<undefined>", "0,1,2"},
        {B::VectorInt, false, "splice", {Num(0), Num(4294967295.0)}, ScriptError::IndexOutOfRange, "<undefined>",
         "0,1,2"},
        {B::VectorInt, false, "splice", {Num(5), Num(0), Int(7)}, 0, "", "0,1,2"},
        {B::VectorInt, false, "splice", {Num(1), Num(0), Int(7), Int(8)}, 0, "", "0,7,8,1,2"},
        {B::VectorInt, false, "splice", {Num(1), Num(1), S("7"), Num(8.5)}, 0, "1", "0,7,8,2"},
        {B::VectorUInt, false, "splice", {Num(0), Num(3), Num(-1)}, 0, "0,1,2", "4294967295"},
        {B::VectorInt, true, "splice", {Num(0), Num(0)}, ScriptError::FixedVectorLength, "<undefined>", "0,1,2"},
    };
    for (const auto& c : cases) {
        ScriptValue holder;
        VectorObject* v = Filled(holder, c.Class, {Num(0), Num(1), Num(2)});
        v->GetStorage().SetFixed(c.Fixed);
        const ScriptValue result = Call(holder, c.Method, c.Args);
        EXPECT_EQ(TakeError(), c.Error) << c.Method << " " << c.After;
        if (c.Error == 0) EXPECT_EQ(Show(result), c.Result) << c.Method << " " << c.After;
        EXPECT_EQ(Show(v), c.After) << c.Method;
        // New vectors are of the receiver's class and not fixed.
        if (VectorObject* made = VectorObject::FromValue(result); made && made != v) {
            EXPECT_EQ(made->GetTraits(), v->GetTraits());
            EXPECT_FALSE(made->GetStorage().IsFixed());
        }
    }
}

TEST_F(VectorMethods, ObjectVectorsStoreInstancesAndNull)
{
    const ScriptValue errorClass = ClassValue(VM->GetClassByName("Error", 5, nullptr));
    ScriptClass* ofError = VM->GetBuiltinClass(ScriptVM::Builtin::Vector)->ApplyTypeArgs(1, &errorClass);
    VM->ThrowTypeError(ScriptError(1, *VM));
    const ScriptValue error = VM->GetException();
    TakeError();
    ScriptValue holder;
    VectorObject* v = MakeOf(holder, ofError);
    // splice and unshift take instances of the element class and null; a String stops the splice
    // after the items before it.
    Call(holder, "splice", {Num(0), Num(0), error});
    Call(holder, "splice", {Num(0), Num(0), Null()});
    EXPECT_EQ(TakeError(), 0);
    Call(holder, "splice", {Num(2), Num(0), Null(), S("x"), Null()});
    EXPECT_EQ(TakeError(), ScriptError::CheckTypeFailed);
    EXPECT_EQ(v->GetStorage().GetLength(), 3u);
    Call(holder, "unshift", {error, error});
    EXPECT_EQ(TakeError(), 0);
    EXPECT_EQ(v->GetStorage().GetLength(), 5u);
    // Null is not an Error: only Vector.<Object> takes null through unshift.
    Call(holder, "unshift", {Null()});
    EXPECT_EQ(TakeError(), ScriptError::CheckTypeFailed);
    // Searches: a negative start counts from the end on object vectors too.
    EXPECT_EQ(Call(holder, "indexOf", {error}).GetInt32(), 0);
    EXPECT_EQ(Call(holder, "lastIndexOf", {error}).GetInt32(), 3);
    EXPECT_EQ(Call(holder, "indexOf", {Null(), Num(-1)}).GetInt32(), 4);
    EXPECT_EQ(Call(holder, "lastIndexOf", {error, Num(-1)}).GetInt32(), 3);
    // concat of a vector of the same class adds its elements; of another class is refused.
    ScriptValue joined = Call(holder, "concat", {holder});
    EXPECT_EQ(VectorObject::FromValue(joined)->GetStorage().GetLength(), 10u);
    ScriptValue ints;
    Make(ints, ScriptVM::Builtin::VectorInt);
    Call(holder, "concat", {ints});
    EXPECT_EQ(TakeError(), ScriptError::CheckTypeFailed);
}

TEST_F(VectorMethods, LengthsBeyondTheHeapRaiseMemoryErrors)
{
    ScriptValue holder;
    VectorObject* v = Make(holder, ScriptVM::Builtin::VectorDouble, {Num(4e9)});
    EXPECT_EQ(TakeError(), ScriptError::OutOfMemory);
    EXPECT_EQ(v->GetStorage().GetLength(), 0u);
    EXPECT_FALSE(v->SetProperty(Name("length"), Num(4294967295.0)));
    EXPECT_EQ(TakeError(), ScriptError::OutOfMemory);
    ASSERT_TRUE(v->GetStorage().SetLength(2));
    // splice with a huge count on a small vector is a range error, not an allocation.
    Call(holder, "splice", {Num(1), Num(4294967295.0), Num(1)});
    EXPECT_EQ(TakeError(), ScriptError::IndexOutOfRange);
    EXPECT_EQ(v->GetStorage().GetLength(), 2u);
    // slice() stops at 16777215 elements; from a start, the end is 16777215 too.
    ScriptValue large;
    VectorObject* big = Make(large, ScriptVM::Builtin::VectorInt, {Num(16777216)});
    ASSERT_EQ(big->GetStorage().GetLength(), 16777216u);
    EXPECT_EQ(VectorObject::FromValue(Call(large, "slice", {Num(16777213)}))->GetStorage().GetLength(), 2u);
    EXPECT_EQ(VectorObject::FromValue(Call(large, "slice"))->GetStorage().GetLength(), 16777215u);
}

// indexOf and lastIndexOf answer an int: no vector of any element type holds an index past 2^31 - 1
// for them to find, as the size limit refuses such a length before any element exists.
TEST_F(VectorMethods, NoLengthReachesPastTheIntRangeOfIndexOf)
{
    using B = ScriptVM::Builtin;
    const ScriptValue any;
    ScriptClass* ofObject = VM->GetBuiltinClass(B::Vector)->ApplyTypeArgs(1, &any);
    const ScriptValue length = Num(2147483649.0);
    for (ScriptClass* c : {VM->GetBuiltinClass(B::VectorInt), VM->GetBuiltinClass(B::VectorUInt),
                           VM->GetBuiltinClass(B::VectorDouble), VM->GetBuiltinClass(B::VectorString), ofObject}) {
        ScriptValue holder;
        VectorObject* v = MakeOf(holder, c, {length});
        EXPECT_EQ(TakeError(), ScriptError::OutOfMemory);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetStorage().GetLength(), 0u);
        EXPECT_FALSE(v->SetProperty(Name("length"), length));
        EXPECT_EQ(TakeError(), ScriptError::OutOfMemory);
    }
}

} // namespace


namespace {

TEST_F(VectorMethods, JoinsEndOnCyclesAndDeepNesting)
{
    const ScriptValue any;
    ScriptClass* ofObject = VM->GetBuiltinClass(ScriptVM::Builtin::Vector)->ApplyTypeArgs(1, &any);
    // A vector that holds itself joins as the empty text where it recurs.
    ScriptValue self;
    VectorObject* v = MakeOf(self, ofObject);
    ASSERT_TRUE(v->GetStorage().Push(1, &self));
    const ScriptValue one = Int(1);
    ASSERT_TRUE(v->GetStorage().Push(1, &one));
    EXPECT_EQ(Text(Call(self, "join")), ",1");
    EXPECT_EQ(TakeError(), 0);
    // A chain nested deeper than the call-frame limit raises Error 1023 instead of running the
    // native stack out; one within it joins.
    for (const auto& [depth, error] : {std::pair{100, 0}, std::pair{300, 1023}}) {
        ScriptValue outer;
        MakeOf(outer, ofObject);
        ScriptValue inner = outer;
        for (int i = 0; i < depth; ++i) {
            ScriptValue next;
            MakeOf(next, ofObject);
            ASSERT_TRUE(VectorObject::FromValue(inner)->GetStorage().Push(1, &next));
            inner = next;
        }
        Call(outer, "join");
        EXPECT_EQ(TakeError(), error) << depth;
    }
}

} // namespace

// shift() as a queue: the elements left stay where they are (no move of the whole vector each
// time) until the dropped room outweighs them; order and values are kept, for each element form.
namespace {

class VectorQueue : public VectorTest {
protected:
    template <typename Element> void DrainAsQueue(ScriptVM::Builtin which, const char* name);
};

template <typename Element> void VectorQueue::DrainAsQueue(ScriptVM::Builtin which, const char* name)
{
    ScriptValue holder;
    VectorObject* v = Make(holder, which);
    auto& storage = static_cast<VectorStorage<Element>&>(v->GetStorage());
    for (int k = 0; k < 500; ++k) {
        const ScriptValue value = Num(k);
        ASSERT_TRUE(storage.Push(1, &value)) << name;
    }
    int moved = 0;
    for (int k = 0; k < 500; ++k) {
        const Element* second = storage.GetLength() > 1 ? storage.GetData() + 1 : nullptr;
        const ScriptValue first = Call(holder, "shift");
        ASSERT_EQ(Text(first), std::to_string(k)) << name;
        if (second && storage.GetData() != second) ++moved;
        if (k % 2) {
            const ScriptValue value = Num(1000 + k);
            ASSERT_TRUE(storage.Push(1, &value)) << name;
        }
    }
    EXPECT_LT(moved, 20) << name;
    ASSERT_EQ(storage.GetLength(), 250u) << name;
    EXPECT_EQ(Text(Call(holder, "shift")), "1001") << name;
    EXPECT_EQ(Text(Call(holder, "indexOf", {Num(1003)})), "0") << name;
}

} // namespace

TEST_F(VectorQueue, ShiftLeavesTheRestInPlace)
{
    DrainAsQueue<int32_t>(ScriptVM::Builtin::VectorInt, "int");
    DrainAsQueue<double>(ScriptVM::Builtin::VectorDouble, "Number");
    DrainAsQueue<ScriptValue>(ScriptVM::Builtin::VectorString, "String");
}
