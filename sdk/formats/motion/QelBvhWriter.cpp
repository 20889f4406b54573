#include "sdk/formats/motion/QelBvhWriter.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/motion/QelBvhFile.h"
#include "sdk/formats/motion/QelMotionExportRange.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/native/QelWriterSceneRecord.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include <cstring>

namespace {


QelVector4 Multiply(const QelVector4& a, const QelVector4& b) { return QelVector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }

bool IsAnimated(const QelProperty& property, QelAnimLayer* layer)
{
    QelAnimCurveNode* curveNode = layer ? property.GetCurveNode(layer, false) : nullptr;
    return curveNode && curveNode->IsAnimated(true);
}

} // namespace

QelWriter* QelBvhWriter::Create(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelBvhWriter* writer = QelNew<QelBvhWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelBvhWriter::QelBvhWriter(QelManager* manager, int writerId, QelStatus* status)
    : QelMotionTextWriter(manager, writerId, status)
{
}

bool QelBvhWriter::GetWriteOptions()
{
    if (!mIOSettings) return false;
    mIOSettings->ResetMotionOptions(mIOSettings->GetExportMotionSettings(), QelMotionOptions::kExport);
    mIOSettings->SetBoolProp(QelMotionOptions::kBvhTranslation, false);
    mIOSettings->SetBoolProp(QelMotionOptions::kExportFromGlobalPosition, false);
    return true;
}

void QelBvhWriter::Evaluate(QelNode* node, QelTime time, const QelVector4& scale, QelVector4& t, QelVector4& s,
                            QelVector4* rotation) const
{
    if (!node->GetScene()) {
        t = QelVector4();
        s = QelVector4();
        if (rotation) *rotation = QelVector4();
        return;
    }
    const QelAffineMatrix transform = node == mRoot && mGlobalPosition ? node->EvaluateGlobalTransform(time)
                                                                        : node->EvaluateLocalTransform(time);
    t = Multiply(transform.GetTranslation(), scale);
    s = Multiply(transform.GetScaling(), scale);
    if (rotation) {
        QelAffineMatrix matrix;
        matrix.SetRotation(transform.GetRotation());
        *rotation = matrix.GetEulerWithOrder(3);
    }
}

bool QelBvhWriter::IsEndSite(QelNode* node) const
{
    if (node->GetChildCount() > 0) return false;
    QelNode* parent = node->GetParent();
    if (parent && parent->GetChildCount() != 1) return false;
    QelSkeleton* skeleton = node->GetSkeleton();
    if (!skeleton || skeleton->GetSkeletonType() != kQelSkeletonLimbNode) return true;
    QelScene* scene = node->GetScene();
    QelAnimStack* stack = scene ? scene->GetCurrentAnimationStack() : nullptr;
    QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
    if (!IsAnimated(node->LclTranslation, layer) && !IsAnimated(node->LclRotation, layer)) return true;
    return std::strstr(node->GetName(), "_End") != nullptr;
}

void QelBvhWriter::WriteJoint(QelNode* node, int depth, bool rotationOnly, const QelVector4& scale)
{
    QelVector4 t;
    QelVector4 s;
    Evaluate(node, QelTime(QelTime::kInfinite), scale, t, s, nullptr);
    if (IsEndSite(node)) {
        mFile->PrintEndSite(t, depth);
        return;
    }
    mFile->PrintJointHeader(node->GetName(), node == mRoot, t, depth, rotationOnly);
    if (node->GetChildCount() == 0) {
        // A last joint gets an end site along its bone axis.
        QelNodeLimits limits(node);
        QelAffineMatrix axis;
        axis.SetRotation(limits.GetRotationAxis());
        const QelVector4 row = axis.GetRow(0);
        const double length = limits.GetAxisLength();
        mFile->PrintEndSite(Multiply(QelVector4(row.x * length, row.y * length, row.z * length, 0.0), s), depth + 1);
    } else {
        for (int i = 0; i < node->GetChildCount(); ++i) WriteJoint(node->GetChild(i), depth + 1, rotationOnly, s);
    }
    mFile->PrintJointEnd(depth);
}

void QelBvhWriter::WriteFrame(QelNode* node, QelTime time, bool rotationOnly, const QelVector4& scale)
{
    if (IsEndSite(node)) return;
    QelVector4 t;
    QelVector4 s;
    QelVector4 angles;
    Evaluate(node, time, scale, t, s, &angles);
    mFile->PrintFrameValues(t, angles, node == mRoot || !rotationOnly);
    for (int i = 0; i < node->GetChildCount(); ++i) WriteFrame(node->GetChild(i), time, rotationOnly, s);
}

bool QelBvhWriter::Write(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, true, mStatus);
    if (!scene) return false;
    mRoot = BeginWrite(scene, "BVH");
    if (!mRoot) return false;
    mGlobalPosition = mIOSettings ? mIOSettings->GetBoolProp(QelMotionOptions::kExportFromGlobalPosition, true) : true;
    const bool rotationOnly = mIOSettings ? !mIOSettings->GetBoolProp(QelMotionOptions::kBvhTranslation, true) : false;
    // Pivots are baked into plain animation so that what is evaluated is what the file can hold;
    // the caller's scene gets its own back after the write.
    const QelWriterKeptTransforms kept(mManager, scene);
    mRoot->ConvertPivotAnimationTree(nullptr, 0, 30.0, true);
    const QelVector4 one(1.0, 1.0, 1.0, 1.0);
    WriteJoint(mRoot, 0, rotationOnly, one);
    const QelMotionExportRange range = QelMotionExportRange::Find(mIOSettings, scene, mRoot);
    const int count = range.count;
    QelTime time = range.start;
    const QelTime period = range.period;
    mFile->PrintMotionHeader(count, period.GetSeconds());
    for (int i = 0; i < count; ++i) {
        WriteFrame(mRoot, time, rotationOnly, one);
        mFile->PrintNewLine();
        time = time + period;
    }
    mRoot = nullptr;
    RestoreScene(scene);
    mWritten = true;
    return true;
}
