// Object, Boolean and Catch as the VM builds them: construction and calls, the prototype
// functions, the Boolean methods' this rule, and catch scope slots.
#include "../ScriptTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/classes/BooleanClass.h"
#include "ui/script/classes/CatchClass.h"
#include "ui/script/classes/CatchScopeTraits.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/ObjectClass.h"

#include <string>

using namespace Vantorium::Wqo;

class CoreClasses : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ObjectTraits = VM->GetBuiltinClassTraits(ScriptVM::Builtin::Object);
        ASSERT_NE(ObjectTraits, nullptr);
        BooleanTraits = VM->GetBuiltinClassTraits(ScriptVM::Builtin::Boolean);
        ASSERT_NE(BooleanTraits, nullptr);
        Object = ObjectTraits->GetInstanceTraits()->GetClass();
        Boolean = BooleanTraits->GetInstanceTraits()->GetClass();
    }
    void TearDown() override
    {
        VM->ClearExceptionPending();
        VM->SetException(ScriptValue());
        Collector->Collect(2, false, nullptr);
        ScriptTest::TearDown();
    }
    // Calls a public property of a value's prototype chain, as script code would.
    ScriptValue CallOn(ScriptObject* owner, const char* name, const ScriptValue& thisValue, unsigned argc = 0,
                       const ScriptValue* argv = nullptr)
    {
        ScriptValue function, result;
        EXPECT_TRUE(owner->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))), function)) << name;
        VM->Execute(function, thisValue, result, argc, argv);
        return result;
    }
    std::string Text(const ScriptValue& value) { return VM->ValueToString(value).ToCStr(); }

    ScriptClassTraits* ObjectTraits = nullptr;
    ScriptClassTraits* BooleanTraits = nullptr;
    ScriptClass* Object = nullptr;
    ScriptClass* Boolean = nullptr;
};

TEST_F(CoreClasses, ObjectCallAndConstruct)
{
    ScriptValue five, null, result;
    five.SetInt32(5);
    null.SetNull();
    Object->Call(ScriptValue(), result, 1, &five);
    EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Int);
    EXPECT_EQ(result.GetInt32(), 5);
    for (unsigned argc : {0u, 1u}) {
        ScriptValue made;
        Object->Construct(made, argc, &null, false);
        ASSERT_EQ(made.GetKind(), ScriptValue::Kind_Object);
        auto* object = static_cast<ScriptObject*>(made.GetObject());
        EXPECT_EQ(object->GetTraits(), ObjectTraits->GetInstanceTraits());
        EXPECT_EQ(object->GetNextPropertyIndex(0), 0u) << "empty";
        EXPECT_EQ(Text(made), "[object Object]") << "toString found through Object.prototype";
    }
    EXPECT_FALSE(VM->IsExceptionPending());
}

TEST_F(CoreClasses, PrototypeFunctionsOfObject)
{
    ScriptObject* prototype = Object->GetPrototype();
    ScriptValue made;
    Object->Construct(made, 0, nullptr, false);
    auto* object = static_cast<ScriptObject*>(made.GetObject());
    ScriptValue x(Str("x")), uri(Str("uri")), other(Str("other")), one, three, no;
    one.SetInt32(1);
    three.SetInt32(3);
    no.SetBool(false);
    ASSERT_TRUE(object->SetProperty(Multiname(VM->GetPublicNamespace(), x), one));

    EXPECT_TRUE(CallOn(prototype, "hasOwnProperty", made, 1, &x).GetBool());
    EXPECT_FALSE(CallOn(prototype, "hasOwnProperty", made, 1, &other).GetBool());
    EXPECT_TRUE(CallOn(prototype, "propertyIsEnumerable", made, 1, &x).GetBool());
    EXPECT_FALSE(CallOn(prototype, "propertyIsEnumerable", made, 1, &other).GetBool());
    // Hiding a property: it stays but no longer enumerates.
    const ScriptValue hide[2] = {x, no};
    CallOn(prototype, "setPropertyIsEnumerable", made, 2, hide);
    EXPECT_FALSE(CallOn(prototype, "propertyIsEnumerable", made, 1, &x).GetBool());
    EXPECT_EQ(object->GetNextPropertyIndex(0), 0u);
    CallOn(prototype, "setPropertyIsEnumerable", made, 1, &other);
    EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::ReferenceError);
    EXPECT_EQ(PendingNumber(), 1056);
    // The prototype's own functions are not enumerable, and the prototype is the object's.
    const ScriptValue protoValue(prototype);
    EXPECT_FALSE(CallOn(prototype, "propertyIsEnumerable", protoValue, 1, &x).GetBool());
    EXPECT_TRUE(CallOn(prototype, "isPrototypeOf", protoValue, 1, &made).GetBool());
    EXPECT_FALSE(CallOn(prototype, "isPrototypeOf", made, 1, &protoValue).GetBool());
    // Object.prototype is an Object, yet not in its own chain.
    EXPECT_FALSE(CallOn(prototype, "isPrototypeOf", protoValue, 1, &protoValue).GetBool());
    EXPECT_EQ(prototype->GetNextPropertyIndex(0), 0u);
    // A Namespace answers for "uri" and "prefix".
    ScriptValue ns(VM->GetPublicNamespace());
    EXPECT_TRUE(CallOn(prototype, "propertyIsEnumerable", ns, 1, &uri).GetBool());
    EXPECT_TRUE(CallOn(prototype, "valueOf", made).GetObject() == object);

    // Errors: null this, missing argument, the class name of a class object.
    ScriptValue null;
    null.SetNull();
    struct Case {
        const char* Name;
        const ScriptValue* This;
        unsigned Argc;
        int32_t Error;
    } const cases[] = {
        {"hasOwnProperty", &null, 1, 1009},
        {"isPrototypeOf", &null, 1, 1009},
        {"hasOwnProperty", &made, 0, 1063},
        {"propertyIsEnumerable", &made, 0, 1063},
        {"setPropertyIsEnumerable", &three, 1, 1009},
    };
    for (const Case& c : cases) {
        CallOn(prototype, c.Name, *c.This, c.Argc, &x);
        EXPECT_EQ(PendingNumber(), c.Error) << c.Name;
    }
    ScriptValue classValue;
    classValue.AssignClass(Boolean);
    EXPECT_EQ(Text(CallOn(prototype, "toString", classValue)), "[object Boolean]");
}

TEST_F(CoreClasses, BooleanValuesAndMethods)
{
    ScriptValue empty(Str("")), text(Str("x")), one, result;
    one.SetInt32(1);
    struct Case {
        unsigned Argc;
        const ScriptValue* Arg;
        bool Expected;
    } const cases[] = {{0, nullptr, false}, {1, &empty, false}, {1, &text, true}, {1, &one, true}};
    for (const Case& c : cases) {
        ScriptValue made, called;
        Boolean->Construct(made, c.Argc, c.Arg, false);
        Boolean->Call(ScriptValue(), called, c.Argc, c.Arg);
        ASSERT_EQ(made.GetKind(), ScriptValue::Kind_Boolean) << "new Boolean gives a primitive";
        EXPECT_EQ(made.GetBool(), c.Expected);
        EXPECT_EQ(called.GetBool(), c.Expected);
    }
    ScriptValue coerced;
    ASSERT_TRUE(BooleanTraits->Coerce(text, coerced));
    EXPECT_TRUE(coerced.GetBool());

    ScriptObject* prototype = Boolean->GetPrototype();
    const ScriptValue protoValue(prototype);
    EXPECT_EQ(Text(CallOn(prototype, "toString", protoValue)), "false");
    EXPECT_FALSE(CallOn(prototype, "valueOf", protoValue).GetBool());
    ScriptValue yes;
    yes.SetBool(true);
    EXPECT_EQ(Text(CallOn(prototype, "toString", yes)), "true");
    CallOn(prototype, "valueOf", one);
    EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::TypeError);
    EXPECT_EQ(PendingNumber(), 1004);
    // Object's prototype functions are there too, under Boolean's own; "constructor" is Boolean.
    EXPECT_NE(prototype->GetDynamicProperties()->Find(Str("hasOwnProperty")), nullptr);
    ScriptValue constructor;
    ASSERT_TRUE(prototype->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str("constructor"))), constructor));
    EXPECT_EQ(constructor.GetObject(), Boolean);
    // The methods live in the built-in namespace on the instance traits.
    ScriptNamedTraits* traits = BooleanTraits->GetInstanceTraits();
    EXPECT_GE(traits->GetSlots().FindSlot(Str("toString"), VM->GetBuiltinNamespace()), 0);
    EXPECT_LT(traits->GetSlots().FindSlot(Str("toString"), VM->GetPublicNamespace()), 0);
}

TEST_F(CoreClasses, CatchScopesAndCatchCalls)
{
    ScriptClassTraits* catchTraits = VM->GetBuiltinClassTraits(ScriptVM::Builtin::Catch);
    ASSERT_NE(catchTraits, nullptr);
    ScriptClass* catchClass = catchTraits->GetInstanceTraits()->GetClass();
    ScriptValue result, args[2];
    for (unsigned argc : {0u, 2u}) {
        catchClass->Call(ScriptValue(), result, argc, args);
        EXPECT_EQ(PendingNumber(), 1112);
    }
    ScriptValue five;
    five.SetInt32(5);
    catchClass->Call(ScriptValue(), result, 1, &five);
    EXPECT_EQ(PendingNumber(), 1034);

    // catch (e:int) keeps an int; an untyped handler keeps the value as it came.
    struct Case {
        ScriptTraits* Type;
        ScriptValue::Kind Kind;
    } const cases[] = {{BooleanTraits->GetInstanceTraits(), ScriptValue::Kind_Boolean},
                       {nullptr, ScriptValue::Kind_String},
                       {ObjectTraits->GetInstanceTraits(), ScriptValue::Kind_String}};
    ScriptValue caught(Str("7"));
    for (const Case& c : cases) {
        void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(CatchScopeTraits));
        auto* traits = new (block) CatchScopeTraits(*VM, Str("e"), c.Type);
        ASSERT_TRUE(traits->IsBound());
        EXPECT_EQ(traits->GetTypeNumber(), 16u);
        ScriptValue scope, out;
        traits->MakeObject(scope);
        auto* object = static_cast<ScriptObject*>(scope.GetObject());
        const Multiname e(VM->GetPublicNamespace(), ScriptValue(Str("e")));
        ASSERT_TRUE(object->SetProperty(e, caught));
        ASSERT_TRUE(object->GetProperty(e, out));
        EXPECT_EQ(out.GetKind(), c.Kind);
        scope.SetUndefined();
        traits->Release();
    }
}
