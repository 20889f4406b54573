// The UI back end on llvmpipe: frames of 1,000 shapes, all distinct or all the same shape, drawn
// through the 2D renderer and the HAL on an offscreen 640 x 480 target. Each frame is timed in
// two parts: submission (the tree, the queue, batching and the back end, with the graphics
// layer's calls) and the wait for the GPU to finish (llvmpipe rasterising). The same frames on
// the device-free recording back end give the renderer's own share of the submission; the rest
// of it is the back end and the graphics layer. Counters: draw calls per frame and the times.
// A third program draws an unchanged scene of blurred shapes, whose filtered results the back
// end keeps from frame to frame; a fourth the distinct squares filled with a linear gradient of
// opaque stops (a textured fill, smoothed).
#include "tests/ui/render/core/RecordingBackEnd.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxQuery.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxView.h"
#include "tests/ui/render/shapes/ShapeBuilders.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/core/ContextImpl.h"
#include "ui/render/core/RTHandle.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/d3d1x/HAL.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/GradientData.h"
#include "ui/render/shapes/ShapeMeshProvider.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace Vantorium::Render;
namespace Gfx = Platform::Gfx;

namespace {

struct KernelScope {
    KernelScope() { Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton()); }
    ~KernelScope() { Vantorium::System::Destroy(); }
};

constexpr uint32_t Width = 640, Height = 480, Shapes = 1000;

// A tree of small squares over the target (1,000 unless told); distinct shapes differ in size.
// Filtered, each square is blurred by four pixels; with a gradient, each is filled with one.
struct Scene {
    Scene(HAL* hal, bool identical, uint32_t count = Shapes, bool filtered = false, bool gradient = false)
    {
        Context = new ContextImpl(Vantorium::GlobalHeap);
        Renderer = std::make_unique<Renderer2DImpl>(hal);
        Root = TreeRoot::Create(Context);
        Viewport v;
        v.BufferWidth = v.Width = Width;
        v.BufferHeight = v.Height = Height;
        Root->SetViewport(v);
        Root->SetBackgroundColor(0xFF000000);
        Handle = RTHandle(Root);
        FilterSet* blur = nullptr;
        if (filtered) {
            BlurFilterParams p;
            p.BlurX = p.BlurY = 4 * 20;
            auto* f = new BlurFilter(p);
            blur = new FilterSet(f);
            f->Release();
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (identical ? Providers.empty() : true) {
                auto* p = new ShapeDataFloatMP();
                FillStyle fs;
                fs.Color = 0xFF3080F0;
                const float side = 200 + float(i % 97);
                if (gradient) {
                    fs.pFill = Vantorium::Ptr<ComplexFill>::Adopt(new ComplexFill());
                    auto g = Vantorium::Ptr<GradientData>::Adopt(new GradientData(GradientType_Linear, 2, false));
                    g->Records[0].Ratio = 0;
                    g->Records[0].SetARGB(0xFF3080F0);
                    g->Records[1].Ratio = 255;
                    g->Records[1].SetARGB(0xFFF08030);
                    fs.pFill->pGradient = g;
                    // The ramp across the square, padded.
                    fs.pFill->FillMatrix = Matrix2x4{{{1.0f / side, 0, 0, 0}, {0, 1.0f / side, 0, 0}}};
                }
                p->GetShapeData()->AddFillStyle(fs);
                Polygon(*p->GetShapeData(), 1, 0, 0, Square(0, 0, side, side));
                p->Finish();
                Providers.push_back(p);
            }
            TreeShape* s = TreeShape::Create(Context);
            s->SetMeshProvider(Providers.back());
            s->SetMatrix(Matrix2x4::Translation(float(i % 40) * 16 * 20, float(i / 40) * 19 * 20));
            if (blur) s->SetFilters(blur);
            Root->Add(s);
            Nodes.push_back(s);
        }
        if (blur) blur->Release();
    }
    ~Scene()
    {
        for (TreeNode* n : Nodes) n->Release();
        Root->Release();
        Handle = RTHandle();
        Renderer.reset();
        for (ShapeMeshProvider* p : Providers) p->Release();
        delete Context;
    }
    void Frame()
    {
        Context->Capture();
        Renderer->BeginFrame();
        if (Handle.NextCapture(Renderer.get())) Renderer->Display(Handle.GetRenderEntry());
        Renderer->EndFrame();
    }

    ContextImpl* Context;
    std::unique_ptr<Renderer2DImpl> Renderer;
    TreeRoot* Root;
    RTHandle Handle;
    std::vector<TreeNode*> Nodes;
    std::vector<ShapeMeshProvider*> Providers;
};

struct Device {
    Device()
    {
        if (!Gfx::Succeeded(Gfx::CreateDevice(nullptr, 0, &pDevice, nullptr, &pContext))) return;
        Gfx::Texture2DDesc d;
        d.width = Width;
        d.height = Height;
        d.format = Gfx::Format::R8G8B8A8_Unorm;
        d.bindFlags = Gfx::BindRenderTarget | Gfx::BindShaderResource;
        pDevice->CreateTexture2D(d, nullptr, &pTarget);
        pDevice->CreateRenderTargetView(pTarget, nullptr, &pView);
        d.format = Gfx::Format::D24_Unorm_S8_Uint;
        d.bindFlags = Gfx::BindDepthStencil;
        pDevice->CreateTexture2D(d, nullptr, &pDepth);
        pDevice->CreateDepthStencilView(pDepth, nullptr, &pDepthView);
        pContext->OMSetRenderTargets(1, &pView, pDepthView);
        pDevice->CreateQuery(Gfx::QueryDesc{}, &pDone);
    }
    ~Device()
    {
        Gfx::SafeRelease(pDone);
        Gfx::SafeRelease(pView);
        Gfx::SafeRelease(pDepthView);
        Gfx::SafeRelease(pTarget);
        Gfx::SafeRelease(pDepth);
        Gfx::SafeRelease(pContext);
        Gfx::SafeRelease(pDevice);
    }
    // Waits until the GPU has done everything issued so far.
    void Finish()
    {
        pContext->End(pDone);
        uint32_t done = 0;
        while (Gfx::Succeeded(pContext->GetData(pDone, &done, sizeof done, 0)) && !done) {
        }
    }

    Gfx::Device* pDevice = nullptr;
    Gfx::DeviceContext* pContext = nullptr;
    Gfx::Texture2D *pTarget = nullptr, *pDepth = nullptr;
    Gfx::RenderTargetView* pView = nullptr;
    Gfx::DepthStencilView* pDepthView = nullptr;
    Gfx::Query* pDone = nullptr;
};

using Clock = std::chrono::steady_clock;

// Frames of a scene on the device: per frame the submission and GPU times, draw calls and
// filter passes.
void DeviceFrames(benchmark::State& state, bool identical, uint32_t count, bool filtered, bool gradient = false)
{
    KernelScope kernel;
    Device device;
    if (!device.pDone) {
        state.SkipWithError("no OpenGL 4.5 core context");
        return;
    }
    auto* hal = new D3D1x::HAL();
    D3D1x::HALInitParams params;
    params.pDevice = device.pDevice;
    if (!hal->InitHAL(params)) {
        state.SkipWithError("the HAL did not start");
        hal->Release();
        return;
    }
    {
        Scene scene(hal, identical, count, filtered, gradient);
        scene.Frame();
        device.Finish();
        HALStats stats;
        hal->GetStats(&stats, true);
        double submit = 0, wait = 0;
        int64_t frames = 0;
        for (auto _ : state) {
            const Clock::time_point a = Clock::now();
            scene.Frame();
            const Clock::time_point b = Clock::now();
            device.Finish();
            const Clock::time_point c = Clock::now();
            submit += std::chrono::duration<double, std::milli>(b - a).count();
            wait += std::chrono::duration<double, std::milli>(c - b).count();
            ++frames;
        }
        hal->GetStats(&stats, true);
        state.counters["draws_per_frame"] = double(stats.DrawCalls) / double(frames);
        if (filtered) state.counters["filter_passes_per_frame"] = double(stats.FilterPasses) / double(frames);
        state.counters["submit_ms"] = submit / double(frames);
        state.counters["gpu_wait_ms"] = wait / double(frames);
        state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    }
    hal->Release();
}

void FrameOnDevice(benchmark::State& state) { DeviceFrames(state, state.range(0) != 0, Shapes, false); }

// 200 blurred squares that do not change: after the first frame each is drawn from its kept result.
void UnchangedFilteredFrame(benchmark::State& state) { DeviceFrames(state, false, 200, true); }

// The distinct squares filled with a gradient.
void GradientFrameOnDevice(benchmark::State& state) { DeviceFrames(state, false, Shapes, false, true); }

// The renderer's own share: the same frames on a back end that draws nothing.
void FrameOnRecorder(benchmark::State& state)
{
    KernelScope kernel;
    auto* hal = new RecordingHAL();
    hal->Quiet = true;
    hal->Initialize(HALInitParams{});
    {
        Scene scene(hal, state.range(0) != 0);
        scene.Frame();
        const uint64_t before = hal->DrawCalls;
        int64_t frames = 0;
        for (auto _ : state) {
            scene.Frame();
            ++frames;
        }
        state.counters["draws_per_frame"] = double(hal->DrawCalls - before) / double(frames);
    }
    hal->Release();
}

} // namespace

BENCHMARK(FrameOnDevice)->ArgName("identical")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UnchangedFilteredFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GradientFrameOnDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameOnRecorder)->ArgName("identical")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
