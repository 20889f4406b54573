#include "sdk/formats/motion/QelOpticalReader.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/motion/QelMotionKeyColumns.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/motion/QelMotionTextFile.h"
#include "sdk/formats/motion/QelOpticalFile.h"
#include "sdk/formats/motion/QelUniqueNameTable.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelOpticalReference.h"
#include "sdk/scene/QelScene.h"

#include <climits>

namespace {

constexpr const char* kOpticalBase = "Import|AdvOptGrp|FileFormat|Motion_Base|";

bool OpticalOption(QelIOSettings* settings, const char* name, bool defaultValue)
{
    return settings ? settings->GetBoolProp((QelString(kOpticalBase) + name).Buffer(), defaultValue) : defaultValue;
}

// Frames read so far, each an array of marker vectors; freed together.
struct OpticalFrames {
    QelArray<QelArray<QelVector4>*> frames;
    ~OpticalFrames()
    {
        for (int i = 0; i < frames.GetCount(); ++i) QelDelete(frames[i]);
    }
};

struct OpticalNames {
    QelArray<QelString*> names;
    ~OpticalNames()
    {
        for (int i = 0; i < names.GetCount(); ++i) QelDelete(names[i]);
    }
};

void KeyOptical(QelAnimCurve* curve, int index, QelTime time, double value, uint32_t interpolation)
{
    if (curve)
        curve->KeySetAll(index, time, float(value), interpolation, 0x100, 0.0f, 0.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f,
                         0.0f, 0.0f);
}

} // namespace

QelOpticalReader::QelOpticalReader(QelManager* manager, int formatId, QelStatus* status, const char* description,
                                   const char* tag)
    : QelReader(manager, formatId, status), mDescription(description), mTag(tag)
{
}

QelOpticalReader::~QelOpticalReader()
{
    if (mFile) mFile->Release();
}

bool QelOpticalReader::OpenFile(const char* fileName)
{
    if (mFile) CloseFile();
    mFile = CreateFile(fileName);
    if (!mFile) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
        return false;
    }
    mFileName = fileName;
    mScanned = false;
    return true;
}

bool QelOpticalReader::CloseFile()
{
    if (!mFile) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
        return false;
    }
    mFile->Release();
    mFile = nullptr;
    mFileName = "";
    return true;
}

bool QelOpticalReader::IsFileOpen() { return mFile != nullptr; }

bool QelOpticalReader::GetReadOptions(bool)
{
    if (!mFile) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kNotOpened);
        return false;
    }
    int markers = 0, frames = 0;
    QelTime start;
    double rate = 0.0, scale = 1.0;
    if (!mFile->ReadHeader(markers, start, frames, rate, scale)) {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    }
    if (mIOSettings) {
        mIOSettings->SetTimeProp(QelMotionOptions::kImportStart, start);
        mIOSettings->SetIntProp(QelMotionOptions::kImportFrameCount, frames);
        mIOSettings->SetDoubleProp(QelMotionOptions::kImportFrameRate, rate);
    }
    SetDefaultOptions();
    mScanned = true;
    return true;
}

bool QelOpticalReader::Read(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, IsFileOpen(), mStatus);
    if (!scene) return false;
    // The start, count and rate the read uses come from the header step.
    if (!mScanned && !GetReadOptions(false)) return false;
    auto fail = [this] {
        QelObjFileSupport::SetFailure(mStatus, QelMotionTextFile::kCorruptFile);
        return false;
    };
    int markers = 0, headerFrames = 0;
    QelTime headerStart;
    double rate = 0.0, scale = 1.0;
    if (!mFile->ReadHeader(markers, headerStart, headerFrames, rate, scale)) return fail();
    if (markers <= 0) return true;
    // Every name takes at least a byte of the file: a count beyond that is no file of markers.
    if (markers > mFile->RemainingBytes()) return fail();

    int count = mIOSettings ? mIOSettings->GetIntProp(QelMotionOptions::kImportFrameCount, 0) : 0;
    if (headerFrames < count) {
        count = headerFrames;
        if (mIOSettings) mIOSettings->SetIntProp(QelMotionOptions::kImportFrameCount, count);
    }
    // A count of 0 asks for every frame of the file.
    const int frameCount = count > 0 ? count : headerFrames;
    const QelTime start = mIOSettings ? mIOSettings->GetTimeProp(QelMotionOptions::kImportStart, QelTime()) : QelTime();
    QelTime period;
    if (mIOSettings) {
        period = mIOSettings->GetMotionFramePeriod(mIOSettings->GetImportMotionSettings());
    } else if (rate > 0.0) {
        period.SetSeconds(1.0 / rate);
    }
    QelTime end = start;
    if (count > 0 && !QelMotionFrameTime(start, period, count - 1, end)) return fail();

    OpticalNames names;
    for (int i = 0; i < markers; ++i)
        if (names.names.Add(QelNew<QelString>()) < 0) return fail();
    if (!mFile->ReadNames(names.names, OpticalOption(mIOSettings, "MotionActorPrefix", true))) return fail();
    if (OpticalOption(mIOSettings, "MotionRenameDuplicateNames", true)) {
        QelUniqueNameTable table(8, 64);
        for (int i = 0; i < markers; ++i) {
            table.Insert(names.names[i]->Buffer(), i + 1);
            if (const char* unique = table.TextOfKey(i + 1)) *names.names[i] = unique;
        }
    }

    const bool exactZero = OpticalOption(mIOSettings, "MotionExactZeroAsOccluded", true);
    const bool lastValid = OpticalOption(mIOSettings, "MotionSetOccludedToLastValidPos", true);
    OpticalFrames frames;
    int extra = 0;
    for (int f = 0; f < frameCount; ++f) {
        QelArray<QelVector4>* frame = QelNew<QelArray<QelVector4>>();
        if (!frame || frames.frames.Add(frame) < 0) {
            QelDelete(frame);
            return fail();
        }
        QelTime time;
        int number = 0;
        if (!mFile->ReadFrame(*frame, markers, time, number, period, exactZero)) return fail();
        if (frame->GetCount() - markers > extra) extra = frame->GetCount() - markers;
        if (f > 0 && lastValid) {
            const QelArray<QelVector4>& previous = *frames.frames[f - 1];
            for (int k = 0; k < frame->GetCount() && k < previous.GetCount(); ++k) {
                QelVector4& v = (*frame)[k];
                if (v.w == 1.0) v = QelVector4(previous[k].x, previous[k].y, previous[k].z, 1.0);
            }
        }
    }
    if (!mFile->EndRead()) return fail();
    // Every frame's time below lies between the start and the last one's.
    QelTime last;
    if (frames.frames.GetCount() > 0 && !QelMotionFrameTime(start, period, frames.frames.GetCount() - 1, last))
        return fail();

    const int nodeCount = markers + extra;
    QelArray<QelNode*> nodes;
    for (int k = 0; k < nodeCount; ++k) {
        QelString name = "*Unnamed_";
        if (k < markers) name = *names.names[k];
        else name += k + 1;
        QelNode* node = QelNode::Create(mManager, name.Buffer());
        QelMarker* marker = QelMarker::Create(mManager, "");
        if (!node || !marker) return fail();
        marker->SetType(1);
        node->SetNodeAttribute(marker);
        nodes.Add(node);
    }
    const bool segments = OpticalOption(mIOSettings, "MotionAsOpticalSegments", true);
    QelNode* reference = QelNode::Create(mManager, (mTag + (segments ? ":optical" : ":reference")).Buffer());
    if (!reference) return fail();
    reference->SetNodeAttribute(QelOpticalReference::Create(mManager, ""));
    for (int k = 0; k < nodes.GetCount(); ++k) reference->AddChild(nodes[k]);
    QelString duplicates;
    if (!ListDuplicateNodeNames(reference, duplicates)) {
        reference->Destroy(true);
        return fail();
    }
    scene->GetRootNode()->AddChild(reference);

    const QelString takeName = QelPathUtils::GetFileName(mFileName.Buffer(), false);
    QelAnimStack* stack = scene->FindAnimStack(takeName.Buffer());
    if (!stack) {
        scene->CreateAnimStack(takeName.Buffer());
        stack = scene->FindAnimStack(takeName.Buffer());
    }
    QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
    if (stack && !layer) {
        layer = QelAnimLayer::CreateInContainer(scene, "Layer0");
        if (layer) stack->AddMember(layer);
    }
    const int keyed = frames.frames.GetCount();
    // Each node's X, Y and Z curves in order, then each node's occlusion curve.
    QelArray<QelAnimCurve*> curves;
    if (layer && (nodeCount > INT_MAX / 4 || !curves.Resize(nodeCount * 4))) return fail();
    QelAnimCurve** axes = curves.GetArray();
    QelAnimCurve** occlusions = axes + size_t(3) * size_t(nodeCount);
    for (int k = 0; layer && k < nodeCount; ++k) {
        QelNode* node = nodes[k];
        const char* channels[3] = {"X", "Y", "Z"};
        for (int a = 0; a < 3; ++a)
            axes[3 * k + a] = node->LclTranslation.GetCurve(layer, "Lcl Translation", channels[a], true);
        QelAnimCurve* occlusion = nullptr;
        QelMarker* marker = node->GetMarker();
        QelProperty occlusionProperty = marker ? marker->GetOcclusionProperty() : QelProperty();
        if (occlusionProperty.IsValid()) occlusion = occlusionProperty.GetCurve(layer, true);
        occlusions[k] = occlusion;
        for (QelAnimCurve* curve : {axes[3 * k], axes[3 * k + 1], axes[3 * k + 2], occlusion}) {
            if (!curve) continue;
            curve->ResizeKeyBuffer(keyed);
            curve->KeyModifyBegin();
        }
    }
    if (layer && nodeCount > 0) {
        // All markers of a frame at once, frame after frame: each frame's vectors are visited once,
        // in order. Positions are cubic, the occlusion steps: two key shapes, two sets of columns.
        QelMotionKeyColumns positions(axes, 3 * nodeCount, keyed, 8, 0x100);
        QelMotionKeyColumns occlusionKeys(occlusions, nodeCount, keyed, 2, 0x100);
        const bool batched = positions.IsValid() && occlusionKeys.IsValid();
        for (int f = 0; f < keyed; ++f) {
            const QelTime time = start + QelTime(period.Get() * f);
            const QelArray<QelVector4>& frame = *frames.frames[f];
            float* row = batched ? positions.Frame(f, time) : nullptr;
            float* occluded = batched ? occlusionKeys.Frame(f, time) : nullptr;
            const size_t stride = size_t(positions.Stride());
            const size_t occlusionStride = size_t(occlusionKeys.Stride());
            for (int k = 0; k < nodeCount; ++k) {
                QelVector4 v(0.0, 0.0, 0.0, 1.0);
                if (k < frame.GetCount())
                    v = QelVector4(frame[k].x * scale, frame[k].y * scale, frame[k].z * scale, frame[k].w);
                if (batched) {
                    float* slot = row + size_t(3 * k) * stride;
                    slot[0] = float(v.x);
                    slot[stride] = float(v.y);
                    slot[2 * stride] = float(v.z);
                    occluded[size_t(k) * occlusionStride] = float(v.w);
                    continue;
                }
                KeyOptical(axes[3 * k], f, time, v.x, 8);
                KeyOptical(axes[3 * k + 1], f, time, v.y, 8);
                KeyOptical(axes[3 * k + 2], f, time, v.z, 8);
                KeyOptical(occlusions[k], f, time, v.w, 2);
            }
        }
        positions.Flush();
        occlusionKeys.Flush();
    }
    for (int k = 0; layer && k < nodeCount; ++k)
        for (QelAnimCurve* curve : {axes[3 * k], axes[3 * k + 1], axes[3 * k + 2], occlusions[k]})
            if (curve) curve->KeyModifyEnd();
    QelTakeInfo take;
    take.mName = takeName;
    take.mLocalTimeSpan.Set(start, end);
    take.mReferenceTimeSpan.Set(start, end);
    scene->SetTakeInfo(take);
    scene->ActiveAnimStackName.Set(takeName);
    if (mIOSettings && mIOSettings->GetImportMotionSettings().mTimeMode)
        scene->GetGlobalSettings()->SetTimeMode(QelTimeMode(mIOSettings->GetImportMotionSettings().mTimeMode));
    return true;
}
