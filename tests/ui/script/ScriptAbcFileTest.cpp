// ABC blocks as loaded files: the caches of strings, namespaces and namespace sets, constants,
// type multinames resolved to classes, default values and return-value coercion through a call
// frame, class registration and the VM's file list, and blocks loaded when the VM starts.
#include "AbcTestWriter.h"
#include "ScriptTestSupport.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/ScriptValueArray.h"
#include "ui/script/ScriptVM.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/classes/Namespace.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

// A sealed class record (flags 0x01) or another one, with a super name (0: none).
abctest::Bytes ClassRecord(uint32_t name, uint32_t method, uint32_t super = 0, uint32_t flags = 0x01)
{
    return abctest::W().U30(name).U30(super).U8(flags).U30(0).U30(method).U30(0);
}

// Strings: 1 "int", 2 "flash.geom", 3 "Fresh", 4 "void", 5 "Vector", 6 "__AS3__.vec", 7 "Error",
// 8 "vantorium.wqo.ui", 9 "Number", 10 "Point". Namespaces: 1 the public package "", 2 flash.geom,
// 3 __AS3__.vec, 4 private flash.geom, 5 vantorium.wqo.ui. Multinames: 1 int, 2 Fresh, 3 void,
// 4 Vector, 5 Vector.<int>, 6 Error in the set {2, 1}, 7 Number, 8 Vector.<Vector.<int>>,
// 9 ui.Point, 10 a run-time name. Methods: 0 returns nothing declared, 1 Fresh, 2 Vector.<int>,
// 3 Error.
abctest::AbcTestBlock Block(bool withClasses, bool withScript)
{
    abctest::AbcTestBlock b;
    b.Ints = {uint32_t(-5)};
    b.UInts = {300};
    b.Doubles = {2.5};
    b.Strings = {"int", "flash.geom", "Fresh", "void", "Vector", "__AS3__.vec", "Error", "vantorium.wqo.ui", "Number",
                 "Point"};
    b.Namespaces = {{0x16, 0}, {0x16, 2}, {0x16, 6}, {0x05, 2}, {0x16, 8}};
    b.NamespaceSets = {{2, 1}};
    b.Multinames = {abctest::QName(1, 1), abctest::QName(1, 3), abctest::QName(1, 4), abctest::QName(3, 5),
                    abctest::TypeName(4, 1), abctest::SetName(7, 1), abctest::QName(1, 9), abctest::TypeName(4, 5),
                    abctest::QName(5, 10), abctest::W().U8(0x11)};
    b.Methods = {abctest::Signature({}), abctest::Signature({}, 2), abctest::Signature({}, 5),
                 abctest::Signature({}, 6)};
    if (withClasses) {
        b.Classes = {{ClassRecord(1, 0), abctest::W().U30(0).U30(0)},
                     {ClassRecord(2, 0), abctest::W().U30(0).U30(0)},
                     {ClassRecord(9, 0), abctest::W().U30(0).U30(0)}};
    }
    if (withScript) b.Scripts = {abctest::W().U30(0).U30(0)};
    // Method 0, the classes' and the script's initialiser, returns at once.
    b.Bodies = {abctest::Body(0, abctest::W().U8(0x47))};
    return b;
}

} // namespace

class ScriptAbcFileTest : public ScriptTest {
protected:
    void TearDown() override
    {
        VM->ClearExceptionPending();
        VM->SetException(ScriptValue());
        ScriptTest::TearDown();
        Blocks.clear();
    }
    // Reads a block; the bytes stay with the fixture as long as the file.
    Ptr<AbcFile> Read(const abctest::AbcTestBlock& block)
    {
        Blocks.push_back(block.Write());
        auto data = Ptr<AbcFile>::Adopt(new AbcFile);
        EXPECT_TRUE(AbcReader(Blocks.back().data(), Blocks.back().size()).ReadFile(*data));
        return data;
    }
    // A file in the default domain without loading it (count 1 for the caller).
    ScriptAbcFile* Open(const abctest::AbcTestBlock& block, ScriptAppDomain* domain = nullptr)
    {
        Ptr<AbcFile> data = Read(block);
        void* memory = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptAbcFile));
        return new (memory) ScriptAbcFile(*VM, data.Get(), domain ? domain : VM->GetDefaultDomain());
    }
    std::string Text(const ScriptValue& value) { return VM->ValueToString(value).ToCStr(); }

    std::vector<abctest::Bytes> Blocks;
};

TEST_F(ScriptAbcFileTest, EachPoolEntryIsConvertedOnce)
{
    ScriptAbcFile* file = Open(Block(false, false));
    EXPECT_EQ(VM->GetFileCount(), 1u) << "a file lists itself";
    ASStringNode* text = file->GetString(3);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->pData, "Fresh");
    EXPECT_EQ(file->GetString(3), text);
    EXPECT_EQ(file->GetString(0), Strings->GetEmptyStringNode());
    EXPECT_EQ(file->GetString(11), nullptr);
    EXPECT_EQ(file->GetString(-1), nullptr);

    instance::Namespace* geom = file->GetNamespace(2);
    ASSERT_NE(geom, nullptr);
    EXPECT_EQ(file->GetNamespace(2), geom);
    EXPECT_STREQ(geom->GetUri().ToCStr(), "flash.geom");
    EXPECT_EQ(file->GetNamespace(1), VM->GetPublicNamespace());
    EXPECT_EQ(file->GetNamespace(4)->GetKind(), NamespaceKind::Private);
    EXPECT_EQ(file->GetNamespace(6), nullptr);
    instance::Namespace* versioned = file->GetNamespaceOfPair(2, 3);
    ASSERT_NE(versioned, nullptr);
    EXPECT_STREQ(versioned->GetUri().ToCStr(), "flash.geom$__AS3__.vec");
    EXPECT_EQ(file->GetNamespaceOfPair(2, 3), versioned);
    EXPECT_EQ(file->GetNamespaceOfPair(2, 9), nullptr);

    ScriptNamespaceSet* set = file->GetNamespaceSet(1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(file->GetNamespaceSet(1), set);
    ASSERT_EQ(set->GetCount(), 2u);
    EXPECT_EQ(set->Get(0), geom);
    EXPECT_EQ(set->Get(1), VM->GetPublicNamespace());
    EXPECT_EQ(file->GetNamespaceSet(0), nullptr);
    EXPECT_EQ(file->GetNamespaceSet(2), nullptr);
    EXPECT_EQ(file->GetMultinameRecord(11), nullptr);
    file->Release();
    EXPECT_EQ(VM->GetFileCount(), 0u) << "a dying file leaves the list";
}

TEST_F(ScriptAbcFileTest, ConstantsByKind)
{
    ScriptAbcFile* file = Open(Block(false, false));
    const struct {
        int64_t Index;
        uint32_t Kind;
        ScriptValue::Kind Expected;
        const char* Text;
    } cases[] = {
        {1, 0x0C, ScriptValue::Kind_Object, "null"},       {1, 0x0A, ScriptValue::Kind_Boolean, "false"},
        {1, 0x0B, ScriptValue::Kind_Boolean, "true"},      {1, 0x03, ScriptValue::Kind_Int, "-5"},
        {1, 0x04, ScriptValue::Kind_UInt, "300"},          {1, 0x06, ScriptValue::Kind_Number, "2.5"},
        {3, 0x01, ScriptValue::Kind_String, "Fresh"},      {2, 0x16, ScriptValue::Kind_Namespace, "flash.geom"},
        {2, 0x08, ScriptValue::Kind_Namespace, "flash.geom"}, {1, 0x42, ScriptValue::Kind_Undefined, "undefined"},
        {0, 0x0B, ScriptValue::Kind_Undefined, "undefined"}, {1, 0x00, ScriptValue::Kind_Undefined, "undefined"},
        {9, 0x03, ScriptValue::Kind_Undefined, "undefined"},
    };
    for (const auto& c : cases) {
        ScriptValue value;
        file->GetConstant(value, c.Index, c.Kind);
        EXPECT_EQ(value.GetKind(), c.Expected) << c.Kind;
        EXPECT_EQ(Text(value), c.Text) << c.Kind;
    }
    file->Release();
}

TEST_F(ScriptAbcFileTest, TypeNamesResolveToClassesAndDefaults)
{
    using B = ScriptVM::Builtin;
    ScriptAbcFile* file = Open(Block(false, false));
    const struct {
        int64_t Index;
        ScriptClassTraits* Expected;
    } cases[] = {
        {0, VM->GetBuiltinClassTraits(B::Class)},
        {1, VM->GetBuiltinClassTraits(B::Int)},
        {2, nullptr},
        {3, VM->GetBuiltinClassTraits(B::Object)},
        {4, VM->GetBuiltinClassTraits(B::Vector)},
        {5, VM->GetBuiltinClassTraits(B::VectorInt)},
        {7, VM->GetBuiltinClassTraits(B::Number)},
        // Vector.<Vector.<int>>: the object vector class of Vector$int.
        {8, VM->GetClassByName("Vector.<Vector.<int>>", 21, nullptr)->GetClassTraits()},
        {9, nullptr},
        {10, nullptr},
        {11, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(VM->ResolveMultiname(*file, c.Index), c.Expected) << c.Index;
    // A name in a namespace set reaches the registry namespace by namespace.
    ScriptClassTraits* error = VM->ResolveMultiname(*file, 6);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetInstanceTraits()->GetClass(), VM->GetClassByName("Error", 5, nullptr));

    const struct {
        int64_t Index;
        ScriptValue::Kind Kind;
    } defaults[] = {{0, ScriptValue::Kind_Undefined}, {2, ScriptValue::Kind_Undefined}, {1, ScriptValue::Kind_Int},
                    {6, ScriptValue::Kind_Object},    {7, ScriptValue::Kind_Number}};
    for (const auto& d : defaults) {
        ScriptValue value;
        VM->GetDefaultValue(*file, d.Index, value);
        EXPECT_EQ(value.GetKind(), d.Kind) << d.Index;
    }
    ScriptValue nan;
    VM->GetDefaultValue(*file, 7, nan);
    EXPECT_TRUE(std::isnan(nan.GetNumber()));
    file->Release();
}

TEST_F(ScriptAbcFileTest, ReturnValuesAreCoercedToTheFramesDeclaredType)
{
    ScriptAbcFile* file = Open(Block(false, false));
    ScriptValue five, out;
    five.SetInt32(5);
    const struct {
        int32_t Method;
        int32_t Error; // 0: accepted
    } cases[] = {{0, 0}, {1, 1014}, {2, 1034}, {3, 1034}, {7, 1014}};
    for (const auto& c : cases) {
        CallFrame* frame = VM->GetCallFrames().Push();
        ASSERT_NE(frame, nullptr);
        frame->pFile = file;
        frame->MethodIndex = c.Method;
        EXPECT_EQ(VM->CoerceReturnValue(five, out), c.Error == 0) << c.Method;
        EXPECT_EQ(PendingNumber(), c.Error) << c.Method;
        if (c.Error == 1014) EXPECT_TRUE(VM->IsOfTypeName(VM->GetException(), "TypeError", nullptr));
        VM->GetCallFrames().Pop();
    }
    file->Release();
}

TEST_F(ScriptAbcFileTest, LoadingRegistersClassesAndKeepsTheFileList)
{
    ScriptAppDomain* child = VM->MakeChildDomain(VM->GetDefaultDomain());
    Ptr<AbcFile> data = Read(Block(true, false));
    data->Name = "ui.abc";
    ScriptAbcFile* file = VM->LoadFile(data.Get(), child, true);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(VM->IsLoadingFile());
    EXPECT_EQ(VM->GetFileCount(), 1u);
    EXPECT_EQ(file->GetDomain(), child);
    ScriptAbcFile* found = VM->FindFile("ui.abc", child);
    EXPECT_EQ(found, file);
    if (found) found->Release();
    EXPECT_EQ(VM->FindFile("ui.abc", VM->GetDefaultDomain()), nullptr);
    EXPECT_EQ(VM->FindFile("other.abc", child), nullptr);
    {
        ScriptPtrArray<ScriptAbcFile> list;
        EXPECT_EQ(VM->GetFiles(list), 1u);
        ASSERT_EQ(list.GetSize(), 1u);
        EXPECT_EQ(list[0].Get(), file);
    }

    // The running code's domain is its file's.
    CallFrame* frame = VM->GetCallFrames().Push();
    frame->pFile = file;
    EXPECT_EQ(VM->GetFrameAppDomain(), child);
    VM->GetCallFrames().Pop();
    EXPECT_EQ(VM->GetFrameAppDomain(), VM->GetDefaultDomain());

    // The class the file defines is registered in its domain, once; int is left to the system
    // domain and the middleware's own package is never registered from a file.
    EXPECT_EQ(file->GetRegisteredCount(), 1u);
    ScriptClass* fresh = VM->GetClassByName("Fresh", 5, child);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(VM->GetClassByName("Fresh", 5, VM->GetDefaultDomain()), nullptr);
    EXPECT_EQ(fresh->GetClassTraits(), file->GetClassTraits(1));
    ScriptNamedTraits* traits = fresh->GetInstanceTraits();
    EXPECT_EQ(traits->GetAbcFile(), data.Get());
    EXPECT_FALSE(traits->IsDynamic()) << "a sealed record";
    EXPECT_NE(traits->GetFlags() & ScriptTraits::Flag_ScriptDefined, 0u);
    EXPECT_EQ(traits->GetParent(), VM->GetObjectTraits());
    EXPECT_EQ(VM->GetClassByName("vantorium.wqo.ui.Point", 22, child), nullptr);
    ScriptValue made;
    fresh->Construct(made, 0, nullptr, false);
    EXPECT_TRUE(VM->IsOfType(made, fresh->GetClassTraits()));
    EXPECT_TRUE(VM->IsOfType(made, VM->GetBuiltinClassTraits(ScriptVM::Builtin::Object)));
    made.SetUndefined();

    // A class of a second file extends the first file's class.
    abctest::AbcTestBlock sub = Block(false, false);
    sub.Strings.push_back("Sub");
    sub.Multinames.push_back(abctest::QName(1, 11));
    sub.Classes = {{ClassRecord(11, 0, 2, 0x02), abctest::W().U30(0).U30(0)}};
    ScriptAbcFile* second = VM->LoadFile(Read(sub).Get(), child, false);
    ASSERT_NE(second, nullptr);
    ScriptClass* subclass = VM->GetClassByName("Sub", 3, child);
    ASSERT_NE(subclass, nullptr);
    EXPECT_EQ(subclass->GetParentClass(), fresh);
    EXPECT_TRUE(subclass->GetInstanceTraits()->IsDynamic());
    EXPECT_NE(subclass->GetInstanceTraits()->GetFlags() & ScriptTraits::Flag_Final, 0u);
    second->Release();

    EXPECT_TRUE(VM->RemoveFile(file));
    EXPECT_FALSE(VM->RemoveFile(file));
    file->Release();
    // The files' classes keep the domain's table and the files alive together: once the domain
    // leaves the tree, one collection takes the domain, its classes and both files.
    EXPECT_EQ(VM->GetFileCount(), 1u);
    EXPECT_TRUE(VM->DetachDomain(child));
    child->Release();
    Collector->ForceCollect(nullptr, 1);
    EXPECT_EQ(VM->GetFileCount(), 0u);

    // A class whose parent does not resolve is not made; with nothing registered the load fails.
    abctest::AbcTestBlock orphan = Block(false, false);
    orphan.Classes = {{ClassRecord(2, 0, 9), abctest::W().U30(0).U30(0)}};
    EXPECT_EQ(VM->LoadFile(Read(orphan).Get(), VM->GetDefaultDomain(), false), nullptr);
    EXPECT_EQ(VM->GetFileCount(), 0u);
    EXPECT_FALSE(VM->IsExceptionPending());
    // A script's initialiser runs as the file starts; one without a body is refused (VerifyError
    // 1001) and the file goes again.
    ScriptAbcFile* started = VM->LoadFile(Read(Block(false, true)).Get(), VM->GetDefaultDomain(), true);
    ASSERT_NE(started, nullptr) << PendingNumber();
    EXPECT_EQ(started->GetScriptCount(), 1u);
    started->Release();
    abctest::AbcTestBlock bodiless = Block(false, true);
    bodiless.Bodies.clear();
    EXPECT_EQ(VM->LoadFile(Read(bodiless).Get(), VM->GetDefaultDomain(), true), nullptr);
    EXPECT_EQ(PendingNumber(), 1001);
}

namespace {

class Startup : public ScriptStartupFiles {
public:
    size_t Count() const override { return Files.size(); }
    Ptr<AbcFile> Get(size_t index) const override { return Files[index]; }
    std::vector<Ptr<AbcFile>> Files;
};

} // namespace

TEST_F(ScriptAbcFileTest, StartUpBlocksLoadIntoTheDefaultDomain)
{
    // One VM per collector: the fixture's makes way for one with start-up blocks, first none.
    VM.reset();
    Startup none;
    VM = std::make_unique<ScriptVM>(nullptr, *Strings, *Collector, &none);
    ASSERT_TRUE(VM->IsReady());
    EXPECT_EQ(VM->GetGlobalCount(), 1u);
    EXPECT_EQ(VM->GetFileCount(), 0u);
    VM.reset();
    Startup startup;
    startup.Files.push_back(Read(Block(false, false)));
    startup.Files.push_back(Ptr<AbcFile>());
    VM = std::make_unique<ScriptVM>(nullptr, *Strings, *Collector, &startup);
    ASSERT_TRUE(VM->IsReady());
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_EQ(VM->GetGlobalCount(), 1u);
    // The VM drops its reference to each loaded file; one nobody holds is gone at once, with
    // its reference to the block.
    EXPECT_EQ(VM->GetFileCount(), 0u);
    EXPECT_EQ(startup.Files[0]->GetRefCount(), 1);
}

TEST_F(ScriptAbcFileTest, AFileHeldByItsMovieOutlivesTheVM)
{
    ScriptAbcFile* file = VM->LoadFile(Read(Block(true, false)).Get(), VM->GetDefaultDomain(), false);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->GetNamespace(2), nullptr);
    ASSERT_NE(file->GetString(3), nullptr);
    // Teardown leaves the list to itself: the file stays listed until the end and is not touched.
    VM.reset();
    file->Release();
    // Its class and the default domain's table hold it in a cycle, which a collection takes.
    Collector->ForceCollect(nullptr, 1);
    EXPECT_EQ(Collector->GetObjectCount(), 0u);
    VM = std::make_unique<ScriptVM>(nullptr, *Strings, *Collector);
}

TEST_F(ScriptAbcFileTest, FunctionTraitsAreKeptPerMethodForTheLastScopeChain)
{
    ScriptAbcFile* file = Open(Block(false, false));
    ScriptObject* outer = Object();
    ScriptObject* inner = Object();
    // Two arrays holding one chain, and a longer chain.
    ScriptValueArray first(VM->GetHeap()), same(VM->GetHeap()), longer(VM->GetHeap());
    ASSERT_TRUE(first.PushBack(ScriptValue(outer)) && same.PushBack(ScriptValue(outer)));
    ASSERT_TRUE(longer.PushBack(ScriptValue(outer)) && longer.PushBack(ScriptValue(inner)));
    outer->Release();
    inner->Release();

    ScriptPtr<ScriptNamedTraits> made(file->GetFunction(0, first));
    ASSERT_TRUE(made);
    EXPECT_NE(made.Get(), VM->GetFunctionTraits());
    EXPECT_EQ(made->GetTypeNumber(), uint32_t(ScriptTraits::Type_Function));
    EXPECT_EQ(made->GetClass(), VM->GetFunctionTraits()->GetClass());
    EXPECT_EQ(made->GetInstanceSize(), VM->GetFunctionTraits()->GetInstanceSize());
    EXPECT_EQ(file->GetFunction(0, same), made.Get()) << "the same chain in another array";
    ScriptPtr<ScriptNamedTraits> other(file->GetFunction(1, first));
    EXPECT_NE(other.Get(), made.Get()) << "one entry per method";
    EXPECT_EQ(file->GetFunction(0, first), made.Get()) << "another method's entry left it";

    ScriptPtr<ScriptNamedTraits> replaced(file->GetFunction(0, longer));
    EXPECT_NE(replaced.Get(), made.Get());
    EXPECT_EQ(file->GetFunction(0, longer), replaced.Get());
    EXPECT_NE(file->GetFunction(0, first), made.Get()) << "the longer chain took the method's only entry";
    EXPECT_EQ(file->GetFunction(4, first), VM->GetFunctionTraits()) << "no such method";
    EXPECT_FALSE(VM->IsExceptionPending());
    made.Reset();
    other.Reset();
    replaced.Reset();
    first.Clear();
    same.Clear();
    longer.Clear();
    file->Release();
}

TEST(ScriptAbcFileFunctionCache, TraitsThatCannotBeMadeAnswerFunctionsOwnAndAreNotKept)
{
    class Refuse : public Vantorium::MemoryHeap::LimitHandler {
    public:
        bool OnLimitExceeded(Vantorium::MemoryHeap*, uint64_t) override { return false; }
    };
    Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
    Vantorium::MemoryHeap::HeapDesc desc;
    desc.FootprintLimit = 64ull << 20;
    Vantorium::MemoryHeap* heap = Vantorium::GlobalHeap->CreateHeap("function cache", desc);
    ASSERT_NE(heap, nullptr);
    Refuse refuse;
    heap->SetLimitHandler(&refuse);
    {
        ASStringManager strings;
        ScriptCycleCollector collector(heap);
        ScriptVM vm(heap, strings, collector);
        ASSERT_TRUE(vm.IsReady());
        const abctest::Bytes bytes = Block(false, false).Write();
        auto data = Ptr<AbcFile>::Adopt(new AbcFile);
        ASSERT_TRUE(AbcReader(bytes.data(), bytes.size()).ReadFile(*data));
        void* memory = ScriptCollectable::AllocObject(&collector, sizeof(ScriptAbcFile));
        ASSERT_NE(memory, nullptr);
        ScriptAbcFile* file = new (memory) ScriptAbcFile(vm, data.Get(), vm.GetDefaultDomain());
        ScriptValueArray chain(heap);
        ASSERT_TRUE(chain.PushBack(ScriptValue(vm.GetGlobalObject())));
        // Take what the heap has left, the largest blocks first.
        std::vector<void*> blocks;
        for (size_t size = size_t(1) << 20; size >= 8; size /= 2)
            while (void* b = heap->Alloc(size, nullptr)) blocks.push_back(b);
        EXPECT_EQ(file->GetFunction(0, chain), vm.GetFunctionTraits());
        EXPECT_TRUE(vm.IsExceptionPending());
        vm.ClearExceptionPending();
        vm.SetException(ScriptValue());
        for (void* b : blocks) heap->Free(b);
        ScriptNamedTraits* made = file->GetFunction(0, chain);
        EXPECT_NE(made, vm.GetFunctionTraits()) << "nothing was kept from the failed attempt";
        EXPECT_EQ(file->GetFunction(0, chain), made);
        chain.Clear();
        file->Release();
    }
    heap->SetLimitHandler(nullptr);
    heap->Release();
    Vantorium::System::Destroy();
}
