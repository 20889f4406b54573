#include "ScriptTestSupport.h"

#include "ui/script/ScriptByteHash.h"
#include "ui/script/ScriptTaggedPtr.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/ScriptWeakProxy.h"
#include "ui/script/classes/Namespace.h"

#include <cmath>
#include <limits>

using Vantorium::Wqo::ASString;
using Vantorium::Wqo::ScriptByteHashOf;
using Vantorium::Wqo::ScriptCollectable;
using Vantorium::Wqo::ScriptObject;
using Vantorium::Wqo::ScriptValue;

using ScriptValues = ScriptTest;

TEST_F(ScriptValues, CopiesAssignmentsAndPicksKeepCountsExact)
{
    ScriptObject* o = Object();
    const ASString name = Str("text");
    {
        ScriptValue a(o), s(name);
        EXPECT_EQ(o->GetRefCount(), 2u);
        EXPECT_EQ(name.GetNode()->RefCount, 2);
        ScriptValue b(a);
        EXPECT_EQ(o->GetRefCount(), 3u);
        b = s; // releases the object, references the string
        EXPECT_EQ(o->GetRefCount(), 2u);
        EXPECT_EQ(name.GetNode()->RefCount, 3);
        ScriptValue& alias = b;
        b = alias;
        EXPECT_EQ(name.GetNode()->RefCount, 3) << "self-assignment changes nothing";
        ScriptValue c;
        c.Pick(a);
        EXPECT_EQ(a.GetFlags(), 0u);
        EXPECT_EQ(o->GetRefCount(), 2u) << "a pick moves the reference";
        c.SetInt32(-7);
        EXPECT_EQ(o->GetRefCount(), 1u);
        EXPECT_EQ(c.GetInt32(), -7);
        EXPECT_EQ(c.GetPrimaryBits(), 0xFFFFFFF9u) << "ints are zero-extended";
    }
    EXPECT_EQ(name.GetNode()->RefCount, 1);
    ScriptValue picked;
    picked.PickObject(o); // takes the creator's reference
    EXPECT_EQ(o->GetRefCount(), 1u);
}

TEST_F(ScriptValues, TheNullStringAndMissingNodesAreNull)
{
    ScriptValue a(Strings->GetNullStringNode());
    EXPECT_EQ(a.GetKind(), ScriptValue::Kind_Object);
    EXPECT_TRUE(a.IsNull());
    ScriptValue b(static_cast<Vantorium::Wqo::ASStringNode*>(nullptr));
    EXPECT_TRUE(b.IsNull());
    ScriptValue c;
    EXPECT_EQ(c.AssignStringNode(Strings->GetNullStringNode()), nullptr);
    EXPECT_TRUE(c.IsNull());
    EXPECT_EQ(Strings->GetNullStringNode()->RefCount, 1);
    ScriptValue d(Strings->GetEmptyStringNode());
    EXPECT_EQ(d.GetKind(), ScriptValue::Kind_String) << "the empty string is a string";
}

TEST_F(ScriptValues, ReleaseLeavesTheFlagWordAsTheRulesSay)
{
    const ASString text = Str("x");
    ScriptValue s(text);
    s.SetFlags(s.GetFlags() | 0x460); // tracer marks
    s.ReleaseInternal();
    EXPECT_EQ(s.GetKind(), ScriptValue::Kind_String) << "a strong release keeps the kind";
    s.SetRaw(ScriptValue::Kind_Undefined, 0, 0);
    EXPECT_EQ(s.GetFlags(), 0x460u) << "changing the kind keeps the marks";

    ScriptObject* o = Object();
    ScriptValue w(o);
    w.SetFlags(w.GetFlags() | 0x460);
    ASSERT_TRUE(w.MakeWeakRef());
    w.Release();
    EXPECT_EQ(w.GetFlags(), 0x460u) << "a weak release leaves undefined, marks kept";
    o->Release();
}

TEST_F(ScriptValues, WeakValuesShareOneProxyAndDieWithTheObject)
{
    ScriptObject* o = Object();
    ScriptValue w1(o), w2(o);
    EXPECT_EQ(o->GetRefCount(), 3u);
    ASSERT_TRUE(w1.MakeWeakRef());
    ASSERT_TRUE(w2.MakeWeakRef());
    EXPECT_FALSE(w2.MakeWeakRef()) << "already weak";
    EXPECT_EQ(o->GetRefCount(), 1u);
    EXPECT_EQ(w1.GetWeakProxy(), w2.GetWeakProxy());
    EXPECT_EQ(w1.GetWeakProxy()->RefCount, 3) << "two weak values and the table";
    EXPECT_TRUE(o->GetHeader() & ScriptCollectable::HasWeakProxy);
    ScriptValue copy(w1);
    EXPECT_TRUE(copy.IsWeak());
    EXPECT_EQ(w1.GetWeakProxy()->RefCount, 4);
    copy.Release();
    copy.SetRaw(ScriptValue::Kind_Undefined, 0, 0);

    ScriptValue strong = w1.MakeStrongCopy();
    EXPECT_FALSE(strong.IsWeak());
    EXPECT_EQ(o->GetRefCount(), 2u);
    strong.SetUndefined();

    o->Release(); // dies by plain counting
    EXPECT_EQ(Collector->GetWeakProxyCount(), 0u);
    EXPECT_FALSE(w1.IsAlive());
    EXPECT_EQ(w1.GetWeakProxy()->RefCount, 2) << "the table's count went with the object";
    EXPECT_TRUE(w2.MakeStrongRef());
    EXPECT_TRUE(w2.IsUndefined());
    EXPECT_FALSE(w2.IsWeak());
    EXPECT_TRUE(ScriptValue().IsAlive());
    // w1 frees the proxy when it goes (LeakSanitizer would see it otherwise).
}

TEST_F(ScriptValues, MakeWeakRefRefusesValuesWithoutObjects)
{
    const ASString text = Str("s");
    ScriptValue cases[] = {ScriptValue(), ScriptValue(text), ScriptValue(static_cast<ScriptObject*>(nullptr))};
    cases[0].SetNumber(2.5);
    for (ScriptValue& v : cases) {
        const uint32_t flags = v.GetFlags();
        EXPECT_FALSE(v.MakeWeakRef());
        EXPECT_EQ(v.GetFlags(), flags);
        EXPECT_FALSE(v.MakeStrongRef());
    }
}

TEST_F(ScriptValues, CountedPointersMarkedWithBitZeroAreNotReleased)
{
    ScriptObject* o = Object();
    ScriptValue v(o);
    EXPECT_EQ(o->GetRefCount(), 2u);
    *v.GetCountedWord() |= 1; // as the collector marks the children of garbage
    v.SetUndefined();
    EXPECT_EQ(o->GetRefCount(), 2u);
    o->Release();
    o->Release();
}

TEST_F(ScriptValues, AddRefClearsTheCollectorStateAndBit22Only)
{
    TestNode* n = Node();
    n->AddRef();
    n->Release(); // a possible root now
    EXPECT_EQ(n->GetState(), uint32_t(ScriptCollectable::StatePossibleRoot));
    EXPECT_TRUE(n->GetHeader() & ScriptCollectable::InRootList);
    n->AddRef();
    EXPECT_EQ(n->GetState(), uint32_t(ScriptCollectable::StateInUse));
    EXPECT_TRUE(n->GetHeader() & ScriptCollectable::InRootList) << "bit 31 stays";
    n->Release();
    n->Release();
}

TEST_F(ScriptValues, HashesByKind)
{
    ScriptObject* o = Object();
    const ASString text = Str("abc");
    ScriptValue t, f, i, u, d, negZero, s, obj(o), null(static_cast<ScriptObject*>(nullptr));
    t.SetBool(true);
    f.SetBool(false);
    i.SetInt32(-1);
    u.SetUInt32(7);
    d.SetNumber(0.0);
    negZero.SetNumber(-0.0);
    s.AssignString(text);
    struct Case {
        const ScriptValue* Value;
        uint64_t Expected;
    };
    const Case cases[] = {
        {&t, 2},
        {&f, 1},
        {&null, 12},
        {&i, 2 + ScriptByteHashOf(uint32_t(0xFFFFFFFF))},
        {&u, 3 + ScriptByteHashOf(uint32_t(7))},
        {&d, 4 + ScriptByteHashOf(0.0)},
        {&negZero, 4 + ScriptByteHashOf(-0.0)},
        {&s, 10 + text.GetHash()},
        {&obj, 12 + ScriptByteHashOf(reinterpret_cast<uintptr_t>(static_cast<ScriptCollectable*>(o)))},
    };
    EXPECT_EQ(ScriptValue().Hash(), 0u);
    for (const Case& c : cases) EXPECT_EQ(c.Value->Hash(), c.Expected) << c.Value->GetKind();
    EXPECT_NE(d.Hash(), negZero.Hash());
    // The byte hash takes the last byte first: 5381 * 65599 + 1 for the int 1 would be the first byte.
    uint64_t h = 5381;
    for (int k = 0; k < 3; ++k) h = h * 65599;
    h = h * 65599 + 1;
    EXPECT_EQ(ScriptByteHashOf(uint32_t(1)), h);
    obj.SetUndefined();
    o->Release();
}

TEST_F(ScriptValues, StrictEquality)
{
    const ASString a1 = Str("same"), a2 = Str("same"), b = Str("other");
    ScriptObject* o = Object();
    auto I = [](int32_t v) { ScriptValue x; x.SetInt32(v); return x; };
    auto U = [](uint32_t v) { ScriptValue x; x.SetUInt32(v); return x; };
    auto N = [](double v) { ScriptValue x; x.SetNumber(v); return x; };
    auto B = [](bool v) { ScriptValue x; x.SetBool(v); return x; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        ScriptValue A, B;
        bool Equal;
    };
    const Case cases[] = {
        {I(-1), N(-1), true},
        {I(-1), U(4294967295u), false},
        {I(5), U(5), true},
        {U(3000000000u), N(3e9), true},
        {N(nan), N(nan), false},
        {I(0), N(-0.0), true},
        {N(0.0), N(-0.0), true},
        {B(true), I(1), false},
        {B(true), B(true), true},
        {ScriptValue(), ScriptValue(), true},
        {ScriptValue(), ScriptValue(static_cast<ScriptObject*>(nullptr)), false},
        {ScriptValue(a1), ScriptValue(a2), true},
        {ScriptValue(a1), ScriptValue(b), false},
        {ScriptValue(o), ScriptValue(o), true},
        {ScriptValue(o), ScriptValue(static_cast<ScriptObject*>(nullptr)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptValue::StrictEqual(c.A, c.B), c.Equal) << c.A.GetKind() << " vs " << c.B.GetKind();
        EXPECT_EQ(ScriptValue::StrictEqual(c.B, c.A), c.Equal) << "reversed " << c.A.GetKind();
    }
    o->Release();
}

TEST_F(ScriptValues, SharedConstantsAndRawStores)
{
    EXPECT_TRUE(ScriptValue::GetUndefined().IsUndefined());
    EXPECT_TRUE(ScriptValue::GetNull().IsNull());
    ScriptObject* o = Object();
    ScriptValue v;
    v.SetFlags(0x400);
    v.SetObjectKind14(o); // no reference, only the kind changes
    EXPECT_EQ(v.GetFlags(), 0x400u | ScriptValue::Kind_Function);
    EXPECT_EQ(o->GetRefCount(), 1u);
    v.SetRaw(ScriptValue::Kind_Undefined, 0, 0); // drop the unreferenced pointer
    v.AssignFunction(o);
    EXPECT_EQ(o->GetRefCount(), 2u);
    alignas(ScriptValue) unsigned char storage[sizeof(ScriptValue)];
    ScriptValue::ConstructCopyAt(storage, v);
    ScriptValue::ConstructCopyAt(nullptr, v);
    EXPECT_EQ(o->GetRefCount(), 3u);
    ScriptValue::DestroyArray(reinterpret_cast<ScriptValue*>(storage), 1);
    EXPECT_EQ(o->GetRefCount(), 2u);
    ScriptValue x, y;
    x.SetInt32(1);
    y.AssignObject(o);
    x.Swap(y);
    EXPECT_EQ(x.GetKind(), ScriptValue::Kind_Object);
    EXPECT_EQ(y.GetInt32(), 1);
    EXPECT_EQ(o->GetRefCount(), 3u);
    x.SetUndefined();
    v.SetUndefined();
    o->Release();
}

TEST_F(ScriptValues, TaggedSlotsReadAsTheirKind)
{
    using Vantorium::Wqo::ScriptTaggedPtr;
    ScriptObject* o = Object();
    struct Case {
        uintptr_t Tag;
        ScriptValue::Kind Kind;
    };
    const Case cases[] = {{ScriptTaggedPtr::Tag_Object, ScriptValue::Kind_Object},
                          {ScriptTaggedPtr::Tag_Class, ScriptValue::Kind_Class},
                          {ScriptTaggedPtr::Tag_Function, ScriptValue::Kind_Function},
                          {ScriptTaggedPtr::Tag_Namespace, ScriptValue::Kind_Namespace}};
    for (const Case& c : cases) {
        const ScriptTaggedPtr slot(o, c.Tag | ScriptTaggedPtr::Uncounted);
        ScriptValue built(slot);
        EXPECT_EQ(built.GetKind(), c.Kind);
        EXPECT_EQ(built.GetObject(), o);
        ScriptValue read;
        read.SetInt32(5);
        slot.GetValue(read);
        EXPECT_EQ(read.GetKind(), c.Kind);
        EXPECT_EQ(o->GetRefCount(), 3u);
    }
    ScriptValue null;
    null.SetInt32(1);
    ScriptTaggedPtr().GetValue(null);
    EXPECT_TRUE(null.IsNull());
    o->Release();
}
