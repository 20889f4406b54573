// Text drawn by the back end from movies the tests write: static text in an embedded font, placed
// glyph by glyph from its records, compared with golden images and at pixels worked out by hand.
#include "tests/ui/player/FontTagWriter.h"
#include "tests/ui/player/MovieTestSupport.h"
#include "tests/ui/player/TextTagWriter.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/player/Loader.h"
#include "ui/player/Sprite.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/text/GlyphCache.h"

using namespace BackEndTest;
using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

class TextGolden : public BackEnd {
protected:
    void SetUp() override
    {
        GlyphFactory = &GlyphCache::Create;
        BackEnd::SetUp();
    }
    // Loads and starts a movie of the given tags on a stage as large as the target.
    Ptr<Wqo::MovieImpl> Start(const Bytes& tags)
    {
        MovieOptions o;
        o.Width = o.Height = int32_t(Size) * 20;
        o.FrameRate = 10 << 8;
        auto opener = Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
        opener->Files["text.swf"] = Movie(tags, o);
        auto zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
        Wqo::Loader loader(opener.Get(), zlib.Get());
        auto def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("text.swf", 2));
        if (!def) return nullptr;
        auto movie = Ptr<Wqo::MovieImpl>::Adopt(def->CreateInstance());
        if (!movie) return nullptr;
        Wqo::MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = int32_t(Size);
        vp.BufferHeight = vp.Height = int32_t(Size);
        movie->SetViewport(vp);
        return movie;
    }
    std::vector<Rgba> Draw(Wqo::MovieImpl* movie)
    {
        RTHandle handle(movie->GetRenderRoot());
        EXPECT_TRUE(Renderer->BeginFrame());
        if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
        Renderer->EndFrame();
        return Read();
    }
    // Within a few steps of the colour in every channel: glyph edges are smoothed, their insides not.
    static bool Near(Rgba a, Rgba b)
    {
        return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
    }
};

// Glyphs of an embedded font, in DefineFont3's units (20,480 to the em): a block 8,000 wide and a
// bar 4,000 wide, both 14,000 high on the base line.
Bytes BlockFont(uint16_t id)
{
    Font2Options three;
    three.Code = 75;
    three.Ascent = 16000;
    three.Descent = 4000;
    return DefineFont2(id, "Block",
                       {{'A', GlyphOutlineBox(0, -14000, 8000, 14000), 10000}, {'I', GlyphOutlineBox(0, -14000, 4000, 14000), 6000}},
                       {}, three);
}

} // namespace

TEST_F(TextGolden, StaticTextInAnEmbeddedFont)
{
    // 20-pixel glyphs on a base line 20 pixels down: a red block from x 2, a red bar from x 12,
    // then, in green, a block where the first record's advances ended (x 21).
    TextRecordSpec first;
    first.FontId = 1;
    first.Height = 400;
    first.Color = 0xFFFF0000u;
    first.X = 40;
    first.Y = 400;
    first.Glyphs = {{0, 200}, {1, 180}};
    TextRecordSpec second;
    second.Color = 0xFF00FF00u;
    second.Glyphs = {{0, 200}};
    const Bytes tags = Concat({SetBackgroundColor(0x000000), BlockFont(1),
                               DefineText(33, 2, {first, second}, 8, 12, {0, 600, 0, 600}), PlaceObject2(1, 2),
                               ShowFrame(), End()});
    Ptr<Wqo::MovieImpl> movie = Start(tags);
    ASSERT_TRUE(movie);
    movie->Advance(0.1f, 2, true);
    const std::vector<Rgba> p = Draw(movie.Get());
    ASSERT_EQ(p.size(), size_t(Size) * Size);

    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    struct Probe {
        uint32_t X, Y;
        Rgba Want;
        const char* What;
    };
    const Probe probes[] = {
        {5, 14, red, "the block"},          {13, 14, red, "the bar"},
        {11, 14, black, "between them"},    {23, 14, green, "the second record's block"},
        {17, 14, black, "before it"},       {5, 3, black, "above the glyphs"},
        {5, 23, black, "below the base line"},
    };
    for (const Probe& q : probes) {
        const Rgba got = At(p, q.X, q.Y);
        EXPECT_TRUE(Near(got, q.Want)) << q.What << " at " << q.X << "," << q.Y << ": " << int(got.r) << " "
                                       << int(got.g) << " " << int(got.b);
    }
    ExpectGolden("static_text", p);
}
