// Whole movies through Loader::CreateMovie, written by the test writer: stored and compressed
// files of one content, shapes, sprites, labels, buttons, exports and imports, images, the
// reserved characters, the states a load uses, and files that are cut short or lie.
#include "LoaderTestSupport.h"

#include "ui/player/FontData.h"
#include "ui/player/FontResource.h"
#include "ui/player/ImageFileHandlerRegistry.h"

#include "ui/player/ButtonDef.h"
#include "ui/player/ImageResource.h"
#include "ui/player/LoadProcess.h"
#include "ui/player/LoadQueueEntryMTLoadMovie.h"
#include "ui/player/LoadStates.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/MoviePreloadTask.h"
#include "ui/player/ShapeDef.h"
#include "ui/player/TagLoaderTable.h"
#include "ui/player/TaskManager.h"
#include "ui/render/image/RawImage.h"

#include <filesystem>
#include <fstream>
#include <string>

using namespace Vantorium;
using namespace SwfTest;

namespace {

// A movie with a bit of everything the loader reads.
Bytes SampleTags()
{
    BitWriter button;
    button.U16(30);
    button.U8(0);  // not a menu
    button.U16(0); // no actions
    button.U8(0x0F);
    button.U16(10);
    button.U16(1);
    button.Matrix();
    button.U8(0); // colour transform without terms
    button.U8(0); // end of records
    return Concat({FileAttributes(0x08 | 0x01), SetBackgroundColor(0x203040), RectangleShape(10, 22, 200, 100),
                   RectangleShape(11, 83, 50, 60, 0x80FF0000, false), RectangleShape(12, 22, 300, 300, 0xFF00FF00, true),
                   DefineSprite(20, 2, Concat({PlaceObject2(1, 10), FrameLabel("spin"), ShowFrame(), ShowFrame(), End()})),
                   Tag(34, button.Data), ExportAssets({{20, "Spinner"}, {10, "Box"}}), LosslessImage(40, 3, 2),
                   PlaceObject2(1, 20, 100, 200), FrameLabel("start"), ShowFrame(), PlaceObject2(2, 30), ShowFrame(),
                   FrameLabel("last"), ShowFrame(), End()});
}

// Every path of a shape as text, so two shapes compare as one string.
std::string DescribeShape(const Render::ShapeDataInterface& shape)
{
    std::string out;
    Render::ShapeReadState state;
    float p[6];
    uint32_t styles[3];
    int header;
    while ((header = shape.ReadPathHeader(&state, p, styles)) != Render::ShapeDataInterface::Header_End) {
        char line[128];
        snprintf(line, sizeof line, "%s(%g,%g) %u/%u/%u:", header == 2 ? "new " : "", p[0], p[1], styles[0], styles[1],
                 styles[2]);
        out += line;
        int edge;
        while ((edge = shape.ReadPathEdge(&state, p)) != Render::ShapeDataInterface::Edge_End) {
            snprintf(line, sizeof line, " %d(%g,%g)", edge, p[0], p[1]);
            out += line;
        }
        out += "\n";
    }
    return out;
}

Ptr<Wqo::Resource> ResourceOf(const Ptr<Wqo::MovieDefImpl>& def, uint32_t id)
{
    return Ptr<Wqo::Resource>::Adopt(def->GetResource(id));
}

// What a definition holds, as text, for comparing two loads.
std::string DescribeMovie(const Ptr<Wqo::MovieDefImpl>& def)
{
    std::string out = "v" + std::to_string(def->GetVersion()) + " " + std::to_string(def->GetWidth()) + "x" +
                      std::to_string(def->GetHeight()) + " @" + std::to_string(def->GetFrameRate()) + " frames " +
                      std::to_string(def->GetFrameCount()) + " attrs " + std::to_string(def->GetFileAttributes()) + "\n";
    for (uint32_t id : {10u, 11u, 12u}) {
        Ptr<Wqo::Resource> r = ResourceOf(def, id);
        if (r) out += DescribeShape(*static_cast<Wqo::ShapeDef*>(r.Get())->GetShape());
    }
    Wqo::SpriteDef* timeline = def->GetTimeline();
    for (uint32_t f = 0; f < timeline->GetFrameCount(); ++f) {
        size_t n = 0;
        const Wqo::ExecuteTag* tags = timeline->GetFrameTags(f, &n);
        out += "frame " + std::to_string(f) + ":";
        for (size_t i = 0; i < n; ++i) out += " " + std::to_string(tags[i].TagCode) + "/" + std::to_string(tags[i].DataLength);
        out += "\n";
    }
    return out;
}

} // namespace

TEST_F(LoaderTest, StoredAndCompressedFilesOfOneContentGiveEqualDefinitions)
{
    MovieOptions stored, packed;
    stored.FrameCount = packed.FrameCount = 3;
    packed.Compressed = true;
    DefPtr a = Load("stored.swf", Movie(SampleTags(), stored));
    DefPtr b = Load("packed.swf", Movie(SampleTags(), packed));
    ASSERT_TRUE(a) << Log->All();
    ASSERT_TRUE(b) << Log->All();
    EXPECT_EQ(DescribeMovie(a), DescribeMovie(b));
    EXPECT_EQ(a->GetDataDef()->GetHeader().Signature, uint32_t('F'));
    EXPECT_EQ(b->GetDataDef()->GetHeader().Signature, uint32_t('C'));
    EXPECT_EQ(a->GetBytesLoaded(), a->GetFileBytes());
    EXPECT_EQ(b->GetBytesLoaded(), b->GetFileBytes());
    EXPECT_EQ(b->GetLoadingState(), 0x102u);
}

TEST_F(LoaderTest, MovieHeaderTimelineAndCharactersAreRead)
{
    MovieOptions o;
    o.FrameCount = 3;
    o.Version = 9;
    DefPtr def = Load("dir/sample.swf", Movie(SampleTags(), o));
    ASSERT_TRUE(def) << Log->All();
    EXPECT_EQ(def->GetVersion(), 9);
    EXPECT_EQ(def->GetWidth(), 550);
    EXPECT_EQ(def->GetHeight(), 400);
    EXPECT_EQ(def->GetFrameRate(), 24);
    EXPECT_EQ(def->GetFrameCount(), 3u);
    EXPECT_EQ(def->GetLoadingFrame(), 3u);
    EXPECT_EQ(def->GetFileAttributes(), uint32_t(Wqo::MovieDataDef::FileAttr_AS3 | Wqo::MovieDataDef::FileAttr_UseNetwork));
    EXPECT_EQ(def->GetDataDef()->GetLoadData().BackgroundColor, 0xFF203040u);
    EXPECT_STREQ(def->GetFileURL(), "dir/sample.swf");

    Wqo::SpriteDef* timeline = def->GetTimeline();
    uint32_t frame = 0;
    EXPECT_TRUE(timeline->GetLabeledFrame(String("last"), &frame));
    EXPECT_EQ(frame, 2u);
    size_t n = 0;
    const Wqo::ExecuteTag* tags = timeline->GetFrameTags(0, &n);
    ASSERT_EQ(n, 2u) << "the background colour and the placement";
    EXPECT_EQ(tags[1].TagCode, 26u);

    Ptr<Wqo::CharacterDef> sprite = Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(20));
    ASSERT_TRUE(sprite);
    ASSERT_EQ(sprite->GetType(), Wqo::CharacterDef::Sprite);
    auto* s = static_cast<Wqo::SpriteDef*>(sprite.Get());
    EXPECT_EQ(s->GetFrameCount(), 2u);
    EXPECT_TRUE(s->GetLabeledFrame(String("spin"), &frame));
    EXPECT_EQ(frame, 0u);

    Ptr<Wqo::CharacterDef> button = Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(30));
    ASSERT_TRUE(button);
    ASSERT_EQ(button->GetType(), Wqo::CharacterDef::Button);
    auto* b = static_cast<Wqo::ButtonDef*>(button.Get());
    ASSERT_EQ(b->GetRecordCount(), 1u);
    EXPECT_EQ(b->GetRecord(0).CharacterId, 10u);
    EXPECT_EQ(b->GetRecord(0).StateFlags, 0x0F);

    Ptr<Wqo::Resource> exported = Ptr<Wqo::Resource>::Adopt(def->GetExportedResource(String("Spinner")));
    EXPECT_EQ(exported.Get(), sprite.Get());
    EXPECT_FALSE(Ptr<Wqo::Resource>::Adopt(def->GetExportedResource(String("spinner"))));

    Ptr<Wqo::Resource> image = ResourceOf(def, 40);
    ASSERT_TRUE(image);
    ASSERT_TRUE(Wqo::Resource::IsImageType(image->GetResourceTypeCode()));
    auto* raw = static_cast<Render::RawImage*>(static_cast<Wqo::ImageResource*>(image.Get())->GetImage());
    ASSERT_EQ(raw->GetDimensions(), (Render::ImageSize{3, 2}));
    const Render::ImagePlane& plane = raw->GetData().Planes[0];
    const uint8_t* px = plane.Data + plane.Pitch + 4 * 2; // pixel 5
    EXPECT_EQ(px[0], 5);
    EXPECT_EQ(px[1], 10);
    EXPECT_EQ(px[2], 15);
    EXPECT_EQ(px[3], 255);
}

TEST_F(LoaderTest, DefinitionsVisitTheirResourcesByKindAndKeepTheLoadersStates)
{
    MovieOptions o;
    o.FrameCount = 3;
    DefPtr def = Load("visit.swf", Movie(SampleTags(), o));
    ASSERT_TRUE(def) << Log->All();
    struct Counter : Wqo::MovieDef::ResourceVisitor {
        int Count = 0;
        void Visit(Wqo::MovieDef*, const Wqo::ResourceKey&, Wqo::Resource*, void* context) override
        {
            ++Count;
            EXPECT_EQ(context, this);
        }
    };
    struct Case {
        uint32_t Mask;
        int Expected;
    } cases[] = {
        {Wqo::MovieDef::Visit_Fonts, 0},
        {Wqo::MovieDef::Visit_Bitmaps, 1},
        // three shapes, a sprite, a button and the four empty built-ins
        {Wqo::MovieDef::Visit_Characters, 9},
        {Wqo::MovieDef::Visit_All, 10},
    };
    for (const Case& c : cases) {
        Counter counter;
        def->VisitResources(&counter, c.Mask, &counter);
        EXPECT_EQ(counter.Count, c.Expected) << c.Mask;
    }

    // The script class table and the script support asked for by a script-version-3 movie.
    auto& data = def->GetDataDef()->GetLoadData();
    EXPECT_TRUE(data.RegisterSymbolClass(String("ui.Spinner"), 20, Wqo::ResourceHandle()));
    String name;
    EXPECT_TRUE(def->GetScriptClassName(20, &name));
    EXPECT_STREQ(name.ToCStr(), "ui.Spinner");
    EXPECT_FALSE(def->GetScriptClassName(21, &name));
    EXPECT_EQ(def->GetScriptSupportStateType(), uint32_t(Wqo::StateBag::State_AS3Support));
    Ptr<Wqo::LogState> log = Ptr<Wqo::LogState>::Adopt(def->GetStateBag().GetLogState());
    ASSERT_TRUE(log) << "a definition starts with its loader's states";
    EXPECT_EQ(log->GetLog(), Log.Get());
}

TEST_F(LoaderTest, ShapesOfEveryKindReadTheirStylesAndPaths)
{
    struct Case {
        uint32_t Kind;
        uint32_t Color;
        uint32_t Expected; // the colour as read: RGB kinds are opaque
    } cases[] = {{2, 0x80336699, 0xFF336699}, {22, 0x80336699, 0xFF336699}, {32, 0x80336699, 0x80336699},
                 {83, 0x80336699, 0x80336699}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        DefPtr def = Load("shape" + std::to_string(c.Kind) + ".swf", Movie(Concat({RectangleShape(1, c.Kind, 400, 300, c.Color), ShowFrame()})));
        ASSERT_TRUE(def) << Log->All();
        Ptr<Wqo::CharacterDef> ch = Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(1));
        ASSERT_TRUE(ch);
        auto* shape = static_cast<Wqo::ShapeDef*>(ch.Get());
        EXPECT_EQ(DescribeShape(*shape->GetShape()), "(0,0) 0/1/1: 1(400,0) 1(400,300) 1(0,300) 1(0,0)\n");
        Render::FillStyle fill;
        ASSERT_TRUE(shape->GetShape()->ReadFillStyle(1, &fill));
        EXPECT_EQ(fill.Color, c.Expected);
        Render::StrokeStyle line;
        ASSERT_TRUE(shape->GetShape()->ReadStrokeStyle(1, &line));
        EXPECT_EQ(line.Width, 20);
        EXPECT_FALSE(shape->GetShape()->ReadFillStyle(2, &fill));
        Render::RectF bounds;
        shape->GetShape()->GetBounds(&bounds);
        EXPECT_EQ(bounds.x2, 400);
        EXPECT_EQ(bounds.y2, 300);
        EXPECT_TRUE(shape->DefPointTestLocal(200, 150, true, nullptr));
        EXPECT_FALSE(shape->DefPointTestLocal(500, 150, true, nullptr));
    }
}

TEST_F(LoaderTest, NewStylesOpenASubShapeWithTheirOwnStyleIndices)
{
    DefPtr def = Load("styles.swf", Movie(Concat({RectangleShape(1, 22, 100, 100, 0xFF0000FF, true), ShowFrame()})));
    ASSERT_TRUE(def) << Log->All();
    Ptr<Wqo::CharacterDef> ch = Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(1));
    auto* shape = static_cast<Wqo::ShapeDef*>(ch.Get())->GetShape();
    EXPECT_EQ(DescribeShape(*shape), "(0,0) 0/1/1: 1(100,0) 1(100,100)\nnew (100,100) 0/2/2: 1(0,100) 1(0,0)\n");
    EXPECT_EQ(shape->FillStyleCount(), 2u);
    Render::FillStyle second;
    ASSERT_TRUE(shape->ReadFillStyle(2, &second));
    EXPECT_EQ(second.Color, 0xFFCC0000u);
    // The style arrays inside the records were taken out of the stored records.
    EXPECT_LT(shape->GetRecordSize(), 20u);
}

TEST_F(LoaderTest, SameFileTwiceSharesItsMovieData)
{
    const Bytes file = Movie(Concat({RectangleShape(1, 22, 10, 10), ShowFrame()}));
    DefPtr a = Load("same.swf", file);
    DefPtr b = DefPtr::Adopt(TheLoader->CreateMovie("same.swf", 2));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a->GetDataDef(), b->GetDataDef());
    EXPECT_EQ(Opener->Opens, 1);
}

TEST_F(LoaderTest, EveryMovieHoldsTheReservedEmptyCharacters)
{
    DefPtr def = Load("empty.swf", Movie(Concat({ShowFrame(), End()})));
    ASSERT_TRUE(def) << Log->All();
    struct Reserved {
        uint32_t Id;
        bool Present;
        Wqo::CharacterDef::CharacterDefType Type;
    } reserved[] = {{0x10001, true, Wqo::CharacterDef::Sprite},
                    {0x10002, true, Wqo::CharacterDef::TextField},
                    {0x10003, true, Wqo::CharacterDef::Button}};
    for (const Reserved& r : reserved) {
        Ptr<Wqo::CharacterDef> ch = Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(r.Id));
        ASSERT_EQ(bool(ch), r.Present) << r.Id;
        if (ch) EXPECT_EQ(ch->GetType(), r.Type) << r.Id;
    }
}

TEST_F(LoaderTest, ProtocolImageUrls)
{
    struct Case {
        const char* Url;
        bool Is;
        bool LoadNow;
        int Kind;
    } cases[] = {
        {"img://logo", true, false, 0},   {"IMG://logo", true, false, 0}, {"imgps://logo", true, false, 1},
        {"simg://logo", true, true, 0},   {"Simgps://x", true, true, 1},  {"ximg://logo", false, false, 0},
        {"img:/logo", false, false, 0},   {"img", false, false, 0},       {"", false, false, 0},
        {"ssimg://logo", false, false, 0}, {"http://img://", false, false, 0},
    };
    for (const Case& c : cases) {
        bool now = !c.LoadNow;
        int kind = -1;
        EXPECT_EQ(Wqo::Loader::IsProtocolImage(c.Url, &now, &kind), c.Is) << c.Url;
        if (!c.Is) continue;
        EXPECT_EQ(now, c.LoadNow) << c.Url;
        EXPECT_EQ(kind, c.Kind) << c.Url;
    }
}

TEST_F(LoaderTest, ImportPathsStayInsideTheMoviesFolder)
{
    struct Case {
        const char* Name;
        const char* Expected; // null: refused
    } cases[] = {
        {"lib.swf", "ui/menus/lib.swf"},
        {"sub/lib.swf", "ui/menus/sub/lib.swf"},
        {"./sub/../lib.swf", "ui/menus/lib.swf"},
        {"sub\\lib.swf", "ui/menus/sub/lib.swf"},
        {"../lib.swf", nullptr},
        {"sub/../../lib.swf", nullptr},
        {"/etc/passwd", nullptr},
        {"\\share\\lib.swf", nullptr},
        {"http://example.com/lib.swf", nullptr},
        {"file:lib.swf", nullptr},
        {"C:lib.swf", nullptr},
        {"", nullptr},
        {".", nullptr},
    };
    Wqo::LoadStates states(TheLoader->GetStateBag());
    for (const Case& c : cases) {
        Wqo::URLBuilder::LocationInfo loc;
        loc.Use = Wqo::URLBuilder::File_Import;
        loc.FileName = c.Name;
        loc.ParentPath = "ui/menus/main.swf";
        String out;
        EXPECT_EQ(states.BuildURL(&out, loc), c.Expected != nullptr) << c.Name;
        EXPECT_STREQ(out.ToCStr(), c.Expected ? c.Expected : "") << c.Name;
    }

    // Through a movie: the import keeps its resolved path, or none with a logged refusal.
    DefPtr def = Load("ui/menus/main.swf", Movie(Concat({ImportAssets2("fonts.swf", {{5, "Body"}}),
                                                        ImportAssets2("../../secret.swf", {{6, "Key"}}), ShowFrame()})));
    ASSERT_TRUE(def) << Log->All();
    const auto& data = def->GetDataDef()->GetLoadData();
    ASSERT_EQ(data.GetImportCount(), 2u);
    EXPECT_STREQ(data.GetImport(0).ResolvedPath.ToCStr(), "ui/menus/fonts.swf");
    EXPECT_STREQ(data.GetImport(1).ResolvedPath.ToCStr(), "");
    EXPECT_TRUE(Log->Has("'../../secret.swf' lies outside the movie's folder"));
    EXPECT_EQ(def->GetBindCount(), 2u);
    // Its file is not there: the import is only a name, kept as a font not resolved.
    Ptr<Wqo::Resource> body = Ptr<Wqo::Resource>::Adopt(def->GetResource(5));
    ASSERT_TRUE(body && Wqo::Resource::IsFontType(body->GetResourceTypeCode()));
    EXPECT_EQ(static_cast<Wqo::FontResource*>(body.Get())->GetFontFlags() & Wqo::FF_NotResolved, uint32_t(Wqo::FF_NotResolved));
    EXPECT_STREQ(static_cast<Wqo::FontResource*>(body.Get())->GetName(), "Body");
    EXPECT_FALSE(Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(5)));
    EXPECT_TRUE(Log->Has("Loader failed to open 'ui/menus/fonts.swf'"));
    EXPECT_TRUE(def->IsBindingFrozen());
}

TEST_F(LoaderTest, ImportsBindToTheExportsOfTheMoviesTheyName)
{
    Opener->Files["ui/shapes.swf"] = Movie(Concat({RectangleShape(1, 22, 64, 32), ExportAssets({{1, "Box"}}),
                                                      ImportAssets2("main.swf", {{2, "Back"}}), ShowFrame()}));
    // main imports from the library, which imports from main again: the cycle is cut, not followed.
    DefPtr def = Load("ui/main.swf", Movie(Concat({ImportAssets2("shapes.swf", {{7, "Box"}, {8, "Missing"}}),
                                                    ImportAssets2("main.swf", {{9, "Self"}}), RectangleShape(2, 22, 8, 8),
                                                    ExportAssets({{2, "Back"}}), ShowFrame()})));
    ASSERT_TRUE(def) << Log->All();
    Ptr<Wqo::CharacterDef> box = Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(7));
    ASSERT_TRUE(box) << Log->All();
    EXPECT_EQ(box->GetType(), Wqo::CharacterDef::Shape);
    EXPECT_EQ(static_cast<Wqo::ShapeDef*>(box.Get())->GetBoundsLocal().x2, 64);
    Wqo::MovieDef* from = nullptr;
    Ptr<Wqo::Resource> bound = Ptr<Wqo::Resource>::Adopt(def->GetResourceAtBindIndex(0, &from));
    EXPECT_EQ(bound.Get(), box.Get());
    ASSERT_NE(from, nullptr);
    EXPECT_STREQ(from->GetFileURL(), "ui/shapes.swf");
    // Unresolved imports are names only: fonts flagged not resolved, never characters.
    for (uint32_t id : {8u, 9u}) {
        Ptr<Wqo::Resource> r = Ptr<Wqo::Resource>::Adopt(def->GetResource(id));
        ASSERT_TRUE(r && Wqo::Resource::IsFontType(r->GetResourceTypeCode())) << id;
        EXPECT_NE(static_cast<Wqo::FontResource*>(r.Get())->GetFontFlags() & Wqo::FF_NotResolved, 0u) << id;
        EXPECT_FALSE(Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(id))) << id;
    }
    EXPECT_TRUE(Log->Has("imports 'Missing' from 'ui/shapes.swf', which does not export it"));
    EXPECT_TRUE(Log->Has("'ui/main.swf' imports from 'ui/main.swf', which is already being bound"));
    EXPECT_TRUE(Log->Has("'ui/shapes.swf' imports from 'ui/main.swf', which is already being bound"));
}

TEST_F(LoaderTest, ImportsThatFanOutStopAtTheLimit)
{
    // Every file imports two others, each of which is this same file under a deeper name.
    Opener->AnyName = Movie(Concat({ImportAssets2("a/m.swf", {{1, "A"}}), ImportAssets2("b/m.swf", {{2, "B"}}), ShowFrame()}));
    DefPtr def = DefPtr::Adopt(TheLoader->CreateMovie("m.swf"));
    ASSERT_TRUE(def) << Log->All();
    EXPECT_LE(Opener->Opens, 1 + 64);
    EXPECT_TRUE(Log->Has("past the limit of imported movies"));
}

TEST_F(LoaderTest, StateBagsReplaceStatesAndAskTheirParent)
{
    Wqo::StateBag parent;
    Wqo::StateBag child(&parent);
    Ptr<Wqo::LogState> a = Ptr<Wqo::LogState>::Adopt(new Wqo::LogState(Log.Get()));
    Ptr<Wqo::LogState> b = Ptr<Wqo::LogState>::Adopt(new Wqo::LogState());
    EXPECT_EQ(child.GetStateAddRef(Wqo::StateBag::State_Log), nullptr);
    parent.SetState(Wqo::StateBag::State_Log, a.Get());
    EXPECT_EQ(a->GetRefCount(), 2);
    Ptr<Wqo::LogState> seen = Ptr<Wqo::LogState>::Adopt(child.GetLogState());
    EXPECT_EQ(seen.Get(), a.Get());
    child.SetState(Wqo::StateBag::State_Log, b.Get());
    EXPECT_EQ(child.GetState<Wqo::LogState>(Wqo::StateBag::State_Log).Get(), b.Get());
    parent.SetState(Wqo::StateBag::State_Log, b.Get());
    EXPECT_EQ(a->GetRefCount(), 2) << "the replaced state lost the bag's reference (seen holds one)";
    parent.SetState(Wqo::StateBag::State_Log, nullptr);
    EXPECT_EQ(parent.GetStateAddRef(Wqo::StateBag::State_Log), nullptr);
}

TEST_F(LoaderTest, WithoutAFileOpenerNothingIsOpened)
{
    TheLoader->SetState(Wqo::StateBag::State_FileOpener, nullptr);
    Wqo::LoadStates states(TheLoader->GetStateBag());
    EXPECT_EQ(states.OpenFile("ui/main.swf"), nullptr);
    EXPECT_TRUE(Log->Has("Loader failed to open 'ui/main.swf', FileOpener not installe"));
    EXPECT_FALSE(DefPtr::Adopt(TheLoader->CreateMovie("ui/main.swf")));
    EXPECT_FALSE(DefPtr::Adopt(TheLoader->CreateMovie("")));
    EXPECT_EQ(TheLoader->GetFileVersion("ui/main.swf"), -1);
}

TEST_F(LoaderTest, MissingFileIsLoggedAndGivesNull)
{
    EXPECT_FALSE(DefPtr::Adopt(TheLoader->CreateMovie("nowhere.swf")));
    EXPECT_TRUE(Log->Has("Loader failed to open 'nowhere.swf'"));
}

TEST_F(LoaderTest, TruncatedAndLyingFilesFailWithTheirReason)
{
    const Bytes good = Movie(Concat({RectangleShape(1, 22, 10, 10), ShowFrame(), End()}));
    MovieOptions packed;
    packed.Compressed = true;
    const Bytes goodPacked = Movie(Concat({RectangleShape(1, 22, 10, 10), ShowFrame(), End()}), packed);
    MovieOptions longer = packed;
    longer.DeclaredLength = uint32_t(good.size() + 100);
    MovieOptions shorter = packed;
    shorter.DeclaredLength = uint32_t(good.size() - 5);
    Bytes zws = good;
    zws[0] = 'Z';
    Bytes other = good;
    other[0] = 'G';
    Bytes corrupt = goodPacked;
    corrupt[12] ^= 0xFF;
    corrupt[13] ^= 0x55;
    MovieOptions huge;
    huge.DeclaredLength = 0xFFFFFFF0u;
    struct Case {
        const char* Name;
        Bytes File;
        const char* Message;
    } cases[] = {
        {"too short", Bytes(good.begin(), good.begin() + 5), "too short for a movie header"},
        {"ZWS", zws, "LZMA-compressed movies (ZWS) are not supported"},
        {"other signature", other, "unknown signature 47 57 53"},
        {"stored, cut short", Bytes(good.begin(), good.end() - 4), "the header declares"},
        {"impossible length", Movie({}, huge), "impossible length"},
        {"compressed, ends early", Movie(Concat({RectangleShape(1, 22, 10, 10), ShowFrame()}), longer), "ends after"},
        {"compressed, runs past", Movie(Concat({RectangleShape(1, 22, 10, 10), ShowFrame(), End()}), shorter),
         "holds more than"},
        {"compressed, corrupt", corrupt, "compressed stream"},
        {"tag past the end", Movie(Concat({ShowFrame(), LyingTag(2, {1, 0, 0}, 5000)})), "runs past the end of its file"},
        {"tag in sprite past the sprite", Movie(Concat({DefineSprite(3, 1, LyingTag(26, {1, 2}, 900)), ShowFrame()})),
         "runs past the end of its sprite"},
        // A frame rectangle of 15-bit fields needs 9 bytes; the body has 5.
        {"header cut short", Bytes{'F', 'W', 'S', 10, 13, 0, 0, 0, 0x78, 0, 0, 0, 0}, "cut short"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "bad" + std::to_string(n++) + ".swf";
        EXPECT_FALSE(Load(name, c.File)) << c.Name;
        EXPECT_TRUE(Log->Has(c.Message)) << c.Name << "\n" << Log->All();
    }
}

TEST_F(LoaderTest, BrokenContentInsideTagsIsLoggedAndTheMoviePlays)
{
    BitWriter badShape;
    badShape.U16(7);
    badShape.Rect(0, 10, 0, 10);
    badShape.U8(250); // 250 fill styles in a few bytes
    badShape.U8(0);
    BitWriter badExports;
    badExports.U16(60000);
    const Bytes nested = DefineSprite(4, 1, Concat({DefineSprite(5, 1, Concat({ShowFrame()})), ShowFrame()}));
    DefPtr def = Load("content.swf", Movie(Concat({Tag(22, badShape.Data), Tag(56, badExports.Data), nested,
                                                   RectangleShape(8, 22, 10, 10), ShowFrame(), End()})));
    ASSERT_TRUE(def) << Log->All();
    EXPECT_TRUE(Log->Has("Corrupted shape detected in file content.swf"));
    EXPECT_TRUE(Log->Has("ExportAssets in file content.swf names 60000 symbols"));
    EXPECT_TRUE(Log->Has("DefineSprite inside DefineSprite in file content.swf is refused"));
    Ptr<Wqo::CharacterDef> broken = Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(7));
    ASSERT_TRUE(broken);
    EXPECT_TRUE(static_cast<Wqo::ShapeDef*>(broken.Get())->GetShape()->IsEmpty());
    // The inner sprite is a definition inside a sprite: passed over, the outer one is kept.
    EXPECT_TRUE(Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(4)));
    EXPECT_FALSE(Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(5)));
    EXPECT_TRUE(Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(8)));
}

TEST_F(LoaderTest, TagLoaderTableRefusesCodesFrom92AndDispatchesTheCompactedFontApart)
{
    Wqo::TagLoaderTable table;
    static int calls;
    calls = 0;
    auto loader = [](Wqo::LoadProcess*, const Wqo::TagInfo&) { ++calls; };
    struct Case {
        uint32_t Code;
        bool Accepted;
    } cases[] = {{0, true}, {2, true}, {91, true}, {92, false}, {1005, false}, {0xFFFF, false}};
    for (const Case& c : cases) EXPECT_EQ(table.Register(c.Code, loader), c.Accepted) << c.Code;
    EXPECT_EQ(table.Get(1005), nullptr);
    table.SetCompactedFontLoader(loader);
    ASSERT_NE(table.Get(1005), nullptr);
    EXPECT_EQ(table.Get(92), nullptr);
    EXPECT_EQ(table.Get(1004), nullptr);
    // The player's own table reads shapes, fonts and text but leaves script tags to their code.
    const Wqo::TagLoaderTable& def = Wqo::TagLoaderTable::GetDefault();
    for (uint32_t code : {1u, 2u, 22u, 26u, 32u, 39u, 43u, 83u, 10u, 13u, 48u, 62u, 75u, 1005u, 11u, 33u, 37u, 74u})
        EXPECT_NE(def.Get(code), nullptr) << code;
    for (uint32_t code : {76u, 82u}) EXPECT_EQ(def.Get(code), nullptr) << code;
}

TEST_F(LoaderTest, PreloadTaskLoadsOnTheTaskManager)
{
    Opener->Files["pre.swf"] = Movie(Concat({RectangleShape(1, 22, 10, 10), ShowFrame()}));
    Ptr<Wqo::TaskManager> tasks = Ptr<Wqo::TaskManager>::Adopt(new Wqo::TaskManager());
    TheLoader->SetState(Wqo::StateBag::State_TaskManager, tasks.Get());
    Ptr<Wqo::MoviePreloadTask> good = Ptr<Wqo::MoviePreloadTask>::Adopt(new Wqo::MoviePreloadTask(TheLoader.get(), String("pre.swf"), false, false));
    Ptr<Wqo::MoviePreloadTask> bad = Ptr<Wqo::MoviePreloadTask>::Adopt(new Wqo::MoviePreloadTask(TheLoader.get(), String("none.swf"), false, true));
    ASSERT_TRUE(good->Start());
    ASSERT_TRUE(bad->Start());
    tasks->WaitAll();
    EXPECT_TRUE(good->IsDone());
    EXPECT_TRUE(bad->IsDone());
    DefPtr def = DefPtr::Adopt(good->GetMoviePreloaded());
    ASSERT_TRUE(def);
    EXPECT_EQ(def->GetFrameCount(), 1u);
    EXPECT_FALSE(DefPtr::Adopt(bad->GetMoviePreloaded()));
    TheLoader->SetState(Wqo::StateBag::State_TaskManager, nullptr);
}

namespace {

// A block as the script support would make one for a DoABC tag: here just its tag's first byte.
struct TestBlock : public RefCountBase<TestBlock, 2> {
    explicit TestBlock(uint8_t b) : Byte(b) {}
    uint8_t Byte;
};

void TestDoAbcLoader(Wqo::LoadProcess* p, const Wqo::TagInfo&)
{
    p->NextDoAbcIndex();
    Ptr<TestBlock> block = Ptr<TestBlock>::Adopt(new TestBlock(p->GetStream().ReadU8()));
    p->AddScriptBlock(block.Get());
}

} // namespace

TEST_F(LoaderTest, ScriptBlocksOfAFrameGoToTheMovieDataWhenTheFrameEnds)
{
    Wqo::TagLoaderTable& table = Wqo::TagLoaderTable::GetDefault();
    ASSERT_TRUE(table.Register(82, &TestDoAbcLoader));
    MovieOptions o;
    o.FrameCount = 3;
    // Frame 0 has two blocks, frame 1 none, frame 2 one; a block inside a sprite is not the movie's.
    DefPtr def = Load("abc.swf", Movie(Concat({Tag(82, {1}), Tag(82, {2}), ShowFrame(), ShowFrame(),
                                               DefineSprite(4, 1, Concat({Tag(82, {9}), ShowFrame()})), Tag(82, {3}),
                                               ShowFrame()}),
                                       o));
    table.Register(82, nullptr);
    ASSERT_TRUE(def) << Log->All();
    const auto& data = def->GetDataDef()->GetLoadData();
    EXPECT_EQ(data.DoAbcCount, 3u);
    struct Expect {
        uint32_t Frame;
        std::vector<uint8_t> Bytes;
    } expect[] = {{0, {1, 2}}, {1, {}}, {2, {3}}, {3, {}}};
    for (const Expect& e : expect) {
        ArrayData<Ptr<RefCountImpl>> blocks;
        EXPECT_EQ(data.HasFrameScriptBlocks(e.Frame), !e.Bytes.empty()) << e.Frame;
        ASSERT_EQ(data.GetFrameScriptBlocks(e.Frame, &blocks), e.Bytes.size()) << e.Frame;
        for (size_t i = 0; i < e.Bytes.size(); ++i)
            EXPECT_EQ(static_cast<TestBlock*>(blocks[i].Get())->Byte, e.Bytes[i]) << e.Frame;
    }
}

TEST_F(LoaderTest, QueuedLoadsFinishWhenTheirTaskHas)
{
    Opener->Files["queued.swf"] = Movie(Concat({RectangleShape(1, 22, 10, 10), ShowFrame()}));
    {
        // Without a task manager the entry ends at once, failed and logged.
        Wqo::LoadQueueEntryMTLoadMovie entry(TheLoader.get(), String("queued.swf"), 1, false);
        EXPECT_TRUE(entry.LoadFinished());
        EXPECT_FALSE(DefPtr::Adopt(entry.GetMovieDef()));
        EXPECT_TRUE(Log->Has("Loader can't queue 'queued.swf': no task manager installed"));
    }
    Ptr<Wqo::TaskManager> tasks = Ptr<Wqo::TaskManager>::Adopt(new Wqo::TaskManager());
    TheLoader->SetState(Wqo::StateBag::State_TaskManager, tasks.Get());
    Wqo::LoadQueueEntryMTLoadMovie good(TheLoader.get(), String("queued.swf"), 2, false);
    Wqo::LoadQueueEntryMTLoadMovie bad(TheLoader.get(), String("missing.swf"), 3, true);
    good.LoadFinished();
    bad.LoadFinished();
    tasks->WaitAll();
    EXPECT_TRUE(good.LoadFinished());
    EXPECT_TRUE(bad.LoadFinished());
    EXPECT_EQ(good.GetLevel(), 2);
    DefPtr def = DefPtr::Adopt(good.GetMovieDef());
    ASSERT_TRUE(def);
    EXPECT_STREQ(def->GetFileURL(), "queued.swf");
    EXPECT_FALSE(DefPtr::Adopt(bad.GetMovieDef()));
    TheLoader->SetState(Wqo::StateBag::State_TaskManager, nullptr);
}

TEST_F(LoaderTest, FrameCountsThatLieCostNothingAndShrinkToTheFramesThere)
{
    MovieOptions o;
    o.FrameCount = 65535;
    DefPtr def = Load("frames.swf", Movie(Concat({DefineSprite(3, 60000, Concat({ShowFrame(), ShowFrame(), End()})),
                                                  PlaceObject2(1, 3), ShowFrame(), End()}),
                                          o));
    ASSERT_TRUE(def) << Log->All();
    EXPECT_EQ(def->GetFrameCount(), 1u);
    EXPECT_EQ(def->GetLoadingFrame(), 1u);
    Ptr<Wqo::CharacterDef> sprite = Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(3));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(static_cast<Wqo::SpriteDef*>(sprite.Get())->GetFrameCount(), 2u);
    // More ShowFrames than declared: the extra frames' tags are dropped.
    MovieOptions one;
    one.FrameCount = 1;
    DefPtr extra = Load("extra.swf", Movie(Concat({ShowFrame(), PlaceObject2(1, 3), ShowFrame(), End()}), one));
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->GetFrameCount(), 1u);
    size_t n = 9;
    extra->GetTimeline()->GetFrameTags(0, &n);
    EXPECT_EQ(n, 0u);
}

TEST_F(LoaderTest, MoviesLoadFromMemoryUnderTheirNameAndFindImportsBesideIt)
{
    Opener->Files["ui/shapes.swf"] = Movie(Concat({RectangleShape(1, 22, 64, 32), ExportAssets({{1, "Box"}}), ShowFrame()}));
    MovieOptions packed;
    packed.Compressed = true;
    const Bytes bytes = Movie(Concat({ImportAssets2("shapes.swf", {{7, "Box"}}), ShowFrame()}), packed);
    DefPtr def = DefPtr::Adopt(TheLoader->CreateMovieFromMemory("ui/main.swf", bytes.data(), bytes.size()));
    ASSERT_TRUE(def) << Log->All();
    EXPECT_STREQ(def->GetFileURL(), "ui/main.swf");
    EXPECT_TRUE(Ptr<Wqo::CharacterDef>::Adopt(def->GetCharacterDef(7)));
    EXPECT_EQ(Opener->Opens, 1) << "only the import came through the opener";
    EXPECT_FALSE(DefPtr::Adopt(TheLoader->CreateMovieFromMemory("x.swf", bytes.data(), 5)));
    EXPECT_FALSE(DefPtr::Adopt(TheLoader->CreateMovieFromMemory("x.swf", nullptr, 0)));
}

TEST_F(LoaderTest, ImageFilesAMovieNamesBecomeImageDefinitionsInsideItsFolder)
{
    auto registry = Ptr<Wqo::ImageFileHandlerRegistry>::Adopt(new Wqo::ImageFileHandlerRegistry());
    TheLoader->SetState(Wqo::StateBag::State_ImageFileHandlerRegistry, registry.Get());
    // A 3 x 2 uncompressed true-colour TGA.
    SwfTest::Bytes tga(18);
    tga[2] = 2, tga[12] = 3, tga[14] = 2, tga[16] = 24;
    tga.insert(tga.end(), 3 * 2 * 3, 0x7F);
    Opener->Files["ui/menus/pic.tga"] = tga;
    Opener->Files["ui/icons/pic.tga"] = tga;
    Opener->Files["pic.tga"] = tga; // where a path leaving the folder would end
    Opener->Files["ui/menus/child.swf"] = Movie(Concat({RectangleShape(1, 2, 20, 20), ShowFrame(), End()}));
    Opener->Files["ui/menus/noise.bin"] = SwfTest::Bytes(40, 'n');

    struct Case {
        const char* Url;
        int Version;   // 0: refused or unreadable
        uint32_t Kind; // resource kind
    } const cases[] = {
        {"pic.tga", -1, Wqo::MovieDefImpl::Kind_Image},
        {"./sub/../pic.tga", -1, Wqo::MovieDefImpl::Kind_Image},
        {"../icons/pic.tga", 0, 0}, // a sibling folder is outside too
        {"child.swf", 10, Wqo::MovieDefImpl::Kind_Movie}, // the writer's version
        {"../../pic.tga", 0, 0},
        {"../../../pic.tga", 0, 0},
        {"/ui/menus/pic.tga", 0, 0},
        {"\\ui\\menus\\pic.tga", 0, 0},
        {"file:pic.tga", 0, 0},
        {"http://host/pic.tga", 0, 0},
        {"C:pic.tga", 0, 0},
        {"noise.bin", 0, 0},
        {"absent.tga", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        DefPtr def = DefPtr::Adopt(TheLoader->CreateMovieFrom("ui/menus/main.swf", c.Url));
        if (!c.Version) {
            EXPECT_FALSE(def);
            continue;
        }
        ASSERT_TRUE(def) << Log->All();
        EXPECT_EQ(def->GetVersion(), c.Version);
        EXPECT_EQ(def->GetResourceKind(), c.Kind);
        if (c.Kind != Wqo::MovieDefImpl::Kind_Image) {
            EXPECT_EQ(def->GetImageResource(), nullptr);
            continue;
        }
        Wqo::ImageResource* image = def->GetImageResource();
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->GetImage(), nullptr);
        EXPECT_EQ(image->GetImage()->GetDimensions(), (Render::ImageSize{3, 2}));
        EXPECT_EQ(def->GetWidth(), 3.0f);
        EXPECT_EQ(def->GetHeight(), 2.0f);
        EXPECT_EQ(def->GetLoadingState() & 0xF, uint32_t(Wqo::MovieDataDef::LS_LoadFinished));
        EXPECT_EQ(def->GetTimeline(), nullptr) << "an image has no timeline";
        EXPECT_FALSE(Ptr<Wqo::MovieImpl>::Adopt(def->CreateInstance())) << "nor plays";
    }
    EXPECT_TRUE(Log->Has("'../../pic.tga', which lies outside its folder or has a scheme"));
    EXPECT_TRUE(Log->Has("unknown signature 6E 6E 6E")) << "a file no reader takes fails as a movie";

    // Without image readers an image file is not a movie either.
    TheLoader->SetState(Wqo::StateBag::State_ImageFileHandlerRegistry, nullptr);
    Opener->Files["ui/menus/other.tga"] = tga;
    EXPECT_FALSE(DefPtr::Adopt(TheLoader->CreateMovieFrom("ui/menus/main.swf", "other.tga")));
}

TEST_F(LoaderTest, TheFileSystemOpenerReadsRegularFilesOnly)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "orv_player_opener";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(std::filesystem::create_directories(dir / "folder.tga"));
    {
        std::ofstream out(dir / "plain.tga", std::ios::binary);
        out << "bytes";
    }
    Wqo::FileOpener opener;
    struct Case {
        std::string Path;
        bool Opens;
    } const cases[] = {
        {(dir / "plain.tga").string(), true},
        {(dir / "folder.tga").string(), false},
        {(dir / "missing.tga").string(), false},
        {"/dev/null", false},
    };
    for (const Case& c : cases) {
        Ptr<File> file = Ptr<File>::Adopt(opener.OpenFile(c.Path.c_str()));
        EXPECT_EQ(file && file->IsValid(), c.Opens) << c.Path;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(LoaderTest, NamesThatLinkOutOfTheMoviesFolderAreRefused)
{
    // movies/ holds the movie, a real neighbour, links leading out (to a file, to a folder, and
    // dangling) and a link that stays inside; outside/ holds what the links reach.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "orv_player_links";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(std::filesystem::create_directories(dir / "movies" / "inner"));
    ASSERT_TRUE(std::filesystem::create_directories(dir / "outside"));
    const Bytes movie = Movie(Concat({ShowFrame(), End()}));
    for (const auto& file : {dir / "movies" / "main.swf", dir / "movies" / "real.swf", dir / "outside" / "secret.swf",
                             dir / "movies" / "inner" / "deep.swf"}) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    }
    std::filesystem::create_symlink(dir / "outside" / "secret.swf", dir / "movies" / "file-link.swf");
    std::filesystem::create_directory_symlink(dir / "outside", dir / "movies" / "folder-link");
    std::filesystem::create_symlink(dir / "outside" / "gone.swf", dir / "movies" / "dangling.swf");
    std::filesystem::create_symlink("real.swf", dir / "movies" / "inside-link.swf");
    std::filesystem::create_directory_symlink("inner", dir / "movies" / "inner-link");
    auto opener = Ptr<Wqo::FileOpener>::Adopt(new Wqo::FileOpener());
    TheLoader->SetState(Wqo::StateBag::State_FileOpener, opener.Get());
    const std::string parent = (dir / "movies" / "main.swf").string();

    struct Case {
        const char* Name;
        bool Inside;
    } const cases[] = {
        {"real.swf", true},
        {"inner/deep.swf", true},
        {"missing.swf", true}, // nothing there to follow
        {"inside-link.swf", true},
        {"inner-link/deep.swf", true},
        {"file-link.swf", false},
        {"folder-link/secret.swf", false},
        {"folder-link/missing.swf", false},
        {"dangling.swf", false},
        {"inner/../file-link.swf", false},
    };
    Wqo::LoadStates states(TheLoader->GetStateBag());
    for (const Case& c : cases) {
        Wqo::URLBuilder::LocationInfo loc;
        loc.Use = Wqo::URLBuilder::File_Load;
        loc.FileName = c.Name;
        loc.ParentPath = parent.c_str();
        String out;
        EXPECT_EQ(states.BuildURL(&out, loc), c.Inside) << c.Name;
    }
    // Through the loader: the linked movie outside is never opened.
    DefPtr real = DefPtr::Adopt(TheLoader->CreateMovieFrom(parent.c_str(), "real.swf"));
    EXPECT_TRUE(real) << Log->All();
    DefPtr linked = DefPtr::Adopt(TheLoader->CreateMovieFrom(parent.c_str(), "file-link.swf"));
    EXPECT_FALSE(linked);
    EXPECT_TRUE(Log->Has("names 'file-link.swf', which lies outside its folder")) << Log->All();
    std::filesystem::remove_all(dir);
}

TEST_F(LoaderTest, TheFileOpenedForAMovieIsCheckedWhereItReallyLies)
{
    // The folder check looks at the name before the file is opened; the opened file is checked
    // again through its descriptor, so a link put at the name in between (here: one that is
    // already there when the check is skipped) is never read.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "orv_player_opened";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(std::filesystem::create_directories(dir / "movies"));
    ASSERT_TRUE(std::filesystem::create_directories(dir / "outside"));
    for (const auto& file : {dir / "movies" / "real.swf", dir / "outside" / "secret.swf"}) {
        std::ofstream out(file, std::ios::binary);
        out << "FWS";
    }
    std::filesystem::create_symlink(dir / "outside" / "secret.swf", dir / "movies" / "swapped.swf");
    std::filesystem::create_symlink("real.swf", dir / "movies" / "inside-link.swf");
    Wqo::FileOpener opener;
    const std::string folderText = (dir / "movies").string() + "/";
    const String folder(folderText.c_str());

    struct Case {
        const char* Name;
        bool Read;
    } const cases[] = {
        {"real.swf", true},
        {"inside-link.swf", true},
        {"swapped.swf", false},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / "movies" / c.Name).string();
        auto file = Ptr<File>::Adopt(opener.OpenFileInside(path.c_str(), folder, Log.Get()));
        EXPECT_EQ(bool(file), c.Read) << c.Name;
        // The same file opened without the check has a descriptor, which is what is judged.
        auto plain = Ptr<File>::Adopt(opener.OpenFile(path.c_str()));
        ASSERT_TRUE(plain) << c.Name;
        EXPECT_GE(plain->GetDescriptor(), 0);
        EXPECT_EQ(Wqo::URLBuilder::OpenedInside(plain.Get(), folder), c.Read) << c.Name;
    }
    EXPECT_TRUE(Log->Has("'" + (dir / "movies" / "swapped.swf").string() + "' lies outside its movie's folder once opened"))
        << Log->All();
    // Files of the host's own opener have no descriptor and are not judged.
    auto memory = Ptr<File>::Adopt(new MemoryFile(String("elsewhere.swf"), reinterpret_cast<const uint8_t*>("FWS"), 3));
    EXPECT_EQ(memory->GetDescriptor(), -1);
    EXPECT_TRUE(Wqo::URLBuilder::OpenedInside(memory.Get(), folder));
    std::filesystem::remove_all(dir);
}
