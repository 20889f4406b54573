// What the movie-root tests share: the loader fixture with the script support set, script movies
// written by the tests (a FileAttributes tag with the script flag first), a recording peer that
// stands in for a display object's script side, and native functions to queue and call.
#pragma once

#include "tests/ui/player/LoaderTestSupport.h"
#include "tests/ui/script/AbcTestWriter.h"

#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/AS3Support.h"
#include "ui/script/ActionEntry.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"

#include <functional>
#include <string>
#include <vector>

namespace MovieRootTest {

using SwfTest::Bytes;

inline Bytes FileAttributes(uint32_t flags = 0x08) { return SwfTest::Tag(69, {uint8_t(flags), 0, 0, 0}); }

// A DoABC tag: flags, the name and its terminator (unless cut), then the bytes.
inline Bytes DoAbc(const std::string& name, const Bytes& abc, uint32_t flags = 1, bool terminated = true)
{
    SwfTest::BitWriter w;
    w.U32(flags);
    if (terminated) w.String(name);
    else w.Append(Bytes(name.begin(), name.end()));
    w.Append(abc);
    return SwfTest::Tag(82, w.Data, true);
}

inline Bytes EmptyAbc() { return abctest::AbcTestBlock().Write(); }

struct Recorded {
    const Vantorium::Wqo::DisplayObjectBase* Target;
    uint32_t EventId;
};

// A peer that notes the events the movie root hands it (into a list the test owns).
class RecordingPeer : public Vantorium::Wqo::ScriptDisplayObject {
public:
    RecordingPeer(Vantorium::Wqo::DisplayObjectBase* display, Vantorium::Wqo::ScriptMovieRoot* root,
                  std::vector<Recorded>* events)
        : ScriptDisplayObject(display, root), Events(events)
    {
    }
    bool OnEvent(const Vantorium::Wqo::ActionEvent& e) override
    {
        Events->push_back({GetDisplayObject(), e.EventId});
        if (Hook) Hook(GetDisplayObject());
        return true;
    }
    bool ExecuteQueuedEvent(const Vantorium::Wqo::ActionEvent& e) override { return OnEvent(e); }
    std::vector<Recorded>* Events;
    std::function<void(Vantorium::Wqo::DisplayObjectBase*)> Hook;
};

// A native function value whose body is the row's thunk.
inline Vantorium::Wqo::ScriptValue Native(const Vantorium::Wqo::MethodThunkEntry& row)
{
    Vantorium::Wqo::ScriptValue v;
    v.SetRaw(Vantorium::Wqo::ScriptValue::Kind_Thunk, uint64_t(reinterpret_cast<uintptr_t>(&row)), 0);
    return v;
}

} // namespace MovieRootTest

class ScriptMovieTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        Support = Vantorium::Ptr<Vantorium::Wqo::AS3Support>::Adopt(new Vantorium::Wqo::AS3Support());
        TheLoader->SetState(Vantorium::Wqo::StateBag::State_AS3Support, Support.Get());
    }
    void TearDown() override
    {
        Movie = nullptr;
        Def = nullptr;
        Support = nullptr;
        LoaderTest::TearDown();
    }

    // A script movie of the tags (the script flag first), 30 frames a second.
    bool Start(const SwfTest::Bytes& tags, uint16_t frames = 1, uint32_t attributes = 0x08)
    {
        SwfTest::MovieOptions o;
        o.FrameCount = frames;
        o.FrameRate = 30 << 8;
        Def = Load("movie" + std::to_string(++Loads) + ".swf",
                   SwfTest::Movie(SwfTest::Concat({MovieRootTest::FileAttributes(attributes), tags}), o));
        if (!Def) return false;
        Movie = Vantorium::Ptr<Vantorium::Wqo::MovieImpl>::Adopt(Def->CreateInstance());
        return bool(Movie);
    }
    Vantorium::Wqo::ScriptMovieRoot* Root() const
    {
        return Movie ? static_cast<Vantorium::Wqo::ScriptMovieRoot*>(Movie->GetScriptRoot()) : nullptr;
    }
    Vantorium::Wqo::Sprite* Stage() const { return Movie->GetLevelMovie(0); }
    // A timeline of the movie's own definition, not placed anywhere (count 1 for the caller).
    Vantorium::Ptr<Vantorium::Wqo::Sprite> NewSprite() const
    {
        return Vantorium::Ptr<Vantorium::Wqo::Sprite>::Adopt(
            new Vantorium::Wqo::Sprite(Movie.Get(), Def.Get(), nullptr, 0, Def->GetTimeline()));
    }
    size_t Count(int32_t id) const
    {
        size_t n = 0;
        for (const auto& m : Log->Messages) n += m.first == id;
        return n;
    }

    Vantorium::Ptr<Vantorium::Wqo::AS3Support> Support;
    DefPtr Def;
    Vantorium::Ptr<Vantorium::Wqo::MovieImpl> Movie;
    int Loads = 0;
};
