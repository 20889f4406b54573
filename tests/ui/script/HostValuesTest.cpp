#include "MovieRootTestSupport.h"
#include "tests/ui/player/MovieTestSupport.h"

#include "ui/script/ExternalValueInterface.h"
#include "ui/script/ExternalValueArray.h"
#include "ui/script/HostFunctionHandler.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"

#include <cmath>
#include <cstring>
#include <deque>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using MovieRootTest::Native;
using SwfTest::Concat;
using SwfTest::ShowFrame;

namespace {

void Twice(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned argc,
           const ScriptValue* argv)
{
    double v = 0;
    if (argc && argv[0].ToNumber(v)) result.SetNumber(v * 2);
}
void Fail(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    vm.ThrowTypeError(ScriptError(ScriptError::WrongArgumentCount, vm));
}
constexpr uint64_t AnyArgs = MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount);
const MethodThunkEntry TwiceRow{Twice, nullptr, "twice", nullptr, AnyArgs};
const MethodThunkEntry FailRow{Fail, nullptr, "fail", nullptr, AnyArgs};

} // namespace

class HostValues : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        ASSERT_TRUE(Start(Concat({ShowFrame(), SwfTest::End()})));
        ASSERT_TRUE(Root()->Init());
        VM = Root()->GetVM();
        Host = Root()->GetExternalInterface();
    }
    void TearDown() override
    {
        Objects.clear();
        ScriptMovieTest::TearDown();
    }
    ScriptValue Text(const char* text)
    {
        ASString s(VM->GetStringManager());
        s = text;
        return ScriptValue(s);
    }
    // A new object kept by the test as a value.
    const ScriptValue& Keep(ScriptObject* object)
    {
        Objects.emplace_back();
        Objects.back().PickObject(object);
        return Objects.back();
    }
    ExternalValue To(const ScriptValue& v, uint32_t request = 0)
    {
        ExternalValue out;
        if (request) out.Request(ExternalValue::TypeCode(request & 0x0F));
        Root()->ToExternalValue(v, out);
        return out;
    }

    ScriptVM* VM = nullptr;
    ExternalValueInterface* Host = nullptr;
    std::deque<ScriptValue> Objects; // stable addresses
};

TEST_F(HostValues, ScriptValuesBecomeHostValuesByKindOrRequest)
{
    ScriptValue t, i, u, n, big, nul;
    t.SetBool(true);
    i.SetInt32(-7);
    u.SetUInt32(4000000000u);
    n.SetNumber(2.9);
    big.SetNumber(1e300);
    nul.SetNull();
    const ScriptValue& object = Keep(VM->MakeObject());
    const ScriptValue& array = Keep(VM->MakeArray());
    const ScriptValue s = Text("tä");
    const struct {
        const char* Name;
        const ScriptValue& Value;
        uint32_t Request;
        uint32_t Type;
    } cases[] = {
        {"undefined", ScriptValue::GetUndefined(), 0, 0x00},
        {"Boolean", t, 0, 0x02},
        {"int", i, 0, 0x03},
        {"uint", u, 0, 0x04},
        {"Number", n, 0, 0x05},
        {"String", s, 0, 0x46},
        {"null object", nul, 0, 0x01},
        {"Object", object, 0, 0x48},
        {"Array", array, 0, 0x49},
        {"Number as int", n, 0x83, 0x03},
        {"int as String", i, 0x86, 0x46},
        {"String as Boolean", s, 0x82, 0x02},
        {"int as Array", i, 0x89, 0x00},
        {"Object as Array", object, 0x89, 0x00},
        {"Array as Array", array, 0x89, 0x49},
        {"String as StringW", s, 0x87, 0x47},
        {"Number as uint", big, 0x84, 0x04},
    };
    for (const auto& c : cases) {
        ExternalValue out = To(c.Value, c.Request);
        EXPECT_EQ(out.Type, c.Type) << c.Name;
        EXPECT_EQ(out.pObjectInterface != nullptr, (c.Type & 0x40) != 0) << c.Name;
    }
    EXPECT_EQ(To(n, 0x83).GetInt(), 2);
    EXPECT_STREQ(To(i, 0x86).GetString(), "-7");
    EXPECT_TRUE(To(s, 0x82).GetBoolean()) << "converted, not a payload byte";
    EXPECT_DOUBLE_EQ(To(n).GetNumber(), 2.9);
    EXPECT_EQ(To(u).GetUInt(), 4000000000u);
    EXPECT_STREQ(To(s).GetString(), "tä");
    const ExternalValue wide = To(s, 0x87);
    EXPECT_EQ(std::u16string(wide.GetStringW()), u"tä");
    ExternalValue copy = wide; // shares the buffer with a reference of its own
    EXPECT_EQ(copy.GetStringW(), wide.GetStringW());
}

TEST_F(HostValues, HostValuesBecomeScriptValues)
{
    const ScriptValue& object = Keep(VM->MakeObject());
    const ScriptValue s = Text("kept");
    ExternalValue hostText, hostWide, managed, managedWide, number, obj, nul, requested;
    hostText.SetString("host text");
    hostWide.SetStringW(u"wide ü");
    Root()->ToExternalValue(s, managed);
    managedWide.Request(ExternalValue::Type_StringW);
    Root()->ToExternalValue(s, managedWide);
    number.SetNumber(-0.5);
    Root()->ToExternalValue(object, obj);
    nul.SetNull();
    requested.Request(ExternalValue::Type_Int);
    auto from = [&](const ExternalValue& v) {
        ScriptValue out;
        out.SetInt32(99);
        Root()->FromExternalValue(v, out);
        return out;
    };
    auto text = [&](const ScriptValue& v) {
        ASString t(VM->GetStringManager());
        return v.ToString(t) ? std::string(t.ToCStr()) : std::string("?");
    };
    EXPECT_EQ(text(from(hostText)), "host text");
    EXPECT_EQ(text(from(hostWide)), "wide ü");
    EXPECT_EQ(from(managed).GetStringNode(), s.GetStringNode()) << "the script string itself";
    EXPECT_EQ(from(managedWide).GetStringNode(), s.GetStringNode());
    EXPECT_EQ(from(number).GetNumber(), -0.5);
    EXPECT_EQ(from(obj).GetObject(), object.GetObject());
    EXPECT_TRUE(from(nul).IsNull());
    EXPECT_EQ(from(requested).GetInt32(), 99) << "a request is no value: out stays";
}

TEST_F(HostValues, MembersAreReadWrittenAndCalledThroughTheInterface)
{
    const ScriptValue& object = Keep(VM->MakeObject());
    ExternalValue held;
    Root()->ToExternalValue(object, held);
    ExternalValue five, out;
    five.SetInt(5);
    EXPECT_TRUE(Host->SetMember(held.Data, "a", five));
    ASSERT_TRUE(Host->GetMember(held.Data, "a", &out));
    EXPECT_EQ(out.Type, uint32_t(ExternalValue::Type_Int));
    EXPECT_EQ(out.GetInt(), 5);
    EXPECT_FALSE(Host->GetMember(held.Data, "missing", &out));
    EXPECT_EQ(out.Type, 0u) << "emptied";

    ASSERT_TRUE(static_cast<ScriptObject*>(object.GetObject())->SetProperty(
        Multiname(VM->GetPublicNamespace(), Text("twice")), Native(TwiceRow)));
    ASSERT_TRUE(static_cast<ScriptObject*>(object.GetObject())->SetProperty(
        Multiname(VM->GetPublicNamespace(), Text("fail")), Native(FailRow)));
    ExternalValue arg, result;
    arg.SetNumber(21);
    ASSERT_TRUE(Host->Invoke(held.Data, &result, "twice", &arg, 1));
    EXPECT_EQ(result.GetNumber(), 42);
    EXPECT_TRUE(Host->Invoke(held.Data, nullptr, "twice", nullptr, 0)) << "no arguments, no result wanted";
    EXPECT_FALSE(Host->Invoke(held.Data, &result, "nothing", nullptr, 0));
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << "a missing method is no script error";
    EXPECT_FALSE(Host->Invoke(held.Data, &result, "fail", nullptr, 0));
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 1u) << Log->All();
    EXPECT_FALSE(VM->IsExceptionPending());

    const ScriptValue& array = Keep(VM->MakeArray());
    ExternalValue heldArray;
    Root()->ToExternalValue(array, heldArray);
    EXPECT_TRUE(Host->SetElement(heldArray.Data, 3, five));
    auto* a = static_cast<instance::Array*>(array.GetObject());
    EXPECT_EQ(a->GetLength(), 4u);
    EXPECT_EQ(a->At(3).GetInt32(), 5);
    EXPECT_FALSE(Host->SetElement(held.Data, 0, five)) << "only an Array takes elements";

    float matrix[8] = {};
    EXPECT_FALSE(Host->GotoLabeledFrame(held.Data, "intro", true)) << "not a movie clip";
    EXPECT_FALSE(Host->GetWorldMatrix(held.Data, matrix));
}

TEST_F(HostValues, HeldValuesKeepTheirObjectsAlive)
{
    ExternalValue held;
    {
        ScriptValue object;
        object.PickObject(VM->MakeObject());
        Root()->ToExternalValue(object, held);
    }
    const size_t alive = Root()->GetMovieHeapContext()->GetCollector()->GetObjectCount();
    Root()->ForceCollectGarbage(2);
    EXPECT_EQ(Root()->GetMovieHeapContext()->GetCollector()->GetObjectCount(), alive);
    ExternalValue five;
    five.SetInt(5);
    EXPECT_TRUE(Host->SetMember(held.Data, "b", five)) << "the object is still there";
    held.Release();
    EXPECT_EQ(held.pObjectInterface, nullptr);
    EXPECT_EQ(Root()->GetMovieHeapContext()->GetCollector()->GetObjectCount(), alive - 1);
}

namespace {

// A display object's script object as the display classes make it: a dispatcher of a display
// type that knows its player object.
class LinkedObject : public instance::EventDispatcher {
public:
    using EventDispatcher::EventDispatcher;
    DisplayObjectBase* GetDisplayObject() const override { return Display; }
    DisplayObjectBase* Display = nullptr;
};

} // namespace

TEST_F(HostValues, DisplayObjectsAnswerByTheirChildrenFramesAndMatrices)
{
    Movie = nullptr;
    using namespace SwfTest;
    ASSERT_TRUE(Start(Concat({RectangleShape(1, 2, 100, 100), PlaceNamed(1, 1, "text", 200, 40), ShowFrame(),
                              SwfTest::FrameLabel("intro"), ShowFrame(), End()}),
                      2));
    ASSERT_TRUE(Root()->Init());
    VM = Root()->GetVM();
    Host = Root()->GetExternalInterface();
    static constexpr ClassTypeDesc desc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "Clip", "", nullptr,
                                        ClassTypeDesc::NoInterfaces};
    static constexpr ClassRegistration registration{&desc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
    auto make = [&](uint32_t type) {
        ScriptCycleCollector* collector = &VM->GetCollector();
        ScriptPtr<ScriptInstanceTraits> traits;
        traits.Pick(new (ScriptCollectable::AllocObject(collector, sizeof(ScriptInstanceTraits)))
                        ScriptInstanceTraits(*VM, registration, VM->GetObjectTraits()));
        traits->SetTypeNumber(type);
        return Keep(new (ScriptCollectable::AllocObject(collector, sizeof(LinkedObject))) LinkedObject(collector, traits.Get()));
    };
    const ScriptValue& clip = make(ScriptMovieRoot::TraitsType_ContainerFirst);
    const ScriptValue& shape = make(ScriptMovieRoot::TraitsType_DisplayFirst);
    DisplayObject* child = Stage()->GetDisplayList().GetAt(0);
    // The player gave both objects their peers; the links go both ways.
    static_cast<LinkedObject*>(clip.GetObject())->Display = Stage();
    static_cast<LinkedObject*>(shape.GetObject())->Display = child;
    ASSERT_NE(ScriptDisplayObject::Of(Stage()), nullptr);
    ASSERT_NE(ScriptDisplayObject::Of(child), nullptr);
    ScriptDisplayObject::Of(Stage())->SetScriptObject(static_cast<ScriptObject*>(clip.GetObject()));
    ScriptDisplayObject::Of(child)->SetScriptObject(static_cast<ScriptObject*>(shape.GetObject()));
    ExternalValue held, out, value;
    Root()->ToExternalValue(clip, held);
    EXPECT_EQ(held.Type, 0x4Au);
    value.SetString("hello");

    ASSERT_TRUE(Host->GetMember(held.Data, "text", &out)) << "a child stands in for a missing property";
    EXPECT_EQ(out.Type, 0x4Au);
    EXPECT_EQ(out.Data, uint64_t(reinterpret_cast<uintptr_t>(shape.GetObject())));
    EXPECT_FALSE(Host->SetMember(held.Data, "text", value));
    EXPECT_TRUE(Log->Has("Property 'text' already exists as a DisplayObject. SetMember aborted.")) << Log->All();
    EXPECT_TRUE(Host->SetMember(held.Data, "other", value));
    EXPECT_FALSE(Host->GetMember(held.Data, "nothing", &out));
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 1u) << "only the refused set was written: " << Log->All();

    EXPECT_FALSE(Host->GotoLabeledFrame(held.Data, "outro", true));
    EXPECT_EQ(Stage()->GetCurrentFrame(), 0u) << "a missing label changes nothing";
    ASSERT_TRUE(Host->GotoLabeledFrame(held.Data, "intro", true));
    EXPECT_EQ(Stage()->GetCurrentFrame(), 1u);
    EXPECT_EQ(Stage()->GetPlayState(), Sprite::State_Stopped);

    ExternalValue heldShape;
    Root()->ToExternalValue(shape, heldShape);
    float m[8] = {};
    ASSERT_TRUE(Host->GetWorldMatrix(heldShape.Data, m));
    EXPECT_FLOAT_EQ(m[0], 1);
    EXPECT_FLOAT_EQ(m[3], 10) << "200 twips";
    EXPECT_FLOAT_EQ(m[7], 2);
    EXPECT_FALSE(Host->GotoLabeledFrame(heldShape.Data, "intro", false)) << "a shape has no frames";
    held.Release();
    heldShape.Release();
    out.Release();
}

namespace {

class RecordingHandler : public HostFunctionHandler {
public:
    void Call(const HostFunctionParams& p) override
    {
        Calls.push_back({p.ArgCount, p.pArgs != nullptr, p.pThis->Type, p.pUserData});
        if (p.ArgCount) Sums.push_back(p.pArgs[0].GetInt() + (p.ArgCount > 1 ? p.pArgs[1].GetInt() : 0));
        if (p.ArgCount) p.pResult->SetInt(p.pArgs[0].GetInt() * 10);
    }
    struct Record {
        uint32_t Count;
        bool HasArgs;
        uint32_t ThisType;
        void* UserData;
    };
    std::vector<Record> Calls;
    std::vector<int> Sums;
};

} // namespace

TEST_F(HostValues, HostFunctionsHandTheirCallsToTheHost)
{
    auto handler = Ptr<RecordingHandler>::Adopt(new RecordingHandler());
    int tag = 0;
    ExternalValue function;
    ASSERT_TRUE(Root()->CreateFunction(handler.Get(), &tag, function));
    EXPECT_EQ(function.Type, 0x48u);
    ScriptValue callable, result;
    Root()->FromExternalValue(function, callable);
    EXPECT_EQ(callable.GetKind(), ScriptValue::Kind_Function);

    VM->Execute(callable, ScriptValue::GetUndefined(), result, 0, nullptr);
    ScriptValue args[2];
    args[0].SetInt32(4);
    args[1].SetInt32(5);
    const ScriptValue& self = Keep(VM->MakeObject());
    VM->Execute(callable, self, result, 2, args);
    ASSERT_EQ(handler->Calls.size(), 2u);
    EXPECT_EQ(handler->Calls[0].Count, 0u);
    EXPECT_FALSE(handler->Calls[0].HasArgs) << "no arguments: no argument pointer";
    EXPECT_EQ(handler->Calls[0].ThisType, 0u);
    EXPECT_EQ(handler->Calls[0].UserData, &tag);
    EXPECT_EQ(handler->Calls[1].Count, 2u);
    EXPECT_EQ(handler->Calls[1].ThisType, 0x48u);
    EXPECT_EQ(handler->Sums, (std::vector<int>{9}));
    EXPECT_EQ(result.GetInt32(), 40) << "the host's result";
    function.Release();
}

TEST_F(HostValues, HostValueArraysGrowByAQuarterAndKeepTheirReferences)
{
    ExternalValueArray array;
    const ScriptValue& object = Keep(VM->MakeObject());
    ExternalValue held;
    Root()->ToExternalValue(object, held);
    const uint32_t before = static_cast<ScriptObject*>(object.GetObject())->GetRefCount();
    const struct {
        size_t Size, Capacity;
    } steps[] = {{1, 4}, {5, 8}, {9, 12}, {12, 12}, {7, 12}, {5, 8}, {2, 4}, {0, 0}};
    for (const auto& s : steps) {
        while (array.GetSize() < s.Size) ASSERT_TRUE(array.PushBack(held));
        if (array.GetSize() > s.Size) ASSERT_TRUE(array.Resize(s.Size));
        EXPECT_EQ(array.GetCapacity(), s.Capacity) << s.Size;
        EXPECT_EQ(static_cast<ScriptObject*>(object.GetObject())->GetRefCount(), before + s.Size) << s.Size;
        for (size_t i = 0; i < array.GetSize(); ++i) EXPECT_EQ(array[i].Data, held.Data);
    }
}

TEST_F(HostValues, TheHostMakesStringsArraysAndObjects)
{
    const auto back = [&](const ExternalValue& v) {
        ScriptValue out;
        Root()->FromExternalValue(v, out);
        return out;
    };
    const auto text = [&](const ScriptValue& v) {
        ASString s(VM->GetStringManager());
        return v.GetKind() == ScriptValue::Kind_String && v.ToString(s) ? std::string(s.ToCStr()) : std::string("?");
    };
    ExternalValue s;
    ASSERT_TRUE(Root()->CreateString(s, "h\xC3\xA9llo"));
    EXPECT_EQ(s.Type & 0x0F, uint32_t(ExternalValue::Type_String));
    EXPECT_NE(s.Type & ExternalValue::ManagedBit, 0u) << "it holds the script string";
    EXPECT_EQ(text(back(s)), "h\xC3\xA9llo");
    ASSERT_TRUE(Root()->CreateString(s, nullptr));
    EXPECT_EQ(text(back(s)), "");
    ASSERT_TRUE(Root()->CreateStringW(s, u"w\u00E9de"));
    EXPECT_EQ(text(back(s)), "w\xC3\xA9" "de");
    ASSERT_TRUE(Root()->CreateStringW(s, nullptr));
    EXPECT_EQ(text(back(s)), "");

    ExternalValue a;
    ASSERT_TRUE(Root()->CreateArray(a));
    EXPECT_EQ(a.Type & 0x0F, uint32_t(ExternalValue::Type_Array));
    const ScriptValue array = back(a);
    ASSERT_TRUE(array.IsObjectKind());
    auto* made = dynamic_cast<instance::Array*>(static_cast<ScriptObject*>(array.GetObject()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLength(), 0u);

    struct Case {
        const char* Class;
        std::vector<double> Args;
        bool Made;
        const char* Logged;
    };
    const Case cases[] = {
        {nullptr, {}, true, nullptr},
        {"flash.geom.Point", {3, 4}, true, nullptr},
        {"no.such.Thing", {}, false, "Exception in CreateObject(\"no.such.Thing\"):\n\t"},
        // Event's constructor refuses to run without a type: nothing is handed over.
        {"flash.events.Event", {}, false, "Exception in CreateObject(\"flash.events.Event\"):\n\t"},
    };
    for (const Case& c : cases) {
        Log->Messages.clear();
        std::vector<ExternalValue> args(c.Args.size());
        for (size_t i = 0; i < c.Args.size(); ++i) args[i].SetNumber(c.Args[i]);
        ExternalValue o;
        o.SetInt(7);
        EXPECT_EQ(Root()->CreateObject(o, c.Class, args.data(), uint32_t(args.size())), c.Made) << (c.Class ? c.Class : "null");
        EXPECT_EQ(o.Type == ExternalValue::Type_Undefined, !c.Made);
        EXPECT_FALSE(VM->IsExceptionPending());
        if (c.Logged) {
            ASSERT_GE(Log->Messages.size(), 2u) << Log->All();
            EXPECT_EQ(Log->Messages[0].second, c.Logged);
            EXPECT_EQ(Log->Messages[1].first, ScriptMovieRoot::Log_Error) << "then the error itself";
        } else {
            EXPECT_TRUE(Log->Messages.empty()) << Log->All();
        }
        if (c.Made && c.Class) {
            ExternalValue x;
            ASSERT_TRUE(Host->GetMember(o.Data, "x", &x));
            EXPECT_EQ(x.GetNumber(), 3.0);
        }
    }
}
