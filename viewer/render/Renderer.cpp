#include "viewer/render/Renderer.h"

#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "viewer/CacheDeformer.h"
#include "viewer/FrameTimer.h"
#include "viewer/Node.h"
#include "viewer/VertexBuffer.h"
#include "viewer/Viewport.h"
#include "viewer/ui/UIManager.h"

namespace Tessarin {

namespace {

// Grey of the grid lines; every fifth line is darker.
constexpr float kGridMajorGrey = 0.3f;
constexpr float kGridMinorGrey = 0.4f;
constexpr int kGridHalfSize = 500;
constexpr int kGridStep = 20;
constexpr float kAxisLength = 30.0f;

struct LineVertex {
    float x, y, z, r, g, b;
};
static_assert(sizeof(LineVertex) == 24);

VertexBuffer* MakeGrid()
{
    LineVertex vertices[Renderer::kGridVertexCount];
    int n = 0;
    for (int a = -kGridHalfSize; a <= kGridHalfSize; a += kGridStep) {
        const float grey = a % 100 == 0 ? kGridMajorGrey : kGridMinorGrey;
        const float f = float(a), h = float(kGridHalfSize);
        vertices[n++] = {f, 0, -h, grey, grey, grey};
        vertices[n++] = {f, 0, h, grey, grey, grey};
        vertices[n++] = {-h, 0, f, grey, grey, grey};
        vertices[n++] = {h, 0, f, grey, grey, grey};
    }
    return new VertexBuffer(&vertices[0].x, n, nullptr, 0);
}

VertexBuffer* MakeAxis()
{
    const float l = kAxisLength;
    const LineVertex vertices[Renderer::kAxisVertexCount] = {
        {0, 0, 0, 1, 0, 0}, {l, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0},
        {0, l, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 1}, {0, 0, l, 0, 0, 1},
    };
    return new VertexBuffer(&vertices[0].x, Renderer::kAxisVertexCount, nullptr, 0);
}

void AddOnce(QelArray<Drawable*>& list, Drawable* object)
{
    if (list.Find(object) < 0) list.Add(object);
}

// Storage cut to exactly the count (freed when empty).
void Compact(QelArray<Drawable*>& list)
{
    list.Resize(list.GetCount());
}

} // namespace

Renderer::Renderer(Viewport* owner) : viewport(owner), gridVertices(MakeGrid()), axisVertices(MakeAxis()) {}

Renderer::~Renderer()
{
    delete gridVertices;
    delete axisVertices;
}

void Renderer::SetPass(int32_t pass)
{
    currentPass = pass;
    BindPass(pass);
}

Drawable* Renderer::GetDrawObject(QelObject* object)
{
    if (!object || !viewport) return nullptr;
    if (auto* attached = static_cast<Drawable*>(Object::GetAttached(object))) return attached;
    // The base factory knows only what needs no device.
    if (!object->GetClassId().Is(QelVertexCacheDeformer::ClassId)) return nullptr;
    Drawable* made = new CacheDeformer(object, viewport);
    made->Initialize();
    return made;
}

bool Renderer::HasDrawObject(const QelObject* object)
{
    return Object::GetAttached(object) != nullptr;
}

void Renderer::EvaluateDrawObjects(const QelTime& time)
{
    if (!viewport || !viewport->IsReady()) return;
    // The camera node follows the manipulator even while time stands still.
    if (currentCamera) {
        if (Drawable* cameraNode = GetDrawObject(currentCamera->GetNode(0))) cameraNode->Evaluate(time);
    }
    if (time == lastEvaluatedTime) return;
    const QelArray<QelNode*>& nodes = viewport->GetNodes();
    for (int i = 0; i < nodes.GetCount(); ++i)
        if (Drawable* node = GetDrawObject(nodes[i])) node->Evaluate(time);
    lastEvaluatedTime = time;
}

void Renderer::InvalidateEvaluation()
{
    lastEvaluatedTime = QelTime(QelTime::kInfinite);
    QelScene* scene = viewport ? viewport->GetScene() : nullptr;
    if (!scene) return;
    const QelProperty& root = scene->GetRootProperty();
    const int count = root.GetSourceObjectCount(QelNode::ClassId);
    for (int i = 0; i < count; ++i) {
        QelObject* node = root.GetSourceObject(QelNode::ClassId, i);
        if (auto* drawObject = dynamic_cast<Node*>(Object::GetAttached(node))) drawObject->Invalidate();
    }
}

void Renderer::BuildDrawLists()
{
    lastEvaluatedTime = QelTime(QelTime::kInfinite);
    lightList.Clear();
    opaqueList.Clear();
    transparentList.Clear();
    overlayList.Clear();
    if (viewport) {
        const QelArray<QelNode*>& nodes = viewport->GetNodes();
        for (int i = 0; i < nodes.GetCount(); ++i) {
            auto* node = dynamic_cast<Node*>(GetDrawObject(nodes[i]));
            if (!node) continue;
            for (int c = 0; c < node->GetChildCount(); ++c) {
                Drawable* child = node->GetChild(c);
                if (!child) continue;
                if (child->IsLight())
                    AddOnce(lightList, child);
                else if (child->IsGeometry())
                    AddOnce(child->IsTransparent() ? transparentList : opaqueList, child);
                else if (child->IsOverlay())
                    AddOnce(overlayList, child);
            }
        }
    }
    Compact(lightList);
    Compact(opaqueList);
    Compact(transparentList);
    Compact(overlayList);
}

void Renderer::DrawList(const QelArray<Drawable*>& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        Drawable* object = list[i];
        for (int p = 0; p < object->GetParentCount(); ++p) {
            Node* parent = object->GetParent(p);
            if (!parent) continue;
            parent->Draw();
            object->Draw();
        }
    }
}

void Renderer::DrawFrame()
{
    // Between the two halves of a window resize the targets are gone: nothing can be drawn.
    if (!IsReady()) return;
    SetPass(kPassFrameStart);
    BeginFrame();
    SetDepthState(0);
    SetRasterizerMode(ShadingMode == kShadingWireframe ? 3 : (CullingEnable ? 0 : 2));

    const bool sceneShown = viewport && viewport->IsReady() && currentCamera;
    if (!sceneShown) {
        BindMainTarget();
    } else {
        if (ShadowsActive() && lightList.GetCount() > 0) {
            SetPass(kPassShadow);
            // Only opaque geometry casts shadows.
            for (int i = 0; i < lightList.GetCount(); ++i)
                if (lightList[i]->Draw()) DrawList(opaqueList);
        }
        BindMainTarget();
        UpdateLights();
        // Loads the view constants of the main pass.
        if (Drawable* camera = GetDrawObject(currentCamera)) camera->Draw();

        SetPass(kPassMain);
        DrawList(opaqueList);

        if (DisplayMode > 0 && ShowGrid) {
            SetPass(kPassOverlayLines);
            DrawGrid();
        }

        if (transparentList.GetCount() > 0) {
            SetPass(kPassTransparent);
            if (ShadingMode == kShadingWireframe) {
                DrawList(transparentList);
            } else {
                // Back faces blend first, then front faces, whatever culling says.
                SetBlending(true);
                SetDepthState(1);
                SetRasterizerMode(1);
                DrawList(transparentList);
                SetRasterizerMode(0);
                DrawList(transparentList);
                SetDepthState(0);
                SetBlending(false);
            }
        }

        if (WireframeOverlayEnable && ShadingMode != kShadingWireframe) {
            const int32_t shading = ShadingMode;
            const bool tessellation = TessellationEnable;
            ShadingMode = kShadingWireframe;
            if (shading == kShadingFaceted) TessellationEnable = false;
            SetPass(kPassMain);
            SetRasterizerMode(CullingEnable ? 4 : 3);
            DrawList(opaqueList);
            DrawList(transparentList);
            SetRasterizerMode(CullingEnable ? 0 : 2);
            ShadingMode = shading;
            TessellationEnable = tessellation;
        }

        // Overlay objects show through everything.
        // A scene without geometry (a motion file's skeletons) shows its overlay objects in the
        // models-only mode too, rather than an empty grid.
        const bool onlyOverlays = opaqueList.GetCount() == 0 && transparentList.GetCount() == 0;
        if ((DisplayMode > 1 || (DisplayMode > 0 && onlyOverlays)) && overlayList.GetCount() > 0) {
            SetPass(kPassOverlayLines);
            ClearDepth();
            DrawList(overlayList);
        }
        if (DisplayMode > 0 && ShowAxis) {
            SetPass(kPassOverlayLines);
            DrawAxis();
        }
    }
    // The UI overlay lies over the whole scene.
    if (UIManager* ui = viewport ? viewport->GetUIManager() : nullptr) ui->Render();
    FrameTimer::GetFrameStatistics(frameRate, frameTime);
    Present();
}

} // namespace Tessarin
