// QName and Namespace as scripts build and read them: construction from every argument form,
// their members and string forms, the prototype functions' receivers and errors, enumeration,
// and the pooled namespace two QNames share.
#include "../ScriptTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptPropertyRef.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/QName.h"

#include <string>
#include <vector>

using namespace Vantorium::Wqo;

class QNameNamespaceTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        NamespaceClass = VM->GetBuiltinTraits(ScriptVM::Builtin::Namespace)->GetClass();
        QNameClass = VM->GetBuiltinTraits(ScriptVM::Builtin::QName)->GetClass();
        ASSERT_NE(NamespaceClass, nullptr);
        ASSERT_NE(QNameClass, nullptr);
    }
    void TearDown() override
    {
        Held.clear();
        VM->ClearExceptionPending();
        VM->SetException(ScriptValue());
        Collector->Collect(2, false, nullptr);
        ScriptTest::TearDown();
    }
    ScriptValue S(const char* text) { return ScriptValue(Str(text)); }
    ScriptValue Null()
    {
        ScriptValue v;
        v.SetNull();
        return v;
    }
    ScriptValue Make(ScriptClass* c, std::vector<ScriptValue> args, bool call = false)
    {
        ScriptValue out;
        if (call) c->Call(ScriptValue(), out, unsigned(args.size()), args.data());
        else c->Construct(out, unsigned(args.size()), args.data(), false);
        Held.push_back(out);
        return out;
    }
    // A public getter's value, or a built-in method's result, as script reads it.
    ScriptValue Read(const ScriptValue& self, const char* name)
    {
        ScriptValue out;
        const ScriptPropertyRef ref =
            VM->FindProperty(self, Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))), 0);
        EXPECT_TRUE(VM->GetPropertyValue(ref, out)) << name;
        return out;
    }
    ScriptValue CallBuiltin(const ScriptValue& self, const char* name)
    {
        ScriptValue out;
        VM->CallPropertyOfValue(self, Multiname(VM->GetBuiltinNamespace(), ScriptValue(Str(name))), out, 0, nullptr);
        return out;
    }
    ScriptValue CallPrototype(ScriptClass* c, const char* name, const ScriptValue& self)
    {
        ScriptValue function, out;
        EXPECT_TRUE(c->GetPrototype()->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))), function));
        VM->Execute(function, self, out, 0, nullptr);
        return out;
    }
    std::string Show(const ScriptValue& v)
    {
        if (v.IsUndefined()) return "undefined";
        if (v.IsNull()) return "null";
        return v.GetKind() == ScriptValue::Kind_String ? std::string("\"") + v.GetStringNode()->pData + "\"" : "?";
    }
    static instance::Namespace* Ns(const ScriptValue& v)
    {
        return static_cast<instance::Namespace*>(static_cast<ScriptCollectable*>(v.GetObject()));
    }
    static instance::QName* Q(const ScriptValue& v)
    {
        return static_cast<instance::QName*>(static_cast<ScriptObject*>(v.GetObject()));
    }

    ScriptClass* NamespaceClass = nullptr;
    ScriptClass* QNameClass = nullptr;
    std::vector<ScriptValue> Held;
};

TEST_F(QNameNamespaceTest, NamespaceConstruction)
{
    const ScriptValue anyName = Make(QNameClass, {S("*")});
    const ScriptValue inGeom = Make(QNameClass, {S("flash.geom"), S("Point")});
    const struct {
        const char* Name;
        std::vector<ScriptValue> Args;
        const char* Prefix;
        const char* Uri;
        int Error;
    } cases[] = {
        {"()", {}, "\"\"", "\"\"", 0},
        {"(\"\")", {S("")}, "\"\"", "\"\"", 0},
        {"(\"x\")", {S("x")}, "undefined", "\"x\"", 0},
        {"(QName without namespace)", {anyName}, "undefined", "\"*\"", 0},
        {"(QName)", {inGeom}, "undefined", "\"flash.geom\"", 0},
        {"(\"p\", \"\")", {S("p"), S("")}, nullptr, nullptr, 1098},
        {"(\"\", \"\")", {S(""), S("")}, "\"\"", "\"\"", 0},
        {"(undefined, \"u\")", {ScriptValue(), S("u")}, "undefined", "\"u\"", 0},
        {"(\"p\", QName)", {S("p"), inGeom}, "\"p\"", "\"flash.geom\"", 0},
        {"(\"p\", \"u\", ignored)", {S("p"), S("u"), S("z")}, "\"p\"", "\"u\"", 0},
    };
    for (bool call : {false, true})
        for (const auto& c : cases) {
            const ScriptValue ns = Make(NamespaceClass, c.Args, call);
            EXPECT_EQ(PendingNumber(), c.Error) << c.Name;
            if (c.Error) continue;
            ASSERT_EQ(ns.GetKind(), ScriptValue::Kind_Namespace) << c.Name;
            EXPECT_EQ(Show(Read(ns, "prefix")), c.Prefix) << c.Name;
            EXPECT_EQ(Show(Read(ns, "uri")), c.Uri) << c.Name;
            EXPECT_EQ(Show(CallBuiltin(ns, "toString")), c.Uri) << c.Name;
            EXPECT_EQ(Show(CallBuiltin(ns, "valueOf")), c.Uri) << c.Name;
        }

    const ScriptValue given = Make(NamespaceClass, {S("a"), S("b")});
    EXPECT_EQ(Ns(Make(NamespaceClass, {given})), Ns(given)) << "new with a Namespace gives it back";
    EXPECT_EQ(Ns(Make(NamespaceClass, {given}, true)), Ns(given)) << "so does the call";
    const ScriptValue copy = Make(NamespaceClass, {given, S("c")});
    EXPECT_NE(Ns(copy), Ns(given));
}

TEST_F(QNameNamespaceTest, NamespacePrototypeAndErrors)
{
    const ScriptValue ns = Make(NamespaceClass, {S("urn:x")});
    ScriptValue prototype;
    prototype.AssignObject(NamespaceClass->GetPrototype());
    EXPECT_EQ(Show(CallPrototype(NamespaceClass, "toString", ns)), "\"urn:x\"");
    EXPECT_EQ(Show(CallPrototype(NamespaceClass, "valueOf", prototype)), "\"\"");
    for (const char* name : {"toString", "valueOf"}) {
        CallPrototype(NamespaceClass, name, S("text"));
        EXPECT_EQ(PendingNumber(), 1065) << name;
    }
    // Coercion to Namespace constructs from the value.
    ScriptValue out;
    ASSERT_TRUE(NamespaceClass->GetClassTraits()->Coerce(S("urn:y"), out));
    EXPECT_EQ(Show(Read(out, "uri")), "\"urn:y\"");
    ASSERT_TRUE(NamespaceClass->GetClassTraits()->Coerce(ns, out));
    EXPECT_EQ(Ns(out), Ns(ns));
}

TEST_F(QNameNamespaceTest, QNameConstruction)
{
    const ScriptValue ns = Make(NamespaceClass, {S("p"), S("urn:n")});
    const ScriptValue source = Make(QNameClass, {S("urn:q"), S("inner")});
    const ScriptValue anyName = Make(QNameClass, {Null(), S("free")});
    const ScriptValue noPrefix = Make(NamespaceClass, {S("urn:z")});
    const struct {
        const char* Name;
        std::vector<ScriptValue> Args;
        const char* Uri;
        const char* LocalName;
        const char* Text;
    } cases[] = {
        {"()", {}, "\"\"", "\"\"", ""},
        {"(\"a\")", {S("a")}, "\"\"", "\"a\"", "a"},
        {"(undefined)", {ScriptValue()}, "\"\"", "\"\"", ""},
        {"(\"*\")", {S("*")}, "null", "\"*\"", "*::*"},
        {"(null, \"a\")", {Null(), S("a")}, "null", "\"a\"", "*::a"},
        {"(undefined, \"a\")", {ScriptValue(), S("a")}, "\"undefined\"", "\"a\"", "undefined::a"},
        {"(\"\", \"a\")", {S(""), S("a")}, "\"\"", "\"a\"", "a"},
        {"(\"urn:u\", \"a\")", {S("urn:u"), S("a")}, "\"urn:u\"", "\"a\"", "urn:u::a"},
        {"(Namespace, \"a\")", {ns, S("a")}, "\"urn:n\"", "\"a\"", "urn:n::a"},
        {"(QName, \"a\")", {source, S("a")}, "\"urn:q\"", "\"a\"", "urn:q::a"},
        {"(QName without namespace, \"a\")", {anyName, S("a")}, "null", "\"a\"", "*::a"},
        {"(\"u\", Namespace)", {S("u"), ns}, "\"u\"", "\"p\"", "u::p"},
        {"(\"u\", Namespace without prefix)", {S("u"), noPrefix}, "\"u\"", "\"undefined\"", "u::undefined"},
        {"(\"u\", QName)", {S("u"), source}, "\"u\"", "\"inner\"", "u::inner"},
        {"(\"u\", undefined)", {S("u"), ScriptValue()}, "\"u\"", "\"\"", "u::"},
        {"(\"u\", \"*\")", {S("u"), S("*")}, "\"u\"", "\"*\"", "u::*"},
    };
    for (bool call : {false, true})
        for (const auto& c : cases) {
            const ScriptValue q = Make(QNameClass, c.Args, call);
            ASSERT_FALSE(VM->IsExceptionPending()) << c.Name;
            ASSERT_TRUE(q.IsQNameObject()) << c.Name;
            EXPECT_EQ(Show(Read(q, "uri")), c.Uri) << c.Name;
            EXPECT_EQ(Show(Read(q, "localName")), c.LocalName) << c.Name;
            EXPECT_EQ(Show(CallBuiltin(q, "toString")), std::string("\"") + c.Text + "\"") << c.Name;
            EXPECT_EQ(CallBuiltin(q, "valueOf").GetObject(), q.GetObject()) << c.Name;
        }

    // A QName given alone is the result itself; as the one argument's string form otherwise.
    EXPECT_EQ(Make(QNameClass, {source}).GetObject(), source.GetObject());
    EXPECT_EQ(Make(QNameClass, {source}, true).GetObject(), source.GetObject());

    // Natives make a QName of a name and namespace without the script constructor.
    ScriptNamedTraits* traits = VM->GetBuiltinTraits(ScriptVM::Builtin::QName);
    void* block = ScriptCollectable::AllocObject(Collector.get(), traits->GetInstanceSize());
    ASSERT_NE(block, nullptr);
    ScriptValue native;
    native.PickObject(new (block) instance::QName(traits, Str("made"), Ns(ns)));
    Held.push_back(native);
    EXPECT_EQ(Show(CallBuiltin(native, "toString")), "\"urn:n::made\"");
    EXPECT_EQ(Q(native)->Ns.Get(), Ns(ns));

    // Two QNames of one namespace string share the pooled namespace.
    const ScriptValue a = Make(QNameClass, {S("urn:shared"), S("a")});
    const ScriptValue b = Make(QNameClass, {S("urn:shared"), S("b")});
    ASSERT_NE(Q(a)->Ns.Get(), nullptr);
    EXPECT_EQ(Q(a)->Ns.Get(), Q(b)->Ns.Get());
}

TEST_F(QNameNamespaceTest, QNamePrototypeAndEnumeration)
{
    const ScriptValue q = Make(QNameClass, {S("urn:e"), S("name")});
    ScriptValue prototype;
    prototype.AssignObject(QNameClass->GetPrototype());
    EXPECT_EQ(Show(CallPrototype(QNameClass, "toString", q)), "\"urn:e::name\"");
    EXPECT_EQ(Show(CallPrototype(QNameClass, "toString", prototype)), "\"\"");
    CallPrototype(QNameClass, "toString", S("text"));
    EXPECT_EQ(PendingNumber(), 1004);
    CallBuiltin(Make(NamespaceClass, {S("urn:e")}), "toString");
    EXPECT_FALSE(VM->IsExceptionPending());

    auto* object = static_cast<ScriptObject*>(q.GetObject());
    std::vector<std::string> seen;
    for (uint32_t i = object->GetNextPropertyIndex(0); i; i = object->GetNextPropertyIndex(i)) {
        ScriptValue name, value;
        object->GetNextPropertyName(name, i);
        object->GetNextPropertyValue(value, i);
        seen.push_back(Show(name) + "=" + Show(value));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"\"uri\"=\"urn:e\"", "\"localName\"=\"name\""}));
    ScriptValue uri;
    static_cast<ScriptObject*>(Make(QNameClass, {S("*")}).GetObject())->GetNextPropertyValue(uri, 1);
    EXPECT_TRUE(uri.IsNull());

    const ScriptValue ns = Make(NamespaceClass, {S("p"), S("urn:e")});
    seen.clear();
    for (uint32_t i = instance::Namespace::GetNextNameIndex(0); i; i = instance::Namespace::GetNextNameIndex(i)) {
        ScriptValue name, value;
        Ns(ns)->GetNextName(name, i);
        Ns(ns)->GetNextValue(value, i);
        seen.push_back(Show(name) + "=" + Show(value));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"\"uri\"=\"urn:e\"", "\"prefix\"=\"p\""}));
}
