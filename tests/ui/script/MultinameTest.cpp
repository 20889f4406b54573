#include "ScriptTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/NamespacePoolHandle.h"

#include <cmath>
#include <string>

using Vantorium::Wqo::ASString;
using Vantorium::Wqo::Multiname;
using Vantorium::Wqo::NamespaceKind;
using Vantorium::Wqo::ScriptCollectable;
using Vantorium::Wqo::ScriptNamespaceSet;
using Vantorium::Wqo::ScriptObject;
using Vantorium::Wqo::ScriptValue;
using Vantorium::Wqo::instance::Namespace;

namespace {

ScriptValue NumberName(double d)
{
    ScriptValue v;
    v.SetNumber(d);
    return v;
}
ScriptValue IntName(int32_t i)
{
    ScriptValue v;
    v.SetInt32(i);
    return v;
}

} // namespace

class Multinames : public ScriptTest {
protected:
    ScriptValue S(const char* text) { return ScriptValue(Str(text)); }
    std::string NameText(const Multiname& m)
    {
        const auto* node = m.GetName().GetStringNode();
        return node ? std::string(node->pData, node->Size) : std::string("<none>");
    }
};

TEST_F(Multinames, AttributeNamesLoseTheirAt)
{
    Multiname id(VM->GetPublicNamespace(), S("@id"));
    EXPECT_TRUE(id.IsAttribute());
    EXPECT_EQ(NameText(id), "id");
    Multiname at(VM->GetPublicNamespace(), S("@"));
    EXPECT_TRUE(at.IsAttribute());
    EXPECT_EQ(NameText(at), "");
    Multiname plain(VM->GetPublicNamespace(), S("id"));
    EXPECT_FALSE(plain.IsAttribute());
    const Multiname copy(id);
    EXPECT_TRUE(copy.IsAttribute());
    EXPECT_EQ(copy.GetNamespace(), VM->GetPublicNamespace());
}

TEST_F(Multinames, Indexes)
{
    struct Case {
        ScriptValue Name;
        bool IsIndex;
        uint32_t Index;
        bool IsArrayIndex;
        uint32_t ArrayIndex;
        bool IsElementIndex; // an Array's element: IsArrayIndex's numbers and IsIndex's texts, below 2^32 - 1
    };
    const Case cases[] = {
        {S("0"), true, 0, true, 0, true},
        {S("00"), false, 0, true, 0, false},
        {S("01"), false, 0, true, 1, false},
        {S("007"), false, 0, true, 7, false},
        {S("1.0"), false, 0, true, 1, false},
        {S("1.000"), false, 0, true, 1, false},
        {S("1."), false, 0, true, 1, false},
        {S("1.5"), false, 0, false, 0, false},
        {S(" 1"), false, 0, false, 0, false},
        {S("-1"), false, 0, false, 0, false},
        {S("4294967295"), true, 4294967295u, true, 4294967295u, false},
        {S("4294967294"), true, 4294967294u, true, 4294967294u, true},
        {S("4294967296"), false, 0, false, 0, false},
        {NumberName(4294967294.0), true, 4294967294u, true, 4294967294u, true},
        {NumberName(4294967295.0), true, 4294967295u, true, 4294967295u, false},
        {NumberName(std::nan("")), true, 0, false, 0, false},
        {IntName(-1), true, 4294967295u, false, 0, false},
        {NumberName(1.5), true, 1, false, 0, false},
        {NumberName(-0.0), true, 0, true, 0, true},
        {ScriptValue(), false, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        const Multiname m(VM->GetPublicNamespace(), c.Name);
        uint32_t index = 77, arrayIndex = 77;
        EXPECT_EQ(m.GetIndex(index), c.IsIndex) << NameText(m) << " kind " << c.Name.GetKind();
        if (c.IsIndex) EXPECT_EQ(index, c.Index);
        EXPECT_EQ(m.GetArrayIndex(arrayIndex), c.IsArrayIndex) << NameText(m) << " kind " << c.Name.GetKind();
        if (c.IsArrayIndex) EXPECT_EQ(arrayIndex, c.ArrayIndex);
        uint32_t elementIndex = 77;
        EXPECT_EQ(m.GetElementIndex(elementIndex), c.IsElementIndex) << NameText(m) << " kind " << c.Name.GetKind();
        if (c.IsElementIndex) EXPECT_EQ(elementIndex, c.IsArrayIndex ? c.ArrayIndex : c.Index);
    }
}

TEST_F(Multinames, AnyNames)
{
    struct Case {
        ScriptValue Name;
        bool Any;
    };
    const Case cases[] = {{ScriptValue(), true}, {ScriptValue(static_cast<ScriptObject*>(nullptr)), true},
                          {S(""), true},         {S("*"), true},
                          {S("**"), false},      {S("a"), false},
                          {IntName(0), false}};
    for (const Case& c : cases) EXPECT_EQ(Multiname(VM->GetPublicNamespace(), c.Name).IsAnyName(), c.Any);
}

TEST_F(Multinames, QualifiedTexts)
{
    struct Case {
        const char* Text;
        const char* Package; // null: the VM's public namespace
        const char* Name;
    };
    const Case cases[] = {
        {"flash.geom.Point", "flash.geom", "Point"},
        {"flash.geom::Point", "flash.geom", "Point"},
        {"Point", nullptr, "Point"},
        {".Point", nullptr, "Point"},
        {"::Point", nullptr, "Point"},
        {"a.b::@c", "a.b", "c"},
    };
    for (const Case& c : cases) {
        const Multiname m(*VM, c.Text);
        Namespace* ns = m.GetNamespace();
        ASSERT_NE(ns, nullptr) << c.Text;
        if (c.Package) {
            EXPECT_STREQ(ns->GetUri().ToCStr(), c.Package) << c.Text;
            EXPECT_EQ(ns->GetKind(), NamespaceKind::Public);
        } else {
            EXPECT_EQ(ns, VM->GetPublicNamespace()) << c.Text;
        }
        EXPECT_EQ(NameText(m), c.Name) << c.Text;
    }
    // Both spellings name the one pooled namespace.
    const Multiname a(*VM, "flash.geom.Point"), b(*VM, "flash.geom::Point");
    EXPECT_EQ(a.GetNamespace(), b.GetNamespace());
}

TEST_F(Multinames, RunTimeValues)
{
    const Multiname fromInt(*VM, IntName(3));
    EXPECT_EQ(fromInt.GetName().GetInt32(), 3);
    EXPECT_EQ(fromInt.GetNamespace(), VM->GetPublicNamespace());
    const Multiname fromText(*VM, S("@x"));
    EXPECT_TRUE(fromText.IsAttribute());
    EXPECT_FALSE(VM->IsExceptionPending());

    struct Case {
        ScriptValue Value;
        const char* Error;
    };
    ScriptValue flag;
    flag.SetBool(true);
    const Case cases[] = {{ScriptValue(static_cast<ScriptObject*>(nullptr)), "Error #1001"},
                          {ScriptValue(), "Error #1508"},
                          {flag, "Error #1508"},
                          {ScriptValue(VM->GetPublicNamespace()), "Error #1508"}};
    for (const Case& c : cases) {
        const Multiname m(*VM, c.Value);
        ASSERT_TRUE(VM->IsExceptionPending()) << c.Error;
        EXPECT_EQ(ExceptionMessage(), c.Error);
        EXPECT_TRUE(m.GetName().IsUndefined());
        EXPECT_EQ(m.GetNamespace(), nullptr);
        VM->ClearExceptionPending();
    }
}

TEST_F(Multinames, NamespaceMembership)
{
    const ASString uri = Str("u");
    auto& pool = VM->GetNamespacePool()->GetPool();
    Namespace* pub = pool.GetNamespace(NamespaceKind::Public, uri, ScriptValue());
    Namespace* priv = pool.GetNamespace(NamespaceKind::Private, uri, ScriptValue());
    const Multiname one(pub, S("n"));
    EXPECT_TRUE(one.ContainsNamespace(pub));
    EXPECT_FALSE(one.ContainsNamespace(priv)) << "same URI, other kind";
    void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptNamespaceSet));
    auto* set = new (block) ScriptNamespaceSet(Collector.get());
    ASSERT_TRUE(set->Add(VM->GetPublicNamespace()));
    ASSERT_TRUE(set->Add(priv));
    {
        const Multiname inSet(set, S("n"));
        EXPECT_EQ(inSet.GetNamespaceSet(), set);
        EXPECT_TRUE(inSet.ContainsNamespace(priv));
        EXPECT_FALSE(inSet.ContainsNamespace(pub));
    }
    set->Release();
    pub->Release();
    priv->Release();
}

TEST_F(Multinames, DescriptiveTexts)
{
    const ASString uri = Str("a.b");
    Namespace* internal = VM->GetNamespacePool()->GetPool().GetNamespace(NamespaceKind::PackageInternal, uri, ScriptValue());
    ScriptObject* o = Object();
    ScriptValue index, thunkFunction, closure;
    index.SetRaw(ScriptValue::Kind_VTableIndex, 4, 0);
    thunkFunction.SetRaw(ScriptValue::Kind_ThunkFunction, 0, 0);
    closure.SetRaw(ScriptValue::Kind_VTableClosure, 0, 0);
    struct Case {
        ScriptValue Value;
        const char* Text;
    };
    const Case cases[] = {
        {ScriptValue(internal), "package internal a.b"},
        {ScriptValue(VM->GetPublicNamespace()), "public"},
        {ScriptValue(o), "[object Object]"},
        {ScriptValue(static_cast<ScriptObject*>(nullptr)), "null"},
        {index, "VTable ind: 4"},
        {thunkFunction, "thunk function"},
        {closure, "VTableIndClosure"},
        {NumberName(0.5), "0.5"},
    };
    for (const Case& c : cases) {
        const ASString text = c.Value.ToDescriptiveString(*Strings);
        EXPECT_STREQ(text.ToCStr(), c.Text);
    }
    EXPECT_STREQ(Multiname::GetNamespaceKindName(NamespaceKind(9)), "Invalid Namespace type");
    internal->Release();
    o->Release();
}

namespace {

class OutputLog : public Vantorium::Wqo::ScriptOutputInterface {
public:
    void Output(Kind kind, std::string_view text) override
    {
        Text += std::to_string(int(kind)) + ":" + std::string(text);
    }
    std::string Text;
};

} // namespace

TEST_F(Multinames, RunTimePartsComeOffTheOperandStack)
{
    auto& stack = VM->GetOperandStack();
    ScriptValue* base = stack.GetBase();
    ASSERT_TRUE(stack.Reserve(8));
    const ASString uri = Str("ns");
    Namespace* ns = VM->GetNamespacePool()->GetPool().GetNamespace(NamespaceKind::Public, uri, ScriptValue());

    // Name and namespace: the name is on top.
    ASSERT_TRUE(VM->Push(ScriptValue(ns)));
    ASSERT_TRUE(VM->Push(S("@attr")));
    Multiname both(Multiname::Form_RuntimeNamespace | Multiname::Flag_RuntimeName, nullptr, ScriptValue());
    ASSERT_TRUE(stack.ReadMultiname(*VM, both));
    EXPECT_EQ(stack.GetTop(), stack.GetBase() - 1) << "both taken";
    EXPECT_EQ(NameText(both), "attr");
    EXPECT_TRUE(both.IsAttribute());
    EXPECT_EQ(both.GetNamespace(), ns);
    EXPECT_EQ(both.GetFlags() & Multiname::FormMask, uint32_t(Multiname::Form_Namespace));
    EXPECT_EQ(ns->GetRefCount(), 2u) << "the multiname's and ours";

    // An undefined or null namespace operand raises and stays.
    struct Case {
        ScriptValue Operand;
        const char* Error;
    };
    const Case cases[] = {{ScriptValue(), "Error #1010"}, {ScriptValue(static_cast<ScriptObject*>(nullptr)), "Error #1009"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(VM->Push(c.Operand));
        Multiname onlyNamespace(Multiname::Form_RuntimeNamespace, nullptr, S("n"));
        EXPECT_FALSE(stack.ReadMultiname(*VM, onlyNamespace));
        EXPECT_EQ(ExceptionMessage(), c.Error);
        EXPECT_EQ(stack.GetTop(), stack.GetBase()) << "the operand stays";
        VM->ClearExceptionPending();
        ScriptValue dropped;
        VM->PopInto(dropped);
    }

    // The chained form takes nothing and says so.
    OutputLog log;
    VM->SetOutput(&log);
    Multiname chained(Multiname::Flag_Chained, nullptr, S("c"));
    ASSERT_TRUE(stack.ReadMultiname(*VM, chained));
    EXPECT_EQ(log.Text, "2:Reading chained multiname in itself.");
    VM->SetOutput(nullptr);
    stack.Release(base);
    ns->Release();
}
