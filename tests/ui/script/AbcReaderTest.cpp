// The ABC block reader over blocks the tests write: a full block read back field by field, the
// format's edge cases, and hostile blocks (cut short, counts beyond the bytes, indexes outside
// their pools), each of which must be refused without reading past the bytes given.
#include "AbcTestWriter.h"

#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace abctest;
using Vantorium::Ptr;
using Vantorium::Wqo::AbcConstPool;
using Vantorium::Wqo::AbcFile;
using Vantorium::Wqo::AbcReader;

namespace {

std::string Text(const Vantorium::Wqo::AbcSlice& slice) { return std::string(slice.pData, slice.Length); }

Bytes Instance(uint32_t name, uint32_t super, uint32_t flags, uint32_t protectedNs,
               std::initializer_list<uint32_t> interfaces, uint32_t init, const Bytes& traits)
{
    W w;
    w.U30(name).U30(super).U8(flags);
    if (flags & 0x08) w.U30(protectedNs);
    w.U30(uint32_t(interfaces.size()));
    for (uint32_t i : interfaces) w.U30(i);
    return w.U30(init).Raw(traits);
}

// A block that uses every part of the format. Strings: 1 "pkg", 2 "Vector", 3 "Number", 4 "x",
// 5 "Meta", 6 "key", 7 "value", 8 "C". Multinames: 1 pkg::Vector, 2 Number, 3 Vector.<Number>,
// 4 x in set 1, 5 pkg::C, 6 a run-time name and namespace.
AbcTestBlock FullBlock()
{
    AbcTestBlock b;
    b.Ints = {0xFFFFFFFBu, 7};
    b.UInts = {300};
    b.Doubles = {1.5, -2.25};
    b.Strings = {"pkg", "Vector", "Number", "x", "Meta", "key", "value", "C"};
    b.Namespaces = {{0x16, 1}, {0x08, 0}, {0x18, 8}};
    b.NamespaceSets = {{1, 2}};
    b.Multinames = {QName(1, 2), QName(2, 3), TypeName(1, 2), SetName(4, 1), QName(1, 8), W().U8(0x11)};
    b.Methods = {
        W().U30s({2, 2, 2, 0, 4}).U8(0x88).U30s({1, 1}).U8(0x06).U30s({4, 4}),
        Signature({}),
        Signature({}, 0, 8),
    };
    b.Metadata = {W().U30s({5, 2, 6, 0, 7, 7})};
    b.Classes = {{Instance(5, 0, 0x09, 3, {4}, 2, Traits({SlotTrait(4, 1, 2, 1, 0x03)})),
                  W().U30(1).Raw(Traits({W().U30(1).U8(0x06).U30s({0, 0, 0})}))}};
    b.Scripts = {W().U30(1).Raw(Traits({W().U30(5).U8(0x44).U30s({1, 0, 1, 0}), MethodTrait(4, 1, 2, 0)}))};
    b.Bodies = {
        Body(0, {0xD0, 0x30, 0x47}, W().U30(1).U30s({0, 2, 2, 2, 4}), Traits({SlotTrait(4, 1, 0)})),
        Body(1, {0x47}),
        Body(2, {0x47}),
        Body(1, {0x02, 0x47}),
    };
    return b;
}

// Pools and sections of a block that holds nothing.
Bytes EmptyBlock() { return W().U16(16).U16(46).U30s({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }

class AbcReaderTest : public ::testing::Test {
protected:
    void SetUp() override { Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton()); }
    void TearDown() override
    {
        File = nullptr;
        Vantorium::System::Destroy();
    }

    // Reads an exact-size copy, so a read past the end trips the address checks.
    bool Read(const Bytes& bytes)
    {
        Data = bytes;
        File = Ptr<AbcFile>::Adopt(new AbcFile);
        return AbcReader(Data.data(), Data.size()).ReadFile(*File);
    }

    Bytes Data;
    Ptr<AbcFile> File;
};

TEST_F(AbcReaderTest, FullBlockReadsBack)
{
    ASSERT_TRUE(Read(FullBlock().Write()));
    const AbcFile& f = *File;
    EXPECT_EQ(f.BlockSize, Data.size());
    EXPECT_EQ(f.MinorVersion, 16);
    EXPECT_EQ(f.MajorVersion, 46);

    const AbcConstPool& pool = f.ConstPool;
    ASSERT_EQ(pool.Ints.GetSize(), 3u);
    EXPECT_EQ(pool.Ints[1], -5); // the five-byte form carries the sign
    EXPECT_EQ(pool.Ints[2], 7);
    ASSERT_EQ(pool.UInts.GetSize(), 2u);
    EXPECT_EQ(pool.UInts[1], 300u);
    EXPECT_EQ(pool.DoubleCount, 3u);
    EXPECT_EQ(pool.GetDouble(1), 1.5);
    EXPECT_EQ(pool.GetDouble(2), -2.25);
    EXPECT_EQ(pool.GetDouble(3), 0.0);
    ASSERT_EQ(pool.Strings.GetSize(), 9u);
    EXPECT_EQ(Text(AbcConstPool::GetString(pool.Strings[2])), "Vector");
    EXPECT_EQ(Text(AbcConstPool::GetString(pool.Strings[8])), "C");
    ASSERT_EQ(pool.Namespaces.GetSize(), 4u);
    EXPECT_EQ(pool.Namespaces[1].Kind, 0);
    EXPECT_EQ(Text(pool.Namespaces[1].Name), "pkg");
    EXPECT_EQ(pool.Namespaces[2].Kind, 0);
    EXPECT_EQ(Text(pool.Namespaces[2].Name), "");
    EXPECT_EQ(pool.Namespaces[3].Kind, 1);
    EXPECT_EQ(Text(pool.Namespaces[3].Name), "C");
    ASSERT_EQ(pool.NamespaceSets.GetSize(), 2u);
    EXPECT_EQ(pool.NamespaceSets[1][0], 2); // the set's count field
    ASSERT_EQ(pool.Multinames.GetSize(), 7u);
    const auto& vectorOfNumber = pool.Multinames[3];
    EXPECT_EQ(vectorOfNumber.Kind, 0);
    EXPECT_EQ(vectorOfNumber.NamespaceIndex, 1);
    EXPECT_EQ(vectorOfNumber.NameIndex, 2);
    EXPECT_EQ(vectorOfNumber.TypeParameter, 2);
    EXPECT_EQ(pool.Multinames[4].Kind, 2);
    EXPECT_EQ(pool.Multinames[4].NamespaceIndex, 1);
    EXPECT_EQ(pool.Multinames[4].NameIndex, 4);
    EXPECT_EQ(pool.Multinames[6].Kind, 5);

    ASSERT_EQ(f.Methods.GetSize(), 3u);
    const auto& m0 = *f.Methods[0];
    EXPECT_EQ(m0.Flags, 0x88);
    EXPECT_EQ(m0.ReturnType, 2);
    ASSERT_EQ(m0.ParamTypes.GetSize(), 2u);
    EXPECT_EQ(m0.ParamTypes[0], 2);
    EXPECT_EQ(m0.ParamTypes[1], 0);
    ASSERT_EQ(m0.Optionals.GetSize(), 1u);
    EXPECT_EQ(m0.Optionals[0].Index, 1);
    EXPECT_EQ(m0.Optionals[0].Kind, 0x06u);
    ASSERT_EQ(m0.ParamNames.GetSize(), 2u); // one name per parameter
    EXPECT_EQ(m0.ParamNames[1], 4);
    EXPECT_EQ(m0.BodyIndex, 0);
    EXPECT_EQ(f.Methods[1]->BodyIndex, 3); // named by two bodies: the later wins
    EXPECT_EQ(f.Methods[2]->BodyIndex, 2);

    ASSERT_EQ(f.Metadata.GetSize(), 1u);
    EXPECT_EQ(Text(f.Metadata[0]->Name), "Meta");
    ASSERT_EQ(f.Metadata[0]->Items.GetSize(), 2u);
    EXPECT_EQ(f.Metadata[0]->Items[0].Key, 6);
    EXPECT_EQ(f.Metadata[0]->Items[0].Value, 7);
    EXPECT_EQ(f.Metadata[0]->Items[1].Key, 0);

    ASSERT_EQ(f.Traits.GetSize(), 5u);
    ASSERT_EQ(f.Instances.GetSize(), 1u);
    const auto& c = *f.Instances[0];
    EXPECT_EQ(c.Name, 5);
    EXPECT_EQ(c.SuperName, 0);
    EXPECT_EQ(c.Flags, 0x09);
    EXPECT_EQ(c.ProtectedNamespace, 3);
    ASSERT_EQ(c.Interfaces.GetSize(), 1u);
    EXPECT_EQ(c.Interfaces[0], 4);
    EXPECT_EQ(c.InstanceInit, 2);
    EXPECT_EQ(c.ClassInit, 1);
    ASSERT_EQ(c.InstanceTraits.GetSize(), 1u);
    ASSERT_EQ(c.ClassTraits.GetSize(), 1u);
    const auto& slot = *f.Traits[size_t(c.InstanceTraits[0])];
    EXPECT_EQ(slot.GetKind(), 0);
    EXPECT_EQ(slot.Name, 4);
    EXPECT_EQ(slot.Id, 1);
    EXPECT_EQ(slot.Index, 2);
    EXPECT_EQ(slot.ValueIndex, 1);
    EXPECT_EQ(slot.ValueKind, 0x03u);
    const auto& constant = *f.Traits[size_t(c.ClassTraits[0])];
    EXPECT_EQ(constant.GetKind(), 6);
    EXPECT_EQ(constant.ValueIndex, -1);

    ASSERT_EQ(f.Scripts.GetSize(), 1u);
    const auto& script = *f.Scripts[0];
    EXPECT_EQ(script.Init, 1);
    ASSERT_EQ(script.Traits.GetSize(), 2u);
    EXPECT_EQ(script.Traits[0], 2);
    const auto& classTrait = *f.Traits[2];
    EXPECT_EQ(classTrait.KindByte, 0x44);
    EXPECT_EQ(classTrait.Index, 0);
    ASSERT_EQ(classTrait.MetadataIndexes.GetSize(), 1u);
    EXPECT_EQ(classTrait.MetadataIndexes[0], 0);
    const auto& methodTrait = *f.Traits[3];
    EXPECT_EQ(methodTrait.GetKind(), 1);
    EXPECT_EQ(methodTrait.Id, 2);
    EXPECT_EQ(methodTrait.Index, 0);
    EXPECT_EQ(methodTrait.ValueIndex, -1);

    ASSERT_EQ(f.MethodBodies.GetSize(), 4u);
    const auto& body = *f.MethodBodies[0];
    EXPECT_EQ(body.Method, 0);
    EXPECT_EQ(body.MaxStack, 4);
    EXPECT_EQ(body.LocalCount, 2);
    EXPECT_EQ(body.InitScopeDepth, 0);
    EXPECT_EQ(body.MaxScopeDepth, 1);
    ASSERT_EQ(body.CodeLength, 3u);
    EXPECT_EQ(body.CodePosition + 1, body.pCode);
    EXPECT_EQ(body.pCode[0], 0xD0);
    EXPECT_EQ(body.pCode[2], 0x47);
    ASSERT_EQ(body.Exceptions.GetSize(), 1u);
    EXPECT_EQ(body.Exceptions[0].To, 2);
    EXPECT_EQ(body.Exceptions[0].Target, 2);
    EXPECT_EQ(body.Exceptions[0].ExceptionType, 2);
    EXPECT_EQ(body.Exceptions[0].VariableName, 4);
    ASSERT_EQ(body.Traits.GetSize(), 1u);
    EXPECT_EQ(body.Traits[0], 4);

    // Reading again starts from an emptied file.
    ASSERT_TRUE(AbcReader(Data.data(), Data.size()).ReadFile(*File));
    EXPECT_EQ(File->Traits.GetSize(), 5u);
    EXPECT_EQ(File->Methods.GetSize(), 3u);
}

TEST_F(AbcReaderTest, OnlyVersion46_16IsRead)
{
    const struct {
        uint32_t Minor, Major;
        bool Valid;
    } cases[] = {{16, 46, true}, {15, 46, false}, {16, 47, false}, {17, 46, false}, {16, 45, false}};
    for (const auto& c : cases) {
        AbcTestBlock b = FullBlock();
        b.Minor = c.Minor;
        b.Major = c.Major;
        EXPECT_EQ(Read(b.Write()), c.Valid) << c.Major << "." << c.Minor;
        // A refused version is refused before any pool is read.
        if (!c.Valid) EXPECT_EQ(File->ConstPool.Ints.GetSize(), 0u);
    }
}

TEST_F(AbcReaderTest, PoolCountsZeroAndOneHoldOnlyEntryZero)
{
    for (uint32_t count : {0u, 1u}) {
        ASSERT_TRUE(Read(W().U16(16).U16(46).U30s({count, count, count, count, count, count, count}).U30s(
            {0, 0, 0, 0, 0})))
            << count;
        const AbcConstPool& pool = File->ConstPool;
        ASSERT_EQ(pool.Ints.GetSize(), 1u);
        EXPECT_EQ(pool.Ints[0], 0);
        ASSERT_EQ(pool.UInts.GetSize(), 1u);
        EXPECT_EQ(pool.UInts[0], 0u);
        EXPECT_EQ(pool.DoubleCount, 1u);
        EXPECT_EQ(pool.GetDouble(0), 0.0);
        ASSERT_EQ(pool.Strings.GetSize(), 1u);
        EXPECT_EQ(Text(AbcConstPool::GetString(pool.Strings[0])), "");
        ASSERT_EQ(pool.Namespaces.GetSize(), 1u);
        EXPECT_EQ(pool.Namespaces[0].Kind, 0);
        EXPECT_EQ(pool.Namespaces[0].Name.Length, 0u);
        ASSERT_EQ(pool.NamespaceSets.GetSize(), 1u);
        EXPECT_EQ(pool.NamespaceSets[0], nullptr);
        ASSERT_EQ(pool.Multinames.GetSize(), 1u);
        EXPECT_EQ(pool.Multinames[0].Kind, 0);
        EXPECT_EQ(pool.Multinames[0].TypeParameter, -1);
        EXPECT_EQ(pool.Multinames[0].NameIndex, 0);
        EXPECT_EQ(pool.Multinames[0].NamespaceIndex, 0);
    }
}

TEST_F(AbcReaderTest, NamespaceKindsMapToInternalKinds)
{
    const struct {
        uint32_t Stored;
        int32_t Kind; // -1: the block is refused
    } cases[] = {{0x08, 0}, {0x16, 0}, {0x18, 1}, {0x1A, 2}, {0x05, 3}, {0x19, 4}, {0x17, 5},
                 {0x07, -1}, {0x00, -1}, {0x1B, -1}};
    for (const auto& c : cases) {
        AbcTestBlock b;
        b.Strings = {"a"};
        b.Namespaces = {{0x08, 1}, {c.Stored, 1}, {0x08, 0}};
        const bool valid = Read(b.Write());
        ASSERT_EQ(valid, c.Kind >= 0) << std::hex << c.Stored;
        const auto& namespaces = File->ConstPool.Namespaces;
        ASSERT_EQ(namespaces.GetSize(), 4u);
        if (valid) {
            EXPECT_EQ(namespaces[2].Kind, c.Kind);
            EXPECT_EQ(Text(namespaces[2].Name), "a");
        } else {
            // The faulty entry and those after it stay default.
            EXPECT_EQ(Text(namespaces[1].Name), "a");
            EXPECT_EQ(namespaces[2].Name.Length, 0u);
            EXPECT_EQ(namespaces[3].Kind, 0);
        }
    }
}

TEST_F(AbcReaderTest, MultinameKindsReadTheirFields)
{
    // Strings 1 "a", 2 "b"; namespaces 1, 2; set 1.
    const struct {
        Bytes Entry;
        uint8_t Kind;
        int32_t Namespace, Name;
    } cases[] = {
        {W().U8(0x07).U30s({2, 1}), 0, 2, 1},  {W().U8(0x0D).U30s({1, 2}), 8, 1, 2},
        {W().U8(0x0F).U30(2), 1, 0, 2},         {W().U8(0x10).U30(1), 9, 0, 1},
        {W().U8(0x11), 5, 0, 0},                {W().U8(0x12), 13, 0, 0},
        {W().U8(0x09).U30s({2, 1}), 2, 1, 2},  {W().U8(0x0E).U30s({1, 1}), 10, 1, 1},
        {W().U8(0x1B).U30(1), 6, 1, 0},         {W().U8(0x1C).U30(1), 14, 1, 0},
    };
    for (const auto& c : cases) {
        AbcTestBlock b;
        b.Strings = {"a", "b"};
        b.Namespaces = {{0x16, 1}, {0x05, 2}};
        b.NamespaceSets = {{1, 2}};
        b.Multinames = {c.Entry, QName(1, 1)};
        ASSERT_TRUE(Read(b.Write())) << int(c.Entry[0]);
        const auto& m = File->ConstPool.Multinames[1];
        EXPECT_EQ(m.Kind, c.Kind) << int(c.Entry[0]);
        EXPECT_EQ(m.NamespaceIndex, c.Namespace) << int(c.Entry[0]);
        EXPECT_EQ(m.NameIndex, c.Name) << int(c.Entry[0]);
        EXPECT_EQ(m.TypeParameter, -1);
        // The entry after it starts where this one ended.
        EXPECT_EQ(File->ConstPool.Multinames[2].NameIndex, 1);
    }
}

TEST_F(AbcReaderTest, TypeNamesCopyTheirBase)
{
    AbcTestBlock b = FullBlock();
    // A type parameter may name a later entry; the base an earlier one with its kind.
    b.Multinames[0] = W().U8(0x0D).U30s({1, 2});
    b.Multinames[1] = TypeName(1, 3);
    b.Multinames[2] = QName(2, 3);
    ASSERT_TRUE(Read(b.Write()));
    const auto& typed = File->ConstPool.Multinames[2];
    EXPECT_EQ(typed.Kind, 8);
    EXPECT_EQ(typed.NamespaceIndex, 1);
    EXPECT_EQ(typed.NameIndex, 2);
    EXPECT_EQ(typed.TypeParameter, 3);
    // Vector.<*>: the any type is a parameter like any other.
    b.Multinames[2] = TypeName(1, 0);
    ASSERT_TRUE(Read(b.Write()));
    EXPECT_EQ(File->ConstPool.Multinames[3].TypeParameter, 0);
}

TEST_F(AbcReaderTest, TraitsAndMethodsEdgeForms)
{
    AbcTestBlock b = FullBlock();
    // A slot without a value reads no kind byte: the method trait after it reads whole.
    b.Scripts = {W().U30(1).Raw(Traits({SlotTrait(4, 0, 0), MethodTrait(4, 2, 7, 1)}))};
    // A method's name is consumed; one no body names keeps -1; names come one per parameter.
    b.Methods.push_back(W().U30s({3, 0, 2, 2, 2, 8}).U8(0x80).U30s({1, 2, 3}));
    ASSERT_TRUE(Read(b.Write()));
    const auto& script = *File->Scripts[0];
    ASSERT_EQ(script.Traits.GetSize(), 2u);
    const auto& slot = *File->Traits[size_t(script.Traits[0])];
    EXPECT_EQ(slot.ValueIndex, -1);
    EXPECT_EQ(slot.ValueKind, 0u);
    const auto& getter = *File->Traits[size_t(script.Traits[1])];
    EXPECT_EQ(getter.GetKind(), 2);
    EXPECT_EQ(getter.Id, 7);
    EXPECT_EQ(getter.Index, 1);
    ASSERT_EQ(File->Methods.GetSize(), 4u);
    const auto& named = *File->Methods[3];
    EXPECT_EQ(named.BodyIndex, -1);
    EXPECT_EQ(named.ParamTypes.GetSize(), 3u);
    ASSERT_EQ(named.ParamNames.GetSize(), 3u);
    EXPECT_EQ(named.ParamNames[2], 3);
    EXPECT_EQ(named.Optionals.GetSize(), 0u);
}

TEST_F(AbcReaderTest, RecordsBeforeAFaultStay)
{
    AbcTestBlock b = FullBlock();
    b.Scripts = {W().U30(1).Raw(Traits({MethodTrait(4, 1, 1, 0), MethodTrait(4, 7, 1, 0)}))};
    ASSERT_FALSE(Read(b.Write()));
    // The failing script and its failing trait are gone; the trait read before stays.
    EXPECT_EQ(File->Scripts.GetSize(), 0u);
    EXPECT_EQ(File->Traits.GetSize(), 3u);
    EXPECT_EQ(File->Instances.GetSize(), 1u);

    b = FullBlock();
    b.Methods[1] = Signature({}, 9);
    ASSERT_FALSE(Read(b.Write()));
    EXPECT_EQ(File->Methods.GetSize(), 1u);
}

TEST_F(AbcReaderTest, EveryCutOfABlockIsRefused)
{
    const Bytes whole = FullBlock().Write();
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(Read(Bytes(whole.begin(), whole.begin() + long(n)))) << n << " bytes";
    EXPECT_TRUE(Read(whole));
    EXPECT_TRUE(Read(EmptyBlock()));
}

TEST_F(AbcReaderTest, HostileBlocksAreRefused)
{
    constexpr uint32_t Negative = 0xFFFFFFFFu;
    constexpr uint32_t Huge = 0x0FFFFFFFu;
    const struct {
        const char* Name;
        std::function<void(AbcTestBlock&)> Change;
    } cases[] = {
        {"namespace name beyond strings", [](auto& b) { b.Namespaces[0].second = 9; }},
        {"namespace kind 0x07", [](auto& b) { b.Namespaces[1].first = 0x07; }},
        {"set lists namespace 0", [](auto& b) { b.NamespaceSets[0] = {1, 0}; }},
        {"set lists a namespace beyond the pool", [](auto& b) { b.NamespaceSets[0] = {4}; }},
        {"set count beyond the bytes", [](auto& b) { b.NamespaceSets[0].assign(1, 1), b.Multinames.clear(); }},
        {"multiname kind 0x1E", [](auto& b) { b.Multinames[5] = W().U8(0x1E); }},
        {"qualified name's namespace beyond the pool", [](auto& b) { b.Multinames[0] = QName(4, 2); }},
        {"qualified name's name beyond strings", [](auto& b) { b.Multinames[0] = QName(1, 9); }},
        {"set form naming set 0", [](auto& b) { b.Multinames[3] = SetName(4, 0); }},
        {"set form naming a set beyond the pool", [](auto& b) { b.Multinames[3] = SetName(4, 2); }},
        {"type name with two parameters", [](auto& b) { b.Multinames[2] = W().U8(0x1D).U30s({1, 2, 2, 2}); }},
        {"type name over itself", [](auto& b) { b.Multinames[2] = TypeName(3, 2); }},
        {"type name over a later entry", [](auto& b) { b.Multinames[2] = TypeName(4, 2); }},
        {"type name over entry 0", [](auto& b) { b.Multinames[2] = TypeName(0, 2); }},
        {"type parameter beyond the pool", [](auto& b) { b.Multinames[2] = TypeName(1, 7); }},
        {"type parameter negative", [](auto& b) { b.Multinames[2] = TypeName(1, Negative); }},
        {"return type beyond multinames", [](auto& b) { b.Methods[1] = Signature({}, 7); }},
        {"return type negative", [](auto& b) { b.Methods[1] = Signature({}, Negative); }},
        {"parameter type beyond multinames", [](auto& b) { b.Methods[1] = Signature({7}); }},
        {"method name beyond strings", [](auto& b) { b.Methods[1] = Signature({}, 0, 9); }},
        {"parameter count beyond the bytes", [](auto& b) { b.Methods[1] = W().U30s({Huge, 0}); }},
        {"option of kind 0x02", [](auto& b) { b.Methods[1] = W().U30s({1, 0, 0, 0}).U8(0x08).U30s({1, 1}).U8(0x02); }},
        {"option index beyond its pool", [](auto& b) { b.Methods[1] = W().U30s({1, 0, 0, 0}).U8(0x08).U30s({1, 3}).U8(0x03); }},
        {"option index negative", [](auto& b) { b.Methods[1] = W().U30s({1, 0, 0, 0}).U8(0x08).U30(1).U30(Negative).U8(0x0C); }},
        {"more options than parameters", [](auto& b) { b.Methods[1] = W().U30s({0, 0, 0}).U8(0x08).U30s({1, 1}).U8(0x0B); }},
        {"parameter name beyond strings", [](auto& b) { b.Methods[1] = W().U30s({1, 0, 0, 0}).U8(0x80).U30(9); }},
        {"metadata name beyond strings", [](auto& b) { b.Metadata[0] = W().U30s({9, 0}); }},
        {"metadata key beyond strings", [](auto& b) { b.Metadata[0] = W().U30s({5, 1, 9, 7}); }},
        {"metadata value beyond strings", [](auto& b) { b.Metadata[0] = W().U30s({5, 1, 6, 9}); }},
        {"metadata items beyond the bytes", [](auto& b) { b.Metadata[0] = W().U30s({5, Huge}); }},
        {"class name beyond multinames", [](auto& b) { b.Classes[0].first = Instance(7, 0, 0, 0, {}, 2, Traits({})); }},
        {"super name negative", [](auto& b) { b.Classes[0].first = Instance(5, Negative, 0, 0, {}, 2, Traits({})); }},
        {"protected namespace beyond the pool", [](auto& b) { b.Classes[0].first = Instance(5, 0, 0x08, 4, {}, 2, Traits({})); }},
        {"interface beyond multinames", [](auto& b) { b.Classes[0].first = Instance(5, 0, 0, 0, {7}, 2, Traits({})); }},
        {"instance initialiser beyond methods", [](auto& b) { b.Classes[0].first = Instance(5, 0, 0, 0, {}, 3, Traits({})); }},
        {"instance initialiser negative", [](auto& b) { b.Classes[0].first = Instance(5, 0, 0, 0, {}, Negative, Traits({})); }},
        {"class initialiser beyond methods", [](auto& b) { b.Classes[0].second = W().U30s({3, 0}); }},
        {"class count beyond the bytes", [](auto& b) { b.Classes.resize(40, b.Classes[0]), b.Classes.pop_back(), b.Scripts.clear(), b.Bodies.clear(), b.Classes.back().second = W().U30(Huge); }},
        {"script initialiser beyond methods", [](auto& b) { b.Scripts[0] = W().U30s({3, 0}); }},
        {"body of a method beyond methods", [](auto& b) { b.Bodies[1] = Body(3, {0x47}); }},
        {"body of a negative method", [](auto& b) { b.Bodies[1] = Body(Negative, {0x47}); }},
        {"code length beyond the bytes", [](auto& b) { b.Bodies[3] = W().U30s({1, 1, 1, 0, 1, Huge, 0x47}); }},
        {"exception count beyond the bytes", [](auto& b) { b.Bodies[3] = Body(1, {0x47}, W().U30(Huge)); }},
        {"exception type beyond multinames", [](auto& b) { b.Bodies[3] = Body(1, {0x47}, W().U30s({1, 0, 1, 1, 7, 0})); }},
        {"exception variable beyond multinames", [](auto& b) { b.Bodies[3] = Body(1, {0x47}, W().U30s({1, 0, 1, 1, 0, 7})); }},
        {"trait count beyond the bytes", [](auto& b) { b.Bodies[3] = Body(1, {0x47}, W().U30(0), W().U30(Huge)); }},
        {"trait name beyond multinames", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({MethodTrait(7, 1, 1, 0)})); }},
        {"trait name negative", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({MethodTrait(Negative, 1, 1, 0)})); }},
        {"slot type beyond multinames", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({SlotTrait(4, 1, 7)})); }},
        {"slot value of kind 0x02", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({SlotTrait(4, 1, 0, 1, 0x02)})); }},
        {"slot string beyond strings", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({SlotTrait(4, 1, 0, 9, 0x01)})); }},
        {"slot double beyond doubles", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({SlotTrait(4, 1, 0, 3, 0x06)})); }},
        {"slot namespace beyond namespaces", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({SlotTrait(4, 1, 0, 4, 0x16)})); }},
        {"trait of kind 7", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({MethodTrait(4, 7, 1, 0)})); }},
        {"trait of kind 15", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({MethodTrait(4, 15, 1, 0)})); }},
        {"method trait beyond methods", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({MethodTrait(4, 1, 1, 3)})); }},
        {"method trait id negative", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({MethodTrait(4, 1, Negative, 0)})); }},
        {"class trait beyond classes", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({MethodTrait(4, 4, 1, 1)})); }},
        {"trait metadata beyond metadata", [](auto& b) { b.Scripts[0] = W().U30(1).Raw(Traits({W().U30(5).U8(0x41).U30s({1, 0, 1, 1})})); }},
    };
    for (const auto& c : cases) {
        AbcTestBlock b = FullBlock();
        c.Change(b);
        EXPECT_FALSE(Read(b.Write())) << c.Name;
    }
}

TEST_F(AbcReaderTest, PoolAndSectionCountsBeyondTheBytesAreRefused)
{
    // A huge count at each count of an otherwise empty block, with a few bytes after it: refused
    // before anything is reserved for it (the refused file still holds what it reserved).
    for (size_t at = 0; at < 12; ++at) {
        for (uint32_t count : {0x00FFFFFFu, 0xFFFFFFFFu, 40u}) {
            W w;
            w.U16(16).U16(46);
            for (size_t i = 0; i < 12; ++i) w.U30(i == at ? count : 0);
            w.U30s({0, 0, 0, 0, 0, 0, 0, 0});
            File = nullptr;
            const uint64_t before = Vantorium::GlobalHeap->GetUsedSize();
            EXPECT_FALSE(Read(w)) << "count " << at << " = " << count;
            EXPECT_LT(Vantorium::GlobalHeap->GetUsedSize() - before, 64u * 1024) << "count " << at << " = " << count;
        }
    }
}

TEST_F(AbcReaderTest, PrimitiveReaders)
{
    const struct {
        Bytes In;
        bool Ok;
        uint32_t Value;
        size_t Used;
    } u30s[] = {
        {{0x00}, true, 0, 1},
        {{0x7F}, true, 127, 1},
        {{0x80, 0x01}, true, 128, 2},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x07}, true, 0x7FFFFFFF, 5},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, true, 0xFFFFFFFF, 5},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, true, 0xFFFFFFFF, 5}, // bits past the 32nd are lost
        {{0x80, 0x80, 0x80, 0x80, 0x81, 0x05}, true, 0x10000000, 5}, // the fifth byte ends it
        {{0x80, 0x80}, false, 0, 0},
        {{}, false, 0, 0},
    };
    for (const auto& c : u30s) {
        uint32_t value = 0;
        size_t position = 0;
        ASSERT_EQ(Vantorium::Wqo::ReadU30At(c.In.data(), c.In.size(), position, value), c.Ok) << c.Value;
        EXPECT_EQ(position, c.Used);
        if (c.Ok) EXPECT_EQ(value, c.Value);
    }

    const struct {
        Bytes In;
        bool Ok;
        int32_t Value;
    } s24s[] = {
        {{0x01, 0x00, 0x00}, true, 1},
        {{0xFF, 0xFF, 0xFF}, true, -1},
        {{0x00, 0x00, 0x80}, true, -0x800000},
        {{0xFF, 0xFF, 0x7F}, true, 0x7FFFFF},
        {{0xFF, 0xFF}, false, 0},
    };
    for (const auto& c : s24s) {
        int32_t value = 0;
        size_t position = 0;
        ASSERT_EQ(Vantorium::Wqo::ReadS24At(c.In.data(), c.In.size(), position, value), c.Ok) << c.Value;
        if (c.Ok) EXPECT_EQ(value, c.Value);
        EXPECT_EQ(position, c.Ok ? 3u : 0u);
    }

    // A position past the end reads nothing.
    const Bytes one = {0x01};
    size_t position = 2;
    uint32_t value;
    EXPECT_FALSE(Vantorium::Wqo::ReadU30At(one.data(), one.size(), position, value));
    EXPECT_EQ(position, 2u);

    // A string longer than the bytes left is no slice.
    const Bytes cut = W().U30(4).U8('a').U8('b');
    const uint8_t* pos = cut.data();
    Vantorium::Wqo::AbcSlice slice;
    EXPECT_FALSE(Vantorium::Wqo::MakeSlice(pos, cut.data() + cut.size(), slice));
    EXPECT_EQ(pos, cut.data());

    // Short int forms are never sign-extended.
    AbcTestBlock b;
    b.Ints = {0x7F, 0x0FFFFFFF, 0x80000000u};
    ASSERT_TRUE(Read(b.Write()));
    EXPECT_EQ(File->ConstPool.Ints[1], 127);
    EXPECT_EQ(File->ConstPool.Ints[2], 0x0FFFFFFF);
    EXPECT_EQ(File->ConstPool.Ints[3], INT32_MIN);
}

} // namespace
