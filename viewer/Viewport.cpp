#include "viewer/Viewport.h"

#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraManipulator.h"
#include "sdk/scene/QelCameraManipulatorSupport.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "viewer/FrameTimer.h"
#include "viewer/VertexLayout.h"
#include "viewer/render/RendererDX11.h"
#include "viewer/ui/UIManager.h"

#include <algorithm>
#include <cmath>

namespace Tessarin {

namespace {

// Takes shorter than a minute show seconds first, shorter than an hour minutes.
constexpr int64_t kMinuteTicks = 60 * QelTime::kTicksPerSecond;
constexpr int64_t kHourTicks = 60 * kMinuteTicks;

// Viewports alive: the first starts the UI kernel, the last stops it.
int gViewportCount = 0;

void StartUiKernel()
{
    if (gViewportCount++ > 0) return;
    Vantorium::MemoryHeap::HeapDesc desc;
    desc.Flags = 0;
    desc.MinAlignment = 16;
    desc.SegmentGranularity = 16384;
    desc.InitialReserve = 16384;
    desc.LargeBlockThreshold = 262144;
    desc.FootprintLimit = 0;
    desc.HeapId = 1;
    desc.AllocatorSlot = 0;
    Vantorium::System::Init(desc, Vantorium::SysAllocMalloc::GetSystemSingleton());
}

void StopUiKernel()
{
    if (--gViewportCount > 0) return;
    Vantorium::System::Destroy();
}

// One cached text per query: made again only when the time, mode or protocol differ.
struct TimeText {
    QelString text;
    QelTime time{QelTime::kMinusInfinite};
    int mode = -1;
    int protocol = -1;
    bool made = false;

    const char* Get(const QelTime& t, int firstField, int m, int p)
    {
        if (!made || t != time || m != mode || p != protocol) {
            text = t.GetTimeString(firstField, 4, QelTimeMode(m), QelTimeProtocol(p));
            time = t;
            mode = m;
            protocol = p;
            made = true;
        }
        return text.Buffer();
    }
};

} // namespace

Viewport::Viewport()
{
    StartUiKernel();
    manager = QelManager::Create();
    QelTime::SetGlobalTimeProtocol(QelTimeProtocol(timeProtocol));
    // No handler is registered yet: both go nowhere.
    Fire(kEventStateChanged);
    int index = kSettingTimeProtocol;
    Fire(kEventSaveSetting, &index);
    BuildVertexLayouts();
}

Viewport::~Viewport()
{
    Destroy();
    StopUiKernel();
}

bool Viewport::Initialize(const RendererInitParams& params)
{
    ready = false;
    if (!renderer) {
        renderer = CreateRenderer();
        if (!renderer) return false;
    }
    if (!renderer->Initialize(params)) return false;
    // Without a UI manager that could be made ready the 3D view works alone.
    if (!uiManager) {
        void* storage = QelMalloc(sizeof(UIManager));
        uiManager = storage ? new (storage) UIManager(this, 0) : nullptr;
    }
    if (cameraManipulator) {
        QelObject* source = cameraManipulator->Camera.GetSourceObject();
        renderer->SetCurrentCamera(source && source->GetClassId().Is(QelCamera::ClassId)
                                       ? static_cast<QelCamera*>(source)
                                       : nullptr);
    }
    ready = true;
    return true;
}

Renderer* Viewport::CreateRenderer()
{
    return QelNew<RendererDX11>(this);
}

void Viewport::Destroy()
{
    Clear();
    if (uiManager) {
        uiManager->~UIManager();
        QelFree(uiManager);
        uiManager = nullptr;
    }
    QelDelete(renderer);
    renderer = nullptr;
    if (manager) manager->Destroy();
    manager = nullptr;
}

// ---- Frames ----

void Viewport::Update(float seconds)
{
    if (playing) {
        QelTime elapsed;
        elapsed.SetSeconds(double(seconds));
        SetTime(rawTime + elapsed);
        if (rawTime >= takeEnd) {
            if (loop) {
                SetTime(takeStart + (rawTime - takeEnd));
            } else {
                SetTime(takeEnd);
                playing = false;
            }
        }
    }
    if (uiManager) uiManager->Advance(seconds);
    if (cameraManipulator) {
        QelTime elapsed;
        elapsed.SetSeconds(double(seconds));
        cameraManipulator->Update(elapsed);
    }
}

void Viewport::Advance()
{
    if (!renderer || !renderer->IsReady()) return;
    Update(FrameTimer::GetElapsedSeconds());
    renderer->EvaluateDrawObjects(currentTime);
}

void Viewport::Present()
{
    if (renderer) renderer->DrawFrame();
}

// ---- Settings ----

void Viewport::NotifySettingChanged(SettingIndex index)
{
    Fire(kEventStateChanged);
    int value = index;
    Fire(kEventSaveSetting, &value);
    if (renderer) renderer->InvalidateEvaluation();
}

void Viewport::SetTimeProtocol(int protocol)
{
    timeProtocol = protocol;
    QelTime::SetGlobalTimeProtocol(QelTimeProtocol(protocol));
    NotifySettingChanged(kSettingTimeProtocol);
}

void Viewport::SetLoopEnable(bool on)
{
    loop = on;
    NotifySettingChanged(kSettingLoopEnable);
}

void Viewport::SetSnapOnFramesEnable(bool on)
{
    snapOnFrames = on;
    NotifySettingChanged(kSettingSnapOnFramesEnable);
}

#define TESSARIN_RENDERER_SETTER(Name, Type, Field, Index)                                                           \
    void Viewport::Name(Type value)                                                                                    \
    {                                                                                                                  \
        if (!renderer) return;                                                                                         \
        renderer->Field = value;                                                                                       \
        NotifySettingChanged(Index);                                                                                   \
    }

TESSARIN_RENDERER_SETTER(SetShowGrid, bool, ShowGrid, kSettingShowGrid)
TESSARIN_RENDERER_SETTER(SetShowAxis, bool, ShowAxis, kSettingShowAxis)
TESSARIN_RENDERER_SETTER(SetShowStatistics, bool, ShowStatistics, kSettingShowStatistics)
TESSARIN_RENDERER_SETTER(SetDisplayMode, int, DisplayMode, kSettingDisplayMode)
TESSARIN_RENDERER_SETTER(SetLightsEnable, bool, LightsEnable, kSettingLightsEnable)
TESSARIN_RENDERER_SETTER(SetShadowsEnable, bool, ShadowsEnable, kSettingShadowsEnable)
TESSARIN_RENDERER_SETTER(SetShadingMode, int, ShadingMode, kSettingShadingMode)
TESSARIN_RENDERER_SETTER(SetWireframeOverlayEnable, bool, WireframeOverlayEnable, kSettingWireframeOverlayEnable)
TESSARIN_RENDERER_SETTER(SetTessellationEnable, bool, TessellationEnable, kSettingTessellationEnable)
TESSARIN_RENDERER_SETTER(SetTessellationMode, int, TessellationMode, kSettingTessellationMode)
TESSARIN_RENDERER_SETTER(SetTessellationFactor, float, TessellationFactor, kSettingTessellationFactor)
TESSARIN_RENDERER_SETTER(SetDeformationsEnable, bool, DeformationsEnable, kSettingDeformationsEnable)
TESSARIN_RENDERER_SETTER(SetCullingEnable, bool, CullingEnable, kSettingCullingEnable)

#undef TESSARIN_RENDERER_SETTER

void Viewport::SetVerticalSyncEnable(bool on)
{
    if (!renderer) return;
    renderer->SetVerticalSyncEnable(on);
    NotifySettingChanged(kSettingVerticalSyncEnable);
}

void Viewport::SetInterfaceScale(float scale)
{
    // The scale lives in the UI manager; without one only the events go out.
    if (uiManager) uiManager->SetInterfaceScale(scale);
    NotifySettingChanged(kSettingInterfaceScale);
}

float Viewport::GetInterfaceScale() const
{
    return uiManager ? uiManager->GetInterfaceScale() : 1.0f;
}

void Viewport::ToggleLights()
{
    if (renderer) SetLightsEnable(!renderer->LightsEnable);
}

void Viewport::ToggleShadows()
{
    if (renderer) SetShadowsEnable(!renderer->ShadowsEnable);
}

void Viewport::ToggleWireframeOverlay()
{
    if (renderer) SetWireframeOverlayEnable(!renderer->WireframeOverlayEnable);
}

void Viewport::ToggleTessellation()
{
    if (renderer) SetTessellationEnable(!renderer->TessellationEnable);
}

void Viewport::CycleDisplayMode()
{
    // A stored value out of range still lands in 0..2 (C's % keeps the sign of negatives).
    if (renderer) SetDisplayMode(((renderer->DisplayMode + 1) % 3 + 3) % 3);
}

// ---- Playback and time ----

void Viewport::SnapAndLimit()
{
    currentTime = snapOnFrames ? rawTime.SnapToFrame(true) : rawTime;
    if (currentTime < takeStart) currentTime = takeStart;
    if (currentTime > takeEnd) currentTime = takeEnd;
}

void Viewport::SetTime(const QelTime& time)
{
    rawTime = time;
    if (rawTime < takeStart) rawTime = takeStart;
    if (rawTime > takeEnd) rawTime = takeEnd;
    SnapAndLimit();
}

void Viewport::SetTimeFromFrames(double frames)
{
    if (playing) return;
    const double difference = frames - GetCurrentFrame();
    if (difference <= 1e-6 && difference >= -1e-6) return;
    QelTime time;
    time.SetFrames(frames);
    SetTime(time);
}

void Viewport::StepForward()
{
    playing = false;
    SetTime(currentTime.SnapToFrame(true) + QelTime(QelTime::GetTicksPerFrame()));
}

void Viewport::StepBackward()
{
    playing = false;
    SetTime(currentTime.SnapToFrame(true) - QelTime(QelTime::GetTicksPerFrame()));
}

void Viewport::GoToStart()
{
    rawTime = takeStart < takeEnd ? takeStart : takeEnd;
    SnapAndLimit();
}

void Viewport::GoToEnd()
{
    rawTime = takeStart > takeEnd ? takeStart : takeEnd;
    SnapAndLimit();
}

void Viewport::SetTimeMode(int mode)
{
    timeMode = mode;
    QelTime::SetGlobalTimeMode(QelTimeMode(mode), 0.0);
}

double Viewport::GetCurrentFrame() const
{
    return currentTime.GetFrameCountPrecise();
}

QelTime Viewport::GetEvaluationTime() const
{
    return renderer && renderer->DeformationsEnable ? currentTime : QelTime(QelTime::kInfinite);
}

const char* Viewport::GetCurrentTimeText() const
{
    static TimeText cache;
    return cache.Get(currentTime, timeTextScale, timeMode, timeProtocol);
}

const char* Viewport::GetEndTimeText() const
{
    static TimeText cache;
    return cache.Get(takeEnd, timeTextScale, timeMode, timeProtocol);
}

// ---- Takes ----

void Viewport::ApplyTake(QelAnimStack* take)
{
    const bool wasPlaying = playing;
    playing = false;
    if (take != currentTake) {
        if (renderer) renderer->InvalidateEvaluation();
        if (scene) scene->SetCurrentAnimationStack(take);
        currentTake = take;
    }
    if (currentTake) {
        const QelTimeSpan span = currentTake->GetLocalTimeSpan();
        takeStart = span.GetStart();
        takeEnd = span.GetStop();
    } else {
        takeStart = QelTime(0);
        takeEnd = QelTime(5 * QelTime::kTicksPerSecond);
    }
    rawTime = takeStart < takeEnd ? takeStart : takeEnd;
    SnapAndLimit();
    const int64_t start = takeStart.Get(), end = takeEnd.Get();
    if (start < kMinuteTicks && end < kMinuteTicks)
        timeTextScale = 2;
    else if (start < kHourTicks && end < kHourTicks)
        timeTextScale = 1;
    else
        timeTextScale = 0;
    playing = wasPlaying;
}

int Viewport::GetTakeIndex() const
{
    const int index = takes.Find(currentTake);
    return index < 0 ? 0 : index;
}

void Viewport::SetTake(int index)
{
    if (index < 0 || index >= takes.GetCount()) return;
    if (index == GetTakeIndex()) return;
    ApplyTake(takes[index]);
    Fire(kEventStateChanged);
}

void Viewport::NextTake()
{
    if (takes.GetCount() < 2) return;
    SetTake((GetTakeIndex() + 1) % takes.GetCount());
}

int Viewport::GetTakeCount() const
{
    return takes.GetCount() > 0 ? takes.GetCount() : 1;
}

QelString Viewport::GetTakeName(int index) const
{
    if (index < 0 || index >= takes.GetCount() || !takes[index]) return QelString("Take 001");
    return QelString(takes[index]->GetName());
}

// ---- Cameras ----

void Viewport::ConnectManipulatorCamera(QelCamera* camera)
{
    if (!cameraManipulator) return;
    QelProperty& property = cameraManipulator->Camera;
    if (!property.NotifySetRequest()) return;
    property.DisconnectAllSourceObjects();
    if (camera) property.ConnectSourceObject(camera);
    property.SetInheritType(0);
    property.NotifyValueSet();
}

int Viewport::GetCameraIndex() const
{
    const int index = renderer ? cameras.Find(renderer->GetCurrentCamera()) : -1;
    return index < 0 ? 0 : index;
}

void Viewport::SetCamera(int index)
{
    if (!renderer || index < 0 || index >= cameras.GetCount()) return;
    if (index == GetCameraIndex()) return;
    ConnectManipulatorCamera(cameras[index]);
    renderer->SetCurrentCamera(cameras[index]);
    Fire(kEventStateChanged);
}

void Viewport::NextCamera()
{
    if (cameras.GetCount() < 2) return;
    SetCamera((GetCameraIndex() + 1) % cameras.GetCount());
}

QelString Viewport::GetCameraName(int index) const
{
    if (index < 0 || index >= cameras.GetCount() || !cameras[index]) return QelString("No Camera");
    const QelNode* node = cameras[index]->GetNode(0);
    return node ? QelString(node->GetName()) : QelString("No Camera");
}

void Viewport::FrameAll()
{
    if (!cameraManipulator) return;
    const QelTime time = GetEvaluationTime();
    QelCamera* camera = renderer ? renderer->GetCurrentCamera() : nullptr;
    // The manipulator frames loosely (the box's diagonal across the narrower angle of view); a
    // perspective camera is brought as close as the box allows, with a small margin.
    QelVector4 lower, upper, centre;
    if (!scene || !scene->ComputeBoundingBox(lower, upper, centre, false, time)) return;
    // Without shown geometry the box is turned inside out: there is nothing to frame.
    if (!(lower.x <= upper.x && lower.y <= upper.y && lower.z <= upper.z) ||
        !std::isfinite(upper.x - lower.x) || !std::isfinite(upper.y - lower.y) || !std::isfinite(upper.z - lower.z))
        return;
    if (!camera || camera->CameraProjectionType.Get<int>() != 0 || renderer->GetWidth() <= 0 ||
        renderer->GetHeight() <= 0) {
        cameraManipulator->FrameAll(time);
        return;
    }
    const QelCameraManipulatorView view(camera);
    QelVector4 back = view.GetPosition() - view.GetInterest();
    back.w = 0.0;
    if (back.DotProduct(back) < 1e-12) back = QelVector4(0.0, 0.0, 1.0, 0.0);
    back.Normalize();
    QelVector4 up = view.GetUpVector();
    up.w = 0.0;
    QelVector4 right = up.CrossProduct(back);
    if (right.DotProduct(right) < 1e-12) right = QelVector4(0.0, 1.0, 0.0, 0.0).CrossProduct(back);
    if (right.DotProduct(right) < 1e-12) right = QelVector4(1.0, 0.0, 0.0, 0.0);
    right.Normalize();
    up = back.CrossProduct(right);
    const QelMatrix projection =
        camera->ComputeProjectionMatrix(int(renderer->GetWidth()), int(renderer->GetHeight()),
                                        renderer->GetWidth() > renderer->GetHeight());
    const double sx = std::fabs(projection.Get(0, 0)), sy = std::fabs(projection.Get(1, 1));
    if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy)) {
        cameraManipulator->FrameAll(time);
        return;
    }
    const double distance = FramingDistance(lower, upper, centre, right, up, back, 1.0 / sx, 1.0 / sy,
                                            camera->NearPlane.Get<double>());
    QelVector4 position = centre + back * distance;
    position.w = 1.0;
    QelVector4 interest = centre;
    interest.w = 1.0;
    view.SetPosition(position);
    view.SetInterest(interest);
    cameraManipulator->AlignCameraToInterest();
    cameraManipulator->Reset();
}

double Viewport::FramingDistance(const QelVector4& lower, const QelVector4& upper, const QelVector4& centre,
                                 const QelVector4& right, const QelVector4& up, const QelVector4& back,
                                 double tanHalfX, double tanHalfY, double nearPlane)
{
    // Each corner must lie inside the view narrowed by the margin: across the view at most its
    // depth in front of the camera times the tangent of the half angle.
    constexpr double kFill = 0.9;
    double distance = 0.0, deepest = -1e300;
    for (int i = 0; i < 8; ++i) {
        QelVector4 corner((i & 1 ? upper.x : lower.x) - centre.x, (i & 2 ? upper.y : lower.y) - centre.y,
                          (i & 4 ? upper.z : lower.z) - centre.z, 0.0);
        const double x = std::fabs(corner.DotProduct(right)), y = std::fabs(corner.DotProduct(up));
        const double z = corner.DotProduct(back);
        distance = std::max(distance, z + std::max(x / (tanHalfX * kFill), y / (tanHalfY * kFill)));
        deepest = std::max(deepest, z);
    }
    // Nothing in front of the near plane.
    return std::max(distance, deepest + std::max(nearPlane, 0.0) * 1.01);
}

bool Viewport::IsNavigating() const
{
    return cameraManipulator && cameraManipulator->GetOperation() != kQelManipulateNone;
}

// ---- Queries ----

QelString Viewport::GetSceneName() const
{
    return scene ? QelString(scene->GetName()) : QelString("Empty Scene");
}

float Viewport::GetProgress(QelString* text) const
{
    if (text) *text = importText;
    return importProgress;
}

} // namespace Tessarin
