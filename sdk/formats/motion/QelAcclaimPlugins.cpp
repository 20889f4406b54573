#include "sdk/formats/motion/QelAcclaimPlugins.h"

#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/motion/QelAsfSkeleton.h"
#include "sdk/formats/motion/QelMotionExportRange.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/native/QelWriterSceneRecord.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cmath>
#include <cstring>

namespace {

// The status a reader gives a file its grammar refuses.
constexpr int kAcclaimCorruptCode = 7;
constexpr const char* kAmcNeedsSkeleton =
    "An AMC motion needs its skeleton: import the ASF skeleton file before the AMC file";

bool AcclaimOption(QelIOSettings* settings, const char* group, const char* name, bool defaultValue)
{
    return settings ? settings->GetBoolProp((QelString(group) + name).Buffer(), defaultValue) : defaultValue;
}

void SetAcclaimOption(QelIOSettings* settings, const char* group, const char* name, bool value)
{
    if (settings) settings->SetBoolProp((QelString(group) + name).Buffer(), value);
}

// The five import options both Acclaim readers force.
void ForceAcclaimImportOptions(QelIOSettings* settings, const char* group)
{
    SetAcclaimOption(settings, group, "MotionCreateReferenceNode", true);
    SetAcclaimOption(settings, group, "MotionDummyNodes", false);
    SetAcclaimOption(settings, group, "MotionLimits", false);
    SetAcclaimOption(settings, group, "MotionBaseTInOffset", true);
    SetAcclaimOption(settings, group, "MotionBaseRInPrerotation", true);
}

// Resets a motion record without losing the skeleton an ASF plug-in left in it for the AMC one.
void ResetKeepingSkeleton(QelIOSettings* settings, QelMotionBaseSettings& record, int direction)
{
    QelObject* held = record.mAsfScene;
    record.mAsfScene = nullptr;
    settings->ResetMotionOptions(record, direction);
    record.mAsfScene = held;
}

// Hands the skeleton to the record, owned; an owned skeleton held before goes.
bool StoreSkeleton(QelManager* manager, QelIOSettings* settings, QelMotionBaseSettings& record, int direction,
                   QelAsfSkeleton* skeleton)
{
    if (!settings) {
        QelDelete(skeleton);
        return true;
    }
    const char* owned = direction == QelMotionOptions::kExport ? "Export|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned"
                                                               : "Import|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned";
    if (record.mAsfScene && settings->GetBoolProp(owned, true)) record.mAsfScene->Destroy();
    record.mAsfScene = nullptr;
    record.mDirection = direction;
    record.mSettings = settings;
    QelAsfSkeletonHolder* holder = QelAsfSkeletonHolder::Create(manager, skeleton);
    if (!holder) return false;
    settings->SetMotionAsfScene(record, holder, true);
    return true;
}

QelString ReferenceName(const QelAsfSkeleton& skeleton)
{
    return QelString(skeleton.name[0] ? skeleton.name : "ASF") + ":reference";
}

void SetCorrupt(QelStatus* status, const char* text)
{
    if (status) status->SetCode(kAcclaimCorruptCode, "%s", text);
}

bool HasNamedDescendant(QelNode* node, const char* name, int depth)
{
    for (int i = 0; i < node->GetChildCount(); ++i) {
        QelNode* child = node->GetChild(i);
        if (std::strcmp(child->GetName(), name) == 0) return true;
        if (depth < QelAsfSkeleton::kMaxDepth && HasNamedDescendant(child, name, depth + 1)) return true;
    }
    return false;
}

// The source pivots moved to the destination set, the animation converted into it, and the
// result made the source set again, so that evaluating the nodes gives what the file holds.
void PreparePivots(QelNode* node, int depth)
{
    QelNodePivots& pivots = node->GetPivots();
    int order = 0;
    node->GetRotationOrder(0, order);
    const QelVector4 offset = node->GetRotationOffset(0);
    const QelVector4 pre = node->GetPreRotation(0);
    if (QelNodePivot* record = pivots.GetRecord(1)) record->Reset();
    node->SetRotationOrder(1, order);
    node->SetRotationOffset(1, offset);
    node->SetPreRotation(1, pre);
    node->SetPivotState(1, 0);
    // The source set is what evaluation uses: the conversion must count its pivots too.
    node->SetPivotState(0, 0);
    node->SetRotationActive(true);
    if (depth < QelAsfSkeleton::kMaxDepth)
        for (int i = 0; i < node->GetChildCount(); ++i) PreparePivots(node->GetChild(i), depth + 1);
}

void RestorePivots(QelNode* node, int depth)
{
    QelNodePivots& pivots = node->GetPivots();
    int order = 0;
    node->GetRotationOrder(1, order);
    const QelVector4 offset = node->GetRotationOffset(1);
    const QelVector4 pre = node->GetPreRotation(1);
    if (QelNodePivot* record = pivots.GetRecord(0)) record->Reset();
    node->SetRotationOrder(0, order);
    node->SetRotationOffset(0, offset);
    node->SetPreRotation(0, pre);
    node->SetPivotState(0, 0);
    if (depth < QelAsfSkeleton::kMaxDepth)
        for (int i = 0; i < node->GetChildCount(); ++i) RestorePivots(node->GetChild(i), depth + 1);
}

// start seconds x rate rounded half up; false outside the int range.
bool FirstFrame(QelTime start, double rate, int& first)
{
    const double value = std::floor(start.GetSeconds() * rate + 0.5);
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) return false;
    first = int(value);
    return true;
}

} // namespace

QelAsfSkeleton* QelAcclaimSkeletonOf(const QelMotionBaseSettings& record)
{
    return QelAsfSkeletonHolder::SkeletonOf(record.mAsfScene);
}

// ---- ASF reader ------------------------------------------------------------------------------

QelReader* QelAsfReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelAsfReader* reader = QelNew<QelAsfReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelAsfReader::QelAsfReader(QelManager* manager, int formatId, QelStatus* status)
    : QelMotionTextReader(manager, formatId, status)
{
}

bool QelAsfReader::GetReadOptions(bool)
{
    if (!mFile) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
        return false;
    }
    ForceAcclaimImportOptions(mIOSettings, QelMotionOptions::kAsfImportGroup);
    mScanned = true;
    return true;
}

bool QelAsfReader::Read(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, IsFileOpen(), mStatus);
    if (!scene) return false;
    const char* group = QelMotionOptions::kAsfImportGroup;
    QelAsfSkeleton* skeleton = QelNew<QelAsfSkeleton>();
    if (!skeleton) {
        SetCorrupt(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    const bool dummies = AcclaimOption(mIOSettings, group, "MotionDummyNodes", false);
    const bool limits = AcclaimOption(mIOSettings, group, "MotionLimits", false);
    const bool baseT = AcclaimOption(mIOSettings, group, "MotionBaseTInOffset", true);
    const bool baseR = AcclaimOption(mIOSettings, group, "MotionBaseRInPrerotation", true);
    mFile->SetIOSettings(mIOSettings);
    if (!mFile->Read(skeleton, dummies, baseT, baseR)) {
        SetCorrupt(mStatus, QelMotionTextFile::kCorruptFile);
        QelDelete(skeleton);
        return false;
    }
    QelNode* rootNode = skeleton->CreateNodes(scene, "", limits, baseT, baseR);
    QelString duplicates;
    if (!rootNode || !ListDuplicateNodeNames(rootNode, duplicates)) {
        // The nodes of a refused skeleton go with it: the scene stays as it was.
        if (rootNode) rootNode->Destroy(true);
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        QelDelete(skeleton);
        return false;
    }
    QelNode* parent = scene->GetRootNode();
    if (AcclaimOption(mIOSettings, group, "MotionCreateReferenceNode", true)) {
        if (QelNode* reference = QelNode::Create(mManager, ReferenceName(*skeleton).Buffer())) {
            parent->AddChild(reference);
            parent = reference;
        }
    }
    parent->AddChild(rootNode);
    if (mIOSettings) StoreSkeleton(mManager, mIOSettings, mIOSettings->GetImportMotionSettings(), QelMotionOptions::kImport, skeleton);
    else QelDelete(skeleton);
    return true;
}

// ---- AMC reader ------------------------------------------------------------------------------

QelReader* QelAmcReader::Create(QelManager* manager, QelImporter* importer, int, int id)
{
    QelAmcReader* reader = QelNew<QelAmcReader>(manager, id, importer ? &importer->GetStatus() : nullptr);
    if (reader && importer) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

QelAmcReader::QelAmcReader(QelManager* manager, int formatId, QelStatus* status)
    : QelMotionTextReader(manager, formatId, status)
{
}

bool QelAmcReader::GetReadOptions(bool)
{
    if (!mFile) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
        return false;
    }
    mFile->SetIOSettings(mIOSettings);
    if (mIOSettings)
        ResetKeepingSkeleton(mIOSettings, mIOSettings->GetImportMotionSettings(), QelMotionOptions::kImport);
    ForceAcclaimImportOptions(mIOSettings, QelMotionOptions::kAmcImportGroup);
    mScanned = true;
    if (!mFile->ScanHeader()) {
        SetCorrupt(mStatus, "File is corrupted");
        return false;
    }
    return true;
}

bool QelAmcReader::Read(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, IsFileOpen(), mStatus);
    if (!scene) return false;
    // The frame count, start and rate the read uses come from the header scan.
    if (!mScanned && !GetReadOptions(false)) return false;
    QelAsfSkeleton* skeleton = mIOSettings ? QelAcclaimSkeletonOf(mIOSettings->GetImportMotionSettings()) : nullptr;
    if (!skeleton || !skeleton->GetRoot()) {
        // A motion names the bones of a skeleton it does not hold: without the ASF it means nothing.
        QelObjFileSupport::SetFailure(mStatus, kAmcNeedsSkeleton);
        return false;
    }
    const char* group = QelMotionOptions::kAmcImportGroup;
    const bool baseT = AcclaimOption(mIOSettings, group, "MotionBaseTInOffset", true);
    const bool baseR = AcclaimOption(mIOSettings, group, "MotionBaseRInPrerotation", true);
    // The bones hold their new curves only until they are attached: never past this call.
    struct CurveRelease {
        QelAsfBone* root;
        ~CurveRelease()
        {
            QelArray<QelAsfBone*> pending;
            pending.Add(root);
            while (pending.GetCount() > 0) {
                QelAsfBone* bone = pending[pending.GetCount() - 1];
                pending.RemoveAt(pending.GetCount() - 1);
                bone->DestroyCurves();
                for (int i = 0; i < bone->children.GetCount(); ++i) pending.Add(bone->children[i]);
            }
        }
    } release{skeleton->GetRoot()};
    if (!mFile->Read(scene, skeleton, baseT, baseR)) {
        SetCorrupt(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    const QelString base = QelPathUtils::GetFileName(mPath.Buffer(), false);
    QelString takeName = base;
    for (int n = 1; scene->FindAnimStack(takeName.Buffer()); ++n) {
        takeName = base + " ";
        takeName += n;
    }
    QelAnimStack* stack = scene->FindAnimStack(takeName.Buffer());
    if (!stack) {
        scene->CreateAnimStack(takeName.Buffer());
        stack = scene->FindAnimStack(takeName.Buffer());
    }
    if (!stack) {
        if (mStatus) mStatus->SetCode(1, "");
        return false;
    }
    if (!stack->GetLayer(0)) {
        QelAnimLayer* layer = QelAnimLayer::CreateInContainer(scene, "Layer0");
        if (!layer) {
            if (mStatus) mStatus->SetCode(1, "");
            return false;
        }
        stack->AddMember(layer);
    }
    const bool limits = AcclaimOption(mIOSettings, group, "MotionLimits", false);
    QelNode* sceneRoot = scene->GetRootNode();
    QelNode* parent = sceneRoot;
    if (AcclaimOption(mIOSettings, group, "MotionCreateReferenceNode", true)) {
        const QelString name = ReferenceName(*skeleton);
        QelNode* reference = sceneRoot->FindChild(name.Buffer(), true);
        if (!reference) reference = QelNode::Create(mManager, name.Buffer());
        if (reference) {
            if (reference->GetParent() != sceneRoot) {
                if (QelNode* old = reference->GetParent()) old->RemoveChild(reference);
                sceneRoot->AddChild(reference);
            }
            parent = reference;
        }
    }
    skeleton->AttachToNodes(scene, parent, takeName.Buffer(), limits, baseT, baseR);
    StoreTake(*scene, takeName);
    return true;
}

// ---- ASF writer ------------------------------------------------------------------------------

QelWriter* QelAsfWriter::Create(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelAsfWriter* writer = QelNew<QelAsfWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelAsfWriter::QelAsfWriter(QelManager* manager, int writerId, QelStatus* status)
    : QelMotionTextWriter(manager, writerId, status)
{
}

bool QelAsfWriter::GetWriteOptions()
{
    if (!mIOSettings) return false;
    mIOSettings->ResetMotionOptions(mIOSettings->GetExportMotionSettings(), QelMotionOptions::kExport);
    mIOSettings->SetBoolProp(QelMotionOptions::kExportFromGlobalPosition, false);
    const char* group = QelMotionOptions::kAsfExportGroup;
    SetAcclaimOption(mIOSettings, group, "MotionTranslation", false);
    SetAcclaimOption(mIOSettings, group, "MotionFrameRateUsed", true);
    SetAcclaimOption(mIOSettings, group, "MotionFrameRange", false);
    SetAcclaimOption(mIOSettings, group, "MotionWriteDefaultAsBaseTR", false);
    return true;
}

namespace {

// The checks both Acclaim writers make; the exported root, or null with the status set.
QelNode* AcclaimExportRoot(QelWriter& writer, QelScene* scene, bool fileOpen, QelStatus* status, bool checkNames)
{
    if (!fileOpen) {
        QelObjFileSupport::SetFailure(status, QelMotionTextFile::kNotOpened);
        return nullptr;
    }
    // The flagged root, else the skeleton's top bone, as the other motion writers take it.
    QelNode* root = writer.FindSkeletonRoot(scene);
    if (!root) {
        QelObjFileSupport::SetFailure(status, "Scene must have a single root node");
        return nullptr;
    }
    if (!checkNames) return root;
    QelString names;
    if (!writer.AppendNodeNameNote(root, names)) {
        QelObjFileSupport::SetFailure(status, "Spaces are not allowed in ASF node names");
        return nullptr;
    }
    if (HasNamedDescendant(root, "root", 0)) {
        QelObjFileSupport::SetFailure(status, "Model name \"root\" is only allowed for the ASF root node");
        return nullptr;
    }
    return root;
}

} // namespace

bool QelAsfWriter::Write(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, true, mStatus);
    if (!scene) return false;
    QelNode* root = AcclaimExportRoot(*this, scene, mFile != nullptr, mStatus, true);
    if (!root) return false;
    const char* group = QelMotionOptions::kAsfExportGroup;
    QelAsfSkeleton* skeleton = QelNew<QelAsfSkeleton>();
    if (!skeleton) return false;
    const bool translation = AcclaimOption(mIOSettings, group, "MotionTranslation", true);
    const bool fromGlobal =
        mIOSettings ? mIOSettings->GetBoolProp(QelMotionOptions::kExportFromGlobalPosition, true) : true;
    QelVector4 scale(1.0, 1.0, 1.0, 0.0);
    if (fromGlobal && root->GetParent()) scale = root->GetParent()->EvaluateLocalScaling(QelTime(QelTime::kInfinite));
    const bool writeDefault = AcclaimOption(mIOSettings, group, "MotionWriteDefaultAsBaseTR", true);
    skeleton->BuildFromNodes(root, translation, scale, writeDefault);
    skeleton->MarkInfiniteLimits(root);
    mFile->Write(skeleton);
    mWritten = true;
    if (mIOSettings)
        StoreSkeleton(mManager, mIOSettings, mIOSettings->GetExportMotionSettings(), QelMotionOptions::kExport, skeleton);
    else QelDelete(skeleton);
    return true;
}

// ---- AMC writer ------------------------------------------------------------------------------

QelWriter* QelAmcWriter::Create(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelAmcWriter* writer = QelNew<QelAmcWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelAmcWriter::QelAmcWriter(QelManager* manager, int writerId, QelStatus* status)
    : QelMotionTextWriter(manager, writerId, status)
{
}

bool QelAmcWriter::GetWriteOptions()
{
    if (!mIOSettings) return false;
    ResetKeepingSkeleton(mIOSettings, mIOSettings->GetExportMotionSettings(), QelMotionOptions::kExport);
    mIOSettings->SetBoolProp(QelMotionOptions::kExportFromGlobalPosition, false);
    const char* group = QelMotionOptions::kAmcExportGroup;
    SetAcclaimOption(mIOSettings, group, "MotionTranslation", false);
    SetAcclaimOption(mIOSettings, group, "MotionFrameRateUsed", true);
    SetAcclaimOption(mIOSettings, group, "MotionFrameRange", false);
    return true;
}

bool QelAmcWriter::Write(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, true, mStatus);
    if (!scene) return false;
    QelNode* root = AcclaimExportRoot(*this, scene, mFile != nullptr, mStatus, false);
    if (!root) return false;
    QelAsfSkeleton* skeleton = mIOSettings ? QelAcclaimSkeletonOf(mIOSettings->GetExportMotionSettings()) : nullptr;
    if (!skeleton || !skeleton->GetRoot()) {
        if (mStatus) mStatus->SetCode(1, "");
        return false;
    }
    // The caller's scene gets its own pivots and curves back after the write.
    const QelWriterKeptTransforms kept(mManager, scene);
    PreparePivots(root, 0);
    root->ConvertPivotAnimationTree(nullptr, 1, 30.0, false);
    RestorePivots(root, 0);
    if (!skeleton->LinkNodes(root)) {
        if (mStatus) mStatus->SetCode(1, "");
        return false;
    }
    // Without a frame count in the options the take's keys give the frames and their rate.
    const QelMotionExportRange range = QelMotionExportRange::Find(mIOSettings, scene, root);
    const int count = range.count < 0 ? 0 : range.count;
    const QelTime start = range.start;
    const QelTime period = range.period;
    double rate = range.Rate();
    if (!range.fromTake && mIOSettings) rate = mIOSettings->GetDoubleProp(QelMotionOptions::kExportFrameRate, 0.0);
    int first = 0;
    if (!FirstFrame(start, rate, first) || int64_t(first) + count - 1 > INT32_MAX) {
        QelObjFileSupport::SetFailure(mStatus, "Frame range out of bounds");
        return false;
    }
    const int last = int(int64_t(first) + count - 1);
    const bool fromGlobal =
        mIOSettings ? mIOSettings->GetBoolProp(QelMotionOptions::kExportFromGlobalPosition, true) : true;
    const char* group = QelMotionOptions::kAmcExportGroup;
    mFile->WriteHeader(AcclaimOption(mIOSettings, group, "MotionFrameRateUsed", true), rate,
                       AcclaimOption(mIOSettings, group, "MotionFrameRange", true), first, last);
    QelNode* parent = root->GetParent();
    QelTime time = start;
    for (int number = 1; number <= count; ++number) {
        QelAffineMatrix x;
        if (fromGlobal && parent) x = parent->EvaluateGlobalTransform(time);
        mFile->WriteFrame(skeleton, time, number, fromGlobal ? &x : nullptr);
        time = time + period;
    }
    mWritten = true;
    return true;
}
