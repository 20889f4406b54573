// The viewer's abstract renderer. It holds the display settings the viewport changes, the draw
// lists built from the prepared scene, the current camera, the grid and axis figures and the
// frame-rate figures. It owns the fixed order of one frame (shadow pass, main pass, grid,
// transparent pass, wireframe overlay, overlay objects, axis, UI, present) and hands every device
// step to a back end (RendererDX11). Its factory turns each shown SDK object into one draw object.
// One renderer per viewport, used from the UI thread only.
#pragma once

#include "platform/gfx/GfxTypes.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelTime.h"

#include <cstdint>

class QelCamera;
class QelNode;
class QelObject;

namespace Platform::Gfx {
class Device;
class DeviceContext;
class SwapChain;
class RenderTargetView;
class DepthStencilView;
} // namespace Platform::Gfx

namespace Tessarin {

class Drawable;
class VertexBuffer;
class Viewport;
struct ViewerEvent;

// What Renderer::Initialize is given and keeps a copy of. With a device the renderer adopts these
// objects and never resizes, presents or releases them; without one it makes its own.
struct RendererInitParams {
    Platform::Gfx::Device* device = nullptr;
    Platform::Gfx::DeviceContext* context = nullptr;
    Platform::Gfx::SwapChain* swapChain = nullptr;
    Platform::Gfx::RenderTargetView* renderTargetView = nullptr;
    Platform::Gfx::DepthStencilView* depthStencilView = nullptr;
    Platform::Gfx::Viewport viewport{0.0f, 0.0f, 1024.0f, 768.0f, 0.0f, 1.0f};
    void* window = nullptr; // the SDL window; null renders offscreen
    bool fullscreen = true;
    bool VerticalSyncEnable = true; // the persisted setting of that name
};

// The passes of a frame, as SetPass records them.
enum RenderPass : int32_t {
    kPassFrameStart = 0,
    kPassShadow = 1,
    kPassMain = 2,
    kPassTransparent = 3,
    kPassOverlayLines = 4,
};

// Shading modes.
enum ShadingModeValue : int32_t {
    kShadingWireframe = 0,
    kShadingFaceted = 1,
    kShadingMaterial = 2,
    kShadingTextured = 3,
};

class Renderer {
public:
    static constexpr int32_t kGridVertexCount = 204;
    static constexpr int32_t kAxisVertexCount = 6;

    explicit Renderer(Viewport* viewport);
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Device steps, implemented by the back end.
    virtual bool Initialize(const RendererInitParams& params) = 0;
    virtual void Shutdown() = 0;
    virtual bool IsReady() const = 0;
    virtual void HandleWindowEvent(const ViewerEvent& event) = 0;
    virtual int32_t GetTextureSlotCount() const = 0;
    virtual void BeginFrame() = 0;
    virtual void ClearDepth() = 0;
    virtual void ClearTextureSlot(int32_t slot) = 0;
    virtual void BindMainTarget() = 0;
    virtual void BindPass(int32_t pass) = 0;
    virtual void UpdateLights() = 0;
    // 0 solid, back faces culled; 1 front culled; 2 none culled; 3 wireframe; 4 wireframe, back culled.
    virtual void SetRasterizerMode(int32_t mode) = 0;
    virtual void SetBlending(bool on) = 0;
    // 0 depth writes, 1 read-only depth.
    virtual void SetDepthState(int32_t index) = 0;
    virtual void SetDefaultMaterial() = 0;
    virtual void Present() = 0;
    virtual void DrawGrid() = 0;
    virtual void DrawAxis() = 0;
    // The top-left width x height pixels of the back buffer, 4 bytes each, rows packed.
    virtual bool ReadPixels(void* destination, uint32_t width, uint32_t height) = 0;
    // The factory: the draw object attached to the object, else a new one of the class matching the
    // object's class (then initialised); null for a null object, no viewport or no matching class.
    virtual Drawable* GetDrawObject(QelObject* object);
    // Brings the draw objects up to date for a time: the current camera's node always, every node
    // of the viewport's list only when the time differs from the last evaluation.
    virtual void EvaluateDrawObjects(const QelTime& time);

    // True when the object is not null and a draw object is attached to it.
    static bool HasDrawObject(const QelObject* object);

    // Records the pass and binds it.
    void SetPass(int32_t pass);
    // Draws and presents one frame.
    void DrawFrame();
    // Rebuilds the four draw lists from the viewport's node list.
    void BuildDrawLists();
    // The next evaluation evaluates every node.
    void InvalidateEvaluation();
    // Each object of the list under each of its parent nodes.
    void DrawList(const QelArray<Drawable*>& list);

    // Queries.
    Viewport* GetViewport() const { return viewport; }
    const RendererInitParams& GetParams() const { return params; }
    bool OwnsDevice() const { return ownsDevice; }
    float GetFrameRate() const { return frameRate; }
    int32_t GetFrameTime() const { return frameTime; }
    void SetFrameStatistics(float rate, int32_t milliseconds)
    {
        frameRate = rate;
        frameTime = milliseconds;
    }
    int32_t GetCurrentPass() const { return currentPass; }
    QelCamera* GetCurrentCamera() const { return currentCamera; }
    void SetCurrentCamera(QelCamera* camera) { currentCamera = camera; }
    bool TessellationSupported() const { return tessellationSupported; }
    bool ShadowsSupported() const { return shadowsSupported; }
    // Clears the support flag and switches tessellation off with it.
    void DisableTessellationSupport()
    {
        tessellationSupported = false;
        TessellationEnable = false;
    }
    bool ShadowsActive() const { return ShadowsEnable && LightsEnable && ShadingMode == kShadingTextured; }
    bool TessellationActive() const
    {
        return tessellationSupported && TessellationEnable && ShadingMode != kShadingFaceted;
    }
    bool TexturedShading() const { return ShadingMode == kShadingTextured; }
    // The persisted VerticalSyncEnable is the vertical-sync byte of the init params.
    bool GetVerticalSyncEnable() const { return params.VerticalSyncEnable; }
    void SetVerticalSyncEnable(bool on) { params.VerticalSyncEnable = on; }
    const QelTime& GetLastEvaluatedTime() const { return lastEvaluatedTime; }
    const QelArray<Drawable*>& GetLightList() const { return lightList; }
    const QelArray<Drawable*>& GetOpaqueList() const { return opaqueList; }
    const QelArray<Drawable*>& GetTransparentList() const { return transparentList; }
    const QelArray<Drawable*>& GetOverlayList() const { return overlayList; }
    const VertexBuffer* GetGridVertices() const { return gridVertices; }
    const VertexBuffer* GetAxisVertices() const { return axisVertices; }
    // The viewport size in whole pixels.
    int32_t GetWidth() const { return int32_t(params.viewport.width); }
    int32_t GetHeight() const { return int32_t(params.viewport.height); }

    // Persisted settings, named after their registry values; the viewport's setters write them and
    // then call InvalidateEvaluation.
    bool ShowGrid = true;
    bool ShowAxis = false;
    bool ShowStatistics = false;
    int32_t DisplayMode = 1;
    int32_t ShadingMode = kShadingTextured;
    bool WireframeOverlayEnable = false;
    bool LightsEnable = true;
    bool ShadowsEnable = true;
    int32_t ShadowMapSize = 1024;
    bool DeformationsEnable = true;
    int32_t TessellationMode = 1;
    bool TessellationEnable = false;
    float TessellationFactor = 16.0f;
    float TessellationRange = 1000.0f;
    bool CullingEnable = true;

protected:
    Viewport* viewport;
    RendererInitParams params;
    VertexBuffer* gridVertices = nullptr;
    VertexBuffer* axisVertices = nullptr;
    bool ownsDevice = true;
    int32_t currentPass = kPassMain;
    QelCamera* currentCamera = nullptr;
    QelArray<Drawable*> lightList;
    QelArray<Drawable*> opaqueList;
    QelArray<Drawable*> transparentList;
    QelArray<Drawable*> overlayList;
    QelTime lastEvaluatedTime{QelTime::kInfinite};
    float frameRate = 0.0f;
    int32_t frameTime = 0;
    // Cleared on feature level 9_3 and below; also decides GPU skinning.
    bool shadowsSupported = true;
    // Cleared when the hull shader cannot be made.
    bool tessellationSupported = true;
};

} // namespace Tessarin
