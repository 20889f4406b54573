// Scene loading and preparation: a file name becomes a scene on screen, and back to nothing.
#include "viewer/Viewport.h"

#include "sdk/animation/QelAnimStack.h"
#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelPeripheral.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraManipulator.h"
#include "sdk/scene/QelDisplayLayer.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSystemUnit.h"
#include "viewer/Camera.h"
#include "viewer/Drawable.h"
#include "viewer/Mesh.h"
#include "viewer/Object.h"
#include "viewer/render/Renderer.h"
#include "viewer/render/TextureCache.h"
#include "viewer/ui/UIManager.h"

#include <unistd.h>

namespace Tessarin {

namespace {

// Scene cameras named like these are the producers' or the switcher's, never offered.
constexpr const char* kReservedCameraNames[] = {
    "Producer Perspective", "Producer Top", "Producer Front", "Producer Back",
    "Producer Right",       "Producer Left", "Producer Bottom", "Camera Switcher",
};

// The producer cameras offered first, with the names their nodes get.
constexpr struct {
    QelGlobalCameraSettings::Producer slot;
    const char* nodeName;
} kOfferedProducers[] = {
    {QelGlobalCameraSettings::kPerspective, "Perspective"},
    {QelGlobalCameraSettings::kTop, "Top"},
    {QelGlobalCameraSettings::kFront, "Front"},
    {QelGlobalCameraSettings::kLeft, "Left"},
};

// The scene box never shrinks below this, so the grid and the first framing have room.
constexpr double kMinimumBoxHalfWidth = 1001.0;
constexpr double kMinimumBoxHalfHeight = 1.0;
constexpr double kRecenterThreshold = 10000.0;
// The private folder of a scene's extracted files, made under the temporary folder.
constexpr const char* kSceneFolderPrefix = "orvanta.";

bool HidesPassedOn(const QelNode* node)
{
    return node->Visibility.Get<double>() < 0.5 && node->VisibilityInheritance.Get<bool>();
}

bool IsReservedCameraName(const char* name)
{
    for (const char* reserved : kReservedCameraNames)
        if (QelString(name) == reserved) return true;
    return false;
}

// The first node's name, or the camera's own without a node.
const char* CameraListName(const QelCamera* camera)
{
    const QelNode* node = camera->GetNode(0);
    return node ? node->GetName() : camera->GetName();
}

// Widens lower and upper to at least the minimum box; NaN corners widen as well.
void WidenBox(QelVector4& lower, QelVector4& upper)
{
    double* const low[3] = {&lower.x, &lower.y, &lower.z};
    double* const high[3] = {&upper.x, &upper.y, &upper.z};
    const double half[3] = {kMinimumBoxHalfWidth, kMinimumBoxHalfHeight, kMinimumBoxHalfWidth};
    for (int i = 0; i < 3; ++i) {
        if (!(*low[i] <= -half[i])) *low[i] = -half[i];
        if (!(*high[i] >= half[i])) *high[i] = half[i];
    }
}

} // namespace

void RemoveQuotes(QelString& text)
{
    text.ReplaceAll("\"", "");
}

bool Viewport::Load(const char* path)
{
    const bool wasReady = IsReady();
    playing = false;
    ready = false;
    importProgress = 0.0f;
    importStopped = false;
    importText = "";
    loadError = "";
    loadReport = "";
    if (uiManager) uiManager->ClearMessage();
    bool result = true;

    if (!path || !*path) {
        Clear();
    } else {
        QelString file(path);
        RemoveQuotes(file);
        file = QelPathUtils::Normalize(file.Buffer());
        QelImporter* importer = QelImporter::Create(manager, "");
        if (!importer) {
            loadError = "The importer could not be created.";
            ready = wasReady;
            return false;
        }
        // Each scene extracts into a folder of its own, made here and removed with the scene, so
        // that nothing extracted replaces a file the viewer did not make or outlives the scene.
        const QelString folder = QelPathUtils::CreateTemporaryFolder(nullptr, kSceneFolderPrefix);
        if (folder.IsEmpty()) {
            loadError = "The folder for the scene's extracted files could not be created.";
            importer->Destroy();
            ready = wasReady;
            return false;
        }
        importer->SetExtractionFolder(folder.Buffer());
        if (!importer->Initialize(file.Buffer(), -1, nullptr)) {
            // When no reader took the path the importer speaks of the file type; what is wrong
            // may be the path itself, and the user is told that. A reader's own reason stays.
            loadError = importer->GetStatus().GetErrorString();
            if (loadError == "Unexpected file type" || loadError.IsEmpty()) {
                if (!QelFileUtils::Exists(file.Buffer()))
                    loadError = "The file does not exist.";
                else if (Platform::IsFolder(file.Buffer()))
                    loadError = "This is a folder, not a file.";
                else if (access(file.Buffer(), R_OK) != 0)
                    loadError = "The file cannot be read: permission denied.";
                else
                    loadError = "This kind of file cannot be read (unexpected file type).";
            }
            importer->Destroy();
            QelPathUtils::DeleteFolder(folder);
            // A scene on screen stays exactly as it was; otherwise the empty scene follows.
            if (scene) {
                ready = wasReady;
                return false;
            }
            result = false;
        } else {
            // With the UI only the loading view shows now, drawn twice before the old scene goes.
            if (uiManager) {
                uiManager->SetViewsVisible(kLoadingViewSet);
                Fire(kEventDrawFrame);
                Fire(kEventDrawFrame);
            }
            Clear();
            sceneFolder = folder;
            scene = QelScene::Create(manager, "File");
            if (!scene) {
                loadError = "Not enough memory for a new scene.";
                importer->Destroy();
                QelPathUtils::DeleteFolder(sceneFolder);
                sceneFolder.Clear();
                return false;
            }
            importer->SetProgressCallback(&Viewport::OnImportProgress, this);
            // A stop asked for before the import starts spares its reading.
            result = !importStopped && importer->Import(scene, false);
            if (uiManager) uiManager->SetViewsVisible(kDefaultViewSet);
            if (!result) loadError = importer->GetStatus().GetErrorString();
            // A file read with damage is shown as far as it was read, with what the importer said.
            else if (!importer->GetStatus().IsSuccess()) loadReport = importer->GetStatus().GetErrorString();
            scene->SetName(QelPathUtils::GetFileName(file.Buffer(), true).Buffer());
            // Kept until the scene goes (Clear), not destroyed here: files the reader extracted are
            // read while the scene is prepared.
            sceneImporter = importer;
            // What a stopped import read is not worth preparing: the program is ending.
            if (importStopped) Clear();
        }
    }
    if (!scene) scene = QelScene::Create(manager, "Empty Scene");
    const QelString error = loadError;
    if (!Prepare()) {
        // The empty scene is on screen now; the reason why stays.
        loadError = error.IsEmpty() ? "The scene holds something that cannot be drawn." : error;
        return false;
    }
    loadError = error;
    // Every file opens framed, whatever its units and wherever its content lies.
    if (path && *path && IsReady()) FrameAll();
    return result;
}

bool Viewport::OnImportProgress(void* data, float percent, const char* text)
{
    auto* viewport = static_cast<Viewport*>(data);
    viewport->importProgress = percent;
    viewport->importText = text ? text : "";
    // A frame that cannot be drawn is no reason to cancel the import.
    viewport->Fire(kEventDrawFrame);
    return !viewport->importStopped;
}

void Viewport::NormalizeScene(QelScene* target)
{
    if (!target) return;
    target->SetPeripheral(QelNullPeripheral::Instance);

    QelGlobalCameraSettings& cameraSettings = target->GetGlobalCameraSettings();
    bool anyProducer = false;
    for (int slot = 0; slot < QelGlobalCameraSettings::kProducerCount; ++slot)
        anyProducer = anyProducer || cameraSettings.GetCameraProducer(QelGlobalCameraSettings::Producer(slot));
    if (!anyProducer) cameraSettings.CreateProducerCameras();
    for (const auto& producer : kOfferedProducers) {
        QelCamera* camera = cameraSettings.GetCameraProducer(producer.slot);
        if (QelNode* node = camera ? camera->GetNode(0) : nullptr) node->SetName(producer.nodeName);
    }

    QelArray<QelNode*> hidden;
    QelNode* root = target->GetRootNode();
    for (int i = 0; root && i < root->GetChildCount(); ++i) {
        QelNode* child = root->GetChild(i);
        if (child) CollectHiddenNodes(child, HidesPassedOn(child), hidden);
    }
    const QelProperty& members = target->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(QelDisplayLayer::ClassId); ++i) {
        auto* layer = static_cast<QelDisplayLayer*>(members.GetSourceObject(QelDisplayLayer::ClassId, i));
        if (!layer || layer->Show.Get<bool>()) continue;
        const QelProperty& layerMembers = layer->GetRootProperty();
        for (int m = 0; m < layerMembers.GetSourceObjectCount(QelNode::ClassId); ++m)
            hidden.Add(static_cast<QelNode*>(layerMembers.GetSourceObject(QelNode::ClassId, m)));
    }
    for (int i = 0; i < hidden.GetCount(); ++i) hidden[i]->Show.Set(false);

    if (QelGlobalSettings* settings = target->GetGlobalSettings()) {
        const QelAxisSystem viewerAxes(2, 2, QelAxisSystem::kRightHanded);
        if (settings->GetAxisSystem() != viewerAxes) viewerAxes.ConvertSceneAxes(target);
        if (settings->GetSystemUnit().GetScaleFactor() != 1.0)
            QelSystemUnit(1.0, 1.0).ConvertScene(target, QelSystemUnit::DefaultConversionOptions);
    }

    // Meshes are split per material before they are triangulated: each piece is triangulated on
    // its own, so a whole triangulated mesh never waits beside its pieces. The second split takes
    // the meshes made from surfaces; the pieces, of one material each, are left as they are.
    QelGeometryConverter converter(target->GetManager());
    converter.SplitSceneMeshesByMaterial(target, true);
    converter.TriangulateScene(target, true, false);
    converter.SplitSceneMeshesByMaterial(target, true);
    converter.RecenterScene(target, kRecenterThreshold);
    target->Compact();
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

bool Viewport::Prepare()
{
    if (!scene) return true;
    NormalizeScene(scene);

    QelVector4 lower, upper, centre;
    scene->ComputeBoundingBox(lower, upper, centre, false, QelTime(QelTime::kInfinite));
    WidenBox(lower, upper);
    MakeBoundingBoxCorners(lower, upper);

    // Takes: the last stack named like the active one, else the first.
    const QelProperty& members = scene->GetRootProperty();
    QelAnimStack* candidate = nullptr;
    takes.Clear();
    const int stackCount = members.GetSourceObjectCount(QelAnimStack::ClassId);
    if (stackCount > 0) {
        const QelString active = scene->ActiveAnimStackName.Get<QelString>();
        for (int i = 0; i < stackCount; ++i) {
            auto* stack = static_cast<QelAnimStack*>(members.GetSourceObject(QelAnimStack::ClassId, i));
            if (!stack) continue;
            takes.Add(stack);
            if (active == stack->GetName()) candidate = stack;
        }
        if (!candidate && takes.GetCount() > 0) candidate = takes[0];
    }
    takes.Resize(takes.GetCount());

    // Cameras: four producers, then the scene's own perspective cameras.
    cameras.Clear();
    QelGlobalCameraSettings& cameraSettings = scene->GetGlobalCameraSettings();
    for (const auto& producer : kOfferedProducers)
        if (QelCamera* camera = cameraSettings.GetCameraProducer(producer.slot)) cameras.Add(camera);
    for (int i = 0; i < members.GetSourceObjectCount(QelCamera::ClassId); ++i) {
        auto* camera = static_cast<QelCamera*>(members.GetSourceObject(QelCamera::ClassId, i));
        if (!camera || camera->CameraProjectionType.Get<int>() != 0) continue;
        const QelNode* node = camera->GetNode(0);
        if (node && IsReservedCameraName(node->GetName())) continue;
        cameras.Add(camera);
    }
    cameras.Resize(cameras.GetCount());

    QelGlobalSettings* settings = scene->GetGlobalSettings();
    QelCamera* current = nullptr;
    const QelString defaultCamera = settings ? settings->GetDefaultCamera() : QelString();
    for (int i = 0; i < cameras.GetCount() && !current; ++i)
        if (defaultCamera == CameraListName(cameras[i])) current = cameras[i];
    if (!current && cameras.GetCount() > 0) current = cameras[0];
    if (!current) return true;

    for (int i = 0; i < cameras.GetCount(); ++i) {
        QelCamera* camera = cameras[i];
        camera->NearPlane.Set(1.0);
        camera->FarPlane.Set(1000.0);
        if (camera->CameraProjectionType.Get<int>() == 0) camera->UpVector.Set(QelDouble3(0.0, 1.0, 0.0));
    }

    if (!cameraManipulator)
        cameraManipulator = QelCameraManipulator::CreateInContainer(scene, "QelPlayerCameraManipulator");
    ConnectManipulatorCamera(current);
    if (cameraManipulator && renderer) {
        cameraManipulator->ViewportWidth.Set(float(renderer->GetWidth()));
        cameraManipulator->ViewportHeight.Set(float(renderer->GetHeight()));
    }

    SetTimeMode(settings ? int(settings->GetTimeMode()) : timeMode);
    Fire(kEventScenePrepared);
    if (!renderer) return true;

    nodes.Clear();
    QelNode* root = scene->GetRootNode();
    for (int i = 0; i < scene->GetNodeCount(); ++i) {
        QelNode* node = scene->GetNode(i);
        if (!node || node == root || !node->Show.Get<bool>()) continue;
        nodes.Add(node);
        const Drawable* drawObject = renderer->GetDrawObject(node);
        if (!drawObject || !drawObject->IsValid()) {
            // What cannot be drawn gives up the whole scene.
            Clear();
            Load(nullptr);
            return false;
        }
    }
    nodes.Resize(nodes.GetCount());
    renderer->BuildDrawLists();
    renderer->SetCurrentCamera(current);
    ApplyTake(candidate);
    Fire(kEventStateChanged);
    ready = true;
    return true;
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

void Viewport::Clear()
{
    ready = false;
    if (sceneImporter) sceneImporter->Destroy();
    sceneImporter = nullptr;
    // After the importer: its readers' own folders lie inside.
    if (!sceneFolder.IsEmpty()) QelPathUtils::DeleteFolder(sceneFolder);
    sceneFolder.Clear();
    if (!scene) return;
    ApplyTake(nullptr);
    takes.Clear();
    if (renderer) renderer->SetCurrentCamera(nullptr);
    if (cameraManipulator) cameraManipulator->Destroy();
    cameraManipulator = nullptr;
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
    // Members go with the scene, so loading one file after another does not pile them up.
    scene->DestroyAll();
    scene = nullptr;
    boxCorners.Clear();
}

} // namespace Tessarin
