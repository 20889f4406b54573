#include "sdk/scene/QelLimits.h"

#include "sdk/core/QelQuaternion.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelRotationOrder.h"
#include "sdk/scene/QelSkeleton.h"

void QelLimits::Apply(QelVector4& out, const QelVector4& v) const
{
    QelVector4 r = v;
    if (GetAnyMinMaxActive()) {
        double* c = r.Buffer();
        for (int i = 0; i < 3; ++i) {
            if (GetBit(1 + i) && c[i] < mMin.data[i]) c[i] = mMin.data[i];
            if (GetBit(4 + i) && c[i] > mMax.data[i]) c[i] = mMax.data[i];
        }
    }
    out = r;
}

bool QelLimits::ConvertAxes(const int sourceAxis[3], const int sign[3])
{
    for (int k = 0; k < 3; ++k)
        if (sourceAxis[k] < 0 || sourceAxis[k] > 2) return false;
    const QelLimits old = *this;
    for (int k = 0; k < 3; ++k) {
        const int i = sourceAxis[k];
        const bool minOn = old.GetBit(1 + i), maxOn = old.GetBit(4 + i);
        if (sign[k] < 0) {
            // Mirroring turns the old upper bound into the lower one; its flag goes with it.
            mMin.data[k] = -old.mMax.data[i];
            mMax.data[k] = -old.mMin.data[i];
            SetBit(1 + k, maxOn);
            SetBit(4 + k, minOn);
        } else {
            mMin.data[k] = old.mMin.data[i];
            mMax.data[k] = old.mMax.data[i];
            SetBit(1 + k, minOn);
            SetBit(4 + k, maxOn);
        }
    }
    return true;
}

// ---- Node limits --------------------------------------------------------------------------------

namespace {

constexpr int kNodeLimitsTranslation = 0;
constexpr int kNodeLimitsRotation = 1;
constexpr int kNodeLimitsScaling = 2;
constexpr uint8_t kNodeLimitsMinMaxBits = 0x7E;

QelVector4 NodeLimitsVector(const QelDouble3& v) { return QelVector4(v.data[0], v.data[1], v.data[2], 1.0); }

QelDouble3 NodeLimitsTriple(const QelVector4& v) { return QelDouble3(v.x, v.y, v.z); }

// A global matrix without its scaling: rows 0 to 2 at unit length, the translation dropped.
QelAffineMatrix NodeLimitsFrame(const QelAffineMatrix& global)
{
    QelAffineMatrix m = global;
    for (int row = 0; row < 3; ++row) {
        QelVector4 r = m.GetRow(row);
        r.w = 0.0;
        r.Normalize();
        m.SetRow(row, r);
    }
    m.data[12] = m.data[13] = m.data[14] = 0.0;
    return m;
}

QelVector4 NodeLimitsDirection(const QelAffineMatrix& frame, const QelVector4& v)
{
    QelVector4 d = frame.TransformPoint(QelVector4(v.x, v.y, v.z, 0.0));
    d.w = 0.0;
    return d;
}

// frame with every row turned by the shortest arc that carries its row 0 onto direction.
QelAffineMatrix NodeLimitsTurnOnto(const QelAffineMatrix& frame, const QelVector4& direction)
{
    QelQuaternion q;
    q.SetFromTwoVectors(frame.GetRow(0), direction);
    if (q.DotProduct(q) == 0.0) return frame;
    QelAffineMatrix turn;
    turn.SetQuaternionRotation(q);
    QelAffineMatrix out = frame;
    for (int row = 0; row < 3; ++row) {
        QelVector4 r = frame.GetRow(row);
        r.w = 0.0;
        r = turn.TransformPoint(r);
        r.w = 0.0;
        out.SetRow(row, r);
    }
    return out;
}

// A right-handed frame with row 0 along the bone; row 2 is the normal of the plane the bone makes
// with the parent direction, on the side of the node's own Z so the frame turns as little as it
// can. A bone in line with its parent has no such plane and is turned by the shortest arc.
QelAffineMatrix NodeLimitsBoneFrame(const QelAffineMatrix& frame, const QelVector4& bone,
                                    const QelVector4& parentDirection, bool hasParentDirection)
{
    if (!hasParentDirection) return NodeLimitsTurnOnto(frame, bone);
    QelVector4 normal = parentDirection.CrossProduct(bone);
    normal.w = 0.0;
    if (normal.Length() <= 1e-9) return NodeLimitsTurnOnto(frame, bone);
    normal.Normalize();
    if (normal.DotProduct(frame.GetRow(2)) < 0.0) normal = -normal;
    QelVector4 up = normal.CrossProduct(bone);
    up.w = 0.0;
    up.Normalize();
    QelAffineMatrix out;
    out.SetRow(0, QelVector4(bone.x, bone.y, bone.z, 0.0));
    out.SetRow(1, up);
    out.SetRow(2, QelVector4(normal.x, normal.y, normal.z, 0.0));
    return out;
}

// Whether the attribute is a skeleton; its type (0 root, any other value a limb kind) goes to type.
bool NodeLimitsSkeletonType(const QelNodeAttribute* attribute, int& type)
{
    if (!attribute || !attribute->GetClassId().Is(QelSkeleton::ClassId)) return false;
    type = static_cast<const QelSkeleton*>(attribute)->GetSkeletonType();
    return true;
}

} // namespace

QelLimits* QelNodeLimits::Record(int kind) const
{
    if (!mNode) return nullptr;
    switch (kind) {
    case kNodeLimitsTranslation: return &mNode->GetTranslationLimits();
    case kNodeLimitsRotation: return &mNode->GetRotationLimits();
    case kNodeLimitsScaling: return &mNode->GetScalingLimits();
    default: return nullptr;
    }
}

void QelNodeLimits::Changed() const
{
    if (mNode) mNode->InvalidateEvaluation();
}

void QelNodeLimits::SetAutomatic(int kind, bool on)
{
    QelLimits* record = Record(kind);
    if (!record) return;
    record->SetActive(!on);
    if (kind == kNodeLimitsRotation && !on) mNode->SetRotationSpaceForLimitOnly(0, true);
    Changed();
}

bool QelNodeLimits::GetAutomatic(int kind) const
{
    const QelLimits* record = Record(kind);
    return !record || !record->GetActive();
}

void QelNodeLimits::SetEnabled(int kind, bool on)
{
    QelLimits* record = Record(kind);
    if (!record || on == GetEnabled(kind)) return;
    record->SetMinActive(on, on, on);
    record->SetMaxActive(on, on, on);
    Changed();
}

bool QelNodeLimits::GetEnabled(int kind) const
{
    const QelLimits* record = Record(kind);
    return record && (record->GetFlags() & kNodeLimitsMinMaxBits) != 0;
}

void QelNodeLimits::SetDefault(int kind, const QelVector4& v)
{
    QelLimits* record = Record(kind);
    if (!record) return;
    if (kind == kNodeLimitsRotation) {
        mNode->SetPreRotation(0, v);
        return;
    }
    record->SetMin(NodeLimitsTriple(v));
    record->SetMax(NodeLimitsTriple(v));
    Changed();
}

QelVector4 QelNodeLimits::GetDefault(int kind) const
{
    const QelLimits* record = Record(kind);
    if (!record) return QelVector4(0.0, 0.0, 0.0, 0.0);
    if (kind == kNodeLimitsRotation) return mNode->GetPreRotation(0);
    return NodeLimitsVector(record->GetMin());
}

void QelNodeLimits::SetMin(int kind, const QelVector4& v)
{
    if (QelLimits* record = Record(kind)) {
        record->SetMin(NodeLimitsTriple(v));
        Changed();
    }
}

QelVector4 QelNodeLimits::GetMin(int kind) const
{
    const QelLimits* record = Record(kind);
    return record ? NodeLimitsVector(record->GetMin()) : QelVector4(0.0, 0.0, 0.0, 0.0);
}

void QelNodeLimits::SetMax(int kind, const QelVector4& v)
{
    if (QelLimits* record = Record(kind)) {
        record->SetMax(NodeLimitsTriple(v));
        Changed();
    }
}

QelVector4 QelNodeLimits::GetMax(int kind) const
{
    const QelLimits* record = Record(kind);
    return record ? NodeLimitsVector(record->GetMax()) : QelVector4(0.0, 0.0, 0.0, 0.0);
}

void QelNodeLimits::SetRotationType(int type)
{
    if (mNode) mNode->SetRotationOrder(0, type == 0 ? QelRotationOrder::kSphericXYZ : QelRotationOrder::kEulerXYZ);
}

int QelNodeLimits::GetRotationType() const { return IsRotationSpheric() ? 0 : 1; }

int QelNodeLimits::IsRotationSpheric() const
{
    if (!mNode) return 0;
    int order = 0;
    mNode->GetRotationOrder(0, order);
    return order == QelRotationOrder::kSphericXYZ ? 1 : 0;
}

void QelNodeLimits::SetRotationAxis(const QelVector4& v)
{
    if (mNode) mNode->SetPostRotation(0, v);
}

QelVector4 QelNodeLimits::GetRotationAxis() const
{
    return mNode ? mNode->GetPostRotation(0) : QelVector4(0.0, 0.0, 0.0, 0.0);
}

void QelNodeLimits::FreezeToCurrentPose(QelNode* node)
{
    if (!node) return;
    QelNode* parent = node->GetParent();
    if (!parent) return;
    QelLimits& translation = node->GetTranslationLimits();
    QelLimits& rotation = node->GetRotationLimits();
    QelLimits& scaling = node->GetScalingLimits();
    if (translation.GetActive() && rotation.GetActive() && scaling.GetActive()) return;

    // The evaluator hands out references into its cache: copy before the next evaluation.
    const QelAffineMatrix parentGlobal = parent->EvaluateGlobalTransform();
    const QelAffineMatrix global = node->EvaluateGlobalTransform();

    if (!translation.GetActive()) {
        const QelDouble3 t = NodeLimitsTriple(node->EvaluateLocalTranslation());
        translation.SetMin(t);
        translation.SetMax(t);
    }
    if (!rotation.GetActive()) {
        QelVector4 axis;
        ComputeBoneAxis(axis, node);
        axis.w = 0.0;
        const double length = axis.Length();
        QelVector4 d = global.GetTranslation() - parentGlobal.GetTranslation();
        d.w = 0.0;
        const double distance = d.Length();
        const QelAffineMatrix a = NodeLimitsFrame(global);
        const QelAffineMatrix b = NodeLimitsFrame(parentGlobal);
        QelAffineMatrix f = a;
        if (length > 0.0) {
            QelVector4 bone = NodeLimitsDirection(a, axis / length);
            bone.Normalize();
            f = NodeLimitsBoneFrame(a, bone, distance > 0.0 ? d / distance : d, distance > 0.0);
        }
        node->SetPreRotation(0, (b.Inverse() * f).GetEulerXYZ());
        node->SetPostRotation(0, (a.Inverse() * f).GetEulerXYZ());
        mAxisLength = length;
        node->SetRotationOrder(0, distance > 0.0 ? QelRotationOrder::kEulerXYZ : QelRotationOrder::kSphericXYZ);
    }
    if (!scaling.GetActive()) {
        const QelDouble3 s = NodeLimitsTriple(node->EvaluateLocalScaling());
        scaling.SetMin(s);
        scaling.SetMax(s);
    }
    node->InvalidateEvaluation();
}

void QelNodeLimits::ComputeBoneAxis(QelVector4& out, QelNode* node)
{
    out = QelVector4(0.0, 0.0, 0.0, 0.0);
    if (!node) return;
    // Longest child translation of any kind, without attribute, marker, skeleton root, other skeleton.
    enum { kAny, kBare, kMarker, kRoot, kLimb, kKinds };
    QelVector4 best[kKinds];
    double bestLength[kKinds] = {0.0, 0.0, 0.0, 0.0, 0.0};
    bool seen[kKinds] = {false, false, false, false, false};
    auto consider = [&](int kind, const QelVector4& t, double l) {
        // The first of equal lengths stays.
        if (seen[kind] && !(l > bestLength[kind])) return;
        seen[kind] = true;
        best[kind] = t;
        bestLength[kind] = l;
    };
    for (int i = 0; i < node->GetChildCount(); ++i) {
        QelNode* child = node->GetChild(i);
        if (!child) continue;
        QelVector4 t = child->EvaluateLocalTranslation();
        t.w = 0.0;
        const double l = t.Length();
        consider(kAny, t, l);
        const QelNodeAttribute* attribute = child->GetNodeAttribute();
        if (!attribute) consider(kBare, t, l);
        else if (attribute->GetAttributeType() == QelAttributeType::Marker) consider(kMarker, t, l);
        int skeletonType = 0;
        if (NodeLimitsSkeletonType(attribute, skeletonType)) consider(skeletonType == 0 ? kRoot : kLimb, t, l);
    }
    const QelNodeAttribute* own = node->GetNodeAttribute();
    int ownSkeleton = 0;
    int pick = -1;
    if (NodeLimitsSkeletonType(own, ownSkeleton)) pick = ownSkeleton == 0 ? kRoot : kLimb;
    else if (own && own->GetAttributeType() == QelAttributeType::Marker) pick = kMarker;
    else if (!own) pick = kBare;
    if (pick >= 0 && bestLength[pick] > 0.0) {
        out = best[pick];
        return;
    }
    if (bestLength[kAny] > 0.0) {
        out = best[kAny];
        return;
    }
    ComputeGeometryAxis(out, node);
}

void QelNodeLimits::ComputeGeometryAxis(QelVector4& out, QelNode* node)
{
    out = QelVector4(0.0, 0.0, 0.0, 0.0);
    const QelGeometry* geometry = node ? node->GetGeometry() : nullptr;
    if (!geometry) return;
    double farthest = -1.0;
    for (int i = 0; i < geometry->GetControlPointsCount(); ++i) {
        QelVector4 p = geometry->GetControlPointAt(i);
        p.w = 0.0;
        const double l = p.SquareLength();
        if (l > farthest) {
            farthest = l;
            out = p;
        }
    }
}
