// Time per frame of the program as it runs: its window (needs an X display: run under xvfb-run;
// llvmpipe draws) showing the sample scene playing its take with the HUD over it, vertical sync off.
// A fixed number of frames after the movies settle, so runs compare frame for frame.
#include "platform/PlatformFileSystem.h"
#include "viewer/OrvantaApp.h"
#include "viewer/Viewport.h"
#include "viewer/ui/UIManager.h"
#include "viewer/ui/UIViewInstance.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

constexpr int kSettleFrames = 20;
constexpr int kTimedFrames = 60;

void BM_SampleSceneWithHudFrame(benchmark::State& state)
{
#ifndef ORV_SAMPLE_SCENE
    state.SkipWithError("this build makes no sample scene");
#else
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    // Settings of a scratch folder, so a user's do not change what is measured.
    std::string folder;
    Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "orv-frame-bench-", folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    Tessarin::OrvantaApp app;
    if (!app.Init(ORV_SAMPLE_SCENE)) {
        state.SkipWithError("the window or the renderer could not be made");
        return;
    }
    Tessarin::Viewport& viewport = app.GetViewport();
    Tessarin::UIManager* ui = viewport.GetUIManager();
    Tessarin::UIViewInstance* hud = ui ? ui->GetView(Tessarin::kViewHUD) : nullptr;
    if (!hud || !hud->IsVisible()) {
        state.SkipWithError("the HUD is not shown");
        return;
    }
    viewport.SetVerticalSyncEnable(false);
    viewport.Play();
    for (int i = 0; i < kSettleFrames; ++i) app.DrawFrame();
    for (auto _ : state) app.DrawFrame();
    state.counters["frames"] = double(state.iterations());
#endif
}
BENCHMARK(BM_SampleSceneWithHudFrame)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
