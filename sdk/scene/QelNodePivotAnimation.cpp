// Converting a node's animation from one pivot set to the other: the differences between the two
// sets fill a matrix converter, which rewrites the translation, rotation and scaling curves of
// every stack so that each local matrix stays what it was; the rotation offset, which only moves
// the translation, is added to the translation directly.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterMatrixConverter.h"
#include "sdk/animation/QelAnimCurveFilterUnroll.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kPivotAnimationTolerance = 1e-6;
const QelVector4 kPivotAnimationZero(0.0, 0.0, 0.0, 0.0);

// One pivot set as read at the start of a conversion. The shared default record is rewritten on
// every read, so nothing keeps a reference to it.
struct PivotAnimationSet {
    bool active;
    QelVector4 rotationOffset, rotationPivot, scalingOffset, scalingPivot, preRotation, postRotation;
    int rotationOrder;
    bool rotationSpaceForLimitOnly;
    int quaternionInterpolation;
};

QelVector4 PivotAnimationXyz(const QelVector4& v) { return QelVector4(v.x, v.y, v.z, 0.0); }

PivotAnimationSet PivotAnimationRead(QelNodePivots& pivots, int set)
{
    const QelNodePivot& record = pivots.Get(set);
    PivotAnimationSet out;
    out.active = pivots.GetState(set) == 0;
    out.rotationOffset = PivotAnimationXyz(record.Get(QelNodePivot::kRotationOffset));
    out.rotationPivot = PivotAnimationXyz(record.Get(QelNodePivot::kRotationPivot));
    out.scalingOffset = PivotAnimationXyz(record.Get(QelNodePivot::kScalingOffset));
    out.scalingPivot = PivotAnimationXyz(record.Get(QelNodePivot::kScalingPivot));
    out.preRotation = PivotAnimationXyz(record.Get(QelNodePivot::kPreRotation));
    out.postRotation = PivotAnimationXyz(record.Get(QelNodePivot::kPostRotation));
    out.rotationOrder = record.rotationOrder;
    out.rotationSpaceForLimitOnly = record.rotationSpaceForLimitOnly;
    out.quaternionInterpolation = record.quaternionInterpolation;
    return out;
}

bool PivotAnimationNonZero(const QelVector4& v)
{
    return v.Compare(kPivotAnimationZero, kPivotAnimationTolerance) != 0;
}

// An inactive set contributes nothing.
QelVector4 PivotAnimationDifference(bool fromActive, const QelVector4& from, bool toActive, const QelVector4& to)
{
    return PivotAnimationXyz((fromActive ? from : kPivotAnimationZero) - (toActive ? to : kPivotAnimationZero));
}

QelAffineMatrix PivotAnimationTranslation(const QelVector4& t)
{
    QelAffineMatrix m;
    m.SetTranslationOnly(t);
    return m;
}

QelAffineMatrix PivotAnimationRotation(bool use, const QelVector4& angles)
{
    QelAffineMatrix m;
    if (use) m.SetRotation(angles);
    return m;
}

void PivotAnimationWriteBool(QelProperty& property, bool value) { property.Set(&value, kQelValueBool, true); }

} // namespace

bool QelNode::PreparePivotConversionFilter(QelAnimCurveFilterMatrixConverter& filter, int& from, int& to,
                                           double frameRate, bool filterFlag, GeometrySet& geometries)
{
    const PivotAnimationSet f = PivotAnimationRead(mPivots, from);
    const PivotAnimationSet t = PivotAnimationRead(mPivots, to);
    bool result = false;

    const QelVector4 rotationPivot = PivotAnimationDifference(f.active, f.rotationPivot, t.active, t.rotationPivot);
    if (PivotAnimationNonZero(rotationPivot)) {
        filter.SetMatrix(11, PivotAnimationTranslation(rotationPivot));
        result = true;
    }
    ConvertGeometryPivot(from, to, geometries);
    const QelVector4 scalingPivot = PivotAnimationDifference(f.active, f.scalingPivot, t.active, t.scalingPivot);
    if (PivotAnimationNonZero(scalingPivot)) {
        filter.SetMatrix(12, PivotAnimationTranslation(scalingPivot));
        result = true;
    }
    const QelVector4 scalingOffset = PivotAnimationDifference(f.active, f.scalingOffset, t.active, t.scalingOffset);
    if (PivotAnimationNonZero(scalingOffset)) {
        filter.SetMatrix(8, PivotAnimationTranslation(scalingOffset));
        result = true;
    }

    // Pre- and post-rotation count only where the set's rotation space is more than a limit frame.
    const bool fromRotates = f.active && !f.rotationSpaceForLimitOnly;
    const bool toRotates = t.active && !t.rotationSpaceForLimitOnly;
    const bool rotationActive = GetRotationActive();
    if (rotationActive && ((fromRotates && PivotAnimationNonZero(f.preRotation)) ||
                           (toRotates && PivotAnimationNonZero(t.preRotation)))) {
        const QelAffineMatrix a = PivotAnimationRotation(fromRotates, f.preRotation);
        const QelAffineMatrix b = PivotAnimationRotation(toRotates, t.preRotation);
        const QelAffineMatrix residual = b.Inverse() * a;
        if (PivotAnimationNonZero(residual.GetRotation())) {
            filter.SetMatrix(3, residual);
            result = true;
        } else {
            filter.SetMatrix(9, a);
        }
    }
    if (rotationActive && ((fromRotates && PivotAnimationNonZero(f.postRotation)) ||
                           (toRotates && PivotAnimationNonZero(t.postRotation)))) {
        const QelAffineMatrix a = PivotAnimationRotation(fromRotates, f.postRotation);
        const QelAffineMatrix b = PivotAnimationRotation(toRotates, t.postRotation);
        const QelAffineMatrix residual = a.Inverse() * b;
        if (PivotAnimationNonZero(residual.GetRotation())) {
            filter.SetMatrix(4, residual);
            result = true;
        } else {
            filter.SetMatrix(10, b.Inverse());
        }
    }

    const int sourceOrder = f.rotationSpaceForLimitOnly ? 0 : f.rotationOrder;
    const int destinationOrder = t.rotationSpaceForLimitOnly ? 0 : t.rotationOrder;
    filter.SetSourceRotationOrder(sourceOrder);
    filter.SetDestinationRotationOrder(destinationOrder);
    if (sourceOrder != destinationOrder) {
        filter.SetOrderChange(true);
        result = true;
    }
    if (f.quaternionInterpolation != t.quaternionInterpolation) {
        filter.SetOrderChange(true);
        result = true;
    }

    // A rate that is not a positive finite number leaves the period 0, which the filter refuses
    // for keyed curves instead of sampling forever.
    QelTime period(0);
    if (std::isfinite(frameRate) && frameRate > 0.0 && std::isfinite(1.0 / frameRate))
        period.SetSeconds(1.0 / frameRate);
    filter.SetPeriod(period);
    filter.SetConversionSwitches(true, true);
    filter.SetFilterFlag(filterFlag);
    filter.SetLimitReport(false);
    const QelTransformState& state = std::as_const(*this).GetTransformState();
    filter.SetTranslationLimits(state.GetTranslationLimits());
    filter.SetRotationLimits(state.GetRotationLimits());
    filter.SetScalingLimits(state.GetScalingLimits());
    return result;
}

void QelNode::ConvertPivotAnimationOfNode(QelAnimStack* stack, int target, double frameRate, bool filterFlag,
                                          GeometrySet& geometries)
{
    StorePivotsInProperties();
    int from = target != 0 ? 0 : 1;
    int to = target != 0 ? 1 : 0;
    QelAnimCurveFilterMatrixConverter filter;
    const bool needed = PreparePivotConversionFilter(filter, from, to, frameRate, filterFlag, geometries);
    const PivotAnimationSet f = PivotAnimationRead(mPivots, from);
    const PivotAnimationSet t = PivotAnimationRead(mPivots, to);
    const QelVector4 offset = PivotAnimationDifference(f.active, f.rotationOffset, t.active, t.rotationOffset);
    const int quaternion = f.quaternionInterpolation;

    QelScene* scene = GetScene();
    const int stackCount = stack ? 1 : scene ? scene->GetSourceObjectCount<QelAnimStack>() : 0;
    QelProperty* const properties[3] = {&LclTranslation, &LclRotation, &LclScaling};
    // Without any stack one pass still converts the static values.
    for (int i = 0; i < (stackCount > 0 ? stackCount : 1); ++i) {
        QelAnimStack* current = stack ? stack : stackCount > 0 ? scene->GetSourceObject<QelAnimStack>(i) : nullptr;
        if (stackCount > 0 && !current) continue;
        QelAnimLayer* layer = current ? current->GetLayer(0) : nullptr;

        if (quaternion != 0 && layer) {
            if (QelAnimCurveNode* rotation = LclRotation.GetCurveNode(layer, false)) {
                rotation->SetQuaternionInterpolation(uint16_t(quaternion));
                QelAnimCurveFilterUnroll unroll;
                unroll.ApplyToCurveNode(rotation);
            }
        }

        if (needed) {
            QelAnimCurveNode* nodes[3] = {};
            for (int k = 0; k < 3; ++k) {
                if (current)
                    nodes[k] = layer ? properties[k]->GetCurveNode(layer, true) : nullptr;
                else
                    nodes[k] = QelAnimCurveNode::CreateTypedCurveNode(*properties[k], scene);
            }
            if (nodes[0] && nodes[1] && nodes[2]) {
                nodes[1]->SetQuaternionInterpolation(uint16_t(quaternion));
                filter.ApplyToCurveNodes(nodes, nullptr);
                for (int k = 0; k < 3; ++k) {
                    QelDouble3 value = properties[k]->Get<QelDouble3>();
                    for (int c = 0; c < 3; ++c) {
                        const QelProperty channel = nodes[k]->GetChannel(c);
                        if (channel.IsValid()) value[c] = channel.Get<double>();
                    }
                    properties[k]->Set(&value, kQelValueVector, true);
                }
            }
            if (!current)
                for (QelAnimCurveNode* made : nodes)
                    if (made) made->Destroy(false);
        }

        if (layer) {
            if (QelAnimCurveNode* translation = LclTranslation.GetCurveNode(layer, true)) {
                const double moves[3] = {offset.x, offset.y, offset.z};
                for (int c = 0; c < 3; ++c) {
                    QelAnimCurve* curve = translation->GetCurve(c);
                    if (!curve) {
                        const QelProperty channel = translation->GetChannel(c);
                        const float value = channel.IsValid() ? float(channel.Get<double>()) : 0.0f;
                        translation->SetChannelValue(c, double(value + float(moves[c])));
                        continue;
                    }
                    curve->KeyModifyBegin();
                    for (int k = 0, n = curve->KeyGetCount(); k < n; ++k) curve->KeyOffsetValue(k, float(moves[c]));
                    curve->KeyModifyEnd();
                }
            }
        }
        if (stack) break;
    }

    if (needed) {
        // The converted curves already hold what the limits did.
        PivotAnimationWriteBool(RotationActive, false);
        GetRotationLimits().SetActive(false);
        PivotAnimationWriteBool(ScalingActive, false);
        GetScalingLimits().SetActive(false);
        if (filter.GetLimitReport()) {
            PivotAnimationWriteBool(TranslationActive, false);
            GetTranslationLimits().SetActive(false);
        }
    }
    QelDouble3 translation = LclTranslation.Get<QelDouble3>();
    translation[0] += offset.x;
    translation[1] += offset.y;
    translation[2] += offset.z;
    LclTranslation.Set(&translation, kQelValueVector, true);
    InvalidateEvaluation();
}

void QelNode::ConvertPivotAnimationSubtree(QelAnimStack* stack, int target, double frameRate, bool filterFlag,
                                           GeometrySet& geometries)
{
    ConvertPivotAnimationOfNode(stack, target, frameRate, filterFlag, geometries);
    // Pre-order without recursion: hierarchies from files can nest deeper than the call stack.
    QelArray<QelNode*> descendants;
    if (!CollectDescendants(descendants)) return;
    for (int i = 0; i < descendants.GetCount(); ++i)
        descendants[i]->ConvertPivotAnimationOfNode(stack, target, frameRate, filterFlag, geometries);
}

void QelNode::ConvertPivotAnimationTree(QelAnimStack* stack, int target, double frameRate, bool filterFlag)
{
    GeometrySet geometries;
    ConvertPivotAnimationSubtree(stack, target, frameRate, filterFlag, geometries);
}

void QelNode::FlattenPivotsAndAnimation(double frameRate, bool filterFlag, bool keepPivots, bool clearLimits)
{
    if (!keepPivots) FoldPivotsRecursive(kPivotAnimationZero);
    ClearPivotSetRecursive(1);
    SetPivotStateRecursive(0, 0);
    ConvertPivotAnimationTree(nullptr, 1, frameRate, filterFlag);
    ClearPivotSetRecursive(0);
    // The conversion stored the old pivots in the properties; they must not come back when the
    // properties are applied again (limit clearing) or written out.
    StorePivotsInProperties();
    QelArray<QelNode*> descendants;
    if (CollectDescendants(descendants))
        for (int i = 0; i < descendants.GetCount(); ++i) descendants[i]->StorePivotsInProperties();
    if (clearLimits) ClearLimitsRecursive(this);
}
