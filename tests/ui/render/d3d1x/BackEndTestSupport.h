// The UI back end's test fixture: an offscreen device with a small colour and depth-stencil
// target, the HAL on it, a 2D renderer and a render tree to draw; frames are read back and
// compared with golden PNG images in data/ (ORV_UPDATE_GOLDEN=1 writes them from what is drawn)
// or with colours worked out on the CPU.
#pragma once

#include "tests/ui/render/core/RenderTestSupport.h"
#include "tests/ui/render/shapes/ShapeBuilders.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxView.h"
#include "ui/kernel/SysFile.h"
#include "ui/render/core/RTHandle.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/d3d1x/HAL.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/ImageSource.h"
#include "ui/render/image/PNGFileReader.h"
#include "ui/render/image/PNGFileWriter.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/shapes/ShapeMeshProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace BackEndTest {

namespace Gfx = Platform::Gfx;
using namespace Vantorium::Render;

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Reads a PNG written by WriteGolden into RGBA bytes; empty when it cannot.
inline std::vector<Rgba> ReadPng(const std::string& path, uint32_t* width, uint32_t* height)
{
    std::vector<Rgba> out;
    auto* file = new Vantorium::SysFile(Vantorium::String(path.c_str()));
    ImageCreateArgs args;
    args.Format = Image_R8G8B8A8;
    ImageSource* source = file->IsValid() ? PNG::FileReader::Instance.ReadSource(file, args) : nullptr;
    file->Release();
    if (!source) return out;
    args.Use = 0x40; // decode now, into a raw image
    Image* image = source->CreateImage(args);
    source->Release();
    if (image && image->GetImageKind() == ImageKind_Raw) {
        const ImagePlane& p = static_cast<RawImage*>(image)->GetData().Planes[0];
        *width = p.Width;
        *height = p.Height;
        out.resize(size_t(p.Width) * p.Height);
        for (uint32_t y = 0; y < p.Height; ++y) std::memcpy(&out[size_t(y) * p.Width], p.Data + y * p.Pitch, p.Width * 4);
    }
    if (image) image->Release();
    return out;
}

inline bool WritePng(const std::string& path, std::vector<Rgba> pixels, uint32_t width, uint32_t height)
{
    ImagePlane plane{width, height, uint64_t(width) * 4, pixels.size() * 4, &pixels[0].r};
    ImageData data;
    data.SetExternal(Image_R8G8B8A8, 1, &plane, 1, false);
    auto* file = new Vantorium::SysFile(Vantorium::String(path.c_str()),
                                        Vantorium::File::Open_Write | Vantorium::File::Open_Truncate);
    const bool ok = file->IsValid() && PNG::FileWriter::Instance.Write(file, data);
    file->Close();
    file->Release();
    return ok;
}

// A camera F pixels in front of a View x View pixel view, looking at its centre, and nodes turned
// about the vertical line through the centre: the view-projection of twips the tree takes, and
// where, by the same geometry worked out on the CPU, a screen pixel lands on a turned node.
struct Perspective {
    float F = 40, View = 32;

    Matrix4x4 ViewProjection() const
    {
        Matrix4x4 p;
        p.M[0][0] = 2 / (20 * View);
        p.M[0][3] = -1;
        p.M[1][1] = -2 / (20 * View);
        p.M[1][3] = 1;
        p.M[2][2] = 0;
        p.M[3][2] = 1 / (20 * F); // w = 1 + z / F (z in pixels)
        return p;
    }
    // Turned by angle (radians) about x = View / 2: the right side comes towards the camera.
    Matrix3x4 Turn(float angle) const
    {
        const float c = std::cos(angle), s = std::sin(angle), cx = View / 2 * 20;
        Matrix3x4 m;
        m.M[0][0] = c, m.M[0][2] = s, m.M[0][3] = cx * (1 - c);
        m.M[2][0] = -s, m.M[2][2] = c, m.M[2][3] = cx * s;
        return m;
    }
    // The node's point (pixels) seen at screen point (sx, sy) under Turn(angle).
    void Unproject(float angle, double sx, double sy, double* x, double* y) const
    {
        const double c = std::cos(angle), s = std::sin(angle), k = View / 2;
        const double d = (sx - k) / (c + (sx - k) * s / F); // x - k, from sx - k = d c / w
        const double w = 1 - d * s / F;
        *x = k + d;
        *y = k + (sy - k) * w;
    }
};

class BackEnd : public RenderContextTest {
protected:
    static constexpr uint32_t Size = 32;

    void SetUp() override
    {
        RenderContextTest::SetUp();
        const Gfx::Result r = Gfx::CreateDevice(nullptr, 0, &Device, nullptr, &DeviceContext);
        if (r == Gfx::Result::Unsupported) GTEST_SKIP() << "no OpenGL 4.5 core context here";
        ASSERT_EQ(r, Gfx::Result::Ok);
        MakeTarget(Size, Size);
        Hal = new D3D1x::HAL();
        D3D1x::HALInitParams params;
        params.pDevice = Device;
        ASSERT_TRUE(Hal->InitHAL(params));
        Renderer = new Renderer2DImpl(Hal, nullptr, GlyphFactory);
        Root = TreeRoot::Create(Context);
        SetViewport(Size, Size);
        Handle = RTHandle(Root);
    }
    void TearDown() override
    {
        for (TreeNode* n : Nodes) n->Release();
        Nodes.clear();
        if (Root) Root->Release();
        Handle = RTHandle();
        delete Renderer;
        for (MeshProvider_RCImpl* p : Providers) p->Release();
        if (Hal) Hal->Release();
        ReleaseTarget();
        if (DeviceContext) DeviceContext->ClearState();
        Gfx::SafeRelease(DeviceContext);
        Gfx::SafeRelease(Device);
        RenderContextTest::TearDown();
    }

    void MakeTarget(uint32_t w, uint32_t h)
    {
        Width = w;
        Height = h;
        Gfx::Texture2DDesc d;
        d.width = w;
        d.height = h;
        d.format = Gfx::Format::R8G8B8A8_Unorm;
        d.bindFlags = Gfx::BindRenderTarget | Gfx::BindShaderResource;
        ASSERT_EQ(Device->CreateTexture2D(d, nullptr, &Target), Gfx::Result::Ok);
        ASSERT_EQ(Device->CreateRenderTargetView(Target, nullptr, &TargetView), Gfx::Result::Ok);
        d.format = Gfx::Format::D24_Unorm_S8_Uint;
        d.bindFlags = Gfx::BindDepthStencil;
        ASSERT_EQ(Device->CreateTexture2D(d, nullptr, &Depth), Gfx::Result::Ok);
        ASSERT_EQ(Device->CreateDepthStencilView(Depth, nullptr, &DepthView), Gfx::Result::Ok);
        DeviceContext->OMSetRenderTargets(1, &TargetView, DepthView);
        const float clear[4] = {0, 0, 0, 0};
        DeviceContext->ClearRenderTargetView(TargetView, clear);
        DeviceContext->ClearDepthStencilView(DepthView, Gfx::ClearDepth | Gfx::ClearStencil, 1.0f, 0);
    }
    void ReleaseTarget()
    {
        Gfx::SafeRelease(TargetView);
        Gfx::SafeRelease(DepthView);
        Gfx::SafeRelease(Target);
        Gfx::SafeRelease(Depth);
    }
    void SetViewport(uint32_t w, uint32_t h)
    {
        Viewport v;
        v.BufferWidth = v.Width = int32_t(w);
        v.BufferHeight = v.Height = int32_t(h);
        Root->SetViewport(v);
    }

    template <typename T> T* Keep(T* node)
    {
        Nodes.push_back(node);
        return node;
    }
    TreeShape* Shape(TreeContainer* parent, MeshProvider* provider, const Matrix2x4& m = Matrix2x4())
    {
        TreeShape* s = Keep(TreeShape::Create(Context));
        s->SetMeshProvider(provider);
        s->SetMatrix(m);
        parent->Add(s);
        return s;
    }
    // A float shape of one rectangle (pixels) in a colour, with an optional stroke.
    ShapeDataFloatMP* Rect(float x0, float y0, float x1, float y1, uint32_t color, float strokeWidth = 0,
                           uint32_t strokeColor = 0, uint32_t strokeFlags = 0)
    {
        auto* p = new ShapeDataFloatMP();
        ShapeDataFloat& s = *p->GetShapeData();
        uint32_t fill = 0, stroke = 0;
        if (color) {
            FillStyle fs;
            fs.Color = color;
            s.AddFillStyle(fs);
            fill = 1;
        }
        if (strokeWidth > 0) {
            StrokeStyle ss;
            ss.Width = strokeWidth * 20;
            ss.Color = strokeColor;
            ss.Flags = strokeFlags;
            s.AddStrokeStyle(ss);
            stroke = 1;
        }
        Polygon(s, fill, 0, stroke, Square(x0 * 20, y0 * 20, x1 * 20, y1 * 20));
        p->Finish();
        Providers.push_back(p);
        return p;
    }

    // One frame: capture, take, display; then the target's pixels.
    std::vector<Rgba> Frame()
    {
        EXPECT_TRUE(Context->Capture());
        EXPECT_TRUE(Renderer->BeginFrame());
        if (Handle.NextCapture(Renderer)) Renderer->Display(Handle.GetRenderEntry());
        Renderer->EndFrame();
        return Read();
    }
    std::vector<Rgba> Read()
    {
        Gfx::Texture2DDesc d = Target->GetDesc();
        d.usage = Gfx::Usage::Staging;
        d.bindFlags = 0;
        d.cpuAccessFlags = Gfx::CpuAccessRead;
        Gfx::Texture2D* staging = nullptr;
        std::vector<Rgba> out;
        if (!Gfx::Succeeded(Device->CreateTexture2D(d, nullptr, &staging))) return out;
        DeviceContext->CopyResource(staging, Target);
        Gfx::MappedSubresource m;
        if (Gfx::Succeeded(DeviceContext->Map(staging, 0, Gfx::MapType::Read, 0, &m))) {
            out.resize(size_t(d.width) * d.height);
            for (uint32_t y = 0; y < d.height; ++y)
                std::memcpy(&out[size_t(y) * d.width], static_cast<uint8_t*>(m.data) + size_t(y) * m.rowPitch, d.width * 4);
            DeviceContext->Unmap(staging, 0);
        }
        staging->Release();
        return out;
    }
    Rgba At(const std::vector<Rgba>& pixels, uint32_t x, uint32_t y) const { return pixels[size_t(y) * Width + x]; }

    // Compares a frame with data/<name>.png, every channel within tolerance.
    void ExpectGolden(const std::string& name, const std::vector<Rgba>& pixels, int tolerance = 3)
    {
        const std::string path = std::string(ORV_TEST_DATA_DIR) + "/" + name + ".png";
        const char* update = std::getenv("ORV_UPDATE_GOLDEN");
        if (update && std::strcmp(update, "1") == 0) {
            ASSERT_TRUE(WritePng(path, pixels, Width, Height)) << path;
            return;
        }
        uint32_t w = 0, h = 0;
        const std::vector<Rgba> golden = ReadPng(path, &w, &h);
        ASSERT_FALSE(golden.empty()) << "no golden image " << path << " (ORV_UPDATE_GOLDEN=1 writes it)";
        ASSERT_EQ(w, Width);
        ASSERT_EQ(h, Height);
        size_t bad = 0;
        int worst = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const int d = std::max({std::abs(golden[i].r - pixels[i].r), std::abs(golden[i].g - pixels[i].g),
                                    std::abs(golden[i].b - pixels[i].b), std::abs(golden[i].a - pixels[i].a)});
            worst = std::max(worst, d);
            if (d > tolerance) ++bad;
        }
        EXPECT_EQ(bad, 0u) << name << ": worst difference " << worst;
    }

    Gfx::Device* Device = nullptr;
    Gfx::DeviceContext* DeviceContext = nullptr;
    Gfx::Texture2D* Target = nullptr;
    Gfx::Texture2D* Depth = nullptr;
    Gfx::RenderTargetView* TargetView = nullptr;
    Gfx::DepthStencilView* DepthView = nullptr;
    uint32_t Width = 0, Height = 0;
    D3D1x::HAL* Hal = nullptr;
    GlyphCacheFactory GlyphFactory = nullptr; // set before SetUp to draw text
    Renderer2DImpl* Renderer = nullptr;
    TreeRoot* Root = nullptr;
    RTHandle Handle;
    std::vector<TreeNode*> Nodes;
    std::vector<MeshProvider_RCImpl*> Providers;
};

} // namespace BackEndTest
