// A glow and a drop shadow assigned to a shape through DisplayObject.filters, drawn by the back end
// on the EGL surfaceless context and compared with a golden image and at a few pixels: the shape
// itself, the green halo the glow spreads around it and the red shadow cast down and to the right.
#include "tests/ui/player/MovieTestSupport.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/player/Loader.h"
#include "ui/player/Sprite.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/image/FilterSet.h"
#include "ui/script/AS3Support.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptMovieVM.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Array.h"

#include <cmath>
#include <cstring>
#include <functional>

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
    Wqo::ScriptValue List(Wqo::ScriptVM& vm, const std::vector<Wqo::ScriptValue>& elements)
    {
        Wqo::ScriptValue list;
        list.PickObject(vm.MakeArray());
        auto* array = static_cast<Wqo::instance::Array*>(list.GetObject());
        for (size_t i = 0; i < elements.size(); ++i) array->Set(i, elements[i]);
        return list;
    }
    // Loads a movie of the given tags and, when filters gives any, sets the filters it makes on the
    // object at depth 1 through DisplayObject.filters; then draws one frame.
    std::vector<Rgba> Draw(const Bytes& tags,
                           const std::function<std::vector<Wqo::ScriptValue>(Wqo::ScriptVM&)>& filters = nullptr)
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
        if (filters) {
            auto* root = static_cast<Wqo::ScriptMovieRoot*>(movie->GetScriptRoot());
            EXPECT_NE(root, nullptr);
            if (!root) return {};
            Wqo::ScriptVM& vm = *root->GetMovieVM();
            Wqo::DisplayObjectBase* shape = movie->GetStage()->GetDisplayList().GetAtDepth(1);
            EXPECT_NE(shape, nullptr);
            if (!shape) return {};
            // The shape's script side is made on first use, as a script reaching it would make it.
            Wqo::ScriptDisplayObject* peer = Wqo::ScriptDisplayObject::Of(shape);
            if (peer) peer->CreateAndConstruct(true);
            Wqo::ScriptObject* script = root->GetScriptObject(shape);
            EXPECT_NE(script, nullptr);
            if (!script) return {};
            const std::vector<Wqo::ScriptValue> made = filters(vm);
            Wqo::ASString name(vm.GetStringManager());
            name = "filters";
            EXPECT_TRUE(script->SetProperty(Wqo::Multiname(vm.GetPublicNamespace(), Wqo::ScriptValue(name)), List(vm, made)));
            EXPECT_FALSE(vm.IsExceptionPending());
            EXPECT_NE(shape->GetFilters(), nullptr);
            EXPECT_EQ(shape->GetFilters() ? shape->GetFilters()->GetFilterCount() : 0, made.size());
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
    // new GlowFilter(0x00FF00, 1, 6, 6, 2) and new DropShadowFilter(6, 45, 0xFF0000, 1, 2, 2).
    const std::vector<Rgba> p = Draw(tags, [this](Wqo::ScriptVM& vm) {
        return std::vector<Wqo::ScriptValue>{
            New(vm, "flash.filters.GlowFilter", {Num(0x00FF00), Num(1), Num(6), Num(6), Num(2)}),
            New(vm, "flash.filters.DropShadowFilter", {Num(6), Num(45), Num(0xFF0000), Num(1), Num(2), Num(2)})};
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

// Gradient glows and bevels a script makes draw as the same filters of the timeline do: the same
// shape with the same settings given as a PlaceObject3 filter list gives the same pixels. The
// timeline's filters are checked against their formulas with the player's effects.
TEST_F(FiltersGolden, ScriptGradientFiltersDrawAsTheTimelinesDo)
{
    struct Case {
        const char* Class;
        uint8_t Kind;
        const char* Type;
        uint8_t Flags; // the timeline's flag byte: inner, knockout, composite source, on top, passes
    } cases[] = {
        {"flash.filters.GradientGlowFilter", 4, "outer", 0x21},
        {"flash.filters.GradientGlowFilter", 4, "full", 0x31},
        {"flash.filters.GradientBevelFilter", 7, "inner", 0xA1},
        {"flash.filters.GradientBevelFilter", 7, "full", 0x31},
    };
    const uint32_t colours[] = {0xFFFFFF, 0x00FF00, 0x0000FF};
    const double alphas[] = {1, 0.5, 1}, ratios[] = {0, 128, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + " " + c.Type);
        // Distance 2 at 0 degrees, blur 4, strength 1.5, quality 1.
        BitWriter f;
        f.U8(1);
        f.U8(c.Kind);
        f.U8(3);
        for (size_t i = 0; i < 3; ++i) f.Rgba(uint32_t(std::lround(alphas[i] * 255)) << 24 | colours[i]);
        for (double r : ratios) f.U8(uint32_t(r));
        for (int32_t v : {4 << 16, 4 << 16, 0, 2 << 16}) f.U32(uint32_t(v));
        f.U16(384);
        f.U8(c.Flags);
        BitWriter place;
        place.U8(0x06);
        place.U8(0x01); // a filter list
        place.U16(1);
        place.U16(1);
        place.Matrix(65536, 65536, 0, 0, 0, 0);
        place.Append(f.Data);
        const Bytes shape = SolidRect(1, 8, 8, 12, 0xFF0000);
        const std::vector<Rgba> timeline = Draw(
            Concat({Tag(69, {0x08, 0, 0, 0}), SetBackgroundColor(0x000000), shape, Tag(70, place.Data), ShowFrame(), End()}));
        const std::vector<Rgba> script =
            Draw(Concat({Tag(69, {0x08, 0, 0, 0}), SetBackgroundColor(0x000000), shape, PlaceObject2(1, 1), ShowFrame(), End()}),
                 [&](Wqo::ScriptVM& vm) {
                     std::vector<Wqo::ScriptValue> cs, as, rs;
                     for (size_t i = 0; i < 3; ++i) cs.push_back(Num(colours[i])), as.push_back(Num(alphas[i])), rs.push_back(Num(ratios[i]));
                     Wqo::ASString type(vm.GetStringManager());
                     type = c.Type;
                     return std::vector<Wqo::ScriptValue>{New(vm, c.Class, {Num(2), Num(0), List(vm, cs), List(vm, as), List(vm, rs), Num(4), Num(4), Num(1.5), Num(1), Wqo::ScriptValue(type)})};
                 });
        ASSERT_EQ(timeline.size(), size_t(Size) * Size);
        ASSERT_EQ(script.size(), timeline.size());
        int differing = 0;
        for (uint32_t y = 0; y < Size; ++y)
            for (uint32_t x = 0; x < Size; ++x)
                if (!(At(script, x, y) == At(timeline, x, y)) && differing++ < 3)
                    ADD_FAILURE() << x << "," << y;
        EXPECT_EQ(differing, 0);
        EXPECT_FALSE(At(script, 4, 14) == (Rgba{0, 0, 0, 255}) && At(script, 14, 14) == (Rgba{255, 0, 0, 255}))
            << "the filter draws something";
    }
}
