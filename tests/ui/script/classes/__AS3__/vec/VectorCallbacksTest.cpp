// The vector methods that call script: every, some, forEach, map and filter with their strict
// Boolean results and callbacks that change the receiver, and sort with a compare function,
// including compare functions that answer 0, raise, contradict themselves or shrink the vector.
#include "VectorTestSupport.h"

#include "ui/script/classes/GuardedQuickSort.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

// The one native row every callback of these tests is: it runs whatever the case installed.
using Behaviour = std::function<void(ScriptVM& vm, const ScriptValue& self, ScriptValue& result, unsigned argc,
                                     const ScriptValue* argv)>;
Behaviour Installed;

void RunInstalled(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& self, ScriptValue& result, unsigned argc,
                  const ScriptValue* argv)
{
    Installed(vm, self, result, argc, argv);
}

constexpr MethodThunkEntry CallbackRow{RunInstalled, nullptr, "callback", nullptr,
                                       MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)};

class VectorCallbacks : public VectorTest {
protected:
    void TearDown() override
    {
        Installed = nullptr;
        VectorTest::TearDown();
    }
    static ScriptValue Function()
    {
        ScriptValue value;
        value.SetRaw(ScriptValue::Kind_Thunk, uint64_t(uintptr_t(&CallbackRow)), 0);
        return value;
    }
    // A vector as [elements], any other value as its text.
    std::string Describe(const ScriptValue& value)
    {
        return VectorObject::FromValue(value) ? "[" + Show(value) + "]" : Text(value);
    }
    static double NumberOf(const ScriptValue& v)
    {
        double d = 0;
        v.ToNumber(d);
        return d;
    }
};

TEST_F(VectorCallbacks, ResultsCountOnlyTheBooleanTrue)
{
    enum Answer { True, False, One, Nothing, Half, Text, Throw };
    const ScriptValue none, installed = Function();
    const struct {
        const char* Method;
        std::vector<double> Elements;
        Answer Answers;
        ScriptValue Callback;
        const char* Result; // a vector as [elements]
        int Calls;
        int32_t Error;
    } cases[] = {
        {"every", {}, True, installed, "true", 0, 0},
        {"every", {1, 2}, True, installed, "true", 2, 0},
        {"every", {1, 2}, One, installed, "false", 1, 0},
        {"every", {1, 2}, Throw, installed, "false", 1, 1},
        {"every", {1, 2}, True, Null(), "false", 0, 0},
        {"every", {1, 2}, True, Num(5), "false", 0, ScriptError::CheckTypeFailed},
        {"some", {}, True, installed, "false", 0, 0},
        {"some", {1, 2}, False, installed, "false", 2, 0},
        {"some", {1, 2}, Nothing, installed, "false", 1, 0},
        {"some", {1, 2}, True, installed, "true", 1, 0},
        {"some", {1, 2}, Throw, installed, "false", 1, 1},
        {"forEach", {1, 2, 3}, One, installed, "undefined", 3, 0},
        {"forEach", {1, 2, 3}, Throw, installed, "undefined", 1, 1},
        {"forEach", {1, 2, 3}, True, S("f"), "undefined", 0, ScriptError::CheckTypeFailed},
        {"map", {1, 2}, Half, installed, "[2,2]", 2, 0},
        {"map", {1, 2}, Text, installed, "[0,0]", 2, 0},
        {"map", {1, 2}, True, none, "[]", 0, 0},
        {"map", {1, 2}, Throw, installed, "[]", 1, 1},
        {"filter", {1, 2}, One, installed, "[]", 2, 0},
        {"filter", {1, 2, 3}, True, installed, "[1,2,3]", 3, 0},
        {"filter", {1, 2}, True, Bool(true), "[]", 0, ScriptError::CheckTypeFailed},
    };
    for (const auto& c : cases) {
        int calls = 0;
        Installed = [&](ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*) {
            ++calls;
            switch (c.Answers) {
            case True: result.SetBool(true); break;
            case False: result.SetBool(false); break;
            case One: result.SetInt32(1); break;
            case Nothing: break;
            case Half: result.SetNumber(2.5); break;
            case Text: result.Assign(S("x")); break; // converts to the int 0
            case Throw: vm.ThrowError(ScriptError(1, vm)); break;
            }
        };
        std::vector<ScriptValue> values;
        for (double e : c.Elements) values.push_back(Num(e));
        ScriptValue holder;
        Filled(holder, ScriptVM::Builtin::VectorInt, values);
        const ScriptValue result = Call(holder, c.Method, {c.Callback});
        EXPECT_EQ(TakeError(), c.Error) << c.Method << " " << c.Result;
        EXPECT_EQ(calls, c.Calls) << c.Method << " " << c.Result;
        EXPECT_EQ(Describe(result), c.Result) << c.Method;
    }
}

TEST_F(VectorCallbacks, CallsSeeTheElementItsIndexTheVectorAndTheThisObject)
{
    ScriptValue holder;
    Filled(holder, ScriptVM::Builtin::VectorString, {S("a"), Null()});
    std::vector<std::string> seen;
    ScriptValue seenThis;
    Installed = [&](ScriptVM&, const ScriptValue& self, ScriptValue& result, unsigned argc, const ScriptValue* argv) {
        ASSERT_EQ(argc, 3u);
        seen.push_back(Text(argv[0]) + "@" + Text(argv[1]));
        EXPECT_EQ(argv[1].GetKind(), ScriptValue::Kind_UInt);
        EXPECT_EQ(argv[2].GetObject(), holder.GetObject());
        seenThis = self;
        result.SetBool(true);
    };
    const ScriptValue callback = Function();
    Call(holder, "forEach", {callback, Null()});
    EXPECT_EQ(seen, (std::vector<std::string>{"a@0", "null@1"}));
    EXPECT_EQ(seenThis.GetKind(), ScriptValue::Kind_Thunk); // the callback itself
    const ScriptValue thisObject = ArrayOf({});
    Call(holder, "every", {callback, thisObject});
    EXPECT_EQ(seenThis.GetObject(), thisObject.GetObject());
}

TEST_F(VectorCallbacks, CallbacksThatChangeTheReceiverNeverReadPastItsEnd)
{
    enum Change { Grow, Shrink };
    const struct {
        const char* Method;
        Change Does;
        int Calls;
        const char* Result;
    } cases[] = {
        // Growing: every, some and forEach visit only the elements there were; map and filter
        // go on to the new ones (the callback stops growing at six elements).
        {"every", Grow, 3, "true"},
        {"some", Grow, 3, "false"},
        {"forEach", Grow, 3, "undefined"},
        {"map", Grow, 6, "[1,1,1,1,1,1]"},
        {"filter", Grow, 6, "[]"},
        // Shrinking to one element after the first call ends every loop there.
        {"every", Shrink, 1, "true"},
        {"forEach", Shrink, 1, "undefined"},
        {"map", Shrink, 1, "[1]"},
        {"filter", Shrink, 1, "[]"},
    };
    for (const auto& c : cases) {
        ScriptValue holder;
        VectorObject* v = Filled(holder, ScriptVM::Builtin::VectorInt, {Num(0), Num(1), Num(2)});
        int calls = 0;
        const bool some = std::string(c.Method) == "some";
        Installed = [&](ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*) {
            ++calls;
            if (c.Does == Grow && v->GetStorage().GetLength() < 6) v->GetStorage().Push(1, &result);
            if (c.Does == Shrink) v->GetStorage().SetLength(1);
            if (std::string(c.Method) == "map") result.SetInt32(1);
            else if (std::string(c.Method) == "filter") result.SetInt32(1);
            else result.SetBool(!some);
        };
        const ScriptValue result = Call(holder, c.Method, {Function()});
        EXPECT_EQ(TakeError(), 0) << c.Method;
        EXPECT_EQ(calls, c.Calls) << c.Method << " " << c.Does;
        EXPECT_EQ(Describe(result), c.Result) << c.Method << " " << c.Does;
    }
    // filter reads the element again after the call: the value it selects is the current one.
    ScriptValue holder;
    VectorObject* v = Filled(holder, ScriptVM::Builtin::VectorInt, {Num(5), Num(6)});
    Installed = [&](ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue* argv) {
        v->GetStorage().WriteElement(argv[1].GetUInt32(), Num(9));
        result.SetBool(true);
    };
    EXPECT_EQ(Describe(Call(holder, "filter", {Function()})), "[9,9]");
}

TEST_F(VectorCallbacks, ACallbackThatGrowsTheVectorWithoutEndStopsAtTheTimeLimit)
{
    // map and filter go on to the elements a callback adds: a native callback adding one every
    // call never enters the interpreter, so only the time limit ends the loop.
    for (const char* method : {"map", "filter"}) {
        SCOPED_TRACE(method);
        ScriptValue holder;
        VectorObject* v = Filled(holder, ScriptVM::Builtin::VectorInt, {Num(0)});
        Installed = [&](ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*) {
            // Bounded only so that a loop the limit fails to end still ends.
            const ScriptValue one = Int(1);
            if (v->GetStorage().GetLength() < (1u << 24)) EXPECT_TRUE(v->GetStorage().Push(1, &one));
            result.SetBool(false);
        };
        VM->SetScriptTimeLimit(0.01);
        Call(holder, method, {Function()});
        EXPECT_EQ(TakeError(), 1502);
        VM->SetScriptTimeLimit(ScriptVM::DefaultScriptTimeLimit);
        // The VM goes on: the next call runs whole.
        Installed = [](ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*) {
            result.SetBool(true);
        };
        v->GetStorage().SetLength(2);
        EXPECT_EQ(Describe(Call(holder, "filter", {Function()})), "[0,1]");
        EXPECT_EQ(TakeError(), 0);
    }
}

TEST_F(VectorCallbacks, MapCoercesResultsToTheElementType)
{
    const ScriptValue errorClass = ClassValue(VM->GetClassByName("Error", 5, nullptr));
    ScriptClass* ofError = VM->GetBuiltinClass(ScriptVM::Builtin::Vector)->ApplyTypeArgs(1, &errorClass);
    ScriptValue holder;
    MakeOf(holder, ofError, {Num(3)});
    int calls = 0;
    Installed = [&](ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*) {
        ++calls;
        result.Assign(S("not an error"));
    };
    const ScriptValue made = Call(holder, "map", {Function()});
    EXPECT_EQ(TakeError(), ScriptError::CheckTypeFailed);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(VectorObject::FromValue(made)->GetTraits(), ofError->GetInstanceTraits());
}

class VectorSort : public VectorCallbacks {
protected:
    // Installs a compare function answering a - b.
    void Ascending()
    {
        Installed = [](ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue* argv) {
            result.SetNumber(NumberOf(argv[0]) - NumberOf(argv[1]));
        };
    }
    std::vector<ScriptValue> Numbers(std::vector<double> values)
    {
        std::vector<ScriptValue> out;
        for (double v : values) out.push_back(Num(v));
        return out;
    }
};

TEST_F(VectorSort, SortsWithACompareFunctionAndItsOptions)
{
    const ScriptValue compare = Function();
    const struct {
        std::vector<ScriptValue> Args;
        std::vector<double> Elements;
        bool Fixed;
        const char* Result; // "this" for the receiver
        const char* After;
        int32_t Error;
    } cases[] = {
        {{}, {3, 1, 2}, false, "undefined", "3,1,2", ScriptError::CheckTypeFailed},
        // Array's option words sort too: as numbers, as texts, descending.
        {{Num(16)}, {10, 9, 100}, false, "this", "9,10,100", 0},
        {{Num(0)}, {10, 9, 100}, false, "this", "10,100,9", 0},
        {{Num(16 | 2)}, {10, 9, 100}, false, "this", "100,10,9", 0},
        {{compare}, {3, 1, 2}, false, "this", "1,2,3", 0},
        {{compare}, {3, 1, 2}, true, "this", "1,2,3", 0},
        {{compare}, {}, false, "this", "", 0},
        {{compare, Num(8)}, {3, 1, 2}, false, "[1,2,3]", "3,1,2", 0},
        {{compare, Num(4)}, {1, 1}, false, "this", "1,1", 0},
        {{compare, Num(1 | 2 | 16 | 1024)}, {3, 1, 2}, false, "this", "1,2,3", 0},
        {{compare, Num(4), Num(99)}, {2, 1}, false, "this", "1,2", 0},
    };
    for (const auto& c : cases) {
        Ascending();
        ScriptValue holder;
        VectorObject* v = Filled(holder, ScriptVM::Builtin::VectorDouble, Numbers(c.Elements));
        v->GetStorage().SetFixed(c.Fixed);
        const ScriptValue result = Call(holder, "sort", c.Args);
        EXPECT_EQ(TakeError(), c.Error) << c.After;
        EXPECT_EQ(result.GetObject() == holder.GetObject() && result.IsObjectKind() ? "this" : Describe(result),
                  c.Result)
            << c.After;
        EXPECT_EQ(Show(v), c.After);
    }
}

TEST_F(VectorSort, FailingAndSelfContradictingComparesEndTheSort)
{
    const std::vector<double> input{5, 3, 9, 1, 7, 2, 8, 6, 4, 0, 11, 10, 13, 12};
    std::vector<double> sortedInput = input;
    std::sort(sortedInput.begin(), sortedInput.end());
    // A compare function answering 0 never says less: the order is the one the quicksort makes for
    // an ordering that never says less.
    std::vector<double> expected = input;
    GuardedQuickSort(expected.data(), 0, expected.size(), [](double, double) { return false; });
    std::string expectedText;
    for (size_t i = 0; i < expected.size(); ++i) expectedText += (i ? "," : "") + Text(Num(expected[i]));
    Installed = [](ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*) {
        result.SetInt32(0);
    };
    ScriptValue zero;
    VectorObject* v = Filled(zero, ScriptVM::Builtin::VectorDouble, Numbers(input));
    Call(zero, "sort", {Function()});
    EXPECT_EQ(Show(v), expectedText);

    // A compare function that raises: the error reaches the caller, the calls stop at once and
    // with UNIQUESORT the receiver stays as it was and the result is null.
    int calls = 0;
    Installed = [&](ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*) {
        ++calls;
        vm.ThrowError(ScriptError(7, vm));
    };
    ScriptValue throwing;
    v = Filled(throwing, ScriptVM::Builtin::VectorDouble, Numbers(input));
    const ScriptValue result = Call(throwing, "sort", {Function(), Num(4)});
    EXPECT_EQ(TakeError(), 7);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result.IsNull());
    EXPECT_EQ(v->GetStorage().GetLength(), input.size());

    // Answers from a fixed pseudo-random sequence: the sort ends and the elements are a
    // permutation of the input.
    for (uint32_t seed : {1u, 7u, 12345u}) {
        uint32_t state = seed;
        Installed = [&](ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*) {
            state = state * 1664525u + 1013904223u;
            result.SetInt32(int32_t(state >> 29) - 3);
        };
        std::vector<ScriptValue> many;
        for (int i = 0; i < 300; ++i) many.push_back(Num((i * 37) % 101));
        ScriptValue holder;
        VectorObject* w = Filled(holder, ScriptVM::Builtin::VectorDouble, many);
        Call(holder, "sort", {Function()});
        EXPECT_EQ(TakeError(), 0);
        std::vector<double> got, want;
        for (uint32_t i = 0; i < w->GetStorage().GetLength(); ++i) {
            ScriptValue e;
            w->GetStorage().GetValue(i, e);
            got.push_back(NumberOf(e));
            want.push_back(NumberOf(many[i]));
        }
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << seed;
    }
}

TEST_F(VectorSort, ACompareFunctionThatChangesTheVectorCannotMakeTheSortReadFreedStorage)
{
    const struct {
        ScriptVM::Builtin Class;
        uint32_t ShrinkTo;
        uint32_t GrowBy;
    } cases[] = {
        {ScriptVM::Builtin::VectorDouble, 2, 0},
        {ScriptVM::Builtin::VectorString, 0, 0},
        {ScriptVM::Builtin::VectorInt, 0, 64},
    };
    for (const auto& c : cases) {
        ScriptValue holder;
        VectorObject* v = Filled(holder, c.Class, Numbers({9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 11}));
        bool changed = false;
        Installed = [&](ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue* argv) {
            if (!changed) {
                changed = true;
                if (c.GrowBy) v->GetStorage().SetLength(v->GetStorage().GetLength() + c.GrowBy);
                else v->GetStorage().SetLength(c.ShrinkTo);
            }
            result.SetNumber(NumberOf(argv[0]) - NumberOf(argv[1]));
        };
        Call(holder, "sort", {Function()});
        EXPECT_EQ(TakeError(), 0);
        // The sorted copies are written back over what is left; growth stays after them.
        const uint32_t length = v->GetStorage().GetLength();
        EXPECT_EQ(length, c.GrowBy ? 12 + c.GrowBy : c.ShrinkTo);
        if (length >= 2) {
            ScriptValue first, second;
            v->GetStorage().GetValue(0, first);
            v->GetStorage().GetValue(1, second);
            EXPECT_EQ(Text(first), "0");
            EXPECT_EQ(Text(second), "1");
        }
    }
}

} // namespace
