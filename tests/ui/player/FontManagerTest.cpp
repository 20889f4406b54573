// The font manager over movies the tests write: the definition's font lookup and its statuses,
// the handle cache, faked styles, device retries, name lists and the search log's lines.
#include "FontTagWriter.h"
#include "LoaderTestSupport.h"

#include "ui/player/FontData.h"
#include "ui/player/FontManager.h"
#include "ui/player/FontManagerStates.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/ResourceWeakLib.h"
#include "ui/player/FontResource.h"
#include "ui/player/ResourceSearchInfo.h"

#include <cstring>
#include <string>

using namespace SwfTest;
using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

using HandlePtr = Ptr<Render::Text::FontHandle>;

class FontManagerTest : public LoaderTest {
protected:
    void TearDown() override
    {
        Manager = nullptr;
        Def = nullptr;
        LoaderTest::TearDown();
    }
    // A movie of the given tags and a manager for it.
    void LoadMovie(const Bytes& tags, const std::string& name = "main.swf")
    {
        Def = Load(name, Movie(Concat({tags, ShowFrame(), End()})));
        ASSERT_TRUE(Def);
        Manager = Ptr<FontManager>::Adopt(new FontManager(Def.Get()));
    }
    HandlePtr Create(const char* name, uint32_t flags, bool list = false, Render::Text::FontSearchInfo* log = nullptr)
    {
        return HandlePtr::Adopt(Manager->CreateFontHandle(name, flags, list, log));
    }
    // Adds a hand-made font to the loaded movie.
    void AddFont(uint32_t id, FontData* font)
    {
        auto res = Ptr<FontResource>::Adopt(new FontResource(font, nullptr));
        Def->GetDataDef()->GetLoadData().AddResource(id, res.Get());
    }

    DefPtr Def;
    Ptr<FontManager> Manager;
};

std::vector<FontGlyph> Glyphs() { return {{'a', GlyphOutlineBox(0, -500, 400, 500), 450}, {'b', GlyphOutlineBox(0, -600, 400, 600), 460}}; }

Font2Options Style(bool bold, bool italic = false)
{
    Font2Options o;
    o.Bold = bold;
    o.Italic = italic;
    return o;
}

TEST_F(FontManagerTest, RequestsInAnyLetterCaseShareOneCachedHandle)
{
    LoadMovie(DefineFont2(1, "Sans", Glyphs()));
    HandlePtr a = Create("Sans", 0);
    ASSERT_TRUE(a);
    HandlePtr b = Create("sANS", 0);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(Manager->GetCacheSize(), 1u);
    EXPECT_STREQ(a->GetFontName(), "Sans");
    EXPECT_EQ(a->pManager, Manager.Get());
    a = nullptr;
    b = nullptr;
    // The handle left the cache when it went.
    EXPECT_EQ(Manager->GetCacheSize(), 0u);
    EXPECT_FALSE(Create("Serif", 0));
    HandlePtr empty = HandlePtr::Adopt(Manager->GetEmptyFont());
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->GetFont()->HasGlyphs());
}

TEST_F(FontManagerTest, BoldFromARegularFontIsFaked)
{
    LoadMovie(DefineFont2(1, "Sans", Glyphs()));
    HandlePtr bold = Create("Sans", FF_Bold);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->GetFontFlags() & FF_BoldItalic, uint32_t(FF_Bold));
    EXPECT_EQ(bold->GetFont()->Flags & FF_Bold, 0u);
    HandlePtr regular = Create("Sans", 0);
    EXPECT_NE(regular.Get(), bold.Get());
    EXPECT_EQ(regular->GetFont(), bold->GetFont());
    EXPECT_EQ(Create("SANS", FF_Bold).Get(), bold.Get());

    Render::Text::FontSearchInfo log;
    HandlePtr logged = Create("Sans", FF_Bold | FF_Italic, false, &log);
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->pManager, nullptr);
    EXPECT_NE(logged.Get(), bold.Get());
    EXPECT_STREQ(log.Text.ToCStr(), "   Searching for font: \"Sans\" [Bold,Italic]\n"
                                    "      Movie resource: \"Sans\" [Bold,Italic] not found.\n"
                                    "      Imports       : \"Sans\" [Bold,Italic] not found.\n"
                                    "      Exported      : \"Sans\" [Bold,Italic] not found.\n"
                                    "      Searching for font: \"Sans\" \n"
                                    "         Movie resource: \"Sans\"  found.\n"
                                    "      Font \"Sans\" [Bold,Italic] will be generated from \"Sans\"\n");
}

TEST_F(FontManagerTest, AStyledFontWithoutGlyphsAnswersWhenNothingElseDoes)
{
    LoadMovie(Bytes{});
    AddFont(3, Ptr<FontData>::Adopt(new FontData("Title", FF_Bold)).Get());
    Render::Text::FontSearchInfo log;
    HandlePtr logged = Create("Title", FF_Bold, false, &log);
    ASSERT_TRUE(logged);
    EXPECT_STREQ(log.Text.ToCStr(), "   Searching for font: \"Title\" [Bold]\n"
                                    "      Movie resource: \"Title\" [Bold] found, requires faux\n"
                                    "      Searching for font: \"Title\" \n"
                                    "         Movie resource: \"Title\"  not found.\n"
                                    "         Imports       : \"Title\"  not found.\n"
                                    "         Exported      : \"Title\"  not found.\n"
                                    "   Empty font: \"Title\" is created\n");
    HandlePtr h = Create("Title", FF_Bold);
    ASSERT_TRUE(h);
    EXPECT_STREQ(h->GetFontName(), "Title");
    EXPECT_EQ(Manager->GetCacheSize(), 1u);
}

TEST_F(FontManagerTest, DeviceRequestsAreSearchedAgainWithoutTheDeviceBit)
{
    LoadMovie(DefineFont2(1, "Sans", Glyphs()));
    Render::Text::FontSearchInfo log;
    HandlePtr h = Create("Sans", FF_DeviceFont, false, &log);
    ASSERT_TRUE(h);
    EXPECT_STREQ(log.Text.ToCStr(), "   Searching for font: \"Sans\" [Device]\n"
                                    "      Movie resource: \"Sans\" [Device] not found.\n"
                                    "      Imports       : \"Sans\" [Device] not found.\n"
                                    "      Exported      : \"Sans\" [Device] not found.\n"
                                    "      Searching again without [Device] flag:\n"
                                    "         Movie resource: \"Sans\"  found.\n");
    // Nothing at all: one line for each pass, then the end.
    Render::Text::FontSearchInfo none;
    EXPECT_FALSE(Create("Nope", FF_DeviceFont, false, &none));
    EXPECT_NE(std::string(none.Text.ToCStr()).find("Searching again without [Device] flag:\n"), std::string::npos);
    EXPECT_NE(std::string(none.Text.ToCStr()).find("   Font not found.\n"), std::string::npos);
}

TEST_F(FontManagerTest, ADeviceHandleGivesWayToAFontOfTheDefinition)
{
    LoadMovie(Bytes{});
    auto device = Ptr<FontData>::Adopt(new FontData("Sys", FF_DeviceFont));
    device->AddCode('a', 0);
    AddFont(4, device.Get());
    HandlePtr d = Create("Sys", FF_DeviceFont);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pManager, Manager.Get());
    // A plain request finds the device handle in the cache but asks the definition again; its
    // answer is a new handle and the device handle leaves the cache.
    HandlePtr plain = Create("Sys", 0);
    ASSERT_TRUE(plain);
    EXPECT_NE(plain.Get(), d.Get());
    EXPECT_EQ(d->pManager, nullptr);
    EXPECT_EQ(Manager->GetCacheSize(), 1u);
    // That handle is on a device font too, so the next plain request does the same again.
    HandlePtr again = Create("sys", 0);
    EXPECT_NE(again.Get(), plain.Get());
    EXPECT_EQ(plain->pManager, nullptr);
    EXPECT_EQ(Manager->GetCacheSize(), 1u);
}

TEST_F(FontManagerTest, NameListsAreSearchedLeftToRight)
{
    const std::string long127(127, 'x');
    LoadMovie(Concat({DefineFont2(1, "Sans", Glyphs()), DefineFont2(2, long127, Glyphs()),
                      DefineFont2(3, "A,B", Glyphs())}));
    struct Case {
        std::string Name;
        bool List;
        const char* Found; // null: nothing
    };
    const Case cases[] = {
        {"Missing,Sans", true, "Sans"},
        {"Missing, Sans", true, nullptr},
        {"Sans,Missing", true, "Sans"},
        {std::string(200, 'y') + ",Sans", true, "Sans"},
        {long127 + ",Sans", true, long127.c_str()},
        {std::string(128, 'x') + ",Sans", true, "Sans"},
        {"A,B", false, "A,B"},
        {"A,B", true, nullptr},
        {"Missing,", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name.substr(0, 20));
        HandlePtr h = Create(c.Name.c_str(), 0, c.List);
        if (!c.Found) {
            EXPECT_FALSE(h);
            continue;
        }
        ASSERT_TRUE(h);
        EXPECT_STREQ(h->GetFontName(), c.Found);
    }
}

TEST_F(FontManagerTest, CleaningTheCacheDetachesItsHandles)
{
    LoadMovie(DefineFont2(1, "Sans", Glyphs()));
    HandlePtr a = Create("Sans", 0), b = Create("Sans", FF_Italic);
    EXPECT_EQ(Manager->GetCacheSize(), 2u);
    Manager->CleanCache();
    EXPECT_EQ(Manager->GetCacheSize(), 0u);
    EXPECT_EQ(a->pManager, nullptr);
    EXPECT_EQ(b->pManager, nullptr);
    HandlePtr c = Create("Sans", 0);
    EXPECT_NE(c.Get(), a.Get());
    // Handles outliving their manager point at no manager.
    Manager = nullptr;
    EXPECT_EQ(c->pManager, nullptr);
}

TEST_F(FontManagerTest, DefinitionLookupReportsWhereAFontWasFound)
{
    Font2Options noLayout;
    noLayout.Layout = false;
    Opener->Files["fonts/duzuvedoda.dez"] = Movie(Concat({DefineFont2(1, "Shared", Glyphs()),
                                                          ExportAssets({{1, "SharedFont"}}), ShowFrame(), End()}));
    Opener->Files["fonts/lib.swf"] = Movie(Concat({DefineFont2(1, "Lib", Glyphs()), ExportAssets({{1, "LibFont"}}),
                                                   ShowFrame(), End()}));
    LoadMovie(Concat({DefineFont2(1, "Own", Glyphs()), DefineFont2(2, "Ref", {}, {}, noLayout),
                      DefineFont2(3, "Exp", Glyphs(), {}, Style(false, true)), ExportAssets({{3, "Exported"}}),
                      ImportAssets2("lib.swf", {{10, "LibFont"}}), ImportAssets2("duzuvedoda.dez", {{11, "SharedFont"}})}),
             "fonts/main.swf");
    struct Case {
        const char* Name;
        uint32_t Flags;
        uint32_t Status;
        const char* Font; // the found font's own name
    };
    const Case cases[] = {
        {"own", 0, ResourceSearchInfo::FoundInResources, "Own"},
        {"Own", FF_Bold, ResourceSearchInfo::NotFound, nullptr},
        {"Ref", 0, ResourceSearchInfo::FoundInResourcesNoGlyphs, "Ref"},
        {"LibFont", 0, ResourceSearchInfo::FoundInImports, "Lib"},
        {"lib", 0, ResourceSearchInfo::FoundInImports, "Lib"},
        {"Shared", 0, ResourceSearchInfo::FoundInImportsFontLib, "Shared"},
        {"Exported", FF_Italic, ResourceSearchInfo::FoundInExports, "Exp"},
        {"Nothing", 0, ResourceSearchInfo::NotFound, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResourceSearchInfo info;
        Ptr<FontResource> r = Ptr<FontResource>::Adopt(Def->GetFontResource(c.Name, c.Flags, &info));
        EXPECT_EQ(info.Status, c.Status);
        if (!c.Font) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_STREQ(r->GetName(), c.Font);
        if (c.Status == ResourceSearchInfo::FoundInImports || c.Status == ResourceSearchInfo::FoundInImportsFontLib)
            EXPECT_STREQ(info.ImportFoundUrl.ToCStr(), c.Status == 4 ? "lib.swf" : "duzuvedoda.dez");
    }
    // A miss lists every import file in the log.
    Render::Text::FontSearchInfo log;
    EXPECT_FALSE(Create("Nothing", 0, false, &log));
    EXPECT_NE(std::string(log.Text.ToCStr()).find("      : \"lib.swf\", \"duzuvedoda.dez\".\n"), std::string::npos)
        << log.Text.ToCStr();
    Render::Text::FontSearchInfo hit;
    EXPECT_TRUE(Create("LibFont", 0, false, &hit));
    EXPECT_NE(std::string(hit.Text.ToCStr()).find("Imports       : \"LibFont\"  found in \"lib.swf\".\n"),
              std::string::npos)
        << hit.Text.ToCStr();
    // The status-2 font is only a name: the sources that could resolve it are missing.
    Render::Text::FontSearchInfo ref;
    EXPECT_FALSE(Create("Ref", 0, false, &ref));
    EXPECT_NE(std::string(ref.Text.ToCStr()).find("ref found, requires FontLib/Map/Provider.\n      FontLib not installed.\n      FontProvider not installed.\n"),
              std::string::npos)
        << ref.Text.ToCStr();
}

TEST_F(FontManagerTest, FlagsTextsNameBoldItalicAndDeviceOnly)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0, ""},         {0x100, ""},          {1, "[Italic]"},        {2, "[Bold]"},
        {3, "[Bold,Italic]"}, {0x10, "[Device]"}, {0x13, "[Bold,Italic,Device]"}, {0x212, "[Bold,Device]"},
        {0x11, "[Italic,Device]"}};
    for (const auto& c : cases) EXPECT_STREQ(FontManager::FlagsText(c.first), c.second) << c.first;
}

} // namespace

namespace {

// System fonts made on request: one glyph, the name asked for, the style asked for.
class TestProvider : public FontProvider {
public:
    Render::Font* CreateFont(const char* name, uint32_t flags) override
    {
        ++Calls;
        if (std::string(name).rfind("Sys", 0) != 0 && std::string(name).rfind("sys", 0) != 0) return nullptr;
        auto* f = new FontData(name, flags & FF_BoldItalic);
        f->AddCode('a', 0);
        return f;
    }
    int Calls = 0;
};

class TestMap : public FontMap {
public:
    bool GetFontMapping(MapEntry* out, const char* name) override
    {
        if (String::CompareNoCase(name, std::strlen(name), "Body") != 0) return false;
        out->Name = "SysSans";
        out->ScaleFactor = 1.5f;
        out->Flags = Flags;
        return true;
    }
    uint32_t Flags = MFF_Original;
};

// Fonts of one movie, answered only without the device bit.
class TestLib : public FontLib {
public:
    bool FindFont(FontResult* out, const char* name, uint32_t flags, MovieDefImpl*, StateBag*, ResourceWeakLib*) override
    {
        ++Calls;
        if (flags & FF_DeviceFont) return false;
        out->pFontResource = Ptr<FontResource>::Adopt(Source->GetFontResource(name, flags));
        out->pMovieDef = Source;
        return bool(out->pFontResource);
    }
    Ptr<MovieDefImpl> Source;
    int Calls = 0;
};

class FontStatesTest : public FontManagerTest {
protected:
    void SetUp() override
    {
        FontManagerTest::SetUp();
        Provider = Ptr<TestProvider>::Adopt(new TestProvider());
        States = Ptr<FontManagerStates>::Adopt(new FontManagerStates());
    }
    void TearDown() override
    {
        Manager = nullptr;
        States = nullptr;
        Provider = nullptr;
        FontManagerTest::TearDown();
    }
    Ptr<FontManager> MakeManager(MovieDefImpl* def)
    {
        return Ptr<FontManager>::Adopt(new FontManager(def, States.Get(), TheLoader->GetResourceLib()->GetWeakLib()));
    }
    Ptr<TestProvider> Provider;
    Ptr<FontManagerStates> States;
};

TEST_F(FontStatesTest, StatesAreReplacedOnlyWhenTheyDiffer)
{
    auto map = Ptr<TestMap>::Adopt(new TestMap());
    EXPECT_EQ(States->SetStates(nullptr, map.Get(), Provider.Get(), nullptr),
              FontManagerStates::Changed_FontMap | FontManagerStates::Changed_FontProvider);
    EXPECT_EQ(States->SetStates(nullptr, map.Get(), Provider.Get(), nullptr), 0);
    EXPECT_EQ(States->SetStates(nullptr, nullptr, Provider.Get(), nullptr), FontManagerStates::Changed_FontMap);
    Ptr<RefCountImpl> got = Ptr<RefCountImpl>::Adopt(States->GetStateAddRef(StateBag::State_FontProvider));
    EXPECT_EQ(got.Get(), static_cast<RefCountImpl*>(Provider.Get()));
    EXPECT_EQ(States->GetStateAddRef(StateBag::State_FontLib), nullptr);
    EXPECT_EQ(States->GetStateAddRef(StateBag::State_Log), nullptr);
}

TEST_F(FontStatesTest, MoviesShareOneSystemFontWhateverTheLetterCase)
{
    States->SetStates(nullptr, nullptr, Provider.Get(), nullptr);
    LoadMovie(Bytes{}, "one.swf");
    DefPtr other = Load("two.swf", Movie(Concat({ShowFrame(), End()})));
    Ptr<FontManager> a = MakeManager(Def.Get()), b = MakeManager(other.Get());
    HandlePtr ha = HandlePtr::Adopt(a->CreateFontHandle("SysSerif", FF_Bold, false, nullptr));
    HandlePtr hb = HandlePtr::Adopt(b->CreateFontHandle("SYSSERIF", FF_Bold, false, nullptr));
    ASSERT_TRUE(ha);
    ASSERT_TRUE(hb);
    EXPECT_EQ(ha->GetFont(), hb->GetFont());
    EXPECT_EQ(Provider->Calls, 1);
    // A name that differs only in letter case is the font's own.
    EXPECT_STREQ(hb->GetFontName(), "SysSerif");
    // Another style is another font.
    HandlePtr plain = HandlePtr::Adopt(b->CreateFontHandle("SysSerif", 0, false, nullptr));
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->GetFont(), ha->GetFont());
    EXPECT_EQ(Provider->Calls, 2);

    Render::Text::FontSearchInfo log;
    HandlePtr none = HandlePtr::Adopt(a->CreateFontHandle("Other", 0, false, &log));
    EXPECT_FALSE(none);
    EXPECT_NE(std::string(log.Text.ToCStr()).find("      Searching FontProvider: \"Other\"  not found.\n"), std::string::npos)
        << log.Text.ToCStr();
}

TEST_F(FontStatesTest, TheFontMapRenamesForTheLaterSources)
{
    auto map = Ptr<TestMap>::Adopt(new TestMap());
    States->SetStates(nullptr, map.Get(), Provider.Get(), nullptr);
    LoadMovie(Bytes{});
    Manager = MakeManager(Def.Get());
    HandlePtr h = Create("body", 0);
    ASSERT_TRUE(h);
    EXPECT_STREQ(h->GetFont()->GetName(), "SysSans");
    EXPECT_STREQ(h->GetFontName(), "body");
    EXPECT_FLOAT_EQ(h->FontScaleFactor, 1.5f);
    Render::Text::FontSearchInfo log;
    HandlePtr logged = Create("Body", FF_Italic, false, &log);
    ASSERT_TRUE(logged);
    EXPECT_NE(std::string(log.Text.ToCStr()).find("Applying FontMap: \"Body\"  mapped to \"SysSans\"[Italic]\n"),
              std::string::npos)
        << log.Text.ToCStr();
    // Map flags other than 16 replace the request's style: the provider is asked for bold.
    map->Flags = FF_Bold;
    HandlePtr bold = Create("Body", FF_DeviceFont);
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->GetFont()->Flags & FF_Bold);
    EXPECT_NE(bold->GetFont(), h->GetFont());
}

TEST_F(FontStatesTest, TheFontLibraryAnswersAndRetriesWithoutTheDeviceBit)
{
    Opener->Files["lib.swf"] = Movie(Concat({DefineFont2(1, "Lib", Glyphs()), ShowFrame(), End()}));
    auto lib = Ptr<TestLib>::Adopt(new TestLib());
    lib->Source = Load("lib.swf", Opener->Files["lib.swf"]);
    ASSERT_TRUE(lib->Source);
    States->SetStates(lib.Get(), nullptr, nullptr, nullptr);
    LoadMovie(Bytes{});
    Manager = MakeManager(Def.Get());
    HandlePtr h = Create("lib", 0);
    ASSERT_TRUE(h);
    EXPECT_EQ(static_cast<Wqo::FontHandle*>(h.Get())->GetSourceMovieDef(), lib->Source.Get());
    Render::Text::FontSearchInfo log;
    HandlePtr device = Create("Lib", FF_DeviceFont, false, &log);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->OverrideFlags, uint32_t(FF_DeviceFont));
    EXPECT_NE(std::string(log.Text.ToCStr()).find("      Searching FontLib: \"Lib\" [Device] not found.\n"
                                                  "      Searching FontLib without [Device] flag: \"Lib\"  found.\n"),
              std::string::npos)
        << log.Text.ToCStr();
    // Handles of a definition leave the cache when the movie lets it go.
    EXPECT_EQ(Manager->GetCacheSize(), 1u);
    Manager->DropMovieDefHandles(lib->Source.Get());
    EXPECT_EQ(Manager->GetCacheSize(), 0u);
    EXPECT_EQ(h->pManager, nullptr);
    h = nullptr;
    device = nullptr;
    lib->Source = nullptr;
    States->SetStates(nullptr, nullptr, nullptr, nullptr);
}

} // namespace

namespace {

using MoviePtr = Ptr<MovieImpl>;

TEST_F(FontStatesTest, MoviesSearchTheirRegisteredFontsAfterTheDefinition)
{
    LoadMovie(DefineFont2(1, "Own", Glyphs()));
    auto movie = MoviePtr::Adopt(Def->CreateInstance());
    ASSERT_TRUE(movie);
    DefPtr other = Load("other.swf", Movie(Concat({DefineFont2(1, "Reg", Glyphs(), {}, Style(true)), ShowFrame(), End()})));
    ASSERT_TRUE(other);
    Ptr<FontResource> reg = Ptr<FontResource>::Adopt(other->GetFontResource("Reg", FF_Bold));
    ASSERT_TRUE(reg);
    EXPECT_FALSE(movie->RegisterFont(other.Get(), nullptr));
    ASSERT_TRUE(movie->RegisterFont(other.Get(), reg.Get()));

    struct Case {
        const char* Name;
        uint32_t Flags;
        bool Found;
    } const cases[] = {
        {"reg", FF_Bold, true},
        {"REG", FF_Bold, true},
        {"Reg", 0, false},                      // bold and italic match exactly
        {"Reg", FF_Bold | FF_DeviceFont, false}, // a device request needs a device font
        {"Re", FF_Bold, false},
        {"Own", 0, false}, // the definition's own fonts are not registered
    };
    for (const Case& c : cases) {
        MovieDefImpl* source = nullptr;
        Ptr<FontResource> r = Ptr<FontResource>::Adopt(movie->FindRegisteredFont(c.Name, c.Flags, &source));
        EXPECT_EQ(r.Get() != nullptr, c.Found) << c.Name << " " << c.Flags;
        EXPECT_EQ(source, c.Found ? other.Get() : nullptr) << c.Name;
    }

    FontManager* fonts = movie->GetFontManager(Def.Get());
    ASSERT_NE(fonts, nullptr);
    HandlePtr own = HandlePtr::Adopt(fonts->CreateFontHandle("Own", 0, false, nullptr));
    ASSERT_TRUE(own);
    EXPECT_EQ(static_cast<Wqo::FontHandle*>(own.Get())->GetSourceMovieDef(), nullptr) << "the definition's own font";
    HandlePtr h = HandlePtr::Adopt(fonts->CreateFontHandle("reg", FF_Bold, false, nullptr));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetFont(), reg->GetFont());
    EXPECT_EQ(static_cast<Wqo::FontHandle*>(h.Get())->GetSourceMovieDef(), other.Get());
    EXPECT_EQ(fonts->GetCacheSize(), 2u);

    Render::Text::FontSearchInfo log;
    EXPECT_FALSE(HandlePtr::Adopt(fonts->CreateFontHandle("Nope", FF_Italic, false, &log)));
    EXPECT_NE(std::string(log.Text.ToCStr()).find("   Registered fonts: \"Nope\"[Italic] not found.\n"), std::string::npos)
        << log.Text.ToCStr();

    // Unregistering drops the fonts and the handles made from them, not the others.
    movie->UnregisterFonts(other.Get());
    EXPECT_EQ(movie->GetRegisteredFontCount(), 0u);
    EXPECT_EQ(fonts->GetCacheSize(), 1u);
    EXPECT_EQ(h->pManager, nullptr);
    EXPECT_EQ(own->pManager, fonts);
    EXPECT_FALSE(HandlePtr::Adopt(fonts->CreateFontHandle("Reg", FF_Bold, false, nullptr)));
}

TEST_F(FontStatesTest, EachBoundDefinitionHasAFontManagerOnTheMoviesStates)
{
    LoadMovie(DefineFont2(1, "Own", Glyphs()));
    auto movie = MoviePtr::Adopt(Def->CreateInstance());
    ASSERT_TRUE(movie);
    DefPtr other = Load("other.swf", Movie(Concat({ShowFrame(), End()})));
    ASSERT_TRUE(other);

    FontManager* main = movie->GetFontManager(Def.Get());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetMovie(), movie.Get());
    EXPECT_EQ(main->GetMovieDef(), Def.Get());
    EXPECT_EQ(movie->GetFontManager(other.Get()), nullptr) << "not bound yet";
    EXPECT_TRUE(movie->BindMovieDef(other.Get()));
    FontManager* second = movie->GetFontManager(other.Get());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, main);
    EXPECT_TRUE(movie->BindMovieDef(other.Get()));
    EXPECT_EQ(movie->GetFontManager(other.Get()), second) << "bound once";
    EXPECT_EQ(movie->GetBoundMovieDefCount(), 2u);
    EXPECT_FALSE(movie->BindMovieDef(nullptr));

    // States set on the movie reach its managers at the next advance.
    EXPECT_FALSE(HandlePtr::Adopt(main->CreateFontHandle("SysUi", 0, false, nullptr)));
    movie->GetStateBag().SetState(StateBag::State_FontProvider, Provider.Get());
    EXPECT_EQ(movie->UpdateFontStates(), FontManagerStates::Changed_FontProvider);
    EXPECT_EQ(movie->UpdateFontStates(), 0u) << "nothing changed since";
    EXPECT_EQ(movie->GetFontManagerStates()->GetFontProvider(), Provider.Get());
    HandlePtr sys = HandlePtr::Adopt(second->CreateFontHandle("SysUi", 0, false, nullptr));
    ASSERT_TRUE(sys);
    EXPECT_STREQ(sys->GetFontName(), "SysUi");
    sys = nullptr;
    movie->GetStateBag().SetState(StateBag::State_FontProvider, nullptr);
    movie->Advance(0, 0, false);
    EXPECT_EQ(movie->GetFontManagerStates()->GetFontProvider(), nullptr);
}

TEST_F(FontStatesTest, ImportsNothingAnswersBecomeFontsKnownByNameOnly)
{
    Opener->Files["lib.swf"] = Movie(Concat({DefineFont2(1, "Lib", Glyphs()), ExportAssets({{1, "LibFont"}}), ShowFrame(), End()}));
    LoadMovie(Concat({ImportAssets2("missing.swf", {{10, "SysMissing"}}), ImportAssets2("lib.swf", {{11, "LibFont"}, {12, "SysGone"}}),
                      ImportAssets2("/abs/x.swf", {{13, "SysRefused"}})}));
    struct Case {
        const char* Name;
        bool Placeholder;
    } const cases[] = {{"SysMissing", true}, {"SysGone", true}, {"SysRefused", true}, {"LibFont", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResourceSearchInfo info;
        Ptr<FontResource> r = Ptr<FontResource>::Adopt(Def->GetFontResource(c.Name, 0, &info));
        ASSERT_TRUE(r);
        EXPECT_EQ(info.Status, uint32_t(ResourceSearchInfo::FoundInImports));
        EXPECT_EQ((r->GetFontFlags() & FF_NotResolved) != 0, c.Placeholder);
        if (c.Placeholder) {
            EXPECT_STREQ(r->GetName(), c.Name);
            EXPECT_FALSE(r->GetFont()->HasGlyphs());
        }
    }
    // Not a character: nothing is placed for the id.
    EXPECT_EQ(Def->GetCharacterDef(10), nullptr);

    // Without other sources the name alone gives no font; a provider resolves it.
    EXPECT_FALSE(Create("SysMissing", 0));
    States->SetStates(nullptr, nullptr, Provider.Get(), nullptr);
    Manager = MakeManager(Def.Get());
    HandlePtr h = Create("SysMissing", 0);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->GetFont()->HasGlyphs());
    h = nullptr;
    Manager = nullptr;
    States->SetStates(nullptr, nullptr, nullptr, nullptr);
}

} // namespace
