#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/text/GlyphShape.h"
#include "ui/render/text/PackedShapeWriter.h"

#include <functional>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

using PackedShapes = KernelTest;

namespace {

std::vector<uint8_t> Bytes(const GlyphShape& s) { return {s.Data.GetData(), s.Data.GetData() + s.Data.GetSize()}; }

} // namespace

TEST_F(PackedShapes, EachRecordTakesItsShortestForm)
{
    GlyphShape shape;
    PackedShapeWriter w(&shape);
    const struct {
        const char* Name;
        std::function<uint32_t()> Write;
        std::vector<uint8_t> Want;
    } cases[] = {
        {"horizontal 2047", [&] { return w.HorizontalLine(2047); }, {0xF0, 0x7F}},
        {"horizontal 2048", [&] { return w.HorizontalLine(2048); }, {0x01, 0x80, 0x00, 0x00}},
        {"vertical -2048", [&] { return w.VerticalLine(-2048); }, {0x02, 0x80}},
        {"line (31, -32)", [&] { return w.Line(31, -32); }, {0xF4, 0x81}},
        {"line (-1, 3)", [&] { return w.Line(-1, 3); }, {0xF4, 0x0F}},
        {"line (32, 0)", [&] { return w.Line(32, 0); }, {0x05, 0x02, 0x00}},
        {"line wide", [&] { return w.Line(8192, 0); }, {0x07, 0x00, 0x02, 0, 0, 0, 0, 0}},
        {"curve small", [&] { return w.Curve(15, -16, 0, 1); }, {0xF8, 0x20, 0x08}},
        {"curve 16", [&] { return w.Curve(16, 0, 0, 0); }, {0x09, 0x01, 0x00, 0x00}},
        {"curve widest", [&] { return w.Curve(1 << 20, 0, 0, 0); }, {0x0E, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"end of path", [&] { return w.EndPath(); }, {15}},
        {"end of shape", [&] { return w.EndShape(); }, {0}},
    };
    for (const auto& c : cases) {
        w.Clear();
        EXPECT_EQ(c.Write(), c.Want.size()) << c.Name;
        EXPECT_EQ(Bytes(shape), c.Want) << c.Name;
    }

    // Header numbers: path flags 127 is one byte 254, 128 two bytes 1, 1; a start of -1 is 252.
    PackedPen pen;
    w.Clear();
    EXPECT_EQ(w.StartPath(&pen, 127, 0, 64, 16384, -1, 40), 1u + 1 + 2 + 3 + 1 + 2);
    EXPECT_EQ(Bytes(shape), (std::vector<uint8_t>{254, 0, 0x01, 0x01, 0x02, 0x00, 0x01, 252, 0xA1, 0x00}));
    w.Clear();
    w.StartPath(&pen, 128, 0, 0, 0, 0, 0);
    EXPECT_EQ(Bytes(shape), (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0}));
}

// Every edge type at the edge of its range, and the 30-bit numbers of a path header in each of
// their lengths.
TEST_F(PackedShapes, RangeLimitsPickTheNextForm)
{
    GlyphShape shape;
    PackedShapeWriter w(&shape);
    PackedPen pen;
    const struct {
        const char* Name;
        std::function<uint32_t()> Write;
        std::vector<uint8_t> Want;
    } cases[] = {
        {"vertical 2048", [&] { return w.VerticalLine(2048); }, {0x03, 0x80, 0x00, 0x00}},
        {"line (511, -512)", [&] { return w.Line(511, -512); }, {0xF5, 0x1F, 0x80}},
        {"line (8191, -8192)", [&] { return w.Line(8191, -8192); }, {0xF6, 0xFF, 0x01, 0x80}},
        {"curve 255, -256", [&] { return w.Curve(255, -256, 0, 0); }, {0xFA, 0x0F, 0x20, 0x00, 0x00}},
        {"curve 1023", [&] { return w.Curve(1023, 0, 0, 0); }, {0xFB, 0x3F, 0, 0, 0, 0}},
        {"curve 4095", [&] { return w.Curve(4095, 0, 0, 0); }, {0xFC, 0xFF, 0, 0, 0, 0, 0}},
        {"curve 16383", [&] { return w.Curve(16383, 0, 0, 0); }, {0xFD, 0xFF, 0x03, 0, 0, 0, 0, 0}},
        {"curve 16384", [&] { return w.Curve(16384, 0, 0, 0); }, {0x0E, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"start x 31", [&] { return w.StartPath(&pen, 0, 0, 0, 0, 31, 0); }, {0, 0, 0, 0, 124, 0}},
        {"start x 32", [&] { return w.StartPath(&pen, 0, 0, 0, 0, 32, 0); }, {0, 0, 0, 0, 0x81, 0x00, 0}},
        {"start x -8193", [&] { return w.StartPath(&pen, 0, 0, 0, 0, -8193, 0); }, {0, 0, 0, 0, 0xFE, 0x7F, 0xFF, 0}},
        {"start x 2097152", [&] { return w.StartPath(&pen, 0, 0, 0, 0, 2097152, 0); },
         {0, 0, 0, 0, 0x03, 0x00, 0x80, 0x00, 0}},
        {"styles 63, 64, 16384", [&] { return w.StartPath(&pen, 0, 63, 64, 16384, 0, 0); },
         {0, 0xFC, 0x01, 0x01, 0x02, 0x00, 0x01, 0, 0}},
        {"style 4194304", [&] { return w.StartPath(&pen, 0, 4194304, 0, 0, 0, 0); }, {0, 0x03, 0x00, 0x00, 0x01, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        w.Clear();
        EXPECT_EQ(c.Write(), c.Want.size()) << c.Name;
        EXPECT_EQ(Bytes(shape), c.Want) << c.Name;
    }
}

// What is written reads back through the packed reader, at coordinate scales 1 and 16.
TEST_F(PackedShapes, WrittenOutlinesReadBack)
{
    struct Edge {
        bool Curve;
        float P[4];
    };
    const std::vector<Edge> edges = {{false, {100, 0}},   {false, {100, 300.5f}}, {true, {50, 400, -20.25f, 300}},
                                     {false, {-3000, 250}}, {true, {-9000, -40000, 0, 0}}};
    for (float scale : {1.0f, 16.0f}) {
        GlyphShape shape;
        shape.CoordinateScale = scale;
        PackedShapeWriter w(&shape);
        PackedPen pen;
        w.StartPath(&pen, 2, 1, 0, 0, 0, 0);
        for (const Edge& e : edges) {
            if (e.Curve) {
                const int32_t cx = w.Store(e.P[0]), cy = w.Store(e.P[1]), ax = w.Store(e.P[2]), ay = w.Store(e.P[3]);
                w.Curve(cx - pen.LastX, cy - pen.LastY, ax - cx, ay - cy);
                pen.X = pen.LastX = ax;
                pen.Y = pen.LastY = ay;
            } else {
                pen.X = w.Store(e.P[0]);
                pen.Y = w.Store(e.P[1]);
                w.LineToPen(&pen);
            }
        }
        w.EndPath();
        w.EndShape();

        ShapeReadState st;
        float start[2], pts[6];
        uint32_t styles[3], flags = 0;
        ASSERT_EQ(shape.ReadPathHeader(&st, start, styles, &flags), ShapeDataInterface::Header_NewSubShape);
        EXPECT_EQ(flags, 2u);
        EXPECT_EQ(styles[0], 1u);
        for (const Edge& e : edges) {
            const int kind = shape.ReadPathEdge(&st, pts);
            ASSERT_EQ(kind, e.Curve ? ShapeDataInterface::Edge_Quad : ShapeDataInterface::Edge_Line) << scale;
            for (int i = 0; i < (e.Curve ? 4 : 2); ++i)
                EXPECT_EQ(pts[i], std::trunc(e.P[i] * scale) / scale) << scale << " " << i;
        }
        EXPECT_EQ(shape.ReadPathEdge(&st, pts), ShapeDataInterface::Edge_End);
        EXPECT_EQ(shape.ReadPathHeader(&st, start, styles), ShapeDataInterface::Header_End);
    }

    // Coordinates past what stored units hold are kept at the limit; not a number becomes 0.
    GlyphShape shape;
    PackedShapeWriter w(&shape);
    EXPECT_EQ(w.Store(1e20f), PackedShapeWriter::MaxCoordinate);
    EXPECT_EQ(w.Store(-1e20f), -PackedShapeWriter::MaxCoordinate);
    EXPECT_EQ(w.Store(NAN), 0);
    EXPECT_TRUE(shape.IsEmpty());
}
