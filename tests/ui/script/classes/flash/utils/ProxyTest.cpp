// Proxy: each property operation routed to the flash_proxy handler a subclass declares (its name
// as a QName, a call's arguments as one Array), Proxy's own members never taking their place,
// names in flash_proxy that a member answers staying members, and the error of each operation
// whose handler is missing.
#include "UtilsTestSupport.h"

#include "ui/script/ScriptClassTraits.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/utils/Proxy.h"

using namespace UtilsTest;

namespace {

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A handler that records its name and arguments and answers a value of its own.
template <int Which> void Handler(ORV_EVENT_THUNK_ARGS)
{
    static constexpr const char* Names[] = {"get", "set", "has", "delete", "call", "nextIndex", "nextName", "nextValue"};
    std::string line = Names[Which];
    for (unsigned i = 0; i < argc; ++i) line += " " + std::string(vm.ValueToString(argv[i]).ToCStr());
    Calls().push_back(line);
    switch (Which) {
    case 0: result = ScriptValue(vm.ValueToString(argv[0])); break;
    case 2: {
        ASString yes(vm.GetStringManager());
        yes = "yes";
        result = ScriptValue(yes); // a non-empty text counts as true
        break;
    }
    case 3: result.SetInt32(0); break;
    case 4: result.SetInt32(int32_t(argc)); break;
    case 5: {
        uint32_t i = 0;
        argv[0].ToUInt32(i);
        result.SetUInt32(i < 2 ? i + 1 : 0);
        break;
    }
    default: result = argc ? argv[0] : ScriptValue(); break;
    }
}

constexpr uint64_t AnyArgs = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, 0, MethodThunkEntry::AnyArgumentCount);
constexpr const char* Uri = ScriptVM::ProxyNamespaceUri;
constexpr MethodThunkEntry HandlerRows[] = {
    {Handler<0>, nullptr, "getProperty", Uri, AnyArgs},   {Handler<1>, nullptr, "setProperty", Uri, AnyArgs},
    {Handler<2>, nullptr, "hasProperty", Uri, AnyArgs},   {Handler<3>, nullptr, "deleteProperty", Uri, AnyArgs},
    {Handler<4>, nullptr, "callProperty", Uri, AnyArgs},  {Handler<5>, nullptr, "nextNameIndex", Uri, AnyArgs},
    {Handler<6>, nullptr, "nextName", Uri, AnyArgs},      {Handler<7>, nullptr, "nextValue", Uri, AnyArgs},
};
constexpr ClassTypeDesc RoutedDesc{ClassTypeDesc::Flag_Native, "Routed", "", &ProxyClass::TypeDesc, ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration RoutedRegistration{&RoutedDesc, nullptr, 0, 0, uint8_t(std::size(HandlerRows)), 0,
                                               nullptr, nullptr, HandlerRows, nullptr};
constexpr ClassTypeDesc BareDesc{ClassTypeDesc::Flag_Native, "Bare", "", &ProxyClass::TypeDesc, ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration BareRegistration{&BareDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};

class ProxyTest : public UtilsTestBase {
protected:
    void TearDown() override
    {
        Calls().clear();
        UtilsTestBase::TearDown();
    }
    instance::Proxy* Make(const ClassRegistration& registration)
    {
        ScriptTraits* traits = ScriptClassTraits::BuildNative(
            *VM, registration, ClassOf("flash.utils.Proxy")->GetInstanceTraits(), ScriptClass::MakePlain, nullptr, 0,
            NativeInstanceTraits<instance::Proxy>::Make, sizeof(NativeInstanceTraits<instance::Proxy>));
        EXPECT_NE(traits, nullptr);
        auto* classTraits = static_cast<ScriptClassTraits*>(traits);
        ScriptValue made;
        classTraits->GetInstanceTraits()->GetClass()->Construct(made, 0, nullptr, true);
        traits->Release();
        Held.push_back(made);
        return static_cast<instance::Proxy*>(made.GetObject());
    }
    Multiname Name(const char* text) { return Multiname(VM->GetPublicNamespace(), Text(text)); }
};

} // namespace

TEST_F(ProxyTest, OperationsReachTheFlashProxyHandlers)
{
    instance::Proxy* p = Make(RoutedRegistration);
    ScriptValue out;
    EXPECT_TRUE(p->GetProperty(Name("size"), out));
    EXPECT_EQ(Show(out), "size");
    EXPECT_TRUE(p->SetProperty(Name("size"), Int(3)));
    EXPECT_TRUE(p->HasProperty(Name("size"), true));
    EXPECT_FALSE(p->DeleteProperty(Name("size")));
    ScriptValue result;
    const ScriptValue args[] = {Int(1), Int(2)};
    EXPECT_TRUE(p->CallProperty(Name("run"), result, 2, args));
    EXPECT_EQ(NumberOf(result), 2) << "the name and one Array";
    EXPECT_EQ(Calls(), (std::vector<std::string>{"get size", "set size 3", "has size", "delete size", "call run 1,2"}));

    Calls().clear();
    std::vector<std::string> names;
    for (uint32_t i = p->GetNextPropertyIndex(0); i != 0; i = p->GetNextPropertyIndex(i)) {
        ScriptValue name, value;
        p->GetNextPropertyName(name, i);
        p->GetNextPropertyValue(value, i);
        names.push_back(Show(name) + "=" + Show(value));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"1=1", "2=2"}));
    EXPECT_FALSE(VM->IsExceptionPending());
}

TEST_F(ProxyTest, MissingHandlersRaiseTheirErrors)
{
    instance::Proxy* p = Make(BareRegistration);
    ScriptValue out;
    EXPECT_FALSE(p->GetProperty(Name("a"), out));
    EXPECT_EQ(PendingError(), "Error 2088");
    EXPECT_FALSE(p->SetProperty(Name("a"), Int(1)));
    EXPECT_EQ(PendingError(), "Error 2089");
    EXPECT_FALSE(p->HasProperty(Name("a"), true));
    EXPECT_EQ(PendingError(), "Error 2091");
    EXPECT_FALSE(p->DeleteProperty(Name("a")));
    EXPECT_EQ(PendingError(), "Error 2092");
    EXPECT_FALSE(p->CallProperty(Name("a"), out, 0, nullptr));
    EXPECT_EQ(PendingError(), "Error 2090");
    EXPECT_EQ(p->GetNextPropertyIndex(0), 0u);
    EXPECT_EQ(PendingError(), "Error 2105");
    p->GetNextPropertyName(out, 1);
    EXPECT_EQ(PendingError(), "Error 2106");
    p->GetNextPropertyValue(out, 1);
    EXPECT_EQ(PendingError(), "Error 2107");
}

TEST_F(ProxyTest, PublicMembersAreTheDefaults)
{
    ScriptObject* p = New("flash.utils.Proxy");
    ASSERT_NE(p, nullptr);
    // Proxy's own members are reached by name and raise, except isAttribute.
    ASSERT_TRUE(ClassOf("flash.utils.Proxy")->GetPrototype() != nullptr);
    CallOn(ClassOf("flash.utils.Proxy")->GetPrototype(), "getProperty", ScriptValue(p), {Text("x")});
    EXPECT_EQ(PendingError(), "Error 2088");
    EXPECT_FALSE(CallOn(ClassOf("flash.utils.Proxy")->GetPrototype(), "isAttribute", ScriptValue(p), {Text("x")}).ToBoolean());
    EXPECT_FALSE(VM->IsExceptionPending());
}

TEST_F(ProxyTest, FlashProxyNamesAreMembersNotHandlerCalls)
{
    // A handler's own name in flash_proxy is a member of the class, declared or inherited from
    // Proxy: tests, reads and deletes of it find the member and call no handler.
    for (const ClassRegistration* registration : {&RoutedRegistration, &BareRegistration}) {
        SCOPED_TRACE(registration->TypeDesc->Name);
        instance::Proxy* p = Make(*registration);
        const Multiname member(VM->GetProxyNamespace(), Text("getProperty"));
        EXPECT_TRUE(p->HasProperty(member, true));
        ScriptValue out;
        EXPECT_TRUE(p->GetProperty(member, out));
        EXPECT_EQ(Show(out), "function Function() {}");
        EXPECT_FALSE(p->DeleteProperty(member));
        EXPECT_FALSE(VM->IsExceptionPending());
        EXPECT_TRUE(Calls().empty()) << Calls().front();
    }
    // A name no member answers still goes to the handler, in any namespace.
    instance::Proxy* p = Make(RoutedRegistration);
    EXPECT_TRUE(p->HasProperty(Multiname(VM->GetProxyNamespace(), Text("other")), true));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"has " + std::string(Uri) + "::other"}));
}
