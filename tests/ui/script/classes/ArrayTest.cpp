// Array objects as the VM sees them: element names read and write the storage, the in and delete
// operators, for-in over elements then dynamic properties, and apply over a sparse list.
#include "../ScriptTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/classes/Array.h"

#include <string>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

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
        {Int(3), true},           // a hole below the length
        {Int(10), true},
        {Int(11), false},
        {Int(-1), false},
        {UInt(0x80000001u), false}, // read as signed
        {ScriptValue(Str("3")), true},
        {ScriptValue(Str("11")), false},
        {ScriptValue(Str("03")), false}, // not an index: a dynamic name, absent
    };
    for (const auto& c : inCases) EXPECT_EQ(array->HasProperty(Name(c.key), true), c.has);

    // Non-index names stay dynamic properties.
    ASSERT_TRUE(array->SetProperty(Name("tag"), Int(1)));
    EXPECT_TRUE(array->HasProperty(Name("tag"), true));
    EXPECT_EQ(array->GetLength(), 11u);
}

TEST_F(ArrayObjects, DeleteAndEnumeration)
{
    ScriptValue holder;
    instance::Array* array = MakeArray(holder);
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(array->Append(Int(i)));
    EXPECT_TRUE(array->DeleteProperty(Name("1")));
    EXPECT_FALSE(array->DeleteProperty(Name("7")));
    EXPECT_EQ(array->GetLength(), 3u);
    EXPECT_TRUE(array->At(1).IsUndefined());
    EXPECT_EQ(array->At(2).GetInt32(), 3);
    EXPECT_EQ(ForIn(array), (std::vector<std::string>{"0", "2"}));

    // Trailing holes, then a dynamic property after the elements.
    ASSERT_TRUE(array->Resize(6));
    ASSERT_TRUE(array->SetProperty(Name("extra"), Int(9)));
    EXPECT_EQ(ForIn(array), (std::vector<std::string>{"0", "2", "extra"}));

    // Index 2^32 - 1 makes the stored length 2^32; the script length reads 0.
    ScriptValue other;
    instance::Array* far = MakeArray(other);
    ASSERT_TRUE(far->SetProperty(Name(UInt(4294967295u)), Int(1)));
    EXPECT_EQ(far->GetLength(), 0u);
    EXPECT_EQ(far->GetStorage().GetLength(), 4294967296ull);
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
