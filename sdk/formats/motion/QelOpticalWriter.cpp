#include "sdk/formats/motion/QelOpticalWriter.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/motion/QelMotionExportRange.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/motion/QelMotionTextFile.h"
#include "sdk/formats/motion/QelOpticalFile.h"
#include "sdk/formats/native/QelWriterSceneRecord.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelOpticalReference.h"
#include "sdk/scene/QelScene.h"

#include <cstring>

namespace {

bool OpticalExportOption(QelIOSettings* settings, const char* name, bool defaultValue)
{
    return settings ? settings->GetBoolProp((QelString(QelMotionOptions::kExportBase) + name).Buffer(), defaultValue)
                    : defaultValue;
}

bool IsOpticalReference(QelNode* node)
{
    for (int i = 0; i < node->GetNodeAttributeCount(); ++i)
        if (dynamic_cast<QelOpticalReference*>(node->GetNodeAttributeByIndex(i))) return true;
    return false;
}

// The flagged nodes of the tree, each before its children; iterative, so no depth exhausts it.
// The flagged nodes; in a tree where the caller flagged none (a scene as a reader made it), the
// nodes holding a marker.
void GatherMarkers(QelNode* root, QelArray<QelNode*>& markers)
{
    for (const bool flagged : {true, false}) {
        QelArray<QelNode*> pending;
        pending.Add(root);
        while (pending.GetCount() > 0) {
            QelNode* node = pending[pending.GetCount() - 1];
            pending.RemoveAt(pending.GetCount() - 1);
            const bool chosen = flagged ? node->GetObjectFlag8() : node->GetMarker() != nullptr;
            if (chosen && !IsOpticalReference(node)) markers.Add(node);
            for (int i = node->GetChildCount() - 1; i >= 0; --i) pending.Add(node->GetChild(i));
        }
        if (markers.GetCount() > 0) return;
    }
}

struct OpticalNameList {
    QelArray<QelString*> names;
    ~OpticalNameList()
    {
        for (int i = 0; i < names.GetCount(); ++i) QelDelete(names[i]);
    }
};

} // namespace

QelOpticalWriter::QelOpticalWriter(QelManager* manager, int writerId, QelStatus* status, const char* description)
    : QelWriter(manager, writerId, status), mDescription(description)
{
}

// The exporter destroys its writer without closing it: a successful write is kept then too.
QelOpticalWriter::~QelOpticalWriter()
{
    if (mFile) {
        mFile->Commit(mWritten);
        mFile->Release();
    }
}

bool QelOpticalWriter::CreateOutputFile(const char* path)
{
    if (mFile) {
        mFile->Commit(false);
        mFile->Release();
        mFile = nullptr;
    }
    mWritten = false;
    mFile = CreateFile(path);
    if (!mFile) {
        if (mStatus) mStatus->SetCode(1, "Cannot open file \"%s\" for writing", path ? path : "");
        return false;
    }
    return true;
}

bool QelOpticalWriter::CloseOutputFile()
{
    if (!mFile) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
        return false;
    }
    const bool saved = mFile->Commit(mWritten);
    mFile->Release();
    mFile = nullptr;
    return saved;
}

bool QelOpticalWriter::IsOutputFileOpen() { return mFile != nullptr; }

bool QelOpticalWriter::GetWriteOptions()
{
    SetDefaultOptions();
    return true;
}

bool QelOpticalWriter::PrepareScene(QelScene*) { return true; }

bool QelOpticalWriter::RestoreScene(QelScene*) { return true; }

QelNode* QelOpticalWriter::ExportRoot(QelScene* scene)
{
    QelNode* root = nullptr;
    if (OpticalExportOption(mIOSettings, "MotionFromGlobalPosition", true)) root = FindSingleRootChild(scene);
    return root ? root : scene->GetRootNode();
}

bool QelOpticalWriter::Write(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, true, mStatus);
    if (!scene) return false;
    if (!PrepareScene(scene)) return false;
    if (!mFile) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
        return false;
    }
    QelNode* root = ExportRoot(scene);
    // What is sampled is what the plain pivot setup gives, with no limit clamping it; the caller's
    // scene gets its own back after the write.
    const QelWriterKeptTransforms kept(mManager, scene);
    root->ConvertPivotAnimationTree(nullptr, 0, 30.0, false);
    QelNode::ClearLimitsRecursive(root);

    QelArray<QelNode*> markers;
    GatherMarkers(root, markers);
    const int count = markers.GetCount();
    OpticalNameList names;
    QelArray<QelVector4> positions;
    for (int i = 0; i < count; ++i) {
        const char* name = markers[i]->GetName();
        const char* colon = std::strrchr(name, ':');
        QelString* text = QelNew<QelString>(colon ? colon + 1 : name);
        if (!text || names.names.Add(text) < 0) {
            QelDelete(text);
            return false;
        }
        const QelVector4 t = markers[i]->EvaluateGlobalTransform(QelTime(QelTime::kInfinite)).GetTranslation();
        positions.Add(QelVector4(t.x, t.y, t.z, 0.0));
    }
    if (positions.GetCount() != count) return false;

    QelAnimStack* stack = scene->FindAnimStack(scene->ActiveAnimStackName.GetString().Buffer());
    if (!stack && scene->GetSourceObjectCount<QelAnimStack>() > 0) stack = scene->GetSourceObject<QelAnimStack>(0);
    QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
    const bool gapsValid = OpticalExportOption(mIOSettings, "MotionGapsAsValidData", false);
    QelArray<QelAnimCurve*> occlusions;
    for (int i = 0; i < count; ++i) {
        QelAnimCurve* curve = nullptr;
        QelMarker* marker = markers[i]->GetMarker();
        QelProperty occlusion = marker ? marker->GetOcclusionProperty() : QelProperty();
        if (!gapsValid && layer && occlusion.IsValid()) curve = occlusion.GetCurve(layer, false);
        occlusions.Add(curve);
    }

    const QelMotionExportRange range = QelMotionExportRange::Find(mIOSettings, scene, root);
    const int frames = range.count;
    QelTime time = range.start;
    const QelTime period = range.period;
    double rate = mIOSettings ? mIOSettings->GetDoubleProp(QelMotionOptions::kExportFrameRate, 0.0) : 0.0;
    // The take's frames go out at the rate they were sampled at.
    if (range.fromTake || !(rate > 0.0)) rate = range.Rate();
    const double numberForm = OpticalExportOption(mIOSettings, "MotionC3DRealFormat", false) ? -1.0 : 1.0;
    if (!mFile->WriteHeader(count, time, frames, rate, numberForm) || !mFile->WriteNames(names.names)) {
        QelObjFileSupport::SetFailure(mStatus, "The file cannot hold the export range");
        return false;
    }
    for (int f = 1; f <= frames; ++f) {
        for (int i = 0; i < count; ++i) {
            const QelVector4 t = markers[i]->EvaluateGlobalTransform(time).GetTranslation();
            const bool gap = occlusions[i] && occlusions[i]->Evaluate(time) > 0.5f;
            positions[i] = QelVector4(t.x, t.y, t.z, gap ? 1.0 : 0.0);
        }
        if (!mFile->WriteFrame(positions, count, time, f)) {
            QelObjFileSupport::SetFailure(mStatus, "A marker position is beyond what the file can hold");
            return false;
        }
        time = time + period;
    }
    if (!mFile->WriteEnd()) {
        QelObjFileSupport::SetFailure(mStatus, "The file could not be completed");
        return false;
    }
    mWritten = true;
    RestoreScene(scene);
    return true;
}
