// The viewport's state and events: settings, playback and time, takes and cameras.
#include "tests/viewer/ViewportTestSupport.h"

#include "viewer/render/Renderer.h"

#include <cmath>
#include <cstring>

namespace {

using namespace ViewerTest;
using namespace Tessarin;
using Events = std::vector<std::string>;

class ViewportStateTest : public ViewportFixture {};

TEST_F(ViewportStateTest, ANewViewportStartsStoppedOnAFiveSecondSpan)
{
    Open(false);
    QelTime start, end;
    viewport->GetTimeSpan(start, end);
    EXPECT_EQ(start, QelTime(0));
    EXPECT_EQ(end, QelTime(5 * QelTime::kTicksPerSecond));
    EXPECT_EQ(viewport->GetCurrentTime(), QelTime(0));
    EXPECT_FALSE(viewport->IsPlaying());
    EXPECT_TRUE(viewport->GetLoopEnable());
    EXPECT_TRUE(viewport->GetSnapOnFramesEnable());
    EXPECT_EQ(viewport->GetTimeMode(), 3);
    EXPECT_EQ(viewport->GetTimeProtocol(), 1);
    EXPECT_EQ(QelTime::GetGlobalTimeProtocol(), QelTimeProtocol::FrameCount);
    EXPECT_EQ(viewport->GetTakeCount(), 1);
    EXPECT_STREQ(viewport->GetTakeName(0).Buffer(), "Take 001");
    EXPECT_STREQ(viewport->GetCameraName(0).Buffer(), "No Camera");
    EXPECT_STREQ(viewport->GetSceneName().Buffer(), "Empty Scene");
    EXPECT_EQ(viewport->GetInterfaceScale(), 1.0f);
    EXPECT_EQ(viewport->GetUIManager(), nullptr);
    EXPECT_FALSE(viewport->IsReady());
}

TEST_F(ViewportStateTest, WithoutRendererOnlyTheViewportsOwnSettingsChange)
{
    Open(false);
    viewport->SetShadingMode(0);
    viewport->SetShowGrid(false);
    viewport->ToggleLights();
    viewport->CycleDisplayMode();
    EXPECT_EQ(TakeEvents(), Events{});
    viewport->SetLoopEnable(false);
    viewport->SetSnapOnFramesEnable(false);
    viewport->SetTimeProtocol(0);
    viewport->SetInterfaceScale(1.5f);
    EXPECT_EQ(TakeEvents(), (Events{"3", "5:1", "3", "5:2", "3", "5:0", "3", "5:16"}));
    EXPECT_FALSE(viewport->GetLoopEnable());
    EXPECT_FALSE(viewport->GetSnapOnFramesEnable());
    EXPECT_EQ(QelTime::GetGlobalTimeProtocol(), QelTimeProtocol::SMPTE);
    // The scale lives in the UI manager: without one it stays 1.
    EXPECT_EQ(viewport->GetInterfaceScale(), 1.0f);
}

TEST_F(ViewportStateTest, EverySettingStoresThenTellsTheViewsThenSavesThenReevaluates)
{
    Open();
    ASSERT_TRUE(viewport->Load(nullptr));
    const struct {
        void (*set)(Viewport&);
        bool (*check)(const Renderer&);
        int index;
    } cases[] = {
        {[](Viewport& v) { v.SetShowGrid(false); }, [](const Renderer& r) { return !r.ShowGrid; }, 3},
        {[](Viewport& v) { v.SetShowAxis(true); }, [](const Renderer& r) { return r.ShowAxis; }, 4},
        {[](Viewport& v) { v.SetShowStatistics(true); }, [](const Renderer& r) { return r.ShowStatistics; }, 5},
        {[](Viewport& v) { v.SetDisplayMode(2); }, [](const Renderer& r) { return r.DisplayMode == 2; }, 6},
        {[](Viewport& v) { v.SetLightsEnable(false); }, [](const Renderer& r) { return !r.LightsEnable; }, 7},
        {[](Viewport& v) { v.SetShadowsEnable(false); }, [](const Renderer& r) { return !r.ShadowsEnable; }, 8},
        {[](Viewport& v) { v.SetShadingMode(1); }, [](const Renderer& r) { return r.ShadingMode == 1; }, 9},
        {[](Viewport& v) { v.SetWireframeOverlayEnable(true); },
         [](const Renderer& r) { return r.WireframeOverlayEnable; }, 10},
        {[](Viewport& v) { v.SetTessellationEnable(true); }, [](const Renderer& r) { return r.TessellationEnable; }, 11},
        {[](Viewport& v) { v.SetTessellationMode(0); }, [](const Renderer& r) { return r.TessellationMode == 0; }, 12},
        {[](Viewport& v) { v.SetTessellationFactor(7.5f); },
         [](const Renderer& r) { return r.TessellationFactor == 7.5f; }, 13},
        {[](Viewport& v) { v.SetDeformationsEnable(false); }, [](const Renderer& r) { return !r.DeformationsEnable; }, 14},
        {[](Viewport& v) { v.SetVerticalSyncEnable(false); },
         [](const Renderer& r) { return !r.GetVerticalSyncEnable(); }, 15},
        {[](Viewport& v) { v.SetCullingEnable(false); }, [](const Renderer& r) { return !r.CullingEnable; }, 17},
        {[](Viewport& v) { v.ToggleLights(); }, [](const Renderer& r) { return r.LightsEnable; }, 7},
        {[](Viewport& v) { v.ToggleShadows(); }, [](const Renderer& r) { return r.ShadowsEnable; }, 8},
        {[](Viewport& v) { v.ToggleWireframeOverlay(); }, [](const Renderer& r) { return !r.WireframeOverlayEnable; }, 10},
        {[](Viewport& v) { v.ToggleTessellation(); }, [](const Renderer& r) { return !r.TessellationEnable; }, 11},
    };
    for (const auto& c : cases) {
        renderer->EvaluateDrawObjects(QelTime(0));
        ASSERT_EQ(renderer->GetLastEvaluatedTime(), QelTime(0));
        TakeEvents();
        c.set(*viewport);
        EXPECT_TRUE(c.check(*renderer)) << c.index;
        EXPECT_EQ(TakeEvents(), (Events{"3", "5:" + std::to_string(c.index)})) << c.index;
        EXPECT_EQ(renderer->GetLastEvaluatedTime(), QelTime(QelTime::kInfinite)) << c.index;
    }
}

TEST_F(ViewportStateTest, DisplayModesCycleThroughThreeFromAnyStoredValue)
{
    Open();
    const struct {
        int stored;
        int next;
    } cases[] = {{0, 1}, {1, 2}, {2, 0}, {7, 2}, {-1, 0}};
    for (const auto& c : cases) {
        renderer->DisplayMode = c.stored;
        viewport->CycleDisplayMode();
        EXPECT_EQ(renderer->DisplayMode, c.next) << c.stored;
    }
}

// Playback over a take of the given span (seconds).
class ViewportPlaybackTest : public ViewportFixture {
protected:
    void OpenSpan(double start, double end)
    {
        Open();
        if (IsSkipped()) return;
        ASSERT_TRUE(LoadBuilt([=](QelScene* scene) {
            scene->GetGlobalSettings()->SetTimeMode(QelTimeMode::Frames60);
            AddStack(scene, "Take", start, end);
        }));
        ASSERT_EQ(viewport->GetTimeMode(), int(QelTimeMode::Frames60));
        ASSERT_NE(viewport->GetCurrentTake(), nullptr);
    }
};

TEST_F(ViewportPlaybackTest, LoopingRestartsExactlyAtTheStart)
{
    OpenSpan(1.0, 2.0);
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(1.0));
    viewport->Play();
    viewport->Update(0.5f);
    EXPECT_NEAR(viewport->GetCurrentTime().GetSeconds(), 1.5, 1.0 / 60);
    // Past the end by any amount: the start, not the start plus the overshoot.
    viewport->Update(0.9f);
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(1.0));
    EXPECT_EQ(viewport->GetRawTime(), Seconds(1.0));
    EXPECT_TRUE(viewport->IsPlaying());
}

TEST_F(ViewportPlaybackTest, WithoutLoopPlaybackStopsOnTheEnd)
{
    // 1.012 s lies between frames: snapping goes to the next frame, limiting brings it back.
    OpenSpan(0.0, 1.012);
    viewport->SetLoopEnable(false);
    viewport->Play();
    viewport->Update(3.0f);
    EXPECT_FALSE(viewport->IsPlaying());
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(1.012));
    // Nearer to the frame before the end: that frame.
    viewport->SetTime(Seconds(1.003));
    EXPECT_EQ(viewport->GetCurrentTime(), QelTime(60 * QelTime::GetTicksPerFrame()));
    // Without snapping the raw time is shown.
    viewport->SetSnapOnFramesEnable(false);
    viewport->SetTime(Seconds(0.123));
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(0.123));
}

TEST_F(ViewportPlaybackTest, TheTimeSliderWaitsWhilePlayingAndIgnoresTinyMoves)
{
    OpenSpan(0.0, 10.0);
    viewport->SetTimeFromFrames(30.0);
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(0.5));
    viewport->SetTimeFromFrames(30.0 + 5e-7);
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(0.5));
    viewport->Play();
    viewport->SetTimeFromFrames(90.0);
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(0.5));
    viewport->Pause();
    viewport->SetTimeFromFrames(90.0);
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(1.5));
    EXPECT_DOUBLE_EQ(viewport->GetCurrentFrame(), 90.0);
}

TEST_F(ViewportPlaybackTest, SteppingStopsAndMovesOneFrameWithinTheSpan)
{
    OpenSpan(0.0, 1.0);
    const QelTime frame(QelTime::GetTicksPerFrame());
    viewport->Play();
    viewport->StepForward();
    EXPECT_FALSE(viewport->IsPlaying());
    EXPECT_EQ(viewport->GetCurrentTime(), frame);
    viewport->StepBackward();
    viewport->StepBackward();
    EXPECT_EQ(viewport->GetCurrentTime(), QelTime(0));
    viewport->GoToEnd();
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(1.0));
    viewport->StepForward();
    EXPECT_EQ(viewport->GetCurrentTime(), Seconds(1.0));
    // Going to either end keeps playing.
    viewport->Play();
    viewport->GoToStart();
    EXPECT_TRUE(viewport->IsPlaying());
    EXPECT_EQ(viewport->GetCurrentTime(), QelTime(0));
}

TEST_F(ViewportPlaybackTest, AReversedTakeKeepsEveryTimeOnOneOfItsBounds)
{
    OpenSpan(4.0, 2.0);
    const QelTime bounds[2] = {Seconds(4.0), Seconds(2.0)};
    auto onBound = [&](QelTime t) { return t == bounds[0] || t == bounds[1]; };
    viewport->GoToStart();
    EXPECT_TRUE(onBound(viewport->GetCurrentTime()));
    viewport->GoToEnd();
    EXPECT_TRUE(onBound(viewport->GetCurrentTime()));
    viewport->SetTime(Seconds(3.0));
    EXPECT_TRUE(onBound(viewport->GetCurrentTime()));
    viewport->Play();
    viewport->Update(0.25f);
    EXPECT_TRUE(onBound(viewport->GetCurrentTime()));
    viewport->StepBackward();
    EXPECT_TRUE(onBound(viewport->GetCurrentTime()));
}

TEST_F(ViewportPlaybackTest, TimeTextsStartAtTheLargestFieldTheTakeNeeds)
{
    Open();
    ASSERT_TRUE(LoadBuilt([](QelScene* scene) {
        scene->GetGlobalSettings()->SetTimeMode(QelTimeMode::Frames60);
        AddStack(scene, "Short", 0.0, 59.0);
        AddStack(scene, "Minutes", 0.0, 120.0);
        AddStack(scene, "Hours", 0.0, 7200.0);
    }));
    EXPECT_EQ(viewport->GetTimeTextScale(), 2);
    viewport->SetTake(1);
    EXPECT_EQ(viewport->GetTimeTextScale(), 1);
    viewport->SetTake(2);
    EXPECT_EQ(viewport->GetTimeTextScale(), 0);

    // One cached text per query, made again only when the time changes.
    viewport->SetTake(0);
    viewport->SetTimeProtocol(1);
    viewport->SetTime(Seconds(1.0));
    const std::string first = viewport->GetCurrentTimeText();
    EXPECT_EQ(first, "60");
    const char* again = viewport->GetCurrentTimeText();
    EXPECT_EQ(first, again);
    viewport->SetTime(Seconds(2.0));
    EXPECT_STREQ(viewport->GetCurrentTimeText(), "120");
    EXPECT_STREQ(viewport->GetEndTimeText(), "3540");
}

TEST_F(ViewportStateTest, TakesFollowTheActiveNameAndCycle)
{
    Open();
    // The active name matches two stacks: the later one is current.
    ASSERT_TRUE(LoadBuilt([](QelScene* scene) {
        AddStack(scene, "Walk", 0.0, 2.0);
        AddStack(scene, "Run", 0.0, 3.0);
        AddStack(scene, "Run", 0.0, 4.0);
        scene->ActiveAnimStackName.Set(QelString("Run"));
    }));
    ASSERT_EQ(viewport->GetTakeCount(), 3);
    EXPECT_EQ(viewport->GetTakeIndex(), 2);
    EXPECT_STREQ(viewport->GetTakeName(0).Buffer(), "Walk");
    EXPECT_STREQ(viewport->GetTakeName(7).Buffer(), "Take 001");
    QelTime start, end;
    viewport->GetTimeSpan(start, end);
    EXPECT_EQ(end, Seconds(4.0));
    EXPECT_EQ(viewport->GetScene()->GetCurrentAnimationStack(), viewport->GetCurrentTake());

    TakeEvents();
    viewport->SetTake(2);
    viewport->SetTake(-1);
    viewport->SetTake(3);
    EXPECT_EQ(TakeEvents(), Events{});
    viewport->NextTake();
    EXPECT_EQ(viewport->GetTakeIndex(), 0);
    EXPECT_EQ(TakeEvents(), Events{"3"});
    viewport->GetTimeSpan(start, end);
    EXPECT_EQ(end, Seconds(2.0));

    // No name matches: the first stack.
    ASSERT_TRUE(LoadBuilt([](QelScene* scene) {
        AddStack(scene, "A", 0.0, 1.0);
        AddStack(scene, "B", 0.0, 1.0);
        scene->ActiveAnimStackName.Set(QelString("C"));
    }));
    EXPECT_EQ(viewport->GetTakeIndex(), 0);

    // A single take does not cycle; no take plays five seconds.
    ASSERT_TRUE(LoadBuilt([](QelScene* scene) { AddStack(scene, "Only", 0.0, 1.0); }));
    TakeEvents();
    viewport->NextTake();
    EXPECT_EQ(TakeEvents(), Events{});
    ASSERT_TRUE(LoadBuilt([](QelScene*) {}));
    EXPECT_EQ(viewport->GetCurrentTake(), nullptr);
    viewport->GetTimeSpan(start, end);
    EXPECT_EQ(end, Seconds(5.0));
}

TEST_F(ViewportStateTest, CamerasAreTheFourProducersThenTheScenesOwnPerspectiveCameras)
{
    Open();
    ASSERT_TRUE(LoadBuilt([](QelScene* scene) {
        AddCamera(scene, "Orthographic", 1);
        AddCamera(scene, "Shot");
        AddCamera(scene, "Producer Top");
        AddCamera(scene, "Camera Switcher");
        AddCamera(scene, "Close");
        scene->GetGlobalSettings()->SetDefaultCamera("Close");
    }));
    const char* expected[] = {"Perspective", "Top", "Front", "Left", "Shot", "Close"};
    ASSERT_EQ(viewport->GetCameraCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(viewport->GetCameraName(i).Buffer(), expected[i]) << i;
    EXPECT_STREQ(viewport->GetCameraName(6).Buffer(), "No Camera");
    // The default camera is current, and the manipulator drives it.
    EXPECT_EQ(viewport->GetCameraIndex(), 5);
    QelCameraManipulator* manipulator = viewport->GetCameraManipulator();
    ASSERT_NE(manipulator, nullptr);
    EXPECT_STREQ(manipulator->GetName(), "QelPlayerCameraManipulator");
    EXPECT_EQ(manipulator->Camera.GetSourceObject(), viewport->GetCameras()[5]);
    EXPECT_EQ(manipulator->ViewportWidth.Get<float>(), 64.0f);
    for (int i = 0; i < viewport->GetCameraCount(); ++i) {
        const QelCamera* camera = viewport->GetCameras()[i];
        EXPECT_EQ(camera->NearPlane.Get<double>(), 1.0);
        EXPECT_EQ(camera->FarPlane.Get<double>(), 1000.0);
    }

    TakeEvents();
    viewport->SetCamera(5);
    viewport->SetCamera(9);
    EXPECT_EQ(TakeEvents(), Events{});
    viewport->NextCamera();
    EXPECT_EQ(viewport->GetCameraIndex(), 0);
    EXPECT_EQ(renderer->GetCurrentCamera(), viewport->GetCameras()[0]);
    EXPECT_EQ(manipulator->Camera.GetSourceObject(), viewport->GetCameras()[0]);
    EXPECT_EQ(TakeEvents(), Events{"3"});

    // No default camera named: the producer perspective.
    ASSERT_TRUE(LoadBuilt([](QelScene* scene) { AddCamera(scene, "Shot"); }));
    EXPECT_EQ(viewport->GetCameraIndex(), 0);
}

} // namespace
