// Classes defined in ABC blocks get their members from their trait lists: typed slots laid out
// after the parent's storage, constants, methods and accessors in the method table, overrides
// in a subclass, declared defaults in every new object, and hostile trait lists refused with a
// VerifyError.
#include "AbcTestWriter.h"
#include "ScriptTestSupport.h"

#include "ui/script/AbcFile.h"
#include "ui/script/ActivationTraits.h"
#include "ui/script/AbcReader.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptSlotRecord.h"
#include "ui/script/ScriptVTable.h"

#include <string>

using namespace Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

namespace W = abctest;

// A class record with an instance trait list and no class traits (flags 0x01: sealed).
W::Bytes BoundClass(uint32_t name, uint32_t super, const W::Bytes& traits, uint32_t flags = 0x01)
{
    return W::W().U30(name).U30(super).U8(flags).U30(0).U30(0).Raw(traits);
}
W::Bytes ConstTrait(uint32_t name, uint32_t type, uint32_t value, uint32_t kind)
{
    return W::W().U30(name).U8(6).U30(0).U30(type).U30(value).U8(kind);
}

// Strings 1-15 name multinames 1-15 in the public package (namespace 1); multiname 16 is
// "hidden" in a private namespace (namespace 2). Ints: 1 is 7; doubles: 1 is 2.5.
// Methods 0-2 take nothing; method 0 has a body that returns.
W::AbcTestBlock Block()
{
    W::AbcTestBlock b;
    b.Ints = {7};
    b.Doubles = {2.5};
    b.Strings = {"Base", "Derived", "flag", "count", "ratio", "any", "Boolean", "int",
                 "Number", "label", "String", "run", "size", "Object", "other", "hidden"};
    b.Namespaces = {{0x16, 0}, {0x05, 0}};
    for (uint32_t i = 1; i <= 15; ++i) b.Multinames.push_back(W::QName(1, i));
    b.Multinames.push_back(W::QName(2, 16));
    b.Methods = {W::Signature({}), W::Signature({}), W::Signature({})};
    // Method 0, every class's initialiser, returns at once.
    b.Bodies = {W::Body(0, W::W().U8(0x47))};
    return b;
}

enum : uint32_t { MBase = 1, MDerived, MFlag, MCount, MRatio, MAny, MBooleanT, MIntT, MNumberT, MLabel, MStringT, MRun, MSize, MObjectT,
                  MOther, MHidden };

// Base: flag:Boolean = true, count:int = 7, ratio:Number = 2.5, any (untyped), const label:String
// = "label", hidden:Object, method run, getter size.
W::Bytes BaseTraits()
{
    return W::Traits({W::SlotTrait(MFlag, 0, MBooleanT, 1, 0x0B), W::SlotTrait(MCount, 0, MIntT, 1, 0x03),
                      W::SlotTrait(MRatio, 0, MNumberT, 1, 0x06), W::SlotTrait(MAny, 0, 0),
                      ConstTrait(MLabel, MStringT, MLabel, 0x01), W::SlotTrait(MHidden, 0, MObjectT),
                      W::MethodTrait(MRun, 1, 0, 1), W::MethodTrait(MSize, 2, 0, 2)});
}

class ScriptBytecodeTraitsTest : public ScriptTest {
protected:
    void TearDown() override
    {
        VM->ClearExceptionPending();
        VM->SetException(ScriptValue());
        ScriptTest::TearDown();
        Blocks.clear();
    }
    // Loads a block into a domain (the default one unless given); null when it was refused.
    ScriptAbcFile* Load(const W::AbcTestBlock& block, ScriptAppDomain* domain = nullptr)
    {
        Blocks.push_back(block.Write());
        auto data = Ptr<AbcFile>::Adopt(new AbcFile);
        EXPECT_TRUE(AbcReader(Blocks.back().data(), Blocks.back().size()).ReadFile(*data));
        return VM->LoadFile(data.Get(), domain ? domain : VM->GetDefaultDomain(), false);
    }
    const ScriptSlotRecord* SlotOf(ScriptTraits* traits, const char* name)
    {
        const int64_t index = traits->GetSlots().FindSlot(Str(name), VM->GetPublicNamespace());
        return index < 0 ? nullptr : traits->GetSlots().GetRecord(index);
    }
    std::string Read(ScriptObject* object, const char* name)
    {
        ScriptValue value;
        if (!object->GetProperty(Multiname(*VM, name), value)) return "<none>";
        return VM->ValueToString(value).ToCStr();
    }

    std::vector<W::Bytes> Blocks;
};

TEST_F(ScriptBytecodeTraitsTest, SlotsAreTypedAndLaidOutAfterTheParent)
{
    W::AbcTestBlock block = Block();
    block.Classes = {{BoundClass(MBase, 0, BaseTraits()), W::W().U30(0).U30(0)}};
    ScriptAbcFile* file = Load(block);
    ASSERT_NE(file, nullptr) << PendingNumber();
    ScriptClass* base = VM->GetClassByName("Base", 4, VM->GetDefaultDomain());
    ASSERT_NE(base, nullptr);
    ScriptNamedTraits* traits = base->GetInstanceTraits();

    struct Case {
        const char* Name;
        int Kind;
        int32_t Offset;
        bool ReadOnly;
    };
    // One Boolean, one int, two 8-byte kinds and two whole values after the plain object's bytes.
    const int32_t start = int32_t(VM->GetObjectTraits()->GetInstanceSize());
    ASSERT_EQ(start % 8, 0);
    const int32_t values = (start + 24 + 31) / 32 * 32;
    const Case cases[] = {
        {"flag", ScriptSlotRecord::Kind_Boolean, start, false},
        {"count", ScriptSlotRecord::Kind_Int, start + 4, false},
        {"ratio", ScriptSlotRecord::Kind_Number, start + 8, false},
        {"label", ScriptSlotRecord::Kind_String, start + 16, true},
        {"any", ScriptSlotRecord::Kind_Value, values, false},
    };
    for (const Case& c : cases) {
        const ScriptSlotRecord* slot = SlotOf(traits, c.Name);
        ASSERT_NE(slot, nullptr) << c.Name;
        EXPECT_EQ(slot->GetKind(), c.Kind) << c.Name;
        EXPECT_EQ(slot->GetOffset(), c.Offset) << c.Name;
        EXPECT_EQ(slot->IsReadOnly(), c.ReadOnly) << c.Name;
    }
    // The Object-typed slot in the private namespace is a whole value too, after "any".
    EXPECT_EQ(SlotOf(traits, "hidden"), nullptr) << "not public";
    EXPECT_EQ(traits->GetInstanceSize(), uint32_t(values + 64));
    EXPECT_EQ(SlotOf(traits, "run")->GetKind(), ScriptSlotRecord::Kind_Method);
    EXPECT_EQ(SlotOf(traits, "size")->GetKind(), ScriptSlotRecord::Kind_Getter);

    // A new object carries the declared defaults; an untyped slot without one is undefined, and a
    // constant refuses writes once the object is made.
    ScriptValue made;
    base->Construct(made, 0, nullptr, false);
    EXPECT_EQ(PendingNumber(), 0);
    auto* object = static_cast<ScriptObject*>(made.GetObject());
    EXPECT_EQ(Read(object, "flag"), "true");
    EXPECT_EQ(Read(object, "count"), "7");
    EXPECT_EQ(Read(object, "ratio"), "2.5");
    EXPECT_EQ(Read(object, "label"), "label");
    EXPECT_EQ(Read(object, "any"), "undefined");
    EXPECT_FALSE(object->SetProperty(Multiname(*VM, "label"), ScriptValue(Str("other"))));
    EXPECT_EQ(PendingNumber(), 1074);
    EXPECT_TRUE(object->SetProperty(Multiname(*VM, "count"), ScriptValue(Str("12"))));
    EXPECT_EQ(Read(object, "count"), "12");
    made.SetUndefined();
    file->Release();
}

TEST_F(ScriptBytecodeTraitsTest, SubclassesOverrideAndCompleteAccessors)
{
    W::AbcTestBlock block = Block();
    // Derived overrides run with method 0 and adds a setter for the inherited getter size, and a
    // Number slot of its own.
    block.Classes = {{BoundClass(MBase, 0, BaseTraits()), W::W().U30(0).U30(0)},
                     {BoundClass(MDerived, MBase,
                                 W::Traits({W::MethodTrait(MRun, 1 | 0x20, 0, 0), W::MethodTrait(MSize, 3, 0, 0),
                                            W::SlotTrait(MOther, 0, MNumberT)})),
                      W::W().U30(0).U30(0)}};
    ScriptAbcFile* file = Load(block);
    ASSERT_NE(file, nullptr) << PendingNumber();
    ScriptNamedTraits* base = VM->GetClassByName("Base", 4, VM->GetDefaultDomain())->GetInstanceTraits();
    ScriptClass* derivedClass = VM->GetClassByName("Derived", 7, VM->GetDefaultDomain());
    ASSERT_NE(derivedClass, nullptr);
    ScriptNamedTraits* derived = derivedClass->GetInstanceTraits();

    // The override keeps the inherited record and index; only the subclass's table changes.
    const ScriptSlotRecord* run = SlotOf(derived, "run");
    EXPECT_EQ(run, SlotOf(base, "run"));
    const size_t runIndex = size_t(run->GetOffset());
    EXPECT_EQ(base->GetVTable()->GetEntry(runIndex).GetPrimaryBits(), 1u);
    EXPECT_EQ(derived->GetVTable()->GetEntry(runIndex).GetPrimaryBits(), 0u);
    EXPECT_EQ(derived->GetVTable()->GetEntry(runIndex).GetKind(), ScriptValue::Kind_MethodInfo);

    // The setter meets the inherited getter in a record of the subclass; the base keeps its getter.
    const ScriptSlotRecord* size = SlotOf(derived, "size");
    EXPECT_NE(size, SlotOf(base, "size"));
    EXPECT_EQ(size->GetKind(), ScriptSlotRecord::Kind_GetterSetter);
    EXPECT_EQ(SlotOf(base, "size")->GetKind(), ScriptSlotRecord::Kind_Getter);
    const size_t sizeIndex = size_t(size->GetOffset());
    EXPECT_EQ(derived->GetVTable()->GetEntry(sizeIndex).GetPrimaryBits(), 2u);
    EXPECT_EQ(derived->GetVTable()->GetEntry(sizeIndex + 1).GetPrimaryBits(), 0u);

    // Own storage starts where the parent's ends.
    EXPECT_EQ(SlotOf(derived, "other")->GetOffset(), int32_t(base->GetInstanceSize()));
    EXPECT_EQ(derived->GetInstanceSize(), base->GetInstanceSize() + 8);

    // A new Derived gets the Base defaults as well as its own.
    ScriptValue made;
    derivedClass->Construct(made, 0, nullptr, false);
    EXPECT_EQ(PendingNumber(), 0);
    auto* object = static_cast<ScriptObject*>(made.GetObject());
    EXPECT_EQ(Read(object, "count"), "7");
    EXPECT_EQ(Read(object, "other"), "NaN");
    made.SetUndefined();
    file->Release();
}

TEST_F(ScriptBytecodeTraitsTest, SlotIdsPlaceDeclaredSlotsAndFillTheRest)
{
    // Base mixes declared ids with slots left to the VM; Derived numbers its own from 1 again.
    W::AbcTestBlock block = Block();
    block.Classes = {{BoundClass(MBase, 0,
                                 W::Traits({W::SlotTrait(MCount, 0, MIntT), W::SlotTrait(MRatio, 1, MNumberT),
                                            W::SlotTrait(MFlag, 0, MBooleanT), W::SlotTrait(MAny, 3, 0),
                                            W::MethodTrait(MRun, 1, 2, 0)})),
                      W::W().U30(0).U30(0)},
                     {BoundClass(MDerived, MBase, W::Traits({W::SlotTrait(MOther, 0, MNumberT)})),
                      W::W().U30(0).U30(0)}};
    ScriptAbcFile* file = Load(block);
    ASSERT_NE(file, nullptr) << PendingNumber();
    ScriptNamedTraits* base = VM->GetClassByName("Base", 4, VM->GetDefaultDomain())->GetInstanceTraits();
    ScriptNamedTraits* derived = VM->GetClassByName("Derived", 7, VM->GetDefaultDomain())->GetInstanceTraits();

    struct Case {
        ScriptNamedTraits* Traits;
        uint64_t Id;
        const char* Name; // null: no slot has the id
    };
    const Case cases[] = {
        {base, 1, "ratio"}, {base, 3, "any"},   {base, 2, "count"}, {base, 4, "flag"},
        {base, 0, nullptr}, {base, 5, nullptr}, {derived, 1, "other"}, {derived, 2, nullptr},
    };
    for (const Case& c : cases) {
        const int64_t index = c.Traits->FindSlotOfId(c.Id);
        if (!c.Name) {
            EXPECT_LT(index, 0) << c.Id;
            continue;
        }
        ASSERT_GE(index, 0) << c.Name;
        EXPECT_EQ(c.Traits->GetSlots().GetRecord(index), SlotOf(c.Traits, c.Name)) << c.Name;
    }
    file->Release();
}

TEST_F(ScriptBytecodeTraitsTest, PrivateNamespacesOfOneUriStayApart)
{
    // Base's private "hidden" (namespace 2, the empty URI) and Derived's private "hidden" in a
    // second private namespace with the same empty URI are two members, whatever their kinds.
    const struct {
        const char* What;
        W::Bytes DerivedTraits;
        int Kind;
    } cases[] = {
        {"a private method", W::Traits({W::MethodTrait(MHidden + 1, 1, 0, 1)}), ScriptSlotRecord::Kind_Method},
        {"a private slot", W::Traits({W::SlotTrait(MHidden + 1, 0, MIntT)}), ScriptSlotRecord::Kind_Int},
    };
    for (const auto& c : cases) {
        W::AbcTestBlock block = Block();
        block.Namespaces.push_back({0x05, 0});
        block.Multinames.push_back(W::QName(3, 16));
        block.Classes = {{BoundClass(MBase, 0, BaseTraits()), W::W().U30(0).U30(0)},
                         {BoundClass(MDerived, MBase, c.DerivedTraits), W::W().U30(0).U30(0)}};
        ScriptAppDomain* domain = VM->MakeChildDomain(VM->GetDefaultDomain());
        ScriptAbcFile* file = Load(block, domain);
        ASSERT_NE(file, nullptr) << c.What << " " << PendingNumber();
        instance::Namespace* baseNs = file->GetNamespace(2);
        instance::Namespace* derivedNs = file->GetNamespace(3);
        ASSERT_NE(baseNs, nullptr);
        EXPECT_NE(baseNs, derivedNs) << c.What;
        EXPECT_EQ(file->GetNamespace(3), derivedNs) << c.What;
        ScriptClass* derived = VM->GetClassByName("Derived", 7, domain);
        ASSERT_NE(derived, nullptr) << c.What;
        const ScriptSlotTable& slots = derived->GetInstanceTraits()->GetSlots();
        const int64_t inherited = slots.FindSlot(Str("hidden"), baseNs);
        const int64_t own = slots.FindSlot(Str("hidden"), derivedNs);
        ASSERT_GE(inherited, 0) << c.What;
        ASSERT_GE(own, 0) << c.What;
        EXPECT_NE(inherited, own) << c.What;
        EXPECT_EQ(slots.GetRecord(inherited)->GetKind(), ScriptSlotRecord::Kind_Value) << c.What;
        EXPECT_EQ(slots.GetRecord(own)->GetKind(), c.Kind) << c.What;
        file->Release();
        VM->DetachDomain(domain);
        domain->Release();
    }
}

TEST_F(ScriptBytecodeTraitsTest, HostileTraitListsAreRefused)
{
    struct Case {
        const char* What;
        W::Bytes BaseTraits;
        W::Bytes DerivedTraits;
        uint32_t DerivedSuper;
        int32_t Error;
    };
    const W::Bytes none = W::Traits({});
    const Case cases[] = {
        {"a slot bound twice", W::Traits({W::SlotTrait(MCount, 0, MIntT), W::SlotTrait(MCount, 0, MNumberT)}), none, 0,
         1053},
        {"a method bound twice", W::Traits({W::MethodTrait(MRun, 1, 0, 0), W::MethodTrait(MRun, 1, 0, 1)}), none, 0,
         1053},
        {"a method and a getter of one name", W::Traits({W::MethodTrait(MRun, 1, 0, 0), W::MethodTrait(MRun, 2, 0, 1)}),
         none, 0, 1053},
        {"a method over a data slot", W::Traits({W::SlotTrait(MRun, 0, 0), W::MethodTrait(MRun, 1, 0, 0)}), none, 0,
         1053},
        {"a slot id beyond the list", W::Traits({W::SlotTrait(MCount, 9, MIntT)}), none, 0, 1053},
        {"two slots declaring one id", W::Traits({W::SlotTrait(MCount, 1, MIntT), W::SlotTrait(MRatio, 1, MNumberT)}),
         none, 0, 1053},
        {"a slot named by the any name", W::Traits({W::SlotTrait(0, 0, MIntT)}), none, 0, 1014},
        {"an override of a final method", W::Traits({W::MethodTrait(MRun, 1 | 0x10, 0, 0)}),
         W::Traits({W::MethodTrait(MRun, 1 | 0x20, 0, 1)}), MBase, 1053},
        {"a getter over an inherited method", W::Traits({W::MethodTrait(MRun, 1, 0, 0)}),
         W::Traits({W::MethodTrait(MRun, 2, 0, 1)}), MBase, 1053},
        {"a slot over an inherited slot", W::Traits({W::SlotTrait(MCount, 0, MIntT)}),
         W::Traits({W::SlotTrait(MCount, 0, MIntT)}), MBase, 1053},
        {"a class that extends itself", none, none, MDerived, 1014},
    };
    for (const Case& c : cases) {
        W::AbcTestBlock block = Block();
        block.Classes = {{BoundClass(MBase, 0, c.BaseTraits), W::W().U30(0).U30(0)},
                         {BoundClass(MDerived, c.DerivedSuper, c.DerivedTraits), W::W().U30(0).U30(0)}};
        // A domain per case, so no case sees another's classes.
        ScriptAppDomain* domain = VM->MakeChildDomain(VM->GetDefaultDomain());
        ScriptAbcFile* file = Load(block, domain);
        EXPECT_EQ(file, nullptr) << c.What;
        EXPECT_EQ(PendingNumber(), c.Error) << c.What;
        if (file) file->Release();
        VM->DetachDomain(domain);
        domain->Release();
    }
}

TEST_F(ScriptBytecodeTraitsTest, ClassesRegisterInAnyOrderOrNotAtAll)
{
    // Derived is listed before the Base it extends: both are made.
    W::AbcTestBlock block = Block();
    block.Classes = {{BoundClass(MDerived, MBase, W::Traits({})), W::W().U30(0).U30(0)},
                     {BoundClass(MBase, 0, W::Traits({})), W::W().U30(0).U30(0)}};
    ScriptAppDomain* domain = VM->MakeChildDomain(VM->GetDefaultDomain());
    ScriptAbcFile* file = Load(block, domain);
    ASSERT_NE(file, nullptr) << PendingNumber();
    EXPECT_EQ(file->GetRegisteredCount(), 2u);
    ScriptClass* derived = VM->GetClassByName("Derived", 7, domain);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->GetParentClass(), VM->GetClassByName("Base", 4, domain));
    file->Release();
    VM->DetachDomain(domain);
    domain->Release();

    // A class that cannot be made takes the file's other classes out of the domain with it:
    // a parent that resolves nowhere (nothing raised), or members refused (the error stays).
    struct Case {
        const char* What;
        uint32_t Super;
        W::Bytes Traits;
        int32_t Error;
    };
    const Case cases[] = {
        {"an unknown parent", MOther, W::Traits({}), 0},
        {"a member bound twice", 0, W::Traits({W::MethodTrait(MRun, 1, 0, 0), W::MethodTrait(MRun, 1, 0, 0)}), 1053},
    };
    for (const Case& c : cases) {
        W::AbcTestBlock bad = Block();
        bad.Classes = {{BoundClass(MBase, 0, W::Traits({})), W::W().U30(0).U30(0)},
                       {BoundClass(MDerived, c.Super, c.Traits), W::W().U30(0).U30(0)}};
        domain = VM->MakeChildDomain(VM->GetDefaultDomain());
        EXPECT_EQ(Load(bad, domain), nullptr) << c.What;
        EXPECT_EQ(PendingNumber(), c.Error) << c.What;
        EXPECT_EQ(VM->GetClassByName("Base", 4, domain), nullptr) << c.What;
        PendingNumber();
        VM->DetachDomain(domain);
        domain->Release();
    }
}

TEST_F(ScriptBytecodeTraitsTest, MethodBodiesGetActivationTraitsOnce)
{
    W::AbcTestBlock block = Block();
    const W::Bytes code = W::W().U8(0x47); // returnvoid
    // Body 0: count:int = 7 and an untyped slot; body 1 binds count twice.
    block.Bodies = {W::Body(0, code, W::W().U30(0),
                            W::Traits({W::SlotTrait(MCount, 1, MIntT, 1, 0x03), W::SlotTrait(MAny, 2, 0)})),
                    W::Body(1, code, W::W().U30(0),
                            W::Traits({W::SlotTrait(MCount, 0, MIntT), W::SlotTrait(MCount, 0, MIntT)}))};
    ScriptAbcFile* file = Load(block);
    ASSERT_NE(file, nullptr) << PendingNumber();

    ActivationTraits* traits = file->GetActivationTraits(0);
    ASSERT_NE(traits, nullptr) << PendingNumber();
    EXPECT_EQ(file->GetActivationTraits(0), traits);
    EXPECT_EQ(traits->GetTypeNumber(), uint32_t(ScriptTraits::Type_Activation));
    EXPECT_TRUE(traits->IsDynamic());
    EXPECT_EQ(traits->GetParent(), nullptr);
    ASString name(*Strings);
    traits->GetName(name);
    EXPECT_STREQ(name.ToCStr(), "activation@");
    EXPECT_EQ(SlotOf(traits, "count")->GetKind(), ScriptSlotRecord::Kind_Int);
    EXPECT_EQ(SlotOf(traits, "any")->GetKind(), ScriptSlotRecord::Kind_Value);

    ScriptValue made;
    traits->MakeObject(made);
    ASSERT_TRUE(made.IsObjectKind());
    auto* object = static_cast<ScriptObject*>(made.GetObject());
    EXPECT_EQ(Read(object, "count"), "7");
    EXPECT_EQ(Read(object, "any"), "undefined");
    made.SetUndefined();

    // A refused trait list leaves nothing cached and is refused again; bad indexes find nothing.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(file->GetActivationTraits(1), nullptr);
        EXPECT_EQ(PendingNumber(), 1053);
    }
    EXPECT_EQ(file->GetActivationTraits(2), nullptr);
    EXPECT_EQ(file->GetActivationTraits(-1), nullptr);
    EXPECT_EQ(PendingNumber(), 0);
    file->Release();
}

} // namespace
