#include "MovieRootTestSupport.h"

#include "ui/player/DisplayListTagData.h"
#include "ui/player/LoadProcess.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/PlaceObjectTag.h"
#include "ui/script/AbcDataBuffer.h"
#include "ui/script/DoABCTag.h"
#include "ui/script/AbcFile.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptMovieVM.h"

#include <cstring>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using MovieRootTest::DoAbc;
using MovieRootTest::EmptyAbc;
using SwfTest::Bytes;
using SwfTest::Concat;
using SwfTest::ShowFrame;
using SwfTest::Tag;

namespace {

Bytes SymbolClass(std::initializer_list<std::pair<uint16_t, std::string>> records, int count = -1)
{
    SwfTest::BitWriter w;
    w.U16(count < 0 ? uint32_t(records.size()) : uint32_t(count));
    for (const auto& [id, name] : records) {
        w.U16(id);
        w.String(name);
    }
    return Tag(76, w.Data);
}

std::vector<const AbcDataBuffer*> Blocks(MovieDefImpl* def, uint32_t frame, ArrayData<Ptr<RefCountImpl>>& keep)
{
    def->GetDataDef()->GetLoadData().GetFrameScriptBlocks(frame, &keep);
    std::vector<const AbcDataBuffer*> out;
    for (size_t i = 0; i < keep.GetSize(); ++i) out.push_back(static_cast<DoABCTag*>(keep[i].Get())->GetBuffer());
    return out;
}

} // namespace

using ScriptTagLoaders = ScriptMovieTest;

TEST_F(ScriptTagLoaders, DoABCBlocksAreNamedByTheirOrdinalAndKeepTheirBytes)
{
    const Bytes abc = EmptyAbc();
    ASSERT_TRUE(Start(Concat({DoAbc("", abc), DoAbc("", abc, 0x1FF), DoAbc("lib", abc), DoAbc("", {}), ShowFrame(),
                              SwfTest::End()})));
    ArrayData<Ptr<RefCountImpl>> keep;
    const auto blocks = Blocks(Def.Get(), 0, keep);
    ASSERT_EQ(blocks.size(), 4u);
    const char* names[] = {"", "1", "lib", "3"};
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_STREQ(blocks[i]->GetName().ToCStr(), names[i]) << i;
        EXPECT_STREQ(blocks[i]->GetSourceUrl().ToCStr(), "movie1.swf");
    }
    EXPECT_EQ(blocks[0]->GetLength(), abc.size());
    EXPECT_TRUE(std::equal(abc.begin(), abc.end(), blocks[0]->GetData()));
    EXPECT_EQ(blocks[1]->GetFlags(), 0xFF) << "the low byte of the flags";
    EXPECT_EQ(blocks[3]->GetLength(), 0u) << "an empty ABC part still makes a block";
    EXPECT_EQ(Def->GetDataDef()->GetLoadData().DoAbcCount, 4u);
}

TEST_F(ScriptTagLoaders, ABlockWhoseNameRunsPastTheTagIsRefused)
{
    SwfTest::BitWriter shortFlags;
    shortFlags.U16(1);
    ASSERT_TRUE(Start(Concat({DoAbc("cut", {}, 1, false), Tag(82, shortFlags.Data), DoAbc("", EmptyAbc()), ShowFrame(),
                              SwfTest::End()})));
    ArrayData<Ptr<RefCountImpl>> keep;
    const auto blocks = Blocks(Def.Get(), 0, keep);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_STREQ(blocks[0]->GetName().ToCStr(), "") << "refused tags do not count";
    EXPECT_TRUE(Log->Has("Can't read completely ABCData at offset 19")) << Log->All();
    size_t refused = 0;
    for (const auto& m : Log->Messages) refused += m.second.rfind("Can't read completely ABCData", 0) == 0;
    EXPECT_EQ(refused, 2u);
}

TEST_F(ScriptTagLoaders, SymbolClassRecordsBindIdsToClassNames)
{
    const Bytes shape = SwfTest::RectangleShape(5, 2, 100, 100);
    // Count 9 over three records: the tag's end stops the loop.
    ASSERT_TRUE(Start(Concat({shape, SymbolClass({{0, "Main"}, {5, "pkg.Box"}, {7, "pkg.Missing"}}, 9),
                              SymbolClass({}), ShowFrame(), SwfTest::End()})));
    const MovieDataDef::LoadTaskData& data = Def->GetDataDef()->GetLoadData();
    EXPECT_EQ(data.GetSymbolClassCount(), 2u);
    String name;
    ASSERT_TRUE(data.GetSymbolClassName(0, &name)) << "id 0 needs no resource";
    EXPECT_STREQ(name.ToCStr(), "Main");
    ASSERT_TRUE(data.GetSymbolClassName(5, &name));
    EXPECT_STREQ(name.ToCStr(), "pkg.Box");
    EXPECT_FALSE(data.GetSymbolClassName(7, &name));
    EXPECT_TRUE(Log->Has("SymbolClassLoader can't find Resource with id = 7, name = 'pkg.Missing'")) << Log->All();
    // Besides the loader's message only the document class "Main", which no block defines, is
    // reported when the root is placed.
    EXPECT_EQ(Log->Messages.size() - Count(ScriptMovieRoot::Log_Error), 1u) << "a count of 0 logs nothing:\n"
                                                                             << Log->All();
    EXPECT_TRUE(Log->Has("Error #1065")) << Log->All();
}

using ScriptMovies = ScriptMovieTest;

TEST_F(ScriptMovies, OnlyScriptMoviesGetARootAndTheirBlocksRunWhenTheFrameIsReached)
{
    ASSERT_TRUE(Start(Concat({ShowFrame(), SwfTest::End()}), 1, 0));
    EXPECT_EQ(Movie->GetScriptRoot(), nullptr) << "no script flag, no script root";

    ASSERT_TRUE(Start(Concat({DoAbc("a", EmptyAbc()), DoAbc("bad", {1, 2, 3}), ShowFrame(), SwfTest::End()})));
    ScriptMovieRoot* root = Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetVMVersion(), 2);
    ASSERT_NE(root->GetVM(), nullptr) << "the first block made the VM";
    EXPECT_EQ(root->GetVM()->GetFileCount(), 1u);
    EXPECT_EQ(root->GetLoadedFileCount(Def.Get()), 1u);
    EXPECT_TRUE(Log->Has("Can't execute ABC from movie2.swf")) << Log->All();
    EXPECT_STREQ(root->GetVM()->GetFile(0)->GetData().Name.ToCStr(), "movie2.swf[a]");
}

TEST_F(ScriptMovies, ABlockReachedTwiceRunsOnceAndCountsTwice)
{
    ASSERT_TRUE(Start(Concat({DoAbc("", EmptyAbc()), ShowFrame(), SwfTest::End()})));
    ScriptMovieRoot* root = Root();
    ArrayData<Ptr<RefCountImpl>> keep;
    Def->GetDataDef()->GetLoadData().GetFrameScriptBlocks(0, &keep);
    ASSERT_EQ(keep.GetSize(), 1u);
    static_cast<DoABCTag*>(keep[0].Get())->Execute(*root, Stage());
    EXPECT_EQ(root->GetVM()->GetFileCount(), 1u) << "found by name in the domain, not loaded again";
    EXPECT_EQ(root->GetLoadedFileCount(Def.Get()), 2u) << "the definition's node holds one more reference";
    EXPECT_STREQ(root->GetVM()->GetFile(0)->GetData().Name.ToCStr(), "movie1.swf");
}

TEST_F(ScriptMovies, TheMovieVMResolvesWhatPlayerClassesExistAndKnowsItsRoot)
{
    ASSERT_TRUE(Start(Concat({ShowFrame(), SwfTest::End()})));
    ScriptMovieRoot* root = Root();
    ASSERT_TRUE(root->Init());
    ScriptMovieVM* vm = root->GetMovieVM();
    EXPECT_EQ(vm->GetMovieRoot(), root);
    EXPECT_FALSE(vm->AreExtensionsEnabled());
    EXPECT_FALSE(vm->IsExceptionPending());
    // Each entry is the class of its name where a library defines it, and null where none does yet.
    bool anyResolved = false;
    for (int i = 0; i < ScriptMovieVM::PC_Count; ++i) {
        const char* name = ScriptMovieVM::PlayerClassNames[i];
        ScriptClass* cls = vm->GetPlayerClass(ScriptMovieVM::PlayerClass(i));
        EXPECT_EQ(cls, vm->GetClassByName(name, std::strlen(name), vm->GetDefaultDomain())) << name;
        anyResolved = anyResolved || cls != nullptr;
    }
    EXPECT_TRUE(anyResolved) << "the event classes are defined";
    EXPECT_TRUE(root->Init()) << "a second Init keeps the VM";
    EXPECT_EQ(root->GetMovieVM(), vm);
}

TEST_F(ScriptMovies, ALoopingTimelineRunsItsFramesBlocksOnce)
{
    ASSERT_TRUE(Start(Concat({DoAbc("", EmptyAbc()), ShowFrame(), ShowFrame(), SwfTest::End()}), 2));
    for (int i = 0; i < 6; ++i) Movie->Advance(1.0f / 30, 0, false);
    EXPECT_EQ(Stage()->GetCurrentFrame(), 0u) << "back at the first frame";
    EXPECT_EQ(Root()->GetLoadedFileCount(Def.Get()), 1u) << "the block ran once for this timeline";
    // Another instance of the timeline runs the block for itself.
    Ptr<Sprite> other = Ptr<Sprite>::Adopt(new Sprite(Movie.Get(), Def.Get(), nullptr, 0, Def->GetTimeline()));
    Root()->OnObjectCreated(other.Get()); // as the player does for every object it makes
    other->OnPlaced();
    EXPECT_EQ(Root()->GetLoadedFileCount(Def.Get()), 2u);
}

TEST_F(ScriptTagLoaders, TagObjectsHoldTheirBytesInTheMovieDataAndReadBackAsTags)
{
    ASSERT_TRUE(Start(Concat({ShowFrame(), SwfTest::End()})));
    LoadProcess process(Def->GetDataDef(), nullptr, nullptr);

    struct Case {
        const char* what;
        DisplayListTagData* tag;
        std::vector<uint8_t> bytes;
        uint32_t code, flags, depth, id;
    };
    // PlaceObject2 whatever the file version; PlaceObject3 with a class name; the remove tags'
    // fixed fields.
    const Case cases[] = {
        {"place2", Support->AllocPlaceObject2Tag(&process, 5, 6), {0x02, 7, 0, 3, 0}, 26, 0x2, 7, 3},
        {"place3", Support->AllocPlaceObject3Tag(&process, 7), {0x01, 0x08, 2, 0, 'A', 0, 0}, 70, 0x801, 2, 0},
        {"remove", Support->AllocRemoveObjectTag(&process), {9, 0, 4, 0}, 5, PlaceObjectTag::Remove | 0x2, 4, 9},
        {"remove2", Support->AllocRemoveObject2Tag(&process), {5, 1}, 28, PlaceObjectTag::Remove, 261, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.tag, nullptr);
        EXPECT_EQ(c.tag->GetTagCode(), c.code);
        ASSERT_EQ(c.tag->GetDataLength(), c.bytes.size());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c.tag->GetData()) % 8, 0u);
        EXPECT_TRUE(std::all_of(c.tag->GetData(), c.tag->GetData() + c.bytes.size(), [](uint8_t b) { return !b; }));
        std::memcpy(c.tag->GetData(), c.bytes.data(), c.bytes.size());
        PlaceObjectTag read;
        ASSERT_TRUE(c.tag->Read(&read));
        EXPECT_EQ(read.TagCode, c.code);
        EXPECT_EQ(read.Flags, c.flags);
        EXPECT_EQ(read.Depth, c.depth);
        EXPECT_EQ(read.CharacterId, c.id);
    }

    // Bytes that break off read as no tag; room past 32 bits is refused.
    DisplayListTagData* cut = Support->AllocPlaceObject3Tag(&process, 3);
    ASSERT_NE(cut, nullptr);
    PlaceObjectTag read;
    EXPECT_FALSE(cut->Read(&read));
    EXPECT_EQ(Support->AllocPlaceObject2Tag(&process, UINT32_MAX, 10), nullptr);
    EXPECT_EQ(Support->AllocRemoveObjectTag(nullptr), nullptr);
}
