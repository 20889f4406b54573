#include "MovieRootTestSupport.h"

#include "tests/ui/player/MovieTestSupport.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/script/ScriptInteractiveObject.h"
#include "ui/script/ScriptMouseInput.h"

#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

// An interactive peer that notes "<name>:<event>" for every record it is handed.
class Recorder : public ScriptInteractiveObject {
public:
    Recorder(DisplayObjectBase* d, ScriptMovieRoot* root, std::vector<std::string>* log, const char* name)
        : ScriptInteractiveObject(d, root), Log(log), Name(name)
    {
    }
    bool OnEvent(const ActionEvent& e) override
    {
        const char* what = "?";
        switch (e.EventId) {
        case ScriptMouseInput::Event_MouseMove: what = "move"; break;
        case ScriptMouseInput::Event_MouseDown: what = "down"; break;
        case ScriptMouseInput::Event_MouseUp: what = "up"; break;
        case ScriptMouseInput::Event_Release: what = "release"; break;
        case ScriptMouseInput::Event_RollOver: what = "rollOver"; break;
        case ScriptMouseInput::Event_RollOut: what = "rollOut"; break;
        case ScriptMouseInput::Event_DragOver: what = "dragOver"; break;
        case ScriptMouseInput::Event_DragOut: what = "dragOut"; break;
        case ScriptMouseInput::Event_MouseOver: what = "over"; break;
        case ScriptMouseInput::Event_MouseOut: what = "out"; break;
        case ScriptMouseInput::Event_Click: what = "click"; break;
        case ScriptMouseInput::Event_DoubleClick: what = "dbl"; break;
        case ScriptMouseInput::Event_MouseWheel: what = "wheel"; break;
        case 64: what = "keyDown"; break;
        case 128: what = "keyUp"; break;
        }
        Log->push_back(Name + ":" + what);
        return true;
    }
    std::vector<std::string>* Log;
    std::string Name;
};

} // namespace

class MouseInput : public ScriptMovieTest {
protected:
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        // "outer" (100 x 100 px at 0,0) holds "inner" (50 x 50 px at 0,0); "far" sits at 200,200.
        const Bytes inner = DefineSprite(3, 1, Concat({PlaceObject2(1, 1), ShowFrame(), End()}));
        const Bytes outer = DefineSprite(4, 1, Concat({PlaceObject2(1, 2), PlaceNamed(2, 3, "inner"), ShowFrame(), End()}));
        ASSERT_TRUE(Start(Concat({RectangleShape(1, 2, 1000, 1000), RectangleShape(2, 2, 2000, 2000), inner, outer,
                                  PlaceNamed(1, 4, "outer"), PlaceNamed(2, 3, "far", 4000, 4000), ShowFrame(), End()})));
        ASSERT_TRUE(Root()->Init());
        MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = 550;
        vp.BufferHeight = vp.Height = 400;
        Movie->SetViewport(vp);
        Root()->GetMouseInput().SetClock([this] { return Now; });
        Watch(Stage(), "stage");
        Outer = Find(Stage(), "outer");
        ASSERT_NE(Outer, nullptr);
        Inner = Find(static_cast<DisplayObjContainer*>(Outer), "inner");
        Far = Find(Stage(), "far");
        ASSERT_NE(Inner, nullptr);
        ASSERT_NE(Far, nullptr);
        Watch(Outer, "outer");
        Watch(Inner, "inner");
        Watch(Far, "far");
    }
    DisplayObject* Find(DisplayObjContainer* c, const char* name)
    {
        ASString n(Movie->GetStringManager());
        n = name;
        return c->GetChildByName(n);
    }
    Recorder* Watch(DisplayObjectBase* d, const char* name)
    {
        auto* peer = new Recorder(d, Root(), &Heard, name);
        d->SetScriptPeer(peer);
        return peer;
    }
    // Sends the event and answers what the objects heard.
    std::vector<std::string> Send(int32_t type, float x, float y, float wheel = 0)
    {
        Heard.clear();
        MovieImpl::Event e;
        e.Type = type;
        e.X = x;
        e.Y = y;
        e.WheelDelta = wheel;
        Movie->HandleEvent(e);
        return Heard;
    }

    uint32_t Now = 1000;
    std::vector<std::string> Heard;
    DisplayObject* Outer = nullptr;
    DisplayObject* Inner = nullptr;
    DisplayObject* Far = nullptr;
};

using Seq = std::vector<std::string>;

TEST_F(MouseInput, PointerSequencesGiveRollsOversPressesAndClicks)
{
    struct Step {
        int32_t Type;
        float X, Y;
        uint32_t Time;
        Seq Expected;
    } steps[] = {
        {MovieImpl::Event_MouseMove, 300, 10, 1000, Seq{"stage:move"}}, // nothing under the pointer
        // Roll-overs go from the object up; the stack stays outermost first.
        {MovieImpl::Event_MouseMove, 10, 10, 1000, Seq{"inner:move", "inner:rollOver", "outer:rollOver", "inner:over"}},
        {MovieImpl::Event_MouseMove, 75, 75, 1000, Seq{"inner:rollOut", "inner:out", "outer:move", "outer:over"}},
        {MovieImpl::Event_MouseDown, 75, 75, 1000, Seq{"outer:down"}},
        {MovieImpl::Event_MouseUp, 75, 75, 1100, Seq{"outer:release", "outer:up", "outer:click"}},
        {MovieImpl::Event_MouseDown, 75, 75, 1200, Seq{"outer:down"}},
        {MovieImpl::Event_MouseUp, 75, 75, 1350, Seq{"outer:release", "outer:up", "outer:click"}}, // not enabled
        // Released outside: the pressed object hears the release, the object under the pointer the up.
        {MovieImpl::Event_MouseDown, 75, 75, 5000, Seq{"outer:down"}},
        {MovieImpl::Event_MouseMove, 210, 210, 5000, Seq{"outer:dragOut", "outer:rollOut", "outer:out", "far:move", "far:rollOver", "far:over"}},
        {MovieImpl::Event_MouseUp, 210, 210, 5100, Seq{"outer:release", "far:up"}},
    };
    for (const Step& s : steps) {
        Now = s.Time;
        EXPECT_EQ(Send(s.Type, s.X, s.Y), s.Expected) << s.Type << " at " << s.X << "," << s.Y;
        if (&s == &steps[1])
            EXPECT_EQ(Root()->GetMouseInput().GetRollOverStack(0), (std::vector<DisplayObjectBase*>{Outer, Inner}));
    }
    EXPECT_EQ(Root()->GetMouseInput().GetRollOverStack(0), (std::vector<DisplayObjectBase*>{Far}));
}

TEST_F(MouseInput, ADoubleClickNeedsTheWindowThePixelAndTheSwitch)
{
    static_cast<ScriptInteractiveObject*>(ScriptDisplayObject::Of(Outer))
        ->SetInteractiveFlag(ScriptInteractiveObject::Interactive_DoubleClick, true);
    Send(MovieImpl::Event_MouseMove, 75, 75);
    struct Case {
        uint32_t Gap;
        float SecondX;
        const char* Last;
    } cases[] = {{300, 75, "outer:dbl"}, {301, 75, "outer:click"}, {100, 76, "outer:click"}, {0, 75.5f, "outer:dbl"}};
    for (const Case& c : cases) {
        Now += 10000; // far from any earlier click
        Send(MovieImpl::Event_MouseMove, 75, 75);
        Send(MovieImpl::Event_MouseDown, 75, 75);
        Send(MovieImpl::Event_MouseUp, 75, 75);
        Now += c.Gap;
        Send(MovieImpl::Event_MouseMove, c.SecondX, 75);
        Send(MovieImpl::Event_MouseDown, c.SecondX, 75);
        const Seq heard = Send(MovieImpl::Event_MouseUp, c.SecondX, 75);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), c.Last) << c.Gap << " ms, x " << c.SecondX;
    }
    // A third click right after a double click starts afresh.
    Send(MovieImpl::Event_MouseDown, 75, 75);
    EXPECT_EQ(Send(MovieImpl::Event_MouseUp, 75, 75).back(), "outer:click");
}

TEST_F(MouseInput, TheWheelGoesToTheObjectUnderThePointerAndKeysToTheFocus)
{
    Send(MovieImpl::Event_MouseMove, 10, 10);
    EXPECT_EQ(Send(MovieImpl::Event_MouseWheel, 10, 10, 3), (Seq{"inner:wheel"}));
    Send(MovieImpl::Event_MouseMove, 300, 10);
    EXPECT_EQ(Send(MovieImpl::Event_MouseWheel, 300, 10, -2), (Seq{"stage:wheel"}));

    struct Key {
        InteractiveObject* Focus;
        int32_t Type;
        const char* Expected;
    } keys[] = {{nullptr, MovieImpl::Event_KeyDown, "stage:keyDown"},
                {static_cast<InteractiveObject*>(Far), MovieImpl::Event_KeyDown, "far:keyDown"},
                {static_cast<InteractiveObject*>(Far), MovieImpl::Event_KeyUp, "far:keyUp"}};
    for (const Key& k : keys) {
        if (k.Focus) Movie->SetFocus(k.Focus, 0);
        Heard.clear();
        MovieImpl::Event e;
        e.Type = k.Type;
        e.KeyCode = 65;
        Movie->HandleEvent(e);
        EXPECT_EQ(Heard, (Seq{k.Expected}));
    }
}
