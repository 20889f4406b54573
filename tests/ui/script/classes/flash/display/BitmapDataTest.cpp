// BitmapData over memory textures: construction and sizes, each member's argument checks, the
// pixels the commands leave, the byte-array and vector transfers with their sizing, and objects
// whose image cannot be made.
#include "DisplayTestSupport.h"

#include "ui/render/image/DrawableImage.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"
#include "ui/script/classes/flash/utils/ByteArray.h"

#include <cmath>

using namespace DisplayTest;

namespace {

class BitmapDataTest : public BitmapTestBase {
protected:
    // The receiver's pixels row by row.
    std::vector<uint32_t> Pixels(ScriptObject* bd, int32_t w, int32_t h)
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) out.push_back(Pixel(bd, x, y));
        return out;
    }
    instance::ByteArray* Bytes(const ScriptValue& v)
    {
        return v.IsObjectKind() && v.GetObject() ? dynamic_cast<instance::ByteArray*>(static_cast<ScriptObject*>(v.GetObject()))
                                                 : nullptr;
    }
};

} // namespace

TEST_F(BitmapDataTest, ConstructionKeepsSizeFlagsAndFill)
{
    EXPECT_EQ(New("flash.display.BitmapData", {Num(4)}), nullptr);
    EXPECT_EQ(PendingError(), "ArgumentError 1063");

    ScriptObject* plain = New("flash.display.BitmapData", {Num(4), Num(3)});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Show(Get(plain, "width")), "4") << "before any pixel operation";
    EXPECT_EQ(Show(Get(plain, "height")), "3");
    EXPECT_EQ(Text(Get(plain, "rect")), "(x=0, y=0, w=4, h=3)");
    EXPECT_EQ(Show(Get(plain, "transparent")), "true");
    EXPECT_EQ(Pixel(plain, 3, 2), 0xFFFFFFFFu);

    ScriptObject* opaque = NewBitmapData(2, 2, false, double(0x12345678));
    EXPECT_EQ(Show(Get(opaque, "transparent")), "false");
    EXPECT_EQ(Pixel(opaque, 0, 0), 0xFF345678u) << "an opaque image keeps no alpha";
    EXPECT_EQ(Show(Call(opaque, "getPixel", {Int(1), Int(1)})), std::to_string(0x345678));
}

TEST_F(BitmapDataTest, SizesOutsideTheImageBoundsMakeNoImage)
{
    const struct {
        double W, H;
        bool Made;
    } cases[] = {
        {1, 1, true},      {8191, 1, true},   {1, 8191, true},    {0, 5, false},   {-1, 5, false},
        {4096, 4096, false}, // one pixel more than an image holds
        {8192, 1, false},  {1, 8192, false},  {5000, 5000, false}, {4e9, 1, false}, {NAN, 2, false},
    };
    for (const auto& c : cases) {
        ScriptObject* bd = NewBitmapData(c.W, c.H);
        if (bd) Call(bd, "getPixel32", {Int(0), Int(0)});
        EXPECT_EQ(bd != nullptr, c.Made) << c.W << " x " << c.H << ": refused as it is made";
        EXPECT_EQ(PendingError(), c.Made ? "" : "ArgumentError 2015") << c.W << " x " << c.H;
    }
}

TEST_F(BitmapDataTest, SinglePixels)
{
    ScriptObject* bd = NewBitmapData(3, 2, true, 0);
    Call(bd, "setPixel32", {Int(1), Int(0), UInt(0x80FF0000u)});
    Call(bd, "setPixel32", {Int(3), Int(0), UInt(0xFFFFFFFFu)}); // outside: nothing
    Call(bd, "setPixel32", {Int(-1), Int(1), UInt(0xFFFFFFFFu)});
    Call(bd, "setPixel32", {Int(2), Int(1), UInt(0x40000000u)});
    Call(bd, "setPixel", {Int(2), Int(1), UInt(0xFF00FF00u)});
    Call(bd, "setPixel", {Int(1), Int(1), UInt(0x00FF00u)});
    EXPECT_EQ(PendingError(), "");
    EXPECT_EQ(Pixels(bd, 3, 2), (std::vector<uint32_t>{0, 0x80FF0000u, 0, 0, 0, Pixel(bd, 2, 1)}))
        << "a pixel without alpha shows no colour";
    EXPECT_EQ(Pixel(bd, 2, 1), 0x4000FF00u) << "setPixel writes the colour channels and keeps the alpha";
    EXPECT_EQ(Pixel(bd, 5, 5), 0u);
    EXPECT_EQ(Show(Call(bd, "getPixel", {Int(1), Int(0)})), std::to_string(0xFF0000)) << "without alpha";
}

TEST_F(BitmapDataTest, RequiredArgumentsAndTheirErrors)
{
    ScriptObject* bd = NewBitmapData(4, 4);
    ScriptObject* other = NewBitmapData(4, 4);
    const ScriptValue r = Rect(0, 0, 2, 2), p = PointValue(0, 0), src(other);
    const struct {
        const char* Method;
        std::vector<ScriptValue> Args;
        const char* Error;
    } cases[] = {
        {"fillRect", {Null(), UInt(0)}, "ArgumentError 2007"},
        {"fillRect", {p, UInt(0)}, "TypeError 1034"},
        {"copyPixels", {Null(), r, p}, "ArgumentError 2007"},
        {"copyPixels", {src, Null(), p}, "ArgumentError 2007"},
        {"copyPixels", {src, r, Null()}, "ArgumentError 2007"},
        {"copyChannel", {src, r, Null(), UInt(1), UInt(2)}, "ArgumentError 2007"},
        {"colorTransform", {Null(), Null()}, "ArgumentError 2077"},
        {"colorTransform", {r, Null()}, "ArgumentError 2077"},
        {"pixelDissolve", {src, r, p, Int(1), Int(-1)}, "ArgumentError 2027"},
        {"pixelDissolve", {Null(), r, p, Int(1), Int(-1)}, "ArgumentError 2007"},
        {"getPixels", {Null()}, "ArgumentError 2007"},
        {"getVector", {Null()}, "ArgumentError 2007"},
        {"setPixels", {r, Null()}, "ArgumentError 2007"},
        {"setVector", {Null(), Null()}, "ArgumentError 2007"},
        {"compare", {Null()}, "ArgumentError 2007"},
        {"hitTest", {Null(), UInt(0), p}, "ArgumentError 2007"},
        {"hitTest", {p, UInt(0), Text("x")}, "ArgumentError 1508"},
        {"applyFilter", {src, r, p, Null()}, "ArgumentError 2007"},
        {"generateFilterRect", {r, Null()}, "ArgumentError 2007"},
        {"draw", {Null()}, "ArgumentError 1508"},
        {"draw", {Text("x")}, "ArgumentError 1508"},
        {"draw", {p}, "ArgumentError 1508"},
        {"threshold", {src, r, p, Text("=<"), UInt(0)}, "ArgumentError 1508"},
        {"threshold", {src, r, p, Num(1), UInt(0)}, "ArgumentError 1508"},
        {"threshold", {Null(), r, p, Text("<"), UInt(0)}, "ArgumentError 2007"},
        {"paletteMap", {src, Null(), p}, "ArgumentError 2007"},
        {"merge", {src, r, Null(), UInt(1), UInt(1), UInt(1), UInt(1)}, "ArgumentError 2007"},
        {"perlinNoise", {Num(1), Num(1), UInt(1), Int(1), Bool(false)}, "ArgumentError 1063"},
        // Too few arguments for these does nothing at all.
        {"threshold", {src, r, p, Text("=<")}, ""},
        {"merge", {src, r, p, UInt(1), UInt(1), UInt(1)}, ""},
        {"paletteMap", {Null(), Null()}, ""},
    };
    for (const auto& c : cases) {
        Call(bd, c.Method, c.Args);
        EXPECT_EQ(PendingError(), c.Error) << c.Method;
    }
    EXPECT_EQ(Pixels(bd, 4, 4), std::vector<uint32_t>(16, 0xFFFFFFFFu)) << "no failed call changed a pixel";
}

TEST_F(BitmapDataTest, ImagesThatCannotBeMadeRaise2015)
{
    ScriptObject* bd = NewBitmapData(2, 2);
    ScriptObject* gone = NewBitmapData(2, 2);
    Call(gone, "dispose");
    EXPECT_EQ(Show(Get(gone, "width")), "0");
    EXPECT_EQ(Show(Get(gone, "height")), "2");
    const ScriptValue r = Rect(0, 0, 1, 1), p = PointValue(0, 0), src(gone);
    const struct {
        ScriptObject* Target;
        const char* Method;
        std::vector<ScriptValue> Args;
    } cases[] = {
        {gone, "getPixel32", {Int(0), Int(0)}},
        {gone, "fillRect", {r, UInt(0)}},
        {gone, "transparent", {}},
        {bd, "copyPixels", {src, r, p}},
        {bd, "copyChannel", {src, r, p, UInt(1), UInt(1)}},
        {bd, "applyFilter", {src, r, p, ScriptValue(New("flash.filters.BlurFilter"))}},
        {bd, "hitTest", {p, UInt(1), src}},
        {bd, "draw", {src}},
    };
    for (const auto& c : cases) {
        if (std::string(c.Method) == "transparent") Get(c.Target, c.Method);
        else Call(c.Target, c.Method, c.Args);
        EXPECT_EQ(PendingError(), "ArgumentError 2015") << c.Method;
    }
    // A VM without a movie has no images at all.
    VM->SetEventHost(nullptr);
    Call(NewBitmapData(2, 2), "setPixel", {Int(0), Int(0), UInt(0)});
    EXPECT_EQ(PendingError(), "ArgumentError 2015");
    VM->SetEventHost(&Host);
}

TEST_F(BitmapDataTest, GetPixelsSizesAndReads)
{
    ScriptObject* bd = NewBitmapData(4, 2, true, 0);
    for (int32_t x = 0; x < 4; ++x) Call(bd, "setPixel32", {Int(x), Int(0), UInt(0x01020300u + uint32_t(x))});
    const struct {
        double X, Y, W, H;
        std::vector<uint8_t> Bytes; // empty with IsNull: a null result
        bool IsNull;
        uint32_t Position; // after the last pixel written, as writeUnsignedInt leaves it
    } cases[] = {
        {0, 0, 0, 5, {}, true, 0},
        {2, 0, -1, 1, {}, true, 0},
        // left = trunc(0.9) = 0, right = trunc(3.4) = 3 (exclusive): pixels 0, 1 and 2.
        {0.9, 0, 2.5, 1, {1, 2, 3, 0, 1, 2, 3, 1, 1, 2, 3, 2}, false, 12},
        {3, 0, 1, 1, {1, 2, 3, 3}, false, 4},
        // One pixel past the right edge: the size asked for, nothing read, so nothing written.
        {1, 0, 4, 1, std::vector<uint8_t>(16, 0), false, 0},
    };
    for (const auto& c : cases) {
        const ScriptValue v = Call(bd, "getPixels", {Rect(c.X, c.Y, c.W, c.H)});
        ASSERT_EQ(PendingError(), "");
        if (c.IsNull) {
            EXPECT_TRUE(v.IsNull()) << c.X << "," << c.W;
            continue;
        }
        instance::ByteArray* bytes = Bytes(v);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(bytes->GetBytes(), bytes->GetBytes() + bytes->GetLength()), c.Bytes);
        EXPECT_EQ(bytes->GetPosition(), c.Position);
    }
    // 65536 x 16384 pixels are 2^32 bytes: sized in 64 bits, past the byte array's limit.
    Call(bd, "getPixels", {Rect(0, 0, 65536, 16384)});
    EXPECT_EQ(PendingError(), "MemoryError 1000");
}

TEST_F(BitmapDataTest, PixelsRoundTripThroughBytesAndVectors)
{
    ScriptObject* from = NewBitmapData(3, 2, true, 0);
    for (int32_t i = 0; i < 6; ++i) Call(from, "setPixel32", {Int(i % 3), Int(i / 3), UInt(0x11000000u * uint32_t(i + 1) + uint32_t(i))});
    const std::vector<uint32_t> expected = Pixels(from, 3, 2);

    ScriptObject* viaBytes = NewBitmapData(3, 2, true, 0);
    const ScriptValue bytes = Call(from, "getPixels", {Rect(0, 0, 3, 2)});
    Bytes(bytes)->SetPosition(0);
    Call(viaBytes, "setPixels", {Rect(0, 0, 3, 2), bytes});
    EXPECT_EQ(Pixels(viaBytes, 3, 2), expected);
    EXPECT_EQ(Bytes(bytes)->GetPosition(), 24u) << "the pixels were read from the cursor on";

    ScriptObject* viaVector = NewBitmapData(3, 2, true, 0);
    const ScriptValue vector = Call(from, "getVector", {Rect(0, 0, 3, 2)});
    ASSERT_EQ(PendingError(), "");
    EXPECT_EQ(Show(Get(static_cast<ScriptObject*>(vector.GetObject()), "length")), "6");
    Call(viaVector, "setVector", {Rect(0, 0, 3, 2), vector});
    EXPECT_EQ(Pixels(viaVector, 3, 2), expected);

    // Data that ends early fills what it has, then fails; data that covers the part of the
    // rectangle inside the image is enough.
    ScriptObject* partial = NewBitmapData(3, 2, true, 0);
    Bytes(bytes)->SetLength(8);
    Bytes(bytes)->SetPosition(0);
    Call(partial, "setPixels", {Rect(0, 0, 3, 2), bytes});
    EXPECT_EQ(PendingError(), "EOFError 2030");
    EXPECT_EQ(Pixels(partial, 3, 2), (std::vector<uint32_t>{expected[0], expected[1], 0, 0, 0, 0}));
    Bytes(bytes)->SetPosition(0);
    Call(partial, "setPixels", {Rect(1, 1, 5, 5), bytes});
    EXPECT_EQ(PendingError(), "");
    EXPECT_EQ(Pixels(partial, 3, 2), (std::vector<uint32_t>{expected[0], expected[1], 0, 0, expected[0], expected[1]}));

    ScriptObject* fromShort = NewBitmapData(3, 2, true, 0);
    Call(fromShort, "setVector", {Rect(0, 0, 3, 2), Call(from, "getVector", {Rect(0, 0, 2, 1)})});
    EXPECT_EQ(PendingError(), "RangeError 1506");
    EXPECT_EQ(Pixels(fromShort, 3, 2), (std::vector<uint32_t>{expected[0], expected[1], 0, 0, 0, 0}));
}

TEST_F(BitmapDataTest, FillsCopiesAndTransforms)
{
    ScriptObject* bd = NewBitmapData(3, 3, true, 0);
    Call(bd, "fillRect", {Rect(1, 1, 5, 5), UInt(0xFF00FF00u)});
    EXPECT_EQ(Pixels(bd, 3, 3), (std::vector<uint32_t>{0, 0, 0, 0, 0xFF00FF00u, 0xFF00FF00u, 0, 0xFF00FF00u, 0xFF00FF00u}));

    ScriptObject* copy = NewBitmapData(3, 3, true, 0);
    Call(copy, "copyPixels", {ScriptValue(bd), Rect(1, 1, 1, 2), PointValue(0, 0)});
    EXPECT_EQ(Pixels(copy, 3, 3), (std::vector<uint32_t>{0xFF00FF00u, 0, 0, 0xFF00FF00u, 0, 0, 0, 0, 0}));

    ScriptObject* ct = New("flash.geom.ColorTransform", {Num(0), Num(1), Num(1), Num(1), Num(255)});
    Call(copy, "colorTransform", {Rect(0, 0, 1, 1), ScriptValue(ct)});
    EXPECT_EQ(Pixel(copy, 0, 0), 0xFFFFFF00u);
    EXPECT_EQ(Pixel(copy, 0, 1), 0xFF00FF00u) << "outside the rectangle";

    Call(copy, "floodFill", {Int(2), Int(2), UInt(0xFF0000FFu)});
    EXPECT_EQ(Pixel(copy, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(copy, 0, 1), 0xFF00FF00u);

    EXPECT_EQ(Text(Call(bd, "getColorBoundsRect", {UInt(0xFFFFFFFFu), UInt(0xFF00FF00u)})), "(x=1, y=1, w=2, h=2)");
    EXPECT_EQ(Text(Call(bd, "generateFilterRect", {Rect(0.5, 1, 2.7, 2), ScriptValue(New("flash.filters.ConvolutionFilter"))})),
              "(x=0, y=1, w=3, h=2)");
}

TEST_F(BitmapDataTest, CompareCloneHitTestAndHistogram)
{
    const struct {
        double W, H;
        const char* Result;
    } sizes[] = {{5, 4, "-3"}, {4, 5, "-4"}};
    ScriptObject* four = NewBitmapData(4, 4);
    for (const auto& s : sizes) EXPECT_EQ(Show(Call(four, "compare", {ScriptValue(NewBitmapData(s.W, s.H))})), s.Result);
    // Equal images, transparent or opaque, give 0; one pixel apart, an image of differences.
    EXPECT_EQ(Show(Call(four, "compare", {ScriptValue(NewBitmapData(4, 4))})), "0");
    ScriptObject* opaque = NewBitmapData(2, 1, false, double(0x80102030));
    EXPECT_EQ(Show(Call(opaque, "compare", {ScriptValue(NewBitmapData(2, 1, false, double(0x102030)))})), "0");
    ScriptObject* other = NewBitmapData(4, 4);
    Call(other, "setPixel32", {Int(3), Int(3), UInt(0xFFFFFFFEu)});
    const ScriptValue differs = Call(four, "compare", {ScriptValue(other)});
    ASSERT_TRUE(differs.IsObjectKind() && differs.GetObject());
    EXPECT_EQ(Show(Get(static_cast<ScriptObject*>(differs.GetObject()), "width")), "4");

    ScriptObject* drawn = NewBitmapData(2, 3, true, double(0x44332211));
    Call(drawn, "setPixel32", {Int(0), Int(0), UInt(0xFFFFFFFFu)});
    const ScriptValue clone = Call(drawn, "clone");
    ASSERT_EQ(PendingError(), "");
    auto* c = static_cast<ScriptObject*>(clone.GetObject());
    EXPECT_EQ(Show(Get(c, "height")), "3");
    std::vector<uint32_t> expected(6, 0x44332211u);
    expected[0] = 0xFFFFFFFFu;
    EXPECT_EQ(Pixels(c, 2, 3), expected) << "the clone holds the pixels";
    Call(c, "setPixel32", {Int(1), Int(0), UInt(0xFF000000u)});
    EXPECT_EQ(Pixels(drawn, 2, 3)[1], 0x44332211u) << "the clone is an image of its own";

    ScriptObject* clear = NewBitmapData(3, 3, true, 0);
    Call(clear, "setPixel32", {Int(2), Int(2), UInt(0x01000000u)});
    const ScriptValue origin = PointValue(0, 0);
    EXPECT_EQ(Show(Call(clear, "hitTest", {origin, UInt(0), PointValue(1, 1)})), "false") << "threshold 0 counts as 1";
    EXPECT_EQ(Show(Call(clear, "hitTest", {origin, UInt(0), PointValue(2, 2)})), "true");
    EXPECT_EQ(Show(Call(clear, "hitTest", {origin, UInt(2), Rect(0, 0, 3, 3)})), "false");
    EXPECT_EQ(Show(Call(clear, "hitTest", {origin, UInt(1), Rect(0, 0, 3, 3)})), "true");

    const ScriptValue h = Call(clear, "histogram");
    ASSERT_EQ(PendingError(), "");
    auto* outer = static_cast<ScriptObject*>(h.GetObject());
    EXPECT_EQ(Show(Get(outer, "length")), "4");
    auto* alpha = static_cast<ScriptObject*>(Get(outer, "3").GetObject());
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(Show(Get(alpha, "length")), "256");
    EXPECT_EQ(Show(Get(alpha, "0")), "8");
    EXPECT_EQ(Show(Get(alpha, "1")), "1");
}

TEST_F(BitmapDataTest, ApplyFilterTakesTheRenderFiltersItCanDraw)
{
    // The fixture's images have no graphics device: a filter that is taken is not drawn, and
    // the log says why.
    const char* const unsupported =
        "2:The method BitmapData::applyFilter (unsupported filter type) is not implemented\n";
    const char* const taken = "2:BitmapData::applyFilter needs the graphics device: the image is left unchanged\n";
    const struct {
        const char* Filter;
        bool Transparent;
        const char* Error;
        const char* Warning;
    } cases[] = {
        {"flash.filters.BlurFilter", false, "", taken},
        {"flash.filters.ColorMatrixFilter", false, "", taken},
        {"flash.filters.DropShadowFilter", true, "", taken},
        {"flash.filters.GlowFilter", true, "", taken},
        {"flash.filters.BevelFilter", true, "", taken},
        // These draw into an alpha channel an opaque image does not have.
        {"flash.filters.DropShadowFilter", false, "ArgumentError 2077", nullptr},
        {"flash.filters.GlowFilter", false, "ArgumentError 2077", nullptr},
        {"flash.filters.BevelFilter", false, "ArgumentError 2077", nullptr},
        // No render filter behind these.
        {"flash.filters.ConvolutionFilter", true, "", unsupported},
        {"flash.filters.GradientGlowFilter", false, "", unsupported},
        {"flash.geom.Point", true, "TypeError 1034", nullptr},
    };
    for (const auto& c : cases) {
        Out.Lines.clear();
        ScriptObject* bd = NewBitmapData(4, 4, c.Transparent, 0);
        ScriptObject* filter = New(c.Filter);
        ASSERT_NE(filter, nullptr) << c.Filter;
        Call(bd, "applyFilter", {ScriptValue(NewBitmapData(4, 4)), Rect(0, 0, 4, 4), PointValue(0, 0), ScriptValue(filter)});
        EXPECT_EQ(PendingError(), c.Error) << c.Filter << (c.Transparent ? " on transparent" : " on opaque");
        EXPECT_EQ(Out.Lines, c.Warning ? std::vector<std::string>{c.Warning} : std::vector<std::string>{}) << c.Filter;
    }
}

TEST_F(BitmapDataTest, GenerateFilterRectWidensByWhatTheFilterDraws)
{
    ScriptObject* bd = NewBitmapData(2, 2);
    const struct {
        const char* Filter;
        std::vector<double> Args;
        const char* Rect;
    } cases[] = {
        // A 4-pixel blur adds its own width, one pixel and a half-pixel margin on each side.
        {"flash.filters.BlurFilter", {4, 4, 1}, "(x=-6, y=-6, w=21, h=21)"},
        {"flash.filters.BlurFilter", {4, 0, 1}, "(x=-6, y=-2, w=21, h=13)"},
        {"flash.filters.GlowFilter", {}, "(x=-8, y=-8, w=25, h=25)"},
        // A shadow 4 pixels to the right also reaches that much further right.
        {"flash.filters.DropShadowFilter", {4, 0}, "(x=-6, y=-6, w=25, h=21)"},
        {"flash.filters.DropShadowFilter", {4, 180}, "(x=-10, y=-6, w=25, h=21)"},
        {"flash.filters.ColorMatrixFilter", {}, "(x=0, y=0, w=10, h=10)"},
        {"flash.filters.ConvolutionFilter", {}, "(x=0, y=0, w=10, h=10)"},
    };
    for (const auto& c : cases) {
        ScriptObject* filter = NewWith(c.Filter, c.Args);
        ASSERT_NE(filter, nullptr) << c.Filter;
        EXPECT_EQ(Text(Call(bd, "generateFilterRect", {Rect(0, 0, 10, 10), ScriptValue(filter)})), c.Rect) << c.Filter;
        EXPECT_EQ(PendingError(), "");
    }
}

TEST_F(BitmapDataTest, LockAndUnlockOnlyReport)
{
    ScriptObject* bd = NewBitmapData(1, 1);
    Call(bd, "lock");
    Call(bd, "unlock");
    EXPECT_EQ(PendingError(), "");
    EXPECT_EQ(Out.Lines, (std::vector<std::string>{"2:The method BitmapData::lock() is not implemented\n",
                                                   "2:The method BitmapData::unlock() is not implemented\n"}));
    EXPECT_EQ(Pixel(bd, 0, 0), 0xFFFFFFFFu);
}

TEST_F(BitmapDataTest, GraphicsFillsWithTheBitmapsImage)
{
    auto drawing = Ptr<DrawingContext>::Adopt(new DrawingContext(nullptr));
    ScriptObject* g = GraphicsOver(drawing.Get());
    ScriptObject* bd = NewBitmapData(2, 2);
    auto* native = dynamic_cast<instance::BitmapData*>(bd);
    ScriptObject* m = New("flash.geom.Matrix", {Num(2), Num(0), Num(0), Num(3), Num(4), Num(5)});
    const struct {
        bool Repeat, Smooth;
        uint8_t Type;
    } cases[] = {{true, true, 0x40}, {false, true, 0x41}, {true, false, 0x42}, {false, false, 0x43}};
    for (const auto& c : cases) {
        Call(g, "beginBitmapFill", {ScriptValue(bd), ScriptValue(m), Bool(c.Repeat), Bool(c.Smooth)});
        ASSERT_EQ(PendingError(), "");
        const Render::FillStyle* f = drawing->GetFillStyle(drawing->GetFillStyleCount() - 1);
        ASSERT_TRUE(f && f->pFill);
        EXPECT_EQ(f->pFill->FillMode(), Render::ComplexFill::FillModeForBitmapType(c.Type)) << int(c.Type);
        EXPECT_EQ(f->pFill->pImage.Get(), static_cast<Render::Image*>(native->GetDrawableImage()));
    }
    const size_t fills = drawing->GetFillStyleCount();
    Call(g, "beginBitmapFill", {Null()});
    ScriptObject* disposed = NewBitmapData(2, 2);
    Call(disposed, "dispose");
    Call(g, "beginBitmapFill", {ScriptValue(disposed)});
    EXPECT_EQ(PendingError(), "");
    EXPECT_EQ(drawing->GetFillStyleCount(), fills) << "no bitmap or no image: nothing";
    Call(g, "beginBitmapFill", {ScriptValue(m)});
    EXPECT_EQ(PendingError(), "TypeError 1034");
}
