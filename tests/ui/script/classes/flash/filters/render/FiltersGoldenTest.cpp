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

#include <cstring>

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
};

} // namespace

TEST_F(FiltersGolden, AShapeWithAGlowAndADropShadow)
{
    const Bytes tags = Concat({Tag(69, {0x08, 0, 0, 0}), SetBackgroundColor(0x000000), SolidRect(1, 8, 8, 10, 0xFFFFFF),
                               PlaceObject2(1, 1), ShowFrame(), End()});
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
    ASSERT_TRUE(def);
    auto movie = Ptr<Wqo::MovieImpl>::Adopt(def->CreateInstance());
    ASSERT_TRUE(movie);
    Wqo::MovieImpl::ViewportRecord vp;
    vp.BufferWidth = vp.Width = int32_t(Size);
    vp.BufferHeight = vp.Height = int32_t(Size);
    movie->SetViewport(vp);

    auto* root = static_cast<Wqo::ScriptMovieRoot*>(movie->GetScriptRoot());
    ASSERT_NE(root, nullptr);
    Wqo::ScriptVM& vm = *root->GetMovieVM();
    Wqo::DisplayObjectBase* shape = movie->GetStage()->GetDisplayList().GetAtDepth(1);
    ASSERT_NE(shape, nullptr);
    // The shape's script side is made on first use, as a script reaching it would make it.
    Wqo::ScriptDisplayObject* peer = Wqo::ScriptDisplayObject::Of(shape);
    ASSERT_NE(peer, nullptr);
    peer->CreateAndConstruct(true);
    Wqo::ScriptObject* script = root->GetScriptObject(shape);
    ASSERT_NE(script, nullptr);

    // new GlowFilter(0x00FF00, 1, 6, 6, 2) and new DropShadowFilter(6, 45, 0xFF0000, 1, 2, 2).
    Wqo::ScriptValue list;
    list.PickObject(vm.MakeArray());
    auto* array = static_cast<Wqo::instance::Array*>(list.GetObject());
    array->Set(0, New(vm, "flash.filters.GlowFilter", {Num(0x00FF00), Num(1), Num(6), Num(6), Num(2)}));
    array->Set(1, New(vm, "flash.filters.DropShadowFilter", {Num(6), Num(45), Num(0xFF0000), Num(1), Num(2), Num(2)}));
    Wqo::ASString name(vm.GetStringManager());
    name = "filters";
    ASSERT_TRUE(script->SetProperty(Wqo::Multiname(vm.GetPublicNamespace(), Wqo::ScriptValue(name)), list));
    ASSERT_FALSE(vm.IsExceptionPending());
    ASSERT_NE(shape->GetFilters(), nullptr);
    ASSERT_EQ(shape->GetFilters()->GetFilterCount(), 2u);

    movie->Advance(0.1f, 2, true);
    RTHandle handle(movie->GetRenderRoot());
    ASSERT_TRUE(Renderer->BeginFrame());
    if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
    Renderer->EndFrame();
    const std::vector<Rgba> p = Read();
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
