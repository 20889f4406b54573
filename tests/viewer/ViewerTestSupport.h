// Shared pieces of the viewer tests: a viewport with an offscreen renderer showing a scene that
// arrived the way files do (the test reader of ViewerTestReader.h, Viewport::Load) and is prepared
// again once the test has filled it (Viewport::Prepare), frames read back and compared with golden
// images (GoldenImage.h).
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxSwapChain.h"
#include "platform/gfx/GfxView.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "viewer/Drawable.h"
#include "viewer/Node.h"
#include "viewer/VertexBuffer.h"
#include "viewer/Viewport.h"
#include "viewer/render/ErrorText.h"
#include "viewer/render/RendererDX11.h"
#include "tests/viewer/GoldenImage.h"
#include "tests/viewer/ViewerTestReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ViewerTest {

using namespace Tessarin;

// Asked once a process: the answer does not change, and each trial device costs a driver start.
inline bool GlAvailable()
{
    static const bool available = [] {
        Platform::Gfx::Device* device = nullptr;
        Platform::Gfx::DeviceContext* context = nullptr;
        const Platform::Gfx::Result r = Platform::Gfx::CreateDevice(nullptr, 0, &device, nullptr, &context);
        Platform::Gfx::SafeRelease(context);
        Platform::Gfx::SafeRelease(device);
        return r != Platform::Gfx::Result::Unsupported;
    }();
    return available;
}

inline void WriteVector(QelProperty& property, double x, double y, double z)
{
    property.Set(QelDouble3(x, y, z));
}

// A viewport with an offscreen renderer of width x height showing an empty scene loaded from a
// test file; the test fills the scene and shows it with Show.
class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override { Open(64, 64); }
    void TearDown() override
    {
        viewport.reset();
        ReleaseAdopted();
        SceneSource::Reset();
    }

    // An own device of the best level, or (level given) a device of that level made here and
    // adopted by the renderer.
    void Open(uint32_t w, uint32_t h, Platform::Gfx::FeatureLevel* level = nullptr)
    {
        using namespace Platform::Gfx;
        if (!GlAvailable()) GTEST_SKIP() << "EGL cannot make an OpenGL 4.5 core context here";
        viewport.reset();
        ReleaseAdopted();
        width = w;
        height = h;
        cameraCount = 0;
        currentCamera = nullptr;
        viewport = std::make_unique<Tessarin::Viewport>();
        RendererInitParams params;
        params.viewport = Platform::Gfx::Viewport{0.0f, 0.0f, float(w), float(h), 0.0f, 1.0f};
        params.window = nullptr;
        params.fullscreen = false;
        if (level) {
            SwapChainDesc desc;
            desc.width = w;
            desc.height = h;
            ASSERT_EQ(CreateDeviceAndSwapChain(level, 1, desc, &adopted.chain, &adopted.device, nullptr,
                                               &adopted.context),
                      Result::Ok);
            Texture2D* back = nullptr;
            ASSERT_EQ(adopted.chain->GetBuffer(0, &back), Result::Ok);
            ASSERT_EQ(adopted.device->CreateRenderTargetView(back, nullptr, &adopted.rtv), Result::Ok);
            back->Release();
            Texture2DDesc z;
            z.width = w;
            z.height = h;
            z.format = Format::D32_Float;
            z.bindFlags = BindDepthStencil;
            ASSERT_EQ(adopted.device->CreateTexture2D(z, nullptr, &adopted.depth), Result::Ok);
            ASSERT_EQ(adopted.device->CreateDepthStencilView(adopted.depth, nullptr, &adopted.dsv), Result::Ok);
            params.device = adopted.device;
            params.context = adopted.context;
            params.swapChain = adopted.chain;
            params.renderTargetView = adopted.rtv;
            params.depthStencilView = adopted.dsv;
        }
        ASSERT_TRUE(viewport->Initialize(params)) << GetErrorText();
        renderer = static_cast<RendererDX11*>(viewport->GetRenderer());
        manager = viewport->GetManager();
        RegisterSceneSource(manager);
        // The scene keeps the process's time mode, which preparation makes global again.
        SceneSource::Get().build = [](QelScene* made) {
            made->GetGlobalSettings()->SetTimeMode(QelTime::GetGlobalTimeMode());
        };
        ASSERT_TRUE(viewport->Load("fixture.scn")) << viewport->GetLoadError().Buffer();
        scene = viewport->GetScene();
        ASSERT_NE(scene, nullptr);
    }

    QelNode* AddNode(const char* name, QelNodeAttribute* attribute, QelNode* parent = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        if (attribute) node->SetNodeAttribute(attribute);
        (parent ? parent : scene->GetRootNode())->AddChild(node);
        return node;
    }

    // A perspective camera at the position looking at the target point; the scene's default
    // camera, so preparation makes it current (the last one added wins).
    QelCamera* AddCamera(double x, double y, double z, double tx = 0, double ty = 0, double tz = 0)
    {
        const std::string name = cameraCount++ == 0 ? "CameraNode" : "CameraNode" + std::to_string(cameraCount);
        QelCamera* camera = QelCamera::CreateInContainer(scene, "Camera");
        QelNode* node = AddNode(name.c_str(), camera);
        QelNode* target = AddNode("CameraTarget", nullptr);
        WriteVector(node->LclTranslation, x, y, z);
        WriteVector(target->LclTranslation, tx, ty, tz);
        node->SetTarget(target);
        scene->GetGlobalSettings()->SetDefaultCamera(name.c_str());
        currentCamera = camera;
        return camera;
    }

    // Prepares the filled scene as a loaded one is: shown nodes get their draw objects, the box
    // comes from the geometry (widened to the viewer's minimum), the default camera is current.
    void Show()
    {
        ASSERT_TRUE(viewport->Prepare()) << GetErrorText() << " " << viewport->GetLoadError().Buffer();
        ASSERT_EQ(viewport->GetScene(), scene);
        ASSERT_TRUE(viewport->IsReady());
        if (currentCamera) {
            ASSERT_EQ(renderer->GetCurrentCamera(), currentCamera);
        }
    }

    std::vector<Rgba> Frame(QelTime time = QelTime(0))
    {
        renderer->EvaluateDrawObjects(time);
        renderer->DrawFrame();
        std::vector<Rgba> pixels(size_t(width) * height);
        EXPECT_TRUE(renderer->ReadPixels(pixels.data(), width, height)) << GetErrorText();
        return pixels;
    }

    Rgba At(const std::vector<Rgba>& pixels, uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }

    void ExpectFrame(const std::string& name, const std::vector<Rgba>& pixels, int tolerance = 6, size_t outliers = 0)
    {
        ExpectGolden(ORV_TEST_DATA_DIR, name, pixels, width, height, tolerance, outliers);
    }

    void ReleaseAdopted()
    {
        using Platform::Gfx::SafeRelease;
        SafeRelease(adopted.dsv);
        SafeRelease(adopted.depth);
        SafeRelease(adopted.rtv);
        if (adopted.context) adopted.context->ClearState();
        SafeRelease(adopted.context);
        SafeRelease(adopted.chain);
        SafeRelease(adopted.device);
    }

    struct Adopted {
        Platform::Gfx::Device* device = nullptr;
        Platform::Gfx::DeviceContext* context = nullptr;
        Platform::Gfx::SwapChain* chain = nullptr;
        Platform::Gfx::RenderTargetView* rtv = nullptr;
        Platform::Gfx::Texture2D* depth = nullptr;
        Platform::Gfx::DepthStencilView* dsv = nullptr;
    } adopted;
    std::unique_ptr<Tessarin::Viewport> viewport;
    RendererDX11* renderer = nullptr;
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelCamera* currentCamera = nullptr;
    int cameraCount = 0;
    uint32_t width = 0, height = 0;
};

// Vertex data in TangentMeshLayout: position, normal, three UV sets, tangent and binormal.
struct TangentVertex {
    float p[3];
    float n[3];
    float uv[6];
    float t[3];
    float b[3];
};
static_assert(sizeof(TangentVertex) == 72);

inline TangentVertex MakeVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                float tx = 1, float ty = 0, float tz = 0)
{
    // UVs go to the shaders as (u, -v), as meshes write them.
    TangentVertex out{{x, y, z}, {nx, ny, nz}, {u, -v, u, -v, u, -v}, {tx, ty, tz}, {}};
    out.b[0] = ny * tz - nz * ty;
    out.b[1] = nz * tx - nx * tz;
    out.b[2] = nx * ty - ny * tx;
    return out;
}

// A UV sphere: rings x segments quads as triangles, counter-clockwise seen from outside; tangents
// run along the parallels.
inline void MakeSphere(float radius, int rings, int segments, std::vector<TangentVertex>* vertices,
                       std::vector<uint32_t>* indices, float cx = 0, float cy = 0, float cz = 0)
{
    const uint32_t base = uint32_t(vertices->size());
    for (int r = 0; r <= rings; ++r) {
        const double phi = M_PI * r / rings;
        for (int s = 0; s <= segments; ++s) {
            const double theta = 2.0 * M_PI * s / segments;
            const float nx = float(std::sin(phi) * std::cos(theta)), ny = float(std::cos(phi)),
                        nz = float(std::sin(phi) * std::sin(theta));
            vertices->push_back(MakeVertex(cx + radius * nx, cy + radius * ny, cz + radius * nz, nx, ny, nz,
                                           float(s) / segments, 1.0f - float(r) / rings, -float(std::sin(theta)), 0,
                                           float(std::cos(theta))));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = base + uint32_t(r * (segments + 1) + s), b = a + uint32_t(segments + 1);
            indices->insert(indices->end(), {a, a + 1, b, a + 1, b + 1, b});
        }
}

// A square of side 2h in the plane y = height (normal +y) or z = height (normal +z), UV (0, 0) at
// its lower-left corner as seen from the side its normal points to.
inline void MakeQuad(float h, float height, bool facingZ, std::vector<TangentVertex>* vertices,
                     std::vector<uint32_t>* indices)
{
    const uint32_t base = uint32_t(vertices->size());
    if (facingZ) {
        vertices->push_back(MakeVertex(-h, -h, height, 0, 0, 1, 0, 0));
        vertices->push_back(MakeVertex(h, -h, height, 0, 0, 1, 1, 0));
        vertices->push_back(MakeVertex(h, h, height, 0, 0, 1, 1, 1));
        vertices->push_back(MakeVertex(-h, h, height, 0, 0, 1, 0, 1));
    } else {
        vertices->push_back(MakeVertex(-h, height, h, 0, 1, 0, 0, 0));
        vertices->push_back(MakeVertex(h, height, h, 0, 1, 0, 1, 0));
        vertices->push_back(MakeVertex(h, height, -h, 0, 1, 0, 1, 1));
        vertices->push_back(MakeVertex(-h, height, -h, 0, 1, 0, 0, 1));
    }
    indices->insert(indices->end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

} // namespace ViewerTest
