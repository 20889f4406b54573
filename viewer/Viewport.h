// The viewer's central object: it owns the SDK manager, the renderer and the current scene, and
// holds what the renderer and the draw objects read while drawing (the shown nodes, the camera
// list, the scene box). Settings change through it; what happened is told through its event map.
// Used from the UI thread only.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelVector4.h"
#include "viewer/CallbackEmitter.h"

class QelCamera;
class QelManager;
class QelNode;
class QelScene;

namespace Tessarin {

class Renderer;
struct RendererInitParams;

// Event ids of the viewport's map.
enum ViewportEventId : int {
    kEventScenePrepared = 0, // draw objects follow; the renderer makes the scene shaders
    kEventDrawFrame = 1,
    kEventOpenDialog = 2,
    kEventStateChanged = 3,
    kEventOpenUrl = 4,
    kEventSaveSetting = 5,
};

class Viewport : public CallbackEmitter {
public:
    // Makes the SDK manager and builds the five vertex layouts.
    Viewport();
    ~Viewport() override;

    // Creates the renderer (once) and initialises it with the record; false when that fails.
    bool Initialize(const RendererInitParams& params);
    // Clears the scene, then deletes the renderer and destroys the SDK manager.
    void Destroy();
    // Releases the current scene and everything built from it: the draw objects (each once), the
    // per-scene state they keep, the node and camera lists, then the SDK scene.
    void Clear();

    // Adds the node to the list (once) when its "Show" is false, its "Visibility" is below 0.5 or
    // hidden is set, then visits each child, hidden when this node is, or when its low visibility
    // is passed on ("Visibility Inheritance").
    static void CollectHiddenNodes(QelNode* node, bool hidden, QelArray<QelNode*>& list);
    // The eight corners of the box between the two points, each with w = 1.
    void MakeBoundingBoxCorners(const QelVector4& lower, const QelVector4& upper);

    QelManager* GetManager() const { return manager; }
    Renderer* GetRenderer() const { return renderer; }
    QelScene* GetScene() const { return scene; }
    // Ready and a scene exists.
    bool IsReady() const { return ready && scene; }
    const QelArray<QelNode*>& GetNodes() const { return nodes; }
    const QelArray<QelCamera*>& GetCameras() const { return cameras; }
    const QelArray<QelVector4>& GetBoundingBoxCorners() const { return boxCorners; }

private:
    friend struct ViewportTestAccess;

    Renderer* renderer = nullptr;
    bool ready = false;
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelArray<QelNode*> nodes;
    QelArray<QelCamera*> cameras;
    QelArray<QelVector4> boxCorners;
};

} // namespace Tessarin
