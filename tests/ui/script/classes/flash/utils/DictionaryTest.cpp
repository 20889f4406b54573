// Dictionary: key normalisation (one entry for 1, 1.0, "1" and "1.00"), NaN keys, object keys by
// identity, the enumeration of keys as stored, the table's growth at the eighth key, weak keys
// gone once their object is, and accesses outside the public namespace.
#include "UtilsTestSupport.h"

#include "ui/script/classes/Namespace.h"

#include <algorithm>
#include "ui/script/classes/flash/utils/Dictionary.h"

#include <cmath>

using namespace UtilsTest;

namespace {

class DictionaryTest : public UtilsTestBase {
protected:
    instance::Dictionary* Make(std::vector<ScriptValue> args = {})
    {
        auto* d = dynamic_cast<instance::Dictionary*>(New("flash.utils.Dictionary", std::move(args)));
        EXPECT_NE(d, nullptr);
        return d;
    }
    Multiname Name(const ScriptValue& key) { return Multiname(VM->GetPublicNamespace(), key); }
    void Store(instance::Dictionary* d, const ScriptValue& key, const ScriptValue& value)
    {
        EXPECT_TRUE(d->SetProperty(Name(key), value));
    }
    std::string Read(instance::Dictionary* d, const ScriptValue& key)
    {
        ScriptValue out;
        if (!d->GetProperty(Name(key), out)) return "<none>";
        return Show(out);
    }
    // The keys met by enumeration, as texts with their kind ("n:1", "s:a", "o").
    std::vector<std::string> Keys(instance::Dictionary* d)
    {
        std::vector<std::string> keys;
        for (uint32_t i = d->GetNextPropertyIndex(0); i != 0; i = d->GetNextPropertyIndex(i)) {
            ScriptValue key;
            d->GetNextPropertyName(key, i);
            const auto kind = key.GetKind();
            keys.push_back(kind == ScriptValue::Kind_Number   ? "n:" + Show(key)
                           : kind == ScriptValue::Kind_String ? "s:" + Show(key)
                           : key.IsObjectKind()               ? "o"
                                                              : "?");
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

} // namespace

TEST_F(DictionaryTest, KeyNormalisation)
{
    struct Case {
        std::vector<ScriptValue> Keys;
        size_t Entries;
    };
    const Case cases[] = {
        {{Int(1), Num(1.0), Text("1"), Text("1.00"), UInt(1), Text("01"), Text("1.")}, 1},
        {{Text("1.5"), Num(1.5)}, 2},
        {{Text("-1"), Num(-1)}, 2},
        {{Text("1e3"), Num(1000)}, 2},
        {{Text(""), Text("1.50"), Text(".5")}, 3},
        {{Num(0), Num(-0.0), Text("0"), Int(0)}, 1},
        {{Bool(true), Text("true"), Null(), Text("null")}, 4},
    };
    for (const Case& c : cases) {
        instance::Dictionary* d = Make();
        for (size_t i = 0; i < c.Keys.size(); ++i) Store(d, c.Keys[i], Int(int32_t(i)));
        EXPECT_EQ(d->GetTable().GetSize(), c.Entries) << Show(c.Keys[0]);
        // Every key reads the last value stored under its normalised form.
        if (c.Entries == 1) EXPECT_EQ(Read(d, c.Keys[0]), std::to_string(c.Keys.size() - 1));
    }
    // Numeric keys come back as Numbers, other texts as texts.
    instance::Dictionary* d = Make();
    Store(d, Text("12.00"), Int(1));
    Store(d, Text("a"), Int(2));
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"n:12", "s:a"}));
}

TEST_F(DictionaryTest, NaNAndObjectKeys)
{
    instance::Dictionary* d = Make();
    Store(d, Num(std::nan("")), Int(1));
    Store(d, Num(std::nan("")), Int(2));
    EXPECT_EQ(d->GetTable().GetSize(), 2u);
    EXPECT_EQ(Read(d, Num(std::nan(""))), "<none>");

    ScriptObject* a = New("flash.geom.Point");
    ScriptObject* b = New("flash.geom.Point");
    instance::Dictionary* objects = Make();
    Store(objects, ScriptValue(a), Int(1));
    Store(objects, ScriptValue(b), Int(2));
    Store(objects, ScriptValue(a), Int(3));
    EXPECT_EQ(objects->GetTable().GetSize(), 2u);
    EXPECT_EQ(Read(objects, ScriptValue(a)), "3");
    EXPECT_EQ(Read(objects, ScriptValue(b)), "2");
    EXPECT_EQ(Keys(objects), (std::vector<std::string>{"o", "o"}));
    ScriptValue key;
    objects->GetNextPropertyName(key, objects->GetNextPropertyIndex(0));
    EXPECT_TRUE(key.GetObject() == a || key.GetObject() == b);

    EXPECT_TRUE(objects->DeleteProperty(Name(ScriptValue(a))));
    EXPECT_TRUE(objects->DeleteProperty(Name(ScriptValue(a)))); // a missing key is deleted already
    EXPECT_EQ(Read(objects, ScriptValue(a)), "<none>");
    EXPECT_FALSE(objects->FindDynamicProperty(Name(ScriptValue(a))).IsFound());
    EXPECT_TRUE(objects->FindDynamicProperty(Name(ScriptValue(b))).IsFound());
}

TEST_F(DictionaryTest, TheEighthKeyDoublesTheTable)
{
    instance::Dictionary* d = Make();
    for (int i = 0; i < 7; ++i) Store(d, Int(i), Int(i));
    EXPECT_EQ(d->GetTable().GetPositionCount(), 8u);
    Store(d, Int(7), Int(7));
    EXPECT_EQ(d->GetTable().GetPositionCount(), 16u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Read(d, Int(i)), std::to_string(i));
}

TEST_F(DictionaryTest, WeakKeysGoWithTheirObjects)
{
    for (const ScriptValue& flag : {Bool(true), Text("false")}) {
        instance::Dictionary* d = Make({flag});
        ASSERT_TRUE(d->HasWeakKeys());
        ScriptObject* kept = New("flash.geom.Point");
        {
            ScriptValue dropped;
            ClassOf("flash.geom.Point")->Construct(dropped, 0, nullptr, true);
            Store(d, dropped, Int(1));
        }
        Store(d, ScriptValue(kept), Int(2));
        Store(d, Text("text"), Int(3));
        Store(d, Num(4), Int(4));
        Collector->Collect(2, false, nullptr);
        EXPECT_EQ(Keys(d), (std::vector<std::string>{"n:4", "o", "s:text"}));
        EXPECT_EQ(Read(d, ScriptValue(kept)), "2");
    }
    // Without the flag the table keeps its key objects.
    instance::Dictionary* strong = Make({Text("")});
    EXPECT_FALSE(strong->HasWeakKeys());
    {
        ScriptValue key;
        ClassOf("flash.geom.Point")->Construct(key, 0, nullptr, true);
        Store(strong, key, Int(1));
    }
    Collector->Collect(2, false, nullptr);
    EXPECT_EQ(Keys(strong), std::vector<std::string>{"o"});
}

TEST_F(DictionaryTest, AccessesOutsideThePublicNamespace)
{
    instance::Dictionary* d = Make();
    ScriptPtr<instance::Namespace> other;
    other.Pick(VM->MakeNamespace(NamespaceKind::Private, "x", 1));
    ASSERT_NE(other.Get(), nullptr);
    const Multiname privateName(other.Get(), Text("k"));
    // Such stores still store; reads, tests and deletes find nothing.
    EXPECT_TRUE(d->SetProperty(privateName, Int(5)));
    EXPECT_EQ(Read(d, Text("k")), "5");
    ScriptValue out;
    EXPECT_FALSE(d->GetProperty(privateName, out));
    EXPECT_FALSE(d->FindDynamicProperty(privateName).IsFound());
    EXPECT_FALSE(d->DeleteProperty(privateName));
    EXPECT_EQ(d->GetTable().GetSize(), 1u);
}
