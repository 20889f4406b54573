// Unloading a bytecode file: its names leave the VM once, while what scripts already hold of it
// (functions, classes, their objects) runs on, also when the file is unloaded by its own running
// code; an emptied child domain leaves its parent's list yet still finds the parent's classes.
#include "AbcProgramWriter.h"
#include "ScriptTestSupport.h"

#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"
#include "ui/script/AbcScriptGlobal.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptPropertyRef.h"
#include "ui/script/classes/ClassRegistration.h"

#include <string>
#include <vector>

using namespace Vantorium::Wqo;
using Vantorium::Ptr;
using abctest::AbcProgram;
using abctest::Bytes;
using abctest::W;
namespace op = abctest::op;

namespace {

// The file the hook unloads, and what its unload answered.
ScriptAbcFile* gUnloading = nullptr;
bool gAnswer = false;

void UnloadHook(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    gAnswer = gUnloading && gUnloading->Unload();
}
const MethodThunkEntry RowUnload{UnloadHook, nullptr, "unload", nullptr,
                                 MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)};

// Class K; double(x) gives x * 2; work(h) calls h() and then gives 7; quadruple(x) gives
// double(x) * 2, calling double from the run loop by name.
AbcProgram Program()
{
    AbcProgram p;
    const uint32_t k = p.Name("K");
    const uint32_t doubleName = p.Name("double");
    const uint32_t object = p.Name("Object");
    const uint32_t instanceInit = p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0)
                                                   .U8(op::ConstructSuper).U30(0).U8(op::ReturnVoid));
    const uint32_t classInit = p.Method({}, W().U8(op::ReturnVoid));
    p.Class(k, 0, instanceInit, classInit);
    const uint32_t twice = p.Method({0}, W().U8(op::GetLocal1).U8(op::PushByte).U8(2).U8(op::Multiply).U8(op::ReturnValue));
    const uint32_t work = p.Method({0}, W().U8(op::GetLocal1).U8(op::PushNull).U8(op::Call).U30(0).U8(op::Pop)
                                          .U8(op::PushByte).U8(7).U8(op::ReturnValue));
    const uint32_t quadruple = p.Method({0}, W().U8(op::FindPropStrict).U30(doubleName).U8(op::GetLocal1)
                                               .U8(op::CallProperty).U30(doubleName).U30(1).U8(op::PushByte).U8(2)
                                               .U8(op::Multiply).U8(op::ReturnValue));
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0).U8(op::GetLex).U30(object)
                              .U8(op::NewClass).U30(0).U8(op::InitProperty).U30(k).U8(op::ReturnVoid)),
             abctest::Traits({abctest::ClassTrait(k, 1, 0), abctest::MethodTrait(doubleName, 1, 2, twice),
                              abctest::MethodTrait(p.Name("work"), 1, 3, work),
                              abctest::MethodTrait(p.Name("quadruple"), 1, 4, quadruple)}));
    return p;
}

} // namespace

class ScriptAbcUnload : public ScriptTest {
protected:
    void TearDown() override
    {
        gUnloading = nullptr;
        VM->ClearExceptionPending();
        VM->SetException(ScriptValue());
        ScriptTest::TearDown();
        Blocks.clear();
    }
    // Loads the program into a domain and runs its script.
    ScriptAbcFile* Load(ScriptAppDomain* domain)
    {
        Blocks.push_back(Program().Write());
        auto data = Ptr<AbcFile>::Adopt(new AbcFile);
        EXPECT_TRUE(AbcReader(Blocks.back().data(), Blocks.back().size()).ReadFile(*data));
        data->Name = "unload.abc";
        return VM->LoadFile(data.Get(), domain, true);
    }
    ScriptValue Member(ScriptObject* object, const char* name)
    {
        ScriptValue out;
        EXPECT_TRUE(object->GetProperty(Multiname(*VM, name), out)) << name;
        return out;
    }
    std::string Text(const ScriptValue& value) { return VM->ValueToString(value).ToCStr(); }
    static ScriptValue Int(int32_t value)
    {
        ScriptValue v;
        v.SetInt32(value);
        return v;
    }
    ScriptValue Call(const ScriptValue& function, const ScriptValue& argument)
    {
        ScriptValue result;
        VM->Execute(function, ScriptValue(), result, 1, &argument);
        EXPECT_FALSE(VM->IsExceptionPending()) << PendingNumber();
        return result;
    }

    std::vector<Bytes> Blocks;
};

TEST_F(ScriptAbcUnload, NamesLeaveOnceWhileHeldFunctionsClassesAndObjectsRunOn)
{
    ScriptPtr<ScriptAppDomain> child;
    child.Pick(VM->MakeChildDomain(VM->GetDefaultDomain()));
    const struct {
        const char* Name;
        bool FromItsOwnCode;
        ScriptAppDomain* Domain;
    } cases[] = {{"by the test, in the default domain", false, VM->GetDefaultDomain()},
                 {"by its own running method, in a child domain", true, child.Get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScriptPtr<ScriptAbcFile> file;
        file.Pick(Load(c.Domain));
        ASSERT_TRUE(file) << PendingNumber();
        ScriptPtr<AbcScriptGlobal> global(file->GetScriptGlobal(0));
        const ScriptValue twice = Member(global.Get(), "double");
        const ScriptValue work = Member(global.Get(), "work");
        const ScriptValue quadruple = Member(global.Get(), "quadruple");
        const ScriptValue k = Member(global.Get(), "K");
        ScriptClass* before = VM->GetClassByName("K", 1, c.Domain);
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(Text(Call(twice, Int(21))), "42") << "traced before the unload";
        // Calls from the run loop: the second one comes from a site that knows its target.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(Text(Call(quadruple, Int(5))), "20");
        const size_t globals = VM->GetGlobalCount();

        if (c.FromItsOwnCode) {
            // The running method's traced code must outlive the unload it asked for.
            gUnloading = file.Get();
            gAnswer = false;
            ScriptValue hook;
            hook.SetRaw(ScriptValue::Kind_Thunk, uint64_t(reinterpret_cast<uintptr_t>(&RowUnload)), 0);
            EXPECT_EQ(Text(Call(work, hook)), "7");
            EXPECT_TRUE(gAnswer);
        } else {
            EXPECT_TRUE(file->Unload());
        }
        EXPECT_FALSE(file->Unload()) << "a second unload changes nothing";

        EXPECT_EQ(VM->GetFileCount(), 0u);
        EXPECT_EQ(VM->FindFile("unload.abc", c.Domain), nullptr);
        EXPECT_EQ(VM->GetClassByName("K", 1, c.Domain), nullptr);
        EXPECT_EQ(VM->GetGlobalCount(), globals - 1);
        EXPECT_FALSE(VM->FindPropertyInScopes(Multiname(*VM, "work"), nullptr, c.Domain).IsFound());
        EXPECT_FALSE(VM->IsExceptionPending());

        // What was held runs on, traced again where its code went.
        EXPECT_EQ(Text(Call(twice, Int(4))), "8");
        // Nothing the run loop kept of the callee's old code is used again.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(Text(Call(quadruple, Int(3))), "12");
        ScriptValue made;
        auto* kClass = static_cast<ScriptClass*>(k.GetObject());
        kClass->Construct(made, 0, nullptr, false);
        EXPECT_FALSE(VM->IsExceptionPending()) << PendingNumber();
        EXPECT_TRUE(VM->IsOfType(made, before->GetClassTraits()));
        made.SetUndefined();
    }
    // The default domain stays in its tree; the emptied child left its parent's list but still
    // reaches the classes above it, and a new load into it defines K afresh.
    EXPECT_EQ(VM->GetDefaultDomain()->GetParent(), VM->GetSystemDomain());
    EXPECT_EQ(VM->GetDefaultDomain()->GetChildCount(), 0u);
    EXPECT_EQ(child->GetParent(), VM->GetDefaultDomain());
    EXPECT_NE(VM->GetClassByName("Object", 6, child.Get()), nullptr);
    ScriptPtr<ScriptAbcFile> again;
    again.Pick(Load(child.Get()));
    ASSERT_TRUE(again) << PendingNumber();
    EXPECT_NE(VM->GetClassByName("K", 1, child.Get()), nullptr);
    EXPECT_TRUE(again->Unload());
    again.Reset();
    child.Reset();
    Collector->ForceCollect(nullptr, 1);
}

// Shut down with a parent and a child domain that both hold files: each is a cycle of a domain
// and its files, so the collector frees the two domains together, in whichever order its scan
// takes them; neither may touch the other once it is gone (the sanitizer build sees it).
class ScriptDomainShutdown : public ScriptAbcUnload, public ::testing::WithParamInterface<bool> {};

TEST_P(ScriptDomainShutdown, ParentAndChildDomainsGoTogetherInEitherOrder)
{
    const bool childFirst = GetParam(); // which domain the test lets go of first
    ScriptPtr<ScriptAppDomain> parent, child;
    parent.Pick(VM->MakeChildDomain(VM->GetDefaultDomain()));
    child.Pick(VM->MakeChildDomain(parent.Get()));
    ASSERT_TRUE(parent && child);
    // The child's file first: a class the parent already had would be a second definition.
    ScriptPtr<ScriptAbcFile> files[2];
    files[0].Pick(Load(child.Get()));
    files[1].Pick(Load(parent.Get()));
    ASSERT_TRUE(files[0] && files[1]) << PendingNumber();
    EXPECT_TRUE(VM->DetachDomain(parent.Get()));
    EXPECT_EQ(child->GetParent(), parent.Get());
    for (auto& file : files) file.Reset();
    if (childFirst) {
        child.Reset();
        parent.Reset();
    } else {
        parent.Reset();
        child.Reset();
    }
    Collector->ForceCollect(nullptr, 1);
    // TearDown destroys the VM and finds every collectable gone.
}

INSTANTIATE_TEST_SUITE_P(Orders, ScriptDomainShutdown, ::testing::Bool());
