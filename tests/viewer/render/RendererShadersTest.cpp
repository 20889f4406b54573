#include "tests/viewer/render/RenderTestScene.h"

#include "platform/gfx/GfxSwapChain.h"
#include "platform/gfx/GfxView.h"
#include "viewer/Camera.h"
#include "viewer/Light.h"
#include "viewer/Matrix4F.h"
#include "viewer/ViewerEvent.h"
#include "viewer/render/RenderTexture.h"

#include <cmath>

namespace {

using namespace ViewerTest;
using namespace Tessarin;
using namespace Platform::Gfx;

// The bytes of a GPU buffer, through a staging copy.
template <typename T> T ReadBuffer(RendererDX11* renderer, Buffer* buffer)
{
    T out{};
    BufferDesc d = buffer->GetDesc();
    d.usage = Usage::Staging;
    d.bindFlags = 0;
    d.cpuAccessFlags = CpuAccessRead;
    Buffer* staging = nullptr;
    EXPECT_EQ(renderer->GetDevice()->CreateBuffer(d, nullptr, &staging), Result::Ok);
    if (!staging) return out;
    renderer->GetContext()->CopyResource(staging, buffer);
    MappedSubresource m;
    if (Succeeded(renderer->GetContext()->Map(staging, 0, MapType::Read, 0, &m))) {
        std::memcpy(&out, m.data, sizeof(T) < d.byteWidth ? sizeof(T) : d.byteWidth);
        renderer->GetContext()->Unmap(staging, 0);
    }
    staging->Release();
    return out;
}

class RendererShadersTest : public RenderSceneFixture {};

TEST_F(RendererShadersTest, SceneShadersWaitForAScene)
{
    // Only the line shaders and the tessellation stages exist at start-up.
    EXPECT_NE(renderer->GetVertexShader(0), nullptr);
    EXPECT_NE(renderer->GetPixelShader(0), nullptr);
    EXPECT_NE(renderer->GetHullShader(), nullptr);
    EXPECT_NE(renderer->GetDomainShader(), nullptr);
    EXPECT_TRUE(renderer->TessellationSupported());
    for (int i = 1; i < RendererDX11::kShaderCount; ++i) {
        EXPECT_EQ(renderer->GetVertexShader(i), nullptr);
        EXPECT_EQ(renderer->GetPixelShader(i), nullptr);
    }
    // A scene of its root node alone needs nothing more.
    EXPECT_TRUE(viewport->Fire(kEventScenePrepared));
    EXPECT_EQ(renderer->GetVertexShader(1), nullptr);
    AddNode("Node", nullptr);
    EXPECT_TRUE(viewport->Fire(kEventScenePrepared));
    for (int i = 0; i < RendererDX11::kShaderCount; ++i) {
        EXPECT_NE(renderer->GetVertexShader(i), nullptr);
        EXPECT_NE(renderer->GetInputLayout(i), nullptr);
        EXPECT_NE(renderer->GetPixelShader(i), nullptr);
        // An 11_0 device takes the first group.
        EXPECT_EQ(renderer->GetVertexShaderGroup(i), 0);
        EXPECT_EQ(renderer->GetPixelShaderGroup(i), 0);
    }
    // Layouts pick their shaders by content; another layout gets none.
    VertexShader* vs = nullptr;
    InputLayout* il = nullptr;
    EXPECT_TRUE(renderer->GetShadersForLayout(SkinnedTangentMeshLayout, &vs, &il));
    EXPECT_EQ(vs, renderer->GetVertexShader(4));
    EXPECT_EQ(il, renderer->GetInputLayout(4));
    VertexLayout other = MeshLayout;
    other.AddElement({kSemanticColor, 0, kFormatFloat3});
    EXPECT_FALSE(renderer->GetShadersForLayout(other, &vs, &il));
}

TEST_F(RendererShadersTest, FrameConstants)
{
    renderer->LightsEnable = false;
    renderer->ShadowMapSize = 512;
    renderer->TessellationFactor = 7.0f;
    renderer->BeginFrame();
    const auto settings = ReadBuffer<CbPerUpdateSettings>(renderer, renderer->GetConstantBuffer(RendererDX11::kCbPerUpdateSettings));
    EXPECT_EQ(renderer->GetConstantBuffer(RendererDX11::kCbPerUpdateSettings)->GetDesc().byteWidth, 32u);
    EXPECT_EQ(settings.gLightsEnabled, 0);
    EXPECT_EQ(settings.gShadowsEnabled, 1);
    EXPECT_FLOAT_EQ(settings.gShadowsTexelSize, 1.0f / 512.0f);
    EXPECT_EQ(settings.gDeformationsEnabled, 1);
    EXPECT_EQ(settings.gTessellationMode, 1);
    EXPECT_FLOAT_EQ(settings.gTessellationFactor, 7.0f);
    EXPECT_FLOAT_EQ(settings.gTessellationRange, 1000.0f);

    renderer->SetDefaultMaterial();
    const auto material = ReadBuffer<CbPerMaterial>(renderer, renderer->GetConstantBuffer(RendererDX11::kCbPerMaterial));
    EXPECT_FLOAT_EQ(material.gDiffuseColor[0], 0.4f);
    EXPECT_FLOAT_EQ(material.gDiffuseColor[3], 1.0f);
    EXPECT_FLOAT_EQ(material.gAmbientSkyColor[3], 1.0f);
    EXPECT_FLOAT_EQ(material.gAmbientSkyColor[0], 0.0f);
    EXPECT_FLOAT_EQ(material.gOpacity, 1.0f);
    EXPECT_FLOAT_EQ(material.gShadowBias, 0.01f);
    EXPECT_FLOAT_EQ(material.gShadowMultiplier, 1.0f);
    EXPECT_EQ(material.gSpecularModel, 0);

    // View constants hold the transposed matrices, their product and the given size.
    Matrix4F view = Matrix4F::Identity();
    view.m[12] = 5.0f; // a translation, row 3
    Matrix4F projection = Matrix4F::Identity();
    projection.m[0] = 2.0f;
    const float eye[3] = {1, 2, 3};
    renderer->LoadViewConstants(view, projection, eye, 40, 30);
    const auto v = ReadBuffer<CbPerUpdateView>(renderer, renderer->GetConstantBuffer(RendererDX11::kCbPerUpdateView));
    EXPECT_FLOAT_EQ(v.gViewMatrix[3], 5.0f); // transposed: row 0, column 3
    EXPECT_FLOAT_EQ(v.gViewProjMatrix[3], 10.0f);
    EXPECT_FLOAT_EQ(v.gProjMatrix[0], 2.0f);
    EXPECT_FLOAT_EQ(v.gCameraPosition[2], 3.0f);
    EXPECT_FLOAT_EQ(v.gCameraPosition[3], 1.0f);
    EXPECT_FLOAT_EQ(v.gViewportSize[0], 40.0f);
    EXPECT_FLOAT_EQ(v.gViewportSize[1], 30.0f);
}

TEST_F(RendererShadersTest, LightRecords)
{
    AddCamera(0, 0, 60);
    // Ten lights: one off, a spot second among those that are on.
    std::vector<QelLight*> lights;
    for (int i = 0; i < 10; ++i) lights.push_back(AddLight(i == 2 ? kQelLightSpot : kQelLightPoint, i, 0, 0));
    lights[0]->CastLightOnObject.Set(false);
    lights[2]->DecayType.Set(int(kQelLightDecayQuadratic));
    lights[2]->Intensity.Set(50.0);
    Show();
    renderer->EvaluateDrawObjects(QelTime(0));
    renderer->UpdateLights();
    auto records = ReadBuffer<CbPerUpdateLights>(renderer, renderer->GetConstantBuffer(RendererDX11::kCbPerUpdateLights));
    // The first eight lights count; the one that is off takes no record.
    for (int r = 0; r < 7; ++r) EXPECT_NE(records.gLights[r].Type, kLightEnd) << r;
    EXPECT_EQ(records.gLights[7].Type, kLightEnd);
    EXPECT_FLOAT_EQ(records.gLights[0].Position[0], 1.0f);
    EXPECT_EQ(records.gLights[1].Type, kLightSpot);
    EXPECT_EQ(records.gLights[1].UseShadow, 1);
    EXPECT_EQ(records.gLights[0].UseShadow, 0);
    EXPECT_FLOAT_EQ(records.gLights[1].Intensity, 0.5f);
    EXPECT_FLOAT_EQ(records.gLights[1].Attenuation, 2.0f);
    EXPECT_FLOAT_EQ(records.gLights[1].Direction[1], -1.0f);
    // Shadows off: no record uses one. Lights off: the list is empty.
    renderer->ShadowsEnable = false;
    renderer->UpdateLights();
    records = ReadBuffer<CbPerUpdateLights>(renderer, renderer->GetConstantBuffer(RendererDX11::kCbPerUpdateLights));
    EXPECT_EQ(records.gLights[1].UseShadow, 0);
    renderer->LightsEnable = false;
    renderer->UpdateLights();
    records = ReadBuffer<CbPerUpdateLights>(renderer, renderer->GetConstantBuffer(RendererDX11::kCbPerUpdateLights));
    EXPECT_EQ(records.gLights[0].Type, kLightEnd);
}

TEST_F(RendererShadersTest, LightFieldsFromTheLightProperties)
{
    QelLight* spot = AddLight(kQelLightSpot, 0, 10, 0);
    spot->InnerAngle.Set(120.0);
    spot->OuterAngle.Set(30.0);
    spot->Intensity.Set(100.0);
    QelLight* sun = AddLight(kQelLightDirectional, 0, 10, 0);
    QelLight* area = AddLight(kQelLightArea, 0, 10, 0);
    AddCamera(0, 0, 60);
    Show();
    auto* s = static_cast<LightDX11*>(renderer->GetDrawObject(spot));
    // Both angles are limited to 90 before halving, then ordered.
    EXPECT_NEAR(s->GetHotspot(), 15.0 * M_PI / 180.0, 1e-6);
    EXPECT_NEAR(s->GetFalloff(), 45.0 * M_PI / 180.0, 1e-6);
    EXPECT_FLOAT_EQ(s->GetIntensity(), 1.0f);
    EXPECT_TRUE(s->UsesShadow());
    ASSERT_NE(s->GetShadowMap(), nullptr);
    auto* map = static_cast<RenderTextureDX11*>(s->GetShadowMap());
    EXPECT_EQ(map->GetWidth(), 1024);
    EXPECT_FALSE(map->HasColor());
    EXPECT_EQ(map->GetColorView(), nullptr);
    ASSERT_NE(map->GetDepthView(), nullptr);
    EXPECT_EQ(map->GetDepthView()->GetDesc().format, Format::R32_Float);
    auto* d = static_cast<LightDX11*>(renderer->GetDrawObject(sun));
    EXPECT_EQ(d->GetType(), kLightDirectional);
    EXPECT_EQ(d->GetShadowMap(), nullptr);
    EXPECT_EQ(static_cast<LightDX11*>(renderer->GetDrawObject(area))->GetType(), kLightPoint);
}

TEST_F(RendererShadersTest, ShadowDepthRangeFollowsTheSceneBox)
{
    AddCamera(0, 0, 60);
    QelLight* spot = AddLight(kQelLightSpot, 0, 3000, 0);
    // Geometry that draws nothing but spans the box.
    AddGeometry("Extent", {MakeVertex(-10, 0, -10, 0, 1, 0, 0, 0), MakeVertex(10, 2500, 10, 0, 1, 0, 0, 0)}, {},
                nullptr);
    Show();
    renderer->EvaluateDrawObjects(QelTime(0));
    auto* map = static_cast<LightDX11*>(renderer->GetDrawObject(spot))->GetShadowMap();
    // The box lies 500 to 3001 units below the light: a fixed far plane of 1000 would cut it.
    EXPECT_GT(map->GetFarPlane(), 3001.0f);
    EXPECT_LT(map->GetFarPlane(), 3100.0f);
    EXPECT_GT(map->GetNearPlane(), 400.0f);
    EXPECT_LT(map->GetNearPlane(), 500.0f);
}

TEST_F(RendererShadersTest, RenderTextureProjectionAndTarget)
{
    RenderTextureDX11 target(viewport.get(), true, true, 32, 16, float(M_PI / 2));
    ASSERT_TRUE(target.Initialize());
    ASSERT_TRUE(target.Evaluate(QelTime(0)));
    const float* p = target.GetProjectionMatrix();
    EXPECT_NEAR(p[0], 0.5f, 1e-6);  // c / a with c = 1, a = 2
    EXPECT_NEAR(p[5], 1.0f, 1e-6);
    EXPECT_NEAR(p[10], -1.001001f, 1e-6);
    EXPECT_FLOAT_EQ(p[11], -1.0f);
    EXPECT_NEAR(p[14], -1.001001f, 1e-6);
    EXPECT_FLOAT_EQ(p[15], 0.0f);
    ASSERT_NE(target.GetColorView(), nullptr);
    ASSERT_TRUE(target.Draw());
    uint32_t count = 1;
    Platform::Gfx::Viewport bound;
    renderer->GetContext()->RSGetViewports(&count, &bound);
    EXPECT_EQ(bound.width, 32.0f);
    EXPECT_EQ(bound.height, 16.0f);
    // The main target comes back with its own viewport.
    renderer->BindMainTarget();
    renderer->GetContext()->RSGetViewports(&count, &bound);
    EXPECT_EQ(bound.width, float(width));
}

TEST_F(RendererShadersTest, ResizeEventsRebuildTheTargets)
{
    AddCamera(0, 0, 60);
    Show();
    Frame();
    ViewerEvent begin;
    begin.kind = kEventResizeBegin;
    renderer->HandleWindowEvent(begin);
    EXPECT_FALSE(renderer->IsReady());
    // No targets: the frame is skipped whole.
    renderer->DrawFrame();
    ViewerEvent end;
    end.kind = kEventResizeEnd;
    end.word[0].i = 32;
    end.word[1].i = 24;
    end.word[2].byte = 0;
    renderer->HandleWindowEvent(end);
    ASSERT_TRUE(renderer->IsReady()) << GetErrorText();
    EXPECT_EQ(renderer->GetWidth(), 32);
    EXPECT_EQ(renderer->GetHeight(), 24);
    EXPECT_EQ(renderer->GetSwapChain()->GetDesc().width, 32u);
    renderer->DrawFrame();
    std::vector<Rgba> pixels(32 * 24);
    EXPECT_TRUE(renderer->ReadPixels(pixels.data(), 32, 24));
    EXPECT_EQ(pixels[0].r, 128);
}

TEST_F(RendererShadersTest, CameraFarPlaneCoversTheSceneBox)
{
    QelCamera* camera = AddCamera(0, 0, 60);
    Show();
    renderer->EvaluateDrawObjects(QelTime(0));
    // The widened box reaches 1001 units beyond the origin: 1061 from the eye.
    EXPECT_NEAR(camera->FarPlane.Get<double>(), 1061.0, 1e-6);
    auto* cameraObject = static_cast<Camera*>(renderer->GetDrawObject(camera));
    QelAffineMatrix orientation;
    cameraObject->GetOrientation(orientation);
    EXPECT_NEAR(orientation.data[2], -1.0, 1e-9); // forward is -z
    EXPECT_NEAR(orientation.data[5], 1.0, 1e-9);  // up is +y
    EXPECT_NEAR(orientation.data[8], 1.0, 1e-9);  // right is +x
    // A box much deeper than 1000 units pushes the far plane; a small one keeps 1000.
    viewport->MakeBoundingBoxCorners(QelVector4(-1, -1, -5000, 1), QelVector4(1, 1, 1, 1));
    camera->FarPlane.Set(1.0);
    QelNode* cameraNode = camera->GetNode(0);
    WriteVector(cameraNode->LclTranslation, 0, 0, 61);
    renderer->InvalidateEvaluation();
    renderer->EvaluateDrawObjects(QelTime(0));
    EXPECT_NEAR(camera->FarPlane.Get<double>(), 5061.0, 1e-6);
    viewport->MakeBoundingBoxCorners(QelVector4(-1, -1, -1, 1), QelVector4(1, 1, 1, 1));
    WriteVector(cameraNode->LclTranslation, 0, 0, 62);
    renderer->EvaluateDrawObjects(QelTime(1));
    EXPECT_NEAR(camera->FarPlane.Get<double>(), 1000.0, 1e-6);
    // A move below 1e-6 leaves the far plane as it is.
    camera->FarPlane.Set(3.0);
    WriteVector(cameraNode->LclTranslation, 0, 0, 62 + 1e-8);
    renderer->EvaluateDrawObjects(QelTime(2));
    EXPECT_NEAR(camera->FarPlane.Get<double>(), 3.0, 1e-6);
}

// A device made at one feature level, adopted by the renderer, with a scene of one node.
class LowLevelTest : public ViewerFixture {
protected:
    void SetUp() override {}
    void Make(FeatureLevel level)
    {
        Open(16, 16, &level);
        if (IsSkipped() || HasFatalFailure()) return;
        AddNode("Node", nullptr);
        ASSERT_TRUE(viewport->Fire(kEventScenePrepared)) << GetErrorText();
    }
};

TEST_F(LowLevelTest, WithoutShaderModel5TessellationIsOffWithoutError)
{
    Make(FeatureLevel::Level10_0);
    if (IsSkipped()) return;
    EXPECT_FALSE(renderer->TessellationSupported());
    EXPECT_FALSE(renderer->TessellationEnable);
    EXPECT_EQ(renderer->GetHullShader(), nullptr);
    EXPECT_TRUE(renderer->ShadowsSupported());
    for (int i = 0; i < RendererDX11::kShaderCount; ++i) {
        EXPECT_EQ(renderer->GetVertexShaderGroup(i), 2);
        EXPECT_EQ(renderer->GetPixelShaderGroup(i), 2);
    }
    renderer->TessellationEnable = true;
    EXPECT_FALSE(renderer->TessellationActive());
}

TEST_F(LowLevelTest, NineXDevicesTakeTheSimpleShaders)
{
    Make(FeatureLevel::Level9_3);
    if (IsSkipped()) return;
    EXPECT_FALSE(renderer->ShadowsSupported());
    for (int i = 0; i < RendererDX11::kShaderCount; ++i) EXPECT_EQ(renderer->GetPixelShaderGroup(i), 3);
}

} // namespace
