// The ULV writer: output file, the write driver, options, renaming and the node walk with its
// dummy objects. Meshes and materials are converted in QelUlvWriterMeshes.cpp, lights, cameras
// and key-framer nodes in QelUlvWriterMotion.cpp.
#include "sdk/formats/ulv/QelUlvWriter.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/formats/native/QelMaterialConverter.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/formats/ulv/QelUlvNameRenamer.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"
#include "sdk/formats/ulv/toolkit/QelUlvFile.h"
#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"
#include "sdk/formats/ulv/toolkit/QelUlvLight.h"
#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"
#include "sdk/formats/ulv/toolkit/QelUlvSettings.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelSceneNameConverter.h"
#include "sdk/io/formats/QelOptionTable.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

struct QelUlvWriter::Targets {
    std::unordered_set<const QelNode*> nodes;
};

namespace {

constexpr const char* kUlvChannels[3] = {"X", "Y", "Z"};

constexpr const char* kUlvExport = "Export|AdvOptGrp|FileFormat|Brasko_ulv";

using namespace QelOptionTable;
constexpr OptionRow kUlvExportOptions[] = {
    Group("Export|AdvOptGrp|FileFormat", "Brasko_ulv", "Brasko"),
    Option(kUlvExport, "Texture", "Texture", kQelDataTypeBool, Bool(true)),
    Option(kUlvExport, "Material", "Material", kQelDataTypeBool, Bool(true)),
    Option(kUlvExport, "Animation", "Animation", kQelDataTypeBool, Bool(true)),
    Option(kUlvExport, "Mesh", "Mesh", kQelDataTypeBool, Bool(true)),
    Option(kUlvExport, "Light", "Light", kQelDataTypeBool, Bool(true)),
    Option(kUlvExport, "Camera", "Camera", kQelDataTypeBool, Bool(true)),
    Option(kUlvExport, "AmbientLight", "Ambient light", kQelDataTypeBool, Bool(true)),
    Option(kUlvExport, "ReferenceNode", "Reference node", kQelDataTypeBool, Bool(true)),
    Option(kUlvExport, "Rescaling", "Rescaling", kQelDataTypeBool, Bool(true)),
    Option(kUlvExport, "TexuvbyPoly", "Texture UV by polygon", kQelDataTypeBool, Bool(true)),
};

} // namespace

void QelUlvWriter::AddExportOptions(QelIOSettings* settings)
{
    if (settings) AddOptionRows(*settings, kUlvExportOptions);
}

QelWriter* QelUlvWriter::Create(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelUlvWriter* writer = QelNew<QelUlvWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelUlvWriter::QelUlvWriter(QelManager* manager, int writerId, QelStatus* status)
    : QelWriter(manager, writerId, status), mRecord(manager)
{
}

QelUlvWriter::~QelUlvWriter()
{
    std::lock_guard<std::recursive_mutex> lock(UlvToolkitLock());
    // What the clean-up records is ours to drop; an error someone else left pending stays.
    const bool pending = IsErrorPendingulv();
    Discard();
    ReleaseMeshSettingsulv(&mMeshSettings);
    ReleaseDatabaseulv(&mDatabase);
    QelDeleteAndClear(mTargets);
    if (!pending) ClearErrorsulv();
}

bool QelUlvWriter::OpenTemporary(const QelString& target)
{
    // The target's folder is made; then the shared check (no folder, no read-only target) and an
    // exclusive temporary file beside the target, handed to the toolkit open: never opened again
    // by its name.
    const QelString folder = QelPathUtils::GetFolderName(target);
    if (!folder.IsEmpty() && QelFileUtils::MayReplace(target)) QelPathUtils::CreateFolder(folder);
    void* block = QelMalloc(sizeof(QelFile));
    QelFile* stream = block ? new (block) QelFile() : nullptr;
    QelString temporary;
    if (!stream || !stream->CreateTemporaryBeside(target, true, temporary)) {
        if (stream) stream->~QelFile();
        QelFree(block);
        PushErrorulv(kUlvErrOpeningFile);
        return false;
    }
    mFile = OpenStreamFileulv(temporary, stream, 2);
    if (!mFile) {
        QelFileUtils::Delete(temporary);
        return false;
    }
    mTemporary = temporary;
    return true;
}

void QelUlvWriter::Discard()
{
    if (mTemporary.IsEmpty()) return;
    // Looked up by name: another toolkit user may have closed the record since it was opened.
    if (Fileulv* file = FindFileByNameulv(mTemporary)) CloseFileulv(file);
    QelFileUtils::Delete(mTemporary);
    mTemporary.Clear();
    mFile = nullptr;
}

bool QelUlvWriter::ToolkitFailed()
{
    if (!IsErrorPendingulv()) return false;
    // The first error recorded is the cause; the ones after it only say where it passed.
    const ErrorEntryulv* list = GetErrorListulv();
    if (mStatus)
        mStatus->SetCodeAndMessage(1, GetErrorMessageulv(list[0].code ? list[0].code : kUlvErrWritingFile));
    return true;
}

bool QelUlvWriter::CreateOutputFile(const char* path)
{
    std::lock_guard<std::recursive_mutex> lock(UlvToolkitLock());
    Discard();
    // An error left by an earlier toolkit use would refuse this open.
    ClearErrorsulv();
    const QelString target = path ? QelPathUtils::Normalize(path) : QelString();
    if (OpenTemporary(target)) mFileName = target;
    const bool ok = mFile != nullptr;
    ToolkitFailed();
    ClearErrorsulv();
    return ok;
}

bool QelUlvWriter::CloseOutputFile()
{
    std::lock_guard<std::recursive_mutex> lock(UlvToolkitLock());
    Discard();
    return true;
}

bool QelUlvWriter::IsOutputFileOpen() { return !mTemporary.IsEmpty(); }

void QelUlvWriter::ReportDetail(const QelString& text) { QelObjFileSupport::Notify(mManager, text); }

bool QelUlvWriter::PrepareScene(QelScene* scene)
{
    if (!scene) return false;
    mRecord.Remember(scene);
    QelSceneNameConverter names(scene);
    names.Convert(3);
    QelMaterialConverter converter(mManager, nullptr);
    converter.AssignTexturesToLayerElements(scene);
    return true;
}

bool QelUlvWriter::RestoreScene(QelScene* scene)
{
    QelMaterialConverter converter(mManager, nullptr);
    converter.ConnectTexturesToMaterials(scene);
    return false;
}

bool QelUlvWriter::Write(QelDocument* document)
{
    if (!document) {
        if (mStatus) mStatus->SetCode(1, "Invalid document handle");
        return false;
    }
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene) {
        if (mStatus) mStatus->SetCode(1, "Document not supported");
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(UlvToolkitLock());
    // Each write starts clean: an error left by an earlier toolkit use must not fail this one.
    ClearErrorsulv();
    mFile = mTemporary.IsEmpty() ? nullptr : FindFileByNameulv(mTemporary);
    // A record another toolkit user closed meanwhile is replaced by a new temporary file.
    if (!mFile && !mTemporary.IsEmpty()) {
        QelFileUtils::Delete(mTemporary);
        mTemporary.Clear();
        OpenTemporary(mFileName);
    }
    if (!mFile) {
        if (!IsErrorPendingulv()) PushErrorulv(kUlvErrOpeningFile);
        ToolkitFailed();
        Discard();
        ClearErrorsulv();
        return false;
    }

    PrepareScene(scene);
    mScene = scene;
    mAnimStack = scene->GetCurrentAnimationStack();
    mAnimLayer = mAnimStack ? mAnimStack->GetLayer(0) : nullptr;
    mMeshCounter = 0;
    mMaterialNames.clear();
    mNamedMaterials.clear();

    bool ok = PrepareExport();
    if (ok) WriteNode(mRootNode);
    if (ok && !IsErrorPendingulv()) {
        QelColor ambient(0.0, 0.0, 0.0, 1.0);
        if (mAmbientLight)
            if (QelGlobalSettings* settings = scene->GetGlobalSettings()) ambient = settings->GetAmbientColor();
        mMeshSettings->ambientLight[0] = float(ambient.GetRed());
        mMeshSettings->ambientLight[1] = float(ambient.GetGreen());
        mMeshSettings->ambientLight[2] = float(ambient.GetBlue());
        mMeshSettings->masterScale = mRescaling ? float(mRescale) : 1.0f;
        mMeshSettings->reserved = 0;
        mMeshSettings->rayBias = 3.0f;
        mMeshSettings->shadowMapSize = 500;
        mMeshSettings->shadowFilter = 3.0f;
        PutMeshSettingsulv(mDatabase, mMeshSettings);
    }
    if (ok && !IsErrorPendingulv()) {
        KeyFramerSettingsulv* keyFramer = nullptr;
        InitKeyFramerSettingsulv(&keyFramer);
        if (keyFramer) {
            keyFramer->animationLength = int32_t(mStop.GetFrameCount(QelTimeMode::Default));
            PutKeyFramerSettingsulv(mDatabase, keyFramer);
            ReleaseKeyFramerSettingsulv(&keyFramer);
        }
    }
    ok = ok && !IsErrorPendingulv() && FinishExport();
    if (!ok && !ToolkitFailed() && mStatus) mStatus->SetCode(1, "Unable to write the file");
    ReleaseMeshSettingsulv(&mMeshSettings);
    ReleaseDatabaseulv(&mDatabase);
    QelDeleteAndClear(mTargets);
    if (!ok) Discard();
    ClearErrorsulv();
    mRecord.Restore();
    return ok;
}

bool QelUlvWriter::PrepareExport()
{
    mRootNode = mScene ? mScene->GetRootNode() : nullptr;
    if (!mRootNode) {
        PushErrorulv(kUlvErrInvalidArg);
        return false;
    }
    QelIOSettings* settings = GetIOSettings();
    auto option = [settings](const char* key) { return settings ? settings->GetBoolProp(key, true) : true; };
    mTexture = option(kTextureOption);
    mMaterial = option(kMaterialOption);
    mAnimation = option(kAnimationOption);
    mMesh = option(kMeshOption);
    mLight = option(kLightOption);
    mCamera = option(kCameraOption);
    mAmbientLight = option(kAmbientLightOption);
    mReferenceNode = option(kReferenceNodeOption);
    mRescaling = option(kRescalingOption);
    mTexuvbyPoly = option(kTexuvbyPolyOption);
    mRescale = mRescaling ? kRescaleFactor : 1.0;

    ReleaseMeshSettingsulv(&mMeshSettings);
    ReleaseDatabaseulv(&mDatabase);
    InitDatabaseulv(&mDatabase);
    if (IsErrorPendingulv()) return false;
    CreateDatabaseulv(mDatabase, kUlvMeshFile);
    if (IsErrorPendingulv()) return false;
    InitMeshSettingsulv(&mMeshSettings);
    if (IsErrorPendingulv()) return false;

    // Nodes and materials share one list, so a material never takes a node's name.
    QelUlvNameRenamer renamer;
    const int nodes = mScene->GetSourceObjectCount<QelNode>();
    for (int i = 0; i < nodes; ++i)
        if (QelNode* node = mScene->GetSourceObject<QelNode>(i)) {
            QelString name(node->GetName());
            renamer.Rename(name, QelUlvNameRenamer::kObjectNameLimit);
            node->SetName(name);
        }
    const int materials = mScene->GetSourceObjectCount<QelSurfaceMaterial>();
    for (int i = 0; i < materials; ++i)
        if (QelSurfaceMaterial* material = mScene->GetSourceObject<QelSurfaceMaterial>(i)) {
            QelString name(material->GetName());
            renamer.Rename(name, QelUlvNameRenamer::kMaterialNameLimit);
            material->SetName(name);
        }
    renamer.Clear();

    QelDeleteAndClear(mTargets);
    mTargets = QelNew<Targets>();
    if (!mTargets) {
        PushErrorulv(kUlvErrNoMem);
        return false;
    }
    for (int i = 0; i < nodes; ++i)
        if (QelNode* node = mScene->GetSourceObject<QelNode>(i))
            if (QelNode* target = node->GetTarget()) mTargets->nodes.insert(target);

    mAnimationFlag = mAnimation;
    QelTimeSpan span{QelTime{QelTime::kInfinite}, QelTime{QelTime::kMinusInfinite}};
    mRootNode->GetAnimationInterval(span, mAnimStack, 0);
    mStart = span.GetStart();
    mStop = span.GetStop();
    // A root without animation leaves an empty interval: it takes the default of a zero span.
    if (mStart.Get() == QelTime::kInfinite || mStop.Get() == QelTime::kMinusInfinite || mStop.Get() <= mStart.Get()) {
        mStart = QelTime(0);
        mStop.SetTime(0, 0, 0, 100, 0, QelTimeMode::Default);
    }
    return true;
}

bool QelUlvWriter::IsLookAtTarget(QelNode* node) const { return mTargets && mTargets->nodes.count(node) > 0; }

void QelUlvWriter::WriteNode(QelNode* top)
{
    // Depth first, pre-order, children in child order; an explicit stack keeps deep hierarchies
    // off the call stack.
    std::vector<QelNode*> pending;
    if (top) pending.push_back(top);
    while (!pending.empty() && !IsErrorPendingulv()) {
        QelNode* node = pending.back();
        pending.pop_back();
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (QelNode* child = node->GetChild(i)) pending.push_back(child);

        QelDouble3 values[3];
        QelProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
        for (int p = 0; p < 3; ++p) {
            values[p] = properties[p]->Get<QelDouble3>();
            for (int c = 0; c < 3 && mAnimLayer; ++c)
                if (QelAnimCurve* curve =
                        properties[p]->GetCurve(mAnimLayer, properties[p]->GetName().Buffer(), kUlvChannels[c], false))
                    values[p][c] = double(curve->Evaluate(QelTime(0)));
        }
        const QelVector4 t(values[0][0], values[0][1], values[0][2], 0.0);
        const QelVector4 r(values[1][0], values[1][1], values[1][2], 0.0);
        const QelVector4 s(values[2][0], values[2][1], values[2][2], 0.0);

        QelNodeAttribute* attribute = node->GetNodeAttribute();
        const QelAttributeType type = attribute ? attribute->GetAttributeType() : QelAttributeType::Unspecified;
        if (type == QelAttributeType::Mesh || type == QelAttributeType::Nurbs || type == QelAttributeType::Patch) {
            if (!mMesh) continue;
            const bool texture = mTexture;
            if (type != QelAttributeType::Mesh) {
                mTexture = false;
                mRecord.Triangulate(attribute);
            }
            if (Meshulv* record = ConvertMesh(QelCast<QelMesh>(node->GetNodeAttribute()), t, r, s, node->GetName())) {
                PutMeshulv(mDatabase, record);
                ReleaseMeshulv(&record);
            }
            if (!IsErrorPendingulv())
                if (ObjectMotionulv* motion = ConvertObjectMotion(node)) {
                    PutObjectMotionulv(mDatabase, motion);
                    ReleaseObjectMotionulv(&motion);
                }
            mTexture = texture;
            continue;
        }
        if (type == QelAttributeType::Light) {
            if (!mLight) continue;
            QelLight* light = QelCast<QelLight>(attribute);
            const int lightType = light ? light->LightType.Get<int>() : -1;
            if (lightType == 0) {
                if (Lightulv* record = ConvertOmnilight(light, t, node->GetName())) {
                    PutOmnilightulv(mDatabase, record);
                    ReleaseLightulv(&record);
                }
                if (!IsErrorPendingulv())
                    if (OmnilightMotionulv* motion = ConvertOmnilightMotion(node)) {
                        PutOmnilightMotionulv(mDatabase, motion);
                        ReleaseOmnilightMotionulv(&motion);
                    }
            } else if (lightType == 2) {
                if (Lightulv* record = ConvertSpotlight(light, t, r, node->GetName())) {
                    PutSpotlightulv(mDatabase, record);
                    ReleaseLightulv(&record);
                }
                if (!IsErrorPendingulv())
                    if (SpotlightMotionulv* motion = ConvertSpotlightMotion(node)) {
                        PutSpotlightMotionulv(mDatabase, motion);
                        ReleaseSpotlightMotionulv(&motion);
                    }
            }
            continue;
        }
        if (type == QelAttributeType::Camera) {
            if (!mCamera) continue;
            if (Cameraulv* record = ConvertCamera(QelCast<QelCamera>(attribute), t, node->GetName())) {
                PutCameraulv(mDatabase, record);
                ReleaseCameraulv(&record);
            }
            if (!IsErrorPendingulv())
                if (CameraMotionulv* motion = ConvertCameraMotion(node)) {
                    PutCameraMotionulv(mDatabase, motion);
                    ReleaseCameraMotionulv(&motion);
                }
            continue;
        }

        // Dummy objects carry the hierarchy.
        if (std::strncmp(node->GetName(), "Qel_Roo", 7) == 0) {
            mRescale = kRescaleFactor * node->LclScaling.Get<QelDouble3>().data[0];
            continue;
        }
        if (!node->GetParent() && !mReferenceNode) continue;
        if (IsLookAtTarget(node)) continue;
        if (ObjectMotionulv* motion = ConvertObjectMotion(node)) {
            CopyFixedNameulv(motion->name, sizeof(motion->name), "$$$DUMMY");
            CopyFixedNameulv(motion->instanceName, sizeof(motion->instanceName), node->GetName());
            const float box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
            std::memcpy(motion->boundingBox, box, sizeof(box));
            PutObjectMotionulv(mDatabase, motion);
            ReleaseObjectMotionulv(&motion);
        }
    }
}

bool QelUlvWriter::FinishExport()
{
    WriteDatabaseulv(mFile, mDatabase);
    if (IsErrorPendingulv()) return false;
    ReleaseMeshSettingsulv(&mMeshSettings);
    if (IsErrorPendingulv()) return false;
    ReleaseDatabaseulv(&mDatabase);
    if (IsErrorPendingulv()) return false;
    CloseAllFilesulv();
    mFile = nullptr;
    if (IsErrorPendingulv()) return false;
    // Whole: the temporary file takes the target's place.
    const bool committed = QelFileUtils::CommitTemporary(mTemporary, mFileName);
    mTemporary.Clear();
    if (!committed) PushErrorulv(kUlvErrWritingFile);
    return committed;
}

QelString QelUlvWriter::ParentName(QelNode* node, bool object) const
{
    QelNode* parent = node ? node->GetParent() : nullptr;
    if (!parent) return QelString();
    if (object && std::strncmp(parent->GetName(), "Qel_Roo", 7) == 0)
        return mReferenceNode ? QelString("$$$DUMMY.RootNod") : QelString();
    QelNodeAttribute* attribute = parent->GetNodeAttribute();
    const QelAttributeType type = attribute ? attribute->GetAttributeType() : QelAttributeType::Unspecified;
    if (type == QelAttributeType::Mesh || type == QelAttributeType::Nurbs || type == QelAttributeType::Patch ||
        type == QelAttributeType::Light || type == QelAttributeType::Camera)
        return QelString(parent->GetName());
    return QelString("$$$DUMMY.") + parent->GetName();
}
