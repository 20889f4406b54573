// What the player's render tests share: a movie written as tags, loaded and started on a stage as
// large as the back end's target, drawn and read back; and the tags they write it with.
#pragma once

#include "tests/ui/player/MovieTestSupport.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/player/Loader.h"
#include "ui/player/Sprite.h"
#include "ui/player/ZlibSupport.h"

#include <string>
#include <vector>

namespace SwfTest {

// A DefineShape3 rectangle of w x h pixels at (x, y) filled with one ARGB colour, no outline.
inline Bytes SolidRect3(uint16_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb)
{
    BitWriter b;
    b.U16(id);
    b.Rect(x * 20, (x + w) * 20, y * 20, (y + h) * 20);
    b.U8(1);
    b.U8(0);
    b.Rgba(argb);
    b.U8(0);
    b.UB(1, 4);
    b.UB(0, 4);
    const unsigned n = 16;
    b.UB(0, 1);
    b.UB(0b00011, 5); // fill 1, move
    b.UB(n, 5);
    b.SB(x * 20, n);
    b.SB(y * 20, n);
    b.UB(1, 1);
    auto edge = [&](int32_t dx, int32_t dy) {
        b.UB(1, 1);
        b.UB(1, 1);
        b.UB(n - 2, 4);
        b.UB(0, 1);
        b.UB(dx ? 0 : 1, 1);
        b.SB(dx ? dx : dy, n);
    };
    edge(w * 20, 0);
    edge(0, h * 20);
    edge(-w * 20, 0);
    edge(0, -h * 20);
    b.UB(0, 6);
    b.Align();
    return Tag(32, b.Data, true);
}

// PlaceObject3 of a character at a depth, moved by (tx, ty) twips, with a blend mode (0: none
// written) and a filter list as written (empty: none).
inline Bytes PlaceObject3(uint16_t depth, uint16_t id, uint8_t blend, const Bytes& filters = {}, int32_t tx = 0,
                          int32_t ty = 0)
{
    BitWriter b;
    b.U8(0x06); // has character, has matrix
    b.U8((blend ? 0x02 : 0) | (filters.empty() ? 0 : 0x01));
    b.U16(depth);
    b.U16(id);
    b.Matrix(65536, 65536, 0, 0, tx, ty);
    if (!filters.empty()) b.Append(filters);
    if (blend) b.U8(blend);
    return Tag(70, b.Data);
}

// PlaceObject3 of a character at a depth with a blend mode (0: none written) and a colour
// transform that scales alpha by alpha256 / 256, as tweens of alpha write it.
inline Bytes PlaceObject3Alpha(uint16_t depth, uint16_t id, uint8_t blend, int32_t alpha256)
{
    BitWriter b;
    b.U8(0x0E); // colour transform, matrix, character
    b.U8(blend ? 0x02 : 0);
    b.U16(depth);
    b.U16(id);
    b.Matrix(65536, 65536, 0, 0, 0, 0);
    b.UB(0, 1);
    b.UB(1, 1);
    b.UB(10, 4);
    for (int32_t m : {256, 256, 256, alpha256}) b.SB(m, 10);
    b.Align();
    if (blend) b.U8(blend);
    return Tag(70, b.Data);
}

} // namespace SwfTest

class MovieDraw : public BackEndTest::BackEnd {
protected:
    // Loads and starts a movie of the given tags and frames on a stage as large as the target.
    Vantorium::Ptr<Vantorium::Wqo::MovieImpl> Start(const SwfTest::Bytes& tags, uint16_t frames = 1)
    {
        SwfTest::MovieOptions o;
        o.Width = int32_t(Width) * 20;
        o.Height = int32_t(Height) * 20;
        o.FrameRate = 10 << 8;
        o.FrameCount = frames;
        auto opener = Vantorium::Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
        opener->Files["drawn.swf"] = SwfTest::Movie(tags, o);
        auto zlib = Vantorium::Ptr<Vantorium::Wqo::ZlibSupport>::Adopt(new Vantorium::Wqo::ZlibSupport());
        Vantorium::Wqo::Loader loader(opener.Get(), zlib.Get());
        auto def = Vantorium::Ptr<Vantorium::Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("drawn.swf", 2));
        if (!def) return nullptr;
        auto movie = Vantorium::Ptr<Vantorium::Wqo::MovieImpl>::Adopt(def->CreateInstance());
        if (!movie) return nullptr;
        Vantorium::Wqo::MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = int32_t(Width);
        vp.BufferHeight = vp.Height = int32_t(Height);
        movie->SetViewport(vp);
        return movie;
    }
    std::vector<BackEndTest::Rgba> Draw(Vantorium::Wqo::MovieImpl* movie)
    {
        Vantorium::Render::RTHandle handle(movie->GetRenderRoot());
        EXPECT_TRUE(Renderer->BeginFrame());
        if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
        Renderer->EndFrame();
        return Read();
    }
    // Starts, advances one frame and draws.
    std::vector<BackEndTest::Rgba> Play(const SwfTest::Bytes& tags)
    {
        auto movie = Start(tags);
        if (!movie) return {};
        movie->Advance(0.1f, 2, true);
        return Draw(movie.Get());
    }
};
