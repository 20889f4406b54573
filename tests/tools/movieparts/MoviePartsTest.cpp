// The parts spliced into compiled movies: the loader reads the labelled sprite and the font back
// from stored and compressed movies, ids go above the movie's own, and movies that cannot be read
// are refused.
#include "tests/ui/player/LoaderTestSupport.h"
#include "tools/movieparts/MovieParts.h"

#include "ui/player/FontData.h"
#include "ui/player/FontResource.h"
#include "ui/player/SpriteDef.h"

using namespace SwfTest;

namespace {

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Bytes SmallMovie(bool compressed)
{
    MovieOptions o;
    o.Compressed = compressed;
    return Movie(Concat({Tag(69, {0x08, 0, 0, 0}), RectangleShape(7, 32, 100, 100), ShowFrame(), End()}), o);
}

} // namespace

class MoviePartsTest : public LoaderTest {};

TEST_F(MoviePartsTest, SplicedPartsLoadFromStoredAndCompressedMovies)
{
    for (bool compressed : {false, true}) {
        const Bytes movie = SmallMovie(compressed);
        const uint16_t first = MovieParts::FirstFreeId(movie);
        EXPECT_EQ(first, 8) << compressed;
        std::string error;
        Bytes parts = MovieParts::ShadingModeSprite(uint16_t(first + 4), first);
        const Bytes symbol = MovieParts::SymbolClass({{uint16_t(first + 4), "ShadingModeArt"}});
        const Bytes font = MovieParts::Font3(uint16_t(first + 5), "DejaVu Sans", kFontPath, error);
        ASSERT_FALSE(font.empty()) << error;
        parts = Concat({parts, symbol, font});
        Bytes out;
        ASSERT_TRUE(MovieParts::Splice(movie, parts, out, error)) << error;
        EXPECT_EQ(out[0], compressed ? 'C' : 'F');
        EXPECT_EQ(MovieParts::FirstFreeId(out), first + 6);

        auto def = Load(compressed ? "parts-cws.swf" : "parts-fws.swf", out);
        ASSERT_TRUE(def) << Log->All();
        auto character = Vantorium::Ptr<Vantorium::Wqo::CharacterDef>::Adopt(def->GetCharacterDef(first + 4u));
        auto* sprite = dynamic_cast<Vantorium::Wqo::SpriteDef*>(character.Get());
        ASSERT_NE(sprite, nullptr);
        for (uint32_t i = 0; i < 4; ++i) {
            uint32_t frame = 99;
            EXPECT_TRUE(sprite->GetLabeledFrame(Vantorium::String(MovieParts::kShadingLabels[i]), &frame));
            EXPECT_EQ(frame, i) << MovieParts::kShadingLabels[i];
        }
        auto held = Vantorium::Ptr<Vantorium::Wqo::Resource>::Adopt(def->GetResource(first + 5u));
        auto* resource = dynamic_cast<Vantorium::Wqo::FontResource*>(held.Get());
        ASSERT_NE(resource, nullptr);
        auto* data = dynamic_cast<Vantorium::Wqo::FontData*>(resource->GetFont());
        ASSERT_NE(data, nullptr);
        EXPECT_STREQ(data->GetName(), "DejaVu Sans");
        EXPECT_EQ(data->GetGlyphShapeCount(), 95u) << "the printable ASCII characters";
    }
}

TEST_F(MoviePartsTest, MoviesThatCannotBeReadAreRefused)
{
    Bytes cutTag = SmallMovie(false);
    cutTag.resize(cutTag.size() - 5); // into the shape tag
    cutTag[4] = uint8_t(cutTag.size());
    Bytes badZip = SmallMovie(true);
    for (size_t i = 8; i < badZip.size(); ++i) badZip[i] ^= 0x5A;
    Bytes hugeLength = SmallMovie(true);
    hugeLength[7] = 0xFF;
    const Bytes cases[] = {{}, {'F', 'W', 'S'}, {'G', 'W', 'S', 10, 8, 0, 0, 0}, {'F', 'W', 'S', 10, 8, 0, 0, 0},
                           cutTag, badZip, hugeLength};
    for (const Bytes& movie : cases) {
        Bytes out;
        std::string error;
        EXPECT_FALSE(MovieParts::Splice(movie, MovieParts::SymbolClass({{1, "A"}}), out, error)) << movie.size();
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_TRUE(MovieParts::Font3(1, "None", "/nonexistent/font.ttf", error).empty());
    EXPECT_FALSE(error.empty());
}
