// Movies the player tests write and play: the loader fixture with a movie made from tags, and
// display lists printed as "depth:id@x" lists.
#pragma once

#include "LoaderTestSupport.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"

#include <sstream>
#include <string>

namespace SwfTest {

// PlaceObject2 changing the object at a depth: a new matrix and, with id non-zero, a new character.
inline Bytes MoveObject2(uint16_t depth, int32_t tx, int32_t ty, uint16_t id = 0)
{
    BitWriter b;
    b.U8(0x01 | 0x04 | (id ? 0x02 : 0));
    b.U16(depth);
    if (id) b.U16(id);
    b.Matrix(65536, 65536, 0, 0, tx, ty);
    return Tag(26, b.Data);
}

inline Bytes PlaceNamed(uint16_t depth, uint16_t id, const std::string& name, int32_t tx = 0, int32_t ty = 0)
{
    BitWriter b;
    b.U8(0x02 | 0x04 | 0x20);
    b.U16(depth);
    b.U16(id);
    b.Matrix(65536, 65536, 0, 0, tx, ty);
    b.String(name);
    return Tag(26, b.Data);
}

inline Bytes PlaceClip(uint16_t depth, uint16_t id, uint16_t clipDepth)
{
    BitWriter b;
    b.U8(0x02 | 0x04 | 0x40);
    b.U16(depth);
    b.U16(id);
    b.Matrix();
    b.U16(clipDepth);
    return Tag(26, b.Data);
}

inline Bytes RemoveObject2(uint16_t depth)
{
    BitWriter b;
    b.U16(depth);
    return Tag(28, b.Data);
}

struct ButtonRecordDesc {
    uint8_t States; // 1 up, 2 over, 4 down, 8 hit test
    uint16_t Id;
    uint16_t Depth;
};

inline Bytes DefineButton2(uint16_t id, const std::vector<ButtonRecordDesc>& records)
{
    BitWriter b;
    b.U16(id);
    b.U8(0);
    b.U16(0);
    for (const auto& r : records) {
        b.U8(r.States);
        b.U16(r.Id);
        b.U16(r.Depth);
        b.Matrix();
        b.UB(0, 1);
        b.UB(0, 1);
        b.UB(0, 4);
        b.Align();
    }
    b.U8(0);
    return Tag(34, b.Data, true);
}

} // namespace SwfTest

class MovieTest : public LoaderTest {
protected:
    using MoviePtr = Vantorium::Ptr<Vantorium::Wqo::MovieImpl>;

    // Frames at 10 a second on a 550 x 400 pixel stage.
    MoviePtr Play(const SwfTest::Bytes& tags, uint16_t frames = 1)
    {
        SwfTest::MovieOptions o;
        o.FrameCount = frames;
        o.FrameRate = 10 << 8;
        DefPtr def = Load("movie.swf", SwfTest::Movie(tags, o));
        if (!def) return {};
        return MoviePtr::Adopt(def->CreateInstance());
    }

    static std::string ListOf(const Vantorium::Wqo::DisplayObjContainer* c)
    {
        std::ostringstream out;
        const Vantorium::Wqo::DisplayList& list = c->GetDisplayList();
        for (size_t i = 0; i < list.GetCount(); ++i) {
            const auto* o = list.GetAt(i);
            out << (i ? " " : "") << o->GetDepth() << ":" << o->GetId() << "@" << o->GetMatrix().Tx();
        }
        return out.str();
    }

    static Vantorium::Wqo::MovieImpl::ViewportRecord Viewport(int32_t w, int32_t h)
    {
        Vantorium::Wqo::MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = w;
        vp.BufferHeight = vp.Height = h;
        return vp;
    }
};
