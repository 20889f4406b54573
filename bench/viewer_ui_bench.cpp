// The overlay's cost: a frame of the sample scene (viewport update, scene and overlay drawn, read
// back) with the HUD and message views advanced and drawn, next to the same frame with every view
// hidden, in ms on the machine's GL (llvmpipe on the build machines); and one HUD Refresh (camera
// and take lists, switches, time) with 12 cameras in the scene, in µs.
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "tests/viewer/ViewerTestReader.h"
#include "viewer/Viewport.h"
#include "viewer/render/Renderer.h"
#include "viewer/ui/HUDView.h"
#include "viewer/ui/UIManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarin;

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

struct Stage {
    std::unique_ptr<Viewport> viewport;
    Renderer* renderer = nullptr;
    UIManager* ui = nullptr;
    bool ok = false;

    explicit Stage(const char* file)
    {
        viewport = std::make_unique<Viewport>();
        RendererInitParams params;
        params.viewport = Platform::Gfx::Viewport{0, 0, float(kWidth), float(kHeight), 0, 1};
        params.fullscreen = false;
        params.VerticalSyncEnable = false;
        if (!viewport->Initialize(params)) return;
        renderer = viewport->GetRenderer();
        ui = viewport->GetUIManager();
        ViewerTest::RegisterSceneSource(viewport->GetManager());
        ok = ui && ui->IsReady() && viewport->Load(file);
    }
};

const char* SampleScene()
{
#ifdef ORV_SAMPLE_SCENE
    return ORV_SAMPLE_SCENE;
#else
    return nullptr;
#endif
}

void Frame(benchmark::State& state, bool overlay)
{
    if (!SampleScene()) return state.SkipWithError("the sample scene is not built");
    Stage stage(SampleScene());
    if (!stage.ok) return state.SkipWithError("no offscreen renderer or no sample scene");
    bool none[kViewCount] = {};
    stage.ui->SetViewsVisible(overlay ? kDefaultViewSet : none);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    auto draw = [&] {
        stage.viewport->Update(1.0f / 60);
        stage.renderer->DrawFrame();
        // Reading the frame back waits for it, the same in both runs.
        return stage.renderer->ReadPixels(pixels.data(), kWidth, kHeight);
    };
    // The movies settle (the HUD's slide, the first layouts) before timing.
    for (int i = 0; i < 10; ++i) draw();
    for (auto _ : state) benchmark::DoNotOptimize(draw());
    state.counters["views"] = overlay ? 2 : 0;
}

void BM_FrameWithHudAndMessage(benchmark::State& state) { Frame(state, true); }
void BM_FrameWithoutViews(benchmark::State& state) { Frame(state, false); }

void BM_HudRefreshTwelveCameras(benchmark::State& state)
{
    ViewerTest::SceneSource::Get().build = [](QelScene* scene) {
        for (int i = 0; i < 12; ++i) {
            const std::string name = "Camera" + std::to_string(i);
            QelCamera* camera = QelCamera::CreateInContainer(scene, name.c_str());
            QelNode* node = QelNode::CreateInContainer(scene, name.c_str());
            node->SetNodeAttribute(camera);
            scene->GetRootNode()->AddChild(node);
        }
    };
    Stage stage("bench.scn");
    ViewerTest::SceneSource::Reset();
    if (!stage.ok) return state.SkipWithError("no offscreen renderer");
    UIViewInstance* hud = stage.ui->GetView(kViewHUD);
    if (!hud || !hud->GetMovie()) return state.SkipWithError("no HUD movie");
    if (stage.viewport->GetCameraCount() < 12) return state.SkipWithError("the cameras did not arrive");
    for (auto _ : state) hud->Refresh();
    state.counters["cameras"] = double(stage.viewport->GetCameraCount());
}

} // namespace

BENCHMARK(BM_FrameWithHudAndMessage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithoutViews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HudRefreshTwelveCameras)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
