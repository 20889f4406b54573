// The fixture of the drawing and bitmap class tests: the geometry fixture, with arrays built from
// numbers and Graphics objects bound to drawing contexts the test owns.
#pragma once

#include "../geom/GeomTestSupport.h"

#include "ui/player/DrawingContext.h"
#include "ui/render/shapes/ShapeDataFloat.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/display/Graphics.h"

#include <cstdio>

namespace DisplayTest {

using namespace GeomTest;

class DisplayTestBase : public GeomTestBase {
protected:
    ScriptValue ArrayOf(std::vector<double> numbers)
    {
        ScriptObject* a = New("Array");
        auto* array = dynamic_cast<instance::Array*>(a);
        EXPECT_NE(array, nullptr);
        for (double n : numbers) array->Append(Num(n));
        return ScriptValue(a);
    }
    // A Graphics drawing into drawing for no display object.
    ScriptObject* GraphicsOver(DrawingContext* drawing)
    {
        ScriptObject* g = New("flash.display.Graphics");
        auto* native = dynamic_cast<instance::Graphics*>(g);
        EXPECT_NE(native, nullptr);
        if (native) EXPECT_TRUE(native->Bind(nullptr, drawing));
        return g;
    }
    // The drawing's paths as text: "M x,y" for a path's start, "L x,y" and "Q cx,cy x,y" per edge,
    // coordinates in twips with %g.
    static std::string PathText(const DrawingContext& drawing)
    {
        const Render::ShapeDataFloat* shape = drawing.GetShape();
        if (!shape) return "<no shape>";
        std::string out;
        Render::ShapeReadState state(shape->FirstPathPosition());
        float start[2];
        uint32_t styles[3];
        const auto point = [](float x, float y) {
            char text[64];
            std::snprintf(text, sizeof(text), "%g,%g", double(x), double(y));
            return std::string(text);
        };
        while (shape->ReadPathHeader(&state, start, styles) != 0) {
            out += (out.empty() ? "M " : " M ") + point(start[0], start[1]);
            float p[6];
            for (int k; (k = shape->ReadPathEdge(&state, p)) != 0;) {
                if (k == 1) out += " L " + point(p[0], p[1]);
                else if (k == 2) out += " Q " + point(p[0], p[1]) + " " + point(p[2], p[3]);
                else out += " C";
            }
        }
        return out;
    }
};

} // namespace DisplayTest

#include "tests/ui/render/image/DrawableTestSupport.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/classes/flash/display/BitmapData.h"

namespace DisplayTest {

// The event host of a VM whose movie has drawable images: memory textures behind a render queue
// that runs what is pushed at once.
class BitmapHost : public ScriptEventHost {
public:
    ScriptObject* GetScriptObject(DisplayObjectBase*) override { return nullptr; }
    void AddToBroadcastList(uint32_t, DisplayObjectBase*) override {}
    void RemoveFromBroadcastList(uint32_t, DisplayObjectBase*) override {}
    MovieImpl* GetMovie() const override { return pMovie; }
    MovieImpl* pMovie = nullptr;
};

class BitmapTestBase : public DisplayTestBase {
protected:
    void SetUp() override
    {
        DisplayTestBase::SetUp();
        Textures = new MemoryTextureManager();
        Queue.Interfaces.pTextureManager = Textures;
        Movie = Ptr<MovieImpl>::Adopt(new MovieImpl(nullptr));
        Movie->SetRenderQueue(&Queue);
        Host.pMovie = Movie.Get();
        VM->SetEventHost(&Host);
    }
    void TearDown() override
    {
        // The images go with their script objects, before the movie and its context.
        Held.clear();
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
        Collector->Collect(2, false, nullptr);
        VM->SetEventHost(nullptr);
        Movie = nullptr;
        Textures->Release();
        DisplayTestBase::TearDown();
    }
    ScriptObject* NewBitmapData(double w, double h, bool transparent = true, double fill = double(0xFFFFFFFFu))
    {
        return New("flash.display.BitmapData", {Num(w), Num(h), Bool(transparent), Num(fill)});
    }
    uint32_t Pixel(ScriptObject* bd, int32_t x, int32_t y)
    {
        const ScriptValue v = Call(bd, "getPixel32", {Int(x), Int(y)});
        uint32_t out = 0;
        EXPECT_TRUE(v.ToUInt32(out));
        return out;
    }
    ScriptValue Rect(double x, double y, double w, double h) { return ScriptValue(NewWith("flash.geom.Rectangle", {x, y, w, h})); }
    ScriptValue PointValue(double x, double y) { return ScriptValue(NewPoint(x, y)); }

    MemoryTextureManager* Textures = nullptr;
    TestRenderQueue Queue{TestRenderQueue::Immediate};
    Ptr<MovieImpl> Movie;
    BitmapHost Host;
};

} // namespace DisplayTest
