// The VM as it starts: its global object and domains, class lookup through the domains, the native
// registry and "Vector.<...>" names, type tests and coercions, construction by name, the errors it
// raises as error objects, the global constants, and Function and Class on native methods. The
// fixture checks after every case that teardown leaves no collectable and no string behind.
#include "ScriptTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ClassRegistrationTable.h"
#include "ui/script/classes/ErrorClass.h"
#include "ui/script/classes/FunctionClass.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/QName.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/classes/ScriptGlobalObject.h"

#include <cmath>
#include <limits>
#include <string>

using namespace Vantorium::Wqo;

namespace {

int32_t g_Calls = 0;
ScriptValue::Kind g_ThisKind = ScriptValue::Kind_Undefined;
unsigned g_Argc = 0;

// Records its this value and argument count; answers the argument count.
void Probe(const MethodThunkEntry&, ScriptVM&, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
           const ScriptValue*)
{
    ++g_Calls;
    g_ThisKind = thisValue.GetKind();
    g_Argc = argc;
    result.SetInt32(int32_t(argc));
}

constexpr MethodThunkEntry ProbeRows[] = {
    {Probe, nullptr, "oneToThree", nullptr, MethodThunkEntry::Pack(0, 0, 1, 3)},
    {Probe, nullptr, "oneOrMore", nullptr, MethodThunkEntry::Pack(0, 0, 1, MethodThunkEntry::AnyArgumentCount)},
    {Probe, nullptr, "none", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
};

} // namespace

class ScriptVMTest : public ScriptTest {
protected:
    void TearDown() override
    {
        VM->ClearExceptionPending();
        VM->SetException(ScriptValue());
        ScriptTest::TearDown();
    }

    ScriptClassTraits* Builtin(ScriptVM::Builtin which) { return VM->GetBuiltinClassTraits(which); }
    ScriptClass* ClassNamed(const char* name)
    {
        return VM->GetClassByName(name, std::strlen(name), VM->GetDefaultDomain());
    }
    ScriptValue Int(int32_t v)
    {
        ScriptValue value;
        value.SetInt32(v);
        return value;
    }
    ScriptValue UInt(uint32_t v)
    {
        ScriptValue value;
        value.SetUInt32(v);
        return value;
    }
    ScriptValue Number(double v)
    {
        ScriptValue value;
        value.SetNumber(v);
        return value;
    }
    ScriptValue Thunk(const MethodThunkEntry& row)
    {
        ScriptValue value;
        value.SetRaw(ScriptValue::Kind_Thunk, uint64_t(uintptr_t(&row)), 0);
        return value;
    }
    std::string Text(const ScriptValue& value) { return VM->ValueToString(value).ToCStr(); }
    Multiname Public(const char* name) { return Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))); }

    // Calls a member of a value's traits (a getter when it is one) with the value as this.
    ScriptValue Member(const ScriptValue& self, const char* name, instance::Namespace* ns, unsigned argc = 0,
                       const ScriptValue* argv = nullptr)
    {
        ScriptValue result;
        ScriptTraits* traits = VM->GetValueTraits(self);
        const int64_t slot = traits->GetSlots().FindSlot(Str(name), ns);
        EXPECT_GE(slot, 0) << name;
        if (slot < 0) return result;
        const ScriptSlotRecord* record = traits->GetSlots().GetRecord(slot);
        const ScriptValue entry = traits->GetVTable()->GetEntry(size_t(record->GetOffset()));
        VM->Execute(entry, self, result, argc, argv);
        return result;
    }
    // A new instance of a class by name.
    ScriptValue Construct(const char* name, unsigned argc = 0, const ScriptValue* argv = nullptr)
    {
        ScriptValue result;
        EXPECT_FALSE(VM->ConstructByName(name, VM->GetDefaultDomain(), result, argc, argv, false));
        return result;
    }
};

TEST_F(ScriptVMTest, StartsWithOneGlobalTwoDomainsAndTheCoreClasses)
{
    ASSERT_TRUE(VM->IsReady());
    EXPECT_EQ(VM->GetGlobalCount(), 1u);
    EXPECT_EQ(VM->GetGlobal(0), VM->GetGlobalObject());
    EXPECT_EQ(VM->GetGlobalValue().GetObject(), VM->GetGlobalObject());
    EXPECT_EQ(VM->GetDefaultDomain()->GetParent(), VM->GetSystemDomain());
    EXPECT_EQ(VM->GetFrameAppDomain(), VM->GetDefaultDomain());
    EXPECT_EQ(VM->GetCollector().GetRootCount(2), 0u) << "start-up leaves no possible roots";
    auto* global = static_cast<ScriptGlobalObject*>(VM->GetGlobalObject());
    EXPECT_EQ(global->GetRegisteredCount(), ClassRegistrationCount);
    EXPECT_EQ(global->GetCreatedCount(), 0u) << "registered classes are built on first use";
    for (int i = 0; i < int(ScriptVM::Builtin::Count); ++i) {
        ScriptClassTraits* traits = Builtin(ScriptVM::Builtin(i));
        ASSERT_NE(traits, nullptr) << i;
        ASSERT_NE(traits->GetInstanceTraits(), nullptr) << i;
        EXPECT_NE(traits->GetInstanceTraits()->GetClass(), nullptr) << i;
    }
    const struct {
        ScriptVM::Builtin Which;
        uint32_t Type;
    } numbers[] = {{ScriptVM::Builtin::Boolean, 1}, {ScriptVM::Builtin::Int, 2},    {ScriptVM::Builtin::UInt, 3},
                   {ScriptVM::Builtin::Number, 4},  {ScriptVM::Builtin::String, 5}, {ScriptVM::Builtin::Namespace, 6},
                   {ScriptVM::Builtin::Array, 7},   {ScriptVM::Builtin::Function, 9}, {ScriptVM::Builtin::Vector, 11},
                   {ScriptVM::Builtin::QName, 12},  {ScriptVM::Builtin::Catch, 16}, {ScriptVM::Builtin::Object, 0}};
    for (const auto& n : numbers)
        EXPECT_EQ(Builtin(n.Which)->GetInstanceTraits()->GetTypeNumber(), n.Type) << n.Type;
}

TEST_F(ScriptVMTest, ClassesResolveThroughDomainsAndTheRegistryOnce)
{
    auto* global = static_cast<ScriptGlobalObject*>(VM->GetGlobalObject());
    ScriptAppDomain* child = VM->MakeChildDomain(VM->GetDefaultDomain());
    ASSERT_NE(child, nullptr);

    // Built-in classes are in the system domain, so every domain sees them.
    EXPECT_EQ(VM->GetClassByName("int", 3, child), VM->GetBuiltinClass(ScriptVM::Builtin::Int));
    EXPECT_EQ(ClassNamed("flash.system.ApplicationDomain"),
              VM->GetBuiltinClass(ScriptVM::Builtin::ApplicationDomain));

    // The first reference builds TypeError (and Error, its parent) once, into the system domain.
    ScriptClass* typeError = VM->GetClassByName("TypeError", 9, child);
    ASSERT_NE(typeError, nullptr);
    EXPECT_EQ(global->GetCreatedCount(), 2u);
    EXPECT_EQ(ClassNamed("TypeError"), typeError);
    EXPECT_EQ(global->GetCreatedCount(), 2u) << "a second lookup builds nothing";
    EXPECT_NE(VM->GetSystemDomain()->FindOwnClassTraits(Str("TypeError"), VM->GetPublicNamespace()), nullptr);
    EXPECT_EQ(typeError->GetParentClass(), ClassNamed("Error"));
    EXPECT_EQ(ClassNamed("flash.errors.EOFError")->GetParentClass(), ClassNamed("flash.errors.IOError"));

    // A class of a child domain never hides one of the system domain.
    ScriptClassTraits* boolean = Builtin(ScriptVM::Builtin::Boolean);
    ASSERT_TRUE(child->AddClassTraits(Str("int"), VM->GetPublicNamespace(), boolean));
    EXPECT_EQ(VM->GetClassByName("int", 3, child), VM->GetBuiltinClass(ScriptVM::Builtin::Int));
    ASSERT_TRUE(child->AddClassTraits(Str("Local"), VM->GetPublicNamespace(), boolean));
    EXPECT_EQ(VM->GetClassByName("Local", 5, child), VM->GetBuiltinClass(ScriptVM::Builtin::Boolean));
    EXPECT_EQ(ClassNamed("Local"), nullptr) << "a parent never sees its child's classes";

    // Names in another package, records not built yet and unknown names are not found. The record
    // not built yet is the registry's first one without a factory or members, as classes keep arriving.
    std::string waiting = "Nowhere";
    for (size_t i = 0; ClassRegistrationTable[i]; ++i) {
        const ClassRegistration& r = *ClassRegistrationTable[i];
        const ClassTypeDesc* desc = r.TypeDesc;
        // Built classes have a factory or members (a class may make its instances the default way).
        if (r.Factory || (desc->Flags & ClassTypeDesc::Flag_Interface) || r.ClassMethodCount || r.ClassMemberCount ||
            r.InstanceMethodCount || r.InstanceMemberCount)
            continue;
        waiting = std::string(desc->PackageName) + "." + desc->Name;
        break;
    }
    const char* missing[] = {"flash.display.Point", "flash.net.Socket", waiting.c_str(), "Nowhere", "",
                             "errors.TypeError"};
    for (const char* name : missing) {
        EXPECT_EQ(ClassNamed(name), nullptr) << name;
        ScriptValue value;
        EXPECT_FALSE(VM->GetClassAsValue(name, VM->GetDefaultDomain(), value)) << name;
        EXPECT_EQ(PendingNumber(), 1065) << name;
    }
    ScriptValue value;
    ASSERT_TRUE(VM->GetClassAsValue("Error", VM->GetDefaultDomain(), value));
    EXPECT_EQ(value.GetKind(), ScriptValue::Kind_Class);

    // Domains leave the system domain's tree depth first, wherever they hang.
    ScriptAppDomain* grandchild = VM->MakeChildDomain(child);
    ASSERT_NE(grandchild, nullptr);
    EXPECT_TRUE(grandchild->IsEmpty());
    EXPECT_FALSE(child->IsEmpty());
    EXPECT_FALSE(child->AddChild(VM->GetSystemDomain())) << "a domain never becomes its own ancestor";
    EXPECT_TRUE(VM->DetachDomain(grandchild));
    EXPECT_EQ(child->GetChildCount(), 0u);
    EXPECT_EQ(grandchild->GetParent(), nullptr);
    grandchild->Release();
    EXPECT_FALSE(VM->DetachDomain(VM->GetSystemDomain()));
    EXPECT_TRUE(VM->DetachDomain(child));
    EXPECT_FALSE(VM->DetachDomain(child));
    child->Release();
}

TEST_F(ScriptVMTest, VectorNamesResolveInALoop)
{
    const struct {
        const char* Name;
        const char* Class; // the class's own name; null: not found
    } cases[] = {
        {"Vector.<int>", "Vector$int"},
        {"Vector.<uint>", "Vector$uint"},
        {"Vector.<Number>", "Vector$double"},
        {"Vector.<String>", "Vector$String"},
        {"Vector.<Object>", "Vector$Object"},
        {"Vector.<*>", "Vector$Object"},
        {"Vector.<Vector.<int>>", "Vector$__AS3__.vec::Vector$int"},
        {"__AS3__.vec.Vector", "Vector"},
        {"__AS3__.vec.Vector$int", "Vector$int"},
        {"Vector.<>", nullptr},
        {"Vector.<int", nullptr},
        {"Vector.<", nullptr},
        {"Vector.<flash.geom.Point>", "Vector$flash.geom::Point"},
        {"Vector.<flash.net.Socket>", nullptr},
        {"Vector", nullptr},
    };
    for (const auto& c : cases) {
        ScriptClass* found = ClassNamed(c.Name);
        if (!c.Class) {
            EXPECT_EQ(found, nullptr) << c.Name;
        } else {
            ASSERT_NE(found, nullptr) << c.Name;
            ASString name(*Strings);
            found->GetInstanceTraits()->GetName(name);
            EXPECT_STREQ(name.ToCStr(), c.Class) << c.Name;
        }
        EXPECT_FALSE(VM->IsExceptionPending()) << c.Name;
    }
    EXPECT_EQ(ClassNamed("Vector.<*>"), ClassNamed("Vector.<Object>"));
    // Nesting is bounded: 16 levels resolve, 17 do not.
    std::string deep = "int";
    for (int i = 0; i < 16; ++i) deep = "Vector.<" + deep + ">";
    EXPECT_NE(ClassNamed(deep.c_str()), nullptr);
    deep = "Vector.<" + deep + ">";
    EXPECT_EQ(ClassNamed(deep.c_str()), nullptr);
}

TEST_F(ScriptVMTest, IsOfTypeFollowsTheNumericRanges)
{
    using B = ScriptVM::Builtin;
    ScriptValue text(Str("x")), nullString, classValue, array;
    nullString.SetNull();
    classValue.AssignClass(ClassNamed("TypeError"));
    array.PickObject(VM->MakeArray());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        ScriptValue Value;
        B Type;
        bool Expected;
    } cases[] = {
        {Int(-1), B::UInt, false},
        {Int(5), B::UInt, true},
        {Int(5), B::Number, true},
        {Int(5), B::Object, true},
        {Int(5), B::String, false},
        {UInt(2147483648u), B::Int, false},
        {UInt(7), B::Int, true},
        {Number(4294967295.0), B::UInt, true},
        {Number(4294967296.0), B::UInt, false},
        {Number(-2147483648.0), B::Int, true},
        {Number(2147483648.0), B::Int, false},
        {Number(2.5), B::Int, false},
        {Number(2.5), B::Number, true},
        {Number(3.0), B::Object, true},
        {Number(nan), B::Number, true},
        {Number(nan), B::Object, true},
        {Number(nan), B::Int, false},
        {Number(nan), B::UInt, false},
        {ScriptValue(), B::Object, false},
        {text, B::String, true},
        {text, B::Object, true},
        {text, B::Boolean, false},
        {nullString, B::Object, false},
        {classValue, B::Class, true},
        {classValue, B::Object, true},
        {array, B::Array, true},
        {array, B::Object, true},
        {array, B::Function, false},
        // Native methods themselves are no instances, only their objects are.
        {Thunk(ProbeRows[0]), B::Function, false},
        {Thunk(ProbeRows[0]), B::Object, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VM->IsOfType(c.Value, Builtin(c.Type)), c.Expected)
            << int(c.Value.GetKind()) << " " << int(c.Type) << " " << Text(c.Value);
    // A class value is not of its own class.
    EXPECT_FALSE(VM->IsOfType(classValue, ClassNamed("TypeError")->GetClassTraits()));
    // By name, through the registry, and a missing name answers false without an error.
    ScriptValue error = Construct("RangeError");
    EXPECT_TRUE(VM->IsOfTypeName(error, "RangeError", VM->GetDefaultDomain()));
    EXPECT_TRUE(VM->IsOfTypeName(error, "Error", VM->GetDefaultDomain()));
    EXPECT_FALSE(VM->IsOfTypeName(error, "TypeError", VM->GetDefaultDomain()));
    EXPECT_FALSE(VM->IsOfTypeName(error, "flash.geom.Point", VM->GetDefaultDomain()));
    EXPECT_FALSE(VM->IsExceptionPending());
}

TEST_F(ScriptVMTest, ClassCoercionsAndDefaults)
{
    using B = ScriptVM::Builtin;
    ScriptValue text(Str("12")), array, error;
    array.PickObject(VM->MakeArray());
    error = Construct("TypeError");
    const struct {
        const char* Name;
        ScriptValue Value;
        B Type;
        bool Accepted;
        ScriptValue::Kind Kind;
    } cases[] = {
        {"undefined to a class gives null", ScriptValue(), B::Array, true, ScriptValue::Kind_Object},
        {"int to Object becomes a Number", Int(3), B::Object, true, ScriptValue::Kind_Number},
        {"uint to Number becomes a Number", UInt(3), B::Number, true, ScriptValue::Kind_Number},
        {"text to int converts", text, B::Int, true, ScriptValue::Kind_Int},
        {"text to Number converts", text, B::Number, true, ScriptValue::Kind_Number},
        {"int to String converts", Int(3), B::String, true, ScriptValue::Kind_String},
        {"anything to Boolean", text, B::Boolean, true, ScriptValue::Kind_Boolean},
        {"int to Array is refused", Int(3), B::Array, false, ScriptValue::Kind_Undefined},
        {"an Array to Array", array, B::Array, true, ScriptValue::Kind_Object},
        {"an Array to Object", array, B::Object, true, ScriptValue::Kind_Object},
        {"an error to Array is refused", error, B::Array, false, ScriptValue::Kind_Undefined},
        {"Class takes anything unchanged", Int(3), B::Class, true, ScriptValue::Kind_Int},
        {"a thunk to Function", Thunk(ProbeRows[2]), B::Function, true, ScriptValue::Kind_Thunk},
        {"a namespace to Namespace", ScriptValue(VM->GetPublicNamespace()), B::Namespace, true,
         ScriptValue::Kind_Namespace},
        {"text to Namespace makes a namespace of that URI", text, B::Namespace, true, ScriptValue::Kind_Namespace},
    };
    for (const auto& c : cases) {
        ScriptValue out;
        EXPECT_EQ(Builtin(c.Type)->Coerce(c.Value, out), c.Accepted) << c.Name;
        EXPECT_EQ(out.GetKind(), c.Kind) << c.Name;
    }
    EXPECT_FALSE(VM->IsExceptionPending());

    // Return values: a type that is not found is 1014, a refusal 1034, both TypeErrors.
    ScriptValue out;
    EXPECT_FALSE(VM->CoerceReturnValue(nullptr, Int(1), out));
    EXPECT_EQ(PendingNumber(), 1014);
    EXPECT_TRUE(ErrorOf(VM->GetException()) && VM->IsOfTypeName(VM->GetException(), "TypeError", nullptr));
    EXPECT_FALSE(VM->CoerceReturnValue(Builtin(B::Array), Int(1), out));
    EXPECT_EQ(PendingNumber(), 1034);
    ASSERT_TRUE(VM->CoerceReturnValue(Builtin(B::Int), Number(7.9), out));
    EXPECT_EQ(out.GetInt32(), 7);
    // A coercion by descriptor copies the value when the class refuses it or does not exist.
    VM->CoerceToType(ErrorClass::TypeDescs[ErrorClass::RangeError], out, Int(4));
    EXPECT_EQ(out.GetInt32(), 4);

    const struct {
        B Type;
        ScriptValue::Kind Kind;
    } defaults[] = {{B::Boolean, ScriptValue::Kind_Boolean}, {B::Int, ScriptValue::Kind_Int},
                    {B::UInt, ScriptValue::Kind_UInt},       {B::Number, ScriptValue::Kind_Number},
                    {B::Class, ScriptValue::Kind_Undefined}, {B::Object, ScriptValue::Kind_Object},
                    {B::String, ScriptValue::Kind_Object}};
    for (const auto& d : defaults) {
        ScriptValue value;
        VM->GetDefaultValueOfTraits(Builtin(d.Type), value);
        EXPECT_EQ(value.GetKind(), d.Kind) << int(d.Type);
    }
    ScriptValue nan;
    VM->GetDefaultValueOfTraits(Builtin(B::Number), nan);
    EXPECT_TRUE(std::isnan(nan.GetNumber()));
}

TEST_F(ScriptVMTest, ConstructionByName)
{
    ScriptValue result;
    // Object's constructor is native: nothing waits on the frame stack, and nothing is raised.
    EXPECT_FALSE(VM->ConstructByName("Object", VM->GetDefaultDomain(), result, 0, nullptr, false));
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Object);
    EXPECT_TRUE(VM->IsOfType(result, Builtin(ScriptVM::Builtin::Object)));

    ScriptValue missing;
    EXPECT_FALSE(VM->ConstructByName("flash.net.Socket", VM->GetDefaultDomain(), missing, 0, nullptr, false));
    EXPECT_EQ(PendingNumber(), 1065);
    EXPECT_TRUE(VM->IsOfTypeName(VM->GetException(), "ReferenceError", nullptr));
    // Over a pending error the lookup raises nothing of its own.
    VM->ThrowTypeError(ScriptError(ScriptError::NullObjectReference, *VM));
    EXPECT_FALSE(VM->ConstructByName("Nowhere", VM->GetDefaultDomain(), missing, 0, nullptr, false));
    EXPECT_EQ(PendingNumber(), 1009);

    // The class libraries' forms: a failure empties the pointer and clears the flag.
    ScriptPtr<ScriptObject> made;
    EXPECT_TRUE(VM->ConstructBuiltinObject(made, "Array", 0, nullptr));
    EXPECT_EQ(made->GetTraits(), VM->GetBuiltinTraits(ScriptVM::Builtin::Array));
    EXPECT_FALSE(VM->ConstructBuiltinObject(made, "Nowhere", 0, nullptr));
    EXPECT_FALSE(made);
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_EQ(ExceptionMessage(), "Error #1065") << "the value stays until replaced";
    EXPECT_TRUE(VM->ConstructInstance(made, ClassNamed("EvalError"), 0, nullptr));
    EXPECT_FALSE(VM->ConstructInstance(made, VM->GetBuiltinClass(ScriptVM::Builtin::Number), 0, nullptr))
        << "a primitive is not an object";
    EXPECT_FALSE(made);

    // new Array(n) makes n undefined elements; other arguments become the elements.
    ScriptValue args[2] = {Int(3), ScriptValue(Str("b"))};
    ScriptValue list = Construct("Array", 1, args);
    EXPECT_EQ(static_cast<instance::Array*>(list.GetObject())->GetLength(), 3u);
    list = Construct("Array", 2, args);
    auto* array = static_cast<instance::Array*>(list.GetObject());
    ASSERT_EQ(array->GetLength(), 2u);
    EXPECT_EQ(Text(array->At(1)), "b");
    EXPECT_TRUE(array->At(7).IsUndefined());
    ScriptValue bad = Number(-1);
    Construct("Array", 1, &bad);
    EXPECT_EQ(PendingNumber(), 1005);
}

TEST_F(ScriptVMTest, RaisedErrorsAreInstancesOfTheirClasses)
{
    const struct {
        void (ScriptVM::*Raise)(const ScriptError&);
        const char* Class;
    } raisers[] = {
        {&ScriptVM::ThrowError, "Error"},
        {&ScriptVM::ThrowArgumentError, "ArgumentError"},
        {&ScriptVM::ThrowEvalError, "EvalError"},
        {&ScriptVM::ThrowRangeError, "RangeError"},
        {&ScriptVM::ThrowReferenceError, "ReferenceError"},
        {&ScriptVM::ThrowTypeError, "TypeError"},
        {&ScriptVM::ThrowURIError, "URIError"},
        {&ScriptVM::ThrowVerifyError, "VerifyError"},
    };
    for (const auto& r : raisers) {
        (VM.get()->*r.Raise)(ScriptError(ScriptError::NullObjectReference, *VM));
        ASSERT_TRUE(VM->IsExceptionPending()) << r.Class;
        const ScriptValue error = VM->GetException();
        instance::Error* native = ErrorOf(error);
        ASSERT_NE(native, nullptr) << r.Class;
        EXPECT_TRUE(VM->IsOfTypeName(error, r.Class, nullptr)) << r.Class;
        EXPECT_EQ(ExceptionMessage(), "Error #1009");
        EXPECT_EQ(native->ErrorId, 1009);
        EXPECT_EQ(std::string(native->Name->pData), r.Class);
        EXPECT_EQ(Member(error, "errorID", VM->GetPublicNamespace()).GetInt32(), 1009);
        EXPECT_EQ(Text(Member(error, "getStackTrace", VM->GetPublicNamespace())), "null");
        ScriptValue name;
        ASSERT_TRUE(static_cast<ScriptObject*>(error.GetObject())->GetProperty(Public("name"), name));
        EXPECT_EQ(Text(name), r.Class);
        VM->ClearExceptionPending();
    }
    VM->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *VM), ScriptVM::ErrorClass::MemoryError);
    EXPECT_TRUE(VM->IsOfTypeName(VM->GetException(), "flash.errors.MemoryError", nullptr));
    EXPECT_EQ(PendingNumber(), 1000);
}

TEST_F(ScriptVMTest, ErrorObjectsMadeByScripts)
{
    ScriptClass* error = ClassNamed("Error");
    ScriptObject* prototype = error->GetPrototype();
    ASSERT_NE(prototype, nullptr);
    ScriptValue toString;
    ASSERT_TRUE(prototype->GetProperty(Public("toString"), toString));
    const auto stringOf = [&](const ScriptValue& value) {
        ScriptValue result;
        VM->Execute(toString, value, result, 0, nullptr);
        return Text(result);
    };

    ScriptValue plain = Construct("Error");
    EXPECT_EQ(ErrorOf(plain)->ErrorId, 0);
    EXPECT_EQ(std::string(ErrorOf(plain)->Message->pData), "");
    EXPECT_EQ(stringOf(plain), "Error");

    ScriptValue args[2] = {ScriptValue(Str("bad")), Int(7)};
    ScriptValue range = Construct("RangeError", 2, args);
    EXPECT_EQ(ErrorOf(range)->ErrorId, 7);
    EXPECT_EQ(stringOf(range), "RangeError: bad");
    // toString prints the name property, which scripts may change.
    auto* object = static_cast<ScriptObject*>(range.GetObject());
    ASSERT_TRUE(object->SetProperty(Public("name"), ScriptValue(Str("Other"))));
    EXPECT_EQ(stringOf(range), "Other: bad");

    ScriptValue nullMessage;
    nullMessage.SetNull();
    ScriptValue withNull = Construct("Error", 1, &nullMessage);
    EXPECT_EQ(ErrorOf(withNull)->Message, nullptr);
    EXPECT_EQ(stringOf(withNull), "Error");

    // Called as a function, an error class constructs.
    ScriptValue called, x(Str("x"));
    error->Call(ScriptValue(), called, 1, &x);
    ASSERT_NE(ErrorOf(called), nullptr);
    EXPECT_EQ(std::string(ErrorOf(called)->Message->pData), "x");

    // The class-side members always raise 1001; TypeError.prototype holds toString.
    ScriptValue errorClass;
    errorClass.AssignClass(error);
    Member(errorClass, "getErrorMessage", VM->GetPublicNamespace(), 1, args);
    EXPECT_EQ(PendingNumber(), 1001);
    ScriptValue inherited;
    ASSERT_TRUE(ClassNamed("TypeError")->GetPrototype()->GetProperty(Public("toString"), inherited));
    ScriptValue result;
    VM->Execute(inherited, Construct("TypeError"), result, 0, nullptr);
    EXPECT_EQ(Text(result), "TypeError");
}

TEST_F(ScriptVMTest, GlobalConstantsAndClassSlots)
{
    auto* global = static_cast<ScriptObject*>(VM->GetGlobalObject());
    ScriptValue value;
    ASSERT_TRUE(global->GetProperty(Public("-Infinity"), value));
    EXPECT_EQ(value.GetNumber(), -std::numeric_limits<double>::infinity());
    ASSERT_TRUE(global->GetProperty(Public("FLASH10_FLAGS"), value));
    EXPECT_EQ(value.GetUInt32(), 1535u);
    ASSERT_TRUE(global->GetProperty(Public("NaN"), value));
    EXPECT_TRUE(std::isnan(value.GetNumber()));
    ASSERT_TRUE(global->GetProperty(Public("int"), value));
    EXPECT_EQ(value.GetObject(), VM->GetBuiltinClass(ScriptVM::Builtin::Int));
    const char* constants[] = {"Infinity",          "-Infinity",         "NaN",
                               "undefined",         "HIDE_NSURI_METHODS", "INCLUDE_BASES",
                               "INCLUDE_INTERFACES", "INCLUDE_VARIABLES", "INCLUDE_ACCESSORS",
                               "INCLUDE_METHODS",   "INCLUDE_METADATA",   "INCLUDE_CONSTRUCTOR",
                               "INCLUDE_TRAITS",    "USE_ITRAITS",        "HIDE_OBJECT",
                               "FLASH10_FLAGS"};
    for (const char* name : constants) {
        EXPECT_FALSE(global->SetProperty(Public(name), Int(0))) << name;
        EXPECT_EQ(PendingNumber(), 1074) << name;
    }
    ScriptValue result;
    global->Call(ScriptValue(), result, 0, nullptr);
    EXPECT_EQ(PendingNumber(), 1006);
    static_cast<ScriptInstance*>(global)->Construct(result, 0, nullptr, false);
    EXPECT_EQ(PendingNumber(), 1007);
}

TEST_F(ScriptVMTest, FunctionMembersOnNativeMethods)
{
    instance::Namespace* as3 = VM->GetBuiltinNamespace();
    instance::Namespace* pub = VM->GetPublicNamespace();
    EXPECT_EQ(Member(Thunk(ProbeRows[0]), "length", pub).GetUInt32(), 3u);
    EXPECT_EQ(Member(Thunk(ProbeRows[1]), "length", pub).GetUInt32(), 1u);
    EXPECT_EQ(Member(Thunk(ProbeRows[2]), "length", pub).GetUInt32(), 0u);

    // apply: this as given (null stays null), the arguments from an Array.
    ScriptValue null, array;
    null.SetNull();
    array.PickObject(VM->MakeArray());
    auto* list = static_cast<instance::Array*>(array.GetObject());
    ASSERT_TRUE(list->Append(Int(1)) && list->Append(Int(2)));
    const struct {
        const char* Name;
        std::vector<ScriptValue> Args;
        ScriptValue::Kind This;
        unsigned Argc;
        int32_t Error;
    } applies[] = {
        {"no arguments", {}, ScriptValue::Kind_Undefined, 0, 0},
        {"null this", {null}, ScriptValue::Kind_Object, 0, 0},
        {"an Array", {null, array}, ScriptValue::Kind_Object, 2, 0},
        {"a null Array", {Int(1), null}, ScriptValue::Kind_Int, 0, 0},
        {"a number in place of the Array", {null, Int(5)}, ScriptValue::Kind_Undefined, 0, 1116},
    };
    for (const auto& a : applies) {
        g_Calls = 0;
        g_ThisKind = ScriptValue::Kind_Undefined;
        Member(Thunk(ProbeRows[2]), "apply", as3, unsigned(a.Args.size()), a.Args.data());
        if (a.Error) {
            EXPECT_EQ(PendingNumber(), a.Error) << a.Name;
            EXPECT_EQ(g_Calls, 0) << a.Name;
            continue;
        }
        // The row takes no argument: the Array's two raise 1063 after the count check.
        EXPECT_EQ(PendingNumber(), a.Argc ? 1063 : 0) << a.Name;
        EXPECT_EQ(g_Calls, a.Argc ? 0 : 1) << a.Name;
        if (!a.Argc) EXPECT_EQ(g_ThisKind, a.This) << a.Name;
    }
    // call: the remaining arguments; no running code, so a null this stays null.
    ScriptValue callArgs[3] = {null, Int(1), Int(2)};
    EXPECT_EQ(Member(Thunk(ProbeRows[0]), "call", as3, 3, callArgs).GetInt32(), 2);
    EXPECT_EQ(g_ThisKind, ScriptValue::Kind_Object);

    // Function itself: no text functions; new Function() is an empty function object.
    ScriptClass* function = VM->GetBuiltinClass(ScriptVM::Builtin::Function);
    ScriptValue made, text(Str("return 1"));
    function->Construct(made, 1, &text, false);
    EXPECT_EQ(PendingNumber(), 1066);
    function->Call(ScriptValue(), made, 1, &text);
    EXPECT_EQ(PendingNumber(), 1066);
    function->Construct(made, 0, nullptr, false);
    ASSERT_EQ(made.GetKind(), ScriptValue::Kind_Function);
    EXPECT_EQ(Member(made, "length", pub).GetUInt32(), 0u);
    ScriptValue prototype;
    ASSERT_TRUE(static_cast<ScriptObject*>(made.GetObject())->GetProperty(Public("prototype"), prototype));
    EXPECT_EQ(prototype.GetKind(), ScriptValue::Kind_Object);
    EXPECT_NE(prototype.GetObject(), nullptr);
    // Calling it gives undefined; new on it gives a new plain object.
    ScriptValue called = Int(3);
    static_cast<ScriptObject*>(made.GetObject())->Call(ScriptValue(), called, 0, nullptr);
    EXPECT_TRUE(called.IsUndefined());
    ScriptValue fresh;
    static_cast<ScriptInstance*>(made.GetObject())->Construct(fresh, 0, nullptr, false);
    EXPECT_TRUE(VM->IsOfType(fresh, Builtin(ScriptVM::Builtin::Object)));

    // Function.prototype's toString names native methods by their row.
    ScriptValue toString;
    ASSERT_TRUE(function->GetPrototype()->GetProperty(Public("toString"), toString));
    ScriptValue shown;
    VM->Execute(toString, Thunk(ProbeRows[0]), shown, 0, nullptr);
    EXPECT_EQ(Text(shown).rfind("[object Function-", 0), 0u);
    VM->Execute(toString, made, shown, 0, nullptr);
    EXPECT_EQ(Text(shown), "function Function() {}");
}

TEST_F(ScriptVMTest, EveryClassObjectAnswersTheClassProtocol)
{
    instance::Namespace* pub = VM->GetPublicNamespace();
    const char* names[] = {"TypeError", "Object", "Class", "int", "Array", "flash.errors.EOFError"};
    const char* shown[] = {"[class TypeError]", "[class Object]", "[class Class]", "[class int]", "[class Array]",
                           "[class EOFError]"};
    for (size_t i = 0; i < std::size(names); ++i) {
        ScriptValue value;
        value.AssignClass(ClassNamed(names[i]));
        EXPECT_EQ(Text(Member(value, "toString", pub)), shown[i]);
        EXPECT_EQ(Member(value, "length", pub).GetInt32(), 1) << names[i];
        ScriptValue prototype = Member(value, "prototype", pub);
        EXPECT_EQ(prototype.GetObject(), ClassNamed(names[i])->GetPrototype()) << names[i];
        ScriptValue own(Str("length")), absent(Str("absent"));
        EXPECT_TRUE(Member(value, "hasOwnProperty", VM->GetBuiltinNamespace(), 1, &own).GetBool()) << names[i];
        EXPECT_FALSE(Member(value, "hasOwnProperty", VM->GetBuiltinNamespace(), 1, &absent).GetBool()) << names[i];
    }
    // Class called as a function coerces one argument.
    ScriptClass* classClass = VM->GetBuiltinClass(ScriptVM::Builtin::Class);
    ScriptValue result, two[2];
    classClass->Call(ScriptValue(), result, 2, two);
    EXPECT_EQ(PendingNumber(), 1112);
    classClass->Call(ScriptValue(), result, 1, two);
    EXPECT_FALSE(VM->IsExceptionPending());
}

TEST_F(ScriptVMTest, PropertiesOfAnyValue)
{
    instance::Namespace* as3 = VM->GetBuiltinNamespace();
    ScriptValue yes, ns(VM->GetPublicNamespace()), text(Str("x")), error = Construct("Error");
    yes.SetBool(true);
    const auto name = [&](const char* n, instance::Namespace* space = nullptr) {
        return Multiname(space ? space : VM->GetPublicNamespace(), ScriptValue(Str(n)));
    };
    // Calls: prototype functions of primitives, members of native methods, and the errors of a
    // missing name by the kind of value.
    const struct {
        const char* Case;
        ScriptValue Value;
        const char* Name;
        instance::Namespace* Space;
        unsigned Argc;
        int32_t Error;
        const char* Result;
    } calls[] = {
        {"a Boolean's prototype toString", yes, "toString", nullptr, 0, 0, "true"},
        {"a native method's call", Thunk(ProbeRows[1]), "call", as3, 2, 0, "1"},
        {"too many arguments", yes, "toString", nullptr, 2, 1063, nullptr},
        {"missing on a String", text, "absent", nullptr, 0, 1006, nullptr},
        {"missing on an int", Int(5), "absent", nullptr, 0, 1006, nullptr},
        {"missing on undefined", ScriptValue(), "absent", nullptr, 0, 1006, nullptr},
        {"missing on a namespace", ns, "absent", nullptr, 0, 1069, nullptr},
        {"missing on a dynamic object", error, "absent", nullptr, 0, 1006, nullptr},
    };
    for (const auto& c : calls) {
        ScriptValue result, args[2] = {Int(0), Int(1)};
        const bool ok = VM->CallPropertyOfValue(c.Value, name(c.Name, c.Space), result, c.Argc, args);
        EXPECT_EQ(ok, c.Error == 0) << c.Case;
        EXPECT_EQ(PendingNumber(), c.Error) << c.Case;
        if (c.Result) EXPECT_EQ(Text(result), c.Result) << c.Case;
    }
    // Writes: a primitive takes no new property; its accessors and methods are fixed.
    const struct {
        const char* Case;
        ScriptValue Value;
        const char* Name;
        instance::Namespace* Space;
        int32_t Error;
    } writes[] = {
        {"a new name on an int", Int(5), "x", nullptr, 1056},
        {"a getter of a native method", Thunk(ProbeRows[0]), "length", nullptr, 1074},
        {"a method of a native method", Thunk(ProbeRows[0]), "apply", as3, 1037},
        {"a slot of an error object", error, "message", nullptr, 0},
    };
    for (const auto& w : writes) {
        EXPECT_EQ(VM->SetPropertyOfValue(w.Value, name(w.Name, w.Space), Int(1)), w.Error == 0) << w.Case;
        EXPECT_EQ(PendingNumber(), w.Error) << w.Case;
    }
    EXPECT_EQ(std::string(ErrorOf(error)->Message->pData), "1");
    // A read of a getter runs it on the value itself.
    ScriptValue length;
    const ScriptPropertyRef ref = VM->FindProperty(Thunk(ProbeRows[0]), name("length"), ScriptObject::Find_Read);
    ASSERT_TRUE(ref.IsFound());
    ASSERT_TRUE(VM->GetPropertyValue(ref, length));
    EXPECT_EQ(length.GetUInt32(), 3u);
}

TEST_F(ScriptVMTest, CollectionForTheHeapLimit)
{
    // A cycle nobody holds goes; while collection is disabled only a request is recorded.
    const size_t base = Collector->GetObjectCount();
    for (bool disabled : {true, false}) {
        TestNode* a = Node();
        TestNode* b = Node();
        a->Children[0].SetPtr(b);
        b->Children[0].SetPtr(a);
        b->Release();
        a->Release();
        Collector->SetDisabled(disabled);
        Collector->CollectForHeap();
        EXPECT_EQ(Collector->GetObjectCount(), disabled ? base + 2 : base) << disabled;
        EXPECT_EQ(Collector->GetPendingRequest(), disabled ? 10u : 0u) << disabled;
        Collector->ClearPendingRequest();
        Collector->SetDisabled(false);
        if (!disabled) {
            EXPECT_EQ(Collector->GetPeakRoots(), 0u);
            EXPECT_EQ(Collector->GetRootThreshold(), 1000u);
        }
    }
    Collector->ForceCollect(nullptr, 1);
}

TEST_F(ScriptVMTest, NativeInterfacesAndDescriptorNames)
{
    static constexpr ClassTypeDesc Shape{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Interface, "IShape", "bench",
                                         nullptr, ClassTypeDesc::NoInterfaces};
    static constexpr ClassTypeDesc Round{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Interface, "IRound", "bench",
                                         nullptr, nullptr};
    static constexpr const ClassTypeDesc* RoundExtends[] = {&Shape, nullptr};
    static constexpr ClassTypeDesc RoundWithParent{Round.Flags, "IRound", "bench", nullptr, RoundExtends};
    static constexpr const ClassTypeDesc* CircleImplements[] = {&RoundWithParent, nullptr};
    static constexpr ClassTypeDesc Circle{ClassTypeDesc::Flag_Native, "Circle", "bench", nullptr, CircleImplements};
    static constexpr ClassTypeDesc Disc{ClassTypeDesc::Flag_Native, "Disc", "bench", &Circle,
                                        ClassTypeDesc::NoInterfaces};
    static constexpr ClassTypeDesc Square{ClassTypeDesc::Flag_Native, "Square", "bench", nullptr,
                                          ClassTypeDesc::NoInterfaces};
    static constexpr ClassRegistration Records[] = {
        {&Shape, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
        {&Circle, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
        {&Disc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
        {&Square, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
    };
    ScriptPtr<ScriptClassTraits> built[4];
    for (size_t i = 0; i < 4; ++i) {
        ScriptNamedTraits* parent = i == 2 ? built[1]->GetInstanceTraits() : VM->GetObjectTraits();
        built[i].Pick(ScriptClassTraits::BuildNative(*VM, Records[i], parent, ScriptClass::MakePlain));
        ASSERT_TRUE(built[i]) << i;
    }
    ScriptValue disc, square;
    built[2]->GetInstanceTraits()->MakeObject(disc);
    built[3]->GetInstanceTraits()->MakeObject(square);
    EXPECT_TRUE(VM->IsOfType(disc, built[0].Get())) << "through the parent and the extended interface";
    EXPECT_TRUE(VM->IsOfType(disc, built[1].Get()));
    EXPECT_FALSE(VM->IsOfType(square, built[0].Get()));
    EXPECT_TRUE(built[0]->IsInterface());

    // A descriptor names its class by package and name.
    const Multiname m(*VM, ErrorClass::TypeDescs[ErrorClass::EOFError]);
    EXPECT_EQ(VM->FindClassTraits(m, nullptr), ClassNamed("flash.errors.EOFError")->GetClassTraits());
    EXPECT_STREQ(m.GetNamespace()->GetUri().ToCStr(), "flash.errors");
}

TEST_F(ScriptVMTest, TheGlobalObjectFindsClassesByName)
{
    auto* global = static_cast<ScriptObject*>(VM->GetGlobalObject());
    ScriptValue value;
    ASSERT_TRUE(global->GetProperty(Public("TypeError"), value));
    EXPECT_EQ(value.GetKind(), ScriptValue::Kind_Class);
    EXPECT_EQ(value.GetObject(), ClassNamed("TypeError"));
    ScriptPtr<instance::Namespace> errors;
    errors.Pick(VM->MakeNamespace(NamespaceKind::Public, "flash.errors", 12));
    ASSERT_TRUE(global->GetProperty(Multiname(errors.Get(), ScriptValue(Str("IOError"))), value));
    EXPECT_EQ(value.GetObject(), ClassNamed("flash.errors.IOError"));
    for (const char* missing : {"IOError", "Sprite", "Nowhere"})
        EXPECT_FALSE(global->GetProperty(Public(missing), value)) << missing;
    EXPECT_FALSE(VM->IsExceptionPending());

    // The declared result of a native method, as instance traits.
    static constexpr MethodThunkEntry Typed[] = {
        {Probe, &ErrorClass::TypeDescs[ErrorClass::RangeError], "typed", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
    };
    EXPECT_EQ(VM->GetReturnTraits(Thunk(Typed[0]), nullptr), ClassNamed("RangeError")->GetInstanceTraits());
    EXPECT_EQ(VM->GetReturnTraits(Thunk(ProbeRows[0]), nullptr), VM->GetObjectTraits());
    EXPECT_EQ(VM->GetReturnTraits(Int(1), nullptr), VM->GetObjectTraits());
    EXPECT_FALSE(VM->IsXML(VM->GetGlobalObject()));
}

TEST_F(ScriptVMTest, NamesAreSearchedThroughTheScopes)
{
    const auto scopeWith = [&](const char* name, int32_t value, bool with) {
        ScriptValue scope;
        scope.PickObject(VM->MakeObject());
        static_cast<ScriptObject*>(scope.GetObject())->SetDynamicProperty(Str(name), Int(value), 0);
        if (with) scope.SetFlags(scope.GetFlags() | ScriptVM::WithScopeFlag);
        return scope;
    };
    const auto owner = [&](const ScriptPropertyRef& ref) { return ref.IsFound() ? ref.GetOwner().GetObject() : nullptr; };
    ScriptValue plain = scopeWith("x", 1, false), with = scopeWith("x", 2, true), saved = scopeWith("x", 3, true);
    ScopeStack& scopes = VM->GetScopeStack();
    ASSERT_TRUE(scopes.Push(plain));
    EXPECT_FALSE(VM->FindPropertyInScopes(Public("x"), nullptr, nullptr).IsFound())
        << "only the fixed properties of a plain scope count";
    ASSERT_TRUE(scopes.Push(with));
    EXPECT_EQ(owner(VM->FindPropertyInScopes(Public("x"), nullptr, nullptr)), with.GetObject());

    // A frame's search stops at its first scope entry; then its saved scope is searched.
    CallFrame* frame = VM->GetCallFrames().Push();
    frame->ScopeBase = scopes.GetSize();
    EXPECT_FALSE(VM->FindPropertyInScopes(Public("x"), nullptr, nullptr).IsFound());
    ScriptValueArray savedScope;
    ASSERT_TRUE(savedScope.PushBack(saved));
    EXPECT_EQ(owner(VM->FindPropertyInScopes(Public("x"), &savedScope, nullptr)), saved.GetObject());

    // Last the global objects: their constants, the classes they resolve and their prototypes,
    // each found on the global object itself.
    for (const char* name : {"Infinity", "TypeError", "hasOwnProperty"}) {
        const ScriptPropertyRef ref = VM->FindPropertyInScopes(Public(name), nullptr, VM->GetDefaultDomain());
        EXPECT_EQ(owner(ref), VM->GetGlobalObject()) << name;
    }
    ScriptValue infinity;
    ASSERT_TRUE(VM->GetPropertyValue(VM->FindPropertyInScopes(Public("Infinity"), nullptr, nullptr), infinity));
    EXPECT_TRUE(std::isinf(infinity.GetNumber()));
    VM->GetCallFrames().Pop();
    scopes.Pop(2);
}

TEST_F(ScriptVMTest, ObjectOfANativeMethodIsAFunctionObject)
{
    ScriptClass* object = VM->GetBuiltinClass(ScriptVM::Builtin::Object);
    ScriptValue method = Thunk(ProbeRows[0]), function;
    object->Call(ScriptValue(), function, 1, &method);
    ASSERT_EQ(function.GetKind(), ScriptValue::Kind_ThunkFunction);
    EXPECT_TRUE(VM->IsOfType(function, Builtin(ScriptVM::Builtin::Function)));
    EXPECT_EQ(Member(function, "length", VM->GetPublicNamespace()).GetUInt32(), 3u);
    ScriptValue result;
    VM->Execute(function, ScriptValue(), result, 0, nullptr);
    EXPECT_EQ(PendingNumber(), 1063) << "the wrapped row's counts still hold";
    ScriptValue two[2] = {Int(1), Int(2)};
    g_Calls = 0;
    VM->Execute(function, ScriptValue(), result, 2, two);
    EXPECT_EQ(g_Calls, 1);
    EXPECT_EQ(result.GetInt32(), 2);
}

TEST_F(ScriptVMTest, PrototypeMethodsRunOnlyOnTheirClass)
{
    ScriptValue getStackTrace;
    ASSERT_TRUE(ClassNamed("TypeError")->GetPrototype()->GetProperty(Public("getStackTrace"), getStackTrace));
    ASSERT_EQ(getStackTrace.GetKind(), ScriptValue::Kind_ThunkFunction);
    ScriptValue result;
    VM->Execute(getStackTrace, Construct("Error"), result, 0, nullptr);
    EXPECT_EQ(PendingNumber(), 1034) << "an Error is no TypeError";
    VM->Execute(getStackTrace, Int(1), result, 0, nullptr);
    EXPECT_EQ(PendingNumber(), 1034);
    VM->Execute(getStackTrace, Construct("TypeError"), result, 0, nullptr);
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_EQ(Text(result), "null");
}

TEST_F(ScriptVMTest, QualifiedNameObjectsGiveNameAndNamespace)
{
    ScriptValue qname;
    VM->GetBuiltinTraits(ScriptVM::Builtin::QName)->MakeObject(qname);
    ASSERT_TRUE(qname.IsQNameObject());
    auto* native = static_cast<instance::QName*>(qname.GetObject());
    native->LocalName = "Point";
    ScriptPtr<instance::Namespace> geom;
    geom.Pick(VM->MakeNamespace(NamespaceKind::Public, "flash.geom", 10));
    native->Ns.SetPtr(geom.Get());
    EXPECT_FALSE(ScriptValue(Str("x")).IsQNameObject());

    const Multiname fromValue(*VM, qname);
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_EQ(Text(fromValue.GetName()), "Point");
    EXPECT_EQ(fromValue.GetNamespace(), geom.Get());

    // On the operand stack, a run-time name in a namespace set becomes the QName's single one.
    ScriptPtr<ScriptNamespaceSet> set;
    set.Pick(new (ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptNamespaceSet)))
                 ScriptNamespaceSet(Collector.get()));
    ASSERT_TRUE(set->Add(VM->GetPublicNamespace()));
    Multiname read(Multiname::Form_NamespaceSet | Multiname::Flag_RuntimeName, set.Get(), ScriptValue());
    ASSERT_TRUE(VM->Push(qname));
    ASSERT_TRUE(VM->GetOperandStack().ReadMultiname(*VM, read));
    EXPECT_EQ(read.GetFlags() & Multiname::FormMask, uint32_t(Multiname::Form_Namespace));
    EXPECT_EQ(read.GetNamespace(), geom.Get());
    EXPECT_EQ(Text(read.GetName()), "Point");
}
