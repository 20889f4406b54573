// flash.filters: the blur family's properties over their render filters (units, clamps, alpha
// bytes, offsets), their constructors and clones, the colour matrix's index map, the enumeration
// constants and the filter classes the renderer has no drawing for.
#include "../utils/UtilsTestSupport.h"

#include "ui/render/image/BlurFilterImpl.h"
#include "ui/render/image/ColorMatrixFilter.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace UtilsTest;

namespace {

class FiltersTest : public UtilsTestBase {
protected:
    instance::BitmapFilter* NewFilter(const char* name, std::vector<ScriptValue> args = {})
    {
        const std::string qualified = std::string("flash.filters.") + name;
        return dynamic_cast<instance::BitmapFilter*>(New(qualified.c_str(), std::move(args)));
    }
    const Render::BlurFilterImpl& Blur(instance::BitmapFilter* f)
    {
        static const Render::BlurFilterImpl* none = nullptr;
        const Render::BlurFilterImpl* b = f ? f->GetBlurFilter() : none;
        EXPECT_NE(b, nullptr);
        return *b;
    }
    double N(ScriptObject* o, const char* name) { return NumberOf(Get(o, name)); }
    ScriptValue NewArray(const std::vector<double>& values)
    {
        ScriptValue v;
        v.PickObject(VM->MakeArray());
        auto* array = static_cast<instance::Array*>(v.GetObject());
        for (size_t i = 0; i < values.size(); ++i)
            array->Set(i, Num(values[i]));
        Held.push_back(v);
        return v;
    }
    std::vector<double> Matrix(ScriptObject* f)
    {
        const ScriptValue m = Get(f, "matrix");
        auto* array = dynamic_cast<instance::Array*>(static_cast<ScriptObject*>(m.GetObject()));
        std::vector<double> out;
        if (!array) return out;
        for (uint32_t i = 0; i < array->GetLength(); ++i)
            out.push_back(NumberOf(array->At(i)));
        return out;
    }
};

const std::vector<double> Identity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

} // namespace

TEST_F(FiltersTest, ConstructorsGiveTheirDefaultsAndArguments)
{
    struct Case {
        const char* Class;
        std::vector<double> Args;
        std::vector<std::pair<const char*, std::string>> Expected;
    } cases[] = {
        {"BlurFilter", {}, {{"blurX", "4"}, {"blurY", "4"}, {"quality", "1"}}},
        {"BlurFilter", {10, 2, 3}, {{"blurX", "10"}, {"blurY", "2"}, {"quality", "3"}}},
        // The blur's constructor keeps the low 16 bits of its quality, sign-extended.
        {"BlurFilter", {4, 4, 65539}, {{"quality", "3"}}},
        {"BlurFilter", {4, 4, 32768}, {{"quality", "15"}}},
        {"GlowFilter",
         {},
         {{"color", "16711680"},
          {"alpha", "1"},
          {"blurX", "6"},
          {"blurY", "6"},
          {"strength", "2"},
          {"quality", "1"},
          {"inner", "false"},
          {"knockout", "false"}}},
        {"DropShadowFilter", {}, {{"distance", "4"}, {"color", "0"}, {"alpha", "1"}, {"hideObject", "false"}}},
        {"DropShadowFilter", {4, 45, 0, 1, 4, 4, 1, 1, 1, 1}, {{"inner", "true"}, {"knockout", "true"}}},
        {"DropShadowFilter",
         {4, 45, 0, 1, 4, 4, 0, 0},
         {{"inner", "false"}, {"knockout", "false"}, {"strength", "0"}, {"quality", "0"}}},
        {"BevelFilter",
         {},
         {{"type", "inner"},
          {"highlightColor", "16777215"},
          {"highlightAlpha", "1"},
          {"shadowColor", "0"},
          {"shadowAlpha", "1"},
          {"knockout", "false"}}},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        for (double a : c.Args)
            args.push_back(Num(a));
        instance::BitmapFilter* f = NewFilter(c.Class, args);
        ASSERT_NE(f, nullptr) << c.Class;
        for (const auto& [name, shown] : c.Expected)
            EXPECT_EQ(Show(Get(f, name)), shown) << c.Class << "." << name;
    }
    // 45 degrees kept in single-precision radians reads back close to 45.
    EXPECT_NEAR(N(NewFilter("DropShadowFilter"), "angle"), 45.0, 1e-5);
    EXPECT_NEAR(N(NewFilter("BevelFilter"), "angle"), 45.0, 1e-5);
    EXPECT_TRUE(Out.Lines.empty());
}

TEST_F(FiltersTest, PropertiesWriteTheRendererUnits)
{
    instance::BitmapFilter* shadow = NewFilter("DropShadowFilter");
    ASSERT_NE(shadow, nullptr);
    const Render::BlurFilterImpl& r = Blur(shadow);
    EXPECT_EQ(r.Kind, Render::FilterKind_Shadow);

    Set(shadow, "blurX", Num(2.5));
    Set(shadow, "distance", Num(4));
    Set(shadow, "angle", Num(90));
    EXPECT_FLOAT_EQ(r.Params.BlurX, 50.0f);
    EXPECT_FLOAT_EQ(r.Distance, 80.0f);
    EXPECT_EQ(r.Angle, float(double(90.0f) * std::numbers::pi / 180.0));
    EXPECT_NEAR(r.Params.OffsetX, 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(r.Params.OffsetY, 80.0f);
    EXPECT_NEAR(N(shadow, "angle"), 90.0, 1e-5);
    EXPECT_EQ(N(shadow, "blurX"), 2.5);

    // Distance 0 leaves no offset whatever the angle.
    Set(shadow, "distance", Num(0));
    Set(shadow, "angle", Num(30));
    EXPECT_EQ(r.Params.OffsetX, 0.0f);
    EXPECT_EQ(r.Params.OffsetY, 0.0f);

    // The colour keeps its alpha byte; bits above 23 are dropped.
    Set(shadow, "alpha", Num(0.5));
    Set(shadow, "color", Num(double(0xAB123456u)));
    EXPECT_EQ(r.Params.Color, 0x7F123456u);
    EXPECT_EQ(Show(Get(shadow, "color")), std::to_string(0x123456));

    // A bevel's render filter holds its highlight first and its shadow second, as the filter
    // renderer draws them and as a timeline's bevel gives them.
    instance::BitmapFilter* bevel = NewFilter("BevelFilter");
    ASSERT_NE(bevel, nullptr);
    const Render::BlurFilterImpl& b = Blur(bevel);
    EXPECT_EQ(b.Params.Color, 0xFFFFFFFFu) << "the white highlight by default";
    EXPECT_EQ(b.Params.Color2, 0xFF000000u) << "the black shadow";
    Set(bevel, "highlightColor", Num(double(0x112233)));
    Set(bevel, "shadowAlpha", Num(0.5));
    EXPECT_EQ(b.Params.Color, 0xFF112233u);
    EXPECT_EQ(b.Params.Color2, 0x7F000000u);
    EXPECT_EQ(Show(Get(bevel, "highlightColor")), std::to_string(0x112233));

    struct AlphaCase {
        double Value;
        uint32_t Byte;
    } alphas[] = {{0.5, 127}, {1.5, 126}, {-0.5, 129}, {1, 255}, {0, 0}, {std::nan(""), 0}, {1e300, 0}, {-1e300, 0}};
    for (const AlphaCase& a : alphas) {
        Set(shadow, "alpha", Num(a.Value));
        EXPECT_EQ(r.Params.Color >> 24, a.Byte) << a.Value;
        EXPECT_EQ(N(shadow, "alpha"), a.Byte / 255.0) << a.Value;
        EXPECT_EQ(r.Params.Color & 0xFFFFFFu, 0x123456u);
    }

    struct QualityCase {
        double Value;
        uint32_t Passes;
    } qualities[] = {{-1, 15}, {20, 15}, {0, 0}, {14, 14}, {15, 15}, {65539, 15}};
    for (const QualityCase& q : qualities) {
        Set(shadow, "quality", Num(q.Value));
        EXPECT_EQ(r.Params.Passes, q.Passes) << q.Value;
    }

    struct BitCase {
        const char* Name;
        uint32_t Bit;
    } bits[] = {{"inner", 0x20}, {"knockout", 0x10}, {"hideObject", 0x40}};
    for (const BitCase& b : bits) {
        Set(shadow, b.Name, Bool(true));
        EXPECT_EQ(r.Params.Mode & b.Bit, b.Bit) << b.Name;
        EXPECT_EQ(r.Params.Mode & 7u, 1u);
        Set(shadow, b.Name, Bool(false));
        EXPECT_EQ(r.Params.Mode & b.Bit, 0u) << b.Name;
        EXPECT_EQ(Show(Get(shadow, b.Name)), "false");
    }
}

TEST_F(FiltersTest, BevelTypeAcceptsInnerAndOuterOnly)
{
    instance::BitmapFilter* bevel = NewFilter("BevelFilter");
    ASSERT_NE(bevel, nullptr);
    const Render::BlurFilterImpl& r = Blur(bevel);
    EXPECT_EQ(r.Params.Mode, 0xA3u);
    Set(bevel, "type", Text("outer"));
    EXPECT_EQ(Show(Get(bevel, "type")), "outer");
    EXPECT_EQ(r.Params.Mode, 0x83u);
    Set(bevel, "type", Text("full"));
    Set(bevel, "type", Text("INNER"));
    Set(bevel, "type", Text("inner "));
    EXPECT_EQ(Show(Get(bevel, "type")), "outer");
    EXPECT_EQ(Out.Lines,
              std::vector<std::string>{"2:The method instance::BevelFilter::typeSet() - full is not implemented\n"});
    Set(bevel, "type", Text("inner"));
    EXPECT_EQ(r.Params.Mode, 0xA3u);

    instance::BitmapFilter* outer =
        NewFilter("BevelFilter", {Num(4), Num(45), Num(0xFFFFFF), Num(1), Num(0), Num(1), Num(4), Num(4), Num(1),
                                  Num(1), Text("outer"), Bool(true)});
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(Blur(outer).Params.Mode, 0x93u);
}

TEST_F(FiltersTest, ClonesCopyEverySettingThroughTheProperties)
{
    instance::BitmapFilter* shadow = NewFilter("DropShadowFilter", {Num(7), Num(30), Num(0x336699), Num(0.5), Num(3),
                                                                    Num(5), Num(2), Num(3), Bool(true), Bool(false)});
    ASSERT_NE(shadow, nullptr);
    Set(shadow, "hideObject", Bool(true));
    auto* copy = dynamic_cast<instance::BitmapFilter*>(static_cast<ScriptObject*>(Call(shadow, "clone").GetObject()));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, shadow);
    EXPECT_EQ(copy->GetTraits(), shadow->GetTraits());
    ASSERT_NE(copy->GetFilter(), shadow->GetFilter());
    for (const char* name :
         {"hideObject", "inner", "knockout", "color", "alpha", "blurX", "blurY", "strength", "quality", "distance"})
        EXPECT_EQ(Show(Get(copy, name)), Show(Get(shadow, name))) << name;
    EXPECT_NEAR(N(copy, "angle"), 30.0, 1e-5);
    EXPECT_EQ(Blur(copy).Params.Color, Blur(shadow).Params.Color);
    EXPECT_EQ(Blur(copy).Params.Mode, 0x61u);

    instance::BitmapFilter* bevel = NewFilter("BevelFilter");
    Set(bevel, "type", Text("outer"));
    Set(bevel, "knockout", Bool(true));
    Set(bevel, "highlightAlpha", Num(0.25));
    auto* bevelCopy = static_cast<ScriptObject*>(Call(bevel, "clone").GetObject());
    EXPECT_EQ(Show(Get(bevelCopy, "type")), "outer");
    EXPECT_EQ(Show(Get(bevelCopy, "knockout")), "true");
    EXPECT_EQ(Show(Get(bevelCopy, "highlightAlpha")), Show(Get(bevel, "highlightAlpha")));

    for (const char* name : {"BlurFilter", "GlowFilter"}) {
        instance::BitmapFilter* f = NewFilter(name);
        Set(f, "blurY", Num(9));
        Set(f, "quality", Num(3));
        auto* c = static_cast<ScriptObject*>(Call(f, "clone").GetObject());
        EXPECT_EQ(N(c, "blurY"), 9) << name;
        EXPECT_EQ(N(c, "quality"), 3) << name;
    }

    Out.Lines.clear();
    instance::BitmapFilter* plain = NewFilter("BitmapFilter");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFilter(), nullptr);
    EXPECT_TRUE(Call(plain, "clone").IsNull());
    EXPECT_EQ(Out.Lines, std::vector<std::string>{"2:The method instance::BitmapFilter::clone() is not implemented\n"});
}

TEST_F(FiltersTest, ColorMatrixMapsTwentyNumbersOntoTheRenderMatrix)
{
    instance::BitmapFilter* f = NewFilter("ColorMatrixFilter");
    ASSERT_NE(f, nullptr);
    const Render::ColorMatrixFilter* r = f->GetColorMatrixFilter();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Matrix(f), Identity);

    // Position 5i + j: row i's column j, or its additive term (0..255 read, 0..1 stored) at j = 4.
    std::vector<double> values(20);
    for (int p = 0; p < 20; ++p)
        values[p] = p + 1;
    values[4] = 255;
    values[19] = 51;
    Set(f, "matrix", NewArray(values));
    const int renderIndex[20] = {0, 1, 2, 3, 16, 4, 5, 6, 7, 17, 8, 9, 10, 11, 18, 12, 13, 14, 15, 19};
    for (int p = 0; p < 20; ++p) {
        const float stored = p % 5 == 4 ? float(values[p]) / 255.0f : float(values[p]);
        EXPECT_EQ(r->Matrix[renderIndex[p]], stored) << p;
    }
    std::vector<double> back = Matrix(f);
    ASSERT_EQ(back.size(), 20u);
    for (int p = 0; p < 20; ++p)
        EXPECT_NEAR(back[p], values[p], 1e-4) << p;

    // Shorter arrays write their positions only; longer ones use the first twenty.
    Set(f, "matrix", NewArray({2, 0, 0, 0, 0}));
    back = Matrix(f);
    EXPECT_EQ(back[0], 2);
    EXPECT_EQ(back[6], values[6]);
    std::vector<double> longer(25, 0.5);
    Set(f, "matrix", NewArray(longer));
    EXPECT_EQ(Matrix(f)[18], 0.5);

    auto* copy = dynamic_cast<instance::BitmapFilter*>(static_cast<ScriptObject*>(Call(f, "clone").GetObject()));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetFilter(), f->GetFilter());
    const std::vector<double> a = Matrix(f), b = Matrix(copy);
    ASSERT_EQ(b.size(), 20u);
    for (int p = 0; p < 20; ++p)
        EXPECT_NEAR(a[p], b[p], 1e-4) << p;

    // null changes nothing; anything else that is no Array raises TypeError 1034.
    Set(f, "matrix", Null());
    EXPECT_EQ(PendingError(), "");
    Set(f, "matrix", Text("1,2,3"));
    EXPECT_EQ(PendingError(), "TypeError 1034");
    EXPECT_EQ(Matrix(f), a);

    for (const ScriptValue& arg : {Num(3), Text("1,0,0"), Null()}) {
        instance::BitmapFilter* made = NewFilter("ColorMatrixFilter", {arg});
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Matrix(made), Identity);
    }
    EXPECT_EQ(Matrix(NewFilter("ColorMatrixFilter", {NewArray({0.5})}))[0], 0.5);
}

TEST_F(FiltersTest, EnumerationConstants)
{
    struct Case {
        const char* Class;
        const char* Name;
        const char* Shown;
    } cases[] = {
        {"BitmapFilterQuality", "HIGH", "3"},
        {"BitmapFilterQuality", "LOW", "1"},
        {"BitmapFilterQuality", "MEDIUM", "2"},
        {"BitmapFilterType", "FULL", "full"},
        {"BitmapFilterType", "INNER", "inner"},
        {"BitmapFilterType", "OUTER", "outer"},
        {"DisplacementMapFilterMode", "CLAMP", "clamp"},
        {"DisplacementMapFilterMode", "COLOR", "color"},
        {"DisplacementMapFilterMode", "IGNORE", "ignore"},
        {"DisplacementMapFilterMode", "WRAP", "wrap"},
    };
    for (const Case& c : cases) {
        const std::string qualified = std::string("flash.filters.") + c.Class;
        EXPECT_EQ(Show(Get(ClassOf(qualified.c_str()), c.Name)), c.Shown) << c.Class << "." << c.Name;
    }
}

TEST_F(FiltersTest, FiltersWithoutRendererWriteTheirLines)
{
    struct Case {
        const char* Class;
        const char* Property;
    } cases[] = {{"ConvolutionFilter", "alpha"},    {"ConvolutionFilter", "divisor"}, {"DisplacementMapFilter", "mode"},
                 {"GradientBevelFilter", "colors"}, {"GradientGlowFilter", "ratios"}, {"ShaderFilter", "topExtension"}};
    for (const Case& c : cases) {
        instance::BitmapFilter* f = NewFilter(c.Class, {Num(1), Text("x")});
        ASSERT_NE(f, nullptr) << c.Class;
        EXPECT_EQ(f->GetFilter(), nullptr);
        Out.Lines.clear();
        EXPECT_TRUE(Get(f, c.Property).IsUndefined()) << c.Class;
        Set(f, c.Property, Num(2));
        Call(f, "clone");
        const std::string line = std::string("2:The method ") + c.Property + "() is not implemented\n";
        EXPECT_EQ(Out.Lines, (std::vector<std::string>{line, line, "2:The method clone() is not implemented\n"}))
            << c.Class;
        EXPECT_EQ(PendingError(), "");
    }
}
