#include "sdk/formats/motion/QelHtrWriter.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/formats/motion/QelMotionExportRange.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kHtrWriterAxes[3] = {"X", "Y", "Z"};

bool IsEndLeaf(QelNode* node) { return node->GetChildCount() == 0 && std::strstr(node->GetName(), "_End"); }

} // namespace

QelWriter* QelHtrWriter::Create(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelHtrWriter* writer = QelNew<QelHtrWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelHtrWriter::QelHtrWriter(QelManager* manager, int writerId, QelStatus* status)
    : QelMotionTextWriter(manager, writerId, status)
{
}

bool QelHtrWriter::GetWriteOptions()
{
    if (!mIOSettings) return false;
    mIOSettings->ResetMotionOptions(mIOSettings->GetExportMotionSettings(), QelMotionOptions::kExport);
    mIOSettings->SetBoolProp(QelMotionOptions::kExportFromGlobalPosition, false);
    return true;
}

void QelHtrWriter::CollectSegments(QelNode* node, QelArray<QelNode*>& segments) const
{
    if (IsEndLeaf(node)) return;
    segments.Add(node);
    for (int i = 0; i < node->GetChildCount(); ++i) CollectSegments(node->GetChild(i), segments);
}

void QelHtrWriter::Sample(QelNode* node, QelAnimLayer* layer, QelTime time, double values[6]) const
{
    if (node == mRoot && mGlobalPosition) {
        QelAffineMatrix global = node->EvaluateGlobalTransform(time);
        // Rows normalised: the file carries no scaling.
        for (int row = 0; row < 3; ++row) {
            QelVector4 r = global.GetRow(row);
            const double length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
            if (length > 0.0) global.SetRow(row, QelVector4(r.x / length, r.y / length, r.z / length, r.w));
        }
        const QelVector4 offset = node->GetRotationOffset(0);
        const QelVector4 t = global.GetTranslation();
        values[0] = (t.x - offset.x) * mUnitScale;
        values[1] = (t.y - offset.y) * mUnitScale;
        values[2] = (t.z - offset.z) * mUnitScale;
        QelAffineMatrix pre;
        pre.SetRotation(node->GetPreRotation(0));
        QelAffineMatrix rotation;
        rotation.SetRotation(global.GetRotation());
        const QelVector4 r = (pre.Inverse() * rotation).GetEulerXYZ();
        values[3] = r.x;
        values[4] = r.y;
        values[5] = r.z;
        return;
    }
    const QelDouble3 translation = node->LclTranslation.Get<QelDouble3>();
    const QelDouble3 rotation = node->LclRotation.Get<QelDouble3>();
    for (int axis = 0; axis < 3; ++axis) {
        QelAnimCurve* t = layer ? node->LclTranslation.GetCurve(layer, "Lcl Translation", kHtrWriterAxes[axis], false) : nullptr;
        QelAnimCurve* r = layer ? node->LclRotation.GetCurve(layer, "Lcl Rotation", kHtrWriterAxes[axis], false) : nullptr;
        values[axis] = (t ? double(t->Evaluate(time)) : translation[axis]) * mUnitScale;
        values[3 + axis] = r ? double(r->Evaluate(time)) : rotation[axis];
    }
}

bool QelHtrWriter::Write(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, true, mStatus);
    if (!scene) return false;
    mRoot = BeginWrite(scene, "HTR");
    if (!mRoot) return false;
    mGlobalPosition = mIOSettings ? mIOSettings->GetBoolProp(QelMotionOptions::kExportFromGlobalPosition, true) : true;
    const QelMotionExportRange range = QelMotionExportRange::Find(mIOSettings, scene, mRoot);
    const int count = range.count;
    const QelTime start = range.start;
    const QelTime period = range.period;
    QelAnimLayer* layer = QelMotionExportRange::TakeLayer(scene);

    QelArray<QelNode*> segments;
    CollectSegments(mRoot, segments);
    const double seconds = period.GetSeconds();
    const int rate = seconds > 0.0 && std::isfinite(1.0 / seconds) ? int(1.0 / seconds) : 0;
    mFile->PrintHeader(segments.GetCount(), count, rate);
    mFile->PrintText("[SegmentNames&Hierarchy]\n");
    for (int i = 0; i < segments.GetCount(); ++i)
        mFile->PrintHierarchyLine(segments[i]->GetName(), segments[i] == mRoot ? "GLOBAL" : segments[i]->GetParent()->GetName());
    mFile->PrintText("[BasePosition]\n");
    for (int i = 0; i < segments.GetCount(); ++i) {
        const QelVector4 offset = segments[i]->GetRotationOffset(0);
        const QelVector4 scaled(offset.x * mUnitScale, offset.y * mUnitScale, offset.z * mUnitScale, 0.0);
        mFile->PrintBaseLine(segments[i]->GetName(), scaled, segments[i]->GetPreRotation(0),
                             QelNodeLimits(segments[i]).GetAxisLength());
    }
    for (int i = 0; i < segments.GetCount(); ++i) {
        mFile->Print(0, "[%s]\n", segments[i]->GetName());
        QelTime time = start;
        for (int frame = 0; frame < count; ++frame) {
            double values[6];
            Sample(segments[i], layer, time, values);
            // The values go through single precision, as keys would hold them.
            for (double& value : values) value = double(float(value));
            mFile->PrintFrameLine(frame + 1, values);
            time = time + period;
        }
    }
    mFile->PrintText("[EndOfFile]\n");
    mRoot = nullptr;
    RestoreScene(scene);
    mWritten = true;
    return true;
}
