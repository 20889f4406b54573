#include "sdk/formats/motion/QelAsfSkeleton.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterConstantKeyReducer.h"
#include "sdk/animation/QelAnimCurveFilterGimbleKiller.h"
#include "sdk/animation/QelAnimCurveFilterUnroll.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// ---- Rotation orders -------------------------------------------------------------------------

int QelAsfDofRotationOrder(const int* dofs, int count)
{
    static constexpr int kOrders[9] = {5, 5, 2, 4, 4, 1, 3, 0, 0};
    int found[2] = {-1, -1};
    int n = 0;
    for (int i = count - 1; i >= 0 && n < 2; --i) {
        const int kind = dofs[i];
        if (kind >= kQelAsfRz && kind <= kQelAsfRx) found[n++] = kQelAsfRx - kind;
    }
    if (n == 0) return 0;
    const int a = found[0] >= 0 ? found[0] : 2;
    const int b = found[1] >= 0 ? found[1] : 1;
    return kOrders[a * 3 + b];
}

void QelAsfSortRotationDofs(int* dofs, int count, int order)
{
    static constexpr int kSequences[6][3] = {
        {kQelAsfRx, kQelAsfRy, kQelAsfRz}, {kQelAsfRx, kQelAsfRz, kQelAsfRy}, {kQelAsfRy, kQelAsfRz, kQelAsfRx},
        {kQelAsfRy, kQelAsfRx, kQelAsfRz}, {kQelAsfRz, kQelAsfRx, kQelAsfRy}, {kQelAsfRz, kQelAsfRy, kQelAsfRx}};
    if (order < 0 || order > 5 || count < 3) return;
    for (int i = 0; i < 3; ++i) dofs[count - 3 + i] = kSequences[order][i];
}

QelAffineMatrix QelAsfRotation(const QelVector4& angles, int order)
{
    const QelRotationOrderInfo& info = kQelRotationOrders[order >= 0 && order <= 5 ? order : 0];
    const double xyz[3] = {angles.x, angles.y, angles.z};
    QelAffineMatrix matrix;
    matrix.SetEulerWithOrder(QelVector4(xyz[info.i], xyz[info.j], xyz[info.k], 0.0), order);
    return matrix;
}

QelVector4 QelAsfEuler(const QelAffineMatrix& matrix, int order)
{
    const QelRotationOrderInfo& info = kQelRotationOrders[order >= 0 && order <= 5 ? order : 0];
    const QelVector4 sequence = matrix.GetEulerWithOrder(order);
    double xyz[3] = {};
    xyz[info.i] = sequence.x;
    xyz[info.j] = sequence.y;
    xyz[info.k] = sequence.z;
    return QelVector4(xyz[0], xyz[1], xyz[2], 0.0);
}

QelVector4 QelAsfApply(const QelAffineMatrix& m, const QelVector4& v)
{
    const QelVector4 p = m.TransformPoint(QelVector4(v.x, v.y, v.z, 1.0));
    const QelVector4 t = m.GetTranslation();
    return QelVector4(p.x - t.x, p.y - t.y, p.z - t.z, 0.0);
}

QelVector4 QelAsfAdd(const QelVector4& a, const QelVector4& b) { return QelVector4(a.x + b.x, a.y + b.y, a.z + b.z, 0.0); }
QelVector4 QelAsfSub(const QelVector4& a, const QelVector4& b) { return QelVector4(a.x - b.x, a.y - b.y, a.z - b.z, 0.0); }

namespace {
QelVector4 AsfScale(const QelVector4& a, double s) { return QelVector4(a.x * s, a.y * s, a.z * s, 0.0); }
double AsfLength(const QelVector4& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
double AsfComponent(const QelVector4& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
void AsfSetComponent(QelVector4& v, int axis, double value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }
bool AsfDiffers(const QelVector4& a, const QelVector4& b)
{
    return std::fabs(a.x - b.x) > 1e-6 || std::fabs(a.y - b.y) > 1e-6 || std::fabs(a.z - b.z) > 1e-6;
}
QelVector4 AsfFromDouble3(const QelDouble3& d) { return QelVector4(d[0], d[1], d[2], 0.0); }
QelDouble3 AsfToDouble3(const QelVector4& v) { return QelDouble3(v.x, v.y, v.z); }

// A single rotation about one axis (0 x, 1 y, 2 z).
QelAffineMatrix AsfAxisRotation(int axis, double angle)
{
    QelVector4 angles;
    AsfSetComponent(angles, axis, angle);
    return QelAsfRotation(angles, 0);
}

QelAnimLayer* AsfFirstLayer(QelAnimStack* stack) { return stack ? stack->GetLayer(0) : nullptr; }

QelAnimLayer* AsfTakeLayer(QelScene* scene, const char* takeName)
{
    if (!scene || !takeName || !*takeName) return nullptr;
    return AsfFirstLayer(scene->FindAnimStack(takeName));
}

constexpr const char* kAsfCurveSuffixes[2][3] = {{"_tx", "_ty", "_tz"}, {"_rx", "_ry", "_rz"}};

} // namespace

// ---- Bones -----------------------------------------------------------------------------------

QelAsfBone::QelAsfBone() = default;

QelAsfBone::~QelAsfBone()
{
    DestroyCurves();
    for (int i = 0; i < children.GetCount(); ++i) QelDelete(children[i]);
}

void QelAsfBone::DestroyCurves()
{
    for (QelAnimCurve*& curve : translationCurves)
        if (curve) {
            curve->Destroy();
            curve = nullptr;
        }
    for (QelAnimCurve*& curve : rotationCurves)
        if (curve) {
            curve->Destroy();
            curve = nullptr;
        }
}

QelAsfBone* QelAsfBone::FindByName(const char* text)
{
    if (std::strcmp(name, text) == 0) return this;
    for (int i = 0; i < children.GetCount(); ++i)
        if (QelAsfBone* found = children[i]->FindByName(text)) return found;
    return nullptr;
}

bool QelAsfBone::HasDof(int first, int last) const
{
    for (int i = 0; i < dofCount; ++i)
        if (dofKinds[i] >= first && dofKinds[i] <= last) return true;
    return false;
}

bool QelAsfBone::AddChild(QelAsfBone* child)
{
    if (children.Add(child) < 0) return false;
    child->parent = this;
    return true;
}

void QelAsfBone::RemoveChild(QelAsfBone* child)
{
    const int at = children.Find(child);
    if (at >= 0) children.RemoveAt(at);
    if (child->parent == this) child->parent = nullptr;
}

int QelAsfBone::Height() const
{
    int height = 0;
    for (int i = 0; i < children.GetCount(); ++i) {
        const int h = children[i]->Height() + 1;
        if (h > height) height = h;
    }
    return height;
}

int QelAsfBone::Depth() const
{
    int depth = 0;
    for (const QelAsfBone* b = parent; b; b = b->parent) ++depth;
    return depth;
}

void QelAsfBone::CreateCurves(QelScene* inScene)
{
    scene = inScene;
    const bool wants[2] = {HasDof(kQelAsfTx, kQelAsfTz), HasDof(kQelAsfRz, kQelAsfRx)};
    QelAnimCurve** sets[2] = {translationCurves, rotationCurves};
    for (int s = 0; s < 2; ++s) {
        if (!wants[s]) continue;
        for (int axis = 0; axis < 3; ++axis) {
            if (sets[s][axis]) continue;
            char curveName[kMaxName + 8];
            std::snprintf(curveName, sizeof curveName, "%s%s", name, kAsfCurveSuffixes[s][axis]);
            sets[s][axis] = QelAnimCurve::Create(inScene, curveName);
        }
    }
    for (int i = 0; i < children.GetCount(); ++i) children[i]->CreateCurves(inScene);
}

void QelAsfBone::SetKeys(const double values[6], QelTime time, double lengthScale, double angleFactor,
                         bool baseTInOffset, bool baseRInPrerotation)
{
    QelVector4 t;
    QelVector4 e;
    QelAffineMatrix m;
    for (int i = 0; i < dofCount && i < 6; ++i) {
        const double v = values[i];
        const int kind = dofKinds[i];
        if (kind <= kQelAsfTz) {
            AsfSetComponent(t, kind, AsfComponent(t, kind) + lengthScale * v);
        } else {
            const int axis = kQelAsfRx - kind;
            const double a = angleFactor * v;
            AsfSetComponent(e, axis, AsfComponent(e, axis) + a);
            // The product is read only when the base rotation is not a pre-rotation.
            if (!baseRInPrerotation) m = AsfAxisRotation(axis, a) * m;
        }
    }
    // The translation is read only by the bone's translation curves: most bones turn only.
    if (translationCurves[0] || translationCurves[1] || translationCurves[2]) {
        t = QelAsfApply(axisMatrix, t);
        if (baseTInOffset) {
            if (parent) t = QelAsfApply(parentAxisInverse, t);
        } else {
            t = QelAsfApply(parentAxisInverse, QelAsfAdd(offset, t));
        }
    }
    QelVector4 r = e;
    if (!baseRInPrerotation) r = QelAsfEuler(parentAxisInverse * axisMatrix * m, GetDofRotationOrder());
    for (int axis = 0; axis < 3; ++axis) {
        if (translationCurves[axis]) QueueKey(axis, translationCurves[axis], time, float(AsfComponent(t, axis)));
        if (rotationCurves[axis]) QueueKey(3 + axis, rotationCurves[axis], time, float(AsfComponent(r, axis)));
    }
}

namespace {

// The record of every key the AMC import adds: a new key's, as QelAnimCurveKey(time, value) makes
// it whatever the time and value. Without a key implementation no key is added at all.
struct AsfKeyShape {
    bool valid = false;
    ZFCurveKeyAttr attr{};
};

const AsfKeyShape& AsfDefaultKeyShape()
{
    static const AsfKeyShape shape = [] {
        AsfKeyShape made;
        const QelAnimCurveKey key(QelTime(), 0.0f);
        if (const QelAnimCurveKeyImpl* impl = key.GetImpl()) {
            made.valid = true;
            made.attr.mFlags = impl->GetKeyData().mFlags;
            std::memcpy(made.attr.mData, impl->GetKeyData().mData, sizeof made.attr.mData);
        }
        return made;
    }();
    return shape;
}

constexpr int kAsfKeyBatch = 1024;

} // namespace

void QelAsfBone::QueueKey(int slot, QelAnimCurve* curve, QelTime time, float value)
{
    QelArray<QelTime>& times = pendingTimes[slot];
    const int n = times.GetCount();
    const ZFCurve* core = static_cast<const QelAnimCurveZFCurve*>(curve)->PeekZFCurve();
    const int keys = core ? core->GetKeyCount() : 0;
    // Only a key after every key of the curve is an append; any other goes where KeyAdd puts it.
    const bool rising = n > 0 ? time > times[n - 1] : keys == 0 || time > core->GetKeyTime(keys - 1);
    if (rising && AsfDefaultKeyShape().valid) {
        if (n == kAsfKeyBatch) FlushKeys(slot, curve);
        const int at = times.GetCount();
        if (times.Add(time) >= 0) {
            if (pendingValues[slot].Add(value) >= 0) return;
            times.RemoveAt(at);
        }
    }
    FlushKeys(slot, curve);
    curve->KeyAdd(time, QelAnimCurveKey(time, value));
}

void QelAsfBone::FlushKeys(int slot, QelAnimCurve* curve)
{
    QelArray<QelTime>& times = pendingTimes[slot];
    QelArray<float>& values = pendingValues[slot];
    const int n = times.GetCount();
    if (n > 0 && curve) {
        ZFCurve* core = static_cast<QelAnimCurveZFCurve*>(curve)->GetZFCurve();
        if (!core || core->AppendKeys(times.GetArray(), values.GetArray(), n, AsfDefaultKeyShape().attr) < 0)
            for (int i = 0; i < n; ++i) curve->KeyAdd(times[i], QelAnimCurveKey(times[i], values[i]));
    }
    // The next batch fills the same storage rather than growing it again from nothing.
    times.RemoveAll();
    values.RemoveAll();
}

void QelAsfBone::FlushKeys()
{
    for (int axis = 0; axis < 3; ++axis) {
        FlushKeys(axis, translationCurves[axis]);
        FlushKeys(3 + axis, rotationCurves[axis]);
    }
    for (int slot = 0; slot < 6; ++slot) {
        pendingTimes[slot].Clear();
        pendingValues[slot].Clear();
    }
}

void QelAsfBone::FilterCurves()
{
    FlushKeys();
    const bool reduce = ZFCurveNode::GetReduceKeysAfterConversion();
    auto filterSet = [&](QelAnimCurve** curves, QelVector4& base, bool rotation) {
        if (!curves[0]) return;
        if (curves[0]->KeyGetCount() < 2) {
            for (int axis = 0; axis < 3; ++axis)
                if (curves[axis]) {
                    curves[axis]->Destroy();
                    curves[axis] = nullptr;
                }
            return;
        }
        if (rotation && curves[1] && curves[2]) {
            const int mode = ZFCurveNode::GetRotationFilterMode();
            if (mode == 2) {
                QelAnimCurveFilterUnroll unroll;
                unroll.SetRotationOrder(GetDofRotationOrder());
                unroll.ApplyToCurves(curves, 3);
            } else if (mode == 1) {
                QelAnimCurveFilterGimbleKiller().ApplyToCurves(curves, 3);
            }
        }
        if (!reduce) return;
        for (int axis = 0; axis < 3; ++axis) {
            if (!curves[axis] || curves[axis]->KeyGetCount() == 0) continue;
            const float first = curves[axis]->KeyGetValue(0);
            QelAnimCurveFilterConstantKeyReducer().ApplyToCurve(curves[axis]);
            if (curves[axis]->KeyGetCount() == 0) AsfSetComponent(base, axis, first);
        }
    };
    filterSet(translationCurves, baseTranslation, false);
    filterSet(rotationCurves, baseRotation, true);
    for (int i = 0; i < children.GetCount(); ++i) children[i]->FilterCurves();
}

// ---- Skeleton --------------------------------------------------------------------------------

QelAsfSkeleton::~QelAsfSkeleton() { QelDelete(mRoot); }

void QelAsfSkeleton::SetRoot(QelAsfBone* root)
{
    if (mRoot && mRoot != root) QelDelete(mRoot);
    mRoot = root;
}

int QelAsfSkeleton::GetBoneCount() const
{
    int count = 0;
    QelArray<const QelAsfBone*> pending;
    if (mRoot) pending.Add(mRoot);
    while (pending.GetCount() > 0) {
        const QelAsfBone* bone = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        ++count;
        for (int i = 0; i < bone->children.GetCount(); ++i) pending.Add(bone->children[i]);
    }
    return count;
}

namespace {

// Step 2 of node creation: base values on the properties, the bone's curves on the channels.
void ApplyAsfBaseAndCurves(QelAsfBone& bone, QelNode* node, QelAnimLayer* layer)
{
    node->LclTranslation.Set(AsfToDouble3(bone.baseTranslation));
    node->LclRotation.Set(AsfToDouble3(bone.baseRotation));
    if (!layer) return;
    struct Channel {
        QelProperty* property;
        QelAnimCurve** curves;
        const QelVector4* base;
    } channels[2] = {{&node->LclTranslation, bone.translationCurves, &bone.baseTranslation},
                     {&node->LclRotation, bone.rotationCurves, &bone.baseRotation}};
    for (Channel& channel : channels) {
        if (!channel.curves[0] && !channel.curves[1] && !channel.curves[2]) continue;
        QelAnimCurveNode* curveNode = channel.property->GetCurveNode(layer, true);
        if (!curveNode) continue;
        for (int axis = 0; axis < 3; ++axis) {
            QelAnimCurve* curve = channel.curves[axis];
            if (!curve) continue;
            curveNode->SetChannelValue(axis, AsfComponent(*channel.base, axis));
            while (QelAnimCurve* old = curveNode->GetCurve(axis)) {
                curveNode->DisconnectFromChannel(old, axis);
                old->Destroy();
            }
            curveNode->ConnectToChannel(curve, axis, true);
            channel.curves[axis] = nullptr;
        }
    }
}

void ApplyAsfLimits(const QelAsfBone& bone, QelNode* node, bool baseTInOffset, bool baseRInPrerotation)
{
    auto apply = [&](QelLimits& target, const int kinds[3]) {
        bool any = false;
        for (int a = 0; a < 3; ++a) any = any || bone.limitActive[kinds[a]][0] || bone.limitActive[kinds[a]][1];
        if (!any) return;
        QelDouble3 minimum, maximum;
        for (int a = 0; a < 3; ++a) {
            minimum[a] = bone.limitActive[kinds[a]][0] ? bone.limits[kinds[a]][0] : 0.0;
            maximum[a] = bone.limitActive[kinds[a]][1] ? bone.limits[kinds[a]][1] : 0.0;
        }
        target.SetActive(true);
        target.SetMinActive(bone.limitActive[kinds[0]][0], bone.limitActive[kinds[1]][0], bone.limitActive[kinds[2]][0]);
        target.SetMaxActive(bone.limitActive[kinds[0]][1], bone.limitActive[kinds[1]][1], bone.limitActive[kinds[2]][1]);
        target.SetMin(minimum);
        target.SetMax(maximum);
    };
    static constexpr int kTranslationKinds[3] = {kQelAsfTx, kQelAsfTy, kQelAsfTz};
    static constexpr int kRotationKinds[3] = {kQelAsfRx, kQelAsfRy, kQelAsfRz};
    if (baseTInOffset) apply(node->GetTranslationLimits(), kTranslationKinds);
    if (baseRInPrerotation) apply(node->GetRotationLimits(), kRotationKinds);
}

QelNode* CreateAsfLimbNode(QelManager* manager, const char* name)
{
    QelNode* node = QelNode::Create(manager, name);
    if (!node) return nullptr;
    if (QelSkeleton* attribute = QelSkeleton::Create(manager, "")) {
        attribute->SetSkeletonType(kQelSkeletonLimbNode);
        node->SetNodeAttribute(attribute);
    }
    return node;
}

struct AsfNodeBuild {
    QelManager* manager;
    QelAnimLayer* layer;
    bool limits;
    bool baseT;
    bool baseR;
};

QelNode* CreateAsfBoneNodes(QelAsfBone& bone, const AsfNodeBuild& build, int depth)
{
    QelNode* node = CreateAsfLimbNode(build.manager, bone.name);
    if (!node) return nullptr;
    ApplyAsfBaseAndCurves(bone, node, build.layer);
    const QelAffineMatrix p = bone.parent ? bone.parentAxisInverse : QelAffineMatrix();
    QelVector4 offset = bone.offset;
    if (!bone.parent && build.baseT) offset = bone.rotationOffset;
    node->SetRotationActive(true);
    node->SetRotationOrder(0, bone.GetDofRotationOrder());
    if (build.baseT) node->SetRotationOffset(0, QelAsfApply(p, offset));
    if (build.baseR) node->SetPreRotation(0, (p * bone.axisMatrix).GetEulerXYZ());
    if (build.limits) ApplyAsfLimits(bone, node, build.baseT, build.baseR);
    if (depth < QelAsfSkeleton::kMaxDepth)
        for (int i = 0; i < bone.children.GetCount(); ++i)
            if (QelNode* child = CreateAsfBoneNodes(*bone.children[i], build, depth + 1)) node->AddChild(child);
    if (bone.children.GetCount() == 0 && bone.length > 0.0) {
        char endName[QelAsfBone::kMaxName + 8];
        std::snprintf(endName, sizeof endName, "%s%s", bone.name, "_End");
        if (QelNode* end = CreateAsfLimbNode(build.manager, endName)) {
            const QelVector4 position = QelAsfApply(bone.axisInverse, bone.end);
            if (build.baseT) end->SetRotationOffset(0, position);
            else end->LclTranslation.Set(AsfToDouble3(position));
            node->AddChild(end);
        }
    }
    return node;
}

void MergeAsfBone(QelAsfBone& bone, QelNode* parent, const AsfNodeBuild& build, int depth)
{
    QelNode* existing = parent->FindChild(bone.name, false);
    if (existing && existing->GetSkeleton()) {
        ApplyAsfBaseAndCurves(bone, existing, build.layer);
        if (depth < QelAsfSkeleton::kMaxDepth)
            for (int i = 0; i < bone.children.GetCount(); ++i) MergeAsfBone(*bone.children[i], existing, build, depth + 1);
        return;
    }
    if (QelNode* created = CreateAsfBoneNodes(bone, build, depth)) parent->AddChild(created);
}

} // namespace

QelNode* QelAsfSkeleton::CreateNodes(QelScene* scene, const char* takeName, bool limits, bool baseTInOffset,
                                     bool baseRInPrerotation)
{
    if (!mRoot || !scene) return nullptr;
    const AsfNodeBuild build{scene->GetManager(), AsfTakeLayer(scene, takeName), limits, baseTInOffset, baseRInPrerotation};
    return CreateAsfBoneNodes(*mRoot, build, 0);
}

void QelAsfSkeleton::AttachToNodes(QelScene* scene, QelNode* parent, const char* takeName, bool limits,
                                   bool baseTInOffset, bool baseRInPrerotation)
{
    if (!mRoot || !scene || !parent) return;
    const AsfNodeBuild build{scene->GetManager(), AsfTakeLayer(scene, takeName), limits, baseTInOffset, baseRInPrerotation};
    QelNode* rootNode = parent->FindChild(mRoot->name, true);
    if (rootNode && rootNode->GetParent()) {
        MergeAsfBone(*mRoot, rootNode->GetParent(), build, 0);
        return;
    }
    if (QelNode* created = CreateAsfBoneNodes(*mRoot, build, 0)) parent->AddChild(created);
}

// ---- Building from nodes ---------------------------------------------------------------------

namespace {

struct AsfBoneBuild {
    bool translation;
    bool writeDefault;
    double lengthUnit;
    QelAnimLayer* layer;
};

void LinkAsfBone(QelAsfBone& bone, QelNode* node, QelAnimLayer* layer)
{
    bone.node = node;
    bone.rotationOffset = node->GetRotationOffset(0);
    bone.preRotation = node->GetPreRotation(0);
    bone.postRotation = node->GetPostRotation(0);
    bone.translationNode = layer ? node->LclTranslation.GetCurveNode(layer, false) : nullptr;
    bone.rotationNode = layer ? node->LclRotation.GetCurveNode(layer, false) : nullptr;
    bone.scalingNode = layer ? node->LclScaling.GetCurveNode(layer, false) : nullptr;
}

void AddAsfDof(QelAsfBone& bone, int kind)
{
    if (bone.dofCount < 6) bone.dofKinds[bone.dofCount++] = kind;
}

void CopyAsfLimits(QelAsfBone& bone, QelLimits& limits, const int kinds[3])
{
    if (!limits.GetActive()) return;
    bool minActive[3], maxActive[3];
    limits.GetMinActive(minActive[0], minActive[1], minActive[2]);
    limits.GetMaxActive(maxActive[0], maxActive[1], maxActive[2]);
    for (int a = 0; a < 3; ++a) {
        bone.limitActive[kinds[a]][0] = minActive[a];
        bone.limitActive[kinds[a]][1] = maxActive[a];
        bone.limits[kinds[a]][0] = minActive[a] ? limits.GetMin()[a] : 0.0;
        bone.limits[kinds[a]][1] = maxActive[a] ? limits.GetMax()[a] : 0.0;
    }
}

// Step 4: the bone's own transform from its parent matrices, its offset vector H and rotation.
void ComputeAsfTransform(QelAsfBone& bone, const QelVector4& h, const QelVector4& rotation, const QelVector4& scale,
                      double lengthUnit)
{
    bone.axisMatrix = bone.parentAxisMatrix * QelAsfRotation(rotation, 0);
    bone.axisInverse = bone.axisMatrix.Inverse();
    bone.axis = bone.axisMatrix.GetEulerXYZ();
    bone.axisOrder = 0;
    bone.end = QelAsfApply(bone.axisMatrix, QelVector4(h.x * scale.x, h.y * scale.y, h.z * scale.z, 0.0));
    const double length = AsfLength(bone.end);
    bone.direction = length > 0.0 ? AsfScale(bone.end, 1.0 / length) : QelVector4();
    bone.length = length * lengthUnit / 2.54;
}

QelAsfBone* NewAsfBone(const char* name, QelAsfBone* parent)
{
    QelAsfBone* bone = QelNew<QelAsfBone>();
    if (!bone) return nullptr;
    std::snprintf(bone->name, sizeof bone->name, "%s", name);
    if (parent) {
        bone->offset = parent->end;
        bone->parentAxisMatrix = parent->axisMatrix;
        bone->parentAxisInverse = parent->axisInverse;
        if (!parent->AddChild(bone)) {
            QelDelete(bone);
            return nullptr;
        }
    }
    return bone;
}

void BuildAsfBone(QelAsfBone& bone, QelNode* node, const QelVector4& scale, const AsfBoneBuild& build, int depth)
{
    const QelVector4 nodeScale = AsfFromDouble3(node->LclScaling.Get<QelDouble3>());
    const QelVector4 accumulated(nodeScale.x * scale.x, nodeScale.y * scale.y, nodeScale.z * scale.z, 0.0);
    QelArray<QelNode*> childNodes;
    QelArray<QelVector4> offsets;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        QelNode* child = node->GetChild(i);
        if (!child->GetSkeleton()) continue;
        QelVector4 offset = child->GetRotationOffset(0);
        if (build.writeDefault) offset = QelAsfAdd(offset, child->EvaluateLocalTranslation(QelTime()));
        childNodes.Add(child);
        offsets.Add(offset);
    }
    const bool isRoot = bone.parent == nullptr;
    bool dummies = false;
    // The root's end is its own position: it cannot carry an offset its children share, so any
    // child away from it hangs from a dummy, as a single one does.
    for (int i = 0; isRoot && i < childNodes.GetCount() && !dummies; ++i) dummies = AsfLength(offsets[i]) > 0.0;
    for (int i = 1; i < childNodes.GetCount() && !dummies; ++i) dummies = AsfDiffers(offsets[i], offsets[0]);
    const QelVector4 h = !dummies && childNodes.GetCount() > 0 ? offsets[0] : QelVector4();
    QelVector4 rotation = isRoot ? QelVector4() : node->GetPreRotation(0);
    if (build.writeDefault) {
        int order = 0;
        node->GetRotationOrder(0, order);
        const QelAffineMatrix local = QelAsfRotation(node->EvaluateLocalRotation(QelTime()), order);
        const QelAffineMatrix pre = QelAsfRotation(node->GetPreRotation(0), 0);
        const QelAffineMatrix post = QelAsfRotation(node->GetPostRotation(0), 0);
        rotation = (pre * local * post.Inverse()).GetEulerXYZ();
    }
    ComputeAsfTransform(bone, h, rotation, accumulated, build.lengthUnit);
    if (isRoot) {
        bone.end = node->GetRotationOffset(0);
        bone.axis = node->GetPreRotation(0);
    }
    if (depth >= QelAsfSkeleton::kMaxDepth) return;
    for (int i = 0; i < childNodes.GetCount(); ++i) {
        QelNode* childNode = childNodes[i];
        QelAsfBone* hangFrom = &bone;
        if (dummies) {
            QelString dummyName = QelString(childNode->GetName()) + "Dummy";
            QelAsfBone* dummy = NewAsfBone(dummyName.Buffer(), &bone);
            if (!dummy) continue;
            ComputeAsfTransform(*dummy, offsets[i], QelVector4(), accumulated, build.lengthUnit);
            hangFrom = dummy;
        }
        QelAsfBone* child = NewAsfBone(childNode->GetName(), hangFrom);
        if (!child) continue;
        LinkAsfBone(*child, childNode, build.layer);
        if (build.translation) {
            AddAsfDof(*child, kQelAsfTx);
            AddAsfDof(*child, kQelAsfTy);
            AddAsfDof(*child, kQelAsfTz);
        }
        AddAsfDof(*child, kQelAsfRx);
        AddAsfDof(*child, kQelAsfRy);
        AddAsfDof(*child, kQelAsfRz);
        int order = 0;
        childNode->GetRotationOrder(0, order);
        QelAsfSortRotationDofs(child->dofKinds, child->dofCount, order);
        static constexpr int kTranslationKinds[3] = {kQelAsfTx, kQelAsfTy, kQelAsfTz};
        static constexpr int kRotationKinds[3] = {kQelAsfRx, kQelAsfRy, kQelAsfRz};
        if (build.translation) CopyAsfLimits(*child, childNode->GetTranslationLimits(), kTranslationKinds);
        CopyAsfLimits(*child, childNode->GetRotationLimits(), kRotationKinds);
        BuildAsfBone(*child, childNode, accumulated, build, depth + 1);
    }
}

bool IsAsfCurveNodeAnimated(QelAnimCurveNode* node) { return node && node->IsAnimated(true); }

// Leaves of length 0 without animation go, from the leaves up.
void PruneAsfBones(QelAsfBone& bone)
{
    for (int i = bone.children.GetCount() - 1; i >= 0; --i) {
        QelAsfBone* child = bone.children[i];
        PruneAsfBones(*child);
        if (child->children.GetCount() == 0 && child->length == 0.0 && !IsAsfCurveNodeAnimated(child->translationNode) &&
            !IsAsfCurveNodeAnimated(child->rotationNode)) {
            bone.children.RemoveAt(i);
            QelDelete(child);
        }
    }
}

void MarkAsfBones(QelAsfBone& bone, QelNode* node, int depth)
{
    if (AsfDiffers(node->GetPostRotation(0), QelVector4())) bone.infiniteLimits = true;
    if (depth >= QelAsfSkeleton::kMaxDepth) return;
    for (int i = 0; i < bone.children.GetCount() && i < node->GetChildCount(); ++i)
        MarkAsfBones(*bone.children[i], node->GetChild(i), depth + 1);
}

// Links left from an earlier build or export may name nodes that are gone.
void UnlinkAsfBones(QelAsfBone& bone, int depth)
{
    bone.node = nullptr;
    bone.translationNode = bone.rotationNode = bone.scalingNode = nullptr;
    if (depth >= QelAsfSkeleton::kMaxDepth) return;
    for (int i = 0; i < bone.children.GetCount(); ++i) UnlinkAsfBones(*bone.children[i], depth + 1);
}

// A bone without a node of its name (a dummy bone the export added) passes the search on to its
// children, so the bones below it still find their nodes.
void LinkAsfSubtree(QelAsfBone& bone, QelNode* searchFrom, QelAnimLayer* layer, int depth)
{
    if (depth >= QelAsfSkeleton::kMaxDepth) return;
    for (int i = 0; i < bone.children.GetCount(); ++i) {
        QelAsfBone& child = *bone.children[i];
        QelNode* found = searchFrom ? searchFrom->FindChild(child.name, true) : nullptr;
        child.parentAxisMatrix = bone.axisMatrix;
        child.parentAxisInverse = bone.axisInverse;
        if (found) LinkAsfBone(child, found, layer);
        LinkAsfSubtree(child, found ? found : searchFrom, layer, depth + 1);
    }
}

} // namespace

bool QelAsfSkeleton::BuildFromNodes(QelNode* root, bool translation, const QelVector4& scale, bool writeDefault)
{
    std::snprintf(name, sizeof name, "%s", "ASF");
    lengthUnit = 1.0;
    QelAsfBone* bone = NewAsfBone("root", nullptr);
    if (!bone || !root) {
        QelDelete(bone);
        return true;
    }
    SetRoot(bone);
    QelScene* scene = root->GetScene();
    QelAnimLayer* layer = AsfFirstLayer(scene ? scene->GetCurrentAnimationStack() : nullptr);
    LinkAsfBone(*bone, root, layer);
    AddAsfDof(*bone, kQelAsfTx);
    AddAsfDof(*bone, kQelAsfTy);
    AddAsfDof(*bone, kQelAsfTz);
    AddAsfDof(*bone, kQelAsfRx);
    AddAsfDof(*bone, kQelAsfRy);
    AddAsfDof(*bone, kQelAsfRz);
    int order = 0;
    root->GetRotationOrder(0, order);
    QelAsfSortRotationDofs(bone->dofKinds, bone->dofCount, order);
    BuildAsfBone(*bone, root, scale, AsfBoneBuild{translation, writeDefault, lengthUnit, layer}, 0);
    PruneAsfBones(*bone);
    return true;
}

void QelAsfSkeleton::MarkInfiniteLimits(QelNode* root)
{
    if (mRoot && root) MarkAsfBones(*mRoot, root, 0);
}

bool QelAsfSkeleton::LinkNodes(QelNode* root)
{
    if (!mRoot || !root) return false;
    QelScene* scene = root->GetScene();
    QelAnimLayer* layer = AsfFirstLayer(scene ? scene->GetCurrentAnimationStack() : nullptr);
    UnlinkAsfBones(*mRoot, 0);
    LinkAsfBone(*mRoot, root, layer);
    LinkAsfSubtree(*mRoot, root, layer, 0);
    return true;
}

// ---- Holder ----------------------------------------------------------------------------------

QelAsfSkeletonHolder* QelAsfSkeletonHolder::Create(QelManager* manager, QelAsfSkeleton* skeleton)
{
    void* block = manager ? QelMalloc(sizeof(QelAsfSkeletonHolder)) : nullptr;
    if (!block) {
        QelDelete(skeleton);
        return nullptr;
    }
    auto* holder = static_cast<QelAsfSkeletonHolder*>(
        CompleteAllocation(new (block) QelAsfSkeletonHolder(manager, skeleton ? skeleton->name : ""), nullptr));
    if (!holder) {
        QelDelete(skeleton);
        return nullptr;
    }
    holder->mSkeleton = skeleton;
    manager->RegisterObject(holder);
    return holder;
}

QelAsfSkeleton* QelAsfSkeletonHolder::SkeletonOf(QelObject* object)
{
    auto* holder = dynamic_cast<QelAsfSkeletonHolder*>(object);
    return holder ? holder->mSkeleton : nullptr;
}

void QelAsfSkeletonHolder::Destruct(bool recursive)
{
    QelDelete(mSkeleton);
    mSkeleton = nullptr;
    QelObject::Destruct(recursive);
}
