// Native classes bound from registration rows: slots at fixed offsets, methods through thunks and
// the argument-count check, accessors merging, namespaces, dynamic properties, calls by name,
// class objects and prototypes.
#include "ScriptTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/ScriptWeakProxy.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/Object.h"

#include <cstddef>
#include <string>

using namespace Vantorium::Wqo;

namespace {

// The native object of the test classes: members a script reaches through slot rows.
struct Widget : instance::Object {
    Widget(ScriptCycleCollector* collector, ScriptTraits* traits) : instance::Object(collector, traits) {}
    ~Widget() override
    {
        if (Label) Label->Release();
    }
    ScriptValue Any;
    ScriptPtr<ScriptObject> Ref;
    uint8_t Flag = 0;
    int32_t Count = 0;
    uint32_t Mask = 0;
    double Ratio = 0;
    ASStringNode* Label = nullptr;
    const char* Kind = "normal";
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr uint32_t At(size_t offset) { return uint32_t(offset); }
constexpr SlotMemberEntry WidgetMembers[] = {
    {"any", nullptr, SlotMemberEntry::Pack(At(offsetof(Widget, Any)), 0, SlotMemberEntry::Type_Value, false)},
    {"ref", nullptr, SlotMemberEntry::Pack(At(offsetof(Widget, Ref)), 0, SlotMemberEntry::Type_Object, false)},
    {"flag", nullptr, SlotMemberEntry::Pack(At(offsetof(Widget, Flag)), 0, SlotMemberEntry::Type_Boolean, false)},
    {"count", nullptr, SlotMemberEntry::Pack(At(offsetof(Widget, Count)), 0, SlotMemberEntry::Type_Int, false)},
    {"mask", nullptr, SlotMemberEntry::Pack(At(offsetof(Widget, Mask)), 0, SlotMemberEntry::Type_UInt, false)},
    {"ratio", nullptr, SlotMemberEntry::Pack(At(offsetof(Widget, Ratio)), 0, SlotMemberEntry::Type_Number, false)},
    {"label", nullptr, SlotMemberEntry::Pack(At(offsetof(Widget, Label)), 0, SlotMemberEntry::Type_String, false)},
    {"KIND", nullptr, SlotMemberEntry::Pack(At(offsetof(Widget, Kind)), 0, SlotMemberEntry::Type_ConstText, true)},
    {"LIMIT", nullptr, SlotMemberEntry::Pack(At(offsetof(Widget, Count)), 0, SlotMemberEntry::Type_Int, true)},
};
#pragma GCC diagnostic pop

// Every call is recorded; the result is the argument count, or the stored count for "value".
struct CallLog {
    int Calls = 0;
    unsigned LastArgc = 0;
    std::string LastName;
};
CallLog Log;

void Record(const MethodThunkEntry& row, ScriptVM&, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
            const ScriptValue* argv)
{
    ++Log.Calls;
    Log.LastArgc = argc;
    Log.LastName = row.Name;
    auto* widget = static_cast<Widget*>(thisValue.GetObject());
    if (row.GetMemberKind() == MethodThunkEntry::Member_Setter) {
        int32_t v = 0;
        if (argv[0].ToInt32(v)) widget->Count = v;
    } else if (row.GetMemberKind() == MethodThunkEntry::Member_Getter) {
        result.SetInt32(widget->Count);
    } else {
        result.SetInt32(int32_t(argc));
    }
}

constexpr uint64_t Getter = 0x10, Setter = 0x4a0;
constexpr MethodThunkEntry BaseMethods[] = {
    {Record, nullptr, "run", nullptr, 0x3ffc00},
    {Record, nullptr, "one", nullptr, 0x480},
    {Record, nullptr, "upToOne", nullptr, 0x400},
    {Record, nullptr, "oneOrTwo", nullptr, 0x880},
    {Record, nullptr, "value", nullptr, Getter},
    {Record, nullptr, "value", nullptr, Setter},
    {Record, nullptr, "onlyGet", nullptr, Getter},
    {Record, nullptr, "onlySet", nullptr, Setter},
    {Record, nullptr, "inherited", nullptr, Getter},
    {Record, nullptr, "builtin", ScriptVM::BuiltinNamespaceUri, 0x0},
};
constexpr ClassTypeDesc BaseDesc{ClassTypeDesc::Flag_Native, "Base", "test.pkg", nullptr, ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration BaseRegistration{&BaseDesc, nullptr, 0, 0, std::size(BaseMethods), std::size(WidgetMembers),
                                             nullptr, nullptr, BaseMethods, WidgetMembers};

constexpr MethodThunkEntry DerivedMethods[] = {
    {Record, nullptr, "inherited", nullptr, Setter},
    {Record, nullptr, "own", nullptr, 0x3ffc00},
};
constexpr ClassTypeDesc DerivedDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "Derived", "test.pkg",
                                    &BaseDesc, ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration DerivedRegistration{&DerivedDesc, nullptr, 0, 0, std::size(DerivedMethods), 0,
                                                nullptr, nullptr, DerivedMethods, nullptr};

constexpr MethodThunkEntry ClashMethods[] = {{Record, nullptr, "count", nullptr, 0x0}};
constexpr ClassTypeDesc ClashDesc{ClassTypeDesc::Flag_Native, "Clash", "", &BaseDesc, ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration ClashRegistration{&ClashDesc, nullptr, 0, 0, 1, 0, nullptr, nullptr, ClashMethods, nullptr};

constexpr MethodThunkEntry PackageFunctions[] = {{Record, nullptr, "getTimer", nullptr, 0x0}};
constexpr ClassTypeDesc PackageDesc{ClassTypeDesc::Flag_Native, "", "flash.utils", nullptr, ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration PackageRegistration{&PackageDesc, nullptr, 0, 0, 1, 0, nullptr, nullptr, PackageFunctions, nullptr};

constexpr MethodThunkEntry DispatcherMethods[] = {
    {InterfaceMethodNotImplemented, nullptr, "addEventListener", "flash.events:IEventDispatcher", 0x3ffc00}};

// valueOf gives the stored count unless it is negative, when it gives the object itself;
// toString gives "widget".
void ValueOf(const MethodThunkEntry&, ScriptVM&, const ScriptValue& thisValue, ScriptValue& result, unsigned,
             const ScriptValue*)
{
    auto* widget = static_cast<Widget*>(thisValue.GetObject());
    if (widget->Count < 0) result.AssignObject(widget);
    else result.SetInt32(widget->Count);
}
void ToString(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned, const ScriptValue*)
{
    ASString text(vm.GetStringManager());
    text = "widget";
    result.AssignString(text);
}
constexpr MethodThunkEntry ValueMethods[] = {
    {ValueOf, nullptr, "valueOf", nullptr, 0x0},
    {ToString, nullptr, "toString", nullptr, 0x0},
};
constexpr ClassTypeDesc ValueDesc{ClassTypeDesc::Flag_Native, "Valued", "", &BaseDesc, ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration ValueRegistration{&ValueDesc, nullptr, 0, 0, 2, 0, nullptr, nullptr, ValueMethods, nullptr};

class OutputLines : public ScriptOutputInterface {
public:
    void Output(Kind kind, std::string_view text) override { Lines += std::to_string(int(kind)) + ":" + std::string(text); }
    std::string Lines;
};

} // namespace

class ScriptTraitsTest : public ScriptTest {
protected:
    struct Native {
        ScriptInstanceTraits* Instance = nullptr;
        ScriptClassTraits* ClassSide = nullptr;
        ScriptClass* Class = nullptr;
    };

    void SetUp() override
    {
        ScriptTest::SetUp();
        Log = CallLog();
    }
    void TearDown() override
    {
        for (Native& n : Made) {
            n.Class->Release();
            n.ClassSide->Release();
            n.Instance->Release();
        }
        VM->ClearExceptionPending();
        VM->SetException(ScriptValue());
        Collector->Collect(2, false, nullptr);
        ScriptTest::TearDown();
    }

    // Builds a class as a factory would: class traits, instance traits, class object.
    Native Make(const ClassRegistration& registration, const Native* parent, uint32_t instanceSize = sizeof(Widget))
    {
        Native n;
        void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptClassTraits));
        n.ClassSide = new (block) ScriptClassTraits(*VM, registration, parent ? parent->ClassSide : nullptr);
        block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptInstanceTraits));
        n.Instance = new (block) ScriptInstanceTraits(*VM, registration, parent ? parent->Instance : nullptr);
        n.Instance->SetInstanceSize(instanceSize);
        n.ClassSide->SetInstanceTraits(n.Instance);
        block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptClass));
        n.Class = new (block) ScriptClass(Collector.get(), n.ClassSide);
        n.Instance->SetClass(n.Class);
        Made.push_back(n);
        return n;
    }
    Widget* NewWidget(ScriptTraits* traits)
    {
        void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(Widget));
        return new (block) Widget(Collector.get(), traits);
    }
    // A multiname in the public namespace.
    Multiname Public(const char* name) { return Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))); }

    std::vector<Native> Made;
};

TEST_F(ScriptTraitsTest, SlotRowsReadAndWriteByStorageType)
{
    const Native base = Make(BaseRegistration, nullptr);
    ASSERT_TRUE(base.Instance->IsBound());
    Widget* w = NewWidget(base.Instance);
    struct Case {
        const char* Name;
        ScriptValue In;
        const char* Expected; // the slot read back as text
    };
    ScriptValue text(Str("12.9")), yes, big, half;
    yes.SetBool(true);
    big.SetNumber(4294967297.0);
    half.SetNumber(0.5);
    const Case cases[] = {
        {"any", text, "12.9"},  {"flag", text, "true"}, {"count", text, "12"},
        {"mask", big, "1"},     {"ratio", half, "0.5"}, {"label", yes, "true"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(w->SetProperty(Public(c.Name), c.In)) << c.Name;
        ScriptValue out;
        ASSERT_TRUE(w->GetProperty(Public(c.Name), out)) << c.Name;
        EXPECT_EQ(std::string(VM->ValueToString(out).ToCStr()), c.Expected) << c.Name;
    }
    EXPECT_EQ(w->Count, 12);
    EXPECT_EQ(w->Mask, 1u);
    // Object storage refuses a primitive; null and objects pass.
    ScriptValue nothing;
    nothing.SetNull();
    EXPECT_FALSE(w->SetProperty(Public("ref"), text));
    EXPECT_EQ(PendingNumber(), 1034);
    EXPECT_FALSE(w->SetProperty(Public("ref"), ScriptValue(VM->GetPublicNamespace())));
    EXPECT_EQ(PendingNumber(), 1034) << "a namespace is not an object pointer";
    ASSERT_TRUE(w->SetProperty(Public("ref"), ScriptValue(static_cast<ScriptObject*>(w))));
    EXPECT_EQ(w->Ref.Get(), w);
    ASSERT_TRUE(w->SetProperty(Public("ref"), nothing));
    EXPECT_EQ(w->Ref.Get(), nullptr);
    // A null label reads as null.
    ASSERT_TRUE(w->SetProperty(Public("label"), nothing));
    ScriptValue out;
    ASSERT_TRUE(w->GetProperty(Public("label"), out));
    EXPECT_TRUE(out.IsNull());
    w->Release();
}

TEST_F(ScriptTraitsTest, ConstantsAndAccessorsRefuseTheWrongDirection)
{
    const Native base = Make(BaseRegistration, nullptr);
    Widget* w = NewWidget(base.Instance);
    ScriptValue first, second, one;
    one.SetInt32(1);
    ASSERT_TRUE(w->GetProperty(Public("KIND"), first));
    ASSERT_TRUE(w->GetProperty(Public("KIND"), second));
    EXPECT_TRUE(ScriptValue::StrictEqual(first, second));
    EXPECT_STREQ(first.GetStringNode()->pData, "normal");
    struct Case {
        const char* Name;
        bool Write;
        int32_t Error;
    } const cases[] = {
        {"KIND", true, 1074}, {"LIMIT", true, 1074}, {"onlyGet", true, 1074},
        {"onlySet", false, 1077}, {"run", true, 1037},
    };
    for (const Case& c : cases) {
        ScriptValue out;
        const bool ok = c.Write ? w->SetProperty(Public(c.Name), one) : w->GetProperty(Public(c.Name), out);
        EXPECT_FALSE(ok) << c.Name;
        EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::ReferenceError) << c.Name;
        EXPECT_EQ(PendingNumber(), c.Error) << c.Name;
    }
    // While the VM writes defaults a constant takes its value.
    VM->BeginDefaultWrites();
    EXPECT_TRUE(w->SetProperty(Public("LIMIT"), one));
    VM->EndDefaultWrites();
    EXPECT_EQ(w->Count, 1);
    w->Release();
}

TEST_F(ScriptTraitsTest, GetterAndSetterMergeIntoOneProperty)
{
    const Native base = Make(BaseRegistration, nullptr);
    const Native derived = Make(DerivedRegistration, &base);
    const auto kindOf = [](ScriptTraits* traits, const char* name, const ASString& text) {
        const int64_t index = traits->GetSlots().FindNewest(text);
        return index < 0 ? -1 : traits->GetSlots().GetRecord(index)->GetKind();
    };
    EXPECT_EQ(kindOf(base.Instance, "value", Str("value")), ScriptSlotRecord::Kind_GetterSetter);
    EXPECT_EQ(kindOf(base.Instance, "inherited", Str("inherited")), ScriptSlotRecord::Kind_Getter);
    EXPECT_EQ(kindOf(derived.Instance, "inherited", Str("inherited")), ScriptSlotRecord::Kind_GetterSetter);
    // The derived pair sits on the parent's getter entry and the entry after it.
    const int64_t index = derived.Instance->GetSlots().FindNewest(Str("inherited"));
    ASSERT_GE(uint64_t(index), derived.Instance->GetSlots().GetFirstIndex());
    const int32_t offset = derived.Instance->GetSlots().GetRecord(index)->GetOffset();
    ScriptVTable* table = derived.Instance->GetVTable();
    EXPECT_EQ(table->GetEntry(size_t(offset)).GetKind(), ScriptValue::Kind_Thunk);
    EXPECT_EQ(table->GetEntry(size_t(offset) + 1).GetKind(), ScriptValue::Kind_Thunk);

    Widget* w = NewWidget(derived.Instance);
    ScriptValue seven, out;
    seven.SetInt32(7);
    ASSERT_TRUE(w->SetProperty(Public("inherited"), seven));
    EXPECT_EQ(Log.LastName, "inherited");
    ASSERT_TRUE(w->GetProperty(Public("inherited"), out));
    EXPECT_EQ(out.GetInt32(), 7);
    EXPECT_EQ(Log.Calls, 2);
    w->Release();
}

TEST_F(ScriptTraitsTest, ArgumentCountsAreCheckedBeforeTheThunk)
{
    const Native base = Make(BaseRegistration, nullptr);
    Widget* w = NewWidget(base.Instance);
    ScriptValue args[200];
    struct Case {
        const char* Name;
        unsigned Argc;
        bool Runs;
    } const cases[] = {
        {"run", 0, true},       {"run", 200, true},      {"one", 0, false},      {"one", 1, true},
        {"one", 2, false},      {"upToOne", 0, true},    {"upToOne", 2, false},  {"oneOrTwo", 0, false},
        {"oneOrTwo", 2, true},  {"oneOrTwo", 3, false},
    };
    for (const Case& c : cases) {
        const int before = Log.Calls;
        ScriptValue result;
        const bool ok = w->CallProperty(Public(c.Name), result, c.Argc, args);
        EXPECT_EQ(ok, c.Runs) << c.Name << " " << c.Argc;
        EXPECT_EQ(Log.Calls - before, c.Runs ? 1 : 0) << c.Name << " " << c.Argc;
        if (c.Runs) {
            EXPECT_EQ(result.GetInt32(), int32_t(c.Argc));
        } else {
            EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::ArgumentError);
            EXPECT_EQ(PendingNumber(), 1063);
        }
    }
    // The packed words of the row format.
    EXPECT_EQ(MethodThunkEntry::Pack(0, 0, 1, 1), 0x480u);
    EXPECT_EQ(MethodThunkEntry::Pack(0, 2, 1, 1), 0x4a0u);
    EXPECT_EQ(MethodThunkEntry::Pack(0, 0, 0, 4095), 0x3ffc00u);
    w->Release();
}

TEST_F(ScriptTraitsTest, NamespacesOfRowsAndResolution)
{
    const Native base = Make(BaseRegistration, nullptr);
    Widget* w = NewWidget(base.Instance);
    ScriptValue result;
    // The built-in row answers only through the built-in namespace.
    EXPECT_FALSE(w->HasProperty(Public("builtin"), false));
    EXPECT_TRUE(w->HasProperty(Multiname(VM->GetBuiltinNamespace(), ScriptValue(Str("builtin"))), false));
    // A namespace set: the first namespace that matches decides.
    void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptNamespaceSet));
    auto* set = new (block) ScriptNamespaceSet(Collector.get());
    instance::Namespace* other = VM->MakeNamespace(NamespaceKind::Public, "elsewhere", 9);
    set->Add(other);
    set->Add(VM->GetBuiltinNamespace());
    set->Add(VM->GetPublicNamespace());
    EXPECT_TRUE(w->CallProperty(Multiname(set, ScriptValue(Str("builtin"))), result, 0, nullptr));
    EXPECT_FALSE(w->HasProperty(Multiname(other, ScriptValue(Str("count"))), false));
    set->Release();
    other->Release();

    // A package-level function lands in its package's namespace.
    const Native package = Make(PackageRegistration, nullptr);
    instance::Namespace* utils = VM->MakeNamespace(NamespaceKind::Public, "flash.utils", 11);
    EXPECT_GE(package.Instance->GetSlots().FindSlot(Str("getTimer"), utils), 0);
    EXPECT_LT(package.Instance->GetSlots().FindSlot(Str("getTimer"), VM->GetPublicNamespace()), 0);
    utils->Release();
    w->Release();
}

TEST_F(ScriptTraitsTest, NamespaceMatchingRules)
{
    ASString a = Str("a"), b = Str("b");
    auto make = [&](NamespaceKind kind, const ASString& uri) {
        void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(instance::Namespace));
        return new (block) instance::Namespace(*VM, kind, uri);
    };
    instance::Namespace* protectedA = make(NamespaceKind::Protected, a);
    instance::Namespace* protectedB = make(NamespaceKind::Protected, b);
    instance::Namespace* privateA1 = make(NamespaceKind::Private, a);
    instance::Namespace* privateA2 = make(NamespaceKind::Private, a);
    instance::Namespace* publicA1 = make(NamespaceKind::Public, a);
    instance::Namespace* publicA2 = make(NamespaceKind::Public, a);
    struct Case {
        instance::Namespace* X;
        instance::Namespace* Y;
        bool Match;
    } const cases[] = {
        {protectedA, protectedB, true}, {privateA1, privateA2, false}, {privateA1, privateA1, true},
        {publicA1, publicA2, true},     {publicA1, protectedA, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptSlotTable::NamespacesMatch(c.X, c.Y), c.Match);
    for (auto* ns : {protectedA, protectedB, privateA1, privateA2, publicA1, publicA2}) ns->Release();
}

TEST_F(ScriptTraitsTest, SubclassSlotInAnotherNamespaceDoesNotHideTheParents)
{
    const Native base = Make(BaseRegistration, nullptr);
    void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptInstanceTraits));
    auto* sub = new (block) ScriptInstanceTraits(*VM, DerivedRegistration, base.Instance);
    instance::Namespace* hidden = VM->MakeNamespace(NamespaceKind::PackageInternal, "test.pkg", 8);
    const int64_t own = sub->GetSlots().AddSlot(Str("count"), hidden, ScriptSlotRecord::Info_Bound);
    ASSERT_GE(own, 0);
    EXPECT_EQ(sub->GetSlots().FindNewest(Str("count")), own);
    const int64_t inherited = base.Instance->GetSlots().FindSlot(Str("count"), VM->GetPublicNamespace());
    EXPECT_EQ(sub->FindSlotIndex(Public("count"), Str("count")), inherited);
    EXPECT_EQ(sub->FindSlotIndex(Multiname(hidden, ScriptValue(Str("count"))), Str("count")), own);
    hidden->Release();
    sub->Release();
}

TEST_F(ScriptTraitsTest, MethodRowOverDataSlotIsRefused)
{
    const Native base = Make(BaseRegistration, nullptr);
    void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptInstanceTraits));
    auto* clash = new (block) ScriptInstanceTraits(*VM, ClashRegistration, base.Instance);
    EXPECT_FALSE(clash->IsBound());
    EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::VerifyError);
    EXPECT_EQ(PendingNumber(), 1053);
    clash->Release();
}

TEST_F(ScriptTraitsTest, SlotLayoutPacksByStorageSize)
{
    void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptInstanceTraits));
    auto* traits = new (block) ScriptInstanceTraits(*VM, PackageRegistration, nullptr);
    const struct {
        const char* Name;
        int Kind;
        int32_t Offset;
    } slots[] = {{"b", ScriptSlotRecord::Kind_Boolean, 64}, {"i", ScriptSlotRecord::Kind_Int, 68},
                 {"n", ScriptSlotRecord::Kind_Number, 72}, {"v", ScriptSlotRecord::Kind_Value, 96}};
    int64_t indexes[4];
    for (int i = 0; i < 4; ++i)
        indexes[i] = traits->GetSlots().AddSlot(Str(slots[i].Name), VM->GetPublicNamespace(),
                                                ScriptSlotRecord::WithKind(ScriptSlotRecord::Info_Bound, slots[i].Kind));
    traits->Layout(64);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(traits->GetSlots().GetRecord(indexes[i])->GetOffset(), slots[i].Offset);
    EXPECT_EQ(traits->GetInstanceSize(), 128u);
    // A plain instance of these traits keeps a value in its laid-out slot and releases it.
    ScriptValue made, text(Str("kept"));
    traits->MakeObject(made);
    auto* object = static_cast<ScriptObject*>(made.GetObject());
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->SetProperty(Public("v"), text));
    ASSERT_TRUE(object->SetProperty(Public("n"), text));
    ScriptValue out;
    ASSERT_TRUE(object->GetProperty(Public("v"), out));
    EXPECT_STREQ(out.GetStringNode()->pData, "kept");
    ASSERT_TRUE(object->GetProperty(Public("n"), out));
    EXPECT_TRUE(out.GetKind() == ScriptValue::Kind_Number && out.GetNumber() != out.GetNumber());
    made.SetUndefined();
    traits->Release();
}

// A slot offset is a signed 17-bit field: the layout that would start a slot past 65535 is refused
// with MemoryError 1000 instead of wrapping onto the object's header or other memory.
TEST_F(ScriptTraitsTest, SlotLayoutRefusesOffsetsTheFieldCannotHold)
{
    const struct {
        int Kind;
        int Fits;     // slots from offset 64 whose last one still starts at or below 65535
        int32_t Last; // where that last slot starts
    } cases[] = {{ScriptSlotRecord::Kind_Value, 2046, 65504},
                 {ScriptSlotRecord::Kind_Number, 8184, 65528},
                 {ScriptSlotRecord::Kind_Int, 16368, 65532}};
    for (const auto& c : cases) {
        for (const int count : {c.Fits, c.Fits + 1}) {
            void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptInstanceTraits));
            auto* traits = new (block) ScriptInstanceTraits(*VM, PackageRegistration, nullptr);
            int64_t last = -1;
            for (int i = 0; i < count; ++i)
                last = traits->GetSlots().AddSlot(Str(("s" + std::to_string(i)).c_str()), VM->GetPublicNamespace(),
                                                  ScriptSlotRecord::WithKind(ScriptSlotRecord::Info_Bound, c.Kind));
            const bool laidOut = traits->Layout(64);
            if (count == c.Fits) {
                EXPECT_TRUE(laidOut) << c.Kind;
                EXPECT_EQ(traits->GetSlots().GetRecord(last)->GetOffset(), c.Last) << c.Kind;
                EXPECT_EQ(PendingNumber(), 0) << c.Kind;
            } else {
                EXPECT_FALSE(laidOut) << c.Kind;
                EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::MemoryError) << c.Kind;
                EXPECT_EQ(PendingNumber(), 1000) << c.Kind;
            }
            traits->Release();
        }
    }
}

// Slots added and laid out after an instance was made belong to every later instance: a new value
// slot is cleared, releases what it holds, and is walked by the collector.
TEST_F(ScriptTraitsTest, SlotsLaidOutAfterAnInstanceServeLaterInstances)
{
    void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptInstanceTraits));
    auto* traits = new (block) ScriptInstanceTraits(*VM, PackageRegistration, nullptr);
    const uint32_t valueSlot = ScriptSlotRecord::WithKind(ScriptSlotRecord::Info_Bound, ScriptSlotRecord::Kind_Value);
    traits->GetSlots().AddSlot(Str("v"), VM->GetPublicNamespace(), valueSlot);
    traits->Layout(64);
    ScriptValue first;
    traits->MakeObject(first);
    ASSERT_TRUE(first.IsObjectKind());
    // Gone before the layout grows: its block has no room for the new slot.
    first.SetUndefined();
    const int64_t added = traits->GetSlots().AddSlot(Str("w"), VM->GetPublicNamespace(), valueSlot);
    traits->Layout(64);
    ASSERT_EQ(traits->GetSlots().GetRecord(added)->GetOffset(), 96);
    ScriptValue second, held;
    traits->MakeObject(second);
    held.PickObject(VM->MakeObject());
    auto* object = static_cast<ScriptObject*>(second.GetObject());
    ASSERT_NE(object, nullptr);
    ScriptValue out(Str("junk"));
    ASSERT_TRUE(object->GetProperty(Public("w"), out));
    EXPECT_TRUE(out.IsUndefined()) << "the new slot is cleared";
    ASSERT_TRUE(object->SetProperty(Public("w"), held));
    ASSERT_TRUE(object->SetProperty(Public("v"), second));
    EXPECT_EQ(static_cast<ScriptObject*>(held.GetObject())->GetRefCount(), 2u);
    // The instance holds itself through its first slot: only the collector frees it, and with it
    // what its new slot holds.
    ScriptWeakProxy* proxy = ScriptCollectable::GetWeakProxy(object);
    second.SetUndefined();
    Collector->ForceCollect(nullptr, 1);
    EXPECT_EQ(proxy->pObject, nullptr);
    proxy->Release();
    EXPECT_EQ(static_cast<ScriptObject*>(held.GetObject())->GetRefCount(), 1u);
    traits->Release();
}

// Two plain objects that hold each other through dynamic properties (a table of its first size,
// then one grown twice: 2 and 21 properties) live while held from outside, are freed together by a collection, and a
// third object their tables held keeps exactly its outside count.
TEST_F(ScriptTraitsTest, ACycleThroughDynamicPropertiesIsFreedWithItsTables)
{
    for (const int properties : {1, 20}) {
        ScriptValue first, second, outside;
        first.PickObject(VM->MakeObject());
        second.PickObject(VM->MakeObject());
        outside.PickObject(VM->MakeObject());
        auto* a = static_cast<ScriptObject*>(first.GetObject());
        auto* b = static_cast<ScriptObject*>(second.GetObject());
        ASSERT_TRUE(a->SetProperty(Public("outside"), outside));
        for (int i = 1; i < properties; ++i) ASSERT_TRUE(a->SetProperty(Public(("p" + std::to_string(i)).c_str()), second));
        ASSERT_TRUE(a->SetProperty(Public("last"), second));
        ASSERT_TRUE(b->SetProperty(Public("back"), first));
        EXPECT_GE(a->GetDynamicProperties()->GetCapacity(), size_t(properties));
        EXPECT_EQ(b->GetDynamicProperties()->GetSize(), 1u);
        ScriptWeakProxy* proxies[] = {ScriptCollectable::GetWeakProxy(a), ScriptCollectable::GetWeakProxy(b)};
        first.SetUndefined();
        Collector->ForceCollect(nullptr, 1);
        EXPECT_EQ(proxies[0]->pObject, a) << properties << ": still held through the second object";
        second.SetUndefined();
        EXPECT_EQ(proxies[1]->pObject, b) << properties << ": held by the cycle until a collection";
        Collector->ForceCollect(nullptr, 1);
        for (ScriptWeakProxy* proxy : proxies) {
            EXPECT_EQ(proxy->pObject, nullptr) << properties;
            proxy->Release();
        }
        EXPECT_EQ(static_cast<ScriptObject*>(outside.GetObject())->GetRefCount(), 1u) << properties;
    }
}

// A movie's objects live on the movie's heap, and so do their dynamic-property tables: the table
// word in the object and its storage, made by the first property and regrown by later ones.
TEST_F(ScriptTraitsTest, DynamicPropertyTablesComeFromTheHeapOfTheirObject)
{
    Vantorium::MemoryHeap* heap = Vantorium::GlobalHeap->CreateHeap("movie", Vantorium::MemoryHeap::HeapDesc{});
    ASSERT_NE(heap, nullptr);
    {
        ScriptCycleCollector collector(heap);
        ScriptVM vm(heap, *Strings, collector);
        ASSERT_TRUE(vm.IsReady());
        ScriptValue made;
        made.PickObject(vm.MakeObject());
        auto* object = static_cast<ScriptObject*>(made.GetObject());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetDynamicProperties(), nullptr);
        EXPECT_EQ(Vantorium::GlobalHeap->GetOwnerHeap(object), heap);
        for (const int count : {1, 12}) {
            for (int i = 0; i < count; ++i) {
                const Multiname name(vm.GetPublicNamespace(), ScriptValue(Str(("p" + std::to_string(i)).c_str())));
                ASSERT_TRUE(object->SetProperty(name, made));
            }
            const ScriptObject::PropertyTable* table = object->GetDynamicProperties();
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(Vantorium::GlobalHeap->GetOwnerHeap(table), heap) << count;
            EXPECT_EQ(Vantorium::GlobalHeap->GetOwnerHeap(&table->At(0)), heap) << count;
        }
        made.SetUndefined();
        collector.ForceCollect(nullptr, 1);
        EXPECT_EQ(collector.GetWeakProxyCount(), 0u);
    }
    heap->Release();
}

TEST_F(ScriptTraitsTest, DynamicPropertiesOnlyOnDynamicObjects)
{
    const Native base = Make(BaseRegistration, nullptr);
    const Native derived = Make(DerivedRegistration, &base);
    Widget* sealed = NewWidget(base.Instance);
    Widget* open = NewWidget(derived.Instance);
    ScriptValue five, out;
    five.SetNumber(5);
    EXPECT_FALSE(sealed->SetProperty(Public("extra"), five));
    EXPECT_EQ(PendingNumber(), 1056);
    ASSERT_TRUE(open->SetProperty(Public("extra"), five));
    ASSERT_TRUE(open->GetProperty(Public("extra"), out));
    EXPECT_EQ(out.GetNumber(), 5);
    // A dynamic property in another namespace is not created.
    instance::Namespace* other = VM->MakeNamespace(NamespaceKind::Public, "x", 1);
    EXPECT_FALSE(open->SetProperty(Multiname(other, ScriptValue(Str("more"))), five));
    EXPECT_EQ(PendingNumber(), 1056);
    other->Release();

    struct Call {
        Widget* Target;
        const char* Name;
        int32_t Error;
        ScriptVM::ErrorClass Class;
    } const calls[] = {
        {sealed, "missing", 1069, ScriptVM::ErrorClass::ReferenceError},
        {open, "missing", 1006, ScriptVM::ErrorClass::TypeError},
        {open, "extra", 1006, ScriptVM::ErrorClass::TypeError},
    };
    for (const Call& c : calls) {
        ScriptValue result;
        EXPECT_FALSE(c.Target->CallProperty(Public(c.Name), result, 0, nullptr)) << c.Name;
        EXPECT_EQ(VM->GetExceptionClass(), c.Class) << c.Name;
        EXPECT_EQ(PendingNumber(), c.Error) << c.Name;
    }
    // Deleting: fixed properties never, a sealed object false; a missing name is deleted already.
    EXPECT_FALSE(open->DeleteProperty(Public("count")));
    EXPECT_TRUE(open->DeleteProperty(Public("missing")));
    EXPECT_FALSE(sealed->DeleteProperty(Public("extra")));
    EXPECT_TRUE(open->DeleteProperty(Public("extra")));
    EXPECT_FALSE(open->HasProperty(Public("extra"), true));
    EXPECT_FALSE(VM->IsExceptionPending());
    sealed->Release();
    open->Release();
}

TEST_F(ScriptTraitsTest, ClassCallConstructAndPrototype)
{
    const Native base = Make(BaseRegistration, nullptr);
    const Native derived = Make(DerivedRegistration, &base);
    Widget* w = NewWidget(derived.Instance);
    Widget* foreign = NewWidget(base.Instance);
    ScriptValue args[2] = {ScriptValue(static_cast<ScriptObject*>(w)), ScriptValue()};
    // Called as a function: one argument coerces, others are a RangeError.
    ScriptValue result;
    derived.Class->Call(ScriptValue(), result, 1, args);
    EXPECT_EQ(result.GetObject(), w);
    for (unsigned argc : {0u, 2u}) {
        derived.Class->Call(ScriptValue(), result, argc, args);
        EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::RangeError);
        EXPECT_EQ(PendingNumber(), 1112);
    }
    ScriptValue stranger(static_cast<ScriptObject*>(foreign));
    derived.Class->Call(ScriptValue(), result, 1, &stranger);
    EXPECT_EQ(PendingNumber(), 1034);
    // new makes an instance of the instance traits; new on an instance is refused.
    ScriptValue made;
    derived.Class->Construct(made, 0, nullptr, false);
    ASSERT_FALSE(VM->IsExceptionPending());
    auto* instance = static_cast<instance::Object*>(made.GetObject());
    EXPECT_EQ(instance->GetTraits(), derived.Instance);
    instance->Construct(result, 0, nullptr, false);
    EXPECT_EQ(PendingNumber(), 1115);

    // The prototype holds the inherited and own methods and "constructor", none enumerable.
    ScriptObject* prototype = derived.Class->GetPrototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetNextPropertyIndex(0), 0u);
    for (const char* name : {"run", "one", "own", "constructor"})
        EXPECT_NE(prototype->GetDynamicProperties()->Find(Str(name)), nullptr) << name;
    EXPECT_EQ(prototype->GetDynamicProperties()->Find(Str("value")), nullptr) << "accessors stay off";
    ScriptValue constructor;
    ASSERT_TRUE(prototype->GetProperty(Public("constructor"), constructor));
    EXPECT_EQ(constructor.GetKind(), ScriptValue::Kind_Class);
    EXPECT_EQ(constructor.GetObject(), derived.Class);
    // An instance reads through its prototype; a write makes its own property.
    ScriptValue seen, mine;
    ASSERT_TRUE(w->GetProperty(Public("constructor"), seen));
    EXPECT_EQ(seen.GetObject(), derived.Class);
    mine.SetInt32(3);
    ASSERT_TRUE(w->SetProperty(Public("constructor"), mine));
    ASSERT_TRUE(w->GetProperty(Public("constructor"), seen));
    EXPECT_EQ(seen.GetInt32(), 3);
    const uint32_t first = w->GetNextPropertyIndex(0);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(w->GetNextPropertyIndex(first), 0u) << "one own property";
    w->Release();
    foreign->Release();
}

TEST_F(ScriptTraitsTest, InterfaceMethodWritesOneWarningAndRaisesNothing)
{
    OutputLines output;
    VM->SetOutput(&output);
    ScriptValue thunk, result, arg;
    thunk.SetRaw(ScriptValue::Kind_Thunk, uint64_t(uintptr_t(&DispatcherMethods[0])), 0);
    result.SetInt32(41);
    VM->Execute(thunk, ScriptValue(), result, 1, &arg);
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_EQ(result.GetInt32(), 41);
    EXPECT_EQ(output.Lines, "2:The method flash.events:IEventDispatcher::addEventListener() is not implemented\n");
    // Values that are not functions are refused.
    ScriptValue number;
    number.SetNumber(1);
    VM->Execute(number, ScriptValue(), result, 0, nullptr);
    EXPECT_EQ(PendingNumber(), 1006);
    VM->SetOutput(nullptr);
}

TEST_F(ScriptTraitsTest, ConversionsCallValueOfAndToString)
{
    const Native base = Make(BaseRegistration, nullptr);
    const Native valued = Make(ValueRegistration, &base);
    Widget* w = NewWidget(valued.Instance);
    w->Count = 42;
    const ScriptValue value(static_cast<ScriptObject*>(w));
    double number = 0;
    ASSERT_TRUE(value.ToNumber(number));
    EXPECT_EQ(number, 42);
    EXPECT_STREQ(VM->ValueToString(value).ToCStr(), "widget");
    // valueOf answering an object: the number conversion falls back to toString.
    w->Count = -1;
    ASSERT_TRUE(value.ToNumber(number));
    EXPECT_NE(number, number) << "\"widget\" is not a number";
    // An object without either method has no primitive: the call of the missing valueOf raises
    // what a method call raises on a sealed object.
    Widget* plain = NewWidget(base.Instance);
    EXPECT_FALSE(ScriptValue(static_cast<ScriptObject*>(plain)).ToNumber(number));
    EXPECT_EQ(PendingNumber(), 1069);
    w->Count = 0;
    plain->Release();
    w->Release();
}
