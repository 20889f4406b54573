#include "viewer/Viewport.h"

#include "sdk/object/QelManager.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "viewer/Camera.h"
#include "viewer/Mesh.h"
#include "viewer/Object.h"
#include "viewer/VertexLayout.h"
#include "viewer/render/RendererDX11.h"
#include "viewer/render/TextureCache.h"

namespace Tessarin {

Viewport::Viewport() : manager(QelManager::Create())
{
    BuildVertexLayouts();
}

Viewport::~Viewport()
{
    Destroy();
}

bool Viewport::Initialize(const RendererInitParams& params)
{
    ready = false;
    if (!renderer) renderer = new RendererDX11(this);
    if (!renderer->Initialize(params)) return false;
    ready = true;
    return true;
}

void Viewport::Destroy()
{
    Clear();
    delete renderer;
    renderer = nullptr;
    if (manager) manager->Destroy();
    manager = nullptr;
}

void Viewport::Clear()
{
    ready = false;
    if (!scene) return;
    if (renderer) renderer->SetCurrentCamera(nullptr);
    nodes.Clear();
    // State the draw objects keep per scene.
    Camera::ResetFarPlaneState();
    Mesh::totalPolygonCount = 0;
    TextureCache::Clear();
    for (int i = 0; i < cameras.GetCount(); ++i) {
        QelCamera* camera = cameras[i];
        ReleaseDrawObjects(camera);
        ReleaseDrawObjects(camera->GetNode(0));
    }
    cameras.Clear();
    ReleaseDrawObjects(scene);
    scene->Destroy();
    scene = nullptr;
    boxCorners.Clear();
}

void Viewport::CollectHiddenNodes(QelNode* node, bool hidden, QelArray<QelNode*>& list)
{
    if (!node) return;
    // Explicit stack: hierarchies in files can be arbitrarily deep.
    struct Visit {
        QelNode* node;
        bool hidden;
    };
    QelArray<Visit> pending;
    pending.Add({node, hidden});
    while (pending.GetCount() > 0) {
        const Visit visit = pending.RemoveLast();
        QelNode* n = visit.node;
        const bool show = n->Show.Get<bool>();
        const bool low = n->Visibility.Get<double>() < 0.5;
        if ((!show || low || visit.hidden) && list.Find(n) < 0) list.Add(n);
        const bool passOn = visit.hidden || (low && n->VisibilityInheritance.Get<bool>());
        // Last child first, so children are visited in child order.
        for (int i = n->GetChildCount() - 1; i >= 0; --i)
            if (QelNode* child = n->GetChild(i)) pending.Add({child, passOn});
    }
}

void Viewport::MakeBoundingBoxCorners(const QelVector4& m, const QelVector4& M)
{
    boxCorners.Clear();
    const QelVector4 corners[8] = {
        {m.x, m.y, m.z, 1.0}, {m.x, m.y, M.z, 1.0}, {m.x, M.y, m.z, 1.0}, {m.x, M.y, M.z, 1.0},
        {M.x, M.y, M.z, 1.0}, {M.x, M.y, m.z, 1.0}, {M.x, m.y, M.z, 1.0}, {M.x, m.y, m.z, 1.0},
    };
    for (const QelVector4& c : corners) boxCorners.Add(c);
}

} // namespace Tessarin
