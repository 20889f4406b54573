// Script classes bound to images of the movie's library, played from a compiled movie (its source
// is data/BitmapLinks.as, its images the hand-made PNG files beside it): a BitmapData subclass
// takes the image's pixels, a Bitmap subclass and its own subclasses show a BitmapData of it, and a
// subclass bound to nothing warns and keeps pixels of its own.
#include "tests/ui/render/image/DrawableTestSupport.h"
#include "tests/ui/script/AbcProgramWriter.h"
#include "tests/ui/script/MovieRootTestSupport.h"

#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/player/MovieMemoryParams.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/classes/flash/display/BitmapData.h"

#include <fstream>
#include <iterator>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

class BitmapLinksTest : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        Registry = Ptr<ImageFileHandlerRegistry>::Adopt(new ImageFileHandlerRegistry());
        TheLoader->SetState(StateBag::State_ImageFileHandlerRegistry, Registry.Get());
        Textures = new MemoryTextureManager();
        Queue.Interfaces.pTextureManager = Textures;
    }
    void TearDown() override
    {
        Movie = nullptr;
        Def = nullptr;
        Registry = nullptr;
        Textures->Release();
        ScriptMovieTest::TearDown();
    }
    // Plays a movie's first frame with drawable images behind it.
    bool Play(const std::string& name, const SwfTest::Bytes& bytes)
    {
        Def = Load(name, bytes);
        if (!Def) return false;
        Movie = Ptr<MovieImpl>::Adopt(Def->CreateInstance(MovieMemoryParams::Defaults(), true, 0, &Queue));
        return bool(Movie);
    }
    bool PlayFile(const char* file)
    {
        std::ifstream in(std::string(ORV_TEST_DATA_DIR) + "/" + file, std::ios::binary);
        const SwfTest::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return !bytes.empty() && Play(file, bytes);
    }
    std::vector<std::string> Lines(int32_t id) const
    {
        std::vector<std::string> out;
        for (const auto& m : Log->Messages)
            if (m.first == id) out.push_back(m.second.substr(0, m.second.find_last_not_of('\n') + 1));
        return out;
    }

    Ptr<ImageFileHandlerRegistry> Registry;
    MemoryTextureManager* Textures = nullptr;
    TestRenderQueue Queue{TestRenderQueue::Immediate};
};

TEST_F(BitmapLinksTest, ClassesBoundToLibraryImagesShowThem)
{
    ASSERT_TRUE(PlayFile("BitmapLinks.swf")) << Log->All();
    const std::vector<std::string> expected = {
        // Sizes come from the constructor until the pixels exist, then from the image.
        "tiles before 0 0 true",
        "tiles pixels ffff0000 ff00ff00 ff0000ff ff102030 0 ffffffff",
        "tiles after 3 2 true",
        "sized 40 30 (x=0, y=0, w=40, h=30) ffffffff 3 2",
        // Each instance draws on pixels of its own; the library image stays as it was.
        "own copy ff010203 ffff0000",
        "unbound 2 2 ff336699",
        "view true false 0 2 2",
        "view pixels ff010203 ff0a0b0c 2 2",
        "wide 4 2 40506 true",
        "plain null",
    };
    EXPECT_EQ(Lines(ScriptMovieRoot::Log_Trace), expected) << Log->All();
    EXPECT_EQ(Lines(ScriptMovieRoot::Log_Warning),
              std::vector<std::string>{"Attaching a bitmap with class 'links.Unbound' failed"});
    EXPECT_EQ(Count(ScriptMovieRoot::Log_Error), 0u) << Log->All();
}

} // namespace

namespace {

using abctest::AbcProgram;
using abctest::W;
namespace op = abctest::op;

// A block whose class Tile extends the given BitmapData name with a constructor calling
// super(0, 0); the script traces getPixel32(1, 0) of a new Tile, then its width.
SwfTest::Bytes TileProgram(bool qualifiedBase)
{
    AbcProgram p;
    const uint32_t tile = p.Name("Tile");
    const uint32_t base = qualifiedBase ? p.Name("BitmapData", p.Namespace(0x16, "flash.display")) : p.Name("BitmapData");
    const uint32_t trace = p.Name("trace");
    const uint32_t init = p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0).U8(op::PushByte).U8(0)
                                           .U8(op::PushByte).U8(0).U8(op::ConstructSuper).U30(2).U8(op::ReturnVoid));
    const uint32_t index = p.Class(tile, base, init, p.Method({}, W().U8(op::ReturnVoid)), 0);
    constexpr uint8_t PopScope = 0x1D;
    const auto traced = [&](const char* member, bool call) {
        W code;
        code.U8(op::FindPropStrict).U30(trace).U8(op::GetLocal1);
        if (call) code.U8(op::PushByte).U8(1).U8(op::PushByte).U8(0).U8(op::CallProperty).U30(p.Name(member)).U30(2);
        else code.U8(op::GetProperty).U30(p.Name(member));
        code.U8(op::CallPropVoid).U30(trace).U30(1);
        return code;
    };
    p.Script(p.Method({}, SwfTest::Concat({W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetScopeObject).U8(0)
                                   .U8(op::GetLex).U30(base).U8(op::PushScope).U8(op::GetLex).U30(base)
                                   .U8(op::NewClass).U30(index).U8(PopScope).U8(op::InitProperty).U30(tile)
                                   .U8(op::FindPropStrict).U30(tile).U8(op::ConstructProp).U30(tile).U30(0)
                                   .U8(op::SetLocal1),
                               traced("getPixel32", true), traced("width", false), W().U8(op::ReturnVoid)})),
             W().U30(1).Raw(abctest::ClassTrait(tile, 1, index)));
    return p.Write();
}

} // namespace

TEST_F(BitmapLinksTest, AHandBuiltSubclassReachesTheImageThroughItsParentsConstructor)
{
    SwfTest::BitWriter symbols;
    symbols.U16(1);
    symbols.U16(7);
    symbols.String("Tile");
    SwfTest::MovieOptions o;
    o.FrameRate = 30 << 8;
    ASSERT_TRUE(Play("tile.swf", SwfTest::Movie(SwfTest::Concat({MovieRootTest::FileAttributes(), SwfTest::LosslessImage(7, 2, 1),
                                                                MovieRootTest::DoAbc("tile", TileProgram(true)),
                                                                SwfTest::Tag(76, symbols.Data), SwfTest::ShowFrame(),
                                                                SwfTest::End()}),
                                               o)));
    EXPECT_EQ(Lines(ScriptMovieRoot::Log_Trace), (std::vector<std::string>{"4278256131", "2"})) << Log->All();

    // Native code constructing the class reads an object whose constructor has run to its end,
    // and no frame of it is left behind.
    auto* root = static_cast<ScriptMovieRoot*>(Movie->GetScriptRoot());
    ScriptVM& vm = *root->GetVM();
    ScriptClass* tileClass = vm.GetClassByName("Tile", 4, vm.GetDefaultDomain());
    ASSERT_NE(tileClass, nullptr);
    const size_t frames = vm.GetCallFrames().GetFrameCount();
    ScriptPtr<ScriptObject> made;
    ASSERT_TRUE(vm.ConstructInstance(made, tileClass, 0, nullptr));
    EXPECT_EQ(vm.GetCallFrames().GetFrameCount(), frames);
    auto* tile = dynamic_cast<instance::BitmapData*>(made.Get());
    ASSERT_NE(tile, nullptr);
    Render::DrawableImage* image = tile->GetDrawableImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->SubmitGetPixel32(1, 0), 0xFF010203u);
}
