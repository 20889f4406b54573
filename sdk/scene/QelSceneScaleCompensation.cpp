// Removing parent scale compensation: a node that does not inherit its parent's scale becomes one
// that does, with its static scaling and its scaling curves divided by its parent's so that it
// keeps its global size. Readers of formats without scale compensation run it after a read.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterConstantKeyReducer.h"
#include "sdk/animation/QelAnimCurveFilterResample.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/scene/QelConversionCurves.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelScene.h"

#include <cmath>

namespace {

constexpr double kScaleEpsilon = 1e-6;
constexpr int kInheritRrs = 2;  // parent scale not inherited
constexpr int kInheritRSrs = 1; // parent scale inherited
constexpr const char* kScaleChannels[] = {"X", "Y", "Z"};

bool ScaleNear(double a, double b) { return std::fabs(a - b) < kScaleEpsilon; }

// A divisor kept away from 0: a value within the tolerance becomes the tolerance, with its sign.
double ScaleDivisor(double value)
{
    if (std::fabs(value) >= kScaleEpsilon) return value;
    return value < 0.0 ? -kScaleEpsilon : kScaleEpsilon;
}

bool ScaleHasKeys(const QelAnimCurve* curve) { return curve && curve->KeyGetCount() > 0; }

void ScaleCurveBy(QelAnimCurve* curve, double factor)
{
    QelAnimCurveFilterScale filter;
    filter.SetFactor(factor);
    filter.ApplyToCurve(curve);
}

struct ScaleCompensation {
    QelScene* scene;
    QelIOSettings* settings;
    double unitsFactor;
    const QelArray<QelAnimLayer*>& layers;

    void Apply(QelNode* node) const;
    void ApplyToLayer(QelNode* node, QelNode* parent, const QelDouble3& parentScale, bool plainParentBelowRoot,
                      QelAnimLayer* layer) const;
};

void ScaleCompensation::Apply(QelNode* node) const
{
    QelNode* parent = node->GetParent();
    QelNode* root = scene->GetRootNode();
    int inherit = 0;
    if (!parent || parent == root || node->GetTransformationInheritType(inherit) != kInheritRrs) return;

    QelNode* grandparent = parent->GetParent();
    const QelNodeAttribute* parentAttribute = parent->GetNodeAttribute();
    const bool parentIsSkeleton =
        parentAttribute && parentAttribute->GetAttributeType() == QelAttributeType::Skeleton;
    // The parent is a top-level node whose scale holds the file's units.
    const bool plainParentBelowRoot = !parentIsSkeleton && grandparent == root;

    QelDouble3 scale = node->LclScaling.Get<QelDouble3>();
    QelDouble3 parentScale = parent->LclScaling.Get<QelDouble3>();
    int parentInherit = 0;
    if (parent->GetTransformationInheritType(parentInherit) != kInheritRrs && grandparent != root)
        for (int c = 0; c < 3; ++c) parentScale[c] /= unitsFactor;
    // A zero parent scale would make the child's infinite.
    for (int c = 0; c < 3; ++c) scale[c] /= ScaleDivisor(parentScale[c]);
    node->LclScaling.Set(scale);

    for (int l = 0; l < layers.GetCount(); ++l)
        ApplyToLayer(node, parent, parentScale, plainParentBelowRoot, layers[l]);
    node->SetTransformationInheritType(kInheritRSrs);
}

void ScaleCompensation::ApplyToLayer(QelNode* node, QelNode* parent, const QelDouble3& parentScale,
                                     bool plainParentBelowRoot, QelAnimLayer* layer) const
{
    const QelString name = node->LclScaling.GetName();
    QelAnimCurve* curves[3] = {};
    QelAnimCurve* parentCurves[3] = {};
    bool any = false;
    for (int c = 0; c < 3; ++c) {
        curves[c] = node->LclScaling.GetCurve(layer, name, kScaleChannels[c], false);
        parentCurves[c] = parent->LclScaling.GetCurve(layer, name, kScaleChannels[c], false);
        any = any || curves[c] || parentCurves[c];
    }
    // Nothing animates the scale of either in this layer.
    if (!any) return;

    for (int c = 0; c < 3; ++c) {
        if (curves[c]) continue;
        if (QelAnimCurveNode* curveNode = node->LclScaling.GetCurveNode(layer, true))
            curveNode->SetChannelValue(c, 1.0 / unitsFactor);
        curves[c] = node->LclScaling.GetCurve(layer, name, kScaleChannels[c], true);
    }

    for (int c = 0; c < 3; ++c) {
        QelAnimCurve* curve = curves[c];
        QelAnimCurve* parentCurve = parentCurves[c];
        if (!curve || (!ScaleHasKeys(curve) && !ScaleHasKeys(parentCurve))) continue;
        if (!ScaleHasKeys(parentCurve)) {
            const double q = ScaleDivisor(parentScale[c]);
            if (ScaleNear(q, 1.0)) continue;
            if (plainParentBelowRoot && ScaleNear(unitsFactor, 1.0 / q)) continue;
            ScaleCurveBy(curve, 1.0 / q);
        } else {
            QelAnimCurveFilterScaleCompensate compensate;
            QelAnimCurve* pair[2] = {curve, parentCurve};
            if (compensate.ApplyWithIOSettings(pair, 2, settings)) {
                QelAnimCurveFilterConstantKeyReducer reducer;
                reducer.SetPrecisionsFromIOSettings(false, settings);
                if (settings)
                    reducer.SetTolerance(settings->GetDoubleProp(
                        "Import|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec",
                        reducer.GetTolerance()));
                reducer.SetAutoTangentsOnly(false);
                reducer.ApplyToCurve(curve);
            }
        }
        if (plainParentBelowRoot && !ScaleNear(unitsFactor, 0.0) && !ScaleNear(unitsFactor, 1.0))
            ScaleCurveBy(curve, 1.0 / unitsFactor);
    }
}

} // namespace

void QelScene::RemoveParentScaleCompensation(QelNode* start, QelIOSettings* settings)
{
    if (!start) return;
    double unitsFactor = settings ? settings->GetDoubleProp("Import|AdvOptGrp|UnitsGrp|UnitsScale", 1.0) : 1.0;
    if (ScaleNear(unitsFactor, 0.0) || !std::isfinite(unitsFactor)) unitsFactor = 1.0;
    // Each stack's first layer once: a layer two stacks share must not be compensated twice.
    QelArray<QelAnimLayer*> layers;
    QelConversionAnimLayers(this, true, layers);
    const ScaleCompensation compensation{this, settings, unitsFactor, layers};

    // Children first, in child order, without recursion: a file can describe any depth.
    struct Pending {
        QelNode* node;
        int nextChild;
    };
    QelArray<Pending> pending;
    pending.Add({start, 0});
    while (pending.GetCount() > 0) {
        Pending& top = pending[pending.GetCount() - 1];
        if (top.nextChild < top.node->GetChildCount()) {
            QelNode* child = top.node->GetChild(top.nextChild++);
            if (child) pending.Add({child, 0});
            continue;
        }
        QelNode* node = top.node;
        pending.RemoveLast();
        compensation.Apply(node);
    }
}
