#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/text/GlyphRunBuilder.h"
#include "ui/render/text/LayoutRecord.h"
#include "ui/render/text/LineGlyphCursor.h"
#include "ui/render/text/RasterParams.h"
#include "ui/render/text/TextLayout.h"
#include "ui/render/text/TextLayoutWriter.h"

#include <sstream>

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

using GlyphRuns = TextTest;

TEST_F(GlyphRuns, RunsTakeTheFormTheirCountAndFirstCharacterNeed)
{
    struct Case {
        uint64_t FirstChar;
        size_t Count;
        bool Large, WantCompact;
    };
    const Case cases[] = {
        {0, 3, false, true},         {0, 3, true, false},       {0xFFFFFE, 1, false, true},
        {0xFFFFFF, 1, false, false}, {5, 256, false, false},
    };
    auto* font = new FixedFont();
    auto* handle = new FontHandle(nullptr, font);
    font->Release();
    GlyphRunBuilder runs;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.FirstChar << " " << c.Count << " " << c.Large);
        LineRecord* run = runs.AddRun(c.FirstChar, c.Count, c.Large, handle, 0xFF112233u);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->IsCompact(), c.WantCompact);
        EXPECT_EQ(run->GetGlyphCount(), c.Count);
        EXPECT_EQ(run->GetTextPos(), int64_t(c.FirstChar));
        LineGlyphCursor cursor(run, nullptr);
        EXPECT_EQ(cursor.GetFontHandle(), handle) << "the first glyph carries the run's font and colour";
        EXPECT_EQ(cursor.Color, 0xFF112233u);
    }
    EXPECT_EQ(handle->GetRefCount(), 1 + int32_t(std::size(cases)));
    runs.Clear();
    EXPECT_EQ(runs.GetRunCount(), 0u);
    EXPECT_EQ(handle->GetRefCount(), 1) << "the runs gave their references back";
    handle->Release();
}

TEST_F(GlyphRuns, RunsAreDrawnAtTheirOriginsWithinTheBoundsAndFoundInAnyOrder)
{
    auto* font = new FixedFont();
    auto* handle = new FontHandle(nullptr, font);
    font->Release();
    GlyphRunBuilder runs;
    // The second run lies above the first: runs keep the author's order, not the page's.
    struct Spec {
        int32_t X, Y;
        uint16_t Baseline;
        uint32_t Width, Height;
        int32_t Advance;
    };
    const Spec specs[] = {{100, 500, 200, 300, 260, 150}, {0, 0, 200, 100, 260, -50}};
    for (const Spec& s : specs) {
        LineRecord* run = runs.AddRun(0, 2, false, handle, 0);
        ASSERT_NE(run, nullptr);
        run->SetOffsetX(s.X);
        run->SetOffsetY(s.Y);
        run->SetBaseline(s.Baseline);
        run->SetWidth(s.Width);
        run->SetHeight(s.Height);
        for (uint32_t g = 0; g < 2; ++g) {
            run->Glyphs()[g].Index = uint16_t(33 + g);
            run->Glyphs()[g].SetSignedAdvance(s.Advance);
            run->Glyphs()[g].SetPixelSize(12);
        }
    }
    struct Probe {
        float X, Y;
        int64_t Want;
    };
    for (const Probe p : {Probe{150, 600, 0}, Probe{50, 100, 1}, Probe{150, 100, -1}, Probe{50, 600, -1}})
        EXPECT_EQ(runs.RunAtPoint(p.X, p.Y), p.Want) << p.X << "," << p.Y;

    TextLayoutWriter writer;
    runs.EmitLayout(&writer, nullptr, RasterParams(), RectF{-1000, -2000, 1000, 2000});
    EXPECT_FLOAT_EQ(writer.Bounds.x1, -1000);
    EXPECT_FLOAT_EQ(writer.Bounds.y2, 2000);
    TextLayout* layout = TextLayout::Create(writer);
    ASSERT_NE(layout, nullptr);
    std::ostringstream out;
    LayoutRecord rec;
    for (uint64_t at = 0, next; (next = layout->ReadRecord(at, &rec)) != 0; at = next) {
        if (rec.Kind() == LayoutRecordKind::PenMove) out << "p" << rec.PenX() << "," << rec.PenY() << " ";
        if (rec.Kind() == LayoutRecordKind::Glyph) out << "g" << rec.GlyphIndex() << ":" << rec.GlyphAdvance() << " ";
    }
    EXPECT_EQ(out.str(), "p-900,-1300 g33:150 g34:150 p-1000,-1800 g33:-50 g34:-50 ");
    layout->Release();
    handle->Release();
}
