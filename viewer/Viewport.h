// The viewer's central object: it owns the SDK manager, the renderer, the UI manager and the
// current scene; it holds the playback state (take, span, time, play, loop, snap), the lists the
// user chooses from (takes, cameras), the shown nodes and the scene box; it is the single place
// where settings change. What happened is told through its event map (ViewportEventId), so the
// application, the renderer and the UI need not know each other. Scene loading and preparation
// live in ViewportLoad.cpp, input in ViewportInput.cpp. Used from the UI thread only.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "viewer/CallbackEmitter.h"

class QelAnimStack;
class QelCamera;
class QelCameraManipulator;
class QelImporter;
class QelManager;
class QelNode;
class QelScene;

namespace Tessarin {

class Renderer;
class UIManager;
struct RendererInitParams;
struct ViewerEvent;

// Event ids of the viewport's map.
enum ViewportEventId : int {
    kEventScenePrepared = 0, // draw objects follow; the renderer makes the scene shaders
    kEventDrawFrame = 1,
    kEventOpenDialog = 2,
    kEventStateChanged = 3,
    kEventOpenUrl = 4, // argument: the address text
    kEventSaveSetting = 5, // argument: pointer to the int SettingIndex
};

// One per persisted setting; passed with event 5.
enum SettingIndex : int {
    kSettingTimeProtocol = 0,
    kSettingLoopEnable = 1,
    kSettingSnapOnFramesEnable = 2,
    kSettingShowGrid = 3,
    kSettingShowAxis = 4,
    kSettingShowStatistics = 5,
    kSettingDisplayMode = 6,
    kSettingLightsEnable = 7,
    kSettingShadowsEnable = 8,
    kSettingShadingMode = 9,
    kSettingWireframeOverlayEnable = 10,
    kSettingTessellationEnable = 11,
    kSettingTessellationMode = 12,
    kSettingTessellationFactor = 13,
    kSettingDeformationsEnable = 14,
    kSettingVerticalSyncEnable = 15,
    kSettingInterfaceScale = 16,
    kSettingCullingEnable = 17,
    kSettingCount = 18,
};

// Removes every double quote.
void RemoveQuotes(QelString& text);

class Viewport : public CallbackEmitter {
public:
    // Starts the UI kernel, makes the SDK manager, publishes the time protocol and builds the
    // five vertex layouts.
    Viewport();
    // Destroy, then the UI kernel stops.
    ~Viewport() override;

    // Creates the renderer (once) and initialises it; false when either fails (the reason is in
    // the error text). The UI manager is made here once it exists.
    bool Initialize(const RendererInitParams& params);
    // Clears the scene, then deletes the UI manager and the renderer and destroys the SDK manager.
    void Destroy();

    // ---- Loading and preparation (ViewportLoad.cpp) ----
    // Imports the file (UTF-8; double quotes are dropped) into a new scene and prepares it. A
    // null or empty path shows the empty scene and succeeds. False when the file cannot be opened
    // (a scene already shown stays as it was) or its import fails (what was read is shown);
    // GetLoadError then tells why.
    bool Load(const char* path);
    // Producer cameras, hidden nodes switched off, Y-up right-handed axes, centimetres, triangles,
    // one material per mesh, re-centred, compacted.
    void NormalizeScene(QelScene* scene);
    // Adds the node to the list (once) when its "Show" is false, its "Visibility" is below 0.5 or
    // hidden is set, then visits each child, hidden when this node is, or when its low visibility
    // is passed on ("Visibility Inheritance").
    static void CollectHiddenNodes(QelNode* node, bool hidden, QelArray<QelNode*>& list);
    // Builds the box, takes, cameras, manipulator, time mode and draw objects of the current scene.
    // A node whose draw object cannot be made gives the scene up for the empty one: false.
    bool Prepare();
    // Releases the current scene and everything built from it.
    void Clear();
    // The eight corners of the box between the two points, each with w = 1.
    void MakeBoundingBoxCorners(const QelVector4& lower, const QelVector4& upper);
    // The importer's progress callback: stores the figures and draws a frame (event 1); false,
    // which stops the import, once StopImport was called.
    static bool OnImportProgress(void* viewport, float percent, const char* text);
    // Stops the running import at its next progress report (the program is ending); the load
    // then leaves the empty scene. Load clears the request.
    void StopImport() { importStopped = true; }
    // Why the last load failed; empty after a load that succeeded.
    const QelString& GetLoadError() const { return loadError; }
    // What the importer reported about a file it read but found damaged; empty otherwise.
    const QelString& GetLoadReport() const { return loadReport; }
    // The private folder the shown scene's files were extracted into; empty without a scene file.
    const QelString& GetSceneFolder() const { return sceneFolder; }

    // ---- Frames ----
    // One step of playback by the elapsed seconds, the views and the camera manipulator.
    void Update(float seconds);
    // Update by the frame timer and evaluation of the draw objects, when the renderer is ready.
    void Advance();
    // Draws and presents one frame when a renderer exists.
    void Present();

    // ---- Input (ViewportInput.cpp) ----
    // The UI sees the record first; then keys, mouse, navigation or window by kind.
    void HandleEvent(const ViewerEvent& event);
    void HandleKey(const ViewerEvent& event);
    void HandleMouse(const ViewerEvent& event);
    void HandleNavigation(const ViewerEvent& event);
    void HandleWindowEvent(const ViewerEvent& event);

    // ---- Settings: each fires event 3, then event 5 with its index, and invalidates the
    // evaluation. A renderer setting does nothing at all without a renderer. ----
    void SetTimeProtocol(int protocol);
    void SetLoopEnable(bool on);
    void SetSnapOnFramesEnable(bool on);
    void SetShowGrid(bool on);
    void SetShowAxis(bool on);
    void SetShowStatistics(bool on);
    void SetDisplayMode(int mode);
    void SetLightsEnable(bool on);
    void SetShadowsEnable(bool on);
    void SetShadingMode(int mode);
    void SetWireframeOverlayEnable(bool on);
    void SetTessellationEnable(bool on);
    void SetTessellationMode(int mode);
    void SetTessellationFactor(float factor);
    void SetDeformationsEnable(bool on);
    void SetVerticalSyncEnable(bool on);
    void SetInterfaceScale(float scale);
    void SetCullingEnable(bool on);
    void ToggleLights();
    void ToggleShadows();
    void ToggleWireframeOverlay();
    void ToggleTessellation();
    // (DisplayMode + 1) mod 3, whatever was stored.
    void CycleDisplayMode();

    // ---- Playback and time ----
    void Play() { playing = true; }
    void Pause() { playing = false; }
    bool TogglePlay() { return playing = !playing; }
    bool IsPlaying() const { return playing; }
    // Limited to the take's span, snapped to the nearest frame when snapping is on.
    void SetTime(const QelTime& time);
    // The time slider: ignored while playing or within 1e-6 frames of the current frame.
    void SetTimeFromFrames(double frames);
    void StepForward();
    void StepBackward();
    void GoToStart();
    void GoToEnd();
    // Stores the mode and makes it the SDK's global one; no events.
    void SetTimeMode(int mode);
    int GetTimeMode() const { return timeMode; }
    double GetCurrentFrame() const;
    QelTime GetCurrentTime() const { return currentTime; }
    QelTime GetRawTime() const { return rawTime; }
    void GetTimeSpan(QelTime& start, QelTime& end) const
    {
        start = takeStart;
        end = takeEnd;
    }
    // The current time with deformations on, else the SDK's infinite time.
    QelTime GetEvaluationTime() const;
    // The current time and the take's end as text; valid until the next call.
    const char* GetCurrentTimeText() const;
    const char* GetEndTimeText() const;
    int GetTimeTextScale() const { return timeTextScale; }

    // ---- Takes and cameras ----
    void SetTake(int index);
    void NextTake();
    // At least 1.
    int GetTakeCount() const;
    // "Take 001" outside the list.
    QelString GetTakeName(int index) const;
    int GetTakeIndex() const;
    QelAnimStack* GetCurrentTake() const { return currentTake; }
    // Makes the take current (null: none) and resets span and time; playback goes on as it was.
    void ApplyTake(QelAnimStack* take);
    void SetCamera(int index);
    void NextCamera();
    int GetCameraCount() const { return cameras.GetCount(); }
    // "No Camera" outside the list or for a camera without node.
    QelString GetCameraName(int index) const;
    int GetCameraIndex() const;
    // Frames the shown scene: a perspective camera keeps its direction and comes as close as a
    // small margin around the scene's box allows; other cameras as the manipulator frames them.
    void FrameAll();
    // The camera's distance from the box centre along back that shows the whole box with the
    // margin, given the tangents of the half angles of view across (right) and up.
    static double FramingDistance(const QelVector4& lower, const QelVector4& upper, const QelVector4& centre,
                                  const QelVector4& right, const QelVector4& up, const QelVector4& back,
                                  double tanHalfX, double tanHalfY, double nearPlane);
    bool IsNavigating() const;

    // ---- Queries ----
    QelManager* GetManager() const { return manager; }
    Renderer* GetRenderer() const { return renderer; }
    UIManager* GetUIManager() const { return uiManager; }
    QelScene* GetScene() const { return scene; }
    QelString GetSceneName() const;
    QelCameraManipulator* GetCameraManipulator() const { return cameraManipulator; }
    // Ready and a scene exists.
    bool IsReady() const { return ready && scene; }
    const QelArray<QelNode*>& GetNodes() const { return nodes; }
    const QelArray<QelCamera*>& GetCameras() const { return cameras; }
    const QelArray<QelAnimStack*>& GetTakes() const { return takes; }
    const QelArray<QelVector4>& GetBoundingBoxCorners() const { return boxCorners; }
    // The percentage; the text too when asked.
    float GetProgress(QelString* text = nullptr) const;
    // The UI manager's scale; 1.0 without one.
    float GetInterfaceScale() const;
    bool GetLoopEnable() const { return loop; }
    bool GetSnapOnFramesEnable() const { return snapOnFrames; }
    int GetTimeProtocol() const { return timeProtocol; }

protected:
    // The renderer Initialize makes when there is none: the Direct3D-11-shaped one. Null when it
    // cannot be allocated.
    virtual Renderer* CreateRenderer();

private:

    // Fires 3 and 5 with the index, and invalidates the evaluation.
    void NotifySettingChanged(SettingIndex index);
    // SetTime's steps 2 and 3 on the raw time.
    void SnapAndLimit();
    // Connects the camera to the manipulator's "Camera" the way the manipulator expects a caller
    // to: asked first, sources replaced, the value made its own, then told.
    void ConnectManipulatorCamera(QelCamera* camera);

    Renderer* renderer = nullptr;
    bool ready = false;
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelArray<QelNode*> nodes;
    QelArray<QelCamera*> cameras;
    QelArray<QelAnimStack*> takes;
    QelCameraManipulator* cameraManipulator = nullptr;
    // The importer of the scene shown: its reader's extraction folder (a zip package's files,
    // textures among them) must outlive the preparation that loads the textures.
    QelImporter* sceneImporter = nullptr;
    // Made for each scene file (mkdtemp under the temporary folder), removed with the scene.
    QelString sceneFolder;
    QelArray<QelVector4> boxCorners;
    QelTime rawTime{0};
    QelTime currentTime{0};
    QelAnimStack* currentTake = nullptr;
    QelTime takeStart{0};
    QelTime takeEnd{5 * QelTime::kTicksPerSecond};
    bool playing = false;
    bool loop = true;
    bool snapOnFrames = true;
    int timeMode = 3; // 60 frames per second
    int timeProtocol = 1; // frame count
    int timeTextScale = 0;
    UIManager* uiManager = nullptr;
    float importProgress = 0.0f;
    bool importStopped = false;
    QelString importText;
    QelString loadError;
    QelString loadReport;
};

} // namespace Tessarin
