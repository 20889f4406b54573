// The running movie: the frame clock and its catch-up limit, interval timers, the load queue,
// sticky variables, the visible rectangle for every scale mode and alignment with the viewport's
// resize rule, focus by Tab and arrows, drag slots, key codes, and the geometry setters.
#include "MovieTestSupport.h"

#include "ui/player/EventId.h"
#include "ui/player/IntervalTimer.h"
#include "ui/player/KeyboardState.h"
#include "ui/player/LoadQueueEntryMT.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieLoadTask.h"
#include "ui/player/Sprite.h"
#include "ui/player/UserEventHandler.h"
#include "ui/render/core/StateData.h"
#include "ui/render/core/TreeNode.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/FilterSet.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

Bytes OneShape() { return Concat({RectangleShape(1, 2, 200, 100), PlaceObject2(1, 1), ShowFrame(), End()}); }

} // namespace

TEST_F(MovieTest, AdvanceCountsWholeMicrosecondsAndCatchesUpAtMostTheLimit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* Name;
        std::vector<float> Steps;
        unsigned CatchUp;
        uint64_t Frames;
        uint64_t Micros;
    };
    const Case cases[] = {
        {"one frame", {0.1f}, 2, 1, 100000},
        {"two halves", {0.05f, 0.05f}, 2, 1, 100000},
        {"behind: two now, the part of a frame kept", {0.375f, 0.125f}, 2, 4, 500000},
        {"no limit", {0.375f}, 0, 3, 375000},
        {"float seconds truncate", {0.35f}, 0, 3, 349999},
        {"negative and NaN count as nothing", {-1.0f, nan}, 2, 0, 0},
        {"a fraction of a microsecond is dropped", {0.0000015f}, 2, 0, 1},
    };
    for (const Case& c : cases) {
        MoviePtr movie = Play(OneShape());
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->GetFrameTimeMicros(), 100000u);
        for (float s : c.Steps) movie->Advance(s, c.CatchUp, false);
        EXPECT_EQ(movie->GetFrameCounter(), c.Frames) << c.Name;
        EXPECT_EQ(movie->GetTimeMicros(), c.Micros) << c.Name;
    }
}

TEST_F(MovieTest, IntervalTimersGetIdsTickAndLeaveOnceCleared)
{
    MoviePtr movie = Play(OneShape());
    ASSERT_TRUE(movie);
    auto repeat = Ptr<IntervalTimer>::Adopt(new IntervalTimer(100, true));
    auto once = Ptr<IntervalTimer>::Adopt(new IntervalTimer(100, false));
    auto cleared = Ptr<IntervalTimer>::Adopt(new IntervalTimer(10, true));
    EXPECT_EQ(movie->AddIntervalTimer(repeat.Get()), 1);
    EXPECT_EQ(movie->AddIntervalTimer(once.Get()), 2);
    EXPECT_EQ(movie->AddIntervalTimer(cleared.Get()), 3);
    movie->ClearIntervalTimer(3);
    movie->ClearIntervalTimer(42);
    EXPECT_EQ(movie->GetIntervalTimerCount(), 3u) << "cleared timers leave at the next advance";

    movie->Advance(0.25f, 2, false);
    EXPECT_EQ(repeat->GetFireCount(), 1u) << "a timer fires once per tick and counts on from then";
    EXPECT_EQ(once->GetFireCount(), 1u);
    EXPECT_EQ(cleared->GetFireCount(), 0u);
    EXPECT_EQ(movie->GetIntervalTimerCount(), 1u) << "the one-shot timer ticked, then dropped";
    movie->Advance(0.05f, 2, false);
    EXPECT_EQ(repeat->GetFireCount(), 2u) << "due at 300 ms: a late timer keeps to its interval's grid";
    movie->Advance(0.05f, 2, false);
    EXPECT_EQ(repeat->GetFireCount(), 2u);
    EXPECT_EQ(repeat->GetNextFireTime(), 400000u);
    auto later = Ptr<IntervalTimer>::Adopt(new IntervalTimer(0, true));
    EXPECT_EQ(movie->AddIntervalTimer(later.Get()), 4) << "ids are never reused";
}

namespace {

// A one-shot timer of no interval that, when it fires, lists another like it (a timeout of 0
// made again from its own callback), or empties the movie's list.
class Relay : public IntervalTimer {
public:
    Relay(MovieImpl* movie, int* fired, bool clearAll) : IntervalTimer(0, false), pMovie(movie), pFired(fired), ClearAll(clearAll) {}

protected:
    void OnFire() override
    {
        ++*pFired;
        if (ClearAll) pMovie->ClearIntervalTimers();
        else pMovie->AddIntervalTimer(Ptr<IntervalTimer>::Adopt(new Relay(pMovie, pFired, false)).Get());
    }

private:
    MovieImpl* pMovie;
    int* pFired;
    bool ClearAll;
};

} // namespace

TEST_F(MovieTest, ATimerOfNoIntervalIsDueAtOnceAndOneListedWhileTimersFireWaits)
{
    MoviePtr movie = Play(OneShape());
    ASSERT_TRUE(movie);
    movie->Advance(0.1f, 2, false);
    int fired = 0;
    movie->AddIntervalTimer(Ptr<IntervalTimer>::Adopt(new Relay(movie.Get(), &fired, false)).Get());
    for (int i = 1; i <= 3; ++i) {
        // Half a millisecond: no interval is due at once, not after a millisecond.
        movie->Advance(i == 1 ? 0.0005f : 0.1f, 2, false);
        EXPECT_EQ(fired, i) << "one relay a tick, not one after another for ever";
    }
    EXPECT_EQ(movie->GetIntervalTimerCount(), 1u);

    // A callback that empties the list while the tick walks it.
    int cleared = 0;
    movie->AddIntervalTimer(Ptr<IntervalTimer>::Adopt(new Relay(movie.Get(), &cleared, true)).Get());
    movie->AddIntervalTimer(Ptr<IntervalTimer>::Adopt(new Relay(movie.Get(), &cleared, true)).Get());
    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(movie->GetIntervalTimerCount(), 0u);
}

namespace {

class FakeLoad : public LoadQueueEntryMT {
public:
    FakeLoad(const char* url, int calls, std::vector<std::string>* done)
        : LoadQueueEntryMT(nullptr, String(url), 1, true), Calls(calls), pDone(done)
    {
    }
    ~FakeLoad() override { pDone->push_back(Url.ToCStr()); }
    bool LoadFinished() override { return --Calls <= 0; }

private:
    int Calls;
    std::vector<std::string>* pDone;
};

} // namespace

TEST_F(MovieTest, TheLoadQueueRunsEveryEntryEachAdvanceUntilItFinishes)
{
    MoviePtr movie = Play(OneShape());
    ASSERT_TRUE(movie);
    std::vector<std::string> done;
    EXPECT_EQ(movie->AppendLoadQueueEntry(new FakeLoad("a", 2, &done)), 1u);
    EXPECT_EQ(movie->AppendLoadQueueEntry(new FakeLoad("b", 1, &done)), 2u);
    EXPECT_EQ(movie->AppendLoadQueueEntry(new FakeLoad("c", 3, &done)), 3u);
    const std::vector<std::vector<std::string>> after = {{"b"}, {"b", "a"}, {"b", "a", "c"}};
    for (const auto& expected : after) {
        movie->Advance(0, 2, false);
        EXPECT_EQ(done, expected);
    }
    EXPECT_EQ(movie->GetLoadQueueCount(), 0u);
    movie->AppendLoadQueueEntry(new FakeLoad("never", 100, &done));
    movie = nullptr;
    EXPECT_EQ(done.back(), "never") << "the movie frees what is still queued";
}

namespace {

class FakeTask : public MovieLoadTask {
public:
    FakeTask(const char* name, bool* done, int finishAfter, std::vector<std::string>* log)
        : Name(name), pDone(done), FinishAfter(finishAfter), pLog(log)
    {
    }
    ~FakeTask() override { pLog->push_back(std::string("~") + Name); }
    bool IsTaskDone() const override { return *pDone; }
    bool Process() override
    {
        pLog->push_back(Name);
        return --FinishAfter <= 0;
    }

private:
    const char* Name;
    bool* pDone;
    int FinishAfter;
    std::vector<std::string>* pLog;
};

} // namespace

TEST_F(MovieTest, TheTaskListWaitsForEveryTaskThenProcessesThemInOrder)
{
    MoviePtr movie = Play(OneShape());
    ASSERT_TRUE(movie);
    std::vector<std::string> log;
    bool aDone = true, bDone = false;
    EXPECT_EQ(movie->AppendTask(new FakeTask("a", &aDone, 1, &log)), 1u);
    EXPECT_EQ(movie->AppendTask(new FakeTask("b", &bDone, 2, &log)), 2u);
    movie->Advance(0, 2, false);
    EXPECT_TRUE(log.empty()) << "b is still working";
    bDone = true;
    movie->Advance(0, 2, false);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "~a", "b"}));
    movie->Advance(0, 2, false);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "~a", "b", "b", "~b"}));
    EXPECT_EQ(movie->GetTaskCount(), 0u);
}

TEST_F(MovieTest, ExportedResourcesAreFoundByName)
{
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), ExportAssets({{1, "Box"}}), ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    Ptr<Resource> box = Ptr<Resource>::Adopt(movie->FindExportedResource(movie->GetMovieDef(), String("Box")));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetResourceTypeCode(), uint32_t(Resource::RT_CharDef_Shape));
    EXPECT_EQ(movie->FindExportedResource(movie->GetMovieDef(), String("Nothing")), nullptr);
    EXPECT_EQ(movie->FindExportedResource(nullptr, String("Box")), nullptr);
}

TEST_F(MovieTest, StickyVariablesAreKeptByPathAndName)
{
    MoviePtr movie = Play(OneShape());
    ASSERT_TRUE(movie);
    movie->AddStickyVariable(String("_level0.a"), String("x"), String("1"));
    movie->AddStickyVariable(String("_level0.a"), String("y"), String("2"));
    movie->AddStickyVariable(String("_level0.b"), String("x"), String("3"));
    movie->AddStickyVariable(String("_level0.a"), String("x"), String("4"), true);
    EXPECT_EQ(movie->GetStickyVariableCount(), 3u) << "a second value for a name replaces the first";
    const MovieImpl::StickyVar* v = movie->FindStickyVariable(String("_level0.a"), String("x"));
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->Value.ToCStr(), "4");
    EXPECT_TRUE(v->Permanent);
    movie->RemoveStickyList(String("_level0.a"));
    EXPECT_EQ(movie->FindStickyVariable(String("_level0.a"), String("y")), nullptr);
    ASSERT_NE(movie->FindStickyVariable(String("_level0.b"), String("x")), nullptr);
    EXPECT_EQ(movie->GetStickyVariableCount(), 1u);
}

TEST_F(MovieTest, TheVisibleRectangleFollowsScaleModeAndAlignment)
{
    // The stage is 11000 x 8000 twips; the viewport 600 x 500 pixels (12000 x 10000 twips).
    struct Case {
        MovieImpl::ScaleModeType Mode;
        MovieImpl::AlignType Align;
        Render::RectF Rect;
    };
    const Case cases[] = {
        {MovieImpl::SM_ExactFit, MovieImpl::Align_Center, {0, 0, 11000, 8000}},
        {MovieImpl::SM_ShowAll, MovieImpl::Align_Center, {0, -583.333f, 11000, 8583.333f}},
        {MovieImpl::SM_NoBorder, MovieImpl::Align_Center, {700, 0, 10300, 8000}},
        {MovieImpl::SM_NoScale, MovieImpl::Align_Center, {-500, -1000, 11500, 9000}},
        {MovieImpl::SM_NoScale, MovieImpl::Align_Top, {-500, 0, 11500, 10000}},
        {MovieImpl::SM_NoScale, MovieImpl::Align_Bottom, {-500, -2000, 11500, 8000}},
        {MovieImpl::SM_NoScale, MovieImpl::Align_Left, {0, -1000, 12000, 9000}},
        {MovieImpl::SM_NoScale, MovieImpl::Align_Right, {-1000, -1000, 11000, 9000}},
        {MovieImpl::SM_NoScale, MovieImpl::Align_TopLeft, {0, 0, 12000, 10000}},
        {MovieImpl::SM_NoScale, MovieImpl::Align_TopRight, {-1000, 0, 11000, 10000}},
        {MovieImpl::SM_NoScale, MovieImpl::Align_BottomLeft, {0, -2000, 12000, 8000}},
        {MovieImpl::SM_NoScale, MovieImpl::Align_BottomRight, {-1000, -2000, 11000, 8000}},
    };
    MoviePtr movie = Play(OneShape());
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetScaleMode(), MovieImpl::SM_ShowAll);
    EXPECT_EQ(movie->GetAlignment(), MovieImpl::Align_Center);
    movie->SetViewport(Viewport(600, 500));
    for (const Case& c : cases) {
        movie->SetScaleMode(c.Mode);
        movie->SetAlignment(c.Align);
        const Render::RectF& r = movie->GetVisibleFrameRect();
        EXPECT_NEAR(r.x1, c.Rect.x1, 0.01) << c.Mode << "/" << c.Align;
        EXPECT_NEAR(r.y1, c.Rect.y1, 0.01) << c.Mode << "/" << c.Align;
        EXPECT_NEAR(r.x2, c.Rect.x2, 0.01) << c.Mode << "/" << c.Align;
        EXPECT_NEAR(r.y2, c.Rect.y2, 0.01) << c.Mode << "/" << c.Align;
    }
    Render::RectF pixels;
    movie->GetVisibleRect(&pixels);
    EXPECT_FLOAT_EQ(pixels.x1, -50);
    EXPECT_FLOAT_EQ(pixels.y2, 400);
}

namespace {

class RecordingHandler : public UserEventHandler {
public:
    void HandleEvent(MovieImpl*, const Event& e) override { Codes.push_back(e.Code); }
    std::vector<uint32_t> Codes;
};

} // namespace

TEST_F(MovieTest, ScaleModeChangesAreToldToTheHostFirst)
{
    MoviePtr movie = Play(OneShape());
    ASSERT_TRUE(movie);
    auto handler = Ptr<RecordingHandler>::Adopt(new RecordingHandler());
    movie->GetStateBag().SetState(StateBag::State_UserEventHandler, handler.Get());
    for (auto mode : {MovieImpl::SM_NoScale, MovieImpl::SM_ExactFit, MovieImpl::SM_ShowAll, MovieImpl::SM_NoBorder}) movie->SetScaleMode(mode);
    movie->SetScaleMode(MovieImpl::ScaleModeType(7));
    EXPECT_EQ(handler->Codes, (std::vector<uint32_t>{25, 24, 24, 24}));
    EXPECT_EQ(movie->GetScaleMode(), MovieImpl::SM_NoBorder);
    EXPECT_TRUE(Ptr<LogState>::Adopt(movie->GetStateBag().GetLogState())) << "the definition's states answer through the movie's";
    movie->GetStateBag().SetState(StateBag::State_UserEventHandler, nullptr);
}

TEST_F(MovieTest, SetViewportReportsAResizeOnlyWhenTheScaleModeCares)
{
    struct Case {
        const char* Name;
        MovieImpl::ScaleModeType Mode;
        void (*Change)(MovieImpl::ViewportRecord&);
        bool Resize;
    };
    const Case cases[] = {
        {"same record", MovieImpl::SM_NoScale, [](MovieImpl::ViewportRecord&) {}, false},
        {"noScale, moved", MovieImpl::SM_NoScale, [](MovieImpl::ViewportRecord& v) { v.Left = 10; }, true},
        {"noScale, scaled", MovieImpl::SM_NoScale, [](MovieImpl::ViewportRecord& v) { v.Scale = 2; }, true},
        {"showAll, moved", MovieImpl::SM_ShowAll, [](MovieImpl::ViewportRecord& v) { v.Left = 10; }, false},
        {"showAll, scale ignored", MovieImpl::SM_ShowAll, [](MovieImpl::ViewportRecord& v) { v.Scale = 2; }, false},
        {"showAll, aspect", MovieImpl::SM_ShowAll, [](MovieImpl::ViewportRecord& v) { v.AspectRatio = 2; }, true},
        {"noBorder, wider", MovieImpl::SM_NoBorder, [](MovieImpl::ViewportRecord& v) { v.Width = 700; }, true},
        {"exactFit, wider", MovieImpl::SM_ExactFit, [](MovieImpl::ViewportRecord& v) { v.Width = 700; }, false},
        {"exactFit, buffer only", MovieImpl::SM_ExactFit, [](MovieImpl::ViewportRecord& v) { v.BufferWidth = 900; }, false},
    };
    for (const Case& c : cases) {
        MoviePtr movie = Play(OneShape());
        ASSERT_TRUE(movie);
        movie->SetScaleMode(c.Mode);
        MovieImpl::ViewportRecord vp = Viewport(600, 500);
        movie->SetViewport(vp);
        const uint32_t before = movie->GetResizeCount();
        c.Change(vp);
        movie->SetViewport(vp);
        EXPECT_EQ(movie->GetResizeCount() - before, c.Resize ? 1u : 0u) << c.Name;
        EXPECT_EQ(movie->GetViewport(), vp) << c.Name;
    }
}

TEST_F(MovieTest, TabAndArrowsMoveTheFocusInReadingOrderOrByTabIndex)
{
    const Bytes tags = Concat({RectangleShape(1, 2, 200, 100), DefineButton2(7, {{15, 1, 1}}), PlaceObject2(1, 7, 4000, 0),
                               PlaceObject2(2, 7, 0, 0), PlaceObject2(3, 7, 0, 2000), ShowFrame(), End()});
    MoviePtr movie = Play(tags);
    ASSERT_TRUE(movie);
    DisplayList& list = movie->GetStage()->GetDisplayList();
    auto at = [&](int32_t depth) { return static_cast<InteractiveObject*>(list.GetAtDepth(depth)); };
    auto key = [&](uint32_t code, uint8_t modifiers = 0) {
        MovieImpl::Event e;
        e.Type = MovieImpl::Event_KeyDown;
        e.KeyCode = code;
        e.Modifiers = modifiers;
        return movie->HandleEvent(e);
    };
    for (int32_t depth : {2, 1, 3, 2}) {
        EXPECT_TRUE(key(9));
        EXPECT_EQ(movie->GetFocusedObject(0), at(depth)) << "Tab to depth " << depth;
    }
    EXPECT_TRUE(movie->IsFocusRectShown(0));
    EXPECT_TRUE(key(9, EventId::Mod_Shift));
    EXPECT_EQ(movie->GetFocusedObject(0), at(3));
    // A held Shift key moves backwards too.
    key(16);
    EXPECT_TRUE(key(9));
    EXPECT_EQ(movie->GetFocusedObject(0), at(1));
    MovieImpl::Event up;
    up.Type = MovieImpl::Event_KeyUp;
    up.KeyCode = 16;
    movie->HandleEvent(up);
    EXPECT_EQ(movie->GetKeyboardState(0).GetModifiers(), 0);

    movie->SetFocus(at(2), 0);
    EXPECT_FALSE(movie->IsFocusRectShown(0)) << "only key moves show the rectangle";
    EXPECT_FALSE(key(39)) << "arrows wait for the rectangle a Tab shows";
    EXPECT_EQ(movie->GetFocusedObject(0), at(2));
    EXPECT_TRUE(key(9));
    EXPECT_TRUE(key(9, EventId::Mod_Shift));
    ASSERT_EQ(movie->GetFocusedObject(0), at(2));
    EXPECT_TRUE(key(39));
    EXPECT_EQ(movie->GetFocusedObject(0), at(1)) << "right";
    EXPECT_TRUE(key(37));
    EXPECT_EQ(movie->GetFocusedObject(0), at(2)) << "left";
    EXPECT_TRUE(key(40));
    EXPECT_EQ(movie->GetFocusedObject(0), at(3)) << "down";
    EXPECT_FALSE(key(40)) << "nothing further down";

    at(3)->SetTabIndex(1);
    at(1)->SetTabIndex(2);
    movie->SetFocus(nullptr, 0);
    for (int32_t depth : {3, 1, 3}) {
        EXPECT_TRUE(key(9));
        EXPECT_EQ(movie->GetFocusedObject(0), at(depth)) << "tab index order, depth " << depth;
    }
    EXPECT_FALSE(movie->SetFocus(at(3), 0)) << "already focused";
    EXPECT_FALSE(movie->SetFocus(at(1), MovieImpl::kMaxControllers));

    // An object leaving the display list takes the focus with it.
    movie->GetStage()->RemoveTimelineObject(3);
    EXPECT_EQ(movie->GetFocusedObject(0), nullptr);
}

TEST_F(MovieTest, FocusGroupsMasksAndSwitchesSteerKeyNavigation)
{
    const Bytes tags = Concat({RectangleShape(1, 2, 200, 100), DefineButton2(7, {{15, 1, 1}}), PlaceObject2(1, 7, 0, 0),
                               PlaceObject2(2, 7, 4000, 0), PlaceObject2(3, 7, 8000, 0), ShowFrame(), End()});
    MoviePtr movie = Play(tags);
    ASSERT_TRUE(movie);
    DisplayList& list = movie->GetStage()->GetDisplayList();
    auto at = [&](int32_t depth) { return static_cast<InteractiveObject*>(list.GetAtDepth(depth)); };
    auto tab = [&] {
        MovieImpl::Event e;
        e.Type = MovieImpl::Event_KeyDown;
        e.KeyCode = 9;
        return movie->HandleEvent(e);
    };
    EXPECT_EQ(movie->GetFocusGroupCount(), 1u);
    EXPECT_EQ(at(2)->GetFocusGroupMask(), 0xFFFF) << "the root level's mask is inherited";

    // The middle button may take focus in group 1 only, the others in group 0 only: each group's
    // Tab passes over the other's.
    at(1)->SetFocusGroupMask(0x1);
    at(2)->SetFocusGroupMask(0x2);
    at(3)->SetFocusGroupMask(0x1);
    for (int32_t depth : {1, 3, 1}) {
        EXPECT_TRUE(tab());
        EXPECT_EQ(movie->GetFocusedObject(0), at(depth)) << depth;
    }
    ASSERT_TRUE(movie->SetControllerFocusGroup(1, 1));
    EXPECT_EQ(movie->GetFocusGroupCount(), 2u);
    EXPECT_EQ(movie->GetControllerMaskByFocusGroup(1), 0x2u);
    EXPECT_TRUE(movie->MoveFocusByTab(1, false));
    EXPECT_EQ(movie->GetFocusedObject(1), at(2));

    // A look-up moves nothing; the disable switch stops Tab altogether.
    MovieImpl::FocusQuery q;
    q.Start = at(1);
    EXPECT_EQ(movie->FindFocusTarget(q), at(3));
    q.Shift = true;
    EXPECT_EQ(movie->FindFocusTarget(q), at(3)) << "backwards wraps";
    EXPECT_EQ(movie->GetFocusedObject(0), at(1));
    movie->SetFocusKeysDisabled(true);
    EXPECT_FALSE(tab());
    EXPECT_EQ(movie->GetFocusedObject(0), at(1));
    movie->SetFocusKeysDisabled(false);

    // Out of range: refused, and the table keeps what it had.
    EXPECT_FALSE(movie->SetControllerFocusGroup(16, 0));
    EXPECT_FALSE(movie->SetControllerFocusGroup(0, 16));
    EXPECT_EQ(movie->GetControllerFocusGroup(16), 0u);
    EXPECT_EQ(movie->GetFocusGroupCount(), 2u);
}

TEST_F(MovieTest, DraggedSpritesFollowThePointerInTheirSlot)
{
    MoviePtr movie = Play(Concat({RectangleShape(1, 2, 200, 100), DefineSprite(5, 1, Concat({PlaceObject2(1, 1), ShowFrame(), End()})),
                                  PlaceObject2(1, 5), ShowFrame(), End()}));
    ASSERT_TRUE(movie);
    movie->SetScaleMode(MovieImpl::SM_ExactFit);
    movie->SetViewport(Viewport(550, 400));
    auto* sprite = static_cast<Sprite*>(movie->GetStage()->GetDisplayList().GetAtDepth(1));
    ASSERT_NE(sprite, nullptr);
    struct Case {
        const char* Name;
        uint8_t LockCenter, Bounded;
        float OffsetX;
        double X, Y;
    };
    const Case cases[] = {
        {"locked to the pointer", 1, 0, 200, 100, 50},
        {"keeping the grab offset", 0, 0, 200, 90, 50},
        {"inside its bounds", 1, 1, 0, 50, 25},
    };
    for (const Case& c : cases) {
        MovieImpl::DragState d;
        d.pSprite = sprite;
        d.LockCenter = c.LockCenter;
        d.Bounded = c.Bounded;
        d.Left = 0, d.Top = 0, d.Right = 1000, d.Bottom = 500;
        d.OffsetX = c.OffsetX;
        d.MouseIndex = 0;
        movie->SetDragState(d);
        EXPECT_TRUE(movie->IsDragging(0));
        MovieImpl::Event e;
        e.Type = MovieImpl::Event_MouseMove;
        e.X = 100;
        e.Y = 50;
        movie->HandleEvent(e);
        movie->Advance(0, 2, false);
        EXPECT_DOUBLE_EQ(sprite->GetX(), c.X) << c.Name;
        EXPECT_DOUBLE_EQ(sprite->GetY(), c.Y) << c.Name;
    }
    movie->StopDrag(0);
    EXPECT_FALSE(movie->IsDragging(0));
    EXPECT_EQ(movie->GetDragState(0).MouseIndex, -1);
    EXPECT_FALSE(movie->IsDragging(1));
}

TEST(EventIdTest, KeyCodesGiveUsKeyboardCharacters)
{
    struct Case {
        uint32_t Key;
        uint8_t Modifiers;
        uint32_t Char;
    };
    const uint8_t shift = EventId::Mod_Shift, caps = EventId::Mod_CapsLock;
    const Case cases[] = {
        {32, 0, ' '},      {48, 0, '0'},      {48, shift, ')'},     {50, shift, '@'},         {65, 0, 'a'},
        {65, shift, 'A'},  {65, caps, 'A'},   {65, shift | caps, 'a'}, {96, shift, '0'},      {106, 0, '*'},
        {107, 0, '+'},     {108, 0, 0},       {111, 0, '/'},        {186, 0, ';'},            {186, shift, ':'},
        {192, shift, '~'}, {219, 0, '['},     {220, shift, '|'},    {222, 0, '\''},           {222, shift, '"'},
        {193, 0, 0},       {13, 0, 0},        {112, 0, 0},          {223, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EventId::ConvertKeyCodeToAscii(c.Key, c.Modifiers), c.Char) << c.Key << "/" << int(c.Modifiers);
}

TEST(KeyboardStateTest, ModifiersFollowHeldKeysAndToggledLocks)
{
    struct Step {
        bool Down;
        uint32_t Key;
        uint8_t Modifiers;
    };
    const Step steps[] = {
        {true, 16, 0x01},  {true, 17, 0x03},  {true, 18, 0x07},  {false, 16, 0x06}, {false, 17, 0x04},
        {false, 18, 0x00}, {true, 20, 0x08},  {false, 20, 0x08}, {true, 144, 0x18}, {true, 145, 0x38},
        {true, 20, 0x30},  {true, 65, 0x30},  {false, 99, 0x30}, {true, 144, 0x20}, {true, 145, 0x00},
    };
    KeyboardState k;
    for (const Step& s : steps) {
        if (s.Down) k.OnKeyDown(s.Key);
        else k.OnKeyUp(s.Key);
        EXPECT_EQ(k.GetModifiers(), s.Modifiers) << (s.Down ? "down " : "up ") << s.Key;
    }
}

TEST_F(MovieTest, GeometrySettersRoundAndIgnoreWhatScriptsCannotMean)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* Name;
        void (*Set)(DisplayObject*, double);
        double (*Get)(DisplayObject*);
        double Value;
        double Expected;
    };
    auto setX = [](DisplayObject* o, double v) { o->SetX(v); };
    auto getX = [](DisplayObject* o) { return o->GetX(); };
    auto setRot = [](DisplayObject* o, double v) { o->SetRotation(v); };
    auto getRot = [](DisplayObject* o) { return o->GetRotation(); };
    auto setScale = [](DisplayObject* o, double v) { o->SetXScale(v); };
    auto getScale = [](DisplayObject* o) { return o->GetXScale(); };
    auto setAlpha = [](DisplayObject* o, double v) { o->SetAlpha(v); };
    auto getAlpha = [](DisplayObject* o) { return o->GetAlpha(); };
    auto setWidth = [](DisplayObject* o, double v) { o->SetWidth(v); };
    auto getWidth = [](DisplayObject* o) { return o->GetWidth(); };
    const Case cases[] = {
        {"x to whole twips", setX, getX, 1.26, 1.25},
        {"x floors", setX, getX, -0.01, -0.05},
        {"x ignores NaN", setX, getX, nan, 0},
        {"x takes infinity as 0", setX, getX, inf, 0},
        {"rotation folds above 180", setRot, getRot, 190, -170},
        {"rotation folds below -180", setRot, getRot, -190, 170},
        {"rotation 540", setRot, getRot, 540, 180},
        {"rotation ignores NaN", setRot, getRot, nan, 0},
        {"scale", setScale, getScale, 50, 50},
        {"scale ignores infinity", setScale, getScale, inf, 100},
        {"alpha without limit", setAlpha, getAlpha, 150, 150},
        {"alpha ignores NaN", setAlpha, getAlpha, nan, 100},
        {"width scales the shape", setWidth, getWidth, 20, 20},
        {"width ignores minus infinity", setWidth, getWidth, -inf, 10},
        {"width takes infinity as 0", setWidth, getWidth, inf, 0},
    };
    for (const Case& c : cases) {
        MoviePtr movie = Play(OneShape());
        ASSERT_TRUE(movie);
        DisplayObject* shape = movie->GetStage()->GetDisplayList().GetAtDepth(1);
        ASSERT_NE(shape, nullptr);
        c.Set(shape, c.Value);
        EXPECT_NEAR(c.Get(shape), c.Expected, 1e-4) << c.Name;
    }
}

TEST_F(MovieTest, Scale9GridsFiltersAndCacheAsBitmapReachTheRenderNode)
{
    MoviePtr movie = Play(OneShape());
    ASSERT_TRUE(movie);
    DisplayObject* shape = movie->GetStage()->GetDisplayList().GetAtDepth(1);
    Render::TreeNode* node = shape->PeekRenderNode();
    ASSERT_NE(node, nullptr);
    shape->SetScale9Grid({20, 20, 180, 80});
    EXPECT_EQ(node->GetScale9Grid(), (Render::RectF{20, 20, 180, 80}));
    shape->SetScale9Grid({50, 0, 40, 10});
    EXPECT_EQ(shape->GetScale9Grid(), Render::RectF()) << "an empty grid removes it";
    EXPECT_EQ(node->GetScale9Grid(), Render::RectF());

    EXPECT_FALSE(shape->GetCacheAsBitmap());
    shape->SetCacheAsBitmap(true);
    ASSERT_NE(shape->GetFilters(), nullptr) << "a set made for the marker";
    EXPECT_TRUE(shape->GetCacheAsBitmap());
    shape->SetCacheAsBitmap(false);
    EXPECT_EQ(shape->GetFilters(), nullptr);

    Render::BlurFilterParams params;
    params.BlurX = params.BlurY = 4;
    auto filter = Ptr<Render::BlurFilter>::Adopt(new Render::BlurFilter(params));
    auto blur = Ptr<Render::FilterSet>::Adopt(new Render::FilterSet(filter.Get()));
    shape->SetFilters(blur.Get());
    EXPECT_EQ(shape->GetFilters(), blur.Get());
    EXPECT_NE(node->GetState(Render::StateData::State_Filter), nullptr);
    auto none = Ptr<Render::FilterSet>::Adopt(new Render::FilterSet());
    shape->SetFilters(none.Get());
    EXPECT_EQ(shape->GetFilters(), nullptr) << "a set without filters removes them";
    EXPECT_EQ(node->GetState(Render::StateData::State_Filter), nullptr);
}

TEST_F(MovieTest, InvokeWithoutAScriptRootLogsAndFails)
{
    MoviePtr movie = Play(OneShape());
    ASSERT_TRUE(movie);
    EXPECT_FALSE(movie->Invoke("root.Resize", "%d, %d", 1, 2));
    EXPECT_TRUE(Log->Has("root.Resize"));
}
