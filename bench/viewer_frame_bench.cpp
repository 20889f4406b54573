// Per-frame work of the renderer and the draw objects: a frame of 1,000 draw objects, and one
// skinned mesh of 100,000 points with four influences each from 60 clusters, deformed on the CPU
// (evaluate, skin, upload) or on the GPU (cluster matrices only), against the SDK's own
// QelDeformationEvaluator on the same mesh.
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxSwapChain.h"
#include "platform/gfx/GfxView.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "viewer/Matrix4F.h"
#include "viewer/Mesh.h"
#include "viewer/Node.h"
#include "viewer/Skin.h"
#include "viewer/Viewport.h"
#include "viewer/render/Material.h"
#include "viewer/render/RendererDX11.h"
#include "viewer/render/ShaderConstants.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "tests/viewer/ViewerTestReader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Tessarin;
using namespace Platform::Gfx;

namespace {

void Write(QelProperty& p, double x, double y, double z)
{
    p.Set(QelDouble3(x, y, z));
}

QelMesh* MakeGridMesh(QelScene* scene, int side, double spacing)
{
    QelMesh* mesh = QelMesh::CreateInContainer(scene, "Grid");
    mesh->InitControlPoints(side * side);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) mesh->SetControlPointAt(QelVector4(i * spacing, 0, j * spacing, 1), j * side + i);
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
            const int triangles[2][3] = {{a, c, b}, {a, d, c}};
            for (const int* t : triangles) {
                mesh->BeginPolygon(-1, -1, -1, false);
                for (int k = 0; k < 3; ++k) mesh->AddPolygon(t[k], -1);
                mesh->EndPolygon();
            }
        }
    // Normals per control point, so the mesh is drawn indexed: one vertex per point.
    mesh->CreateLayer();
    QelLayerElementNormal* normals = QelLayerElementNormal::Create(mesh, "");
    normals->SetMappingMode(QelMappingMode::ByControlPoint);
    for (int i = 0; i < side * side; ++i) normals->GetDirectArray()->Add(QelVector4(0, 1, 0, 0));
    mesh->GetLayer(0)->SetNormals(normals);
    return mesh;
}

// A viewport with an offscreen renderer (on a device of the level when given) and a scene.
struct Stage {
    std::unique_ptr<Tessarin::Viewport> viewport;
    RendererDX11* renderer = nullptr;
    QelScene* scene = nullptr;
    Device* device = nullptr;
    DeviceContext* context = nullptr;
    SwapChain* chain = nullptr;
    RenderTargetView* rtv = nullptr;
    Texture2D* depth = nullptr;
    DepthStencilView* dsv = nullptr;
    bool ok = false;

    explicit Stage(const FeatureLevel* level = nullptr, uint32_t side = 256)
    {
        viewport = std::make_unique<Tessarin::Viewport>();
        RendererInitParams params;
        params.viewport = Platform::Gfx::Viewport{0, 0, float(side), float(side), 0, 1};
        params.fullscreen = false;
        params.VerticalSyncEnable = false;
        if (level) {
            SwapChainDesc desc;
            desc.width = desc.height = side;
            if (CreateDeviceAndSwapChain(level, 1, desc, &chain, &device, nullptr, &context) != Result::Ok) return;
            Texture2D* back = nullptr;
            chain->GetBuffer(0, &back);
            device->CreateRenderTargetView(back, nullptr, &rtv);
            SafeRelease(back);
            Texture2DDesc z;
            z.width = z.height = side;
            z.format = Format::D32_Float;
            z.bindFlags = BindDepthStencil;
            device->CreateTexture2D(z, nullptr, &depth);
            device->CreateDepthStencilView(depth, nullptr, &dsv);
            params.device = device;
            params.context = context;
            params.swapChain = chain;
            params.renderTargetView = rtv;
            params.depthStencilView = dsv;
        }
        if (!viewport->Initialize(params)) return;
        renderer = static_cast<RendererDX11*>(viewport->GetRenderer());
        // The scene arrives as a file's would, empty; the benchmark fills it and prepares it again.
        ViewerTest::RegisterSceneSource(viewport->GetManager());
        if (!viewport->Load("bench.scn")) return;
        scene = viewport->GetScene();
        ok = scene != nullptr;
    }
    ~Stage()
    {
        viewport.reset();
        SafeRelease(dsv);
        SafeRelease(depth);
        SafeRelease(rtv);
        if (context) context->ClearState();
        SafeRelease(context);
        SafeRelease(chain);
        SafeRelease(device);
    }

    QelNode* Add(const char* name, QelNodeAttribute* attribute)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        if (attribute) node->SetNodeAttribute(attribute);
        scene->GetRootNode()->AddChild(node);
        return node;
    }

    // Prepares the filled scene with the camera's node as the default camera.
    void Show(QelCamera* camera)
    {
        scene->GetGlobalSettings()->SetDefaultCamera(camera->GetNode(0)->GetName());
        ok = viewport->Prepare() && renderer->GetCurrentCamera() == camera;
    }

    // Waits for the device to finish the frame (read-back of one pixel).
    void Finish()
    {
        uint32_t pixel = 0;
        renderer->ReadPixels(&pixel, 1, 1);
        benchmark::DoNotOptimize(pixel);
    }
};

// 1,000 nodes, each a small cube mesh, ten materials, one point light.
void BuildThousand(Stage& stage)
{
    QelCamera* camera = QelCamera::CreateInContainer(stage.scene, "Camera");
    QelNode* cameraNode = stage.Add("CameraNode", camera);
    QelNode* target = stage.Add("Target", nullptr);
    Write(cameraNode->LclTranslation, 0, 300, 600);
    cameraNode->SetTarget(target);
    camera->FarPlane.Set(5000.0);
    QelLight* light = QelLight::CreateInContainer(stage.scene, "Light");
    Write(stage.Add("LightNode", light)->LclTranslation, 0, 500, 500);
    std::vector<QelSurfacePhong*> materials;
    for (int m = 0; m < 10; ++m) {
        QelSurfacePhong* phong = QelSurfacePhong::CreateInContainer(stage.scene, "Phong");
        Write(phong->DiffuseColor, 0.1 * m, 0.5, 1.0 - 0.1 * m);
        materials.push_back(phong);
    }
    for (int i = 0; i < 1000; ++i) {
        QelMesh* cube = MakeGridMesh(stage.scene, 3, 4.0);
        QelNode* node = stage.Add("Cube", cube);
        node->AddMaterial(materials[size_t(i % 10)]);
        Write(node->LclTranslation, (i % 40) * 20.0 - 400.0, 0, (i / 40) * 20.0 - 250.0);
    }
    stage.Show(camera);
}

// The thousand-cube stage evaluated at time 0; false (the run skipped) without a device or scene.
bool PrepareThousand(Stage& stage, benchmark::State& state)
{
    if (!stage.ok) {
        state.SkipWithError("no OpenGL 4.5 device");
        return false;
    }
    BuildThousand(stage);
    if (!stage.ok) {
        state.SkipWithError("the scene could not be prepared");
        return false;
    }
    stage.renderer->EvaluateDrawObjects(QelTime(0));
    return true;
}

void BM_DrawFrame1000(benchmark::State& state)
{
    Stage stage;
    if (!PrepareThousand(stage, state)) return;
    for (auto _ : state) {
        stage.renderer->DrawFrame();
        stage.Finish();
    }
    state.counters["objects"] = double(stage.renderer->GetOpaqueList().GetCount());
}

// The program's own per-frame work on the same scene: every draw object's constants are prepared
// as for a frame (world matrices, material images, the list walk), without any device call.
void BM_FrameWorkWithoutDriver1000(benchmark::State& state)
{
    Stage stage;
    if (!PrepareThousand(stage, state)) return;
    const QelArray<Drawable*>& opaque = stage.renderer->GetOpaqueList();
    for (auto _ : state) {
        for (int i = 0; i < opaque.GetCount(); ++i) {
            auto* mesh = static_cast<Mesh*>(opaque[i]);
            for (int p = 0; p < mesh->GetParentCount(); ++p) {
                CbPerNode world;
                Matrix4F::FromDoubles(mesh->GetParent(p)->GetGlobalTransform().data).StoreTransposed(world.gWorldMatrix);
                benchmark::DoNotOptimize(world);
                CbPerMaterial image;
                mesh->GetMaterial()->FillConstants(&image);
                benchmark::DoNotOptimize(image);
                CbPerMesh perMesh{};
                perMesh.gTessellationEnabled = stage.renderer->TessellationActive();
                benchmark::DoNotOptimize(perMesh);
            }
        }
    }
}

constexpr int kSkinSide = 316; // 99,856 points
constexpr int kClusters = 60;

// A grid of 100,000 points skinned by 60 bones in a row, four influences per point.
QelMesh* BuildSkinned(Stage& stage, QelNode** meshNode)
{
    QelAnimStack* stack = QelAnimStack::CreateInContainer(stage.scene, "Take");
    QelAnimLayer* base = QelAnimLayer::CreateInContainer(stack, "Base");
    stage.scene->AddMember(base);
    QelMesh* mesh = MakeGridMesh(stage.scene, kSkinSide, 1.0);
    *meshNode = stage.Add("Skinned", mesh);
    QelSkin* skin = QelSkin::CreateInContainer(stage.scene, "Skin");
    mesh->AddDeformer(skin);
    std::vector<QelCluster*> clusters;
    for (int c = 0; c < kClusters; ++c) {
        QelNode* bone = stage.Add("Bone", nullptr);
        Write(bone->LclTranslation, c * kSkinSide / double(kClusters), 0, 0);
        Write(bone->LclRotation, 0, 0, 0.5 * c);
        QelCluster* cluster = QelCluster::CreateInContainer(stage.scene, "Cluster");
        cluster->SetLink(bone);
        cluster->SetTransformLinkMatrix(
            QelAffineMatrix(QelVector4(c * kSkinSide / double(kClusters), 0, 0, 0), QelVector4(), QelVector4(1, 1, 1, 1)));
        skin->AddCluster(cluster);
        clusters.push_back(cluster);
    }
    for (int p = 0; p < kSkinSide * kSkinSide; ++p) {
        const int column = (p % kSkinSide) * kClusters / kSkinSide;
        const double weights[4] = {0.4, 0.3, 0.2, 0.1};
        for (int k = 0; k < 4; ++k) clusters[size_t((column + k) % kClusters)]->AddIndexAndWeight(p, weights[k]);
    }
    return mesh;
}

void SkinnedFrames(benchmark::State& state, const FeatureLevel* level)
{
    Stage stage(level, 64);
    if (!stage.ok) {
        state.SkipWithError("no OpenGL 4.5 device");
        return;
    }
    QelNode* meshNode = nullptr;
    QelMesh* mesh = BuildSkinned(stage, &meshNode);
    QelCamera* camera = QelCamera::CreateInContainer(stage.scene, "Camera");
    stage.Add("CameraNode", camera);
    stage.Show(camera);
    if (!stage.ok) {
        state.SkipWithError("the scene could not be prepared");
        return;
    }
    auto* skinned = dynamic_cast<Mesh*>(stage.renderer->GetDrawObject(mesh));
    if (!skinned || !skinned->GetSkin()) {
        state.SkipWithError("no skinned mesh");
        return;
    }
    int64_t tick = 0;
    for (auto _ : state) {
        // A new time each frame: everything is evaluated again.
        stage.renderer->EvaluateDrawObjects(QelTime(++tick));
        // GPU skinning uploads the matrices when the mesh is drawn.
        if (!skinned->IsDeformable()) skinned->GetSkin()->Draw();
    }
    state.counters["vertices"] = double(skinned->GetVertexCount() ? skinned->GetVertexCount() : kSkinSide * kSkinSide);
    state.counters["cpu_path"] = skinned->IsDeformable() ? 1 : 0;
}

void BM_SkinnedMeshCpuPath(benchmark::State& state)
{
    const FeatureLevel level = FeatureLevel::Level9_3;
    SkinnedFrames(state, &level);
}

void BM_SkinnedMeshGpuPath(benchmark::State& state)
{
    SkinnedFrames(state, nullptr);
}

void BM_DeformationEvaluatorAlone(benchmark::State& state)
{
    Stage stage; // only for its scene; no draw object is made
    if (!stage.ok) {
        state.SkipWithError("no OpenGL 4.5 device");
        return;
    }
    QelNode* meshNode = nullptr;
    QelMesh* mesh = BuildSkinned(stage, &meshNode);
    std::vector<QelVector4> points(size_t(mesh->GetControlPointsCount()));
    QelDeformationEvaluator evaluator;
    evaluator.Initialize(meshNode, mesh);
    int64_t tick = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < points.size(); ++i) points[i] = mesh->GetControlPointAt(int(i));
        evaluator.ApplySkin(points.data(), QelTime(++tick));
        benchmark::DoNotOptimize(points.data());
    }
}

} // namespace

BENCHMARK(BM_DrawFrame1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWorkWithoutDriver1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinnedMeshCpuPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinnedMeshGpuPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeformationEvaluatorAlone)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
