// Scene conversion between axis systems, and the conversion-root nodes.
#include "sdk/scene/QelAxisSystem.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelConversionCurves.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSystemUnit.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kAxisConversionRootName = "Qel_Root";
constexpr double kAxisConversionTolerance = 1e-6;

// Where each role (0 coordinate, 1 up, 2 front) sits in the source and the target, and the
// product of its two signs.
struct AxisConversionRoles {
    int sourceAxis[3];
    int targetAxis[3];
    int sign[3];
};

// Settings hand back whatever a file stored; only a true frame (three distinct axes, unit signs)
// may index vector components.
bool AxisConversionUsable(const QelAxisSystem& a)
{
    const int axes[3] = {a.GetCoordAxis(), a.GetUpAxis(), a.GetFrontAxis()};
    const int signs[3] = {a.GetCoordSign(), a.GetUpSign(), a.GetFrontSign()};
    for (int i = 0; i < 3; ++i) {
        if (axes[i] < 0 || axes[i] > 2 || (signs[i] != 1 && signs[i] != -1)) return false;
        for (int j = 0; j < i; ++j)
            if (axes[i] == axes[j]) return false;
    }
    return true;
}

bool AxisConversionRolesOf(AxisConversionRoles& roles, const QelAxisSystem& source, const QelAxisSystem& target)
{
    if (!AxisConversionUsable(source) || !AxisConversionUsable(target)) return false;
    roles = {{source.GetCoordAxis(), source.GetUpAxis(), source.GetFrontAxis()},
             {target.GetCoordAxis(), target.GetUpAxis(), target.GetFrontAxis()},
             {source.GetCoordSign() * target.GetCoordSign(), source.GetUpSign() * target.GetUpSign(),
              source.GetFrontSign() * target.GetFrontSign()}};
    return true;
}

QelVector4 AxisConversionApply(const AxisConversionRoles& roles, const QelVector4& v)
{
    const double in[3] = {v.x, v.y, v.z};
    double out[3] = {0.0, 0.0, 0.0};
    for (int r = 0; r < 3; ++r) out[roles.targetAxis[r]] = roles.sign[r] * in[roles.sourceAxis[r]];
    return QelVector4(out[0], out[1], out[2], v.w);
}

QelAffineMatrix AxisConversionAffine(const QelMatrix& k)
{
    QelAffineMatrix m;
    for (int i = 0; i < 16; ++i) m.data[i] = k.data[i];
    return m;
}

void AxisConversionWriteVector(QelProperty& property, const QelVector4& v)
{
    if (!property.IsValid()) return;
    const QelDouble3 value(v.x, v.y, v.z);
    property.Set(&value, kQelValueVector, true);
}

// The root's children, or (everything) every node below root, each before its children. False
// when a list cannot grow.
bool AxisConversionCollect(QelArray<QelNode*>& out, QelNode* root, bool everything)
{
    out.Clear();
    if (!everything) {
        for (int i = 0; i < root->GetChildCount(); ++i)
            if (QelNode* child = root->GetChild(i))
                if (out.Add(child) < 0) return false;
        return true;
    }
    return root->CollectDescendants(out);
}

// The channel values and the first curve of each channel move as the static translation does.
void AxisConversionCurveNode(QelAnimCurveNode* curveNode, const AxisConversionRoles& roles)
{
    const int count = curveNode->GetChannelsCount();
    QelVector4 value;
    double* const components[3] = {&value.x, &value.y, &value.z};
    for (int c = 0; c < 3 && c < count; ++c) {
        const QelProperty channel = curveNode->GetChannel(c);
        if (channel.IsValid()) *components[c] = channel.Get<double>();
    }
    value = AxisConversionApply(roles, value);
    for (int c = 0; c < 3 && c < count; ++c)
        if (curveNode->GetChannel(c).IsValid()) curveNode->SetChannelValue(c, *components[c]);

    // All taken off before any is put back, so a moved curve never counts as a channel's first.
    // A curve whose target channel is missing stays where it is rather than being dropped.
    QelAnimCurve* taken[3] = {nullptr, nullptr, nullptr};
    for (int r = 0; r < 3; ++r) {
        const int from = roles.sourceAxis[r];
        if (from >= count || roles.targetAxis[r] >= count) continue;
        taken[r] = curveNode->GetCurve(from);
        if (taken[r] && !curveNode->DisconnectFromChannel(taken[r], from)) taken[r] = nullptr;
    }
    for (int r = 0; r < 3; ++r) {
        if (!taken[r]) continue;
        if (!curveNode->ConnectToChannel(taken[r], roles.targetAxis[r])) {
            curveNode->ConnectToChannel(taken[r], roles.sourceAxis[r]);
            continue;
        }
        if (roles.sign[r] < 0) QelConversionScaleCurve(taken[r], -1.0f, true);
    }
}

// What a root child carries of the conversion besides its translation.
void AxisConversionRootChild(QelNode* node, const AxisConversionRoles& roles, const QelAffineMatrix& k)
{
    if (!node->GetRotationActive()) {
        // Pre-rotation only takes part once rotation is active; what an inactive node held in the
        // pivots never showed, so it goes.
        node->SetPreRotation(0, QelVector4());
        node->SetPostRotation(0, QelVector4());
        node->SetRotationOrder(0, 0);
        node->SetRotationActive(true);
    }
    const QelAffineMatrix pre(QelVector4(), node->GetPreRotation(0), QelVector4(1.0, 1.0, 1.0, 1.0));
    QelVector4 preRotation = (k * pre).GetRotation();
    preRotation.w = node->GetPreRotation(0).w;
    node->SetPreRotation(0, preRotation);

    // The pivot stays; the offset takes up where the converted pivot would have moved.
    const QelVector4 pivot = node->GetRotationPivot(0);
    const QelVector4 offset = node->GetRotationOffset(0);
    QelVector4 newOffset = AxisConversionApply(roles, offset) + AxisConversionApply(roles, pivot) - pivot;
    newOffset.w = offset.w;
    node->SetRotationOffset(0, newOffset);

    int sourceAxis[3];
    int sign[3];
    for (int r = 0; r < 3; ++r) {
        sourceAxis[roles.targetAxis[r]] = roles.sourceAxis[r];
        sign[roles.targetAxis[r]] = roles.sign[r];
    }
    node->GetTranslationLimits().ConvertAxes(sourceAxis, sign);
    node->InvalidateEvaluation();
}

void AxisConversionCamera(QelNode* node, const QelAffineMatrix& k)
{
    QelNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute || !QelCamera::ClassId.IsValid() || !attribute->GetClassId().Is(QelCamera::ClassId)) return;
    QelCamera* camera = static_cast<QelCamera*>(attribute);
    for (QelProperty* property : {&camera->Position, &camera->UpVector, &camera->InterestPosition})
        AxisConversionWriteVector(*property, k.TransformPoint(QelVector4(property->Get<QelDouble3>())));
}

} // namespace

void QelAxisSystem::GetConversionMatrix(const QelAxisSystem& source, QelMatrix& out) const
{
    out.SetIdentity();
    AxisConversionRoles roles;
    if (!AxisConversionRolesOf(roles, source, *this)) return;
    // Row i is where source axis i goes.
    for (int r = 0; r < 3; ++r) out.data[5 * r] = 0.0;
    for (int r = 0; r < 3; ++r) out.data[4 * roles.sourceAxis[r] + roles.targetAxis[r]] = roles.sign[r];
}

bool QelAxisSystem::ConvertNodes(QelNode* root, const QelAxisSystem& source, bool skipFirstPass) const
{
    if (!root || source == *this) return true;
    AxisConversionRoles roles;
    if (!AxisConversionRolesOf(roles, source, *this)) return false;
    QelMatrix kMatrix;
    GetConversionMatrix(source, kMatrix);
    const QelAffineMatrix k = AxisConversionAffine(kMatrix);

    // The lists are built before anything changes, so a failure leaves the scene as it was.
    QelArray<QelNode*> children;
    QelArray<QelNode*> everything;
    if (!skipFirstPass && !AxisConversionCollect(children, root, false)) return false;
    if (!AxisConversionCollect(everything, root, true)) return false;
    QelArray<QelSkin*> skins;
    for (int i = 0; i < everything.GetCount(); ++i)
        if (!QelConversionCollectSkins(everything[i], skins)) return false;
    QelArray<QelAnimCurveNode*> curveNodes;
    if (!QelConversionCurveNodes(root->GetScene(), children, &QelNode::LclTranslation, curveNodes)) return false;

    for (int i = 0; i < curveNodes.GetCount(); ++i) AxisConversionCurveNode(curveNodes[i], roles);

    for (int i = 0; i < children.GetCount(); ++i) {
        QelNode* child = children[i];
        const QelVector4 t(child->LclTranslation.Get<QelDouble3>());
        AxisConversionWriteVector(child->LclTranslation, AxisConversionApply(roles, t));
    }
    for (int i = 0; i < children.GetCount(); ++i) AxisConversionRootChild(children[i], roles, k);
    for (int i = 0; i < everything.GetCount(); ++i) AxisConversionCamera(everything[i], k);
    for (int i = 0; i < skins.GetCount(); ++i) QelConversionTransformClusters(skins[i], k);
    return true;
}

bool QelAxisSystem::ConvertChildren(QelNode* root, const QelAxisSystem& source) const
{
    return ConvertNodes(root, source, false);
}

bool QelAxisSystem::ConvertSceneAxes(QelScene* scene) const
{
    if (!scene) return true;
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    if (!settings) return true;
    const QelAxisSystem source = settings->GetAxisSystem();
    if (source == *this) return true;
    if (!ConvertNodes(scene->GetRootNode(), source, false)) return false;
    QelMatrix k;
    GetConversionMatrix(source, k);
    // Global entries only; an entry that cannot be added back does not stop the conversion.
    QelConversionTransformPoses(scene, k, false);
    settings->SetAxisSystem(*this);
    return true;
}

bool QelAxisSystem::ConvertSceneAxes(QelScene* scene, QelNode* conversionRoot) const
{
    if (!scene || !QelConversionRoot::IsConversionRoot(conversionRoot)) return true;
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    if (!settings) return true;
    const QelAxisSystem source = settings->GetAxisSystem();
    if (source == *this) return true;
    AxisConversionRoles roles;
    if (!AxisConversionRolesOf(roles, source, *this)) return false;
    QelMatrix kMatrix;
    GetConversionMatrix(source, kMatrix);
    const QelVector4 rotation = AxisConversionAffine(kMatrix).GetRotation();
    if (!ConvertNodes(conversionRoot, source, true)) return false;
    AxisConversionWriteVector(conversionRoot->LclRotation, rotation);
    QelConversionTransformPoses(scene, kMatrix, false);
    settings->SetAxisSystem(*this);
    return true;
}

// -------------------------------------------------------------------------------------------------
// Conversion roots

bool QelConversionRoot::IsConversionRoot(QelNode* node)
{
    return node && std::strstr(node->GetName(), kAxisConversionRootName) != nullptr;
}

bool QelConversionRoot::RemoveAll(QelScene* scene)
{
    if (!scene || !scene->GetRootNode()) return false;
    QelNode* root = scene->GetRootNode();
    QelArray<QelNode*> found;
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (QelNode* child = root->GetChild(i); IsConversionRoot(child))
            if (found.Add(child) < 0) return false;
    if (found.GetCount() == 0) return true;

    const QelGlobalSettings* settings = scene->GetGlobalSettings();
    const QelSystemUnit unit = settings ? QelSystemUnit(settings->GetSystemUnit().GetScaleFactor()) : QelSystemUnit();
    const QelAxisSystem axes = settings ? settings->GetAxisSystem() : QelAxisSystem();
    for (int n = 0; n < found.GetCount(); ++n) {
        QelNode* node = found[n];
        const QelAffineMatrix global = node->EvaluateGlobalTransform(QelTime(QelTime::kInfinite));
        const QelVector4 r = global.GetRotation();
        double scaling = global.GetScaling().x;
        if (std::fabs(scaling) <= kAxisConversionTolerance) scaling = 1.0;
        QelAxisSystem source(1);
        if (std::fabs(r.x + 90.0) <= kAxisConversionTolerance)
            source = QelAxisSystem(0);
        else if (std::fabs(r.x) <= kAxisConversionTolerance)
            source = axes;
        axes.ConvertChildren(node, source);
        unit.ConvertChildren(node, QelSystemUnit(unit.GetScaleFactor() * scaling));
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (QelNode* child = node->GetChild(i)) root->AddChild(child);
        root->RemoveChild(node);
        node->Destroy();
    }
    return true;
}

bool QelConversionRoot::Insert(QelScene* scene, const QelAxisSystem& targetAxis, const QelSystemUnit& targetUnit,
                               const QelSystemUnitConversionOptions& options)
{
    if (!scene) return false;
    if (!RemoveAll(scene)) return false;
    const QelGlobalSettings* settings = scene->GetGlobalSettings();
    const QelAxisSystem axes = settings ? settings->GetAxisSystem() : QelAxisSystem();
    const QelSystemUnit unit = settings ? QelSystemUnit(settings->GetSystemUnit().GetScaleFactor()) : QelSystemUnit();
    if (axes == targetAxis && unit == targetUnit) return true;

    QelNode* root = scene->GetRootNode();
    QelNode* node = QelNode::Create(scene->GetManager(), kAxisConversionRootName);
    if (!node) return false;
    const int count = root->GetChildCount();
    for (int i = 0; i < count; ++i)
        if (QelNode* child = root->GetChild(0)) node->AddChild(child);
    root->AddChild(node);
    targetAxis.ConvertSceneAxes(scene, node);
    targetUnit.ConvertScene(scene, node, options);
    return true;
}
