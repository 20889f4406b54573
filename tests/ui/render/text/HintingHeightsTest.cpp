#include "tests/ui/render/text/TextTestSupport.h"

#include <map>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

using HintingHeights = TextTest;

// Glyphs only for the characters given, each with its top (font units above the base line).
class TopsFont : public FixedFont {
public:
    TopsFont(std::map<char, float> tops, uint32_t flags) : FixedFont("Tops"), Tops(std::move(tops)) { Flags = flags; }
    int GetGlyphIndex(uint16_t code) override { return Tops.count(char(code)) ? int(code) : -1; }
    GlyphBox& GetGlyphBounds(unsigned glyph, GlyphBox* box) const override
    {
        *box = {0, -Tops.at(char(glyph)), 500, 10};
        return *box;
    }
    std::map<char, float> Tops;
};

} // namespace

TEST_F(HintingHeights, MeasuredOnceFromTheFirstReferenceLetters)
{
    const struct {
        const char* Name;
        std::map<char, float> Tops;
        uint32_t Flags;
        int16_t X, Cap;
        const char* Warning;
    } cases[] = {
        {"plain", {{'H', 700}, {'z', 500.9f}, {'x', 480}}, 0, 500, 700, nullptr},
        {"no H, takes E", {{'E', 690}, {'T', 710}, {'y', 300}}, 0, 300, 690, nullptr},
        {"zero-height z skipped", {{'Z', 650}, {'z', 0.5f}, {'x', 470}}, 0, 470, 650, nullptr},
        {"no lower case", {{'H', 700}}, Font::Bold | Font::Italic, -1, -1,
         "Font 'Tops Bold Italic': No hinting chars (any of 'HEFTUVWXZ' and 'zxvwy'). Auto-Hinting disabled."},
        {"nothing", {{'a', 500}}, 0, -1, -1,
         "Font 'Tops': No hinting chars (any of 'HEFTUVWXZ' and 'zxvwy'). Auto-Hinting disabled."},
        {"hostile bounds", {{'H', NAN}, {'E', 1e9f}, {'x', -1e9f}}, 0, -32768, 32767, nullptr},
    };
    for (const auto& c : cases) {
        auto* font = new TopsFont(c.Tops, c.Flags);
        auto* log = new RecordingLog;
        font->MeasureHintingHeights(log);
        EXPECT_EQ(font->XHeight, c.X) << c.Name;
        EXPECT_EQ(font->CapHeight, c.Cap) << c.Name;
        if (c.Warning) {
            ASSERT_EQ(log->Messages.size(), 1u) << c.Name;
            EXPECT_EQ(log->Messages[0], c.Warning);
            EXPECT_EQ(log->Errors, 0);
        } else {
            EXPECT_TRUE(log->Messages.empty()) << c.Name;
        }
        // Without a log the fields are still written.
        font->XHeight = font->CapHeight = 0;
        font->MeasureHintingHeights(nullptr);
        EXPECT_EQ(font->XHeight, c.X) << c.Name;
        font->Release();
        log->Release();
    }
}
