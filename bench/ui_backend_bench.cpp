// The UI back end on llvmpipe: frames of 1,000 shapes, all distinct or all the same shape, drawn
// through the 2D renderer and the HAL on an offscreen 640 x 480 target. Each frame is timed in
// two parts: submission (the tree, the queue, batching and the back end, with the graphics
// layer's calls) and the wait for the GPU to finish (llvmpipe rasterising). The same frames on
// the device-free recording back end give the renderer's own share of the submission; the rest
// of it is the back end and the graphics layer. Counters: draw calls per frame and the times.
// A third program draws an unchanged scene of blurred shapes, whose filtered results the back
// end keeps from frame to frame; a fourth the distinct squares filled with a linear gradient of
// opaque stops (a textured fill, smoothed). A fifth draws a small square into a large transparent
// drawable image, as BitmapData.draw does, and waits for the image's pixels each time.
#include "tests/ui/render/core/RecordingBackEnd.h"
#include "tests/ui/render/image/DrawableTestSupport.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxQuery.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxView.h"
#include "tests/ui/render/shapes/ShapeBuilders.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/core/ContextImpl.h"
#include "ui/render/core/Renderer2D.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/RTHandle.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/d3d1x/HAL.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"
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

// A HAL on the device, or null with the benchmark skipped and why.
D3D1x::HAL* StartHal(benchmark::State& state, const Device& device)
{
    if (!device.pDone) {
        state.SkipWithError("no OpenGL 4.5 core context");
        return nullptr;
    }
    auto* hal = new D3D1x::HAL();
    D3D1x::HALInitParams params;
    params.pDevice = device.pDevice;
    if (!hal->InitHAL(params)) {
        state.SkipWithError("the HAL did not start");
        hal->Release();
        return nullptr;
    }
    return hal;
}

// Frames of a scene on the device: per frame the submission and GPU times, draw calls and
// filter passes.
void DeviceFrames(benchmark::State& state, bool identical, uint32_t count, bool filtered, bool gradient = false)
{
    KernelScope kernel;
    Device device;
    D3D1x::HAL* hal = StartHal(state, device);
    if (!hal) return;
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

// A 10 x 10 square drawn at an offset into a 2048 x 2048 transparent image: the cost the image's
// size adds to a small draw. Each draw is waited for on the GPU, so its passes are counted.
void SmallDrawIntoLargeTransparentImage(benchmark::State& state)
{
    constexpr uint32_t Side = 2048;
    KernelScope kernel;
    Device device;
    D3D1x::HAL* hal = StartHal(state, device);
    if (!hal) return;
    {
        auto* front = new Renderer2D(hal);
        TestRenderQueue queue{TestRenderQueue::Immediate};
        queue.Interfaces = RenderInterfaces{hal->GetTextureManager(), hal, front, 0};
        auto* images = new DrawableImageContext(nullptr, &queue);
        auto* movie = new ContextImpl(Vantorium::GlobalHeap);
        TreeContainer* block = TreeContainer::Create(movie);
        auto* provider = new ShapeDataFloatMP();
        FillStyle fs;
        fs.Color = 0xC0F08030;
        provider->GetShapeData()->AddFillStyle(fs);
        Polygon(*provider->GetShapeData(), 1, 0, 0, Square(0, 0, 200, 200));
        provider->Finish();
        TreeShape* shape = TreeShape::Create(movie);
        shape->SetMeshProvider(provider);
        block->Add(shape);
        uint32_t clear = 0x40204080;
        auto* image = new DrawableImage(Image_R8G8B8A8, {Side, Side}, true, &clear, images);
        image->SubmitGetPixel32(0, 0);
        device.Finish();
        int64_t draws = 0;
        for (auto _ : state) {
            const float at = float(100 + (draws % 64) * 20) * 20;
            image->SubmitDrawTree(block, Matrix2x4::Translation(at, at), Cxform(), 0, nullptr);
            device.Finish();
            ++draws;
        }
        image->Release();
        shape->Release();
        block->Release();
        provider->Release();
        images->OnShutdown(true);
        images->Release();
        delete movie;
        front->Release();
    }
    hal->Release();
}

} // namespace

BENCHMARK(FrameOnDevice)->ArgName("identical")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UnchangedFilteredFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GradientFrameOnDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameOnRecorder)->ArgName("identical")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallDrawIntoLargeTransparentImage)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
