// Typed vector objects as the VM sees them: construction, index names against ordinary names,
// the length and fixed accessors, delete and for-in.
#include "VectorTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

class VectorObjects : public VectorTest {};

TEST_F(VectorObjects, PushPopShiftAndReverseFollowTheFixedFlag)
{
    const struct {
        ScriptVM::Builtin Class;
        bool Fixed;
        const char* Method;
        std::vector<ScriptValue> Args;
        int32_t Error;
        const char* Result;
        const char* After;
    } cases[] = {
        {ScriptVM::Builtin::VectorInt, false, "push", {Num(4.9), Num(-1)}, 0, "5", "1,2,3,4,-1"},
        {ScriptVM::Builtin::VectorUInt, false, "push", {Num(-1)}, 0, "4", "1,2,3,4294967295"},
        {ScriptVM::Builtin::VectorInt, true, "push", {}, ScriptError::FixedVectorLength, "undefined", "1,2,3"},
        {ScriptVM::Builtin::VectorDouble, false, "pop", {}, 0, "3", "1,2"},
        {ScriptVM::Builtin::VectorDouble, true, "pop", {}, ScriptError::FixedVectorLength, "NaN", "1,2,3"},
        {ScriptVM::Builtin::VectorString, true, "shift", {}, ScriptError::FixedVectorLength, "", "1,2,3"},
        {ScriptVM::Builtin::VectorString, false, "shift", {}, 0, "1", "2,3"},
        {ScriptVM::Builtin::VectorUInt, true, "reverse", {}, 0, "3,2,1", "3,2,1"},
        {ScriptVM::Builtin::VectorString, false, "reverse", {}, 0, "3,2,1", "3,2,1"},
    };
    for (const auto& c : cases) {
        ScriptValue holder;
        instance::VectorObject* v = Make(holder, c.Class);
        ASSERT_TRUE(v->GetStorage().Push(3, std::vector<ScriptValue>{Num(1), Num(2), Num(3)}.data()));
        v->GetStorage().SetFixed(c.Fixed);
        const ScriptValue result = Call(holder, c.Method, c.Args);
        EXPECT_EQ(TakeError(), c.Error) << c.Method;
        const std::string shown = result.GetObject() == holder.GetObject() && result.IsObjectKind()
                                      ? Show(v)
                                      : Text(result);
        EXPECT_EQ(shown, c.Result) << c.Method;
        EXPECT_EQ(Show(v), c.After) << c.Method;
    }
}

TEST_F(VectorObjects, IndexOfConvertsTheSearchAndCountsNegativeStartsFromTheEnd)
{
    const double nan = std::nan("");
    const struct {
        ScriptVM::Builtin Class;
        std::vector<double> Elements;
        const char* Method;
        std::vector<ScriptValue> Args;
        int32_t Found;
    } cases[] = {
        {ScriptVM::Builtin::VectorInt, {5, 6, 5}, "indexOf", {Num(5)}, 0},
        {ScriptVM::Builtin::VectorInt, {5, 6, 5}, "indexOf", {Num(5), Num(1)}, 2},
        {ScriptVM::Builtin::VectorInt, {5, 6, 5}, "indexOf", {Num(6), Num(-1)}, -1},
        {ScriptVM::Builtin::VectorInt, {5, 6, 5}, "indexOf", {Num(5), Num(-1)}, 2},
        {ScriptVM::Builtin::VectorInt, {5, 6, 5}, "indexOf", {Num(5), Num(3)}, -1},
        {ScriptVM::Builtin::VectorInt, {5, 6, 5}, "lastIndexOf", {Num(5)}, 2},
        {ScriptVM::Builtin::VectorInt, {5, 6, 5}, "lastIndexOf", {Num(5), Num(-2)}, 0},
        {ScriptVM::Builtin::VectorInt, {5, 6, 5}, "lastIndexOf", {Num(5), Num(-100)}, 0},
        {ScriptVM::Builtin::VectorInt, {5, 6, 5}, "indexOf", {Num(6), Num(-100)}, 1},
        {ScriptVM::Builtin::VectorUInt, {4294967295.0}, "indexOf", {Num(-1)}, 0},
        {ScriptVM::Builtin::VectorDouble, {nan, 0}, "indexOf", {Num(nan)}, -1},
        {ScriptVM::Builtin::VectorDouble, {nan, 0}, "indexOf", {Num(-0.0)}, 1},
        {ScriptVM::Builtin::VectorString, {1, 2}, "indexOf", {Num(2)}, 1},
        {ScriptVM::Builtin::VectorString, {1, 2}, "lastIndexOf", {ScriptValue(Str("1"))}, 0},
    };
    for (const auto& c : cases) {
        ScriptValue holder;
        instance::VectorObject* v = Make(holder, c.Class);
        for (double e : c.Elements) ASSERT_TRUE(v->GetStorage().Push(1, std::vector<ScriptValue>{Num(e)}.data()));
        const ScriptValue result = Call(holder, c.Method, c.Args);
        EXPECT_EQ(TakeError(), 0) << c.Method;
        EXPECT_EQ(result.GetInt32(), c.Found) << c.Method << " " << c.Elements.size();
    }
}

TEST_F(VectorObjects, PopOfEmptyVectorsGivesTheDefaultResult)
{
    const struct {
        ScriptVM::Builtin Class;
        ScriptValue::Kind Kind;
        const char* Text;
    } cases[] = {
        {ScriptVM::Builtin::VectorInt, ScriptValue::Kind_Int, "0"},
        {ScriptVM::Builtin::VectorUInt, ScriptValue::Kind_UInt, "0"},
        {ScriptVM::Builtin::VectorDouble, ScriptValue::Kind_Number, "NaN"},
        {ScriptVM::Builtin::VectorString, ScriptValue::Kind_String, ""},
    };
    for (const auto& c : cases)
        for (const char* method : {"pop", "shift"}) {
            ScriptValue holder;
            Make(holder, c.Class);
            const ScriptValue result = Call(holder, method);
            EXPECT_EQ(TakeError(), 0) << method;
            EXPECT_EQ(result.GetKind(), c.Kind) << method;
            EXPECT_EQ(Text(result), c.Text) << method;
        }
}

TEST_F(VectorObjects, NewVectorsHoldTheDefaultElement)
{
    const struct {
        ScriptVM::Builtin Class;
        ScriptValue::Kind Kind;
        const char* Text;
    } cases[] = {
        {ScriptVM::Builtin::VectorInt, ScriptValue::Kind_Int, "0"},
        {ScriptVM::Builtin::VectorUInt, ScriptValue::Kind_UInt, "0"},
        {ScriptVM::Builtin::VectorDouble, ScriptValue::Kind_Number, "0"},
        // The text "null", not the null value.
        {ScriptVM::Builtin::VectorString, ScriptValue::Kind_String, "null"},
    };
    for (const auto& c : cases) {
        ScriptValue holder;
        instance::VectorObject* v = Make(holder, c.Class, {Num(3)});
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(Get(holder, "length").GetUInt32(), 3u);
        for (const char* index : {"0", "2"}) {
            ScriptValue out = Get(holder, index);
            EXPECT_EQ(out.GetKind(), c.Kind) << index;
            EXPECT_EQ(Text(out), c.Text) << index;
        }
        EXPECT_FALSE(v->GetStorage().IsFixed());
    }
}

TEST_F(VectorObjects, IndexNamesReachElementsAndOtherNamesAreProperties)
{
    ScriptValue holder;
    instance::VectorObject* v = Make(holder, ScriptVM::Builtin::VectorInt, {Num(3)});
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(v->GetStorage().WriteElement(i, Num(i + 10)));
    const struct {
        const char* Name;
        bool Index;
        double Element;
    } cases[] = {{"1.000", true, 11}, {"01", true, 11}, {"2", true, 12},
                 {"-1", false, 0},    {"1.5", false, 0}, {"2x", false, 0}};
    for (const auto& c : cases) {
        if (c.Index) {
            EXPECT_EQ(Text(Get(holder, c.Name)), std::to_string(int(c.Element))) << c.Name;
            EXPECT_TRUE(v->HasProperty(Name(c.Name), true)) << c.Name;
        } else {
            // The class is dynamic: ordinary names are properties, not elements.
            EXPECT_TRUE(v->SetProperty(Name(c.Name), Num(7))) << c.Name;
            EXPECT_EQ(TakeError(), 0) << c.Name;
            EXPECT_EQ(v->GetStorage().GetLength(), 3u) << c.Name;
        }
    }
    ScriptValue out;
    EXPECT_FALSE(v->GetProperty(Name("3"), out));
    EXPECT_EQ(TakeError(), ScriptError::IndexOutOfRange);
    EXPECT_FALSE(v->HasProperty(Name("3"), true));
}

TEST_F(VectorObjects, ConstructionAndAccessorsFollowTheFixedFlag)
{
    ScriptValue holder;
    instance::VectorObject* v = Make(holder, ScriptVM::Builtin::VectorDouble, {Num(2), Bool(true)});
    EXPECT_TRUE(Get(holder, "fixed").GetBool());
    // Writing at the length of a fixed vector is out of range; setting its length is refused.
    EXPECT_FALSE(v->SetProperty(Name("2"), Num(1)));
    EXPECT_EQ(TakeError(), ScriptError::IndexOutOfRange);
    EXPECT_FALSE(v->SetProperty(Name("length"), Num(5)));
    EXPECT_EQ(TakeError(), ScriptError::FixedVectorLength);
    EXPECT_EQ(v->GetStorage().GetLength(), 2u);
    // delete still shrinks a fixed vector.
    EXPECT_TRUE(v->DeleteProperty(Name("0")));
    EXPECT_EQ(v->GetStorage().GetLength(), 1u);
    ASSERT_TRUE(v->SetProperty(Name("fixed"), Bool(false)));
    EXPECT_TRUE(v->SetProperty(Name("length"), Num(4)));
    EXPECT_EQ(Get(holder, "length").GetUInt32(), 4u);
    EXPECT_TRUE(v->SetProperty(Name("4"), Num(1.5)));
    EXPECT_EQ(Text(Get(holder, "4")), "1.5");
}

TEST_F(VectorObjects, ForInYieldsIndexesAndStopsWhenEmptied)
{
    ScriptValue holder;
    instance::VectorObject* v = Make(holder, ScriptVM::Builtin::VectorInt, {Num(2)});
    ASSERT_TRUE(v->SetProperty(Name("extra"), Num(1)));
    std::vector<uint32_t> names;
    for (uint32_t cursor = v->GetNextPropertyIndex(0); cursor != 0; cursor = v->GetNextPropertyIndex(cursor)) {
        ScriptValue name;
        v->GetNextPropertyName(name, cursor);
        names.push_back(name.GetUInt32());
    }
    EXPECT_EQ(names, (std::vector<uint32_t>{0, 1}));
    const uint32_t first = v->GetNextPropertyIndex(0);
    ASSERT_TRUE(v->GetStorage().SetLength(0));
    EXPECT_EQ(v->GetNextPropertyIndex(first), 0u);
}

} // namespace
