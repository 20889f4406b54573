// Vector.<T> as a type: type application selects one class per element class (the unboxed ones,
// or an object vector made on first use and kept in T's domain), object vectors coerce to T, and
// calling a vector class converts Arrays and other vectors.
#include "VectorTestSupport.h"

#include "../../../AbcTestWriter.h"

#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptAppDomain.h"

#include <string>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

class VectorTyping : public VectorTest {
protected:
    ScriptClass* Named(const char* name) { return VM->GetClassByName(name, std::strlen(name), VM->GetDefaultDomain()); }
    ScriptClass* Generic() { return VM->GetBuiltinClass(ScriptVM::Builtin::Vector); }
    // An error object of the named class, as raising makes it.
    ScriptValue ErrorValue(ScriptVM::ErrorClass which)
    {
        VM->ThrowErrorInternal(ScriptError(1, *VM), which);
        const ScriptValue error = VM->GetException();
        TakeError();
        return error;
    }
    // Loads a block defining the class Base into a domain.
    ScriptAbcFile* LoadBase(ScriptAppDomain* domain)
    {
        abctest::AbcTestBlock b;
        b.Strings = {"Base"};
        b.Namespaces = {{0x16, 0}};
        b.Multinames = {abctest::QName(1, 1)};
        b.Methods = {abctest::Signature({})};
        b.Classes = {{abctest::W().U30(1).U30(0).U8(0x01).U30(0).U30(0).U30(0), abctest::W().U30(0).U30(0)}};
        Blocks.push_back(b.Write());
        auto data = Vantorium::Ptr<AbcFile>::Adopt(new AbcFile);
        EXPECT_TRUE(AbcReader(Blocks.back().data(), Blocks.back().size()).ReadFile(*data));
        return VM->LoadFile(data.Get(), domain, false);
    }
    std::vector<abctest::Bytes> Blocks;
};

TEST_F(VectorTyping, TypeApplicationSelectsOneClassPerElementClass)
{
    const ScriptValue none;
    const struct {
        std::vector<ScriptValue> Args;
        const char* Class; // the selected class's own name
        int32_t Error;
    } cases[] = {
        {{ClassValue(VM->GetBuiltinClass(ScriptVM::Builtin::Int))}, "Vector$int", 0},
        {{ClassValue(VM->GetBuiltinClass(ScriptVM::Builtin::UInt))}, "Vector$uint", 0},
        {{ClassValue(VM->GetBuiltinClass(ScriptVM::Builtin::Number))}, "Vector$double", 0},
        {{ClassValue(VM->GetBuiltinClass(ScriptVM::Builtin::String))}, "Vector$String", 0},
        {{none}, "Vector$Object", 0},
        {{Null()}, "Vector$Object", 0},
        {{ClassValue(Named("TypeError"))}, "Vector$TypeError", 0},
        {{ClassValue(VM->GetBuiltinClass(ScriptVM::Builtin::VectorInt))}, "Vector$__AS3__.vec::Vector$int", 0},
        {{ClassValue(Named("flash.system.ApplicationDomain"))}, "Vector$flash.system::ApplicationDomain", 0},
        {{}, "Vector", 1128},
        {{ClassValue(Named("int")), ClassValue(Named("int"))}, "Vector", 1128},
        {{Num(5)}, "Vector", 1107},
        {{S("int")}, "Vector", 1107},
    };
    for (const auto& c : cases) {
        ScriptClass* first = Generic()->ApplyTypeArgs(unsigned(c.Args.size()), c.Args.data());
        EXPECT_EQ(TakeError(), c.Error) << c.Class;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(ClassName(first), c.Class);
        // Every application for one element class gives the one class.
        EXPECT_EQ(Generic()->ApplyTypeArgs(unsigned(c.Args.size()), c.Args.data()), first) << c.Class;
        TakeError();
    }
    // Vector.<*> is Vector.<Object>, and an object vector class is found by its qualified name.
    const ScriptValue typeError = ClassValue(Named("TypeError"));
    ScriptClass* ofTypeError = Generic()->ApplyTypeArgs(1, &typeError);
    EXPECT_EQ(Named("Vector.<TypeError>"), ofTypeError);
    EXPECT_EQ(Named("__AS3__.vec.Vector$TypeError"), ofTypeError);
    EXPECT_EQ(Named("Vector.<*>"), Named("Vector.<Object>"));
    // Instances of the generic class hold no elements: vector methods refuse them.
    ScriptValue plain;
    Generic()->GetInstanceTraits()->MakeObject(plain);
    EXPECT_EQ(VectorObject::FromValue(plain), nullptr);
    EXPECT_EQ(VectorObject::FromValue(ClassValue(ofTypeError)), nullptr);
    // Only the generic class takes type arguments.
    EXPECT_EQ(ofTypeError->ApplyTypeArgs(1, &typeError), ofTypeError);
    EXPECT_EQ(TakeError(), 1127);
}

TEST_F(VectorTyping, BytecodeElementClassesKeepTheirVectorsInTheirDomain)
{
    ScriptAppDomain* first = VM->MakeChildDomain(VM->GetSystemDomain());
    ScriptAppDomain* second = VM->MakeChildDomain(VM->GetSystemDomain());
    ScriptAbcFile* fileA = LoadBase(first);
    ScriptAbcFile* fileB = LoadBase(second);
    ASSERT_TRUE(fileA && fileB);
    ScriptClass* baseA = VM->GetClassByName("Base", 4, first);
    ScriptClass* baseB = VM->GetClassByName("Base", 4, second);
    ASSERT_TRUE(baseA && baseB && baseA != baseB);
    const ScriptValue a = ClassValue(baseA), b = ClassValue(baseB);
    ScriptClass* vectorA = Generic()->ApplyTypeArgs(1, &a);
    ScriptClass* vectorB = Generic()->ApplyTypeArgs(1, &b);
    ASSERT_EQ(TakeError(), 0);
    EXPECT_NE(vectorA, vectorB);
    EXPECT_EQ(ClassName(vectorA), "Vector$Base");
    EXPECT_EQ(VM->GetClassByName("Vector.<Base>", 13, first), vectorA);
    EXPECT_EQ(VM->GetClassByName("Vector.<Base>", 13, second), vectorB);
    EXPECT_NE(first->FindOwnClassTraits(Str("Vector$Base"), VM->GetVectorNamespace()), nullptr);
    EXPECT_EQ(VM->GetSystemDomain()->FindOwnClassTraits(Str("Vector$Base"), VM->GetVectorNamespace()), nullptr);
    // Their instances coerce to their own Base: null fits, a plain object does not.
    ScriptValue holder;
    VectorObject* v = MakeOf(holder, vectorA, {Num(1)});
    ScriptValue plain;
    plain.PickObject(VM->MakeObject());
    EXPECT_FALSE(v->GetStorage().WriteElement(0, plain));
    EXPECT_EQ(TakeError(), ScriptError::CheckTypeFailed);
    EXPECT_TRUE(v->GetStorage().WriteElement(0, Null()));
    fileA->Release();
    fileB->Release();
    EXPECT_TRUE(VM->DetachDomain(first));
    EXPECT_TRUE(VM->DetachDomain(second));
    first->Release();
    second->Release();
}

TEST_F(VectorTyping, ObjectVectorsHoldInstancesOfTheirElementClass)
{
    const ScriptValue errorClass = ClassValue(Named("Error"));
    ScriptClass* ofError = Generic()->ApplyTypeArgs(1, &errorClass);
    ScriptValue holder;
    VectorObject* v = MakeOf(holder, ofError, {Num(2)});
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(Get(holder, "0").IsNull());
    EXPECT_TRUE(Get(holder, "1").IsNull());
    // A subclass instance fits; a String does not, and a refused write at the length still grows.
    const ScriptValue typeError = ErrorValue(ScriptVM::ErrorClass::TypeError);
    EXPECT_TRUE(v->SetProperty(Name("0"), typeError));
    EXPECT_EQ(Get(holder, "0").GetObject(), typeError.GetObject());
    EXPECT_FALSE(v->SetProperty(Name("2"), S("text")));
    EXPECT_EQ(TakeError(), ScriptError::CheckTypeFailed);
    EXPECT_EQ(v->GetStorage().GetLength(), 3u);
    // Object vector classes are not dynamic: other names are refused.
    EXPECT_FALSE(v->SetProperty(Name("foo"), Num(1)));
    EXPECT_EQ(TakeError(), ScriptError::CannotCreateProperty);
    // A vector that holds itself is reclaimed by the collector (the fixture checks nothing is left).
    const ScriptValue objectClass = ScriptValue();
    ScriptValue selfHolder;
    VectorObject* self = MakeOf(selfHolder, Generic()->ApplyTypeArgs(1, &objectClass));
    ASSERT_TRUE(self->GetStorage().Push(1, &selfHolder));
}

TEST_F(VectorTyping, CallingAVectorClassConverts)
{
    ScriptValue ints, numbers, plain;
    Filled(ints, ScriptVM::Builtin::VectorInt, {Num(4), Num(5)});
    Filled(numbers, ScriptVM::Builtin::VectorDouble, {Num(1.5), Num(-2.5)});
    plain.PickObject(VM->MakeObject());
    ScriptValue sparse = ArrayOf({Num(1)});
    static_cast<instance::Array*>(static_cast<ScriptObject*>(sparse.GetObject()))->Set(4000000000u, Num(2));
    const ScriptValue rangeErrorClass = ClassValue(Named("RangeError"));
    ScriptClass* ofRangeError = Generic()->ApplyTypeArgs(1, &rangeErrorClass);
    const struct {
        ScriptClass* Class;
        std::vector<ScriptValue> Args;
        const char* Result; // the elements, or "<...>" for a value that is no vector
        int32_t Error;
    } cases[] = {
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorInt), {ArrayOf({Num(1), S("2"), Num(3.7)})}, "1,2,3", 0},
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorInt), {numbers}, "1,-2", 0},
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorUInt), {ints}, "4,5", 0},
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorString), {ArrayOf({Num(1), Null()})}, "1,null", 0},
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorDouble), {ArrayOf({})}, "", 0},
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorInt), {Null()}, "<null>", 0},
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorInt), {plain}, "<undefined>", ScriptError::CheckTypeFailed},
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorInt), {Num(5)}, "<undefined>", ScriptError::CheckTypeFailed},
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorInt), {}, "<undefined>", ScriptError::ClassCallArgumentCount},
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorInt), {ints, ints}, "<undefined>", ScriptError::ClassCallArgumentCount},
        {ofRangeError, {ArrayOf({Null(), ErrorValue(ScriptVM::ErrorClass::TypeError)})}, "<undefined>",
         ScriptError::CheckTypeFailed},
        // Class objects are neither Arrays nor vectors, whatever their type numbers.
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorInt), {ClassValue(VM->GetBuiltinClass(ScriptVM::Builtin::Array))},
         "<undefined>", ScriptError::CheckTypeFailed},
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorInt), {ClassValue(ofRangeError)}, "<undefined>",
         ScriptError::CheckTypeFailed},
        // A huge sparse Array is refused before any element is converted.
        {VM->GetBuiltinClass(ScriptVM::Builtin::VectorDouble), {sparse}, "<undefined>", ScriptError::OutOfMemory},
    };
    for (const auto& c : cases) {
        ScriptValue callee = ClassValue(c.Class), result;
        VM->Execute(callee, ScriptValue(), result, unsigned(c.Args.size()), c.Args.data());
        EXPECT_EQ(TakeError(), c.Error) << c.Result;
        EXPECT_EQ(Show(result), c.Result);
        if (VectorObject* made = VectorObject::FromValue(result)) {
            EXPECT_EQ(made->GetTraits(), c.Class->GetInstanceTraits());
            EXPECT_FALSE(made->GetStorage().IsFixed());
        }
    }
    // A vector of the class itself is answered as it is, not copied.
    ScriptValue callee = ClassValue(VM->GetBuiltinClass(ScriptVM::Builtin::VectorInt)), same;
    VM->Execute(callee, ScriptValue(), same, 1, &ints);
    EXPECT_EQ(same.GetObject(), ints.GetObject());
}

} // namespace
