// Bitmap in a script movie: construction with its optional arguments, the pixelSnapping names,
// the player object it makes and the image that object shows after each change, and BitmapData's
// hit test against a Bitmap.
#include "tests/ui/render/image/DrawableTestSupport.h"
#include "tests/ui/script/MovieRootTestSupport.h"

#include "ui/player/BitmapObject.h"
#include "ui/player/DrawingContext.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/classes/Error.h"
#include "ui/script/classes/flash/display/Bitmap.h"
#include "ui/script/classes/flash/display/BitmapData.h"

#include <cstring>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

class BitmapTest : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        ASSERT_TRUE(Start(SwfTest::Concat({MovieRootTest::DoAbc("a", MovieRootTest::EmptyAbc()), SwfTest::ShowFrame(),
                                           SwfTest::End()})));
        Textures = new MemoryTextureManager();
        Queue.Interfaces.pTextureManager = Textures;
        Movie->SetRenderQueue(&Queue);
        ASSERT_NE(Root(), nullptr);
        VM = Root()->GetVM();
        ASSERT_NE(VM, nullptr);
    }
    void TearDown() override
    {
        Held.clear();
        if (VM) VM->ClearExceptionPending();
        Movie = nullptr;
        Def = nullptr;
        Textures->Release();
        ScriptMovieTest::TearDown();
    }
    ASString Str(const char* s)
    {
        ASString text(VM->GetStringManager());
        text = s;
        return text;
    }
    ScriptValue Text(const char* s) { return ScriptValue(Str(s)); }
    static ScriptValue Num(double d)
    {
        ScriptValue v;
        v.SetNumber(d);
        return v;
    }
    static ScriptValue Bool(bool b)
    {
        ScriptValue v;
        v.SetBool(b);
        return v;
    }
    ScriptObject* New(const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptClass* c = VM->GetClassByName(name, std::strlen(name), nullptr);
        EXPECT_NE(c, nullptr) << name;
        if (!c) return nullptr;
        ScriptValue made;
        c->Construct(made, unsigned(args.size()), args.data(), true);
        if (VM->IsExceptionPending() || !made.IsObjectKind()) return nullptr;
        Held.push_back(made);
        return static_cast<ScriptObject*>(made.GetObject());
    }
    ScriptValue Get(ScriptObject* o, const char* name)
    {
        ScriptValue out;
        o->GetProperty(Multiname(VM->GetPublicNamespace(), Text(name)), out);
        Held.push_back(out);
        return out;
    }
    void Set(ScriptObject* o, const char* name, const ScriptValue& v)
    {
        o->SetProperty(Multiname(VM->GetPublicNamespace(), Text(name)), v);
    }
    ScriptValue Call(ScriptObject* o, const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue f = Get(o, name), result;
        VM->Execute(f, ScriptValue(o), result, unsigned(args.size()), args.data());
        Held.push_back(result);
        return result;
    }
    std::string Show(const ScriptValue& v)
    {
        if (VM->IsExceptionPending()) {
            const ScriptValue e = VM->GetException();
            if (e.GetKind() == ScriptValue::Kind_String) return std::string("<error ") + e.GetStringNode()->pData + ">";
            auto* error = e.IsObjectKind() && e.GetObject()
                              ? dynamic_cast<instance::Error*>(static_cast<ScriptObject*>(e.GetObject()))
                              : nullptr;
            return "<error " + std::to_string(error ? error->ErrorId : -1) + ">";
        }
        return VM->ValueToString(v).ToCStr();
    }
    // The number of the pending error (0 when none); clears it.
    int32_t Error()
    {
        if (!VM->IsExceptionPending()) return 0;
        const ScriptValue e = VM->GetException();
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
        auto* error = e.IsObjectKind() && e.GetObject()
                          ? dynamic_cast<instance::Error*>(static_cast<ScriptObject*>(e.GetObject()))
                          : nullptr;
        return error ? error->ErrorId : -1;
    }
    static BitmapObject* Shown(ScriptObject* bitmap)
    {
        auto* b = dynamic_cast<instance::Bitmap*>(bitmap);
        return b ? dynamic_cast<BitmapObject*>(b->GetDisplayObject()) : nullptr;
    }

    ScriptVM* VM = nullptr;
    MemoryTextureManager* Textures = nullptr;
    TestRenderQueue Queue{TestRenderQueue::Immediate};
    std::vector<ScriptValue> Held;
};

} // namespace

TEST_F(BitmapTest, ConstructionArgumentsAndOptions)
{
    ScriptObject* data = New("flash.display.BitmapData", {Num(3), Num(2)});
    ASSERT_NE(data, nullptr);
    const struct {
        std::vector<ScriptValue> Args;
        bool HasData;
        const char* Snapping;
        const char* Smoothing;
        int32_t Error;
    } cases[] = {
        {{}, false, "never", "true", 0},
        {{ScriptValue(data)}, true, "never", "true", 0},
        {{ScriptValue(data), Text("auto"), Bool(false)}, true, "auto", "false", 0},
        {{ScriptValue(data), Text("always")}, true, "always", "true", 0},
        {{Text("not a bitmap"), Text("never")}, false, "never", "true", 0},
        {{ScriptValue(data), Text("AUTO")}, true, "never", "true", 2008},
    };
    for (const auto& c : cases) {
        ScriptObject* b = New("flash.display.Bitmap", c.Args);
        EXPECT_EQ(Error(), c.Error);
        if (c.Error) continue;
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Get(b, "bitmapData").IsNull(), !c.HasData);
        EXPECT_EQ(Show(Get(b, "pixelSnapping")), c.Snapping);
        EXPECT_EQ(Show(Get(b, "smoothing")), c.Smoothing);
        BitmapObject* shown = Shown(b);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetImage() != nullptr, c.HasData);
    }
}

TEST_F(BitmapTest, ThePlayerObjectShowsTheImageAfterEachChange)
{
    ScriptObject* data = New("flash.display.BitmapData", {Num(3), Num(2)});
    ScriptObject* b = New("flash.display.Bitmap", {ScriptValue(data)});
    BitmapObject* shown = Shown(b);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetDrawing(), nullptr);
    const Render::RectF bounds = shown->GetDrawing()->GetBounds();
    EXPECT_EQ(bounds.x2, 60.0f);
    EXPECT_EQ(bounds.y2, 40.0f);
    const auto fillMode = [&] {
        const DrawingContext* d = shown->GetDrawing();
        const Render::FillStyle* f = d->GetFillStyleCount() ? d->GetFillStyle(d->GetFillStyleCount() - 1) : nullptr;
        return f && f->pFill ? int(f->pFill->FillMode()) : -1;
    };
    EXPECT_EQ(fillMode(), Render::ComplexFill::FillModeForBitmapType(0x41));
    Set(b, "smoothing", Bool(false));
    EXPECT_EQ(fillMode(), Render::ComplexFill::FillModeForBitmapType(0x43));

    Set(b, "pixelSnapping", Text("AUTO"));
    EXPECT_EQ(Error(), 2008);
    EXPECT_EQ(Show(Get(b, "pixelSnapping")), "never");

    Set(b, "bitmapData", ScriptValue(New("flash.geom.Point")));
    EXPECT_EQ(Error(), 1034);
    EXPECT_NE(shown->GetImage(), nullptr);
    ScriptValue none;
    none.SetNull();
    Set(b, "bitmapData", none);
    EXPECT_EQ(Error(), 0);
    EXPECT_EQ(shown->GetImage(), nullptr);
    EXPECT_TRUE(shown->GetDrawing()->IsEmpty());
}

TEST_F(BitmapTest, BitmapDataHitsABitmapsImage)
{
    ScriptObject* first = New("flash.display.BitmapData", {Num(2), Num(2), Bool(true), Num(0)});
    ScriptObject* second = New("flash.display.BitmapData", {Num(2), Num(2), Bool(true), Num(0)});
    ScriptObject* b = New("flash.display.Bitmap", {ScriptValue(second)});
    ScriptObject* empty = New("flash.display.Bitmap");
    ScriptValue opaque;
    opaque.SetUInt32(0xFF000000u);
    ScriptValue zero;
    zero.SetInt32(0);
    Call(first, "setPixel32", {zero, zero, opaque});
    ScriptObject* origin = New("flash.geom.Point");
    ScriptValue one;
    one.SetUInt32(1);
    EXPECT_EQ(Show(Call(first, "hitTest", {ScriptValue(origin), one, ScriptValue(b)})), "false");
    Call(second, "setPixel32", {zero, zero, opaque});
    EXPECT_EQ(Show(Call(first, "hitTest", {ScriptValue(origin), one, ScriptValue(b)})), "true");
    EXPECT_EQ(Show(Call(first, "hitTest", {ScriptValue(origin), one, ScriptValue(empty)})), "false");
    EXPECT_EQ(Error(), 0);
}
