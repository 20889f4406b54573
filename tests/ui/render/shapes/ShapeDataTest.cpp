#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/shapes/ShapeDataFloat.h"
#include "ui/render/shapes/ShapeDataPacked.h"

#include <cstring>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

using ShapeDataTest = KernelTest;

std::vector<uint8_t> Bytes(const ShapeDataFloat& s)
{
    const ArrayData<uint8_t>& a = s.GetStream();
    return {a.GetData(), a.GetData() + a.GetSize()};
}

// A path read back: header result, styles, start point, then (kind, points) per edge.
struct ReadPath {
    int Header;
    uint32_t Styles[3];
    float Start[2];
    std::vector<std::pair<int, std::vector<float>>> Edges;
};

std::vector<ReadPath> ReadAll(const ShapeDataInterface& shape, size_t limit = 1000)
{
    std::vector<ReadPath> paths;
    ShapeReadState state(shape.FirstPathPosition());
    ReadPath p;
    while (paths.size() < limit && (p.Header = shape.ReadPathHeader(&state, p.Start, p.Styles)) != 0) {
        p.Edges.clear();
        float pts[6];
        for (int k; (k = shape.ReadPathEdge(&state, pts)) != 0 && p.Edges.size() < limit;)
            p.Edges.push_back({k, std::vector<float>(pts, pts + 2 * k)});
        paths.push_back(p);
    }
    return paths;
}

TEST_F(ShapeDataTest, FloatStreamReadsBackEveryCommand)
{
    auto s = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetWriterState(), ShapeDataFloat::State_Empty);
    s->StartPath(1, 0, 2);
    EXPECT_EQ(s->GetWriterState(), ShapeDataFloat::State_Path);
    s->MoveTo(1.5f, -2);
    s->LineTo(10, 0);
    s->QuadTo(12, 5, 10, 10);
    s->CubicTo(5, 12, 2, 12, 1.5f, -2);
    s->EndPath();
    s->NewSubShape();
    s->StartPath(0, 70000, 0);
    s->MoveTo(100, 100);
    s->LineTo(200, 100);
    s->EndShape();
    EXPECT_EQ(s->GetWriterState(), ShapeDataFloat::State_Ended);
    EXPECT_EQ(s->CurrentX(), 200);

    const auto paths = ReadAll(*s);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].Header, ShapeDataInterface::Header_NewSubShape); // the writer opens the first sub-shape
    EXPECT_EQ(paths[0].Styles[0], 1u);
    EXPECT_EQ(paths[0].Styles[2], 2u);
    EXPECT_EQ(paths[0].Start[0], 1.5f);
    ASSERT_EQ(paths[0].Edges.size(), 3u);
    EXPECT_EQ(paths[0].Edges[0], (std::pair<int, std::vector<float>>{1, {10, 0}}));
    EXPECT_EQ(paths[0].Edges[1], (std::pair<int, std::vector<float>>{2, {12, 5, 10, 10}}));
    EXPECT_EQ(paths[0].Edges[2], (std::pair<int, std::vector<float>>{3, {5, 12, 2, 12, 1.5f, -2}}));
    EXPECT_EQ(paths[1].Header, ShapeDataInterface::Header_NewSubShape);
    EXPECT_EQ(paths[1].Styles[1], 70000u);
    EXPECT_EQ(paths[1].Edges.size(), 1u);

    // The stream ends with end of path and end of shape; a second EndShape adds nothing.
    const auto bytes = Bytes(*s);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[bytes.size() - 2], ShapeDataFloat::Cmd_EndPath);
    EXPECT_EQ(bytes.back(), ShapeDataFloat::Cmd_EndShape);
    s->EndShape();
    EXPECT_EQ(Bytes(*s).size(), bytes.size());
}

TEST_F(ShapeDataTest, EndShapeOnAnEmptyWriterWritesNothing)
{
    ShapeDataFloat s;
    s.EndShape();
    EXPECT_TRUE(Bytes(s).empty());
    EXPECT_EQ(s.GetWriterState(), ShapeDataFloat::State_Empty);
    float pt[2];
    uint32_t styles[3];
    ShapeReadState state;
    EXPECT_EQ(s.ReadPathHeader(&state, pt, styles), 0);
}

TEST_F(ShapeDataTest, VarintsTakeTheirSizeAndReadBack)
{
    struct Case {
        uint32_t Value;
        size_t Bytes;
    } cases[] = {{0, 1}, {63, 1}, {64, 2}, {0x3FFF, 2}, {0x4000, 3}, {70000, 3}, {0x3FFFFF, 3}, {0x400000, 4},
                 {0x3FFFFFFF, 4}};
    for (const Case& c : cases) {
        ArrayData<uint8_t> out;
        ShapeDataFloat::WriteVarint(out, c.Value);
        ASSERT_EQ(out.GetSize(), c.Bytes) << c.Value;
        uint64_t pos = 0;
        uint32_t back = 0;
        EXPECT_TRUE(ShapeDataFloat::ReadVarint(out.GetData(), out.GetSize(), &pos, &back));
        EXPECT_EQ(back, c.Value);
        EXPECT_EQ(pos, c.Bytes);
        // One byte short reads nothing.
        pos = 0;
        EXPECT_FALSE(ShapeDataFloat::ReadVarint(out.GetData(), out.GetSize() - 1, &pos, &back));
    }
    ArrayData<uint8_t> out;
    ShapeDataFloat::WriteVarint(out, 70000);
    EXPECT_EQ(std::vector<uint8_t>(out.GetData(), out.GetData() + 3), (std::vector<uint8_t>{0xC2, 0x45, 0x04}));
}

TEST_F(ShapeDataTest, StyleIndicesOutsideTheArraysReadAsNoStyle)
{
    ShapeDataFloat s;
    auto fill = Ptr<ComplexFill>::Adopt(new ComplexFill);
    s.AddFillStyle({0xFF112233, fill});
    StrokeStyle stroke;
    stroke.Width = 4;
    stroke.Color = 0x80FFFFFF;
    stroke.pFill = fill;
    s.AddStrokeStyle(stroke);
    stroke = StrokeStyle();
    EXPECT_EQ(fill->GetRefCount(), 3); // ours and one per record

    FillStyle f;
    EXPECT_TRUE(s.ReadFillStyle(1, &f));
    EXPECT_EQ(f.Color, 0xFF112233u);
    EXPECT_EQ(f.pFill.Get(), fill.Get());
    for (uint32_t index : {0u, 2u, 70000u}) {
        EXPECT_FALSE(s.ReadFillStyle(index, &f));
        EXPECT_EQ(f.Color, 0u);
        EXPECT_FALSE(f.pFill);
        StrokeStyle st;
        EXPECT_FALSE(s.ReadStrokeStyle(index, &st));
        EXPECT_EQ(st.Width, 0);
    }
    StrokeStyle st;
    EXPECT_TRUE(s.ReadStrokeStyle(1, &st));
    EXPECT_EQ(st.Width, 4);
    st = StrokeStyle();
    // Clearing the shape releases the references its records held.
    s.Clear();
    EXPECT_EQ(fill->GetRefCount(), 1);
}

TEST_F(ShapeDataTest, ComplexFillModes)
{
    const std::pair<uint8_t, uint8_t> types[] = {{0x40, 2}, {0x41, 3}, {0x42, 0}, {0x43, 1}, {0x10, 0}};
    for (auto [type, mode] : types) EXPECT_EQ(ComplexFill::FillModeForBitmapType(type), mode) << int(type);
    ComplexFill f;
    f.FillSetting = 0xFFFFFFFF;
    EXPECT_EQ(f.FillMode() & (ComplexFill::Mode_Clamp | ComplexFill::Mode_Smooth), 3);
}

// Hostile streams end the path or the shape where they stop making sense.
TEST_F(ShapeDataTest, MalformedFloatStreamsEndCleanly)
{
    const auto f = [](float v) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        return std::vector<uint8_t>(b, b + 4);
    };
    auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<uint8_t> head = cat({{0, 1, 4, 0, 0, 2}, f(1), f(2)});
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        size_t Paths;
        size_t Edges; // of the first path
    } cases[] = {
        {"empty", {}, 0, 0},
        {"only a new sub-shape", {0}, 0, 0},
        {"truncated varint", {0, 1, 0xFF}, 0, 0},
        {"no move", {0, 1, 4, 0, 0, 3}, 0, 0},
        {"truncated start point", cat({{0, 1, 4, 0, 0, 2}, f(1)}), 0, 0},
        {"unknown command before a header", {9, 1, 2}, 0, 0},
        {"truncated line", cat({head, {3, 0, 0}}), 1, 0},
        {"line then truncated cubic", cat({head, {3}, f(5), f(6), {5}, f(1)}), 1, 1},
        {"edge command out of place", cat({head, {3}, f(5), f(6), {1, 4, 0, 0, 2}, f(7), f(8), {6, 7}}), 2, 1},
        {"end of shape inside a path", cat({head, {7}}), 1, 0},
    };
    for (const Case& c : cases) {
        ShapeDataFloat s;
        ArrayData<uint8_t> stream;
        for (uint8_t b : c.Bytes) stream.PushBack(b);
        ShapeDataFloat over(&stream);
        const auto paths = ReadAll(over);
        ASSERT_EQ(paths.size(), c.Paths) << c.Name;
        if (!paths.empty()) EXPECT_EQ(paths[0].Edges.size(), c.Edges) << c.Name;
    }
}

// Writes glyph path bytes field by field, least significant bit first.
class PackedWriter {
public:
    std::vector<uint8_t> Out;

    void UI15(uint32_t v)
    {
        if (v < 128) {
            Out.push_back(uint8_t(v * 2));
        } else {
            Out.push_back(uint8_t(v * 2 + 1));
            Out.push_back(uint8_t(v >> 7));
        }
    }
    void Varint(uint32_t v, int bytes)
    {
        Out.push_back(uint8_t(v << 2 | uint32_t(bytes - 1)));
        for (int i = 1; i < bytes; ++i) Out.push_back(uint8_t(v >> (8 * i - 2)));
    }
    void Record(uint32_t type, size_t bytes, std::initializer_list<std::pair<int32_t, int>> fields)
    {
        std::vector<uint8_t> r(bytes, 0);
        r[0] = uint8_t(type);
        uint32_t bit = 4;
        for (auto [value, width] : fields)
            for (int i = 0; i < width; ++i, ++bit)
                if ((uint32_t(value) >> i) & 1) r[bit / 8] |= uint8_t(1u << (bit % 8));
        Out.insert(Out.end(), r.begin(), r.end());
    }
};

Ptr<ShapeDataPacked> Packed(const std::vector<uint8_t>& bytes)
{
    auto s = Ptr<ShapeDataPacked>::Adopt(new ShapeDataPacked);
    for (uint8_t b : bytes) s->Data.PushBack(b);
    return s;
}

TEST_F(ShapeDataTest, PackedEdgesOfEveryType)
{
    struct Case {
        uint32_t Type;
        size_t Bytes;
        std::vector<std::pair<int32_t, int>> Fields;
        int Kind;
        std::vector<float> Points; // from the start point (10, 20)
    } cases[] = {
        {0, 2, {{2047, 12}}, 1, {2057, 20}},
        {0, 2, {{-2048, 12}}, 1, {-2038, 20}},
        {1, 4, {{2048, 28}}, 1, {2058, 20}},
        {2, 2, {{-7, 12}}, 1, {10, 13}},
        {3, 4, {{-100000, 28}}, 1, {10, -99980}},
        {4, 2, {{31, 6}, {-32, 6}}, 1, {41, -12}},
        {5, 3, {{32, 10}, {0, 10}}, 1, {42, 20}},
        {6, 4, {{-8192, 14}, {8191, 14}}, 1, {-8182, 8211}},
        {7, 8, {{1 << 20, 30}, {-(1 << 20), 30}}, 1, {(1 << 20) + 10, 20 - (1 << 20)}},
        {8, 3, {{1, 5}, {-2, 5}, {15, 5}, {-16, 5}}, 2, {11, 18, 26, 2}},
        {9, 4, {{63, 7}, {-64, 7}, {0, 7}, {1, 7}}, 2, {73, -44, 73, -43}},
        {10, 5, {{255, 9}, {0, 9}, {0, 9}, {-256, 9}}, 2, {265, 20, 265, -236}},
        {11, 6, {{1, 11}, {1, 11}, {1023, 11}, {-1024, 11}}, 2, {11, 21, 1034, -1003}},
        {12, 7, {{4095, 13}, {0, 13}, {0, 13}, {0, 13}}, 2, {4105, 20, 4105, 20}},
        {13, 8, {{-16384, 15}, {0, 15}, {0, 15}, {16383, 15}}, 2, {-16374, 20, -16374, 16403}},
        {14, 16, {{1 << 24, 31}, {0, 31}, {-(1 << 24), 31}, {5, 31}}, 2, {(1 << 24) + 10, 20, 10, 25}},
    };
    for (const Case& c : cases) {
        PackedWriter w;
        w.UI15(1);
        w.Varint(1, 1);
        w.Varint(0, 1);
        w.Varint(0, 1);
        w.Varint(10, 1);
        w.Varint(20, 1);
        std::vector<uint8_t> before = w.Out;
        w.Out.clear();
        switch (c.Fields.size()) {
        case 1: w.Record(c.Type, c.Bytes, {c.Fields[0]}); break;
        case 2: w.Record(c.Type, c.Bytes, {c.Fields[0], c.Fields[1]}); break;
        default: w.Record(c.Type, c.Bytes, {c.Fields[0], c.Fields[1], c.Fields[2], c.Fields[3]}); break;
        }
        std::vector<uint8_t> bytes = before;
        bytes.insert(bytes.end(), w.Out.begin(), w.Out.end());
        bytes.push_back(15);
        bytes.push_back(0);
        const auto paths = ReadAll(*Packed(bytes));
        ASSERT_EQ(paths.size(), 1u) << c.Type;
        ASSERT_EQ(paths[0].Edges.size(), 1u) << c.Type;
        EXPECT_EQ(paths[0].Edges[0].first, c.Kind) << c.Type;
        EXPECT_EQ(paths[0].Edges[0].second, c.Points) << c.Type;

        // Cut anywhere inside the record, the path ends and so does the shape.
        for (size_t cut = before.size() + 1; cut < before.size() + c.Bytes; ++cut) {
            const auto cutPaths = ReadAll(*Packed({bytes.begin(), bytes.begin() + long(cut)}));
            ASSERT_EQ(cutPaths.size(), 1u);
            EXPECT_TRUE(cutPaths[0].Edges.empty());
        }
    }
}

TEST_F(ShapeDataTest, PackedHeadersFlagsAndScale)
{
    // Two paths: flags 2 (a new sub-shape) with styles 1, 0, 0 from (-1, 100), the line
    // record 0xF4 0x0F (-1, 3); then flags 1 with fill 70000 from (0, 0) and a curve.
    std::vector<uint8_t> bytes = {4, 4, 0, 0, 252, 0x91, 0x01, 0xF4, 0x0F, 15};
    PackedWriter w;
    w.UI15(200);
    w.Varint(0, 1);
    w.Varint(70000, 3);
    w.Varint(0, 1);
    w.Varint(0, 1);
    w.Varint(0, 1);
    w.Record(8, 3, {{2, 5}, {0, 5}, {2, 5}, {4, 5}});
    bytes.insert(bytes.end(), w.Out.begin(), w.Out.end());
    bytes.push_back(15);
    bytes.push_back(0);
    bytes.push_back(99); // past the end of the shape: never read

    auto s = Packed(bytes);
    s->CoordinateScale = 2.0f; // stored coordinates are twice the outline's: reading halves them
    EXPECT_FALSE(s->IsEmpty());
    ShapeReadState state(s->FirstPathPosition());
    float pt[2], e[6];
    uint32_t styles[3], flags = 0;
    ASSERT_EQ(s->ReadPathHeader(&state, pt, styles, &flags), ShapeDataInterface::Header_NewSubShape);
    EXPECT_EQ(flags, 2u);
    EXPECT_EQ(styles[0], 1u);
    EXPECT_EQ(pt[0], -0.5f);
    EXPECT_EQ(pt[1], 50.0f);
    ASSERT_EQ(s->ReadPathEdge(&state, e), ShapeDataInterface::Edge_Line);
    EXPECT_EQ(e[0], -1.0f);
    EXPECT_EQ(e[1], 51.5f);
    EXPECT_EQ(s->ReadPathEdge(&state, e), ShapeDataInterface::Edge_End);
    ASSERT_EQ(s->ReadPathHeader(&state, pt, styles, &flags), ShapeDataInterface::Header_Path);
    EXPECT_EQ(flags, 200u);
    EXPECT_EQ(styles[1], 70000u);
    ASSERT_EQ(s->ReadPathEdge(&state, e), ShapeDataInterface::Edge_Quad);
    EXPECT_EQ(std::vector<float>(e, e + 4), (std::vector<float>{1, 0, 2, 2}));
    EXPECT_EQ(s->ReadPathEdge(&state, e), ShapeDataInterface::Edge_End);
    EXPECT_EQ(s->ReadPathHeader(&state, pt, styles, &flags), ShapeDataInterface::Header_End);

    EXPECT_TRUE(Packed({})->IsEmpty());
    // A header cut anywhere ends the shape.
    for (size_t cut = 1; cut < 7; ++cut) EXPECT_TRUE(ReadAll(*Packed({bytes.begin(), bytes.begin() + long(cut)})).empty());
}

TEST_F(ShapeDataTest, BoundsTakeCurveExtremesAndStrokeWidths)
{
    ShapeDataFloat s;
    s.StartPath(1, 0, 0);
    s.MoveTo(0, 0);
    s.QuadTo(50, 100, 100, 0); // peak at y = 50
    s.LineTo(0, 0);
    s.EndShape();
    RectF r;
    ShapeBounds(&r, s, Matrix2x4::Scaling(2, 1));
    EXPECT_EQ(r, (RectF{0, 0, 200, 50}));

    ShapeDataFloat c;
    c.StartPath(1, 0, 0);
    c.MoveTo(0, 0);
    c.CubicTo(0, 40, 100, 40, 100, 0); // peak at y = 30
    c.EndShape();
    ShapeBounds(&r, c, Matrix2x4());
    EXPECT_FLOAT_EQ(r.y2, 30);
    EXPECT_EQ(r.x2, 100);

    // A stroke of width 10 widens a stroke-only path by 5 on each side (round joins).
    ShapeDataFloat st;
    StrokeStyle style;
    style.Width = 10;
    style.Flags = 6; // no scaling
    st.AddStrokeStyle(style);
    st.StartPath(0, 0, 1);
    st.MoveTo(10, 10);
    st.LineTo(50, 10);
    st.EndShape();
    ShapeBounds(&r, st, Matrix2x4::Scaling(3, 3));
    EXPECT_EQ(r, (RectF{25, 25, 155, 35}));

    ShapeDataFloat empty;
    ShapeBounds(&r, empty, Matrix2x4());
    EXPECT_EQ(r, OpenBounds());
}

} // namespace
