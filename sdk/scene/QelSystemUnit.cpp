#include "sdk/scene/QelSystemUnit.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelTime.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelConversionCurves.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

struct SystemUnitName {
    double scaleFactor;
    const char* name;
    const char* abbreviation;
    const char* label;
};

// The order in which a unit is matched against its names.
constexpr SystemUnitName kSystemUnitNames[] = {
    {0.1, "millimeter", "mm", "Millimeters"},   {1.0, "centimeter", "cm", "Centimeters"},
    {100.0, "meter", "m", "Meters"},            {100000.0, "kilometer", "km", "Kilometers"},
    {2.54, "inch", "in", "Inches"},             {30.48, "foot", "ft", "Feet"},
    {91.44, "yard", "yd", "Yards"},             {160934.4, "mile", "mi", "Miles"},
    {10.0, "decimeter", "dm", "Decimeters"},
};

constexpr double kSystemUnitTolerance = 1e-6;

bool SystemUnitNear(double a, double b) { return std::fabs(a - b) <= kSystemUnitTolerance; }

// Keeps a conversion factor away from zero.
double SystemUnitNonZero(double x)
{
    const double epsilon = std::numeric_limits<double>::epsilon();
    if (std::fabs(x) > epsilon) return x;
    return x > 0.0 ? epsilon : -epsilon;
}

const SystemUnitName* SystemUnitMatch(const QelSystemUnit& unit)
{
    for (const SystemUnitName& row : kSystemUnitNames)
        if (SystemUnitNear(unit.GetScaleFactor(), row.scaleFactor) && SystemUnitNear(unit.GetMultiplier(), 1.0))
            return &row;
    return nullptr;
}

// ---- Conversion helpers ---------------------------------------------------------------------------

// The nodes a conversion step works on. Kind 0: the start node's children. Kind 1: every node below
// it, depth first. Kind 2: below its children, every node that does not inherit its parent's
// scaling ("InheritType" 2) and whose parent's own scaling took the factor: a child of the top
// level, or of such a node. Deeper down the factor reaches the node through its grandparents'
// scaling, which "InheritType" 2 keeps: scaling those as well would apply it twice. False when the
// list cannot grow.
bool SystemUnitCollect(QelArray<QelNode*>& out, QelNode* start, int kind)
{
    out.Clear();
    if (!start) return true;
    if (kind == 0) {
        for (int i = 0; i < start->GetChildCount(); ++i)
            if (QelNode* child = start->GetChild(i))
                if (out.Add(child) < 0) return false;
        return true;
    }
    if (!start->CollectDescendants(out)) return false;
    if (kind == 1) return true;
    // Depth first: a parent is decided before its children.
    QelRedBlackTree<const QelNode*> scaled;
    int kept = 0;
    for (int i = 0; i < out.GetCount(); ++i) {
        QelNode* node = out[i];
        const QelNode* parent = node->GetParent();
        if (parent == start || node->InheritType.Get<int>() != 2) continue;
        if (parent->GetParent() != start && !scaled.Find(parent)) continue;
        if (!scaled.Insert(node).node) return false;
        out[kept++] = node;
    }
    while (out.GetCount() > kept) out.RemoveLast();
    return true;
}

QelVector4 SystemUnitReadVector(const QelProperty& property) { return QelVector4(property.Get<QelDouble3>()); }

void SystemUnitScaleVector(QelProperty& property, double f)
{
    if (!property.IsValid()) return;
    const QelDouble3 v = property.Get<QelDouble3>();
    const QelDouble3 scaled(v.data[0] * f, v.data[1] * f, v.data[2] * f);
    property.Set(&scaled, kQelValueVector, true);
}

void SystemUnitScaleNumber(QelProperty property, double f)
{
    if (!property.IsValid()) return;
    const double v = property.Get<double>() * f;
    property.Set(&v, kQelValueNumber, true);
}

QelAffineMatrix SystemUnitTranslation(const QelVector4& v)
{
    QelAffineMatrix m;
    m.data[12] = v.x;
    m.data[13] = v.y;
    m.data[14] = v.z;
    return m;
}

QelAffineMatrix SystemUnitScaling(const QelVector4& v)
{
    QelAffineMatrix m;
    m.data[0] = v.x;
    m.data[5] = v.y;
    m.data[10] = v.z;
    return m;
}

// Recomputes a top-level node's pivots after its translation and scaling were multiplied by f, so
// that its new local transform is Fs * M, M its local transform before the conversion.
void SystemUnitAdjustPivots(QelNode* node, double f, const QelAffineMatrix& m)
{
    const QelVector4 translation = SystemUnitReadVector(node->LclTranslation);
    const QelVector4 rotationPivot = node->GetRotationPivot(0);
    const QelAffineMatrix sp = SystemUnitTranslation(node->GetScalingPivot(0));
    const QelAffineMatrix s = SystemUnitScaling(SystemUnitReadVector(node->LclScaling));
    // The rotation as evaluation builds it (order, pre and post rotation where they take part), so
    // the result holds for every rotation order.
    QelAffineMatrix rr;
    std::as_const(*node).GetTransformState().RotationToMatrix(rr, SystemUnitReadVector(node->LclRotation), false);
    const QelAffineMatrix roff = SystemUnitTranslation(node->GetRotationOffset(0));
    const QelAffineMatrix rp = SystemUnitTranslation(rotationPivot);
    const QelAffineMatrix t1 = SystemUnitTranslation(translation);
    const QelAffineMatrix t0 = SystemUnitTranslation(translation / f);
    const QelAffineMatrix fs = SystemUnitScaling(QelVector4(f, f, f, 1.0));

    const QelAffineMatrix rotateAbout = rp * rr * rp.Inverse();
    const QelVector4 p = (fs * t0 * roff * rotateAbout).TransformPoint(rotationPivot);
    const QelAffineMatrix g = t1 * roff * rotateAbout;
    QelVector4 newPivot = g.Inverse().TransformPoint(p);
    newPivot.w = rotationPivot.w;
    node->SetRotationPivot(0, newPivot);

    const QelAffineMatrix rp2 = SystemUnitTranslation(newPivot);
    const QelAffineMatrix rotateAbout2 = rp2 * rr * rp2.Inverse();
    QelVector4 newOffset = (roff * rotateAbout * rotateAbout2.Inverse()).GetTranslation();
    newOffset.w = node->GetRotationOffset(0).w;
    node->SetRotationOffset(0, newOffset);

    const QelAffineMatrix w = t1 * SystemUnitTranslation(newOffset) * rotateAbout2;
    QelVector4 newScalingOffset = (w.Inverse() * fs * m * (sp * s * sp.Inverse()).Inverse()).GetTranslation();
    newScalingOffset.w = node->GetScalingOffset(0).w;
    node->SetScalingOffset(0, newScalingOffset);
}

// The light properties whose values are lengths.
constexpr const char* kSystemUnitPhotometricNames[] = {
    "illuminanceAt", "disc_radius", "cylinder_radius", "sphere_radius", "rectangle_width", "rectangle_length",
};

// A light's falloff makes its intensity a power of length: the animated intensity of every layer
// follows the unit by the decay power. The static value stays as it is.
void SystemUnitAdjustLightIntensity(QelLight* light, double f)
{
    double k = 1.0;
    switch (light->DecayType.Get<int>()) {
    case kQelLightDecayLinear: k = f; break;
    case kQelLightDecayQuadratic: k = f * f; break;
    case kQelLightDecayCubic: k = f * f * f; break;
    default: return;
    }
    QelScene* scene = light->GetScene();
    if (k == 1.0 || !scene) return;
    const float factor = float(k);
    QelArray<QelAnimLayer*> layers;
    QelConversionAnimLayers(scene, false, layers);
    for (int l = 0; l < layers.GetCount(); ++l) {
        QelAnimCurveNode* curveNode = light->Intensity.GetCurveNode(layers[l], false);
        if (!curveNode) continue;
        curveNode->SetChannelValue(0, curveNode->GetChannelValue(0, 0.0f) * factor);
        QelConversionScaleCurve(curveNode->GetCurve(0, 0, light->Intensity.GetNameAsCStr()), factor, false);
    }
}

// Channels 0..2 and the first curve of each follow the unit.
void SystemUnitScaleCurveNodes(const QelArray<QelAnimCurveNode*>& curveNodes, double f)
{
    for (int n = 0; n < curveNodes.GetCount(); ++n) {
        QelAnimCurveNode* curveNode = curveNodes[n];
        const int count = curveNode->GetChannelsCount();
        for (int c = 0; c < 3 && c < count; ++c) {
            const QelProperty channel = curveNode->GetChannel(c);
            if (!channel.IsValid()) continue;
            curveNode->SetChannelValue(c, channel.Get<double>() * f);
            QelConversionScaleCurve(curveNode->GetCurve(c), float(f), true);
        }
    }
}

// Cluster matrices are bind-time globals, so the conversion scaling goes on their left. A skin is
// scaled once even when its geometry hangs under several nodes (done lists the skins already
// scaled). False when that list cannot grow.
bool SystemUnitAdjustClusters(QelNode* node, const QelAffineMatrix& fs, QelArray<QelSkin*>& done)
{
    const int first = done.GetCount();
    const bool listed = QelConversionCollectSkins(node, done);
    for (int i = first; i < done.GetCount(); ++i) QelConversionTransformClusters(done[i], fs);
    return listed;
}

// Every pose entry in scene space takes the scaling: global ones, and local ones of top-level
// nodes. False when an entry could not be added back.
bool SystemUnitConvertBindPoses(QelScene* scene, double f)
{
    QelMatrix fs;
    fs.data[0] = fs.data[5] = fs.data[10] = f;
    return QelConversionTransformPoses(scene, fs, true);
}

bool SystemUnitAdjustNode(QelNode* node, double f, const QelSystemUnitConversionOptions& options,
                          QelArray<QelSkin*>& scaledSkins)
{
    if (options.AdjustLimits) {
        // Scaling first, then translation; rotation limits are angles and stay.
        QelNodeLimits limits(node);
        for (int kind : {2, 0}) {
            limits.SetMin(kind, limits.GetMin(kind) * f);
            limits.SetMax(kind, limits.GetMax(kind) * f);
        }
    }
    if (options.AdjustClusters) {
        const QelAffineMatrix fs = SystemUnitScaling(QelVector4(f, f, f, 1.0));
        if (!SystemUnitAdjustClusters(node, fs, scaledSkins)) return false;
    }
    if (options.AdjustLightIntensity)
        if (QelLight* animatedLight = node->GetLight()) SystemUnitAdjustLightIntensity(animatedLight, f);
    QelNodeAttribute* light = node->GetTypedAttribute(kQelNodeGetLight);
    if (options.AdjustPhotometricProperties && light) {
        for (const char* name : kSystemUnitPhotometricNames) SystemUnitScaleNumber(light->FindProperty(name), f);
        QelProperty axis = light->FindProperty("cylinder_axis");
        SystemUnitScaleVector(axis, f);
    }
    QelNodeAttribute* camera = node->GetTypedAttribute(kQelNodeGetCamera);
    if (options.AdjustCameraClipPlanes && camera) {
        SystemUnitScaleNumber(camera->FindProperty("NearPlane"), f);
        SystemUnitScaleNumber(camera->FindProperty("FarPlane"), f);
    }
    return true;
}

// The scene's unit with multiplier 1. Settings never hand out an unusable factor; without settings
// the scene counts as centimetres.
QelSystemUnit SystemUnitOfSettings(const QelGlobalSettings* settings)
{
    return settings ? QelSystemUnit(settings->GetSystemUnit().GetScaleFactor()) : QelSystemUnit();
}

bool SystemUnitRefuse(QelStatus* status, const char* what)
{
    if (status) status->SetCode(kQelStatusInvalidParameter, "Unusable unit: %s", what);
    return false;
}

} // namespace

const QelSystemUnit QelSystemUnit::Millimeter(0.1);
const QelSystemUnit QelSystemUnit::Decimeter(10.0);
const QelSystemUnit QelSystemUnit::Centimeter(1.0);
const QelSystemUnit QelSystemUnit::Meter(100.0);
const QelSystemUnit QelSystemUnit::Kilometer(100000.0);
const QelSystemUnit QelSystemUnit::Inch(2.54);
const QelSystemUnit QelSystemUnit::Foot(30.48);
const QelSystemUnit QelSystemUnit::Mile(160934.4);
const QelSystemUnit QelSystemUnit::Yard(91.44);
// Built from the values, not the statics above: another file's static initialisers may read it.
const QelSystemUnit QelSystemUnit::PredefinedUnits[9] = {
    QelSystemUnit(0.1),  QelSystemUnit(1.0),   QelSystemUnit(10.0),  QelSystemUnit(100.0),   QelSystemUnit(100000.0),
    QelSystemUnit(2.54), QelSystemUnit(30.48), QelSystemUnit(91.44), QelSystemUnit(160934.4),
};

bool QelSystemUnit::IsUsableScaleFactor(double scaleFactor) { return std::isfinite(scaleFactor) && scaleFactor > 0.0; }

bool QelSystemUnit::operator==(const QelSystemUnit& other) const
{
    return SystemUnitNear(mScaleFactor, other.mScaleFactor) && SystemUnitNear(mMultiplier, other.mMultiplier);
}

double QelSystemUnit::GetConversionFactorTo(const QelSystemUnit& target) const
{
    return SystemUnitNonZero(mScaleFactor) / target.mScaleFactor;
}

double QelSystemUnit::GetConversionFactorFrom(const QelSystemUnit& source) const
{
    return SystemUnitNonZero(source.mScaleFactor) / mScaleFactor;
}

QelString QelSystemUnit::GetUnitName(bool abbreviated) const
{
    const SystemUnitName* row = SystemUnitMatch(*this);
    if (!row) return QelString("custom unit");
    return QelString(abbreviated ? row->abbreviation : row->name);
}

QelString QelSystemUnit::GetUnitLabel() const
{
    const SystemUnitName* row = SystemUnitMatch(*this);
    return QelString(row ? row->label : "Custom unit");
}

// ---- Conversion -----------------------------------------------------------------------------------

const QelSystemUnitConversionOptions QelSystemUnit::DefaultConversionOptions{};

bool QelSystemUnit::IsUsable() const { return IsUsableScaleFactor(mScaleFactor) && IsUsableScaleFactor(mMultiplier); }

bool QelSystemUnit::ApplyMultiplier(QelNode* node, bool children) const
{
    if (!node || mMultiplier == 1.0) return true;
    if (!IsUsableScaleFactor(mMultiplier)) return false;
    if (!children) {
        SystemUnitScaleVector(node->LclScaling, mMultiplier);
        return true;
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (QelNode* child = node->GetChild(i)) SystemUnitScaleVector(child->LclScaling, mMultiplier);
    return true;
}

bool QelSystemUnit::ConvertNodes(QelNode* root, const QelSystemUnit& source, bool skipTopLevel,
                                 const QelSystemUnitConversionOptions& options) const
{
    if (!root || source == *this) return true;
    const double f = GetConversionFactorFrom(source);
    QelArray<QelNode*> nodes;
    if (!skipTopLevel) {
        if (!SystemUnitCollect(nodes, root, 0)) return false;
        // Every local transform (static values) and every curve list is taken before anything
        // changes.
        QelArray<QelAffineMatrix> before;
        if (!before.Resize(nodes.GetCount())) return false;
        QelArray<QelAnimCurveNode*> scalingCurves;
        QelArray<QelAnimCurveNode*> translationCurves;
        if (!QelConversionCurveNodes(root->GetScene(), nodes, &QelNode::LclScaling, scalingCurves)) return false;
        if (!QelConversionCurveNodes(root->GetScene(), nodes, &QelNode::LclTranslation, translationCurves)) return false;
        for (int i = 0; i < nodes.GetCount(); ++i)
            before[i] = nodes[i]->EvaluateLocalTransform(QelTime(QelTime::kInfinite), 0, false, true);
        SystemUnitScaleCurveNodes(scalingCurves, f);
        SystemUnitScaleCurveNodes(translationCurves, f);
        for (int i = 0; i < nodes.GetCount(); ++i) {
            SystemUnitScaleVector(nodes[i]->LclTranslation, f);
            SystemUnitScaleVector(nodes[i]->LclScaling, f);
        }
        for (int i = 0; i < nodes.GetCount(); ++i) SystemUnitAdjustPivots(nodes[i], f, before[i]);
        if (options.AdjustUninheritedScaling) {
            if (!SystemUnitCollect(nodes, root, 2)) return false;
            if (!QelConversionCurveNodes(root->GetScene(), nodes, &QelNode::LclScaling, scalingCurves)) return false;
            SystemUnitScaleCurveNodes(scalingCurves, f);
            for (int i = 0; i < nodes.GetCount(); ++i) SystemUnitScaleVector(nodes[i]->LclScaling, f * mMultiplier);
        }
    }
    if (!SystemUnitCollect(nodes, root, 1)) return false;
    QelArray<QelSkin*> scaledSkins;
    for (int i = 0; i < nodes.GetCount(); ++i)
        if (!SystemUnitAdjustNode(nodes[i], f, options, scaledSkins)) return false;
    return true;
}

bool QelSystemUnit::ConvertChildren(QelNode* root, const QelSystemUnit& source,
                                    const QelSystemUnitConversionOptions& options, QelStatus* status) const
{
    if (!IsUsable()) return SystemUnitRefuse(status, "target");
    if (!source.IsUsable()) return SystemUnitRefuse(status, "source");
    if (!ConvertNodes(root, source, false, options)) {
        if (status) status->SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    return true;
}

bool QelSystemUnit::ConvertScene(QelScene* scene, const QelSystemUnitConversionOptions& options,
                                 QelStatus* status) const
{
    if (!scene) {
        if (status) status->SetCode(kQelStatusInvalidParameter);
        return false;
    }
    if (!IsUsable()) return SystemUnitRefuse(status, "target");
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    const QelSystemUnit current = SystemUnitOfSettings(settings);
    bool posesComplete = true;
    if (current != *this) {
        QelNode* root = scene->GetRootNode();
        ApplyMultiplier(root, true);
        if (!ConvertNodes(root, current, false, options)) {
            if (status) status->SetCode(kQelStatusInsufficientMemory);
            return false;
        }
        posesComplete = SystemUnitConvertBindPoses(scene, GetConversionFactorFrom(current));
    }
    // The nodes are in this unit now, so the settings say so even when a pose entry was lost.
    if (settings) {
        settings->SetOriginalSystemUnit(current);
        settings->SetSystemUnit(*this);
    }
    if (!posesComplete && status) status->SetCode(kQelStatusInsufficientMemory);
    return posesComplete;
}

bool QelSystemUnit::ConvertScene(QelScene* scene, QelNode* rootNode, const QelSystemUnitConversionOptions& options,
                                 QelStatus* status) const
{
    if (!scene || !rootNode || !std::strstr(rootNode->GetName(), "Qel_Root")) {
        if (status) status->SetCode(kQelStatusInvalidParameter);
        return false;
    }
    if (!IsUsable()) return SystemUnitRefuse(status, "target");
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    const QelSystemUnit current = SystemUnitOfSettings(settings);
    if (current == *this) return true;
    const double f = GetConversionFactorFrom(current);
    const QelDouble3 scaling(f, f, f);
    rootNode->LclScaling.Set(&scaling, kQelValueVector, true);
    ApplyMultiplier(rootNode, false);
    if (!ConvertNodes(rootNode, current, true, options)) {
        if (status) status->SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    const bool posesComplete = SystemUnitConvertBindPoses(scene, f);
    if (settings) settings->SetSystemUnit(*this);
    if (!posesComplete && status) status->SetCode(kQelStatusInsufficientMemory);
    return posesComplete;
}
