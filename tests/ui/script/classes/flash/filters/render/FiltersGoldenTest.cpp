// A glow and a drop shadow assigned to a shape through DisplayObject.filters, drawn by the back end
// on the EGL surfaceless context and compared with a golden image and at a few pixels: the shape
// itself, the green halo the glow spreads around it and the red shadow cast down and to the right.
// And a timeline's gradient glow read back through DisplayObject.filters and written again.
#include "tests/ui/player/MovieTestSupport.h"
#include "tests/ui/player/render/FilterRecords.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/player/Loader.h"
#include "ui/player/Sprite.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/image/Filter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/script/AS3Support.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptMovieVM.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Array.h"

#include <cstring>
#include <functional>
#include <variant>

using namespace BackEndTest;
using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

// A solid square from (x, y) to (x + w, y + h) pixels of the shape's own space, without an outline.
Bytes SolidRect(uint16_t id, int32_t x, int32_t y, int32_t w, uint32_t color)
{
    BitWriter b;
    b.U16(id);
    b.Rect(x * 20, (x + w) * 20, y * 20, (y + w) * 20);
    b.U8(1); // one fill style
    b.U8(0); // solid
    b.Rgb(color);
    b.U8(0);    // no line styles
    b.UB(1, 4); // fill bits
    b.UB(0, 4); // line bits
    // Style change: move to the corner, fill 1.
    b.UB(0, 1);
    b.UB(0b00011, 5);
    b.UB(12, 5);
    b.SB(x * 20, 12);
    b.SB(y * 20, 12);
    b.UB(1, 1);
    auto edge = [&](int32_t dx, int32_t dy) {
        b.UB(1, 1);  // edge
        b.UB(1, 1);  // straight
        b.UB(13, 4); // 15 bits
        b.UB(0, 1);
        b.UB(dx ? 0 : 1, 1);
        b.SB(dx ? dx : dy, 15);
    };
    edge(w * 20, 0);
    edge(0, w * 20);
    edge(-w * 20, 0);
    edge(0, -w * 20);
    b.UB(0, 6);
    b.Align();
    return Tag(2, b.Data, true);
}

class FiltersGolden : public BackEnd {
protected:
    Wqo::ScriptValue New(Wqo::ScriptVM& vm, const char* name, std::vector<Wqo::ScriptValue> args)
    {
        Wqo::ScriptClass* c = vm.GetClassByName(name, std::strlen(name), nullptr);
        Wqo::ScriptValue made;
        EXPECT_NE(c, nullptr) << name;
        if (c) c->Construct(made, unsigned(args.size()), args.data(), true);
        EXPECT_FALSE(vm.IsExceptionPending()) << name;
        return made;
    }
    static Wqo::ScriptValue Num(double x)
    {
        Wqo::ScriptValue v;
        v.SetNumber(x);
        return v;
    }
    static Wqo::Multiname FiltersName(Wqo::ScriptVM& vm)
    {
        Wqo::ASString name(vm.GetStringManager());
        name = "filters";
        return Wqo::Multiname(vm.GetPublicNamespace(), Wqo::ScriptValue(name));
    }
    using ScriptStep = std::function<void(Wqo::ScriptVM&, Wqo::DisplayObjectBase&, Wqo::ScriptObject&)>;
    // Loads a movie of the given tags; when step is given, runs it on the object at depth 1 and its
    // script object (made as a script reaching the object would make it); then draws one frame.
    std::vector<Rgba> Draw(const Bytes& tags, const ScriptStep& step = nullptr)
    {
        MovieOptions o;
        o.Width = o.Height = int32_t(Size) * 20;
        o.FrameRate = 10 << 8;
        auto opener = Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
        opener->Files["filters.swf"] = Movie(tags, o);
        auto zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
        auto support = Ptr<Wqo::AS3Support>::Adopt(new Wqo::AS3Support());
        Wqo::Loader loader(opener.Get(), zlib.Get());
        loader.SetState(Wqo::StateBag::State_AS3Support, support.Get());
        auto def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("filters.swf", 2));
        EXPECT_TRUE(def);
        if (!def) return {};
        auto movie = Ptr<Wqo::MovieImpl>::Adopt(def->CreateInstance());
        EXPECT_TRUE(movie);
        if (!movie) return {};
        Wqo::MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = int32_t(Size);
        vp.BufferHeight = vp.Height = int32_t(Size);
        movie->SetViewport(vp);
        if (step) {
            auto* root = static_cast<Wqo::ScriptMovieRoot*>(movie->GetScriptRoot());
            Wqo::DisplayObjectBase* shape = movie->GetStage()->GetDisplayList().GetAtDepth(1);
            EXPECT_NE(root, nullptr);
            EXPECT_NE(shape, nullptr);
            if (!root || !shape) return {};
            Wqo::ScriptDisplayObject* peer = Wqo::ScriptDisplayObject::Of(shape);
            EXPECT_NE(peer, nullptr);
            if (!peer) return {};
            peer->CreateAndConstruct(true);
            Wqo::ScriptObject* script = root->GetScriptObject(shape);
            EXPECT_NE(script, nullptr);
            if (!script) return {};
            step(*root->GetMovieVM(), *shape, *script);
        }
        movie->Advance(0.1f, 2, true);
        RTHandle handle(movie->GetRenderRoot());
        EXPECT_TRUE(Renderer->BeginFrame());
        if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
        Renderer->EndFrame();
        return Read();
    }
};

} // namespace

TEST_F(FiltersGolden, AShapeWithAGlowAndADropShadow)
{
    const Bytes tags = Concat({Tag(69, {0x08, 0, 0, 0}), SetBackgroundColor(0x000000), SolidRect(1, 8, 8, 10, 0xFFFFFF),
                               PlaceObject2(1, 1), ShowFrame(), End()});
    const std::vector<Rgba> p = Draw(tags, [this](Wqo::ScriptVM& vm, Wqo::DisplayObjectBase& shape, Wqo::ScriptObject& script) {
        // new GlowFilter(0x00FF00, 1, 6, 6, 2) and new DropShadowFilter(6, 45, 0xFF0000, 1, 2, 2).
        Wqo::ScriptValue list;
        list.PickObject(vm.MakeArray());
        auto* array = static_cast<Wqo::instance::Array*>(list.GetObject());
        array->Set(0, New(vm, "flash.filters.GlowFilter", {Num(0x00FF00), Num(1), Num(6), Num(6), Num(2)}));
        array->Set(1, New(vm, "flash.filters.DropShadowFilter", {Num(6), Num(45), Num(0xFF0000), Num(1), Num(2), Num(2)}));
        ASSERT_TRUE(script.SetProperty(FiltersName(vm), list));
        ASSERT_FALSE(vm.IsExceptionPending());
        ASSERT_NE(shape.GetFilters(), nullptr);
        ASSERT_EQ(shape.GetFilters()->GetFilterCount(), 2u);
    });
    ASSERT_EQ(p.size(), size_t(Size) * Size);

    EXPECT_EQ(At(p, 12, 12), (Rgba{255, 255, 255, 255})) << "the shape";
    const Rgba halo = At(p, 7, 12);
    EXPECT_GT(halo.g, 40) << "the glow left of the shape";
    EXPECT_LT(halo.r, halo.g);
    const Rgba shadow = At(p, 21, 21);
    EXPECT_GT(shadow.r, 40) << "the shadow past the shape's lower right corner";
    EXPECT_EQ(At(p, 1, 1), (Rgba{0, 0, 0, 255})) << "the background far from the shape";
    ExpectGolden("filters", p);
}

// Scripts have no class for a timeline's gradient glow: DisplayObject.filters reads it as a null
// element, and writing that Array back leaves the shape without filters, drawn as one placed
// without any.
TEST_F(FiltersGolden, ATimelineGradientGlowReadsAsNullAndIsDroppedWhenWrittenBack)
{
    // A gradient glow from white to green, blur 4, strength 1.5, outer, one pass.
    BitWriter glow;
    glow.U8(1); // one filter
    glow.U8(4); // gradient glow
    glow.U8(2);
    glow.Rgba(0xFFFFFFFF);
    glow.Rgba(0xFF00FF00);
    glow.U8(0);
    glow.U8(255);
    for (int32_t v : {4 << 16, 4 << 16, 0, 0}) glow.U32(uint32_t(v));
    glow.U16(384);
    glow.U8(0x21); // composite source, one pass
    BitWriter place;
    place.U8(0x06); // a character and a matrix
    place.U8(0x01); // a filter list
    place.U16(1);
    place.U16(1);
    place.Matrix(65536, 65536, 0, 0, 0, 0);
    place.Append(glow.Data);
    const Bytes head = Concat({Tag(69, {0x08, 0, 0, 0}), SetBackgroundColor(0x000000), SolidRect(1, 8, 8, 10, 0xFF0000)});
    const Bytes filtered = Concat({head, Tag(70, place.Data), ShowFrame(), End()});

    const std::vector<Rgba> plain = Draw(Concat({head, PlaceObject2(1, 1), ShowFrame(), End()}));
    const std::vector<Rgba> glowing = Draw(filtered);
    int nulls = -1;
    const std::vector<Rgba> written = Draw(filtered, [&](Wqo::ScriptVM& vm, Wqo::DisplayObjectBase& shape, Wqo::ScriptObject& script) {
        ASSERT_NE(shape.GetFilters(), nullptr);
        ASSERT_EQ(shape.GetFilters()->GetFilterCount(), 1u);
        ASSERT_EQ(shape.GetFilters()->GetFilter(0)->Kind, Vantorium::Render::FilterKind_GradientGlow);
        Wqo::ScriptValue list;
        ASSERT_TRUE(script.GetProperty(FiltersName(vm), list));
        ASSERT_FALSE(vm.IsExceptionPending());
        ASSERT_TRUE(list.IsObjectKind() && list.GetObject());
        const auto* array = dynamic_cast<const Wqo::instance::Array*>(static_cast<Wqo::ScriptObject*>(list.GetObject()));
        ASSERT_NE(array, nullptr);
        ASSERT_EQ(array->GetLength(), 1u);
        nulls = array->At(0).IsNull() ? 1 : 0;
        EXPECT_EQ(shape.GetFilters()->GetFilterCount(), 1u) << "reading keeps the filter";
        ASSERT_TRUE(script.SetProperty(FiltersName(vm), list));
        ASSERT_FALSE(vm.IsExceptionPending());
        EXPECT_EQ(shape.GetFilters() ? shape.GetFilters()->GetFilterCount() : 0u, 0u);
    });
    EXPECT_EQ(nulls, 1) << "the gradient glow reads as a null element";
    ASSERT_EQ(plain.size(), size_t(Size) * Size);
    ASSERT_EQ(glowing.size(), plain.size());
    ASSERT_EQ(written.size(), plain.size());
    EXPECT_GT(At(glowing, 6, 12).g, 40) << "the timeline's glow left of the shape";
    int differing = 0;
    for (uint32_t y = 0; y < Size; ++y)
        for (uint32_t x = 0; x < Size; ++x)
            if (!(At(written, x, y) == At(plain, x, y)) && differing++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(differing, 0);
}

namespace {

// A filter a script builds, by its class and constructor arguments (Numbers, Booleans, a String,
// or an Array of Numbers), with Boolean properties set after, and the same filter as a timeline
// writes it.
using Argument = std::variant<double, bool, const char*, std::vector<double>>;
struct ScriptFilterCase {
    const char* Name;
    const char* Class;
    std::vector<Argument> Arguments;
    std::vector<const char*> SetTrue;
    Bytes Timeline;
};

std::vector<ScriptFilterCase> ScriptFilterCases()
{
    const double quarter = 0.785398163397448, half = 3.14159265358979;
    return {
        {"drop shadow of strength 2 at quality 2", "flash.filters.DropShadowFilter",
         {6.0, 45.0, double(0x0000FF), 1.0, 4.0, 4.0, 2.0, 2.0}, {}, DropShadow(0xFF0000FF, 4, quarter, 6, 0x22, 2)},
        {"inner drop shadow", "flash.filters.DropShadowFilter", {4.0, 0.0, double(0x0000FF), 1.0, 0.0, 0.0, 1.0, 1.0, true},
         {}, DropShadow(0xFF0000FF, 0, 0, 4, 0xA1)},
        {"knocked-out half transparent drop shadow at quality 3", "flash.filters.DropShadowFilter",
         {4.0, 180.0, double(0x00FF00), 0.5, 2.0, 2.0, 1.0, 3.0, false, true}, {},
         DropShadow(0x7F00FF00, 2, half, 4, 0x63)},
        {"drop shadow with its object hidden", "flash.filters.DropShadowFilter", {5.0, 90.0, double(0x0000FF)},
         {"hideObject"}, DropShadow(0xFF0000FF, 4, half / 2, 5, 0x01)},
        {"inner glow of strength 3", "flash.filters.GlowFilter", {double(0x00FF00), 1.0, 6.0, 6.0, 3.0, 2.0, true}, {},
         Glow(0xFF00FF00, 6, 3, 0xA2)},
        {"knocked-out glow", "flash.filters.GlowFilter", {double(0x00FF00), 1.0, 4.0, 4.0, 2.0, 1.0, false, true}, {},
         Glow(0xFF00FF00, 4, 2, 0x61)},
        {"inner bevel", "flash.filters.BevelFilter",
         {4.0, 45.0, double(0xFFFFFF), 1.0, double(0x0000FF), 1.0, 2.0, 2.0, 1.0, 1.0, "inner"}, {},
         Bevel(0xFF0000FF, 0xFFFFFFFF, 2, quarter, 4, 0xA1)},
        {"outer knocked-out bevel", "flash.filters.BevelFilter",
         {4.0, 0.0, double(0xFFFFFF), 1.0, double(0x0000FF), 1.0, 0.0, 0.0, 1.0, 1.0, "outer", true}, {},
         Bevel(0xFF0000FF, 0xFFFFFFFF, 0, 0, 4, 0x61)},
        {"blur of 5 at quality 2", "flash.filters.BlurFilter", {5.0, 5.0, 2.0}, {}, Blur(5, 2)},
        // One axis only, the two sizes apart and not whole, and a negative quality taken as 15.
        {"blur of 0 by 7", "flash.filters.BlurFilter", {0.0, 7.0, 1.0}, {}, Blur(0, 7, 1)},
        {"blur of 6.5 by 2.5 at quality 3", "flash.filters.BlurFilter", {6.5, 2.5, 3.0}, {}, Blur(6.5, 2.5, 3)},
        {"glow at quality -1", "flash.filters.GlowFilter", {double(0x00FF00), 1.0, 2.0, 2.0, 2.0, -1.0}, {},
         Glow(0xFF00FF00, 2, 2, 0x2F)},
        // An angle and a distance below zero: the shadow falls down and to the right of the square.
        {"drop shadow at -135 degrees, distance -5", "flash.filters.DropShadowFilter",
         {-5.0, -135.0, double(0x0000FF), 1.0, 2.0, 2.0}, {}, DropShadow(0xFF0000FF, 2, -3 * quarter, -5)},
        {"outer bevel lit from -90 degrees with colours of alpha", "flash.filters.BevelFilter",
         {3.0, -90.0, double(0xFFFF00), 0.5, double(0x0000FF), 0.75, 2.0, 2.0, 1.5, 1.0, "outer"}, {},
         Bevel(0xBF0000FF, 0x7FFFFF00, 2, -2 * quarter, 3, 0x21, 1.5)},
        {"colour matrix with offsets", "flash.filters.ColorMatrixFilter",
         {std::vector<double>{0.5, 0, 0, 0, 0, 0, 1, 0, 0, 100, 0, 0, 1, 0, 50, 0, 0, 0, 1, 0}}, {},
         ColorMatrix({0.5f, 0, 0, 0, 0, 0, 1, 0, 0, 100, 0, 0, 1, 0, 50, 0, 0, 0, 1, 0})},
    };
}

class ScriptFilters : public FiltersGolden, public ::testing::WithParamInterface<size_t> {};

} // namespace

// Each filter built by a script and assigned to a red square's DisplayObject.filters draws the
// picture the same filter of a PlaceObject3 list draws.
TEST_P(ScriptFilters, DrawAsTheTimelinesDo)
{
    const ScriptFilterCase c = ScriptFilterCases()[GetParam()];
    SCOPED_TRACE(c.Name);
    const Bytes head = Concat({Tag(69, {0x08, 0, 0, 0}), SetBackgroundColor(0x000000), SolidRect(1, 8, 8, 10, 0xFF0000)});
    BitWriter place;
    place.U8(0x06);
    place.U8(0x01);
    place.U16(1);
    place.U16(1);
    place.Matrix(65536, 65536, 0, 0, 0, 0);
    place.Append(FilterList({c.Timeline}));
    const std::vector<Rgba> timeline = Draw(Concat({head, Tag(70, place.Data), ShowFrame(), End()}));
    const std::vector<Rgba> scripted =
        Draw(Concat({head, PlaceObject2(1, 1), ShowFrame(), End()}),
             [&](Wqo::ScriptVM& vm, Wqo::DisplayObjectBase& shape, Wqo::ScriptObject& script) {
                 std::vector<Wqo::ScriptValue> args;
                 for (const Argument& a : c.Arguments) {
                     Wqo::ScriptValue v;
                     if (const double* n = std::get_if<double>(&a)) v.SetNumber(*n);
                     else if (const bool* b = std::get_if<bool>(&a)) v.SetBool(*b);
                     else if (const char* const* text = std::get_if<const char*>(&a)) {
                         Wqo::ASString name(vm.GetStringManager());
                         name = *text;
                         v = Wqo::ScriptValue(name);
                     } else {
                         v.PickObject(vm.MakeArray());
                         auto* array = static_cast<Wqo::instance::Array*>(v.GetObject());
                         for (const double e : std::get<std::vector<double>>(a)) array->Append(Num(e));
                     }
                     args.push_back(v);
                 }
                 Wqo::ScriptValue filter = New(vm, c.Class, args);
                 ASSERT_TRUE(filter.IsObjectKind() && filter.GetObject());
                 auto* object = static_cast<Wqo::ScriptObject*>(filter.GetObject());
                 for (const char* property : c.SetTrue) {
                     Wqo::ASString name(vm.GetStringManager());
                     name = property;
                     Wqo::ScriptValue yes;
                     yes.SetBool(true);
                     ASSERT_TRUE(object->SetProperty(Wqo::Multiname(vm.GetPublicNamespace(), Wqo::ScriptValue(name)), yes));
                 }
                 Wqo::ScriptValue list;
                 list.PickObject(vm.MakeArray());
                 static_cast<Wqo::instance::Array*>(list.GetObject())->Append(filter);
                 ASSERT_TRUE(script.SetProperty(FiltersName(vm), list));
                 ASSERT_FALSE(vm.IsExceptionPending());
                 ASSERT_NE(shape.GetFilters(), nullptr);
                 ASSERT_EQ(shape.GetFilters()->GetFilterCount(), 1u);
             });
    const std::vector<Rgba> plain = Draw(Concat({head, PlaceObject2(1, 1), ShowFrame(), End()}));
    ASSERT_EQ(timeline.size(), size_t(Size) * Size);
    ASSERT_EQ(scripted.size(), timeline.size());
    EXPECT_NE(timeline, plain) << "the filter changes the picture";
    int differing = 0;
    for (uint32_t y = 0; y < Size; ++y)
        for (uint32_t x = 0; x < Size; ++x) {
            const Rgba a = At(timeline, x, y), b = At(scripted, x, y);
            const bool near = std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
            if (!near && differing++ < 3)
                ADD_FAILURE() << x << "," << y << ": timeline " << int(a.r) << " " << int(a.g) << " " << int(a.b)
                              << ", script " << int(b.r) << " " << int(b.g) << " " << int(b.b);
        }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptFilters, ::testing::Range(size_t(0), ScriptFilterCases().size()));
