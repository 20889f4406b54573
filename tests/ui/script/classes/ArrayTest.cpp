// Array objects as the VM sees them: element names read and write the storage, the in and delete
// operators, for-in over elements then dynamic properties, and apply over a sparse list.
#include "../ScriptTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptError.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ArrayClass.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

// Callbacks as native rows: accept positive elements, answer nothing, or throw at the element 2.
ScriptValue::Kind SeenThisKind;
void Positive(const MethodThunkEntry&, ScriptVM&, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
              const ScriptValue* argv)
{
    SeenThisKind = thisValue.GetKind();
    result.SetBool(argc >= 1 && argv[0].GetInt32() > 0);
}
void Nothing(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*) {}
void ThrowsAtTwo(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned argc,
                 const ScriptValue* argv)
{
    if (argc >= 1 && argv[0].GetInt32() == 2) return vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    result.SetInt32(argc >= 1 ? argv[0].GetInt32() * 10 : 0);
}
// Records each index it is called with, answers Answer, then runs OnVisit.
std::vector<uint32_t> SeenIndexes;
std::vector<bool> SeenHoles; // whether each call's element was undefined
bool Answer = true;
std::function<void(uint32_t)> OnVisit;
void Records(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned argc,
             const ScriptValue* argv)
{
    const uint32_t index = argc >= 2 ? argv[1].GetUInt32() : 0;
    SeenIndexes.push_back(index);
    SeenHoles.push_back(argc < 1 || argv[0].IsUndefined());
    result.SetBool(Answer);
    if (OnVisit) OnVisit(index);
}
constexpr MethodThunkEntry CallbackRows[] = {
    {Positive, nullptr, "positive", nullptr, MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)},
    {Nothing, nullptr, "nothing", nullptr, MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)},
    {ThrowsAtTwo, nullptr, "throws", nullptr, MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)},
    {Records, nullptr, "records", nullptr, MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)},
};
ScriptValue Callback(int row)
{
    ScriptValue value;
    value.SetRaw(ScriptValue::Kind_Thunk, uint64_t(uintptr_t(&CallbackRows[row])), 0);
    return value;
}

class ArrayObjects : public ScriptTest {
protected:
    void TearDown() override
    {
        VM->ClearExceptionPending();
        VM->SetException(ScriptValue());
        Collector->Collect(2, false, nullptr);
        ScriptTest::TearDown();
    }
    instance::Array* MakeArray(ScriptValue& holder)
    {
        holder.PickObject(VM->MakeArray());
        return static_cast<instance::Array*>(holder.GetObject());
    }
    Multiname Name(const ScriptValue& key) { return Multiname(VM->GetPublicNamespace(), key); }
    Multiname Name(const char* text) { return Name(ScriptValue(Str(text))); }
    static ScriptValue Int(int32_t v)
    {
        ScriptValue value;
        value.SetInt32(v);
        return value;
    }
    static ScriptValue UInt(uint32_t v)
    {
        ScriptValue value;
        value.SetUInt32(v);
        return value;
    }
    static ScriptValue Num(double v)
    {
        ScriptValue value;
        value.SetNumber(v);
        return value;
    }
    // Calls a method as script code would: built-in namespace, except for the public length.
    ScriptValue Call(const ScriptValue& self, const char* name, std::vector<ScriptValue> args = {})
    {
        auto* object = static_cast<ScriptObject*>(self.GetObject());
        ScriptValue function, result;
        EXPECT_TRUE(object->GetProperty(Multiname(VM->GetBuiltinNamespace(), ScriptValue(Str(name))), function))
            << name;
        VM->Execute(function, self, result, unsigned(args.size()), args.empty() ? nullptr : args.data());
        return result;
    }
    // Builds an array of ints; INT32_MIN leaves a hole.
    ScriptValue List(std::vector<int32_t> values)
    {
        ScriptValue holder;
        instance::Array* array = MakeArray(holder);
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] != INT32_MIN) EXPECT_TRUE(array->Set(i, Int(values[i])));
        EXPECT_TRUE(array->Resize(values.size()));
        return holder;
    }
    std::string Text(const ScriptValue& value)
    {
        if (value.GetKind() == ScriptValue::Kind_Boolean) return value.GetBool() ? "true" : "false";
        return VM->ValueToString(value).ToCStr();
    }
    // The array as joined text, "u" for undefined.
    std::string Show(const ScriptValue& value)
    {
        auto* array = static_cast<instance::Array*>(value.GetObject());
        std::string out;
        for (uint32_t i = 0; i < array->GetLength(); ++i) {
            if (i) out += ',';
            const ScriptValue& v = array->At(i);
            out += v.IsUndefined() ? std::string("u") : v.IsObjectKind() ? std::string("[") + Show(v) + "]" : Text(v);
        }
        return out;
    }

    // The names for-in yields, as text.
    std::vector<std::string> ForIn(instance::Array* array)
    {
        std::vector<std::string> out;
        for (uint32_t i = array->GetNextPropertyIndex(0); i != 0 && out.size() < 50;
             i = array->GetNextPropertyIndex(i)) {
            ScriptValue name;
            array->GetNextPropertyName(name, i);
            ScriptValue value;
            array->GetNextPropertyValue(value, i);
            ASString text(*Strings);
            EXPECT_TRUE(name.ToString(text));
            out.emplace_back(text.ToCStr());
        }
        return out;
    }
};

} // namespace

TEST_F(ArrayObjects, ElementNamesUseTheStorage)
{
    ScriptValue holder;
    instance::Array* array = MakeArray(holder);
    ASSERT_NE(array, nullptr);
    ASSERT_TRUE(array->SetProperty(Name("10"), Int(5)));
    EXPECT_EQ(array->GetLength(), 11u);
    ScriptValue out;
    ASSERT_TRUE(array->GetProperty(Name(Int(10)), out));
    EXPECT_EQ(out.GetInt32(), 5);
    ASSERT_TRUE(array->GetProperty(Name("3"), out));
    EXPECT_TRUE(out.IsUndefined());
    // Beyond the length: still an element read, undefined, no prototype lookup.
    ASSERT_TRUE(array->GetProperty(Name(UInt(4000000000u)), out));
    EXPECT_TRUE(out.IsUndefined());

    const struct {
        ScriptValue key;
        bool has;
    } inCases[] = {
        {Int(3), false},          // a hole below the length is no element
        {Int(10), true},
        {Int(11), false},
        {Int(-1), false},
        {UInt(0x80000001u), false}, // read as signed
        {ScriptValue(Str("3")), false},
        {ScriptValue(Str("10")), true},
        {ScriptValue(Str("11")), false},
        {ScriptValue(Str("03")), false}, // not an index: a dynamic name, absent
    };
    for (const auto& c : inCases) EXPECT_EQ(array->HasProperty(Name(c.key), true), c.has);

    // Non-index names stay dynamic properties.
    ASSERT_TRUE(array->SetProperty(Name("tag"), Int(1)));
    EXPECT_TRUE(array->HasProperty(Name("tag"), true));
    EXPECT_EQ(array->GetLength(), 11u);

    // Whatever kind names an element, in finds what a read of that name finds.
    ASSERT_TRUE(array->SetProperty(Name(UInt(3000000000u)), Int(6)));
    const struct {
        ScriptValue key;
        bool has;
    } elementNames[] = {
        {Num(10), true}, {Num(-0.0), false}, {UInt(3000000000u), true}, {Num(3000000000.0), true},
        {ScriptValue(Str("3000000000")), true}, {Num(3000000001.0), false},
    };
    for (const auto& c : elementNames) EXPECT_EQ(array->HasProperty(Name(c.key), false), c.has);
    ASSERT_TRUE(array->SetProperty(Name(Num(0.0)), Int(1)));
    EXPECT_TRUE(array->HasProperty(Name(Num(-0.0)), false));
}

TEST_F(ArrayObjects, DeleteAndEnumeration)
{
    ScriptValue holder;
    instance::Array* array = MakeArray(holder);
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(array->Append(Int(i)));
    EXPECT_TRUE(array->DeleteProperty(Name("1")));
    EXPECT_TRUE(array->DeleteProperty(Name("7"))); // nothing there: deleted already
    EXPECT_EQ(array->GetLength(), 3u);
    EXPECT_TRUE(array->At(1).IsUndefined());
    EXPECT_EQ(array->At(2).GetInt32(), 3);
    EXPECT_EQ(ForIn(array), (std::vector<std::string>{"0", "2"}));

    // Trailing holes, then a dynamic property after the elements.
    ASSERT_TRUE(array->Resize(6));
    ASSERT_TRUE(array->SetProperty(Name("extra"), Int(9)));
    EXPECT_EQ(ForIn(array), (std::vector<std::string>{"0", "2", "extra"}));

    // 2^32 - 1 is no element: the length stays 0, and the stored length does not pass 2^32 - 1.
    ScriptValue other;
    instance::Array* far = MakeArray(other);
    ASSERT_TRUE(far->SetProperty(Name(UInt(4294967295u)), Int(1)));
    EXPECT_EQ(far->GetLength(), 0u);
    EXPECT_EQ(far->GetStorage().GetLength(), 0u);
    EXPECT_EQ(ForIn(far), (std::vector<std::string>{"4294967295"}));
}

TEST_F(ArrayObjects, NamesThatAreNoElementsAreDynamicProperties)
{
    // Only whole numbers 0 .. 2^32 - 2 and their canonical digits are elements; any other number
    // names the dynamic property of its text, leaving the elements and the length alone.
    const struct {
        ScriptValue key;
        const char* text;
    } cases[] = {
        {Int(-1), "-1"},
        {Num(-1), "-1"},
        {Num(1.5), "1.5"},
        {Num(-0.5), "-0.5"},
        {Num(std::nan("")), "NaN"},
        {Num(-INFINITY), "-Infinity"},
        {UInt(4294967295u), "4294967295"},
        {Num(4294967295.0), "4294967295"},
        {ScriptValue(Str("4294967295")), "4294967295"},
        {Num(4294967296.0), "4294967296"},
        {ScriptValue(Str("1.0")), "1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptValue holder;
        instance::Array* array = MakeArray(holder);
        ASSERT_TRUE(array->Append(Int(1)));
        ASSERT_TRUE(array->Append(Int(2)));
        ASSERT_TRUE(array->SetProperty(Name(c.key), Int(9)));
        EXPECT_EQ(array->GetLength(), 2u);
        EXPECT_EQ(array->GetStorage().GetLength(), 2u);
        EXPECT_EQ(array->At(1).GetInt32(), 2);
        // Growing still works after it.
        ASSERT_TRUE(array->SetProperty(Name(Int(2)), Int(3)));
        EXPECT_EQ(array->GetLength(), 3u);
        ScriptValue out;
        ASSERT_TRUE(array->GetProperty(Name(c.key), out));
        EXPECT_EQ(out.GetInt32(), 9);
        ASSERT_TRUE(array->GetProperty(Name(c.text), out));
        EXPECT_EQ(out.GetInt32(), 9);
        EXPECT_TRUE(array->HasProperty(Name(c.key), false));
        EXPECT_EQ(ForIn(array), (std::vector<std::string>{"0", "1", "2", c.text}));
        EXPECT_TRUE(array->DeleteProperty(Name(c.key)));
        EXPECT_FALSE(array->HasProperty(Name(c.text), false));
        EXPECT_EQ(array->GetLength(), 3u);
        EXPECT_EQ(array->At(1).GetInt32(), 2);
    }

    // The last element name, in every kind, still reaches the storage.
    const ScriptValue lastNames[] = {UInt(4294967294u), Num(4294967294.0), ScriptValue(Str("4294967294"))};
    for (const ScriptValue& key : lastNames) {
        ScriptValue holder;
        instance::Array* array = MakeArray(holder);
        ASSERT_TRUE(array->SetProperty(Name(key), Int(4)));
        EXPECT_EQ(array->GetLength(), 4294967295u);
        EXPECT_TRUE(array->GetStorage().IsStored(4294967294u));
    }
}

TEST_F(ArrayObjects, CollectorSeesElementsInBothParts)
{
    ScriptValue holder;
    instance::Array* array = MakeArray(holder);
    ScriptValue self;
    self.AssignObject(array);
    // Cycles through the dense run and through a far element.
    ASSERT_TRUE(array->Append(self));
    ASSERT_TRUE(array->Set(100000, self));
    self.SetUndefined();
    holder.SetUndefined();
    Collector->Collect(2, false, nullptr);
    // TearDown checks that nothing is left.
}

TEST_F(ArrayObjects, MethodsOverTheStorage)
{
    const ScriptValue dash(Str("-"));
    ScriptValue undefined, null;
    null.SetNull();
    struct Case {
        std::vector<int32_t> list;
        const char* method;
        std::vector<ScriptValue> args;
        std::string result;   // the result as text
        std::string receiver; // the receiver afterwards
    };
    const int32_t H = INT32_MIN;
    const Case cases[] = {
        {{1, 2}, "join", {}, "1,2", "1,2"},
        {{1, H, H, 4}, "join", {dash}, "1---4", "1,u,u,4"},
        {{1, 2}, "join", {undefined}, "1,2", "1,2"},
        {{}, "pop", {}, "undefined", ""},
        {{1, 2, 3}, "pop", {}, "3", "1,2"},
        {{}, "shift", {}, "undefined", ""},
        {{1, 2, H}, "shift", {}, "1", "2,u"},
        {{1}, "push", {}, "1", "1"},
        {{1}, "push", {Int(2), Int(3)}, "3", "1,2,3"},
        {{1}, "unshift", {Int(7), Int(8)}, "3", "7,8,1"},
        {{1, 2, 3}, "reverse", {}, "3,2,1", "3,2,1"},
        {{1, 2, 3, 4}, "slice", {Int(-2)}, "3,4", "1,2,3,4"},
        {{1, 2, 3, 4}, "slice", {Int(2), Int(1)}, "", "1,2,3,4"},
        {{1, H, 3}, "slice", {Int(1)}, "u,3", "1,u,3"},
        {{1, 2, 3}, "splice", {}, "1,2,3", ""},
        {{1, 2}, "splice", {Int(1), Int(0), Int(9)}, "", "1,9,2"},
        {{1, 2, 3, 4}, "splice", {Int(-3), Int(2)}, "2,3", "1,4"},
        {{5, 6, 7}, "indexOf", {Int(6)}, "1", "5,6,7"},
        {{5, 6, 7}, "indexOf", {Int(6), Int(-10)}, "1", "5,6,7"},
        {{5, 6, 7}, "indexOf", {Int(7), Int(-1)}, "2", "5,6,7"},
        {{5, H, 7}, "indexOf", {undefined}, "1", "5,u,7"},
        {{6, 6, 7}, "lastIndexOf", {Int(6)}, "1", "6,6,7"},
        {{5, 6, 7}, "lastIndexOf", {Int(6), Int(-10)}, "-1", "5,6,7"},
        {{5, 6, 7}, "lastIndexOf", {Int(5), Int(-10)}, "0", "5,6,7"},
        {{}, "every", {null}, "false", ""},
        {{1}, "some", {null}, "false", "1"},
    };
    for (const Case& c : cases) {
        ScriptValue list = List(c.list);
        ScriptValue result = Call(list, c.method, c.args);
        ASSERT_FALSE(VM->IsExceptionPending()) << c.method;
        EXPECT_EQ(result.IsObjectKind() && !result.IsNull() ? Show(result) : Text(result), c.result) << c.method;
        EXPECT_EQ(Show(list), c.receiver) << c.method;
    }

    // Searches over a huge sparse array jump between the stored elements.
    ScriptValue sparse;
    instance::Array* far = MakeArray(sparse);
    ASSERT_TRUE(far->Set(0, Int(1)) && far->Set(2000000000, Int(6)) && far->Set(2100000000, Int(6)));
    EXPECT_EQ(Call(sparse, "indexOf", {Int(6)}).GetInt32(), 2000000000);
    EXPECT_EQ(Call(sparse, "lastIndexOf", {Int(6)}).GetInt32(), 2100000000);
    EXPECT_EQ(Call(sparse, "lastIndexOf", {Int(6), Int(2050000000)}).GetInt32(), 2000000000);
    EXPECT_EQ(Call(sparse, "indexOf", {Int(7)}).GetInt32(), -1);
    ASSERT_TRUE(far->Resize(4000000000u)); // trailing holes after the last stored element
    EXPECT_EQ(Call(sparse, "indexOf", {Int(7)}).GetInt32(), -1);
    EXPECT_EQ(Call(sparse, "indexOf", {Int(6), Int(2000000001)}).GetInt32(), 2100000000);
    EXPECT_EQ(Call(sparse, "lastIndexOf", {Int(1)}).GetInt32(), 0);
    EXPECT_EQ(Call(sparse, "indexOf", {ScriptValue()}).GetInt32(), 1);
    EXPECT_EQ(Call(sparse, "lastIndexOf", {ScriptValue()}).GetInt32(), 2147483647); // the default start, a hole

    // concat flattens each Array argument one level; other values are one element each.
    ScriptValue one = List({1});
    EXPECT_EQ(Show(Call(one, "concat", {List({2, 3})})), "1,2,3");
    EXPECT_EQ(Show(Call(one, "concat", {List({2}), List({3})})), "1,2,3");
    EXPECT_EQ(Show(Call(one, "concat", {Int(2), List({3, 4}), Int(5)})), "1,2,3,4,5");
    EXPECT_EQ(Show(Call(one, "concat", {List({2}), Int(3), List({})})), "1,2,3");

    // The length accessors are public.
    ScriptValue function, length;
    auto* object = static_cast<ScriptObject*>(one.GetObject());
    ASSERT_TRUE(object->GetProperty(Name("length"), length));
    EXPECT_EQ(length.GetUInt32(), 1u);
    ASSERT_TRUE(object->SetProperty(Name("length"), Int(4)));
    EXPECT_EQ(Show(one), "1,u,u,u");

    // A native body reached with a this that is not an Array: TypeError, nothing read.
    ScriptValue plain, result;
    plain.PickObject(VM->MakeObject());
    const MethodThunkEntry& pop = ArrayClass::InstanceMethods[3];
    ASSERT_STREQ(pop.Name, "pop");
    pop.Thunk(pop, *VM, plain, result, 0, nullptr);
    EXPECT_TRUE(VM->IsExceptionPending());
}

TEST_F(ArrayObjects, CallbackMethods)
{
    const ScriptValue positive = Callback(0), nothing = Callback(1), throws = Callback(2);
    ScriptValue null;
    null.SetNull();
    const int32_t H = INT32_MIN;
    struct Case {
        std::vector<int32_t> list;
        const char* method;
        ScriptValue callback;
        std::string result;
        bool error;
    };
    const Case cases[] = {
        {{}, "every", positive, "true", false},
        {{1, 2}, "every", positive, "true", false},
        {{1, -2, 3}, "every", positive, "false", false},
        {{-1, -2}, "some", positive, "false", false},
        {{-1, 2}, "some", positive, "true", false},
        {{-1}, "some", nothing, "true", false}, // undefined counts as accepting
        {{1, -2, 3, H}, "filter", positive, "1,3", false},
        {{1, 2}, "filter", null, "", false},
        {{1, 3}, "map", throws, "10,30", false},
        {{1, H}, "map", nothing, "u,u", false},
        {{1, 2, 3}, "map", throws, "10", true}, // stops at the error; what was made stays
        {{1, 2, 3}, "forEach", throws, "undefined", true},
    };
    for (const Case& c : cases) {
        ScriptValue list = List(c.list);
        ScriptValue result = Call(list, c.method, {c.callback});
        EXPECT_EQ(VM->IsExceptionPending(), c.error) << c.method;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
        EXPECT_EQ(result.IsObjectKind() && !result.IsNull() ? Show(result) : Text(result), c.result) << c.method;
    }
    // Without a thisObject the callback is its own this.
    SeenThisKind = ScriptValue::Kind_Undefined;
    ScriptValue list = List({1});
    Call(list, "forEach", {positive});
    EXPECT_EQ(SeenThisKind, ScriptValue::Kind_Thunk);
    Call(list, "forEach", {positive, list});
    EXPECT_EQ(SeenThisKind, list.GetKind());
}

TEST_F(ArrayObjects, CallbackMethodsVisitEveryIndex)
{
    const ScriptValue recorder = Callback(3);
    const struct {
        const char* Method;
        bool Answers;
        const char* Result;
    } cases[] = {
        {"every", true, "true"}, {"some", false, "false"}, {"forEach", true, "undefined"},
        {"filter", true, "u,1,u,u,2"}, {"map", true, "true,true,true,true,true"},
    };
    for (const auto& c : cases) {
        // a[1] = 1; a[4] = 2: every index below the length is visited, a hole as undefined.
        ScriptValue holder;
        instance::Array* array = MakeArray(holder);
        ASSERT_TRUE(array->Set(1, Int(1)) && array->Set(4, Int(2)));
        SeenIndexes.clear();
        SeenHoles.clear();
        Answer = c.Answers;
        const ScriptValue result = Call(holder, c.Method, {recorder});
        EXPECT_FALSE(VM->IsExceptionPending()) << c.Method;
        EXPECT_EQ(SeenIndexes, (std::vector<uint32_t>{0, 1, 2, 3, 4})) << c.Method;
        EXPECT_EQ(SeenHoles, (std::vector<bool>{true, false, true, true, false})) << c.Method;
        EXPECT_EQ(result.IsObjectKind() && !result.IsNull() ? Show(result) : Text(result), c.Result) << c.Method;
    }

    // new Array(3): three calls, and map gives three answers.
    ScriptValue three;
    ASSERT_TRUE(MakeArray(three)->Resize(3));
    SeenIndexes.clear();
    const ScriptValue mapped = Call(three, "map", {recorder});
    EXPECT_EQ(SeenIndexes, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(Show(mapped), "true,true,true");

    // The length and the elements are read afresh before each step: an element stored ahead is
    // visited with its value, one deleted ahead reads undefined, a longer length is walked to its
    // end and a shorter one ends the loop.
    ScriptValue holder;
    instance::Array* array = MakeArray(holder);
    ASSERT_TRUE(array->Set(0, Int(0)) && array->Set(1, Int(1)) && array->Set(2, Int(2)) && array->Set(3, Int(3)));
    SeenIndexes.clear();
    SeenHoles.clear();
    Answer = true;
    OnVisit = [&](uint32_t index) {
        if (index == 0) {
            EXPECT_TRUE(array->Set(6, Int(6)));
            EXPECT_TRUE(array->GetStorage().DeleteAt(2, true));
        }
        if (index == 5) EXPECT_TRUE(array->Resize(6));
    };
    Call(holder, "forEach", {recorder});
    OnVisit = nullptr;
    EXPECT_EQ(SeenIndexes, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(SeenHoles, (std::vector<bool>{false, false, true, false, true, true}));
}

TEST_F(ArrayObjects, JoinsOfHugeSparseAndCyclicArraysEnd)
{
    ScriptValue holder;
    instance::Array* array = MakeArray(holder);
    ASSERT_TRUE(array->Set(1, Int(1)) && array->Set(4000000000u, Int(2)));
    // Holes add only separators, written in one go: no step per hole.
    EXPECT_EQ(Text(Call(holder, "join", {ScriptValue(Str(""))})), "12");
    // Four billion commas would not fit: MemoryError before anything is built.
    Call(holder, "join", {});
    EXPECT_EQ(PendingNumber(), ScriptError::OutOfMemory);
    ASSERT_TRUE(array->Resize(5));
    EXPECT_EQ(Text(Call(holder, "join", {ScriptValue(Str("--"))})), "--1------");
    // An array that holds itself joins as the empty text where it recurs.
    ASSERT_TRUE(array->Set(3, holder));
    EXPECT_EQ(Text(Call(holder, "join", {})), ",1,,,");
    EXPECT_EQ(PendingNumber(), 0);
    ASSERT_TRUE(array->Resize(0)); // breaks the cycle for the fixture's count
}

TEST_F(ArrayObjects, Construction)
{
    ScriptClass* arrayClass = VM->GetBuiltinClass(ScriptVM::Builtin::Array);
    ASSERT_NE(arrayClass, nullptr);
    const std::pair<const char*, uint32_t> constants[] = {
        {"CASEINSENSITIVE", 1}, {"DESCENDING", 2}, {"UNIQUESORT", 4}, {"RETURNINDEXEDARRAY", 8}, {"NUMERIC", 16}};
    for (const auto& [name, value] : constants) {
        ScriptValue read;
        ASSERT_TRUE(arrayClass->GetProperty(Name(name), read)) << name;
        EXPECT_EQ(read.GetUInt32(), value) << name;
        arrayClass->SetProperty(Name(name), Int(0)); // read-only: the write changes nothing
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
        ASSERT_TRUE(arrayClass->GetProperty(Name(name), read));
        EXPECT_EQ(read.GetUInt32(), value) << name;
    }
    ScriptValue args[] = {Int(3), ScriptValue(Str("3"))};
    ScriptValue made;
    arrayClass->Call(ScriptValue(), made, 1, &args[0]);
    EXPECT_EQ(Show(made), "u,u,u");
    EXPECT_EQ(static_cast<instance::Array*>(made.GetObject())->GetStorage().GetNextIndex(-1), -1);
    arrayClass->Call(ScriptValue(), made, 1, &args[1]);
    EXPECT_EQ(Show(made), "3");
    for (double wraps : {4294967296.0, 4294967298.0, double(INFINITY)}) {
        ScriptValue n;
        n.SetNumber(wraps);
        arrayClass->Call(ScriptValue(), made, 1, &n);
        ASSERT_FALSE(VM->IsExceptionPending()) << wraps;
        EXPECT_EQ(static_cast<instance::Array*>(made.GetObject())->GetLength(), wraps == 4294967298.0 ? 2u : 0u);
    }
    for (double bad : {-1.0, 2.5, double(NAN), -double(INFINITY)}) {
        ScriptValue n;
        n.SetNumber(bad);
        ScriptValue result;
        arrayClass->Call(ScriptValue(), result, 1, &n);
        EXPECT_TRUE(VM->IsExceptionPending()) << bad;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
    }
}

// A compare function by numeric difference, and one that raises.
void Difference(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned argc,
                const ScriptValue* argv)
{
    result.SetNumber(argc >= 2 ? double(argv[0].GetInt32()) - double(argv[1].GetInt32()) : 0);
}
void CompareThrows(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
}
constexpr MethodThunkEntry CompareRows[] = {
    {Difference, nullptr, "difference", nullptr, MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)},
    {CompareThrows, nullptr, "throws", nullptr, MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)},
};

TEST_F(ArrayObjects, Sort)
{
    ScriptValue difference, throws;
    difference.SetRaw(ScriptValue::Kind_Thunk, uint64_t(uintptr_t(&CompareRows[0])), 0);
    throws.SetRaw(ScriptValue::Kind_Thunk, uint64_t(uintptr_t(&CompareRows[1])), 0);
    const int32_t H = INT32_MIN;
    struct Case {
        std::vector<int32_t> list;
        std::vector<ScriptValue> args;
        std::string result; // "0" (refused), or the returned array
        std::string receiver;
        bool error;
    };
    const Case cases[] = {
        {{10, 9, 1}, {}, "1,10,9", "1,10,9", false},
        {{10, 9, 1}, {Int(16)}, "1,9,10", "1,9,10", false},
        {{10, 9, 1}, {Int(16 | 2)}, "10,9,1", "10,9,1", false},
        {{3, 1, 3}, {Int(4)}, "0", "3,1,3", false},
        {{3, 1, 2}, {Int(4)}, "1,2,3", "1,2,3", false},
        {{3, 1, 3}, {difference, Int(4)}, "1,3,3", "1,3,3", false}, // 0 maps to 1: never equal
        {{30, 10, 20}, {Int(16 | 8)}, "1,2,0", "30,10,20", false},
        {{5, 1, H, H, 3}, {Int(16)}, "1,3,5,u,u", "1,3,5,u,u", false},
        {{12, 3, 7, 1, 9, 4, 11, 2, 8, 6, 10, 5}, {difference}, "1,2,3,4,5,6,7,8,9,10,11,12",
         "1,2,3,4,5,6,7,8,9,10,11,12", false},
        {{3, 1, 2}, {throws}, "", "", true}, // the sort ends; the error stays pending
    };
    for (const Case& c : cases) {
        ScriptValue list = List(c.list);
        ScriptValue result = Call(list, "sort", c.args);
        EXPECT_EQ(VM->IsExceptionPending(), c.error) << c.receiver;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
        if (c.error) continue;
        EXPECT_EQ(result.IsObjectKind() && !result.IsNull() ? Show(result) : Text(result), c.result) << c.receiver;
        EXPECT_EQ(Show(list), c.receiver);
    }

    // Text order: undefined sorts as its text; case-insensitive puts a before b and B.
    ScriptValue holder;
    instance::Array* words = MakeArray(holder);
    ASSERT_TRUE(words->Append(ScriptValue()) && words->Append(ScriptValue(Str("b"))) &&
                words->Append(ScriptValue(Str("B"))) && words->Append(ScriptValue(Str("a"))));
    Call(holder, "sort", {});
    EXPECT_EQ(Show(holder), "B,a,b,u");
    Call(holder, "sort", {Int(1)});
    EXPECT_EQ(Text(words->At(0)), "a");

    // A far sparse element at a 2^32 - 1 index sorts with the rest; the length is kept.
    ScriptValue sparse;
    instance::Array* far = MakeArray(sparse);
    ASSERT_TRUE(far->Set(4294967294u, Int(2)) && far->Set(0, Int(9)));
    Call(sparse, "sort", {Int(16)});
    EXPECT_EQ(far->At(0).GetInt32(), 2);
    EXPECT_EQ(far->At(1).GetInt32(), 9);
    EXPECT_EQ(far->GetStorage().GetLength(), 4294967295ull);
    EXPECT_EQ(far->GetStorage().GetSparseCount(), 0u);
}

TEST_F(ArrayObjects, SortOnFields)
{
    // Objects with a field n, one without it, and a field s of text.
    auto record = [&](int n, const char* text) {
        ScriptValue object;
        object.PickObject(VM->MakeObject());
        auto* o = static_cast<ScriptObject*>(object.GetObject());
        if (n >= 0) EXPECT_TRUE(o->SetProperty(Name("n"), Int(n)));
        if (text) EXPECT_TRUE(o->SetProperty(Name("s"), ScriptValue(Str(text))));
        return object;
    };
    auto field = [&](const ScriptValue& list, uint32_t i, const char* name) {
        ScriptValue out;
        auto* array = static_cast<instance::Array*>(list.GetObject());
        static_cast<ScriptObject*>(array->At(i).GetObject())->GetProperty(Name(name), out);
        return Text(out);
    };
    ScriptValue holder;
    instance::Array* list = MakeArray(holder);
    ASSERT_TRUE(list->Append(record(10, "b")) && list->Append(record(9, "a")) && list->Append(record(1, "c")));

    Call(holder, "sortOn", {ScriptValue(Str("n"))});
    EXPECT_EQ(field(holder, 0, "n") + field(holder, 1, "n") + field(holder, 2, "n"), "1109"); // text order
    Call(holder, "sortOn", {ScriptValue(Str("n")), Int(16)});
    EXPECT_EQ(field(holder, 0, "n") + field(holder, 1, "n") + field(holder, 2, "n"), "1910");
    Call(holder, "sortOn", {ScriptValue(Str("s")), Int(2)});
    EXPECT_EQ(field(holder, 0, "s") + field(holder, 1, "s") + field(holder, 2, "s"), "cba");

    // Two names, options of another length: no option applies (text order again).
    ScriptValue names;
    MakeArray(names);
    Call(names, "push", {ScriptValue(Str("n")), ScriptValue(Str("s"))});
    ScriptValue numericOnly = List({16});
    Call(holder, "sortOn", {names, numericOnly});
    EXPECT_EQ(field(holder, 0, "n") + field(holder, 1, "n") + field(holder, 2, "n"), "1109");

    // Unique with equal fields gives 0 and leaves the array; indexed leaves it too.
    ASSERT_TRUE(list->Append(record(9, "d")));
    ScriptValue result = Call(holder, "sortOn", {ScriptValue(Str("n")), Int(16 | 4)});
    EXPECT_EQ(Text(result), "0");
    EXPECT_EQ(field(holder, 3, "s"), "d");
    result = Call(holder, "sortOn", {ScriptValue(Str("n")), Int(16 | 8)});
    EXPECT_EQ(Show(result), "0,2,3,1");
    EXPECT_EQ(field(holder, 0, "n"), "1");

    // An element without the field compares equal to every other one.
    ScriptValue pair;
    instance::Array* two = MakeArray(pair);
    ASSERT_TRUE(two->Append(record(-1, "x")) && two->Append(record(2, "y")));
    Call(pair, "sortOn", {ScriptValue(Str("n")), Int(16)});
    EXPECT_EQ(field(pair, 0, "s") + field(pair, 1, "s"), "xy");
    EXPECT_FALSE(VM->IsExceptionPending());
}

TEST_F(ArrayObjects, PrototypeTextFunctions)
{
    ScriptValue holder;
    instance::Array* array = MakeArray(holder);
    ScriptValue object, null;
    object.PickObject(VM->MakeObject());
    null.SetNull();
    ASSERT_TRUE(array->Append(object) && array->Append(null) && array->Set(3, Int(4)));
    auto callPublic = [&](const char* name) {
        ScriptValue function, result;
        EXPECT_TRUE(array->GetProperty(Name(name), function)) << name;
        VM->Execute(function, holder, result, 0, nullptr);
        return result;
    };
    EXPECT_EQ(Text(callPublic("toString")), "[object Object],,,4");
    // Each element answers through its own toLocaleString: Object's for the object, int's for 4.
    EXPECT_EQ(Text(callPublic("toLocaleString")), "[object Object],,,4");
    EXPECT_FALSE(VM->IsExceptionPending());
}
